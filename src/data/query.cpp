/*
 * Query is a table model over one statement. add and the bind methods build the text and its
 * parameters, and open reads the rows and shows them. A cursor (m_row, m_eof) is then moved with
 * first, next, last, setRow and locate, and the field readers read the row under the cursor.
 * readRows picks one of four ways to read: a background read from the server, a read on the
 * program's own connection through the server link or Qt, a read on the program's SQLite handle,
 * or a background read of the database file. execute and send run writes. close keeps the rows it
 * drops until the event loop next turns, so a reopen can keep showing them during a slow read.
 */
#include "data/query.h"

#include "common/convert.h"
#include "common/error.h"
#include "data/connection.h"
#include "data/backgroundread.h"
#include "data/qtsqlreader.h"
#include "data/resultstore.h"
#include "data/serverlink.h"
#include "data/serverstatement.h"
#include "data/sqlitereader.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

Query::Query(const QString &name, const QString &connectionName, QObject *parent)
    : QAbstractTableModel(parent), m_connectionName(connectionName)
{
    setObjectName(name);
}

void Query::close()
{
    // Already closed with no rows: nothing to reset or signal.
    if (!m_active && !m_rows)
        return;
    beginResetModel();
    // Only an active query with rows keeps them, together with its cursor row, so the next open
    // can show the same place.
    if (m_active && m_rows) {
        m_closedRows = std::move(m_rows);
        m_closedRow = m_row;
        // The counter stops an older queued reset from dropping the rows kept by a later close.
        // For example, close (1), open, close (2): the first queued call sees 2 and does nothing.
        const quint64 closing = ++m_closings;
        QMetaObject::invokeMethod(
            this,
            [this, closing] {
                if (m_closings == closing)
                    m_closedRows.reset();
            },
            Qt::QueuedConnection);
    }
    m_rows.reset();
    m_active = false;
    m_row = -1;
    m_eof = true;
    endResetModel();
    emit currentRowChanged(m_row);
}

void Query::clear()
{
    m_sql.clear();
    m_bindings.clear();
}

void Query::add(const QString &piece)
{
    // Pieces are joined with a newline so that a piece without a trailing space never runs into
    // the next one.
    if (!m_sql.isEmpty())
        m_sql += QLatin1Char('\n');
    m_sql += piece;
}

void Query::bindText(const QString &name, const QString &value)
{
    // Empty text is stored as empty text, never as null.
    m_bindings.append({name, value.isNull() ? QString(QLatin1String("")) : value});
}

void Query::bindNumber(const QString &name, double value)
{
    m_bindings.append({name, value});
}

void Query::bindInteger(const QString &name, qint64 value)
{
    m_bindings.append({name, value});
}

void Query::bindDate(const QString &name, const QDate &value)
{
    // An invalid date binds null; a valid one binds its text form.
    m_bindings.append({name, value.isValid() ? QVariant(DateToStr(value)) : QVariant()});
}

void Query::bindDateText(const QString &name, const QString &text)
{
    // Text that normalises to nothing binds null.
    const QString stored = NormalisedDateText(text);
    m_bindings.append({name, stored.isEmpty() ? QVariant() : QVariant(stored)});
}

void Query::show(std::shared_ptr<const ResultRows> rows, int row)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_active = true;
    m_row = row;
    // rows must not be null; the caller sets the cursor row, and an empty result starts at end of
    // file.
    m_eof = m_rows->rowCount() == 0;
    endResetModel();
    emit currentRowChanged(m_row);
}

std::shared_ptr<const ResultRows> Query::readRows(std::shared_ptr<const ResultRows> previous, int previousRow)
{
    Connection *connection = Connection::named(m_connectionName);
    // The connection is made sure of before the database is looked up, so the handle below is the
    // current one.
    if (connection)
        connection->ensureConnected();
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    sqlite3 *handle = SqliteReader::handleOf(db);
    // The grids go on showing the last result while a read that takes its time runs, and after it is cancelled;
    // a short one is over before the window could show anything.
    const auto showPrevious = [&] {
        // Only while nothing is shown, that is after a close, so a result already on screen is not
        // replaced by older rows.
        if (previous && !m_rows)
            show(previous, previousRow);
    };
    const auto await = [&](BackgroundRead &read) {
        connect(&read, &BackgroundRead::waiting, this, showPrevious);
        read.run();
        // On cancel the previous rows stay on screen, or the query closes when there were none,
        // before the cancellation propagates.
        if (read.isCancelled()) {
            if (previous)
                showPrevious();
            else
                close();
            throw ActionCancelled();
        }
        if (read.failure())
            std::rethrow_exception(read.failure());
        if (!read.error().isEmpty())
            throw PelloraError(read.error());
        return read.takeRows();
    };
    if (!handle) {
        const bool server = ServerLink::HandleOf(db) != nullptr;
        std::shared_ptr<const ResultRows> rows;
        // The read runs in the background only for a server outside a transaction.
        if (server && connection && !connection->inTransaction()) {
            // Outside a transaction nothing was sent ahead: the read goes out at once and is waited for.
            connection->runRead([&] {
                BackgroundRead read(m_connectionName, m_sql, m_bindings);
                rows = await(read);
            });
            return rows;
        }
        // A server is asked in one round trip a statement; any other engine through Qt's driver.
        const auto read = [this] {
            const QSqlDatabase current = QSqlDatabase::database(m_connectionName, false);
            return std::make_shared<const ResultStore>(ServerLink::HandleOf(current)
                                                           ? ServerStatement::Read(current, m_sql, m_bindings)
                                                           : QtSqlReader::read(current, m_sql, m_bindings));
        };
        // Without a Connection object the read simply runs on this thread.
        if (!connection)
            return read();
        connection->runRead([&] { rows = read(); });
        return rows;
    }
    // Inside a transaction only the program's own connection sees what the transaction wrote; a file-less
    // database has no second connection.
    const char *file = sqlite3_db_filename(handle, "main");
    // An empty or missing file name means a database with no file, which a second connection could
    // not open.
    if (!sqlite3_get_autocommit(handle) || !file || !*file)
        return SqliteReader::read(handle, m_connectionName, m_sql, m_bindings);

    BackgroundRead read(QString::fromUtf8(file), m_connectionName, m_sql, m_bindings);
    return await(read);
}

void Query::open()
{
    // Taking the kept rows out first leaves the pending queued reset with nothing to drop.
    std::shared_ptr<const ResultRows> previous = std::exchange(m_closedRows, {});
    std::shared_ptr<const ResultRows> rows;
    try {
        rows = readRows(std::move(previous), m_closedRow);
    } catch (const ActionCancelled &) {
        // A cancellation has already restored or closed what is shown, so it passes on untouched;
        // any other failure closes the query first.
        throw;
    } catch (...) {
        close();
        throw;
    }
    const int first = rows->rowCount() > 0 ? 0 : -1;
    show(std::move(rows), first);
}

int Query::execute()
{
    int affected = 0;
    const auto run = [&] {
        const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (ServerLink::HandleOf(db)) {
            affected = ServerStatement::Execute(db, m_sql, m_bindings);
            return;
        }
        QSqlQuery q = QtSqlReader::exec(db, m_sql, m_bindings);
        // Reports the driver's count of affected rows; finish frees the statement at once.
        affected = q.numRowsAffected();
        q.finish();
    };
    Connection *connection = Connection::named(m_connectionName);
    if (!connection) {
        run();
        return affected;
    }
    connection->ensureConnected();
    // On the server a write runs in a transaction of its own, whose commit can be told apart after a lost answer.
    if (connection->isServer() && !connection->inTransaction()) {
        connection->runTransaction(run);
        return affected;
    }
    // Otherwise the statement runs while Connection::Busy is held for its length.
    Connection::Busy busy(*connection);
    run();
    return affected;
}

void Query::send()
{
    Connection *connection = Connection::named(m_connectionName);
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Without a server link this is a plain execute. On the server the statement is only sent,
    // inside the current transaction or a new one of its own, and no count is returned.
    if (!connection || !connection->isServer() || !ServerLink::HandleOf(db)) {
        execute();
        return;
    }
    connection->ensureConnected();
    if (connection->inTransaction())
        ServerStatement::Send(db, m_sql, m_bindings);
    else
        connection->runTransaction([this] {
            ServerStatement::Send(QSqlDatabase::database(m_connectionName, false), m_sql, m_bindings);
        });
}

int Query::recordCount() const
{
    return m_rows ? m_rows->rowCount() : 0;
}

QStringList Query::fieldNames() const
{
    return m_rows ? m_rows->fields() : QStringList();
}

void Query::first()
{
    setRow(isEmpty() ? -1 : 0);
    m_eof = isEmpty();
}

// Past the last row the cursor stays put and only end of file is set. With 3 rows, first, next,
// next visit rows 0, 1 and 2, and the next call ends the loop.
void Query::next()
{
    if (m_row + 1 < recordCount())
        setRow(m_row + 1);
    else
        m_eof = true;
}

void Query::last()
{
    setRow(recordCount() - 1);
    // On an empty result recordCount() − 1 is −1, which setRow accepts only then.
    m_eof = isEmpty();
}

void Query::setRow(int row)
{
    // Row −1 is valid only for an empty result; any other out-of-range row is ignored and leaves
    // the end-of-file flag as it was. A valid row on a non-empty result clears end of file.
    if (row < -1 || row >= recordCount() || (row == -1 && !isEmpty()))
        return;
    m_eof = isEmpty();
    if (row == m_row)
        return;
    m_row = row;
    emit currentRowChanged(m_row);
}

bool Query::locate(const QString &field, const QVariant &value)
{
    const int column = fieldIndex(field);
    if (column < 0 || !m_rows)
        return false;
    // When nothing matches, false is returned and the cursor stays where it was.
    const int row = m_rows->firstRowOf(column, value);
    if (row < 0)
        return false;
    setRow(row);
    return true;
}

int Query::fieldIndex(const QString &field) const
{
    if (!m_rows)
        return -1;
    const QStringList &fields = m_rows->fields();
    for (int i = 0; i < fields.size(); ++i) {
        // Field names match ignoring case; when two names differ only in case, the first one wins.
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Query::existingField(const QString &field) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw PelloraError(QStringLiteral("%1：没有字段“%2”").arg(objectName(), field));
    return column;
}

void Query::readRows(int first, int count, const QStringList &fields, const StoredRowReader &onRow) const
{
    std::vector<int> columns;
    for (const QString &field : fields)
        columns.push_back(existingField(field));
    // Count is cut to the rows that remain; a start at or past the end, or a negative start, reads
    // nothing.
    count = std::min(count, recordCount() - first);
    if (first >= 0 && count > 0)
        m_rows->readRows(first, count, columns, onRow);
}

QVariant Query::cell(const QString &field) const
{
    // An unknown field raises an error even when no row is current; with no current row the value
    // is null.
    const int column = existingField(field);
    if (m_row < 0 || m_row >= recordCount())
        return {};
    return m_rows->value(m_row, column);
}

QVariant Query::value(const QString &field) const
{
    return cell(field);
}

QString Query::displayText(const QVariant &value)
{
    return ShownText(value);
}

QString Query::text(const QString &field) const
{
    return displayText(cell(field));
}

double Query::number(const QString &field) const
{
    const QVariant v = cell(field);
    // Null reads as 0, text is parsed, and any other value is converted directly.
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return StrToFloat(v.toString());
    return v.toDouble();
}

qint64 Query::integer(const QString &field) const
{
    const QVariant v = cell(field);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return StrToInt(v.toString());
    return v.toLongLong();
}

int Query::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : recordCount();
}

int Query::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rows ? 0 : m_rows->columnCount();
}

QVariant Query::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= recordCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(m_rows->value(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole) {
        const bool number = m_rows->isNumber(index.row(), index.column());
        // Numbers are right-aligned and everything else is left-aligned, each centred vertically.
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant Query::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal headers show the field names; any other header, or any column beyond the fields,
    // falls to the base class.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section < columnCount())
        return m_rows->fields()[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}
