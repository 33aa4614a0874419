#pragma once

#include "minimarket/domain/entities.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class StatementCache;

// Every stored sale, newest first, as one full read of the sales tables gives it.
struct SalesListRead {
    std::vector<Sale> sales;
    // The stored occurred_at of the first sale, when it is text: a new sale whose text sorts after it
    // goes first. None when the first value is of another type, which sorts before every text.
    std::optional<std::string> newestOccurredAt;
};

// One write of a unit of work to the sales tables, as its repository was asked to make it.
struct SaleWrite {
    enum class Kind { inserted, cancellationUpdated };
    Kind kind;
    Sale sale;
    std::string occurredAtText; // the stored text, for inserts
};

struct SaleWrites {
    std::vector<SaleWrite> writes;
    // False once a write failed part-way: the tables may then hold rows that no record describes.
    bool complete = true;
};

// The last full list of sales read on the store's plain connection, answered again while it is known to
// match the file. The list is stamped with the connection's count of changed rows and PRAGMA data_version
// (which moves when another connection commits); any write this cache is not told about moves one of
// them, and the next read is a full one. The store's units of work tell it theirs after they commit.
class SalesListCache {
public:
    explicit SalesListCache(StatementCache& statements);

    // The cached list when nothing changed since it was stamped; otherwise the result of `read`, kept for
    // next time unless a transaction is open (its writes may still be rolled back).
    std::vector<Sale> list(const std::function<SalesListRead()>& read);

    // Whether the cached list matches the file now; false when that cannot be asked.
    bool isExact() noexcept;
    // Brings the list up to date with the sales a unit of work committed, when it was exact as the unit
    // began; otherwise, or when the writes cannot be placed exactly, drops it.
    void applyCommitted(const SaleWrites& writes, bool exactAtStart) noexcept;
    void forget() noexcept;

private:
    struct Stamp {
        std::int64_t totalChanges = 0;
        std::int64_t dataVersion = 0;
        bool operator==(const Stamp&) const = default;
    };

    Stamp currentStamp();
    bool apply(const SaleWrite& write);
    bool addNewest(const SaleWrite& write);
    bool replaceCancellation(const Sale& updated);

    StatementCache& _statements;
    std::optional<SalesListRead> _list;
    Stamp _stamp;
};
