// The screens that work differently on a server database: the start-up, backup and restore, clearing by date, the
// waits for the server.

#include "../support/testenv.h"

#include "app/formdl.h"
#include "app/formmain.h"
#include "common/error.h"
#include "app/opendatabase.h"
#include "common/today.h"
#include "entry/entrypage.h"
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
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {
// Advice that follows the server's description in a start-up error when the server database cannot
// be opened; startupNamesTheServerItCannotOpen expects it right after server.describe().
const QString Hint = QStringLiteral("\n请检查网络连接，以及数据库服务器是否已启动。");

// Each row of messagesNameTheCause_data carries one of these, and the switch in
// messagesNameTheCause groups them into five set-ups: password prompts, a plain role, a backup, a
// save waiting for a lock, and a copy to the server.
enum class Cause {
    WrongPasswordTyped,
    WrongPasswordInFile,
    PromptCancelled,
    NoCreateRight,
    NoConnectRight,
    HostRefused,
    NoPgDump,
    ServerDown,
    NoExtensionRight,
    SaveWaitsForALock
};
} // namespace
// Registers Cause with Qt's meta-type system so QTest::addColumn<Cause> and QFETCH can carry it as
// a column value.
Q_DECLARE_METATYPE(Cause)

class TestServerScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { DataEnv::ServerOnly(); }

    // The server itself answers, but the database name is changed to one the test never creates,
    // so opening fails at start-up.
    void startupNamesTheServerItCannotOpen()
    {
        TestEnv env;
        ServerChoice server = env.server->choice();
        server.database = QStringLiteral("nosuch");
        env.dm->setServer(server);
        TFormdl dl(*env.dm);
        dl.FormShow();
        // Exactly one message is allowed: the failure is reported once, as "data error", the
        // server's description and Hint, in that order.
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
        // The whole list is compared, so a second message would fail the test as surely as a wrong
        // text.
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
        // PGPASSFILE points libpq at a file the test never writes, so no stored password can
        // answer for the role and the prompt has to.
        qputenv("PGPASSFILE", env.dir.filePath(QStringLiteral("none")).toLocal8Bit());
        env.dm->setServer(server);
        // The first answer is refused and the second accepted, so a successful start-up takes
        // exactly two prompts, both naming the same server description.
        QStringList answers{QStringLiteral("wrong"), QStringLiteral("Secret1")};
        QStringList asked;
        SetPasswordPrompt([&](QWidget *, const QString &database, const QString &) -> std::optional<QString> {
            asked << database;
            // Once the queued answers are used up, returning nullopt acts as the operator
            // cancelling the prompt.
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        });
        TFormdl dl(*env.dm);
        dl.FormShow();
        QCOMPARE(asked, QStringList(2, server.describe()));
        QVERIFY(env.shown.isEmpty());
        QCOMPARE(dl.ComboBox1->count(), 2); // the operators of the server database
        // The connection is closed and the remembered password cleared, so the second FormShow has
        // to prompt again; the answer queue is now empty, so this third prompt is cancelled.
        env.dm->democnn.close();
        env.dm->setServerPassword(QString());
        dl.FormShow();
        QCOMPARE(asked.size(), 3);
        QCOMPARE(env.texts(), QStringList{QStringLiteral("data error\n") + server.describe()
                                          + QStringLiteral("\n没有输入密码，程序没有连接数据库。")});
        // The prompt and PGPASSFILE are reset so later tests neither hit this lambda, which holds
        // references to locals now gone, nor read the missing file.
        SetPasswordPrompt({});
        qunsetenv("PGPASSFILE");
    }

    // What the administrator can mend is named in the message: a password refused or not given, a right the
    // database user lacks, a computer the server turns away, pg_dump missing, the server down for the backup; and
    // a save that waits for the server after a reconnection says so, with 取消, rather than seem to reconnect. In
    // the expected texts %U stands for the database user, %D for the database and %F for the password file.
    void messagesNameTheCause_data()
    {
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password typed") << Cause::WrongPasswordTyped << QStringLiteral("prompt:服务器没有接受这个密码。");
        QTest::newRow("wrong password in the password file")
            << Cause::WrongPasswordInFile << QStringLiteral("prompt:服务器没有接受密码文件 %F 中的密码。");
        QTest::newRow("password prompt cancelled")
            << Cause::PromptCancelled << QStringLiteral("shown:没有输入密码，程序没有连接数据库。");
        QTest::newRow("no right to create the workstation's schema")
            << Cause::NoCreateRight
            << QStringLiteral("shown:数据库用户 %U 没有在数据库 %D 中建立模式的权限（CREATE），本工作站不能建立自己的单据工作表。"
                              "数据库的所有者或管理员 postgres 可以授予它：grant create on database %D to %U;");
        QTest::newRow("no right to use the database")
            << Cause::NoConnectRight
            << QStringLiteral("shown:数据库用户 %U 没有连接数据库 %D 的权限（CONNECT）。数据库的所有者或管理员 postgres "
                              "可以授予它：grant connect on database %D to %U;");
        QTest::newRow("the server's pg_hba.conf does not admit this computer")
            << Cause::HostRefused
            << QStringLiteral("shown:服务器拒绝了这台计算机的连接：服务器的 pg_hba.conf 没有准许它。请管理员按 README 的"
                              "“Several workstations on a PostgreSQL server”一节设置服务器。");
        QTest::newRow("backup without pg_dump")
            << Cause::NoPgDump
            << QStringLiteral("shown:本机没有安装 pg_dump，不能备份服务器数据库。请安装软件包 postgresql-client"
                              "（sudo apt-get install postgresql-client）后再备份。");
        QTest::newRow("backup with the server down")
            << Cause::ServerDown
            << QStringLiteral("shown:连不上数据库服务器，没有备份。请检查网络，或请管理员检查数据库服务器；原有的备份文件保持不变。");
        QTest::newRow("copy to the server without the right to create citext")
            << Cause::NoExtensionRight
            << QStringLiteral("copy:数据库用户 %U 没有在数据库 %D 中建立扩展 citext 的权限：须是这个数据库的所有者，"
                              "或者由管理员 postgres 先在其中执行 create extension citext;。\n");
        QTest::newRow("a save waiting for another connection's lock after a reconnection")
            << Cause::SaveWaitsForALock << QStringLiteral("wait:正在等待服务器答复……|取消");
    }

    void messagesNameTheCause()
    {
        QFETCH(Cause, cause);
        QFETCH(QString, expected);
        TestEnv env;
        ServerChoice server = env.server->choice();
        // The process id makes the role name distinct per test run; the same name is the one
        // dropped during cleanup.
        const QString role = QStringLiteral("plain%1").arg(QCoreApplication::applicationPid());
        // Only the WrongPasswordInFile row writes this file; every row points PGPASSFILE at it,
        // and %F in the expected text is replaced by this path.
        const QString passFile = env.dir.filePath(QStringLiteral("pgpass"));
        qputenv("PGPASSFILE", passFile.toLocal8Bit());
        std::optional<PasswordRole> withPassword;
        QStringList refusals;
        QStringList answers;
        // The third argument is the refusal text of the previous attempt; it is recorded only when
        // non-empty, so refusals.value(0) is the first refusal message the prompt received.
        SetPasswordPrompt([&](QWidget *, const QString &, const QString &refused) -> std::optional<QString> {
            if (!refused.isEmpty())
                refusals << refused;
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        });
        const auto startUp = [&] {
            env.dm->setServer(server);
            TFormdl dl(*env.dm);
            dl.FormShow();
            // A start-up that fails ends the program's event loop, which the test does not run: the request would
            // end every wait box's loop of the later rows at once. It is spent here.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        };
        // Creates a login role with the given extra clause and makes it the connecting user;
        // because server.user then equals role, the cleanup after the switch drops it again.
        const auto plainRole = [&](const QString &also) {
            TestServerDatabase::admin(QStringLiteral("create role %1 login %2").arg(role, also));
            server.user = role;
        };
        QString said;
        switch (cause) {
        case Cause::WrongPasswordTyped:
        case Cause::WrongPasswordInFile:
        case Cause::PromptCancelled: {
            withPassword.emplace(QStringLiteral("Secret3"));
            server.user = withPassword->name;
            if (cause == Cause::WrongPasswordInFile)
                withPassword->writePasswordFile(passFile, QStringLiteral("*"), QStringLiteral("Stale3"));
            if (cause == Cause::WrongPasswordTyped)
                answers << QStringLiteral("wrong");
            startUp();
            // For shown rows, section('\n', 2) drops the first two lines; for example "data
            // error\n<server>\n<cause>" leaves "<cause>", the part the expected text names.
            said = expected.startsWith(QLatin1String("prompt:")) ? QStringLiteral("prompt:") + refusals.value(0)
                                                                 : QStringLiteral("shown:") + env.texts().value(0).section(QLatin1Char('\n'), 2);
            break;
        }
        case Cause::NoCreateRight:
        case Cause::NoConnectRight:
        case Cause::HostRefused:
            // A role that may read and write the tables, as an office's database user would.
            plainRole(cause == Cause::HostRefused ? QStringLiteral("in role hbarefused")
                                                  : QStringLiteral("in role pg_read_all_data, pg_write_all_data"));
            if (cause == Cause::NoConnectRight)
                TestServerDatabase::admin(QStringLiteral("revoke connect on database %1 from public").arg(server.database));
            startUp();
            said = QStringLiteral("shown:") + env.texts().value(0).section(QLatin1Char('\n'), 2);
            break;
        case Cause::NoPgDump:
        case Cause::ServerDown: {
            // The database is opened before the backup; the later change of server or PATH affects
            // only what the backup dialog uses.
            env.open();
            const QByteArray path = qgetenv("PATH");
            if (cause == Cause::NoPgDump)
                qputenv("PATH", env.dir.path().toLocal8Bit());
            else {
                // The server of this workstation gone: a folder where none listens.
                ServerChoice gone = server;
                gone.host = env.dir.path();
                env.dm->setServer(gone);
            }
            TFormxtbf dialog(*env.dm);
            dialog.show();
            dialog.spb1->click();
            // PATH is restored right after the click, before any check can end the row early.
            qputenv("PATH", path);
            // The backup dialog's message is used whole, without the start-up's two leading lines.
            said = QStringLiteral("shown:") + env.texts().value(0);
            break;
        }
        case Cause::SaveWaitsForALock: {
            env.open();
            // The save needs an operator number; it is cleared again at the end of this case.
            CurrentOperatorNo = QStringLiteral("001");
            TFormmain main(*env.dm, *env.global);
            main.AfterLogin();
            EntryPage *page = main.entry;
            page->Edit3->setText(QStringLiteral("人民医院"));
            page->Edit6->setText(QStringLiteral("0.1g"));
            page->Edit7->setText(QStringLiteral("布洛芬片"));
            page->ComboBox1->setEditText(QStringLiteral("盒"));
            page->Edit9->setText(QStringLiteral("10"));
            page->BitBtn5->click();
            // The workstation's session ends; another connection holds a lock the save needs.
            TestServerDatabase::admin(QStringLiteral("select pg_terminate_backend(%1)").arg(env.rows(QStringLiteral("select pg_backend_pid()")).value(0)));
            {
                // A second connection under its own name holds an exclusive lock on x_djhzb inside
                // an open transaction until the timer below commits.
                QSqlDatabase other = TestServerDatabase::connect(QStringLiteral("other"), server.database);
                QSqlQuery lock(other);
                QVERIFY(lock.exec(QStringLiteral("begin")));
                QVERIFY(lock.exec(QStringLiteral("lock table x_djhzb in exclusive mode")));
                // The box that shows while the save waits for the lock, which is let go of then.
                QTimer look;
                // Every 20 ms the timer looks for a visible top-level widget named WaitBox; the
                // first time it finds one it records the label and button texts, then commits so
                // the lock is released and the save can finish.
                connect(&look, &QTimer::timeout, this, [&] {
                    QWidget *box = nullptr;
                    for (QWidget *w : QApplication::topLevelWidgets()) {
                        if (w->objectName() == QLatin1String("WaitBox") && w->isVisible())
                            box = w;
                    }
                    // The check on said keeps the commit and the recorded text to the first
                    // sighting, because the timer keeps firing until stop().
                    if (!box || !said.isEmpty())
                        return;
                    said = QStringLiteral("wait:") + box->findChild<QLabel *>()->text() + QLatin1Char('|')
                           + box->findChild<QPushButton *>()->text();
                    QSqlQuery(other).exec(QStringLiteral("commit"));
                });
                look.start(20);
                // The click returns only after the save completes; meanwhile the wait box's event
                // loop lets the timer fire.
                page->BitBtn2->click();
                look.stop();
                other.close();
            }
            // The connection is removed only after the block has destroyed every QSqlDatabase and
            // QSqlQuery that used it.
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            // The save must succeed without any message, and the single saved row must carry the
            // customer name typed above.
            QVERIFY2(env.shown.isEmpty(), qPrintable(env.texts().join(QLatin1Char('\n'))));
            QCOMPARE(env.column(QStringLiteral("select khmc from x_djhzb")), QStringList{QStringLiteral("人民医院")});
            CurrentOperatorNo.clear();
            break;
        }
        case Cause::NoExtensionRight: {
            plainRole(QString());
            const TestServerDatabase empty(false);
            server.database = empty.name;
            {
                // A direct QPSQL connection as the plain role to the new empty database, not the
                // program's own connection, so CopyToServer runs with only that role's rights.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("copy"));
                db.setHostName(server.host);
                db.setPort(server.port);
                db.setUserName(role);
                db.setDatabaseName(empty.name);
                QVERIFY(db.open());
                try {
                    CopyToServer(QStringLiteral(PELLORA_DELIVERED_DB), db);
                } catch (const PelloraError &e) {
                    said = QStringLiteral("copy:") + e.message();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("copy"));
            break;
        }
        }
        env.dm->democnn.close();
        SetPasswordPrompt({});
        qunsetenv("PGPASSFILE");
        // Only the plain-role rows set server.user to role; their sessions are ended first, then
        // the role is dropped.
        if (server.user == role) {
            TestServerDatabase::admin(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where usename='%1'").arg(role));
            TestServerDatabase::admin(QStringLiteral("drop role %1").arg(role));
        }
        // Placeholders are filled after the switch, because each case may change server.user or
        // server.database.
        expected.replace(QLatin1String("%U"), server.user).replace(QLatin1String("%D"), server.database).replace(QLatin1String("%F"), passFile);
        // Only a prefix is compared, so text after the cause, such as the newline in the citext
        // row, does not fail the test.
        QVERIFY2(said.startsWith(expected), qPrintable(said));
    }

    void backupWritesAnArchiveAndRestoreStaysOnTheServer()
    {
        TestEnv env;
        env.open();
        CurrentOperatorNo = QStringLiteral("005");
        QVERIFY(env.exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')")));
        TFormxtbf dialog(*env.dm);
        dialog.show();
        // On a server database the second button and rb3 stay hidden, and Label2 points the user
        // to pg_restore instead.
        QVERIFY(!dialog.spb2->isVisible());
        QVERIFY(!dialog.rb3->isVisible());
        QVERIFY(dialog.Label2->text().contains(QLatin1String("pg_restore")));
        dialog.spb1->click();
        // The archive is written to the dialog's default folder under the server database's name
        // with a .dump suffix.
        const QString archive = QDir(dialog.DefaultBackupFolder()).filePath(env.server->name + QStringLiteral(".dump"));
        QCOMPARE(env.texts(), QStringList{QStringLiteral("数据备份完毕\n文件夹：%1\n文件：%2")
                                              .arg(QDir::toNativeSeparators(dialog.DefaultBackupFolder()),
                                                   env.server->name + QStringLiteral(".dump"))});
        // The archive as pg_restore reads it: the tables and the row just written.
        QProcess restore;
        // --file=- sends the restore script to standard output, and --data-only with --table keeps
        // it to the rows of x_ckmcb.
        restore.start(QStringLiteral("pg_restore"), {QStringLiteral("--data-only"), QStringLiteral("--table=x_ckmcb"),
                                                     QStringLiteral("--file=-"), archive});
        QVERIFY(restore.waitForFinished());
        QCOMPARE(restore.exitCode(), 0);
        QVERIFY(restore.readAllStandardOutput().contains("一号库"));
        // The program's own connection must still be open after the backup has run.
        QVERIFY(env.dm->democnn.isOpen());

        // The restore is refused from a workstation, also when called directly.
        env.shown.clear();
        // Calling the slot directly bypasses the hidden button, yet the only message shown is the
        // text of Label2.
        dialog.spb2Click();
        QCOMPARE(env.texts(), QStringList{dialog.Label2->text()});
        CurrentOperatorNo.clear();
    }

    void clearingByDateOnTheServer()
    {
        TestEnv env;
        env.open();
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // D1 is dated 40 days back and D2 today, each with a header row and one detail row.
        const QString old = QDate::currentDate().addDays(-40).toString(Qt::ISODate);
        for (const auto &[djh, drq] : {std::pair{QStringLiteral("D1"), old}, {QStringLiteral("D2"), today}}) {
            QVERIFY(env.exec(QStringLiteral("insert into x_djhzb(djh,drq) values('%1','%2')").arg(djh, drq)));
            QVERIFY(env.exec(QStringLiteral("insert into x_djmxb(djh,drq,iid) values('%1','%2',1)").arg(djh, drq)));
        }
        // Five years on, the notes have been kept their time.
        SetCalendar([] { return QDate::currentDate().addYears(5); });
        TFormqcsj dialog(*env.dm, *env.global);
        dialog.show();
        // The range runs from 30 days back to today, so D2 falls inside and is cleared while D1
        // (40 days back) is kept in both tables.
        dialog.Edit1->setText(QDate::currentDate().addDays(-30).toString(Qt::ISODate));
        dialog.Edit2->setText(today);
        dialog.BitBtn1->click();
        // The calendar is reset right after the click, before any check can end the test early.
        SetCalendar({});
        QCOMPARE(env.texts().last(), QStringLiteral("数据清除成功！"));
        QCOMPARE(env.column(QStringLiteral("select djh from x_djhzb")), QStringList{"D1"});
        QCOMPARE(env.column(QStringLiteral("select djh from x_djmxb")), QStringList{"D1"});
        // One change-history entry records the clearing, its action and reason joined by ||.
        QCOMPARE(env.column(QStringLiteral("select dz || yy from x_xgjl")), QStringList{"清除更正笔误"});
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestServerScreens)
#include "tst_serverscreens.moc"
