#pragma once

#include "data/storedcolumn.h"

#include <QStringList>

#include <vector>

// The rows of an opened statement, held column by column in compact form rather than as Qt values, so that a
// result of a million lines costs bytes per row. Filled once, row after row, then only read.
class ResultStore
{
public:
    ResultStore() = default;
    explicit ResultStore(const QStringList &fields);

    const QStringList &fields() const { return m_fields; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }

    // One row is added cell by cell, left to right, and closed with endRow().
    StoredColumn &column(int index) { return m_columns[std::size_t(index)]; }
    int nextRow() const { return m_rows; }
    void endRow() { ++m_rows; }
    void squeeze();

    QVariant value(int row, int column) const { return m_columns[std::size_t(column)].value(row); }
    bool isNumber(int row, int column) const;
    // The first row whose column shows the given text; -1 when none.
    int firstRowShowing(int column, const QString &text) const;
    std::size_t bytes() const;

private:
    QStringList m_fields;
    std::vector<StoredColumn> m_columns;
    int m_rows = 0;
};
