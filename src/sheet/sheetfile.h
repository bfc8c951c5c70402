#pragma once

#include "sheet/sheetcells.h"

#include <QByteArray>
#include <QString>

// The first sheet of a workbook of either type, ".xls" or ".xlsx", told apart by the bytes rather than the name.
// Raises PelloraError in the user's words when the bytes are neither.
SheetCells ReadSheet(const QByteArray &workbook);
// The same for a file; the message names the file.
SheetCells ReadSheetFile(const QString &fileName);
