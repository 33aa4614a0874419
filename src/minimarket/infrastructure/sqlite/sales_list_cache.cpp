#include "minimarket/infrastructure/sqlite/sales_list_cache.h"

#include "minimarket/infrastructure/sqlite/statement_cache.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Text that is not valid UTF-16 is stored with replacement characters and would read back changed.
bool textsReadBackUnchanged(const Sale& sale) {
    const auto valid = [](const QString& text) {
        return QStringView(text).isValidUtf16();
    };
    if (!valid(sale.id().value())) {
        return false;
    }
    return std::all_of(sale.lines().begin(), sale.lines().end(), [&](const SaleLine& line) {
        return valid(line.id()) && valid(line.label()) &&
               (!line.productId() || valid(line.productId()->value())) &&
               (!line.productCodeSnapshot() || valid(line.productCodeSnapshot()->value()));
    });
}

// An insert writes no cancellation columns, so a read gives none whatever the entity held.
Sale asInserted(const Sale& sale) {
    if (!sale.cancelledAt() && !sale.cancellationStockMode()) {
        return sale;
    }
    SaleFields fields = sale.fields();
    fields.cancelledAt.reset();
    fields.cancellationStockMode.reset();
    return Sale(std::move(fields));
}

} // namespace

SalesListCache::SalesListCache(StatementCache& statements)
    : _statements(statements) {}

std::vector<Sale> SalesListCache::list(const std::function<SalesListRead()>& read) {
    // Stamped before reading: a commit by another connection in between is then seen as a change next
    // time, whereas a stamp taken after the read could take in a commit that the read missed.
    const Stamp before = currentStamp();
    if (_list && _stamp == before) {
        return _list->sales;
    }
    forget();
    SalesListRead fresh = read();
    if (sqlite3_get_autocommit(_statements.connection()) == 0) {
        return std::move(fresh.sales);
    }
    _list = fresh;
    _stamp = before;
    return std::move(fresh.sales);
}

bool SalesListCache::isExact() noexcept {
    try {
        return _list && _stamp == currentStamp();
    } catch (...) {
        return false;
    }
}

void SalesListCache::applyCommitted(const SaleWrites& writes, bool exactAtStart) noexcept {
    try {
        if (exactAtStart && _list && writes.complete &&
            std::all_of(writes.writes.begin(), writes.writes.end(),
                        [this](const SaleWrite& write) { return apply(write); })) {
            const Stamp now = currentStamp();
            // A commit of this connection leaves data_version as it was; a change means that another
            // connection wrote since the stamp, which the list does not hold.
            if (now.dataVersion == _stamp.dataVersion) {
                _stamp = now;
                return;
            }
        }
    } catch (...) {
        // The commit stands whatever happens here; the next read is a full one.
    }
    forget();
}

void SalesListCache::forget() noexcept {
    _list.reset();
}

SalesListCache::Stamp SalesListCache::currentStamp() {
    auto statement = _statements.get("PRAGMA data_version");
    if (!statement.step()) {
        throw std::runtime_error("PRAGMA data_version gave no value");
    }
    return {sqlite3_total_changes64(_statements.connection()), statement.columnInteger(0)};
}

bool SalesListCache::apply(const SaleWrite& write) {
    switch (write.kind) {
    case SaleWrite::Kind::inserted:
        return addNewest(write);
    case SaleWrite::Kind::cancellationUpdated:
        return replaceCancellation(write.sale);
    }
    return false;
}

// Only a sale whose stored text sorts after every other has a place known without the stored texts of the
// rest (ORDER BY occurred_at DESC puts it first); an older or equal one makes the next read a full one.
bool SalesListCache::addNewest(const SaleWrite& write) {
    std::vector<Sale>& sales = _list->sales;
    const bool newest =
        sales.empty() || (_list->newestOccurredAt && write.occurredAtText > *_list->newestOccurredAt);
    if (!newest || !textsReadBackUnchanged(write.sale)) {
        return false;
    }
    sales.insert(sales.begin(), asInserted(write.sale));
    _list->newestOccurredAt = write.occurredAtText;
    return true;
}

// The update writes the cancellation columns only; the rest stays as the list already holds it.
bool SalesListCache::replaceCancellation(const Sale& updated) {
    std::vector<Sale>& sales = _list->sales;
    const auto found =
        std::find_if(sales.begin(), sales.end(), [&](const Sale& sale) { return sale.id() == updated.id(); });
    if (found == sales.end()) {
        return false;
    }
    SaleFields fields = found->fields();
    fields.cancelledAt = updated.cancelledAt();
    fields.cancellationStockMode = updated.cancellationStockMode();
    *found = Sale(std::move(fields));
    return true;
}
