#pragma once

#include <sqlite3.h>

// A SQLite VFS over the platform's own that gathers a database file's consecutive page writes into
// writes of 64 KiB. SQLite writes a page (4 KiB) per system call; a copy of a store of a gigabyte is
// then hundreds of thousands of calls, which cost more than the bytes. Only the main database file is
// gathered; whatever SQLite reads, syncs, sizes, truncates, unlocks or closes meets every byte written
// before it. Meant for a file that one connection writes alone, such as a copy being made.
//
// Registered (not as the default) on the first call; the name to open a connection with.
const char* gatheredWritesVfsName();

// Writes out what the connection's main database file holds back, and gives the result of that write:
// SQLITE_OK, or the code of the first write that failed on that file (SQLITE_FULL for a full disk). A
// connection of another VFS answers SQLITE_NOTFOUND.
int writeGatheredPages(sqlite3* connection);
