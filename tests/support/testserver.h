#pragma once

// A database of its own on the throwaway test server for one test. ./test.sh starts the server
// (tools/pgtestcluster.sh) and names it in PELLORA_TEST_SERVER ("host=... port=... user=..."). The database holds
// a copy of the delivered database, made by the same copy that moves a user's file onto a server, and is dropped
// at the end.

#include "data/servercopy.h"
#include "data/serverchoice.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QtTest>

class TestServerDatabase
{
public:
    static QString connInfo() { return qEnvironmentVariable("PELLORA_TEST_SERVER"); }
    static bool available() { return !connInfo().isEmpty(); }

    // The server and its superuser, without a database.
    static ServerChoice server()
    {
        ServerChoice choice;
        for (const QString &pair : connInfo().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = pair.section(QLatin1Char('='), 0, 0), value = pair.section(QLatin1Char('='), 1);
            if (key == QLatin1String("host"))
                choice.host = value;
            else if (key == QLatin1String("port"))
                choice.port = value.toInt();
            else if (key == QLatin1String("user"))
                choice.user = value;
        }
        return choice;
    }

    // A plain connection (no workstation tables) to a database of the test server.
    static QSqlDatabase connect(const QString &connection, const QString &database)
    {
        const ServerChoice s = server();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setDatabaseName(database);
        if (!db.open())
            qFatal("test server: %s", qPrintable(db.lastError().text()));
        return db;
    }

    // Runs a statement on the server's maintenance database.
    static void admin(const QString &sql)
    {
        {
            QSqlDatabase db = connect(QStringLiteral("testadmin"), QStringLiteral("postgres"));
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("test server: %s", qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("testadmin"));
    }

    // An empty database, or, with the tables, a copy of the delivered database.
    explicit TestServerDatabase(bool withTables = true)
    {
        if (!available())
            qFatal("PELLORA_TEST_SERVER is not set: run the tests through ./test.sh");
        static int serial = 0;
        name = QStringLiteral("pellora_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        admin(QStringLiteral("create database %1 template template0").arg(name));
        if (!withTables)
            return;
        {
            QSqlDatabase db = connect(QStringLiteral("testcopy"), name);
            CopyToServer(QStringLiteral(PELLORA_DELIVERED_DB), db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("testcopy"));
    }

    ~TestServerDatabase() { admin(QStringLiteral("drop database if exists %1 with (force)").arg(name)); }

    ServerChoice choice() const
    {
        ServerChoice choice = server();
        choice.database = name;
        return choice;
    }

    QString name;
};

// A login role of its own on the test server that must give its password (a member of "pwusers"), dropped at the
// end; connections of the role must be closed by then.
struct PasswordRole
{
    explicit PasswordRole(const QString &password) : name(QStringLiteral("pw%1").arg(QCoreApplication::applicationPid()))
    {
        TestServerDatabase::admin(QStringLiteral("create role %1 login superuser in role pwusers password '%2'").arg(name, password));
    }
    ~PasswordRole() { TestServerDatabase::admin(QStringLiteral("drop role %1").arg(name)); }

    // Writes PostgreSQL's password file at path with one line for the role, readable by its owner only.
    void writePasswordFile(const QString &path, const QString &database, const QString &password) const
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(QStringLiteral("*:*:%1:%2:%3\n").arg(database, name, password).toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QString name;
};

// Runs every test of the object on the SQLite file and then on a server database, when the test server is there.
#define PELLORA_TEST_BOTH_DATABASES(TestObject)                                                                       \
    int main(int argc, char **argv)                                                                                 \
    {                                                                                                               \
        QCoreApplication app(argc, argv);                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                  \
        TestObject tc;                                                                                              \
        int status = QTest::qExec(&tc, argc, argv);                                                                 \
        if (!TestServerDatabase::available()) {                                                                     \
            qWarning("PELLORA_TEST_SERVER is not set: the server run is left out (./test.sh starts a server)");    \
            return status;                                                                                          \
        }                                                                                                           \
        DataEnv::onServer = true;                                                                                   \
        return status | QTest::qExec(&tc, argc, argv);                                                              \
    }
