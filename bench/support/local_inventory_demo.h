#pragma once

#include <QString>
#include <cstdint>

// Fills the local inventory file of the databases folder (creating it when missing) with a bookshop's
// `categories` categories and `sales` sales of three lines each, every line carrying its book, spread over
// the three years before 2024-12-01; one sale in a hundred has no date and one in twenty is cancelled.
// Everything goes in one transaction. The same seed gives the same rows.
void fillLocalInventory(const QString& databasesFolder, int categories, int sales, std::uint32_t seed = 2024);
