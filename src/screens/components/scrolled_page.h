#pragma once

class QString;
class QWidget;

// Fills `screen` with `page` in a frameless area that scrolls it up and down, never sideways: the page
// takes the screen's width. The scroll area is named `scrollName` for tests and screenshots.
void fillWithScrolledPage(QWidget* screen, QWidget* page, const QString& scrollName);
