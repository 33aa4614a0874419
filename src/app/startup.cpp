/*
 * Turns a data folder into a ready registry and reports when that is impossible.
 * openStoreAndBuildRegistry runs its steps in a fixed order: folder, pending restore, opening the
 * store, registry. A failure of the folder or of the opening leaves as a StartupFailure, which
 * reportStartupFailure turns into a console line, a message box and an exit status.
 */
#include "app/startup.h"

#include "app/standard_registry.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/formatters/failure_sentence.h"
#include "services/shop_backup_service.h"
#include "shell/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTranslator>
#include <exception>
#include <utility>

Q_LOGGING_CATEGORY(lcStartup, "Startup")

void installQtTranslations(QCoreApplication& app) {
    // Only the language counts, not the country: es_MX and es_ES both pass.
    if (QLocale::system().language() != QLocale::Spanish) {
        return;
    }
    // The application owns the translator, which has to live for as long as it is installed.
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_es"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

void loadOptionalDotEnv() {
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(".env")));
    if (file.open(QIODevice::ReadOnly)) {
        file.readAll();
    }
}

QString defaultDatabasesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

StartupFailure::StartupFailure(const std::string& line, QString path, QString reason)
    : std::runtime_error(line)
    , _path(std::move(path))
    , _reason(std::move(reason)) {}

std::unique_ptr<Registry> openStoreAndBuildRegistry(const QString& databasesFolder) {
    // mkpath also succeeds when the folder already exists, so this stops only a start that cannot
    // have one.
    if (!QDir().mkpath(databasesFolder)) {
        throw StartupFailure("Cannot create the databases folder " + databasesFolder.toStdString(),
                             databasesFolder,
                             QStringLiteral("No se pudo crear la carpeta de datos. Revisa sus permisos."));
    }
    const QString path = QDir(databasesFolder).filePath(QString::fromLatin1(minimarketDatabaseFileName));
    // This comes before the store is opened, while this function holds no connection to the file.
    // A failure here is logged and does not stop the start.
    try {
        applyPendingRestore(path);
    } catch (const std::exception& error) {
        // The store is as it was; the restore is tried again at the next start.
        qCWarning(lcStartup) << "The pending restore could not be applied:" << error.what();
    }
    std::unique_ptr<SqliteMinimarketDatabase> database;
    try {
        database = SqliteMinimarketDatabase::open(path);
    } catch (const std::exception& error) {
        throw StartupFailure("Cannot open " + path.toStdString() + ": " + error.what(), path,
                             failureSentence(std::current_exception()));
    }
    return buildStandardRegistry(std::move(database), databasesFolder);
}

int reportStartupFailure(const StartupFailure& failure, std::ostream& errors) {
    errors << failure.what() << '\n';
    // A failed start has no main window to apply the theme, and a widget takes its font when it is
    // made, so this precedes the box.
    theme::apply();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Brenlo"),
                    QStringLiteral("No se pudo abrir la base de datos de la tienda"), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("startupFailureBox"));
    box.setInformativeText(failure.path() + QStringLiteral("\n\n") + failure.reason());
    box.exec();
    return 1;
}
