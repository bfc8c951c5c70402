/*
 * Keeps the per-batch stock table x_phkcb in step with saved notes, and offers and checks batches
 * for note lines. The writes go through m_dm.qup as single set-based statements that insert per
 * form and batch and add quantities on conflict. The reads combine the kept stock with a note's
 * saved lines and the working lines, so a note sees what it may still take. Doubts reads through
 * qcx: it first asks Kept whether the form has any row, then prepares qcx again on the remaining
 * stock.
 */
#include "document/batchstock.h"

#include "common/convert.h"
#include "data/datamod.h"
#include "data/query.h"
#include "data/statements.h"
#include "document/expirywatch.h"
#include "document/noteline.h"

namespace {
const QString Outbound = QStringLiteral("出库单");
// Filter on the four form columns; each statement that uses it binds those names through BindForm.
const QString OfForm = QStringLiteral(" spmc= :spmc and xhgg= :xhgg and dw= :dw and jx= :jx ");
// Two rows of one form and batch add up.
const QString Merging = QStringLiteral(" on conflict(spmc,xhgg,dw,jx,ph,yxrq) do update set sl=x_phkcb.sl+excluded.sl ");

void BindForm(Query &q, const BatchStock::Form &form)
{
    q.bindText(QStringLiteral("spmc"), form.spmc);
    q.bindText(QStringLiteral("xhgg"), form.xhgg);
    q.bindText(QStringLiteral("dw"), form.dw);
    q.bindText(QStringLiteral("jx"), form.jx);
}

BatchStock::Form FormOf(const NoteLine &line)
{
    return {line.spmc, line.xhgg, line.dw, line.jx};
}

// Nearest expiry first; a batch without one last.
const QString SoonestFirst = QStringLiteral(" order by case when yxrq='' then 1 else 0 end,yxrq,ph ");

// The form's batches as the note may take them: the kept stock, what the saved version of the note took given back,
// what its working lines take taken off.
void PrepareLeft(Query &q, const NoteLine &line, bool onlyWithStock)
{
    // Sums three sources per batch: the kept stock as is; the saved lines of note djh, with
    // outbound given back and inbound taken off; and the working lines in x_djmxlsb, with outbound
    // taken off and inbound added. Other note types count 0, lines without a batch number are left
    // out, and a null expiry reads as empty, so it groups with the rows Move writes. Example:
    // stock 10, saved outbound 4 and working outbound 6 give 10+4-6 = 8.
    Prepare(q, {QStringLiteral("select ph,yxrq,sum(sl) as sl from (select ph,yxrq,sl from x_phkcb where"), OfForm,
                QStringLiteral("union all select ph,coalesce(yxrq,'') as yxrq,case djlx when '出库单' then sl "
                               "when '入库单' then -sl else 0 end as sl from x_djmxb where djh= :djh and"),
                OfForm,
                QStringLiteral("and ph<>'' union all select ph,coalesce(yxrq,'') as yxrq,case djlx when '出库单' "
                               "then -sl when '入库单' then sl else 0 end as sl from x_djmxlsb where"),
                OfForm, QStringLiteral("and ph<>'') b group by ph,yxrq "),
                onlyWithStock ? QStringLiteral(" having sum(sl)> 0 ") : QString(), SoonestFirst});
    BindForm(q, FormOf(line));
    q.bindText(QStringLiteral("djh"), line.djh);
}
} // namespace

void BatchStock::Move(const QString &number, double sign)
{
    // One statement for the whole note, as the ledger moves: the lines of one form and batch are summed, a batch
    // met for the first time gets its row, one known adds the sum.
    const QString op = sign < 0 ? QStringLiteral("-") : QString();
    // Only the sign is used: any negative value negates every sum, and zero or a positive one
    // keeps it. Lines of a form without a row in x_jxcb are left out. Rows group by form and
    // batch, with a null expiry as empty, so the conflict key meets one row per batch. Example:
    // two lines of batch A with 3 and 5 and a negative sign insert -8, or add -8 to A's kept row.
    Query &up = Prepare(m_dm.qup, {QStringLiteral("insert into x_phkcb(spmc,xhgg,dw,jx,ph,yxrq,sl) select spmc,xhgg,dw,"
                                                  "jx,ph,coalesce(yxrq,''),%1sum(sl) from x_djmxb m where djh= :djh "
                                                  "and ph<>'' ")
                                       .arg(op),
                                   QStringLiteral("and exists (select 1 from x_jxcb l where l.spmc=m.spmc and "
                                                  "l.xhgg=m.xhgg and l.dw=m.dw and l.jx=m.jx) group by spmc,xhgg,dw,"
                                                  "jx,ph,coalesce(yxrq,'') "),
                                   Merging});
    up.bindText(QStringLiteral("djh"), number);
    up.send();
}

void BatchStock::CarryForm(const Form &form, const QString &toForm)
{
    // Copies each batch row under the new dosage form, adding it into a row that form already has
    // for the same batch. The delete below then removes the old form's rows; deleting first would
    // leave nothing to copy.
    Query &in = Prepare(m_dm.qup, {QStringLiteral("insert into x_phkcb(spmc,xhgg,dw,jx,ph,yxrq,sl) select spmc,xhgg,dw,"
                                                  ":to,ph,yxrq,sl from x_phkcb where"),
                                   OfForm, Merging});
    BindForm(in, form);
    in.bindText(QStringLiteral("to"), toForm);
    in.send();
    Query &del = Prepare(m_dm.qup, {QStringLiteral("delete from x_phkcb where"), OfForm});
    BindForm(del, form);
    del.send();
}

void BatchStock::DropFormWithoutLedger(const Form &form)
{
    // Deletes only while the form has no ledger row; while one exists it removes nothing.
    Query &del = Prepare(m_dm.qup, {QStringLiteral("delete from x_phkcb where"), OfForm,
                                    QStringLiteral("and not exists (select 1 from x_jxcb where"), OfForm,
                                    QStringLiteral(") ")});
    BindForm(del, form);
    del.send();
}

void BatchStock::Open(Query &q, const Form &form)
{
    // Hides only batches at exactly zero, so a batch with negative stock stays listed.
    Prepare(q, {QStringLiteral("select ph,yxrq,sl from x_phkcb where"), OfForm, QStringLiteral("and sl<> 0 "),
                SoonestFirst});
    BindForm(q, form);
    q.open();
}

void BatchStock::OpenOffer(Query &q, const NoteLine &line)
{
    // Offers only batches whose sum is positive.
    PrepareLeft(q, line, true);
    q.open();
}

bool BatchStock::Kept(const Form &form)
{
    // The limit stops at the first row, so the count is 0 or 1.
    Query &count = Prepare(m_dm.qcx, {QStringLiteral("select count(*) as expr1001 from (select 1 from x_phkcb where"),
                                      OfForm, QStringLiteral("limit 1) k ")});
    BindForm(count, form);
    return CountOf(count) > 0;
}

QStringList BatchStock::Doubts(const NoteLine &line, const Rules &rules)
{
    QStringList doubts;
    // Any other note type, a line without a batch number, or a form without batch stock asks
    // nothing.
    if (line.djlx != Outbound || line.ph.isEmpty() || !Kept(FormOf(line)))
        return doubts;
    // Kept, called just above, also reads through qcx; it has finished before qcx is prepared
    // again here.
    Query &left = m_dm.qcx;
    // Not limited to stock left, so a batch that has gone negative still counts toward what the
    // line's batch holds.
    PrepareLeft(left, line, false);
    left.open();
    // The chosen batch: its number, and the expiry the line gives, else the one its stock carries.
    double held = 0;
    QString expiry = line.yxrq;
    struct Sooner
    {
        QString ph, yxrq;
        double sl = 0;
    };
    QList<Sooner> others;
    for (left.first(); !left.eof(); left.next()) {
        const QString ph = left.text(QStringLiteral("ph")), yxrq = left.text(QStringLiteral("yxrq"));
        const double sl = left.number(QStringLiteral("sl"));
        // Matches the batch number without regard to case. A line without an expiry takes every
        // row of that number: it sums their stock and takes the expiry of the first row, which is
        // the soonest.
        if (ph.compare(line.ph, Qt::CaseInsensitive) == 0) {
            if (line.yxrq.isEmpty() || yxrq == line.yxrq) {
                held += sl;
                if (expiry.isEmpty())
                    expiry = yxrq;
            }
        } else if (sl > 0 && !yxrq.isEmpty()) {
            // Another batch counts as sooner only when it has stock and an expiry.
            others.append({ph, yxrq, sl});
        }
    }
    left.close();
    // The rows come soonest first: the first other batch with stock is the soonest.
    if (rules.soonestFirst && !expiry.isEmpty() && !others.isEmpty() && others.first().yxrq < expiry)
        doubts << QStringLiteral("批号 %1 的有效期至 %2，比批号 %3 先到期，还有库存 %4，确定要先出批号 %3 吗？")
                      .arg(others.first().ph, others.first().yxrq, line.ph, FloatToStr(others.first().sl));
    // Compares with the summed stock; for example, with 6 held a line of 10 asks and a line of 6
    // does not.
    if (line.sl > held)
        doubts << QStringLiteral("批号 %1 的库存只有 %2，本行出库 %3，确定要出库吗？")
                      .arg(line.ph, FloatToStr(held), FloatToStr(line.sl));
    // The near-expiry question is skipped when nearDays is 0 or less. The expiry checked is the
    // line's own or, when the line gives none, the soonest one of its batch.
    const ExpiryWatch near(rules.today, rules.nearDays);
    if (rules.nearDays > 0 && near.StateOf(expiry) == ExpiryWatch::State::Near)
        doubts << QStringLiteral("批号 %1 的有效期至 %2，还有 %3 天，确定要出库吗？")
                      .arg(line.ph, expiry)
                      .arg(near.DaysLeft(expiry));
    return doubts;
}
