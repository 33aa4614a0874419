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
class MinimarketProductController;
class MinimarketSalesController;
class ProductListModel;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

// The counter: products picked from a searchable list (or by code, also from a scanner that types the
// code and Enter into the search field), free-amount lines, the payment method, the totals with the cash
// rounding and the change, and the charge. The cart and the catalogue belong to their models; the screen
// holds only what is being typed and chosen, and closes itself after a sale.
//
// A scanner types into whatever has the focus, so the search field gets it back after every action that
// needs no typing. From the keyboard alone: Down and Up move through the listed products, Enter adds the
// highlighted one, the product whose code was typed, or the only product the text leaves listed. A count
// and a "*" typed first ("6*7801610001196") add that many units at once.
// Products sit beside the cart in a wide window and above it in a narrow one.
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SummaryRow;

    void _refreshProducts();
    void _refreshMatches();
    void _refreshCart();
    void _refreshTotals();
    void _refreshChange();
    void _setCharging(bool charging);
    void _setPaymentMethod(PaymentMethod method);
    void _arrangeForWidth();
    // Back to the search field, ready for the next scan.
    void _focusSearch();

    // Adds the product picked from the list or by its code, with the count typed before a "*" in the
    // search field. False when the count is refused, which the screen then tells.
    bool _pick(const Product& product);
    QCoro::Task<> _addProduct(Product product, std::int64_t units);
    QCoro::Task<> _changeQuantity(std::shared_ptr<CartProductLine> line);
    QCoro::Task<> _addCustomLine();
    QCoro::Task<> _scan();
    // Enter in the search field: the highlighted product, the product whose code is the trimmed text, or
    // the only product the text leaves listed.
    void _takeTypedCode();
    // Down (+1) or Up (-1) from the search field through the listed products; Up from the first row
    // leaves the list.
    void _moveHighlight(int step);
    std::optional<Product> _highlightedProduct() const;
    // The first active product whose code is exactly that text.
    std::optional<Product> _productWithCode(const QString& code) const;
    void _showCodeNotFound(const QString& code);
    // A code that is no product's and reads as a scale label adds the weighed product it names, with the
    // label's weight, or says why not. False when the code is no label.
    bool _takeScaleLabel(const QString& code);
    QCoro::Task<> _charge();

    MinimarketSalesController& _sales;
    MinimarketProductController& _products;
    PaymentMethod _paymentMethod = PaymentMethod::cash;
    bool _charging = false;

    ProductListModel* _productModel;
    QLineEdit* _searchField;
    QStackedWidget* _productArea;
    QListView* _productList;
    QLabel* _noMatchesLabel;
    QWidget* _productPane;
    CartPanel* _cartPanel;
    QBoxLayout* _workArea;
    QFrame* _workDivider;
    SummaryRow* _exactTotalRow;
    SummaryRow* _roundingRow;
    SummaryRow* _chargeTotalRow;
    QWidget* _receivedRow;
    QLineEdit* _receivedField;
    SummaryRow* _changeRow;
    QLabel* _receivedNoteLabel; // what was typed there is not read, or is beyond the limit
    QPushButton* _chargeButton;
};
