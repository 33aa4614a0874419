#include "support/demo_registry.h"

#include "app/startup.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/demo_store.h"

DemoRegistry::DemoRegistry(int products, int sales, int months) {
    copyOfStore(demoShopFile(products, sales, months), folder.path());
    // A store that cannot be opened throws StartupFailure, which names the file and the reason.
    registry = openStoreAndBuildRegistry(folder.path());
}

SqliteMinimarketDatabase& DemoRegistry::store() const {
    return registry->get<SqliteMinimarketDatabase>();
}
