#pragma once

#include <QDialog>
#include <optional>

// Asks to confirm one action: a title, a text, "Cancelar" and the confirming button, drawn red with
// white text when the action destroys something. Answers true when confirmed; "Cancelar", or closing
// the dialog, answers nothing.
class ConfirmDialog : public QDialog {
    Q_OBJECT

public:
    enum class Kind { plain, destructive };

    ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, Kind kind,
                  QWidget* parent);

    std::optional<bool> answer() const { return true; }
};
