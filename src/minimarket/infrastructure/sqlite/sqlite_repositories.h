#pragma once

#include "minimarket/application/ports/repositories.h"

#include <memory>

namespace SQLite {
class Database;
}
class StatementCache;

// The SQLite implementations of the ports. A repository holds nothing but the statements of the store's
// one connection: outside a unit of work each statement commits by itself, inside one it belongs to the
// open transaction.
std::unique_ptr<ProductRepository> makeProductRepository(StatementCache& statements);
std::unique_ptr<CategoryRepository> makeCategoryRepository(StatementCache& statements);
std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements);
std::unique_ptr<StockMovementRepository> makeStockMovementRepository(StatementCache& statements);
std::unique_ptr<UnitOfWork> makeUnitOfWork(SQLite::Database& connection, StatementCache& statements);
