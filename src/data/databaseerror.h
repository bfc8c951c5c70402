#pragma once

#include <QString>

class QSqlError;
struct sqlite3;

// A failed statement or connection in the user's words: the database's own texts are English and name the
// engine. Faults the user can act on (a busy, read-only, full or damaged database, a duplicate) get their own
// sentence; a trigger's refusal is shown in its author's words; anything else says that the database failed and
// adds the engine's text for the record.
QString DatabaseErrorText(const QSqlError &error);

// The last failure on a connection the program holds to the engine directly, in the same words.
QString DatabaseErrorText(sqlite3 *db);
