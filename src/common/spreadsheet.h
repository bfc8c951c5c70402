#pragma once

class DbGrid;

// Writes the grid's visible columns (titles in row 1, one record per row below, at most 65535 records) into a
// new ".xls" workbook file chosen by the operator, then opens it in the desktop's spreadsheet program.
// Does nothing when the grid's query is not open or holds no rows.
void ExportGridToSpreadsheet(DbGrid *grid);
