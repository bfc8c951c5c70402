#pragma once

// Workbooks the program wrote, read back by readers that are not the program's own: FreeXL for .xls, and openpyxl
// (Debian's python3-openpyxl, which tools/install-deps.sh installs) for .xlsx. Both give the first sheet, a row's
// cells joined by "|", numbers as the program shows them (openpyxl's line ends and backslashes in a text as \n, \r
// and \\).

#include "common/convert.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <freexl.h>

inline QStringList ReadXls(const QString &file)
{
    QStringList lines;
    const void *handle = nullptr;
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_open(QFile::encodeName(file).constData(), &handle) != FREEXL_OK
        || freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        return {QStringLiteral("unreadable")};
    }
    for (unsigned r = 0; r < rows; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            freexl_get_cell_value(handle, r, c, &v);
            switch (v.type) {
            case FREEXL_CELL_INT:
                cells << FloatToStr(double(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                cells << FloatToStr(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cells << QString::fromUtf8(v.value.text_value);
                break;
            default:
                cells << QString();
            }
        }
        lines << cells.join(QLatin1Char('|'));
    }
    freexl_close(handle);
    return lines;
}

// Debian's interpreter, which python3-openpyxl belongs to (another one on the PATH may lack it).
inline const QString XlsxReaderPython = QStringLiteral("/usr/bin/python3");

// Whether openpyxl is there to read .xlsx; a test skips its .xlsx read-back, saying so, when it is not.
inline bool XlsxReaderAvailable()
{
    return QProcess::execute(XlsxReaderPython, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

inline QStringList ReadXlsx(const QString &file)
{
    static const QString script = QStringLiteral(R"(
import datetime, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)
def text(v):
    if v is None:
        return ''
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    if isinstance(v, datetime.datetime):
        return v.strftime('%Y-%m-%d')
    return str(v).replace('\\', '\\\\').replace('\n', '\\n').replace('\r', '\\r')
for row in book.worksheets[0].iter_rows(values_only=True):
    sys.stdout.buffer.write(('|'.join(text(v) for v in row) + '\n').encode('utf-8'))
)");
    QProcess python;
    python.start(XlsxReaderPython, {QStringLiteral("-c"), script, file});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return {QStringLiteral("unreadable: ") + QString::fromUtf8(python.readAllStandardError())};
    QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeLast(); // after the last line's end
    return lines;
}
