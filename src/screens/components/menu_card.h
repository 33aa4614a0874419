#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <string_view>

class QLabel;

// A dashboard card: an icon in the card's colour above a one-line title (cut with an ellipsis when too
// long), on a rounded background lightly tinted with the same colour.
class MenuCard : public QPushButton {
    Q_OBJECT

public:
    MenuCard(const QString& title, std::string_view iconName, const QColor& color, QWidget* parent = nullptr);

    const QString& title() const { return _title; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _title;
    QLabel* _titleLabel;
};
