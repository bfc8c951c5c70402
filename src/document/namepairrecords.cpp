/*
 * Writes and removes a name's character pairs in a pairs table that sits beside a table of names.
 * AddNamePairs builds one insert, with one bound placeholder per pair, joined to the rows that the
 * caller's where clause selects. RemoveNamePairs deletes pairs by the iid of those same rows, so
 * it has to run while the rows still exist.
 */
#include "document/namepairrecords.h"

#include "common/namepairs.h"
#include "data/query.h"
#include "data/statements.h"

const NamePairTable CustomerNames{QStringLiteral("x_khmcb"), QStringLiteral("x_khszb")};
const NamePairTable ProductNames{QStringLiteral("x_spmcb"), QStringLiteral("x_spszb")};

void AddNamePairs(Query &q, const NamePairTable &names, const QString &name, const QString &rows,
                  const std::function<void(Query &)> &bind)
{
    const QStringList pairs = CharacterPairs(name);
    if (pairs.isEmpty())
        return;
    QStringList values;
    // Three pairs give "(:sz0),(:sz1),(:sz2)"; each becomes a row of v, and column1 is joined with
    // the selected row's iid.
    for (qsizetype i = 0; i < pairs.size(); ++i)
        values << QStringLiteral("(:sz%1)").arg(i);
    // One statement for the name's pairs, its row found by the key it was written with.
    Prepare(q, QStringLiteral("insert into %1(sz,iid) select v.column1,%2.iid from %2,(values %3) as v %4")
                   .arg(names.pairs, names.table, values.join(QLatin1Char(',')), rows));
    for (qsizetype i = 0; i < pairs.size(); ++i)
        q.bindText(QStringLiteral("sz%1").arg(i), pairs[i]);
    // bind fills the where clause's own placeholders after the pairs, so those names must not take
    // the form sz followed by a number.
    bind(q);
    q.send();
}

void RemoveNamePairs(Query &q, const NamePairTable &names, const QString &rows, const std::function<void(Query &)> &bind)
{
    Prepare(q, QStringLiteral("delete from %1 where iid in (select iid from %2 %3)").arg(names.pairs, names.table, rows));
    bind(q);
    q.send();
}
