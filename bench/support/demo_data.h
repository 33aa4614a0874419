#pragma once

#include <cstdint>

class SqliteMinimarketDatabase;

// Fills a store with a Chilean grocery catalogue (packaged goods, produce and cold cuts sold by the
// kilogram, bread without stock control) and `sales` sales of three lines each, spread over the `months`
// before now (by default three years, or one per hundred thousand sales), with the stock movements they
// cause. Everything goes through the store's own repositories and units of work. The same seed gives the
// same catalogue and sales.
void fillDemoData(SqliteMinimarketDatabase& store, int products, int sales, std::uint32_t seed = 2024,
                  int months = 0);

// Onboards the shop as "Minimarket Don Pepe" and fills it as fillDemoData does.
void fillDemoShop(SqliteMinimarketDatabase& store, int products, int sales, int months = 0);
