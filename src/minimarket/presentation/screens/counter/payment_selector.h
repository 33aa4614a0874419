#pragma once

#include "minimarket/domain/value_objects.h"

#include <QWidget>

class QButtonGroup;

// The payment method as three segments ("Efectivo", "Tarjeta", "Transfer"), cash first.
class PaymentSelector : public QWidget {
    Q_OBJECT

public:
    explicit PaymentSelector(QWidget* parent = nullptr);

    PaymentMethod method() const { return _method; }
    // Checks that method's segment without telling methodChosen.
    void setMethod(PaymentMethod method);

signals:
    // A segment was clicked.
    void methodChosen(PaymentMethod method);

private:
    QButtonGroup* _group;
    PaymentMethod _method = PaymentMethod::cash;
};
