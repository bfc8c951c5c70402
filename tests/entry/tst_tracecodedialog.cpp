// Scanning traceability codes on the entry page: the dialog as a scanner meets it (keys as fast as a scanner types
// them), the question before saving a line whose codes do not stand for its quantity, and the setting that every
// outbound package be scanned.

#include "../support/program.h"

#include "app/formmain.h"
#include "entry/entrypage.h"
#include "widgets/dbgrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {
QString National(int serial, const QString &prefix = QStringLiteral("8123456"))
{
    return prefix + QStringLiteral("%1").arg(serial, 13, 10, QLatin1Char('0'));
}

template<typename T>
T *Child(QWidget *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no %s", name);
    return child;
}

// What a scanner does: the code's keys and Enter, with no pause between them.
void Scan(QWidget *dialog, const QString &code)
{
    QLineEdit *field = Child<QLineEdit>(dialog, "edtScan");
    // The group separator comes as the control character, a key of its own.
    const QStringList parts = code.split(QChar(0x1D));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(QChar(0x1D)), Qt::NoModifier);
        QTest::keyClicks(field, parts[i]);
    }
    QTest::keyClick(field, Qt::Key_Return);
}

QStringList Listed(QWidget *dialog)
{
    auto *list = Child<QTableWidget>(dialog, "lstCodes");
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row)
        rows << list->item(row, 0)->text() + QLatin1Char('|') + list->item(row, 1)->text() + QLatin1Char('|')
                    + list->item(row, 2)->text();
    return rows;
}

QString Text(QWidget *dialog, const char *label)
{
    return Child<QLabel>(dialog, label)->text();
}
} // namespace

class TestTraceCodeDialog : public QObject, public EntryPageFixture
{
    Q_OBJECT

    void confirmLine(const QString &name, const QString &quantity, const QString &packaging = QString())
    {
        page->Edit3->setText(QStringLiteral("人民医院"));
        page->Edit6->setText(QStringLiteral("0.1g"));
        page->Edit7->setText(name);
        page->Edit32->setText(QStringLiteral("甲厂"));
        page->ComboBox1->setEditText(QStringLiteral("盒"));
        Child<QLineEdit>(page, "Edit33")->setText(packaging);
        page->Edit9->setText(quantity);
        page->Edit8->setText(QStringLiteral("2"));
        Child<QPushButton>(page, "BitBtn5")->click();
    }

    // Opens the dialog of the selected line with its function key and runs scanning in it.
    void scanWith(const std::function<void(QWidget *)> &scanning)
    {
        bool ran = false;
        WhenModal([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("TraceCodeDialog"));
            scanning(dialog);
            ran = true;
            if (dialog->isVisible())
                QTest::keyClick(Child<QLineEdit>(dialog, "edtScan"), Qt::Key_Escape);
        });
        // The window is active again after an earlier dialog, with the focus on the page, as the clerk's is.
        program->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program->main.get()));
        page->DBGrid1->setFocus();
        QTest::keyClick(page->DBGrid1, Qt::Key_F8);
        QVERIFY(ran);
    }

private slots:
    void init() { startProgram(); }

    void cleanup() { endProgram(); }

    // Codes scanned on a saved note brought back are keyed work: leaving the note asks, as for a changed line;
    // a scan that changes nothing does not.
    void codesScannedOnAReopenedNoteAreNotDroppedUnasked_data()
    {
        QTest::addColumn<bool>("scanned");
        QTest::newRow("a code scanned") << true;
        QTest::newRow("the dialog only opened") << false;
    }

    void codesScannedOnAReopenedNoteAreNotDroppedUnasked()
    {
        QFETCH(bool, scanned);
        confirmLine(QStringLiteral("布洛芬片"), QStringLiteral("1"));
        program->env.answer = true;
        page->BitBtn2->click();
        page->BitBtn10->click();
        QCOMPARE(page->Edit2->text(), Number(1));
        scanWith([&](QWidget *dialog) {
            if (scanned)
                Scan(dialog, National(1));
        });
        program->env.shown.clear();
        program->env.choice = 1;
        page->BitBtn9->click();
        QCOMPARE(program->env.texts(), scanned ? QStringList{QStringLiteral("当前单据尚未保存，要先保存吗？")} : QStringList());
        QCOMPARE(page->Edit2->text(), Number(2));
    }

    void scannedAtScannerSpeed()
    {
        confirmLine(QStringLiteral("布洛芬片"), QStringLiteral("5"), QStringLiteral("1*3"));
        scanWith([&](QWidget *dialog) {
            QCOMPARE(dialog->focusWidget(), Child<QLineEdit>(dialog, "edtScan"));
            QCOMPARE(Text(dialog, "lblCount"), QStringLiteral("已扫 0 / 数量 5"));
            Scan(dialog, National(1));
            Scan(dialog, QStringLiteral("812345600000000000")); // two digits short
            QVERIFY(Text(dialog, "lblMessage").contains(QStringLiteral("扫入的是18位")));
            Scan(dialog, National(1));
            QCOMPARE(Text(dialog, "lblMessage"), QStringLiteral("该追溯码已扫在本行。"));
            Scan(dialog, QStringLiteral("  ") + National(2));
            QCOMPARE(Text(dialog, "lblMessage"), QString());
            QCOMPARE(Listed(dialog), (QStringList{National(1) + QStringLiteral("|国家码|1"),
                                                  National(2) + QStringLiteral("|国家码|1")}));
            QCOMPARE(Text(dialog, "lblCount"), QStringLiteral("已扫 2 / 数量 5"));

            // The first marked as a case of three; the scan field keeps the keys.
            Child<QTableWidget>(dialog, "lstCodes")->setCurrentCell(0, 0);
            Child<QPushButton>(dialog, "btnCase")->click();
            QCOMPARE(Listed(dialog).first(), National(1) + QStringLiteral("|国家码 整箱|3"));
            QCOMPARE(Text(dialog, "lblCount"), QStringLiteral("已扫 4 / 数量 5"));
            QCOMPARE(dialog->focusWidget(), Child<QLineEdit>(dialog, "edtScan"));
            Child<QTableWidget>(dialog, "lstCodes")->setCurrentCell(1, 0);
            Child<QPushButton>(dialog, "btnRemove")->click();
            QCOMPARE(Listed(dialog), QStringList{National(1) + QStringLiteral("|国家码 整箱|3")});
            QCOMPARE(program->env.texts(), QStringList{QStringLiteral("删除追溯码 %1 吗？").arg(National(2))});
            program->env.shown.clear();
            // Enter on an empty scan closes.
            QTest::keyClick(Child<QLineEdit>(dialog, "edtScan"), Qt::Key_Return);
            QVERIFY(!dialog->isVisible());
        });
        QCOMPARE(program->rows(QStringLiteral("select zsm, dys, zx from x_zsmlsb")),
                 QStringList{National(1) + QStringLiteral("|3|1")});
        QVERIFY(program->env.shown.isEmpty());

        // Saving asks about the line that has 3 of its 5 packages scanned; No keeps the note on the form.
        program->env.answer = false;
        page->BitBtn2->click();
        QCOMPARE(program->env.texts(),
                 QStringList{QStringLiteral("以下各行的追溯码与数量不符：\n第1行 布洛芬片：数量 5，追溯码 1 个共 3 件\n仍要保存吗？")});
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{QStringLiteral("0")});
        program->env.answer = true;
        page->BitBtn2->click();
        QCOMPARE(program->rows(QStringLiteral("select zsm, dys from x_zsmb")), QStringList{National(1) + QStringLiteral("|3")});

        // The next note cannot take the same code out again.
        confirmLine(QStringLiteral("布洛芬片"), QStringLiteral("1"));
        scanWith([&](QWidget *dialog) {
            Scan(dialog, National(1));
            QVERIFY(Text(dialog, "lblMessage").contains(QStringLiteral("已随出库单 %1（客户：人民医院）出库").arg(Number(1))));
            QVERIFY(Listed(dialog).isEmpty());
        });
    }

    // A GS1 code whose batch could end in two places is read by the separator, in every form a scanner types it.
    void theScannersSeparator_data()
    {
        // The separator as one key: its key code, its text and modifiers; or a stand-in typed as text.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("prefix");
        const QString gs(QChar(0x1D));
        const int ctrl = int(Qt::ControlModifier), none = int(Qt::NoModifier);
        QTest::newRow("the character") << int(Qt::Key_unknown) << gs << none << QString();
        QTest::newRow("Ctrl+] with the character") << int(Qt::Key_BracketRight) << gs << ctrl << QString();
        QTest::newRow("Ctrl+]") << int(Qt::Key_BracketRight) << QStringLiteral("]") << ctrl << QString();
        QTest::newRow("<GS>") << 0 << QStringLiteral("<GS>") << none << QString();
        QTest::newRow("]d2 and the character") << int(Qt::Key_unknown) << gs << none << QStringLiteral("]d2");
    }

    void theScannersSeparator()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QString, prefix);
        confirmLine(QStringLiteral("布洛芬片"), QStringLiteral("1"));
        scanWith([&](QWidget *dialog) {
            auto *field = Child<QLineEdit>(dialog, "edtScan");
            QVERIFY(Text(dialog, "lblHint").contains(QStringLiteral("Ctrl+]")));
            QTest::keyClicks(field, prefix + QStringLiteral("0106901234567892") + QStringLiteral("10BL24050"));
            if (key == 0)
                QTest::keyClicks(field, text);
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
            // Shown, not swallowed.
            QVERIFY2(field->text().endsWith(QStringLiteral("BL24050<GS>")), qPrintable(field->text()));
            QTest::keyClicks(field, QStringLiteral("1726123121SN21"));
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(Text(dialog, "lblMessage"), QString());
            QCOMPARE(Listed(dialog), QStringList{QStringLiteral("010690123456789221SN21|GS1|1")});
        });
        QCOMPARE(program->rows(QStringLiteral("select ph, yxrq from x_zsmlsb")), QStringList{QStringLiteral("BL24050|2026-12-31")});
        // The line had no batch: closing offered the one its code carries.
        QCOMPARE(program->env.texts(),
                 QStringList{QStringLiteral("本行没有批号，扫入的追溯码都是批号 BL24050、有效期 2026-12-31，填入本行吗？")});
        QCOMPARE(program->rows(QStringLiteral("select ph, yxrq from x_djmxlsb")), QStringList{QStringLiteral("BL24050|2026-12-31")});
    }

    // Every action by keys from the scan field; a scan that goes over the quantity says so at once.
    void theDialogByKeys()
    {
        confirmLine(QStringLiteral("布洛芬片"), QStringLiteral("4"), QStringLiteral("1*3"));
        scanWith([&](QWidget *dialog) {
            auto *field = Child<QLineEdit>(dialog, "edtScan");
            auto *list = Child<QTableWidget>(dialog, "lstCodes");
            for (int serial = 1; serial <= 3; ++serial)
                Scan(dialog, National(serial));
            QCOMPARE(list->currentRow(), 2);
            QTest::keyClick(field, Qt::Key_Up);
            QTest::keyClick(field, Qt::Key_Up);
            QCOMPARE(list->currentRow(), 0);
            QCOMPARE(dialog->focusWidget(), field);
            // F4 marks the selected code a case of three: five packages on a line of four.
            QTest::keyClick(field, Qt::Key_F4);
            QCOMPARE(Listed(dialog).first(), National(1) + QStringLiteral("|国家码 整箱|3"));
            QCOMPARE(Text(dialog, "lblMessage"), QStringLiteral("已扫 5 件，超过本行数量 4 件。"));
            // Delete asks; No keeps the code.
            QTest::keyClick(field, Qt::Key_Down);
            program->env.answer = false;
            QTest::keyClick(field, Qt::Key_Delete);
            QCOMPARE(program->env.texts(), QStringList{QStringLiteral("删除追溯码 %1 吗？").arg(National(2))});
            QCOMPARE(list->rowCount(), 3);
            program->env.answer = true;
            QTest::keyClick(field, Qt::Key_Delete);
            QCOMPARE(Listed(dialog), (QStringList{National(1) + QStringLiteral("|国家码 整箱|3"),
                                                  National(3) + QStringLiteral("|国家码|1")}));
            // The buttons are in the Tab order; a code typed while one has the focus still goes to the scan field.
            QStringList order;
            for (int i = 0; i < 7; ++i) {
                QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
                order << dialog->focusWidget()->objectName();
            }
            QCOMPARE(order, (QStringList{QStringLiteral("lstCodes"), QStringLiteral("btnRemove"), QStringLiteral("btnCase"),
                                         QStringLiteral("btnClose"), QStringLiteral("edtScan"), QStringLiteral("lstCodes"),
                                         QStringLiteral("btnRemove")}));
            QTest::keyClicks(dialog->focusWidget(), National(4));
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            QCOMPARE(list->rowCount(), 3);
            QCOMPARE(Text(dialog, "lblMessage"), QStringLiteral("已扫 5 件，超过本行数量 4 件。"));
            QCOMPARE(dialog->focusWidget(), field);
        });
        // Saving names the over-scanned line.
        program->env.shown.clear();
        program->env.answer = false;
        page->BitBtn2->click();
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("以下各行的追溯码与数量不符：\n第1行 布洛芬片：数量 4，"
                                                                  "追溯码 3 个共 5 件，多扫 1 件\n仍要保存吗？")});
    }

    // A code whose batch differs waits in the dialog for its answer; the scan typed right after it is not lost.
    void noScanLostWhileAsking()
    {
        Child<QLineEdit>(page, "Edit36")->setText(QStringLiteral("B01"));
        confirmLine(QStringLiteral("布洛芬片"), QStringLiteral("3"));
        scanWith([&](QWidget *dialog) {
            auto *field = Child<QLineEdit>(dialog, "edtScan");
            const QString otherBatch = QStringLiteral("0106901234567892") + QStringLiteral("10B02") + QChar(0x1D)
                                       + QStringLiteral("21S1");
            const QString sameBatch = QStringLiteral("0106901234567892") + QStringLiteral("10B01") + QChar(0x1D)
                                      + QStringLiteral("21S3");
            Scan(dialog, otherBatch);
            Scan(dialog, National(1));
            Scan(dialog, QStringLiteral("0106901234567892") + QStringLiteral("10B03") + QChar(0x1D) + QStringLiteral("21S2"));
            Scan(dialog, sameBatch);
            QVERIFY2(Text(dialog, "lblQuestion").contains(QStringLiteral("批号 B02（本行 B01）")),
                     qPrintable(Text(dialog, "lblQuestion")));
            QVERIFY(Text(dialog, "lblQuestion").contains(QStringLiteral("另有 1 个")));
            QCOMPARE(Listed(dialog), (QStringList{National(1) + QStringLiteral("|国家码|1"),
                                                  QStringLiteral("010690123456789221S3|GS1|1")}));
            // Enter on the empty field does not close while a code waits; F2 takes the first, Esc leaves the second.
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QTest::keyClick(field, Qt::Key_F2);
            QVERIFY(Text(dialog, "lblQuestion").contains(QStringLiteral("批号 B03")));
            QTest::keyClick(field, Qt::Key_Escape);
            QVERIFY(dialog->isVisible());
            QCOMPARE(Text(dialog, "lblQuestion"), QString());
            QCOMPARE(Listed(dialog).size(), 3);
            QVERIFY(Listed(dialog).last().startsWith(QStringLiteral("010690123456789221S1|")));
            QTest::keyClick(field, Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
        });
        QVERIFY(program->env.shown.isEmpty());
    }

    void aLineWithoutCodesSavesAsBefore()
    {
        confirmLine(QStringLiteral("布洛芬片"), QStringLiteral("5"));
        page->BitBtn2->click();
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{QStringLiteral("1")});
    }

    // With "出库必须扫码" set, a confirmed outbound line opens the dialog at once and a short line refuses the save.
    void everyOutboundPackageScanned()
    {
        program->main->findChild<QCheckBox *>(QStringLiteral("cbsm"))->click();
        bool offered = false;
        WhenModal([&](QWidget *dialog) {
            offered = dialog->objectName() == QLatin1String("TraceCodeDialog");
            Scan(dialog, National(1));
            QTest::keyClick(Child<QLineEdit>(dialog, "edtScan"), Qt::Key_Escape);
        });
        confirmLine(QStringLiteral("布洛芬片"), QStringLiteral("2"));
        QVERIFY(offered);
        page->BitBtn2->click();
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("出库必须扫码，以下各行的追溯码与数量不符，不能保存：\n"
                                                                  "第1行 布洛芬片：数量 2，追溯码 1 个共 1 件")});
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djhzb")), QStringList{QStringLiteral("0")});
        scanWith([&](QWidget *dialog) { Scan(dialog, National(2)); });
        page->BitBtn2->click();
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_zsmb")), QStringList{QStringLiteral("2")});
    }
};

QTEST_MAIN(TestTraceCodeDialog)
#include "tst_tracecodedialog.moc"
