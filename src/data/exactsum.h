#pragma once

struct sqlite3;

// A month of amounts summed one real at a time carries the additions' rounding into the fifteen digits a total is
// shown with (54061528.9299998 where the amounts add up to .93). This replaces sum() on a connection to the
// database file with one that keeps each addition's lost low part, as SQLite does itself from 3.43 on; integers
// still add exactly and an integer overflow is still an error. The server adds the same statements' values as
// decimals (each sum is over `cast(x as numeric)`), which the file reads as the values themselves.
void InstallExactSum(sqlite3 *db);
