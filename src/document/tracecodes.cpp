/*
 * Checks and records traceability codes on notes. Codes scanned on the note under edit sit in the
 * working table x_zsmlsb beside its lines in x_djmxlsb. check judges a scanned code, giving a
 * refusal or a question, and add stores it and ties the code's product prefix (cpm) in x_zsmcpb to
 * the line's product. save carries working codes into x_zsmb under the note number, keeping the
 * rows, and so the xh, of codes the note already had. Movements unites x_zsmb with x_zsmqcb, and
 * every out, return and gap rule reads a code's history from it in xh order.
 */
#include "document/tracecodes.h"

#include "common/convert.h"
#include "common/error.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"

#include <cmath>
#include <functional>

namespace {
// Every test of whether a movement took a code out compares djlx with this value.
const QString Outbound = QStringLiteral("出库单");

// Every movement of a code: those of the saved notes and those the clearing by date kept (qc 1), which are facts
// as well. xh numbers the movements in the order they first happened: a code keeps its number on a note through
// every re-save, so that no re-save, and no change of a note's date, reorders them.
const QString Movements = QStringLiteral("(select xh, zsm, djh, djlx, 0 as qc, null as khmc from x_zsmb union all "
                                         "select xh, zsm, djh, djlx, 1 as qc, khmc from x_zsmqcb)");

// The customer of the movement m: the saved note's, or the one the clearing kept.
const QString CustomerOf = QStringLiteral("case when m.qc= 0 then h.khmc else m.khmc end");
// The join matches only movements of saved notes (qc 0). Kept movements get null header columns,
// which is why CustomerOf reads their own khmc instead.
const QString HeaderOf = QStringLiteral(" left join x_djhzb h on h.djh= m.djh and m.qc= 0 ");

// The last movement of a code outside the note :djh; the code is out when it is an outbound note's.
QString LastMovementOf(const QString &code)
{
    // Leaving out the note :djh stops a note that is being re-saved from seeing its own codes as
    // taken, while kept movements (qc 1) count whatever their djh. Callers append this subquery
    // after "m.xh= ". A code with no other movement yields null, which gives the outer query no
    // row.
    return QStringLiteral("(select t.xh from %1 t where t.zsm= %2 and (t.qc= 1 or t.djh<> :djh) "
                          "order by t.xh desc limit 1)").arg(Movements, code);
}

// The movement of the code of the saved row s just before it (max) or just after it (min).
QString NeighbourOf(const char *which, const char *compare)
{
    // which is max or min and compare is < or >, spliced in as text. With no movement on that side
    // the subquery is null, so a join on it matches nothing. A code's first or last movement
    // therefore never forms a gap.
    return QStringLiteral("(select %1(t.xh) from %2 t where t.zsm= s.zsm and t.xh%3 s.xh)")
        .arg(QLatin1String(which), Movements, QLatin1String(compare));
}

// Builds the display name used in refusals. For example, spmc A, xhgg 10mg and an empty sccj give
// "A 10mg"; a non-empty manufacturer is added in full-width parentheses.
QString ProductName(const QString &spmc, const QString &xhgg, const QString &sccj)
{
    QString name = spmc;
    if (!xhgg.isEmpty())
        name += QLatin1Char(' ') + xhgg;
    if (!sccj.isEmpty())
        name += QStringLiteral("（%1）").arg(sccj);
    return name;
}
} // namespace

// q must select xh, zsm, xs, dys, zx, ph and yxrq, as codesOf and workingCodesByLine do. Any
// non-zero zx reads as a case code.
TraceCodes::Scanned TraceCodes::ScannedOf(const Query &q)
{
    return {q.integer(QStringLiteral("xh")), q.text(QStringLiteral("zsm")),  q.text(QStringLiteral("xs")),
            q.number(QStringLiteral("dys")), q.integer(QStringLiteral("zx")) != 0, q.text(QStringLiteral("ph")),
            q.text(QStringLiteral("yxrq"))};
}

TraceCodes::Line TraceCodes::LineOf(const Query &workingLine)
{
    Line line;
    line.iid = workingLine.integer(QStringLiteral("iid"));
    // row is the query's current row plus one, so the first row reads 1.
    line.row = workingLine.row() + 1;
    auto text = [&workingLine](const char *field) { return workingLine.text(QLatin1String(field)); };
    line.djh = text("djh");
    line.djlx = text("djlx");
    line.khmc = text("khmc");
    line.spmc = text("spmc");
    line.xhgg = text("xhgg");
    line.sccj = text("sccj");
    line.dw = text("dw");
    line.ph = text("ph");
    line.yxrq = text("yxrq");
    line.sl = workingLine.number(QStringLiteral("sl"));
    return line;
}

// Tests run in this order: the code is already on the note, it is already out or not this
// customer's, or its prefix is tied to another product. Each of these refuses. Only after all of
// them pass can a batch or expiry difference come back, and it comes back as a question instead.
TraceCodes::Check TraceCodes::check(const Line &line, const TraceCode &code)
{
    // The working table holds only the codes of the note under edit. A hit means this note has the
    // code already, and the join names the other line's product.
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select c.iid as iid, l.spmc as spmc from x_zsmlsb c "
                                                "left join x_djmxlsb l on l.iid= c.iid where c.zsm= :zsm "));
    q.bindText(QStringLiteral("zsm"), code.code);
    q.open();
    if (!q.isEmpty()) {
        // Lines are told apart by iid. This picks which of the two refusal texts is shown.
        const bool same = q.integer(QStringLiteral("iid")) == line.iid;
        const QString spmc = q.text(QStringLiteral("spmc"));
        q.close();
        return {same ? QStringLiteral("该追溯码已扫在本行。")
                     : QStringLiteral("该追溯码已扫在本单的另一行（%1）。").arg(spmc),
                {}};
    }

    // A return takes back what went out; only an outbound note meets the codes that are out.
    if (line.djlx == Outbound) {
        // Refuses only when the code's last movement outside this note is outbound. For example,
        // with xh 5 outbound on note A and xh 9 inbound on note B, the last movement is 9, which
        // is not outbound, so the code may go out again.
        Prepare(q, {QStringLiteral("select m.djh as djh, %1 as khmc from %2 m %3 where m.djlx= :djlx and m.xh= ")
                        .arg(CustomerOf, Movements, HeaderOf),
                    LastMovementOf(QStringLiteral(":zsm"))});
        q.bindText(QStringLiteral("djlx"), Outbound);
        q.bindText(QStringLiteral("zsm"), code.code);
        // Binding this note's number keeps its own saved movements out of the test, so re-checking
        // a code already saved on this outbound note does not refuse it.
        q.bindText(QStringLiteral("djh"), line.djh);
        q.open();
        if (!q.isEmpty()) {
            const QString refusal = QStringLiteral("该追溯码已随出库单 %1（客户：%2）出库，不能再次出库。")
                                        .arg(q.text(QStringLiteral("djh")), q.text(QStringLiteral("khmc")));
            q.close();
            return {refusal, {}};
        }
    } else if (const QString refusal = returnRefusal(line, code.code); !refusal.isEmpty()) {
        return {refusal, {}};
    }

    // A prefix with no row in x_zsmcpb passes unchecked. A tied one must match all four key
    // fields, compared without regard to case.
    Prepare(q, QStringLiteral("select spmc, xhgg, sccj, dw from x_zsmcpb where cpm= :cpm "));
    q.bindText(QStringLiteral("cpm"), code.productKey);
    q.open();
    if (!q.isEmpty()) {
        const auto same = [&q](const char *field, const QString &value) {
            return q.text(QLatin1String(field)).compare(value, Qt::CaseInsensitive) == 0;
        };
        if (!same("spmc", line.spmc) || !same("xhgg", line.xhgg) || !same("sccj", line.sccj) || !same("dw", line.dw)) {
            const QString refusal =
                QStringLiteral("该追溯码属于 %1，不是本行的商品。")
                    .arg(ProductName(q.text(QStringLiteral("spmc")), q.text(QStringLiteral("xhgg")),
                                     q.text(QStringLiteral("sccj"))));
            q.close();
            return {refusal, {}};
        }
    }
    q.close();

    QStringList differences;
    // A batch is compared only when both the code and the line carry one, and case is ignored.
    if (!code.batch.isEmpty() && !line.ph.isEmpty() && code.batch.compare(line.ph, Qt::CaseInsensitive) != 0)
        differences << QStringLiteral("批号 %1（本行 %2）").arg(code.batch, line.ph);
    // The expiry is compared as the text DateToStr gives against the line's stored text, not as
    // two dates.
    if (code.expiry.isValid() && !line.yxrq.isEmpty() && DateToStr(code.expiry) != line.yxrq)
        differences << QStringLiteral("有效期 %1（本行 %2）").arg(DateToStr(code.expiry), line.yxrq);
    // The differences are joined into one sentence and returned as the second member, a question
    // for the user, with no refusal.
    if (!differences.isEmpty())
        return {{}, QStringLiteral("追溯码的%1与本行不同，仍要扫入吗？").arg(differences.join(QStringLiteral("，")))};
    return {};
}

// Reads the code's last movement outside note djh, whichever type it is, with the customer it went
// to or came from.
TraceCodes::Move TraceCodes::holderOf(const QString &zsm, const QString &djh)
{
    Query &q = Prepare(m_dm.qcx, {QStringLiteral("select m.djh as djh, m.djlx as djlx, %1 as khmc from %2 m %3 where m.xh= ")
                                      .arg(CustomerOf, Movements, HeaderOf),
                                  LastMovementOf(QStringLiteral(":zsm"))});
    q.bindText(QStringLiteral("zsm"), zsm);
    q.bindText(QStringLiteral("djh"), djh);
    q.open();
    const Move move{q.text(QStringLiteral("djh")), q.text(QStringLiteral("djlx")), q.text(QStringLiteral("khmc"))};
    q.close();
    return move;
}

// Unlike holderOf, this ignores later movements and takes the last outbound one outside note djh.
// djlx is filled from the constant, and only djh and khmc come from the row.
TraceCodes::Move TraceCodes::lastShipmentOf(const QString &zsm, const QString &djh)
{
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select m.djh as djh, %1 as khmc from %2 m %3 where m.zsm= :zsm "
                                                "and (m.qc= 1 or m.djh<> :djh) and m.djlx= :djlx order by m.xh desc limit 1 ")
                                     .arg(CustomerOf, Movements, HeaderOf));
    q.bindText(QStringLiteral("zsm"), zsm);
    q.bindText(QStringLiteral("djh"), djh);
    q.bindText(QStringLiteral("djlx"), Outbound);
    q.open();
    const Move move{q.text(QStringLiteral("djh")), Outbound, q.text(QStringLiteral("khmc"))};
    q.close();
    return move;
}

// Lists the customers of outbound notes that carry at least one saved code, and the customers of
// kept outbound movements. Callers bind :djlx and only test whether a name is present, so
// duplicates from union all do no harm.
const QString TraceCodes::ShippedCustomers = QStringLiteral(
    "select h.khmc as khmc from x_djhzb h where h.djlx= :djlx and exists (select 1 from x_zsmb s where s.djh= h.djh) "
    "union all select khmc from x_zsmqcb where djlx= :djlx");

// Tells whether any outbound note, saved or kept, sent coded goods to khmc. The test reads one row
// at most.
bool TraceCodes::shippedCodesTo(const QString &khmc)
{
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select 1 as shipped from (%1) c where c.khmc= :khmc limit 1 ")
                                     .arg(ShippedCustomers));
    q.bindText(QStringLiteral("khmc"), khmc);
    q.bindText(QStringLiteral("djlx"), Outbound);
    q.open();
    const bool shipped = !q.isEmpty();
    q.close();
    return shipped;
}

// The customer is taken from the first working line by iid. An empty customer answers false
// without querying the shipments.
bool TraceCodes::workingCustomerWasShipped()
{
    Query &q = m_dm.qcx;
    Reopen(q, QStringLiteral("select khmc from x_djmxlsb order by iid limit 1 "));
    const QString khmc = q.text(QStringLiteral("khmc"));
    q.close();
    return !khmc.isEmpty() && shippedCodesTo(khmc);
}

// A customer who was never shipped coded goods skips the holder test, so a return from them
// accepts any code.
QString TraceCodes::returnRefusal(const Line &line, const QString &zsm)
{
    if (line.khmc.isEmpty() || !shippedCodesTo(line.khmc))
        return {};
    return notHeldRefusal(line, zsm);
}

// Cases for a code whose last movement outside this note is outbound: if it went to this customer
// it may come back, and if it went to anyone else it is refused. If the last movement is not
// outbound, the code is in stock. The refusal then says whether the code never went out, or went
// out and has already come back.
QString TraceCodes::notHeldRefusal(const Line &line, const QString &zsm)
{
    const Move holder = holderOf(zsm, line.djh);
    if (holder.djlx == Outbound) {
        // Customer names are compared without regard to case.
        if (holder.khmc.compare(line.khmc, Qt::CaseInsensitive) == 0)
            return {};
        return QStringLiteral("该追溯码随出库单 %1 发给了 %2，不是 %3 的，不能退回。").arg(holder.djh, holder.khmc, line.khmc);
    }
    // Here the holder is not an outbound note: either the code was never shipped, or it was
    // shipped and then brought in on note holder.djh.
    const Move shipment = lastShipmentOf(zsm, line.djh);
    if (shipment.djh.isEmpty())
        return QStringLiteral("该追溯码从未出库，不能作为 %1 的退货。").arg(line.khmc);
    return QStringLiteral("该追溯码随出库单 %1 发给 %2 后，已随入库单 %3 入库，不能再退回。")
        .arg(shipment.djh, shipment.khmc, holder.djh);
}

// Runs in its own transaction. A new code is stored as a single unit that is not a case code (dys
// 1, zx 0); setCaseCode changes both later.
void TraceCodes::add(const Line &line, const TraceCode &code)
{
    InTransaction(m_dm.democnn, [&] {
        Query &count = Prepare(m_dm.qcx, QStringLiteral("select count(*) as expr1001 from x_zsmlsb where zsm= :zsm "));
        count.bindText(QStringLiteral("zsm"), code.code);
        // A code may stand only once in the working table. A second add throws before anything is
        // inserted.
        if (CountOf(count) > 0)
            throw PelloraError(QStringLiteral("该追溯码已扫在本单中。"));
        Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_zsmlsb(iid,zsm,xs,dys,zx,cpm,ph,yxrq) "
                                                     "values(:iid,:zsm,:xs,1,0,:cpm,:ph,:yxrq)"));
        in.bindInteger(QStringLiteral("iid"), line.iid);
        in.bindText(QStringLiteral("zsm"), code.code);
        in.bindText(QStringLiteral("xs"), TraceCodeFormName(code.form));
        in.bindText(QStringLiteral("cpm"), code.productKey);
        in.bindText(QStringLiteral("ph"), code.batch);
        in.bindText(QStringLiteral("yxrq"), code.expiry.isValid() ? DateToStr(code.expiry) : QString());
        in.send();

        // Two workstations tying one prefix take turns, so that it is tied once.
        m_dm.democnn.waitForTurn(Connection::Turn::MasterData);
        // The prefix is tied to the product of the first line it is scanned on. Later scans of it
        // on other products meet check's refusal, or refuseOtherProducts when a line's product
        // changes.
        Prepare(count, QStringLiteral("select count(*) as expr1001 from x_zsmcpb where cpm= :cpm "));
        count.bindText(QStringLiteral("cpm"), code.productKey);
        if (CountOf(count) == 0) {
            Prepare(in, QStringLiteral("insert into x_zsmcpb(cpm,spmc,xhgg,sccj,dw) values(:cpm,:spmc,:xhgg,:sccj,:dw)"));
            in.bindText(QStringLiteral("cpm"), code.productKey);
            in.bindText(QStringLiteral("spmc"), line.spmc);
            in.bindText(QStringLiteral("xhgg"), line.xhgg);
            in.bindText(QStringLiteral("sccj"), line.sccj);
            in.bindText(QStringLiteral("dw"), line.dw);
            in.send();
        }
    });
}

void TraceCodes::remove(qint64 xh)
{
    // Removes a single working code, chosen by its xh.
    deleteWorking(QStringLiteral("xh"), xh);
}

// Looks the packaging up by the same four key fields that x_spmcb is keyed on.
QString TraceCodes::packagingOf(const Line &line)
{
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select bz from x_spmcb where spmc= :spmc and xhgg= :xhgg "
                                                "and sccj= :sccj and dw= :dw "));
    q.bindText(QStringLiteral("spmc"), line.spmc);
    q.bindText(QStringLiteral("xhgg"), line.xhgg);
    q.bindText(QStringLiteral("sccj"), line.sccj);
    q.bindText(QStringLiteral("dw"), line.dw);
    q.open();
    const QString bz = q.text(QStringLiteral("bz"));
    q.close();
    return bz;
}

// dys is the number of units a code stands for, and mismatches sums it against the line's
// quantity. Marking a case code sets dys to the package count parsed from the packaging, and
// unmarking sets it back to 1. Packaging that is missing and packaging with no count throw with
// different messages.
void TraceCodes::setCaseCode(const Line &line, qint64 xh, bool caseCode)
{
    int units = 1;
    if (caseCode) {
        const QString bz = packagingOf(line);
        const std::optional<int> packages = CaseUnits(bz);
        if (!packages)
            throw PelloraError(bz.isEmpty() ? QStringLiteral("本行商品没有包装，不能标为整箱码。")
                                            : QStringLiteral("本行商品的包装“%1”中没有件数，不能标为整箱码。").arg(bz));
        units = *packages;
    }
    Query &up = Prepare(m_dm.qup, QStringLiteral("update x_zsmlsb set zx= :zx, dys= :dys where xh= :xh "));
    up.bindInteger(QStringLiteral("zx"), caseCode ? 1 : 0);
    up.bindNumber(QStringLiteral("dys"), units);
    up.bindInteger(QStringLiteral("xh"), xh);
    up.execute();
}

QList<TraceCodes::Scanned> TraceCodes::codesOf(qint64 iid)
{
    // The working codes of one line, in scan order.
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select xh, zsm, xs, dys, zx, ph, yxrq from x_zsmlsb where iid= :iid "
                                                "order by xh "));
    q.bindInteger(QStringLiteral("iid"), iid);
    q.open();
    QList<Scanned> codes;
    for (q.first(); !q.eof(); q.next())
        codes.append(ScannedOf(q));
    q.close();
    return codes;
}

std::optional<TraceCodes::Batch> TraceCodes::commonBatchOf(qint64 iid)
{
    // min(coalesce(ph, '')) counts a missing batch as '', while max(ph) skips nulls. A batch is
    // therefore common only when every code carries the same non-empty batch. For example, batches
    // A, A and none give ph0 '' and so no common batch; batches A and B give ph0 A and ph1 B,
    // which also fails.
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select count(*) as codes, min(coalesce(ph, '')) as ph0, max(ph) as ph1, "
                                                "min(coalesce(yxrq, '')) as yxrq0, max(yxrq) as yxrq1 from x_zsmlsb "
                                                "where iid= :iid "));
    q.bindInteger(QStringLiteral("iid"), iid);
    q.open();
    const QString ph = q.text(QStringLiteral("ph0"));
    const QString yxrq = q.text(QStringLiteral("yxrq0"));
    const bool one = q.integer(QStringLiteral("codes")) > 0 && !ph.isEmpty() && ph == q.text(QStringLiteral("ph1"));
    // The expiry is handled the same way: any code without one, or two different expiries, leaves
    // the common batch with an empty expiry.
    const bool oneExpiry = yxrq == q.text(QStringLiteral("yxrq1"));
    q.close();
    if (!one)
        return {};
    return Batch{ph, oneExpiry ? yxrq : QString()};
}

void TraceCodes::fillLineBatch(qint64 iid, const Batch &batch)
{
    // The batch always overwrites the line's batch. The expiry fills in only where the line has
    // none, so a typed expiry stays.
    Query &up = Prepare(m_dm.qup, QStringLiteral("update x_djmxlsb set ph= :ph, yxrq= case when coalesce(yxrq, '')= '' "
                                                 "then :yxrq else yxrq end where iid= :iid "));
    up.bindText(QStringLiteral("ph"), batch.ph);
    up.bindText(QStringLiteral("yxrq"), batch.yxrq);
    up.bindInteger(QStringLiteral("iid"), iid);
    up.execute();
}

QList<TraceCodes::Mismatch> TraceCodes::mismatches(bool everyLine)
{
    // The left join keeps lines without codes, with codes 0. Without everyLine such lines are
    // skipped, so only lines that were scanned at all are compared with their quantity.
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select l.iid as iid, l.spmc as spmc, l.sl as sl, "
                                                "sum(c.dys) as units, count(c.xh) as codes from x_djmxlsb l "
                                                "left join x_zsmlsb c on c.iid= l.iid "
                                                "group by l.iid, l.spmc, l.sl order by l.iid "));
    q.open();
    QList<Mismatch> found;
    int row = 0;
    for (q.first(); !q.eof(); q.next()) {
        // row counts the lines from 1 in iid order.
        ++row;
        const Mismatch line{row, q.text(QStringLiteral("spmc")), q.number(QStringLiteral("sl")),
                            q.number(QStringLiteral("units")), int(q.integer(QStringLiteral("codes")))};
        // Units are compared within 1e-6 of the quantity. For example, quantity 10 with one case
        // code of dys 6 and one single code gives 7, which is a mismatch.
        if ((line.codes > 0 || everyLine) && std::abs(line.units - line.sl) > 1e-6)
            found.append(line);
    }
    q.close();
    return found;
}

void TraceCodes::refuseOtherProducts(qint64 iid)
{
    // The inner join drops codes whose prefix was never tied. The first code, by xh, whose tied
    // product differs in any key field from the line's current product is reported. Here the
    // fields are compared as the database compares them, not case-insensitively as in check.
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select c.zsm as zsm, t.spmc as spmc, t.xhgg as xhgg, t.sccj as sccj "
                                                "from x_zsmlsb c join x_djmxlsb l on l.iid= c.iid "
                                                "join x_zsmcpb t on t.cpm= c.cpm where c.iid= :iid and not "
                                                "(t.spmc= l.spmc and t.xhgg= l.xhgg and t.sccj= l.sccj and t.dw= l.dw) "
                                                "order by c.xh limit 1 "));
    q.bindInteger(QStringLiteral("iid"), iid);
    q.open();
    if (q.isEmpty())
        return;
    const QString refusal = QStringLiteral("本行的追溯码 %1 属于 %2，不是修改后的商品；请先去掉该追溯码。")
                                .arg(q.text(QStringLiteral("zsm")),
                                     ProductName(q.text(QStringLiteral("spmc")), q.text(QStringLiteral("xhgg")),
                                                 q.text(QStringLiteral("sccj"))));
    q.close();
    throw PelloraError(refusal);
}

void TraceCodes::clearWorking()
{
    // Empties the working codes of every line of the note.
    Prepare(m_dm.qup, QStringLiteral("delete from x_zsmlsb ")).send();
}

void TraceCodes::removeWorkingLine(qint64 iid)
{
    deleteWorking(QStringLiteral("iid"), iid);
}

void TraceCodes::deleteWorking(const QString &column, qint64 value)
{
    // The column name is spliced in as both the column and the parameter name. It is called only
    // with xh or iid.
    Query &up = Prepare(m_dm.qup, QStringLiteral("delete from x_zsmlsb where %1= :%1 ").arg(column));
    up.bindInteger(column, value);
    up.send();
}

void TraceCodes::loadSaved(const QString &number)
{
    // xh is left out of the copy; the saved codes are inserted in their saved xh order.
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_zsmlsb(iid,zsm,xs,dys,zx,cpm,ph,yxrq) "
                                                 "select iid,zsm,xs,dys,zx,cpm,ph,yxrq from x_zsmb where djh= :djh "
                                                 "order by xh "));
    in.bindText(QStringLiteral("djh"), number);
    in.send();
}

void TraceCodes::refuseGaps(const QString &number, bool keepingWorking, const QString &consequence)
{
    // A code leaves the note only when the movements around it do not become two outbound notes in a row.
    Query &q = Prepare(m_dm.qcx, {QStringLiteral("select s.zsm as zsm, m.djh as djh, %1 as khmc from x_zsmb s "
                                                 "join %2 p on p.zsm= s.zsm and p.xh= %3 "
                                                 "join %2 m on m.zsm= s.zsm and m.xh= %4 %5")
                                      .arg(CustomerOf, Movements, NeighbourOf("max", "<"), NeighbourOf("min", ">"), HeaderOf),
                                  QStringLiteral("where s.djh= :djh and p.djlx= :djlx and m.djlx= :djlx "),
                                  keepingWorking ? QStringLiteral("and s.zsm not in (select zsm from x_zsmlsb) ") : QString(),
                                  QStringLiteral("order by s.xh limit 1 ")});
    // The p join finds a code's movement just before this note's, and the m join the one just
    // after. When both are outbound, dropping this note's movement would leave two outbound
    // movements in a row. For example, xh 3 outbound to A, then xh 7 on this note, then xh 9
    // outbound to B: dropping 7 is refused, and B's note is named.
    q.bindText(QStringLiteral("djh"), number);
    q.bindText(QStringLiteral("djlx"), Outbound);
    q.open();
    if (q.isEmpty())
        return;
    // consequence finishes the message, so the same check serves both dropping codes from the note
    // and deleting the note.
    const QString refusal = QStringLiteral("追溯码 %1 收回后又随出库单 %2（客户：%3）出库，%4")
                                .arg(q.text(QStringLiteral("zsm")), q.text(QStringLiteral("djh")),
                                     q.text(QStringLiteral("khmc")), consequence);
    q.close();
    throw PelloraError(refusal);
}

void TraceCodes::refuseOutTwice(const QString &number)
{
    Query &q = Prepare(m_dm.qcx, {QStringLiteral("select s.zsm as zsm, m.djh as djh, %1 as khmc, "
                                                 "case when m.xh< s.xh then 0 else 1 end as later from x_zsmb s "
                                                 "join %2 m on m.zsm= s.zsm and m.djlx= :djlx and m.xh in (%3, %4) %5")
                                      .arg(CustomerOf, Movements, NeighbourOf("max", "<"), NeighbourOf("min", ">"), HeaderOf),
                                  QStringLiteral("where s.djh= :djh and s.djlx= :djlx order by s.xh, m.xh limit 1 ")});
    // A saved code of this outbound note is refused when the movement just before or just after it
    // is outbound too. later tells which side it is: for example, a previous outbound movement
    // with no return in between gives later 0. Ordering by s.xh, m.xh reports the earlier
    // neighbour first.
    q.bindText(QStringLiteral("djh"), number);
    q.bindText(QStringLiteral("djlx"), Outbound);
    q.open();
    if (q.isEmpty())
        return;
    const QString refusal = QStringLiteral("追溯码 %1 %2随出库单 %3（客户：%4）出库，本单不能保存。")
                                .arg(q.text(QStringLiteral("zsm")),
                                     q.integer(QStringLiteral("later")) ? QStringLiteral("在本单之后又") : QStringLiteral("已"),
                                     q.text(QStringLiteral("djh")), q.text(QStringLiteral("khmc")));
    q.close();
    throw PelloraError(refusal);
}

void TraceCodes::refuseReturnsNotHeld(const QString &number, const QString &khmc)
{
    // This is the save-time counterpart of check's return test, and it is skipped for customers
    // never shipped coded goods.
    if (khmc.isEmpty() || !shippedCodesTo(khmc))
        return;
    Query &q = m_dm.qcx;
    // All codes are read into a list before testing, because notHeldRefusal runs holderOf and
    // lastShipmentOf on the same qcx and would replace this query.
    Reopen(q, QStringLiteral("select zsm from x_zsmlsb order by xh "));
    QStringList codes;
    for (q.first(); !q.eof(); q.next())
        codes << q.text(QStringLiteral("zsm"));
    q.close();
    Line note;
    // Only djh and khmc are filled in, which are the only fields notHeldRefusal and its helpers
    // read.
    note.djh = number;
    note.khmc = khmc;
    for (const QString &zsm : std::as_const(codes)) {
        const QString refusal = notHeldRefusal(note, zsm);
        if (!refusal.isEmpty())
            throw PelloraError(QStringLiteral("追溯码 %1：%2本单不能保存。").arg(zsm, refusal));
    }
}

void TraceCodes::save(const QString &number, const QDate &drq, const QString &djlx)
{
    // The codes the note keeps keep their rows, and with them their place among the code's movements; only the
    // codes it gains are numbered, after every movement there is.
    refuseGaps(number, true, QStringLiteral("不能从本单去掉。"));
    Query &up = Prepare(m_dm.qup, QStringLiteral("delete from x_zsmb where djh= :djh and zsm not in (select zsm from x_zsmlsb) "));
    up.bindText(QStringLiteral("djh"), number);
    up.send();
    // Kept codes are updated in place, so they keep their xh, and take the note's current date and
    // type along with their working fields.
    Prepare(up, QStringLiteral("update x_zsmb set iid=w.iid,drq= :drq,djlx= :djlx,xs=w.xs,dys=w.dys,zx=w.zx,cpm=w.cpm,"
                               "ph=w.ph,yxrq=w.yxrq from x_zsmlsb w where w.zsm=x_zsmb.zsm and x_zsmb.djh= :djh "));
    up.bindText(QStringLiteral("djh"), number);
    up.bindDate(QStringLiteral("drq"), drq);
    up.bindText(QStringLiteral("djlx"), djlx);
    up.send();
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_zsmb(djh,iid,drq,djlx,zsm,xs,dys,zx,cpm,ph,yxrq) "
                                                 "select :djh,iid,:drq,:djlx,zsm,xs,dys,zx,cpm,ph,yxrq from x_zsmlsb w "
                                                 "where not exists (select 1 from x_zsmb s where s.djh= :djh "
                                                 "and s.zsm= w.zsm) order by xh "));
    in.bindText(QStringLiteral("djh"), number);
    in.bindDate(QStringLiteral("drq"), drq);
    in.bindText(QStringLiteral("djlx"), djlx);
    in.send();
    // A code goes out once: a code another note took out meanwhile, or out after this note, refuses the save.
    if (djlx == Outbound)
        refuseOutTwice(number);
}

void TraceCodes::removeSaved(const QString &number)
{
    // keepingWorking is false, so every saved code of the note is tested, since all of them leave
    // with the note.
    refuseGaps(number, false, QStringLiteral("本单不能删除。"));
    Query &up = Prepare(m_dm.qup, QStringLiteral("delete from x_zsmb where djh= :djh "));
    up.bindText(QStringLiteral("djh"), number);
    up.send();
}

// The insert copies xh, so kept movements keep their place in Movements' order. It must run before
// the delete that removes the same rows from x_zsmb. Lines are chosen by the line's date, and the
// customer is taken from the line.
void TraceCodes::keepClearedBetween(const QDate &from, const QDate &to)
{
    // A code follows its line: the movements of the lines dated from..to are kept with what the lines tell, and
    // with the batch and expiry the code carries where it carries them.
    for (const QString &statement :
         {QStringLiteral("insert into x_zsmqcb(xh,djh,drq,djlx,khmc,spmc,xhgg,sccj,ph,yxrq,zsm,dys) "
                         "select s.xh,s.djh,s.drq,s.djlx,l.khmc,l.spmc,l.xhgg,l.sccj,coalesce(nullif(s.ph, ''), l.ph),"
                         "coalesce(nullif(s.yxrq, ''), l.yxrq),s.zsm,s.dys from x_zsmb s "
                         "join x_djmxb l on l.djh= s.djh and l.iid= s.iid where l.drq>= :rq0 and l.drq<= :rq1 "),
          QStringLiteral("delete from x_zsmb where exists (select 1 from x_djmxb l where l.djh= x_zsmb.djh "
                         "and l.iid= x_zsmb.iid and l.drq>= :rq0 and l.drq<= :rq1) ")}) {
        Query &up = Prepare(m_dm.qup, statement);
        up.bindDate(QStringLiteral("rq0"), from);
        up.bindDate(QStringLiteral("rq1"), to);
        up.send();
    }
}

namespace {
// An inbound movement is relabelled as a return when a movement with a lower xh took the same code
// out to the same customer, whether that movement is saved or kept. Kept rows supply iid 0 and
// their own ph as lph.
void OpenMovements(Query &q, const QString &where, const std::function<void(Query &)> &bind)
{
    // The saved notes' movements with their lines and headers, and the ones the clearing kept with what they told.
    // The batch and expiry a code carries are its own; the line's stand for them where it carries none (lph keeps
    // the line's for the batch query). An inbound movement of a code the same customer was shipped before is a
    // return.
    Prepare(q, {QStringLiteral("select m.djh as djh, m.drq as drq, case when m.djlx= '入库单' and (exists (select 1 "
                               "from x_zsmb o join x_djhzb oh on oh.djh= o.djh where o.zsm= m.zsm and o.djlx= '出库单' "
                               "and oh.khmc= m.khmc and o.xh< m.xh) or exists (select 1 from x_zsmqcb o where "
                               "o.zsm= m.zsm and o.djlx= '出库单' and o.khmc= m.khmc and o.xh< m.xh)) then '退货' "
                               "else m.djlx end as djlx, m.khmc as khmc, m.spmc as spmc, m.xhgg as xhgg, m.sccj as sccj, "
                               "m.ph as ph, m.yxrq as yxrq, m.zsm as zsm, m.dys as dys from ("
                               "select s.djh as djh, s.drq as drq, s.djlx as djlx, h.khmc as khmc, l.spmc as spmc, "
                               "l.xhgg as xhgg, l.sccj as sccj, coalesce(nullif(s.ph, ''), l.ph) as ph, "
                               "coalesce(nullif(s.yxrq, ''), l.yxrq) as yxrq, s.zsm as zsm, s.dys as dys, "
                               "s.xh as xh, s.iid as iid, l.ph as lph from x_zsmb s left join x_djhzb h on h.djh= s.djh "
                               "left join x_djmxb l on l.djh= s.djh and l.iid= s.iid union all "
                               "select djh, drq, djlx, khmc, spmc, xhgg, sccj, ph, yxrq, zsm, dys, xh, 0, ph from x_zsmqcb) m "),
                where});
    bind(q);
    q.open();
}

QList<TraceCodes::Movement> ReadMovements(Query &q)
{
    QList<TraceCodes::Movement> found;
    for (q.first(); !q.eof(); q.next()) {
        auto text = [&q](const char *field) { return q.text(QLatin1String(field)); };
        found.append({text("djh"), text("drq"), text("djlx"), text("khmc"), text("spmc"), text("xhgg"), text("sccj"),
                      text("ph"), text("yxrq"), text("zsm"), q.number(QStringLiteral("dys"))});
    }
    q.close();
    return found;
}
} // namespace

void TraceCodes::OpenMovementsOf(Query &q, const QString &zsm)
{
    // Ordered by xh, which is the code's history in the order it happened.
    OpenMovements(q, QStringLiteral("where m.zsm= :zsm order by m.xh "),
                  [&](Query &query) { query.bindText(QStringLiteral("zsm"), zsm); });
}

void TraceCodes::OpenCodesOfBatch(Query &q, const QString &spmc, const QString &ph)
{
    // Found by the code's own batch or by its line's.
    OpenMovements(q, QStringLiteral("where m.spmc= :spmc and (m.ph= :ph or m.lph= :ph) order by m.drq, m.djh, m.xh "),
                  [&](Query &query) {
        query.bindText(QStringLiteral("spmc"), spmc);
        query.bindText(QStringLiteral("ph"), ph);
    });
}

void TraceCodes::OpenCodesBetween(Query &q, const QDate &from, const QDate &to)
{
    // m.drq is the code row's own date, which save sets from the note's date.
    OpenMovements(q,
                  QStringLiteral("where m.drq>= :rq0 and m.drq<= :rq1 order by m.drq, m.djh, m.iid, m.xh "),
                  [&](Query &query) {
                      query.bindDate(QStringLiteral("rq0"), from);
                      query.bindDate(QStringLiteral("rq1"), to);
                  });
}

QList<TraceCodes::Movement> TraceCodes::movementsOf(const QString &zsm)
{
    // Uses the shared qcx, so it runs only while no other read on qcx is open.
    OpenMovementsOf(m_dm.qcx, zsm);
    return ReadMovements(m_dm.qcx);
}

QList<TraceCodes::Movement> TraceCodes::codesOfBatch(const QString &spmc, const QString &ph)
{
    OpenCodesOfBatch(m_dm.qcx, spmc, ph);
    return ReadMovements(m_dm.qcx);
}

QList<TraceCodes::Movement> TraceCodes::codesBetween(const QDate &from, const QDate &to)
{
    OpenCodesBetween(m_dm.qcx, from, to);
    return ReadMovements(m_dm.qcx);
}

QList<QList<TraceCodes::Scanned>> TraceCodes::workingCodesByLine()
{
    // A line without codes has one row with no code.
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select l.iid as iid, c.xh as xh, c.zsm as zsm, c.xs as xs, c.dys as dys, "
                                                "c.zx as zx, c.ph as ph, c.yxrq as yxrq from x_djmxlsb l "
                                                "left join x_zsmlsb c on c.iid= l.iid order by l.iid, c.xh "));
    q.open();
    QList<QList<Scanned>> lines;
    // A new inner list starts whenever iid changes. The isEmpty check also starts the first list,
    // even if the first iid were -1.
    qint64 iid = -1;
    for (q.first(); !q.eof(); q.next()) {
        if (q.integer(QStringLiteral("iid")) != iid || lines.isEmpty()) {
            iid = q.integer(QStringLiteral("iid"));
            lines.append(QList<Scanned>());
        }
        // Left-joined rows with no code have an empty zsm, so a line without codes keeps an empty
        // list.
        if (!q.text(QStringLiteral("zsm")).isEmpty())
            lines.last().append(ScannedOf(q));
    }
    q.close();
    return lines;
}
