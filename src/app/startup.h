#pragma once

#include <QString>
#include <memory>
#include <ostream>
#include <stdexcept>

class QCoreApplication;
class Registry;

inline constexpr const char* minimarketDatabaseFileName = "brenlo_minimarket.db";

// Qt's own Spanish texts (standard buttons and dialogs) when the system locale is Spanish.
void installQtTranslations(QCoreApplication& app);

// Reads the optional .env file beside the program. Nothing uses its values; a missing or unreadable
// file is not an error.
void loadOptionalDotEnv();

// The per-user data folder where the databases live.
QString defaultDatabasesFolder();

// Start-up could not open the store. what() is the line for the console, in English; the path and the
// reason (a Spanish sentence) are for the person who started the program.
class StartupFailure : public std::runtime_error {
public:
    StartupFailure(const std::string& line, QString path, QString reason);

    const QString& path() const { return _path; }
    const QString& reason() const { return _reason; }

private:
    QString _path;
    QString _reason;
};

// Creates the databases folder when missing, applies a pending restore of the store (applyPendingRestore),
// opens the minimarket store in it and builds the registry around it. Throws StartupFailure when the store
// cannot be opened: a file that is not a store, a file or folder that cannot be written, a schema newer than
// this program, another program holding the file for longer than the store waits. Nothing is written into the
// file then.
std::unique_ptr<Registry> openStoreAndBuildRegistry(const QString& databasesFolder);

// Tells why start-up failed: the line on `errors`, and a message box with "No se pudo abrir la base de
// datos de la tienda", the path and the reason, which waits for the person to close it. Gives the
// program's exit status, 1.
int reportStartupFailure(const StartupFailure& failure, std::ostream& errors);
