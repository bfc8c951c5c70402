/*
 * Reads cell text from the first worksheet of an .xls workbook through FreeXL. The constructor
 * opens the file, selects sheet 0 and reads its size, throwing with FreeXL's status when any step
 * fails; the destructor closes the handle.
 */
#include "common/xlsreader.h"

#include "common/convert.h"
#include "common/error.h"

#include <QFile>

#include <freexl.h>

XlsReader::XlsReader(const QString &fileName) : m_fileName(fileName)
{
    int status = freexl_open(QFile::encodeName(fileName).constData(), &m_handle);
    // FreeXL refuses some damaged files by handing back no workbook.
    if (status == FREEXL_OK && !m_handle)
        status = FREEXL_CRAFTED_FILE;
    if (status == FREEXL_OK)
        status = freexl_select_active_worksheet(m_handle, 0);
    if (status == FREEXL_OK)
        status = freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns);
    // A constructor that throws runs no destructor, so the handle is closed here when one was
    // opened.
    if (status != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        throw PelloraError(QStringLiteral("Cannot open file \"%1\". It is no readable .xls workbook (FreeXL error %2).")
                               .arg(fileName)
                               .arg(status));
    }
}

XlsReader::~XlsReader()
{
    freexl_close(m_handle);
}

QString XlsReader::text(int row, int column) const
{
    // Cells outside the sheet read as empty text; a failed read inside it throws.
    if (row < 0 || column < 0 || unsigned(row) >= m_rows || column >= int(m_columns))
        return {};
    FreeXL_CellValue value;
    const int status = freexl_get_cell_value(m_handle, unsigned(row), (unsigned short)column, &value);
    if (status != FREEXL_OK)
        throw PelloraError(QStringLiteral("\"%1\": the cell in row %2, column %3 cannot be read (FreeXL error %4).")
                               .arg(m_fileName)
                               .arg(row + 1)
                               .arg(column + 1)
                               .arg(status));
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return FloatToStr(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // Text cells and FreeXL's date and time cells come back as UTF-8 text, trimmed; any other
        // cell type reads as empty.
        return QString::fromUtf8(value.value.text_value).trimmed();
    default:
        return {};
    }
}
