// Not a test: takes the screenshots of a delivery received and of a day's profit in docs/screenshots/ from a
// real window. Run through scripts/screenshot with the filter ReceivingScreenshots.*, which starts it
// under Xvfb with the folder in BRENLO_SCREENSHOT_DIR.

#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/presentation/screens/catalogue/minimarket_product_list_screen.h"
#include "minimarket/presentation/screens/catalogue_screen_support.h"
#include "minimarket/presentation/screens/receiving/minimarket_reception_screen.h"
#include "minimarket/presentation/screens/reports/minimarket_daily_reports_screen.h"
#include "minimarket/presentation/screens/sales_screen_support.h"
#include "shell/notices.h"
#include "support/store_test_data.h"

#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Saves what the screen shows within the frame of the window, so the window must be fully visible
// and not covered. The folder comes from the environment, which the test checks before its first
// call.
void saveWindow(ShellFixture& shell, const QString& fileName) {
    // Moved to the corner of the screen so that no widget is drawn as hovered.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    // Gives the window time to finish loading and painting. A picture taken too soon would show a
    // half-drawn screen.
    QTest::qWait(400);
    const QRect frame = shell.window->frameGeometry();
    const QString path =
        QDir(QString::fromLocal8Bit(std::getenv("BRENLO_SCREENSHOT_DIR"))).filePath(fileName);
    ASSERT_TRUE(QGuiApplication::primaryScreen()
                    ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                    .save(path))
        << path.toStdString();
}

// The DISABLED_ prefix makes GoogleTest skip it unless disabled tests are asked for, so a normal
// run writes no pictures.
TEST(ReceivingScreenshots, DISABLED_WriteScreenshots) {
    ASSERT_FALSE(qEnvironmentVariable("BRENLO_SCREENSHOT_DIR").isEmpty());
    ShellFixture shell(ShellFixture::Store::onboarded, QSize(1000, 760));
    SqliteMinimarketDatabase& store = shell.store();
    // Quantity and unit cost are texts because they are entered as a person would type them, with
    // a comma for decimals and kilos for weighed products. The price is a plain number for the
    // seeding.
    struct Delivered {
        const char* name;
        const char* code;
        ProductType type;
        std::int64_t price;
        const char* quantity;
        const char* unitCost;
    };
    const Delivered delivered[] = {
        {"Aceite maravilla 1 L", "7801234000011", ProductType::standard, 2490, "12", "1450"},
        {"Arroz grado 2 1 kg", "7801234000028", ProductType::standard, 1590, "20", "890"},
        {"Azúcar 1 kg", "7801234000035", ProductType::standard, 1290, "15", "720"},
        {"Coca-Cola 1.5 L", "7801610001196", ProductType::standard, 1990, "24", "1080"},
        {"Fideos spaghetti 400 g", "7801234000042", ProductType::standard, 890, "30", "430"},
        {"Huevos color docena", "7801234000059", ProductType::standard, 3990, "10", "2350"},
        {"Jamón de pavo", "2001", ProductType::weighed, 8990, "3,5", "5200"},
        {"Leche entera 1 L", "7802900000017", ProductType::standard, 1090, "36", "640"},
        {"Palta Hass", "4046", ProductType::weighed, 5990, "8", "3100"},
        {"Queso gauda", "2002", ProductType::weighed, 11990, "2,25", "7400"},
    };
    // Copies from before the delivery, so their stock and cost go out of date. The sales below use
    // only their ids and types, which do not change.
    std::vector<Product> products;
    for (const Delivered& item : delivered) {
        const bool weighed = item.type == ProductType::weighed;
        products.push_back(seedProduct(store, ProductSeed(QString::fromUtf8(item.name))
                                                  .code(item.code)
                                                  .type(item.type)
                                                  .price(item.price)
                                                  .stock(weighed ? 500 : 2)));
    }
    seedProduct(store, ProductSeed("Bolsa reutilizable").price(150)); // never given a cost

    auto* reception = new MinimarketReceptionScreen(shell.window->shell());
    shell.navigator().push(reception);
    QTest::qWait(50);
    retype(shell.find<QLineEdit>("supplierField"), QStringLiteral("Distribuidora Los Andes"));
    shell.find<QComboBox>("documentKindChoice")->setCurrentIndex(1);
    retype(shell.find<QLineEdit>("documentNumberField"), QStringLiteral("18452"));
    auto* search = shell.find<QLineEdit>("productSearchField");
    auto* table = shell.find<QTableView>("receptionLines");
    // The codes are all different, so each scan appends a line and the line of item i is row i. A
    // repeated code would add to an earlier row and shift the ones after it.
    for (std::size_t i = 0; i < std::size(delivered); ++i) {
        retype(search, QString::fromLatin1(delivered[i].code));
        QTest::keyClick(search, Qt::Key_Return);
        QAbstractItemModel* lines = table->model();
        // Written through the model with no editor opened, but the text is still the one a person
        // would type: "3,5" stands for 3,5 kg.
        lines->setData(lines->index(int(i), 1), QString::fromLatin1(delivered[i].quantity));
        lines->setData(lines->index(int(i), 2), QString::fromLatin1(delivered[i].unitCost));
    }
    saveWindow(shell, QStringLiteral("reception.png"));
    QTest::mouseClick(shell.find<QPushButton>("saveReceptionButton"), Qt::LeftButton);
    // The sales must come after the delivery is stored, since they draw on its stock and its
    // costs.
    ASSERT_TRUE(eventually([&] { return shell.notices().text() == QStringLiteral("Recepción guardada"); }));

    FinalizeSale finalize(store.unitOfWork(), IdGenerator(), Clock());
    for (int i = 0; i < 14; ++i) {
        // Walks through the ten products, pairing number i with number 3i + 1, both modulo 10.
        // Sale 3 takes products 3 and 0, sale 4 takes 4 and 3. The two are never the same: that
        // would need 2i + 1 to be a multiple of 10, and it is odd.
        const Product& a = products[std::size_t(i) % products.size()];
        const Product& b = products[std::size_t(i * 3 + 1) % products.size()];
        FinalizeSaleInput input{
            .productLines = {{.productId = a.id(), .quantity = a.type() == ProductType::weighed ? 350 : 2},
                             {.productId = b.id(), .quantity = b.type() == ProductType::weighed ? 250 : 1}},
            .customLines = {},
            .paymentMethod = i % 3 == 0 ? PaymentMethod::card : PaymentMethod::cash,
            .cashReceivedPesos = std::nullopt};
        // Sales 1, 5, 9 and 13 also get a free line, which has no product and therefore no cost
        // behind it.
        if (i % 4 == 1) {
            input.customLines.push_back({.label = QStringLiteral("Bolsa"), .amountPesos = 150});
        }
        finalize.call(input);
    }

    openScreen<MinimarketProductListScreen>(shell);
    saveWindow(shell, QStringLiteral("product_list_costs.png"));
    shell.navigator().back();

    openLoaded<MinimarketDailyReportsScreen>(shell);
    // The sales were all made just now, so today's report is the first row.
    clickRow(shell.find<QListView>("reportList"), 0);
    ASSERT_TRUE(showsScreen(shell, "dailyReportDetailScreen"));
    saveWindow(shell, QStringLiteral("daily_report_profit.png"));
}

} // namespace
