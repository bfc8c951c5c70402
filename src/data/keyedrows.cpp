/*
 * Keeps the result of a whole-row select over one table as a list of row ids and fetches the cells
 * by rowid only when they are asked for. Whole pages of rows go into a small cache that forgets
 * its oldest pages first. readRows reads straight past that cache. firstRowOf lets the table's
 * index find the matching row ids, and positionOf maps them back to positions in the statement's
 * order. Each read looks up the connection by name, so a closed connection gives empty cells
 * rather than an error.
 */
#include "data/keyedrows.h"

#include "common/error.h"
#include "data/databaseerror.h"
#include "data/sqlitereader.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>

#include <sqlite3.h>

#include <algorithm>
#include <numeric>

namespace {
// For example, row 130 lies on page 2 (130 / 64), which covers rows 128 to 191, or fewer on the
// last page.
constexpr int PageRows = 64;
// About two screens of a tall grid and a walk's neighbourhood; older pages are read again when needed.
constexpr std::size_t KeptPages = 32;

// Doubles any double quote inside the name, so names holding quotes or reserved words still make
// valid SQL.
QString Quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Text and any other storage class fall to the default branch and are read as UTF-8, taking the
// byte count so that embedded zero bytes are kept.
QVariant Cell(sqlite3_stmt *s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, column));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                                          sqlite3_column_bytes(s, column)));
    }
}

sqlite3 *Handle(const QString &connectionName)
{
    return SqliteReader::handleOf(QSqlDatabase::database(connectionName, false));
}
} // namespace

KeyedRows::KeyedRows(const QString &connectionName, const QString &table, const QStringList &fields,
                     std::vector<qint64> rowIds)
    : m_connectionName(connectionName), m_table(table), m_fields(fields), m_rowIds(std::move(rowIds))
{
    // When the ids already ascend, positionOf searches them directly and no permutation is kept.
    // Otherwise positions are sorted by id; for example, ids {7, 3, 9} give {1, 0, 2}. The stable
    // sort keeps equal ids in their result order.
    if (!std::is_sorted(m_rowIds.begin(), m_rowIds.end())) {
        m_byRowId.resize(m_rowIds.size());
        std::iota(m_byRowId.begin(), m_byRowId.end(), 0U);
        std::stable_sort(m_byRowId.begin(), m_byRowId.end(),
                         [this](std::uint32_t a, std::uint32_t b) { return m_rowIds[a] < m_rowIds[b]; });
    }
}

QString KeyedRows::tableOf(const QString &sql)
{
    // Only the plain shape qualifies: one table and no join, grouping or compound select, which change what a row
    // is. A condition may ask another table (a sub-select) and the order may have several keys: the rows stay the
    // table's.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:(?:where|order)\\b(.*))?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // Applied only to the text after where or order; a matching word anywhere there, even inside a
    // quoted value, makes the statement not qualify.
    static const QRegularExpression other(QStringLiteral("\\b(group|union|join|intersect|except)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch() || other.match(m.captured(2)).hasMatch())
        return {};
    return m.captured(1);
}

const KeyedRows::Page &KeyedRows::page(int row) const
{
    const int number = row / PageRows;
    if (const auto it = m_pages.constFind(number); it != m_pages.cend())
        return *it;
    // Pages leave in the order they were first read: a cache hit returns early and does not
    // refresh the page's place in m_pageOrder.
    if (m_pages.size() >= int(KeptPages)) {
        m_pages.remove(m_pageOrder.front());
        m_pageOrder.erase(m_pageOrder.begin());
    }
    Page cells;
    const int first = number * PageRows;
    // The last page may be short, so its end is capped at the row count.
    const int last = std::min(first + PageRows, rowCount());
    cells.reserve((last - first) * columnCount());
    sqlite3 *db = Handle(m_connectionName);
    sqlite3_stmt *s = nullptr;
    const QByteArray sql = QStringLiteral("select * from %1 where rowid = ?").arg(Quoted(m_table)).toUtf8();
    // The page of empty cells is cached like any other.
    if (!db || sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        // The connection is gone (closed for a backup or restore): the rows show empty until the query runs again.
        cells.resize((last - first) * columnCount());
    } else {
        // One read transaction for the page: a statement on its own takes and gives back the file's lock, which
        // costs the system calls of several row lookups. Inside a transaction of the program's the rows are read
        // in that one.
        const bool own = sqlite3_get_autocommit(db) && sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int r = first; r < last; ++r) {
            sqlite3_bind_int64(s, 1, m_rowIds[std::size_t(r)]);
            // A row deleted since its id was taken finds nothing and shows as nulls in every
            // column.
            const bool found = sqlite3_step(s) == SQLITE_ROW;
            for (int c = 0; c < columnCount(); ++c)
                cells.append(found ? Cell(s, c) : QVariant());
            // Reset before the next bind, so the one prepared statement serves every row of the
            // page.
            sqlite3_reset(s);
        }
        // A transaction is ended only when this code began it. Since the page only reads, a failed
        // commit is rolled back with nothing lost.
        if (own && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(s);
    m_pageOrder.push_back(number);
    // The returned reference holds only until the next page() call, which may evict or insert
    // pages; value() uses it at once.
    return *m_pages.insert(number, cells);
}

void KeyedRows::readRows(int first, int count, const std::vector<int> &columns,
                         const StoredRowReader &onRow) const
{
    // One cell vector is reused for every row. Text cells point into the statement's own buffer,
    // so onRow must copy any text it keeps before the next step or reset.
    std::vector<StoredCell> cells(columns.size());
    sqlite3 *db = Handle(m_connectionName);
    sqlite3_stmt *s = nullptr;
    const QByteArray sql = QStringLiteral("select * from %1 where rowid = ?").arg(Quoted(m_table)).toUtf8();
    if (!db || sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
        // The connection is gone, as for a page: the rows read empty.
        sqlite3_finalize(s);
        for (int row = first; row < first + count; ++row)
            onRow(row, cells);
        return;
    }
    const bool own = sqlite3_get_autocommit(db) && sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    // Finalises the statement and ends this code's own transaction even when onRow throws.
    const auto done = qScopeGuard([&] {
        sqlite3_finalize(s);
        if (own && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    });
    for (int row = first; row < first + count; ++row) {
        // No bounds check is done here: the caller must keep first to first + count within the row
        // count.
        sqlite3_bind_int64(s, 1, m_rowIds[std::size_t(row)]);
        const bool found = sqlite3_step(s) == SQLITE_ROW;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            StoredCell &cell = cells[i];
            // Clears the previous row's value, so a missing row or a null cell never shows the
            // value before it.
            cell = {};
            const int column = columns[i];
            switch (found ? sqlite3_column_type(s, column) : SQLITE_NULL) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
                cell.kind = StoredCell::Kind::Integer;
                cell.integer = sqlite3_column_int64(s, column);
                break;
            case SQLITE_FLOAT:
                cell.kind = StoredCell::Kind::Real;
                cell.real = sqlite3_column_double(s, column);
                break;
            default: {
                cell.kind = StoredCell::Kind::Text;
                const char *text = reinterpret_cast<const char *>(sqlite3_column_text(s, column));
                cell.text = QByteArrayView(text, sqlite3_column_bytes(s, column));
            }
            }
        }
        onRow(row, cells);
        sqlite3_reset(s);
    }
}

QVariant KeyedRows::value(int row, int column) const
{
    // For example, with 3 columns, row 130 column 1 is item (130 % 64) × 3 + 1 = 7 of its page.
    return page(row).at((row % PageRows) * columnCount() + column);
}

bool KeyedRows::isNumber(int row, int column) const
{
    const QVariant v = value(row, column);
    // Only integer and real storage count as numbers; digits stored as text do not.
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

int KeyedRows::positionOf(qint64 rowId) const
{
    if (m_byRowId.empty()) {
        const auto it = std::lower_bound(m_rowIds.begin(), m_rowIds.end(), rowId);
        return it != m_rowIds.end() && *it == rowId ? int(it - m_rowIds.begin()) : -1;
    }
    // Searches the permutation, comparing the row ids its positions point to; it returns a
    // position, or -1 when the id is not among this result's rows.
    const auto it = std::lower_bound(m_byRowId.begin(), m_byRowId.end(), rowId,
                                     [this](std::uint32_t position, qint64 id) { return m_rowIds[position] < id; });
    return it != m_byRowId.end() && m_rowIds[*it] == rowId ? int(*it) : -1;
}

// Finds nothing (-1) without a connection. A prepare that fails raises the database's error text.
// The value's type decides whether it is bound as an integer, a real or text, and the table
// compares it with its own column rules.
int KeyedRows::firstRowOf(int column, const QVariant &value) const
{
    sqlite3 *db = Handle(m_connectionName);
    if (!db)
        return -1;
    const QByteArray sql = QStringLiteral("select rowid from %1 where %2 = ?")
                               .arg(Quoted(m_table), Quoted(m_fields.at(column)))
                               .toUtf8();
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK)
        throw PelloraError(DatabaseErrorText(db));
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(s, 1, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(s, 1, value.toDouble());
        break;
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text(s, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
    int first = -1;
    // The table returns matching rows in its own order, so the smallest position, the earliest in
    // the statement's order, is kept. Rows outside this result have no position and are skipped.
    while (sqlite3_step(s) == SQLITE_ROW) {
        const int position = positionOf(sqlite3_column_int64(s, 0));
        if (position >= 0 && (first < 0 || position < first))
            first = position;
    }
    sqlite3_finalize(s);
    return first;
}
