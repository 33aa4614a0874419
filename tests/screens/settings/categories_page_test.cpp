/*
 * Drives the categories page through mouse clicks and typed text in the program's window, then
 * checks both what the list shows and what the local inventory file holds. Tests on the fixture
 * seed their rows through open(), which must run before the other helpers because it sets the page
 * and list they work on. Results of a click may arrive later, so tests wait for a visible sign,
 * such as a changed row count or a hidden dialog, before reading the stored rows. Dialogs, buttons
 * and fields are looked up by object name, so those names are part of what the tests depend on.
 */
#include "controllers/author_controller.h"
#include "controllers/category_controller.h"
#include "controllers/editorial_controller.h"
#include "controllers/inventory_controller.h"
#include "controllers/sales_controller.h"
#include "screens/components/confirm_dialog.h"
#include "screens/settings/categories_page.h"
#include "screens/settings/category_merge_dialog.h"
#include "screens/settings/name_dialog.h"
#include "screens/settings/simple_list_delegate.h"
#include "screens/settings/simple_list_model.h"
#include "screens/settings_page.h"
#include "services/offline_data_service.h"
#include "services/sqlite_inventory_service.h"
#include "shell/navigator.h"
#include "support/local_inventory_file.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/shell_fixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// Runs the event loop while polling, so timers and queued signals still get their turn. It returns
// as soon as the condition holds and gives false after 2000 ms, which leaves the failure to the
// caller's ASSERT_TRUE.
template <typename Condition> bool eventually(Condition condition) {
    return QTest::qWaitFor(condition, 2000);
}

// The program's window over a local inventory file seeded by the test, with the categories page
// opened from the settings menu.
class CategoriesPageTest : public testing::Test {
protected:
    // Seeds the categories, by identifier and name, then opens the page.
    void open(const std::vector<std::pair<std::int64_t, std::string>>& categories = {}) {
        for (const auto& [id, name] : categories) {
            file.insert("categorias", id, Json{{"name", name}}.dump());
        }
        // Seeding ends here, before the page is pushed, so its first load finds the rows in place.
        // Closing is not final for this object: stored() reads through it again later.
        file.closeConnection();
        shell.navigator().push(new SettingsPage(shell.window->shell()));
        QTest::mouseClick(shell.find<QPushButton>("categoriesEntry"), Qt::LeftButton);
        // qobject_cast gives null when the current screen is of another class, so the next check
        // also proves that the entry led to the right page. ASSERT macros return from the
        // enclosing function, which is why open() has to be void.
        page = qobject_cast<CategoriesPage*>(shell.current());
        ASSERT_NE(page, nullptr);
        list = shell.find<QListView>("itemList");
        // Waiting here lets a test read the list right after open() without a wait of its own.
        ASSERT_TRUE(eventually([this] { return !loading(); }));
    }

    bool loading() const { return shell.find<QWidget>("loadingIndicator")->isVisible(); }

    // The names the list shows, top to bottom, or the message shown in its place.
    std::vector<QString> shown() const {
        // A hidden list yields one element with a prefix, for example "message: No hay categorías
        // registrados.". A size of 1 therefore fits a message as well as a single row, and only
        // the contents tell them apart.
        if (!list->isVisible()) {
            return {QStringLiteral("message: ") + shell.find<QLabel>("messageLabel")->text()};
        }
        std::vector<QString> names;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            names.push_back(list->model()->index(row, 0).data().toString());
        }
        return names;
    }

    // Matches the whole name exactly, case included, and takes the first hit from the top. Ask for
    // a new index after the list has changed, since a QModelIndex is not meant to be kept.
    QModelIndex rowOf(const QString& name) const {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data().toString() == name) {
                return index;
            }
        }
        // The exception ends the test as failed and names the missing row, instead of letting a
        // click go to an invalid index.
        throw std::runtime_error("No row for " + name.toStdString());
    }

    SimpleListDelegate* delegate() const { return qobject_cast<SimpleListDelegate*>(list->itemDelegate()); }

    // The last argument picks the point to click from the delegate and the row's rectangle, so one
    // helper serves both buttons and the row itself.
    void clickInRow(const QString& name, QPoint (*where)(const SimpleListDelegate&, const QRect&)) {
        const QModelIndex index = rowOf(name);
        // Scrolling has to come before visualRect, whose result depends on the scroll position.
        // That rectangle is in viewport coordinates, so the click goes to the viewport and not to
        // the list.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, where(*delegate(), list->visualRect(index)));
    }

    static QPoint editButton(const SimpleListDelegate& d, const QRect& row) {
        return d.editButtonRect(row).center();
    }
    static QPoint deleteButton(const SimpleListDelegate& d, const QRect& row) {
        return d.deleteButtonRect(row).center();
    }
    // Takes the delegate only to match the signature clickInRow expects.
    static QPoint middleOfRow(const SimpleListDelegate&, const QRect& row) { return row.center(); }

    // Searches afresh on each poll, by class and object name, and accepts only a visible dialog,
    // so one that exists but is hidden does not end the wait. The result of the wait is dropped
    // because the check after it covers both ways of failing.
    template <typename Dialog> Dialog* dialog(const char* objectName) {
        Dialog* found = nullptr;
        eventually([&] {
            found = shell.window->findChild<Dialog*>(QString::fromLatin1(objectName));
            return found != nullptr && found->isVisible();
        });
        if (found == nullptr || !found->isVisible()) {
            throw std::runtime_error(std::string("No dialog ") + objectName);
        }
        return found;
    }

    static QString dialogTitle(QWidget* dialog) {
        return dialog->findChild<QLabel*>(QStringLiteral("dialogTitleLabel"))->text();
    }

    static void click(QWidget* dialog, const char* buttonName) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QString::fromLatin1(buttonName)), Qt::LeftButton);
    }

    static void retype(QWidget* dialog, const QString& text) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("nameField"));
        // An edited category's dialog opens with its name filled in, so the field is emptied
        // before typing.
        field->clear();
        ShellFixture::type(field, text);
    }

    void chooseSort(const char* actionName) { shell.find<QAction>(actionName)->trigger(); }

    void search(const QString& text) {
        auto* field = shell.find<QLineEdit>("searchField");
        field->clear();
        ShellFixture::type(field, text);
    }

    // What the file holds, as "id:data".
    std::vector<std::string> stored() { return file.rows("categorias"); }

    ShellFixture shell{ShellFixture::Store::onboarded};
    // Has to be declared after shell: members are built in declaration order, and this one needs
    // the fixture's folder path.
    LocalInventoryFile file{shell.folder.path()};
    // Null until open() sets them.
    CategoriesPage* page = nullptr;
    QListView* list = nullptr;
};

TEST_F(CategoriesPageTest, TheSettingsEntryOpensThePageWhichMakesOnlyTheDataServiceAndTheCategoryModel) {
    open({{1, "Novela"}});
    EXPECT_EQ(page->title(), QStringLiteral("Categorías"));
    EXPECT_EQ(shell.find<QLineEdit>("searchField")->placeholderText(), QStringLiteral("Buscar categoría"));
    Registry& registry = *shell.registry;
    EXPECT_TRUE(registry.isCreated<SupabaseService>());
    EXPECT_TRUE(registry.isCreated<CategoryController>());
    // SettingsPage has been opened on the way here too, so these checks cover both pages.
    EXPECT_FALSE(registry.isCreated<InventoryService>());
    EXPECT_FALSE(registry.isCreated<InventoryController>());
    EXPECT_FALSE(registry.isCreated<EditorialController>());
    EXPECT_FALSE(registry.isCreated<AuthorController>());
    EXPECT_FALSE(registry.isCreated<SalesController>());
}

TEST_F(CategoriesPageTest, NoCategoriesShowTheEmptyListText) {
    open();
    // The text differs from the one for a search without hits, so the two empty cases stay
    // distinguishable.
    EXPECT_EQ(shown(), std::vector<QString>{QStringLiteral("message: No hay categorías registrados.")});
    EXPECT_TRUE(shell.find<QLabel>("messageIcon")->isVisible());
}

TEST_F(CategoriesPageTest, TheSearchKeepsNamesContainingTheTextIgnoringCase) {
    open({{1, "Novela"}, {2, "Poesía"}, {3, "novela gráfica"}});
    search(QStringLiteral("NOVELA"));
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("Novela"), QStringLiteral("novela gráfica")}));
    // Only "novela gráfica" has a space after "ela". Trimmed to "ela", the text would match
    // "Novela" as well.
    search(QStringLiteral("ela "));
    EXPECT_EQ(shown(), std::vector<QString>{QStringLiteral("novela gráfica")})
        << "the text is used untrimmed";
    search(QStringLiteral("cuento"));
    EXPECT_EQ(shown(),
              std::vector<QString>{QStringLiteral("message: No hay coincidencias con la búsqueda.")});
    search(QString());
    EXPECT_EQ(shown().size(), 3u);
}

TEST_F(CategoriesPageTest, TheFourOrdersCompareCodeUnitByCodeUnit) {
    // Chosen so that other comparisons would show. By code unit Z (U+005A) comes before a (U+0061)
    // and é (U+00E9), while a dictionary order would put Zoología last.
    open({{2, "arte"}, {10, "Zoología"}, {9, "ética"}});
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("Zoología"), QStringLiteral("arte"),
                                             QStringLiteral("ética")}))
        << "by name, capitals first";
    chooseSort("sortNameDescAction");
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("ética"), QStringLiteral("arte"),
                                             QStringLiteral("Zoología")}));
    // As text "10" < "2" < "9", which puts Zoología first; as numbers the order would be 2, 9, 10
    // and start with arte. Each of the three choices reverses the previous list, so an action
    // without effect fails its check.
    chooseSort("sortIdAscAction");
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("Zoología"), QStringLiteral("arte"),
                                             QStringLiteral("ética")}))
        << "identifiers 10, 2, 9 as texts";
    chooseSort("sortIdDescAction");
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("ética"), QStringLiteral("arte"),
                                             QStringLiteral("Zoología")}));
}

TEST(SimpleListDelegate, TheBadgeShowsTheFirstLetterInUpperCaseOrAQuestionMark) {
    EXPECT_EQ(SimpleListDelegate::badgeText(QStringLiteral("novela")), QStringLiteral("N"));
    EXPECT_EQ(SimpleListDelegate::badgeText(QStringLiteral("ética")), QStringLiteral("É"));
    EXPECT_EQ(SimpleListDelegate::badgeText(QString()), QStringLiteral("?"));
    // Spaces are not trimmed: the first character is used even when blank, and only an empty name
    // gives the question mark.
    EXPECT_EQ(SimpleListDelegate::badgeText(QStringLiteral("  ")), QStringLiteral(" "));
}

TEST_F(CategoriesPageTest, AddingAsksForANameAndTheListFollowsTheStoredOne) {
    open({{1, "Novela"}});
    QTest::mouseClick(shell.find<QPushButton>("addButton"), Qt::LeftButton);
    auto* nameDialog = dialog<NameDialog>("nameDialog");
    EXPECT_EQ(dialogTitle(nameDialog), QStringLiteral("Nuevo Categoría"));
    EXPECT_TRUE(nameDialog->findChild<QLineEdit*>(QStringLiteral("nameField"))->text().isEmpty());
    retype(nameDialog, QStringLiteral("   "));
    click(nameDialog, "saveButton");
    EXPECT_TRUE(nameDialog->isVisible()) << "a name of spaces keeps the dialog open";
    retype(nameDialog, QStringLiteral("  Ensayo "));
    click(nameDialog, "saveButton");
    ASSERT_TRUE(eventually([this] { return shown().size() == 2; }));
    EXPECT_EQ(shown(), (std::vector<QString>{QStringLiteral("Ensayo"), QStringLiteral("Novela")}));
    // The surrounding spaces are gone from the stored name, and the new row has identifier 2,
    // after the seeded 1.
    EXPECT_EQ(stored().back(), R"(2:{"name":"Ensayo"})");
}

TEST_F(CategoriesPageTest, TheEditButtonAndTheRowItselfRenameTheCategory) {
    open({{1, "Novela"}, {2, "Poesia"}});
    clickInRow(QStringLiteral("Poesia"), &editButton);
    auto* nameDialog = dialog<NameDialog>("nameDialog");
    EXPECT_EQ(dialogTitle(nameDialog), QStringLiteral("Editar Categoría"));
    EXPECT_EQ(nameDialog->findChild<QLineEdit*>(QStringLiteral("nameField"))->text(),
              QStringLiteral("Poesia"));
    retype(nameDialog, QStringLiteral("Poesía"));
    click(nameDialog, "saveButton");
    // Poesía sorts after Novela, so the renamed row is the last one.
    ASSERT_TRUE(eventually([this] { return shown().back() == QStringLiteral("Poesía"); }));

    // A click in the middle of the row must open the same dialog as the edit button. Cancelling it
    // leaves Novela as stored.
    clickInRow(QStringLiteral("Novela"), &middleOfRow);
    nameDialog = dialog<NameDialog>("nameDialog");
    EXPECT_EQ(dialogTitle(nameDialog), QStringLiteral("Editar Categoría"));
    click(nameDialog, "cancelButton");
    ASSERT_TRUE(eventually([&nameDialog] { return !nameDialog->isVisible(); }));
    EXPECT_EQ(stored(), (std::vector<std::string>{R"(1:{"name":"Novela"})", R"(2:{"name":"Poesía"})"}));
}

TEST_F(CategoriesPageTest, DeletingAsksFirst) {
    open({{1, "Novela"}, {2, "Poesía"}});
    clickInRow(QStringLiteral("Novela"), &deleteButton);
    auto* confirm = dialog<ConfirmDialog>("confirmDialog");
    EXPECT_EQ(dialogTitle(confirm), QStringLiteral("Eliminar Categoría"));
    EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("dialogTextLabel"))->text(),
              QStringLiteral("¿Estás seguro de eliminar a \"Novela\"?"));
    click(confirm, "cancelButton");
    ASSERT_TRUE(eventually([&confirm] { return !confirm->isVisible(); }));
    EXPECT_EQ(stored().size(), 2u);

    // The second round starts from the same two rows, which shows that cancelling left the
    // category in the list as well.
    clickInRow(QStringLiteral("Novela"), &deleteButton);
    confirm = dialog<ConfirmDialog>("confirmDialog");
    EXPECT_EQ(confirm->findChild<QPushButton*>(QStringLiteral("confirmButton"))->text(),
              QStringLiteral("Eliminar"));
    click(confirm, "confirmButton");
    ASSERT_TRUE(eventually([this] { return shown().size() == 1; }));
    EXPECT_EQ(shown(), std::vector<QString>{QStringLiteral("Poesía")});
    EXPECT_EQ(stored(), std::vector<std::string>{R"(2:{"name":"Poesía"})"});
}

TEST_F(CategoriesPageTest, MergingPicksCategoriesInOrderThenTakesTheNameAsTyped) {
    open({{1, "novela"}, {2, "Cuento"}, {3, "Ensayo"}});
    // Has to exist before the merge starts, so that the service's message is captured.
    LogCapture log;
    QTest::mouseClick(shell.find<QPushButton>("mergeCategoriesButton"), Qt::LeftButton);
    auto* picker = dialog<CategoryMergeDialog>("categoryMergeDialog");
    EXPECT_EQ(dialogTitle(picker), QStringLiteral("Seleccionar categorías a unir"));
    auto* choices = picker->findChild<QListWidget*>(QStringLiteral("categoryChoiceList"));
    QStringList offered;
    for (int row = 0; row < choices->count(); ++row) {
        offered.append(choices->item(row)->text());
    }
    // The choices come by name with capitals first, so row numbers differ from identifiers: row 0
    // is identifier 2 and row 2 is identifier 1.
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("Cuento"), QStringLiteral("Ensayo"), QStringLiteral("novela")}));

    auto* merge = picker->findChild<QPushButton*>(QStringLiteral("mergeButton"));
    const auto tap = [choices](int row) {
        QTest::mouseClick(choices->viewport(), Qt::LeftButton, {},
                          choices->visualItemRect(choices->item(row)).center());
    };
    // Merging needs two ticked categories: the button stays disabled with none and with one.
    EXPECT_FALSE(merge->isEnabled());
    tap(2); // novela, id 1
    EXPECT_FALSE(merge->isEnabled());
    tap(0); // Cuento, id 2
    EXPECT_TRUE(merge->isEnabled());
    EXPECT_EQ(choices->item(0)->checkState(), Qt::Checked);
    tap(1);
    tap(1); // Ensayo ticked and unticked again
    EXPECT_EQ(choices->item(1)->checkState(), Qt::Unchecked);
    click(picker, "mergeButton");

    auto* nameDialog = dialog<NameDialog>("nameDialog");
    EXPECT_EQ(dialogTitle(nameDialog), QStringLiteral("Nuevo nombre para la categoría"));
    // Unlike when adding, a name of spaces is accepted here and reaches the service untrimmed.
    retype(nameDialog, QStringLiteral("   "));
    click(nameDialog, "saveButton");
    ASSERT_TRUE(eventually([this] { return shown().size() == 2; }));
    // The identifiers follow the order of the taps, novela (1) and then Cuento (2); the order of
    // the rows would give [2, 1]. Ensayo was unticked and is absent.
    EXPECT_TRUE(log.messages(QStringLiteral("OfflineDataService"))
                    .contains(QStringLiteral("mergeCategories called ids=[1, 2] newLabel=\"   \"")));
    // Both merged rows are gone and the result is a new row with identifier 4, not a renamed old
    // one.
    EXPECT_EQ(stored(), (std::vector<std::string>{R"(3:{"name":"Ensayo"})", R"(4:{"name":"   "})"}));
}

TEST_F(CategoriesPageTest, AMergeEndsWithoutChangeWhenCancelledOrGivenNoName) {
    open({{1, "a"}, {2, "b"}});
    QTest::mouseClick(shell.find<QPushButton>("mergeCategoriesButton"), Qt::LeftButton);
    auto* picker = dialog<CategoryMergeDialog>("categoryMergeDialog");
    click(picker, "cancelButton");
    ASSERT_TRUE(eventually([&picker] { return !picker->isVisible(); }));

    QTest::mouseClick(shell.find<QPushButton>("mergeCategoriesButton"), Qt::LeftButton);
    picker = dialog<CategoryMergeDialog>("categoryMergeDialog");
    auto* choices = picker->findChild<QListWidget*>(QStringLiteral("categoryChoiceList"));
    for (int row = 0; row < 2; ++row) {
        QTest::mouseClick(choices->viewport(), Qt::LeftButton, {},
                          choices->visualItemRect(choices->item(row)).center());
    }
    click(picker, "mergeButton");
    auto* nameDialog = dialog<NameDialog>("nameDialog");
    // An empty name closes the dialog and ends the merge, whereas the three spaces of the previous
    // test count as a name.
    click(nameDialog, "saveButton"); // nothing typed
    ASSERT_TRUE(eventually([&nameDialog] { return !nameDialog->isVisible(); }));
    // No change is expected, so there is nothing to wait for; the pause gives a merge started by
    // mistake time to reach the file. Merging both rows would leave one instead of two.
    QTest::qWait(50);
    EXPECT_EQ(stored().size(), 2u);
}

} // namespace

namespace {

TEST_F(CategoriesPageTest, ScrolledToTheEndTheLastRowStaysClearOfTheFloatingButtons) {
    std::vector<std::pair<std::int64_t, std::string>> categories;
    // Few enough to fit the list without the room under them, too many to stay clear of the buttons.
    for (int id = 1; id <= 7; ++id) {
        categories.emplace_back(id, "Categoría " + std::to_string(id));
    }
    open(categories);
    QScrollBar* bar = list->verticalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    // At the maximum the last row stands as high as scrolling can bring it.
    bar->setValue(bar->maximum());
    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0);
    // visualRect is relative to the viewport, so its corner is mapped to the page before it is
    // compared with the buttons.
    const QRect lastRow(list->viewport()->mapTo(page, list->visualRect(last).topLeft()),
                        list->visualRect(last).size());
    const QRect buttons = shell.find<QWidget>("floatingButtons")->geometry();
    // QRect::bottom() is the last pixel row inside the rectangle and y grows downwards. With
    // buttons starting at 500, the row may end at 499 at most.
    EXPECT_LT(lastRow.bottom(), buttons.top());
}

} // namespace
