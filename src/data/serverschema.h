#pragma once

#include <QStringList>

// The tables of the program on a PostgreSQL server: the same tables, columns and indexes as the SQLite file. Text
// columns are citext under the "C" collation: "=", "like", ordering and uniqueness ignore the letter case of Latin
// letters only and order the rest by code point, as SQLite's NOCASE does.
namespace ServerSchema {

// The statements that create the tables in an empty database, in order, and mark them with their version.
QStringList CreateStatements();

// The statements that create the traceability codes' tables, which a server database made before them lacks.
QStringList TraceCodeTableStatements();

// The tables a workstation keeps to itself for the length of its connection: the working lines, their
// traceability codes and the print staging tables. Temporary tables of the same names hide the shared ones (the
// session's search path names pg_temp first), so every statement, "insert ... select *" included, stays as it is
// on SQLite, and two workstations never see each other's lines. The working lines still draw their iid from the
// one shared sequence, so that a line keyed after a saved note is loaded gets a larger iid than every line of that
// note.
QStringList SessionStatements();

// The names of those tables.
QStringList SessionTables();

// The tables in the order the copy to a server writes them.
QStringList Tables();

} // namespace ServerSchema
