/*
 * Drives the sales controller over a temporary store: filling the cart, following the catalogue,
 * charging, cancelling, and reading the sales back. The cart lives in the controller, and only
 * finalize turns it into a stored sale, after which the cart is emptied and the sales are
 * reloaded. Refused operations must leave the cart lines as the same objects with the same
 * quantities, which the tests check by comparing snapshots. Counting the changed signal shows how
 * often a view would refresh. The fixture completes a first load before each test; one test does
 * without the fixture to sell while that load is still running.
 */
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"
#include "support/test_values.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// The cart as seen from outside: which line objects, with what in them.
struct CartSnapshot {
    // Lines are told apart by address, so a line replaced by an equal copy counts as a change. The
    // pointers do not own the lines and serve only for comparison.
    std::vector<std::pair<const CartProductLine*, std::int64_t>> productLines;
    std::vector<const CartCustomLine*> customLines;
    bool operator==(const CartSnapshot&) const = default;
};

// Take it before and after an operation: equal snapshots mean the same lines in the same order
// with the same quantities.
CartSnapshot snapshot(const MinimarketSalesController& controller) {
    CartSnapshot cart;
    for (const auto& line : controller.productLines()) {
        cart.productLines.emplace_back(line.get(), line->quantity());
    }
    for (const auto& line : controller.customLines()) {
        cart.customLines.push_back(line.get());
    }
    return cart;
}

// Keeps the id and all other fields, so the cart recognises the result as the same product at a
// new price.
Product withPrice(const Product& product, std::int64_t pricePesos) {
    ProductFields fields = product.fields();
    fields.salePrice = Money{pricePesos};
    return Product(fields);
}

class MinimarketSalesControllerTest : public ::testing::Test {
protected:
    // The sales are loaded first, as the program does when it makes the model.
    void SetUp() override {
        QCoro::waitFor(controller.loadSales());
        // Drops the signals of this first load, so each test counts from zero.
        notified.clear();
    }

    // The store comes first because the controller works on it and the spy listens to the
    // controller; destruction runs the other way round.
    TempStore store;
    SqliteMinimarketDatabase& db = *store;
    MinimarketSalesController controller{db};
    QSignalSpy notified{&controller, &MinimarketSalesController::changed};

    // A listed sale with its lines, as its detail shows it.
    Sale detailOf(const SaleSummary& summary) {
        MinimarketSalesController::SaleDetail detail = controller.saleDetail(summary);
        // An ASSERT cannot be used in a function that returns a value. The failure text is
        // recorded here, and value() then throws if there is no sale, which ends the test.
        EXPECT_TRUE(detail.sale.has_value()) << errorText(detail.failure).toStdString();
        return detail.sale.value();
    }
};

// The load in SetUp has already run on an empty store, so this also shows that it ended without an
// error and reset the loading flag.
TEST_F(MinimarketSalesControllerTest, StartsEmpty) {
    EXPECT_TRUE(controller.productLines().empty());
    EXPECT_TRUE(controller.customLines().empty());
    EXPECT_TRUE(controller.sales().empty());
    EXPECT_FALSE(controller.hasLines());
    EXPECT_EQ(controller.grossTotalPesos(), 0);
    EXPECT_FALSE(controller.isLoading());
    EXPECT_FALSE(controller.errorMessage().has_value());
}

TEST_F(MinimarketSalesControllerTest, RepeatedStandardProductsMergeAndEveryWeighingIsALine) {
    const Product water = seedProduct(db, ProductSeed("Agua").price(700));
    const Product cheese = seedProduct(db, ProductSeed("Queso").type(ProductType::weighed).price(8000));

    controller.addProduct(water, 1);
    controller.addProduct(cheese, 500);
    controller.addProduct(water, 1);
    controller.addProduct(cheese, 300);
    controller.addProduct(water, 1);

    // Each add notifies once, whether it makes a new line or joins an existing one.
    EXPECT_EQ(notified.count(), 5);
    // The three waters share one line, 1 + 1 + 1 = 3, which keeps its first place; the two
    // weighings of cheese stay apart as 500 and 300.
    ASSERT_EQ(controller.productLines().size(), 3U);
    EXPECT_EQ(controller.productLines()[0]->product().id(), water.id());
    EXPECT_EQ(controller.productLines()[0]->quantity(), 3);
    EXPECT_EQ(controller.productLines()[1]->quantity(), 500);
    EXPECT_EQ(controller.productLines()[2]->quantity(), 300);

    // Identity, not contents: the 300 g line goes, the 500 g line of the same product stays.
    const std::shared_ptr<CartProductLine> secondWeighing = controller.productLines()[2];
    // The line is passed by reference, so the shared pointer above keeps it alive while the cart
    // lets go of it.
    controller.removeProductLine(*secondWeighing);
    ASSERT_EQ(controller.productLines().size(), 2U);
    EXPECT_EQ(controller.productLines()[1]->quantity(), 500);
    EXPECT_EQ(notified.count(), 6);
}

TEST_F(MinimarketSalesControllerTest, GrossTotalAddsProductAndCustomLines) {
    const Product coffee = seedProduct(db, ProductSeed("Café").type(ProductType::weighed).price(3990));

    controller.addProduct(coffee, 1250);
    controller.addCustomLine("Recarga", 1000);
    controller.addCustomLine("Recarga", 500);

    EXPECT_TRUE(controller.hasLines());
    // The price is per kilogram and the quantity in grams: 3990 * 1250 / 1000 = 4987.5, rounded up
    // to 4988.
    EXPECT_EQ(controller.productLines()[0]->subtotalPesos(), 4988);
    // 4988 + 1000 + 500 = 6488.
    EXPECT_EQ(controller.grossTotalPesos(), 6488);
    const std::shared_ptr<CartCustomLine> second = controller.customLines()[1];
    // Both custom lines have the same label; the line object decides which one goes, leaving the
    // 1000.
    controller.removeCustomLine(*second);
    ASSERT_EQ(controller.customLines().size(), 1U);
    EXPECT_EQ(controller.customLines()[0]->amountPesos(), 1000);
    EXPECT_EQ(controller.grossTotalPesos(), 5988);

    controller.clearCart();
    EXPECT_FALSE(controller.hasLines());
    EXPECT_EQ(controller.grossTotalPesos(), 0);
    // Three adds, one removal and one clearing.
    EXPECT_EQ(notified.count(), 5);
}

TEST_F(MinimarketSalesControllerTest, ALineTheCartCouldNotPriceIsRefusedAndTheCartStaysAsItWas) {
    const std::int64_t max64 = std::numeric_limits<std::int64_t>::max();
    // Two units cost 6e18, which still fits in 64 bits (about 9.22e18); four would cost 12e18,
    // which does not.
    const Product dear = seedProduct(db, ProductSeed("Caro").price(3'000'000'000'000'000'000));
    const Product cheese = seedProduct(db, ProductSeed("Queso").type(ProductType::weighed).price(8000));
    const Product bread = seedProduct(db, ProductSeed("Pan").price(1000));
    // The first function prepares the cart; the second makes the attempt that must be refused and
    // returns what the controller answered.
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<bool()> refused;
        const char* message;
    };
    // The two free amounts add up to 1e19, beyond the limit. The largest 64-bit value ends in 7,
    // so it fits by itself but not once rounded up to the next ten for cash. The merged line would
    // go from 2 to 4 units, and the last case raises 1 unit to 4: both reach 12e18.
    const Case cases[] = {
        {"two free amounts beyond 64 bits",
         [&] { controller.addCustomLine("Uno", 5'000'000'000'000'000'000); },
         [&] { return controller.addCustomLine("Dos", 5'000'000'000'000'000'000); },
         "Amount is out of range"},
        {"a total whose cash rounding goes beyond 64 bits", [] {},
         [&] { return controller.addCustomLine("Todo", max64); }, "Amount is out of range"},
        {"a merged line whose subtotal goes beyond 64 bits", [&] { controller.addProduct(dear, 2); },
         [&] { return controller.addProduct(dear, 2); }, "Amount is out of range"},
        {"a weighing of no gram", [&] { controller.addProduct(cheese, 500); },
         [&] { return controller.addProduct(cheese, 0); }, "Quantity must be positive"},
        {"no unit of a product already in the cart", [&] { controller.addProduct(bread, 2); },
         [&] { return controller.addProduct(bread, 0); }, "Quantity must be positive"},
        {"fewer than no units of a new product", [] {}, [&] { return controller.addProduct(bread, -3); },
         "Quantity must be positive"},
        {"a line's quantity beyond 64 bits", [&] { controller.addProduct(dear, 1); },
         [&] { return controller.setProductLineQuantity(*controller.productLines()[0], 4); },
         "Amount is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.clearCart();
        c.before();
        // Taken after the preparation, so it holds the cart the refusal must leave untouched.
        const CartSnapshot cart = snapshot(controller);
        const std::int64_t total = controller.grossTotalPesos();
        notified.clear();
        // Starts as true so that a call that throws also fails the next expectation.
        bool taken = true;
        EXPECT_NO_THROW(taken = c.refused());
        EXPECT_FALSE(taken);
        EXPECT_TRUE(snapshot(controller) == cart);
        EXPECT_EQ(controller.grossTotalPesos(), total);
        EXPECT_EQ(controller.errorMessage(),
                  QStringLiteral("Invalid argument(s): ") + QString::fromLatin1(c.message));
        // A refusal notifies too, so that a view can show the message.
        EXPECT_EQ(notified.count(), 1);
    }
    // The next line taken forgets the refusal.
    EXPECT_TRUE(controller.addProduct(bread, 1));
    EXPECT_FALSE(controller.errorMessage().has_value());
}

// Whether the task ended with a runtime error (QCoro::waitFor would wait for ever on a failed task).
template <typename T> QCoro::Task<bool> failsWithRuntimeError(QCoro::Task<T> task) {
    try {
        // Awaiting rethrows the task's exception here, where it becomes a plain result that
        // waitFor can deliver. Exceptions other than runtime errors pass through.
        co_await task;
    } catch (const std::runtime_error&) {
        co_return true;
    }
    co_return false;
}

TEST_F(MinimarketSalesControllerTest, AFailingListenerLeavesNoOperationMarkedUnderWay) {
    controller.addCustomLine("Recarga", 1000);
    bool failNext = true;
    QObject::connect(&controller, &MinimarketSalesController::changed, &controller, [&] {
        // Each arming of the flag fails one notification; later ones go through until the test
        // sets it again.
        if (std::exchange(failNext, false)) {
            throw std::runtime_error("listener failed");
        }
    });

    // The listener throws at the load's first notification, while the loading flag is set; the
    // flag must still come down.
    EXPECT_TRUE(QCoro::waitFor(failsWithRuntimeError(controller.loadSales())));
    EXPECT_FALSE(controller.isLoading());

    // The sale is stored; the listener fails as the cart is emptied, and the next finalize is not
    // taken for one still under way.
    failNext = true;
    EXPECT_TRUE(QCoro::waitFor(failsWithRuntimeError(controller.finalize(PaymentMethod::card))));
    // The row is there although the task failed: the sale had been stored before the cart's
    // emptying was announced.
    EXPECT_EQ(rowCount(db, "sales"), 1);
    controller.addCustomLine("Recarga", 500);
    // Would return false if the failed run had left the controller marked as busy.
    EXPECT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::card)));
    EXPECT_EQ(rowCount(db, "sales"), 2);
}

TEST_F(MinimarketSalesControllerTest, TheCartFollowsTheCatalogueAndTellsWhatChanged) {
    const Product rice = seedProduct(db, ProductSeed("Arroz Tucapel 1 kg").price(1390));
    const Product bread = seedProduct(db, ProductSeed("Pan").price(1000));
    const Product oil = seedProduct(db, ProductSeed("Aceite").price(2990));
    controller.addProduct(rice, 2);
    controller.addProduct(bread, 1);
    controller.addProduct(oil, 1);
    // Holds line addresses and quantities but no prices or names, so it must stay equal while the
    // products inside the lines change.
    const CartSnapshot cart = snapshot(controller);
    notified.clear();

    ProductFields renamed = bread.fields();
    renamed.name = "Pan amasado";
    // The oil was archived: the active list no longer holds it.
    controller.followCatalogue(ProductList({withPrice(rice, 1490), Product(renamed)}));

    EXPECT_TRUE(snapshot(controller) == cart); // the very same lines, with their quantities
    // One notification covers all three changed lines.
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(controller.productLines()[0]->product().salePrice().pesos, 1490);
    EXPECT_EQ(controller.productLines()[1]->product().name(), "Pan amasado");
    EXPECT_TRUE(controller.productLines()[2]->isArchived());
    // The archived line stays in the cart and is handed out as the same object.
    EXPECT_EQ(controller.archivedLines(), std::vector({controller.productLines()[2]}));
    // The new price applies to both units of rice, and the archived oil still counts: 2980 + 1000
    // + 2990 = 6970.
    EXPECT_EQ(controller.grossTotalPesos(), 2 * 1490 + 1000 + 2990);
    // Taking the changes also empties them, so a second call returns none. They come in the order
    // of the cart lines, each with the product before and after.
    const std::vector<CartLineChange> changes = controller.takeCartChanges();
    ASSERT_EQ(changes.size(), 3U);
    EXPECT_EQ(changes[0].before.salePrice().pesos, 1390);
    EXPECT_EQ(changes[0].after.salePrice().pesos, 1490);
    EXPECT_EQ(changes[1].after.name(), "Pan amasado");
    EXPECT_TRUE(changes[2].archived);
    EXPECT_TRUE(controller.takeCartChanges().empty());

    // The same catalogue again changes nothing and tells nothing; a product back on sale is unmarked.
    notified.clear();
    controller.followCatalogue(ProductList({withPrice(rice, 1490), Product(renamed)}));
    EXPECT_EQ(notified.count(), 0);
    // The oil returns at its old price, so only its mark goes and no change is told.
    controller.followCatalogue(ProductList({withPrice(rice, 1490), Product(renamed), oil}));
    EXPECT_FALSE(controller.productLines()[2]->isArchived());
    EXPECT_TRUE(controller.takeCartChanges().empty());

    // A cart emptied before the counter told a change has nothing left to tell.
    controller.followCatalogue(ProductList({withPrice(rice, 1590), Product(renamed), oil}));
    controller.clearCart();
    EXPECT_TRUE(controller.takeCartChanges().empty());
}

TEST_F(MinimarketSalesControllerTest, ASaleIsStoredOnlyAtTheTotalThatWasShown) {
    const Product bread = seedProduct(db, ProductSeed("Pan").price(1000));
    controller.addProduct(bread, 2);
    EXPECT_EQ(controller.chargeTotalPesos(PaymentMethod::card), 2000);

    // The button showed another amount than the cart's.
    EXPECT_FALSE(QCoro::waitFor(controller.finalize(PaymentMethod::card, std::nullopt, 1990)));
    EXPECT_EQ(controller.errorMessage(), "ChargedTotalChangedException");
    EXPECT_EQ(rowCount(db, "sales"), 0);

    // The store's price moved without the catalogue telling the cart: refused, and the cart follows it.
    execSql(db, "UPDATE products SET sale_price_pesos = 1500 WHERE id = ?", {bread.id().value()});
    notified.clear();
    // 2000 agrees with the cart but not with the store, where two now cost 3000. The price is
    // therefore compared with the stored one at the time of sale.
    EXPECT_FALSE(QCoro::waitFor(controller.finalize(PaymentMethod::card, std::nullopt, 2000)));
    EXPECT_EQ(controller.errorMessage(), "ChargedTotalChangedException");
    EXPECT_EQ(rowCount(db, "sales"), 0);
    // Only a lower bound, so the test does not depend on whether the error and the new price are
    // announced together.
    EXPECT_GE(notified.count(), 1);
    // The refused attempt brought the cart up to date: 2 * 1500 = 3000.
    EXPECT_EQ(controller.chargeTotalPesos(PaymentMethod::card), 3000);
    ASSERT_EQ(controller.takeCartChanges().size(), 1U);

    // Charged at the new total, it is stored at that total.
    EXPECT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::card, std::nullopt, 3000)));
    EXPECT_EQ(controller.sales().front().grossTotalPesos, 3000);
}

TEST_F(MinimarketSalesControllerTest, ACashSaleIsComparedAtItsRoundedTotal) {
    const Product bread = seedProduct(db, ProductSeed("Pan").price(1236));
    controller.addProduct(bread, 2);
    // 2 * 1236 = 2472, which rounds to 2470 in cash.
    EXPECT_EQ(controller.chargeTotalPesos(PaymentMethod::cash), 2470);
    // For cash the expected total is the rounded one, so the exact sum of the lines is refused.
    EXPECT_FALSE(QCoro::waitFor(controller.finalize(PaymentMethod::cash, std::nullopt, 2472)));
    EXPECT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::cash, 5000, 2470)));
    // The list keeps the total before rounding, even though 2470 was charged.
    EXPECT_EQ(controller.sales().front().grossTotalPesos, 2472);
}

TEST_F(MinimarketSalesControllerTest, ASuccessfulFinalizeEmptiesTheCartAndListsTheSaleFirst) {
    const Product milk = seedProduct(db, ProductSeed("Leche").price(1190).stock(10));
    controller.addCustomLine("Bolsa", 46);
    // Stores an earlier sale, so the test can tell that the newer one is listed first.
    ASSERT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::transfer)));
    // An empty cart leaves an error behind, which the next finalize must clear.
    ASSERT_FALSE(QCoro::waitFor(controller.finalize(PaymentMethod::card)));
    ASSERT_TRUE(controller.errorMessage().has_value());
    controller.addProduct(milk, 3);
    notified.clear();

    EXPECT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::cash, 5000)));

    // Emptying the cart, then the reload's two notifications.
    EXPECT_EQ(notified.count(), 3);
    EXPECT_FALSE(controller.hasLines());
    EXPECT_FALSE(controller.errorMessage().has_value());
    EXPECT_FALSE(controller.isLoading());
    ASSERT_EQ(controller.sales().size(), 2U);
    const Sale newest = detailOf(controller.sales().front());
    // 3 * 1190 = 3570 already ends in zero, so the cash total is the same.
    EXPECT_EQ(newest.grossTotalPesos(), 3570);
    EXPECT_EQ(newest.cashTotalPesos(), 3570);
    EXPECT_EQ(newest.cashReceivedPesos(), 5000);
    // Three of the ten were sold.
    EXPECT_EQ(storedStock(db, milk.id()), 7);
}

TEST_F(MinimarketSalesControllerTest, AFailedFinalizeLeavesTheCartAsItWas) {
    const Product milk = seedProduct(db, ProductSeed("Leche").stock(2));
    struct Case {
        int milkQuantity; // 0: no product line
        bool customLine;
        PaymentMethod method;
        std::optional<std::int64_t> received;
        QString error;
    };
    // Three units are asked of a stock of 2; the cart is empty; cash received is given for a card
    // payment; and 10 pesos do not cover the milk.
    const Case cases[] = {
        {3, true, PaymentMethod::cash, std::nullopt, "InsufficientStockException"},
        {0, false, PaymentMethod::cash, std::nullopt, "EmptySaleException"},
        {1, true, PaymentMethod::card, 10000, "InvalidPaymentException"},
        {1, false, PaymentMethod::cash, 10, "InsufficientCashReceivedException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        controller.clearCart();
        if (c.milkQuantity > 0) {
            // The cart accepts more than the stock holds; the shortage is found only when the sale
            // is finalized.
            controller.addProduct(milk, c.milkQuantity);
        }
        if (c.customLine) {
            controller.addCustomLine("Bolsa", 50);
        }
        const CartSnapshot before = snapshot(controller);
        notified.clear();

        EXPECT_FALSE(QCoro::waitFor(controller.finalize(c.method, c.received)));

        EXPECT_EQ(controller.errorMessage(), c.error);
        // The error alone is announced: there is no emptying of the cart and no reload.
        EXPECT_EQ(notified.count(), 1);
        EXPECT_TRUE(snapshot(controller) == before);
        EXPECT_TRUE(controller.sales().empty());
    }
    // Checked after all the cases, so any one that wrote something would show here.
    EXPECT_EQ(rowCount(db, "sales"), 0);
    EXPECT_EQ(storedStock(db, milk.id()), 2);
}

TEST_F(MinimarketSalesControllerTest, ASecondFinalizeWhileTheFirstIsUnderWayIsRefused) {
    const Product milk = seedProduct(db, ProductSeed("Leche").stock(10));
    controller.addProduct(milk, 2);
    // A listener reacting to the first notification of the sale (the cart being emptied) asks again,
    // as a second "Cobrar" would.
    bool asked = false;
    std::optional<bool> nestedResult;
    std::optional<QString> errorAfterNested;
    int notificationsDuringNested = -1;
    QObject::connect(&controller, &MinimarketSalesController::changed, &controller, [&] {
        // The add below notifies as well and comes back into this listener. The flag is set before
        // that add, otherwise the calls would nest without end.
        if (asked) {
            return;
        }
        asked = true;
        // The spy was connected before this listener, so it has already counted the signal being
        // handled.
        const int before = notified.count();
        controller.addProduct(milk, 1);
        const CartSnapshot cart = snapshot(controller);
        const int afterAdd = notified.count();
        // Runs inside the first finalize, which is still waiting for its notification to return.
        nestedResult = QCoro::waitFor(controller.finalize(PaymentMethod::card));
        // Counted from after the add, so it covers the refused finalize alone.
        notificationsDuringNested = notified.count() - afterAdd;
        errorAfterNested = controller.errorMessage();
        EXPECT_TRUE(snapshot(controller) == cart);
        EXPECT_EQ(afterAdd, before + 1);
    });

    EXPECT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::card)));

    ASSERT_TRUE(nestedResult.has_value());
    EXPECT_FALSE(*nestedResult);
    // The second request is turned away silently, with neither a signal nor an error, so it does
    // not disturb the sale in progress.
    EXPECT_EQ(notificationsDuringNested, 0);
    EXPECT_FALSE(errorAfterNested.has_value());
    EXPECT_EQ(rowCount(db, "sales"), 1);
    // 10 - 2 = 8: only the first sale took stock.
    EXPECT_EQ(storedStock(db, milk.id()), 8);
    // The line added meanwhile waits in the cart, and a later finalize sells it.
    ASSERT_EQ(controller.productLines().size(), 1U);
    EXPECT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::card)));
    // The single unit added by the listener is sold now, 8 - 1 = 7.
    EXPECT_EQ(storedStock(db, milk.id()), 7);
    EXPECT_EQ(controller.sales().size(), 2U);
}

TEST_F(MinimarketSalesControllerTest, LoadNotifiesWhileLoadingAndWhenDone) {
    controller.addCustomLine("Recarga", 1000);
    ASSERT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::card)));
    std::vector<bool> loadingWhenNotified;
    // Connected after the sale is finalized, so only the signals of the load below are recorded.
    QObject::connect(&controller, &MinimarketSalesController::changed, &controller,
                     [&] { loadingWhenNotified.push_back(controller.isLoading()); });

    QCoro::waitFor(controller.loadSales());

    EXPECT_EQ(loadingWhenNotified, (std::vector<bool>{true, false}));
    EXPECT_EQ(controller.sales().size(), 1U);
}

TEST_F(MinimarketSalesControllerTest, AFailedLoadKeepsThePreviousSales) {
    controller.addCustomLine("Recarga", 1000);
    ASSERT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::card)));
    // A stored sale without lines cannot be read back.
    execSql(
        db,
        "INSERT INTO sales (id, occurred_at, payment_method, gross_total_pesos, cash_rounding_delta_pesos, "
        "sale_number) VALUES (?, '2030-01-01T00:00:00.000Z', 'card', 0, 0, 99)",
        {QStringLiteral("broken")});
    notified.clear();

    // Both signals are sent even when the read fails, one at the start and one at the end, so a
    // view does not stay in its loading state.
    QCoro::waitFor(controller.loadSales());

    EXPECT_EQ(controller.errorMessage(), QString("Invalid argument(s): Sale requires at least one line"));
    // The sale listed by the earlier finalize is kept; the unreadable row neither joins nor
    // replaces it.
    EXPECT_EQ(controller.sales().size(), 1U);
    EXPECT_FALSE(controller.isLoading());
    EXPECT_EQ(notified.count(), 2);
}

TEST_F(MinimarketSalesControllerTest, CancelReloadsTheSalesOrReportsWhyNot) {
    const Product milk = seedProduct(db, ProductSeed("Leche").stock(10));
    controller.addProduct(milk, 4);
    ASSERT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::card)));
    // Copied out of the list because every reload replaces the entries.
    const SaleId saleId = detailOf(controller.sales().front()).id();
    notified.clear();

    EXPECT_TRUE(QCoro::waitFor(controller.cancelSale(saleId, CancellationStockMode::restored)));
    // Two signals from the reload, none from the cancellation itself.
    EXPECT_EQ(notified.count(), 2);
    EXPECT_TRUE(controller.sales().front().cancelled);
    EXPECT_EQ(detailOf(controller.sales().front()).cancellationStockMode(), CancellationStockMode::restored);
    // The sale had left 6, and cancelling with restored stock gives back the 4.
    EXPECT_EQ(storedStock(db, milk.id()), 10);

    struct Case {
        SaleId saleId;
        QString error;
    };
    // One sale that is cancelled already and one id that no sale has.
    for (const Case& c :
         {Case{saleId, "SaleAlreadyCancelledException"}, Case{SaleId("missing"), "SaleNotFoundException"}}) {
        notified.clear();
        EXPECT_FALSE(QCoro::waitFor(controller.cancelSale(c.saleId, CancellationStockMode::kept)));
        EXPECT_EQ(controller.errorMessage(), c.error);
        EXPECT_EQ(notified.count(), 1);
    }
    // The refused attempt asked for kept; the mode of the first cancellation must survive it.
    EXPECT_EQ(detailOf(controller.sales().front()).cancellationStockMode(), CancellationStockMode::restored);
}

// Does without the fixture, whose SetUp would wait for the first load to finish.
TEST(MinimarketSalesController, TheCounterDoesNotWaitForTheFirstReadOfTheSales) {
    TempStore store;
    const Product milk = seedProduct(*store, ProductSeed("Leche").price(1190).stock(10));
    // The sale is dated an hour back, so the one made below sorts ahead of it.
    store->unitOfWork()->run([&](MinimarketTransaction& tx) {
        tx.sales.insertSale(makeSale({customLine(QStringLiteral("Recarga"), 1000)},
                                     Clock().nowUtc() - std::chrono::hours(1), PaymentMethod::card));
    });
    MinimarketSalesController controller(*store);
    // The task is not awaited: the read runs on by itself and lands once the event loop turns.
    controller.loadSales();
    // Without a read still under way the rest of the test would prove nothing, so it stops here.
    ASSERT_TRUE(controller.isLoading());
    controller.addProduct(milk, 2);

    QCoro::Task<bool> selling = controller.finalize(PaymentMethod::card);

    // Checked before the event loop runs again: the sale was completed within the call and did not
    // queue behind the read.
    ASSERT_TRUE(selling.isReady());
    EXPECT_TRUE(QCoro::waitFor(std::move(selling)));
    EXPECT_FALSE(controller.hasLines());
    // The sale did not end the first read or reset its flag.
    EXPECT_TRUE(controller.isLoading());
    // The sale joins the list when the read lands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.isLoading(); }));
    ASSERT_EQ(controller.sales().size(), 2U);
    // 2 * 1190 = 2380, the new sale in front of the one of 1000.
    EXPECT_EQ(controller.sales().front().grossTotalPesos, 2380);
    EXPECT_EQ(controller.sales().front().lineCount, 1U);
    EXPECT_FALSE(controller.errorMessage().has_value());
}

TEST_F(MinimarketSalesControllerTest, TheDetailOfAListedSaleIsReadWithItsLines) {
    const Product milk = seedProduct(db, ProductSeed("Leche").price(1190).stock(10));
    controller.addProduct(milk, 2);
    controller.addCustomLine("Bolsa", 50);
    ASSERT_TRUE(QCoro::waitFor(controller.finalize(PaymentMethod::cash, 5000)));

    // The list holds summaries only; the lines are read from the store when the detail is asked
    // for.
    const MinimarketSalesController::SaleDetail detail = controller.saleDetail(controller.sales().front());
    ASSERT_TRUE(detail.sale.has_value());
    EXPECT_EQ(detail.sale->lines().size(), 2U);
    // Lines come back in cart order, the product before the custom line.
    EXPECT_EQ(detail.sale->lines()[0].label(), "Leche");
    EXPECT_EQ(detail.sale->lines()[1].subtotalPesos(), 50);
    EXPECT_EQ(detail.sale->cashReceivedPesos(), 5000);

    // A sale that is no longer where the list found it.
    SaleSummary gone = controller.sales().front();
    // Moves the summary to a row number that no sale in this store has.
    gone.saleRow += 1000;
    const MinimarketSalesController::SaleDetail missing = controller.saleDetail(gone);
    EXPECT_FALSE(missing.sale.has_value());
    // The failure is handed back inside the detail instead of being thrown, so a caller has to
    // look at the sale before using it.
    EXPECT_EQ(errorText(missing.failure), "SaleNotFoundException");
}

} // namespace
