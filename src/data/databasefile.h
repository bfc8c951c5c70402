#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;
class TDemoDM;
struct ServerChoice;

// The database file as a whole: backups of it and restores from them. Every file they write is either complete
// or as it was before.

// The backup file in a folder: "vrndemo.mdb", or the file there whose name differs from it only in letter case.
QString BackupFileIn(const QString &folder);

// The backup of a server database in a folder: the pg_dump archive "<database>.dump".
QString ServerBackupFileIn(const QString &folder, const ServerChoice &server);

// Copies source to target through a temporary file beside the target that is renamed into place, so that the
// target is either the whole copy or untouched. Raises PelloraError.
void CopyFileWhole(const QString &source, const QString &target);

// SQLite's own check of a database: the structure of every page (quick), or also every index against its table
// (full, reading the whole file). The problems it reports, the first few; none for a sound database.
enum class CheckDepth { Quick, Full };
QStringList DatabaseProblems(const QSqlDatabase &db, CheckDepth depth);

// On a server, NoDumpProgram: pg_dump is not installed on this computer; ServerUnreachable: the server does not
// answer (pg_dump's own words go to the log).
enum class BackupOutcome { BackedUp, Damaged, Failed, NoDumpProgram, ServerUnreachable };

// Copies the database file to backupFile while no connection holds it, and opens the connection again. A database
// that fails the quick check is not copied (Damaged): an earlier backup is worth more than a copy of the damage.
// On Damaged and Failed an earlier backupFile stays as it was. Raises PelloraError only when the reopening fails.
// On a server the connection stays open and pg_dump writes its archive of the server database to backupFile.
BackupOutcome BackupDatabase(TDemoDM &dm, const QString &backupFile);

// Removes what a restore killed midway leaves beside the database file: the copy it was checking and that copy's
// unfinished write.
void RemoveRestoreLeftovers(const QString &databaseFile);

enum class RestoreOutcome { Restored, Damaged, NotOurs, Newer, Failed };

// Replaces the database file by a copy of source. The copy is made and checked beside the database file before
// the connection closes, then renamed over it, and the connection is opened again. Only a copy that passes the full
// check (else Damaged) and whose schema is exactly the program's own, tables, columns and indexes with no trigger or
// view, and which holds the super-user (else NotOurs) and was not written by a newer program (else Newer) is taken. On any outcome but Restored the database file is as
// it was. Raises PelloraError only when the reopening fails. A server database is restored on the server, never
// from here.
RestoreOutcome RestoreDatabase(TDemoDM &dm, const QString &source);
