#pragma once

#include "minimarket/domain/instant.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Goods received from a supplier: who brought them, the document that came with them, and one line per
// product with the quantity and what it cost. Immutable; the constructors check the invariants
// (InvalidArgument, first failing check). A mistaken reception is never edited: a later stock movement
// sets it right.

enum class ReceptionDocumentKind { invoice, dispatchNote };

std::string_view storedName(ReceptionDocumentKind value);
template <> ReceptionDocumentKind enumFromStoredName<ReceptionDocumentKind>(std::string_view name);

struct ReceptionLineFields {
    QString id;
    ProductId productId;
    QString productNameSnapshot;
    ProductType productTypeSnapshot = ProductType::standard;
    std::int64_t quantityNormalized = 0; // units, or grams
    std::int64_t unitCostPesos = 0;      // per unit, or per kilogram
    std::int64_t lineCostPesos = 0;      // the whole line, as the document says it
};

class ReceptionLine {
public:
    explicit ReceptionLine(ReceptionLineFields fields);

    const QString& id() const { return _f.id; }
    const ProductId& productId() const { return _f.productId; }
    const QString& productNameSnapshot() const { return _f.productNameSnapshot; }
    ProductType productTypeSnapshot() const { return _f.productTypeSnapshot; }
    std::int64_t quantityNormalized() const { return _f.quantityNormalized; }
    std::int64_t unitCostPesos() const { return _f.unitCostPesos; }
    std::int64_t lineCostPesos() const { return _f.lineCostPesos; }

private:
    ReceptionLineFields _f;
};

struct ReceptionFields {
    QString id;
    Instant receivedAt;
    QString supplier;
    std::optional<ReceptionDocumentKind> documentKind;
    std::optional<QString> documentNumber;
    std::vector<ReceptionLine> lines;
};

class Reception {
public:
    explicit Reception(ReceptionFields fields);

    const QString& id() const { return _f.id; }
    Instant receivedAt() const { return _f.receivedAt; }
    const QString& supplier() const { return _f.supplier; }
    std::optional<ReceptionDocumentKind> documentKind() const { return _f.documentKind; }
    const std::optional<QString>& documentNumber() const { return _f.documentNumber; }
    const std::vector<ReceptionLine>& lines() const { return _f.lines; }
    // The sum of the lines' costs.
    std::int64_t totalCostPesos() const;

private:
    ReceptionFields _f;
};
