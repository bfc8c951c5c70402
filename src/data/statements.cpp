/*
 * Resets a Query (close, then clear) and loads it with a statement before the caller binds and
 * runs it; CountOf opens the query, reads column expr1001 as an integer and closes it again.
 */
#include "data/statements.h"

#include "data/query.h"

Query &Prepare(Query &q, const QString &statement)
{
    q.close();
    q.clear();
    q.add(statement);
    return q;
}

Query &Prepare(Query &q, std::initializer_list<QString> pieces)
{
    q.close();
    q.clear();
    for (const QString &piece : pieces)
        q.add(piece);
    return q;
}

void Reopen(Query &q, const QString &statement)
{
    Prepare(q, statement).open();
}

qint64 CountOf(Query &q)
{
    q.open();
    const qint64 count = q.integer(QStringLiteral("expr1001"));
    q.close();
    return count;
}
