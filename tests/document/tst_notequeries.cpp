/*
 * Runs the query pages' and the login's statements directly against a database that init seeds
 * with raw rows, with no page involved. init inserts five saved lines into x_djmxb: four outbound
 * lines on notes A1, A2 and B1, and one inbound line on C1. It then adds one x_djhzb header per
 * note that sums that note's lines, and all dates are days counted from today. Each test opens a
 * query class on one of the data module's shared queries, and the matching totals are prepared on
 * dm.qsum at the same time. Column and Totals then read those two queries. The login tests work on
 * zgxxb through Operators.
 */
#include "../support/dataenv.h"

#include "common/convert.h"
#include "common/password.h"
#include "document/notequeries.h"
#include "document/operators.h"
#include "document/salesranking.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// Dates counted from today mean the seeded lines fall into the same ranges whenever the tests run.
// For example, Day(-30) is thirty days before today.
QDate Day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday);
}

// One field of every row of an open query.
QStringList Column(Query &q, const QString &field)
{
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.text(field);
    return values;
}

// The totals a prepared totals query gives: quantity and amount.
QString Totals(Query &totals)
{
    totals.open();
    const QString text = FloatToStr(totals.number(QStringLiteral("expr1001"))) + QLatin1Char('|')
        + FloatToStr(totals.number(QStringLiteral("expr1002")));
    totals.close();
    return text;
}
} // namespace

// The query pages' and the login's statements, on the database alone.
class TestNoteQueries : public QObject
{
    Q_OBJECT

    std::unique_ptr<DataEnv> env;

    // QVERIFY2 returns only from this helper, so the test is marked failed with the statement as
    // its message.
    void exec(const QString &sql)
    {
        QVERIFY2(env->exec(sql), qPrintable(sql));
    }

    // A saved line and, for each note, its header summing its lines.
    void line(const QString &djh, const QString &khmc, const QString &khzjh, int day, const QString &spmc,
              const QString &spzjh, double sl, double je, const QString &djlx)
    {
        // The first arg fills %1 to %6 and the next three fill %7, %8 and %9 in turn. The date is
        // written with DateToStr, the same form the queries' bounds are built with.
        exec(QStringLiteral("insert into x_djmxb(djh,khmc,khzjh,drq,spmc,spzjh,sl,je,djlx) "
                            "values('%1','%2','%3','%4','%5','%6',%7,%8,'%9')")
                 .arg(djh, khmc, khzjh, DateToStr(Day(day)), spmc, spzjh)
                 .arg(sl)
                 .arg(je)
                 .arg(djlx));
    }

private slots:
    void init()
    {
        env = std::make_unique<DataEnv>();
        env->open();
        const QString out = QStringLiteral("出库单");
        line(QStringLiteral("A1"), QStringLiteral("新华大药房"), QStringLiteral("xhdyf"), -40, QStringLiteral("板蓝根颗粒"),
             QStringLiteral("blgkl"), 1, 8, out);
        line(QStringLiteral("A2"), QStringLiteral("新华大药房"), QStringLiteral("xhdyf"), -30, QStringLiteral("维生素C片"),
             QStringLiteral("wsscp"), 2, 3.5, out);
        line(QStringLiteral("B1"), QStringLiteral("同仁堂药店"), QStringLiteral("trtyd"), -2, QStringLiteral("阿莫西林胶囊"),
             QStringLiteral("amxljn"), 4, 20, out);
        line(QStringLiteral("B1"), QStringLiteral("同仁堂药店"), QStringLiteral("trtyd"), -2, QStringLiteral("板蓝根颗粒"),
             QStringLiteral("blgkl"), 5, 40, out);
        line(QStringLiteral("C1"), QStringLiteral("华北制药厂"), QStringLiteral("hbzyc"), -1, QStringLiteral("阿莫西林胶囊"),
             QStringLiteral("amxljn"), 100, 200, QStringLiteral("入库单"));
        // Grouping by note gives one header per note. B1's two lines give zsl 4+5=9 and zje
        // 20+40=60.
        exec(QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,drq,zsl,zje,djlx) select djh,khmc,khzjh,drq,sum(sl),"
                            "sum(je),djlx from x_djmxb group by djh,khmc,khzjh,drq,djlx"));
    }

    void cleanup() { env.reset(); }

    // Lines and notes found by the same criteria; the summary has no drug condition.
    void criteria_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("lineTotals");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("noteTotals");
        // A positive day stands for no bound, because criteria turns from>0 and to>0 into a null
        // QDate.
        const int none = 1;
        // The four outbound lines give 1+2+4+5=12 and 8+3.5+20+40=71.5. The inbound C1 is left
        // out.
        QTest::newRow("nothing: every outbound note") << "" << "" << "" << none << none
            << QStringList{"A1", "A2", "B1", "B1"} << "12|71.5" << QStringList{"A1", "A2", "B1"} << "12|71.5";
        QTest::newRow("customer by the start of its code") << "trt" << "" << "" << none << none
            << QStringList{"B1", "B1"} << "9|60" << QStringList{"B1"} << "9|60";
        QTest::newRow("customer by the start of its name") << "新华" << "" << "" << none << none
            << QStringList{"A1", "A2"} << "3|11.5" << QStringList{"A1", "A2"} << "3|11.5";
        // Names and codes match from their start only.
        QTest::newRow("the middle of a name is no match") << "大药房" << "" << "" << none << none
            << QStringList{} << "0|0" << QStringList{} << "0|0";
        // _仁 matches a customer whose second character is 仁, and %1 matches any number ending in
        // 1.
        QTest::newRow("typed wildcards") << "_仁" << "%1" << "" << none << none
            << QStringList{"B1", "B1"} << "9|60" << QStringList{"B1"} << "9|60";
        QTest::newRow("number") << "" << "A" << "" << none << none
            << QStringList{"A1", "A2"} << "3|11.5" << QStringList{"A1", "A2"} << "3|11.5";
        // The 板蓝根颗粒 lines of A1 and B1 give 1+5=6 and 8+40=48, while the headers, which have no
        // drug, keep all three notes.
        QTest::newRow("drug by code; the summary ignores it") << "" << "" << "blg" << none << none
            << QStringList{"A1", "B1"} << "6|48" << QStringList{"A1", "A2", "B1"} << "12|71.5";
        // Day -30 takes A2 and day -2 takes B1, while A1 at -40 falls outside. That gives 2+4+5=11
        // and 3.5+20+40=63.5.
        QTest::newRow("both bounds included") << "" << "" << "" << -30 << -2
            << QStringList{"A2", "B1", "B1"} << "11|63.5" << QStringList{"A2", "B1"} << "11|63.5";
        // A note sought by number is found outside the dates on the detail query; the summary keeps them.
        QTest::newRow("number outside the dates") << "" << "A1" << "" << -3 << 0
            << QStringList{"A1"} << "1|8" << QStringList{} << "0|0";
        // The detail query finds both A notes despite A1's day -40. The summary keeps only A2 at
        // -30, which gives 2|3.5.
        QTest::newRow("number prefix outside the dates") << "" << "A" << "" << -35 << 0
            << QStringList{"A1", "A2"} << "3|11.5" << QStringList{"A2"} << "2|3.5";
        // C1 lies in the range and its customer matches, but it is an inbound note.
        QTest::newRow("inbound notes never") << "华北" << "" << "" << -1 << 0
            << QStringList{} << "0|0" << QStringList{} << "0|0";
    }

    void criteria()
    {
        QFETCH(QString, customer);
        QFETCH(QString, number);
        QFETCH(QString, product);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, lines);
        QFETCH(QString, lineTotals);
        QFETCH(QStringList, notes);
        QFETCH(QString, noteTotals);
        NoteCriteria criteria{customer, number, product, from > 0 ? QDate() : Day(from), to > 0 ? QDate() : Day(to)};
        TDemoDM &dm = *env->dm;
        // Open fills qdjcx and prepares qsum with the same criteria, which Totals then reads.
        QCOMPARE(Column(SavedLinesQuery::Open(dm.qdjcx, dm.qsum, criteria), QStringLiteral("djh")), lines);
        QCOMPARE(Totals(dm.qsum), lineTotals);
        QCOMPARE(Column(NoteSummaryQuery::Open(dm.qdjhz, dm.qsum, criteria), QStringLiteral("djh")), notes);
        QCOMPARE(Totals(dm.qsum), noteTotals);
    }

    // A line keeps the first codes it was stored with; the second codes of the customer and product of its names
    // find it too.
    void secondCodesFindLinesAndNotes()
    {
        // The line is stored with zcdyf only. The customer row added later has zcdyf as pyzjh and
        // ccdyf as cyzjh, and both codes find the note.
        line(QStringLiteral("D1"), QStringLiteral("长春大药房"), QStringLiteral("zcdyf"), -1, QStringLiteral("白术饮片"),
             QStringLiteral("bsyp"), 1, 6, QStringLiteral("出库单"));
        // The header is copied from the single line of D1.
        exec(QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,drq,zsl,zje,djlx) select djh,khmc,khzjh,drq,sl,je,djlx "
                            "from x_djmxb where djh='D1'"));
        exec(QStringLiteral("insert into x_khmcb(khmc,pyzjh,cyzjh) values('长春大药房','zcdyf','ccdyf')"));
        exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,pyzjh,cyzjh) values('白术饮片','10g','bsyp','bzyp')"));
        TDemoDM &dm = *env->dm;
        for (const QString &customer : {QStringLiteral("zcd"), QStringLiteral("ccd")}) {
            const NoteCriteria criteria{customer, {}, {}, {}, {}};
            QCOMPARE(Column(SavedLinesQuery::Open(dm.qdjcx, dm.qsum, criteria), QStringLiteral("djh")),
                     QStringList{QStringLiteral("D1")});
            QCOMPARE(Column(NoteSummaryQuery::Open(dm.qdjhz, dm.qsum, criteria), QStringLiteral("djh")),
                     QStringList{QStringLiteral("D1")});
        }
        for (const QString &product : {QStringLiteral("bsy"), QStringLiteral("bzy")}) {
            const NoteCriteria criteria{{}, {}, product, {}, {}};
            QCOMPARE(Column(SavedLinesQuery::Open(dm.qdjcx, dm.qsum, criteria), QStringLiteral("djh")),
                     QStringList{QStringLiteral("D1")});
        }
    }

    // The note number must match in full, so "B" finds nothing even though B1 exists.
    void linesOfOneNote()
    {
        TDemoDM &dm = *env->dm;
        QCOMPARE(Column(SavedLinesQuery::OpenNote(dm.qdjcx, QStringLiteral("B1")), QStringLiteral("spmc")),
                 (QStringList{QStringLiteral("阿莫西林胶囊"), QStringLiteral("板蓝根颗粒")}));
        QVERIFY(SavedLinesQuery::OpenNote(dm.qdjcx, QStringLiteral("B")).isEmpty());
    }

    // By customer the outbound notes only, by drug every note; both bounds included.
    void analysis_data()
    {
        QTest::addColumn<bool>("byCustomer");
        QTest::addColumn<int>("from");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("totals");
        // From day -30, A1 at -40 drops out. By drug, the inbound C1 counts too, so 阿莫西林胶囊 gives
        // 4+100=104 and 20+200=220.
        QTest::newRow("customers") << true << -30
            << QStringList{"同仁堂药店|9|60", "新华大药房|2|3.5"} << "11|63.5";
        QTest::newRow("drugs") << false << -30
            << QStringList{"板蓝根颗粒|5|40", "阿莫西林胶囊|104|220", "维生素C片|2|3.5"} << "111|263.5";
        // Today has no lines, so both the rows and the totals are empty.
        QTest::newRow("nothing in the range") << true << 0 << QStringList{} << "0|0";
    }

    void analysis()
    {
        QFETCH(bool, byCustomer);
        QFETCH(int, from);
        QFETCH(QStringList, rows);
        QFETCH(QString, totals);
        TDemoDM &dm = *env->dm;
        Query &result = SalesAnalysisQuery::Open(dm.qfx, dm.qsum,
                                                 byCustomer ? SalesAnalysisQuery::By::Customer : SalesAnalysisQuery::By::Drug,
                                                 Day(from), Day(0));
        QStringList found;
        for (result.first(); !result.eof(); result.next())
            found << result.text(byCustomer ? QStringLiteral("khmc") : QStringLiteral("spmc")) + QLatin1Char('|')
                    + result.text(QStringLiteral("expr1001")) + QLatin1Char('|') + result.text(QStringLiteral("expr1002"));
        // Both lists are sorted, so the order of the groups is not part of the test.
        found.sort();
        rows.sort();
        QCOMPARE(found, rows);
        QCOMPARE(Totals(dm.qsum), totals);
    }

    // Sales net of returns: an inbound note of a customer codes went out to (on a saved note or on one the clearing
    // kept the codes of) counts against the sales, a supplier's inbound note not at all; off, the figures stay.
    void analysisNetOfReturns_data()
    {
        QTest::addColumn<bool>("net");
        QTest::addColumn<bool>("byCustomer");
        QTest::addColumn<bool>("keptCodes"); // 同仁堂药店 was shipped codes on a cleared note
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("totals");
        // R1 is an inbound note of A2's customer, who was shipped a code on A2, so it counts
        // against that customer: 2-1=1 and 3.5-1.75=1.75. R2 counts only when the cleared codes
        // name its customer.
        QTest::newRow("by customer, a return taken off") << true << true << false << -30 << 0
            << QStringList{"同仁堂药店|9|60", "新华大药房|1|1.75"} << "10|61.75";
        // C1 is a supplier's inbound note and is dropped, so 阿莫西林胶囊 keeps only B1's 4|20.
        QTest::newRow("by drug, the supplier's inbound left out") << true << false << false << -30 << 0
            << QStringList{"板蓝根颗粒|5|40", "阿莫西林胶囊|4|20", "维生素C片|1|1.75"} << "10|61.75";
        // With the kept code, R2 takes 1 and 5 off B1's customer, giving 9-1=8 and 60-5=55.
        QTest::newRow("codes shipped on a cleared note make a return") << true << true << true << -30 << 0
            << QStringList{"同仁堂药店|8|55", "新华大药房|1|1.75"} << "9|56.75";
        // Only R1 falls on day -3, so its return shows up as a negative row.
        QTest::newRow("a return alone in the range") << true << true << false << -3 << -3
            << QStringList{"新华大药房|-1|-1.75"} << "-1|-1.75";
        QTest::newRow("off by customer: outbound only") << false << true << true << -30 << 0
            << QStringList{"同仁堂药店|9|60", "新华大药房|2|3.5"} << "11|63.5";
        // With netting off, every note counts as it is: 阿莫西林胶囊 gives 4+100+1=105 and 20+200+5=225,
        // and 维生素C片 gives 2+1=3 and 3.5+1.75=5.25.
        QTest::newRow("off by drug: every note") << false << false << true << -30 << 0
            << QStringList{"板蓝根颗粒|5|40", "阿莫西林胶囊|105|225", "维生素C片|3|5.25"} << "113|270.25";
    }

    void analysisNetOfReturns()
    {
        QFETCH(bool, net);
        QFETCH(bool, byCustomer);
        QFETCH(bool, keptCodes);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, rows);
        QFETCH(QString, totals);
        const QString in = QStringLiteral("入库单");
        line(QStringLiteral("R1"), QStringLiteral("新华大药房"), QStringLiteral("xhdyf"), -3, QStringLiteral("维生素C片"),
             QStringLiteral("wsscp"), 1, 1.75, in);
        line(QStringLiteral("R2"), QStringLiteral("同仁堂药店"), QStringLiteral("trtyd"), -1, QStringLiteral("阿莫西林胶囊"),
             QStringLiteral("amxljn"), 1, 5, in);
        exec(QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,drq,zsl,zje,djlx) select djh,khmc,khzjh,drq,sl,je,djlx "
                            "from x_djmxb where djh in ('R1','R2')"));
        // A code went out on A2 to 新华大药房.
        exec(QStringLiteral("insert into x_zsmb(djh,iid,drq,djlx,zsm) values('A2',1,'%1','出库单','81000000000000000001')")
                 .arg(DateToStr(Day(-30))));
        // The kept code sits on note Z1, dated 2020 and absent from x_djmxb, and it still makes R2
        // a return.
        if (keptCodes)
            exec(QStringLiteral("insert into x_zsmqcb(xh,djh,drq,djlx,khmc,spmc,zsm) values(1,'Z1','2020-01-02','出库单',"
                                "'同仁堂药店','阿莫西林胶囊','81000000000000000002')"));
        TDemoDM &dm = *env->dm;
        const auto by = byCustomer ? SalesAnalysisQuery::By::Customer : SalesAnalysisQuery::By::Drug;
        Query &result = SalesAnalysisQuery::Open(dm.qfx, dm.qsum, by, Day(from), Day(to), net);
        QStringList found;
        for (result.first(); !result.eof(); result.next())
            found << result.text(SalesAnalysisQuery::Column(by)) + QLatin1Char('|') + result.text(QStringLiteral("expr1001"))
                    + QLatin1Char('|') + result.text(QStringLiteral("expr1002"));
        found.sort();
        rows.sort();
        QCOMPARE(found, rows);
        QCOMPARE(Totals(dm.qsum), totals);
        // The chart of the largest counts the same lines.
        const QList<SalesRanking::Entry> top = SalesRanking::Top(dm.qcx, byCustomer, Day(from), Day(to), 10, net);
        QCOMPARE(top.size(), rows.size());
        for (const SalesRanking::Entry &entry : top) {
            QVERIFY2(found.filter(QRegularExpression(QStringLiteral("^%1\\|.*\\|%2$")
                                                         .arg(entry.name, FloatToStr(entry.amount))))
                             .size() == 1,
                     qPrintable(entry.name));
        }
    }

    // A hundred lines of 0.1 add up to 10 in every total, where adding the reals one by one gives 9.99999999999998.
    void totalsOfManyLinesAddUpAsKeyed()
    {
        // The seeded notes are removed, so the hundred lines D0 to D99 are the only data. Each has
        // its own number, so each is its own note.
        exec(QStringLiteral("delete from x_djmxb"));
        exec(QStringLiteral("delete from x_djhzb"));
        for (int i = 0; i < 100; ++i)
            line(QStringLiteral("D%1").arg(i), QStringLiteral("新华大药房"), QStringLiteral("xhdyf"), -1,
                 QStringLiteral("板蓝根颗粒"), QStringLiteral("blgkl"), 0.1, 0.1, QStringLiteral("出库单"));
        exec(QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,drq,zsl,zje,djlx) select djh,khmc,khzjh,drq,sl,je,djlx "
                            "from x_djmxb"));
        TDemoDM &dm = *env->dm;
        const NoteCriteria all{QString(), QString(), QString(), QDate(), QDate()};
        SavedLinesQuery::Open(dm.qdjcx, dm.qsum, all);
        QCOMPARE(Totals(dm.qsum), QStringLiteral("10|10"));
        NoteSummaryQuery::Open(dm.qdjhz, dm.qsum, all);
        QCOMPARE(Totals(dm.qsum), QStringLiteral("10|10"));
        // All the lines share one customer and one drug, so each grouping has a single row whose
        // amount is the full 10.
        for (const auto by : {SalesAnalysisQuery::By::Customer, SalesAnalysisQuery::By::Drug}) {
            Query &result = SalesAnalysisQuery::Open(dm.qfx, dm.qsum, by, Day(-1), Day(0));
            QCOMPARE(result.text(QStringLiteral("expr1002")), QStringLiteral("10"));
            QCOMPARE(Totals(dm.qsum), QStringLiteral("10|10"));
        }
    }

    // Numbers compare exactly; passwords with letter case; a password kept in clear is hashed once it matched.
    void login_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        // 005 with 123 is the operator that comes with the database.
        QTest::newRow("the delivered operator") << "005" << "123" << "系统管理员";
        QTest::newRow("wrong password") << "005" << "124" << "";
        QTest::newRow("empty password") << "005" << "" << "";
        // The trailing space makes the number different from 005.
        QTest::newRow("number with a space") << "005 " << "123" << "";
        QTest::newRow("unknown number") << "999" << "123" << "";
        QTest::newRow("kept in clear, other case") << "007" << "abc" << "";
        QTest::newRow("kept in clear") << "007" << "Abc" << "王五";
        // An empty typed password logs in 008, whose stored password is empty, but not 005.
        QTest::newRow("kept empty") << "008" << "" << "赵六";
    }

    void login()
    {
        QFETCH(QString, number);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        // These two operators are stored with clear passwords, so their first successful login has
        // to hash them.
        exec(QStringLiteral("insert into zgxxb(zgxm,py,bz,mm) values('王五','007','','Abc'),('赵六','008','','')"));
        Operators operators(*env->dm);
        // The two delivered numbers come first, then the inserted ones in the order they were
        // added.
        QCOMPARE(operators.Numbers(), (QStringList{"005", "001", "007", "008"}));
        const std::optional<QString> loggedIn = operators.LogIn(number, typed);
        QCOMPARE(loggedIn.value_or(QString()), name);
        // This is called after LogIn, so for the clear-password rows it checks the typed text
        // against the hash that LogIn has just stored.
        QCOMPARE(operators.PasswordMatches(number, typed), !name.isEmpty());
        // An unknown number has no row, and value(0) then gives an empty string. That string is
        // only checked when a name was expected.
        const QString stored = env->column(QStringLiteral("select mm from zgxxb where py='%1'").arg(number)).value(0);
        if (!name.isEmpty())
            QVERIFY(IsPasswordHash(stored) && VerifyPassword(stored, typed));
    }

    // Only 001's password changes, and afterwards every stored password in zgxxb must be a hash.
    void passwordChange()
    {
        Operators operators(*env->dm);
        operators.SetPassword(QStringLiteral("001"), QStringLiteral("Neu"));
        QVERIFY(!operators.PasswordMatches(QStringLiteral("001"), QStringLiteral("123")));
        QVERIFY(operators.PasswordMatches(QStringLiteral("001"), QStringLiteral("Neu")));
        QVERIFY(operators.PasswordMatches(QStringLiteral("005"), QStringLiteral("123"))); // the others keep theirs
        for (const QString &mm : env->column(QStringLiteral("select mm from zgxxb")))
            QVERIFY(IsPasswordHash(mm));
    }
};

QTEST_MAIN(TestNoteQueries)
#include "tst_notequeries.moc"
