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
// The statements that create the change history of the saved notes.
QStringList HistoryTableStatements();
// The statements that create the tables of business scope and licences, and the one that lists the delivered
// categories in a server database made before them (a new one takes the file's).
QStringList LicenceTableStatements();
QString DeliveredCategoriesStatement();
// The statements that create the outbound review of the saved notes.
QStringList ReviewTableStatements();
// The statements that create the tables of the customers' and products' names' character pairs, which the copy to
// a server fills from the names rather than copying them.
QStringList NamePairTableStatements();
// The statements that create the stock of each batch.
QStringList BatchStockTableStatements();

// The tables a workstation keeps to itself: the working lines, their traceability codes and the print staging
// tables, in a schema of its own that comes first in its search path. They hide the shared tables of the same
// names, so every statement, "insert ... select *" included, stays as it is on SQLite, and two workstations never
// see each other's lines. Being ordinary tables they outlast a lost connection or a server restart, and the
// workstation finds its lines again on its next connection.
QStringList SessionTables();
// The schema of the workstation in a slot.
QString WorkstationSchema(int slot);
// The statements that make a workstation's tables afresh, empty, in its schema.
QStringList SessionTableStatements(const QString &schema);

// A workstation's tables depend on nothing that a restore of a backup drops or sets back: their text is plain text
// (the restore drops and makes again the extension behind the shared tables' text), and the working lines draw
// their iid from a sequence of their own schema, which no backup holds. Being one for every workstation, it keeps
// every line's iid unique, and a line keyed after a saved note is loaded gets a larger iid than every line of that
// note. These statements make that sequence, move it past every iid the shared tables hold (a database just
// copied or restored), and mend the tables of every workstation schema that an earlier version made; they run in
// one transaction.
QStringList LineNumberStatements();
// The query that lists the statements mending earlier workstation tables, one a row.
QString UntieQuery();

// pg_dump's pattern of the schemas a backup leaves out: the workstations' and the line numbers'. A restore
// therefore never touches what a workstation keyed, nor the numbers its lines draw.
QString LocalSchemaPattern();

// The settings of a workstation's session, its tables' schema given: its schema first in the search path, no
// notices, and keepalives from the server's side, so that the server soon ends the session of a workstation that
// vanished from the network and with it the locks it held.
QStringList SessionStatements(const QString &schema);

// The tables in the order the copy to a server writes them.
QStringList Tables();

} // namespace ServerSchema
