#pragma once

#include <QString>

// The store file of a demo shop (fillDemoShop) of that many products and sales, over that many months
// (0: fillDemoShop's default). It is made on first use and kept for later runs in the folder that
// BRENLO_BENCH_DATA names, or for this run only in a temporary folder when that is not set: a million
// sales take minutes to make.
QString demoShopFile(int products, int sales, int months = 0);

// Makes a demo shop's store file at the path, not waiting for the disk and with a large page cache: a
// million sales in a few minutes.
void makeDemoShopFile(const QString& path, int products, int sales, int months = 0);

// A copy of the demo shop of that many products and sales for this run, for benchmarks that write to it:
// made on first use, once for each size, in a temporary folder of its own. The copy's path.
QString demoStoreCopy(int products, int sales);

// A copy of a store file as the program's store file in the folder, for a benchmark that writes to it.
QString copyOfStore(const QString& file, const QString& folder);
