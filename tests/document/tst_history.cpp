// The change history of the saved notes: the entry each action writes in its own transaction, the reason a change
// of an earlier day's note needs, the retention period clearing keeps to, the entries of customers' licences and of
// the settings, and the check that finds an entry or a saved note changed outside the program.

#include "../support/dataenv.h"

#include "common/error.h"
#include "common/today.h"
#include "data/databasefile.h"
#include "data/datamod.h"
#include "common/global.h"
#include "document/licences.h"
#include "document/notearchive.h"
#include "document/notehistory.h"
#include "document/noteline.h"
#include "document/openingstock.h"
#include "document/workingnote.h"

#include <QtTest>

#include <functional>

namespace {
// The note number every test saves, changes and deletes.
const QString First = QStringLiteral("20240501000001");
// The day the lines are dated and the calendar starts on.
const QDate Day1(2026, 3, 2);

// A line of note First on Day1. The unit price is derived from amount over quantity, e.g. 25 / 10
// = 2.5.
NoteLine Line(const QString &name, double quantity, double amount)
{
    NoteLine line;
    line.djh = First;
    line.khmc = QStringLiteral("人民医院");
    line.drq = Day1;
    line.jsr = QStringLiteral("张三");
    line.spmc = name;
    line.xhgg = QStringLiteral("0.1g");
    line.dw = QStringLiteral("盒");
    line.jx = QStringLiteral("片剂");
    line.sl = quantity;
    line.je = amount;
    line.dj = amount / quantity;
    line.djlx = QStringLiteral("出库单");
    return line;
}

// Header totals are passed in, so callers must give the sums of the lines being saved; both save
// helpers compute them.
NoteArchive::Header HeaderOf(double quantity, double amount)
{
    NoteArchive::Header header;
    header.djh = First;
    header.khmc = QStringLiteral("人民医院");
    header.drq = Day1;
    header.jsr = QStringLiteral("张三");
    header.zsl = quantity;
    header.zje = amount;
    header.djlx = QStringLiteral("出库单");
    header.djzs = QStringLiteral("1");
    return header;
}

using Change = NoteHistory::Change;
} // namespace

// The today member is read by the calendar set in init, so a test moves the program's day just by
// assigning it.
class TestHistory : public QObject, public DataEnvFixture
{
    Q_OBJECT

    QDate today = Day1;

    // The note First with the lines given, saved as the entry page saves it: loaded first when it was saved.
    void save(const QList<NoteLine> &lines, const QString &reason = {})
    {
        WorkingNote note(*env->dm);
        // Whether the note already exists decides whether it is loaded first, and that flag is
        // also passed to Save.
        const bool saved = !rows(QStringLiteral("select djh from x_djhzb")).isEmpty();
        if (saved)
            note.Load(First);
        // Clearing after loading replaces every line, so lines saved here get new iids, unlike in
        // saveKeepingLines.
        note.Clear();
        double quantity = 0, amount = 0;
        for (const NoteLine &line : lines) {
            note.AddLine(line, QString());
            quantity += line.sl;
            amount += line.je;
        }
        note.OpenLines();
        NoteArchive(*env->dm).Save(HeaderOf(quantity, amount), -1, saved, true, reason);
    }

    // Each line keeps its iid from save to save, as a note loaded for correction does.
    void saveKeepingLines(const std::function<void(WorkingNote &)> &change, const QString &reason = {})
    {
        WorkingNote note(*env->dm);
        note.Load(First);
        change(note);
        // Totals are read after the change, so the header always matches the lines being saved.
        const WorkingNote::Totals totals = note.totals();
        note.OpenLines();
        NoteArchive(*env->dm).Save(HeaderOf(totals.quantity, totals.amount), -1, true, true, reason);
    }

    // Each row comes as its fields joined by '|', oldest first. An empty reason leaves a trailing
    // '|'.
    QStringList entries() const { return rows(QStringLiteral("select dz, djh, yy from x_xgjl order by id")); }

    // Parses the changes stored in the newest entry; with no entry, value(0) gives an empty string
    // to parse.
    QList<Change> lastChanges() const
    {
        return NoteHistory::ChangesOf(rows(QStringLiteral("select nr from x_xgjl order by id desc limit 1")).value(0));
    }

    // The lowest line iid, which after init is that of the note's only line.
    qint64 firstIid() const { return rows(QStringLiteral("select min(iid) from x_djmxb")).value(0).toLongLong(); }

private slots:
    void init()
    {
        // Reset before the calendar is installed, so each test begins on Day1 whatever the
        // previous one moved it to.
        today = Day1;
        SetCalendar([this] { return today; });
        openEnv();
        // The operator's number and name are written into each entry, as
        // aNewNoteIsEnteredWithItsDigest reads them back.
        CurrentOperatorNo = QStringLiteral("001");
        CurrentOperatorName = QStringLiteral("张经理");
        // Every test starts from one saved note with one line of 10 at 25, and one entry for it.
        save({Line(QStringLiteral("布洛芬片"), 10, 25)});
    }

    void cleanup()
    {
        closeEnv();
        // Removes the calendar installed in init, so no test leaves a moved day behind.
        SetCalendar({});
        CurrentOperatorNo.clear();
        CurrentOperatorName.clear();
    }

    void aNewNoteIsEnteredWithItsDigest()
    {
        // The first save is an entry of kind 保存 with the note's number and no reason.
        QCOMPARE(entries(), QStringList{QStringLiteral("保存|%1|").arg(First)});
        const QStringList entry = rows(QStringLiteral("select czyh, czy, substr(sj,1,10), length(djzy), length(zy) from x_xgjl"));
        // The time stamp follows the calendar, Day1 in ISO form, and both digests are 64
        // characters long.
        QCOMPARE(entry, QStringList{QStringLiteral("001|张经理|2026-03-02|64|64")});
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    // Each change of the note's lines or header comes out field by field, with the old and the new value.
    void aReSaveKeepsWhatChanged_data()
    {
        // The change is given the iid of the line that existed before it, read before the change
        // is made.
        QTest::addColumn<std::function<void(WorkingNote &, qint64)>>("change");
        QTest::addColumn<QStringList>("expected"); // kind|field|before|after, in the entry's order

        // Header changes come before line changes, each field as before and after: 10 to 12 and 25
        // to 30.
        QTest::newRow("quantity and amount") << std::function<void(WorkingNote &, qint64)>([](WorkingNote &note, qint64 iid) {
            note.ChangeLine(iid, Line(QStringLiteral("布洛芬片"), 12, 30));
        }) << QStringList{"表头|zsl|10|12", "表头|zje|25|30", "修改行|sl|10|12", "修改行|je|25|30"};
        QTest::newRow("a line added") << std::function<void(WorkingNote &, qint64)>([](WorkingNote &note, qint64) {
            // Adding 2 at 8 moves the header totals to 10 + 2 = 12 and 25 + 8 = 33.
            note.AddLine(Line(QStringLiteral("阿莫西林"), 2, 8), QString());
        }) << QStringList{"表头|zsl|10|12", "表头|zje|25|33", "增加行|djh||20240501000001"};
        QTest::newRow("the line removed for another")
            << std::function<void(WorkingNote &, qint64)>([](WorkingNote &note, qint64 iid) {
                   // The new line has the old totals, 10 and 25, so the header shows no change.
                   // The old line is listed as removed and the new one as added, not as a changed
                   // line.
                   note.DeleteLine(iid);
                   note.AddLine(Line(QStringLiteral("阿莫西林"), 10, 25), QString());
               })
            << QStringList{"删除行|djh|20240501000001|", "增加行|djh||20240501000001"};
    }

    void aReSaveKeepsWhatChanged()
    {
        QFETCH(std::function<void(WorkingNote &, qint64)>, change);
        QFETCH(QStringList, expected);
        // Read before the change, because DeleteLine removes the line that has this iid.
        const qint64 iid = firstIid();
        saveKeepingLines([&](WorkingNote &note) { change(note, iid); });
        // One re-save adds exactly one entry, of kind 修改 with no reason.
        QCOMPARE(entries().size(), 2);
        QCOMPARE(entries().last(), QStringLiteral("修改|%1|").arg(First));
        QStringList got;
        for (const Change &c : lastChanges()) {
            // A whole line added or removed lists each of its fields; its number stands for them here.
            if ((c.kind == NoteHistory::LineAdded || c.kind == NoteHistory::LineRemoved) && c.field != QLatin1String("djh"))
                continue;
            got << QStringList{c.kind, c.field, c.before, c.after}.join(QLatin1Char('|'));
        }
        QCOMPARE(got, expected);
        // An added line is named by its item, while a changed or removed line is identified by its
        // iid.
        for (const Change &c : lastChanges()) {
            if (c.kind == NoteHistory::LineAdded)
                QCOMPARE(c.item, QStringLiteral("阿莫西林"));
            if (c.kind == NoteHistory::LineChanged || c.kind == NoteHistory::LineRemoved)
                QCOMPARE(c.line, iid);
        }
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    void aReSaveThatChangesNothingWritesNothing()
    {
        // A re-save that alters nothing leaves the history at the one entry from init.
        saveKeepingLines([](WorkingNote &) {});
        QCOMPARE(entries().size(), 1);
    }

    // A deletion keeps every field of the note, so that it stays legible after it is gone.
    void aDeletionKeepsTheNote()
    {
        // Deleted on its saving day, so no reason is passed.
        NoteArchive(*env->dm).Delete(First, true);
        QCOMPARE(entries().last(), QStringLiteral("删除|%1|").arg(First));
        QStringList removed;
        for (const Change &c : lastChanges()) {
            if (c.kind == NoteHistory::LineRemoved && (c.field == QLatin1String("sl") || c.field == QLatin1String("spmc")))
                removed << c.field + QLatin1Char('=') + c.before;
        }
        // The removed line's fields come out with spmc before sl, holding the values saved in
        // init.
        QCOMPARE(removed, (QStringList{"spmc=布洛芬片", "sl=10"}));
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    void openingStockIsAnEntry()
    {
        OpeningStock opening;
        opening.spmc = QStringLiteral("布洛芬片");
        opening.xhgg = QStringLiteral("0.1g");
        opening.dw = QStringLiteral("盒");
        opening.jx = QStringLiteral("片剂");
        opening.sl = 100;
        opening.je = 250;
        opening.drq = Day1;
        // Book returns the number it gave the opening stock, and the entry is filed under that
        // number.
        const QString number = opening.Book(*env->dm);
        QCOMPARE(entries().last(), QStringLiteral("期初库存|%1|").arg(number));
        QStringList booked;
        for (const Change &c : lastChanges()) {
            if (c.field == QLatin1String("sl") || c.field == QLatin1String("zsl") || c.field == QLatin1String("khmc"))
                booked << QStringList{c.kind, c.field, c.before, c.after}.join(QLatin1Char('|'));
        }
        // The customer field that was never set comes out as 期初库存 in both the header and the line,
        // each with no value before.
        QCOMPARE(booked, (QStringList{"表头|khmc||期初库存", "表头|zsl||100", "增加行|khmc||期初库存", "增加行|sl||100"}));
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    // The same day's corrections ask nothing; a note saved on an earlier day is changed or deleted only with a
    // reason, which its entry keeps, and refused without one, nothing stored.
    void anEarlierDaysNoteNeedsAReason_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("re-save") << false;
        QTest::newRow("delete") << true;
    }

    void anEarlierDaysNoteNeedsAReason()
    {
        QFETCH(bool, remove);
        // Performs either the deletion or the re-save with the given reason, so both rows run the
        // same checks.
        const auto act = [&](const QString &reason) {
            if (remove) {
                NoteArchive(*env->dm).Delete(First, true, reason);
                return;
            }
            saveKeepingLines([&](WorkingNote &note) { note.ChangeLine(firstIid(), Line(QStringLiteral("布洛芬片"), 12, 30)); },
                             reason);
        };
        // One day past Day1, the note saved in init becomes an earlier day's note.
        today = Day1.addDays(1);
        // Snapshots of the lines and the stock, taken so the refused attempt can be shown to have
        // changed neither.
        const QStringList saved = rows(QStringLiteral("select * from x_djmxb"));
        const QStringList stock = env->stock();
        // A reason of only spaces counts as none and is refused.
        QVERIFY_THROWS_EXCEPTION(ReasonRequired, act(QStringLiteral("  ")));
        QCOMPARE(rows(QStringLiteral("select * from x_djmxb")), saved);
        QCOMPARE(env->stock(), stock);
        QCOMPARE(entries().size(), 1);
        // The refusal leaves no transaction open on the connection.
        QVERIFY(!env->dm->democnn.inTransaction());

        act(QStringLiteral("客户退回两盒"));
        QCOMPARE(entries().last(), QStringLiteral("%1|%2|客户退回两盒").arg(remove ? "删除" : "修改", First));
    }

    void theSameDaysCorrectionAsksNothing()
    {
        // On the day it was saved, the note is changed and then deleted without a reason, and each
        // action writes its own entry.
        saveKeepingLines([&](WorkingNote &note) { note.ChangeLine(firstIid(), Line(QStringLiteral("布洛芬片"), 12, 30)); });
        NoteArchive(*env->dm).Delete(First, true);
        QCOMPARE(entries(), (QStringList{QStringLiteral("保存|%1|").arg(First), QStringLiteral("修改|%1|").arg(First),
                                         QStringLiteral("删除|%1|").arg(First)}));
    }

    // Notes are kept the retention period: a range reaching past its last day is refused, naming that day.
    void clearingKeepsTheRetentionPeriod_data()
    {
        QTest::addColumn<int>("years");
        QTest::addColumn<int>("daysPastTheLimit");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("5 years, up to the last day") << 5 << 0 << true;
        QTest::newRow("5 years, one day into the period") << 5 << 1 << false;
        QTest::newRow("2 years, up to the last day") << 2 << 0 << true;
        QTest::newRow("2 years, a year into the period") << 2 << 366 << false;
    }

    void clearingKeepsTheRetentionPeriod()
    {
        QFETCH(int, years);
        QFETCH(int, daysPastTheLimit);
        QFETCH(bool, cleared);
        // Moving today forward by the period makes the latest clearable day Day1, e.g. 2031-03-02
        // minus 5 years is 2026-03-02.
        today = Day1.addYears(years);
        const QDate limit = NoteArchive::LatestClearable(years);
        QCOMPARE(limit, Day1);
        // An end day past the limit by 0 days is accepted, while 1 day or 366 days is refused.
        const QDate to = limit.addDays(daysPastTheLimit);
        if (!cleared) {
            try {
                NoteArchive(*env->dm).ClearBetween(Day1.addDays(-30), to, QStringLiteral("到期清理"), years);
                QFAIL("cleared within the retention period");
            } catch (const PelloraError &e) {
                // The refusal names the latest allowed day in ISO form.
                QVERIFY2(e.message().contains(QStringLiteral("最晚只能到 %1").arg(Day1.toString(Qt::ISODate))),
                         qPrintable(e.message()));
            }
            QCOMPARE(rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{"1"});
            QCOMPARE(entries().size(), 1);
            return;
        }
        // Even a range that is allowed is refused without a reason, and nothing is cleared.
        QVERIFY_THROWS_EXCEPTION(ReasonRequired,
                                 NoteArchive(*env->dm).ClearBetween(Day1.addDays(-30), to, QString(), years));
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{"1"});
        NoteArchive(*env->dm).ClearBetween(Day1.addDays(-30), to, QStringLiteral("到期清理"), years);
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{"0"});
        // The clearing entry has no note number, only its reason.
        QCOMPARE(entries().last(), QStringLiteral("清除||到期清理"));
        QStringList range;
        for (const Change &c : lastChanges())
            range << c.field + QLatin1Char('=') + c.before + c.after;
        QCOMPARE(range, (QStringList{QStringLiteral("清除日期从=%1").arg(Day1.addDays(-30).toString(Qt::ISODate)),
                                     QStringLiteral("到=%1").arg(to.toString(Qt::ISODate)), "单据数=1", "明细行数=1"}));
        // The history outlives the note.
        QCOMPARE(rows(QStringLiteral("select count(*) from x_xgjl where djh='%1'").arg(First)), QStringList{"1"});
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    void aSettingIsAnEntry()
    {
        // The arguments are the setting's name, then its old and new values.
        NoteHistory(*env->dm).RecordSetting(QStringLiteral("单据保存年限"), QStringLiteral("5"), QStringLiteral("6"));
        QCOMPARE(entries().last(), QStringLiteral("设置||"));
        // A setting entry carries no line and no item, only the setting's name with its old and
        // new values.
        QCOMPARE(lastChanges(), (QList<Change>{{NoteHistory::Setting, 0, {}, QStringLiteral("单据保存年限"),
                                                 QStringLiteral("5"), QStringLiteral("6")}}));
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    // Every change of a customer's licence is an entry, its fields old and new under the customer and the licence's
    // type; a rewrite that changes nothing is none. Steps: "add", "renew", "rescope", "same", "delete".
    void aLicenceChangeIsAnEntry_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("changes"); // kind|item|field|before|after
        // A licence entry's item is the customer's name and the licence's type, separated by a
        // space.
        const QString item = QStringLiteral("人民医院 药品经营许可证");
        QTest::newRow("added") << "add"
                               << QStringList{"增加资质|" + item + "|zzlx||药品经营许可证",
                                              "增加资质|" + item + "|zzbh||YJ-01",
                                              "增加资质|" + item + "|yxq||2026-06-30",
                                              "增加资质|" + item + "|jyfw||化学药制剂"};
        QTest::newRow("renewed") << "renew" << QStringList{"修改资质|" + item + "|yxq|2026-06-30|2029-06-30"};
        QTest::newRow("scope widened")
            << "rescope" << QStringList{"修改资质|" + item + "|jyfw|化学药制剂|化学药制剂、生物制品"};
        QTest::newRow("saved unchanged") << "same" << QStringList{};
        QTest::newRow("deleted") << "delete"
                                 << QStringList{"删除资质|" + item + "|zzlx|药品经营许可证|",
                                                "删除资质|" + item + "|zzbh|YJ-01|",
                                                "删除资质|" + item + "|yxq|2026-06-30|",
                                                "删除资质|" + item + "|jyfw|化学药制剂|"};
    }

    void aLicenceChangeIsAnEntry()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, changes);
        LicenceRecords records(*env->dm);
        Licence licence;
        licence.zzlx = QStringLiteral("药品经营许可证");
        licence.zzbh = QStringLiteral("YJ-01");
        licence.yxq = QDate(2026, 6, 30);
        licence.jyfw = QStringList{QStringLiteral("化学药制剂")};
        const QString customer = QStringLiteral("人民医院");
        if (step != QLatin1String("add")) {
            // For every step but "add", the licence is saved and read back first, so it has the
            // iid that Delete and Save need.
            records.Save(customer, licence);
            licence = records.Of(customer).value(0);
        }
        // Counted after the setup save, so only the step's own entry is measured.
        const int kept = entries().size();
        if (step == QLatin1String("delete")) {
            records.Delete(licence.iid);
        } else {
            if (step == QLatin1String("renew"))
                licence.yxq = QDate(2029, 6, 30);
            else if (step == QLatin1String("rescope"))
                licence.jyfw << QStringLiteral("生物制品");
            records.Save(customer, licence);
        }
        // A step writes at most one entry, and a rewrite that changes nothing writes none.
        QCOMPARE(entries().size(), kept + (changes.isEmpty() ? 0 : 1));
        if (!changes.isEmpty()) {
            QCOMPARE(entries().last(), QStringLiteral("客户资质||"));
            QStringList shown;
            for (const Change &c : lastChanges())
                shown << QStringList{c.kind, c.item, c.field, c.before, c.after}.join(QLatin1Char('|'));
            QCOMPARE(shown, changes);
        }
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    // A licence whose entry cannot be written is not written either.
    void aLicenceWithoutItsEntryIsNotKept()
    {
        Licence licence;
        licence.zzlx = QStringLiteral("营业执照");
        licence.yxq = QDate(2030, 1, 1);
        // With inserts into x_xgjl refused, the licence save throws and its row is not kept
        // either.
        QVERIFY(env->refuseInserts(QStringLiteral("x_xgjl")));
        QVERIFY_THROWS_EXCEPTION(PelloraError, LicenceRecords(*env->dm).Save(QStringLiteral("人民医院"), licence));
        QCOMPARE(rows(QStringLiteral("select count(*) from x_khzzb")), QStringList{"0"});
    }

    // A switch of the settings is an entry when it changes, recorded as 开启 or 关闭; the setting and its entry are
    // written both or neither.
    void aSwitchIsAnEntry()
    {
        TGlobal &settings = *env->global;
        NoteHistory history(*env->dm);
        const int before = entries().size();
        // The first switch changes the value and returns true. The same value again returns false
        // and writes no entry.
        QVERIFY(history.SwitchSetting(settings, &TGlobal::strshzz, QStringLiteral("销售前审核资质"), true));
        QVERIFY(!history.SwitchSetting(settings, &TGlobal::strshzz, QStringLiteral("销售前审核资质"), true));
        QCOMPARE(settings.strshzz, QStringLiteral("Y"));
        // A fresh TGlobal read from the same file shows that the value was written to the file as
        // well.
        QCOMPARE(TGlobal(settings.fileName()).strshzz, QStringLiteral("Y"));
        QCOMPARE(entries().size(), before + 1);
        QCOMPARE(lastChanges(), (QList<Change>{{NoteHistory::Setting, 0, {}, QStringLiteral("销售前审核资质"),
                                                 QStringLiteral("关闭"), QStringLiteral("开启")}}));
        QVERIFY(history.ChangeSetting(settings, &TGlobal::strbcnx, QStringLiteral("单据保存年限"), QStringLiteral("8")));
        // The entry keeps the value the setting held before, 5, and the new one, 8.
        QCOMPARE(lastChanges().value(0).before + QLatin1Char('>') + lastChanges().value(0).after, QStringLiteral("5>8"));

        QVERIFY(env->refuseInserts(QStringLiteral("x_xgjl")));
        // With the entry refused, the switch throws, and neither the value in memory nor the one
        // in the file changes.
        QVERIFY_THROWS_EXCEPTION(PelloraError, history.SwitchSetting(settings, &TGlobal::strzzts,
                                                                     QStringLiteral("资质不符时仅提示"), true));
        QCOMPARE(settings.strzzts, QStringLiteral("N"));
        QCOMPARE(TGlobal(settings.fileName()).strzzts, QStringLiteral("N"));
        // Only the two successful changes added entries.
        QCOMPARE(entries().size(), before + 2);
        QCOMPARE(history.Problems(), QStringList{});
    }

    // A backup restored keeps the chain whole: the check finds nothing, the entries written after the backup are
    // gone with their actions, and the next action goes on from the restored chain. A server's backup is restored
    // on the server, with its own test.
    void aRestoredBackupKeepsTheChainWhole()
    {
        // A server database is restored on the server, so this test runs only on a file database.
        if (DataEnv::onServer)
            QSKIP("a server database is restored on the server");
        saveKeepingLines([&](WorkingNote &note) { note.ChangeLine(firstIid(), Line(QStringLiteral("布洛芬片"), 12, 30)); });
        NoteHistory(*env->dm).RecordSetting(QStringLiteral("单据保存年限"), QStringLiteral("5"), QStringLiteral("6"));
        const QString backup = env->dir.filePath(QStringLiteral("backup.mdb"));
        // The backup holds three entries: the save from init, the correction and the setting.
        QCOMPARE(BackupDatabase(*env->dm, backup), BackupOutcome::BackedUp);
        const QStringList kept = rows(QStringLiteral("select id, zy from x_xgjl order by id"));
        QCOMPARE(kept.size(), 3);

        // This entry is written after the backup, so the restore must remove it together with the
        // correction it records.
        saveKeepingLines([&](WorkingNote &note) { note.ChangeLine(firstIid(), Line(QStringLiteral("布洛芬片"), 14, 35)); });
        QCOMPARE(RestoreDatabase(*env->dm, backup), RestoreOutcome::Restored);
        QCOMPARE(rows(QStringLiteral("select id, zy from x_xgjl order by id")), kept);
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});

        saveKeepingLines([&](WorkingNote &note) { note.ChangeLine(firstIid(), Line(QStringLiteral("布洛芬片"), 15, 37.5)); });
        // The next save continues from the restored chain and brings the count to four.
        QCOMPARE(rows(QStringLiteral("select count(*) from x_xgjl")), QStringList{"4"});
        // The restored line held 30, so the new change runs from 30 to 37.5.
        QCOMPARE(lastChanges().last().before + QLatin1Char('>') + lastChanges().last().after, QStringLiteral("30>37.5"));
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
    }

    // Whatever is changed outside the program is found and named: the first broken entry of the chain, and a note
    // that no longer reads as its last entry left it.
    void theCheckFindsWhatWasChangedOutside_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("times"); // the broken entry's id from the first entry's: first * times + plus
        QTest::addColumn<int>("plus");
        QTest::addColumn<bool>("noteToo");
        QTest::newRow("an entry's reason changed")
            << "update x_xgjl set yy='改过' where id=(select min(id) from x_xgjl)+1" << 1 << 1 << false;
        // With entry first + 1 gone, the break is reported at the entry after it, first + 2, and
        // the note is reported as well.
        QTest::newRow("an entry removed") << "delete from x_xgjl where id=(select min(id) from x_xgjl)+1" << 1 << 2
                                          << true;
        // The copy gets the id first * 10 + 5, e.g. 15 when the first id is 1, and is reported at
        // that id.
        QTest::newRow("an entry put in")
            << "insert into x_xgjl(id,sj,czyh,czy,dz,djh,yy,nr,djzy,zy) select id*10+5,sj,czyh,czy,dz,djh,yy,nr,djzy,zy "
               "from x_xgjl where id=(select min(id) from x_xgjl)"
            << 10 << 5 << true;
        // When only saved data is altered, the chain stays whole (times is 0), and just the note
        // is reported.
        QTest::newRow("a saved line's quantity") << "update x_djmxb set sl=1" << 0 << 0 << true;
        QTest::newRow("a saved header's customer") << "update x_djhzb set khmc='别家'" << 0 << 0 << true;
        QTest::newRow("a saved line put in")
            << "insert into x_djmxb(djh,spmc,sl,je,iid) values('20240501000001','多出来的',1,1,99999)" << 0 << 0 << true;
        // Emptying the note digest of the entry before the last breaks that entry, max - 1, which
        // is first + 1 here.
        QTest::newRow("an entry's note digest emptied") << "update x_xgjl set djzy='' where id=(select max(id) from x_xgjl)-1"
                                                       << 1 << 1 << true;
    }

    void theCheckFindsWhatWasChangedOutside()
    {
        QFETCH(QString, statement);
        QFETCH(int, times);
        QFETCH(int, plus);
        QFETCH(bool, noteToo);
        saveKeepingLines([&](WorkingNote &note) { note.ChangeLine(firstIid(), Line(QStringLiteral("布洛芬片"), 12, 30)); });
        NoteHistory(*env->dm).RecordSetting(QStringLiteral("单据保存年限"), QStringLiteral("5"), QStringLiteral("6"));
        QCOMPARE(NoteHistory(*env->dm).Problems(), QStringList{});
        // The chain's first id, from which the expected broken entry is computed.
        const qint64 first = rows(QStringLiteral("select min(id) from x_xgjl")).value(0).toLongLong();
        QVERIFY(env->exec(statement));
        QStringList expected;
        if (times != 0)
            expected << QStringLiteral("修改记录第 %1 条").arg(first * times + plus);
        if (noteToo)
            expected << QStringLiteral("单据 %1 在程序以外被修改过").arg(First);
        const QStringList problems = NoteHistory(*env->dm).Problems();
        QCOMPARE(problems.size(), expected.size());
        // Messages are matched only by their start, since each problem may add more text after it.
        for (int i = 0; i < problems.size(); ++i)
            QVERIFY2(problems[i].startsWith(expected[i]), qPrintable(problems[i]));
    }
};

PELLORA_TEST_BOTH_DATABASES(TestHistory)
#include "tst_history.moc"
