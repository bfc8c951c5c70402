// The note layer on its own, without a window: confirming lines with their master data, saving and deleting
// with the stock ledger, loading a saved note, and what a failure leaves behind.

#include "../support/dataenv.h"
#include "../support/statementcount.h"

#include "common/convert.h"
#include "common/error.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "document/batchrecords.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/openingstock.h"
#include "document/workingnote.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace {
const QString First = QStringLiteral("20240501000001");
const QString Second = QStringLiteral("20240501000002");

NoteLine Line(const QString &number, double quantity, double amount, const QString &type = QStringLiteral("出库单"))
{
    NoteLine line;
    line.djh = number;
    line.khmc = QStringLiteral("人民医院");
    line.drq = QDate(2024, 5, 1);
    line.jsr = QStringLiteral("张三");
    line.spmc = QStringLiteral("布洛芬片");
    line.xhgg = QStringLiteral("0.1g");
    line.dw = QStringLiteral("盒");
    line.jx = QStringLiteral("片剂");
    line.sccj = QStringLiteral("甲厂");
    line.ph = QStringLiteral("B01");
    line.pzwj = QStringLiteral("国药准字H1");
    line.sl = quantity;
    line.je = amount;
    line.dj = quantity == 0 ? 0 : amount / quantity;
    line.djlx = type;
    return line;
}

NoteArchive::Header HeaderOf(const QString &number, double quantity, double amount,
                             const QString &type = QStringLiteral("出库单"))
{
    NoteArchive::Header header;
    header.djh = number;
    header.khmc = QStringLiteral("人民医院");
    header.drq = QDate(2024, 5, 1);
    header.jsr = QStringLiteral("张三");
    header.zsl = quantity;
    header.zje = amount;
    header.djlx = type;
    header.dflxr = QStringLiteral("王经理");
    header.djzs = QStringLiteral("1");
    return header;
}
} // namespace

class TestNotes : public QObject, public DataEnvFixture
{
    Q_OBJECT

    QString ledger() const { return rows(QStringLiteral("select sl, je from x_jxcb")).join(QLatin1Char(';')); }

    // A saved note of one line: keyed, saved, the working table emptied with it as when no print follows.
    void saveNote(const QString &number, double quantity, double amount, const QString &type = QStringLiteral("出库单"),
                  const QString &form = QStringLiteral("片剂"))
    {
        WorkingNote note(*env->dm);
        note.Clear();
        NoteLine line = Line(number, quantity, amount, type);
        line.jx = form;
        note.AddLine(line, QString());
        note.OpenLines();
        NoteArchive(*env->dm).Save(HeaderOf(number, quantity, amount, type), type == QStringLiteral("出库单") ? -1 : 1,
                                   false, true);
    }

private slots:
    void init() { openEnv(); }

    void cleanup() { closeEnv(); }

    void aConfirmedLineBringsItsMasterData()
    {
        WorkingNote(*env->dm).AddLine(Line(First, 10, 25), QStringLiteral("纸箱"));
        QCOMPARE(rows(QStringLiteral("select djh, khzjh, spzjh, drq, sl, je, coalesce(yxrq, 'none') from x_djmxlsb")),
                 QStringList{QStringLiteral("%1|rmyy|blfp|2024-05-01|10|25|none").arg(First)});
        QCOMPARE(rows(QStringLiteral("select khmc, pyzjh from x_khmcb")), QStringList{QStringLiteral("人民医院|rmyy")});
        QCOMPARE(rows(QStringLiteral("select spmc, dj, bz, jx from x_spmcb")), QStringList{QStringLiteral("布洛芬片|2.5|纸箱|片剂")});
        QCOMPARE(rows(QStringLiteral("select spmc, xhgg, dw, jx, sl, je from x_jxcb")),
                 QStringList{QStringLiteral("布洛芬片|0.1g|盒|片剂|0|0")});
        QCOMPARE(rows(QStringLiteral("select sccj from x_sccjb")), QStringList{QStringLiteral("甲厂")});

        // The same product again: its price follows, nothing is added.
        NoteLine again = Line(First, 4, 12);
        again.jx = QStringLiteral("胶囊");
        WorkingNote(*env->dm).AddLine(again, QString());
        QCOMPARE(rows(QStringLiteral("select dj, jx from x_spmcb")), QStringList{QStringLiteral("3|片剂")});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_jxcb")), QStringList{QStringLiteral("1")});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("2")});
        const WorkingNote::Totals totals = WorkingNote(*env->dm).totals();
        QCOMPARE(totals.quantity, 14.0);
        QCOMPARE(totals.amount, 37.0);
    }

    // The product's price is its selling price: an outbound line sets it, an inbound line's purchase price does not;
    // the rest of what a line brings follows either.
    void onlyAnOutboundLineSetsTheProductsPrice_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("product");
        QTest::newRow("outbound") << QStringLiteral("出库单") << QStringLiteral("3|国药准字H2|纸箱");
        QTest::newRow("inbound") << QStringLiteral("入库单") << QStringLiteral("2.5|国药准字H2|纸箱");
    }

    void onlyAnOutboundLineSetsTheProductsPrice()
    {
        QFETCH(QString, type);
        QFETCH(QString, product);
        WorkingNote(*env->dm).AddLine(Line(First, 10, 25), QString());
        NoteLine again = Line(First, 4, 12, type);
        again.pzwj = QStringLiteral("国药准字H2");
        WorkingNote(*env->dm).AddLine(again, QStringLiteral("纸箱"));
        QCOMPARE(rows(QStringLiteral("select dj, pzwj, bz from x_spmcb")), QStringList{product});
        QCOMPARE(rows(QStringLiteral("select dj from x_djmxlsb order by iid")),
                 (QStringList{QStringLiteral("2.5"), QStringLiteral("3")}));
    }

    // What a line is asked about before it is confirmed: a quantity of 0, and a product it would add that differs
    // from a known one only in unit (and perhaps form).
    void doubtsAboutALine_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QStringList>("doubts");
        const QString zero = QStringLiteral("数量为0，确定要输入这一行吗？");
        const QString unit = QStringLiteral("新建商品 布洛芬片 0.1g 甲厂，单位瓶，剂型%1？已有同名同规格同厂家的商品，单位盒，剂型片剂。");
        QTest::newRow("the known product") << 1.0 << "盒" << "片剂" << "甲厂" << QStringList();
        QTest::newRow("the known product, in another form") << 1.0 << "盒" << "胶囊剂" << "甲厂" << QStringList();
        QTest::newRow("another manufacturer's: a product of its own") << 1.0 << "瓶" << "片剂" << "乙厂" << QStringList();
        QTest::newRow("quantity 0") << 0.0 << "盒" << "片剂" << "甲厂" << QStringList{zero};
        QTest::newRow("a negative quantity is a return") << -2.0 << "盒" << "片剂" << "甲厂" << QStringList();
        QTest::newRow("another unit") << 1.0 << "瓶" << "片剂" << "甲厂" << QStringList{unit.arg(QStringLiteral("片剂"))};
        QTest::newRow("another unit and form") << 0.0 << "瓶" << "胶囊剂" << "甲厂"
                                               << QStringList{zero, unit.arg(QStringLiteral("胶囊剂"))};
    }

    void doubtsAboutALine()
    {
        QFETCH(double, quantity);
        QFETCH(QString, unit);
        QFETCH(QString, form);
        QFETCH(QString, maker);
        QFETCH(QStringList, doubts);
        WorkingNote(*env->dm).AddLine(Line(First, 1, 2), QString());
        NoteLine line = Line(First, quantity, 2);
        line.dw = unit;
        line.jx = form;
        line.sccj = maker;
        const QStringList before = rows(QStringLiteral("select * from x_spmcb"));
        QCOMPARE(WorkingNote(*env->dm).Doubts(line), doubts);
        QCOMPARE(rows(QStringLiteral("select * from x_spmcb")), before);
    }

    // An expiry may be left empty; one given must be a date, refused in the field's name.
    void anExpiryIsADateOrNone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        const QString refused = QStringLiteral("有效日期必须是年-月-日形式的日期，例如 2026-03-05");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("a date") << "2027-06-30" << "2027-06-30";
        QTest::newRow("unpadded") << "2027-6-5" << "2027-06-05";
        QTest::newRow("month 13") << "2027-13-45" << refused;
        QTest::newRow("30 February") << "2027-02-30" << refused;
        QTest::newRow("a number") << "33.5" << refused;
        QTest::newRow("a word") << QStringLiteral("长期") << refused;
    }

    void anExpiryIsADateOrNone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        NoteLine line;
        try {
            line.take(QStringLiteral("yxrq"), typed, QStringLiteral("有效日期"));
            QCOMPARE(line.yxrq, taken);
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), taken);
        }
    }

    void aProductIsItsNameAndSpecification()
    {
        const NoteLine line = Line(First, 1, 2);
        QVERIFY(line.sameProduct(QStringLiteral("布洛芬片"), QStringLiteral("0.1g")));
        QVERIFY(!line.sameProduct(QStringLiteral("布洛芬片"), QStringLiteral("0.2g")));
        QVERIFY(!line.sameProduct(QStringLiteral("维生素C"), QStringLiteral("0.1g")));
    }

    // Every product a line is confirmed for has its ledger row, so that saving the note moves its stock as the
    // stock query shows it: a new product, a known one, and a known one that an import of an earlier build left
    // without a row.
    void aSavedLineMovesItsProductsStock_data()
    {
        QTest::addColumn<QStringList>("before");
        const QString product = QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) "
                                               "values('布洛芬片','0.1g','盒',2,'blfp','片剂','2','甲厂')");
        const QString row = QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) "
                                           "values('布洛芬片','0.1g','盒','片剂',0,0)");
        QTest::newRow("new product") << QStringList{};
        QTest::newRow("known product") << QStringList{product, row};
        QTest::newRow("known product without a ledger row") << QStringList{product};
    }

    void aSavedLineMovesItsProductsStock()
    {
        QFETCH(QStringList, before);
        for (const QString &statement : before)
            QVERIFY(env->exec(statement));
        saveNote(First, 10, 25);
        QCOMPARE(env->stock(), QStringList{QStringLiteral("布洛芬片|0.1g|-10|-25")});
    }

    void ledgerFollowsSaveResaveAndDelete()
    {
        WorkingNote note(*env->dm);
        NoteArchive archive(*env->dm);
        note.AddLine(Line(First, 10, 25), QString());
        QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        note.OpenLines();
        archive.Save(HeaderOf(First, 10, 25), -1, false, true);
        QCOMPARE(ledger(), QStringLiteral("90|225"));
        QVERIFY(rows(QStringLiteral("select * from x_djmxlsb")).isEmpty());

        // Loaded, changed to 12 worth 30, saved again: the earlier version is undone first.
        const WorkingNote::Loaded loaded = note.Load(First);
        QCOMPARE(loaded.number, First);
        QCOMPARE(loaded.line.value(QStringLiteral("khmc")), QStringLiteral("人民医院"));
        QCOMPARE(loaded.line.value(QStringLiteral("djlx")), QStringLiteral("出库单"));
        QCOMPARE(loaded.header.value(QStringLiteral("dflxr")), QStringLiteral("王经理"));
        note.ChangeLine(env->dm->qsplsb.integer(QStringLiteral("iid")), Line(First, 12, 30));
        // Kept for the print that follows.
        archive.Save(HeaderOf(First, 12, 30), -1, true, false);
        QCOMPARE(ledger(), QStringLiteral("88|220"));
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("1")});
        QCOMPARE(rows(QStringLiteral("select zsl, zje from x_djhzb")), QStringList{QStringLiteral("12|30")});

        archive.Delete(First, true);
        QCOMPARE(ledger(), QStringLiteral("100|250"));
        QVERIFY(rows(QStringLiteral("select * from x_djmxb")).isEmpty());
        QVERIFY(rows(QStringLiteral("select * from x_djhzb")).isEmpty());
        QVERIFY(rows(QStringLiteral("select * from x_djmxlsb")).isEmpty());
    }

    void undoFollowsTheSavedType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("afterSave");
        QTest::newRow("outbound") << QStringLiteral("出库单") << QStringLiteral("片剂") << QStringLiteral("95|237.5");
        QTest::newRow("inbound") << QStringLiteral("入库单") << QStringLiteral("片剂") << QStringLiteral("105|262.5");
        // The ledger row keeps the dosage form the product was first confirmed with.
        QTest::newRow("another dosage form moves nothing") << QStringLiteral("出库单") << QStringLiteral("胶囊")
                                                           << QStringLiteral("100|250");
    }

    void undoFollowsTheSavedType()
    {
        QFETCH(QString, type);
        QFETCH(QString, form);
        QFETCH(QString, afterSave);
        WorkingNote(*env->dm).AddLine(Line(First, 1, 1), QString());
        WorkingNote(*env->dm).Clear();
        QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        saveNote(First, 5, 12.5, type, form);
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxb where jx='%1'").arg(form)), QStringList{"1"});
        QCOMPARE(ledger(), afterSave);
        NoteArchive(*env->dm).UndoStockOfSavedDocument(First);
        QCOMPARE(ledger(), QStringLiteral("100|250"));
        NoteArchive(*env->dm).UndoStockOfSavedDocument(Second); // never saved: nothing moves
        QCOMPARE(ledger(), QStringLiteral("100|250"));
    }

    // "删除整张单据" deletes the saved note only when the form loaded or saved it itself and it is still saved: a
    // note the form never loaded, whoever saved its number, stays whole, and a note cleared meanwhile moves nothing.
    void aFormDeletesOnlyTheNoteItLoaded_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("clearedMeanwhile");
        QTest::addColumn<QString>("ledgerAfter");
        QTest::addColumn<QString>("savedLines");
        QTest::newRow("never loaded") << false << false << QStringLiteral("95|237.5") << QStringLiteral("1");
        QTest::newRow("loaded") << true << false << QStringLiteral("100|250") << QStringLiteral("0");
        QTest::newRow("loaded, cleared meanwhile") << true << true << QStringLiteral("95|237.5") << QStringLiteral("0");
    }

    void aFormDeletesOnlyTheNoteItLoaded()
    {
        QFETCH(bool, loaded);
        QFETCH(bool, clearedMeanwhile);
        QFETCH(QString, ledgerAfter);
        QFETCH(QString, savedLines);
        WorkingNote note(*env->dm);
        note.AddLine(Line(First, 1, 1), QString());
        QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        saveNote(First, 5, 12.5);
        if (loaded) {
            note.Load(First);
        } else {
            // This form's own note, never saved, carries the number another workstation saved.
            note.AddLine(Line(First, 2, 5), QString());
        }
        if (clearedMeanwhile)
            NoteArchive(*env->dm).ClearBetween(QDate(2024, 5, 1), QDate(2024, 5, 1), QStringLiteral("到期清理"), 1);
        NoteArchive(*env->dm).Delete(First, loaded);
        QCOMPARE(ledger(), ledgerAfter);
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxb")), QStringList{savedLines});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{savedLines});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("0")});
    }

    // On a server clearing takes the notes' turn, as saving and deleting do, so that it never cuts a save in two
    // (a file's writers take turns by its lock).
    void clearingTakesTheNotesTurn()
    {
        if (!env->server)
            QSKIP("a server's turn");
        StatementCount count(env->dm->democnn.database());
        NoteArchive(*env->dm).ClearBetween(QDate(2024, 5, 1), QDate(2024, 5, 1), QStringLiteral("到期清理"), 1);
        QVERIFY(count.statements().join(QLatin1Char('/')).contains(QStringLiteral("pg_advisory_xact_lock(7301, 1)")));
    }

    // A note loaded on the form and then cleared by date is never saved over again: the ledger keeps its movement
    // once, and the working lines stay for the operator.
    void aClearedNoteIsNotSavedAgain()
    {
        WorkingNote note(*env->dm);
        note.AddLine(Line(First, 1, 1), QString());
        QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        saveNote(First, 10, 25);
        note.Load(First);
        NoteArchive(*env->dm).ClearBetween(QDate(2024, 5, 1), QDate(2024, 5, 1), QStringLiteral("到期清理"), 1);
        try {
            NoteArchive(*env->dm).Save(HeaderOf(First, 10, 25), -1, true, true);
            QFAIL("a cleared note was saved again");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("已被删除或按日期清除")), qPrintable(e.message()));
        }
        QCOMPARE(ledger(), QStringLiteral("90|225"));
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxb")), QStringList{QStringLiteral("0")});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxlsb")), QStringList{QStringLiteral("1")});
    }

    // A product form has one opening stock: booked again, it shows the current figures and the new booking
    // replaces the note, so that the stock moves by the new figures once.
    void openingStockIsBookedOnce()
    {
        WorkingNote(*env->dm).AddLine(Line(First, 1, 1), QString());
        WorkingNote(*env->dm).Clear();
        QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=-10, je=-25")));
        OpeningStock opening{.spmc = QStringLiteral("布洛芬片"), .xhgg = QStringLiteral("0.1g"), .dw = QStringLiteral("盒"),
                             .jx = QStringLiteral("片剂"), .sl = 100, .je = 250, .drq = QDate(2024, 5, 1),
                             .jsr = QStringLiteral("张三")};
        opening.Book(*env->dm);
        OpeningStock again = opening;
        again.sl = again.je = 0;
        again.ReadCurrent(*env->dm);
        QCOMPARE(again.sl, 100.0);
        QCOMPARE(again.je, 250.0);
        again.sl = 120;
        again.je = 300;
        again.Book(*env->dm);
        QCOMPARE(ledger(), QStringLiteral("110|275"));
        QCOMPARE(rows(QStringLiteral("select khmc, sl, je from x_djmxb")), QStringList{QStringLiteral("期初库存|120|300")});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{QStringLiteral("1")});
    }

    // A database of an earlier version, whose products of two manufacturers had a ledger row each for one form,
    // keeps one row of the form: the one holding more, which saw every movement.
    void twinLedgerRowsFoldIntoOne()
    {
        for (const char *figures : {"4,10", "10,25", "4,10"})
            QVERIFY(env->exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('布洛芬片','0.1g','盒','片剂',%1)")
                                  .arg(QLatin1String(figures))));
        QVERIFY(env->exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('布洛芬片','0.1g','盒','胶囊',3,6)")));
        QVERIFY(env->exec(env->server ? QStringLiteral("update public.pellora_schema set version=2")
                                      : QStringLiteral("pragma user_version = 2")));
        env->open();
        QCOMPARE(rows(QStringLiteral("select jx, sl, je from x_jxcb order by jx")),
                 (QStringList{QStringLiteral("片剂|10|25"), QStringLiteral("胶囊|3|6")}));
    }

    // Opening stock is an inbound note of its own: the ledger moves by it, the note being keyed keeps its lines and
    // its number, and a failure writes nothing.
    void openingStockIsAnInboundNoteOfItsOwn()
    {
        const QString keyed = TodayCompact() + QStringLiteral("000001");
        WorkingNote note(*env->dm);
        note.AddLine(Line(keyed, 10, 25), QString());
        QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=-10, je=-25")));
        OpeningStock opening;
        opening.spmc = QStringLiteral("布洛芬片");
        opening.xhgg = QStringLiteral("0.1g");
        opening.dw = QStringLiteral("盒");
        opening.jx = QStringLiteral("片剂");
        opening.sl = 100;
        opening.je = 250;
        opening.drq = QDate(2024, 5, 1);
        opening.jsr = QStringLiteral("张三");

        const QString number = opening.Book(*env->dm);
        QCOMPARE(number, TodayCompact() + QStringLiteral("000002")); // the keyed note's number stays its own
        QCOMPARE(ledger(), QStringLiteral("90|225"));
        QCOMPARE(rows(QStringLiteral("select djh, khmc, djlx, spmc, dj, sl, je, drq, jsr from x_djmxb")),
                 QStringList{QStringLiteral("%1|期初库存|入库单|布洛芬片|2.5|100|250|2024-05-01|张三").arg(number)});
        QCOMPARE(rows(QStringLiteral("select djh, khmc, djlx, zsl, zje from x_djhzb")),
                 QStringList{QStringLiteral("%1|期初库存|入库单|100|250").arg(number)});
        QCOMPARE(rows(QStringLiteral("select djh from x_djmxlsb")), QStringList{keyed});
        QVERIFY(rows(QStringLiteral("select iid from x_djmxb")) != rows(QStringLiteral("select iid from x_djmxlsb")));

        // A second booking that fails half-way leaves everything as it was.
        const auto all = [this] {
            QStringList tables;
            for (const char *table : {"x_jxcb", "x_djmxb", "x_djhzb", "x_djmxlsb"})
                tables << rows(QStringLiteral("select * from %1").arg(QLatin1String(table)));
            return tables;
        };
        const QStringList kept = all();
        QVERIFY(env->refuseInserts(QStringLiteral("x_djhzb")));
        QVERIFY_THROWS_EXCEPTION(PelloraError, opening.Book(*env->dm));
        QCOMPARE(all(), kept);

        // Undone as any inbound note is.
        NoteArchive(*env->dm).UndoStockOfSavedDocument(number);
        QCOMPARE(ledger(), QStringLiteral("-10|-25"));
    }

    // A note of many lines moves the ledger in as many statements as a note of one line, for a save, a re-save and
    // a deletion, and leaves the ledger where moving it line by line would, to the cent. The lines spread over
    // three product forms, some from a second manufacturer (sharing the ledger row of its form), and the last line
    // of the long note is in a dosage form no ledger row has.
    void aSaveSendsAsManyStatementsForManyLinesAsForOne()
    {
        struct Sent
        {
            int save = 0, resave = 0, remove = 0;
        };
        const auto run = [this](const QString &number, int lines, Sent &sent) {
            using Form = std::tuple<QString, QString>; // name, dosage form: specification and unit are shared
            std::map<Form, std::pair<double, double>> moves; // by form, added line by line as the ledger would be
            WorkingNote note(*env->dm);
            note.Clear();
            for (int i = 0; i < lines; ++i) {
                NoteLine line = Line(number, i + 1, (i + 1) * 1.37 + 0.01 * i);
                line.spmc = QStringLiteral("品%1").arg(i % 3);
                if (i % 4 == 3)
                    line.sccj = QStringLiteral("乙厂");
                if (lines > 1 && i == lines - 1)
                    line.jx = QStringLiteral("胶囊");
                note.AddLine(line, QString());
                auto &[sl, je] = moves[{line.spmc, line.jx}];
                sl += line.sl;
                je += line.je;
            }
            QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=1000, je=2500.37")));
            const QStringList start = rows(QStringLiteral("select spmc, jx, sl, je from x_jxcb order by spmc, jx"));
            // The ledger after moving each line one after the other, to the cent.
            const auto ledgerMovedBy = [&](double sign) {
                const QStringList now = rows(QStringLiteral("select spmc, jx, sl, je from x_jxcb order by spmc, jx"));
                QCOMPARE(now.size(), start.size());
                for (const QString &row : now) {
                    const QStringList f = row.split(QLatin1Char('|'));
                    double sl = 1000, je = 2500.37;
                    if (const auto m = moves.find({f[0], f[1]}); m != moves.end()) {
                        sl += sign * m->second.first;
                        je += sign * m->second.second;
                    }
                    QVERIFY2(qAbs(f[2].toDouble() - sl) < 0.005 && qAbs(f[3].toDouble() - je) < 0.005, qPrintable(row));
                }
            };

            note.OpenLines();
            {
                StatementCount count(env->dm->democnn.database());
                NoteArchive(*env->dm).Save(HeaderOf(number, 1, 1), -1, false, true);
                sent.save = count.count();
            }
            ledgerMovedBy(-1);
            if (QTest::currentTestFailed())
                return;
            note.Load(number);
            {
                StatementCount count(env->dm->democnn.database());
                NoteArchive(*env->dm).Save(HeaderOf(number, 1, 1), -1, true, false);
                sent.resave = count.count();
            }
            ledgerMovedBy(-1);
            {
                StatementCount count(env->dm->democnn.database());
                NoteArchive(*env->dm).Delete(number, true);
                sent.remove = count.count();
            }
            ledgerMovedBy(0);
            QCOMPARE(rows(QStringLiteral("select count(*) from x_djmxb")), QStringList{QStringLiteral("0")});
        };
        Sent one, fifty;
        run(First, 1, one);
        run(Second, 50, fifty);
        if (QTest::currentTestFailed())
            return;
        qInfo("statements sent for 1 and 50 lines: save %d %d, re-save %d %d, delete %d %d", one.save, fifty.save,
              one.resave, fifty.resave, one.remove, fifty.remove);
        QCOMPARE(fifty.save, one.save);
        QCOMPARE(fifty.resave, one.resave);
        QCOMPARE(fifty.remove, one.remove);
    }

    // What confirming a line sends: the working line and, for master data already known, one statement each for
    // customer, manufacturer and batch and two for the product (its ledger row added where it has none); new
    // master data adds the inserts only its rules call for, a new name's character pairs among them. On a server
    // the writes whose counts nothing reads go out ahead, so the round trips are the begin, the customer's and the
    // product's updates (whose counts tell whether to insert) and the commit, new master data or not.
    void aConfirmationSendsWhatItsRulesNeed_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("onFile");
        QTest::addColumn<int>("onServer");
        QTest::newRow("new customer, product, manufacturer and batch") << false << 12 << 4;
        QTest::newRow("all known") << true << 8 << 4;
    }

    void aConfirmationSendsWhatItsRulesNeed()
    {
        QFETCH(bool, known);
        QFETCH(int, onFile);
        QFETCH(int, onServer);
        WorkingNote note(*env->dm);
        if (known)
            note.AddLine(Line(First, 1, 2), QString());
        StatementCount count(env->dm->democnn.database());
        note.AddLine(Line(First, 1, 2), QString());
        const QStringList sent = count.statements();
        qInfo("%lld statements: %s", qlonglong(sent.size()), qPrintable(sent.join(QStringLiteral(" / "))));
        QCOMPARE(sent.size(), env->server ? onServer : onFile);
    }

    void aFailedLoadKeepsTheWorkingNote()
    {
        saveNote(First, 10, 25);
        saveNote(Second, 5, 12.5);
        WorkingNote note(*env->dm);
        note.Load(Second);
        const QStringList before = rows(QStringLiteral("select * from x_djmxlsb"));
        QVERIFY(env->refuseInserts(QStringLiteral("x_djmxlsb"), QStringLiteral("new.djh='%1'").arg(First)));
        QVERIFY_THROWS_EXCEPTION(PelloraError, note.Load(First));
        QCOMPARE(rows(QStringLiteral("select * from x_djmxlsb")), before);
        QCOMPARE(env->dm->qsplsb.text(QStringLiteral("djh")), Second); // the grid shows the note kept
    }

    // A write sent without waiting for its answer that the database refuses fails its action as a write that
    // waits would: the same message, and nothing of the action stored. A save is refused its lines or its header,
    // a confirmed line the working line or its new batch.
    void aRefusedWriteFailsTheWholeAction_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("saving");
        QTest::newRow("save: the lines") << "x_djmxb" << true;
        QTest::newRow("save: the header") << "x_djhzb" << true;
        QTest::newRow("confirm: the working line") << "x_djmxlsb" << false;
        QTest::newRow("confirm: a new batch") << "x_jyb" << false;
    }

    void aRefusedWriteFailsTheWholeAction()
    {
        QFETCH(QString, table);
        QFETCH(bool, saving);
        WorkingNote note(*env->dm);
        note.AddLine(Line(First, 10, 25), QString());
        QVERIFY(env->exec(QStringLiteral("update x_jxcb set sl=100, je=250")));
        const auto all = [this] {
            QStringList tables;
            for (const char *table : {"x_jxcb", "x_djmxb", "x_djhzb", "x_djmxlsb", "x_jyb", "x_spmcb", "x_khmcb"})
                tables << rows(QStringLiteral("select * from %1").arg(QLatin1String(table)));
            return tables;
        };
        QVERIFY(env->refuseInserts(table));
        const auto messageOf = [](const std::function<void()> &action) {
            try {
                action();
            } catch (const PelloraError &e) {
                return e.message();
            }
            return QString();
        };
        const QString waited = messageOf(
            [&] { Prepare(env->dm->qin, QStringLiteral("insert into %1 default values").arg(table)).execute(); });
        QVERIFY(!waited.isEmpty());
        const QStringList kept = all();

        NoteLine line = Line(First, 2, 5);
        line.ph = QStringLiteral("B02");
        QCOMPARE(messageOf([&] {
                     if (saving)
                         NoteArchive(*env->dm).Save(HeaderOf(First, 10, 25), -1, false, true);
                     else
                         note.AddLine(line, QString());
                 }),
                 waited);
        QCOMPARE(all(), kept);
    }

    // A database file that went away (a USB stick pulled out, a network share gone) is said so in plain words at
    // every action, nothing is written to it, and once it is back the next action works on it again.
    void aDatabaseFileThatWentAwayIsSaidSo()
    {
        if (DataEnv::onServer)
            QSKIP("a database file only");
        WorkingNote note(*env->dm);
        note.AddLine(Line(First, 10, 25), QString());
        const QString file = env->databaseFile(), away = file + QStringLiteral(".away");
        QVERIFY(QFile::rename(file, away));
        for (int action = 0; action < 2; ++action) {
            try {
                note.AddLine(Line(First, 1, 2), QString());
                QFAIL("a line written to a file that is gone");
            } catch (const PelloraError &e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("数据库文件“%1”不见了").arg(QDir::toNativeSeparators(file))),
                         qPrintable(e.message()));
            }
        }
        QVERIFY(QFile::rename(away, file));
        note.AddLine(Line(First, 1, 2), QString());
        QCOMPARE(rows(QStringLiteral("select sl from x_djmxlsb order by iid")),
                 (QStringList{QStringLiteral("10"), QStringLiteral("1")}));
    }

    void oneBatchHowEverItsDateIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("stored");
        QTest::newRow("padded or not") << QStringLiteral("2027-6-5") << QStringLiteral("2027-06-05")
                                       << QStringLiteral("2027-06-05");
        QTest::newRow("empty") << QString() << QStringLiteral("  ") << QString();
        QTest::newRow("no date") << QStringLiteral("长期") << QStringLiteral("长期") << QStringLiteral("长期");
    }

    void oneBatchHowEverItsDateIsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, again);
        QFETCH(QString, stored);
        for (const QString &expiry : {typed, again}) {
            NoteLine line = Line(First, 1, 2);
            line.yxrq = expiry;
            WorkingNote(*env->dm).AddLine(line, QString());
        }
        // The batch record holds the date exactly as the working lines do.
        QCOMPARE(rows(QStringLiteral("select yxrq from x_jyb")), QStringList{stored});
        QCOMPARE(rows(QStringLiteral("select distinct yxrq from x_djmxlsb")), QStringList{stored});
        QCOMPARE(rows(QStringLiteral("select count(*) from x_jyb where yxrq is null")),
                 QStringList{stored.isEmpty() ? QStringLiteral("1") : QStringLiteral("0")});
    }

    void batchesWrittenAsTypedReadNormalised()
    {
        // Records of an earlier version: the date as typed, and an empty text for no date.
        QVERIFY(env->exec(QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values"
                                         "('布洛芬片','0.1g','甲厂','B01','国药准字H1','2027-6-5'),"
                                         "('布洛芬片','0.1g','甲厂','B01','国药准字H1','')")));
        Query &q = env->dm->qdcjy;
        FindBatches(q, QStringLiteral("布洛芬片"), QStringLiteral("0.1g"), QStringLiteral("甲厂"));
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(BatchExpiry(q), QStringLiteral("2027-06-05"));
        q.next();
        QCOMPARE(BatchExpiry(q), QString());

        // A line without a date is the batch of the empty record: no third record.
        NoteLine line = Line(First, 1, 2);
        WorkingNote(*env->dm).AddLine(line, QString());
        QCOMPARE(rows(QStringLiteral("select count(*) from x_jyb")), QStringList{QStringLiteral("2")});
    }
};

PELLORA_TEST_BOTH_DATABASES(TestNotes)
#include "tst_notes.moc"
