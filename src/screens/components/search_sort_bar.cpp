/*
 * Joins a search field and a sort button in one row and reports what the user does through two
 * signals. Typing passes the field's textChanged straight on, while a menu action emits the option
 * it was built with. The bar keeps no sort order of its own, and setSearchText() lets the owner
 * push text back without setting off the search signal.
 */
#include "screens/components/search_sort_bar.h"

#include "shell/icons.h"
#include "shell/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolButton>
#include <array>

namespace {

struct OptionEntry {
    SortOption option;
    const char* objectName;
};

// The menu is filled in this order; an option without an entry here would not be offered.
constexpr std::array<OptionEntry, 4> optionEntries{{
    {SortOption::nameAsc, "sortNameAscAction"},
    {SortOption::nameDesc, "sortNameDescAction"},
    {SortOption::idAsc, "sortIdAscAction"},
    {SortOption::idDesc, "sortIdDescAction"},
}};

} // namespace

QString sortOptionLabel(SortOption option) {
    switch (option) {
    case SortOption::nameAsc:
        return QStringLiteral("Nombre ↑");
    case SortOption::nameDesc:
        return QStringLiteral("Nombre ↓");
    case SortOption::idAsc:
        return QStringLiteral("ID ↑");
    case SortOption::idDesc:
        return QStringLiteral("ID ↓");
    }
    // Reached only by a value outside the enumeration, which gets an empty label.
    return {};
}

SearchSortBar::SearchSortBar(const QString& hint, const QString& searchText, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("searchSortBar"));
    const theme::ColorScheme& colors = theme::colors();

    _ctrl = new QLineEdit(searchText, this);
    _ctrl->setObjectName(QStringLiteral("searchField"));
    _ctrl->setPlaceholderText(hint);
    _ctrl->addAction(icons::icon("search", colors.onSurfaceVariant), QLineEdit::LeadingPosition)
        ->setToolTip(QStringLiteral("Buscar"));
    connect(_ctrl, &QLineEdit::textChanged, this, &SearchSortBar::searchTextChanged);

    _sortMenu = new QMenu(this);
    _sortMenu->setObjectName(QStringLiteral("sortMenu"));
    for (const OptionEntry& entry : optionEntries) {
        QAction* action = _sortMenu->addAction(sortOptionLabel(entry.option));
        action->setObjectName(QString::fromLatin1(entry.objectName));
        connect(action, &QAction::triggered, this,
                [this, option = entry.option] { emit sortOptionChosen(option); });
    }

    _sortButton = new QToolButton(this);
    _sortButton->setObjectName(QStringLiteral("sortButton"));
    _sortButton->setToolTip(QStringLiteral("Ordenar"));
    _sortButton->setIcon(icons::icon("sort", colors.onSurfaceVariant));
    _sortButton->setIconSize(QSize(24, 24));
    _sortButton->setAutoRaise(true);
    _sortButton->setCursor(Qt::PointingHandCursor);
    _sortButton->setMenu(_sortMenu);
    _sortButton->setPopupMode(QToolButton::InstantPopup);
    // The menu's own arrow would crowd the icon.
    _sortButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(_ctrl, 1);
    row->addWidget(_sortButton);
}

QString SearchSortBar::searchText() const {
    return _ctrl->text();
}

void SearchSortBar::setSearchText(const QString& text) {
    // Setting equal text again would still clear the field's undo history, so an echo of what was
    // just typed stops here.
    if (text == _ctrl->text()) {
        return;
    }
    const auto clamp = [&text](int position) {
        return qMin(position, static_cast<int>(text.size()));
    };
    // Cursor and selection are read before setText(), which resets both. Clamping pulls them into
    // the new text: a cursor at 5 lands at 3 when the text shrinks to 3 characters.
    const int cursor = clamp(_ctrl->cursorPosition());
    const bool selected = _ctrl->hasSelectedText();
    const int selectionStart = clamp(_ctrl->selectionStart());
    const int selectionEnd = clamp(_ctrl->selectionEnd());
    // Holds back the field's signals until the function returns, so textChanged does not come out
    // as searchTextChanged.
    const QSignalBlocker quiet(_ctrl);
    _ctrl->setText(text);
    // A selection lying wholly beyond the new text has both ends clamped to the same place, and
    // then just the cursor is restored.
    if (selected && selectionEnd > selectionStart) {
        // Selecting from the end that is not the cursor leaves the cursor where it was.
        const int anchor = cursor == selectionStart ? selectionEnd : selectionStart;
        // A negative length selects backwards. For a selection from 2 to 5 with the cursor at 2,
        // the anchor is 5 and the length -3, which ends with the cursor at 2 again.
        _ctrl->setSelection(anchor, cursor - anchor);
    } else {
        _ctrl->setCursorPosition(cursor);
    }
}
