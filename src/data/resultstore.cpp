/*
 * Answers each read of a filled result from the StoredColumn of the asked column, which keeps the
 * cells compactly; rows are added through column() and endRow(), then squeeze() runs once before
 * reading.
 */
#include "data/resultstore.h"

#include "common/convert.h"

ResultStore::ResultStore(const QStringList &fields) : m_fields(fields), m_columns(std::size_t(fields.size())) {}

void ResultStore::squeeze()
{
    for (StoredColumn &c : m_columns)
        c.squeeze();
}

bool ResultStore::isNumber(int row, int column) const
{
    // A cell counts as a number only when its column stored it as an integer or a real.
    const StoredColumn::Kind kind = m_columns[std::size_t(column)].kind(row);
    return kind == StoredColumn::Kind::Integer || kind == StoredColumn::Kind::Real;
}

int ResultStore::firstRowOf(int column, const QVariant &value) const
{
    return m_columns[std::size_t(column)].firstRowShowing(ShownText(value));
}

void ResultStore::readRows(int first, int count, const std::vector<int> &columns,
                           const StoredRowReader &onRow) const
{
    // One buffer serves every row, so each row's cells overwrite the previous row's before onRow
    // sees them.
    std::vector<StoredCell> cells(columns.size());
    for (int row = first; row < first + count; ++row) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            cells[i] = m_columns[std::size_t(columns[i])].cell(row);
        onRow(row, cells);
    }
}

std::size_t ResultStore::bytes() const
{
    // The object itself plus each column's own stored bytes.
    std::size_t total = sizeof *this;
    for (const StoredColumn &c : m_columns)
        total += c.bytes();
    return total;
}
