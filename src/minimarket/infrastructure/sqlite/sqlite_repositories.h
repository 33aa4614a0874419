#pragma once

#include "minimarket/application/ports/repositories.h"

#include <memory>

namespace SQLite {
class Database;
}
class StatementCache;
class SalesHistory;
class ActiveProducts;
struct SaleWrites;

// The SQLite implementations of the ports. A repository holds the statements of the store's one
// connection: outside a unit of work each statement commits by itself, inside one it belongs to the open
// transaction. The product repository lists the store's kept catalogue; the sales repository tells the
// store's kept history of sales what it wrote.
std::unique_ptr<ProductRepository> makeProductRepository(StatementCache& statements, ActiveProducts& active);
std::unique_ptr<CategoryRepository> makeCategoryRepository(StatementCache& statements);
// On the plain connection.
std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements, SalesHistory& history);
// Inside a unit of work, recording its writes for the kept history.
std::unique_ptr<SalesRepository> makeSalesRepository(StatementCache& statements, SalesHistory& history,
                                                     SaleWrites& writes);
std::unique_ptr<StockMovementRepository> makeStockMovementRepository(StatementCache& statements);
std::unique_ptr<ReceptionRepository> makeReceptionRepository(StatementCache& statements);
std::unique_ptr<UnitOfWork> makeUnitOfWork(SQLite::Database& connection, StatementCache& statements,
                                           ActiveProducts& activeProducts, SalesHistory& salesHistory);
