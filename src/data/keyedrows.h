#pragma once

#include "data/resultrows.h"

#include <QHash>
#include <QVector>

#include <cstdint>
#include <vector>

// The rows of a "select * from" one table, held as the table's row ids in the statement's order: eight bytes a
// row however wide the table. The cells are read from the table when first asked for, a page of rows at a time,
// so a grid over a million lines reads only the lines it shows.
class KeyedRows : public ResultRows
{
public:
    KeyedRows(const QString &connectionName, const QString &table, const QStringList &fields,
              std::vector<qint64> rowIds);

    // The table of a statement that selects whole rows of one table ("select * from t where ... order by ...");
    // empty for any other statement.
    static QString tableOf(const QString &sql);

    const QStringList &fields() const override { return m_fields; }
    int rowCount() const override { return int(m_rowIds.size()); }
    QVariant value(int row, int column) const override;
    bool isNumber(int row, int column) const override;
    // Asks the table for the rows holding the value (its index finds them), then takes the earliest of them here.
    int firstRowOf(int column, const QVariant &value) const override;
    // Reads the rows from the table as they are now, in one read transaction, without keeping them as a page.
    void readRows(int first, int count, const std::vector<int> &columns, const StoredRowReader &onRow) const override;

private:
    using Page = QVector<QVariant>;
    const Page &page(int row) const;
    int positionOf(qint64 rowId) const;

    QString m_connectionName;
    QString m_table;
    QStringList m_fields;
    std::vector<qint64> m_rowIds;
    // Positions ordered by row id, for finding a row's position; empty when the row ids themselves ascend.
    std::vector<std::uint32_t> m_byRowId;
    // The pages read most recently, by page number, each the cells of its rows row after row.
    mutable QHash<int, Page> m_pages;
    mutable std::vector<int> m_pageOrder;
};
