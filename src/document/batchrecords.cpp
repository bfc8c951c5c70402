#include "document/batchrecords.h"

#include "common/convert.h"
#include "data/datamod.h"
#include "data/query.h"
#include "data/statements.h"
#include "document/noteline.h"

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

bool BatchRecords::DeleteCurrent()
{
    Query &q = m_dm.qdcjy;
    if (!q.hasRows())
        return false;
    Query &del = Prepare(m_dm.qup, QStringLiteral("delete from x_jyb where iid= :iid "));
    del.bindInteger(QStringLiteral("iid"), q.integer(QStringLiteral("iid")));
    del.execute();
    // Reopened on its own statement, the lookup shows the product's remaining batch records.
    q.close();
    q.open();
    return true;
}

void BatchRecords::Keep(const NoteLine &line)
{
    // The expiry date is bound as the working line stores it, so one batch typed two ways is one record; an empty
    // date matches a record without one (also one stored as empty text by an earlier version).
    Query &in = Prepare(m_dm.qin, {QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) "
                                                  "select :spmc,:xhgg,:sccj,:ph,:pzwj,:yxrq "),
                                   QStringLiteral("where not exists (select 1 from x_jyb where spmc= :spmc and "
                                                  "xhgg= :xhgg and sccj= :sccj and ph= :ph and pzwj= :pzwj and "
                                                  "coalesce(yxrq,'')= coalesce(:yxrq,'')) ")});
    in.bindText(QStringLiteral("spmc"), line.spmc);
    in.bindText(QStringLiteral("xhgg"), line.xhgg);
    in.bindText(QStringLiteral("sccj"), line.sccj);
    in.bindText(QStringLiteral("ph"), line.ph);
    in.bindText(QStringLiteral("pzwj"), line.pzwj);
    in.bindDateText(QStringLiteral("yxrq"), line.yxrq);
    in.send();
}
