/*
 * Turns a structural detail into the single damaged-file message that the workbook readers raise.
 */
#include "sheet/damagedfile.h"

#include "common/error.h"

void RefuseDamagedFile(const QString &detail)
{
    throw PelloraError(QStringLiteral("文件已损坏，无法读取（%1）。").arg(detail));
}
