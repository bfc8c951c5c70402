/*
 * Exercises Query, through which the program reads and writes, against a database opened by
 * DataEnv. Each test takes one of the shared queries on DemoDM, sets its SQL by close, clear and
 * add, and then opens it, executes it or reads it. Covered are binding, walking and locating rows,
 * how results are kept (whole rows of one table by row id, anything else as cells), and reading
 * many rows at once. Also covered are background reads with cancelling, transactions and their
 * undoing, the program's own error texts, text conversions, and a sum that keeps what each
 * addition rounds away.
 */
#include "../support/dataenv.h"

#include "common/convert.h"
#include "common/error.h"
#include "data/backgroundread.h"
#include "data/databasefile.h"
#include "data/statements.h"
#include "data/keyedrows.h"
#include "data/transaction.h"

#include <QtTest>

class TestQuery : public QObject
{
    Q_OBJECT

    static void run(Query &q, const QString &sql)
    {
        // add appends to the statement text, as the two add calls for one insert below show, so
        // clear must come first; open then runs the new statement.
        q.close();
        q.clear();
        q.add(sql);
        q.open();
    }

private slots:
    void nullsReadAsEmptyOrZero()
    {
        DataEnv env;
        env.open();
        Query &q = DemoDM->qsum;
        // A sum over no rows yields one row holding null, which number reads as 0 and text reads
        // as an empty string.
        run(q, QStringLiteral("select sum(sl) as expr1001 ,sum(je) as expr1002 from x_djmxlsb "));
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.number(QStringLiteral("expr1001")), 0.0);
        QCOMPARE(q.text(QStringLiteral("expr1002")), QString());
    }

    void bindingWalkingAndLocating()
    {
        DataEnv env;
        env.open();
        Query &in = DemoDM->qin;
        // A Latin and a Chinese name are inserted through named parameters bound before execute,
        // which returns the number of rows changed.
        for (const auto &[name, price] : {std::pair{QStringLiteral("Abc"), 2.5}, {QStringLiteral("阿莫西林"), 0.3}}) {
            in.close();
            in.clear();
            in.add(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj) "));
            in.add(QStringLiteral(" values(:spmc,:xhgg,:dw,:dj)"));
            in.bindText(QStringLiteral("spmc"), name);
            // An empty QString is bound as empty text, not null, as the count of null xhgg below
            // confirms.
            in.bindText(QStringLiteral("xhgg"), QString());
            in.bindText(QStringLiteral("dw"), QStringLiteral("盒"));
            in.bindNumber(QStringLiteral("dj"), price);
            QCOMPARE(in.execute(), 1);
        }
        Query &q = DemoDM->qcx;
        q.close();
        q.clear();
        q.add(QStringLiteral("select * from x_spmcb where spmc like :spmc order by iid "));
        q.bindText(QStringLiteral("spmc"), QStringLiteral("a%")); // Latin letters compare without case
        q.open();
        // Only Abc matches a%, and its real price 2.5 comes back as the text 2.5.
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.text(QStringLiteral("dj")), QStringLiteral("2.5"));
        QCOMPARE(q.text(QStringLiteral("xhgg")), QString()); // empty text stays empty text, not null
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_spmcb where xhgg is null")).value(0),
                 QStringLiteral("0"));

        run(q, QStringLiteral("select * from x_spmcb order by iid "));
        QStringList names;
        // first, eof and next walk the rows in the order the statement gives.
        for (q.first(); !q.eof(); q.next())
            names << q.text(QStringLiteral("spmc"));
        QCOMPARE(names, (QStringList{QStringLiteral("Abc"), QStringLiteral("阿莫西林")}));
        // locate moves the current row to the match and returns true; the second insert has iid 2
        // and stands at row 1.
        QVERIFY(q.locate(QStringLiteral("iid"), 2));
        QCOMPARE(q.text(QStringLiteral("spmc")), QStringLiteral("阿莫西林"));
        // A failed locate returns false and leaves the current row where it was.
        QVERIFY(!q.locate(QStringLiteral("iid"), 99));
        QCOMPARE(q.row(), 1);

        // A failing statement raises the engine's text.
        q.close();
        q.clear();
        q.add(QStringLiteral("select nosuch from x_spmcb"));
        QVERIFY_THROWS_EXCEPTION(PelloraError, q.open());
    }

    // Locate finds the first row whose value shows as the probe does, whatever the stored type.
    void locateByShownValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("probe");
        QTest::addColumn<int>("row");
        // An int probe, a qlonglong probe and the same number as text all match the same stored
        // integer.
        QTest::newRow("integer by integer") << "n" << QVariant(qlonglong(7)) << 1;
        QTest::newRow("integer by int") << "n" << QVariant(7) << 1;
        QTest::newRow("integer by its text") << "n" << QVariant(QStringLiteral("7")) << 1;
        QTest::newRow("real by real") << "r" << QVariant(2.5) << 2;
        QTest::newRow("real by its text") << "r" << QVariant(QStringLiteral("2.5")) << 2;
        // The stored 3.0 shows as 3, so the integer 3 finds row 0.
        QTest::newRow("whole real by integer") << "r" << QVariant(3) << 0;
        QTest::newRow("text, first of two") << "t" << QVariant(QStringLiteral("盒")) << 1;
        // The stored text 5 matches the integer probe 5 by its shown form.
        QTest::newRow("text holding a number") << "t" << QVariant(5) << 3;
        // A null cell shows as empty text, so an empty probe finds it.
        QTest::newRow("null by empty text") << "t" << QVariant(QString()) << 2;
        // Unlike the like operator, locate keeps case, so ABC does not find abc; -1 marks a probe
        // that finds nothing.
        QTest::newRow("case counts") << "t" << QVariant(QStringLiteral("ABC")) << -1;
        QTest::newRow("absent") << "n" << QVariant(99) << -1;
    }

    void locateByShownValue()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, probe);
        QFETCH(int, row);
        DataEnv env;
        env.open();
        Query &q = DemoDM->qcx;
        // The rows of n, r and t are (1, 3.0, abc), (7, 4.5, 盒), (7, 2.5, null), (8, 2.5, 5) and
        // (9, 1, 盒). The search runs from the top, so 7 finds row 1, not row 2, and 盒 finds row 1,
        // not row 4.
        run(q, QStringLiteral("select 1 as n, 3.0 as r, 'abc' as t union all select 7, 4.5, '盒' "
                              "union all select 7, 2.5, null union all select 8, 2.5, '5' union all select 9, 1, '盒'"));
        // Starting on the last row shows both that the search begins at the first row and that a
        // miss leaves the row alone.
        q.setRow(4);
        QCOMPARE(q.locate(field, probe), row >= 0);
        QCOMPARE(q.row(), row >= 0 ? row : 4);
    }

    void wholeRowsOfOneTable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        // tableOf gives the table's name when the statement selects * from one table, even with
        // conditions, parameters or ordering, and an empty string otherwise.
        QTest::newRow("plain") << "select * from x_djmxb where (khmc like :khmc) order by djh " << "x_djmxb";
        QTest::newRow("spaces and case") << "  SELECT  *  FROM zgxxb  " << "zgxxb";
        QTest::newRow("where 1=0") << "select * from zgxxb where 1=0 " << "zgxxb";
        QTest::newRow("columns") << "select djh from x_djmxb" << "";
        QTest::newRow("two tables") << "select * from x_djmxb, x_djhzb" << "";
        QTest::newRow("join") << "select * from x_djmxb join x_djhzb using(djh)" << "";
        QTest::newRow("grouped") << "select * from x_djmxb group by djh" << "";
        // A plain sub-select inside a condition still allows whole rows, while a grouped
        // sub-select, like grouping at the top, gives an empty name.
        QTest::newRow("sub-select in a condition") << "select * from x_djmxb where djh in (select djh from x_djhzb)"
                                                   << "x_djmxb";
        QTest::newRow("grouped sub-select") << "select * from x_djmxb where djh in (select djh from x_djhzb group by djh)"
                                            << "";
        QTest::newRow("two keys of order") << "select * from x_spmcb where spmc like :s order by case when spmc like :s "
                                              "then 0 else 2 end, iid " << "x_spmcb";
        QTest::newRow("compound") << "select * from x_ckmcb union select * from x_ckmcb" << "";
    }

    // Whole rows of one table are kept as row ids; anything else in the column store.
    void wholeRowsOfOneTable()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QCOMPARE(KeyedRows::tableOf(sql), table);
    }

    // Rows kept by row id read their cells page by page in the statement's order, and locate finds the earliest
    // row in that order.
    void rowsByRowIdKeepTheStatementsOrder()
    {
        DataEnv env;
        env.open();
        Query &in = DemoDM->qin;
        for (int i = 0; i < 300; ++i) {
            in.close();
            in.clear();
            in.add(QStringLiteral("insert into x_ckmcb(ckmc) values(:ckmc)"));
            // The names run from 库000 to 库299, zero-padded to three digits so that text order
            // matches number order.
            in.bindText(QStringLiteral("ckmc"), QStringLiteral("库%1").arg(i, 3, 10, QLatin1Char('0')));
            in.execute();
        }
        Query &q = DemoDM->qcx;
        // In descending name order, row k holds 库(299 − k).
        run(q, QStringLiteral("select * from x_ckmcb order by ckmc desc"));
        QCOMPARE(q.recordCount(), 300);
        int expected = 299;
        for (q.first(); !q.eof(); q.next(), --expected)
            QCOMPARE(q.text(QStringLiteral("ckmc")), QStringLiteral("库%1").arg(expected, 3, 10, QLatin1Char('0')));
        // expected ends at -1 only if all 300 rows arrived in order.
        QCOMPARE(expected, -1);
        QVERIFY(q.locate(QStringLiteral("ckmc"), QStringLiteral("库007")));
        // 库007 sits at row 299 − 7 = 292 and, being the eighth insert, has iid 8.
        QCOMPARE(q.row(), 292);
        QCOMPARE(q.integer(QStringLiteral("iid")), 8);
        // The last insert, iid 300, is row 0 in this order, and the miss on 301 leaves the query
        // there.
        QVERIFY(q.locate(QStringLiteral("iid"), 300));
        QCOMPARE(q.row(), 0);
        QVERIFY(!q.locate(QStringLiteral("iid"), 301));
        QCOMPARE(q.row(), 0);
    }

    void readingManyRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("column store") << "select n, a, b from r order by n desc";
        QTest::newRow("whole rows of one table") << "select * from r order by n desc";
    }

    // Work over many rows gets the named fields' cells as stored, row by row from the first asked for to the last
    // there is, without moving the current row; a field the result lacks is named in the message.
    void readingManyRows()
    {
        QFETCH(QString, sql);
        DataEnv env;
        env.open();
        // Columns a and b have no declared type, so each cell keeps the type it was given,
        // including a blob.
        QVERIFY(env.exec(QStringLiteral("create table r (n integer, a, b)")));
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it shows whether the cell
        // kept its stored integer.
        QVERIFY(env.exec(QStringLiteral("insert into r values (1, null, 'x'), (2, 2.5, ''), (3, '阿莫西林', -7), "
                                        "(4, 9007199254740993, x'41'), (5, 0.1 + 0.2, '盒')")));
        Query &q = DemoDM->qcx;
        run(q, sql);
        // The current row is set first so that the read can be seen to leave it unchanged.
        q.setRow(1);
        QSignalSpy moved(&q, &Query::currentRowChanged);
        QStringList read;
        // Field names match without regard to case, so B finds b, and cells come in the order the
        // names are given. Rows run from 1 up to the last row, 4, even though the range asked for
        // reaches further.
        q.readRows(1, 10, {QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("n")},
                   [&read](int row, std::span<const StoredCell> cells) {
                       QStringList shown{QString::number(row)};
                       for (const StoredCell &c : cells) {
                           switch (c.kind) {
                           case StoredCell::Kind::Null:
                               shown << QStringLiteral("null");
                               break;
                           case StoredCell::Kind::Integer:
                               shown << QStringLiteral("i") + QString::number(c.integer);
                               break;
                           case StoredCell::Kind::Real:
                               shown << QStringLiteral("r") + QString::number(c.real, 'g', 17);
                               break;
                           case StoredCell::Kind::Text:
                               shown << QStringLiteral("t") + QString::fromUtf8(c.text);
                               break;
                           }
                       }
                       read << shown.join(QLatin1Char('|'));
                   });
        // In descending n, row 1 is n = 4: b is the blob x'41', read as the text A, and a is the
        // exact integer. Row 0, holding 0.1 + 0.2, is not read.
        QCOMPARE(read, (QStringList{QStringLiteral("1|tA|i9007199254740993|i4"), QStringLiteral("2|i-7|t阿莫西林|i3"),
                                    QStringLiteral("3|t|r2.5|i2"), QStringLiteral("4|tx|null|i1")}));
        QCOMPARE(q.row(), 1);
        QCOMPARE(moved.count(), 0);
        try {
            // The error is raised before the empty callback is ever called, and its message names
            // the query and the missing field.
            q.readRows(0, 1, {QStringLiteral("n"), QStringLiteral("zz")}, {});
            QFAIL("a field the result lacks was read");
        } catch (const PelloraError &e) {
            QCOMPARE(e.message(), QStringLiteral("qcx：没有字段“zz”"));
        }
    }

    // A cancelled query keeps the rows it showed before; one that showed nothing stays closed.
    void aCancelledOpenKeepsThePreviousRows()
    {
        DataEnv env;
        env.open();
        Query &q = DemoDM->qcx;
        run(q, QStringLiteral("select * from zgxxb order by iid"));
        const int operators = q.recordCount();
        QVERIFY(operators > 1);
        q.setRow(1);
        const QString second = q.text(QStringLiteral("zgxm"));
        // The waiter is called wherever the program waits for a background read; this one cancels
        // every read at once.
        BackgroundRead::setWaiter([](BackgroundRead &read) { read.cancel(); });
        q.close();
        q.clear();
        q.add(QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x < 1000000000) "
                             "select count(*) as n from c"));
        // The cancel surfaces from open as ActionCancelled, while the rows, count and current row
        // of the earlier open remain.
        QVERIFY_THROWS_EXCEPTION(ActionCancelled, q.open());
        QVERIFY(q.hasRows());
        QCOMPARE(q.recordCount(), operators);
        QCOMPARE(q.row(), 1);
        QCOMPARE(q.text(QStringLiteral("zgxm")), second);

        q.close();
        QCoreApplication::processEvents(); // the closed rows are let go once the event loop runs
        // With no earlier rows to fall back on, a cancelled open leaves the query inactive and
        // empty.
        QVERIFY_THROWS_EXCEPTION(ActionCancelled, q.open());
        QVERIFY(!q.isActive());
        QCOMPARE(q.recordCount(), 0);
        // The waiter is static, so it is reset so that later tests' reads are not cancelled.
        BackgroundRead::setWaiter({});
    }

    // Where a read runs, with the program's way of waiting (the waiter finishes the read): a short one on the
    // calling thread alone; one whose rows keep coming after the first slice goes on on a pooled thread without
    // losing or repeating a row; one long step of the engine stays on the calling thread, which handles its
    // events meanwhile: a timer fires there and cancels the read. The unbounded statements end only by a cancel.
    void whereAReadRuns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("cancel"); // "no", "at once", "once on a thread"
        // threads is how many reads must move to a pooled thread; a rows value of -1 means the
        // read must end by a cancel.
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("rows");
        // %1 takes the recursion's bound; when it is left empty, the rows never end.
        const QString rows = QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c%1) select x from c");
        QTest::newRow("short") << QStringLiteral("select * from zgxxb order by iid") << "no" << 0 << 2;
        QTest::newRow("many rows") << rows.arg(QStringLiteral(" where x < 1000000")) << "no" << 1 << 1000000;
        QTest::newRow("rows without end") << rows.arg(QString()) << "once on a thread" << 1 << -1;
        QTest::newRow("one step without end")
            << QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) select count(*) as n from c")
            << "at once" << 0 << -1;
    }

    void whereAReadRuns()
    {
        QFETCH(QString, sql);
        QFETCH(QString, cancel);
        QFETCH(int, threads);
        QFETCH(int, rows);
        DataEnv env;
        env.open();
        BackgroundRead *running = nullptr;
        // This waiter finishes each read where it is, recording the read meanwhile so the timer
        // can cancel it.
        BackgroundRead::setWaiter([&running](BackgroundRead &read) {
            running = &read;
            read.finish();
            running = nullptr;
        });
        // readsOnThreads is a running total, so only its growth during this test is counted.
        const quint64 before = BackgroundRead::readsOnThreads();
        bool cancelled = false;
        QTimer canceller;
        // For at once, the timer cancels at its first tick during a read. For once on a thread, it
        // waits until a read has moved to a pooled thread, so the cancel hits the threaded read.
        connect(&canceller, &QTimer::timeout, this, [&] {
            if (running && (cancel == QLatin1String("at once") || BackgroundRead::readsOnThreads() > before)) {
                running->cancel();
                cancelled = true;
            }
        });
        // Rows that must finish run without the timer, so nothing can cancel them.
        if (cancel != QLatin1String("no"))
            canceller.start(1);
        Query &q = DemoDM->qcx;
        q.close();
        q.clear();
        q.add(sql);
        if (rows < 0) {
            QVERIFY_THROWS_EXCEPTION(ActionCancelled, q.open());
            QVERIFY(cancelled);
        } else {
            q.open();
            QCOMPARE(q.recordCount(), rows);
        }
        BackgroundRead::setWaiter({});
        // After the waiter is reset, the number of reads that moved to a thread must match the
        // row's count exactly.
        QCOMPARE(BackgroundRead::readsOnThreads() - before, quint64(threads));
        if (threads > 0 && rows > 0) {
            // A row lost or read twice at the move would shift the last one.
            q.last();
            // The values run from 1 to rows, so the last one must equal rows.
            QCOMPARE(q.integer(QStringLiteral("x")), rows);
        }
    }

    // Queries read committed rows on a connection of their own, except inside a transaction, where they must see
    // what the transaction has written so far.
    void queriesSeeTheirOwnTransaction()
    {
        DataEnv env;
        env.open();
        Query &in = DemoDM->qin;
        Query &q = DemoDM->qcx;
        // count reruns the same statement on qcx each time it is called.
        auto count = [&q] {
            run(q, QStringLiteral("select count(*) as expr1001 from x_ckmcb"));
            return q.integer(QStringLiteral("expr1001"));
        };
        // Inside InTransaction, qcx must already see the uncommitted insert.
        InTransaction(DemoDM->democnn, [&] {
            in.close();
            in.clear();
            in.add(QStringLiteral("insert into x_ckmcb(ckmc) values('冷库')"));
            in.execute();
            QCOMPARE(count(), 1);
        });
        // Once the transaction has ended, the reading connection sees the committed row as well.
        QCOMPARE(count(), 1);
        // A failing statement on the reading connection raises the engine's text and leaves the query closed.
        q.close();
        q.clear();
        q.add(QStringLiteral("select nosuch from x_ckmcb"));
        try {
            q.open();
            QFAIL("the statement should fail");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("nosuch")), qPrintable(e.message()));
        }
        // The failed open leaves the query inactive.
        QVERIFY(!q.isActive());
    }

    void aFailedStepUndoesTheWholeAction()
    {
        DataEnv env;
        env.open();
        Query &in = DemoDM->qin;
        try {
            InTransaction(DemoDM->democnn, [&] {
                in.close();
                in.clear();
                in.add(QStringLiteral("insert into x_ckmcb(ckmc) values(:ckmc)"));
                in.bindText(QStringLiteral("ckmc"), QStringLiteral("常温"));
                in.execute();
                // Executing qin again inserts 常温 a second time. The failure from the nested
                // InTransaction escapes the outer one and undoes its first insert as well.
                InTransaction(DemoDM->democnn, [&] { in.execute(); }); // unique warehouse names
            });
            QFAIL("the second insert should fail");
        } catch (const PelloraError &) {
        }
        // A count of zero shows that nothing from the first insert remained.
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_ckmcb")).value(0), QStringLiteral("0"));
    }

    void failuresSpeakTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        // %1 and %2 are filled with the missing and target paths, written with the platform's
        // separators.
        QTest::newRow("missing database") << "missing database" << "找不到数据库文件“%1”。";
        QTest::newRow("duplicate") << "duplicate" << "数据与已有的记录重复或不完整，不能保存。";
        // Catching the inner failure inside the outer transaction does not let the outer one
        // commit; it still raises this message.
        QTest::newRow("inner failure swallowed") << "inner failure" << "操作没有完成，它所做的修改已全部撤销。";
        QTest::newRow("copy of a missing file") << "copy" << "不能把文件“%1”复制到“%2”：文件不存在，或者没有权限在这个文件夹里建立文件";
    }

    // The errors the program raises itself are Chinese and name no library.
    void failuresSpeakTheUsersLanguage()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        DataEnv env;
        env.open();
        const QString missing = QDir::toNativeSeparators(env.dir.filePath(QStringLiteral("none.mdb")));
        const QString target = QDir::toNativeSeparators(env.dir.filePath(QStringLiteral("copy.mdb")));
        QString shown;
        try {
            if (failure == QLatin1String("missing database")) {
                env.dm->democnn.open(missing);
            } else if (failure == QLatin1String("duplicate")) {
                QVERIFY(env.exec(QStringLiteral("insert into x_ckmcb(ckmc) values('常温')")));
                // Prepare returns the query it set up, so binding can follow directly.
                Query &in = Prepare(DemoDM->qin, QStringLiteral("insert into x_ckmcb(ckmc) values(:ckmc)"));
                in.bindText(QStringLiteral("ckmc"), QStringLiteral("常温"));
                in.execute();
            } else if (failure == QLatin1String("inner failure")) {
                InTransaction(DemoDM->democnn, [] {
                    try {
                        InTransaction(DemoDM->democnn, [] { throw PelloraError(QStringLiteral("内层")); });
                    } catch (const PelloraError &) {
                    }
                });
            } else {
                // The source file was never created, so the copy fails.
                CopyFileWhole(missing, target);
            }
            QFAIL("no error raised");
        } catch (const PelloraError &e) {
            shown = e.message();
        }
        QCOMPARE(shown, message.arg(missing, target));
    }

    void conversionsAndTheirMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("result");
        QTest::newRow("float") << "2.5" << "float" << "2.5";
        QTest::newRow("float negative") << "-3" << "float" << "-3";
        QTest::newRow("float bad") << "1.2.3" << "float" << "“1.2.3”不是有效的数字";
        QTest::newRow("float empty") << "" << "float" << "“”不是有效的数字";
        // A large value comes back in exponent form as 1.5E+300; a value too small for a double
        // reads as 0, but one too large is refused.
        QTest::newRow("float large") << "1.5e300" << "float" << "1.5E+300";
        QTest::newRow("float underflow") << "1e-999" << "float" << "0";
        QTest::newRow("float overflow") << "1e999" << "float" << "“1e999”不是有效的数字";
        // The message quotes the text as given, blanks included.
        QTest::newRow("float negative overflow") << " -9e400 " << "float" << "“ -9e400 ”不是有效的数字";
        // Leading zeros are accepted in an integer.
        QTest::newRow("int") << "000012" << "int" << "12";
        QTest::newRow("int bad") << "12a" << "int" << "“12a”不是有效的整数";
        // The month and day may have one digit each, and the result is padded.
        QTest::newRow("date") << "2024-3-5" << "date" << "2024-03-05";
        // A day past the end of the month is refused.
        QTest::newRow("date bad") << "2024-02-30" << "date" << "“2024-02-30”不是有效的日期（年-月-日）";
        // Short years fall in the century nearest today, 50 years back to 49 ahead; three digits are no year.
        const int year = QDate::currentDate().year();
        // shortYear keeps the last two digits, zero-padded, so 2005 gives 05.
        const auto shortYear = [](int y) { return QStringLiteral("%1").arg(y % 100, 2, 10, QLatin1Char('0')); };
        QTest::newRow("two-digit year this year") << shortYear(year) + "-3-5" << "date" << QStringLiteral("%1-03-05").arg(year);
        QTest::newRow("two-digit year 49 ahead") << shortYear(year + 49) + "-3-5" << "date" << QStringLiteral("%1-03-05").arg(year + 49);
        QTest::newRow("two-digit year 50 back") << shortYear(year - 50) + "-3-5" << "date" << QStringLiteral("%1-03-05").arg(year - 50);
        // year − 51 ends in the same two digits as year + 49 and falls outside the window, so it
        // is read as 49 years ahead.
        QTest::newRow("two-digit year 51 back") << shortYear(year - 51) + "-3-5" << "date" << QStringLiteral("%1-03-05").arg(year + 49);
        QTest::newRow("three-digit year") << "024-3-5" << "date" << "“024-3-5”不是有效的日期（年-月-日）";
        // A four-digit year is taken as typed, even 0024.
        QTest::newRow("four-digit year as typed") << "0024-3-5" << "date" << "0024-03-05";
    }

    void conversionsAndTheirMessages()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QFETCH(QString, result);
        QString got;
        try {
            // Each kind is converted and then shown again, so a row checks parsing and display
            // together; a refusal's message takes the place of the result.
            if (kind == QLatin1String("float"))
                got = FloatToStr(StrToFloat(text));
            else if (kind == QLatin1String("int"))
                got = QString::number(StrToInt(text));
            else
                got = DateToStr(StrToDate(text));
        } catch (const PelloraError &e) {
            got = e.message();
        }
        QCOMPARE(got, result);
    }

    // sum() over the file keeps what each addition rounds away, on the reading connection and inside a
    // transaction alike, and otherwise answers as SQLite's own: integers exactly, NULL over no values.
    void sumsKeepWhatEachAdditionRounds_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("type");
        // A hundred tenths added one by one as plain doubles drift just below 10, so this sum must
        // come out as exactly 10.
        QTest::newRow("a hundred tenths") << "with recursive t(x,n) as (select 0.1,1 union all select 0.1,n+1 from t "
                                             "where n<100) select x from t" << "10" << "real";
        QTest::newRow("integers") << "select column1 as x from (values(1),(2),(3))" << "6" << "integer";
        QTest::newRow("integers and a real") << "select column1 as x from (values(1),(2.5))" << "3.5" << "real";
        // Text that reads as a number counts by its value and x counts as 0, so 2.5 + 4 + 0 = 6.5.
        QTest::newRow("numbers as text, and no number") << "select column1 as x from (values('2.5'),('4'),('x'))"
                                                        << "6.5" << "real";
        // Over only nulls, or over no rows at all, sum is null and typeof says null.
        QTest::newRow("nulls only") << "select null as x union all select null" << "" << "null";
        QTest::newRow("no rows") << "select 1 as x where 0" << "" << "null";
        // Two 1e308 values exceed the double range, and the sum comes out infinite instead of
        // failing.
        QTest::newRow("an infinity") << "select column1 as x from (values(1e308),(1e308),(1))" << "inf" << "real";
    }

    void sumsKeepWhatEachAdditionRounds()
    {
        QFETCH(QString, values);
        QFETCH(QString, sum);
        QFETCH(QString, type);
        DataEnv env;
        env.open();
        Query &q = DemoDM->qcx;
        // typeof(sum(x)) reports the kind of result, so a sum of integers must stay integer and
        // not turn real.
        const QString sql = QStringLiteral("select sum(x) as s, typeof(sum(x)) as t from (%1)").arg(values);
        auto check = [&] {
            run(q, sql);
            const QVariant s = q.value(QStringLiteral("s"));
            // Seventeen significant digits expose any drift the sum carries, and a null sum
            // compares as empty.
            QCOMPARE(s.isNull() ? QString() : QString::number(s.toDouble(), 'g', 17), sum);
            QCOMPARE(q.text(QStringLiteral("t")), type);
        };
        check();
        // The same check runs again inside a transaction, on the connection the transaction uses.
        InTransaction(DemoDM->democnn, check);
    }

    // A window keeps the built-in sum's meaning; an integer overflow is still refused.
    void sumsOverWindowsAndOverflow()
    {
        DataEnv env;
        env.open();
        Query &q = DemoDM->qcx;
        // Each window sums the row and the one before it: 0.1, then 0.1 + 0.2, then 0.2 + 7, then
        // 7 with a null, which is skipped.
        run(q, QStringLiteral("select sum(x) over (order by n rows between 1 preceding and current row) as s "
                              "from (select column1 as n, column2 as x from (values(1,0.1),(2,0.2),(3,7),(4,null))) order by n"));
        QStringList sums;
        for (q.first(); !q.eof(); q.next())
            sums << q.text(QStringLiteral("s"));
        QCOMPARE(sums, (QStringList{"0.1", "0.3", "7.2", "7"}));
        q.close();
        q.clear();
        // The largest 64-bit integer plus 1 must still be refused as an overflow rather than turn
        // into a real.
        q.add(QStringLiteral("select sum(column1) as s from (values(9223372036854775807),(1))"));
        try {
            q.open();
            QFAIL("the sum should overflow");
        } catch (const PelloraError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("overflow")), qPrintable(e.message()));
        }
    }

    void generalNumberFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // A product whose double misses the decimal, as 0.1 × 3 gives 0.30000000000000004, is
        // shown as the short decimal.
        QTest::newRow("2.5x4") << 2.5 * 4 << "10";
        QTest::newRow("1.15x3") << 1.15 * 3 << "3.45";
        QTest::newRow("0.1x3") << 0.1 * 3 << "0.3";
        QTest::newRow("negative") << -12.5 << "-12.5";
        // A value with 14 significant digits is still shown in full, without an exponent.
        QTest::newRow("large") << 123456789012.25 << "123456789012.25";
    }

    void generalNumberFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FloatToStr(value), text);
    }
};

// QTEST_MAIN creates an application object, which the event processing and the timer above rely
// on.
QTEST_MAIN(TestQuery)
#include "tst_query.moc"
