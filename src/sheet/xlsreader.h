#pragma once

#include "sheet/sheetcells.h"

#include <QByteArray>

// Reads the first worksheet of an ".xls" workbook (BIFF8 in a compound document) from the file's bytes, as
// spreadsheet programs write it: shared strings, texts, numbers, booleans and the saved results of formulas.
// Raises PelloraError in the user's words when the bytes are no readable workbook; the work done is bounded by the
// size of the bytes whatever they hold.
SheetCells ReadXlsSheet(const QByteArray &workbook);
