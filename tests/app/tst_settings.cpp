#include "../support/dataenv.h"

#include "common/error.h"
#include "common/global.h"
#include "data/datamod.h"
#include "master/settingspanel.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

    static QByteArray read(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void init()
    {
        Messages::setResponder([](Messages::Kind, const QString &, const QString &) { return true; });
    }

    void firstRunWritesTheDefaults()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pellora.ini"));
        {
            TGlobal g(file);
            QCOMPARE(g.strdyf, QStringLiteral("N"));
            QCOMPARE(g.strdyhs, QStringLiteral("5"));
            QCOMPARE(g.stra43, QStringLiteral("Y"));
            QCOMPARE(g.str_gsmc, QStringLiteral("Korvane软件"));
            QVERIFY(!QFile::exists(file));
            g.Save(); // as the program does at the end of its run
        }
        // Read back by Qt's own INI reader: one section, the eighteen keys in order.
        QSettings ini(file, QSettings::IniFormat);
        QCOMPARE(ini.childGroups(), QStringList{QStringLiteral("Judge")});
        const QByteArray bytes = read(file);
        const QList<QByteArray> expected = {"str_zg=", "str_kj=", "str_skr=", "str_bt=", "str_qy=", "strdyf=N",
                                            "strdyfs1=Y", "strdyfs2=N", "str_gsmc=Korvane\xC8\xED\xBC\xFE",
                                            "str_gsdh=", "str_gsdz=\xD5\xE3\xBD\xAD\xCA\xA1", "str_ywy=",
                                            "strjwh=", "strpzwj=", "stra4=N", "strdyhs=5", "stra43=Y",
                                            "strqyjy=Y"};
        qsizetype at = bytes.indexOf("[Judge]");
        QVERIFY(at >= 0);
        for (const QByteArray &line : expected) {
            const qsizetype next = bytes.indexOf("\n" + line, at);
            QVERIFY2(next > at, line.constData());
            at = next;
        }
    }

    void sectionInAnyCaseIsReadAndOtherContentKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pellora.ini"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("[Other]\r\nkeep=1\r\n\r\n[JUDGE]\r\nSTRDYF=Y\r\nstr_gsmc=\xB4\xF3\xBB\xAA\r\nmine=yes\r\n");
        f.close();
        {
            TGlobal g(file);
            QCOMPARE(g.strdyf, QStringLiteral("Y"));
            QCOMPARE(g.str_gsmc, QStringLiteral("大华"));
            g.str_skr = QStringLiteral("李四");
            g.Save();
        }
        const QByteArray bytes = read(file);
        QVERIFY(bytes.contains("[Other]\r\nkeep=1"));
        QVERIFY(bytes.contains("mine=yes"));
        QVERIFY(bytes.contains("str_skr=\xC0\xEE\xCB\xC4"));
        QCOMPARE(bytes.count("[JUDGE]"), 1);
        QCOMPARE(bytes.count("strdyf="), 0); // the key keeps the spelling it had
        QVERIFY(bytes.contains("STRDYF=Y"));
    }

    // Bytes that are not GBK in front of a section or a key: a byte-order mark, a lone lead byte, bytes GBK never
    // uses. Every key is read and, after a save, is still there once with its value.
    void keysBehindBytesThatAreNotGbkSurvive_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("byte-order mark before the section") << QByteArray("\xEF\xBB\xBF[Judge]\r\nstrdyf=Y\r\nstr_gsmc=\xB4\xF3\xBB\xAA\r\n");
        QTest::newRow("lead byte before a key") << QByteArray("[Judge]\r\n\x81strdyf=Y\r\nstr_gsmc=\xB4\xF3\xBB\xAA\r\n");
        QTest::newRow("0x80 and 0xFF before keys") << QByteArray("[Judge]\r\n\x80strdyf=Y\r\n\xFF\xFFstr_gsmc=\xB4\xF3\xBB\xAA\r\n");
        QTest::newRow("lead byte ending a value") << QByteArray("[Judge]\nstr_bt=\x81\nstrdyf=Y\nstr_gsmc=\xB4\xF3\xBB\xAA\xFE\n");
        QTest::newRow("lead byte ending a section name") << QByteArray("[Other\x81]\r\nx=1\r\n[Judge]\r\nstrdyf=Y\r\nstr_gsmc=\xB4\xF3\xBB\xAA\r\n");
    }

    void keysBehindBytesThatAreNotGbkSurvive()
    {
        QFETCH(QByteArray, text);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pellora.ini"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        for (int run = 0; run < 2; ++run) {
            TGlobal g(file);
            QCOMPARE(g.strdyf, QStringLiteral("Y"));
            QVERIFY(g.str_gsmc.startsWith(QStringLiteral("大华")));
            QCOMPARE(g.strdyhs, QStringLiteral("5"));
        }
        const QByteArray bytes = read(file);
        QCOMPARE(bytes.count("strdyf="), 1);
        QCOMPARE(bytes.count("str_gsmc="), 1);
        QCOMPARE(bytes.count("[Judge]"), 1);
    }

    void failedWriteNamesTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("missing/pellora.ini"));
        TGlobal g(file);
        try {
            g.Save();
            QFAIL("the write should fail");
        } catch (const PelloraError &e) {
            QVERIFY(e.message().contains(file));
        }
    }

    void showingSettingsRunsTheActionsOfChangedControls()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pellora.ini"));
        DataEnv data;
        data.open();
        TGlobal g(file);
        Global = &g;
        SettingsPanel panel(*data.dm, g);
        panel.ShowSettings();
        // stra43 "Y" selects the whole sheet, which sets its values in memory; A3 is chosen and written at once.
        QVERIFY(panel.ra41->isChecked());
        QCOMPARE(g.stra43, QStringLiteral("1"));
        QCOMPARE(g.strdyhs, QStringLiteral("1000"));
        QVERIFY(panel.rrbb->isChecked());
        QVERIFY(panel.cbjy->isChecked());
        QCOMPARE(panel.Edit29->text(), QStringLiteral("Korvane软件"));
        // Ticking cbjy wrote the whole section, the layout values set just before included.
        QVERIFY(read(file).contains("stra43=1"));

        // The user chooses halves: memory only until the end of the run.
        panel.ra42->click();
        QCOMPARE(g.stra43, QStringLiteral("2"));
        QCOMPARE(g.strdyhs, QStringLiteral("12"));
        QVERIFY(read(file).contains("strdyhs=1000"));
        // The whole sheet listing the codes, and back: shown again, it is the one chosen.
        panel.ra4z->click();
        QCOMPARE(g.stra43 + QLatin1Char('|') + g.strdyhs, QStringLiteral("4|1000"));
        panel.ShowSettings();
        QVERIFY(panel.ra4z->isChecked());
        panel.ra42->click();

        // Check boxes write at once.
        panel.cbjy->click();
        QVERIFY(read(file).contains("strqyjy=N"));
        panel.cbjy->click();
        QVERIFY(read(file).contains("strqyjy=Y"));
        panel.cbdy->click();
        QVERIFY(read(file).contains("strdyf=Y"));
        // The licence checks are off until ticked.
        QVERIFY(!panel.cbshzz->isChecked());
        QVERIFY(!panel.cbzzts->isChecked());
        panel.cbshzz->click();
        QVERIFY(read(file).contains("strshzz=Y"));
        panel.cbzzts->click();
        QVERIFY(read(file).contains("strzzts=Y"));
        // Switching the licence checks is kept in the change history.
        QCOMPARE(data.rows(QStringLiteral("select dz, nr from x_xgjl order by id")),
                 (QStringList{QStringLiteral("设置|[[\"设置\",0,\"\",\"销售前审核资质\",\"关闭\",\"开启\"]]"),
                              QStringLiteral("设置|[[\"设置\",0,\"\",\"资质不符时仅提示\",\"关闭\",\"开启\"]]")}));

        panel.Edit29->setText(QStringLiteral("仁和医药"));
        panel.BitBtn30->click();
        QVERIFY(read(file).contains("str_gsmc=\xC8\xCA\xBA\xCD\xD2\xBD\xD2\xA9"));

        g.Save(); // what the end of the run does
        QVERIFY(read(file).contains("stra43=2"));
        QVERIFY(read(file).contains("strdyhs=12"));
        Global = nullptr;
    }

    // The inbound right for every operator: its box shows the setting, only the super-user may change it, and a
    // change is written to the settings file at once.
    void inboundRightBox_data()
    {
        QTest::addColumn<QString>("operatorNo");
        QTest::addColumn<bool>("mayChange");
        QTest::newRow("super-user") << "005" << true;
        QTest::newRow("clerk") << "001" << false;
    }

    void inboundRightBox()
    {
        QFETCH(QString, operatorNo);
        QFETCH(bool, mayChange);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pellora.ini"));
        DataEnv data;
        TGlobal g(file);
        CurrentOperatorNo = operatorNo;
        SettingsPanel panel(*data.dm, g);
        panel.ShowSettings();
        auto *box = panel.findChild<QCheckBox *>(QStringLiteral("cbrk"));
        QVERIFY(!box->isChecked());
        QCOMPARE(box->isEnabled(), mayChange);
        if (mayChange) {
            box->click();
            QVERIFY(read(file).contains("strrkd=Y"));
            TGlobal reread(file);
            QCOMPARE(reread.strrkd, QStringLiteral("Y"));
            box->click();
            QVERIFY(read(file).contains("strrkd=N"));
        }
        CurrentOperatorNo.clear();
    }

    // The years a saved note is kept: 5 unless set, changed by the super-user alone, written at once, and the
    // change an entry of the change history.
    void retentionYears_data()
    {
        QTest::addColumn<QString>("operatorNo");
        QTest::addColumn<bool>("mayChange");
        QTest::newRow("super-user") << "005" << true;
        QTest::newRow("clerk") << "001" << false;
    }

    void retentionYears()
    {
        QFETCH(QString, operatorNo);
        QFETCH(bool, mayChange);
        DataEnv data;
        data.open();
        TGlobal &g = *data.global;
        CurrentOperatorNo = operatorNo;
        SettingsPanel panel(*data.dm, g);
        panel.ShowSettings();
        QCOMPARE(panel.sebcnx->value(), 5);
        QCOMPARE(panel.sebcnx->isEnabled(), mayChange);
        QCOMPARE(panel.BitBtnBcnx->isEnabled(), mayChange);
        panel.sebcnx->setValue(7);
        panel.BitBtnBcnxClick();
        const QStringList entries = data.rows(QStringLiteral("select czyh, dz, nr from x_xgjl"));
        if (mayChange) {
            QVERIFY(read(g.fileName()).contains("strbcnx=7"));
            QCOMPARE(TGlobal(g.fileName()).retentionYears(), 7);
            QCOMPARE(entries, QStringList{QStringLiteral("005|设置|[[\"设置\",0,\"\",\"单据保存年限\",\"5\",\"7\"]]")});
        } else {
            QCOMPARE(g.retentionYears(), 5);
            QCOMPARE(entries, QStringList{});
        }
        CurrentOperatorNo.clear();
    }

    // "出库必须复核" is off until ticked; each switch is written at once and is an entry in the change history, and
    // showing the settings again writes nothing.
    void reviewRequiredBox()
    {
        DataEnv data;
        data.open();
        TGlobal &g = *data.global;
        CurrentOperatorNo = QStringLiteral("001");
        SettingsPanel panel(*data.dm, g);
        panel.ShowSettings();
        QVERIFY(!panel.cbbxfh->isChecked());
        panel.cbbxfh->click();
        QVERIFY(read(g.fileName()).contains("strbxfh=Y"));
        panel.ShowSettings();
        panel.cbbxfh->click();
        QVERIFY(read(g.fileName()).contains("strbxfh=N"));
        QCOMPARE(data.rows(QStringLiteral("select czyh, dz, nr from x_xgjl order by id")),
                 (QStringList{QStringLiteral("001|设置|[[\"设置\",0,\"\",\"出库必须复核\",\"关闭\",\"开启\"]]"),
                              QStringLiteral("001|设置|[[\"设置\",0,\"\",\"出库必须复核\",\"开启\",\"关闭\"]]")}));
        CurrentOperatorNo.clear();
    }

    // Shipping the batch that expires first: "近效期先出" on by default, shown without an entry, and each switch an
    // entry of the change history; the near days 90 by default and written at once.
    void nearestExpiryFirst()
    {
        DataEnv data;
        data.open();
        TGlobal &g = *data.global;
        CurrentOperatorNo = QStringLiteral("001");
        SettingsPanel panel(*data.dm, g);
        panel.ShowSettings();
        QVERIFY(panel.cbjxqxc->isChecked());
        QCOMPARE(panel.sejxts->value(), 90);
        QCOMPARE(data.rows(QStringLiteral("select count(*) from x_xgjl")), QStringList{QStringLiteral("0")});
        panel.cbjxqxc->click();
        QVERIFY(read(g.fileName()).contains("strjxqxc=N"));
        panel.cbjxqxc->click();
        QCOMPARE(data.rows(QStringLiteral("select czyh, dz, nr from x_xgjl order by id")),
                 (QStringList{QStringLiteral("001|设置|[[\"设置\",0,\"\",\"近效期先出\",\"开启\",\"关闭\"]]"),
                              QStringLiteral("001|设置|[[\"设置\",0,\"\",\"近效期先出\",\"关闭\",\"开启\"]]")}));
        panel.ShowSettings();
        QCOMPARE(data.rows(QStringLiteral("select count(*) from x_xgjl")), QStringList{QStringLiteral("2")});
        panel.sejxts->setValue(30);
        QVERIFY(read(g.fileName()).contains("strjxts=30"));
        QCOMPARE(TGlobal(g.fileName()).nearExpiryDays(), 30);
        CurrentOperatorNo.clear();
    }

    void executableNameGivesTheIniName()
    {
        QVERIFY(TGlobal::DefaultFileName().endsWith(QStringLiteral("/tst_settings.ini")));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
