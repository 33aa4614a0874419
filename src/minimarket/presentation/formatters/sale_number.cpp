/*
 * Joins a fixed label and the number's locale-independent decimal digits.
 */
#include "minimarket/presentation/formatters/sale_number.h"

QString saleNumberText(std::int64_t number) {
    return QStringLiteral("Venta N° ") + QString::number(number);
}
