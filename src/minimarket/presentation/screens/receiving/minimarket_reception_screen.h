#pragma once

#include "minimarket/domain/entities.h"
#include "shell/screen.h"

#include <QCoro/QCoroTask>
#include <optional>

class MinimarketProductController;
class MinimarketReceptionController;
class ProductListModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;
class QTableView;
class ReceptionLinesModel;

// The reception of a delivery: the supplier (proposed from earlier receptions), the document that came
// with the goods, and the lines, added by scanning a code or searching as at the counter, each with the
// quantity received and its net cost per unit or for the whole line. "Guardar recepción" stores it all at
// once and closes the screen.
class MinimarketReceptionScreen : public Screen {
    Q_OBJECT

public:
    explicit MinimarketReceptionScreen(Shell shell, QWidget* parent = nullptr);

protected:
    void firstFrameShown() override;

private:
    void _showSuppliers();
    void _showMatches();
    // Enter in the search field: the product with exactly that code, else the only one that matches.
    void _takeTypedCode();
    void _add(const Product& product);
    void _showTotal();
    QCoro::Task<> _save();

    MinimarketProductController& _products;
    MinimarketReceptionController& _receptions;
    ReceptionLinesModel* _lines;
    ProductListModel* _matches;
    QStringListModel* _supplierNames;
    bool _saving = false;

    QLineEdit* _supplierField;
    QComboBox* _documentKind;
    QLineEdit* _documentNumber;
    QLineEdit* _searchField;
    QListView* _matchList;
    QTableView* _lineTable;
    QLabel* _totalLabel;
    QPushButton* _saveButton;
};
