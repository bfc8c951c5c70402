/*
 * Reads the stock ledger, filtered by the start of a search text. Open lists the matching rows in
 * name, specification, unit and form order. PrepareTotals builds the sum query over the same
 * filter but leaves opening it to the caller.
 */
#include "document/stockledger.h"

#include "data/query.h"
#include "data/statements.h"

namespace {
// The ledger has no mnemonic column: a row matches by either code of the products of the same name.
const QString Matching = QStringLiteral(
    " where spmc like :spmc or xhgg like :xhgg"
    " or exists (select 1 from x_spmcb where x_spmcb.spmc=x_jxcb.spmc and (x_spmcb.pyzjh like :pyzjh"
    " or x_spmcb.cyzjh like :pyzjh)) ");

void Bind(Query &q, const QString &search)
{
    // Only a trailing wildcard is added, so the text matches as a prefix: an empty search becomes
    // a lone '%'. Any % or _ the user types acts as a wildcard too.
    const QString pattern = search + QLatin1Char('%');
    q.bindText(QStringLiteral("spmc"), pattern);
    q.bindText(QStringLiteral("xhgg"), pattern);
    // The pyzjh parameter appears twice in Matching, once for each mnemonic column, and both take
    // this pattern.
    q.bindText(QStringLiteral("pyzjh"), pattern);
}
} // namespace

void StockLedger::Open(Query &q, const QString &search)
{
    Prepare(q, {QStringLiteral("select spmc,xhgg,dw,jx,sl,je from x_jxcb "), Matching,
                QStringLiteral(" order by spmc,xhgg,dw,jx ")});
    Bind(q, search);
    q.open();
}

void StockLedger::PrepareTotals(Query &q, const QString &search)
{
    Prepare(q, {QStringLiteral("select sum(cast(sl as numeric)) as expr1001,sum(cast(je as numeric)) as expr1002 "
                               "from x_jxcb "),
                Matching});
    Bind(q, search);
}
