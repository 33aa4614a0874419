/*
 * Opens a local inventory file through the service and checks the product lists it publishes to a
 * listener. The work is done on later turns of the event loop, so a test subscribes right after
 * construction and then runs the pending turns before it looks. Reloads read the file again, a
 * hold makes them wait while the file is replaced, and a failure reaches whoever awaits the
 * reload. Ending the service must finish both the stream and the reads still waiting.
 */
#include "services/sqlite_inventory_service.h"
#include "support/event_turns.h"
#include "support/local_inventory_file.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every product list the store published, in order.
struct Published {
    // Declared before the subscription, so it exists before the callback can be registered and is
    // destroyed after the subscription is.
    std::vector<Productos> lists;
    Subscription subscription;

    // The callback captures `this`, so the object must stay where it was built: a copy's callback
    // would still fill the first object's list.
    explicit Published(InventoryService& service)
        : subscription(service.productosStream().listen({.onData = [this](const Productos& list) {
            lists.push_back(list);
        }})) {}
};

// What the task failed with, waiting for it; nothing when it ended normally. (QCoro::waitFor never
// returns from a task that fails.)
QCoro::Task<std::optional<std::string>> failureOf(QCoro::Task<> task) {
    // Turns the exception into a value, so that waitFor gets a task that ends normally. The task
    // is taken by value and thus lives in this coroutine's frame until it has finished.
    try {
        co_await task;
    } catch (const std::exception& failure) {
        co_return failure.what();
    }
    co_return std::nullopt;
}

TEST(SqliteInventoryService, OpensTheFileOnTheNextTurnAndPublishesTheProductsOnce) {
    LocalInventoryFile file;
    file.insert("productos", 1, R"({"name": "Rayuela", "unit_price": 15990})");
    file.insert("productos", 2, R"({"name": "Ficciones"})");
    // The test's own connection is closed first, so the service opens a file that nobody else is
    // using.
    file.closeConnection();

    SqliteInventoryService service(file.folderPath());
    // Subscribing after construction still catches the first list, because the file is opened only
    // on the next turn.
    Published published(service);
    runPendingTurns();
    ASSERT_EQ(published.lists.size(), 1u);
    ASSERT_EQ(published.lists[0].size(), 2u);
    EXPECT_EQ(published.lists[0][0].name, QStringLiteral("Rayuela"));
    EXPECT_EQ(published.lists[0][0].itemId, 1);
    EXPECT_EQ(published.lists[0][1].itemId, 2);
}

TEST(SqliteInventoryService, CreatesAMissingFileAndPublishesAnEmptyList) {
    LocalInventoryFile file;
    SqliteInventoryService service(file.folderPath());
    Published published(service);
    runPendingTurns();
    EXPECT_TRUE(QFile::exists(file.path()));
    // One list with no products is expected, which differs from no list at all.
    EXPECT_EQ(published.lists, std::vector<Productos>{Productos{}});
}

TEST(SqliteInventoryService, TheRowsIdentifierAndTheDecodingRulesApply) {
    LocalInventoryFile file;
    file.insert("productos", 12, R"({"item_id": 7, "unit_price": 1500.9})");
    SqliteInventoryService service(file.folderPath());
    Published published(service);
    runPendingTurns();
    ASSERT_EQ(published.lists.size(), 1u);
    const Producto& product = published.lists[0].at(0);
    // The row's own number, 12, wins over the 7 inside the document.
    EXPECT_EQ(product.itemId, 12);
    // The fraction is cut off and not rounded: 1500.9 becomes 1500, where rounding would give
    // 1501.
    EXPECT_EQ(product.unitPrice, 1500);
    EXPECT_FALSE(product.consignment);
}

TEST(SqliteInventoryService, ReloadPublishesTwoEqualListsOfTheFileAsItNowIs) {
    LocalInventoryFile file;
    file.insert("productos", 1, R"({"name": "Rayuela"})");
    SqliteInventoryService service(file.folderPath());
    Published published(service);
    runPendingTurns();
    file.insert("productos", 2, R"({"name": "Ficciones"})");

    QCoro::waitFor(service.reload());
    runPendingTurns();
    // One list from the start and two from the reload. The row added in between is in both of the
    // later ones.
    ASSERT_EQ(published.lists.size(), 3u);
    EXPECT_EQ(published.lists[1].size(), 2u);
    EXPECT_EQ(published.lists[1], published.lists[2]);
}

TEST(SqliteInventoryService, ADocumentThatDoesNotDecodeReachesTheCallerAndPublishesNothing) {
    LocalInventoryFile file;
    file.insert("productos", 1, R"({"name": "Rayuela"})");
    file.insert("productos", 2, R"({"name": "Ficciones", "quantity": "3"})");
    LogCapture log;
    SqliteInventoryService service(file.folderPath());
    Published published(service);
    runPendingTurns();
    EXPECT_TRUE(published.lists.empty());
    // The start-up read has nobody waiting: its failure is only logged.
    EXPECT_EQ(log.messages(QStringLiteral("SqliteInventoryService")).size(), 1);

    // The quantity is a number in quotes, which is refused and not converted. The good first row
    // is not published alone either.
    EXPECT_EQ(QCoro::waitFor(failureOf(service.reload())), "\"quantity\" is not a number");
    // A data column that is not text fails the same way.
    file.db().exec("UPDATE productos SET data = x'7b7d' WHERE itemId = 2");
    EXPECT_EQ(QCoro::waitFor(failureOf(service.reload())), "The stored document is not text");
    runPendingTurns();
    EXPECT_TRUE(published.lists.empty());
}

TEST(SqliteInventoryService, DuringAHoldReadsWaitAndThenReadTheFileThatTookItsPlace) {
    LocalInventoryFile file;
    file.insert("productos", 1, R"({"name": "Antes"})");
    SqliteInventoryService service(file.folderPath());
    Published published(service);
    runPendingTurns();

    // Returns once the hold has begun; from here on the file may be replaced.
    QCoro::waitFor(service.closeAndHold());
    bool reloaded = false;
    // The service and the flag are parameters and not captures, because the lambda is a temporary
    // that dies at the end of this statement while its coroutine is still suspended. Parameters
    // are kept in the coroutine's frame.
    auto reload = [](SqliteInventoryService& store, bool& done) -> QCoro::Task<> {
        co_await store.reload();
        done = true;
    }(service, reloaded);
    runPendingTurns();
    // Turns have run and the reload is still not done, so it is the hold that keeps it waiting.
    EXPECT_FALSE(reloaded);

    // The file is replaced while nobody has it open.
    file.closeConnection();
    ASSERT_TRUE(QFile::remove(file.path()));
    // Writes to a new file at the same path, so finding this row proves that the service opened
    // the file again.
    file.insert("productos", 5, R"({"name": "Después"})");
    file.closeConnection();

    service.endHold();
    runPendingTurns();
    EXPECT_TRUE(reloaded);
    // The first list dates from before the hold; the reload that waited adds its usual two.
    ASSERT_EQ(published.lists.size(), 3u);
    EXPECT_EQ(published.lists[2].at(0).name, QStringLiteral("Después"));
}

TEST(SqliteInventoryService, DisposeEndsTheStreamAndClosesTheFile) {
    LocalInventoryFile file;
    auto service = std::make_unique<SqliteInventoryService>(file.folderPath());
    bool ended = false;
    Subscription subscription = service->productosStream().listen({.onDone = [&ended] {
        ended = true;
    }});
    runPendingTurns();
    service->dispose();
    // The end of the stream is looked for only after the pending turns have run, as with the
    // lists.
    runPendingTurns();
    EXPECT_TRUE(ended);
}

TEST(SqliteInventoryService, GoingAwayDuringAHoldEndsTheWaitingReads) {
    LocalInventoryFile file;
    auto service = std::make_unique<SqliteInventoryService>(file.folderPath());
    runPendingTurns();
    QCoro::waitFor(service->closeAndHold());
    // The reload starts here and stays suspended on the hold, so it is under way when the service
    // is destroyed.
    QCoro::Task<std::optional<std::string>> reload = failureOf(service->reload());
    service.reset();
    // A waiting read must end with an error; if it were just dropped, this wait would never
    // return.
    EXPECT_EQ(QCoro::waitFor(reload), "The local inventory database has been shut down");
}

} // namespace
