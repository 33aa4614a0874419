#include "support/demo_registry.h"

#include "app/startup.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/demo_data.h"

DemoRegistry::DemoRegistry(int products, int sales) {
    // A store that cannot be opened throws StartupFailure, which names the file and the reason.
    registry = openStoreAndBuildRegistry(folder.path());
    fillDemoShop(store(), products, sales);
}

SqliteMinimarketDatabase& DemoRegistry::store() const {
    return registry->get<SqliteMinimarketDatabase>();
}
