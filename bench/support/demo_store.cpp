/*
 * Keeps one SQLite store per demo size, found again by its file name. A request returns the
 * existing file or fills a new one under a temporary name and renames it. Benchmarks that write
 * get a copy, so the kept store stays as it was made.
 */
#include "support/demo_store.h"

#include "app/startup.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/demo_data.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

QString dataFolder() {
    const QByteArray kept = qgetenv("BRENLO_BENCH_DATA");
    if (!kept.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(kept));
        return QString::fromLocal8Bit(kept);
    }
    // Static, so the folder lasts until the program ends and is removed then.
    static QTemporaryDir runFolder;
    return runFolder.path();
}

} // namespace

QString demoShopFile(int products, int sales, int months) {
    // The months go into the name so that stores of equal size and different span do not collide:
    // 20000, 100000 and 12 give demo_20000_products_100000_sales_over_12_months.db.
    const QString over = months > 0 ? QStringLiteral("_over_%1_months").arg(months) : QString();
    const QString file =
        QDir(dataFolder())
            .filePath(QStringLiteral("demo_%1_products_%2_sales%3.db").arg(products).arg(sales).arg(over));
    if (QFile::exists(file)) {
        return file;
    }
    std::fprintf(stderr, "Making a demo shop of %d products and %d sales in %s\n", products, sales,
                 qPrintable(file));
    // Made under another name, so that an interrupted run leaves no half-made store behind.
    const QString making = file + QStringLiteral(".making");
    // A file left by an interrupted run would otherwise be opened and filled a second time.
    QFile::remove(making);
    makeDemoShopFile(making, products, sales, months);
    if (!QFile::rename(making, file)) {
        throw std::runtime_error("Cannot keep the demo store " + file.toStdString());
    }
    return file;
}

void makeDemoShopFile(const QString& path, int products, int sales, int months) {
    auto store = SqliteMinimarketDatabase::open(path);
    // A file being made need not survive a power cut; the random keys of three indexes want a large cache.
    store->connection().exec("PRAGMA synchronous = OFF");
    // A negative cache_size counts KiB, not pages: about 1 GB here.
    store->connection().exec("PRAGMA cache_size = -1000000");
    fillDemoShop(*store, products, sales, months);
}

QString demoStoreCopy(int products, int sales) {
    static std::map<std::pair<int, int>, std::pair<std::unique_ptr<QTemporaryDir>, QString>> copies;
    // The first lookup inserts an empty entry, whose null folder means that no copy was made yet.
    auto& [folder, path] = copies[{products, sales}];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        path = copyOfStore(demoShopFile(products, sales), folder->path());
    }
    return path;
}

QString copyOfStore(const QString& file, const QString& folder) {
    const QString copy = QDir(folder).filePath(QString::fromLatin1(minimarketDatabaseFileName));
    // QFile::copy does not overwrite, so an older copy has to go first.
    QFile::remove(copy);
    if (!QFile::copy(file, copy)) {
        throw std::runtime_error("Cannot copy the store " + file.toStdString());
    }
    return copy;
}
