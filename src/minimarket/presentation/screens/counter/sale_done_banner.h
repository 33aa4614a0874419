#pragma once

#include <QFrame>
#include <cstdint>
#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

// "Venta realizada" with the total charged and, for cash with an amount received, the change given. The
// counter shows it after a sale until the next product is added, so that the change stays on screen while
// it is counted out. Its right end holds at most one action on the sale just made.
class SaleDoneBanner : public QFrame {
    Q_OBJECT

public:
    explicit SaleDoneBanner(QWidget* parent = nullptr);

    void showSale(std::int64_t totalPesos, std::optional<std::int64_t> changePesos);
    // Puts the button at the banner's right end, in place of any earlier one; the banner owns it.
    void setAction(QAbstractButton* button);

private:
    QLabel* _title;
    QLabel* _detail;
    QHBoxLayout* _layout;
    QAbstractButton* _action = nullptr;
};
