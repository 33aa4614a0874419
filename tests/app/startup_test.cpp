#include "app/startup.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "shell/registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

namespace {

TEST(Startup, CreatesTheFolderAndANewStoreOnTheFirstRun) {
    QTemporaryDir root;
    const QString folder = root.filePath("data/Brenlo");
    std::ostringstream errors;
    auto registry = openStoreAndBuildRegistry(folder, errors);
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(errors.str().empty());
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("brenlo_minimarket.db")));
    EXPECT_FALSE(registry->get<SqliteMinimarketDatabase>().isOnboardingComplete());
}

TEST(Startup, AStoreThatCannotBeOpenedEndsStartUpWithSqlitesError) {
    struct Case {
        const char* name;
        void (*spoil)(const QString& storePath);
        const char* sqliteError;
    };
    const Case cases[] = {
        {"not a database",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         },
         "file is not a database"},
        {"a folder in its place", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
         "unable to open database file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        c.spoil(folder.filePath("brenlo_minimarket.db"));
        std::ostringstream errors;
        EXPECT_EQ(openStoreAndBuildRegistry(folder.path(), errors), nullptr);
        EXPECT_NE(errors.str().find(c.sqliteError), std::string::npos) << errors.str();
    }
}

} // namespace
