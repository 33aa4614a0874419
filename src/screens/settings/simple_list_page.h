#pragma once

#include "screens/components/search_sort_bar.h"
#include "screens/settings/simple_list_model.h"
#include "services/event_stream.h"
#include "shell/screen.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class ListScreenBody;
class QListView;
class QPushButton;

// A further round floating button of a simple list page.
struct ExtraFabAction {
    std::string_view icon; // Material icon name
    std::function<void()> onPressed;
    QString tooltip;
    QColor color; // the button's background; its icon is white
    const char* objectName;
};

// What a simple list page lists and how it changes it. The change callbacks answer whether the change
// went through; the page shows a notice only when one fails outright (throws).
struct SimpleListPageParameters {
    QString title;
    QString searchHint;
    Stream<std::vector<SimpleListItem>> itemsStream;
    // The record kind in the singular, capitalised ("Categoría").
    QString entityName;
    std::function<QCoro::Task<bool>(QString name)> onCreate;
    std::function<QCoro::Task<bool>(QString id, QString name)> onUpdate;
    std::function<QCoro::Task<bool>(QString id)> onDelete;
    std::vector<ExtraFabAction> extraActions;
    // How a change that failed (its task threw) is told; by default "Error: " and the failure's text.
    std::function<QString(std::exception_ptr)> failureText = {};
    // Why a change answered false, for a model that keeps its failure rather than throwing it; told as a
    // thrown one is.
    std::function<std::exception_ptr()> refusal = {};
};

// A settings page that lists named records from a stream: a search-and-sort bar over the list, a card
// per record with "Editar" and "Eliminar", and floating buttons (the extra actions, then the add button).
// The list follows the stream: it changes when the stream delivers a new list, never on its own.
class SimpleListPage : public Screen {
    Q_OBJECT

public:
    SimpleListPage(Shell shell, SimpleListPageParameters parameters, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Follows the stream and the filter: loading, the stream's error, no records, no match, or the list.
    void _showState();
    void _placeFloatingButtons();
    // Asks for a name, then creates (no record given) or renames the record.
    QCoro::Task<> _edit(std::optional<SimpleListItem> item);
    QCoro::Task<> _confirmDelete(SimpleListItem item);
    // Waits for a change callback and shows its failure, if the page is still there.
    QCoro::Task<> _runChange(QCoro::Task<bool> change);

    SimpleListPageParameters _parameters;
    SearchSortBar* _bar;
    SimpleListModel* _model;
    ListScreenBody* _body;
    QListView* _list;
    QWidget* _floatingButtons;
    Subscription _subscription;
    bool _received = false;
    std::optional<QString> _streamError;
};
