#pragma once

class QScrollArea;
class QString;
class QWidget;

// Fills `screen` with `page` in a frameless area that scrolls it up and down, never sideways: the page
// takes the screen's width. The scroll area is named `scrollName` for tests and screenshots; it is given
// back for a screen that puts another page in it later.
QScrollArea* fillWithScrolledPage(QWidget* screen, QWidget* page, const QString& scrollName);
