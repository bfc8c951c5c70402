// ".xls" workbooks offered to the import: any bytes are read as a first sheet or refused with the program's
// error, in work bounded by their size, with no read outside what they hold.
// Fuzzed: src/sheet/xlsreader.cpp src/sheet/compoundfile.cpp src/sheet/damagedfile.cpp src/sheet/numberformat.cpp src/sheet/sheetcells.cpp src/common/convert.cpp src/common/today.cpp

#include "sheetinput.h"

#include "sheet/xlsreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ReadSheetInput(ReadXlsSheet, data, size);
    return 0;
}
