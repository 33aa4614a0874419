/*
 * Drives OfflineDataService through its public calls and checks the lists its streams deliver, the
 * messages it logs and the rows left in the SQLite file. The constructor only schedules the
 * warm-up, so pending turns must run before any list is cached, and the tests run them again after
 * a change before counting deliveries. The tests prepare rows through the fixture's own
 * connection, which is closed before the service first opens the file. A change that succeeds
 * reads the whole list of categories again and publishes it.
 */
#include "services/offline_data_service.h"
#include "support/event_turns.h"
#include "support/local_inventory_file.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const QString source = QStringLiteral("OfflineDataService");

// Every list a subscriber received, in order.
template <typename List> struct Received {
    // Members are built in this order and destroyed in reverse: the vector exists before listening
    // starts and outlives the subscription. The callback holds a pointer to this object, so it
    // must stay where it was created.
    std::vector<List> lists;
    Subscription subscription;

    explicit Received(const Stream<List>& stream)
        : subscription(stream.listen({.onData = [this](const List& list) {
            lists.push_back(list);
        }})) {}
};

std::vector<QString> names(const Categorias& categorias) {
    std::vector<QString> found;
    for (const Categoria& categoria : categorias) {
        // Joins both values, as in "1:Novela", so that one comparison covers identifier, name and
        // order.
        found.push_back(categoria.id + QLatin1Char(':') + categoria.name);
    }
    return found;
}

// A data service over a temporary folder, with its warm-up done.
struct DataService : testing::Test {
    // Call this after the rows a test needs from the start are inserted. Running the pending turns
    // completes the warm-up, so that later subscribers find a cached list.
    void start() {
        file.closeConnection();
        service = std::make_unique<OfflineDataService>(file.folderPath());
        runPendingTurns();
    }

    // The entries logged since the last call.
    QStringList logged() {
        // Reading before clearing makes each call return only what is new; tests also call this
        // just to drop earlier entries.
        QStringList messages = log.messages(source);
        log.clear();
        return messages;
    }

    LocalInventoryFile file;
    LogCapture log;
    // Declared last and so destroyed first, while the log capture and the file still exist.
    std::unique_ptr<OfflineDataService> service;
};

TEST_F(DataService, WarmUpOpensTheFileReadsEveryListAndLogsEachStep) {
    service = std::make_unique<OfflineDataService>(file.folderPath());
    // The constructor returns before anything is read; even opening the file waits for a later
    // turn.
    EXPECT_EQ(logged(), QStringList{QStringLiteral("Constructor started – warming up streams")});
    runPendingTurns();
    // The file is opened by the first read, which is why the opening messages fall inside
    // _emitAutores. The reads follow one another, each finishing before the next starts.
    EXPECT_EQ(logged(), (QStringList{
                            QStringLiteral("_emitAutores started"),
                            QStringLiteral("Opening SQLite database at ") + file.path(),
                            QStringLiteral("Creating database tables (version 3)"),
                            QStringLiteral("Database tables created"),
                            QStringLiteral("Database opened successfully"),
                            QStringLiteral("_emitAutores query returned 0 raw rows"),
                            QStringLiteral("_emitAutores emitted 0 autores"),
                            QStringLiteral("_emitCategorias started"),
                            QStringLiteral("_emitCategorias query returned 0 raw rows"),
                            QStringLiteral("_emitCategorias emitted 0 categorias"),
                            QStringLiteral("_emitEditoriales started"),
                            QStringLiteral("_emitEditoriales query returned 0 raw rows"),
                            QStringLiteral("_emitEditoriales emitted 0 editoriales"),
                            QStringLiteral("_emitVentas started"),
                            QStringLiteral("_emitVentas query returned 0 raw rows"),
                            QStringLiteral("_emitVentas emitted 0 ventas"),
                            QStringLiteral("_emitPendingProducts emitted 0 items"),
                        }));
}

TEST_F(DataService, AnOlderFileIsUpgradedAndSaysSo) {
    file.closeConnection();
    {
        // This creates a file with no tables. The version number set below is what makes the
        // service take the upgrade path instead of the creation path.
        SQLite::Database db(QFile::encodeName(file.path()).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA user_version = 1");
    }
    start();
    EXPECT_TRUE(logged().contains(QStringLiteral("Upgrading database from 1 to 3")));
}

TEST_F(DataService, ASubscriberAttachedRightAfterCreationHearsOfTheFirstListAndEveryLaterOne) {
    file.insertCategory("Novela");
    file.closeConnection();
    service = std::make_unique<OfflineDataService>(file.folderPath());
    logged();
    // No turn has run since the constructor, so there is nothing to replay yet.
    Received<Categorias> early(service->categoriasStream());
    EXPECT_EQ(logged(), QStringList{QStringLiteral(
                            "categoriasStream new subscriber – no cache yet, waiting for first emission")});
    runPendingTurns();
    QCoro::waitFor(service->createCategory(QStringLiteral("Poesía")));
    runPendingTurns();
    // One list comes from the warm-up and one from createCategory; the early subscriber misses
    // neither and gets neither twice.
    ASSERT_EQ(early.lists.size(), 2u);
    EXPECT_EQ(names(early.lists[0]), std::vector<QString>{QStringLiteral("1:Novela")});
    EXPECT_EQ(names(early.lists[1]),
              (std::vector<QString>{QStringLiteral("1:Novela"), QStringLiteral("2:Poesía")}));
}

TEST_F(DataService, ALateSubscriberGetsTheCachedListAtOnceThenEveryLaterOne) {
    file.insertCategory("Novela");
    start();
    logged();
    Received<Categorias> late(service->categoriasStream());
    EXPECT_EQ(logged(),
              QStringList{QStringLiteral("categoriasStream replaying cached 1 items to new subscriber")});
    runPendingTurns();
    // Only the replayed list: the warm-up's own emission was over before this subscriber came.
    ASSERT_EQ(late.lists.size(), 1u);
    QCoro::waitFor(service->deleteCategory(QStringLiteral("1")));
    runPendingTurns();
    ASSERT_EQ(late.lists.size(), 2u);
    // Deleting the last category still publishes, as an empty list, so that subscribers do not
    // keep showing the old one.
    EXPECT_TRUE(late.lists[1].empty());
    // Each getter replays its own record kind.
    logged();
    Received<Autores> autores(service->autoresStream());
    Received<Editoriales> editoriales(service->editorialesStream());
    Received<Ventas> ventas(service->ventasStream());
    // An empty list counts as cached: it is replayed with 0 items, and the message about a missing
    // cache does not appear.
    EXPECT_EQ(logged(),
              (QStringList{QStringLiteral("autoresStream replaying cached 0 items to new subscriber"),
                           QStringLiteral("editorialesStream replaying cached 0 items to new subscriber"),
                           QStringLiteral("ventasStream replaying cached 0 items to new subscriber")}));
}

TEST_F(DataService, ReloadForgetsTheCachesReadsEveryListAgainAndSaysSo) {
    file.insertCategory("Novela");
    start();
    Received<Categorias> subscriber(service->categoriasStream());
    runPendingTurns();
    // Written through the fixture's connection, so the service does not learn of this row until it
    // reads the table again.
    file.insertCategory("Poesía");
    logged();

    // A QCoro task starts running when it is called, so its first message is logged before
    // anything waits for it.
    auto reload = service->reload();
    // Before the new reads are done nothing is cached.
    EXPECT_EQ(logged().first(), QStringLiteral("reload() called – closing and reopening database"));
    QCoro::waitFor(reload);
    runPendingTurns();
    // The first list is the replay with one category; the second comes from the reload and has
    // both.
    ASSERT_EQ(subscriber.lists.size(), 2u);
    EXPECT_EQ(subscriber.lists[1].size(), 2u);
}

TEST_F(DataService, ASubscriberDuringAReloadHearsThatThereIsNoCacheYet) {
    start();
    // The hold stretches the reload, leaving a moment when the old cache is gone and no new list
    // has been read.
    QCoro::waitFor(service->closeAndHold());
    auto reload = service->reload();
    logged();
    Received<Categorias> during(service->categoriasStream());
    EXPECT_EQ(logged(), QStringList{QStringLiteral(
                            "categoriasStream new subscriber – no cache yet, waiting for first emission")});
    // The hold must end before the wait below, since work on the file waits for as long as it
    // lasts.
    service->endHold();
    QCoro::waitFor(reload);
    runPendingTurns();
    // The subscriber was given no replay, so its single list is the one the reload read.
    EXPECT_EQ(during.lists.size(), 1u);
}

TEST_F(DataService, SalesComeNewestFirstWithUndatedSalesCountingAsNow) {
    // Inserted out of order on purpose: a is from 1 March, b has no date and c is from 5 March.
    file.insertSale("a", R"({"fecha_venta": "2024-03-01T12:00:00Z", "gross_total": 100})");
    file.insertSale("b", R"({"gross_total": 200})");
    file.insertSale("c", R"({"fecha_venta": "2024-03-05T12:00:00Z", "gross_total": 300})");
    start();
    Received<Ventas> ventas(service->ventasStream());
    runPendingTurns();
    ASSERT_EQ(ventas.lists.size(), 1u);
    std::vector<QString> order;
    for (const Venta& venta : ventas.lists[0]) {
        order.push_back(venta.id.value_or(QString()));
    }
    // The undated b counts as now, which is later than both 2024 dates, then c comes before a.
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
}

TEST_F(DataService, ARecordThatDoesNotDecodeEmptiesItsWholeListAndLogsTheError) {
    // This sale decodes by itself; it is lost from the list only because the next one does not.
    file.insertSale("a", R"({"gross_total": 100})");
    file.insertSale("b", R"({"cancellation_mode": "stockLost"})");
    file.insert("categorias", 5, R"({"name": "Novela"})");
    file.insert("categorias", 6, R"({"name": 6})");
    // Valid JSON, but an array where an object is needed.
    file.insert("autores", 1, R"(["no", "es", "un", "objeto"])");
    file.insert("editoriales", 1, R"({"name": "Lom"})");
    // The bytes spell {}, but they are stored as a blob, which a TEXT column does not convert. The
    // record is therefore refused for its storage type and not for its content.
    file.db().exec("INSERT INTO editoriales (id, data) VALUES (2, x'7b7d')");
    start();
    Received<Ventas> ventas(service->ventasStream());
    Received<Categorias> categorias(service->categoriasStream());
    Received<Autores> autores(service->autoresStream());
    Received<Editoriales> editoriales(service->editorialesStream());
    runPendingTurns();
    // Each stream delivers one empty list. Delivering nothing would leave subscribers waiting.
    EXPECT_EQ(ventas.lists, std::vector<Ventas>{Ventas{}});
    EXPECT_EQ(categorias.lists, std::vector<Categorias>{Categorias{}});
    EXPECT_EQ(autores.lists, std::vector<Autores>{Autores{}});
    EXPECT_EQ(editoriales.lists, std::vector<Editoriales>{Editoriales{}});
    // Keeps only the warnings, in the order logged, which is the order in which the warm-up reads
    // the tables.
    const std::vector<LogCapture::Entry> errors = [this] {
        std::vector<LogCapture::Entry> found;
        for (const LogCapture::Entry& entry : log.entries(source)) {
            if (entry.type == QtWarningMsg) {
                found.push_back(entry);
            }
        }
        return found;
    }();
    // An ASSERT, because the checks below index into this vector. A failure in one table does not
    // stop the reads that follow.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_TRUE(errors[0].message.startsWith(QStringLiteral("_emitAutores error\n")));
    EXPECT_TRUE(
        errors[1].message.startsWith(QStringLiteral("_emitCategorias error\n\"name\" is not a string")));
    EXPECT_TRUE(errors[2].message.startsWith(QStringLiteral("_emitEditoriales error\n")));
    EXPECT_TRUE(errors[3].message.startsWith(QStringLiteral("_emitVentas error\n")));
    // The count of rows read comes before the failure.
    EXPECT_TRUE(log.messages(source).contains(QStringLiteral("_emitVentas query returned 2 raw rows")));
}

TEST_F(DataService, CreateCategoryStoresOnlyTheNameAndPublishesTheList) {
    file.insertCategory("Novela");
    start();
    Received<Categorias> categorias(service->categoriasStream());
    runPendingTurns();
    logged();
    QCoro::waitFor(service->createCategory(QStringLiteral("Poesía \"lírica\"")));
    // The log shows the name as given, while the stored document below has its quotes escaped. The
    // list has been read again by the time the call completes.
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("createCategory called name=\"Poesía \"lírica\"\""),
                                     QStringLiteral("createCategory inserted row id=2"),
                                     QStringLiteral("_emitCategorias started"),
                                     QStringLiteral("_emitCategorias query returned 2 raw rows"),
                                     QStringLiteral("_emitCategorias emitted 2 categorias")}));
    EXPECT_EQ(file.rows("categorias"),
              (std::vector<std::string>{R"(1:{"name":"Novela"})", R"(2:{"name":"Poesía \"lírica\""})"}));
    runPendingTurns();
    ASSERT_EQ(categorias.lists.size(), 2u);
    EXPECT_EQ(names(categorias.lists[1]),
              (std::vector<QString>{QStringLiteral("1:Novela"), QStringLiteral("2:Poesía \"lírica\"")}));
    // Names are not checked: an empty one is stored as it is.
    QCoro::waitFor(service->createCategory(QString()));
    EXPECT_EQ(file.rows("categorias").back(), R"(3:{"name":""})");
}

TEST_F(DataService, UpdateCategoryReplacesOnlyTheNameAndKeepsTheOtherMembersInOrder) {
    // The members beside the name stand for data that an update must carry over although it does
    // not set it.
    file.insert("categorias", 4, R"({"color": "rojo", "name": "Novla", "orden": 2})");
    start();
    Received<Categorias> categorias(service->categoriasStream());
    runPendingTurns();
    logged();
    QCoro::waitFor(service->updateCategory(QStringLiteral("4"), QStringLiteral("Novela")));
    // Only the first two entries matter here; the rest come from reading the list again.
    EXPECT_EQ(logged().mid(0, 2),
              (QStringList{QStringLiteral("updateCategory called id=4 newName=\"Novela\""),
                           QStringLiteral("updateCategory updated 1 row(s)")}));
    // The document is written back in compact form, so its spaces go, but the order of members and
    // the number 2 stay.
    EXPECT_EQ(file.rows("categorias"),
              std::vector<std::string>{R"(4:{"color":"rojo","name":"Novela","orden":2})"});
    runPendingTurns();
    ASSERT_EQ(categorias.lists.size(), 2u);
    EXPECT_EQ(names(categorias.lists[1]), std::vector<QString>{QStringLiteral("4:Novela")});
}

TEST_F(DataService, UpdateCategoryWithABadOrUnknownIdChangesAndPublishesNothing) {
    file.insertCategory("Novela");
    start();
    Received<Categorias> categorias(service->categoriasStream());
    runPendingTurns();
    logged();
    // The two calls fail at different points: "uno" is not a number at all, while 99 is a valid id
    // that matches no row.
    QCoro::waitFor(service->updateCategory(QStringLiteral("uno"), QStringLiteral("X")));
    QCoro::waitFor(service->updateCategory(QStringLiteral("99"), QStringLiteral("X")));
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("updateCategory called id=uno newName=\"X\""),
                                     QStringLiteral("updateCategory aborted – invalid id=uno"),
                                     QStringLiteral("updateCategory called id=99 newName=\"X\""),
                                     QStringLiteral("updateCategory aborted – no row found for id=99")}));
    runPendingTurns();
    // This one list is the replay from subscribing, so neither call published anything.
    EXPECT_EQ(categorias.lists.size(), 1u);
    EXPECT_EQ(file.rows("categorias"), std::vector<std::string>{R"(1:{"name":"Novela"})"});
}

TEST_F(DataService, DeleteCategoryRemovesTheRowAndPublishesEvenWhenThereWasNone) {
    file.insertCategory("Novela");
    file.insertCategory("Poesía");
    start();
    Received<Categorias> categorias(service->categoriasStream());
    runPendingTurns();
    logged();
    QCoro::waitFor(service->deleteCategory(QStringLiteral("1")));
    QCoro::waitFor(service->deleteCategory(QStringLiteral("77")));
    QCoro::waitFor(service->deleteCategory(QStringLiteral("x")));
    const QStringList entries = logged();
    // The invalid id x leaves only its "called" entry, with no message about stopping, unlike
    // updateCategory.
    EXPECT_EQ(entries.filter(QStringLiteral("deleteCategory")),
              (QStringList{QStringLiteral("deleteCategory called id=1"),
                           QStringLiteral("deleteCategory deleted 1 row(s)"),
                           QStringLiteral("deleteCategory called id=77"),
                           QStringLiteral("deleteCategory deleted 0 row(s)"),
                           QStringLiteral("deleteCategory called id=x")}));
    // Ids 1 and 77 each lead to a new read, even though 77 deleted nothing; x stops before that.
    EXPECT_EQ(entries.filter(QStringLiteral("_emitCategorias started")).size(), 2);
    runPendingTurns();
    // The replay, then one list for id 1 and one for id 77.
    EXPECT_EQ(categorias.lists.size(), 3u);
    EXPECT_EQ(file.rows("categorias"), std::vector<std::string>{R"(2:{"name":"Poesía"})"});
}

TEST_F(DataService, MergeDeletesTheValidIdsAndInsertsOneNewCategory) {
    // Gives the ids 1 to 9, so the merge below includes the highest one.
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) {
        file.insertCategory(name);
    }
    start();
    Received<Categorias> categorias(service->categoriasStream());
    runPendingTurns();
    logged();
    QCoro::waitFor(service->mergeCategories(
        {QStringLiteral("3"), QStringLiteral("tres"), QStringLiteral("9")}, QStringLiteral("Unidas")));
    // Nine rows less 3 and 9, plus the new one, make 8. The new id is 10 and not the freed 9,
    // because the autoincrement sequence does not go back. The id "tres" is passed over without a
    // message, and the list is read once for the whole merge.
    EXPECT_EQ(logged(),
              (QStringList{QStringLiteral("mergeCategories called ids=[3, tres, 9] newLabel=\"Unidas\""),
                           QStringLiteral("mergeCategories deleted 1 row(s) for id=3"),
                           QStringLiteral("mergeCategories deleted 1 row(s) for id=9"),
                           QStringLiteral("mergeCategories inserted new row id=10"),
                           QStringLiteral("_emitCategorias started"),
                           QStringLiteral("_emitCategorias query returned 8 raw rows"),
                           QStringLiteral("_emitCategorias emitted 8 categorias")}));
    runPendingTurns();
    ASSERT_EQ(categorias.lists.size(), 2u);
    EXPECT_EQ(names(categorias.lists[1]).back(), QStringLiteral("10:Unidas"));

    // A single valid id replaces that category by a new one with a new identifier.
    QCoro::waitFor(service->mergeCategories({QStringLiteral("10")}, QStringLiteral("  ")));
    // The blank label is stored untrimmed, and the id moves on to 11 because 10 has been used.
    EXPECT_EQ(file.rows("categorias").back(), R"(11:{"name":"  "})");
}

TEST_F(DataService, MergeWithoutAValidIdChangesNothing) {
    file.insertCategory("a");
    start();
    logged();
    QCoro::waitFor(service->mergeCategories({QStringLiteral("x"), QString()}, QStringLiteral("Unidas")));
    // The ids are logged as given, so the empty one shows as nothing after the comma. No read of
    // the list follows.
    EXPECT_EQ(logged(), (QStringList{QStringLiteral("mergeCategories called ids=[x, ] newLabel=\"Unidas\""),
                                     QStringLiteral("mergeCategories aborted – no valid ids")}));
    EXPECT_EQ(file.rows("categorias").size(), 1u);
}

TEST_F(DataService, AMergeThatFailsPartWayLeavesTheTableAsItWas) {
    file.insertCategory("a");
    file.insertCategory("b");
    // The trigger lets the deletes through and stops the insert that follows them. ABORT undoes
    // only the failing statement, so getting rows 1 and 2 back depends on one transaction around
    // the whole merge.
    file.db().exec(
        "CREATE TRIGGER no_inserts BEFORE INSERT ON categorias BEGIN SELECT RAISE(ABORT, 'no more'); END");
    start();
    Received<Categorias> categorias(service->categoriasStream());
    runPendingTurns();
    logged();
    QCoro::waitFor(
        service->mergeCategories({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("ab")));
    const QStringList entries = logged();
    ASSERT_FALSE(entries.isEmpty());
    // The text after the line break is the message that the trigger raised.
    EXPECT_EQ(entries.back(), QStringLiteral("mergeCategories failed\nno more"));
    EXPECT_EQ(file.rows("categorias"), (std::vector<std::string>{R"(1:{"name":"a"})", R"(2:{"name":"b"})"}));
    runPendingTurns();
    EXPECT_EQ(categorias.lists.size(), 1u) << "a failed merge publishes nothing";
}

TEST_F(DataService, AFailedChangeIsLoggedWithItsFailureAndEndsNormally) {
    // A JSON string is a valid document but has no members to update. The warm-up also fails on
    // it, and the logged() call below drops that entry.
    file.insert("categorias", 1, R"("no es un objeto")");
    start();
    logged();
    // waitFor returns without throwing: a failure shows in the log and does not reach the caller
    // as an exception.
    QCoro::waitFor(service->updateCategory(QStringLiteral("1"), QStringLiteral("x")));
    EXPECT_EQ(logged().back(),
              QStringLiteral("updateCategory failed\nThe stored category document is not a JSON object"));
    // Added while the service has the file open; SQLite notices the changed schema at the next
    // statement.
    file.db().exec(
        "CREATE TRIGGER no_inserts BEFORE INSERT ON categorias BEGIN SELECT RAISE(ABORT, 'locked'); END");
    QCoro::waitFor(service->createCategory(QStringLiteral("y")));
    EXPECT_EQ(logged().back(), QStringLiteral("createCategory failed\nlocked"));
    file.db().exec(
        "CREATE TRIGGER no_deletes BEFORE DELETE ON categorias BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // Row 1 has to exist for this, because a row trigger does not fire when a DELETE matches
    // nothing.
    QCoro::waitFor(service->deleteCategory(QStringLiteral("1")));
    EXPECT_EQ(logged().back(), QStringLiteral("deleteCategory failed\nkept"));
}

TEST_F(DataService, DuringAHoldChangesWaitAndThenWorkOnTheFileThatTookItsPlace) {
    file.insertCategory("Vieja");
    start();
    // Once this completes, the service no longer has the file open, so the test can remove and
    // replace it.
    QCoro::waitFor(service->closeAndHold());
    bool created = false;
    // The service and the flag are passed as parameters because a coroutine keeps its parameters
    // in its own frame. Captures would live in the temporary lambda, which is gone after this
    // statement while the coroutine is still waiting.
    auto create = [](OfflineDataService& data, bool& done) -> QCoro::Task<> {
        co_await data.createCategory(QStringLiteral("Nueva"));
        done = true;
    }(*service, created);
    runPendingTurns();
    EXPECT_FALSE(created);
    // The one entry is from the warm-up: the waiting change has not opened the file again.
    EXPECT_EQ(log.messages(source).count(QStringLiteral("Database opened successfully")), 1);

    file.closeConnection();
    // Removing the file makes the next insert build a new one at the same path, as a restored file
    // would be.
    ASSERT_TRUE(QFile::remove(file.path()));
    file.insertCategory("Restaurada");
    file.closeConnection();
    // Called only after the fixture has closed the new file, since the waiting change may open it
    // from here on.
    service->endHold();
    runPendingTurns();
    EXPECT_TRUE(created);
    // Vieja is gone and Nueva has id 2, following Restaurada, so the change was applied to the new
    // file and not lost with the old one.
    EXPECT_EQ(file.rows("categorias"),
              (std::vector<std::string>{R"(1:{"name":"Restaurada"})", R"(2:{"name":"Nueva"})"}));
}

} // namespace
