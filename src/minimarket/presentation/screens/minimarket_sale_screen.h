#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class CartPanel;
class MinimarketProductController;
class MinimarketSalesController;
class ProductListModel;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

// The counter: products picked from a searchable list (or by code, also from a scanner that types the
// code and Enter into the search field), free-amount lines, the payment method, the totals with the cash
// rounding, and the charge. The cart and the catalogue belong to their models; the screen holds only
// what is being typed and chosen, and closes itself after a sale.
class MinimarketSaleScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketSaleScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;
    void showEvent(QShowEvent* event) override;

private:
    class SummaryRow;

    void _refreshProducts();
    void _refreshMatches();
    void _refreshCart();
    void _refreshTotals();
    void _setCharging(bool charging);
    void _setPaymentMethod(PaymentMethod method);

    QCoro::Task<> _addProduct(Product product);
    QCoro::Task<> _addCustomLine();
    QCoro::Task<> _scan();
    // Enter in the search field: the trimmed text is taken as a scanned code.
    void _takeTypedCode();
    // The first active product whose code is exactly that text.
    std::optional<Product> _productWithCode(const QString& code) const;
    void _showCodeNotFound(const QString& code);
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
    CartPanel* _cartPanel;
    SummaryRow* _exactTotalRow;
    SummaryRow* _roundingRow;
    SummaryRow* _chargeTotalRow;
    QWidget* _receivedRow;
    QLineEdit* _receivedField;
    QPushButton* _chargeButton;
};
