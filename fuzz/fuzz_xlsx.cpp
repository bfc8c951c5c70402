// ".xlsx" workbooks offered to the import: any bytes are read as a first sheet or refused with the program's
// error; parts are unpacked and read only so far, whatever the package claims.
// Fuzzed: src/sheet/xlsxreader.cpp src/sheet/zipmemory.cpp src/sheet/xmlscanner.cpp src/sheet/damagedfile.cpp src/sheet/numberformat.cpp src/sheet/sheetcells.cpp src/common/convert.cpp src/common/today.cpp

#include "sheetinput.h"

#include "sheet/xlsxreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ReadSheetInput(ReadXlsxSheet, data, size);
    return 0;
}
