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
    const StoredColumn::Kind kind = m_columns[std::size_t(column)].kind(row);
    return kind == StoredColumn::Kind::Integer || kind == StoredColumn::Kind::Real;
}

int ResultStore::firstRowOf(int column, const QVariant &value) const
{
    return m_columns[std::size_t(column)].firstRowShowing(ShownText(value));
}

std::size_t ResultStore::bytes() const
{
    std::size_t total = sizeof *this;
    for (const StoredColumn &c : m_columns)
        total += c.bytes();
    return total;
}
