#include "support/demo_registry.h"

#include "app/startup.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/demo_store.h"

#include <sstream>
#include <stdexcept>

DemoRegistry::DemoRegistry(int products, int sales) {
    copyOfStore(demoShopFile(products, sales), folder.path());
    std::ostringstream errors;
    registry = openStoreAndBuildRegistry(folder.path(), errors);
    if (!registry) {
        throw std::runtime_error("Cannot open the demo store: " + errors.str());
    }
}

SqliteMinimarketDatabase& DemoRegistry::store() const {
    return registry->get<SqliteMinimarketDatabase>();
}
