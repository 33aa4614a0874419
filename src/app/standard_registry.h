#pragma once

#include "shell/registry.h"

#include <QString>
#include <memory>

class SqliteMinimarketDatabase;

// The registry of a run: the opened minimarket store, the entries made on first request from it and
// from the databases folder, where the older catalogue store's file lives, and what the backups of that
// file are made from.
std::unique_ptr<Registry> buildStandardRegistry(std::unique_ptr<SqliteMinimarketDatabase> database,
                                                const QString& databasesFolder);
