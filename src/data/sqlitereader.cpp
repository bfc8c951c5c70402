/*
 * Reads a statement's rows through the SQLite library. The constructor prepares the statement, led
 * by the row id when KeyedRows::tableOf names a table, and binds its parameters. readRows() then
 * steps it into either a list of row ids or the column store, and takeResult() hands over
 * whichever was filled. Cancel and progress pass through the constructor's two atomics, between
 * rows.
 */
#include "data/sqlitereader.h"

#include "common/error.h"
#include "data/databaseerror.h"
#include "data/keyedrows.h"
#include "data/resultstore.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <memory>

namespace {

// Names are matched with a leading colon; a name the statement does not use gives index 0 and is
// skipped. A failed bind raises with the engine's text.
void bind(sqlite3 *db, sqlite3_stmt *statement, const Bindings &bindings)
{
    for (const auto &[name, value] : bindings) {
        const int index = sqlite3_bind_parameter_index(statement, (QLatin1Char(':') + name).toUtf8().constData());
        if (index == 0)
            continue;
        int rc;
        if (value.isNull()) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(statement, index, value.toDouble());
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which the local array would
                // otherwise take away at the end of this block.
                rc = sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw PelloraError(DatabaseErrorText(db));
    }
}

} // namespace

sqlite3 *SqliteReader::handleOf(const QSqlDatabase &db)
{
    // Only an open connection of Qt's SQLite driver whose handle carries the type name sqlite3* is
    // read as that pointer.
    if (!db.isOpen() || !db.driver() || db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

std::shared_ptr<const ResultRows> SqliteReader::read(sqlite3 *db, const QString &connectionName, const QString &sql,
                                                    const Bindings &bindings)
{
    SqliteReader reader(db, connectionName, sql, bindings);
    reader.readRows();
    return reader.takeResult();
}

SqliteReader::SqliteReader(sqlite3 *db, const QString &connectionName, const QString &sql, const Bindings &bindings,
                           const std::atomic<bool> *cancel, std::atomic<qint64> *rows)
    : m_db(db), m_cancel(cancel), m_rows(rows), m_connectionName(connectionName), m_table(KeyedRows::tableOf(sql))
{
    // The row id goes first; the statement's own columns follow it.
    const QByteArray text = (m_table.isEmpty() ? sql : QStringLiteral("select rowid, ") + sql.mid(sql.indexOf(QLatin1Char('*')))).toUtf8();
    // For a keyed read "select * from t" becomes "select rowid, * from t": the text from the first
    // asterisk on is kept.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK)
        throw PelloraError(DatabaseErrorText(db));
    // A throwing constructor gets no destructor call, so a failed bind finalizes the statement
    // here.
    try {
        bind(db, m_statement, bindings);
    } catch (...) {
        sqlite3_finalize(m_statement);
        throw;
    }

    // The row id column stays out of the field names, and only a read that is not keyed gets a
    // column store.
    const int first = m_table.isEmpty() ? 0 : 1;
    m_columns = sqlite3_column_count(m_statement);
    for (int c = first; c < m_columns; ++c)
        m_fields << QString::fromUtf8(sqlite3_column_name(m_statement, c));
    if (m_table.isEmpty())
        m_store = ResultStore(m_fields);
}

SqliteReader::~SqliteReader()
{
    sqlite3_finalize(m_statement);
}

bool SqliteReader::readRows(const std::function<bool()> &pause)
{
    for (;;) {
        // Checked before each step, so a cancel stops the read before the next row.
        if (m_cancel && m_cancel->load(std::memory_order_relaxed))
            throw ActionCancelled();
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_DONE)
            return true;
        if (rc != SQLITE_ROW) {
            // An interrupt seen while the cancel flag is set counts as a cancel.
            if (rc == SQLITE_INTERRUPT && m_cancel && m_cancel->load())
                throw ActionCancelled();
            throw PelloraError(DatabaseErrorText(m_db));
        }
        // Published every 1024 rows, before the row is added: the 1025th row publishes 1024.
        // takeResult() publishes the final count.
        if (m_rows && (m_row & 1023) == 0)
            m_rows->store(m_row, std::memory_order_relaxed);
        addRow();
        ++m_row;
        // The pause is asked after a whole row is stored, and the next call resumes with the next
        // step.
        if (pause && pause())
            return false;
    }
}

void SqliteReader::addRow()
{
    if (!m_table.isEmpty()) {
        m_rowIds.push_back(sqlite3_column_int64(m_statement, 0));
        return;
    }
    const int row = int(m_row);
    for (int c = 0; c < m_columns; ++c) {
        StoredColumn &column = m_store.column(c);
        switch (sqlite3_column_type(m_statement, c)) {
        case SQLITE_NULL:
            column.addNull(row);
            break;
        case SQLITE_INTEGER:
            column.addInteger(row, sqlite3_column_int64(m_statement, c));
            break;
        case SQLITE_FLOAT:
            column.addReal(row, sqlite3_column_double(m_statement, c));
            break;
        // Text, and any other type, is read as text; the pointer is valid only until the next
        // step, so the column keeps its own copy of a new value.
        default: {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, c));
            column.addText(row, bytes, sqlite3_column_bytes(m_statement, c));
            break;
        }
        }
    }
    m_store.endRow();
}

std::shared_ptr<const ResultRows> SqliteReader::takeResult()
{
    if (m_rows)
        m_rows->store(m_row, std::memory_order_relaxed);
    if (!m_table.isEmpty()) {
        m_rowIds.shrink_to_fit();
        return std::make_shared<const KeyedRows>(m_connectionName, m_table, m_fields, std::move(m_rowIds));
    }
    m_store.squeeze();
    return std::make_shared<const ResultStore>(std::move(m_store));
}
