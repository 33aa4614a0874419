#pragma once

#include "minimarket/domain/entities.h"
#include "minimarket/domain/value_objects.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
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
// (units, or grams for a product sold by weight). Closes itself once the product is stored.
// Given a product, it changes that product instead: filled in, with its type shown but fixed. Its stock
// changes only through an adjustment; switching stock tracking on asks for the stock counted now, and
// switching it off is refused by the model unless the stock is 0.
class MinimarketProductFormScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketProductFormScreen(Shell shell, QWidget* parent = nullptr);
    MinimarketProductFormScreen(Shell shell, Product editing, QWidget* parent = nullptr);

    // Asks before a form with something typed is left without saving.
    bool mayGoBack() override;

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
    // Shows the quantity fields that the stock tracking asks for.
    void _showStockFields();
    // Whether the product edited tracks its stock as stored.
    bool _tracksStock() const;
    void _showCategories();
    // Runs the checks of the fields on show; each failing field shows its message until the next run.
    bool _validate();
    QCoro::Task<> _save();
    void _setSaving(bool saving);
    // What the person has chosen and typed, to tell whether anything would be lost on leaving.
    QStringList _typedState() const;
    QCoro::Task<> _confirmDiscard();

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
    QStringList _untouched; // the typed state as the form opened
};
