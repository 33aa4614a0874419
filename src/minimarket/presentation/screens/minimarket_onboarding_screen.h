#pragma once

#include "shell/screen.h"

#include <QCoro/QCoroTask>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks once for the shop's name and sets the store up as a minimarket; on success a new startup gate
// takes the place of the one showing this screen, so going back never returns here.
class MinimarketOnboardingScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketOnboardingScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The name field's check, run only when the button is pressed.
    bool _validate();
    QCoro::Task<> _finishOnboarding();
    void _setSaving(bool saving);

    QLineEdit* _nameField;
    QLabel* _nameError;
    QPushButton* _startButton;
    bool _saving = false;
};
