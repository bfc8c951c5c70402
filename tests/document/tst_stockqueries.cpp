/*
 * Checks the read-only queries behind the stock page and the sales chart: StockLedger's search and
 * totals, ExpiryWatch's state of a date and its list of expiring batches, and SalesRanking's top
 * lists. Each test opens its data environment in init and closes it in cleanup. It writes its own
 * rows with plain SQL through exec and runs the query under test on one of DemoDM's shared query
 * objects. Rows then flattens the result into "a|b|c" strings, so a whole result compares as one
 * list, order included. Dates are built relative to today with Day, so the expected states stay
 * the same whenever the suite runs.
 */
#include "../support/dataenv.h"

#include "common/convert.h"
#include "document/expirywatch.h"
#include "document/salesranking.h"
#include "document/stockledger.h"

#include <QtTest>

namespace {
// Formats today shifted by fromToday days with DateToStr, the same text the tests insert and
// expect, so Day(-1) is yesterday on any day the suite runs.
QString Day(int fromToday)
{
    return DateToStr(QDate::currentDate().addDays(fromToday));
}

// Every row of an open query, the given fields joined by "|".
QStringList Rows(Query &q, const QStringList &fields)
{
    QStringList rows;
    // Starts from first(), so a query already read part-way is read in full. An empty result gives
    // an empty list, which the data compares against QStringList{}.
    for (q.first(); !q.eof(); q.next()) {
        QStringList values;
        for (const QString &field : fields)
            values << q.text(field);
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}
} // namespace

// The read-only queries of the stock page and the sales chart, on the database alone.
class TestStockQueries : public QObject, public DataEnvFixture
{
    Q_OBJECT

    void exec(const QString &sql)
    {
        // A failed QVERIFY2 here returns only from this helper: the failure is recorded with the
        // SQL as its message, and the calling test goes on.
        QVERIFY2(env->exec(sql), qPrintable(sql));
    }

private slots:
    // Runs before each test function and before each data row, so rows inserted for one case never
    // reach the next.
    void init() { openEnv(); }

    void cleanup() { closeEnv(); }

    void stockIsFoundAsTheLookupsFindProducts_data()
    {
        // The expected rows are ordered by spmc, then by xhgg as text, not in insert order. The
        // totals are the sums of sl and je over the rows found.
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");
        const QString banlangen = QStringLiteral("板蓝根颗粒|10g*20袋|5|40");
        const QString vitaminC = QStringLiteral("维生素C片|100片|0|0");
        const QString amoxSmall = QStringLiteral("阿莫西林胶囊|0.25g*24粒|10|25");
        const QString amoxLarge = QStringLiteral("阿莫西林胶囊|0.5g*12粒|-4|-20");
        // With no search, every row counts: sl 5+0+10-4 = 11 and je 40+0+25-20 = 45.
        QTest::newRow("empty: every row") << "" << QStringList{banlangen, vitaminC, amoxSmall, amoxLarge}
                                          << QStringList{"11", "45"};
        // amx starts only the pyzjh of the 0.25g product, yet both ledger rows of that spmc are
        // expected, although the 0.5g row has no x_spmcb row. The totals are 10-4 = 6 and 25-20 =
        // 5, so the 0.25g row counts once although two product rows carry it.
        QTest::newRow("mnemonic code") << "amx" << QStringList{amoxSmall, amoxLarge} << QStringList{"6", "5"};
        // The same search in capitals gives the same rows and totals.
        QTest::newRow("mnemonic code, capitals") << "AMX" << QStringList{amoxSmall, amoxLarge} << QStringList{"6", "5"};
        QTest::newRow("start of the name") << QStringLiteral("板蓝") << QStringList{banlangen} << QStringList{"5", "40"};
        // A prefix of xhgg picks one of the two rows that share a name.
        QTest::newRow("start of the specification") << "0.5g" << QStringList{amoxLarge} << QStringList{"-4", "-20"};
        // Only prefixes match. An empty result still has totals, 0 and 0, rather than no row.
        QTest::newRow("middle of the name finds nothing") << QStringLiteral("蓝根") << QStringList{}
                                                          << QStringList{"0", "0"};
        // wss starts only the pyzjh of the third product, whose sl and je are both 0.
        QTest::newRow("code of another product only") << "wss" << QStringList{vitaminC} << QStringList{"0", "0"};
    }

    void stockIsFoundAsTheLookupsFindProducts()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        // The insert order differs from the expected order, so the comparison also checks how the
        // query sorts.
        exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values"
                            "('阿莫西林胶囊','0.5g*12粒','盒','胶囊剂',-4,-20),"
                            "('板蓝根颗粒','10g*20袋','袋','颗粒剂',5,40),"
                            "('阿莫西林胶囊','0.25g*24粒','盒','胶囊剂',10,25),"
                            "('维生素C片','100片','瓶','片剂',0,0)"));
        // Two manufacturers of one product give two product rows; the ledger row must show once.
        exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,pyzjh,sccj) values"
                            "('阿莫西林胶囊','0.25g*24粒','盒','amxljn','华北制药'),"
                            "('阿莫西林胶囊','0.25g*24粒','盒','amxljn','石药集团'),"
                            "('板蓝根颗粒','10g*20袋','袋','blgkl',''),"
                            "('维生素C片','100片','瓶','wsscp','')"));
        // qkc is a query object shared through DemoDM; Open runs the search on it directly.
        Query &q = DemoDM->qkc;
        StockLedger::Open(q, search);
        QCOMPARE(Rows(q, {"spmc", "xhgg", "sl", "je"}), rows);
        Query &sums = DemoDM->qsum;
        // PrepareTotals only prepares the query; the test opens it itself before reading expr1001
        // and expr1002.
        StockLedger::PrepareTotals(sums, search);
        sums.open();
        QCOMPARE((QStringList{FloatToStr(sums.number("expr1001")), FloatToStr(sums.number("expr1002"))}), totals);
    }

    // The ledger row of a product is found by either code of the product.
    void stockIsFoundByTheSecondCode()
    {
        exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('白术饮片','10g','袋','饮片',3,18)"));
        exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,pyzjh,cyzjh,sccj) values('白术饮片','10g','袋','bsyp','bzyp','')"));
        Query &q = DemoDM->qkc;
        // Each search is a prefix of one code only, bsyp for bs and bzyp for bz, so finding the
        // row both times shows that both pyzjh and cyzjh are searched.
        for (const QString &search : {QStringLiteral("bs"), QStringLiteral("bz")}) {
            StockLedger::Open(q, search);
            QCOMPARE(Rows(q, {"spmc", "xhgg", "sl", "je"}), QStringList{QStringLiteral("白术饮片|10g|3|18")});
        }
    }

    void expiryStateAtTheWindowsEdges_data()
    {
        // days is the window length counted from today; left is the signed number of days from
        // today to the expiry.
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("left");
        const int expired = int(ExpiryWatch::State::Expired), nearing = int(ExpiryWatch::State::Near),
                  clear = int(ExpiryWatch::State::Clear);
        const QDate yearAgo = QDate::currentDate().addYears(-1);
        QTest::newRow("yesterday") << 180 << Day(-1) << expired << -1;
        // An expiry of today is not yet expired: 0 days left, and inside the window.
        QTest::newRow("today: still good today") << 180 << Day(0) << nearing << 0;
        // Day 180 is the last day inside a 180-day window; day 181 falls outside it.
        QTest::newRow("last day in the window") << 180 << Day(180) << nearing << 180;
        QTest::newRow("first day after") << 180 << Day(181) << clear << 181;
        // With a 0-day window, only today is near.
        QTest::newRow("window of 0 days, today") << 0 << Day(0) << nearing << 0;
        QTest::newRow("window of 0 days, tomorrow") << 0 << Day(1) << clear << 1;
        // A date typed as yyyy-M-d is still read. Its left is the negative day count back to the
        // same date a year ago.
        QTest::newRow("typed with one-digit month") << 180 << yearAgo.toString("yyyy-M-d") << expired
                                                    << int(QDate::currentDate().daysTo(yearAgo));
        // An empty date, or an impossible one such as 30 February, is clear with 0 days left
        // rather than expired.
        QTest::newRow("empty") << 180 << "" << clear << 0;
        QTest::newRow("no date") << 180 << "2027-02-30" << clear << 0;
    }

    void expiryStateAtTheWindowsEdges()
    {
        QFETCH(int, days);
        QFETCH(QString, expiry);
        QFETCH(int, state);
        QFETCH(int, left);
        // The watch is built for today, which lines up with the Day offsets in the data.
        const ExpiryWatch watch(QDate::currentDate(), days);
        QCOMPARE(int(watch.StateOf(expiry)), state);
        QCOMPARE(watch.DaysLeft(expiry), left);
    }

    void expiringBatchesSoonestFirst()
    {
        // The six dates are 181, 180, 0, -400 and -1 days from today, plus an empty one. Each ph
        // is P plus the last five characters of its date, or P0 for the empty date, so every
        // expected ph can be rebuilt from its date.
        for (const QString &yxrq : {Day(181), Day(180), Day(0), Day(-400), Day(-1), QString()})
            exec(QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values('维生素C片','100片','','P%1','','%2')")
                     .arg(yxrq.isEmpty() ? QStringLiteral("0") : yxrq.right(5), yxrq));
        // A null yxrq, here with the text NULL as ph, must not produce a row.
        exec(QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values('维生素C片','100片','','NULL','',null)"));
        // Lines confirmed without a batch number leave records that are no batch.
        exec(QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values('维生素C片','100片','','','','%1')")
                 .arg(Day(0)));
        // This null ph is dated yesterday, and it stays out like the empty ph above even though
        // yesterday is expired.
        exec(QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values('维生素C片','100片','',null,'','%1')")
                 .arg(Day(-1)));
        // A code's own batch counts where its line has none; a code without one adds nothing.
        exec(QStringLiteral("insert into x_djmxb(djh,spmc,xhgg,sccj,ph,yxrq,pzwj,iid) values('1','维生素C片','100片','','','','',7)"));
        // Codes A and B share batch BL2405003, due in 10 days, and must make a single row. Code C
        // has a date but no ph and makes none. Their line's own empty ph and yxrq add nothing.
        exec(QStringLiteral("insert into x_zsmb(djh,iid,zsm,ph,yxrq) values('1',7,'A','BL2405003','%1'),('1',7,'B','BL2405003','%1'),"
                            "('1',7,'C','','%2')")
                 .arg(Day(10), Day(11)));
        Query &q = DemoDM->qxq;
        // With a 180-day window, five rows are expected, soonest first. Two are expired (400 days
        // and 1 day ago), followed by today, the code batch in 10 days and day 180. Day 181, the
        // empty date, the null date and the records without ph stay out.
        ExpiryWatch(QDate::currentDate(), 180).Open(q);
        QCOMPARE(Rows(q, {"zt", "yxrq", "ph"}),
                 (QStringList{QStringLiteral("已过期|%1|P").arg(Day(-400)) + Day(-400).right(5),
                              QStringLiteral("已过期|%1|P").arg(Day(-1)) + Day(-1).right(5),
                              QStringLiteral("近效期|%1|P").arg(Day(0)) + Day(0).right(5),
                              QStringLiteral("近效期|%1|BL2405003").arg(Day(10)),
                              QStringLiteral("近效期|%1|P").arg(Day(180)) + Day(180).right(5)}));
    }

    void rankingByAmount()
    {
        const auto line = [this](const QString &khmc, const QString &spmc, int daysAgo, double je, const QString &djlx) {
            // Each line gets an iid one above the current row count, so successive inserts get
            // iids 1, 2, 3 and so on.
            exec(QStringLiteral("insert into x_djmxb(djh,khmc,spmc,drq,sl,je,djlx,iid) values('1','%1','%2','%3',1,%4,'%5',"
                                "(select count(*)+1 from x_djmxb))")
                     .arg(khmc, spmc, Day(-daysAgo), QString::number(je), djlx));
        };
        line(QStringLiteral("新华大药房"), QStringLiteral("阿莫西林胶囊"), 5, 25, QStringLiteral("出库单"));
        line(QStringLiteral("新华大药房"), QStringLiteral("板蓝根颗粒"), 5, 40, QStringLiteral("出库单"));
        line(QStringLiteral("同仁堂药店"), QStringLiteral("阿莫西林胶囊"), 2, 70, QStringLiteral("出库单"));
        line(QStringLiteral("康复药店"), QStringLiteral("维生素C片"), 0, 24, QStringLiteral("出库单"));
        // Forty days back lies outside the 30-day range, so this 500 counts in neither ranking.
        line(QStringLiteral("康复药店"), QStringLiteral("维生素C片"), 40, 500, QStringLiteral("出库单"));
        line(QStringLiteral("华北制药厂"), QStringLiteral("阿莫西林胶囊"), 1, 200, QStringLiteral("入库单"));
        // The range runs from 30 days ago through today inclusive, so today's line of 24 counts.
        const QDate from = QDate::currentDate().addDays(-30), to = QDate::currentDate();
        using E = SalesRanking::Entry;
        // By customer: 70, then 25+40 = 65, then 24. The 200 of the 入库单 line does not bring its
        // customer into this list.
        QCOMPARE(SalesRanking::Top(DemoDM->qcx, true, from, to, 10),
                 (QList<E>{{QStringLiteral("同仁堂药店"), 70}, {QStringLiteral("新华大药房"), 65},
                           {QStringLiteral("康复药店"), 24}}));
        // By product, limited to 2 entries: 25+70+200 = 295 includes the 入库单 line, 40 follows, and
        // the 24 of the third product falls past the limit.
        QCOMPARE(SalesRanking::Top(DemoDM->qcx, false, from, to, 2),
                 (QList<E>{{QStringLiteral("阿莫西林胶囊"), 295}, {QStringLiteral("板蓝根颗粒"), 40}}));
        // Top leaves qcx closed once it has read it.
        QVERIFY(!DemoDM->qcx.isActive());
        // A range whose start lies after its end gives an empty list.
        QVERIFY(SalesRanking::Top(DemoDM->qcx, true, to, from, 10).isEmpty());
    }
};

QTEST_MAIN(TestStockQueries)
#include "tst_stockqueries.moc"
