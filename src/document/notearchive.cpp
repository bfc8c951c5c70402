/*
 * Keeps the saved notes, their headers and the stock ledger in step, each public change in one
 * transaction. Save and Remove wait for the notes turn and read the note's history state. They
 * undo the stock of any saved version through UndoStockOfSavedDocument, then delete that version's
 * lines and header. Save then copies the working table x_djmxlsb in, moves the stock by the chosen
 * direction and inserts the header. NoteHistory records the difference between the states before
 * and after. SaveInboundLine passes a single line through the working table as its own inbound
 * note. ClearBetween deletes dated notes but leaves the ledger untouched.
 */
#include "document/notearchive.h"

#include "common/convert.h"
#include "common/today.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/batchstock.h"
#include "document/docnumber.h"
#include "document/notehistory.h"
#include "document/noteline.h"
#include "document/notereview.h"
#include "document/tracecodes.h"
#include "document/workingnote.h"

#include <QHash>

namespace {
// The djlx texts that UndoStockOfSavedDocument and Save compare against exactly; a note stored
// with any other type is undone without moving stock.
const QString Outbound = QStringLiteral("出库单");
const QString Inbound = QStringLiteral("入库单");
} // namespace

void NoteArchive::MoveStock(const QString &number, double sign)
{
    // One statement for the whole note, however many lines it has: the lines of one product form are summed
    // and every ledger row of that form moves by the sums. Name, specification, unit and dosage form compare
    // as the ledger's columns do, so each ledger row meets one sum at most; a line whose form has no ledger row
    // moves nothing. Subtracting a sum is adding its negation, so the sign only picks the operator.
    const QString op = sign < 0 ? QStringLiteral("-") : QStringLiteral("+");
    // Example: sign -1 and two lines of one form with sl 3 and 5 and je 30 and 50. The matching
    // ledger row drops by sl 8 and je 80.
    Query &up = Prepare(m_dm.qup, {QStringLiteral("update x_jxcb set sl=x_jxcb.sl%1m.sl,je=x_jxcb.je%1m.je from "
                                                  "(select spmc,xhgg,dw,jx,sum(sl) as sl,sum(je) as je from x_djmxb "
                                                  "where djh= :djh group by spmc,xhgg,dw,jx) as m ")
                                       .arg(op),
                                   QStringLiteral("where x_jxcb.spmc=m.spmc and x_jxcb.xhgg=m.xhgg and x_jxcb.dw=m.dw "
                                                  "and x_jxcb.jx=m.jx ")});
    up.bindText(QStringLiteral("djh"), number);
    up.send();
    // Batch stock moves by the same sign after the ledger rows have moved.
    BatchStock(m_dm).Move(number, sign);
}

void NoteArchive::UndoStockOfSavedDocument(const QString &number)
{
    // The earlier version is undone by the type its first line was saved with; only that type is read.
    Query &saved = Prepare(m_dm.qcxk, QStringLiteral("select djlx from x_djmxb where djh= :djh limit 1 "));
    saved.bindText(QStringLiteral("djh"), number);
    saved.open();
    // A number without saved lines has nothing to undo, even if a header exists, because only
    // x_djmxb is read.
    if (saved.isEmpty())
        return;
    const QString type = saved.text(QStringLiteral("djlx"));
    double sign;
    // An outbound note lowered the stock, so undoing it raises it (+1); an inbound note is undone
    // with -1.
    if (type == Outbound)
        sign = 1;
    else if (type == Inbound)
        sign = -1;
    else
        return;
    MoveStock(number, sign);
}

void NoteArchive::RemoveSaved(const QString &number)
{
    // Every line and every header carrying number are deleted; a number with neither deletes
    // nothing.
    for (const QString &statement : {QStringLiteral("delete from x_djmxb where djh= :djh "),
                                     QStringLiteral("delete from x_djhzb where djh= :djh ")}) {
        Query &up = Prepare(m_dm.qup, statement);
        up.bindText(QStringLiteral("djh"), number);
        up.send();
    }
}

bool NoteArchive::IsSaved(const QString &number)
{
    // A saved header or saved lines take the number; both are asked at once.
    Query &count = Prepare(m_dm.qcx, QStringLiteral("select (select count(*) from x_djhzb where djh= :djh)+"
                                                    "(select count(*) from x_djmxb where djh= :djh) as expr1001 "));
    count.bindText(QStringLiteral("djh"), number);
    // The two counts arrive summed in one column, so one header and three lines give 4; any
    // nonzero total counts as saved.
    return CountOf(count) > 0;
}

void NoteArchive::Renumber(const QString &from, const QString &to)
{
    // The statement has no where clause, so every working line takes the new djh. Every occurrence
    // of from inside zdjh is replaced, so a zdjh of from followed by a suffix becomes to followed
    // by the same suffix.
    Query &up = Prepare(m_dm.qup, QStringLiteral("update x_djmxlsb set djh= :djh,zdjh=replace(zdjh, :old, :new) "));
    up.bindText(QStringLiteral("djh"), to);
    up.bindText(QStringLiteral("old"), from);
    up.bindText(QStringLiteral("new"), to);
    up.send();
}

void NoteArchive::InsertHeader(const QString &number, const Header &header)
{
    Query &in = Prepare(m_dm.qin, {QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ylk,"
                                                  "ywy,djlx,zl,sgdh,dflxr,zjs,zpzs,djzs,psfs,dbfs )"),
                                   QStringLiteral(" values(:djh,:khmc,:khzjh,:khdh,:khdz,:drq,:jsr,:zsl,:zje ,:ylk,"
                                                  ":ywy,:djlx,:zl,:sgdh,:dflxr,:zjs,:zpzs,:djzs,:psfs,:dbfs )")});
    // The header is stored under number rather than header.djh, so Save can insert it under a
    // number given after a renumbering.
    in.bindText(QStringLiteral("djh"), number);
    in.bindText(QStringLiteral("khmc"), header.khmc);
    in.bindText(QStringLiteral("khzjh"), header.khzjh);
    in.bindText(QStringLiteral("khdh"), header.khdh);
    in.bindText(QStringLiteral("khdz"), header.khdz);
    in.bindDate(QStringLiteral("drq"), header.drq);
    in.bindText(QStringLiteral("jsr"), header.jsr);
    in.bindNumber(QStringLiteral("zsl"), header.zsl);
    in.bindNumber(QStringLiteral("zje"), header.zje);
    in.bindText(QStringLiteral("ylk"), header.ylk);
    in.bindText(QStringLiteral("ywy"), header.ywy);
    in.bindText(QStringLiteral("djlx"), header.djlx);
    in.bindText(QStringLiteral("zl"), header.zl);
    in.bindText(QStringLiteral("sgdh"), header.sgdh);
    in.bindText(QStringLiteral("dflxr"), header.dflxr);
    in.bindNumber(QStringLiteral("zjs"), header.zjs);
    in.bindNumber(QStringLiteral("zpzs"), header.zpzs);
    in.bindText(QStringLiteral("djzs"), header.djzs);
    in.bindText(QStringLiteral("psfs"), header.psfs);
    in.bindText(QStringLiteral("dbfs"), header.dbfs);
    in.send();
}

QString NoteArchive::Save(const Header &header, std::optional<double> direction, bool replacing,
                          bool emptyWorkingTable, const QString &reason, bool clearReview)
{
    QString number = header.djh;
    InTransaction(m_dm.democnn, [&] {
        // Saves and deletes of all workstations take turns: a number is looked at and taken, and an earlier
        // version undone, by one of them at a time.
        m_dm.democnn.waitForTurn(Connection::Turn::Notes);
        number = header.djh;
        // Read only once the turn is held, so a save of this number by another workstation is
        // already visible.
        const bool saved = IsSaved(number);
        // A note cleared by date (or deleted elsewhere) keeps its stock movement in the ledger: saved again it
        // would move the stock a second time.
        if (replacing && !saved)
            throw PelloraError(QStringLiteral("单据 %1 已被删除或按日期清除，不能再保存；请新建单据。").arg(number));
        // A new note whose number was taken meanwhile moves, with its working lines, to a fresh
        // number before anything is written; the note already saved under the old number stays
        // untouched.
        if (!replacing && saved) {
            number = NewDocumentNumber(m_dm);
            Renumber(header.djh, number);
        }
        // A return takes back only what its customer holds, also when the customer was changed after the scans.
        if (header.djlx != Outbound)
            TraceCodes(m_dm).refuseReturnsNotHeld(number, header.khmc);
        NoteHistory history(m_dm);
        // Read before anything is removed, so that comparing it with the state after gives the
        // history its changes.
        const NoteHistory::NoteState before = history.Read(number);
        // The stock is undone before RemoveSaved, because the undo reads the type of the old
        // version's first line and those lines are deleted next.
        UndoStockOfSavedDocument(number);
        RemoveSaved(number);
        // Copies every row of the working table as it stands, with the columns in table order.
        Prepare(m_dm.qin, QStringLiteral("insert into x_djmxb select * from x_djmxlsb ")).send();

        // The new version moves the stock by the type chosen on the form.
        if (direction)
            MoveStock(number, *direction);

        InsertHeader(number, header);
        TraceCodes(m_dm).save(number, header.drq, header.djlx);
        const NoteHistory::NoteState after = history.Read(number);
        // A first save gets a Saved entry with only the digest; a re-save that changed nothing
        // gets no entry.
        if (!before.saved) {
            history.Append(NoteHistory::Saved, number, {}, {}, after.digest);
        } else if (const QList<NoteHistory::Change> changes = NoteHistory::Compare(before, after); !changes.isEmpty()) {
            // A reviewed note that changes is reviewed again: its review goes, once the operator agreed.
            NoteReview review(m_dm);
            if (!clearReview) {
                // Raised only when a review exists; with clearReview the question is skipped and
                // the review is removed below.
                if (const std::optional<NoteReview::Review> given = review.Of(number))
                    throw ReviewedNote(QStringLiteral("单据 %1 已由 %2 于 %3 复核，保存修改将撤销复核，需要重新复核。"
                                                      "要保存吗？")
                                           .arg(number, given->reviewer, given->time));
            }
            // ReasonNeeded asks for a reason only for a note saved before today, so a same-day
            // correction passes without one.
            if (reason.trimmed().isEmpty() && history.ReasonNeeded(number, before))
                throw ReasonRequired();
            history.Append(NoteHistory::Changed, number, reason.trimmed(), changes, after.digest);
            // The withdrawn review gets its own entry after the change entry, its fields listed as
            // removed values.
            if (const std::optional<NoteReview::Review> withdrawn = review.Remove(number))
                history.Append(NoteReview::Withdrawn, number, reason.trimmed(),
                               NoteReview::Changes(*withdrawn, false), after.digest);
        }
        if (emptyWorkingTable)
            WorkingNote(m_dm).Clear();
    });
    return number;
}

void NoteArchive::Delete(const QString &number, bool loaded, const QString &reason)
{
    InTransaction(m_dm.democnn, [&] {
        // When loaded is false, the saved note with that number is left alone, yet the working
        // table is still emptied.
        if (loaded)
            Remove(number, reason);
        WorkingNote(m_dm).Clear();
    });
}

void NoteArchive::Remove(const QString &number, const QString &reason)
{
    InTransaction(m_dm.democnn, [&] {
        m_dm.democnn.waitForTurn(Connection::Turn::Notes);
        NoteHistory history(m_dm);
        const NoteHistory::NoteState before = history.Read(number);
        // A never-saved number needs no reason; the check comes before anything is deleted.
        if (before.saved && reason.trimmed().isEmpty() && history.ReasonNeeded(number, before))
            throw ReasonRequired();
        // Codes go first, then the stock undo, which still needs the lines' type, then the rows
        // themselves.
        TraceCodes(m_dm).removeSaved(number);
        UndoStockOfSavedDocument(number);
        RemoveSaved(number);
        const std::optional<NoteReview::Review> review = NoteReview(m_dm).Remove(number);
        // The entry keeps every field of the note and of its review, which stay legible after they are gone.
        QList<NoteHistory::Change> changes = NoteHistory::Compare(before, {});
        if (review)
            changes += NoteReview::Changes(*review, false);
        // A number that had neither a saved note nor a review leaves no entry.
        if (before.saved || review)
            history.Append(NoteHistory::Deleted, number, reason.trimmed(), changes);
    });
}

QString NoteArchive::SaveInboundLine(NoteLine line)
{
    QString number;
    InTransaction(m_dm.democnn, [&] {
        m_dm.democnn.waitForTurn(Connection::Turn::Notes);
        number = NewDocumentNumber(m_dm);
        // The note being keyed will be saved under the number its lines carry.
        if (WorkingNote(m_dm).greatestNumber(number) == number)
            number = StepDocumentNumber(number, 1);
        line.djh = number;
        line.djlx = Inbound;
        // The line passes through the working table, which gives it its line number as every saved line has one.
        Query &in = Prepare(m_dm.qin, InsertLineStatement());
        BindLine(in, line);
        in.send();
        // The line just inserted is found as the greatest iid in the working table.
        Query &last = Prepare(m_dm.qcx, QStringLiteral("select max(iid) as expr1001 from x_djmxlsb "));
        last.open();
        const qint64 iid = last.integer(QStringLiteral("expr1001"));
        last.close();
        // Copy, then delete, by iid, so the other working lines stay where they are.
        for (const QString &statement : {QStringLiteral("insert into x_djmxb select * from x_djmxlsb where iid= :iid "),
                                         QStringLiteral("delete from x_djmxlsb where iid= :iid ")}) {
            Query &move = Prepare(m_dm.qin, statement);
            move.bindInteger(QStringLiteral("iid"), iid);
            move.send();
        }
        // The saved row supplies the customer code khzjh for the header.
        Query &saved = Prepare(m_dm.qcxk, QStringLiteral("select * from x_djmxb where djh= :djh "));
        saved.bindText(QStringLiteral("djh"), number);
        saved.open();
        MoveStock(number, 1);

        Header header;
        header.khmc = line.khmc;
        header.khzjh = saved.text(QStringLiteral("khzjh"));
        header.drq = line.drq;
        header.jsr = line.jsr;
        header.zsl = line.sl;
        header.zje = line.je;
        header.djlx = Inbound;
        header.zl = line.zl;
        // A one-line note counts one package, one variety and one sheet.
        header.zjs = 1;
        header.zpzs = 1;
        header.djzs = QStringLiteral("1");
        InsertHeader(number, header);
        NoteHistory history(m_dm);
        const NoteHistory::NoteState after = history.Read(number);
        // Compared with an empty state, every value of the new note is listed as added.
        history.Append(NoteHistory::OpeningStock, number, {}, NoteHistory::Compare({}, after), after.digest);
    });
    return number;
}

QDate NoteArchive::LatestClearable(int retentionYears)
{
    // With a retention of 0 years the latest clearable date is today itself.
    return CurrentDay().addYears(-retentionYears);
}

void NoteArchive::RefuseWithinRetention(const QDate &to, int retentionYears)
{
    const QDate latest = LatestClearable(retentionYears);
    // A to equal to the latest clearable date passes; any later date is refused.
    if (to > latest)
        throw PelloraError(QStringLiteral("单据保存年限为 %1 年，%2 以后的单据还在保存期内，不能清除；"
                                          "清除日期最晚只能到 %2。")
                               .arg(retentionYears)
                               .arg(DateToStr(latest)));
}

void NoteArchive::ClearBetween(const QDate &from, const QDate &to, const QString &reason, int retentionYears)
{
    // Both refusals come before the transaction, so nothing is locked or written for a bad
    // request.
    RefuseWithinRetention(to, retentionYears);
    if (reason.trimmed().isEmpty())
        throw ReasonRequired();
    const auto bind = [&](Query &q) -> Query & {
        q.bindDate(QStringLiteral("rq0"), from);
        q.bindDate(QStringLiteral("rq1"), to);
        return q;
    };
    const auto remove = [&](const QString &statement) { bind(Prepare(m_dm.qdel, statement)).send(); };
    InTransaction(m_dm.democnn, [&] {
        // Clearing takes its turn with saves and deletes, so that none of them is cut in two.
        m_dm.democnn.waitForTurn(Connection::Turn::Notes);
        // The counts are taken before the deletes and kept as text for the history entry.
        Query &count = bind(Prepare(m_dm.qcx, QStringLiteral("select (select count(*) from x_djhzb where drq>= :rq0 "
                                                             "and drq<= :rq1) as notes,(select count(*) from x_djmxb "
                                                             "where drq>= :rq0 and drq<= :rq1) as lines ")));
        count.open();
        const QString notes = count.text(QStringLiteral("notes"));
        const QString lines = count.text(QStringLiteral("lines"));
        count.close();
        // Codes keep their movements before their lines disappear.
        TraceCodes(m_dm).keepClearedBetween(from, to);
        // x_ckfhb rows go first, while the headers and lines that name their numbers still exist
        // for the subquery to find.
        remove(QStringLiteral("delete from x_ckfhb where djh in (select djh from x_djhzb where drq>= :rq0 and drq<= :rq1 "
                              "union select djh from x_djmxb where drq>= :rq0 and drq<= :rq1) "));
        // Lines go before headers, both by their own date, so a line dated inside the range goes
        // even if its header is dated outside.
        remove(QStringLiteral("delete from x_djmxb where drq>= :rq0 and drq<= :rq1 "));
        remove(QStringLiteral("delete from x_djhzb where drq>= :rq0 and drq<= :rq1 "));
        const QString none;
        // The entry has no note number; its four changes record the range and the two counts.
        NoteHistory(m_dm).Append(NoteHistory::Cleared, {}, reason.trimmed(),
                                 {{NoteHistory::Cleared, 0, none, QStringLiteral("清除日期从"), none, DateToStr(from)},
                                  {NoteHistory::Cleared, 0, none, QStringLiteral("到"), none, DateToStr(to)},
                                  {NoteHistory::Cleared, 0, none, QStringLiteral("单据数"), notes, none},
                                  {NoteHistory::Cleared, 0, none, QStringLiteral("明细行数"), lines, none}});
    });
}

namespace {
// The header columns that take a field's text unchanged.
const QHash<QString, QString NoteArchive::Header::*> &headerTextColumns()
{
    using H = NoteArchive::Header;
    // Only columns whose text is stored unchanged; dates, amounts and the two counts convert in
    // take.
    static const QHash<QString, QString H::*> columns = {
        {QStringLiteral("djh"), &H::djh},   {QStringLiteral("khmc"), &H::khmc}, {QStringLiteral("khzjh"), &H::khzjh},
        {QStringLiteral("khdh"), &H::khdh}, {QStringLiteral("khdz"), &H::khdz}, {QStringLiteral("jsr"), &H::jsr},
        {QStringLiteral("ylk"), &H::ylk},   {QStringLiteral("ywy"), &H::ywy},   {QStringLiteral("djlx"), &H::djlx},
        {QStringLiteral("zl"), &H::zl},     {QStringLiteral("sgdh"), &H::sgdh}, {QStringLiteral("dflxr"), &H::dflxr},
        {QStringLiteral("psfs"), &H::psfs}, {QStringLiteral("dbfs"), &H::dbfs},
    };
    return columns;
}

double Count(const QString &text, const QString &field)
{
    // An empty count is 0 rather than a refusal; "3" gives 3.
    return text.isEmpty() ? 0 : FieldNumber(text, field);
}
} // namespace

void NoteArchive::Header::take(const QString &column, const QString &text, const QString &field)
{
    // The converted columns are checked before the text table; a column matching none of them is
    // ignored.
    if (column == QLatin1String("drq")) {
        drq = FieldDate(text, field);
    } else if (column == QLatin1String("zsl")) {
        zsl = FieldNumber(text, field);
    } else if (column == QLatin1String("zje")) {
        zje = FieldNumber(text, field);
    } else if (column == QLatin1String("djzs")) {
        djzs = text;
        zjs = Count(text, field);
    } else if (column == QLatin1String("zpzs")) {
        zpzs = Count(text, field);
    } else if (QString Header::*member = headerTextColumns().value(column)) {
        this->*member = text;
    }
}

void NoteArchive::Header::takeLine(const Query &line)
{
    // Each column here is also the field name used in refusals.
    for (const char *name : {"djh", "khmc", "khzjh", "khdh", "khdz", "drq", "zl"}) {
        const QString column = QLatin1String(name);
        take(column, line.text(column), column);
    }
}
