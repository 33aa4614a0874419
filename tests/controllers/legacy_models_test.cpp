/*
 * Drives the controllers with services that read a local inventory file, and checks the lists they
 * hold, what they log or print, and how often they notify. Each test inserts its rows, closes that
 * connection and then opens a service on the same folder. Results arrive through the event loop,
 * so init() and reload() are followed by runPendingTurns() before anything is expected.
 */
#include "controllers/author_controller.h"
#include "controllers/editorial_controller.h"
#include "controllers/inventory_controller.h"
#include "controllers/sales_controller.h"
#include "services/offline_data_service.h"
#include "services/sqlite_inventory_service.h"
#include "support/event_turns.h"
#include "support/local_inventory_file.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(AuthorAndEditorialControllers, FollowTheirListsAndLogUnderTheirOwnNames) {
    LocalInventoryFile file;
    file.insert("autores", 3, R"({"name": "Gabriela Mistral", "role": "autora"})");
    file.insert("editoriales", 8, R"({"name": "Lom"})");
    file.closeConnection();
    LogCapture log;
    OfflineDataService service(file.folderPath());
    AuthorController authors(service);
    EditorialController editorials(service);
    authors.init();
    editorials.init();
    runPendingTurns();
    EXPECT_EQ(authors.items(), (std::vector<Autor>{{QStringLiteral("3"), QStringLiteral("Gabriela Mistral"),
                                                    QStringLiteral("autora")}}));
    EXPECT_EQ(editorials.items(), (std::vector<Editorial>{{QStringLiteral("8"), QStringLiteral("Lom")}}));
    // Just the last message is compared, so lists logged earlier during start-up do not matter
    // here.
    EXPECT_EQ(log.messages(QStringLiteral("AuthorController")).back(),
              QStringLiteral("itemStream received 1 items"));
    EXPECT_EQ(log.messages(QStringLiteral("EditorialController")).back(),
              QStringLiteral("itemStream received 1 items"));
}

TEST(InventoryController, CountsEveryProductListOnTheStandardOutputAndNotifies) {
    LocalInventoryFile file;
    file.insert("productos", 1, R"({"name": "Rayuela"})");
    file.insert("productos", 2, R"({"name": "Ficciones"})");
    file.closeConnection();
    SqliteInventoryService store(file.folderPath());
    InventoryController controller(store);
    QSignalSpy changed(&controller, &ObservableModel::changed);
    // The capture has to start before init(), or lines printed from then on would escape the
    // comparison below.
    testing::internal::CaptureStdout();
    controller.init();
    runPendingTurns();
    QCoro::waitFor(store.reload());
    runPendingTurns();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Stream received 2 products\nStream received 2 products\nStream received 2 products\n");
    // Four notifications against three printed lines: one change is signalled without a product
    // list being counted.
    EXPECT_EQ(changed.count(), 4);
}

TEST(SalesController, NotifiesOnEverySaleListUntilDisposed) {
    LocalInventoryFile file;
    file.insertSale("v1", R"({"gross_total": 1000})");
    file.closeConnection();
    OfflineDataService service(file.folderPath());
    // Turns left pending by the service's construction run before the controller exists, so they
    // cannot add to the count.
    runPendingTurns();
    SalesController controller(service);
    QSignalSpy changed(&controller, &ObservableModel::changed);
    controller.init();
    runPendingTurns();
    EXPECT_EQ(changed.count(), 2);
    controller.dispose();
    // The service itself stays alive and reloads after dispose(); a count still at 2 shows the
    // controller no longer reacts to it.
    QCoro::waitFor(service.reload());
    runPendingTurns();
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
