/*
 * Checks the registry twice over: first with small types that write their creation and destruction
 * into a journal, then as buildStandardRegistry fills it, over real databases in a temporary
 * folder. Both parts rely on isCreated, which reports on an entry without making it, to show what
 * a request has brought into being. The standard entries also start work on the event loop, so
 * those tests wait or run pending turns before they look at results.
 */
#include "app/standard_registry.h"
#include "controllers/author_controller.h"
#include "controllers/category_controller.h"
#include "controllers/editorial_controller.h"
#include "controllers/inventory_controller.h"
#include "controllers/sales_controller.h"
#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"
#include "minimarket/presentation/controllers/minimarket_product_controller.h"
#include "minimarket/presentation/controllers/minimarket_sales_controller.h"
#include "services/offline_data_service.h"
#include "services/sqlite_inventory_service.h"
#include "shell/registry.h"
#include "support/event_turns.h"
#include "support/soon.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records when each entry is made and destroyed.
struct Journal {
    std::vector<std::string> lines;
};

// Holds the journal by reference, so a journal has to be declared before the registry whose
// entries write to it.
struct Entry {
    Entry(Journal& log, std::string entryName)
        : journal(log)
        , name(std::move(entryName)) {
        journal.lines.push_back("make " + name);
    }
    virtual ~Entry() { journal.lines.push_back("destroy " + name); }
    Journal& journal;
    std::string name;
};

struct Store : Entry {
    using Entry::Entry;
};
// Catalogue and Counter keep a reference to the entry they were made from. That lets a test
// compare addresses, and it is why an entry must be destroyed before the one it depends on.
struct Catalogue : Entry {
    Catalogue(Journal& log, Store& madeFrom)
        : Entry(log, "catalogue")
        , store(madeFrom) {}
    Store& store;
};
struct Counter : Entry {
    Counter(Journal& log, Catalogue& madeFrom)
        : Entry(log, "counter")
        , catalogue(madeFrom) {}
    Catalogue& catalogue;
};
struct Unregistered {};
struct Loop {};

TEST(Registry, MakesEachEntryOnFirstRequestOnceAndDestroysInReverseOrderOfCreation) {
    Journal journal;
    {
        Registry registry;
        // The instance exists before the registry receives it, so "make store" is the first line
        // of the journal and isCreated is true without a get.
        registry.registerInstance(std::make_unique<Store>(journal, "store"));
        registry.registerFactory<Catalogue>(
            [&journal](Registry& r) { return std::make_unique<Catalogue>(journal, r.get<Store>()); });
        registry.registerFactory<Counter>(
            [&journal](Registry& r) { return std::make_unique<Counter>(journal, r.get<Catalogue>()); });
        EXPECT_TRUE(registry.isCreated<Store>());
        EXPECT_FALSE(registry.isCreated<Catalogue>());

        // Asking for the counter first makes the catalogue it is built from first.
        Counter& counter = registry.get<Counter>();
        EXPECT_EQ(&registry.get<Counter>(), &counter);
        EXPECT_EQ(&counter.catalogue, &registry.get<Catalogue>());
        EXPECT_EQ(&counter.catalogue.store, &registry.get<Store>());
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"make store", "make catalogue", "make counter"}));
        // Emptied so that the check after the block sees only what the registry's destruction
        // adds.
        journal.lines.clear();
    }
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"destroy counter", "destroy catalogue", "destroy store"}));
}

TEST(Registry, EntriesNeverRequestedAreNeverMade) {
    Journal journal;
    {
        Registry registry;
        // The factory would write "make store" if it ever ran, so an empty journal after the block
        // rules out both creation and destruction.
        registry.registerFactory<Store>(
            [&journal](Registry&) { return std::make_unique<Store>(journal, "store"); });
    }
    EXPECT_TRUE(journal.lines.empty());
}

TEST(Registry, UnknownTypesAndEntriesThatNeedThemselvesAreRefused) {
    Registry registry;
    EXPECT_THROW(registry.get<Unregistered>(), std::logic_error);
    // The inner get runs while the outer one is still making the entry. It has to throw instead of
    // calling the factory again, which would recurse without end.
    registry.registerFactory<Loop>([](Registry& r) {
        r.get<Loop>();
        return std::make_unique<Loop>();
    });
    EXPECT_THROW(registry.get<Loop>(), std::logic_error);
    EXPECT_FALSE(registry.isCreated<Loop>());
}

TEST(Registry, FailedFactoryLeavesTheEntryToBeMadeLater) {
    Registry registry;
    bool fail = true;
    // The flag is captured by reference, so clearing it later changes what the factory already
    // registered does.
    registry.registerFactory<Unregistered>([&fail](Registry&) {
        if (fail) {
            throw std::runtime_error("not yet");
        }
        return std::make_unique<Unregistered>();
    });
    // The factory's own exception must come through unchanged. The second get would also fail if
    // the first had left the entry marked as being made.
    EXPECT_THROW(registry.get<Unregistered>(), std::runtime_error);
    fail = false;
    EXPECT_NO_THROW(registry.get<Unregistered>());
    EXPECT_TRUE(registry.isCreated<Unregistered>());
}

TEST(StandardRegistry, ModelsAreMadeOnRequestAndStartTheirFirstLoad) {
    // Declared before the registry and so destroyed after it: the databases are closed before the
    // folder is deleted.
    QTemporaryDir folder;
    auto database = SqliteMinimarketDatabase::open(folder.filePath("brenlo_minimarket.db"));
    database->completeMinimarketOnboarding(QStringLiteral("Mi Tienda"));
    // Taken before the move, to show that the registry hands out this very object and not a second
    // store.
    SqliteMinimarketDatabase* store = database.get();
    auto registry = buildStandardRegistry(std::move(database), folder.path());

    EXPECT_EQ(&registry->get<SqliteMinimarketDatabase>(), store);
    EXPECT_FALSE(registry->isCreated<MinimarketProductController>());
    EXPECT_FALSE(registry->isCreated<MinimarketSalesController>());

    // Nobody asked for a load: the one started on creation brings the onboarding's categories in.
    auto& products = registry->get<MinimarketProductController>();
    ASSERT_EQ_SOON(products.categories().size(), size_t{7});
    EXPECT_FALSE(registry->isCreated<MinimarketSalesController>());

    auto& sales = registry->get<MinimarketSalesController>();
    ASSERT_TRUE_SOON(!sales.isLoading());
    EXPECT_FALSE(sales.errorMessage().has_value());
}

// Which of the older catalogue store's entries exist, in registry order.
template <typename... Entries> std::vector<bool> created(Registry& registry) {
    // A braced list is evaluated from left to right, so the flags stand in the order of the
    // template arguments.
    return {registry.isCreated<Entries>()...};
}

TEST(StandardRegistry, TheOlderStoresEntriesAreMadeOnRequestFromTheDatabasesFolder) {
    QTemporaryDir folder;
    auto registry = buildStandardRegistry(
        SqliteMinimarketDatabase::open(folder.filePath("brenlo_minimarket.db")), folder.path());
    const auto olderEntries = [&registry] {
        return created<InventoryService, SupabaseService, InventoryController, EditorialController,
                       AuthorController, CategoryController, SalesController>(*registry);
    };
    EXPECT_EQ(olderEntries(), std::vector<bool>(7, false));

    // The categories model needs the data service, and nothing else of the older store.
    CategoryController& categories = registry->get<CategoryController>();
    // The flags follow the list in olderEntries: the second is SupabaseService, the sixth
    // CategoryController.
    EXPECT_EQ(olderEntries(), (std::vector<bool>{false, true, false, false, false, true, false}));
    // Entries are registered under their base type; the cast shows which implementation stands
    // behind it.
    EXPECT_NE(dynamic_cast<OfflineDataService*>(&registry->get<SupabaseService>()), nullptr);
    runPendingTurns();
    EXPECT_TRUE(QFile::exists(folder.filePath("brenlo_local_inventory.db")));
    EXPECT_FALSE(categories.isDisposed());

    EXPECT_NE(dynamic_cast<SqliteInventoryService*>(&registry->get<InventoryService>()), nullptr);
    registry->get<InventoryController>();
    registry->get<EditorialController>();
    registry->get<AuthorController>();
    registry->get<SalesController>();
    EXPECT_EQ(olderEntries(), std::vector<bool>(7, true));
    // Lets the work queued by the new controllers run while the registry and the folder still
    // exist.
    runPendingTurns();
}

} // namespace
