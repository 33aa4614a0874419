#pragma once

#include "minimarket/domain/sale_summary_list.h"

#include <QDate>
#include <array>
#include <cstdint>
#include <vector>

// What the report charts plot: the takings ("Total Cobrado", the same figure as the report rows) of the
// sales at the positions, spread over the local days of a month or the local hours of a day. The
// positions are a report group's, so cancelled sales are already left out.

// One amount per day of the month of `month`, the first day first; days without sales hold 0.
std::vector<std::int64_t> takingsPerDay(const SaleSummaryList& sales,
                                        const std::vector<std::uint32_t>& positions, QDate month);

// One amount per local hour, from 00:00 to 23:00.
std::array<std::int64_t, 24> takingsPerHour(const SaleSummaryList& sales,
                                            const std::vector<std::uint32_t>& positions);
