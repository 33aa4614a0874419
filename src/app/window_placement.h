#pragma once

class QWidget;

// The window's size and position between starts, kept in the user's preferences (QSettings of the
// organisation "Brenlo" and the application "Brenlo").

// Puts the window where it was when the program last ended: the first time, or when that place is on no
// screen any more, it gets the default size. Call before the window is first shown.
void restoreWindowPlacement(QWidget& window);

// Remembers the window's size and position for the next start.
void saveWindowPlacement(const QWidget& window);
