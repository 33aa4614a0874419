/*
 * Shows a list fed by a stream and lets the user add, rename and delete its records through
 * callbacks. The stream fills the model, and the model's reset makes _showState choose between the
 * list and a message. Clicks start the coroutines _edit and _confirmDelete, which wait for a
 * dialog and hand the callback's task to _runChange, where failures become notices. No change
 * touches the model directly: its result appears once the stream delivers a new list.
 */
#include "screens/settings/simple_list_page.h"

#include "minimarket/domain/errors.h"
#include "screens/components/confirm_dialog.h"
#include "screens/components/list_screen_body.h"
#include "screens/settings/name_dialog.h"
#include "screens/settings/simple_list_delegate.h"
#include "shell/dialogs.h"
#include "shell/icons.h"
#include "shell/notices.h"
#include "shell/run_detached.h"
#include "shell/theme.h"

#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

constexpr int floatingMargin = 16;
constexpr int floatingSpacing = 16;
constexpr int fabSize = 56;

// The height the floating buttons take over the list's lower end: the add button and the extra ones.
int floatingRoom(std::size_t extraActions) {
    const int buttons = static_cast<int>(extraActions) + 1;
    // With one extra action this gives 2 * 56 + 16 + 2 * 16 = 160 pixels, and with none 56 + 32 =
    // 88.
    return buttons * fabSize + (buttons - 1) * floatingSpacing + 2 * floatingMargin;
}

// Each arg() fills the lowest-numbered marker left, so the calls must keep the order of %1 to %5.
// A radius of half of fabSize gives a circle, a smaller one a rounded square.
QPushButton* floatingButton(std::string_view icon, const QColor& background, const QColor& foreground,
                            int radius, const char* objectName) {
    auto* button = new QPushButton();
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(icons::icon(icon, foreground));
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    // The size goes in the style sheet: the application's sets a minimum height of its own when it polishes.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px;"
                       " min-width: %3px; max-width: %3px; min-height: %3px; max-height: %3px;"
                       " padding: 0; }"
                       " QPushButton:hover { background: %4; }"
                       " QPushButton:focus { border: 2px solid %5; }")
            .arg(background.name())
            .arg(radius)
            .arg(fabSize)
            .arg(background.darker(108).name(), theme::colors().primary.name()));
    return button;
}

} // namespace

SimpleListPage::SimpleListPage(Shell shell, SimpleListPageParameters parameters, QWidget* parent)
    : Screen(shell, parent)
    , _parameters(std::move(parameters)) {
    setTitle(_parameters.title);
    const theme::ColorScheme& colors = theme::colors();

    _bar = new SearchSortBar(_parameters.searchHint, QString());
    // The model comes before the delegate, which keeps a reference to it.
    _model = new SimpleListModel(this);
    auto* delegate = new SimpleListDelegate(*_model);
    // Room under the last row, so that the floating buttons never hide it.
    _list = rowListView(_model, delegate, "itemList", floatingRoom(_parameters.extraActions.size()));
    delegate->followPointer(_list);
    connect(_bar, &SearchSortBar::searchTextChanged, _model, &SimpleListModel::setSearchText);
    connect(_bar, &SearchSortBar::sortOptionChosen, _model, &SimpleListModel::setSortOption);
    // New records, another search text and another order all end in a model reset, so this one
    // connection keeps the state right for the three.
    connect(_model, &QAbstractItemModel::modelReset, this, &SimpleListPage::_showState);
    // Started, not awaited: the dialogs are awaited inside, and the page is checked after each.
    connect(delegate, &SimpleListDelegate::editRequested, this,
            [this](const QModelIndex& index) { runDetached(_edit(_model->itemAt(index.row())), notices()); });
    connect(delegate, &SimpleListDelegate::deleteRequested, this, [this](const QModelIndex& index) {
        runDetached(_confirmDelete(_model->itemAt(index.row())), notices());
    });
    // Rows can also be activated without the delegate's click handling, for example with the Enter
    // key.
    connect(_list, &QListView::activated, this,
            [this](const QModelIndex& index) { runDetached(_edit(_model->itemAt(index.row())), notices()); });

    _body = new ListScreenBody(_list);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    auto* barRow = new QVBoxLayout();
    barRow->setContentsMargins(16, 0, 16, 0);
    barRow->addWidget(_bar);
    layout->addLayout(barRow);
    layout->addWidget(_body, 1);

    // A child of the page that belongs to no layout, so it can lie over the list; its position has
    // to be set by hand.
    _floatingButtons = new QWidget(this);
    _floatingButtons->setObjectName(QStringLiteral("floatingButtons"));
    auto* column = new QVBoxLayout(_floatingButtons);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(floatingSpacing);
    for (const ExtraFabAction& action : _parameters.extraActions) {
        QPushButton* button =
            floatingButton(action.icon, action.color, QColor(Qt::white), fabSize / 2, action.objectName);
        button->setToolTip(action.tooltip);
        // The callback is copied into the connection and must not be empty, since calling an empty
        // std::function throws.
        connect(button, &QPushButton::clicked, this, [onPressed = action.onPressed] { onPressed(); });
        column->addWidget(button, 0, Qt::AlignRight);
    }
    QPushButton* add =
        floatingButton("add", colors.primaryContainer, colors.onPrimaryContainer, 16, "addButton");
    add->setToolTip(QStringLiteral("Agregar ") + _parameters.entityName.toLower());
    connect(add, &QPushButton::clicked, this, [this] { runDetached(_edit(std::nullopt), notices()); });
    column->addWidget(add, 0, Qt::AlignRight);
    _list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));

    // Listening starts once the model, the body and their connections exist, because the callbacks
    // use them.
    _subscription = _parameters.itemsStream.listen({
        .onData =
            [this](const std::vector<SimpleListItem>& items) {
                // Both are set before setItems, whose reset runs _showState at once: set later,
                // the page would still show loading or the old error.
                _received = true;
                _streamError.reset();
                _model->setItems(items);
            },
        .onError =
            [this](const QString& error) {
                // An error resets no model, so the state is refreshed by hand. The records already
                // received stay in the model, hidden behind the message until the next delivery.
                _streamError = error;
                _showState();
            },
        .onDone = {},
    });
    _showState();
    _placeFloatingButtons();
}

void SimpleListPage::resizeEvent(QResizeEvent* event) {
    Screen::resizeEvent(event);
    _placeFloatingButtons();
}

// The size is settled first because the position is reckoned from it: on a page of 800 by 600, a
// column of 56 by 128 goes to 728, 456. Raising it keeps it above the list.
void SimpleListPage::_placeFloatingButtons() {
    _floatingButtons->adjustSize();
    _floatingButtons->move(width() - _floatingButtons->width() - floatingMargin,
                           height() - _floatingButtons->height() - floatingMargin);
    _floatingButtons->raise();
}

// The order of the tests matters. An error wins over records received earlier, and the empty list
// is told apart before the search, since without records rowCount() is zero as well.
void SimpleListPage::_showState() {
    if (_streamError) {
        _body->showMessage(QStringLiteral("Error: ") + *_streamError);
    } else if (!_received) {
        _body->showLoading();
    } else if (_model->itemCount() == 0) {
        _body->showMessage(QStringLiteral("No hay ") + _parameters.entityName.toLower() +
                               QStringLiteral("s registrados."),
                           "list");
    } else if (_model->rowCount() == 0) {
        _body->showMessage(QStringLiteral("No hay coincidencias con la búsqueda."), "search_off");
    } else {
        _body->showContent();
    }
}

// The record is taken by value because the model may be refilled while the dialog is open, which
// would leave a reference into it dangling.
QCoro::Task<> SimpleListPage::_edit(std::optional<SimpleListItem> item) {
    QPointer<SimpleListPage> self(this);
    const QString title =
        (item ? QStringLiteral("Editar ") : QStringLiteral("Nuevo ")) + _parameters.entityName;
    const QString current = item ? item->name.value_or(QString()) : QString();
    const std::optional<QString> name =
        co_await showDialog(new NameDialog(title, current, NameDialog::Answer::trimmed, this));
    // The page may have been destroyed during the wait, so self is tested before _parameters is
    // read. A name left as it was still goes to onUpdate.
    if (!self || !name) {
        co_return;
    }
    // Each call is made apart from the co_await: g++ 12 can destroy an argument made inside a co_await
    // expression twice.
    QCoro::Task<> running =
        _runChange(item ? _parameters.onUpdate(item->id, *name) : _parameters.onCreate(*name));
    co_await running;
}

// Holding its own copy of the record makes the question and the deletion speak of the same one,
// even if a new list arrives in between.
QCoro::Task<> SimpleListPage::_confirmDelete(SimpleListItem item) {
    QPointer<SimpleListPage> self(this);
    const QString entity = _parameters.entityName;
    const std::optional<bool> confirmed = co_await showDialog(
        new ConfirmDialog(QStringLiteral("Eliminar ") + entity,
                          QStringLiteral("¿Estás seguro de eliminar a \"") + item.name.value_or(QString()) +
                              QStringLiteral("\"?"),
                          QStringLiteral("Eliminar"), ConfirmDialog::Kind::destructive, this));
    if (!self || !confirmed) {
        co_return;
    }
    QCoro::Task<> running = _runChange(_parameters.onDelete(item.id));
    co_await running;
}

QCoro::Task<> SimpleListPage::_runChange(QCoro::Task<bool> change) {
    QPointer<SimpleListPage> self(this);
    Notices& notices = this->notices();
    // Copied before the wait, because _parameters goes away with the page and the code after
    // co_await may run without it.
    const std::function<QString(std::exception_ptr)> failureText = _parameters.failureText;
    const std::function<std::exception_ptr()> refusal = _parameters.refusal;
    std::exception_ptr failure;
    try {
        // The change is awaited whether or not there is a refusal callback. A false answer without
        // one, or with one that returns null, passes without a notice.
        if (!co_await change && refusal) {
            failure = refusal();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // If the page is gone, the failure is dropped. As the exception was caught above, the waiting
    // coroutine goes on normally in either case.
    if (failure && self) {
        notices.show(failureText ? failureText(failure) : QStringLiteral("Error: ") + errorText(failure),
                     NoticeKind::failure);
    }
}
