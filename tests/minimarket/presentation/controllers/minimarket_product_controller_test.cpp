/*
 * Drives the product controller over a temporary store and checks what a view would see: three
 * lists, a loading flag, an error message and the changed signal. The fixture seeds the store
 * directly, so the controller knows nothing of the rows until a test calls load. Successful
 * operations reload the lists before their task completes and notify twice; refused ones notify
 * once, set the error and leave the lists alone. Tasks are run to their end with QCoro::waitFor,
 * so the expectations after it see the final state.
 */
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, so comparing the result also checks the sorting.
std::vector<QString> namesOf(const ProductList& products) {
    std::vector<QString> names;
    for (const Product& product : products) {
        names.push_back(product.name());
    }
    return names;
}

// The three lists as names, to tell whether an operation left them alone.
struct Lists {
    std::vector<QString> products;
    std::vector<QString> candidates;
    std::vector<QString> categories;
    // Compares all three lists element by element, order included.
    bool operator==(const Lists&) const = default;
};

Lists listsOf(const MinimarketProductController& controller) {
    Lists lists{namesOf(controller.products()), namesOf(controller.replenishmentCandidates()), {}};
    for (const Category& category : controller.categories()) {
        lists.categories.push_back(category.name());
    }
    return lists;
}

// The initial stock of 2 lies under the threshold of 5, so a product created from this input also
// belongs among those to replenish.
CreateProductInput productInput(const QString& name, std::optional<QString> code) {
    return {.name = name,
            .code = std::move(code),
            .productType = ProductType::standard,
            .salePricePesos = 990,
            .stockTracking = true,
            .initialStock = 2,
            .stockThreshold = 5,
            .categoryIds = {}};
}

class MinimarketProductControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        seedCategory(db, "bebidas");
        seedCategory(db, "Lácteos");
        // Banana (3 of 5) and arroz (0 of 5) are to be replenished, while Aceite (20 of 5) is not.
        // Carbón is given no threshold here, yet its negative stock puts it on that list.
        // Archivado would qualify by stock but must appear in no list.
        seedProduct(db, ProductSeed("Banana").stock(3).threshold(5).code("ABC"));
        seedProduct(db, ProductSeed("arroz").stock(0).threshold(5));
        seedProduct(db, ProductSeed("Aceite").stock(20).threshold(5));
        seedProduct(db, ProductSeed("Bolsa")); // untracked
        seedProduct(db, ProductSeed("Carbón").stock(-2));
        seedProduct(db, ProductSeed("Archivado").stock(0).threshold(5).archived());
    }

    // Searches the controller's loaded list, so load must have run. It returns a copy, which
    // outlives the next reload; a missing name throws and ends the test.
    Product productNamed(const QString& name) {
        for (const Product& product : controller.products()) {
            if (product.name() == name) {
                return product;
            }
        }
        throw std::runtime_error("no product " + name.toStdString());
    }

    // The order of these members matters: the controller is built on the store and the spy on the
    // controller, and they are destroyed in reverse.
    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    MinimarketProductController controller{db};
    QSignalSpy notified{&controller, &MinimarketProductController::changed};
};

// The store already holds rows at this point; constructing the controller does not read them.
TEST_F(MinimarketProductControllerTest, StartsEmpty) {
    EXPECT_TRUE(controller.products().empty());
    EXPECT_TRUE(controller.replenishmentCandidates().empty());
    EXPECT_TRUE(controller.categories().empty());
    EXPECT_FALSE(controller.isLoading());
    EXPECT_FALSE(controller.errorMessage().has_value());
}

TEST_F(MinimarketProductControllerTest, LoadFillsTheThreeListsAndNotifiesTwice) {
    std::vector<bool> loadingWhenNotified;
    // Records the flag at the moment of each signal, since after waitFor only the last value could
    // be seen.
    QObject::connect(&controller, &MinimarketProductController::changed, &controller,
                     [&] { loadingWhenNotified.push_back(controller.isLoading()); });

    QCoro::waitFor(controller.load());

    EXPECT_EQ(loadingWhenNotified, (std::vector<bool>{true, false}));
    // Products are listed without regard to case, arroz between Aceite and Banana, whereas
    // categories go by character code, the capital L before the small b.
    EXPECT_EQ(listsOf(controller), (Lists{{"Aceite", "arroz", "Banana", "Bolsa", "Carbón"},
                                          {"Carbón", "arroz", "Banana"},
                                          {"Lácteos", "bebidas"}}));
    EXPECT_FALSE(controller.errorMessage().has_value());
}

TEST_F(MinimarketProductControllerTest, ASuccessfulCreateReloadsBeforeItCompletes) {
    QCoro::waitFor(controller.load());
    notified.clear();

    EXPECT_TRUE(QCoro::waitFor(controller.create(productInput("Atún", "ATN"))));

    // Both notifications belong to the reload; the create adds none of its own.
    EXPECT_EQ(notified.count(), 2);
    EXPECT_EQ(namesOf(controller.products()),
              (std::vector<QString>{"Aceite", "arroz", "Atún", "Banana", "Bolsa", "Carbón"}));
    EXPECT_EQ(namesOf(controller.replenishmentCandidates()),
              (std::vector<QString>{"Carbón", "arroz", "Atún", "Banana"}));
}

TEST_F(MinimarketProductControllerTest, AFailedCreateLeavesTheListsAndTheNextOneClearsTheError) {
    QCoro::waitFor(controller.load());
    const Lists before = listsOf(controller);
    notified.clear();

    // The code is trimmed before it is compared, so "  ABC " collides with Banana's ABC.
    EXPECT_FALSE(QCoro::waitFor(controller.create(productInput("Otra banana", "  ABC "))));

    // One notification for the error; a refused create does not reload.
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(controller.errorMessage(), QString("Product code already exists: ABC"));
    EXPECT_EQ(listsOf(controller), before);

    // A name of blanks counts as missing, and its message replaces the previous one.
    EXPECT_FALSE(QCoro::waitFor(controller.create(productInput("   ", "XYZ"))));
    EXPECT_EQ(controller.errorMessage(), QString("Invalid argument(s): Product name is required"));
    EXPECT_EQ(listsOf(controller), before);

    std::vector<std::optional<QString>> errorWhenNotified;
    QObject::connect(&controller, &MinimarketProductController::changed, &controller,
                     [&] { errorWhenNotified.push_back(controller.errorMessage()); });
    // Codes differ by case, so "abc" is accepted beside "ABC". The old error must be gone by the
    // first notification already, not just at the end.
    EXPECT_TRUE(QCoro::waitFor(controller.create(productInput("Otra banana", "abc"))));
    EXPECT_EQ(errorWhenNotified, (std::vector<std::optional<QString>>{std::nullopt, std::nullopt}));
}

TEST_F(MinimarketProductControllerTest, AdjustingStockReloadsOrReportsWhyNot) {
    QCoro::waitFor(controller.load());
    const Lists before = listsOf(controller);
    const Product oil = productNamed("Aceite");
    struct Case {
        std::int64_t delta;
        StockMovementReason reason;
        QString error;
    };
    // Aceite has 20, so -21 would leave -1. The last case has a harmless delta and is refused for
    // its reason alone.
    const Case refusals[] = {
        {-21, StockMovementReason::spoilage, "AdjustmentWouldMakeStockNegativeException"},
        {0, StockMovementReason::correction, "Adjustment delta cannot be zero"},
        {5, StockMovementReason::sale, "Manual adjustments cannot use sale or cancellation reasons"},
    };
    // The error is not reset between cases, so each refusal has to replace the message of the one
    // before.
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.error.toStdString());
        notified.clear();
        EXPECT_FALSE(QCoro::waitFor(controller.adjustStock(
            {.product = oil, .delta = c.delta, .reason = c.reason, .note = "Conteo"})));
        EXPECT_EQ(notified.count(), 1);
        EXPECT_EQ(controller.errorMessage(), c.error);
        EXPECT_EQ(listsOf(controller), before);
    }
    // Bolsa was seeded without stock tracking, so there is no stock to adjust.
    EXPECT_FALSE(QCoro::waitFor(controller.adjustStock({.product = productNamed("Bolsa"),
                                                        .delta = 5,
                                                        .reason = StockMovementReason::replenishment,
                                                        .note = ""})));
    EXPECT_EQ(controller.errorMessage(), QString("Product does not track stock"));

    notified.clear();
    // Down to the threshold: the oil joins the products to replenish.
    EXPECT_TRUE(QCoro::waitFor(controller.adjustStock(
        {.product = oil, .delta = -15, .reason = StockMovementReason::spoilage, .note = ""})));

    EXPECT_EQ(notified.count(), 2);
    EXPECT_FALSE(controller.errorMessage().has_value());
    // 20 - 15 = 5, exactly the threshold, which already counts as low.
    EXPECT_EQ(productNamed("Aceite").stockOnHand(), 5);
    // Aceite with 5 stands before Banana with 3, so the amount in stock alone does not decide the
    // order.
    EXPECT_EQ(namesOf(controller.replenishmentCandidates()),
              (std::vector<QString>{"Carbón", "arroz", "Aceite", "Banana"}));
}

TEST_F(MinimarketProductControllerTest, AFailedLoadKeepsTheListsItDidNotReplace) {
    QCoro::waitFor(controller.load());
    const Lists before = listsOf(controller);
    // A stored product without a name cannot be read back, so the product list is the first read to fail.
    execSql(db,
            "INSERT INTO products (id, name, product_type, stock_unit, sale_price_pesos, stock_tracking, "
            "created_at, updated_at) VALUES (?, '   ', 'standard', 'unit', 0, 0, "
            "'2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')",
            {QStringLiteral("broken")});

    // A failed load does not throw out of the task; it ends normally and leaves its reason in the
    // error message.
    QCoro::waitFor(controller.load());

    EXPECT_EQ(controller.errorMessage(), QString("Invalid argument(s): Product name is required"));
    EXPECT_EQ(listsOf(controller), before);
    EXPECT_FALSE(controller.isLoading());

    // A create that is stored still reports success when the reload after it fails.
    EXPECT_TRUE(QCoro::waitFor(controller.create(productInput("Atún", "ATN"))));
    // A true result and an error message can stand side by side: the result speaks for the create,
    // the message for the reload.
    EXPECT_EQ(controller.errorMessage(), QString("Invalid argument(s): Product name is required"));
    // The store is asked directly, since the controller's list could not be refreshed.
    EXPECT_TRUE(db.products()->findActiveByCode(ProductCode("ATN")).has_value());
}

} // namespace
