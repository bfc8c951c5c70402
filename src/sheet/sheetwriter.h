#pragma once

#include <QString>
#include <QStringView>

// What the grid export needs of a workbook file writer, whichever file type it produces. Rows and columns count
// from 0; cells are given row by row, left to right.
class SheetWriter
{
public:
    virtual ~SheetWriter() = default;

    // The rows one sheet of this file type holds, the title row included.
    virtual int maxRows() const = 0;
    // Room for about this many cells, so that a large sheet is not copied as it grows.
    virtual void reserve(qsizetype cells) = 0;
    virtual void setText(int row, int column, QStringView text) = 0;
    virtual void setNumber(int row, int column, double value) = 0;
    // Writes the file through QSaveFile, replacing one that exists; raises PelloraError naming the file on failure.
    virtual void save(const QString &fileName) = 0;
};
