#pragma once

// A fuzz input offered to the import as a workbook: read by the given reader, every cell of its first sheet read
// as the import reads them, or refused with the program's error.

#include "common/error.h"
#include "sheet/sheetcells.h"

#include <QByteArray>

#include <algorithm>
#include <cstdint>

inline void ReadSheetInput(SheetCells (*read)(const QByteArray &), const std::uint8_t *data, std::size_t size)
{
    // The import reads a dozen columns; rows beyond these add nothing the first ones do not.
    constexpr int Rows = 200, Columns = 16;
    try {
        const SheetCells sheet = read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        for (int row = 0; row < std::min(sheet.rowCount(), Rows); ++row) {
            for (int column = 0; column < Columns; ++column) {
                try {
                    sheet.text(row, column);
                } catch (const PelloraError &) {
                }
            }
        }
    } catch (const PelloraError &) {
    }
}
