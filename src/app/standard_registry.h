#pragma once

#include "shell/registry.h"

#include <memory>

class SqliteMinimarketDatabase;

// The registry of a run: the opened minimarket store, and the entries made from it on first request.
std::unique_ptr<Registry> buildStandardRegistry(std::unique_ptr<SqliteMinimarketDatabase> database);
