// ".xlsx" workbooks offered to the import: any bytes are read as a first sheet or refused with the program's
// error; parts are unpacked and read only so far, whatever the package claims.
// Fuzzed: src/common/xlsxreader.cpp src/common/damagedfile.cpp src/common/numberformat.cpp src/common/sheetcells.cpp src/common/convert.cpp src/common/today.cpp

#include "sheetinput.h"

#include "common/xlsxreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    ReadSheetInput(ReadXlsxSheet, data, size);
    return 0;
}
