#pragma once

#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/sale_summary_list.h"
#include "minimarket/domain/value_objects.h"
#include "minimarket/presentation/controllers/cart_lines.h"
#include "minimarket/presentation/controllers/last_failure.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

class SqliteMinimarketDatabase;

// The counter: the in-memory cart, its finalisation as a sale, cancellations, and the stored sales as
// summaries (a sale's lines are read when its detail is shown). Notifies through changed() after every
// change of its state.
class MinimarketSalesController : public QObject {
    Q_OBJECT

public:
    explicit MinimarketSalesController(SqliteMinimarketDatabase& database, QObject* parent = nullptr);
    ~MinimarketSalesController() override;

    // Cart lines in the order added; each line keeps its identity while it stays in the cart.
    const std::vector<std::shared_ptr<CartProductLine>>& productLines() const { return _productLines; }
    const std::vector<std::shared_ptr<CartCustomLine>>& customLines() const { return _customLines; }
    // Stored sales as last loaded, newest first. While a full read of the store runs, the newest sales
    // that it could tell at once (the rest follow when it lands).
    const SaleSummaryList& sales() const { return _sales; }
    bool isLoading() const { return _isLoading; }
    // Text of the last failure of a load, a finalisation or a cancellation.
    const std::optional<QString>& errorMessage() const { return _lastFailure.text(); }
    // That failure itself, for the screens to put into words; null while errorMessage is absent.
    std::exception_ptr failure() const { return _lastFailure.error(); }

    bool hasLines() const;
    std::int64_t grossTotalPesos() const;

    // Brings the sales up to date: at once from the store's kept history, or after one full read of the
    // store on a worker thread, during which the window stays responsive.
    QCoro::Task<> loadSales();

    // A listed sale with its lines, read from the store, or why it could not be read.
    struct SaleDetail {
        std::optional<Sale> sale;
        std::exception_ptr failure;
    };
    SaleDetail saleDetail(const SaleSummary& summary);

    // A repeated standard product adds to its first line; every weighing of a weighed product is a line.
    // A line that cannot be priced (a quantity of 0), or that would take the total or its cash rounding
    // beyond the 64-bit range, is refused with InvalidArgument and the cart stays as it was, so that the
    // total of the cart can always be worked out.
    void addProduct(const Product& product, std::int64_t quantity);
    void addCustomLine(const QString& label, std::int64_t amountPesos);
    // Sets the quantity of that very line; 0 or less takes it out of the cart. Refused as addProduct
    // refuses, leaving the line as it was; a line not in the cart changes nothing.
    void setProductLineQuantity(const CartProductLine& line, std::int64_t quantity);
    // Remove that very line (compared by identity); a line not in the cart changes nothing.
    void removeProductLine(const CartProductLine& line);
    void removeCustomLine(const CartCustomLine& line);
    void clearCart();

    // Sells the cart, then empties it and reloads the sales. A failure leaves the cart as it was. A call
    // made while another finalisation is under way is refused: false, and nothing changes. While the first
    // read of the sales is still under way, the counter does not wait for it: the sale is listed when the
    // read lands.
    QCoro::Task<bool> finalize(PaymentMethod paymentMethod,
                               std::optional<std::int64_t> cashReceivedPesos = std::nullopt);
    QCoro::Task<bool> cancelSale(SaleId saleId, CancellationStockMode stockMode);
    // The sale that the last successful finalize stored, with its number; none before the first.
    const std::optional<Sale>& lastSale() const { return _lastSale; }

signals:
    void changed();

private:
    // Undoes the change just made, and throws why, when the cart can no longer be priced.
    template <typename Undo> void _keepPriceable(Undo undo);
    // Shows the newest sales while the store reads the rest, unless the load is already done.
    void _showNewestWhileReading(bool loaded);

    SqliteMinimarketDatabase& _database;
    FinalizeSale _finalizeSale;
    CancelSale _cancelSale;
    std::vector<std::shared_ptr<CartProductLine>> _productLines;
    std::vector<std::shared_ptr<CartCustomLine>> _customLines;
    SaleSummaryList _sales;
    // The list that the newest sales replace while a read runs, taken back if the read fails.
    std::optional<SaleSummaryList> _salesBeforeNewest;
    std::optional<Sale> _lastSale;
    bool _isLoading = false;
    bool _isFinalizing = false;
    LastFailure _lastFailure;
};
