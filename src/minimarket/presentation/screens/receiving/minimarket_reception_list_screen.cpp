/*
 * Lists the stored receptions, one text row each, and opens a chosen one in a screen of its own.
 * The list screen holds no loading state: the controller's changed signal leads to
 * _showModelState, which reads loading, failure and receptions afresh and picks what the body
 * shows. Loading starts once the first frame is shown. A chosen row number serves as an index into
 * the controller's receptions, so both must keep the same order. The detail screen looks its
 * reception up once, while it is built, and does not follow later changes.
 */
#include "minimarket/presentation/screens/receiving/minimarket_reception_list_screen.h"

#include "minimarket/presentation/controllers/minimarket_reception_controller.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "minimarket/presentation/formatters/formatters.h"
#include "minimarket/presentation/formatters/local_time.h"
#include "minimarket/presentation/screens/receiving/reception_texts.h"
#include "screens/components/list_screen_body.h"
#include "shell/navigator.h"
#include "shell/notices.h"
#include "shell/registry.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Only exactly one takes the singular: 1 gives "1 línea", while 0 and 12 give "0 líneas" and "12
// líneas".
QString linesText(std::int64_t count) {
    return count == 1 ? QStringLiteral("1 línea") : QStringLiteral("%1 líneas").arg(count);
}

// The item comes back without an owner; appendRow in the detail screen hands it to the model,
// which deletes it.
QStandardItem* cell(const QString& text, bool number) {
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    if (number) {
        // Setting an alignment replaces the whole default, so the vertical centring has to be
        // named along with the right edge.
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

} // namespace

MinimarketReceptionListScreen::MinimarketReceptionListScreen(Shell shell, QWidget* parent)
    : Screen(shell, parent)
    , _receptions(registry().get<MinimarketReceptionController>()) {
    setObjectName(QStringLiteral("minimarketReceptionListScreen"));
    setTitle(QStringLiteral("Recepciones"));

    _rows = new QStringListModel(this);
    _list = new QListView();
    _list->setObjectName(QStringLiteral("receptionList"));
    _list->setModel(_rows);
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view measures one row and uses its size for the others, which suits rows that are built
    // alike.
    _list->setUniformItemSizes(true);
    _list->setSpacing(4);
    connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { _open(index.row()); });
    connect(_list, &QListView::activated, this, [this](const QModelIndex& index) { _open(index.row()); });

    _body = new ListScreenBody(_list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_body);

    connect(&_receptions, &MinimarketReceptionController::changed, this,
            &MinimarketReceptionListScreen::_showModelState);
    // The controller comes from the registry and may hold receptions already, so its present state
    // is shown without waiting for a signal.
    _showModelState();
}

// Nothing is read from the load here; its outcome reaches the screen through the changed signal
// and _showModelState.
void MinimarketReceptionListScreen::firstFrameShown() {
    runDetached(_receptions.load(), notices());
}

// The order of the checks matters. Loading comes first, so an earlier failure or an empty list
// does not show during a load, and failure comes before the empty case, so a failed load is not
// taken for a shop without receptions.
void MinimarketReceptionListScreen::_showModelState() {
    if (_receptions.isLoading()) {
        _body->showLoading();
        return;
    }
    if (_receptions.failure()) {
        _body->showMessage(failureSentence(_receptions.failure()));
        return;
    }
    if (_receptions.receptions().empty()) {
        _body->showMessage(QStringLiteral("No hay recepciones."), "local_shipping");
        return;
    }
    LocalTime localTime;
    QStringList rows;
    for (const ReceptionSummary& reception : _receptions.receptions()) {
        rows.append(formatSaleDateTime(localTime.dateTime(reception.receivedAt)) + QStringLiteral(" · ") +
                    reception.supplier + QStringLiteral(" · ") +
                    documentText(reception.documentKind, reception.documentNumber) + QStringLiteral(" · ") +
                    linesText(reception.lineCount) + QStringLiteral(" · ") +
                    formatClp(reception.totalCostPesos));
    }
    // The rows are replaced as a whole and in the controller's order, so row 2 of the view is
    // receptions()[2]. Sorting or filtering here would make _open show the wrong reception.
    _rows->setStringList(rows);
    _body->showContent();
}

// The row is checked against the controller's present list: with three receptions, 0 to 2 open a
// detail, while -1 (an invalid index) and 3 do nothing. Only the id is passed on, and the detail
// screen looks the reception up itself.
void MinimarketReceptionListScreen::_open(int row) {
    const auto& receptions = _receptions.receptions();
    if (row < 0 || static_cast<std::size_t>(row) >= receptions.size()) {
        return;
    }
    // Started, not awaited: nothing follows the detail's closing.
    runDetached(
        navigator().push(new MinimarketReceptionDetailScreen(shell(), receptions[std::size_t(row)].id)),
        notices());
}

MinimarketReceptionDetailScreen::MinimarketReceptionDetailScreen(Shell shell, QString receptionId,
                                                                 QWidget* parent)
    : Screen(shell, parent) {
    setObjectName(QStringLiteral("minimarketReceptionDetailScreen"));
    MinimarketReceptionController& receptions = registry().get<MinimarketReceptionController>();
    const std::optional<Reception> reception = receptions.reception(receptionId);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(8);
    // A failure of the controller is told in preference to the reception being gone. Everything
    // below reads the reception, so the constructor ends here with the message as the only
    // content.
    if (!reception) {
        setTitle(QStringLiteral("Recepción"));
        layout->addWidget(centredMessage(receptions.failure() ? failureSentence(receptions.failure())
                                                              : QStringLiteral("La recepción ya no existe."),
                                         "receptionMissingLabel"));
        return;
    }
    const QDateTime local = LocalTime().dateTime(reception->receivedAt());
    setTitle(QStringLiteral("Recepción ") + formatSaleDateTime(local));

    auto* supplier = new QLabel(reception->supplier());
    supplier->setObjectName(QStringLiteral("receptionSupplierLabel"));
    // Without this QLabel guesses the format, and a supplier stored with markup in its name would
    // be shown as rich text.
    supplier->setTextFormat(Qt::PlainText);
    theme::setTextStyle(supplier, theme::TextStyle::title);
    auto* document = new QLabel(documentText(reception->documentKind(), reception->documentNumber()));
    document->setObjectName(QStringLiteral("receptionDocumentLabel"));
    document->setTextFormat(Qt::PlainText);
    theme::setTextStyle(document, theme::TextStyle::bodyMuted);
    auto* total = new QLabel(QStringLiteral("Total neto: ") + formatClp(reception->totalCostPesos()));
    total->setObjectName(QStringLiteral("receptionTotalLabel"));
    total->setTextFormat(Qt::PlainText);
    theme::setTextStyle(total, theme::TextStyle::title);

    // setModel does not take ownership, so the model is given the screen as its parent.
    auto* lines = new QStandardItemModel(0, 4, this);
    lines->setHorizontalHeaderLabels({QStringLiteral("Producto"), QStringLiteral("Cantidad"),
                                      QStringLiteral("Costo neto unitario"),
                                      QStringLiteral("Costo neto línea")});
    for (const ReceptionLine& line : reception->lines()) {
        // Type and name come from the snapshots in the line itself, so the table needs no product
        // from the catalogue.
        const bool weighed = line.productTypeSnapshot() == ProductType::weighed;
        lines->appendRow({cell(line.productNameSnapshot(), false),
                          cell(formatStock(line.quantityNormalized(), weighed ? "gram" : "unit"), true),
                          cell(formatClp(line.unitCostPesos()), true),
                          cell(formatClp(line.lineCostPesos()), true)});
    }
    auto* table = new QTableView();
    table->setObjectName(QStringLiteral("receptionLines"));
    table->setModel(lines);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    // The product name takes the width left over by the three number columns, which are as wide as
    // their contents.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < 4; ++column) {
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    layout->addWidget(supplier);
    layout->addWidget(document);
    layout->addWidget(table, 1);
    layout->addWidget(total, 0, Qt::AlignRight);
}
