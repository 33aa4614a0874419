/*
 * Checks how the search bar deals with text and sort choices coming from the user and with text
 * set by its owner. Typing and menu choices must come out as signals, which spies record. Text
 * handed in through the setter must replace the field's content silently, with cursor and
 * selection kept as far as the new text allows.
 */
#include "screens/components/search_sort_bar.h"
#include "support/qt_printers.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(SearchSortBar, StartsWithItsTextAndReportsEveryChangeAndChoice) {
    SearchSortBar bar(QStringLiteral("Buscar categoría"), QStringLiteral("nov"));
    auto* field = bar.findChild<QLineEdit*>(QStringLiteral("searchField"));
    EXPECT_EQ(field->text(), QStringLiteral("nov"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Buscar categoría"));

    QSignalSpy texts(&bar, &SearchSortBar::searchTextChanged);
    QSignalSpy choices(&bar, &SearchSortBar::sortOptionChosen);
    // The key lands after the initial "nov", which gives "nove" and exactly one signal for the one
    // character.
    QTest::keyClicks(field, QStringLiteral("e"));
    ASSERT_EQ(texts.count(), 1);
    EXPECT_EQ(texts.at(0).at(0).toString(), QStringLiteral("nove"));

    auto* menu = bar.findChild<QMenu*>(QStringLiteral("sortMenu"));
    QStringList labels;
    for (QAction* action : menu->actions()) {
        labels.append(action->text());
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Nombre ↑"), QStringLiteral("Nombre ↓"),
                                   QStringLiteral("ID ↑"), QStringLiteral("ID ↓")}));
    // Index 2 is the third label checked above, "ID ↑", so the choice reported must be idAsc.
    menu->actions().at(2)->trigger();
    ASSERT_EQ(choices.count(), 1);
    EXPECT_EQ(choices.at(0).at(0).value<SortOption>(), SortOption::idAsc);
}

TEST(SearchSortBar, ATextHandedInKeepsTheCursorAndSelectionWithinIt) {
    SearchSortBar bar(QString(), QStringLiteral("novela negra"));
    auto* field = bar.findChild<QLineEdit*>(QStringLiteral("searchField"));
    // The spy covers all the calls below, so its final count of zero holds for each setSearchText
    // in this test.
    QSignalSpy texts(&bar, &SearchSortBar::searchTextChanged);

    field->setCursorPosition(3);
    bar.setSearchText(QStringLiteral("novelas"));
    EXPECT_EQ(field->text(), QStringLiteral("novelas"));
    EXPECT_EQ(field->cursorPosition(), 3);

    field->setSelection(2, 4); // "vela", the cursor at its end
    // The selection spans positions 2 to 6 and the new text is 6 long, so nothing has to be
    // trimmed.
    bar.setSearchText(QStringLiteral("novela"));
    EXPECT_EQ(field->selectedText(), QStringLiteral("vela"));
    EXPECT_EQ(field->cursorPosition(), 6);

    field->setSelection(4, 2); // "la"
    // The cursor stood at 6, past the 3 characters left, so it is pulled back to the new end.
    bar.setSearchText(QStringLiteral("nov"));
    EXPECT_FALSE(field->hasSelectedText()) << "a selection wholly beyond the end shrinks to nothing";
    EXPECT_EQ(field->cursorPosition(), 3);

    field->setCursorPosition(1);
    bar.setSearchText(QStringLiteral("nov"));
    EXPECT_EQ(field->cursorPosition(), 1) << "the same text changes nothing";
    EXPECT_EQ(texts.count(), 0) << "a text handed in is not reported back";
}

} // namespace
