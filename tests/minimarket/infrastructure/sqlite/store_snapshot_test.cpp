#include "minimarket/application/use_cases/finalize_sale.h"
#include "minimarket/infrastructure/sqlite/store_snapshot.h"
#include "support/store_test_data.h"
#include "support/temp_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <SQLiteCpp/SQLiteCpp.h>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::int64_t seededStock = 1'000'000;

// Sales of one to three product lines on a store, remembering how many lines each one had.
class Seller {
public:
    explicit Seller(SqliteMinimarketDatabase& store)
        : _store(store) {
        for (const char* name : {"Leche", "Pan", "Queso", "Arroz"}) {
            _products.push_back(seedProduct(store, ProductSeed(name).price(990).stock(seededStock)));
        }
    }

    void sell() {
        FinalizeSaleInput input;
        input.paymentMethod = PaymentMethod::card;
        const unsigned lines = 1 + _random() % 3;
        for (unsigned i = 0; i < lines; ++i) {
            input.productLines.push_back(
                {.productId = _products[i].id(), .quantity = static_cast<std::int64_t>(1 + _random() % 3)});
        }
        const Sale sale = FinalizeSale(_store.unitOfWork(), IdGenerator(), Clock()).call(input);
        lineCounts[sale.id().value().toStdString()] = lines;
    }

    std::map<std::string, std::int64_t> lineCounts;

private:
    SqliteMinimarketDatabase& _store;
    std::vector<Product> _products;
    std::mt19937 _random{19};
};

std::int64_t single(SQLite::Database& db, const char* sql) {
    return db.execAndGet(sql).getInt64();
}

// Fails the test where the copy is not one whole state of the store: broken pages or keys, a sale
// without all of its lines, stock that its movements do not explain, a count that is not the copy's.
void expectWholeStore(const QString& path, const StoreContents& contents, const Seller& seller) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    EXPECT_EQ(single(db, "SELECT count(*) FROM pragma_foreign_key_check"), 0);
    EXPECT_EQ(single(db, "SELECT count(*) FROM sales"), contents.sales);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "delete");
    SQLite::Statement sales(db, "SELECT s.id, (SELECT count(*) FROM sale_lines l WHERE l.sale_id = s.id) "
                                "FROM sales s");
    while (sales.executeStep()) {
        const auto sold = seller.lineCounts.find(sales.getColumn(0).getString());
        ASSERT_NE(sold, seller.lineCounts.end());
        EXPECT_EQ(sales.getColumn(1).getInt64(), sold->second);
    }
    SQLite::Statement stock(db, "SELECT p.stock_on_hand - ? - (SELECT coalesce(sum(m.delta_normalized), 0) "
                                "FROM stock_movements m WHERE m.product_id = p.id) FROM products p");
    stock.bind(1, seededStock);
    while (stock.executeStep()) {
        EXPECT_EQ(stock.getColumn(0).getInt64(), 0);
    }
}

QString named(const StoreContents& contents) {
    return QStringLiteral("copia_%1.db").arg(contents.sales);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files);
}

TEST(StoreSnapshot, IsOneWholeStateWhileAnotherConnectionWritesSales) {
    TempStore store;
    Seller seller(*store);
    for (int i = 0; i < 400; ++i) {
        seller.sell();
    }
    QTemporaryDir copies;
    std::atomic<bool> done = false;
    std::optional<StoreSnapshot> snapshot;
    std::thread worker([&] {
        // One page per step: the copy spans many of the writes below.
        snapshot = takeStoreSnapshot(store.path(), copies.path(), named, nullptr, 1);
        done = true;
    });
    int soldMeanwhile = 0;
    while (!done) {
        seller.sell();
        ++soldMeanwhile;
    }
    worker.join();
    ASSERT_TRUE(snapshot);
    EXPECT_GT(soldMeanwhile, 0);
    EXPECT_GE(snapshot->contents.sales, 400);
    EXPECT_EQ(snapshot->path, QDir(copies.path()).filePath(named(snapshot->contents)));
    EXPECT_EQ(snapshot->size, QFileInfo(snapshot->path).size());
    expectWholeStore(snapshot->path, snapshot->contents, seller);
    EXPECT_EQ(filesIn(copies.path()), QStringList{named(snapshot->contents)}) << "no .part or journal left";
}

TEST(StoreSnapshot, HoldsTheRowsOfTheStoreAndTellsWhatItHolds) {
    TempStore store;
    store->completeMinimarketOnboarding(QStringLiteral("Almacén Rosita"));
    Seller seller(*store);
    for (int i = 0; i < 5; ++i) {
        seller.sell();
    }
    QTemporaryDir copies;
    const StoreSnapshot snapshot = takeStoreSnapshot(store.path(), copies.path(), named);
    const StoreContents verified = verifyStoreCopy(snapshot.path);
    EXPECT_EQ(verified.shopName, QStringLiteral("Almacén Rosita"));
    EXPECT_EQ(verified.products, 4);
    EXPECT_EQ(verified.sales, 5);
    EXPECT_FALSE(verified.newestSaleAt.isEmpty());
    const StoreContents live = readStoreContents(store.path());
    EXPECT_EQ(live.newestSaleAt, verified.newestSaleAt);
    EXPECT_EQ(live.sales, verified.sales);
}

StoreCopyError::Reason failureOf(const std::function<void()>& attempt) {
    try {
        attempt();
    } catch (const StoreCopyError& error) {
        return error.reason();
    }
    ADD_FAILURE() << "no failure";
    return StoreCopyError::Reason::failed;
}

TEST(StoreSnapshot, FaultsAreToldAndLeaveNoFile) {
    using Reason = StoreCopyError::Reason;
    TempStore store;
    QTemporaryDir copies;

    const QString unplugged = copies.filePath(QStringLiteral("usb"));
    EXPECT_EQ(failureOf([&] { takeStoreSnapshot(store.path(), unplugged, named); }), Reason::folderMissing);

    const QString readOnly = copies.filePath(QStringLiteral("solo_lectura"));
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    if (::geteuid() != 0) {
        EXPECT_EQ(failureOf([&] { takeStoreSnapshot(store.path(), readOnly, named); }), Reason::readOnly);
    }
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(filesIn(readOnly).isEmpty());

    const std::atomic<bool> stopped = true;
    EXPECT_EQ(failureOf([&] { takeStoreSnapshot(store.path(), copies.path(), named, &stopped); }),
              Reason::stopped);
    EXPECT_TRUE(filesIn(copies.path()).isEmpty());
}

TEST(StoreSnapshot, VerificationRefusesWhatCannotStandInForTheStore) {
    using Reason = StoreCopyError::Reason;
    TempStore store;
    QTemporaryDir copies;
    const StoreSnapshot good = takeStoreSnapshot(store.path(), copies.path(), named);

    const QString text = copies.filePath(QStringLiteral("texto.db"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(8192, 'x'));
    file.close();

    const QString newer = copies.filePath(QStringLiteral("nueva.db"));
    QFile::copy(good.path, newer);
    SQLite::Database(newer.toStdString(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = 99");

    const QString empty = copies.filePath(QStringLiteral("vacia.db"));
    SQLite::Database(empty.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        .exec("CREATE TABLE t (x)");

    const QString damaged = copies.filePath(QStringLiteral("dañada.db"));
    QFile::copy(good.path, damaged);
    QFile broken(damaged);
    ASSERT_TRUE(broken.open(QIODevice::ReadWrite));
    // The second page holds the shop's settings: a page in use, whatever the schema's last pages hold.
    broken.seek(4096);
    broken.write(QByteArray(4096, '\xff'));
    broken.close();

    // Pages freed by a dropped table, and their list then damaged: a page that no table uses.
    const QString badFreeList = copies.filePath(QStringLiteral("libres_dañadas.db"));
    QFile::copy(good.path, badFreeList);
    {
        SQLite::Database db(badFreeList.toStdString(), SQLite::OPEN_READWRITE);
        db.exec("CREATE TABLE relleno (x); "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                "INSERT INTO relleno SELECT randomblob(600) FROM n; DROP TABLE relleno");
        ASSERT_GT(single(db, "PRAGMA freelist_count"), 0);
    }
    QFile freeList(badFreeList);
    ASSERT_TRUE(freeList.open(QIODevice::ReadWrite));
    freeList.seek(32); // the header's first trunk page of the list
    const QByteArray trunk = freeList.read(4);
    const qint64 trunkPage = (static_cast<quint8>(trunk[0]) << 24) | (static_cast<quint8>(trunk[1]) << 16) |
                             (static_cast<quint8>(trunk[2]) << 8) | static_cast<quint8>(trunk[3]);
    freeList.seek((trunkPage - 1) * 4096 + 4); // its count of leaves, beyond what a page can list
    freeList.write(QByteArray("\x00\x00\x13\x88", 4));
    freeList.close();

    EXPECT_EQ(failureOf([&] { verifyStoreCopy(text); }), Reason::unsound);
    EXPECT_EQ(failureOf([&] { verifyStoreCopy(newer); }), Reason::newerVersion);
    EXPECT_EQ(failureOf([&] { verifyStoreCopy(empty); }), Reason::unsound);
    EXPECT_EQ(failureOf([&] { verifyStoreCopy(damaged); }), Reason::unsound);
    EXPECT_EQ(failureOf([&] { verifyStoreCopy(badFreeList); }), Reason::unsound);
    EXPECT_EQ(failureOf([&] { verifyStoreCopy(copies.filePath(QStringLiteral("no_existe.db"))); }),
              Reason::unsound);
}

// The copy's pages reach the disk in writes of many pages: a drive that takes no more part-way through
// one of them (here a limit on the size of the files the process writes, as FAT sets one) is told as a
// full disk, and no file is left.
TEST(StoreSnapshot, ADriveThatTakesNoMoreDuringTheCopyIsToldAsFullAndLeavesNoFile) {
    TempStore store;
    Seller seller(*store);
    for (int i = 0; i < 300; ++i) {
        seller.sell();
    }
    ASSERT_GT(QFileInfo(store.path()).size(), 400 * 1024);
    QTemporaryDir copies;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Past the limit a write is cut short, then refused, as on a full disk; SIGXFSZ would end the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100 * 1024 + 512, 100 * 1024 + 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            takeStoreSnapshot(store.path(), copies.path(), named);
        } catch (const StoreCopyError& error) {
            ::_exit(10 + static_cast<int>(error.reason()));
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10 + static_cast<int>(StoreCopyError::Reason::diskFull));
    EXPECT_TRUE(filesIn(copies.path()).isEmpty()) << filesIn(copies.path()).join(u' ').toStdString();
}

// A process taking snapshots one after another is killed at random moments: whatever it leaves under a
// copy's name is a whole, verified copy, and the live store opens whole.
TEST(StoreSnapshot, AKillDuringASnapshotLeavesNoPartialFileUnderACopysName) {
    TempStore store;
    Seller seller(*store);
    for (int i = 0; i < 1500; ++i) {
        seller.sell();
    }
    // A connection is not carried across fork(): the children open their own.
    store.db.reset();
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        QTemporaryDir copies;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int i = 0;; ++i) {
                    takeStoreSnapshot(
                        store.path(), copies.path(),
                        [i](const StoreContents&) { return QStringLiteral("copia_%1.db").arg(i); }, nullptr,
                        8);
                }
            } catch (...) {
                ::_exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 60000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (const QString& name : filesIn(copies.path())) {
            // An unfinished copy, and the journal SQLite keeps beside it, are the service's to remove.
            if (name.contains(QLatin1String(".part"))) {
                continue;
            }
            ASSERT_TRUE(name.startsWith(QLatin1String("copia_")) && name.endsWith(QLatin1String(".db")))
                << name.toStdString();
            const StoreContents copy = verifyStoreCopy(copies.filePath(name));
            EXPECT_EQ(copy.sales, 1500) << name.toStdString();
        }
    }
    store.reopen();
    EXPECT_EQ(rowCount(*store, "sales"), 1500);
    EXPECT_EQ(store->connection().execAndGet("PRAGMA integrity_check").getString(), "ok");
}

} // namespace
