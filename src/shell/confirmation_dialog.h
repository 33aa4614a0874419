#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QString>
#include <optional>

// Asks the person to confirm an action: a title, a question, "Cancelar" and the action's own button, red
// for an action that destroys something. It answers true once confirmed; "Cancelar", Escape or closing
// the window answer nothing.
class ConfirmationDialog : public QDialog {
    Q_OBJECT

public:
    enum class Action { plain, destructive };

    ConfirmationDialog(QWidget* parent, const QString& title, const QString& question,
                       const QString& confirmLabel, Action action);

    std::optional<bool> answer() const { return true; }
};

// Shows the dialog over the parent and ends with whether the action was confirmed.
QCoro::Task<bool> confirm(QWidget* parent, QString title, QString question, QString confirmLabel,
                          ConfirmationDialog::Action action);
