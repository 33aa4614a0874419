#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class MinimarketProductController;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SwitchButton;

// Creates one product: sale type, name, optional code, price, optional net cost, stock control with the
// initial stock and the low-stock alert, and categories. Typed quantities become the model's normalised ones
// (units, or grams for a product sold by weight). Closes itself once the product is stored. Given a product,
// it changes that product instead: filled in, with its type and stock tracking shown but fixed and no initial
// stock, since the stock changes only through an adjustment.
class MinimarketProductFormScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketProductFormScreen(Shell shell, QWidget* parent = nullptr);
    MinimarketProductFormScreen(Shell shell, Product editing, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One text field with its label above and its validation message below.
    struct Field {
        QLabel* label;
        QLineEdit* edit;
        QLabel* error;
    };

    MinimarketProductFormScreen(Shell shell, std::optional<Product> editing, QWidget* parent);

    Field _addField(QVBoxLayout* column, const QString& label, const char* name);
    void _fillIn(const Product& product);
    void _setType(ProductType type);
    void _showCategories();
    // Runs the checks of the fields on show; each failing field shows its message until the next run.
    bool _validate();
    QCoro::Task<> _save();
    void _setSaving(bool saving);

    MinimarketProductController& _products;
    std::optional<Product> _editing; // the product changed, when not creating one
    ProductType _type = ProductType::standard;
    bool _saving = false;
    std::vector<QString> _selectedCategoryIds; // in the order chosen

    QPushButton* _unitSegment;
    QPushButton* _kiloSegment;
    Field _name;
    Field _code;
    Field _price;
    Field _cost;
    SwitchButton* _trackingSwitch;
    QWidget* _quantityFields;
    Field _initialStock;
    Field _alert;
    QWidget* _categoriesSection;
    QWidget* _chips;
    std::vector<std::pair<QString, QString>> _chipCategories; // identifier and name of each chip
    QPushButton* _saveButton;
};
