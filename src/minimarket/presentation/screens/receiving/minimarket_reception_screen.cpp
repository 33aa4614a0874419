/*
 * Gathers a delivery in a form and hands it to the reception controller in a single call. Text in
 * the search field filters the matches; a picked match or Enter leads to _add, which puts the
 * product into the lines model, and that model's totalsChanged refreshes the total. _save checks
 * the supplier and the lines, stores, reloads the products and closes the screen. The changed
 * signals of the two controllers refill the supplier suggestions and the searchable products while
 * the screen is open.
 */
#include "minimarket/presentation/screens/receiving/minimarket_reception_screen.h"

#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_reception_controller.h"
#include "minimarket/presentation/controllers/raised_flag.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/screens/catalogue/product_list_model.h"
#include "minimarket/presentation/screens/counter/scan_code_action.h"
#include "minimarket/presentation/screens/receiving/reception_lines_model.h"
#include "shell/icons.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The most matches listed under the search field; a scan or a longer text narrows them.
constexpr int matchesShown = 6;

// The buddy ties the caption to its field, which also lets assistive technology name the field.
// The label has no parent until a layout takes it in.
QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    theme::setTextStyle(label, theme::TextStyle::caption);
    label->setBuddy(buddy);
    return label;
}

} // namespace

MinimarketReceptionScreen::MinimarketReceptionScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _products(registry().get<MinimarketProductController>())
    , _receptions(registry().get<MinimarketReceptionController>()) {
    setObjectName(QStringLiteral("minimarketReceptionScreen"));
    setTitle(QStringLiteral("Recepción de mercadería"));
    const theme::ColorScheme& colors = theme::colors();

    _supplierField = new QLineEdit();
    _supplierField->setObjectName(QStringLiteral("supplierField"));
    _supplierNames = new QStringListModel(this);
    auto* completer = new QCompleter(_supplierNames, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Together with the case setting above, this finds the typed text anywhere in a name: "sur"
    // proposes "Distribuidora Sur".
    completer->setFilterMode(Qt::MatchContains);
    _supplierField->setCompleter(completer);

    _documentKind = new QComboBox();
    _documentKind->setObjectName(QStringLiteral("documentKindChoice"));
    // This entry must stay first and carries no data: the number field below and _save both take
    // an index above 0 to mean that there is a document.
    _documentKind->addItem(QStringLiteral("Sin documento"));
    // The kind travels as an int in the item's data, and _save casts it back, so reordering the
    // kinds after the first entry does no harm.
    _documentKind->addItem(QStringLiteral("Factura"),
                           QVariant::fromValue(int(ReceptionDocumentKind::invoice)));
    _documentKind->addItem(QStringLiteral("Guía de despacho"),
                           QVariant::fromValue(int(ReceptionDocumentKind::dispatchNote)));
    _documentNumber = new QLineEdit();
    _documentNumber->setObjectName(QStringLiteral("documentNumberField"));
    _documentNumber->setPlaceholderText(QStringLiteral("N° de documento"));
    _documentNumber->setEnabled(false);
    // Disabling the field keeps its text. A number typed for an invoice is still there after a
    // change to "Sin documento", and _save leaves it out by looking at the index.
    connect(_documentKind, &QComboBox::currentIndexChanged, this,
            [this](int index) { _documentNumber->setEnabled(index > 0); });

    _searchField = new QLineEdit();
    _searchField->setObjectName(QStringLiteral("productSearchField"));
    _searchField->setPlaceholderText(QStringLiteral("Escanear o buscar producto"));
    _searchField->addAction(icons::icon("search", colors.onSurfaceVariant), QLineEdit::LeadingPosition);
    addScanCodeAction(this, _searchField);
    _matches = new ProductListModel(this);
    _matchList = new QListView();
    _matchList->setObjectName(QStringLiteral("productMatches"));
    _matchList->setModel(_matches);
    _matchList->setUniformItemSizes(true);
    _matchList->hide();
    // The query goes in first, because _showMatches counts the rows that are left after filtering.
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        _matches->setQuery(text);
        _showMatches();
    });
    connect(_searchField, &QLineEdit::returnPressed, this, &MinimarketReceptionScreen::_takeTypedCode);
    connect(_matchList, &QListView::clicked, this,
            [this](const QModelIndex& index) { _add(_matches->productAt(index.row())); });
    connect(_matchList, &QListView::activated, this,
            [this](const QModelIndex& index) { _add(_matches->productAt(index.row())); });

    _lines = new ReceptionLinesModel(this);
    _lineTable = new QTableView();
    _lineTable->setObjectName(QStringLiteral("receptionLines"));
    _lineTable->setModel(_lines);
    _lineTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    _lineTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Nearly every gesture starts an edit, so quantities and costs can be typed straight into the
    // current cell. The product column stays out of it through the model's flags.
    _lineTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    _lineTable->verticalHeader()->hide();
    _lineTable->horizontalHeader()->setSectionResizeMode(ReceptionLinesModel::productColumn,
                                                         QHeaderView::Stretch);
    for (int column = ReceptionLinesModel::quantityColumn; column < ReceptionLinesModel::columnsShown;
         ++column) {
        _lineTable->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // Adding, removing and editing lines all end in this signal, so none of them has to refresh
    // the total itself.
    connect(_lines, &ReceptionLinesModel::totalsChanged, this, &MinimarketReceptionScreen::_showTotal);

    auto* removeButton = new QPushButton(QStringLiteral("Quitar línea"));
    removeButton->setObjectName(QStringLiteral("removeLineButton"));
    removeButton->setIcon(icons::icon("remove_circle", colors.primary));
    theme::setButtonRole(removeButton, theme::ButtonRole::text);
    connect(removeButton, &QPushButton::clicked, this, [this] {
        // With no current cell, as in an empty table, the index is invalid and the press does
        // nothing.
        const QModelIndex current = _lineTable->currentIndex();
        if (current.isValid()) {
            _lines->removeRow(current.row());
        }
    });
    _totalLabel = new QLabel();
    _totalLabel->setObjectName(QStringLiteral("receptionTotalLabel"));
    _totalLabel->setTextFormat(Qt::PlainText);
    theme::setTextStyle(_totalLabel, theme::TextStyle::title);

    _saveButton = new QPushButton(QStringLiteral("Guardar recepción"));
    _saveButton->setObjectName(QStringLiteral("saveReceptionButton"));
    // The second colour is for the disabled state, which the button takes on while _save is
    // storing.
    _saveButton->setIcon(icons::icon("save", colors.onPrimary, colors.disabledContent()));
    theme::setButtonRole(_saveButton, theme::ButtonRole::filled);
    // Started, not awaited: _saving keeps a second press from storing the delivery twice.
    connect(_saveButton, &QPushButton::clicked, this, [this] { runDetached(_save(), notices()); });
    notices().keepClear(_saveButton);

    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    auto* supplierColumn = new QVBoxLayout();
    supplierColumn->addWidget(caption(QStringLiteral("Proveedor"), _supplierField));
    supplierColumn->addWidget(_supplierField);
    auto* documentColumn = new QVBoxLayout();
    documentColumn->addWidget(caption(QStringLiteral("Documento (opcional)"), _documentKind));
    auto* documentRow = new QHBoxLayout();
    documentRow->addWidget(_documentKind);
    documentRow->addWidget(_documentNumber, 1);
    documentColumn->addLayout(documentRow);
    header->addLayout(supplierColumn, 1);
    header->addLayout(documentColumn, 1);

    auto* footer = new QHBoxLayout();
    footer->addWidget(removeButton);
    footer->addStretch(1);
    footer->addWidget(_totalLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(_searchField);
    layout->addWidget(_matchList);
    layout->addWidget(_lineTable, 1);
    layout->addLayout(footer);
    layout->addWidget(_saveButton);

    connect(&_receptions, &MinimarketReceptionController::changed, this,
            &MinimarketReceptionScreen::_showSuppliers);
    connect(&_products, &MinimarketProductController::changed, this,
            [this] { _matches->setProducts(_products.products()); });
    // This screen does not load the products when it opens, so a catalogue that is loaded already
    // would bring no signal. The matches, the suggestions and the total are therefore filled once
    // by hand.
    _matches->setProducts(_products.products());
    _showSuppliers();
    _showTotal();
}

void MinimarketReceptionScreen::firstFrameShown() {
    // Started, not awaited: the suppliers come with the model's notification.
    runDetached(_receptions.load(), notices());
    _supplierField->setFocus();
}

// The changed signal can arrive with the same suppliers as before. Setting the list resets the
// completer's model, which would disturb suggestions open under the field, so equal names are left
// alone.
void MinimarketReceptionScreen::_showSuppliers() {
    QStringList names;
    for (const QString& supplier : _receptions.suppliers()) {
        names.append(supplier);
    }
    if (names != _supplierNames->stringList()) {
        _supplierNames->setStringList(names);
    }
}

// The list shows only while there is text other than spaces and something matches it; otherwise it
// gives its room back to the table.
void MinimarketReceptionScreen::_showMatches() {
    const bool searching = !_searchField->text().trimmed().isEmpty() && _matches->rowCount() > 0;
    _matchList->setVisible(searching);
    if (searching) {
        const int rows = std::min(_matches->rowCount(), matchesShown);
        // The height fits the rows shown, at no less than 24 pixels a row. Ten matches with a row
        // hint of 30 give 6 * 30 + 4 = 184 pixels, and the other four are reached by scrolling;
        // two matches with a hint of 20 give 2 * 24 + 4 = 52.
        _matchList->setFixedHeight(rows * std::max(_matchList->sizeHintForRow(0), 24) + 4);
    }
}

// The exact code is sought among all products, not among the matches, and before the matches are
// counted. A product with the code "12" is thus taken at once even if "12" also matches other
// products.
void MinimarketReceptionScreen::_takeTypedCode() {
    const QString code = _searchField->text().trimmed();
    if (code.isEmpty()) {
        return;
    }
    for (const Product& product : _products.products()) {
        if (product.code() && product.code()->value() == code) {
            _add(product);
            return;
        }
    }
    if (_matches->rowCount() == 1) {
        _add(_matches->productAt(0));
        return;
    }
    // With several matches neither branch applies: the text and the list stay as they are for the
    // user to pick from.
    if (_matches->rowCount() == 0) {
        notices().show(QStringLiteral("No hay un producto con el código %1").arg(code), NoticeKind::failure);
        // The selected text is replaced by the next scan or key press, so a wrong code need not be
        // deleted first.
        _searchField->selectAll();
    }
}

// The product may be a reference into a list owned by others. It is used up before the search
// field is cleared, because clearing runs the textChanged handler, which filters the matches anew
// and hides them.
void MinimarketReceptionScreen::_add(const Product& product) {
    // The row is that of a new line or of the line the product already had, so the selection shows
    // the user which one was touched.
    const int row = _lines->addProduct(product);
    _searchField->clear();
    _lineTable->selectRow(row);
    _lineTable->scrollTo(_lines->index(row, 0));
    // Focus returns to the search field so that the next scan lands there and not in a cell of the
    // table.
    _searchField->setFocus();
}

void MinimarketReceptionScreen::_showTotal() {
    _totalLabel->setText(QStringLiteral("Total neto: ") + formatClp(_lines->totalCostPesos()));
}

// Stores the delivery at most once per press. The checks run before anything is awaited and stop
// at the first problem, moving the focus or the selection to where it can be mended.
QCoro::Task<> MinimarketReceptionScreen::_save() {
    if (_saving) {
        co_return;
    }
    const QString supplier = _supplierField->text().trimmed();
    if (supplier.isEmpty()) {
        notices().show(QStringLiteral("Indique el proveedor"), NoticeKind::failure);
        _supplierField->setFocus();
        co_return;
    }
    if (_lines->rowCount() == 0) {
        notices().show(QStringLiteral("Agregue al menos un producto"), NoticeKind::failure);
        _searchField->setFocus();
        co_return;
    }
    int incomplete = -1;
    // The row number is set only when no lines come back, so it may be used only inside the branch
    // below. If the third line lacks its cost, it is 2, and the notice names that line's product.
    std::optional<std::vector<ReceptionLineInput>> lines = _lines->input(&incomplete);
    if (!lines) {
        notices().show(
            QStringLiteral("Falta la cantidad o el costo de %1").arg(_lines->productAt(incomplete).name()),
            NoticeKind::failure);
        _lineTable->selectRow(incomplete);
        co_return;
    }
    // The callback changes _saving and the button together. It stands after the checks, so a form
    // that is turned down never disables the button.
    const RaisedFlag saving(*this, [this](bool raised) {
        _saving = raised;
        _saveButton->setEnabled(!raised);
    });
    // Both stay unset without a document, which differs from a document whose number was left
    // blank: that one passes on an empty text.
    std::optional<ReceptionDocumentKind> kind;
    std::optional<QString> number;
    if (_documentKind->currentIndex() > 0) {
        kind = static_cast<ReceptionDocumentKind>(_documentKind->currentData().toInt());
        number = _documentNumber->text();
    }

    // The screen can be destroyed while the coroutine waits, and the pointer then turns null. The
    // controllers are bound to local references because reaching them through members after a wait
    // would read a destroyed screen.
    QPointer<MinimarketReceptionScreen> self(this);
    MinimarketReceptionController& receptions = _receptions;
    MinimarketProductController& products = _products;
    // The call is made apart from the co_await: g++ 12 can destroy an argument made inside a co_await
    // expression twice.
    QCoro::Task<bool> storing = receptions.receive({
        .supplier = supplier,
        .documentKind = kind,
        .documentNumber = number,
        .lines = std::move(*lines),
    });
    const bool stored = co_await storing;
    // This stands before the check of the screen on purpose: the products are reloaded after a
    // stored delivery even if the screen is gone by then.
    if (stored) {
        // Stock and costs changed.
        co_await products.load();
    }
    // From here on members and notices() are used again, which needs a living screen.
    if (!self) {
        co_return;
    }
    // After a failure the screen stays open with its entries. The lines model still has its rows,
    // since input() built a separate list and only that was moved away, so the user can press save
    // again.
    if (stored) {
        notices().show(QStringLiteral("Recepción guardada"), NoticeKind::success);
        navigator().close(this);
    } else {
        notices().show(receptions.failure() ? failureSentence(receptions.failure())
                                            : QStringLiteral("No se pudo guardar la recepción"),
                       NoticeKind::failure);
    }
}
