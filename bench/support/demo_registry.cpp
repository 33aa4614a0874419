#include "support/demo_registry.h"

#include "app/startup.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "support/demo_data.h"

#include <sstream>
#include <stdexcept>

DemoRegistry::DemoRegistry(int products, int sales) {
    std::ostringstream errors;
    registry = openStoreAndBuildRegistry(folder.path(), errors);
    if (!registry) {
        throw std::runtime_error("Cannot open the demo store: " + errors.str());
    }
    fillDemoShop(store(), products, sales);
}

SqliteMinimarketDatabase& DemoRegistry::store() const {
    return registry->get<SqliteMinimarketDatabase>();
}
