#pragma once

#include "sheet/sheetcells.h"

#include <QByteArray>

// Reads the first worksheet of an ".xlsx" workbook (Office Open XML in a zip package) from the file's bytes:
// shared and inline strings, numbers, dates, booleans and the saved results of formulas. Raises PelloraError in
// the user's words when the bytes are no readable workbook; every part is unpacked only up to a fixed size and
// read to a fixed depth, so no input makes the work unbounded.
SheetCells ReadXlsxSheet(const QByteArray &workbook);
