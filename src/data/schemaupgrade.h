#pragma once

#include "common/error.h"

class QSqlDatabase;

// Every database carries the version of its tables: SQLite's user_version on a file, the one row of the table
// pellora_schema on a server. A database of an earlier version, and its backups, lack columns and indexes added
// since; they get them when opened and are marked with this program's version, so that every file the users hold
// keeps working. A database marked with a later version was written by a newer program whose tables this one does
// not know: it is refused before anything in it changes.
inline constexpr int SchemaVersion = 9;

// A database written by a newer program, refused untouched.
class NewerDatabase : public PelloraError
{
public:
    explicit NewerDatabase(int version);
};

// Brings a database file up to SchemaVersion. A file that cannot be written (a backup on read-only media) is left as
// it is and read without what it lacks. Raises NewerDatabase, having changed nothing, for a later version.
void UpgradeSchema(QSqlDatabase &db);

// The same for the server database. Raises NewerDatabase, or PelloraError when the version cannot be read.
void UpgradeServerSchema(QSqlDatabase &db);

// The statement that fills an empty batch stock (x_phkcb) from the saved notes, in the tables named with the prefix
// given ("public." on a server): inbound notes add, outbound notes take.
QString BatchStockRecount(const QString &tablePrefix);

// Gives every customer, product and manufacturer without a word-by-word mnemonic code (cyzjh) the one its name
// reads as, in the tables named with the prefix given ("public." on a server). Runs inside the caller's
// transaction; false when a statement fails.
bool FillWordCodes(QSqlDatabase &db, const QString &tablePrefix);

// Makes the tables of the customers' and products' names' character pairs (x_khszb, x_spszb) afresh from the names,
// in the tables named with the prefix given. Runs inside the caller's transaction; false when a statement fails.
bool FillNamePairs(QSqlDatabase &db, const QString &tablePrefix);
