#include "document/batchrecords.h"

#include "common/convert.h"
#include "data/query.h"
#include "data/statements.h"

void FindBatches(Query &q, const QString &spmc, const QString &xhgg, const QString &sccj)
{
    Prepare(q, QStringLiteral("select * from x_jyb  where spmc= :spmc and xhgg= :xhgg and sccj= :sccj  order by iid "));
    q.bindText(QStringLiteral("spmc"), spmc);
    q.bindText(QStringLiteral("xhgg"), xhgg);
    q.bindText(QStringLiteral("sccj"), sccj);
    q.open();
}

QString BatchExpiry(const Query &q)
{
    return NormalisedDateText(q.text(QStringLiteral("yxrq")));
}

void RemoveBatchRecord(Query &update, qint64 iid)
{
    Query &q = Prepare(update, QStringLiteral("delete from x_jyb where iid= :iid "));
    q.bindInteger(QStringLiteral("iid"), iid);
    q.execute();
}
