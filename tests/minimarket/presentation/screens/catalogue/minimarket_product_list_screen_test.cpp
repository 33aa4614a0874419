/*
 * Drives the product list screen as a user would, with typed keys and mouse clicks on widgets
 * found by object name, and checks both what is shown and what the store holds afterwards. The
 * helpers turn a product name into a row, the row into its popup menu, and a menu entry into the
 * dialog or form it opens. The fixture seeds a store before opening the screen, so its tests start
 * from the same list, while the last test begins with an empty store. Effects that may arrive
 * later are polled with eventually(), and the absence of an effect is checked after a short wait.
 */
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_form_screen.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue/stock_adjustment_dialog.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "screens/components/barcode_scanner_sheet.h"
#include "screens/components/confirm_dialog.h"
#include "shell/notices.h"
#include "support/store_test_data.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

namespace {

QListView* productList(ShellFixture& shell) {
    return shell.find<QListView>("productList");
}

// The text in the middle of the body when it shows no list, or an empty text while it shows the list.
QString bodyMessage(ShellFixture& shell) {
    // A hidden label may still hold an old text, so visibility decides and not the text alone.
    auto* label = shell.find<QLabel>("messageLabel");
    return label->isVisible() ? label->text() : QString();
}

// Matches the whole title exactly and returns the first hit. The number holds only until the list
// reloads or is filtered, so callers look it up again after a change. A missing name throws, which
// ends the test instead of passing an invalid row on.
int rowOf(QListView* view, const QString& name) {
    const std::vector<QString> titles = shownTitles(view);
    const auto found = std::find(titles.begin(), titles.end(), name);
    if (found == titles.end()) {
        throw std::runtime_error("No row for " + name.toStdString());
    }
    return static_cast<int>(found - titles.begin());
}

// Clicks the price of the product's row, then the entry of the menu that opens.
void chooseFromRowMenu(ShellFixture& shell, const QString& name, const char* entry, const char* text) {
    QListView* view = productList(shell);
    const QModelIndex index = view->model()->index(rowOf(view, name), 0);
    // The click below needs coordinates inside the viewport, so a row further down has to be
    // scrolled into view before its rectangle is taken.
    view->scrollTo(index);
    auto* delegate = qobject_cast<ProductRowDelegate*>(view->itemDelegate());
    // The price is painted by the delegate and is no widget of its own, so the delegate is asked
    // where it lies within the row's rectangle.
    const QRect price = delegate->trailingRect(view->visualRect(index), index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, price.center());
    auto* menu = shell.find<QMenu>("productActionsMenu");
    // Thrown instead of asserted, because a fatal gtest assertion would only leave this helper and
    // let the calling test go on.
    if (!menu->isVisible()) {
        throw std::runtime_error("The row's menu did not open");
    }
    QAction* action = shell.find<QAction>(entry);
    EXPECT_EQ(action->text(), text);
    // Menu entries are not widgets either, so the click goes to the menu at the place of the
    // entry. Going through the mouse also exercises the menu as a user meets it, unlike triggering
    // the action directly.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// The returned dialog does not belong to the caller and is destroyed once it closes. Tests that
// look at it after that point hold it in a QPointer, which then becomes null.
StockAdjustmentDialog* openAdjustment(ShellFixture& shell, const QString& name) {
    chooseFromRowMenu(shell, name, "adjustStockAction", "Ajustar stock");
    return shell.find<StockAdjustmentDialog>("stockAdjustmentDialog");
}

void pressSave(StockAdjustmentDialog* dialog) {
    QTest::mouseClick(dialog->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
}

// gtest builds a new fixture object for each test, so stock changes, archiving and searches in one
// test do not reach another.
class MinimarketProductListScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The seeds cover the cases the tests tell apart: counted and weighed products, with and
        // without a code, one without stock control, one starting with a non-ASCII letter and one
        // archived. Stock of a weighed product is in thousandths of a kilo, so 1500 reads as 1,500
        // kg.
        seedProduct(shell.store(), ProductSeed("Pan amasado").price(1990).stock(10));
        seedProduct(
            shell.store(),
            ProductSeed("Queso gauda").type(ProductType::weighed).price(8990).stock(1500).code("QG-1"));
        // The code contains "Pan" although the name does not, so a search for "pan" can find this
        // product only through its code.
        seedProduct(shell.store(), ProductSeed("Harina").price(1250).stock(3).code("XPan9"));
        seedProduct(shell.store(), ProductSeed("Bolsa").price(50)); // no stock tracking
        seedProduct(shell.store(), ProductSeed("Ñoquis").price(2490).stock(4));
        // Must stay out of the normal list and its searches, and show up under the archived
        // filter.
        seedProduct(shell.store(), ProductSeed("Pan de ayer").price(500).stock(2).archived());
        // Opened after the seeding, so the first load already finds the products.
        screen = openScreen<MinimarketProductListScreen>(shell);
    }

    ShellFixture shell{ShellFixture::Store::onboarded};
    // Not owned here. The form tests compare it with shell.current() to see that the user came
    // back to this very screen and not to a new one.
    MinimarketProductListScreen* screen = nullptr;
};

TEST_F(MinimarketProductListScreenTest, ListsActiveProductsWithCodeTypeStockAndPrice) {
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Inventario");
    EXPECT_EQ(shell.find<QPushButton>("addProductButton")->text(), "Producto");
    EXPECT_EQ(shell.find<QLineEdit>("searchField")->placeholderText(), "Buscar por nombre o código");
    EXPECT_EQ(shell.find<QAction>("scanButton")->toolTip(), "Escanear código");
    EXPECT_EQ(bodyMessage(shell), QString());

    struct Shown {
        std::string_view icon;
        QString title;
        QString subtitle;
        QString trailing;
    };
    // In the order the rows must appear. Amounts use the Chilean style, a dot for thousands and a
    // comma for decimals: 1250 becomes "$1.250" and 1500 grams "1,500 kg".
    const Shown expected[] = {
        {"inventory_2", "Bolsa", "Sin código · Unidad · Stock: Sin control de stock", "$50"},
        {"inventory_2", "Harina", "XPan9 · Unidad · Stock: 3 un.", "$1.250"},
        {"inventory_2", "Pan amasado", "Sin código · Unidad · Stock: 10 un.", "$1.990"},
        {"scale", "Queso gauda", "QG-1 · Kilo · Stock: 1,500 kg", "$8.990"},
        // The store's order compares only A to Z without regard to case.
        {"inventory_2", "Ñoquis", "Sin código · Unidad · Stock: 4 un.", "$2.490"},
    };
    const std::vector<ProductRow> rows = shownRows(productList(shell));
    // Fatal, because the loop indexes expected by the row number and would run past its end if the
    // list had more rows.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].title.toStdString());
        EXPECT_EQ(rows[i].icon, expected[i].icon);
        EXPECT_EQ(rows[i].title, expected[i].title);
        EXPECT_EQ(rows[i].subtitle, expected[i].subtitle);
        EXPECT_EQ(rows[i].trailing, expected[i].trailing);
    }
}

TEST_F(MinimarketProductListScreenTest, SearchMatchesTrimmedTextInNameOrCodeWithoutCaseOrAccents) {
    struct Case {
        QString typed;
        std::vector<QString> shown;
    };
    // "PAN" finds Harina by its code XPan9. "a" leaves out Ñoquis, which has no "a" and no code.
    // "sin código" finds nothing because it is wording of the row and not data of the product, and
    // "de ayer" because that product is archived. Blanks alone count as no search and show the
    // full list.
    const Case cases[] = {
        {"  PAN  ", {"Harina", "Pan amasado"}},
        {"qg-", {"Queso gauda"}},
        {"ÑOQ", {"Ñoquis"}},
        // Accents count for nothing either way, and the names stay as they were typed.
        {"noquis", {"Ñoquis"}},
        {"HARÍNA", {"Harina"}},
        {"a", {"Bolsa", "Harina", "Pan amasado", "Queso gauda"}},
        {"   ", {"Bolsa", "Harina", "Pan amasado", "Queso gauda", "Ñoquis"}},
        {"sin código", {}},
        {"de ayer", {}},
        {"pan\nxp", {}},
    };
    auto* search = shell.find<QLineEdit>("searchField");
    auto* noMatches = shell.find<QLabel>("noMatchesLabel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Typed key by key, as a person would; the last key decides.
        retype(search, c.typed);
        EXPECT_EQ(shownTitles(productList(shell)), c.shown);
        // The list and the label exclude each other: an empty result hides the list and shows the
        // label, and a later match must undo both.
        EXPECT_EQ(noMatches->isVisible(), c.shown.empty());
        EXPECT_EQ(productList(shell)->isVisible(), !c.shown.empty());
        if (c.shown.empty()) {
            EXPECT_EQ(noMatches->text(), "Sin coincidencias.");
        }
    }
}

TEST_F(MinimarketProductListScreenTest, TheQueryOutlivesAReload) {
    retype(shell.find<QLineEdit>("searchField"), QStringLiteral("pan"));
    // Stored without going through the screen, so the list learns of it only through the refresh.
    // It must then pass the query that is still in the field.
    seedProduct(shell.store(), ProductSeed("Panqueque").stock(1));
    shell.find<QToolButton>("refreshButton")->click();
    // Panqueque comes after Pan amasado because at the fourth character a space sorts before "q".
    EXPECT_EQ(shownTitles(productList(shell)), (std::vector<QString>{"Harina", "Pan amasado", "Panqueque"}));
}

TEST_F(MinimarketProductListScreenTest, TheDialogReadsTheChangeInTheProductsUnit) {
    struct Case {
        const char* product;
        QString typed;
        std::optional<std::int64_t> delta; // none: "Guardar" does nothing
    };
    // For a weighed product the typed kilos are multiplied by 1000 and rounded, halves away from
    // zero: "0,0005" is 0.5 g and gives 1, "-0,0005" gives -1, while "0,0001" rounds to 0 and is
    // refused like a plain zero. Counted products take whole numbers only, so "1.000" is refused
    // instead of being read as either 1 or 1000.
    const Case cases[] = {
        {"Queso gauda", "-0,25", -250},
        {"Queso gauda", " 0.5 ", 500},
        {"Queso gauda", "0,0005", 1},
        {"Queso gauda", "-0,0005", -1},
        {"Queso gauda", "2", 2000},
        {"Queso gauda", "0,0001", std::nullopt},
        {"Queso gauda", "0", std::nullopt},
        {"Queso gauda", "1e3", std::nullopt},
        {"Queso gauda", "", std::nullopt},
        {"Pan amasado", "-3", -3},
        {"Pan amasado", "+4", 4},
        {"Pan amasado", "2,5", std::nullopt},
        {"Pan amasado", "2.5", std::nullopt},
        {"Pan amasado", "1.000", std::nullopt},
        {"Pan amasado", "-0", std::nullopt},
    };
    // The cases share one store, so accepted changes add up: the cheese goes from 1500 to 3750 and
    // the bread from 10 to 11. A new negative case has to fit the stock left at its place in the
    // table, or it is refused for another reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product + std::string(" ") + c.typed.toStdString());
        QPointer<StockAdjustmentDialog> dialog = openAdjustment(shell, c.product);
        // Movements from earlier cases are still stored, so each case compares with this count
        // instead of expecting a fixed number.
        const std::size_t movementsBefore = storedMovements(shell.store()).size();
        ShellFixture::type(dialog->findChild<QLineEdit*>("changeField"), c.typed);
        pressSave(dialog);
        if (!c.delta) {
            // Lets pending events run, so that a late save or close would show in the checks
            // below.
            QTest::qWait(20);
            // Fatal, because the next lines use the dialog and it would be null if it had closed.
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(storedMovements(shell.store()).size(), movementsBefore);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            // Waits for the dialog to be destroyed, so that the next case cannot find this one
            // under the same object name.
            ASSERT_TRUE(eventually([&] { return dialog.isNull(); }));
            continue;
        }
        // The last movement may be read only once the count has grown; before that, back() would
        // give the one from an earlier case, or nothing at all. It also relies on the newest
        // movement being listed last.
        ASSERT_TRUE(eventually([&] { return storedMovements(shell.store()).size() > movementsBefore; }));
        EXPECT_EQ(storedMovements(shell.store()).back().delta, *c.delta);
        ASSERT_TRUE(eventually([&] { return dialog.isNull(); }));
    }
}

TEST_F(MinimarketProductListScreenTest, TheDialogShowsTheProductAndSendsReasonAndNote) {
    StockAdjustmentDialog* dialog = openAdjustment(shell, "Queso gauda");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel*>("adjustmentTitleLabel")->text(), "Ajustar stock: Queso gauda");
    EXPECT_EQ(dialog->findChild<QLabel*>("currentStockLabel")->text(), "Stock actual: 1,500 kg");
    EXPECT_EQ(dialog->findChild<QLabel*>("changeLabel")->text(), "Cambio de stock (kg)");
    EXPECT_EQ(dialog->findChild<QLabel*>("changeHintLabel")->text(),
              "Usa positivo para reponer o negativo para merma/corrección");
    EXPECT_EQ(dialog->findChild<QLabel*>("noteLabel")->text(), "Nota (opcional)");
    EXPECT_EQ(dialog->findChild<QPushButton*>("cancelButton")->text(), "Cancelar");
    EXPECT_EQ(dialog->findChild<QPushButton*>("saveButton")->text(), "Guardar");
    // The change field has the focus from the start, so the user can type the amount without
    // clicking first.
    EXPECT_EQ(dialog->focusWidget(), dialog->findChild<QLineEdit*>("changeField"));
    auto* reasons = dialog->findChild<QComboBox*>("reasonChoice");
    // Fatal, because the texts and the choice by index below rely on these four entries and their
    // order.
    ASSERT_EQ(reasons->count(), 4);
    EXPECT_EQ(reasons->currentText(), "Reposición");
    EXPECT_EQ(reasons->itemText(1), "Corrección");
    EXPECT_EQ(reasons->itemText(2), "Merma");
    EXPECT_EQ(reasons->itemText(3), "Otro");

    ShellFixture::type(dialog->findChild<QLineEdit*>("changeField"), QStringLiteral("-0,2"));
    // Index 2 is "Merma", which must reach the store as "spoilage": the list shows Spanish words
    // while the store keeps its own.
    reasons->setCurrentIndex(2);
    ShellFixture::type(dialog->findChild<QLineEdit*>("noteField"), QStringLiteral("  se venció  "));
    pressSave(dialog);

    // The success notice marks the end of the save, so the store and the list are read only after
    // it.
    ASSERT_TRUE(eventually([&] { return shell.notices().isShowing(); }));
    EXPECT_EQ(shell.notices().text(), "Stock ajustado");
    EXPECT_EQ(shell.notices().kind(), NoticeKind::success);
    const std::vector<MovementRow> movements = storedMovements(shell.store());
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].reason, "spoilage");
    // -0,2 kg is -200 g, which takes the stock from 1500 to 1300, shown below as 1,300 kg.
    EXPECT_EQ(movements[0].delta, -200);
    // The blanks around the note are trimmed before it is stored, and the accent is kept.
    EXPECT_EQ(movements[0].note, "se venció");
    // The list shows the new stock.
    EXPECT_EQ(shownRows(productList(shell))[rowOf(productList(shell), "Queso gauda")].subtitle,
              "QG-1 · Kilo · Stock: 1,300 kg");
}

TEST_F(MinimarketProductListScreenTest, ARefusedAdjustmentKeepsTheDialogWithTheReasonUnderTheField) {
    // A search that still shows Harina is set first, so that the end of the test can tell whether
    // the refusal or the save disturbed it.
    retype(shell.find<QLineEdit>("searchField"), QStringLiteral("a"));
    QPointer<StockAdjustmentDialog> dialog = openAdjustment(shell, "Harina");
    auto* field = dialog->findChild<QLineEdit*>("changeField");
    auto* refusal = dialog->findChild<QLabel*>("refusalLabel");
    EXPECT_FALSE(refusal->isVisible());
    // Harina has 3 in stock, so -5 would leave -2 and has to be refused.
    ShellFixture::type(field, QStringLiteral("-5"));
    pressSave(dialog);
    QTest::qWait(30);

    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_EQ(refusal->text(), "El stock de Harina no puede quedar bajo cero: quedan 3 un.");
    EXPECT_EQ(field->text(), "-5");
    // The refused text stays and is selected, so the user sees what was wrong and replaces it
    // simply by typing.
    EXPECT_EQ(field->selectedText(), "-5");
    EXPECT_FALSE(shell.notices().isShowing());
    // The controller keeps the name of the exception, while the dialog shows the user a sentence
    // with the product and what is left.
    EXPECT_EQ(shell.registry->get<MinimarketProductController>().errorMessage(),
              "AdjustmentWouldMakeStockNegativeException");
    EXPECT_TRUE(storedMovements(shell.store()).empty());

    // A change that does not read is told there too; one that does is stored and closes the dialog.
    ShellFixture::type(field, QStringLiteral("tres"));
    pressSave(dialog);
    // Read straight after the click without waiting: text that cannot be read as a number must be
    // refused by the time the click returns.
    EXPECT_EQ(refusal->text(), "Escriba el cambio en unidades enteras (por ejemplo 12 o -3).");
    ShellFixture::type(field, QStringLiteral("-3"));
    pressSave(dialog);
    ASSERT_TRUE(eventually([&] { return dialog.isNull(); }));
    EXPECT_EQ(shell.notices().text(), "Stock ajustado");
    // 3 - 3 = 0: taking out exactly what is left is allowed, and only a result below zero is
    // refused.
    EXPECT_EQ(
        storedStock(shell.store(), shell.store().products()->findActiveByCode(ProductCode("XPan9"))->id()),
        0);
    // The list and its search stay.
    EXPECT_EQ(bodyMessage(shell), QString());
    EXPECT_EQ(shell.find<QLineEdit>("searchField")->text(), "a");
}

TEST_F(MinimarketProductListScreenTest, AProductWithoutStockControlSaysSoAndOffersNoAdjustment) {
    QListView* view = productList(shell);
    EXPECT_EQ(shownRows(view)[rowOf(view, "Bolsa")].subtitle,
              "Sin código · Unidad · Stock: Sin control de stock");
    // Opens the menu of the named row and tells whether the adjustment is offered there. It does
    // not use chooseFromRowMenu because that would also click an entry.
    const auto offered = [&](const QString& name) {
        QListView* list = productList(shell);
        const QModelIndex index = list->model()->index(rowOf(list, name), 0);
        auto* delegate = qobject_cast<ProductRowDelegate*>(list->itemDelegate());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          delegate->trailingRect(list->visualRect(index), index).center());
        auto* menu = shell.find<QMenu>("productActionsMenu");
        const bool shown = shell.find<QAction>("adjustStockAction")->isVisible();
        // An open popup takes the mouse clicks, so it must be closed before the next call can
        // click a row.
        menu->close();
        return shown;
    };
    EXPECT_FALSE(offered("Bolsa"));
    // The counterpart to Bolsa: it shows that the entry depends on the product and is not hidden
    // for every row.
    EXPECT_TRUE(offered("Harina"));
}

TEST_F(MinimarketProductListScreenTest, ArchivedProductsAreListedApartAndComeBackWithRestaurar) {
    // This product will hold the code OLD-2 by the time the archived one comes back, which creates
    // the conflict the second restore has to solve.
    const Product holder =
        seedProduct(shell.store(), ProductSeed("Harina integral").price(1500).stock(1).code("OLD-1"));
    const Product taken =
        seedProduct(shell.store(), ProductSeed("Harina vieja").price(900).stock(5).code("OLD-2"));
    // Archived before the code is handed over, so that of the two products with OLD-2 only one is
    // active. The SQL below sets the code directly, as the outcome of an edit made while this
    // product was archived.
    shell.store().products()->archive(taken.id(), Clock().nowUtc());
    // Its code went to another product meanwhile.
    SQLite::Statement recode(shell.store().connection(), "UPDATE products SET code = 'OLD-2' WHERE id = ?");
    recode.bind(1, holder.id().value().toStdString());
    recode.exec();

    auto* chip = shell.find<QPushButton>("archivedFilterChip");
    EXPECT_EQ(chip->text(), "Archivados");
    QTest::mouseClick(chip, Qt::LeftButton);
    // The two are Pan de ayer from the fixture and Harina vieja from above. The wait is needed
    // because the normal list may still be shown right after the click.
    ASSERT_TRUE(eventually([&] { return shownTitles(productList(shell)).size() == 2; }));
    EXPECT_EQ(shownTitles(productList(shell)), (std::vector<QString>{"Harina vieja", "Pan de ayer"}));
    EXPECT_FALSE(shell.find<QPushButton>("addProductButton")->isVisible());

    chooseFromRowMenu(shell, "Pan de ayer", "restoreProductAction", "Restaurar");
    // The action keeps the state it was given for the last row, so it can still be checked after
    // the menu has been used: an archived product offers no further archiving.
    EXPECT_FALSE(shell.find<QAction>("archiveProductAction")->isVisible());
    ASSERT_TRUE(eventually([&] { return shownTitles(productList(shell)).size() == 1; }));
    EXPECT_EQ(shell.notices().text(), "\"Pan de ayer\" está de vuelta en el inventario.");

    chooseFromRowMenu(shell, "Harina vieja", "restoreProductAction", "Restaurar");
    // Restoring the last archived product leaves this filter empty, so the message takes the place
    // of the list.
    ASSERT_TRUE(eventually([&] { return bodyMessage(shell) == "No hay productos archivados."; }));
    // The restore succeeds in spite of the conflict: the active product keeps the code, the
    // returning one loses it, and the notice names both the code and its present holder.
    EXPECT_EQ(
        shell.notices().text(),
        "\"Harina vieja\" está de vuelta, sin código: el código OLD-2 lo usa ahora \"Harina integral\".");

    // A second click switches the filter off and brings back the normal list.
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return productList(shell)->isVisible(); }));
    const std::vector<QString> titles = shownTitles(productList(shell));
    // Counting to exactly one catches a restored product that is missing as well as one listed
    // twice.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Pan de ayer"), 1);
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Harina vieja"), 1);
    EXPECT_TRUE(shell.find<QPushButton>("addProductButton")->isVisible());
}

TEST_F(MinimarketProductListScreenTest, EveryRowIsNamedWithWhatItShowsForAScreenReader) {
    QListView* view = productList(shell);
    const QModelIndex cheese = view->model()->index(rowOf(view, "Queso gauda"), 0);
    // The spoken text leaves out the unit type that the subtitle shows and separates the parts
    // with commas.
    EXPECT_EQ(cheese.data(Qt::AccessibleTextRole).toString(), "Queso gauda, QG-1, stock: 1,500 kg, $8.990");
    const QModelIndex bag = view->model()->index(rowOf(view, "Bolsa"), 0);
    EXPECT_EQ(bag.data(Qt::AccessibleTextRole).toString(),
              "Bolsa, sin código, stock: Sin control de stock, $50");
}

TEST_F(MinimarketProductListScreenTest, EnterOnARowOpensItsMenu) {
    QListView* view = productList(shell);
    // The key goes to the view, and the row it acts on is the current one, so both are set before
    // Enter is pressed.
    view->setFocus();
    view->setCurrentIndex(view->model()->index(rowOf(view, "Harina"), 0));
    QTest::keyClick(view, Qt::Key_Return);
    auto* menu = shell.find<QMenu>("productActionsMenu");
    ASSERT_TRUE(menu->isVisible());
    // Takes the first visible position of the menu without naming the entry; the dialog found
    // below proves that stock adjustment stands first for this product.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
    auto* dialog = shell.find<StockAdjustmentDialog>("stockAdjustmentDialog");
    EXPECT_EQ(dialog->findChild<QLabel*>("adjustmentTitleLabel")->text(), "Ajustar stock: Harina");
}

TEST_F(MinimarketProductListScreenTest, CancellingTheDialogSendsNothing) {
    StockAdjustmentDialog* dialog = openAdjustment(shell, "Pan amasado");
    ShellFixture::type(dialog->findChild<QLineEdit*>("changeField"), QStringLiteral("5"));
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    // Gives a save or a notice that should not happen time to appear before the checks.
    QTest::qWait(30);
    EXPECT_FALSE(shell.notices().isShowing());
    EXPECT_TRUE(storedMovements(shell.store()).empty());
    // findChild also returns hidden children, so null means the dialog is really gone and not just
    // out of sight.
    EXPECT_EQ(shell.find<QWidget>("minimarketProductListScreen")->findChild<StockAdjustmentDialog*>(),
              nullptr);
}

TEST_F(MinimarketProductListScreenTest, TheScannerSheetLeavesTheSearchAsItWas) {
    retype(shell.find<QLineEdit>("searchField"), QStringLiteral("pan"));
    shell.find<QAction>("scanButton")->trigger();
    auto* sheet = shell.find<BarcodeScannerSheet>("barcodeScannerSheet");
    // Accepted without a code having been entered, so there is nothing to search for and the
    // earlier query has to stay.
    QTest::mouseClick(sheet->findChild<QPushButton*>("acceptButton"), Qt::LeftButton);
    QTest::qWait(30);
    EXPECT_EQ(shell.find<QLineEdit>("searchField")->text(), "pan");
    EXPECT_FALSE(shell.notices().isShowing());
}

TEST_F(MinimarketProductListScreenTest, ReturningFromTheFormListsTheNewProduct) {
    QTest::mouseClick(shell.find<QPushButton>("addProductButton"), Qt::LeftButton);
    // The cast gives null when the current screen is of another type, so the check below also
    // proves that the button opened the form.
    auto* form = qobject_cast<MinimarketProductFormScreen*>(shell.current());
    ASSERT_NE(form, nullptr);
    ShellFixture::type(form->findChild<QLineEdit*>("nameField"), QStringLiteral("Aceite"));
    ShellFixture::type(form->findChild<QLineEdit*>("priceField"), QStringLiteral("3490"));
    ShellFixture::type(form->findChild<QLineEdit*>("initialStockField"), QStringLiteral("12"));
    QTest::mouseClick(form->findChild<QPushButton*>("saveButton"), Qt::LeftButton);

    ASSERT_TRUE(eventually([&] { return shell.current() == screen; }));
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Inventario");
    const std::vector<ProductRow> rows = shownRows(productList(shell));
    // Guards rows[0] below, as indexing an empty vector is undefined behaviour.
    ASSERT_FALSE(rows.empty());
    // Aceite sorts before Bolsa, so the new product must come first without any refresh by the
    // user.
    EXPECT_EQ(rows[0].title, "Aceite");
    EXPECT_EQ(rows[0].subtitle, "Sin código · Unidad · Stock: 12 un.");
    EXPECT_EQ(rows[0].trailing, "$3.490");
}

TEST_F(MinimarketProductListScreenTest, EditingOpensTheFilledFormAndTheListShowsTheChange) {
    chooseFromRowMenu(shell, "Queso gauda", "editProductAction", "Editar");
    auto* form = qobject_cast<MinimarketProductFormScreen*>(shell.current());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shell.find<QLabel>("titleLabel")->text(), "Editar producto");
    EXPECT_EQ(form->findChild<QLineEdit*>("nameField")->text(), "Queso gauda");
    // The form shows the plain number, 8990, where the list writes "$8.990".
    EXPECT_EQ(form->findChild<QLineEdit*>("priceField")->text(), "8990");
    // The field is already filled, so the old price has to be replaced and not added to.
    retype(form->findChild<QLineEdit*>("priceField"), QStringLiteral("9490"));
    QTest::mouseClick(form->findChild<QPushButton*>("saveButton"), Qt::LeftButton);

    ASSERT_TRUE(eventually([&] { return shell.current() == screen; }));
    const std::vector<ProductRow> rows = shownRows(productList(shell));
    // rowOf counts in the order of the shown titles, which is also the order of rows, so its
    // result can index them. The reference is valid as long as rows is.
    const ProductRow& cheese = rows[static_cast<std::size_t>(rowOf(productList(shell), "Queso gauda"))];
    EXPECT_EQ(cheese.trailing, "$9.490");
    // The edit changed the price alone, so code, type and stock must read as before.
    EXPECT_EQ(cheese.subtitle, "QG-1 · Kilo · Stock: 1,500 kg");
}

TEST_F(MinimarketProductListScreenTest, ArchivingAsksNamingTheProductThenRemovesItsRow) {
    chooseFromRowMenu(shell, "Harina", "archiveProductAction", "Archivar producto");
    auto* confirm = shell.find<ConfirmDialog>("confirmDialog");
    EXPECT_TRUE(confirm->findChild<QLabel*>("dialogTextLabel")->text().contains("\"Harina\""));
    EXPECT_TRUE(confirm->findChild<QLabel*>("dialogTextLabel")
                    ->text()
                    .contains("No se podrá vender hasta que se restaure."));
    QTest::mouseClick(confirm->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    QTest::qWait(30);
    // Cancelling must leave the product active, which is checked in the store by its code and not
    // merely by its row.
    EXPECT_TRUE(shell.store().products()->findActiveByCode(ProductCode("XPan9")));

    chooseFromRowMenu(shell, "Harina", "archiveProductAction", "Archivar producto");
    // Looked up again, because the earlier pointer belongs to the dialog that was cancelled.
    confirm = shell.find<ConfirmDialog>("confirmDialog");
    QTest::mouseClick(confirm->findChild<QPushButton*>("confirmButton"), Qt::LeftButton);

    ASSERT_TRUE(eventually([&] { return shell.notices().isShowing(); }));
    EXPECT_EQ(shell.notices().text(), "Producto archivado");
    const std::vector<QString> titles = shownTitles(productList(shell));
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Harina"), 0);
    EXPECT_FALSE(shell.store().products()->findActiveByCode(ProductCode("XPan9")));
}

// Uses no fixture, because it has to begin with a store that has no products. It then leads one
// screen through empty, filled, failed and loading states.
TEST(MinimarketProductListScreen, TheBodyFollowsTheModel) {
    ShellFixture shell(ShellFixture::Store::onboarded);
    openScreen<MinimarketProductListScreen>(shell);
    EXPECT_EQ(bodyMessage(shell), "No hay productos.");
    // With nothing to search, the field is hidden along with the list.
    EXPECT_FALSE(shell.find<QLineEdit>("searchField")->isVisible());

    seedProduct(shell.store(), ProductSeed("Arroz").stock(1));
    shell.find<QToolButton>("refreshButton")->click();
    EXPECT_EQ(bodyMessage(shell), QString());
    EXPECT_EQ(shownTitles(productList(shell)), std::vector<QString>{"Arroz"});

    // A failed load shows its error and nothing else; one nobody foresaw keeps SQLite's words.
    execSql(shell.store(), "ALTER TABLE categories RENAME TO old_categories");
    // The load needs the categories table, so with that table renamed the refresh fails in SQLite
    // itself and not by a rule of the program.
    shell.find<QToolButton>("refreshButton")->click();
    EXPECT_EQ(bodyMessage(shell), "no such table: categories");
    EXPECT_FALSE(shell.find<QLineEdit>("searchField")->isVisible());

    // While the model loads, only a progress indicator.
    auto& products = shell.registry->get<MinimarketProductController>();
    // The loading state is already over when click() returns, so it can be observed only from
    // within the controller's signal.
    bool sawLoading = false;
    // Qt calls slots in the order they were connected. This one is connected after the screen was
    // opened, so it looks at the widgets once slots connected earlier have run.
    QObject::connect(&products, &MinimarketProductController::changed, [&] {
        // The signal also comes when the load has ended, and those calls must not overwrite what
        // was seen while loading.
        if (products.isLoading()) {
            sawLoading = shell.find<QWidget>("loadingIndicator")->isVisible() &&
                         !shell.find<QLabel>("messageLabel")->isVisible();
        }
    });
    // The table gets its name back first, so that this refresh succeeds and the list replaces the
    // error.
    execSql(shell.store(), "ALTER TABLE old_categories RENAME TO categories");
    shell.find<QToolButton>("refreshButton")->click();
    EXPECT_TRUE(sawLoading);
    EXPECT_TRUE(productList(shell)->isVisible());
}

} // namespace
