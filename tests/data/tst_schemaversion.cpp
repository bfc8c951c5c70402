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
