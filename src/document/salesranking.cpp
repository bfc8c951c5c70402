#include "document/salesranking.h"

#include "data/query.h"
#include "data/statements.h"

QList<SalesRanking::Entry> SalesRanking::Top(Query &q, bool byCustomer, const QDate &from, const QDate &to,
                                             int count)
{
    if (byCustomer)
        Prepare(q, QStringLiteral("select khmc as mc, sum(cast(je as numeric)) as expr1002 from x_djmxb "
                                  "where drq>= :rq0 and drq<= :rq1 and djlx= :djlx group by khmc "
                                  "order by sum(cast(je as numeric)) desc,khmc "));
    else
        Prepare(q, QStringLiteral("select spmc as mc, sum(cast(je as numeric)) as expr1002 from x_djmxb "
                                  "where drq>= :rq0 and drq<= :rq1 group by spmc "
                                  "order by sum(cast(je as numeric)) desc,spmc "));
    q.bindDate(QStringLiteral("rq0"), from);
    q.bindDate(QStringLiteral("rq1"), to);
    if (byCustomer)
        q.bindText(QStringLiteral("djlx"), QStringLiteral("出库单"));
    q.open();
    QList<Entry> top;
    for (q.first(); !q.eof() && top.size() < count; q.next())
        top.append({q.text(QStringLiteral("mc")), q.number(QStringLiteral("expr1002"))});
    q.close();
    return top;
}
