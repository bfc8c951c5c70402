#include "document/mastersearch.h"

#include "data/datamod.h"
#include "data/statements.h"

#include <algorithm>

namespace {
bool HoldsChineseCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
}

// Opens q on the rows of a table that match the typed text. First come the rows whose name, first mnemonic code or
// other listed column (the name first) starts with it, in the order given; then the rows whose second code (the
// name read word by word) starts with it; then, when the text holds a Chinese character, the names that hold it
// further on, so that 西林 finds 阿莫西林胶囊 after the names that begin with 西林. A scan of the names serves the
// two-character fragments clerks type, which a trigram index cannot, within the time of a lookup at the sizes a
// wholesaler keeps. The second code holds no Chinese character, so a text with one does not look at it.
void Search(Query &q, const QString &table, const QStringList &columns, const QString &order, const QString &typed)
{
    const bool inside = HoldsChineseCharacter(typed);
    QStringList starts;
    for (const QString &column : columns)
        starts << QStringLiteral("%1.%2 like :start").arg(table, column);
    const QString firstMatches = starts.join(QStringLiteral(" or "));
    // A name that starts with the text holds it too: the scan tests each name once.
    const QString matches =
        inside ? QStringList(starts.mid(1) << QStringLiteral("%1.%2 like :inside").arg(table, columns.first()))
                     .join(QStringLiteral(" or "))
               : firstMatches + QStringLiteral(" or %1.cyzjh like :start").arg(table);
    // An empty text matches every row by its start: the whole list, in its order, needs no ranking.
    const QString ranking = typed.isEmpty() ? QString()
                            : inside        ? QStringLiteral("case when %1 then 0 else 2 end, ").arg(firstMatches)
                                            : QStringLiteral("case when %1 then 0 when %2.cyzjh like :start then 1 "
                                                             "else 2 end, ")
                                                  .arg(firstMatches, table);
    Prepare(q, QStringLiteral("select * from %1 where %2 order by %3%4 ").arg(table, matches, ranking, order));
    q.bindText(QStringLiteral("start"), typed + QLatin1Char('%'));
    if (inside)
        q.bindText(QStringLiteral("inside"), QLatin1Char('%') + typed + QLatin1Char('%'));
    q.open();
}

QStringList ListOf(TDemoDM &dm, const QString &statement, const QString &field)
{
    Query &q = Prepare(dm.qcx, statement);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.text(field);
    q.close();
    return values;
}
} // namespace

void SearchCustomers(Query &q, const QString &typed, bool byName)
{
    Search(q, QStringLiteral("x_khmcb"), {QStringLiteral("khmc"), QStringLiteral("pyzjh")},
           byName ? QStringLiteral("khmc") : QStringLiteral("iid"), typed);
}

void SearchProducts(Query &q, const QString &typed)
{
    Search(q, QStringLiteral("x_spmcb"), {QStringLiteral("spmc"), QStringLiteral("pyzjh"), QStringLiteral("xhgg")},
           QStringLiteral("iid"), typed);
}

void SearchManufacturers(Query &q, const QString &typed)
{
    Search(q, QStringLiteral("x_sccjb"), {QStringLiteral("sccj"), QStringLiteral("pyzjh")},
           QStringLiteral("iid"), typed);
}

QStringList EmployeeNames(TDemoDM &dm)
{
    return ListOf(dm, QStringLiteral("select  * from zgxxb "), QStringLiteral("zgxm"));
}

QStringList UnitNames(TDemoDM &dm)
{
    return ListOf(dm, QStringLiteral("select  distinct dw from x_spmcb "), QStringLiteral("dw"));
}

QStringList ApprovalNumbers(TDemoDM &dm)
{
    return ListOf(dm, QStringLiteral("select * from x_pzwjb order by iid "), QStringLiteral("pzwjm"));
}

QStringList WarehouseNames(TDemoDM &dm)
{
    return ListOf(dm, QStringLiteral("select * from x_ckmcb order by iid "), QStringLiteral("ckmc"));
}
