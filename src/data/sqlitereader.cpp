#include "data/sqlitereader.h"

#include "common/error.h"
#include "data/databaseerror.h"
#include "data/keyedrows.h"
#include "data/resultstore.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <memory>

namespace {

struct StatementCloser
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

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
    if (!db.isOpen() || !db.driver() || db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

std::shared_ptr<const ResultRows> SqliteReader::read(sqlite3 *db, const QString &connectionName, const QString &sql,
                                                    const Bindings &bindings, const std::atomic<bool> *cancel,
                                                    std::atomic<qint64> *rows)
{
    const QString table = KeyedRows::tableOf(sql);
    // The row id goes first; the statement's own columns follow it.
    const QByteArray text = (table.isEmpty() ? sql : QStringLiteral("select rowid, ") + sql.mid(sql.indexOf(QLatin1Char('*')))).toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw PelloraError(DatabaseErrorText(db));
    const std::unique_ptr<sqlite3_stmt, StatementCloser> statement(raw);
    bind(db, raw, bindings);

    const int first = table.isEmpty() ? 0 : 1;
    const int columns = sqlite3_column_count(raw);
    QStringList fields;
    for (int c = first; c < columns; ++c)
        fields << QString::fromUtf8(sqlite3_column_name(raw, c));
    ResultStore store(table.isEmpty() ? fields : QStringList());
    std::vector<qint64> rowIds;
    for (qint64 row = 0;; ++row) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw ActionCancelled();
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            if (rc == SQLITE_INTERRUPT && cancel && cancel->load())
                throw ActionCancelled();
            throw PelloraError(DatabaseErrorText(db));
        }
        if (rows && (row & 1023) == 0)
            rows->store(row, std::memory_order_relaxed);
        if (!table.isEmpty()) {
            rowIds.push_back(sqlite3_column_int64(raw, 0));
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            StoredColumn &column = store.column(c);
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_NULL:
                column.addNull(int(row));
                break;
            case SQLITE_INTEGER:
                column.addInteger(int(row), sqlite3_column_int64(raw, c));
                break;
            case SQLITE_FLOAT:
                column.addReal(int(row), sqlite3_column_double(raw, c));
                break;
            default: {
                const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(raw, c));
                column.addText(int(row), bytes, sqlite3_column_bytes(raw, c));
                break;
            }
            }
        }
        store.endRow();
    }
    if (!table.isEmpty()) {
        if (rows)
            rows->store(qint64(rowIds.size()), std::memory_order_relaxed);
        rowIds.shrink_to_fit();
        return std::make_shared<const KeyedRows>(connectionName, table, fields, std::move(rowIds));
    }
    if (rows)
        rows->store(store.rowCount(), std::memory_order_relaxed);
    store.squeeze();
    return std::make_shared<const ResultStore>(std::move(store));
}
