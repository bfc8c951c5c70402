#include "document/mastersearch.h"

#include "common/namepairs.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "document/namepairrecords.h"

#include <algorithm>

namespace {
bool HoldsChineseCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
}

// The typed text up to its first wildcard or the server's escape character: every value that the text starts
// lies from it on and below it followed by the last character there is, as both databases order text (Latin letters
// in one case, everything else by code point), so that an index finds those values by that range.
QString PlainStart(const QString &typed)
{
    const auto special = std::find_if(typed.begin(), typed.end(), [](QChar c) {
        return c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\');
    });
    return typed.left(special - typed.begin());
}

// Opens q on the rows of a table that match the typed text. First come the rows whose name, first mnemonic code or
// other listed column (the name first) starts with it, in the order given; then the rows whose second code (the
// name read word by word) starts with it; then, when the text holds a Chinese character, the names that hold it
// further on, so that 西林 finds 阿莫西林胶囊 after the names that begin with 西林. The second code holds no Chinese
// character, so a text with one does not look at it.
// The rows worth comparing come from indexes, on the file and on a server alike: each column's values that start
// with the text by their range, and the names that hold a text of two characters or more from the table of their
// character pairs, through the rows that have every pair of the text. A text that starts with a wildcard, or one
// character or a table without pairs (manufacturers, a few thousand at most) when the name may hold it anywhere,
// is compared with every row.
void Search(Query &q, const QString &table, const QStringList &columns, const QString &order, const QString &typed,
            const QString &pairTable = QString())
{
    const bool inside = HoldsChineseCharacter(typed);
    const QString plain = PlainStart(typed);
    const QStringList pairs = inside && !pairTable.isEmpty() && plain == typed ? CharacterPairs(typed) : QStringList();
    QStringList starts;
    for (const QString &column : columns)
        starts << QStringLiteral("%1.%2 like :start").arg(table, column);
    const QString firstMatches = starts.join(QStringLiteral(" or "));
    // A name that starts with the text holds it too: it is found once, as a name that holds it.
    QString matches = inside ? QStringList(starts.mid(1) << QStringLiteral("%1.%2 like :inside").arg(table, columns.first()))
                                   .join(QStringLiteral(" or "))
                             : firstMatches + QStringLiteral(" or %1.cyzjh like :start").arg(table);
    const bool indexed = !plain.isEmpty() && (!inside || !pairs.isEmpty());
    if (indexed) {
        QStringList candidates;
        for (const QString &column : inside ? columns.mid(1) : QStringList(columns) << QStringLiteral("cyzjh"))
            candidates << QStringLiteral("select iid from %1 where %2>= :low and %2< :high").arg(table, column);
        if (inside) {
            QStringList withPair;
            for (qsizetype i = 0; i < pairs.size(); ++i)
                withPair << QStringLiteral("select iid from %1 where sz= :sz%2").arg(pairTable).arg(i);
            candidates << QStringLiteral("select iid from (%1) as p").arg(withPair.join(QStringLiteral(" intersect ")));
        }
        matches = QStringLiteral("%1.iid in (%2) and (%3)").arg(table, candidates.join(QStringLiteral(" union all ")), matches);
    }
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
    if (indexed) {
        q.bindText(QStringLiteral("low"), plain);
        q.bindText(QStringLiteral("high"), plain + QString::fromUcs4(U"\U0010FFFF", 1));
    }
    for (qsizetype i = 0; i < pairs.size(); ++i)
        q.bindText(QStringLiteral("sz%1").arg(i), pairs[i]);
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
    Search(q, CustomerNames.table, {QStringLiteral("khmc"), QStringLiteral("pyzjh")},
           byName ? QStringLiteral("khmc") : QStringLiteral("iid"), typed, CustomerNames.pairs);
}

void SearchProducts(Query &q, const QString &typed)
{
    Search(q, ProductNames.table, {QStringLiteral("spmc"), QStringLiteral("pyzjh"), QStringLiteral("xhgg")},
           QStringLiteral("iid"), typed, ProductNames.pairs);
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
