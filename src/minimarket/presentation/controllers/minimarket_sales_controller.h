#pragma once

#include "minimarket/application/use_cases/cancel_sale.h"
#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/domain/entities.h"
#include "minimarket/domain/product_list.h"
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

// A product in the cart that the catalogue changed: its price or name, or it was archived.
struct CartLineChange {
    Product before;
    Product after; // as the catalogue has it now; the same as before when archived
    bool archived = false;
};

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
    // Text of the last failure of a load, a finalisation, a cancellation or a refused cart line.
    const std::optional<QString>& errorMessage() const { return _lastFailure.text(); }
    // That failure itself, for the screens to put into words; null while errorMessage is absent.
    std::exception_ptr failure() const { return _lastFailure.error(); }

    bool hasLines() const;
    std::int64_t grossTotalPesos() const;
    // What "Cobrar" charges for that payment method: the cash total for cash, the gross total otherwise.
    std::int64_t chargeTotalPesos(PaymentMethod paymentMethod) const;
    // The product lines whose product was archived since they were added.
    std::vector<std::shared_ptr<CartProductLine>> archivedLines() const;

    // Brings the sales up to date: at once from the store's kept history, or after one full read of the
    // store on a worker thread, during which the window stays responsive.
    QCoro::Task<> loadSales();

    // A listed sale with its lines, read from the store, or why it could not be read.
    struct SaleDetail {
        std::optional<Sale> sale;
        std::exception_ptr failure;
    };
    SaleDetail saleDetail(const SaleSummary& summary);
    // Listed sales with their lines, in that order, read as saleDetail reads each but together, so that
    // a period's sales cost a few reads of the store; or why one could not be read (then none).
    struct SaleDetails {
        std::vector<Sale> sales;
        std::exception_ptr failure;
    };
    SaleDetails saleDetails(const std::vector<SaleSummary>& summaries);

    // A repeated standard product adds to its first line; every weighing of a weighed product is a line.
    // A line that cannot be priced (a quantity of 0 or less), or that would take the total or its cash
    // rounding beyond the 64-bit range, is refused: false, the cart stays as it was, errorMessage says why
    // and listeners are told, so that the total of the cart can always be worked out. Nothing raises.
    bool addProduct(const Product& product, std::int64_t quantity);
    bool addCustomLine(const QString& label, std::int64_t amountPesos);
    // Sets the quantity of that very line; 0 or less takes it out of the cart. Refused as addProduct
    // refuses, leaving the line as it was; a line not in the cart changes nothing (and is no refusal).
    bool setProductLineQuantity(const CartProductLine& line, std::int64_t quantity);
    // Remove that very line (compared by identity); a line not in the cart changes nothing.
    void removeProductLine(const CartProductLine& line);
    void removeCustomLine(const CartCustomLine& line);
    void clearCart();

    // Brings the product lines up to the active catalogue: a line takes its product's new price and name,
    // and a line whose product is no longer listed is marked archived (and unmarked if it comes back).
    // Each visible change is kept for takeCartChanges; listeners are told when anything changed.
    void followCatalogue(const ProductList& active);
    // The changes that followCatalogue made since the last call, oldest first; they are given once.
    std::vector<CartLineChange> takeCartChanges();

    // Sells the cart, then empties it and reloads the sales. A failure leaves the cart as it was. A call
    // made while another finalisation is under way is refused: false, and nothing changes. While the first
    // read of the sales is still under way, the counter does not wait for it: the sale is listed when the
    // read lands.
    // A sale is stored only at the total that was shown: shownTotalPesos, when given, must be the cart's
    // chargeTotalPesos, and the stored prices must give that same total; otherwise the sale is refused
    // with ChargedTotalChangedException, and when the stored prices differ, the cart follows them first.
    QCoro::Task<bool> finalize(PaymentMethod paymentMethod,
                               std::optional<std::int64_t> cashReceivedPesos = std::nullopt,
                               std::optional<std::int64_t> shownTotalPesos = std::nullopt);
    QCoro::Task<bool> cancelSale(SaleId saleId, CancellationStockMode stockMode);
    // The sale that the last successful finalize stored, with its number; none before the first.
    const std::optional<Sale>& lastSale() const { return _lastSale; }

signals:
    void changed();

private:
    // Makes a change of the cart, undone when the cart can no longer be priced; keeps why in
    // errorMessage and notifies either way. True when the change stands.
    template <typename Change, typename Undo> bool _changeCart(Change change, Undo undo);
    // Follows the catalogue as the store holds it now, when a charge found that its prices moved.
    void _followStoredCatalogue();
    // Shows the newest sales while the store reads the rest, unless the load is already done.
    void _showNewestWhileReading(bool loaded);

    SqliteMinimarketDatabase& _database;
    FinalizeSale _finalizeSale;
    CancelSale _cancelSale;
    std::vector<std::shared_ptr<CartProductLine>> _productLines;
    std::vector<std::shared_ptr<CartCustomLine>> _customLines;
    std::vector<CartLineChange> _cartChanges;
    SaleSummaryList _sales;
    // The list that the newest sales replace while a read runs, taken back if the read fails.
    std::optional<SaleSummaryList> _salesBeforeNewest;
    std::optional<Sale> _lastSale;
    bool _isLoading = false;
    bool _isFinalizing = false;
    LastFailure _lastFailure;
};
