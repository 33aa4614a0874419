#pragma once

#include <QString>
#include <cstdint>

// How the screens and the receipt name a sale: "Venta N° 1234", the number without grouping, as it is
// read out.
QString saleNumberText(std::int64_t number);
