#pragma once

#include "sheet/sheetwriter.h"

#include <QByteArray>
#include <QString>

// A workbook in the ".xlsx" format with one worksheet of text and number cells, as Excel opens it: the default
// style, no column widths, texts as inline strings. The sheet is built in memory as cells come, row by row and left
// to right, and the package is deflated at a fast level when saved.
class XlsxWriter : public SheetWriter
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    explicit XlsxWriter(const QString &sheetName = QStringLiteral("Sheet1"));

    int maxRows() const override { return MaxRows; }
    void reserve(qsizetype cells) override;
    // A cell must come after the last one written, in a later row or further right in the same one.
    void setText(int row, int column, QStringView text) override;
    void setNumber(int row, int column, double value) override;

    // The whole file's bytes.
    QByteArray workbook() const;
    // Writes the file through QSaveFile, replacing one that exists; raises PelloraError naming the file on failure.
    void save(const QString &fileName) override;

    // Text as the character data of an element of a part (an attribute's value when `attribute`): markup
    // characters as references, characters XML cannot carry (controls, U+FFFE, U+FFFF) and a text that would read
    // as such an escape in the _xHHHH_ form spreadsheet programs read back, a lone surrogate as U+FFFD.
    static void appendEscaped(QByteArray &out, QStringView text, bool attribute = false);

private:
    // No character takes more than this many bytes escaped.
    static constexpr qsizetype MaxEscapedBytes = 7;

    static char *putEscaped(char *at, QStringView text, bool attribute = false);
    // Starts the cell's element, and its row's when it is the first of the row, with room for `room` bytes more;
    // returns where the cell goes on.
    char *beginCell(int row, int column, qsizetype room);

    QString m_sheetName;
    // The rows of the sheet's data, each row's element closed when the next begins (and the last one on saving).
    QByteArray m_rows;
    // The last cell written, and the used range's corners.
    int m_row = -1;
    int m_column = -1;
    int m_firstRow = -1;
    int m_firstColumn = MaxColumns;
    int m_lastColumn = -1;
};
