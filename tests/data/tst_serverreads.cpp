#include "../support/dataenv.h"

#include "common/error.h"
#include "data/backgroundread.h"
#include "data/serverstatement.h"

#include <QtTest>

namespace {

Query &Prepare(Query &q, const QString &sql)
{
    q.close();
    q.clear();
    q.add(sql);
    return q;
}

// Waits as the program does, finishing the read, and tells which read is running.
class Waiting
{
public:
    Waiting()
    {
        BackgroundRead::setWaiter([this](BackgroundRead &read) {
            running = &read;
            read.finish();
            running = nullptr;
        });
    }
    ~Waiting() { BackgroundRead::setWaiter({}); }
    Waiting(const Waiting &) = delete;
    Waiting &operator=(const Waiting &) = delete;

    BackgroundRead *running = nullptr;
};

} // namespace

// Reads on a server outside a transaction go out at once and are waited for on the connection's socket, the
// window handling its events meanwhile, with the progress and cancel a read of the database file has.
class TestServerReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DataEnv::ServerOnly(); }

    // What a read gives is what the statement's one round trip gives: fields, order, values and their kinds,
    // also when the rows are copied in several slices.
    void readsGiveTheRowsOfOneRoundTrip_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a whole table") << "select * from zgxxb order by iid";
        QTest::newRow("every kind of column")
            << "select 1 as i, 5000000000::int8 as big, 2.5::float8 as r, 1.25::numeric as m, '盒'::text as t, "
               "null::text as n, true as b, date '2024-02-29' as d";
        QTest::newRow("no rows") << "select * from x_djmxb where 1=0";
        QTest::newRow("many rows, distinct and repeated")
            << "select x, '阿莫西林' || x as t, x % 7 as k, (x * 0.01)::numeric as m, "
               "case when x % 3 = 0 then null else '片' end as dw from generate_series(1, 60000) x order by x desc";
    }

    void readsGiveTheRowsOfOneRoundTrip()
    {
        QFETCH(QString, sql);
        DataEnv env;
        env.open();
        Waiting waiting;
        Query &q = Prepare(DemoDM->qcx, sql);
        q.open();
        const ResultStore expected = ServerStatement::Read(DemoDM->democnn.database(), sql, {});
        QCOMPARE(q.fieldNames(), expected.fields());
        QCOMPARE(q.recordCount(), expected.rowCount());
        for (q.first(); !q.eof(); q.next()) {
            for (int c = 0; c < expected.columnCount(); ++c) {
                const QVariant value = q.value(expected.fields()[c]), want = expected.value(q.row(), c);
                if (value != want || value.typeId() != want.typeId())
                    QFAIL(qPrintable(QStringLiteral("row %1, %2: %3 instead of %4")
                                         .arg(q.row())
                                         .arg(expected.fields()[c], value.toString(), want.toString())));
            }
        }
    }

    // While the server works on a read and while its rows are copied, the window's timers fire; the read ends
    // with every row. A timer that fires mid-copy sees part of the rows read.
    void theWindowAnswersDuringARead_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("midCopy");
        QTest::newRow("the server works long") << "select x from generate_series(1, 3) x, pg_sleep(0.3) s" << 3 << false;
        QTest::newRow("many rows copied") << "select x, 'x' || x as t from generate_series(1, 1000000) x" << 1000000
                                          << true;
    }

    void theWindowAnswersDuringARead()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        QFETCH(bool, midCopy);
        DataEnv env;
        env.open();
        Waiting waiting;
        int ticks = 0;
        bool sawPartOfTheRows = false;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] {
            if (!waiting.running)
                return;
            ++ticks;
            const qint64 read = waiting.running->rowsRead();
            sawPartOfTheRows = sawPartOfTheRows || (read > 0 && read < rows);
        });
        tick.start(1);
        Query &q = Prepare(DemoDM->qcx, sql);
        q.open();
        tick.stop();
        QCOMPARE(q.recordCount(), rows);
        q.last();
        QCOMPARE(q.integer(QStringLiteral("x")), rows);
        QVERIFY(ticks > 0);
        if (midCopy)
            QVERIFY(sawPartOfTheRows);
    }

    // A cancel stops the statement on the server; the query keeps the rows it showed before, and the connection
    // takes the next statement. Cancelled at once by a waiter that only cancels, or by the operator mid-read.
    void aCancelledReadLeavesTheConnectionReady_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("by a waiter that only cancels") << true;
        QTest::newRow("while the window waits") << false;
    }

    void aCancelledReadLeavesTheConnectionReady()
    {
        QFETCH(bool, atOnce);
        DataEnv env;
        env.open();
        Query &q = Prepare(DemoDM->qcx, QStringLiteral("select * from zgxxb order by iid"));
        q.open();
        const int operators = q.recordCount();
        QVERIFY(operators > 0);
        QTimer canceller;
        std::unique_ptr<Waiting> waiting;
        if (atOnce) {
            BackgroundRead::setWaiter([](BackgroundRead &read) { read.cancel(); });
        } else {
            waiting = std::make_unique<Waiting>();
            connect(&canceller, &QTimer::timeout, this, [&] {
                if (waiting->running && waiting->running->isCancelled() == false)
                    waiting->running->cancel();
            });
            canceller.start(100);
        }
        Prepare(q, QStringLiteral("select 1 as n from pg_sleep(60)"));
        QVERIFY_THROWS_EXCEPTION(ActionCancelled, q.open());
        canceller.stop();
        BackgroundRead::setWaiter({});
        QCOMPARE(q.recordCount(), operators);

        Prepare(q, QStringLiteral("select 7 as n"));
        q.open();
        QCOMPARE(q.integer(QStringLiteral("n")), 7);
    }

    // While a read holds the connection, a statement that something on the window's thread starts is refused in
    // the operator's words; the read goes on unharmed and the statement runs afterwards.
    void noStatementBreaksIntoARead()
    {
        DataEnv env;
        env.open();
        Waiting waiting;
        QString refusal;
        QTimer intruder;
        intruder.setSingleShot(true);
        connect(&intruder, &QTimer::timeout, this, [&] {
            try {
                Prepare(DemoDM->qsum, QStringLiteral("select 2 as n")).open();
            } catch (const PelloraError &e) {
                refusal = e.message();
            }
        });
        intruder.start(100);
        Query &q = Prepare(DemoDM->qcx, QStringLiteral("select x from generate_series(1, 3) x, pg_sleep(0.5) s"));
        q.open();
        QCOMPARE(refusal, QStringLiteral("正在查询，请等查询结束后再操作。"));
        QCOMPARE(q.recordCount(), 3);
        DemoDM->qsum.open();
        QCOMPARE(DemoDM->qsum.integer(QStringLiteral("n")), 2);
    }

    // A read the server refuses fails with the words the one-round-trip read gives and leaves the connection ready.
    void aRefusedReadLeavesTheConnectionReady()
    {
        DataEnv env;
        env.open();
        Waiting waiting;
        const QString sql = QStringLiteral("select 1 / (x - 2) as n from generate_series(1, 3) x");
        QString expected;
        try {
            ServerStatement::Read(DemoDM->democnn.database(), sql, {});
        } catch (const PelloraError &e) {
            expected = e.message();
        }
        QVERIFY(expected.contains(QStringLiteral("division by zero")));
        Query &q = Prepare(DemoDM->qcx, sql);
        try {
            q.open();
            QFAIL("the division by zero was not refused");
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), expected);
        }
        Prepare(q, QStringLiteral("select 7 as n"));
        q.open();
        QCOMPARE(q.integer(QStringLiteral("n")), 7);
    }

    // The session ended while the window waits for a read: the program connects again and reads once more.
    void aConnectionLostMidReadIsReadAgain()
    {
        DataEnv env;
        env.open();
        Waiting waiting;
        const QString session = env.column(QStringLiteral("select pg_backend_pid()")).value(0);
        QTimer ender;
        ender.setSingleShot(true);
        connect(&ender, &QTimer::timeout, this,
                [&] { TestServerDatabase::admin(QStringLiteral("select pg_terminate_backend(%1)").arg(session)); });
        ender.start(100);
        Query &q = Prepare(DemoDM->qcx, QStringLiteral("select x from generate_series(1, 3) x, pg_sleep(0.5) s"));
        q.open();
        QCOMPARE(q.recordCount(), 3);
        QVERIFY(env.column(QStringLiteral("select pg_backend_pid()")).value(0) != session);
    }
};

QTEST_GUILESS_MAIN(TestServerReads)
#include "tst_serverreads.moc"
