// The screens that work differently on a server database: the start-up, backup and restore, clearing by date.

#include "../support/testenv.h"

#include "app/formdl.h"
#include "app/opendatabase.h"
#include "maint/formqcsj.h"
#include "maint/formxtbf.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
const QString Hint = QStringLiteral("\n请检查网络连接，以及数据库服务器是否已启动。");
}

class TestServerScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DataEnv::ServerOnly(); }

    void startupNamesTheServerItCannotOpen()
    {
        TestEnv env;
        ServerChoice server = env.server->choice();
        server.database = QStringLiteral("nosuch");
        env.dm->setServer(server);
        TFormdl dl(*env.dm);
        dl.FormShow();
        QCOMPARE(env.texts().size(), 1);
        QCOMPARE(env.texts().first(), QStringLiteral("data error\n") + server.describe() + Hint);
    }

    // A server database that answers but holds no tables of the program: the start-up says why it ends.
    void startupSaysWhyItRefusesAServer()
    {
        TestEnv env;
        const TestServerDatabase empty(false);
        env.dm->setServer(empty.choice());
        TFormdl dl(*env.dm);
        dl.FormShow();
        QCOMPARE(env.texts(), QStringList{QStringLiteral("data error\n") + empty.choice().describe()
                                          + QStringLiteral("\n数据库 %1 中没有 Pellora 的数据表。").arg(empty.name)});
    }

    // At start-up the operator is asked for a password that PostgreSQL's password file does not give, again after
    // a wrong one, and may give up.
    void startupAsksForThePassword()
    {
        const PasswordRole role(QStringLiteral("Secret1"));
        TestEnv env;
        ServerChoice server = env.server->choice();
        server.user = role.name;
        qputenv("PGPASSFILE", env.dir.filePath(QStringLiteral("none")).toLocal8Bit());
        env.dm->setServer(server);
        QStringList answers{QStringLiteral("wrong"), QStringLiteral("Secret1")};
        QStringList asked;
        SetPasswordPrompt([&](QWidget *, const QString &database) -> std::optional<QString> {
            asked << database;
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        });
        TFormdl dl(*env.dm);
        dl.FormShow();
        QCOMPARE(asked, QStringList(2, server.describe()));
        QVERIFY(env.shown.isEmpty());
        QCOMPARE(dl.ComboBox1->count(), 2); // the operators of the server database
        env.dm->democnn.close();
        env.dm->setServerPassword(QString());
        dl.FormShow();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(env.texts(), QStringList{QStringLiteral("data error\n") + server.describe() + Hint});
        SetPasswordPrompt({});
        qunsetenv("PGPASSFILE");
    }

    void backupWritesAnArchiveAndRestoreStaysOnTheServer()
    {
        TestEnv env;
        env.open();
        CurrentOperatorNo = QStringLiteral("005");
        QVERIFY(env.exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')")));
        TFormxtbf dialog(*env.dm);
        dialog.show();
        QVERIFY(!dialog.spb2->isVisible());
        QVERIFY(!dialog.rb3->isVisible());
        QVERIFY(dialog.Label2->text().contains(QLatin1String("pg_restore")));
        dialog.spb1->click();
        const QString archive = QDir(dialog.DefaultBackupFolder()).filePath(env.server->name + QStringLiteral(".dump"));
        QCOMPARE(env.texts(), QStringList{QStringLiteral("数据备份完毕\n文件夹：%1\n文件：%2")
                                              .arg(QDir::toNativeSeparators(dialog.DefaultBackupFolder()),
                                                   env.server->name + QStringLiteral(".dump"))});
        // The archive as pg_restore reads it: the tables and the row just written.
        QProcess restore;
        restore.start(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--table=x_ckmcb"),
                                                     QStringLiteral("--file=-"), archive});
        QVERIFY(restore.waitForFinished());
        QCOMPARE(restore.exitCode(), 0);
        QVERIFY(restore.readAllStandardOutput().contains("一号库"));
        QVERIFY(env.dm->democnn.isOpen());

        // The restore is refused from a workstation, also when called directly.
        env.shown.clear();
        dialog.spb2Click();
        QCOMPARE(env.texts(), QStringList{dialog.Label2->text()});
        CurrentOperatorNo.clear();
    }

    void clearingByDateOnTheServer()
    {
        TestEnv env;
        env.open();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString old = QDate::currentDate().addDays(-40).toString(Qt::ISODate);
        for (const auto &[djh, drq] : {std::pair{QStringLiteral("D1"), old}, {QStringLiteral("D2"), today}}) {
            QVERIFY(env.exec(QStringLiteral("insert into x_djhzb(djh,drq) values('%1','%2')").arg(djh, drq)));
            QVERIFY(env.exec(QStringLiteral("insert into x_djmxb(djh,drq,iid) values('%1','%2',1)").arg(djh, drq)));
        }
        TFormqcsj dialog(*env.dm);
        dialog.show();
        dialog.BitBtn1->click();
        QCOMPARE(env.texts().last(), QStringLiteral("数据清除成功！"));
        QCOMPARE(env.column(QStringLiteral("select djh from x_djhzb")), QStringList{"D1"});
        QCOMPARE(env.column(QStringLiteral("select djh from x_djmxb")), QStringList{"D1"});
    }
};

QTEST_MAIN(TestServerScreens)
#include "tst_serverscreens.moc"
