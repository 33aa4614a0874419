/*
 * Takes shop snapshots with the Drive switched on and compares what the service reports with the
 * files the fake Google really holds. The fixture seeds a temporary store with sales, and the
 * service copies it to a Drive folder and, when one is set, to a local folder as well. The tests
 * follow a copy through upload, rotation, a failed upload and the download that comes before a
 * restore. They also compare the store's own folder before and after, to show that no working file
 * is left there.
 */
#include "minimarket/application/use_cases/finalize_sale.h"
#include "services/google_drive_service.h"
#include "services/shop_backup_service.h"
#include "support/finish_task.h"
#include "support/google_fixture.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using Endpoint = FakeGoogle::Endpoint;

// The shop's copies in the fake Google's Drive, with and without a local folder.
class ShopBackupDriveTest : public ::testing::Test {
protected:
    // Makes two separate sales, so a snapshot's name must carry a sales count of 2. No local
    // folder is set here; a test that wants one sets it itself.
    ShopBackupDriveTest() {
        const Product bread = seedProduct(*store, ProductSeed(QStringLiteral("Pan")));
        for (int i = 0; i < 2; ++i) {
            FinalizeSaleInput input;
            input.paymentMethod = PaymentMethod::card;
            input.productLines.push_back({.productId = bread.id(), .quantity = 1});
            FinalizeSale(store->unitOfWork(), IdGenerator(), Clock()).call(input);
        }
        service.setDriveOn(true);
    }

    std::vector<FakeGoogle::File> shopFiles() const {
        // Gives an empty list when the folder has not been made yet, so a caller sees a wrong
        // count and not a failed lookup.
        const auto folder = fx.google.folderNamed(QStringLiteral("brenlo_tienda"));
        return folder ? fx.google.filesIn(*folder) : std::vector<FakeGoogle::File>{};
    }
    QStringList storeFolderFiles() const { return QDir(store.dir.path()).entryList(QDir::Files); }

    GoogleFixture fx;
    TempStore store;
    // Declared last because it is built from the store's path and the fixture's preferences, and
    // members are constructed in the order they are declared.
    ShopBackupService service{store.path(), fx.preferences, GoogleFixture::quickLimits()};
};

TEST_F(ShopBackupDriveTest, WithoutAFolderTheCopyGoesToTheShopsDriveFolderAndNothingStaysBehind) {
    // Listed before the snapshot, so a temporary copy left beside the store would show as a
    // difference.
    const QStringList before = storeFolderFiles();
    finish(service.takeSnapshot(ShopSnapshotKind::manual));
    const auto files = shopFiles();
    ASSERT_EQ(files.size(), 1u);
    const auto name = ShopSnapshotName::parse(files[0].name);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->sales, 2);
    EXPECT_EQ(name->kind, ShopSnapshotKind::manual);
    EXPECT_EQ(storeFolderFiles(), before);
    EXPECT_TRUE(service.lastSuccess());
    EXPECT_TRUE(service.lastDriveFailure().isEmpty());
    EXPECT_FALSE(fx.google.backupFolder().has_value()) << "the older store's folder is not touched";

    const std::vector<ShopCopy> listed = finish(service.driveCopies());
    ASSERT_EQ(listed.size(), 1u);
    // The listed size must equal the bytes the fake received, which ties the listing to the
    // upload.
    EXPECT_EQ(listed[0].size, files[0].content.size());
}

TEST_F(ShopBackupDriveTest, TheDrivesCopiesAreRotatedAndTheManualOnesKept) {
    finish(service.driveCopies()); // makes the folder
    const QString folder = fx.google.folderNamed(QStringLiteral("brenlo_tienda")).value();
    const QDate today = QDate::currentDate();
    for (int day = 1; day <= 9; ++day) {
        fx.google.addFile(
            ShopSnapshotName{QDateTime(today.addDays(-day), QTime(21, 0)), ShopSnapshotKind::automatic, 1}
                .fileName(),
            folder, "x");
    }
    const QString manual =
        ShopSnapshotName{QDateTime(today.addYears(-2), QTime(9, 0)), ShopSnapshotKind::manual, 1}.fileName();
    fx.google.addFile(manual, folder, "x");
    // The rotation happens as part of taking this copy; nothing else in the test removes files.
    finish(service.takeSnapshot(ShopSnapshotKind::automatic));

    QStringList names;
    for (const auto& file : shopFiles()) {
        names << file.name;
    }
    EXPECT_TRUE(names.contains(manual));
    // Today's and the 6 days before; of the 3 older days, only a week's or a month's newest copy stays.
    EXPECT_GE(names.size(), 1 + 7);
    // Eleven copies were there at most: nine planted, the manual one and today's. An upper bound
    // of 10 therefore proves that at least one was removed. The exact number depends on where
    // today falls in its week and month, hence a range.
    EXPECT_LE(names.size(), 1 + 7 + 2);
}

TEST_F(ShopBackupDriveTest, AFailingDriveKeepsTheLocalCopyAndSaysWhy) {
    QTemporaryDir usb;
    service.setFolder(usb.path());
    // Makes the Drive folder first, as in the rotation test, so the failure planted next is met
    // with that step already done.
    finish(service.driveCopies());
    fx.google.failNext(Endpoint::upload, 500);
    try {
        finish(service.takeSnapshot(ShopSnapshotKind::manual));
        ADD_FAILURE() << "no failure";
    } catch (const ShopDriveError& error) {
        // A server error of 500 must not be reported as a refused sign-in, which is a separate
        // answer of the same error type.
        EXPECT_FALSE(error.signInRefused());
    }
    EXPECT_EQ(service.localCopies().size(), 1u);
    EXPECT_TRUE(service.lastSuccess()) << "the folder got it";
    EXPECT_FALSE(service.lastDriveFailure().isEmpty());
    // The Drive's failure is kept apart from the general one, which stays empty because the local
    // copy was made.
    EXPECT_TRUE(service.lastFailure().isEmpty());

    finish(service.takeSnapshot(ShopSnapshotKind::manual));
    EXPECT_TRUE(service.lastDriveFailure().isEmpty()) << "cleared by the next success";
}

TEST_F(ShopBackupDriveTest, ACopyInTheDriveIsDownloadedBesideTheStoreAndVerifiedBeforeARestore) {
    finish(service.takeSnapshot(ShopSnapshotKind::manual));
    const std::vector<ShopCopy> copies = finish(service.driveCopies());
    ASSERT_EQ(copies.size(), 1u);
    const RestoreCandidate candidate = finish(service.prepareRestoreFromDrive(copies[0].location));
    EXPECT_EQ(candidate.copy.sales, 2);
    EXPECT_EQ(candidate.path, restoreCandidatePath(store.path()));
    // The candidate lies beside the store, so it is given up before the listing below, which is
    // the state that both refused downloads must leave.
    service.discardRestore();

    const QStringList before = storeFolderFiles();
    // The name has the form of a real manual copy, so only a check of the content can refuse these
    // 5000 bytes.
    const QString bad = fx.google.addFile(QStringLiteral("tienda_2026-01-01_10-00-00_manual_1.db"),
                                          fx.google.folderNamed(QStringLiteral("brenlo_tienda")).value(),
                                          QByteArray(5000, 'x'));
    EXPECT_THROW(finish(service.prepareRestoreFromDrive(bad)), StoreCopyError);
    // This same copy was prepared without trouble above, so a refusal now comes from the cut
    // alone.
    fx.google.cutNextDownloadAfter(1000);
    // Whether the cut reaches the client as a failed transfer or as a short file depends on when the
    // connection's end is read; either way the copy is refused before it is used.
    try {
        finish(service.prepareRestoreFromDrive(copies[0].location));
        ADD_FAILURE() << "a cut download was taken";
    } catch (const ShopDriveError&) {
    } catch (const StoreCopyError&) {
    }
    EXPECT_EQ(storeFolderFiles(), before);
}

} // namespace
