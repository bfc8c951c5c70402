#pragma once

#include "data/bindings.h"
#include "data/resultrows.h"

#include <QSqlDatabase>

#include <atomic>
#include <memory>

struct sqlite3;

// Reads the rows of a statement straight through the SQLite library, without a Qt value per cell (most of what a
// large result costs through the Qt driver): whole rows of one table as their row ids, read later from the
// connection named; any other result into a compact column store.
class SqliteReader
{
public:
    // The library handle of an open SQLite connection; null for any other driver.
    static sqlite3 *handleOf(const QSqlDatabase &db);

    // Runs the statement with its parameters bound by name and keeps every row. Raises PelloraError with the
    // engine's text on failure, and ActionCancelled once *cancel turns true. *rows follows the rows read.
    static std::shared_ptr<const ResultRows> read(sqlite3 *db, const QString &connectionName, const QString &sql,
                                                  const Bindings &bindings, const std::atomic<bool> *cancel = nullptr,
                                                  std::atomic<qint64> *rows = nullptr);
};
