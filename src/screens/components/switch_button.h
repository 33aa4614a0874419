#pragma once

#include <QAbstractButton>

// A Material switch with its text at the start of the row; the whole row toggles it, as a switch list
// tile does.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
