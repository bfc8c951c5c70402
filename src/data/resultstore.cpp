#include "data/resultstore.h"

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

int ResultStore::firstRowShowing(int column, const QString &text) const
{
    return m_columns[std::size_t(column)].firstRowShowing(text);
}

std::size_t ResultStore::bytes() const
{
    std::size_t total = sizeof *this;
    for (const StoredColumn &c : m_columns)
        total += c.bytes();
    return total;
}
