// "追溯码查询" from the stock page: a code scanned gives the notes that moved it, a product's batch its codes, and
// the codes of a date range export to .xls and .xlsx for the traceability platform.

#include "../support/gridrows.h"
#include "../support/program.h"
#include "../support/sheets.h"

#include "query/stockpage.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// The national code on both notes; its first seven digits, 8123456, are the cpm stored with it,
// and the scan below types those seven as full-width digits.
const QString Code = QStringLiteral("81234560000000000001");
const QString Gtin = QStringLiteral("06901234567892");
// The key stored as the GS1 row's zsm: "01", the GTIN, then "21S9"; the scan later adds a
// "17261231<GS>" segment between them and must still find this row.
const QString Gs1Key = QStringLiteral("01") + Gtin + QStringLiteral("21S9");

} // namespace

// Each test gets a newly seeded Program and drives the trace code dialog through inDialog, so
// tests see only the rows that init inserts.
class TestTraceCodeQuery : public QObject
{
    Q_OBJECT

    std::unique_ptr<Program> program;

    // Runs the steps in the dialog opened from the stock page, then closes it.
    void inDialog(const std::function<void(QWidget *)> &steps)
    {
        // Set only after the steps have run. A failed QCOMPARE in a lambda only returns from that
        // lambda, so a wrong dialog name leaves this false and the QVERIFY after the click reports
        // it.
        bool ran = false;
        // The handler is registered before the button is clicked, because the click is what opens
        // the dialog it handles.
        WhenModal([&](QWidget *dialog) {
            QCOMPARE(dialog->objectName(), QStringLiteral("TraceCodeQueryDialog"));
            steps(dialog);
            ran = true;
            // Closing the dialog ends its modal run, so the click call returns and the test goes
            // on.
            static_cast<QDialog *>(dialog)->reject();
        });
        program->main->findChild<QPushButton *>(QStringLiteral("btnZsmcx"))->click();
        QVERIFY(ran);
    }

private slots:
    void init()
    {
        // A new Program for each test, so rows written by one test never reach the next.
        program = std::make_unique<Program>();
        // A note out on May 1 with a national code and a GS1 code, a return of the national code on May 9.
        for (const QString &sql : {
                 // Between them the notes hold three code rows: two on the May 1 outbound line
                 // (iid 1) and one on the May 9 inbound line (iid 5). A May 1–8 range finds 2
                 // codes, and batch B01 finds all 3.
                 QStringLiteral("insert into x_djhzb(djh,khmc,drq,djlx) values('20240501000001','人民医院','2024-05-01','出库单'),"
                                "('20240509000001','人民医院','2024-05-09','入库单')"),
                 QStringLiteral("insert into x_djmxb(djh,khmc,drq,spmc,xhgg,ph,yxrq,sl,djlx,iid) values"
                                "('20240501000001','人民医院','2024-05-01','布洛芬片','0.1g','B01','2026-12-31',2,'出库单',1),"
                                "('20240509000001','人民医院','2024-05-09','布洛芬片','0.1g','B01','2026-12-31',1,'入库单',5)"),
                 QStringLiteral("insert into x_zsmb(djh,iid,drq,djlx,zsm,xs,dys,zx,cpm) values"
                                "('20240501000001',1,'2024-05-01','出库单','%1','国家码',1,0,'8123456'),"
                                "('20240501000001',1,'2024-05-01','出库单','%2','GS1',1,0,'%3'),"
                                "('20240509000001',5,'2024-05-09','入库单','%1','国家码',1,0,'8123456')").arg(Code, Gs1Key, Gtin)}) {
            // The failing statement is printed with the failure.
            QVERIFY2(program->env.exec(sql), qPrintable(sql));
        }
    }

    void cleanup() { program.reset(); }

    void aCodeTellsWhereItWent()
    {
        inDialog([&](QWidget *dialog) {
            auto *grid = dialog->findChild<DbGrid *>(QStringLiteral("grdCodes"));
            auto *code = dialog->findChild<QLineEdit *>(QStringLiteral("edtCode"));
            // Scanned, with the blanks and full-width digits an input method leaves.
            for (const QChar c : QStringLiteral(" ８１２３４５６") + Code.mid(7)) {
                // QTest::keyClick takes only a Latin-1 character, so anything above ASCII goes in
                // as an input-method commit.
                if (c.unicode() < 128) {
                    QTest::keyClick(code, c.toLatin1());
                } else {
                    QInputMethodEvent typed;
                    typed.setCommitString(QString(c));
                    QApplication::sendEvent(code, &typed);
                }
            }
            QTest::keyClick(code, Qt::Key_Return);
            // The May 9 note is stored as 入库单, but its row must read 退货 in the last compared
            // column.
            QCOMPARE(GridRows(grid, {0, 1, 2, 3, 5, 6, 7, 9}),
                     (QStringList{QStringLiteral("20240501000001|2024-05-01|人民医院|布洛芬片|B01|2026-12-31|%1|出库单").arg(Code),
                                  QStringLiteral("20240509000001|2024-05-09|人民医院|布洛芬片|B01|2026-12-31|%1|退货").arg(Code)}));
            // A GS1 scan, separator and all, finds its package.
            code->clear();
            QTest::keyClicks(code, QStringLiteral("01") + Gtin + QStringLiteral("17261231<GS>21S9"));
            QTest::keyClick(code, Qt::Key_Return);
            // Only the GS1 row matches, and the note number and stored key are the only columns
            // compared.
            QCOMPARE(GridRows(grid, {0, 7}), QStringList{QStringLiteral("20240501000001|") + Gs1Key});

            dialog->findChild<QLineEdit *>(QStringLiteral("edtProduct"))->setText(QStringLiteral("布洛芬片"));
            dialog->findChild<QLineEdit *>(QStringLiteral("edtBatch"))->setText(QStringLiteral("B01"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnBatch"))->click();
            // Product and batch together find every code row of batch B01 on both notes: 3 rows.
            QCOMPARE(GridRows(grid, {0, 7}).size(), 3);
        });
        // None of the queries above may show a message box.
        QVERIFY(program->env.shown.isEmpty());
    }

    // Enter in any criterion runs the query it belongs to; a query that finds nothing says so.
    void enterInACriterionRunsItsQuery_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("codes");
        QTest::addColumn<QString>("message");
        const QString noBatch = QStringLiteral("这个批号没有追溯码。");
        const QString noDates = QStringLiteral("这段日期的单据没有追溯码。");
        // Each row names the field that gets the Enter. The product and batch rows use the batch
        // query, and the date rows use the range that ends on 2024-05-08.
        QTest::newRow("product") << "edtProduct" << "布洛芬片" << "B01" << "2024-05-01" << 3 << QString();
        QTest::newRow("batch") << "edtBatch" << "布洛芬片" << "B01" << "2024-05-01" << 3 << QString();
        // Batch B02 has no code rows, so the grid is empty and the batch message is shown.
        QTest::newRow("batch without codes") << "edtBatch" << "布洛芬片" << "B02" << "2024-05-01" << 0 << noBatch;
        // From May 1 to May 8 takes only the two codes of the May 1 note; the May 9 return lies
        // outside the range.
        QTest::newRow("from") << "edtFrom" << "" << "" << "2024-05-01" << 2 << QString();
        QTest::newRow("to") << "edtTo" << "" << "" << "2024-05-01" << 2 << QString();
        // From May 2 to May 8 holds no note, so the date message is shown.
        QTest::newRow("dates without codes") << "edtTo" << "" << "" << "2024-05-02" << 0 << noDates;
    }

    void enterInACriterionRunsItsQuery()
    {
        QFETCH(QString, field);
        QFETCH(QString, product);
        QFETCH(QString, batch);
        QFETCH(QString, from);
        QFETCH(int, codes);
        QFETCH(QString, message);
        inDialog([&](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edtProduct"))->setText(product);
            dialog->findChild<QLineEdit *>(QStringLiteral("edtBatch"))->setText(batch);
            dialog->findChild<QLineEdit *>(QStringLiteral("edtFrom"))->setText(from);
            dialog->findChild<QLineEdit *>(QStringLiteral("edtTo"))->setText(QStringLiteral("2024-05-08"));
            auto *criterion = dialog->findChild<QLineEdit *>(field);
            // The Enter goes to the focused criterion, and that field decides which query runs.
            criterion->setFocus();
            QTest::keyClick(criterion, Qt::Key_Return);
            QCOMPARE(dialog->findChild<DbGrid *>(QStringLiteral("grdCodes"))->model()->rowCount(), codes);
            // The dialog stays open after a query, even one that found nothing.
            QVERIFY(dialog->isVisible());
        });
        // An empty message in the data means no message at all may have been shown.
        QCOMPARE(program->env.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // No codes in the range: nothing is exported.
    void anEmptyRangeExportsNothing()
    {
        // The save dialog is answered with this path without showing anything. Checking afterwards
        // that no file exists there tells whether the export wrote anything.
        FileDialogs::setResponder([&](FileDialogs::Kind, const QString &, const QString &) {
            return program->env.dir.filePath(QStringLiteral("追溯码.xls"));
        });
        inDialog([&](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edtFrom"))->setText(QStringLiteral("2024-05-02"));
            dialog->findChild<QLineEdit *>(QStringLiteral("edtTo"))->setText(QStringLiteral("2024-05-08"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnExport"))->click();
        });
        // Cleared here so that no later test gets this answer.
        FileDialogs::setResponder({});
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("这段日期的单据没有追溯码。")});
        QVERIFY(program->env.opened.isEmpty());
        QVERIFY(!QFile::exists(program->env.dir.filePath(QStringLiteral("追溯码.xls"))));
    }

    void codesOfADateRangeExport_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xls") << QStringLiteral("追溯码.xls");
        QTest::newRow("xlsx") << QStringLiteral("追溯码.xlsx");
    }

    void codesOfADateRangeExport()
    {
        QFETCH(QString, name);
        const QString file = program->env.dir.filePath(name);
        // The responder holds file by reference; that stays valid because it is cleared below,
        // before file goes out of scope.
        FileDialogs::setResponder([&](FileDialogs::Kind, const QString &, const QString &) { return file; });
        inDialog([&](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edtFrom"))->setText(QStringLiteral("2024-05-01"));
            dialog->findChild<QLineEdit *>(QStringLiteral("edtTo"))->setText(QStringLiteral("2024-05-01"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnExport"))->click();
        });
        FileDialogs::setResponder({});
        // After saving, the export opens exactly the file it wrote.
        QCOMPARE(program->env.opened, QStringList{file});
        // A header and the two May 1 codes in stored order. Each code counts 1 件数, although the
        // note line's sl is 2, and the 规格 column that the grid check skipped is filled here.
        const QStringList expected{
            QStringLiteral("单据号|日期|客户名称|药品名称|规格|批号|有效期|追溯码|件数|单据类型"),
            QStringLiteral("20240501000001|2024-05-01|人民医院|布洛芬片|0.1g|B01|2026-12-31|%1|1|出库单").arg(Code),
            QStringLiteral("20240501000001|2024-05-01|人民医院|布洛芬片|0.1g|B01|2026-12-31|%1|1|出库单").arg(Gs1Key)};
        // The .xls case ends after its comparison, since only the .xlsx read-back needs openpyxl.
        if (name.endsWith(QLatin1String(".xls"))) {
            QCOMPARE(ReadXls(file), expected);
            return;
        }
        if (!XlsxReaderAvailable())
            QSKIP("python3-openpyxl is not installed (tools/install-deps.sh installs it): no .xlsx read-back");
        QCOMPARE(ReadXlsx(file), expected);
    }
};

QTEST_MAIN(TestTraceCodeQuery)
#include "tst_tracecodequery.moc"
