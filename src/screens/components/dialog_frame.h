#pragma once

#include "shell/theme.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The frame that the program's small dialogs share: the title as a heading at the top, the dialog's own
// content under it, and its action buttons at the bottom right, in the order added.
class DialogFrame {
public:
    // Lays the dialog out and gives it the title as window title too.
    DialogFrame(QDialog* dialog, const QString& title);

    // Where the dialog's content goes, between the heading and the actions.
    QVBoxLayout* body() const { return _body; }

    // A button after the actions added so far. Enter presses it only when it is made the default.
    QPushButton* addAction(const QString& text, const char* objectName,
                           theme::ButtonRole role = theme::ButtonRole::text);

private:
    QDialog* _dialog;
    QVBoxLayout* _body;
    QHBoxLayout* _actions;
};
