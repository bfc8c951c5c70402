/*
 * Grid helpers for a master-data table: the table name is spliced into each statement, rows are
 * addressed by iid, and iid also orders the list; DeleteCurrentRow reads the current iid before it
 * reopens the list.
 */
#include "document/listrows.h"

#include "data/query.h"
#include "data/statements.h"

void ReloadList(Query &list, const QString &table)
{
    Reopen(list, QStringLiteral("select * from %1 order by iid ").arg(table));
}

bool DeleteCurrentRow(Query &del, Query &list, const QString &table)
{
    if (!list.hasRows())
        return false;
    Prepare(del, QStringLiteral("delete from %1 where iid= :iid ").arg(table));
    del.bindInteger(QStringLiteral("iid"), list.integer(QStringLiteral("iid")));
    del.execute();
    ReloadList(list, table);
    return true;
}
