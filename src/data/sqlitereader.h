#pragma once

#include "data/bindings.h"
#include "data/resultrows.h"
#include "data/resultstore.h"

#include <QSqlDatabase>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Reads the rows of a statement straight through the SQLite library, without a Qt value per cell (most of what a
// large result costs through the Qt driver): whole rows of one table as their row ids, read later from the
// connection named; any other result into a compact column store. A read may stop between two rows and go on
// later, also on another thread, as long as only one thread uses the connection at a time.
class SqliteReader
{
public:
    // The library handle of an open SQLite connection; null for any other driver.
    static sqlite3 *handleOf(const QSqlDatabase &db);

    // Runs the statement with its parameters bound by name and keeps every row (see readRows()).
    static std::shared_ptr<const ResultRows> read(sqlite3 *db, const QString &connectionName, const QString &sql,
                                                  const Bindings &bindings);

    // Prepares the statement and binds its parameters by name; raises PelloraError with the engine's text.
    // Once *cancel turns true the read raises ActionCancelled; *rows follows the rows read.
    SqliteReader(sqlite3 *db, const QString &connectionName, const QString &sql, const Bindings &bindings,
                 const std::atomic<bool> *cancel = nullptr, std::atomic<qint64> *rows = nullptr);
    ~SqliteReader();
    SqliteReader(const SqliteReader &) = delete;
    SqliteReader &operator=(const SqliteReader &) = delete;

    // Reads rows until the statement is done (true) or, after a row, pause() holds (false: call again to go on).
    // Raises PelloraError with the engine's text on failure, ActionCancelled when cancelled.
    bool readRows(const std::function<bool()> &pause = {});
    // The rows once readRows() returned true.
    std::shared_ptr<const ResultRows> takeResult();

private:
    void addRow();

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    const std::atomic<bool> *m_cancel;
    std::atomic<qint64> *m_rows;
    QString m_connectionName;
    QString m_table;
    QStringList m_fields;
    int m_columns = 0;
    qint64 m_row = 0;
    ResultStore m_store;
    std::vector<qint64> m_rowIds;
};
