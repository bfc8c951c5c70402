/*
 * Collects cells in the order the readers write them and sorts them only when a cell is first
 * read. add records whether the cells appended so far are still strictly in row-then-column order.
 * text calls order, which sorts the cells and drops overwritten ones, and then finds the cell by
 * binary search. An unreadable cell raises its reason only when that cell is read.
 */
#include "sheet/sheetcells.h"

#include "common/error.h"

#include <algorithm>

void SheetCells::setText(int row, int column, const QString &text)
{
    add({row, column, text.trimmed(), {}});
}

void SheetCells::setUnreadable(int row, int column, const QString &reason)
{
    add({row, column, {}, reason});
}

void SheetCells::setBoolean(int row, int column, bool value)
{
    setText(row, column, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void SheetCells::setErrorValue(int row, int column, const QString &name)
{
    setUnreadable(row, column, QStringLiteral("单元格是错误值 %1").arg(name));
}

void SheetCells::add(Cell cell)
{
    if (!m_cells.isEmpty()) {
        const Cell &last = m_cells.constLast();
        // A position equal to or before the last one means a rewrite or out-of-order input, so a
        // sort becomes necessary.
        if (last.row > cell.row || (last.row == cell.row && last.column >= cell.column))
            m_ordered = false;
    }
    // Counts unreadable cells as well as text cells.
    m_rows = std::max(m_rows, cell.row + 1);
    m_cells.append(std::move(cell));
}

void SheetCells::order() const
{
    if (m_ordered)
        return;
    // Of two values for one cell the later one stays.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell &a, const Cell &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    QVector<Cell> unique;
    unique.reserve(m_cells.size());
    for (Cell &c : m_cells) {
        if (!unique.isEmpty() && unique.constLast().row == c.row && unique.constLast().column == c.column)
            unique.last() = std::move(c);
        else
            unique.append(std::move(c));
    }
    m_cells = std::move(unique);
    m_ordered = true;
}

QString SheetCells::text(int row, int column) const
{
    order();
    // The cells are now in (row, column) order, so lower_bound finds the first cell at or after
    // the position asked for.
    const auto found = std::lower_bound(m_cells.cbegin(), m_cells.cend(), std::pair(row, column),
                                        [](const Cell &c, const std::pair<int, int> &key) {
                                            return c.row != key.first ? c.row < key.first : c.column < key.second;
                                        });
    if (found == m_cells.cend() || found->row != row || found->column != column)
        return {};
    if (!found->unreadable.isEmpty())
        throw PelloraError(QStringLiteral("第%1行%2列的值无法读取：%3。")
                               .arg(row + 1)
                               .arg(columnName(column), found->unreadable));
    return found->text;
}

QString SheetCells::columnName(int column)
{
    QString name;
    // Column 25 gives n = 26, which is "Z". Column 26 gives n = 27, which yields "A" and then n =
    // 1, another "A", making "AA".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}
