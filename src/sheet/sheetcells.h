#pragma once

#include <QString>
#include <QVector>

// The cells of a workbook's first sheet as the texts the import reads, whichever file format they came from.
// A cell whose value could not be read keeps the reason, so that reading it stops the import with a message that
// names the cell instead of passing on an empty text. Rows and columns count from 0.
class SheetCells
{
public:
    // A value's text, stored without leading and trailing blanks; a cell written twice keeps its last value.
    void setText(int row, int column, const QString &text);
    void setUnreadable(int row, int column, const QString &reason);
    // A boolean reads as the spreadsheet programs show it, TRUE or FALSE.
    void setBoolean(int row, int column, bool value);
    // An error value such as #DIV/0! cannot be imported: the cell is unreadable.
    void setErrorValue(int row, int column, const QString &name);

    // Room for this many cells, so that a large sheet is not copied as it grows.
    void reserve(qsizetype cells) { m_cells.reserve(cells); }

    // Rows up to the last one that holds a cell, the empty ones above it included.
    int rowCount() const { return m_rows; }
    // "" for an empty cell or one beyond the sheet; raises PelloraError naming the cell when it is unreadable.
    QString text(int row, int column) const;

    // The name a spreadsheet program gives a column: A, B, ... Z, AA, ...
    static QString columnName(int column);

private:
    struct Cell
    {
        int row;
        int column;
        QString text;
        QString unreadable;
    };

    void add(Cell cell);
    // Puts the cells in reading order once, after the last was added.
    void order() const;

    mutable QVector<Cell> m_cells;
    mutable bool m_ordered = true;
    int m_rows = 0;
};
