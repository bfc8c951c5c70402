#include "../support/testserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real program, started as the operator starts it: it must come up and wait at the login window.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void startsAndWaitsForTheLogin()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("pellora"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_PROGRAM), program));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), dir.filePath(QStringLiteral("vrnDemo.mdb"))));
        QFile::setPermissions(dir.filePath(QStringLiteral("vrnDemo.mdb")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program);
        QVERIFY(process.waitForStarted());
        // Still running after the windows were built: it waits for the operator.
        QVERIFY2(!process.waitForFinished(3000), qPrintable(process.readAllStandardError()));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("vrnDemo.mdb.lock"))));
        process.kill();
        process.waitForFinished();
    }

    // The guard against a second copy keeps the database file only: workstations of a server database start side
    // by side, even from one folder.
    void workstationsOfAServerStartSideBySide()
    {
        if (!TestServerDatabase::available())
            QSKIP("PELLORA_TEST_SERVER is not set: ./test.sh starts a test server");
        TestServerDatabase database;
        const ServerChoice server = database.choice();
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("pellora"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_PROGRAM), program));
        QFile ini(dir.filePath(QStringLiteral("pellora.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\r\nhost=%1\r\nport=%2\r\ndatabase=%3\r\nuser=%4\r\n")
                      .arg(server.host).arg(server.port).arg(server.database, server.user).toUtf8());
        ini.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess first, second;
        for (QProcess *p : {&first, &second}) {
            p->setProcessEnvironment(env);
            p->start(program);
            QVERIFY(p->waitForStarted());
        }
        for (QProcess *p : {&first, &second})
            QVERIFY2(!p->waitForFinished(3000), qPrintable(p->readAllStandardError()));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vrnDemo.mdb.lock"))));
        // Both wait at the login with the server database open.
        {
            QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("watch"), database.name);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select count(*) from pg_stat_activity where application_name='Pellora' "
                                          "and datname=current_database()")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 2);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("watch"));
        for (QProcess *p : {&first, &second}) {
            p->kill();
            p->waitForFinished();
        }
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
