/*
 * Drives the category controller against a real OfflineDataService over a database file in a
 * temporary folder. Operations are awaited directly, while the lists the service publishes arrive
 * only when pending turns run; the tests use that gap to tell the controller's own changes from
 * the service's. The captured log shows which steps ran and in what order. The last tests cover
 * the ways an operation can end badly: disposal, destruction and a failing success step.
 */
#include "controllers/category_controller.h"
#include "services/offline_data_service.h"
#include "support/event_turns.h"
#include "support/local_inventory_file.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

const QString source = QStringLiteral("CategoryController");

// An operation that succeeds without doing anything, so that a failure can come only from the step
// after it.
QCoro::Task<> nothingToDo() {
    co_return;
}

std::vector<QString> names(const std::vector<Categoria>& categorias) {
    std::vector<QString> found;
    for (const Categoria& categoria : categorias) {
        found.push_back(categoria.name);
    }
    return found;
}

// A category model over a data service whose warm-up is done, as the registry makes it.
struct CategoryModel : testing::Test {
    // The order matters. The rows are written and the connection closed before the service opens
    // the file, and the first run of turns completes its warm-up, so the controller subscribes to
    // a list that is already cached.
    void start(std::initializer_list<const char*> categories = {}) {
        for (const char* name : categories) {
            file.insertCategory(name);
        }
        file.closeConnection();
        service = std::make_unique<OfflineDataService>(file.folderPath());
        runPendingTurns();
        controller = std::make_unique<CategoryController>(*service);
        controller->init();
        runPendingTurns();
    }

    // Members are destroyed in reverse order: the controller goes before the service it refers to,
    // and the service before the file.
    LocalInventoryFile file;
    LogCapture log;
    std::unique_ptr<OfflineDataService> service;
    std::unique_ptr<CategoryController> controller;
};

TEST_F(CategoryModel, AModelMadeAfterTheWarmUpReceivesTheCachedListAtOnce) {
    start({"Novela", "Poesía"});
    EXPECT_EQ(log.messages(source), (QStringList{QStringLiteral("init() – subscribing to itemStream"),
                                                 QStringLiteral("itemStream received 2 items")}));
    EXPECT_EQ(names(controller->items()),
              (std::vector<QString>{QStringLiteral("Novela"), QStringLiteral("Poesía")}));
}

TEST_F(CategoryModel, CreateAnswersTrueAndTheItemsFollowOnceTheServicePublishes) {
    start({"Novela"});
    log.clear();
    QSignalSpy changed(controller.get(), &ObservableModel::changed);
    EXPECT_TRUE(QCoro::waitFor(controller->createCategory(QStringLiteral("Ensayo"))));
    EXPECT_EQ(log.messages(source), (QStringList{QStringLiteral("executeCRUDOperation started"),
                                                 QStringLiteral("executeCRUDOperation succeeded")}));
    // Counted before the pending turns run. The log above shows that no list has arrived yet, so
    // both notifications come from the operation itself.
    EXPECT_EQ(changed.count(), 2);
    runPendingTurns();
    EXPECT_EQ(names(controller->items()),
              (std::vector<QString>{QStringLiteral("Novela"), QStringLiteral("Ensayo")}));
}

TEST_F(CategoryModel, UpdateOfAnUnknownIdAnswersTrueAndLeavesTheItems) {
    start({"Novela"});
    // Only id 1 exists here. True means that the operation ran without failing, not that it
    // changed a row.
    EXPECT_TRUE(QCoro::waitFor(controller->updateCategory(QStringLiteral("42"), QStringLiteral("X"))));
    EXPECT_EQ(names(controller->items()), std::vector<QString>{QStringLiteral("Novela")});
}

TEST_F(CategoryModel, UpdateAndDeleteShowAtOnceBeforeTheServicesListArrives) {
    start({"Novela", "Poesía", "Ensayo"});
    EXPECT_TRUE(
        QCoro::waitFor(controller->updateCategory(QStringLiteral("1"), QStringLiteral("Novela negra"))));
    // Ids are given in order of insertion, so "1" is Novela and "2" is Poesía. No turns have been
    // run since the update, so the new name was put in by the controller.
    EXPECT_EQ(controller->items().at(0), (Categoria{QStringLiteral("1"), QStringLiteral("Novela negra")}));
    EXPECT_TRUE(QCoro::waitFor(controller->deleteCategory(QStringLiteral("2"))));
    EXPECT_EQ(names(controller->items()),
              (std::vector<QString>{QStringLiteral("Novela negra"), QStringLiteral("Ensayo")}));
    runPendingTurns();
    // The same expectation once the service's list is in: the stored rows must agree with what was
    // shown ahead of them.
    EXPECT_EQ(names(controller->items()),
              (std::vector<QString>{QStringLiteral("Novela negra"), QStringLiteral("Ensayo")}));
}

TEST_F(CategoryModel, AllCategoriasSortsACopyIgnoringCaseWithAccentedLettersAfterZ) {
    // Case is ignored but accents are not: é (U+00E9) comes after z (U+007A), so both forms of
    // "ética" follow "zoología". The two compare equal and stay in the order they were inserted.
    start({"zoología", "Ética", "arte", "Biografía", "ética"});
    EXPECT_EQ(
        names(controller->allCategorias()),
        (std::vector<QString>{QStringLiteral("arte"), QStringLiteral("Biografía"), QStringLiteral("zoología"),
                              QStringLiteral("Ética"), QStringLiteral("ética")}));
    // items() still starts with the first row inserted, so the sort did not touch the model's own
    // list.
    EXPECT_EQ(controller->items().front().name, QStringLiteral("zoología"));
}

TEST_F(CategoryModel, MergeIsHandedToTheServiceWithoutLoggingOrNotifying) {
    start({"a", "b"});
    log.clear();
    QSignalSpy changed(controller.get(), &ObservableModel::changed);
    QCoro::waitFor(
        controller->mergeCategories({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("ab")));
    EXPECT_TRUE(log.messages(source).isEmpty());
    EXPECT_EQ(changed.count(), 0);
    // The merged list comes back through the subscription, so it shows only after these turns.
    runPendingTurns();
    EXPECT_EQ(names(controller->items()), std::vector<QString>{QStringLiteral("ab")});
}

TEST_F(CategoryModel, DisposingWhileAnOperationWaitsMakesItAnswerFalse) {
    start({"Novela"});
    QCoro::waitFor(service->closeAndHold());
    // Starts as true, so that false can only have been written by the coroutine.
    bool answered = true;
    // The model and the answer are parameters, not captures: the lambda is gone after this
    // statement, and a suspended coroutine would be left with dangling captures. The returned task
    // has to be kept while the operation waits.
    auto creating = [](CategoryController& model, bool& answer) -> QCoro::Task<> {
        answer = co_await model.createCategory(QStringLiteral("Ensayo"));
    }(*controller, answered);
    controller->dispose();
    // Attached after dispose(), so it counts only what happens once the held operation goes on.
    QSignalSpy changed(controller.get(), &ObservableModel::changed);
    service->endHold();
    runPendingTurns();
    EXPECT_FALSE(answered);
    EXPECT_EQ(log.messages(source).back(),
              QStringLiteral("executeCRUDOperation aborted – controller disposed"));
    EXPECT_EQ(changed.count(), 0) << "a disposed model notifies no more";
}

TEST_F(CategoryModel, DestroyingWhileAnOperationWaitsMakesItAnswerFalse) {
    start({"Novela"});
    QCoro::waitFor(service->closeAndHold());
    bool answered = true;
    auto creating = [](CategoryController& model, bool& answer) -> QCoro::Task<> {
        // The model is used only to start the call, before the coroutine is suspended, so
        // destroying it below leaves nothing here that still reads it.
        answer = co_await model.deleteCategory(QStringLiteral("1"));
    }(*controller, answered);
    // Unlike dispose(), this leaves no controller behind: when the hold ends, the operation must
    // answer without touching it.
    controller.reset();
    service->endHold();
    runPendingTurns();
    EXPECT_FALSE(answered);
    EXPECT_EQ(log.messages(source).back(),
              QStringLiteral("executeCRUDOperation aborted – controller disposed"));
}

TEST_F(CategoryModel, AFailingSuccessStepAnswersFalseLogsAndSubscribesAfresh) {
    start({"Novela"});
    log.clear();
    // The exception must not reach the caller. It becomes the answer false, and its text follows
    // the log message on a new line.
    const bool answer = QCoro::waitFor(
        controller->executeCRUDOperation(&nothingToDo, [] { throw std::runtime_error("step broke"); }));
    EXPECT_FALSE(answer);
    EXPECT_EQ(log.messages(source), (QStringList{QStringLiteral("executeCRUDOperation started"),
                                                 QStringLiteral("executeCRUDOperation failed\nstep broke"),
                                                 QStringLiteral("init() – subscribing to itemStream")}));
    runPendingTurns();
    // One item received after the failure shows that the new subscription works and was not merely
    // logged.
    EXPECT_EQ(log.messages(source).back(), QStringLiteral("itemStream received 1 items"));
}

} // namespace
