#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/sale_summary.h"

#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

// Small valid entities for store tests; a test changes only the fields it is about.

// An instant from its ISO-8601 text, for example "2024-03-05T14:07:09.123Z".
Instant instantAt(std::string_view text);

// A stock-tracked standard product priced 1000 with 10 on hand, no code and no threshold, created and
// changed at 2024-01-02T10:00:00Z.
ProductFields productFields(const QString& name);
Product makeProduct(const QString& name);

// A line selling the product at its price; the subtotal follows the pricing rule.
SaleLine productLine(const Product& product, std::int64_t quantity);
SaleLine customLine(const QString& label, std::int64_t amountPesos);

// A sale of the lines with its totals worked out; cash sales get their rounded cash total.
Sale makeSale(std::vector<SaleLine> lines, Instant occurredAt, PaymentMethod method = PaymentMethod::cash);

// Every field as text, so that two entities compare as wholes and a difference reads plainly.
QString describe(const Product& product);
QString describe(const SaleLine& line);
QString describe(const Sale& sale);
// What the lists and reports show of a summary (its store positions left out).
QString describe(const SaleSummary& summary);
