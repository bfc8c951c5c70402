#pragma once

#include <QString>

// The first worksheet of an ".xls" workbook, read with FreeXL. Rows and columns count from 0.
class XlsReader
{
public:
    // Raises PelloraError naming the file when it cannot be read as a workbook.
    explicit XlsReader(const QString &fileName);
    ~XlsReader();
    XlsReader(const XlsReader &) = delete;
    XlsReader &operator=(const XlsReader &) = delete;

    // Rows up to the last one that holds a cell, the empty ones above it included.
    int rowCount() const { return int(m_rows); }

    // A cell's value as text without leading and trailing blanks: an empty cell, or one beyond the sheet, reads
    // as "", a number in the general format (3.50 as "3.5"), a date as yyyy-MM-dd.
    QString text(int row, int column) const;

private:
    QString m_fileName;
    const void *m_handle = nullptr;
    unsigned m_rows = 0;
    unsigned short m_columns = 0;
};
