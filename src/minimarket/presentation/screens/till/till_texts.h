#pragma once

#include "minimarket/domain/cash_session.h"

#include <QString>
#include <cstdint>
#include <optional>

// How the till is put into words on its screens and on the main menu.

// "Caja abierta desde 09:02" (today), "Caja abierta desde 14/12 22:15" (an earlier day), "Caja cerrada".
QString tillStateText(const std::optional<CashSession>& openSession);
// "Sobrante $500", "Faltante $300", "Sin diferencia".
QString differenceText(std::int64_t differencePesos);
// What a movement was: "Ingreso: cambio del banco", "Retiro: proveedor de pan",
// "Anulación venta 15/12/2026 10:41".
QString movementText(const CashMovement& movement);
// A signed amount as it moves the drawer: "+$5.000", "-$1.990".
QString movementAmountText(const CashMovement& movement);
// A stored instant in local time as the till lists it: "dd/MM/yyyy HH:mm".
QString tillDateTime(Instant at);
