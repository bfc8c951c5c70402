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
// The statements that create the table of code movements kept when their notes are cleared.
QStringList KeptCodeTableStatements();

// The tables a workstation keeps to itself: the working lines, their traceability codes and the print staging
// tables, in a schema of its own that comes first in its search path. They hide the shared tables of the same
// names, so every statement, "insert ... select *" included, stays as it is on SQLite, and two workstations never
// see each other's lines. Being ordinary tables they outlast a lost connection or a server restart, and the
// workstation finds its lines again on its next connection. The working lines still draw their iid from the one
// shared sequence, so that a line keyed after a saved note is loaded gets a larger iid than every line of that
// note.
QStringList SessionTables();
// The schema of the workstation in a slot, and pg_dump's pattern of them all: a backup holds no working lines.
QString WorkstationSchema(int slot);
QString WorkstationSchemaPattern();

// The settings of a workstation's session, its tables' schema given: its schema first in the search path, no
// notices, and keepalives from the server's side, so that the server soon ends the session of a workstation that
// vanished from the network and with it the locks it held.
QStringList SessionStatements(const QString &schema);

// The tables in the order the copy to a server writes them.
QStringList Tables();

} // namespace ServerSchema
