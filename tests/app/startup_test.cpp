/*
 * Covers start-up from the data folder to the window: opening or creating the store, telling the
 * user when that fails, and putting the window back where it was. openStoreAndBuildRegistry either
 * returns a registry or throws a StartupFailure, which carries a console line, the store's path
 * and a reason in Spanish. reportStartupFailure then shows these three and gives the exit status.
 * The window test takes its registry from the same function and keeps its settings in a temporary
 * folder.
 */
#include "app/brenlovan_app.h"
#include "app/startup.h"
#include "app/window_placement.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "shell/registry.h"
#include "support/file_access.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace {

TEST(Startup, CreatesTheFolderAndANewStoreOnTheFirstRun) {
    QTemporaryDir root;
    // Neither "data" nor "Brenlo" exists yet, so start-up has to make the whole path.
    const QString folder = root.filePath("data/Brenlo");
    auto registry = openStoreAndBuildRegistry(folder);
    ASSERT_NE(registry, nullptr);
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("brenlo_minimarket.db")));
    EXPECT_FALSE(registry->get<SqliteMinimarketDatabase>().isOnboardingComplete());
}

// The execute bits stay set because a folder without them cannot be entered: the store inside
// would then be out of reach, not merely read-only.
constexpr QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

TEST(Startup, AStoreThatCannotBeOpenedEndsStartUpWithTheReasonAndIsLeftAsItWas) {
    struct Case {
        const char* name;
        void (*spoil)(const QString& folder, const QString& storePath);
        std::string line;   // what the console reads after the path
        std::string reason; // the start of what the message box says
    };
    const std::string known = std::to_string(SqliteMinimarketDatabase::schemaVersion);
    const Case cases[] = {
        {"not a database",
         [](const QString&, const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         },
         "file is not a database", "El archivo de la base de datos de la tienda está dañado"},
        {"a folder in its place",
         [](const QString&, const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); },
         "unable to open database file", "No se pudo abrir el archivo de la base de datos"},
        {"a read-only file",
         [](const QString&, const QString& path) {
             // The returned store is dropped at once, which closes it. What remains is a valid
             // database whose only trouble is its permissions.
             SqliteMinimarketDatabase::open(path);
             ASSERT_TRUE(QFile::setPermissions(path, readOnly));
         },
         "attempt to write a readonly database", "No se puede escribir en la base de datos de la tienda"},
        {"a read-only folder",
         [](const QString& folder, const QString& path) {
             // The file itself stays writable here. SQLite also needs to create its journal beside
             // the database, and the folder forbids that.
             SqliteMinimarketDatabase::open(path);
             ASSERT_TRUE(QFile::setPermissions(folder, readOnly));
         },
         "attempt to write a readonly database", "No se puede escribir en la base de datos de la tienda"},
        {"a newer schema",
         [](const QString&, const QString& path) {
             SqliteMinimarketDatabase::open(path);
             // 7 has to stay above schemaVersion for this case to mean anything. The expected
             // texts take the known version from the constant, but the 7 is written into them.
             SQLite::Database(path.toStdString(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = 7");
         },
         "Store schema version 7 is newer than this program knows (" + known + ")",
         "La base de datos es de una versión más nueva de Brenlo (esquema 7; este programa conoce hasta el " +
             known + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("brenlo_minimarket.db");
        c.spoil(folder.path(), path);
        // Only a regular file has a state to compare. For the case with a folder in the store's
        // place this stays empty and the later comparison is skipped.
        const std::optional<FileState> before =
            QFileInfo(path).isFile() ? std::optional(FileState::of(path)) : std::nullopt;
        {
            // A superuser is not held back by permission bits, and two of the cases depend on
            // them. The guard ends with this block, before the file is compared.
            const PermissionBitsEnforced asTheShopsUser;
            try {
                openStoreAndBuildRegistry(folder.path());
                ADD_FAILURE() << "start-up went on";
            } catch (const StartupFailure& failure) {
                // The console line must match in full, the reason only by its beginning, since its
                // text may go on after that.
                EXPECT_EQ(failure.what(), "Cannot open " + path.toStdString() + ": " + c.line);
                EXPECT_EQ(failure.path(), path);
                EXPECT_TRUE(failure.reason().startsWith(QString::fromStdString(c.reason)))
                    << failure.reason().toStdString();
            }
        }
        if (before) {
            EXPECT_EQ(FileState::of(path), *before);
        }
        // Write permission comes back so that QTemporaryDir can delete what the folder holds.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(Startup, AFailureIsToldOnTheConsoleAndInAMessageBoxThatEndsWithStatusOne) {
    const StartupFailure failure(
        "Cannot open /tienda/brenlo_minimarket.db: attempt to write a readonly database",
        QStringLiteral("/tienda/brenlo_minimarket.db"),
        QStringLiteral("No se puede escribir en la base de datos de la tienda."));
    QString shownText;
    QString shownDetail;
    bool buttonFound = false;
    // The box waits for a person: this one reads it and closes it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        shownText = box->text();
        shownDetail = box->informativeText();
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            buttonFound = true;
            ok->click();
        }
    });
    std::ostringstream console;
    EXPECT_EQ(reportStartupFailure(failure, console), 1);
    EXPECT_EQ(console.str(),
              "Cannot open /tienda/brenlo_minimarket.db: attempt to write a readonly database\n");
    EXPECT_EQ(shownText, "No se pudo abrir la base de datos de la tienda");
    EXPECT_EQ(shownDetail,
              "/tienda/brenlo_minimarket.db\n\nNo se puede escribir en la base de datos de la tienda.");
    EXPECT_TRUE(buttonFound);
}

TEST(WindowPlacement, TheWindowComesBackWhereItWasLeft) {
    QTemporaryDir preferences;
    // Must come before any QSettings object is made, as existing ones keep their path. It keeps
    // the user's own settings untouched and leaves the first window nothing to restore.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
    QTemporaryDir data;
    auto registry = openStoreAndBuildRegistry(data.path());

    QRect left;
    {
        BrenlovanApp first(*registry);
        restoreWindowPlacement(first);
        EXPECT_EQ(first.size(), QSize(1000, 700));
        first.show();
        // Width and height both differ from the 1000 by 700 default, so a window that merely
        // opened at its default size would not pass.
        first.setGeometry(120, 90, 820, 720);
        // The move and resize take effect through events; the frame is read only after they have
        // run.
        QCoreApplication::processEvents();
        left = first.frameGeometry();
        saveWindowPlacement(first);
    }
    EXPECT_TRUE(QSettings(QStringLiteral("Brenlo"), QStringLiteral("Brenlo")).contains("window/geometry"));

    BrenlovanApp second(*registry);
    restoreWindowPlacement(second);
    second.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(second.size(), QSize(820, 720));
    EXPECT_EQ(second.frameGeometry(), left);
}

} // namespace
