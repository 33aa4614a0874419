#pragma once

#include <QString>
#include <memory>
#include <ostream>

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

// Creates the databases folder when missing, opens the minimarket store in it and builds the registry
// around it. When the store cannot be opened, writes the reason (SQLite's own error) to `errors` and
// gives nothing: the program then ends without showing a window.
std::unique_ptr<Registry> openStoreAndBuildRegistry(const QString& databasesFolder, std::ostream& errors);
