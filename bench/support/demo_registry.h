#pragma once

#include "shell/registry.h"

#include <QTemporaryDir>
#include <memory>

class SqliteMinimarketDatabase;

// The program's registry over a copy of a demo shop (demoShopFile) in a temporary databases folder,
// built as at start-up.
struct DemoRegistry {
    DemoRegistry(int products, int sales);

    SqliteMinimarketDatabase& store() const;

    QTemporaryDir folder;
    std::unique_ptr<Registry> registry;
};
