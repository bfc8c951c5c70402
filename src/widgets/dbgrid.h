#pragma once

#include <QList>
#include <QPair>
#include <QTableView>

class Query;
class GridColumns;

// A read-only grid over a query: whole rows selected, titles centred, no editing. Its current row is the
// query's current row, both ways. Tab leaves the grid instead of walking its cells. Columns are as wide as their
// title and the widest value in view, growing as wider values come into view; a width set by hand stays.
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void followQuery(int row);
    // A new result of the query: the widths carried over it, or started from the titles for another layout.
    void takeResult();
    // Widens every column the operator has not sized to its title and the rows in view; never narrows one.
    void widenToRowsInView();

    Query *m_query = nullptr;
    GridColumns *m_columns;
    bool m_syncing = false;
    // The column widths the grid keeps over reloads, and the fields they belong to.
    QList<int> m_widths;
    QStringList m_widthFields;
    // Columns the operator sized by hand: their width stays as set.
    QList<bool> m_sizedByHand;
    // While the grid sets widths itself (or the view resets them), a resized section is none of the operator's.
    bool m_sizing = false;
};
