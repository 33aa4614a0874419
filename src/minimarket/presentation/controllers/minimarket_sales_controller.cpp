/*
 * Holds the cart, sells it, cancels sales and keeps the list of stored sales. Additions and
 * quantity changes pass through _changeCart, which prices the whole cart afterwards and undoes
 * what cannot be priced. finalize() compares the shown total with the cart's, passes ids and
 * quantities to the use case, then clears the cart and starts loadSales(). When the use case finds
 * another total, the lines are first brought up to the stored catalogue. Failures of the cart, of
 * loads and of sales share one _lastFailure, so each new outcome replaces the one before.
 */
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"

#include "minimarket/application/use_cases/use_case_errors.h"
#include "minimarket/infrastructure/sqlite/sales_history.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/raised_flag.h"

#include <QPointer>
#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

namespace {

// Lines are known by their address: two lines may read the same.
template <typename Line> void eraseLine(std::vector<std::shared_ptr<Line>>& lines, const Line& line) {
    // The cart may hold the last pointer to the line, so the caller's reference must not be used
    // after the erase unless the caller holds a pointer of its own.
    const auto found =
        std::find_if(lines.begin(), lines.end(), [&](const auto& held) { return held.get() == &line; });
    if (found != lines.end()) {
        lines.erase(found);
    }
}

// The type of a held exception can be tested only by throwing it again. The pointer must not be
// null, which finalize() ensures by asking only after a capture that failed.
bool isChargedTotalChange(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ChargedTotalChangedException&) {
        return true;
    } catch (...) {
        return false;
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
        // The sum goes through addPesos so that a total out of range raises, which _changeCart
        // relies on to refuse a line. Lines of 1200 and 350 with a free amount of 500 give 2050.
        total = addPesos(total, line->subtotalPesos());
    }
    for (const auto& line : _customLines) {
        total = addPesos(total, line->amountPesos());
    }
    return total;
}

std::int64_t MinimarketSalesController::chargeTotalPesos(PaymentMethod paymentMethod) const {
    const std::int64_t gross = grossTotalPesos();
    // Rounding is applied once, to the whole total, and not line by line.
    return paymentMethod == PaymentMethod::cash ? cashRoundedTotal(gross) : gross;
}

std::vector<std::shared_ptr<CartProductLine>> MinimarketSalesController::archivedLines() const {
    std::vector<std::shared_ptr<CartProductLine>> archived;
    // The pointers are shared with the cart, so they can be handed back to removeProductLine,
    // which compares addresses.
    std::copy_if(_productLines.begin(), _productLines.end(), std::back_inserter(archived),
                 [](const auto& line) { return line->isArchived(); });
    return archived;
}

template <typename Change, typename Undo>
bool MinimarketSalesController::_changeCart(Change change, Undo undo) {
    const bool refused = _lastFailure.capture([&] {
        // Outside the inner try: a change that throws is not undone, so it must leave the cart
        // untouched when it does. The undo must not throw, or its own exception would replace the
        // reason for the refusal.
        change();
        try {
            // A trial whose result is dropped. The cash total is tried whatever the payment method
            // will be, because rounding could pass the range where the gross total still fits.
            cashRoundedTotal(grossTotalPesos());
        } catch (...) {
            undo();
            throw;
        }
    });
    emit changed();
    return !refused;
}

QCoro::Task<> MinimarketSalesController::loadSales() {
    // Turns null when this object is destroyed, which can happen while the read is awaited; it is
    // tested before any member is used again.
    const QPointer<MinimarketSalesController> self(this);
    std::optional<SaleSummaryList> loaded;
    // Kept in the coroutine and not in _lastFailure, because the model may no longer exist when
    // the read fails.
    std::exception_ptr failure;
    {
        const RaisedFlag loading(*this, _isLoading);
        _lastFailure.clear();
        emit changed();
        try {
            QCoro::Task<SaleSummaryList> read = _database.salesHistory().load();
            // Asked between the start of the read and its await: a read that is already done needs
            // no provisional list.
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
        // The read failed after the newest sales had replaced the full list, so the full list
        // comes back.
        _sales = std::move(*_salesBeforeNewest);
    }
    // Emptied for the next load, since _showNewestWhileReading does nothing while a list is saved
    // here.
    _salesBeforeNewest.reset();
    // Throwing the failure again inside capture gives it its text like any other; without one, the
    // same call leaves errorMessage absent.
    _lastFailure.capture([&] {
        if (failure) {
            std::rethrow_exception(failure);
        }
    });
    emit changed();
}

void MinimarketSalesController::_showNewestWhileReading(bool loaded) {
    // When loads overlap, _sales may already be the short list; saving it again would lose the
    // full one that a failure must restore.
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
        // A sale that is not found becomes a failure, so exactly one of the two fields is set. The
        // outcome goes to the caller alone: errorMessage and changed() are not involved.
        if (!detail.sale) {
            throw SaleNotFoundException();
        }
    } catch (...) {
        detail.failure = std::current_exception();
    }
    return detail;
}

MinimarketSalesController::SaleDetails
MinimarketSalesController::saleDetails(const std::vector<SaleSummary>& summaries) {
    SaleDetails details;
    try {
        std::vector<std::optional<Sale>> read = _database.salesHistory().sales(summaries);
        details.sales.reserve(read.size());
        for (std::optional<Sale>& sale : read) {
            if (!sale) {
                throw SaleNotFoundException();
            }
            details.sales.push_back(std::move(*sale));
        }
    } catch (...) {
        // All or nothing: if the second of three sales is missing, the first, already moved in, is
        // dropped too.
        details.sales.clear();
        details.failure = std::current_exception();
    }
    return details;
}

bool MinimarketSalesController::addProduct(const Product& product, std::int64_t quantity) {
    if (quantity <= 0) {
        // Refused here as well as by the pricing: a merge would otherwise take it as "no more units".
        return _changeCart([] { throw InvalidArgument("Quantity must be positive"); }, [] {});
    }
    if (product.type() == ProductType::standard) {
        // A merge changes the quantity alone; the line keeps its own copy of the product, with its
        // price, until followCatalogue replaces it.
        const auto existing = std::find_if(_productLines.begin(), _productLines.end(), [&](const auto& line) {
            return line->product().id() == product.id();
        });
        if (existing != _productLines.end()) {
            CartProductLine& line = **existing;
            const std::int64_t before = line._quantity;
            // With 2 in the line and 3 added it holds 5, and the undo writes back 2. If the
            // addition itself throws, the assignment has not happened and there is nothing to
            // undo.
            return _changeCart([&] { line._quantity = addQuantities(before, quantity); },
                               [&] { line._quantity = before; });
        }
    }
    // The new line is the last one, so pop_back takes out exactly that line; a push_back that
    // throws leaves the vector as it was.
    return _changeCart([&] { _productLines.push_back(std::make_shared<CartProductLine>(product, quantity)); },
                       [&] { _productLines.pop_back(); });
}

bool MinimarketSalesController::addCustomLine(const QString& label, std::int64_t amountPesos) {
    return _changeCart([&] { _customLines.push_back(std::make_shared<CartCustomLine>(label, amountPesos)); },
                       [&] { _customLines.pop_back(); });
}

bool MinimarketSalesController::setProductLineQuantity(const CartProductLine& line, std::int64_t quantity) {
    const auto found = std::find_if(_productLines.begin(), _productLines.end(),
                                    [&](const auto& held) { return held.get() == &line; });
    if (found == _productLines.end()) {
        // The line may have been removed since the caller got it; nothing changed, so no changed()
        // is sent.
        return true;
    }
    if (quantity <= 0) {
        // Taken out without _changeCart, so an earlier errorMessage stays.
        _productLines.erase(found);
        emit changed();
        return true;
    }
    CartProductLine& held = **found;
    const std::int64_t before = held._quantity;
    return _changeCart([&] { held._quantity = quantity; }, [&] { held._quantity = before; });
}

void MinimarketSalesController::followCatalogue(const ProductList& active) {
    bool followed = false;
    for (const auto& line : _productLines) {
        const auto listed = std::find_if(active.begin(), active.end(), [&](const Product& product) {
            return product.id() == line->_product.id();
        });
        if (listed == active.end()) {
            // Marked and reported once: later calls find the flag set and add no further change.
            // The line keeps the last product it knew, as the list has none to offer.
            if (!line->_archived) {
                line->_archived = true;
                _cartChanges.push_back({.before = line->_product, .after = line->_product, .archived = true});
                followed = true;
            }
            continue;
        }
        // Only price and name count as visible. Other fields are still copied below, without a
        // reported change or a signal.
        const bool shownChanged = listed->salePrice().pesos != line->_product.salePrice().pesos ||
                                  listed->name() != line->_product.name();
        if (shownChanged) {
            // Queued before the line takes the new product, as before must hold the old one: a
            // price going from 1000 to 1200 is kept as 1000 before and 1200 after.
            _cartChanges.push_back({.before = line->_product, .after = *listed, .archived = false});
        }
        // A product that is listed again counts as followed even at the same price and name, so
        // that listeners redraw the line; no change is queued for that alone.
        followed = followed || shownChanged || line->_archived;
        line->_archived = false;
        line->_product = *listed;
    }
    if (followed) {
        emit changed();
    }
}

void MinimarketSalesController::_followStoredCatalogue() {
    try {
        // Read outside _lastFailure, so that neither success nor failure here replaces the refusal
        // that finalize() has just recorded.
        followCatalogue(_database.products()->listActive());
    } catch (const std::exception&) {
        // The refusal stands and says the new total; the lines follow at the catalogue's next load.
    }
}

std::vector<CartLineChange> MinimarketSalesController::takeCartChanges() {
    return std::exchange(_cartChanges, {});
}

void MinimarketSalesController::removeProductLine(const CartProductLine& line) {
    eraseLine(_productLines, line);
    // Sent even when the line was not found.
    emit changed();
}

void MinimarketSalesController::removeCustomLine(const CartCustomLine& line) {
    eraseLine(_customLines, line);
    emit changed();
}

void MinimarketSalesController::clearCart() {
    _productLines.clear();
    _customLines.clear();
    // Nothing is left for them to be about.
    _cartChanges.clear();
    emit changed();
}

QCoro::Task<bool> MinimarketSalesController::finalize(PaymentMethod paymentMethod,
                                                      std::optional<std::int64_t> cashReceivedPesos,
                                                      std::optional<std::int64_t> shownTotalPesos) {
    // A second call while the first is still emptying the cart or reloading (a listener reacting to
    // changed(), a double click) would otherwise act on a cart that is being sold.
    if (_isFinalizing) {
        // Refused without recording a failure, so errorMessage does not explain this false.
        co_return false;
    }
    // Held to the end of the call, because clearCart() and loadSales() send changed(), whose
    // listeners could call finalize() again.
    const RaisedFlag finalizing(*this, _isFinalizing);

    // The cart is always priceable (every change that would not be is refused).
    const std::int64_t chargeTotal = chargeTotalPesos(paymentMethod);
    // If the screen showed 1990 and the cart now gives 2000, the sale is refused before the store
    // is touched. Without a shown total this check is skipped, but the cart's total still goes to
    // the use case.
    if (shownTotalPesos && *shownTotalPesos != chargeTotal) {
        _lastFailure.capture([&] { throw ChargedTotalChangedException(chargeTotal); });
        emit changed();
        co_return false;
    }

    FinalizeSaleInput input;
    input.paymentMethod = paymentMethod;
    input.cashReceivedPesos = cashReceivedPesos;
    input.productLines.reserve(_productLines.size());
    for (const auto& line : _productLines) {
        // No price is passed: the use case works from the stored ones, and chargeTotal tells it
        // what the result must be.
        input.productLines.push_back({.productId = line->product().id(), .quantity = line->quantity()});
    }
    input.customLines.reserve(_customLines.size());
    for (const auto& line : _customLines) {
        input.customLines.push_back({.label = line->label(), .amountPesos = line->amountPesos()});
    }

    // The last sale is assigned only when the call returns, so a refused sale leaves the previous
    // one in lastSale().
    if (_lastFailure.capture([&] { _lastSale = _finalizeSale.call(input, chargeTotal); })) {
        // The cart stays as it was, so the sale can be corrected and tried again; when the stored prices
        // moved, at those prices, so that the next "Cobrar" shows what it will charge.
        if (isChargedTotalChange(_lastFailure.error())) {
            _followStoredCatalogue();
        }
        // Needed even after the lines have followed, since followCatalogue is silent when nothing
        // differs and the failure must still be announced.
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
    // Awaited, unlike in finalize(), so the caller resumes when the reload has ended. The model
    // may be gone by then, so no member is used after this line.
    co_await loadSales();
    co_return true;
}
