#pragma once

#include "minimarket/domain/value_objects.h"

#include <QString>

// How the sales screens and the reports name a payment method: "Efectivo", "Tarjeta", "Transferencia".
QString paymentMethodLabel(PaymentMethod method);
