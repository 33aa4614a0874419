#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class CartPanel;
class CartProductLine;
class CounterEntryReader;
class MinimarketProductController;
class MinimarketSalesController;
class PaymentSelector;
class QBoxLayout;
class QFrame;
class SaleChargePanel;
class SaleProductPane;
struct CounterEntry;

// The counter: products picked from a searchable list (or by code, also from a scanner that types the
// code and Enter), free-amount lines, the payment method, the totals with the cash rounding and the
// change, and the charge. The cart and the catalogue belong to their models, and what a typed or scanned
// line means is decided by CounterEntryReader; the screen holds only what is being typed and chosen.
// After a sale it stays open for the next customer, with a banner of the sale just made.
//
// A scanner types into whatever has the focus, so the search field gets it back after every action that
// needs no typing, and a burst of keys into any other field of the counter is taken as a scan. From the
// keyboard alone: Down and Up move through the listed products, Enter adds the highlighted one, the
// product whose code was typed, or the only product the text leaves listed. A count and a "*" typed first
// ("6*7801610001196") add that many units at once. A refused entry stays selected, so the next scan
// replaces it. Products sit beside the cart in a wide window and above it in a narrow one.
class MinimarketSaleScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketSaleScreen(Shell shell, QWidget* parent = nullptr);

    // Below this width the products stand above the cart instead of beside it.
    static constexpr int sideBySideWidth = 720;

protected:
    void firstFrameShown() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _refreshProducts();
    void _refreshCart();
    // Tells, in one neutral notice, how the catalogue changed the products in the cart.
    void _tellCartChanges();
    void _arrangeForWidth();
    // Back to the search field, ready for the next scan.
    void _focusSearch();

    CounterEntryReader _entryReader() const;
    // Does what the entry asks; `fromSearch` when it was read from the search field's text.
    void _act(const CounterEntry& entry, bool fromSearch);
    QCoro::Task<> _addProduct(Product product, std::optional<std::int64_t> quantity);
    QCoro::Task<> _changeQuantity(std::shared_ptr<CartProductLine> line);
    QCoro::Task<> _addCustomLine();
    QCoro::Task<> _scan();
    // Enter in the search field.
    void _takeTypedCode();
    // A code typed by a scanner into another field of the counter.
    void _takeScannedCode(const QString& code);
    void _showCodeNotFound(const QString& code);
    // Tells a refusal and leaves the search text selected, so that the next scan replaces it.
    void _refuse(const QString& sentence);
    // "Cobrar": the one place where the cart becomes a sale.
    QCoro::Task<> _charge();
    // Prints the receipt of the sale just made, or offers "Imprimir" on the banner, as the settings say.
    void _offerReceipt();

    MinimarketSalesController& _sales;
    MinimarketProductController& _products;
    bool _charging = false;

    PaymentSelector* _paymentSelector;
    SaleProductPane* _productPane;
    CartPanel* _cartPanel;
    QBoxLayout* _workArea;
    QFrame* _workDivider;
    SaleChargePanel* _chargePanel;
};
