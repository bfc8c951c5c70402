/*
 * Keeps customers' licences, the list of business-scope categories and each product's category,
 * and checks outbound lines against them. Reads go through m_dm.qzz and close it before returning.
 * A licence write runs in a transaction that first waits for the Notes turn, reads the stored row
 * back, derives the field changes with LicenceChanges, and writes the row together with a
 * NoteHistory entry. A scope is stored as one text joined by 、, and dates as ISO text.
 * LicenceCheck uses LicenceRecords to judge one line, and CheckWorkingLines first collects the
 * working lines and then judges each one.
 */
#include "document/licences.h"

#include "common/error.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/notehistory.h"
#include "document/noteline.h"

namespace {
// Joins a licence's categories into the single jyfw column and splits them again in LicenceAt;
// FieldsOf uses it too, so a history entry shows the same text the column holds.
const QString ScopeSeparator = QStringLiteral("、");
// The licences that allow a customer to buy drugs, and carry its business scope.
const QStringList SellingTypes = {QStringLiteral("药品经营许可证"), QStringLiteral("医疗机构执业许可证")};

// The four columns together identify a product; ByProductKey and the insert in SetProductCategory
// use the same parameter names.
void BindProductKey(Query &q, const QString &spmc, const QString &xhgg, const QString &sccj, const QString &dw)
{
    q.bindText(QStringLiteral("spmc"), spmc);
    q.bindText(QStringLiteral("xhgg"), xhgg);
    q.bindText(QStringLiteral("sccj"), sccj);
    q.bindText(QStringLiteral("dw"), dw);
}

const QString ByProductKey = QStringLiteral(" where spmc= :spmc and xhgg= :xhgg and sccj= :sccj and dw= :dw ");

// The licence at the query's current row.
Licence LicenceAt(const Query &q)
{
    Licence licence;
    licence.iid = q.integer(QStringLiteral("iid"));
    licence.zzlx = q.text(QStringLiteral("zzlx"));
    licence.zzbh = q.text(QStringLiteral("zzbh"));
    // Save writes yxq as ISO text; text that does not parse gives an invalid date, which sorts
    // before every valid date, so Check finds such a licence expired.
    licence.yxq = QDate::fromString(q.text(QStringLiteral("yxq")), Qt::ISODate);
    const QString scope = q.text(QStringLiteral("jyfw"));
    // An empty column gives an empty list, where split would give a list holding one empty string.
    if (!scope.isEmpty())
        licence.jyfw = scope.split(ScopeSeparator);
    return licence;
}

// A licence's fields as its history entry names them.
QStringList FieldsOf(const Licence &licence)
{
    // The order must match the columns list in LicenceChanges, which compares the two lists
    // position by position.
    return {licence.zzlx, licence.zzbh, licence.yxq.toString(Qt::ISODate), licence.jyfw.join(ScopeSeparator)};
}

// The field changes from one licence to another, each under the customer and the licence's type as it was; an
// empty licence stands for one added or removed.
QList<NoteHistory::Change> LicenceChanges(const QString &khmc, const Licence *before, const Licence *after)
{
    static const QStringList columns = {QStringLiteral("zzlx"), QStringLiteral("zzbh"), QStringLiteral("yxq"),
                                        QStringLiteral("jyfw")};
    // Which pointer is null chooses the kind; callers pass at least one licence, and item reads
    // zzlx from whichever one is present.
    const QString kind = !before ? NoteHistory::LicenceAdded
                         : !after ? NoteHistory::LicenceRemoved
                                  : NoteHistory::LicenceChanged;
    // On a rewrite the item names the type as it was, so a changed zzlx is recorded under the old
    // type: khmc A with type 营业执照 gives "A 营业执照".
    const QString item = QStringLiteral("%1 %2").arg(khmc, (before ? before : after)->zzlx);
    // A missing side counts as four empty fields, so an added licence lists each non-empty field
    // with an empty old value, and a removed licence lists each with an empty new value.
    const QStringList was = before ? FieldsOf(*before) : QStringList(columns.size(), QString());
    const QStringList now = after ? FieldsOf(*after) : QStringList(columns.size(), QString());
    QList<NoteHistory::Change> changes;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Only fields that differ are recorded; an unchanged rewrite yields an empty list, which
        // Save treats as nothing to write.
        if (was[i] != now[i])
            changes.append({kind, 0, item, columns[i], was[i], now[i]});
    }
    return changes;
}
} // namespace

const QStringList LicenceRecords::Types = {QStringLiteral("营业执照"), QStringLiteral("药品经营许可证"),
                                           QStringLiteral("医疗机构执业许可证"), QStringLiteral("采购委托书")};

QStringList LicenceRecords::Categories()
{
    Query &q = Prepare(m_dm.qzz, QStringLiteral("select jylb from x_jylbb order by iid"));
    q.open();
    QStringList list;
    for (q.first(); !q.eof(); q.next())
        list << q.text(QStringLiteral("jylb"));
    // Closing frees qzz for the next reader, since Of, Read and ProductCategory all prepare this
    // same query.
    q.close();
    return list;
}

bool LicenceRecords::AddCategory(const QString &jylb)
{
    // Blank text is refused before the database is asked; the stored value is trimmed, so " X "
    // and "X" are the same category.
    if (jylb.trimmed().isEmpty())
        return false;
    // One statement, so that two workstations adding the same category cannot both pass a check made before.
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_jylbb(jylb) select :jylb "
                                                 "where not exists (select 1 from x_jylbb where jylb= :jylb) "));
    in.bindText(QStringLiteral("jylb"), jylb.trimmed());
    // Zero rows inserted means the name was already listed.
    return in.execute() > 0;
}

void LicenceRecords::RequireCategory(const QString &jylb)
{
    // The list is read again on each call and compared without regard to case; Save calls this
    // once per scope entry, so a scope of three categories reads the list three times.
    if (!Categories().contains(jylb, Qt::CaseInsensitive))
        throw UnknownCategory(jylb);
}

QList<Licence> LicenceRecords::Of(const QString &khmc)
{
    Query &q = Prepare(m_dm.qzz, QStringLiteral("select iid,zzlx,zzbh,yxq,jyfw from x_khzzb where khmc= :khmc order by iid"));
    q.bindText(QStringLiteral("khmc"), khmc);
    q.open();
    QList<Licence> list;
    for (q.first(); !q.eof(); q.next())
        list << LicenceAt(q);
    q.close();
    return list;
}

std::optional<LicenceRecords::Owned> LicenceRecords::Read(qint64 iid)
{
    Query &q = Prepare(m_dm.qzz, QStringLiteral("select iid,khmc,zzlx,zzbh,yxq,jyfw from x_khzzb where iid= :iid"));
    q.bindInteger(QStringLiteral("iid"), iid);
    q.open();
    std::optional<Owned> owned;
    // An iid without a row gives nullopt, which Save and Delete treat as nothing to do.
    if (!q.isEmpty())
        owned = Owned{q.text(QStringLiteral("khmc")), LicenceAt(q)};
    q.close();
    return owned;
}

void LicenceRecords::Save(const QString &khmc, const Licence &licence)
{
    // The checks run before the transaction opens, so a refused licence writes nothing.
    if (khmc.isEmpty())
        throw PelloraError(QStringLiteral("请先选择客户！"));
    if (licence.zzlx.trimmed().isEmpty())
        throw PelloraError(QStringLiteral("资质类型不能为空！"));
    if (!licence.yxq.isValid())
        throw PelloraError(QStringLiteral("资质有效期至不能为空！"));
    // The first category not on the list throws UnknownCategory before anything is written.
    for (const QString &category : licence.jyfw)
        RequireCategory(category);
    // Only the type and the number are trimmed; the scope entries are stored as they came.
    Licence stored = licence;
    stored.zzlx = licence.zzlx.trimmed();
    stored.zzbh = licence.zzbh.trimmed();
    // The licence and its history entry are written together.
    InTransaction(m_dm.democnn, [&] {
        // The turn is taken before the stored licence is read back, so the read, the write and the
        // history entry all follow it.
        m_dm.democnn.waitForTurn(Connection::Turn::Notes);
        std::optional<Owned> before;
        // A nonzero iid is a rewrite: the row must still exist and belong to khmc, otherwise the
        // lambda returns and nothing is written, without an error.
        if (stored.iid != 0) {
            before = Read(stored.iid);
            if (!before || before->khmc != khmc)
                return; // the licence is no longer the customer's
        }
        const QList<NoteHistory::Change> changes =
            LicenceChanges(khmc, before ? &before->licence : nullptr, &stored);
        // For a new licence this cannot be empty, because zzlx and yxq were required above and
        // differ from the empty fields.
        if (changes.isEmpty())
            return;
        // The update also matches on khmc, the same ownership the read above checked.
        Query &q = Prepare(m_dm.qup, stored.iid == 0
                                         ? QStringLiteral("insert into x_khzzb(khmc,zzlx,zzbh,yxq,jyfw) "
                                                          "values(:khmc,:zzlx,:zzbh,:yxq,:jyfw)")
                                         : QStringLiteral("update x_khzzb set zzlx= :zzlx,zzbh= :zzbh,yxq= :yxq,"
                                                          "jyfw= :jyfw where iid= :iid and khmc= :khmc"));
        q.bindText(QStringLiteral("khmc"), khmc);
        q.bindText(QStringLiteral("zzlx"), stored.zzlx);
        q.bindText(QStringLiteral("zzbh"), stored.zzbh);
        q.bindText(QStringLiteral("yxq"), stored.yxq.toString(Qt::ISODate));
        q.bindText(QStringLiteral("jyfw"), stored.jyfw.join(ScopeSeparator));
        // The insert has no :iid parameter, so iid is bound only for the update.
        if (stored.iid != 0)
            q.bindInteger(QStringLiteral("iid"), stored.iid);
        q.execute();
        NoteHistory(m_dm).Append(NoteHistory::Licences, {}, {}, changes);
    });
}

void LicenceRecords::Delete(qint64 iid)
{
    InTransaction(m_dm.democnn, [&] {
        m_dm.democnn.waitForTurn(Connection::Turn::Notes);
        const std::optional<Owned> before = Read(iid);
        // An iid that is already gone writes nothing and records no history.
        if (!before)
            return;
        Query &q = Prepare(m_dm.qdel, QStringLiteral("delete from x_khzzb where iid= :iid"));
        q.bindInteger(QStringLiteral("iid"), iid);
        q.execute();
        // The entry is built from the row as read, so it keeps the fields the licence had when it
        // was deleted.
        NoteHistory(m_dm).Append(NoteHistory::Licences, {}, {},
                                 LicenceChanges(before->khmc, &before->licence, nullptr));
    });
}

QString LicenceRecords::ProductCategory(const QString &spmc, const QString &xhgg, const QString &sccj, const QString &dw)
{
    Query &q = Prepare(m_dm.qzz, {QStringLiteral("select jylb from x_spjylb"), ByProductKey});
    BindProductKey(q, spmc, xhgg, sccj, dw);
    q.open();
    // The first row for the product key gives the category; SetProductCategory deletes before it
    // inserts, so it leaves at most one.
    const QString category = q.isEmpty() ? QString() : q.text(QStringLiteral("jylb"));
    q.close();
    return category;
}

void LicenceRecords::SetProductCategory(const QString &spmc, const QString &xhgg, const QString &sccj,
                                        const QString &dw, const QString &jylb)
{
    // An empty jylb skips the check, since it only clears the category.
    if (!jylb.isEmpty())
        RequireCategory(jylb);
    // The delete always runs, so it replaces an existing category, and when jylb is empty it is
    // the whole removal.
    Query &del = Prepare(m_dm.qdel, {QStringLiteral("delete from x_spjylb"), ByProductKey});
    BindProductKey(del, spmc, xhgg, sccj, dw);
    del.execute();
    if (jylb.isEmpty())
        return;
    Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_spjylb(spmc,xhgg,sccj,dw,jylb) "
                                                 "values(:spmc,:xhgg,:sccj,:dw,:jylb)"));
    BindProductKey(in, spmc, xhgg, sccj, dw);
    in.bindText(QStringLiteral("jylb"), jylb);
    in.execute();
}

void LicenceRecords::OpenExpiring(Query &q, const QDate &today, const QDate &lastDay)
{
    // ISO text sorts as the dates do, so the text comparisons act as date comparisons; there is no
    // lower bound, so every expired licence stays listed, and one due today is marked 即将到期.
    Prepare(q, QStringLiteral("select case when yxq< :today then '已过期' else '即将到期' end as zt,"
                              "khmc,zzlx,zzbh,yxq,jyfw from x_khzzb where yxq<= :last order by yxq,khmc,zzlx "));
    q.bindText(QStringLiteral("today"), today.toString(Qt::ISODate));
    q.bindText(QStringLiteral("last"), lastDay.toString(Qt::ISODate));
    q.open();
}

LicenceCheck::Verdict LicenceCheck::Check(const NoteLine &line)
{
    LicenceRecords records(m_dm);
    const QList<Licence> licences = records.Of(line.khmc);
    Verdict verdict;
    QStringList scope;
    bool selling = false;
    for (const Licence &licence : licences) {
        // A licence is valid through its last day.
        if (licence.yxq < line.drq) {
            verdict.refusal = QStringLiteral("客户 %1 的%2已于 %3 过期")
                                  .arg(line.khmc, licence.zzlx, licence.yxq.toString(Qt::ISODate));
            return verdict;
        }
        // Only selling types contribute scope; the categories of other licences are ignored.
        if (SellingTypes.contains(licence.zzlx)) {
            selling = true;
            scope << licence.jyfw;
        }
    }
    // A customer with no licences at all is refused here as well.
    if (!selling) {
        verdict.refusal = QStringLiteral("客户 %1 没有有效的%2").arg(line.khmc, SellingTypes.join(QStringLiteral("或")));
        return verdict;
    }
    const QString category = records.ProductCategory(line.spmc, line.xhgg, line.sccj, line.dw);
    // Without a category the scope cannot be checked, so the line passes with a hint rather than a
    // refusal.
    if (category.isEmpty())
        verdict.hint = QStringLiteral("提示：商品 %1 未设经营类别，未审核经营范围").arg(line.spmc);
    else if (!scope.contains(category, Qt::CaseInsensitive))
        verdict.refusal = QStringLiteral("客户 %1 的经营范围不含 %2").arg(line.khmc, category);
    return verdict;
}

QString LicenceCheck::CheckWorkingLines()
{
    // The lines are read first: the check reads through queries of its own.
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select khmc,drq,spmc,xhgg,sccj,dw from x_djmxlsb order by iid"));
    q.open();
    QList<NoteLine> lines;
    for (q.first(); !q.eof(); q.next()) {
        NoteLine line;
        line.khmc = q.text(QStringLiteral("khmc"));
        // drq is read as a date value, unlike yxq, which is text parsed as ISO.
        line.drq = q.value(QStringLiteral("drq")).toDate();
        line.spmc = q.text(QStringLiteral("spmc"));
        line.xhgg = q.text(QStringLiteral("xhgg"));
        line.sccj = q.text(QStringLiteral("sccj"));
        line.dw = q.text(QStringLiteral("dw"));
        lines << line;
    }
    q.close();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString refusal = Check(lines[i]).refusal;
        if (!refusal.isEmpty())
            return QStringLiteral("第%1行 %2：%3").arg(i + 1).arg(lines[i].spmc, refusal);
    }
    return {};
}
