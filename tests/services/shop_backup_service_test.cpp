/*
 * Takes copies of a temporary store into a local folder, rotates them, and restores them, checking
 * the files, the rows and the service's own records at each step. A restore goes in two stages:
 * the service prepares and confirms a candidate while the store is open, and applyPendingRestore
 * puts it in place once the store is closed. The tests of the second stage therefore drop the
 * database connection first and reopen it afterwards. Stores are compared through a text dump of
 * their rows, so two files count as equal when their contents are, whatever their bytes.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "services/shop_backup_service.h"
#include "support/finish_task.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

namespace {

// One day in milliseconds: 24 × 60 × 60 × 1000.
constexpr qint64 dayMs = 86'400'000;

// Every row of every table of a store, as text, in the order written.
std::string dumpOf(const QString& path) {
    // Opened for reading only, so that taking a dump cannot change the store or the copy being
    // compared.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    std::string dump;
    // The fixed table order and the sort by rowid make the dumps of two equal stores the same
    // text.
    for (const char* table : {"store_settings", "categories", "products", "product_categories", "sales",
                              "sale_lines", "stock_movements"}) {
        SQLite::Statement rows(db, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        dump += table;
        while (rows.executeStep()) {
            dump += "\n";
            for (int column = 0; column < rows.getColumnCount(); ++column) {
                // A null is written as a word, so it differs from an empty text, which leaves
                // nothing between the bars.
                dump += rows.getColumn(column).isNull() ? "NULL" : rows.getColumn(column).getString();
                dump += "|";
            }
        }
        dump += "\n";
    }
    return dump;
}

// Runs the attempt and returns the reason of the StoreCopyError it throws. An attempt that throws
// nothing marks the test as failed, and the value returned then only satisfies the signature. Any
// other exception passes through to gtest.
StoreCopyError::Reason reasonOf(const std::function<void()>& attempt) {
    try {
        attempt();
    } catch (const StoreCopyError& error) {
        return error.reason();
    }
    ADD_FAILURE() << "no failure";
    return StoreCopyError::Reason::failed;
}

class ShopBackupServiceTest : public ::testing::Test {
protected:
    ShopBackupServiceTest() {
        store->completeMinimarketOnboarding(QStringLiteral("Almacén Rosita"));
        // Replaces the product seeded by the member's initializer, which stays in the store. The
        // store thus holds two products, the number the restore test expects, and sales are made
        // of this one, with 100 in stock.
        product = seedProduct(*store, ProductSeed(QStringLiteral("Pan")).price(1500).stock(100));
        QDir().mkpath(folder());
    }

    // Finalizes each sale on its own, so sell(3) adds three rows to the sales table and not one
    // sale of three units.
    void sell(int count) {
        for (int i = 0; i < count; ++i) {
            FinalizeSaleInput input;
            input.paymentMethod = PaymentMethod::card;
            input.productLines.push_back({.productId = product.id(), .quantity = 1});
            FinalizeSale(store->unitOfWork(), IdGenerator(), Clock()).call(input);
        }
    }

    // A subfolder of the temporary directory: a test can delete it like an unplugged drive while
    // the preferences file, one level up, survives.
    QString folder() const { return copies.filePath(QStringLiteral("pendrive")); }
    QStringList filesIn(const QString& path) const { return QDir(path).entryList(QDir::Files); }
    // Writes the preference directly, so that a test can place the last success days in the past
    // without waiting.
    void setLastSuccess(const QDateTime& at) {
        preferences.open()->setValue(QStringLiteral("shop_backup/last_success"), at.toMSecsSinceEpoch());
    }

    TempStore store;
    Product product = seedProduct(*store, ProductSeed(QStringLiteral("Leche")));
    QTemporaryDir copies;
    Preferences preferences = Preferences::atFile(copies.filePath(QStringLiteral("preferencias.ini")));
    ShopBackupService service{store.path(), preferences};
};

TEST_F(ShopBackupServiceTest, TakesVerifiedCopiesIntoTheChosenFolderOnlyOnceOneIsChosen) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(service.isDueAtStart(now));
    EXPECT_FALSE(service.isDueAtClose(now));
    // Asking by hand without a folder is an error with a reason, whereas the automatic checks
    // above simply answer that nothing is due.
    EXPECT_EQ(reasonOf([&] { finish(service.takeSnapshot(ShopSnapshotKind::manual)); }),
              StoreCopyError::Reason::folderMissing);

    service.setFolder(folder());
    EXPECT_TRUE(service.isDueAtStart(now));
    EXPECT_TRUE(service.isDueAtClose(now));
    sell(3);
    finish(service.takeSnapshot(ShopSnapshotKind::automatic));
    ASSERT_EQ(service.localCopies().size(), 1U);
    const ShopCopy copy = service.localCopies().front();
    EXPECT_EQ(copy.name.sales, 3);
    EXPECT_EQ(copy.name.kind, ShopSnapshotKind::automatic);
    // The count is read from the copied database itself, so the number in the file's name is
    // checked against the content.
    EXPECT_EQ(verifyStoreCopy(copy.location).sales, 3);

    const std::vector<ShopCopy> listed = service.localCopies();
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].location, copy.location);
    EXPECT_EQ(listed[0].size, QFileInfo(copy.location).size());
    ASSERT_TRUE(service.lastSuccess());
    // The time is compared within a minute, since `now` was taken before the sales and the copy
    // were made.
    EXPECT_LT(std::abs(service.lastSuccess()->msecsTo(now)), 60'000);
    EXPECT_FALSE(service.isDueAtStart(QDateTime::currentDateTimeUtc()));
    EXPECT_FALSE(service.isDueAtClose(QDateTime::currentDateTimeUtc()));
    // Due again one full day after the copy; the lines above show that it is not due right after
    // it.
    EXPECT_TRUE(service.isDueAtStart(QDateTime::currentDateTimeUtc().addMSecs(dayMs)));
}

TEST_F(ShopBackupServiceTest, RotatesTheAutomaticCopiesAndKeepsTheManualOnesAndOtherFiles) {
    service.setFolder(folder());
    const QDate today = QDate::currentDate();
    QStringList planted;
    for (int day = 1; day <= 9; ++day) {
        // Position day - 1 in the list holds the copy of that many days ago, so planted[0] is
        // yesterday's. The manual copy follows at position 9 and the unrelated file at 10.
        planted << ShopSnapshotName{QDateTime(today.addDays(-day), QTime(21, 0)), ShopSnapshotKind::automatic,
                                    1}
                       .fileName();
    }
    planted << ShopSnapshotName{QDateTime(today.addYears(-3), QTime(9, 0)), ShopSnapshotKind::manual, 1}
                   .fileName()
            << QStringLiteral("fotos_del_local.db");
    for (const QString& name : planted) {
        // The files are empty; here the rotation is judged by names alone.
        QFile file(QDir(folder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    finish(service.takeSnapshot(ShopSnapshotKind::automatic));

    const QStringList left = filesIn(folder());
    // Today's copy and the 6 days before it; the 3 oldest days go unless a week or a month needs them.
    for (int day = 1; day <= 6; ++day) {
        EXPECT_TRUE(left.contains(planted[day - 1])) << day;
    }
    EXPECT_TRUE(left.contains(planted[9])) << "the manual copy";
    EXPECT_TRUE(left.contains(planted[10])) << "a file that is not a copy";
    // Eleven planted files and the new copy make 12, so fewer than 12 means that at least one old
    // automatic copy went.
    EXPECT_LT(left.size(), planted.size() + 1);
}

TEST_F(ShopBackupServiceTest, AFolderThatIsGoneFailsAndChangesNothing) {
    service.setFolder(folder());
    finish(service.takeSnapshot(ShopSnapshotKind::manual));
    // Remembered before the folder goes, because the failed attempt must leave this time as it
    // was.
    const std::optional<QDateTime> last = service.lastSuccess();
    ASSERT_TRUE(QDir(folder()).removeRecursively()); // the USB drive was unplugged
    EXPECT_EQ(reasonOf([&] { finish(service.takeSnapshot(ShopSnapshotKind::manual)); }),
              StoreCopyError::Reason::folderMissing);
    EXPECT_EQ(service.lastSuccess(), last);
    EXPECT_TRUE(service.localCopies().empty());
    // The failure must also end the running state, or the service would go on reporting a snapshot
    // in progress.
    EXPECT_FALSE(service.isTakingSnapshot());
}

TEST_F(ShopBackupServiceTest, TheMainMenuIsToldWhenNoCopySucceededForAWeekOrNeverOnceThereAreSales) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(service.needsAttention(now)) << "a shop without sales";
    sell(1);
    EXPECT_TRUE(service.needsAttention(now)) << "never";
    setLastSuccess(now.addMSecs(-6 * dayMs));
    EXPECT_FALSE(service.needsAttention(now));
    // Exactly seven days already counts as a week, while six does not; one fixed `now` keeps the
    // boundary exact.
    setLastSuccess(now.addMSecs(-7 * dayMs));
    EXPECT_TRUE(service.needsAttention(now));
}

TEST_F(ShopBackupServiceTest, ARestoredCopyGivesBackTheSameRows) {
    service.setFolder(folder());
    sell(2);
    finish(service.takeSnapshot(ShopSnapshotKind::manual));
    const ShopCopy copy = service.localCopies().at(0);
    // Dumped before the next sales, as the rows that the restored store must show.
    const std::string copied = dumpOf(copy.location);
    // Takes the live store to 5 sales against the copy's 2, so the candidate's two summaries
    // cannot be confused.
    sell(3);

    const RestoreCandidate candidate = finish(service.prepareRestore(copy.location));
    EXPECT_EQ(candidate.copy.sales, 2);
    EXPECT_EQ(candidate.live.sales, 5);
    EXPECT_EQ(candidate.copy.shopName, QStringLiteral("Almacén Rosita"));
    EXPECT_EQ(candidate.copy.products, 2);
    // The folder was missing once; the copy kept before restoring reaches it and answers that.
    service.recordFailure(
        std::make_exception_ptr(StoreCopyError(StoreCopyError::Reason::folderMissing, "gone")));
    finish(service.confirmRestore());
    EXPECT_TRUE(service.lastFailure().isEmpty());

    // The live store as it was is kept first, like a manual copy.
    const std::vector<ShopCopy> listed = service.localCopies();
    ASSERT_EQ(listed.size(), 2U);
    // The copy taken last comes first in the list, ahead of the manual one with 2 sales.
    EXPECT_EQ(listed[0].name.kind, ShopSnapshotKind::beforeRestore);
    EXPECT_EQ(listed[0].name.sales, 5);

    // Closes the live database before its file is replaced; an open connection would go on using
    // the old file.
    store.db.reset();
    ASSERT_TRUE(applyPendingRestore(store.path()));
    EXPECT_EQ(dumpOf(store.path()), copied);
    store.reopen();
    EXPECT_EQ(rowCount(*store, "sales"), 2);
    EXPECT_EQ(filesIn(store.dir.path()).filter(QStringLiteral("restaurar")), QStringList());
    EXPECT_FALSE(applyPendingRestore(store.path())) << "applied once";
}

TEST_F(ShopBackupServiceTest, ACopyThatFailsVerificationChangesNothingAndLeavesNoFile) {
    const QString notAStore = copies.filePath(QStringLiteral("planilla.db"));
    QFile file(notAStore);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are not a SQLite database, so the copy is refused by its content although the file
    // exists and can be read.
    file.write(QByteArray(4096, 'x'));
    file.close();
    sell(1);
    const QStringList before = filesIn(store.dir.path());
    EXPECT_EQ(reasonOf([&] { finish(service.prepareRestore(notAStore)); }), StoreCopyError::Reason::unsound);
    EXPECT_EQ(filesIn(store.dir.path()), before);
    // A file that does not exist gives a different reason from one that exists and is damaged.
    EXPECT_EQ(reasonOf([&] { finish(service.prepareRestore(copies.filePath(QStringLiteral("no.db")))); }),
              StoreCopyError::Reason::folderMissing);
    EXPECT_EQ(filesIn(store.dir.path()), before);
    EXPECT_EQ(rowCount(*store, "sales"), 1);
}

// A kill at any point of a restore leaves the old store or the new one, whole, at the next start.
TEST_F(ShopBackupServiceTest, AKilledRestoreLeavesTheOldStoreOrTheNewOneWhole) {
    service.setFolder(folder());
    sell(2);
    finish(service.takeSnapshot(ShopSnapshotKind::manual));
    const ShopCopy copy = service.localCopies().at(0);
    sell(4);
    // The two dumps differ by four sales, 6 in the store and 2 in the copy, so a mix of both would
    // match neither.
    const std::string old = dumpOf(store.path());
    const std::string restored = dumpOf(copy.location);
    store.db.reset();

    // Killed while the copy was prepared: its partial file and the prepared copy are cleared away.
    QFile::copy(copy.location, restoreCandidatePath(store.path()));
    QFile::copy(copy.location, restoreCandidatePath(store.path()) + QStringLiteral(".part"));
    // A candidate that was prepared but never confirmed must not be applied, however sound it is.
    EXPECT_FALSE(applyPendingRestore(store.path()));
    EXPECT_EQ(dumpOf(store.path()), old);
    EXPECT_FALSE(QFile::exists(restoreCandidatePath(store.path())));

    // A pending copy damaged on the disk since: the store stays as it is.
    QFile::copy(copy.location, pendingRestorePath(store.path()));
    // ReadWrite does not truncate the file, so the write replaces the first 200 bytes, where a
    // SQLite database has its header, and leaves the rest.
    QFile damaged(pendingRestorePath(store.path()));
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    damaged.write(QByteArray(200, 'x'));
    damaged.close();
    EXPECT_FALSE(applyPendingRestore(store.path()));
    EXPECT_EQ(dumpOf(store.path()), old);
    // The damaged file is removed as well, so the next start does not meet it again.
    EXPECT_FALSE(QFile::exists(pendingRestorePath(store.path())));

    // Killed after the copy became pending, with the old store's log still beside it.
    QFile::copy(copy.location, pendingRestorePath(store.path()));
    // SQLite looks for a log under this name beside the database. One left by the old store has no
    // place next to the restored file, whose rows must come out exactly as copied.
    QFile log(store.path() + QStringLiteral("-wal"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(QByteArray(4096, '\x01'));
    log.close();
    EXPECT_TRUE(applyPendingRestore(store.path()));
    EXPECT_EQ(dumpOf(store.path()), restored);
    store.reopen();
    EXPECT_EQ(rowCount(*store, "sales"), 2);
}

} // namespace
