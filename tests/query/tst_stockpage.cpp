/*
 * Drives the stock page of a freshly built program through its tab, grid, buttons and dialogs,
 * then checks the grids, the totals bar, the database rows and the saved settings. Each test runs
 * on its own program: init fills the stock ledger, the product name table and the batch expiry
 * table, and cleanup drops the program. The stock grid, its totals and the batch list are only
 * filled once the page is brought up by its tab. Dialogs are answered by callbacks that are
 * registered before the click that opens them.
 */
#include "../support/gridrows.h"
#include "../support/program.h"

#include "common/convert.h"
#include "common/today.h"
#include "entry/entrypage.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"
#include "query/stockpage.h"
#include "query/totalsbar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {
// Turns an offset in days from today into the date text the program stores, so expiry rows fall at
// fixed distances from the current day.
QString Day(int fromToday)
{
    return DateToStr(QDate::currentDate().addDays(fromToday));
}

// The ground colour of a row as the grid paints it, taken beside the row's last cell.
QColor RowGround(DbGrid *grid, int row)
{
    // Grabs the viewport and samples column 2 two pixels inside its right edge at the row's
    // vertical centre.
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, 2));
    return shot.pixelColor(cell.right() - 2, cell.center().y());
}
} // namespace

class TestStockPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<Program> program;
    StockPage *page = nullptr;

    // A failed statement fails the test and reports the SQL, but as a helper's QVERIFY it returns
    // only from here, so the caller carries on.
    void exec(const QString &sql)
    {
        QVERIFY2(program->env.exec(sql), qPrintable(sql));
    }

    // The operator brings the page to the front by its tab.
    void enterPage()
    {
        QTabBar *bar = program->main->pg1->tabBar();
        // Clicks the tab itself rather than setting the current widget, so the page reacts as it
        // does to a real switch; the export test shows the grid stays empty until then.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(program->main->pg1->indexOf(program->main->TabSheet7)).center());
        QCOMPARE(program->main->pg1->currentWidget(), program->main->TabSheet7);
    }

private slots:
    void init()
    {
        program = std::make_unique<Program>();
        page = program->main->stock;
        // Four ledger rows: one below zero, one at zero, and two sizes of the same product, which
        // the search test finds together.
        exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values"
                            "('阿莫西林胶囊','0.5g*12粒','盒','胶囊剂',-4,-20),"
                            "('板蓝根颗粒','10g*20袋','袋','颗粒剂',5,40),"
                            "('阿莫西林胶囊','0.25g*24粒','盒','胶囊剂',10,25),"
                            "('维生素C片','100片','瓶','片剂',0,0)"));
        exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,pyzjh) values('阿莫西林胶囊','0.25g*24粒','盒','amxljn'),"
                            "('板蓝根颗粒','10g*20袋','袋','blgkl'),('维生素C片','100片','瓶','wsscp')"));
        // Batches of one product expiring 181, 30, 31, 0 and -1 days from today, around both the
        // default window of 180 days and a window of 30.
        for (int days : {181, 30, 31, 0, -1})
            exec(QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values('板蓝根颗粒','10g*20袋','',"
                                "'B%1','','%2')").arg(days).arg(Day(days)));
    }

    void cleanup()
    {
        // The export test's responder captures a local by reference, so it must not outlive that
        // test.
        FileDialogs::setResponder({});
        // The page belongs to the program's main window, so the pointer is cleared before the
        // program is destroyed.
        page = nullptr;
        program.reset();
    }

    void searchTotalsAndNegativeStock()
    {
        const QStringList before = program->dump();
        enterPage();
        QCOMPARE(GridRows(page->DBGrid14, {0, 1, 2, 3, 4, 5}),
                 (QStringList{QStringLiteral("板蓝根颗粒|10g*20袋|袋|颗粒剂|5|40"), QStringLiteral("维生素C片|100片|瓶|片剂|0|0"),
                              QStringLiteral("阿莫西林胶囊|0.25g*24粒|盒|胶囊剂|10|25"),
                              QStringLiteral("阿莫西林胶囊|0.5g*12粒|盒|胶囊剂|-4|-20")}));
        QCOMPARE(page->sb5->panel(0), QStringLiteral("总数量"));
        // Panels 1 and 3 hold the sums over all listed rows: quantity 5 + 0 + 10 - 4 = 11, amount
        // 40 + 0 + 25 - 20 = 45.
        QCOMPARE((QStringList{page->sb5->panel(1), page->sb5->panel(3)}), (QStringList{"11", "45"}));
        // The row below zero stands out; the others keep the grid's own ground.
        const QColor marked(255, 215, 215);
        QCOMPARE(RowGround(page->DBGrid14, 3), marked);
        QVERIFY(RowGround(page->DBGrid14, 1) != marked);
        QVERIFY(RowGround(page->DBGrid14, 2) != marked);

        page->Edit62->setFocus();
        Type(QStringLiteral("amx"));
        Enter();
        // Both sizes come back, including 0.5g*12粒, which has no row in x_spmcb.
        QCOMPARE(GridRows(page->DBGrid14, {1, 4}), (QStringList{"0.25g*24粒|10", "0.5g*12粒|-4"}));
        // Totals follow the filtered rows: 10 - 4 = 6 and 25 - 20 = 5.
        QCOMPARE((QStringList{page->sb5->panel(1), page->sb5->panel(3)}), (QStringList{"6", "5"}));
        page->Edit62->setText(QStringLiteral("xyz"));
        QTest::mouseClick(page->BitBtn52, Qt::LeftButton);
        QCOMPARE(page->DBGrid14->model()->rowCount(), 0);
        QCOMPARE((QStringList{page->sb5->panel(1), page->sb5->panel(3)}), (QStringList{"0", "0"}));
        QVERIFY(program->env.shown.isEmpty());
        // Searching writes nothing: the whole database dump is unchanged.
        QCOMPARE(program->dump(), before);
    }

    // The super-user gives a product its opening stock by keyboard: one inbound note of its own moves the ledger; a
    // refused number keeps the dialog up with what was typed.
    void openingStockByTheSuperUser()
    {
        QVERIFY(!page->BitBtn57->isVisibleTo(page)); // not the clerk's
        CurrentOperatorNo = QStringLiteral("005");
        // StartUp reads the operator again, which shows the opening-stock button.
        page->StartUp();
        enterPage();
        QVERIFY(page->BitBtn57->isVisibleTo(page));
        page->DBGrid14->setFocus();
        QTest::keyClick(page->DBGrid14, Qt::Key_End, Qt::ControlModifier); // 阿莫西林胶囊 0.5g*12粒 at -4
        page->BitBtn57->setFocus();
        bool keptUp = false;
        // The callback is registered before the dialog opens, because the dialog blocks the click
        // that shows it.
        WhenModal([this, &keptUp](QWidget *modal) {
            auto *quantity = modal->findChild<QLineEdit *>(QStringLiteral("EditSl"));
            auto *amount = modal->findChild<QLineEdit *>(QStringLiteral("EditJe"));
            auto *ok = modal->findChild<QPushButton *>(QStringLiteral("BitBtnOk"));
            // A failed check must not leave the dialog up for ever.
            const auto close = qScopeGuard([modal] { modal->close(); });
            QCOMPARE(modal->windowTitle(), QStringLiteral("期初库存"));
            QTRY_COMPARE(QApplication::focusWidget(), quantity);
            Type(QStringLiteral("1.2.3"));
            Enter();
            QCOMPARE(QApplication::focusWidget(), amount);
            Type(QStringLiteral("500"));
            Enter();
            QCOMPARE(QApplication::focusWidget(), ok);
            Enter();
            // After "1.2.3" the check refuses the quantity, and the dialog must still be visible
            // with the text kept.
            keptUp = modal->isVisible();
            QCOMPARE(program->env.texts(), QStringList{QStringLiteral("期初数量必须是数字，例如 4.2")});
            quantity->setText(QStringLiteral("100"));
            QTest::keyClick(ok, Qt::Key_Return);
        });
        const QStringList notesBefore = program->rows(QStringLiteral("select djh from x_djhzb"));
        QVERIFY(notesBefore.isEmpty());
        // Enter lands on BitBtn57, which had focus, and opens the dialog.
        Enter(); // on the focused button
        QVERIFY(keptUp);
        // The note table was empty, so the opening stock takes the day's first number.
        const QString number = TodayCompact() + QStringLiteral("000001");
        QCOMPARE(program->env.texts().last(), QStringLiteral("期初库存已记作入库单%1。").arg(number));
        QCOMPARE(program->rows(QStringLiteral("select sl, je from x_jxcb where xhgg='0.5g*12粒'")),
                 QStringList{QStringLiteral("96|480")});
        QCOMPARE(program->rows(QStringLiteral("select djh, khmc, djlx, zsl, zje from x_djhzb")),
                 QStringList{QStringLiteral("%1|期初库存|入库单|100|500").arg(number)});
        QCOMPARE(GridRows(page->DBGrid14, {1, 4}).last(), QStringLiteral("0.5g*12粒|96"));
        // The entry page, empty, no longer offers the number the opening stock took.
        QCOMPARE(program->main->entry->Edit2->text(), TodayCompact() + QStringLiteral("000002"));

        // Booked again, the dialog shows the opening stock, and the new figure replaces it: the stock moves once.
        page->DBGrid14->setFocus();
        QTest::keyClick(page->DBGrid14, Qt::Key_End, Qt::ControlModifier);
        QStringList shown;
        WhenModal([&shown](QWidget *modal) {
            auto *quantity = modal->findChild<QLineEdit *>(QStringLiteral("EditSl"));
            auto *amount = modal->findChild<QLineEdit *>(QStringLiteral("EditJe"));
            const auto close = qScopeGuard([modal] { modal->close(); });
            shown = QStringList{quantity->text(), amount->text()};
            quantity->setText(QStringLiteral("120"));
            QTest::keyClick(modal->findChild<QPushButton *>(QStringLiteral("BitBtnOk")), Qt::Key_Return);
        });
        page->BitBtn57->click();
        // The dialog is prefilled with the 100 and 500 booked before.
        QCOMPARE(shown, (QStringList{QStringLiteral("100"), QStringLiteral("500")}));
        QCOMPARE(program->rows(QStringLiteral("select sl, je from x_jxcb where xhgg='0.5g*12粒'")),
                 QStringList{QStringLiteral("116|480")});
        QCOMPARE(program->rows(QStringLiteral("select khmc, djlx, zsl, zje, drq from x_djhzb")),
                 QStringList{QStringLiteral("期初库存|入库单|120|500|%1").arg(DateToStr(CurrentDay()))});
    }

    // Opening stock takes a batch and its expiry; the batch list under the stock shows the selected row's batches,
    // nearest expiry first, and follows the selection.
    void openingStockByBatchAndTheBatchList()
    {
        CurrentOperatorNo = QStringLiteral("005");
        page->StartUp();
        enterPage();
        // Each booking selects the last row, opens the dialog and enters quantity and amount as
        // the same number; the batch field must start empty every time.
        const auto book = [this](const QString &batch, const QString &expiry, const QString &quantity) {
            WhenModal([&](QWidget *modal) {
                const auto close = qScopeGuard([modal] { modal->close(); });
                modal->findChild<QLineEdit *>(QStringLiteral("EditSl"))->setText(quantity);
                modal->findChild<QLineEdit *>(QStringLiteral("EditJe"))->setText(quantity);
                auto *ph = modal->findChild<QLineEdit *>(QStringLiteral("EditPh"));
                QVERIFY(ph->text().isEmpty());
                ph->setText(batch);
                modal->findChild<QLineEdit *>(QStringLiteral("EditYxrq"))->setText(expiry);
                QTest::keyClick(modal->findChild<QPushButton *>(QStringLiteral("BitBtnOk")), Qt::Key_Return);
            });
            page->DBGrid14->setFocus();
            QTest::keyClick(page->DBGrid14, Qt::Key_End, Qt::ControlModifier); // 阿莫西林胶囊 0.5g*12粒 at -4
            page->BitBtn57->click();
        };
        book(QStringLiteral("A1"), QStringLiteral("2027-6-5"), QStringLiteral("10"));
        book(QStringLiteral("A2"), QStringLiteral("2027-01-31"), QStringLiteral("4"));
        book(QStringLiteral("A3"), QString(), QStringLiteral("2"));
        // A date that is none refuses the booking, nothing written.
        book(QStringLiteral("A4"), QStringLiteral("长期"), QStringLiteral("2"));
        QCOMPARE(program->env.texts().last(), QStringLiteral("有效日期必须是年-月-日形式的日期，例如 2026-03-05"));
        // The three accepted batches add up: -4 + 10 + 4 + 2 = 12; the refused A4 adds nothing.
        QCOMPARE(program->rows(QStringLiteral("select sl from x_jxcb where xhgg='0.5g*12粒'")), QStringList{"12"});
        // The expiry is stored as 2027-06-05 although typed as 2027-6-5, and the batch without
        // expiry comes last.
        QCOMPARE(GridRows(page->DBGridPh, {0, 1, 2}),
                 (QStringList{QStringLiteral("A2|2027-01-31|4"), QStringLiteral("A1|2027-06-05|10"), QStringLiteral("A3||2")}));
        // Another row, another product's batches: none.
        QTest::keyClick(page->DBGrid14, Qt::Key_Home, Qt::ControlModifier);
        // The first row's product had no batch booked here.
        QCOMPARE(page->DBGridPh->model()->rowCount(), 0);
    }

    void exportWritesTheShownRows()
    {
        const QString file = program->env.dir.filePath(QStringLiteral("库存.xls"));
        // Every file dialog answers with the same path, whatever its kind or title.
        FileDialogs::setResponder([&](FileDialogs::Kind, const QString &, const QString &) { return file; });
        // Nothing listed yet: nothing to export.
        QTest::mouseClick(page->BitBtn53, Qt::LeftButton);
        QVERIFY(!QFile::exists(file));
        enterPage();
        QTest::mouseClick(page->BitBtn53, Qt::LeftButton);
        QVERIFY(QFile::exists(file));
        // After writing, the file is opened, and it is the only one.
        QCOMPARE(program->env.opened, QStringList{file});
    }

    void expiryWindowFromTheSetting()
    {
        // The window comes from the setting and starts at 180, so B181 is left out.
        QCOMPARE(page->spXqts->value(), 180);
        enterPage();
        QCOMPARE(GridRows(page->DBGrid15, {0, 1, 5}),
                 (QStringList{QStringLiteral("已过期|") + Day(-1) + "|B-1", QStringLiteral("近效期|") + Day(0) + "|B0",
                              QStringLiteral("近效期|") + Day(30) + "|B30", QStringLiteral("近效期|") + Day(31) + "|B31"}));
        const QColor marked(255, 215, 215);
        QTest::mouseClick(page->DBGrid15->viewport(), Qt::LeftButton, {},
                          page->DBGrid15->visualRect(page->DBGrid15->model()->index(2, 0)).center());
        QCOMPARE(RowGround(page->DBGrid15, 0), marked);
        // Only the expired row is marked; a batch expiring today is not.
        QVERIFY(RowGround(page->DBGrid15, 1) != marked);

        // 30 days: the last day in the window stays, the first day after goes.
        page->spXqts->setFocus();
        page->spXqts->selectAll();
        Type(QStringLiteral("30"));
        QCOMPARE(GridRows(page->DBGrid15, {5}), (QStringList{"B-1", "B0", "B30"}));
        // The spin box writes the setting at once, and Save puts it into the ini file under Judge.
        QCOMPARE(Global->strxqts, QStringLiteral("30"));
        Global->Save();
        QSettings ini(program->env.iniFile(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Judge/strxqts")).toString(), QStringLiteral("30"));

        // The next start watches the saved number of days.
        Global->strxqts = QStringLiteral("0");
        // StartUp reads the setting back into the spin box; BitBtn54 then refreshes the list with
        // a window of 0, which still keeps today.
        page->StartUp();
        QCOMPARE(page->spXqts->value(), 0);
        QTest::mouseClick(page->BitBtn54, Qt::LeftButton);
        QCOMPARE(GridRows(page->DBGrid15, {5}), (QStringList{"B-1", "B0"}));
    }

    void licencesWatchedBesideTheBatches()
    {
        for (int days : {31, 30, 0, -1})
            exec(QStringLiteral("insert into x_khzzb(khmc,zzlx,zzbh,yxq,jyfw) values('人民医院','营业执照','Z%1','%2','')")
                     .arg(days)
                     .arg(Day(days)));
        // Setting the value alone refreshes the licence list, with no button click: Z31 falls out,
        // Z-1 is expired, and Z0 and Z30 are due.
        page->spXqts->setValue(30);
        QCOMPARE(GridRows(page->DBGridZz, {0, 4}),
                 (QStringList{QStringLiteral("已过期|Z-1"), QStringLiteral("即将到期|Z0"), QStringLiteral("即将到期|Z30")}));
    }
};

// Creates the application and runs each private slot in turn, with init before it and cleanup
// after it.
QTEST_MAIN(TestStockPage)
#include "tst_stockpage.moc"
