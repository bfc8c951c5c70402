#include "../support/program.h"

#include "app/formdl.h"
#include "app/formmain.h"
#include "app/formmmxg.h"
#include "app/programrun.h"
#include "common/password.h"
#include "data/instancelock.h"
#include "data/schemaupgrade.h"
#include "master/settingspanel.h"

#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSysInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT

    // Logs in through the dialog's own handler, as typed by the operator.
    static void login(TFormdl &dl, const QString &number, const QString &password)
    {
        dl.ComboBox1->setEditText(number);
        dl.Edit1->setText(password);
        dl.BitBtn1->click();
    }

private slots:
    void loginPaths()
    {
        TestEnv env;
        TFormdl dl(*env.dm);
        dl.FormShow();
        QCOMPARE(dl.ComboBox1->count(), 2);
        QCOMPARE(dl.ComboBox1->itemText(0), QStringLiteral("005"));
        QVERIFY(dl.Label3->text().contains(TFormdl::DefaultPassword));

        LoginSucceeded = false;
        login(dl, QString(), QStringLiteral("123"));
        login(dl, QStringLiteral("005"), QStringLiteral("124"));
        login(dl, QStringLiteral("005"), QString());
        QCOMPARE(env.texts(), (QStringList{QStringLiteral("用户编号不能为空"), QStringLiteral("用户编号或密码不对！"),
                                           QStringLiteral("用户编号或密码不对！")}));
        QVERIFY(!LoginSucceeded);

        // A typed number logs in; no password is kept in clear.
        login(dl, QStringLiteral("005"), QStringLiteral("123"));
        QVERIFY(LoginSucceeded);
        QCOMPARE(CurrentOperatorNo, QStringLiteral("005"));
        QCOMPARE(CurrentOperatorName, QStringLiteral("系统管理员"));
        for (const QString &mm : env.column(QStringLiteral("select mm from zgxxb")))
            QVERIFY(IsPasswordHash(mm));
    }

    void passwordsKeptInClearAreHashedAtLogin()
    {
        TestEnv env;
        env.open();
        QVERIFY(env.exec(QStringLiteral("insert into zgxxb(zgxm,py,bz,mm) values('王五','007','','Abc')")));
        QVERIFY(env.exec(QStringLiteral("insert into zgxxb(zgxm,py,bz,mm) values('赵六','008','','')")));
        TFormdl dl(*env.dm);
        dl.FormShow();
        LoginSucceeded = false;
        login(dl, QStringLiteral("007"), QStringLiteral("abc")); // passwords compare with case
        QVERIFY(!LoginSucceeded);
        login(dl, QStringLiteral("007"), QStringLiteral("Abc"));
        QVERIFY(LoginSucceeded);
        const QString stored = env.column(QStringLiteral("select mm from zgxxb where py='007'")).value(0);
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPassword(stored, QStringLiteral("Abc")));
        // An empty stored password lets in only an empty typed one.
        LoginSucceeded = false;
        login(dl, QStringLiteral("008"), QStringLiteral("x"));
        QVERIFY(!LoginSucceeded);
        login(dl, QStringLiteral("008"), QString());
        QVERIFY(LoginSucceeded);
        QCOMPARE(CurrentOperatorName, QStringLiteral("赵六"));
    }

    void exitAndMissingDatabase()
    {
        TestEnv env;
        TFormdl dl(*env.dm);
        LoginSucceeded = true;
        dl.BitBtn2->click();
        QVERIFY(!LoginSucceeded);

        QFile::remove(env.databaseFile());
        dl.FormShow();
        // The message names the database that could not be opened.
        QCOMPARE(env.texts(), QStringList{QStringLiteral("data error\n数据库文件 ") + QDir::toNativeSeparators(env.databaseFile())});
        QCOMPARE(dl.ComboBox1->count(), 0);
        QVERIFY(!QFile::exists(env.databaseFile())); // no empty database is made in its place
    }

    // A database a newer program wrote is refused with the reason, and left as it was.
    void aNewerDatabaseIsRefused()
    {
        TestEnv env;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
            db.setDatabaseName(env.databaseFile());
            QVERIFY(db.open());
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("pragma user_version = %1").arg(SchemaVersion + 1)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("newer"));
        QFile file(env.databaseFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        TFormdl dl(*env.dm);
        dl.FormShow();
        QCOMPARE(env.texts(), QStringList{QStringLiteral("data error\n数据库文件 ") + QDir::toNativeSeparators(env.databaseFile())
                                          + QLatin1Char('\n') + NewerDatabase(SchemaVersion + 1).message()});
        QCOMPARE(dl.ComboBox1->count(), 0);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void passwordChange()
    {
        TestEnv env;
        env.open();
        TFormmmxg dialog(*env.dm);
        Query &qzg = DemoDM->qzg;
        qzg.close();
        qzg.clear();
        qzg.add(QStringLiteral("select * from zgxxb  order by iid "));
        qzg.open();
        QVERIFY(qzg.locate(QStringLiteral("py"), QStringLiteral("001"))); // another employee than the operator

        struct Case { QString old, fresh, confirm, message; };
        const QList<Case> cases = {
            {QString(), QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("密码录入不全！")},
            {QStringLiteral("123"), QStringLiteral("new"), QStringLiteral("New"), QStringLiteral("密码和确认密码不相同！")},
            {QStringLiteral("999"), QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("原密码输入不对！")},
            {QStringLiteral("123"), QStringLiteral("new"), QStringLiteral("new"), QStringLiteral("登录密码修改成功！")},
        };
        for (const Case &c : cases) {
            env.shown.clear();
            dialog.Edit1->setText(c.old);
            dialog.Edit2->setText(c.fresh);
            dialog.Edit3->setText(c.confirm);
            dialog.BitBtn1->click();
            QCOMPARE(env.texts(), QStringList{c.message});
        }
        const QString stored = env.column(QStringLiteral("select mm from zgxxb where py='001'")).value(0);
        QVERIFY(VerifyPassword(stored, QStringLiteral("new")));
        const QString boss = env.column(QStringLiteral("select mm from zgxxb where py='005'")).value(0);
        QVERIFY(VerifyPassword(boss, QStringLiteral("123")));
        // The dialog is reused: its fields keep what was typed.
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("123"));
    }

    void secondCopyIsRefused()
    {
        TestEnv env;
        InstanceLock first(env.databaseFile());
        QVERIFY(first.acquire());
        InstanceLock second(env.databaseFile());
        QVERIFY(!second.acquire());
        QVERIFY(second.refusal().contains(QStringLiteral("不能再打开第二个")));
    }

    // Locks left behind by a copy that is gone are taken over: one killed before it wrote its lock, one whose
    // process on this machine has ended.
    void staleLocksAreTakenOver_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QProcess ended;
        ended.start(QStringLiteral("true"));
        ended.waitForFinished();
        const QByteArray here = QSysInfo::machineHostName().toUtf8();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x81\xFF\x00 not a lock");
        QTest::newRow("process gone") << QByteArray::number(ended.processId()) + "\npellora\n" + here + "\n";
    }

    void staleLocksAreTakenOver()
    {
        QFETCH(QByteArray, contents);
        TestEnv env;
        QFile lock(env.databaseFile() + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        lock.close();
        InstanceLock instance(env.databaseFile());
        QVERIFY(instance.acquire());
    }

    // A lock written on another machine (a copied folder, a shared drive) may belong to a copy working there: it
    // stays, and the message names that machine and the way on.
    void aLockOfAnotherMachineIsNamedNotTaken()
    {
        TestEnv env;
        const QString file = env.databaseFile() + QStringLiteral(".lock");
        const QByteArray contents = "4242\npellora\nkassa-2\n";
        QFile lock(file);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        lock.close();
        InstanceLock instance(env.databaseFile());
        QVERIFY(!instance.acquire());
        QVERIFY2(instance.refusal().contains(QStringLiteral("“kassa-2”上退出")), qPrintable(instance.refusal()));
        QVERIFY(instance.refusal().contains(QDir::toNativeSeparators(file)));
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), contents);
    }

    // No lock can be made where the folder cannot be written (sysfs refuses every new file, to root as well).
    void anUnwritableFolderIsADataError()
    {
        InstanceLock instance(QStringLiteral("/sys/vrnDemo.mdb"));
        QVERIFY(!instance.acquire());
        QCOMPARE(instance.refusal(), QStringLiteral("data error"));
    }

    // The run ends while the main window is up (a session that logs out ends it so): the windows go before the
    // data module their grids show, the run ends cleanly and the settings are written. What killed writes left
    // beside the database and the settings is cleared at the start; the user's own files stay.
    void aRunEndedWithTheMainWindowUpEndsCleanly()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("vrnDemo.mdb"));
        const QString ini = dir.filePath(QStringLiteral("pellora.ini"));
        QVERIFY(QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), db));
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QStringList leftovers = {QStringLiteral("vrnDemo.mdb.restore"), QStringLiteral("vrnDemo.mdb.restore.Ab12Cd"),
                                       QStringLiteral("pellora.ini.Xy34Zw")};
        const QStringList kept = {QStringLiteral("pellora.ini.old"), QStringLiteral("vrnDemo.mdb.bak"),
                                  QStringLiteral("notes.txt")};
        for (const QString &name : leftovers + kept) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        Messages::setResponder([](Messages::Kind, const QString &, const QString &) { return true; });

        QTimer poll;
        bool loggedIn = false;
        int windowsLeftAtDataModuleEnd = -1;
        connect(&poll, &QTimer::timeout, [&] {
            if (!loggedIn && Formdl && QApplication::activeModalWidget() == Formdl) {
                loggedIn = true;
                login(*Formdl, QStringLiteral("005"), QStringLiteral("123"));
            } else if (loggedIn && Formmain && Formmain->isVisible()) {
                poll.stop();
                // The employees grid shows its rows, one of them current.
                Formmain->pg1->setCurrentWidget(Formmain->TabSheet4);
                connect(DemoDM, &QObject::destroyed, [&] {
                    const QWidgetList widgets = QApplication::allWidgets();
                    windowsLeftAtDataModuleEnd = int(std::count_if(widgets.cbegin(), widgets.cend(), [](QWidget *w) {
                        return qobject_cast<TFormmain *>(w) != nullptr;
                    }));
                });
                QCoreApplication::quit();
            }
        });
        poll.start(20);
        const int status = RunProgram(db, ini);
        Messages::setResponder({});

        QCOMPARE(status, 0);
        QVERIFY(loggedIn);
        QCOMPARE(windowsLeftAtDataModuleEnd, 0);
        QVERIFY(QFile::exists(ini));
        QVERIFY(QFile::exists(db + QStringLiteral(".lock")) == false);
        for (const QString &name : leftovers)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    }

    void userPageChangesRefreshThatPage()
    {
        TestEnv env;
        env.open();
        TFormmain main(*env.dm, *env.global);
        main.show();
        main.SelectPage(main.TabSheet4);
        QVERIFY(!DemoDM->qzg.isActive()); // the program bringing a page up refreshes nothing
        main.SelectPage(main.TabSheet1);

        QTabBar *bar = main.pg1->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(main.pg1->indexOf(main.TabSheet4)).center());
        QCOMPARE(main.pg1->currentWidget(), main.TabSheet4);
        QVERIFY(DemoDM->qzg.isActive());
        QCOMPARE(DemoDM->qzg.recordCount(), 2);
        QVERIFY(DemoDM->qkh2.isActive() && DemoDM->qsp.isActive());
        QCOMPARE(main.settings->Edit29->text(), Global->str_gsmc);

        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(main.pg1->indexOf(main.TabSheet5)).center());
        QVERIFY(DemoDM->qcj.isActive() && DemoDM->qck.isActive() && DemoDM->qpz.isActive());
    }

    // The window opens maximised; restored, it leaves room on the screen for a window manager's frame, so that its
    // title bar and bottom edge stay on the screen.
    void theWindowRestoresWithinTheScreen()
    {
        Program program;
        QVERIFY(program.main->isMaximized());
        const QRect available = program.main->screen()->availableGeometry();
        const QRect restored = program.main->normalGeometry();
        QVERIFY2(available.contains(restored) && restored.height() < available.height(),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(restored.x()).arg(restored.y()).arg(restored.width()).arg(restored.height())));
    }

    // The caption names the company as saved on the master data page, its telephone after it; a value at its
    // shipped default or left empty is not shown.
    void theCaptionNamesTheCompany_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QString>("caption");
        QTest::newRow("both") << QStringLiteral("康民医药") << "0571-88886666" << QStringLiteral("Pellora 康民医药 0571-88886666");
        QTest::newRow("the name alone") << QStringLiteral("康民医药") << "" << QStringLiteral("Pellora 康民医药");
        QTest::newRow("the telephone still the placeholder") << QStringLiteral("康民医药") << TGlobal::SupplierTelephone
                                                             << QStringLiteral("Pellora 康民医药");
        QTest::newRow("blanks") << QStringLiteral("  ") << " " << QStringLiteral("Pellora");
    }

    void theCaptionNamesTheCompany()
    {
        QFETCH(QString, name);
        QFETCH(QString, telephone);
        QFETCH(QString, caption);
        Program program;
        program.main->pg1->setCurrentWidget(program.main->TabSheet4);
        program.main->settings->Edit29->setText(name);
        program.main->settings->Edit30->setText(telephone);
        program.main->settings->BitBtn30->click();
        QCOMPARE(program.main->windowTitle(), caption);
        // The next start reads the same from the settings file.
        QCOMPARE(TGlobal(program.env.global->fileName()).WindowTitle(), caption);
    }

    void pagesInTabOrder()
    {
        TestEnv env;
        TFormmain main(*env.dm, *env.global);
        // The company's details at their shipped defaults are the supplier's: the program's name alone.
        QCOMPARE(main.windowTitle(), QStringLiteral("Pellora"));
        // Shipped as a plain placeholder in the telephone's format: area code, "-", eight digits, all zeros.
        QVERIFY(QRegularExpression(QStringLiteral("^0{4}-0{8}$")).match(TGlobal::SupplierTelephone).hasMatch());
        const QStringList captions = {QStringLiteral("单据录入"), QStringLiteral("单据明细查询"), QStringLiteral("单据汇总"),
                                      QStringLiteral("销售分析"), QStringLiteral("库存查询"), QStringLiteral("基础数据管理"),
                                      QStringLiteral("在线帮助")};
        const QList<QWidget *> pages = {main.TabSheet1, main.TabSheet2, main.TabSheet3, main.TabSheet6,
                                        main.TabSheet7, main.TabSheet4, main.TabSheet5};
        QCOMPARE(main.pg1->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(main.pg1->tabText(i), captions[i]);
            QCOMPARE(main.pg1->widget(i), pages[i]);
        }
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
