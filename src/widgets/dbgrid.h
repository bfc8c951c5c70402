#pragma once

#include <QList>
#include <QPair>
#include <QTableView>

class Query;
class GridColumns;

// A read-only grid over a query: whole rows selected, titles centred, no editing. Its current row is the
// query's current row, both ways.
class DbGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DbGrid(QWidget *parent = nullptr);

    // The columns shown, left to right: field name and title. Without columns every field shows under its name.
    void setColumns(const QList<QPair<QString, QString>> &columns);
    void setQuery(Query *query);
    Query *query() const { return m_query; }
    // The field names shown, in order (what the spreadsheet export writes).
    QStringList visibleFields() const;

private:
    void followQuery(int row);

    Query *m_query = nullptr;
    GridColumns *m_columns;
    bool m_syncing = false;
    // The column widths the grid keeps, and the fields they belong to.
    QList<int> m_widths;
    QStringList m_widthFields;
};

// The iid of the line last clicked in the entry grid or the detail query grid.
extern int SelectedLineId;
