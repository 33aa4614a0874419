#include "app/standard_registry.h"

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "services/backup_setup.h"

std::unique_ptr<Registry> buildStandardRegistry(std::unique_ptr<SqliteMinimarketDatabase> database,
                                                const QString& databasesFolder) {
    auto registry = std::make_unique<Registry>();
    registry->registerInstance(std::move(database));
    auto backups = std::make_unique<BackupSetup>();
    backups->databasesFolder = databasesFolder;
    registry->registerInstance(std::move(backups));

    // The first load of each model is started and not awaited: whoever asked for the model gets it at
    // once and hears changed() when the lists are in.
    registry->registerFactory<MinimarketProductController>([](Registry& entries) {
        auto controller =
            std::make_unique<MinimarketProductController>(entries.get<SqliteMinimarketDatabase>());
        controller->load();
        return controller;
    });
    registry->registerFactory<MinimarketSalesController>([](Registry& entries) {
        auto controller =
            std::make_unique<MinimarketSalesController>(entries.get<SqliteMinimarketDatabase>());
        controller->loadSales();
        return controller;
    });
    return registry;
}
