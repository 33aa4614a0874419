#include "minimarket/presentation/controllers/minimarket_sales_controller.h"

#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/raised_flag.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace {

// Lines are known by their address: two lines may read the same.
template <typename Line> void eraseLine(std::vector<std::shared_ptr<Line>>& lines, const Line& line) {
    const auto found =
        std::find_if(lines.begin(), lines.end(), [&](const auto& held) { return held.get() == &line; });
    if (found != lines.end()) {
        lines.erase(found);
    }
}

} // namespace

MinimarketSalesController::MinimarketSalesController(SqliteMinimarketDatabase& database, QObject* parent)
    : QObject(parent)
    , _database(database)
    , _finalizeSale(database.unitOfWork(), IdGenerator(), Clock())
    , _cancelSale(database.unitOfWork(), IdGenerator(), Clock()) {}

MinimarketSalesController::~MinimarketSalesController() = default;

bool MinimarketSalesController::hasLines() const {
    return !_productLines.empty() || !_customLines.empty();
}

std::int64_t MinimarketSalesController::grossTotalPesos() const {
    std::int64_t total = 0;
    for (const auto& line : _productLines) {
        total = addPesos(total, line->subtotalPesos());
    }
    for (const auto& line : _customLines) {
        total = addPesos(total, line->amountPesos());
    }
    return total;
}

template <typename Undo> void MinimarketSalesController::_keepPriceable(Undo undo) {
    try {
        cashRoundedTotal(grossTotalPesos());
    } catch (...) {
        undo();
        throw;
    }
}

QCoro::Task<> MinimarketSalesController::loadSales() {
    const QPointer<MinimarketSalesController> self(this);
    std::optional<SaleSummaryList> loaded;
    std::exception_ptr failure;
    {
        const RaisedFlag loading(*this, _isLoading);
        _lastFailure.clear();
        emit changed();
        try {
            QCoro::Task<SaleSummaryList> read = _database.salesHistory().load();
            _showNewestWhileReading(read.isReady());
            loaded = co_await std::move(read);
        } catch (...) {
            failure = std::current_exception();
        }
        // The read may end after this model is gone (the store resumes its waiters as it closes).
        if (!self) {
            co_return;
        }
    }
    // On a failure the previous list stays.
    if (loaded) {
        _sales = std::move(*loaded);
    } else if (_salesBeforeNewest) {
        _sales = std::move(*_salesBeforeNewest);
    }
    _salesBeforeNewest.reset();
    _lastFailure.capture([&] {
        if (failure) {
            std::rethrow_exception(failure);
        }
    });
    emit changed();
}

void MinimarketSalesController::_showNewestWhileReading(bool loaded) {
    if (loaded || _salesBeforeNewest) {
        return;
    }
    if (std::optional<SaleSummaryList> newest = _database.salesHistory().newestWhileReading()) {
        _salesBeforeNewest = std::exchange(_sales, std::move(*newest));
        emit changed();
    }
}

MinimarketSalesController::SaleDetail MinimarketSalesController::saleDetail(const SaleSummary& summary) {
    SaleDetail detail;
    try {
        detail.sale = _database.salesHistory().sale(summary);
        if (!detail.sale) {
            throw SaleNotFoundException();
        }
    } catch (...) {
        detail.failure = std::current_exception();
    }
    return detail;
}

void MinimarketSalesController::addProduct(const Product& product, std::int64_t quantity) {
    if (product.type() == ProductType::standard) {
        const auto existing = std::find_if(_productLines.begin(), _productLines.end(), [&](const auto& line) {
            return line->product().id() == product.id();
        });
        if (existing != _productLines.end()) {
            // The line keeps the copy it was made with; the sale is priced from the store anyway.
            CartProductLine& line = **existing;
            const std::int64_t before = line._quantity;
            line._quantity = addQuantities(before, quantity);
            _keepPriceable([&] { line._quantity = before; });
            emit changed();
            return;
        }
    }
    _productLines.push_back(std::make_shared<CartProductLine>(product, quantity));
    _keepPriceable([&] { _productLines.pop_back(); });
    emit changed();
}

void MinimarketSalesController::addCustomLine(const QString& label, std::int64_t amountPesos) {
    _customLines.push_back(std::make_shared<CartCustomLine>(label, amountPesos));
    _keepPriceable([&] { _customLines.pop_back(); });
    emit changed();
}

void MinimarketSalesController::setProductLineQuantity(const CartProductLine& line, std::int64_t quantity) {
    const auto found = std::find_if(_productLines.begin(), _productLines.end(),
                                    [&](const auto& held) { return held.get() == &line; });
    if (found == _productLines.end()) {
        return;
    }
    if (quantity <= 0) {
        _productLines.erase(found);
        emit changed();
        return;
    }
    CartProductLine& held = **found;
    const std::int64_t before = held._quantity;
    held._quantity = quantity;
    _keepPriceable([&] { held._quantity = before; });
    emit changed();
}

void MinimarketSalesController::removeProductLine(const CartProductLine& line) {
    eraseLine(_productLines, line);
    emit changed();
}

void MinimarketSalesController::removeCustomLine(const CartCustomLine& line) {
    eraseLine(_customLines, line);
    emit changed();
}

void MinimarketSalesController::clearCart() {
    _productLines.clear();
    _customLines.clear();
    emit changed();
}

QCoro::Task<bool> MinimarketSalesController::finalize(PaymentMethod paymentMethod,
                                                      std::optional<std::int64_t> cashReceivedPesos) {
    // A second call while the first is still emptying the cart or reloading (a listener reacting to
    // changed(), a double click) would otherwise act on a cart that is being sold.
    if (_isFinalizing) {
        co_return false;
    }
    const RaisedFlag finalizing(*this, _isFinalizing);

    FinalizeSaleInput input;
    input.paymentMethod = paymentMethod;
    input.cashReceivedPesos = cashReceivedPesos;
    input.productLines.reserve(_productLines.size());
    for (const auto& line : _productLines) {
        input.productLines.push_back({.productId = line->product().id(), .quantity = line->quantity()});
    }
    input.customLines.reserve(_customLines.size());
    for (const auto& line : _customLines) {
        input.customLines.push_back({.label = line->label(), .amountPesos = line->amountPesos()});
    }

    if (_lastFailure.capture([&] { _lastSale = _finalizeSale.call(input); })) {
        // The cart stays as it was, so the sale can be corrected and tried again.
        emit changed();
        co_return false;
    }
    clearCart();
    // Finished at once when the kept history took the sale in; started and not awaited when the first
    // read of the history is still under way, so that the counter closes without waiting for it.
    loadSales();
    co_return true;
}

QCoro::Task<bool> MinimarketSalesController::cancelSale(SaleId saleId, CancellationStockMode stockMode) {
    if (_lastFailure.capture(
            [&] { _cancelSale.call({.saleId = std::move(saleId), .stockMode = stockMode}); })) {
        emit changed();
        co_return false;
    }
    co_await loadSales();
    co_return true;
}
