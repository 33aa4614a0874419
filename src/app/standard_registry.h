#pragma once

#include "shell/registry.h"

#include <QString>
#include <memory>

class SqliteMinimarketDatabase;

// The registry of a run: the opened minimarket store, and the entries made on first request from it and
// from the databases folder, where the older catalogue store's file lives.
std::unique_ptr<Registry> buildStandardRegistry(std::unique_ptr<SqliteMinimarketDatabase> database,
                                                const QString& databasesFolder);
