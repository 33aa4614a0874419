/*
 * Enters deliveries the way a shop worker does, by scanning codes and typing into the table of
 * lines, and follows them into stock, costs and the list of receptions. The fixture opens an
 * onboarded store with three products, and its helpers drive the widgets of whichever screen is
 * open. Lists load and receptions are saved asynchronously, so the tests wait for a visible result
 * before they read the store or the next screen. Weighed products are stored in grams but priced
 * and typed per kilo.
 */
#include "minimarket/application/use_cases/receive_goods.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "minimarket/presentation/screens/receiving/minimarket_reception_list_screen.h"
#include "minimarket/presentation/screens/receiving/minimarket_reception_screen.h"
#include "shell/notices.h"
#include "support/store_test_data.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The three products cover the cases that matter for costs: Arroz has stock and a cost, Queso has
// 1 000 g and no cost, and Bolsa is given neither.
struct ReceptionScreenTest : ::testing::Test {
    ReceptionScreenTest() {
        rice =
            seedProduct(shell.store(), ProductSeed("Arroz").code("780100").stock(10).cost(600).price(1190));
        cheese =
            seedProduct(shell.store(),
                        ProductSeed("Queso").code("2001").type(ProductType::weighed).stock(1000).price(8990));
        bag = seedProduct(shell.store(), ProductSeed("Bolsa").code("9"));
    }

    void scan(const QString& code) {
        auto* field = shell.find<QLineEdit>("productSearchField");
        retype(field, code);
        // Enter submits the search, as a scanner that works as a keyboard does after the code.
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Types into a cell of the lines as a person does: the editor opens on the cell, Enter closes it.
    void typeInCell(int row, int column, const QString& text) {
        auto* table = shell.find<QTableView>("receptionLines");
        const QModelIndex index = table->model()->index(row, column);
        table->setCurrentIndex(index);
        table->edit(index);
        // The editor open on the cell; those of cells edited before linger, hidden, until deleted.
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : table->viewport()->findChildren<QLineEdit*>()) {
            editor = open->isVisible() ? open : editor;
        }
        // A failed assertion here leaves only this helper, not the test that called it, so the
        // checks after the call still run.
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        ShellFixture::type(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits on the next turn of the event loop.
        QCoreApplication::processEvents();
    }

    // The text as displayed. Column 0 holds the product, 1 the quantity, 2 the unit cost and 3 the
    // cost of the whole line.
    QString cell(int row, int column) {
        auto* table = shell.find<QTableView>("receptionLines");
        return table->model()->index(row, column).data().toString();
    }

    ShellFixture shell{ShellFixture::Store::onboarded};
    // Empty until the constructor body seeds them, which needs the store of the shell declared
    // above.
    std::optional<Product> rice;
    std::optional<Product> cheese;
    std::optional<Product> bag;
};

TEST_F(ReceptionScreenTest, ADeliveryEnteredByScanningRaisesStockAndCosts) {
    // A QPointer turns null when the screen is deleted, so the comparison after saving does not
    // read a dangling pointer.
    const QPointer<Screen> screen = openScreen<MinimarketReceptionScreen>(shell);
    retype(shell.find<QLineEdit>("supplierField"), QStringLiteral("Distribuidora Sur"));
    // Index 1 is the invoice, as the stored reception shows at the end.
    shell.find<QComboBox>("documentKindChoice")->setCurrentIndex(1);
    retype(shell.find<QLineEdit>("documentNumberField"), QStringLiteral("4521"));

    scan(QStringLiteral("780100"));
    // A second scan of the same code adds one to its line instead of starting another, so four
    // scans give three lines and the first reads 2 units.
    scan(QStringLiteral("780100"));
    scan(QStringLiteral("2001"));
    scan(QStringLiteral("bols")); // the only product whose name or code holds it
    ASSERT_EQ(shell.find<QTableView>("receptionLines")->model()->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), QStringLiteral("2 un."));
    EXPECT_EQ(cell(0, 2), QStringLiteral("$600")); // its cost so far

    // The typed quantity replaces the 2 that were scanned. With 700 as the unit cost, the line
    // comes to 30 x 700 = 21 000.
    typeInCell(0, 1, QStringLiteral("30"));
    typeInCell(0, 2, QStringLiteral("700"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("$21.000"));
    // The comma is the decimal mark: 1,5 kg is kept as 1 500 g.
    typeInCell(1, 1, QStringLiteral("1,5"));
    typeInCell(1, 3, QStringLiteral("9000")); // the whole line: 6 000 per kg
    EXPECT_EQ(cell(1, 2), QStringLiteral("$6.000"));
    typeInCell(2, 1, QStringLiteral("100"));
    // Typing the cost of the line sets the unit cost from it, here 2 500 / 100 = 25. The total is
    // then 21 000 + 9 000 + 2 500 = 32 500.
    typeInCell(2, 3, QStringLiteral("2500"));
    EXPECT_EQ(shell.find<QLabel>("receptionTotalLabel")->text(), QStringLiteral("Total neto: $32.500"));

    QTest::mouseClick(shell.find<QPushButton>("saveReceptionButton"), Qt::LeftButton);
    // Saving goes on after the click returns. The notice tells that it is done, and reading the
    // store earlier could find the old stock.
    ASSERT_TRUE(eventually([&] { return shell.notices().text() == QStringLiteral("Recepción guardada"); }));
    EXPECT_NE(shell.current(), screen.data()) << "the screen closed";

    SqliteMinimarketDatabase& db = shell.store();
    EXPECT_EQ(storedStock(db, rice->id()), 40);
    // The new cost is the average weighted by quantity: (10 x 600 + 30 x 700) / 40 = 27 000 / 40 =
    // 675.
    EXPECT_EQ(storedCost(db, rice->id()), 675); // 10 at 600 and 30 at 700
    EXPECT_EQ(storedStock(db, cheese->id()), 2500);
    EXPECT_EQ(storedCost(db, cheese->id()), 6000); // no cost before
    EXPECT_EQ(storedCost(db, bag->id()), 25);
    const std::vector<ReceptionSummary> receptions = db.receptions()->listRecent();
    ASSERT_EQ(receptions.size(), 1U);
    EXPECT_EQ(receptions[0].supplier, QStringLiteral("Distribuidora Sur"));
    EXPECT_EQ(receptions[0].documentKind, ReceptionDocumentKind::invoice);
    EXPECT_EQ(receptions[0].documentNumber, QStringLiteral("4521"));
    EXPECT_EQ(receptions[0].totalCostPesos, 32500);
}

TEST_F(ReceptionScreenTest, NothingIsStoredWhileTheSupplierOrACostIsMissing) {
    openScreen<MinimarketReceptionScreen>(shell);
    scan(QStringLiteral("2001")); // no cost known
    auto* save = shell.find<QPushButton>("saveReceptionButton");

    // The supplier is checked before the lines, so the first click names only that, although the
    // cost is missing too. Both refusals are shown at once, with no wait.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(shell.notices().text(), QStringLiteral("Indique el proveedor"));
    retype(shell.find<QLineEdit>("supplierField"), QStringLiteral("Agrosuper"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(shell.notices().text(), QStringLiteral("Falta la cantidad o el costo de Queso"));
    EXPECT_EQ(rowCount(shell.store(), "receptions"), 0);

    scan(QStringLiteral("0000"));
    EXPECT_EQ(shell.notices().text(), QStringLiteral("No hay un producto con el código 0000"));
}

TEST_F(ReceptionScreenTest, TheSupplierIsProposedAndTheReceptionCanBeViewedAfterwards) {
    // Stored through the use case, not the screen: 2 000 g at 5 500 per kilo, which makes the 11
    // 000 expected in the list and in the detail.
    ReceiveGoods(shell.store().unitOfWork(), IdGenerator(), Clock())
        .call({.supplier = QStringLiteral("Lácteos del Valle"),
               .documentKind = ReceptionDocumentKind::dispatchNote,
               .documentNumber = QStringLiteral("77"),
               .lines = {{.productId = cheese->id(), .quantity = 2000, .unitCostPesos = 5500}}});

    openScreen<MinimarketReceptionScreen>(shell);
    auto* supplier = shell.find<QLineEdit>("supplierField");
    // The names of earlier suppliers are loaded after the screen opens, and before that the
    // completer has nothing to propose.
    ASSERT_TRUE(eventually([&] { return supplier->completer()->model()->rowCount() == 1; }));
    supplier->setFocus();
    // Typed in lower case on purpose: the proposal must ignore case to find the capitalised name.
    ShellFixture::type(supplier, QStringLiteral("lác"));
    EXPECT_EQ(supplier->completer()->completionPrefix(), QStringLiteral("lác"));
    EXPECT_EQ(supplier->completer()->currentCompletion(), QStringLiteral("Lácteos del Valle"));
    shell.navigator().back();
    QTest::qWait(30);

    openScreen<MinimarketReceptionListScreen>(shell);
    auto* list = shell.find<QListView>("receptionList");
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 1; }));
    const QString row = list->model()->index(0, 0).data().toString();
    EXPECT_TRUE(row.contains(QStringLiteral("Lácteos del Valle · Guía de despacho 77 · 1 línea · $11.000")))
        << row.toStdString();
    // visualRect() is given in the coordinates of the viewport, so the click has to go to the
    // viewport and not to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(
        eventually([&] { return shell.current()->objectName() == "minimarketReceptionDetailScreen"; }));
    auto* lines = shell.find<QTableView>("receptionLines");
    ASSERT_EQ(lines->model()->rowCount(), 1);
    EXPECT_EQ(lines->model()->index(0, 0).data().toString(), QStringLiteral("Queso"));
    // Three decimals after a comma, so this is two kilos and not two thousand.
    EXPECT_EQ(lines->model()->index(0, 1).data().toString(), QStringLiteral("2,000 kg"));
    EXPECT_EQ(lines->model()->index(0, 2).data().toString(), QStringLiteral("$5.500"));
    EXPECT_EQ(shell.find<QLabel>("receptionTotalLabel")->text(), QStringLiteral("Total neto: $11.000"));
}

TEST_F(ReceptionScreenTest, TheInventoryShowsMarginsAndTheStockValuedAtCostAndAtPrice) {
    openScreen<MinimarketProductListScreen>(shell);
    auto* list = shell.find<QListView>("productList");
    ASSERT_TRUE(eventually([&] { return list->model()->rowCount() == 3; }));
    const std::vector<ProductRow> rows = shownRows(list);
    // Arroz at 1 190 (1 000 net) costing 600: 40 %.
    EXPECT_TRUE(rows[0].subtitle.endsWith(QStringLiteral(" · Margen: 40,0 %")))
        << rows[0].subtitle.toStdString();
    // Rows come in order of name, so the third is Queso, which has no cost to work out a margin
    // from.
    EXPECT_FALSE(rows[2].subtitle.contains(QStringLiteral("Margen"))) << rows[2].subtitle.toStdString();
    // 10 Arroz at 600 and 1 190; 1 kg of Queso at 8 990 and no cost.
    EXPECT_EQ(shell.find<QLabel>("stockValuationLabel")->text(),
              QStringLiteral(
                  "Stock valorizado: $6.000 a costo · $20.890 a precio de venta (1 producto sin costo)"));

    // From the inventory's title bar.
    QTest::mouseClick(shell.find<QToolButton>("receiveGoodsButton"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shell.current()->objectName() == "minimarketReceptionScreen"; }));
}

} // namespace
