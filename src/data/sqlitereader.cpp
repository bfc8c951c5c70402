#include "data/sqlitereader.h"

#include "common/error.h"
#include "data/databaseerror.h"

#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

#include <memory>

namespace {

// The engine's failure in the words the rest of the program uses for it.
PelloraError EngineError(sqlite3 *db)
{
    return PelloraError(DatabaseErrorText(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)),
                                                    QSqlError::StatementError,
                                                    QString::number(sqlite3_extended_errcode(db)))));
}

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
            throw EngineError(db);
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

ResultStore SqliteReader::read(sqlite3 *db, const QString &sql, const Bindings &bindings,
                               const std::atomic<bool> *cancel, std::atomic<qint64> *rows)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        throw EngineError(db);
    const std::unique_ptr<sqlite3_stmt, StatementCloser> statement(raw);
    bind(db, raw, bindings);

    const int columns = sqlite3_column_count(raw);
    QStringList fields;
    for (int c = 0; c < columns; ++c)
        fields << QString::fromUtf8(sqlite3_column_name(raw, c));
    ResultStore store(fields);
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            throw ActionCancelled();
        const int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            if (rc == SQLITE_INTERRUPT && cancel && cancel->load())
                throw ActionCancelled();
            throw EngineError(db);
        }
        const int row = store.nextRow();
        for (int c = 0; c < columns; ++c) {
            StoredColumn &column = store.column(c);
            switch (sqlite3_column_type(raw, c)) {
            case SQLITE_NULL:
                column.addNull(row);
                break;
            case SQLITE_INTEGER:
                column.addInteger(row, sqlite3_column_int64(raw, c));
                break;
            case SQLITE_FLOAT:
                column.addReal(row, sqlite3_column_double(raw, c));
                break;
            default: {
                const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(raw, c));
                column.addText(row, bytes, sqlite3_column_bytes(raw, c));
                break;
            }
            }
        }
        store.endRow();
        if (rows && (row & 1023) == 0)
            rows->store(row + 1, std::memory_order_relaxed);
    }
    if (rows)
        rows->store(store.rowCount(), std::memory_order_relaxed);
    store.squeeze();
    return store;
}
