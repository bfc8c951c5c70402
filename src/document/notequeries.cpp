#include "document/notequeries.h"

#include "data/query.h"
#include "data/statements.h"
#include "document/tracecodes.h"

namespace {
const QString Outbound = QStringLiteral("出库单");
const QString Inbound = QStringLiteral("入库单");

// A line or note matches a customer by its name, by the code it was stored with, or by the second code of the
// customer of its name.
const QString ByCustomer = QStringLiteral(
    "(khmc like :khmc or khzjh like :khzjh or khmc in (select x_khmcb.khmc from x_khmcb where x_khmcb.cyzjh like "
    ":khzjh)) ");

// The criteria as conditions: added to a list and its totals alike, so that both carry the same values.
void AddCriteria(std::initializer_list<Query *> queries, const NoteCriteria &c, bool withProduct)
{
    auto add = [&](const QString &piece) {
        for (Query *q : queries)
            q->add(piece);
    };
    auto bindText = [&](const QString &name, const QString &value) {
        for (Query *q : queries)
            q->bindText(name, value);
    };
    auto bindDate = [&](const QString &name, const QDate &value) {
        for (Query *q : queries)
            q->bindDate(name, value);
    };
    const QString customer = c.customer + QLatin1Char('%');
    bindText(QStringLiteral("khmc"), customer);
    bindText(QStringLiteral("khzjh"), customer);
    if (!c.number.isEmpty()) {
        add(QStringLiteral(" and djh like :djh "));
        bindText(QStringLiteral("djh"), c.number + QLatin1Char('%'));
    }
    if (withProduct && !c.product.isEmpty()) {
        add(QStringLiteral(" and (spmc like :spmc or spzjh like :spzjh or spmc in (select x_spmcb.spmc from x_spmcb "
                           "where x_spmcb.cyzjh like :spzjh)) "));
        bindText(QStringLiteral("spmc"), c.product + QLatin1Char('%'));
        bindText(QStringLiteral("spzjh"), c.product + QLatin1Char('%'));
    }
    if (c.from.isValid()) {
        add(QStringLiteral(" and drq>= :rq0 "));
        bindDate(QStringLiteral("rq0"), c.from);
    }
    if (c.to.isValid()) {
        add(QStringLiteral(" and drq<= :rq1 "));
        bindDate(QStringLiteral("rq1"), c.to);
    }
    add(QStringLiteral(" and djlx= :djlx "));
    bindText(QStringLiteral("djlx"), Outbound);
}
} // namespace

// Sums are over `cast(x as numeric)`: the server adds decimals, which keeps a month's total from showing the
// rounding of a hundred thousand additions; the file reads the cast as the value itself (see exactsum.h).
Query &SavedLinesQuery::Open(Query &lines, Query &totals, const NoteCriteria &criteria)
{
    Prepare(lines, {QStringLiteral("select * from x_djmxb where "), ByCustomer});
    Prepare(totals, {QStringLiteral("select sum(cast(sl as numeric)) as expr1001,sum(cast(je as numeric)) as expr1002 "
                                    "from x_djmxb where "),
                     ByCustomer});
    // A note sought by its number is found whatever its date: a clerk who has the number means that note.
    NoteCriteria c = criteria;
    if (!c.number.isEmpty())
        c.from = c.to = QDate();
    AddCriteria({&lines, &totals}, c, true);
    lines.add(QStringLiteral(" order by djh "));
    lines.open();
    return lines;
}

Query &SavedLinesQuery::OpenNote(Query &lines, const QString &number)
{
    Prepare(lines, QStringLiteral("select * from x_djmxb where djh= :djh "));
    lines.bindText(QStringLiteral("djh"), number);
    lines.open();
    return lines;
}

Query &NoteSummaryQuery::Open(Query &notes, Query &totals, const NoteCriteria &criteria)
{
    Prepare(notes, {QStringLiteral("select x_djhzb.*,(select x_ckfhb.fhr from x_ckfhb where x_ckfhb.djh=x_djhzb.djh) "
                                   "as fhr,(select x_ckfhb.fhsj from x_ckfhb where x_ckfhb.djh=x_djhzb.djh) as fhsj "
                                   "from x_djhzb where "),
                    ByCustomer});
    Prepare(totals, {QStringLiteral("select sum(cast(zsl as numeric)) as expr1001,sum(cast(zje as numeric)) as expr1002 "
                                    "from x_djhzb where "),
                     ByCustomer});
    AddCriteria({&notes, &totals}, criteria, false);
    if (criteria.unreviewed) {
        for (Query *q : {&notes, &totals})
            q->add(QStringLiteral(" and not exists (select 1 from x_ckfhb where x_ckfhb.djh=x_djhzb.djh) "));
    }
    notes.add(QStringLiteral(" order by djh "));
    notes.open();
    return notes;
}

namespace {
// The lines the analysis counts, from the table on, with their sums: the quantity as expr1001, the amount as
// expr1002.
QString AnalysedLines(SalesAnalysisQuery::By by, bool netOfReturns)
{
    if (netOfReturns)
        // A return counts against the sales: its quantity and amount with the opposite sign.
        return QStringLiteral(
                   "sum(case when djlx= :djlx then cast(sl as numeric) else -cast(sl as numeric) end) as expr1001,"
                   "sum(case when djlx= :djlx then cast(je as numeric) else -cast(je as numeric) end) as expr1002 "
                   "from x_djmxb where drq>= :rq0 and drq<= :rq1 and (djlx= :djlx or (djlx= :rkdjlx and khmc in (%1))) ")
            .arg(TraceCodes::ShippedCustomers);
    return QStringLiteral("sum(cast(sl as numeric)) as expr1001,sum(cast(je as numeric)) as expr1002 from x_djmxb "
                          "where drq>= :rq0 and drq<= :rq1 ")
           + (by == SalesAnalysisQuery::By::Customer ? QStringLiteral("and djlx= :djlx ") : QString());
}
} // namespace

QString SalesAnalysisQuery::Column(By by)
{
    return by == By::Customer ? QStringLiteral("khmc") : QStringLiteral("spmc");
}

QString SalesAnalysisQuery::Grouped(By by, bool netOfReturns)
{
    return QStringLiteral("select %1, %2group by %1 ").arg(Column(by), AnalysedLines(by, netOfReturns));
}

void SalesAnalysisQuery::Bind(Query &q, By by, const QDate &from, const QDate &to, bool netOfReturns)
{
    q.bindDate(QStringLiteral("rq0"), from);
    q.bindDate(QStringLiteral("rq1"), to);
    if (by == By::Customer || netOfReturns)
        q.bindText(QStringLiteral("djlx"), Outbound);
    if (netOfReturns)
        q.bindText(QStringLiteral("rkdjlx"), Inbound);
}

Query &SalesAnalysisQuery::Open(Query &result, Query &totals, By by, const QDate &from, const QDate &to,
                                bool netOfReturns)
{
    Prepare(result, Grouped(by, netOfReturns) + QStringLiteral("order by %1 ").arg(Column(by)));
    Prepare(totals, QStringLiteral("select  ") + AnalysedLines(by, netOfReturns));
    for (Query *q : {&result, &totals})
        Bind(*q, by, from, to, netOfReturns);
    result.open();
    return result;
}
