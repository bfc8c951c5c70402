#pragma once

#include "data/storedcell.h"

#include <QStringList>
#include <QVariant>

#include <vector>

// The rows of an opened statement as a query reads them: the exact count, any cell, and where a value first
// appears. Held compactly, never as a Qt value per cell.
class ResultRows
{
public:
    virtual ~ResultRows() = default;

    virtual const QStringList &fields() const = 0;
    virtual int rowCount() const = 0;
    int columnCount() const { return int(fields().size()); }
    virtual QVariant value(int row, int column) const = 0;
    virtual bool isNumber(int row, int column) const = 0;
    // The first row whose column holds the value, compared as the engine compares it or by the shown text;
    // -1 when none.
    virtual int firstRowOf(int column, const QVariant &value) const = 0;
    // Hands the cells of the given columns of count rows from first on, row by row, to onRow.
    virtual void readRows(int first, int count, const std::vector<int> &columns,
                          const StoredRowReader &onRow) const = 0;
};
