#pragma once

#include "shell/registry.h"

#include <QString>
#include <memory>

class SqliteMinimarketDatabase;

// The registry of a run: the opened minimarket store, the entries made from it on first request, and
// what the backups of the local inventory database in the databases folder are made from.
std::unique_ptr<Registry> buildStandardRegistry(std::unique_ptr<SqliteMinimarketDatabase> database,
                                                const QString& databasesFolder);
