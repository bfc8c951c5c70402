#pragma once

#include <QString>

#include <initializer_list>

class Query;

// Statements are run the one way: close, clear, add, bind, open or execute.

// Closes the query, clears it and adds the statement (or its pieces, one after the other); the caller binds and
// opens or executes.
Query &Prepare(Query &q, const QString &statement);
Query &Prepare(Query &q, std::initializer_list<QString> pieces);
// Opens a grid's query again on its loading statement.
void Reopen(Query &q, const QString &statement);
// Opens a prepared and bound "select count(*) as expr1001 ..." and returns the count; the query is closed again.
qint64 CountOf(Query &q);
