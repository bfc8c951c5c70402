/*
 * Keeps the outbound review of a note in x_ckfhb, one row per note number, beside the note's
 * header in x_djhzb. Give checks the reviewer's password first. Then, in one transaction under the
 * notes' turn, it checks the note and any earlier review, inserts the row and appends a history
 * entry. Remove deletes the row without opening a transaction of its own. Of, Reviewers and
 * ReadHeader all prepare the shared query dm.qcx, and each closes it before the next one prepares
 * it; PrintRefusal uses Of to decide whether a delivery may print.
 */
#include "document/notereview.h"

#include "common/global.h"
#include "common/today.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "document/operators.h"

const QString NoteReview::Given = QStringLiteral("复核");
const QString NoteReview::Withdrawn = QStringLiteral("撤销复核");
const QString NoteReview::Passed = QStringLiteral("合格");

namespace {
const QString Outbound = QStringLiteral("出库单");

// What ReadHeader found: saved is whether x_djhzb holds a row for the number, clerk its jsr
// trimmed, type its djlx.
struct Header
{
    bool saved = false;
    QString clerk, type;
};

Header ReadHeader(TDemoDM &dm, const QString &number)
{
    Query &q = Prepare(dm.qcx, QStringLiteral("select jsr,djlx from x_djhzb where djh= :djh "));
    q.bindText(QStringLiteral("djh"), number);
    q.open();
    // The clerk is trimmed here so that Reviewers and Give can compare it with a trimmed reviewer
    // name.
    Header header{!q.isEmpty(), q.text(QStringLiteral("jsr")).trimmed(), q.text(QStringLiteral("djlx"))};
    q.close();
    return header;
}
} // namespace

std::optional<NoteReview::Review> NoteReview::Of(const QString &number)
{
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select fhr,fhrbh,fhsj,zlzk from x_ckfhb where djh= :djh "));
    q.bindText(QStringLiteral("djh"), number);
    q.open();
    std::optional<Review> review;
    // Without a row the optional stays empty, which Give reads as not reviewed yet and
    // PrintRefusal as a reason to refuse.
    if (!q.isEmpty())
        review = Review{q.text(QStringLiteral("fhr")), q.text(QStringLiteral("fhrbh")), q.text(QStringLiteral("fhsj")),
                        q.text(QStringLiteral("zlzk"))};
    q.close();
    return review;
}

QList<NoteReview::Employee> NoteReview::Reviewers(const QString &number)
{
    // Read and closed before qcx is prepared again below, since both statements run on the same
    // query.
    const QString clerk = ReadHeader(m_dm, number).clerk;
    Query &q = Prepare(m_dm.qcx, QStringLiteral("select py,zgxm from zgxxb order by iid "));
    q.open();
    QList<Employee> employees;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.text(QStringLiteral("zgxm"));
        // Both sides are compared trimmed, so a clerk stored with trailing spaces is still left
        // out of the list.
        if (name.trimmed() != clerk)
            employees.append({q.text(QStringLiteral("py")), name});
    }
    q.close();
    return employees;
}

NoteReview::Review NoteReview::Give(const QString &number, const QString &employeeNo, const QString &typed,
                                    const QString &quality)
{
    // The condition is checked before the password or the database are touched.
    if (quality.trimmed().isEmpty())
        throw PelloraError(QStringLiteral("质量状况不能为空！"));
    // The password is checked before the turn is taken: its hash takes a while, and nobody waits for it.
    const std::optional<QString> name = Operators(m_dm).LogIn(employeeNo, typed);
    // An unknown number and a wrong password give the same message.
    if (!name)
        throw PelloraError(QStringLiteral("复核人的编号或密码不对！"));
    // time stays empty until every check below has passed.
    Review review{*name, employeeNo, QString(), quality.trimmed()};
    InTransaction(m_dm.democnn, [&] {
        // Reviews take their turn with saves and deletes, so that two reviewers of one note meet one after the
        // other and a note is not changed under its review.
        m_dm.democnn.waitForTurn(Connection::Turn::Notes);
        const Header header = ReadHeader(m_dm, number);
        if (!header.saved)
            throw PelloraError(QStringLiteral("单据 %1 还没有保存，保存以后才能复核。").arg(number));
        if (header.type != Outbound)
            throw PelloraError(QStringLiteral("单据 %1 是%2，只有出库单需要复核。").arg(number, header.type));
        if (review.reviewer.trimmed() == header.clerk)
            throw PelloraError(QStringLiteral("%1 是单据 %2 的经手人，复核要由另一位员工来做。").arg(header.clerk, number));
        // Read under the turn, so a review written meanwhile by another workstation is found here
        // and this insert is refused.
        if (const std::optional<Review> earlier = Of(number))
            throw PelloraError(QStringLiteral("单据 %1 已由 %2 于 %3 复核，不用再复核。")
                                   .arg(number, earlier->reviewer, earlier->time));
        // Taken after the checks, so the stored time is when the row was written.
        review.time = CurrentMoment().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        Query &in = Prepare(m_dm.qin, QStringLiteral("insert into x_ckfhb(djh,fhr,fhrbh,fhsj,zlzk) "
                                                     "values(:djh,:fhr,:fhrbh,:fhsj,:zlzk)"));
        in.bindText(QStringLiteral("djh"), number);
        in.bindText(QStringLiteral("fhr"), review.reviewer);
        in.bindText(QStringLiteral("fhrbh"), review.reviewerNo);
        in.bindText(QStringLiteral("fhsj"), review.time);
        in.bindText(QStringLiteral("zlzk"), review.quality);
        in.send();
        // The note itself is as it was: the entry keeps its digest.
        NoteHistory history(m_dm);
        // Changes(review, true) yields three changes of kind Given, each with an empty old value
        // and the review's value as the new one.
        history.Append(Given, number, {}, Changes(review, true), history.Read(number).digest);
    });
    // The returned review carries the time set inside the transaction.
    return review;
}

std::optional<NoteReview::Review> NoteReview::Remove(const QString &number)
{
    // Read before deleting so the caller gets back what was removed; with no row nothing is sent.
    const std::optional<Review> review = Of(number);
    if (review) {
        Query &del = Prepare(m_dm.qdel, QStringLiteral("delete from x_ckfhb where djh= :djh "));
        del.bindText(QStringLiteral("djh"), number);
        del.send();
    }
    return review;
}

QList<NoteHistory::Change> NoteReview::Changes(const Review &review, bool given)
{
    QList<NoteHistory::Change> changes;
    // Example: given false yields three Withdrawn changes holding reviewer, time and quality as
    // old values and empty new ones.
    const QString kind = given ? Given : Withdrawn;
    for (const auto &[field, value] : {std::pair{QStringLiteral("复核人"), review.reviewer},
                                       std::pair{QStringLiteral("复核时间"), review.time},
                                       std::pair{QStringLiteral("质量状况"), review.quality}})
        changes.append({kind, 0, {}, field, given ? QString() : value, given ? value : QString()});
    return changes;
}

QString NoteReview::PrintRefusal(const TGlobal &settings, const QString &number, bool outbound)
{
    // A refusal comes only when strbxfh is exactly "Y", the note is outbound and Of finds no
    // review; if any one of these fails the result is an empty string.
    if (settings.strbxfh != QLatin1String("Y") || !outbound || Of(number))
        return {};
    return QStringLiteral("出库必须复核：单据 %1 还没有复核，复核以后才能打印出库。").arg(number);
}
