#include "app/standard_registry.h"

#include "app/startup.h"
#include "controllers/author_controller.h"
#include "controllers/category_controller.h"
#include "controllers/editorial_controller.h"
#include "controllers/inventory_controller.h"
#include "controllers/sales_controller.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_reception_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "minimarket/presentation/controllers/minimarket_till_controller.h"
#include "minimarket/presentation/controllers/receipt_service.h"
#include "minimarket/presentation/formatters/backup_failure_sentence.h"
#include "services/backup_setup.h"
#include "services/offline_data_service.h"
#include "services/shop_backup_service.h"
#include "services/sqlite_inventory_service.h"

#include <QDir>

std::unique_ptr<Registry> buildStandardRegistry(std::unique_ptr<SqliteMinimarketDatabase> database,
                                                const QString& databasesFolder) {
    auto registry = std::make_unique<Registry>();
    registry->registerInstance(std::move(database));
    auto backups = std::make_unique<BackupSetup>();
    backups->databasesFolder = databasesFolder;
    registry->registerInstance(std::move(backups));
    registry->registerInstance(std::make_unique<ShopBackupService>(
        QDir(databasesFolder).filePath(QString::fromLatin1(minimarketDatabaseFileName)),
        Preferences::standard(), SignInTimeLimits{}, &backupFailureSentence));

    // The first load of each model is started and not awaited: whoever asked for the model gets it at
    // once and hears changed() when the lists are in.
    registry->registerFactory<MinimarketProductController>([](Registry& entries) {
        auto controller =
            std::make_unique<MinimarketProductController>(entries.get<SqliteMinimarketDatabase>());
        controller->load();
        return controller;
    });
    registry->registerFactory<MinimarketReceptionController>([](Registry& entries) {
        auto controller =
            std::make_unique<MinimarketReceptionController>(entries.get<SqliteMinimarketDatabase>());
        controller->load();
        return controller;
    });
    registry->registerFactory<MinimarketSalesController>([](Registry& entries) {
        auto controller =
            std::make_unique<MinimarketSalesController>(entries.get<SqliteMinimarketDatabase>());
        // The cart follows every change of the catalogue at once, whichever screen made it, so that the
        // price shown at the counter is the price charged. A list being read or left by a failed read
        // says nothing of what was archived.
        auto& products = entries.get<MinimarketProductController>();
        QObject::connect(&products, &MinimarketProductController::changed, controller.get(),
                         [&products, sales = controller.get()] {
                             if (!products.isLoading() && !products.loadFailed()) {
                                 sales->followCatalogue(products.products());
                             }
                         });
        controller->loadSales();
        return controller;
    });
    registry->registerFactory<ReceiptService>([](Registry& entries) {
        return std::make_unique<ReceiptService>(entries.get<SqliteMinimarketDatabase>());
    });
    registry->registerFactory<MinimarketTillController>([](Registry& entries) {
        auto controller = std::make_unique<MinimarketTillController>(entries.get<SqliteMinimarketDatabase>());
        controller->load();
        return controller;
    });

    // The two services of the older catalogue store each open its file themselves, on the turn of the
    // event loop after their creation (the inventory store's _init, the data service's warm-up). The
    // inventory store is disposed when the registry destroys it.
    registry->registerFactory<InventoryService>([databasesFolder](Registry&) {
        return std::unique_ptr<InventoryService>(std::make_unique<SqliteInventoryService>(databasesFolder));
    });
    registry->registerFactory<SupabaseService>([databasesFolder](Registry&) {
        return std::unique_ptr<SupabaseService>(std::make_unique<OfflineDataService>(databasesFolder));
    });

    // The legacy models subscribe to their service's lists as soon as they are made.
    registry->registerFactory<InventoryController>([](Registry& entries) {
        auto controller = std::make_unique<InventoryController>(entries.get<InventoryService>());
        controller->init();
        return controller;
    });
    registry->registerFactory<EditorialController>([](Registry& entries) {
        auto controller = std::make_unique<EditorialController>(entries.get<SupabaseService>());
        controller->init();
        return controller;
    });
    registry->registerFactory<AuthorController>([](Registry& entries) {
        auto controller = std::make_unique<AuthorController>(entries.get<SupabaseService>());
        controller->init();
        return controller;
    });
    registry->registerFactory<CategoryController>([](Registry& entries) {
        auto controller = std::make_unique<CategoryController>(entries.get<SupabaseService>());
        controller->init();
        return controller;
    });
    registry->registerFactory<SalesController>([](Registry& entries) {
        auto controller = std::make_unique<SalesController>(
            dynamic_cast<OfflineDataService&>(entries.get<SupabaseService>()));
        controller->init();
        return controller;
    });
    return registry;
}
