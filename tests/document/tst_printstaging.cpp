/*
 * Tests how working note lines are cut into print sheets and staged for the report.
 * NumberSubDocuments reads the lines through the grid query DemoDM->qsplsb and writes each line's
 * sheet into zdjh, as the note number, an underscore and the sheet number. Global->strdyhs holds
 * the lines per sheet as text. FillHeaderDefaults fills blank header counts, and FillPrintStaging
 * writes formatted lines to tb_mxb and one header per sheet to tb_khb. Each test adds lines, opens
 * the grid and sets strdyhs before it numbers, and it numbers before it fills.
 */
#include "../support/notelines.h"

#include "common/capitals.h"
#include "common/error.h"
#include "document/printstaging.h"

#include <QRegularExpression>
#include <QtTest>

class TestPrintStaging : public QObject
{
    Q_OBJECT

    // The sheet number of every working line, in iid order.
    static QList<int> sheets(const DataEnv &env)
    {
        // Reads zdjh in iid order, so position i holds the sheet of the i-th line as it was added.
        QList<int> result;
        for (const QString &zdjh : env.column(QStringLiteral("select zdjh from x_djmxlsb order by iid"))) {
            // Any line without the note-number prefix, such as "stale_9", turns the whole result
            // into {-1}, so a line that was not renumbered fails the comparison.
            if (!zdjh.startsWith(NoteLines::Number + QLatin1Char('_')))
                return {-1};
            // Skips the prefix and its underscore, so Number + "_12" yields 12.
            result << zdjh.mid(NoteLines::Number.size() + 1).toInt();
        }
        return result;
    }

    // Parses "1,1,2" into {1, 1, 2}. SkipEmptyParts turns an empty spec into an empty list.
    static QList<int> expected(const QString &spec)
    {
        QList<int> result;
        for (const QString &s : spec.split(QLatin1Char(','), Qt::SkipEmptyParts))
            result << s.toInt();
        return result;
    }

private slots:
    void linesAreNumberedIntoSheets_data()
    {
        QTest::addColumn<QString>("linesPerSheet");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("sheetsByLine");
        QTest::newRow("5 per sheet, 12 lines") << "5" << 12 << "1,1,1,1,1,2,2,2,2,2,3,3";
        QTest::newRow("whole A4") << "1000" << 12 << "1,1,1,1,1,1,1,1,1,1,1,1";
        QTest::newRow("one per sheet") << "1" << 3 << "1,2,3";
        // A count of 0 gives the same sheets as a count of 1, with no division by zero and no
        // single endless sheet.
        QTest::newRow("zero puts every line on its own sheet") << "0" << 3 << "1,2,3";
        // Twelve lines at 6 per sheet fill exactly two sheets, so no empty third sheet may be
        // started.
        QTest::newRow("exactly full") << "6" << 12 << "1,1,1,1,1,1,2,2,2,2,2,2";
    }

    void linesAreNumberedIntoSheets()
    {
        QFETCH(QString, linesPerSheet);
        QFETCH(int, lines);
        QFETCH(QString, sheetsByLine);
        DataEnv env;
        env.open();
        NoteLines::add(env, lines);
        // Sets every zdjh to a stale value, so the result shows that numbering rewrites every
        // line.
        env.exec(QStringLiteral("update x_djmxlsb set zdjh='stale_9'"));
        // Numbering needs the grid query to be open (see nothingToNumberDoesNothing), so it is
        // opened after the direct update.
        NoteLines::openLines();
        Global->strdyhs = linesPerSheet;
        QVERIFY(NumberSubDocuments(*DemoDM, *Global));
        QCOMPARE(sheets(env), expected(sheetsByLine));
        // The grid shows the new numbers from its first row.
        QCOMPARE(DemoDM->qsplsb.row(), 0);
        QCOMPARE(DemoDM->qsplsb.text(QStringLiteral("zdjh")), NoteLines::Number + QStringLiteral("_1"));
    }

    void deletingALineRenumbersWithoutGaps()
    {
        DataEnv env;
        env.open();
        NoteLines::add(env, 12);
        NoteLines::openLines();
        Global->strdyhs = QStringLiteral("5");
        QVERIFY(NumberSubDocuments(*DemoDM, *Global));
        // Deletes the third line and then the last, leaving 10 lines with a gap in iid.
        env.exec(QStringLiteral("delete from x_djmxlsb where iid=(select min(iid) from x_djmxlsb)+2"));
        env.exec(QStringLiteral("delete from x_djmxlsb where iid=(select max(iid) from x_djmxlsb)"));
        NoteLines::openLines();
        QVERIFY(NumberSubDocuments(*DemoDM, *Global));
        // Renumbering packs the 10 remaining lines into two full sheets of 5 and ignores the iid
        // gap.
        QCOMPARE(sheets(env), expected(QStringLiteral("1,1,1,1,1,2,2,2,2,2")));
    }

    void nothingToNumberDoesNothing()
    {
        DataEnv env;
        env.open();
        Global->strdyhs = QStringLiteral("5");
        // Returns false rather than throwing when there is nothing to number.
        QVERIFY(!NumberSubDocuments(*DemoDM, *Global)); // the grid's query was never opened
        NoteLines::openLines();
        QVERIFY(!NumberSubDocuments(*DemoDM, *Global)); // no lines
    }

    void aNonIntegerLineCountStopsAfterTheFirstLine()
    {
        DataEnv env;
        env.open();
        NoteLines::add(env, 3);
        NoteLines::openLines();
        Global->strdyhs = QStringLiteral("1");
        QVERIFY(NumberSubDocuments(*DemoDM, *Global));
        // This text does not parse as an integer, so numbering throws a PelloraError.
        Global->strdyhs = QStringLiteral("6行");
        try {
            NumberSubDocuments(*DemoDM, *Global);
            QFAIL("no error raised");
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), QStringLiteral("“6行”不是有效的整数"));
        }
        // All or nothing: the earlier numbering stands, and the grid shows it.
        QCOMPARE(sheets(env), expected(QStringLiteral("1,2,3")));
        QCOMPARE(DemoDM->qsplsb.text(QStringLiteral("zdjh")), NoteLines::Number + QStringLiteral("_1"));
        // A valid count still works after the failure: 3 lines at 2 per sheet give 1,1,2.
        Global->strdyhs = QStringLiteral("2");
        QVERIFY(NumberSubDocuments(*DemoDM, *Global));
        QCOMPARE(sheets(env), expected(QStringLiteral("1,1,2")));
    }

    void headerDefaults()
    {
        DataEnv env;
        env.open();
        NoteLines::add(env, 4);
        PrintHeaderFields f;
        FillHeaderDefaults(*DemoDM, f);
        // A blank zjs defaults to "1".
        QCOMPARE(f.zjs, QStringLiteral("1"));
        QCOMPARE(f.zpzs, QStringLiteral("1")); // the grid is not open: its count cannot be read
        NoteLines::openLines();
        // Resets the fields, because the checks below show that values already filled are kept, so
        // the old "1" would mask the count.
        f = {};
        FillHeaderDefaults(*DemoDM, f);
        // Once the grid is open, zpzs defaults to its line count, here 4.
        QCOMPARE(f.zpzs, QStringLiteral("4"));
        f.zjs = QStringLiteral("2");
        f.zpzs = QStringLiteral("7");
        FillHeaderDefaults(*DemoDM, f);
        QCOMPARE(f.zjs, QStringLiteral("2"));
        QCOMPARE(f.zpzs, QStringLiteral("7"));
    }

    void stagedLinesAreFormattedText()
    {
        DataEnv env;
        env.open();
        NoteLines::add(env, 12);
        // Stages at 5 lines per sheet. The count shows that every one of the 12 lines gets a row,
        // not only the first sheet's lines.
        NoteLines::stage(env, QStringLiteral("5"));
        QCOMPARE(env.column(QStringLiteral("select count(*) from tb_mxb")).value(0), QStringLiteral("12"));

        QSqlQuery q(DemoDM->democnn.database());
        // writtenOrder gives the order in which the rows were written, so q.next() walks the lines
        // in staging order.
        QVERIFY(q.exec(QStringLiteral("select * from tb_mxb order by ") + env.writtenOrder()));
        QVERIFY(q.next());
        auto field = [&q](const char *name) { return q.value(QLatin1String(name)).toString(); };
        // Amounts are staged as text with two decimals and quantities without decimals. jedx holds
        // the amount in capital figures.
        QCOMPARE(field("je"), QStringLiteral("12.50"));
        QCOMPARE(field("dj"), QStringLiteral("12.50"));
        QCOMPARE(field("sl"), QStringLiteral("1"));
        QCOMPARE(field("jedx"), QStringLiteral("壹拾贰元伍角整"));
        QVERIFY2(QRegularExpression(QStringLiteral("^2024-05-01 \\d\\d:\\d\\d:\\d\\d$")).match(field("drq")).hasMatch(),
                 qPrintable(field("drq")));
        QCOMPARE(field("yxrq"), QStringLiteral("2026-03-31"));
        // khzjh is staged empty.
        QCOMPARE(field("khzjh"), QString());
        QCOMPARE(field("khmc"), NoteLines::Customer);
        QCOMPARE(field("spmc"), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(field("zdjh"), NoteLines::Number + QStringLiteral("_1"));
        QVERIFY(q.next());
        // Each line keeps its own customer in tb_mxb, while the headers below show only the first
        // line's customer.
        QCOMPARE(field("khmc"), QStringLiteral("另一家诊所")); // lines keep their own customer
        QCOMPARE(field("je"), QStringLiteral("20.00"));
        QCOMPARE(field("jedx"), QStringLiteral("贰拾元整"));
    }

    void everyHeaderCarriesTheWholeDocument()
    {
        DataEnv env;
        env.open();
        Global->str_gsmc = QStringLiteral("杭州康宁医药有限公司");
        Global->str_gsdh = QStringLiteral("0571-86920000");
        Global->str_gsdz = QStringLiteral("杭州市滨江区江南大道1号");
        NoteLines::add(env, 12);
        NoteLines::stage(env, QStringLiteral("5"));

        QSqlQuery q(DemoDM->democnn.database());
        // Twelve lines at 5 per sheet give three headers, one for each of the sheets _1, _2 and
        // _3.
        QVERIFY(q.exec(QStringLiteral("select * from tb_khb order by ") + env.writtenOrder()));
        QStringList zdjh;
        while (q.next()) {
            auto field = [&q](const char *name) { return q.value(QLatin1String(name)).toString(); };
            zdjh << field("zdjh");
            QCOMPARE(field("khmc"), NoteLines::Customer); // the first line's customer on every sheet
            QCOMPARE(field("drq"), QStringLiteral("2024-05-01"));
            QCOMPARE(field("djh"), NoteLines::Number);
            QCOMPARE(field("gsmc"), QStringLiteral("杭州康宁医药有限公司"));
            QCOMPARE(field("djlx"), QStringLiteral("出库单"));
            QCOMPARE(field("gsdh"), QStringLiteral("0571-86920000"));
            QCOMPARE(field("gsdz"), QStringLiteral("杭州市滨江区江南大道1号"));
            QCOMPARE(field("jsr"), QStringLiteral("张三"));
            QCOMPARE(field("zl"), QStringLiteral("合格"));
            // 12.5 + 10 × (2 + … + 12) = 782.5, quantity 1 + … + 12 = 78
            QCOMPARE(field("zje"), QStringLiteral("782.50"));
            QCOMPARE(field("jedx"), QStringLiteral("柒佰捌拾贰元伍角整"));
            QCOMPARE(field("zsl"), QStringLiteral("78"));
            QCOMPARE(field("zjs"), QStringLiteral("1"));
            QCOMPARE(field("djzs"), QStringLiteral("1"));
            // zpzs is the line count of the whole note, 12, on every sheet.
            QCOMPARE(field("zpzs"), QStringLiteral("12"));
            QCOMPARE(field("ywy"), QStringLiteral("李四"));
            QCOMPARE(field("ylk"), QStringLiteral("一号库"));
            QCOMPARE(field("sgdh"), QStringLiteral("SG-0501"));
            QCOMPARE(field("dflxr"), QStringLiteral("王经理"));
            QCOMPARE(field("psfs"), QStringLiteral("送货上门"));
            QCOMPARE(field("dbfs"), QStringLiteral("纸箱"));
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                        .match(field("dysj"))
                        .hasMatch());
        }
        QCOMPARE(zdjh, QStringList({NoteLines::Number + "_1", NoteLines::Number + "_2", NoteLines::Number + "_3"}));
        // The report datasets are closed so that the report reads the new rows.
        QVERIFY(!DemoDM->qkh.isActive());
        QVERIFY(!DemoDM->qdd.isActive());
    }

    void inboundNotesAreTitledAsInboundLists()
    {
        DataEnv env;
        env.open();
        Global->str_gsmc = QStringLiteral("杭州康宁医药有限公司");
        NoteLines::add(env, 2);
        NoteLines::openLines();
        QVERIFY(NumberSubDocuments(*DemoDM, *Global));
        PrintHeaderFields f = NoteLines::form(env);
        f.inbound = true;
        // Marked inbound, the company name gets the inbound-list suffix and djlx becomes the
        // inbound type.
        FillPrintStaging(*DemoDM, *Global, f);
        QCOMPARE(env.column(QStringLiteral("select gsmc from tb_khb")),
                 QStringList{QStringLiteral("杭州康宁医药有限公司入库清单")});
        QCOMPARE(env.column(QStringLiteral("select djlx from tb_khb")), QStringList{QStringLiteral("入库单")});
        // From a customer who was shipped traceability codes, it is a return.
        env.exec(QStringLiteral("insert into x_djhzb(djh,khmc,drq,djlx) values('20240101000001','%1','2024-01-01','出库单')")
                     .arg(NoteLines::Customer));
        env.exec(QStringLiteral("insert into x_zsmb(djh,iid,drq,djlx,zsm,dys) values('20240101000001',1,'2024-01-01','出库单','C1',1)"));
        FillPrintStaging(*DemoDM, *Global, f);
        QCOMPARE(env.column(QStringLiteral("select gsmc||'|'||djlx from tb_khb")),
                 QStringList{QStringLiteral("杭州康宁医药有限公司退货清单|入库单")});
        // With the flag cleared, the plain company name and the outbound type come back, so the
        // return title depends only on an inbound note.
        f.inbound = false;
        FillPrintStaging(*DemoDM, *Global, f);
        QCOMPARE(env.column(QStringLiteral("select gsmc||'|'||djlx from tb_khb")),
                 QStringList{QStringLiteral("杭州康宁医药有限公司|出库单")});
    }

    void sheetsAreStagedInSheetOrderPastTen()
    {
        DataEnv env;
        env.open();
        NoteLines::add(env, 12);
        // One line per sheet makes 12 sheets. They must be staged in numeric sheet order, whereas
        // a text sort would put _10 before _2.
        NoteLines::stage(env, QStringLiteral("1"));
        QStringList inOrder;
        for (int s = 1; s <= 12; ++s)
            inOrder << NoteLines::Number + QLatin1Char('_') + QString::number(s);
        QCOMPARE(env.column(QStringLiteral("select zdjh from tb_khb order by ") + env.writtenOrder()), inOrder);
    }

    void aFailingFillLeavesTheLastStaging()
    {
        DataEnv env;
        env.open();
        NoteLines::add(env, 3);
        NoteLines::stage(env, QStringLiteral("5"));
        // Duplicates the three lines, giving six, after a successful staging of three lines on one
        // sheet.
        env.exec(QStringLiteral("insert into x_djmxlsb(djh,khmc,je,sl,dj) select djh,khmc,je,sl,dj from x_djmxlsb"));
        NoteLines::openLines();
        QVERIFY(NumberSubDocuments(*DemoDM, *Global));
        PrintHeaderFields f = NoteLines::form(env);
        // A total that does not parse as a number makes FillPrintStaging throw.
        f.totalAmount = QStringLiteral("abc");
        try {
            FillPrintStaging(*DemoDM, *Global, f);
            QFAIL("no error raised");
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), QStringLiteral("“abc”不是有效的数字"));
        }
        // The failed fill leaves the earlier staging whole: 3 lines and 1 header, not the 6 new
        // lines.
        QCOMPARE(env.column(QStringLiteral("select count(*) from tb_mxb")).value(0), QStringLiteral("3"));
        QCOMPARE(env.column(QStringLiteral("select count(*) from tb_khb")).value(0), QStringLiteral("1"));
    }
};

PELLORA_TEST_BOTH_DATABASES(TestPrintStaging)
#include "tst_printstaging.moc"
