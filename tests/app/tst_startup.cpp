#include "../support/testenv.h"

#include "app/formdl.h"
#include "app/formmain.h"
#include "app/formmmxg.h"
#include "common/password.h"
#include "data/instancelock.h"
#include "master/settingspanel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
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
        TFormdl dl;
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
        TFormdl dl;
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
        TFormdl dl;
        LoginSucceeded = true;
        dl.BitBtn2->click();
        QVERIFY(!LoginSucceeded);

        QFile::remove(env.databaseFile());
        dl.FormShow();
        QCOMPARE(env.texts(), QStringList{QStringLiteral("data error")});
        QCOMPARE(dl.ComboBox1->count(), 0);
        QVERIFY(!QFile::exists(env.databaseFile())); // no empty database is made in its place
    }

    void passwordChange()
    {
        TestEnv env;
        env.open();
        TFormmmxg dialog;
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
    }

    void userPageChangesRefreshThatPage()
    {
        TestEnv env;
        env.open();
        TFormmain main;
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

    void pagesInTabOrder()
    {
        // The main window is made before the data module, as the program does.
        TDemoDM *dm = DemoDM;
        DemoDM = nullptr;
        TFormmain main;
        DemoDM = dm;
        QCOMPARE(main.windowTitle(), QStringLiteral("Pellora ") + TGlobal::SupplierTelephone);
        // Shipped as a plain placeholder in the telephone's format: area code, "-", eight digits, all zeros.
        QVERIFY(QRegularExpression(QStringLiteral("^0{4}-0{8}$")).match(TGlobal::SupplierTelephone).hasMatch());
        const QStringList captions = {QStringLiteral("单据录入"), QStringLiteral("单据明细查询"), QStringLiteral("单据汇总"),
                                      QStringLiteral("销售分析"), QStringLiteral("基础数据管理"), QStringLiteral("在线帮助")};
        const QList<QWidget *> pages = {main.TabSheet1, main.TabSheet2, main.TabSheet3,
                                        main.TabSheet6, main.TabSheet4, main.TabSheet5};
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(main.pg1->tabText(i), captions[i]);
            QCOMPARE(main.pg1->widget(i), pages[i]);
        }
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
