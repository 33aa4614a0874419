#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

// Money as the shop writes it: "$" and the pesos with every three digits grouped by ".", four-digit
// amounts included ($1.990), which is why this is written by hand rather than with the locale's rules.
QString formatClp(std::int64_t pesos);

// A normalised stock quantity: grams as kilograms with three decimals after a decimal comma and the
// thousands grouped by "." ("1,500 kg", "1.234,567 kg"), any other unit as plain units ("12 un."), and
// "Sin control de stock" when there is no quantity (a product that does not track its stock). The unit
// is given by its stored name ("gram", "unit").
QString formatStock(std::optional<std::int64_t> quantity, std::string_view unitName);

// A ratio as a percentage with one decimal and a decimal comma: 0.3456 gives "34,6 %".
QString formatPercent(double ratio);
