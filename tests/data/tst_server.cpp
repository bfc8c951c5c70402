/*
 * Tests the program against a PostgreSQL server, with one DataEnv per test. It checks that the
 * server's tables and indexes match the delivered SQLite file, that text compares Latin letters
 * without case, that sums come out exact, and that statement parameters are bound apart from the
 * text. It also checks that each workstation connection writes only its own working tables, how
 * passwords are found and reused, how settings choose a server, and how a file's data is copied to
 * the server. Rows, Scalar and Shape read through plain QSqlDatabase connections, so the expected
 * results do not pass through the program's Query layer. The copy tests keep an OnFile alive so
 * their DataEnv opens a database file. They connect to a separate target database under the
 * connection name "copy" and remove that connection before returning.
 */
#include "../support/dataenv.h"

#include "common/convert.h"
#include "common/error.h"
#include "common/inifile.h"
#include "data/connection.h"
#include "data/servercopy.h"
#include "data/serverschema.h"
#include "data/statements.h"
#include "document/notequeries.h"

#include <QDate>
#include <QSettings>
#include <QSqlRecord>
#include <QtTest>

namespace {
// The rows of a table in a fixed order, every value as text, read through a plain connection.
QStringList Rows(QSqlDatabase db, const QString &table)
{
    // The table name is pasted into the statement as given, so a schema-qualified name such as
    // "public.x_khmcb" works as well as a bare one.
    QSqlQuery q(db);
    q.exec(QStringLiteral("select * from %1").arg(table));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        // A null prints as "<null>", so a null and an empty text give different rows; the values
        // of a row are joined with '|'.
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    // Sorting makes the list independent of the order in which each database returns rows, so a
    // server table and a file table can be compared directly.
    rows.sort();
    return rows;
}

QString Scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    q.exec(sql);
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

// The columns of every table of the program, in table order, and its indexes with their uniqueness.
QStringList Shape(QSqlDatabase db, bool server)
{
    // For each table, in ServerSchema::Tables() order, Shape gives one entry "table:col1,col2,..."
    // followed by that table's sorted index entries, each of which gets "(unique)" when the index
    // is unique.
    QStringList shape;
    for (const QString &table : ServerSchema::Tables()) {
        QSqlQuery q(db);
        q.exec(server ? QStringLiteral("select column_name from information_schema.columns where table_schema='public' "
                                       "and table_name='%1' order by ordinal_position").arg(table)
                      : QStringLiteral("select name from pragma_table_info('%1') order by cid").arg(table));
        QStringList columns;
        while (q.next())
            columns << q.value(0).toString();
        shape << table + QLatin1Char(':') + columns.join(QLatin1Char(','));
        // Indexes whose names end in "pkey" are left out on the server, and on the file only
        // origin 'c' indexes (made by CREATE INDEX) are listed, so primary keys count on neither
        // side.
        q.exec(server ? QStringLiteral("select indexname, indexdef like 'CREATE UNIQUE%' from pg_indexes where "
                                       "schemaname='public' and tablename='%1' and indexname not like '%pkey'").arg(table)
                      : QStringLiteral("select name, \"unique\" from pragma_index_list('%1') where origin='c'").arg(table));
        QStringList indexes;
        while (q.next())
            indexes << q.value(0).toString() + (q.value(1).toBool() ? QStringLiteral("(unique)") : QString());
        indexes.sort();
        shape << indexes;
    }
    return shape;
}

// A test environment on the database file within this run on the server.
struct OnFile
{
    // Switches DataEnv to a database file for as long as the object lives. The destructor puts the
    // server back, because the rest of this run uses the server.
    OnFile() { DataEnv::onServer = false; }
    ~OnFile() { DataEnv::onServer = true; }
};

// A second workstation on the same server database: a connection of its own with its own working tables.
struct Workstation
{
    // Each Workstation opens its own named connection with an empty password, so two of them are
    // separate sessions on the same database.
    explicit Workstation(const ServerChoice &server, const QString &name) : connection(name)
    {
        connection.openServer(server, QString());
    }
    QString one(const QString &sql) const { return Scalar(connection.database(), sql); }
    bool exec(const QString &sql) const
    {
        QSqlQuery q(connection.database());
        return q.exec(sql);
    }
    Connection connection;
};
} // namespace

class TestServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DataEnv::ServerOnly(); }

    void serverTablesAreTheFilesTables()
    {
        // The server's shape must equal that of the delivered file, column for column and index
        // for index.
        DataEnv env;
        env.open();
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shape"));
        file.setDatabaseName(QStringLiteral(PELLORA_DELIVERED_DB));
        QVERIFY(file.open());
        const QStringList fileShape = Shape(file, false);
        file.close();
        // The handle is cleared before removeDatabase so that no copy of the connection is still
        // in use when it is removed.
        file = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("shape"));
        QCOMPARE(Shape(env.dm->democnn.database(), true), fileShape);
    }

    void textComparesLatinLettersWithoutCase()
    {
        DataEnv env;
        env.open();
        Query &in = DemoDM->qin;
        // Two of these names differ from "abc" only in case or in a trailing digit, and one has no
        // Latin letters.
        for (const QString &name : {QStringLiteral("Abd"), QStringLiteral("张三"), QStringLiteral("abc"), QStringLiteral("ABC2")}) {
            Prepare(in, QStringLiteral("insert into x_khmcb(khmc) values(:khmc)"));
            in.bindText(QStringLiteral("khmc"), name);
            in.execute();
        }
        const auto names = [&](const QString &sql, const QString &value) {
            Query &q = Prepare(DemoDM->qcx, sql);
            q.bindText(QStringLiteral("khmc"), value);
            q.open();
            QStringList list;
            for (q.first(); !q.eof(); q.next())
                list << q.text(QStringLiteral("khmc"));
            return list;
        };
        // Equality ignores case: "ABC" finds "abc" but not "ABC2".
        QCOMPARE(names(QStringLiteral("select * from x_khmcb where khmc= :khmc "), QStringLiteral("ABC")), QStringList{"abc"});
        // "aB%" matches all three Latin names, ordered as if lower case: "abc" < "abc2" < "abd".
        QCOMPARE(names(QStringLiteral("select * from x_khmcb where khmc like :khmc order by khmc "), QStringLiteral("aB%")),
                 (QStringList{"abc", "ABC2", "Abd"}));
        // Latin letters order without case; everything else by its code.
        QCOMPARE(names(QStringLiteral("select * from x_khmcb where khmc<> :khmc order by khmc "), QString()),
                 (QStringList{"abc", "ABC2", "Abd", "张三"}));
        // A customer name is unique whatever the case of its letters.
        Prepare(in, QStringLiteral("insert into x_khmcb(khmc) values(:khmc)"));
        // "ABD" equals the stored "Abd" apart from case, so the unique customer name refuses it
        // and execute throws PelloraError.
        in.bindText(QStringLiteral("khmc"), QStringLiteral("ABD"));
        QVERIFY_THROWS_EXCEPTION(PelloraError, in.execute());
    }

    // The server adds amounts as decimals: a hundred lines of 0.1 total 10 where the reals added one by one
    // give 9.99999999999998.
    void totalsAddUpAsKeyed()
    {
        DataEnv env;
        env.open();
        // generate_series adds 100 lines numbered D1 to D100, each with sl and je set to 0.1.
        QVERIFY(env.exec(QStringLiteral("insert into x_djmxb(djh,khmc,khzjh,drq,spmc,sl,je,djlx) select 'D'||n,"
                                        "'新华大药房','xhdyf',current_date,'板蓝根颗粒',0.1,0.1,'出库单' "
                                        "from generate_series(1,100) as n")));
        // A plain sum of the stored je on the server is not exactly 10. So the exact 10 required
        // below must come from the totals query that SavedLinesQuery::Open sets up.
        QCOMPARE(env.column(QStringLiteral("select (sum(je)<>10)::text from x_djmxb")), QStringList{"true"});
        Query &totals = DemoDM->qsum;
        // Empty NoteCriteria select every saved line; both total fields must then print as "10"
        // through FloatToStr.
        SavedLinesQuery::Open(DemoDM->qdjcx, totals, NoteCriteria{});
        totals.open();
        QCOMPARE(FloatToStr(totals.number(QStringLiteral("expr1001"))), QStringLiteral("10"));
        QCOMPARE(FloatToStr(totals.number(QStringLiteral("expr1002"))), QStringLiteral("10"));
        totals.close();
    }

    // A statement's parameters travel apart from its text: a value is never part of the statement, a name used
    // twice is one value, and what only looks like a parameter (in quotes, a cast) stays as written.
    void parametersTravelApartFromTheStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("row");
        // This value closes a quoted string and adds a delete. The test later checks that the
        // customer count is unchanged, so the value never became part of the statement.
        const QString quoted = QStringLiteral("x'); delete from x_khmcb; --");
        // One bound value fills both uses of :a, giving "q" and "qz".
        QTest::newRow("a name used twice") << "select :a as x, :a || 'z' as y " << QVariantMap{{"a", "q"}} << "q|qz";
        // The "::" casts must not be read as parameters: 2.5 is cast to text, and 2::int + 1 gives
        // 3.
        QTest::newRow("a cast") << "select :n::text as x, 2::int + 1 as y " << QVariantMap{{"n", 2.5}} << "2.5|3";
        // ':a' inside single quotes and "y:a" inside double quotes stay as written; only the bare
        // :a is bound.
        QTest::newRow("a colon in quotes") << "select ':a' as x, :a as \"y:a\" " << QVariantMap{{"a", "v"}} << ":a|v";
        QTest::newRow("quotes in the value") << "select :a as x " << QVariantMap{{"a", quoted}} << quoted;
        // 0.1 + 0.2 is 0.30000000000000004 as a double, so the equality holds only if the number
        // is bound without rounding.
        QTest::newRow("a number to its last digit")
            << "select :n::float8 = 0.30000000000000004::float8 as x " << QVariantMap{{"n", 0.1 + 0.2}} << "true";
        // 5000000000 does not fit a 32-bit int; it must arrive whole to double to 10000000000.
        QTest::newRow("a large whole number") << "select :i::int8 * 2 as x " << QVariantMap{{"i", qint64(5000000000)}}
                                               << "10000000000";
        // 2024 is a leap year, so 28 February plus one day is 29 February.
        QTest::newRow("a date") << "select :d::date + 1 as x " << QVariantMap{{"d", QDate(2024, 2, 28)}} << "2024-02-29";
        // A parameter that is never bound arrives as null, so coalesce gives "none".
        QTest::newRow("a name never bound") << "select coalesce(:missing, 'none') as x " << QVariantMap{} << "none";
        QTest::newRow("Chinese text") << "select :a || '片' as x " << QVariantMap{{"a", "布洛芬"}} << "布洛芬片";
    }

    void parametersTravelApartFromTheStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, values);
        QFETCH(QString, row);
        DataEnv env;
        env.open();
        // The count is taken before the statement runs and compared after it (see the quoted
        // case).
        const QStringList customers = env.column(QStringLiteral("select count(*) from x_khmcb"));
        Query &q = Prepare(DemoDM->qcx, sql);
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            // Each value is bound by its variant type (double, qint64 or QDate); any other type,
            // QString included, is bound as text.
            if (value->typeId() == QMetaType::Double)
                q.bindNumber(value.key(), value->toDouble());
            else if (value->typeId() == QMetaType::LongLong)
                q.bindInteger(value.key(), value->toLongLong());
            else if (value->typeId() == QMetaType::QDate)
                q.bindDate(value.key(), value->toDate());
            else
                q.bindText(value.key(), value->toString());
        }
        q.open();
        QStringList shown;
        // Fields are read in the order fieldNames gives and joined with '|', as in the expected
        // row.
        for (const QString &field : q.fieldNames())
            shown << q.text(field);
        QCOMPARE(shown.join(QLatin1Char('|')), row);
        QCOMPARE(env.column(QStringLiteral("select count(*) from x_khmcb")), customers);
    }

    void workstationsKeepTheirOwnWorkingLines_data()
    {
        QTest::addColumn<QString>("searchPath");
        // An empty path leaves the role as it is.
        QTest::newRow("the server's search path") << QString();
        // As hardening guides set it: the shared schema named before the temporary one.
        QTest::newRow("the role's search path names the shared schema first") << QStringLiteral("public, pg_temp");
    }

    void workstationsKeepTheirOwnWorkingLines()
    {
        QFETCH(QString, searchPath);
        DataEnv env;
        env.open();
        // ALTER ROLE ... SET applies to sessions opened afterwards, so it must come before the
        // workstations connect.
        if (!searchPath.isEmpty())
            TestServerDatabase::admin(QStringLiteral("alter role %1 in database %2 set search_path = %3")
                                          .arg(TestServerDatabase::server().user, env.server->name, searchPath));
        // Each workstation opens its own connection, named "a" and "b".
        Workstation a(env.server->choice(), QStringLiteral("a")), b(env.server->choice(), QStringLiteral("b"));
        // The program's own connection holds the first slot, a the second.
        QCOMPARE(a.one(QStringLiteral("select current_setting('search_path')")),
                 QStringLiteral("pellora_ws_2, ") + (searchPath.isEmpty() ? QStringLiteral("\"$user\", public") : searchPath));
        // These rows go into a's own working tables: b counts none of them, and b's delete leaves
        // a's line in place.
        QVERIFY(a.exec(QStringLiteral("insert into x_djmxlsb(djh,spmc,sl) values('20240101000001','甲药',1)")));
        QVERIFY(a.exec(QStringLiteral("insert into tb_khb(zdjh) values('20240101000001_1')")));
        QCOMPARE(b.one(QStringLiteral("select count(*) from x_djmxlsb")), QStringLiteral("0"));
        QCOMPARE(b.one(QStringLiteral("select count(*) from tb_khb")), QStringLiteral("0"));
        QVERIFY(b.exec(QStringLiteral("delete from x_djmxlsb")));
        QCOMPARE(a.one(QStringLiteral("select count(*) from x_djmxlsb")), QStringLiteral("1"));

        // Saving moves the lines with "select *"; another workstation loads them the same way and keys a line
        // after them that sorts last.
        QVERIFY(a.exec(QStringLiteral("insert into x_djmxb select * from x_djmxlsb ")));
        // "select *" copied iid along with the rest, so the saved line keeps the number a's
        // working table gave it.
        const QString saved = a.one(QStringLiteral("select iid from x_djmxlsb"));
        QVERIFY(b.exec(QStringLiteral("insert into x_djmxlsb select * from x_djmxb where djh='20240101000001'")));
        // b's new line must get an iid above the loaded one: it comes first by iid descending, and
        // the loaded line keeps the minimum.
        QVERIFY(b.exec(QStringLiteral("insert into x_djmxlsb(djh,spmc,sl) values('20240101000001','乙药',2)")));
        QCOMPARE(b.one(QStringLiteral("select spmc from x_djmxlsb order by iid desc")), QStringLiteral("乙药"));
        QCOMPARE(b.one(QStringLiteral("select min(iid) from x_djmxlsb")), saved);
        // The shared working table itself stays empty.
        QCOMPARE(a.one(QStringLiteral("select count(*) from public.x_djmxlsb")), QStringLiteral("0"));

        // Should the session's path change after all, the shared tables would be written: that is refused.
        a.connection.requireOwnTables();
        QVERIFY(a.exec(QStringLiteral("set search_path to public, pg_temp")));
        try {
            a.connection.requireOwnTables();
            QFAIL("the shared working tables were accepted");
        } catch (const ServerRefused &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("本工作站的单据工作表（x_djmxlsb, tb_khb, tb_mxb, x_zsmlsb）指向了各工作站共用的表")),
                     qPrintable(e.message()));
        }
    }

    void passwordFromThePasswordFileOrTyped()
    {
        // role.name is used as the user below, and "Secret1" is the password that must be
        // accepted.
        const PasswordRole role(QStringLiteral("Secret1"));
        DataEnv env;
        ServerChoice server = env.server->choice();
        server.user = role.name;
        const QString passFile = env.dir.filePath(QStringLiteral("pgpass"));
        // PGPASSFILE points at a file that is not written yet, so the first attempts have no
        // stored password to fall back on.
        qputenv("PGPASSFILE", passFile.toLocal8Bit());
        {
            Connection c(QStringLiteral("pw"));
            // Both a missing and a wrong password give PasswordRequired, so the user is asked
            // again.
            QVERIFY_THROWS_EXCEPTION(PasswordRequired, c.openServer(server, QString()));
            QVERIFY_THROWS_EXCEPTION(PasswordRequired, c.openServer(server, QStringLiteral("wrong")));
            c.openServer(server, QStringLiteral("Secret1"));
            QVERIFY(c.isOpen());
            c.close();

            // PostgreSQL's own password file, readable by its owner only.
            role.writePasswordFile(passFile, env.server->name, QStringLiteral("Secret1"));
            // With the file in place, an empty password succeeds because the password comes from
            // the file.
            c.openServer(server, QString());
            QVERIFY(c.isOpen());
        }
        // Unset so that later tests do not read this password file.
        qunsetenv("PGPASSFILE");
    }

    // A password typed at the prompt over a stale password file: the reconnections and the probes before them
    // use the password typed, and the server logs no failed login of theirs.
    void aReconnectionUsesTheCredentialsThatConnected()
    {
        const PasswordRole role(QStringLiteral("Secret2"));
        DataEnv env;
        ServerChoice server = env.server->choice();
        server.user = role.name;
        const QString passFile = env.dir.filePath(QStringLiteral("pgpass"));
        // A file entry for any database with the wrong password "Stale1": a connect without a
        // typed password tries it and fails.
        role.writePasswordFile(passFile, QStringLiteral("*"), QStringLiteral("Stale1"));
        qputenv("PGPASSFILE", passFile.toLocal8Bit());
        // The server log is read from the directory given as the host.
        QFile log(server.host + QStringLiteral("/server.log"));
        const auto failedLogins = [&] {
            // -1 when the log cannot be read, which then fails the check at the first count.
            if (!log.open(QIODevice::ReadOnly))
                return qsizetype(-1);
            const qsizetype count = QString::fromUtf8(log.readAll())
                                        .count(QStringLiteral("password authentication failed for user \"%1\"").arg(role.name));
            log.close();
            return count;
        };
        {
            Connection c(QStringLiteral("typed"));
            // The stale file password fails, which writes the one failed login that the count
            // below must include.
            QVERIFY_THROWS_EXCEPTION(PasswordRequired, c.openServer(server, QString()));
            c.openServer(server, QStringLiteral("Secret2"));
            const qsizetype failed = failedLogins();
            QVERIFY2(failed >= 1, "the server log does not show the stale password's failed login");
            // In each of two rounds, every session of the role is ended, so runRead has to
            // reconnect before select current_user can answer with the role's name.
            for (int lost = 0; lost < 2; ++lost) {
                TestServerDatabase::admin(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where usename='%1'")
                                              .arg(role.name));
                QString user;
                c.runRead([&] {
                    QSqlQuery q(c.database());
                    if (!q.exec(QStringLiteral("select current_user")) || !q.next())
                        c.fail(q.lastError());
                    user = q.value(0).toString();
                });
                QCOMPARE(user, role.name);
            }
            // The short sleep gives the server time to write its log. The count must be unchanged,
            // showing that the reconnections used the typed "Secret2" and never the stale file.
            TestServerDatabase::admin(QStringLiteral("select pg_sleep(0.2)"));
            QCOMPARE(failedLogins(), failed);
        }
        qunsetenv("PGPASSFILE");
    }

    void settingsChooseTheServerAndKeepTheSection()
    {
        DataEnv env;
        IniFile ini(env.iniFile());
        // A [Server] section naming host, port, database and user.
        ini.writeSection(QStringLiteral("Server"), {{QStringLiteral("host"), QStringLiteral("db1")},
                                                    {QStringLiteral("port"), QStringLiteral("5433")},
                                                    {QStringLiteral("database"), QStringLiteral("pellora")},
                                                    {QStringLiteral("user"), QStringLiteral("kp")}});
        ini.save();
        // Saving the other settings afterwards must keep the Server section: the file ends with
        // just the Judge and Server groups.
        env.global->strdyf = QStringLiteral("Y");
        env.global->Save();
        // The port text "5433" becomes the number 5433.
        const ServerChoice server = ServerChoice::FromSettings(env.iniFile());
        QVERIFY(server.chosen());
        QCOMPARE(server.host, QStringLiteral("db1"));
        QCOMPARE(server.port, 5433);
        QCOMPARE(server.database, QStringLiteral("pellora"));
        QCOMPARE(server.user, QStringLiteral("kp"));
        QCOMPARE(server.describe(), QStringLiteral("服务器数据库 pellora（主机 db1，端口 5433，用户 kp）"));
        QSettings read(env.iniFile(), QSettings::IniFormat);
        QCOMPARE(read.value(QStringLiteral("Judge/strdyf")).toString(), QStringLiteral("Y"));
        QCOMPARE(read.value(QStringLiteral("Server/database")).toString(), QStringLiteral("pellora"));
        QCOMPARE(read.childGroups(), (QStringList{QStringLiteral("Judge"), QStringLiteral("Server")}));
        // No file, or no database named: the file beside the program.
        QVERIFY(!ServerChoice::FromSettings(env.dir.filePath(QStringLiteral("none.ini"))).chosen());
    }

    void copyMovesEveryRowAndCounter()
    {
        // A file with documents, master data, a deleted counter and values that test the copy's exactness.
        const OnFile onFile;
        // The OnFile above makes this DataEnv open a database file.
        DataEnv file;
        file.open();
        // The deleted customer has still used up iid 2, so the next customer on the server must
        // get 3. The saved line's iid of 7 must push the working-line counter to 8.
        for (const char *sql : {
                 "insert into x_khmcb(khmc,khdh,khdz,pyzjh) values('张三药店','0571-1','杭州','ZSYD')",
                 "insert into x_khmcb(khmc) values('删掉')",
                 "delete from x_khmcb where khmc='删掉'",
                 "insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj,pzwj,bz) values('阿莫西林','0.25g','盒',0.1,'AMXL','胶囊','','甲厂','国药准字H1','')",
                 "insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('阿莫西林','0.25g','盒','胶囊',-3,-0.30000000000000004)",
                 "insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values('阿莫西林','0.25g','甲厂','B1','国药准字H1','2026-05')",
                 "insert into x_djhzb(djh,khmc,drq,zsl,zje,djlx) values('20240101000001','张三药店','2024-01-01',3,0.3,'出库单')",
                 "insert into x_djmxb(djh,khmc,drq,spmc,xhgg,dw,jx,dj,sl,je,djlx,yxrq,iid) values('20240101000001','张三药店','2024-01-01','阿莫西林','0.25g','盒','胶囊',0.1,3,0.30000000000000004,'出库单',null,7)",
                 "insert into x_djmxlsb(djh,khmc,drq,spmc,sl) values('20240101000002','张三药店','2024-01-02','阿莫西林',1)",
             })
            QVERIFY2(file.exec(QString::fromUtf8(sql)), sql);
        // The file's connection is closed before CopyToServer reads the file.
        file.dm->democnn.close();

        TestServerDatabase target(false);
        QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("copy"), target.name);
        // The only ledger row holds -3 and -0.30000000000000004, and the report must give both
        // exactly.
        const ServerCopyReport report = CopyToServer(file.databaseFile(), db);
        QCOMPARE(report.ledgerQuantity, -3.0);
        QCOMPARE(report.ledgerValue, -0.30000000000000004);
        QSqlDatabase source = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("source"));
        source.setDatabaseName(file.databaseFile());
        QVERIFY(source.open());
        // Every table is compared as sorted text rows, nulls included, against the same table read
        // straight from the file.
        for (const QString &table : ServerSchema::Tables())
            QCOMPARE(Rows(db, QStringLiteral("public.") + table), Rows(source, table));
        source.close();
        source = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("source"));
        // Counters go on past every value the file handed out, deleted rows included; working lines past the
        // saved ones.
        QCOMPARE(Scalar(db, QStringLiteral("insert into x_khmcb(khmc) values('新客户') returning iid")), QStringLiteral("3"));
        // nextval gives 8, one past the saved line's iid 7.
        QCOMPARE(Scalar(db, QStringLiteral("select nextval('x_djmxlsb_iid_seq')")), QStringLiteral("8"));

        // A second copy finds the tables and leaves everything as it is.
        QVERIFY_THROWS_EXCEPTION(PelloraError, CopyToServer(file.databaseFile(), db));
        // Only the copied customer and the one added above remain, so the failed second copy
        // changed nothing.
        QCOMPARE(Scalar(db, QStringLiteral("select count(*) from x_khmcb")), QStringLiteral("2"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    }

    // A file of the version before the second mnemonic codes: its rows have them on the server.
    void anEarlierFileIsCopiedWithTheSecondCodes()
    {
        const OnFile onFile;
        DataEnv file;
        file.open();
        // The cyzjh columns and their indexes are dropped, so the file looks like one without
        // second codes.
        for (const char *sql : {
                 "insert into x_khmcb(khmc,pyzjh) values('重庆医药','zqyy')",
                 "insert into x_spmcb(spmc,xhgg,pyzjh) values('白术','10g','bs')",
                 "insert into x_sccjb(sccj,pyzjh) values('长春制药','zczy')",
                 "drop index x_khmcb_cyzjh", "drop index x_spmcb_cyzjh", "drop index x_sccjb_cyzjh",
                 "alter table x_khmcb drop column cyzjh", "alter table x_spmcb drop column cyzjh",
                 "alter table x_sccjb drop column cyzjh",
             })
            QVERIFY2(file.exec(QString::fromUtf8(sql)), sql);
        file.dm->democnn.close();
        TestServerDatabase target(false);
        QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("copy"), target.name);
        CopyToServer(file.databaseFile(), db);
        // The first codes stay as written (zqyy, bs, zczy); the copy fills in each row's second
        // code, which these rows expect to differ from the first.
        QCOMPARE(Scalar(db, QStringLiteral("select (select pyzjh || ' ' || cyzjh from x_khmcb) || ' ' || (select pyzjh "
                                           "|| ' ' || cyzjh from x_spmcb) || ' ' || (select pyzjh || ' ' || cyzjh "
                                           "from x_sccjb)")),
                 QStringLiteral("zqyy cqyy bs bz zczy cczy"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    }

    void aFailedCopyLeavesTheServerEmpty()
    {
        const OnFile onFile;
        DataEnv file;
        file.open();
        // A document date the server cannot take as a date.
        QVERIFY(file.exec(QStringLiteral("insert into x_djhzb(djh,drq) values('20240101000001','soon')")));
        file.dm->democnn.close();
        TestServerDatabase target(false);
        QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("copy"), target.name);
        QVERIFY_THROWS_EXCEPTION(PelloraError, CopyToServer(file.databaseFile(), db));
        // After the failed copy no table at all is left in the public schema, not even those
        // copied before the bad row.
        QCOMPARE(Scalar(db, QStringLiteral("select count(*) from pg_tables where schemaname='public'")), QStringLiteral("0"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    }

};

QTEST_MAIN(TestServer)
#include "tst_server.moc"
