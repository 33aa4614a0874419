#pragma once

#include "minimarket/application/ports/repositories.h"

#include <memory>

namespace SQLite {
class Database;
}
class StatementCache;
class SalesListCache;
struct SaleWrites;

// The SQLite implementations of the ports. A repository holds the statements of the store's one
// connection: outside a unit of work each statement commits by itself, inside one it belongs to the open
// transaction. The sales repository also holds what keeps the store's cached list of sales exact.
std::unique_ptr<ProductRepository> makeProductRepository(StatementCache& statements);
std::unique_ptr<CategoryRepository> makeCategoryRepository(StatementCache& statements);
// On the plain connection, listing through the store's cached list of sales.
std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements, SalesListCache& list);
// Inside a unit of work, recording its writes for the cached list.
std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements, SaleWrites& writes);
std::unique_ptr<StockMovementRepository> makeStockMovementRepository(StatementCache& statements);
std::unique_ptr<UnitOfWork> makeUnitOfWork(SQLite::Database& connection, StatementCache& statements,
                                           SalesListCache& salesList);
