#pragma once

#include "minimarket/domain/instant.h"
#include "minimarket/domain/value_objects.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Immutable records whose constructors check their invariants (InvalidArgument, first failing check).
// Each is built from a plain field record so that call sites name every field they set.

struct ProductFields {
    ProductId id;
    QString name;
    std::optional<ProductCode> code;
    ProductType type = ProductType::standard;
    StockUnit stockUnit = StockUnit::unit;
    Money salePrice;
    bool stockTracking = false;
    std::optional<std::int64_t> stockOnHand;
    std::optional<std::int64_t> stockThreshold;
    bool archived = false;
    Instant createdAt;
    Instant updatedAt;
    // Net cost in whole pesos per unit, or per kilogram for a weighed product; none when not known.
    std::optional<std::int64_t> costPesos = std::nullopt;
};

class Product {
public:
    explicit Product(ProductFields fields);

    const ProductId& id() const { return _f.id; }
    const QString& name() const { return _f.name; }
    const std::optional<ProductCode>& code() const { return _f.code; }
    ProductType type() const { return _f.type; }
    StockUnit stockUnit() const { return _f.stockUnit; }
    Money salePrice() const { return _f.salePrice; }
    bool stockTracking() const { return _f.stockTracking; }
    std::optional<std::int64_t> stockOnHand() const { return _f.stockOnHand; }
    std::optional<std::int64_t> stockThreshold() const { return _f.stockThreshold; }
    bool archived() const { return _f.archived; }
    Instant createdAt() const { return _f.createdAt; }
    Instant updatedAt() const { return _f.updatedAt; }
    std::optional<std::int64_t> costPesos() const { return _f.costPesos; }
    const ProductFields& fields() const { return _f; }

private:
    ProductFields _f;
};

struct ProductSaleLineFields {
    QString id;
    ProductId productId;
    QString label;
    std::optional<ProductCode> productCodeSnapshot;
    ProductType productTypeSnapshot = ProductType::standard;
    StockUnit stockUnitSnapshot = StockUnit::unit;
    std::int64_t quantityNormalized = 0;
    std::int64_t unitPricePesos = 0;
    std::int64_t subtotalPesos = 0;
    // The product's cost per unit or per kilogram when it was sold; none when it had none.
    std::optional<std::int64_t> unitCostPesos = std::nullopt;
};

class SaleLine {
public:
    static SaleLine product(ProductSaleLineFields fields);
    static SaleLine custom(QString id, QString label, std::int64_t amountPesos);

    const QString& id() const { return _id; }
    SaleLineKind kind() const { return _kind; }
    const std::optional<ProductId>& productId() const { return _productId; }
    const QString& label() const { return _label; }
    const std::optional<ProductCode>& productCodeSnapshot() const { return _productCodeSnapshot; }
    std::optional<ProductType> productTypeSnapshot() const { return _productTypeSnapshot; }
    std::optional<StockUnit> stockUnitSnapshot() const { return _stockUnitSnapshot; }
    std::optional<std::int64_t> quantityNormalized() const { return _quantityNormalized; }
    std::optional<std::int64_t> unitPricePesos() const { return _unitPricePesos; }
    std::int64_t subtotalPesos() const { return _subtotalPesos; }
    std::optional<std::int64_t> unitCostPesos() const { return _unitCostPesos; }
    // What the goods of the line cost the shop, worked out from the kept unit cost as the subtotal is
    // from the price; none for a free line or a product that had no cost.
    std::optional<std::int64_t> costPesos() const;

private:
    SaleLine() = default;

    QString _id;
    SaleLineKind _kind = SaleLineKind::custom;
    std::optional<ProductId> _productId;
    QString _label;
    std::optional<ProductCode> _productCodeSnapshot;
    std::optional<ProductType> _productTypeSnapshot;
    std::optional<StockUnit> _stockUnitSnapshot;
    std::optional<std::int64_t> _quantityNormalized;
    std::optional<std::int64_t> _unitPricePesos;
    std::int64_t _subtotalPesos = 0;
    std::optional<std::int64_t> _unitCostPesos;
};

// A product line for a product as it stands now: its name, code, type, unit and cost as snapshots, priced
// from its current sale price with calculateLineSubtotalPesos (whose checks run first, then the line's own).
SaleLine pricedProductLine(QString id, const Product& product, std::int64_t quantity);

struct SaleFields {
    SaleId id;
    Instant occurredAt;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    std::int64_t grossTotalPesos = 0;
    std::optional<std::int64_t> cashTotalPesos;
    std::int64_t cashRoundingDeltaPesos = 0;
    std::optional<std::int64_t> cashReceivedPesos;
    std::optional<Instant> cancelledAt;
    std::optional<CancellationStockMode> cancellationStockMode;
    std::vector<SaleLine> lines;
    // The number a person reads out ("Venta N° 1234"), given by the store when it stores the sale; 0
    // before that.
    std::int64_t number = 0;
    // The till session the sale was charged in; none for sales charged with the till closed or before the
    // store had tills. Written with the sale; the reads of stored sales leave it out (the till keeps its
    // own figures), so a sale read back has none.
    std::optional<CashSessionId> cashSessionId;
};

// What the checks of a sale look at, so that a store can check a sale it keeps only in summary.
struct SaleChecked {
    std::int64_t grossTotalPesos = 0;
    std::size_t lineCount = 0;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    bool hasCashTotal = false;
    bool cancelled = false;
    bool hasStockMode = false;
};

// The invariants of a Sale, in the order its constructor checks them.
void checkSale(const SaleChecked& sale);

class Sale {
public:
    explicit Sale(SaleFields fields);

    const SaleId& id() const { return _f.id; }
    Instant occurredAt() const { return _f.occurredAt; }
    PaymentMethod paymentMethod() const { return _f.paymentMethod; }
    std::int64_t grossTotalPesos() const { return _f.grossTotalPesos; }
    std::optional<std::int64_t> cashTotalPesos() const { return _f.cashTotalPesos; }
    std::int64_t cashRoundingDeltaPesos() const { return _f.cashRoundingDeltaPesos; }
    std::optional<std::int64_t> cashReceivedPesos() const { return _f.cashReceivedPesos; }
    std::optional<Instant> cancelledAt() const { return _f.cancelledAt; }
    std::optional<CancellationStockMode> cancellationStockMode() const { return _f.cancellationStockMode; }
    const std::vector<SaleLine>& lines() const { return _f.lines; }
    std::int64_t number() const { return _f.number; }
    const std::optional<CashSessionId>& cashSessionId() const { return _f.cashSessionId; }
    const SaleFields& fields() const { return _f; }

private:
    SaleFields _f;
};

struct StockMovementFields {
    QString id;
    ProductId productId;
    QString productNameSnapshot;
    StockMovementReason reason = StockMovementReason::other;
    std::int64_t deltaNormalized = 0;
    std::int64_t stockAfterNormalized = 0;
    std::optional<SaleId> relatedSaleId;
    std::optional<QString> note;
    Instant occurredAt;
    // The reception that brought the goods, for a replenishment made by one.
    std::optional<QString> relatedReceptionId = std::nullopt;
};

class StockMovement {
public:
    explicit StockMovement(StockMovementFields fields);

    const QString& id() const { return _f.id; }
    const ProductId& productId() const { return _f.productId; }
    const QString& productNameSnapshot() const { return _f.productNameSnapshot; }
    StockMovementReason reason() const { return _f.reason; }
    std::int64_t deltaNormalized() const { return _f.deltaNormalized; }
    std::int64_t stockAfterNormalized() const { return _f.stockAfterNormalized; }
    const std::optional<SaleId>& relatedSaleId() const { return _f.relatedSaleId; }
    const std::optional<QString>& note() const { return _f.note; }
    Instant occurredAt() const { return _f.occurredAt; }
    const std::optional<QString>& relatedReceptionId() const { return _f.relatedReceptionId; }

private:
    StockMovementFields _f;
};

class Category {
public:
    Category(QString id, QString name);

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }

private:
    QString _id;
    QString _name;
};
