#pragma once

#include <QString>

class QPushButton;

// One checkable segment of a segmented button, styled by the theme: `position` is "first", "middle" or
// "last". The selected segment carries a check mark, as Material's segmented buttons do.
QPushButton* segmentButton(const QString& text, const char* objectName, const char* position);
