/*
 * Picks a reader by the workbook's first bytes. For a file, it reads the whole file within a size
 * limit and puts the file's name in front of any failure.
 */
#include "sheet/sheetfile.h"

#include "sheet/compoundfile.h"
#include "common/error.h"
#include "common/fileerror.h"
#include "sheet/xlsreader.h"
#include "sheet/xlsxreader.h"

#include <QFile>

namespace {
// Far beyond any list of products or customers; a larger file is not read into memory at all.
constexpr qint64 MaxFileSize = 256 * 1024 * 1024;
} // namespace

SheetCells ReadSheet(const QByteArray &workbook)
{
    if (CompoundFile::hasSignature(workbook))
        return ReadXlsSheet(workbook);
    // A ZIP local file header begins an .xlsx package.
    if (workbook.startsWith("PK\x03\x04"))
        return ReadXlsxSheet(workbook);
    throw PelloraError(QStringLiteral("不是Excel工作簿（.xls或.xlsx）。"));
}

SheetCells ReadSheetFile(const QString &fileName)
{
    try {
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw PelloraError(FileErrorReason(file));
        // Checked before readAll, so an oversized file is never loaded into memory.
        if (file.size() > MaxFileSize)
            throw PelloraError(QStringLiteral("文件过大。"));
        return ReadSheet(file.readAll());
    } catch (const PelloraError &e) {
        throw PelloraError(QStringLiteral("无法读取文件“%1”：%2").arg(fileName, e.message()));
    }
}
