#include "../support/dataenv.h"

#include "common/error.h"
#include "data/connection.h"
#include "data/schemaupgrade.h"
#include "data/servercopy.h"

#include <QFile>
#include <QSqlError>
#include <QtTest>

namespace {
QByteArray Contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs statements through a plain connection of its own and returns the first column of the first row of the last
// one, or the error of the first that failed.
QString Run(QSqlDatabase db, const QStringList &statements)
{
    QSqlQuery q(db);
    for (const QString &statement : statements) {
        if (!q.exec(statement))
            return q.lastError().text();
    }
    return q.next() ? q.value(0).toString() : QString();
}

QString OnFile(const QString &file, const QStringList &statements)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(file);
        result = db.open() ? Run(db, statements) : db.lastError().text();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return result;
}

QString OnServer(const QString &database, const QStringList &statements)
{
    QString result;
    {
        QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("plain"), database);
        result = Run(db, statements);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return result;
}

const QString Version = QString::number(SchemaVersion);
const QString Newer = QString::number(SchemaVersion + 1);
// What an earlier version's database lacks.
const QStringList MadeEarlier = {QStringLiteral("alter table tb_khb drop column djlx"),
                                 QStringLiteral("drop index x_spmcb_dw"), QStringLiteral("drop index x_djmxb_iid"),
                                 QStringLiteral("pragma user_version = 0")};
const QString WhatItLacks = QStringLiteral(
    "select (select count(*) from pragma_table_info('tb_khb') where name='djlx')"
    " || (select count(*) from sqlite_master where name in ('x_spmcb_dw','x_djmxb_iid'))");
// A database of the version before the word-by-word mnemonic codes, holding a customer whose code the operator
// typed, a product and a manufacturer; and what it holds once upgraded.
const QStringList BeforeWordCodes = {
    QStringLiteral("insert into x_khmcb(khmc,pyzjh) values('重庆医药','yy')"),
    QStringLiteral("insert into x_spmcb(spmc,xhgg,pyzjh) values('白术','10g','bs')"),
    QStringLiteral("insert into x_sccjb(sccj,pyzjh) values('长春制药','zczy')"),
    QStringLiteral("drop index x_khmcb_cyzjh"), QStringLiteral("drop index x_spmcb_cyzjh"),
    QStringLiteral("drop index x_sccjb_cyzjh"), QStringLiteral("alter table x_khmcb drop column cyzjh"),
    QStringLiteral("alter table x_spmcb drop column cyzjh"), QStringLiteral("alter table x_sccjb drop column cyzjh")};
const QString BothCodes = QStringLiteral(
    "select (select pyzjh || ' ' || cyzjh from x_khmcb) || ' ' || (select pyzjh || ' ' || cyzjh from x_spmcb) || ' '"
    " || (select pyzjh || ' ' || cyzjh from x_sccjb)");
const QString BothCodesUpgraded = QStringLiteral("yy cqyy bs bz zczy cczy");
// The second codes came with version 4.
const QString BeforeWordCodesVersion = QStringLiteral("3");
} // namespace

// Every database carries the version of its tables; an earlier one is brought up to date, a later one refused.
class TestSchemaVersion : public QObject
{
    Q_OBJECT

private slots:
    void theDeliveredDatabaseCarriesTheVersion()
    {
        QCOMPARE(OnFile(QStringLiteral(PELLORA_DELIVERED_DB), {QStringLiteral("pragma user_version")}), Version);
    }

    void anEarlierFileIsUpgradedAndMarked()
    {
        DataEnv env;
        QCOMPARE(OnFile(env.databaseFile(), MadeEarlier + QStringList{WhatItLacks}), QStringLiteral("00"));
        env.open();
        env.dm->democnn.close();
        QCOMPARE(OnFile(env.databaseFile(), {WhatItLacks}), QStringLiteral("12"));
        QCOMPARE(OnFile(env.databaseFile(), {QStringLiteral("pragma user_version")}), Version);
    }

    void anEarlierFileGetsTheSecondCodes()
    {
        DataEnv env;
        OnFile(env.databaseFile(),
               BeforeWordCodes + QStringList{QStringLiteral("pragma user_version = ") + BeforeWordCodesVersion});
        env.open();
        env.dm->democnn.close();
        QCOMPARE(OnFile(env.databaseFile(), {BothCodes}), BothCodesUpgraded);
        QCOMPARE(OnFile(env.databaseFile(), {QStringLiteral("select count(*) from sqlite_master where name in "
                                                            "('x_khmcb_cyzjh','x_spmcb_cyzjh','x_sccjb_cyzjh')")}),
                 QStringLiteral("3"));
    }

    // A file of a newer program may hold tables and meanings this one does not know: nothing in it is changed,
    // the working table not emptied, the copy to a server not made.
    void aNewerFileIsRefusedUntouched()
    {
        DataEnv env;
        OnFile(env.databaseFile(), {QStringLiteral("pragma user_version = ") + Newer,
                                    QStringLiteral("alter table tb_khb drop column djlx")});
        const QByteArray before = Contents(env.databaseFile());
        try {
            env.open();
            QFAIL("a newer database was opened");
        } catch (const NewerDatabase &e) {
            QVERIFY(e.message().contains(Newer));
        }
        QVERIFY(!env.dm->democnn.isOpen());
        QCOMPARE(Contents(env.databaseFile()), before);
    }

    void aServerDatabaseIsMarkedUpgradedAndRefusedWhenNewer()
    {
        if (!TestServerDatabase::available())
            QSKIP("PELLORA_TEST_SERVER is not set: ./test.sh starts a test server");
        const QString mark = QStringLiteral("select version from pellora_schema");
        TestServerDatabase made;
        // A copy to the server marks its tables.
        QCOMPARE(OnServer(made.name, {mark}), Version);

        TestServerDatabase earlier;
        OnServer(earlier.name, {QStringLiteral("drop table pellora_schema"),
                                QStringLiteral("alter table tb_khb drop column djlx")});
        {
            Connection connection(QStringLiteral("earlier"));
            connection.openServer(earlier.choice(), QString());
        }
        QCOMPARE(OnServer(earlier.name, {mark}), Version);
        // The shared table; the workstation's own copy of it was made from it after the upgrade.
        QCOMPARE(OnServer(earlier.name, {QStringLiteral("select count(*) from information_schema.columns where "
                                                        "table_schema='public' and table_name='tb_khb' and "
                                                        "column_name='djlx'")}),
                 QStringLiteral("1"));

        TestServerDatabase withoutWordCodes;
        OnServer(withoutWordCodes.name,
                 BeforeWordCodes + QStringList{QStringLiteral("update pellora_schema set version = ") + BeforeWordCodesVersion});
        {
            Connection connection(QStringLiteral("withoutWordCodes"));
            connection.openServer(withoutWordCodes.choice(), QString());
        }
        QCOMPARE(OnServer(withoutWordCodes.name, {BothCodes}), BothCodesUpgraded);
        QCOMPARE(OnServer(withoutWordCodes.name, {mark}), Version);

        TestServerDatabase newer;
        OnServer(newer.name, {QStringLiteral("update pellora_schema set version = ") + Newer});
        {
            Connection connection(QStringLiteral("newer"));
            QVERIFY_THROWS_EXCEPTION(NewerDatabase, connection.openServer(newer.choice(), QString()));
            QVERIFY(!connection.isOpen());
        }
        QCOMPARE(OnServer(newer.name, {mark}), Newer);

        // Nor is a newer file copied onto a server.
        TestServerDatabase empty(false);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("newer.mdb"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), file));
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        OnFile(file, {QStringLiteral("pragma user_version = ") + Newer});
        {
            QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("copy"), empty.name);
            QVERIFY_THROWS_EXCEPTION(NewerDatabase, CopyToServer(file, db));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copy"));
        QCOMPARE(OnServer(empty.name, {QStringLiteral("select count(*) from pg_tables where schemaname='public'")}),
                 QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestSchemaVersion)
#include "tst_schemaversion.moc"
