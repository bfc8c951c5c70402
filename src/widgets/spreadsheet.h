#pragma once

class DbGrid;

// Writes the grid's visible columns (titles in row 1, one record per row below, as many as the sheet holds) into a
// new workbook file chosen by the operator, ".xls" unless the operator picks ".xlsx", then opens it in the
// desktop's spreadsheet program. Long exports show progress and can be cancelled, leaving no file written.
// Does nothing when the grid's query is not open or holds no rows.
void ExportGridToSpreadsheet(DbGrid *grid);
