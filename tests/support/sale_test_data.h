#pragma once

#include "minimarket/application/ports/repositories.h"
#include "minimarket/domain/sale_summary_list.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/test_values.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Sales for the sales-list and report tests, described by what the screens show of them.

// A sale at that UTC time of one free line of the gross amount; a cash sale gets its rounded cash total
// and the received amount, when one is given.
inline Sale saleAt(std::string_view utc, PaymentMethod method, std::int64_t gross,
                   std::optional<std::int64_t> receivedPesos = std::nullopt) {
    SaleFields fields =
        makeSale({customLine(QStringLiteral("Varios"), gross)}, instantAt(utc), method).fields();
    fields.cashReceivedPesos = receivedPesos;
    return Sale(std::move(fields));
}

// The same sale, cancelled an hour after it was made.
inline Sale cancelled(const Sale& sale, CancellationStockMode mode = CancellationStockMode::kept) {
    SaleFields fields = sale.fields();
    fields.cancelledAt = sale.occurredAt() + std::chrono::hours(1);
    fields.cancellationStockMode = mode;
    return Sale(std::move(fields));
}

// Stores the sales in one transaction, cancelled ones with their cancellation.
inline void storeSales(SqliteMinimarketDatabase& store, const std::vector<Sale>& sales) {
    store.unitOfWork()->run([&](MinimarketTransaction& tx) {
        for (const Sale& sale : sales) {
            tx.sales.insertSale(sale);
            if (sale.cancelledAt()) {
                tx.sales.updateSale(sale);
            }
        }
    });
}

// The summaries of the sales, in the order given (the sales model's: newest first).
inline SaleSummaryList summaryList(const std::vector<Sale>& sales) {
    SaleSummaryList::Builder builder;
    for (auto sale = sales.rbegin(); sale != sales.rend(); ++sale) {
        builder.addNewer(summaryOf(*sale));
    }
    return std::move(builder).build();
}
