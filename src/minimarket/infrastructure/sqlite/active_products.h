#pragma once

#include "minimarket/domain/product_list.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

class StatementCache;

// The store's active products by name, kept for the run: read in full once, then brought up to date by
// reading again only the rows that the store's connection wrote since (seen by SQLite's update hook), so
// that the catalogue after a sale costs its few changed products, not the 20 000 of a large shop. A
// commit by another connection (PRAGMA data_version moves), a product added, archived or renamed, or more
// written rows than are worth reading one by one, makes the next list a full read.
class ActiveProducts {
public:
    explicit ActiveProducts(StatementCache& statements);

    // Non-archived products ordered by name, letter case aside, equal names in table order. Inside a
    // transaction the list is read in full and not kept, as what the transaction wrote may be rolled back.
    ProductList list();
    // replenishmentCandidatesOf(list()), kept with it.
    ProductList replenishmentCandidates();

    // A row of products that SQLite reports written on the store's connection (its update hook).
    void rowWritten(std::int64_t row);

private:
    struct Kept {
        ProductList products;
        ProductList candidates;
        std::unordered_map<std::int64_t, std::size_t> positions; // of each row in products
        std::int64_t dataVersion = 0;
    };

    const Kept& upToDate();
    Kept readAll();
    // False when the written rows change what is listed or where, which only a full read can follow.
    bool applyWrittenRows(Kept& kept);

    StatementCache& _statements;
    std::optional<Kept> _kept;
    std::vector<std::int64_t> _written; // rows written since the kept list was brought up to date
    bool _writtenOverflowed = false;
};
