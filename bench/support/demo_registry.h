#pragma once

#include "shell/registry.h"

#include <QTemporaryDir>
#include <memory>

class SqliteMinimarketDatabase;

// The program's registry over a copy of a demo shop (demoShopFile, over that many months) in a temporary
// databases folder, built as at start-up.
struct DemoRegistry {
    DemoRegistry(int products, int sales, int months = 0);

    SqliteMinimarketDatabase& store() const;

    QTemporaryDir folder;
    std::unique_ptr<Registry> registry;
};
