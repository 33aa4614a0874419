#include "app/startup.h"

#include "app/standard_registry.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>
#include <exception>

void installQtTranslations(QCoreApplication& app) {
    if (QLocale::system().language() != QLocale::Spanish) {
        return;
    }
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

std::unique_ptr<Registry> openStoreAndBuildRegistry(const QString& databasesFolder, std::ostream& errors) {
    if (!QDir().mkpath(databasesFolder)) {
        errors << "Cannot create the databases folder " << databasesFolder.toStdString() << '\n';
        return nullptr;
    }
    const QString path = QDir(databasesFolder).filePath(QString::fromLatin1(minimarketDatabaseFileName));
    try {
        return buildStandardRegistry(SqliteMinimarketDatabase::open(path), databasesFolder);
    } catch (const std::exception& error) {
        errors << "Cannot open " << path.toStdString() << ": " << error.what() << '\n';
        return nullptr;
    }
}
