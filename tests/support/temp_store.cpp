#include "support/temp_store.h"

#include <SQLiteCpp/Database.h>
#include <stdexcept>

TempStore::TempStore() {
    if (!dir.isValid()) {
        throw std::runtime_error("Cannot create a temporary folder: " + dir.errorString().toStdString());
    }
    open();
}

QString TempStore::path() const {
    return dir.filePath(QStringLiteral("brenlo_minimarket.db"));
}

void TempStore::reopen() {
    db.reset();
    open();
}

void TempStore::open() {
    db = SqliteMinimarketDatabase::open(path());
    // Tests never need the file to survive a power cut; not waiting for the disk keeps them quick.
    db->connection().exec("PRAGMA synchronous = OFF");
}
