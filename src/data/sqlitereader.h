#pragma once

#include "data/bindings.h"
#include "data/resultstore.h"

#include <QSqlDatabase>

#include <atomic>

struct sqlite3;

// Reads the rows of a statement straight through the SQLite library into a result store: no Qt value is made
// per cell, which is most of what a large result costs through the Qt driver.
class SqliteReader
{
public:
    // The library handle of an open SQLite connection; null for any other driver.
    static sqlite3 *handleOf(const QSqlDatabase &db);

    // Runs the statement with its parameters bound by name and keeps every row. Raises PelloraError with the
    // engine's text on failure, and ActionCancelled once *cancel turns true. *rows follows the rows read.
    static ResultStore read(sqlite3 *db, const QString &sql, const Bindings &bindings,
                            const std::atomic<bool> *cancel = nullptr, std::atomic<qint64> *rows = nullptr);
};
