/*
 * Maps a payment method to its fixed Spanish label.
 */
#include "minimarket/presentation/formatters/payment_method_label.h"

QString paymentMethodLabel(PaymentMethod method) {
    switch (method) {
    case PaymentMethod::cash:
        return QStringLiteral("Efectivo");
    case PaymentMethod::card:
        return QStringLiteral("Tarjeta");
    case PaymentMethod::transfer:
        return QStringLiteral("Transferencia");
    }
    // A value outside the three cases gives a null string.
    return {};
}
