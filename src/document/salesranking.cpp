/*
 * Ranks customers or drugs by amount over a date range. It wraps the sales analysis's grouped
 * query in an outer select, ordered by amount and then by name. It binds the analysis's own
 * parameters and keeps the first count rows.
 */
#include "document/salesranking.h"

#include "data/query.h"
#include "data/statements.h"
#include "document/notequeries.h"

QList<SalesRanking::Entry> SalesRanking::Top(Query &q, bool byCustomer, const QDate &from, const QDate &to,
                                             int count, bool netOfReturns)
{
    const auto by = byCustomer ? SalesAnalysisQuery::By::Customer : SalesAnalysisQuery::By::Drug;
    Prepare(q, QStringLiteral("select %1 as mc, expr1002 from (%2) r order by expr1002 desc,%1 ")
                   .arg(SalesAnalysisQuery::Column(by), SalesAnalysisQuery::Grouped(by, netOfReturns)));
    SalesAnalysisQuery::Bind(q, by, from, to, netOfReturns);
    q.open();
    QList<Entry> top;
    // The loop itself caps the result at count rows, with no limit clause. A count of zero or less
    // returns an empty list.
    for (q.first(); !q.eof() && top.size() < count; q.next())
        top.append({q.text(QStringLiteral("mc")), q.number(QStringLiteral("expr1002"))});
    q.close();
    return top;
}
