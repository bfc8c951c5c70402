#pragma once

#include <QString>

class Query;

// A master-data list as its page shows it in a grid: every row of one table in the order the rows were added.

// Opens the grid's query again on every row of the table.
void ReloadList(Query &list, const QString &table);
// Deletes the grid's current row, found by its iid, with the statement query del, then reads the list again.
// False, and nothing done, when the list shows no row.
bool DeleteCurrentRow(Query &del, Query &list, const QString &table);
