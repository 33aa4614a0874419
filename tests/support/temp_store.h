#pragma once

#include "minimarket/infrastructure/sqlite/sqlite_minimarket_database.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A minimarket store in a temporary folder of its own, opened on construction and removed with the
// object.
struct TempStore {
    TempStore();

    // The store file inside the folder.
    QString path() const;
    // Closes the store and opens the same file again.
    void reopen();

    SqliteMinimarketDatabase& operator*() { return *db; }
    SqliteMinimarketDatabase* operator->() { return db.get(); }

    QTemporaryDir dir;
    std::unique_ptr<SqliteMinimarketDatabase> db;

private:
    void open();
};
