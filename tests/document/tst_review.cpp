// The outbound review: given by an employee other than the note's clerk with their password, kept with its history
// entry, cleared by a change of the note, kept by a re-save that changes nothing, gone with the note, and asked for
// before an outbound note prints where the settings require it.

#include "../support/dataenv.h"

#include "common/error.h"
#include "common/today.h"
#include "data/datamod.h"
#include "document/notearchive.h"
#include "document/notehistory.h"
#include "document/notequeries.h"
#include "document/notereview.h"
#include "document/noteline.h"
#include "document/workingnote.h"

#include <QtTest>

namespace {
const QString First = QStringLiteral("20260302000001");
const QDate Day1(2026, 3, 2);
const QString Clerk = QStringLiteral("张经理");

NoteLine Line(double quantity, const QString &type)
{
    NoteLine line;
    line.djh = First;
    line.khmc = QStringLiteral("人民医院");
    line.drq = Day1;
    line.jsr = Clerk;
    line.spmc = QStringLiteral("布洛芬片");
    line.xhgg = QStringLiteral("0.1g");
    line.dw = QStringLiteral("盒");
    line.sl = quantity;
    line.je = quantity * 2.5;
    line.dj = 2.5;
    line.djlx = type;
    return line;
}
} // namespace

class TestReview : public QObject, public DataEnvFixture
{
    Q_OBJECT

    static NoteArchive::Header HeaderOf(double quantity, const QString &type)
    {
        NoteArchive::Header header;
        header.djh = First;
        header.khmc = QStringLiteral("人民医院");
        header.drq = Day1;
        header.jsr = Clerk;
        header.zsl = quantity;
        header.zje = quantity * 2.5;
        header.djlx = type;
        return header;
    }

    // The note First of one line, saved as the entry page saves it: loaded first when it was saved.
    void save(double quantity, const QString &type = QStringLiteral("出库单"), bool clearReview = false)
    {
        WorkingNote note(*env->dm);
        const bool saved = !rows(QStringLiteral("select djh from x_djhzb")).isEmpty();
        if (saved)
            note.Load(First);
        note.Clear();
        note.AddLine(Line(quantity, type), QString());
        note.OpenLines();
        NoteArchive(*env->dm).Save(HeaderOf(quantity, type), type == QLatin1String("出库单") ? -1 : 1, saved, true, {},
                                   clearReview);
    }

    NoteReview::Review review(const QString &employee = QStringLiteral("005"))
    {
        return NoteReview(*env->dm).Give(First, employee, QStringLiteral("123"), NoteReview::Passed);
    }

    QStringList reviews() const { return rows(QStringLiteral("select djh, fhr, fhrbh, fhsj, zlzk from x_ckfhb")); }
    QStringList entries() const { return rows(QStringLiteral("select dz from x_xgjl order by id")); }

    QStringList lastChanges() const
    {
        QStringList changes;
        for (const NoteHistory::Change &c :
             NoteHistory::ChangesOf(rows(QStringLiteral("select nr from x_xgjl order by id desc limit 1")).value(0))) {
            if (c.field.startsWith(QStringLiteral("复核")) || c.field == QStringLiteral("质量状况"))
                changes << QStringList{c.kind, c.field, c.before, c.after}.join(QLatin1Char('|'));
        }
        return changes;
    }

private slots:
    void init()
    {
        SetCalendar([] { return Day1; });
        openEnv();
        CurrentOperatorNo = QStringLiteral("001");
        CurrentOperatorName = Clerk;
    }

    void cleanup()
    {
        closeEnv();
        SetCalendar({});
        CurrentOperatorNo.clear();
        CurrentOperatorName.clear();
    }

    void aReviewIsRecordedWithItsEntry()
    {
        save(10);
        const NoteReview::Review given = review();
        QCOMPARE(given.reviewer, QStringLiteral("系统管理员"));
        QVERIFY(given.time.startsWith(QStringLiteral("2026-03-02 ")));
        QCOMPARE(reviews(), QStringList{QStringLiteral("%1|系统管理员|005|%2|合格").arg(First, given.time)});
        QCOMPARE(entries(), (QStringList{QStringLiteral("保存"), QStringLiteral("复核")}));
        QCOMPARE(lastChanges(), (QStringList{QStringLiteral("复核|复核人||系统管理员"),
                                             QStringLiteral("复核|复核时间||") + given.time,
                                             QStringLiteral("复核|质量状况||合格")}));
        // The note is as it was saved: its digest and the chain hold.
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
        QCOMPARE(NoteReview(*env->dm).Of(First)->reviewer, QStringLiteral("系统管理员"));
        // Anything the reviewer found is kept as typed.
        QVERIFY(env->exec(QStringLiteral("delete from x_ckfhb")));
        NoteReview(*env->dm).Give(First, QStringLiteral("005"), QStringLiteral("123"), QStringLiteral(" 外箱破损一件 "));
        QCOMPARE(NoteReview(*env->dm).Of(First)->quality, QStringLiteral("外箱破损一件"));
    }

    void aReviewIsRefused_data()
    {
        QTest::addColumn<QString>("type");     // of the note; none: not saved
        QTest::addColumn<QString>("employee"); // the reviewer's number
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("message");
        const QString type = QStringLiteral("出库单");
        QTest::newRow("the clerk themself") << type << "001" << "123" << "合格"
                                            << QStringLiteral("张经理 是单据 %1 的经手人，复核要由另一位员工来做。").arg(First);
        QTest::newRow("wrong password") << type << "005" << "124" << "合格" << QStringLiteral("复核人的编号或密码不对！");
        QTest::newRow("password with a blank") << type << "005" << "123 " << "合格" << QStringLiteral("复核人的编号或密码不对！");
        QTest::newRow("no such employee") << type << "009" << "123" << "合格" << QStringLiteral("复核人的编号或密码不对！");
        QTest::newRow("no condition") << type << "005" << "123" << " " << QStringLiteral("质量状况不能为空！");
        QTest::newRow("an inbound note") << "入库单" << "005" << "123" << "合格"
                                         << QStringLiteral("单据 %1 是入库单，只有出库单需要复核。").arg(First);
        QTest::newRow("a note never saved") << "" << "005" << "123" << "合格"
                                            << QStringLiteral("单据 %1 还没有保存，保存以后才能复核。").arg(First);
    }

    void aReviewIsRefused()
    {
        QFETCH(QString, type);
        QFETCH(QString, employee);
        QFETCH(QString, password);
        QFETCH(QString, quality);
        QFETCH(QString, message);
        CurrentOperatorNo = QStringLiteral("005"); // may key an inbound note
        if (!type.isEmpty())
            save(10, type);
        const QStringList before = entries();
        try {
            NoteReview(*env->dm).Give(First, employee, password, quality);
            QFAIL("reviewed");
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(reviews(), QStringList{});
        QCOMPARE(entries(), before);
    }

    // A second reviewer, who saw the note unreviewed, is told who reviewed it; the first review stays the only one.
    void aNoteIsReviewedOnce()
    {
        save(10);
        const NoteReview::Review first = review();
        const QStringList before = reviews();
        try {
            NoteReview(*env->dm).Give(First, QStringLiteral("005"), QStringLiteral("123"), NoteReview::Passed);
            QFAIL("reviewed twice");
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), QStringLiteral("单据 %1 已由 系统管理员 于 %2 复核，不用再复核。").arg(First, first.time));
        }
        QCOMPARE(reviews(), before);
        QCOMPARE(entries().size(), 2);
    }

    // The clerk is no reviewer: the list offers everyone else.
    void theClerkIsNotOffered()
    {
        save(10);
        const QList<NoteReview::Employee> offered = NoteReview(*env->dm).Reviewers(First);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().number, QStringLiteral("005"));
    }

    // A change of a reviewed note is refused until the operator agrees that the review goes; then the change and
    // the review's withdrawal are entries of the same save.
    void aChangeClearsTheReview()
    {
        save(10);
        const NoteReview::Review given = review();
        try {
            save(12);
            QFAIL("saved over the review");
        } catch (const ReviewedNote &e) {
            QVERIFY2(e.message().contains(QStringLiteral("已由 系统管理员 于 %1 复核").arg(given.time)), qPrintable(e.message()));
        }
        QCOMPARE(rows(QStringLiteral("select sl from x_djmxb")), QStringList{QStringLiteral("10")});
        QCOMPARE(reviews().size(), 1);
        QCOMPARE(entries().size(), 2);

        save(12, QStringLiteral("出库单"), true);
        QCOMPARE(rows(QStringLiteral("select sl from x_djmxb")), QStringList{QStringLiteral("12")});
        QCOMPARE(reviews(), QStringList{});
        QCOMPARE(entries(), (QStringList{QStringLiteral("保存"), QStringLiteral("复核"), QStringLiteral("修改"),
                                         QStringLiteral("撤销复核")}));
        QCOMPARE(lastChanges(), (QStringList{QStringLiteral("撤销复核|复核人|系统管理员|"),
                                             QStringLiteral("撤销复核|复核时间|%1|").arg(given.time),
                                             QStringLiteral("撤销复核|质量状况|合格|")}));
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
        // Reviewed again, as the changed note must be.
        review();
        QCOMPARE(reviews().size(), 1);
    }

    void aReSaveThatChangesNothingKeepsTheReview()
    {
        save(10);
        review();
        // Loaded and saved as it is, its lines keeping their numbers.
        WorkingNote(*env->dm).Load(First);
        NoteArchive(*env->dm).Save(HeaderOf(10, QStringLiteral("出库单")), -1, true, true);
        QCOMPARE(reviews().size(), 1);
        QCOMPARE(entries().size(), 2);
    }

    // The deletion's entry keeps the review with the note's fields; clearing by date takes the reviews along.
    void aReviewGoesWithItsNote()
    {
        save(10);
        const NoteReview::Review given = review();
        NoteArchive(*env->dm).Delete(First, true);
        QCOMPARE(reviews(), QStringList{});
        QCOMPARE(entries().last(), QStringLiteral("删除"));
        QCOMPARE(lastChanges(), (QStringList{QStringLiteral("撤销复核|复核人|系统管理员|"),
                                             QStringLiteral("撤销复核|复核时间|%1|").arg(given.time),
                                             QStringLiteral("撤销复核|质量状况|合格|")}));

        save(10);
        review();
        SetCalendar([] { return Day1.addYears(6); });
        NoteArchive(*env->dm).ClearBetween(Day1, Day1, QStringLiteral("过了保存年限"), 5);
        QCOMPARE(reviews(), QStringList{});
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    // The summary names the reviewer and the time, and may list only the notes not reviewed yet.
    void theSummaryShowsTheReview()
    {
        save(10);
        const NoteReview::Review given = review();
        const auto listed = [this](bool unreviewed) {
            NoteCriteria criteria;
            criteria.unreviewed = unreviewed;
            Query &notes = NoteSummaryQuery::Open(env->dm->qdjhz, env->dm->qsum, criteria);
            QStringList shown;
            for (notes.first(); !notes.eof(); notes.next())
                shown << QStringList{notes.text(QStringLiteral("djh")), notes.text(QStringLiteral("fhr")),
                                     notes.text(QStringLiteral("fhsj"))}
                             .join(QLatin1Char('|'));
            env->dm->qsum.open();
            shown << env->dm->qsum.text(QStringLiteral("expr1001"));
            env->dm->qsum.close();
            return shown;
        };
        QCOMPARE(listed(false), (QStringList{QStringLiteral("%1|系统管理员|%2").arg(First, given.time), QStringLiteral("10")}));
        QCOMPARE(listed(true), QStringList{QString()});
        QVERIFY(env->exec(QStringLiteral("delete from x_ckfhb")));
        QCOMPARE(listed(true), (QStringList{First + QStringLiteral("||"), QStringLiteral("10")}));
    }

    // With "出库必须复核" an outbound note prints for delivery only once reviewed; inbound notes and the setting
    // off ask for nothing.
    void aDeliveryPrintWaitsForTheReview_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("outbound");
        QTest::addColumn<bool>("reviewed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("required, not reviewed") << "Y" << true << false << true;
        QTest::newRow("required, reviewed") << "Y" << true << true << false;
        QTest::newRow("required, inbound") << "Y" << false << false << false;
        QTest::newRow("not required") << "N" << true << false << false;
    }

    void aDeliveryPrintWaitsForTheReview()
    {
        QFETCH(QString, setting);
        QFETCH(bool, outbound);
        QFETCH(bool, reviewed);
        QFETCH(bool, refused);
        save(10);
        if (reviewed)
            review();
        env->global->strbxfh = setting;
        const QString refusal = NoteReview(*env->dm).PrintRefusal(*env->global, First, outbound);
        QCOMPARE(refusal.isEmpty(), !refused);
        if (refused)
            QCOMPARE(refusal, QStringLiteral("出库必须复核：单据 %1 还没有复核，复核以后才能打印出库。").arg(First));
    }
};

PELLORA_TEST_BOTH_DATABASES(TestReview)
#include "tst_review.moc"
