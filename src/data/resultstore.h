#pragma once

#include "data/resultrows.h"
#include "data/storedcolumn.h"

#include <QStringList>

#include <vector>

// The rows of an opened statement, held column by column in compact form rather than as Qt values, so that a
// result costs bytes per row. Filled once, row after row, then only read.
class ResultStore : public ResultRows
{
public:
    ResultStore() = default;
    explicit ResultStore(const QStringList &fields);

    const QStringList &fields() const override { return m_fields; }
    int rowCount() const override { return m_rows; }

    // One row is added cell by cell, left to right, and closed with endRow().
    StoredColumn &column(int index) { return m_columns[std::size_t(index)]; }
    int nextRow() const { return m_rows; }
    void endRow() { ++m_rows; }
    void squeeze();

    QVariant value(int row, int column) const override { return m_columns[std::size_t(column)].value(row); }
    bool isNumber(int row, int column) const override;
    // Compared by the shown text: a number by its general format, a null as the empty text.
    int firstRowOf(int column, const QVariant &value) const override;
    void readRows(int first, int count, const std::vector<int> &columns, const StoredRowReader &onRow) const override;
    std::size_t bytes() const;

private:
    QStringList m_fields;
    std::vector<StoredColumn> m_columns;
    int m_rows = 0;
};
