#pragma once

#include <QString>

class QSqlDatabase;
class TDemoDM;

// The database file as a whole: backups of it and restores from them. Every file they write is either complete
// or as it was before.

// The backup file in a folder: "vrndemo.mdb", or the file there whose name differs from it only in letter case.
QString BackupFileIn(const QString &folder);

// Copies source to target through a temporary file beside the target that is renamed into place, so that the
// target is either the whole copy or untouched. Raises PelloraError.
void CopyFileWhole(const QString &source, const QString &target);

// True when the file is a database of this program: it opens read-only, passes SQLite's quick check and holds
// every table of the reference database with the same columns in the same order. The file is not changed.
bool IsDatabaseLike(const QString &file, const QSqlDatabase &reference);

// Closes the connection, copies the database file to backupFile and opens the connection again. False when the
// copy failed (an earlier backupFile stays as it was). Raises PelloraError only when the reopening fails.
bool BackupDatabase(TDemoDM &dm, const QString &backupFile);

// Removes what a restore killed midway leaves beside the database file: the copy it was checking and that copy's
// unfinished write.
void RemoveRestoreLeftovers(const QString &databaseFile);

enum class RestoreOutcome { Restored, NotADatabase, Failed };

// Replaces the database file by a copy of source. The copy is made and checked beside the database file before
// the connection closes, then renamed over it, and the connection is opened again: on NotADatabase and Failed the
// database file is as it was. Raises PelloraError only when the reopening fails.
RestoreOutcome RestoreDatabase(TDemoDM &dm, const QString &source);
