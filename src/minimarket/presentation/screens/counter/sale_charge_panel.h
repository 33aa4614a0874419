#pragma once

#include "minimarket/domain/value_objects.h"

#include <QString>
#include <QWidget>
#include <cstdint>

class MinimarketSalesController;
class QLabel;
class QLineEdit;
class QPushButton;
class SaleDoneBanner;

namespace sale_charge_panel {
class SummaryRow;
}

// The lower part of the counter: the banner of the last sale, the totals with the cash rounding, the
// amount received and the change, and "Cobrar" with the amount it charges. What "Cobrar" then does is the
// screen's; this panel only shows the cart's totals for the payment method chosen.
class SaleChargePanel : public QWidget {
    Q_OBJECT

public:
    explicit SaleChargePanel(MinimarketSalesController& sales, QWidget* parent = nullptr);

    void setPaymentMethod(PaymentMethod method);
    // While a charge runs, "Cobrar" cannot start another.
    void setCharging(bool charging);
    // Shows the cart's totals as the model holds them now.
    void refresh();

    // The amount written on "Cobrar".
    std::int64_t shownTotalPesos() const { return _shownTotalPesos; }
    QString receivedText() const;
    void clearReceived();
    SaleDoneBanner* banner() const { return _banner; }

signals:
    void chargeRequested();

private:
    void _refreshChange();

    MinimarketSalesController& _sales;
    PaymentMethod _paymentMethod = PaymentMethod::cash;
    bool _charging = false;
    std::int64_t _shownTotalPesos = 0;

    SaleDoneBanner* _banner;
    sale_charge_panel::SummaryRow* _exactTotalRow;
    sale_charge_panel::SummaryRow* _roundingRow;
    sale_charge_panel::SummaryRow* _chargeTotalRow;
    QWidget* _receivedRow;
    QLineEdit* _receivedField;
    sale_charge_panel::SummaryRow* _changeRow;
    QLabel* _receivedNoteLabel; // what was typed there is not read, or is beyond the limit
    QPushButton* _chargeButton;
};
