/*
 * Tests the detail query, summary and sales analysis pages against notes inserted straight into
 * x_djmxb and x_djhzb, dated relative to today so the default 30-day range sorts them in or out.
 * Each test gets a fresh Program from init, and seed() adds the notes. The three page pointers are
 * cached there, then cleared in cleanup together with the static file-dialog responder, shell
 * opener and calendar override. Tests drive the pages through clicks and tab changes, or by
 * calling their slots. They compare chosen grid columns via GridRows and the value panels 1 and 3
 * of each TotalsBar, and read env.shown for any message the program raised.
 */
#include "../support/gridrows.h"
#include "../support/program.h"
#include "../support/sheets.h"

#include "app/formmain.h"
#include "common/convert.h"
#include "common/today.h"
#include "entry/entrypage.h"
#include "query/analysispage.h"
#include "query/detailquerypage.h"
#include "query/summarypage.h"
#include "query/totalsbar.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"
#include "widgets/pickdate.h"
#include "widgets/shell.h"

#include <QCheckBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QSqlError>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
// Negative counts give future days, so DaysAgo(-1) is tomorrow. It reads the system date through
// QDate::currentDate, so a SetCalendar override does not move it;
// datesAtTheirDefaultsFollowTheNewDay relies on that.
QDate DaysAgo(int days)
{
    return QDate::currentDate().addDays(-days);
}

QString Day(int daysAgo)
{
    return DateToStr(DaysAgo(daysAgo));
}

// The first note of the day so many days ago.
QString Note(int daysAgo)
{
    // For example, a day of 2024-05-05 gives 20240505000001. Because every number starts with its
    // date, ordering by number orders by date, and the first eight characters pick one day.
    return DaysAgo(daysAgo).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("000001");
}

const QString Amoxicillin = QStringLiteral("阿莫西林胶囊");
const QString Banlangen = QStringLiteral("板蓝根颗粒");
const QString VitaminC = QStringLiteral("维生素C片");
const QString Xinhua = QStringLiteral("新华大药房");
const QString Tongrentang = QStringLiteral("同仁堂药店");
const QString Kangfu = QStringLiteral("康复药店");

// Clicks the centre of the row's first cell through the viewport, so the grid's own click handling
// runs as it would for a user. Only setting the current index would skip that. The row must be on
// screen.
void ClickRow(DbGrid *grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}
} // namespace

class TestQueryPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<Program> program;
    // Cached in init and set back to null in cleanup before the Program goes, so none of them
    // outlives its page.
    DetailQueryPage *detail = nullptr;
    SummaryPage *summary = nullptr;
    AnalysisPage *analysis = nullptr;

    // Inserts one line directly, bypassing the entry page. The price is bound as je / sl, so sl
    // must not be zero; 3.5 / 2 gives the 1.75 that detailColumns expects. The address, clerk 李四,
    // batch, expiry and warehouse are fixed. iid is given so tests can name lines by it.
    void line(const QString &djh, const QString &khmc, const QString &khzjh, int daysAgo, const QString &spmc,
              const QString &spzjh, const QString &xhgg, double sl, double je, const QString &djlx, int iid)
    {
        QSqlQuery q(program->env.dm->democnn.database());
        q.prepare(QStringLiteral("insert into x_djmxb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,sl,je,"
                                 "ylk,ywy,sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc,iid) values(?,?,?,'','北京路2号',?,"
                                 "'李四',?,?,?,'盒',?,?,?,'常温','王五','华北制药','胶囊剂','B01','合格','2027-01-31',?,'',"
                                 "0,'',?,?)"));
        // The values follow the placeholders in column order: drq comes after khzjh, and dj before
        // sl and je.
        for (const QVariant &v : QVariantList{djh, khmc, khzjh, Day(daysAgo), spmc, spzjh, xhgg, je / sl, sl, je, djlx,
                                              QStringLiteral("一号库"), iid})
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // The fixed values here reappear on the entry page when a note is reopened: 赵六, 王五, 阴凉, 钱七, 自提
    // and the rest.
    void header(const QString &djh, const QString &khmc, const QString &khzjh, int daysAgo, double zsl, double zje,
                const QString &djlx)
    {
        QSqlQuery q(program->env.dm->democnn.database());
        q.prepare(QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ylk,ywy,djlx,zl,sgdh,dflxr,"
                                 "zjs,zpzs,djzs,psfs,dbfs) values(?,?,?,'','北京路2号',?,'赵六',?,?,'阴凉','王五',?,'合格',"
                                 "'SG-1','钱七',1,1,'1','自提','纸箱')"));
        for (const QVariant &v : QVariantList{djh, khmc, khzjh, Day(daysAgo), zsl, zje, djlx})
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // Saved notes around the default range of the last 30 days: one before it, one on its first day, an inbound
    // note, one today, and two customers with notes inside.
    void seed()
    {
        // Outbound lines inside the default range total 2+10+5+4+3 = 24 in quantity and
        // 3.5+25+40+20+24 = 112.5 in amount. Those are the default totals checked throughout.
        line(Note(40), Xinhua, QStringLiteral("xhdyf"), 40, Banlangen, QStringLiteral("blgkl"), QStringLiteral("10g*20袋"),
             1, 8, QStringLiteral("出库单"), 104);
        header(Note(40), Xinhua, QStringLiteral("xhdyf"), 40, 1, 8, QStringLiteral("出库单"));
        line(Note(30), Xinhua, QStringLiteral("xhdyf"), 30, VitaminC, QStringLiteral("wsscp"), QStringLiteral("100片"),
             2, 3.5, QStringLiteral("出库单"), 106);
        header(Note(30), Xinhua, QStringLiteral("xhdyf"), 30, 2, 3.5, QStringLiteral("出库单"));
        // Note(5) is the one note with two lines, 101 and 102, under a single header of 15 and 65.
        line(Note(5), Xinhua, QStringLiteral("xhdyf"), 5, Amoxicillin, QStringLiteral("amxljn"), QStringLiteral("0.25g*24粒"),
             10, 25, QStringLiteral("出库单"), 101);
        line(Note(5), Xinhua, QStringLiteral("xhdyf"), 5, Banlangen, QStringLiteral("blgkl"), QStringLiteral("10g*20袋"),
             5, 40, QStringLiteral("出库单"), 102);
        header(Note(5), Xinhua, QStringLiteral("xhdyf"), 5, 15, 65, QStringLiteral("出库单"));
        line(Note(2), Tongrentang, QStringLiteral("trtyd"), 2, Amoxicillin, QStringLiteral("amxljn"),
             QStringLiteral("0.5g*12粒"), 4, 20, QStringLiteral("出库单"), 103);
        header(Note(2), Tongrentang, QStringLiteral("trtyd"), 2, 4, 20, QStringLiteral("出库单"));
        // Note(1) is the inbound 入库单. Only the by-name analysis counts it, making amoxicillin
        // 10+4+100 = 114.
        line(Note(1), QStringLiteral("华北制药厂"), QStringLiteral("hbzyc"), 1, Amoxicillin, QStringLiteral("amxljn"),
             QStringLiteral("0.25g*24粒"), 100, 200, QStringLiteral("入库单"), 105);
        header(Note(1), QStringLiteral("华北制药厂"), QStringLiteral("hbzyc"), 1, 100, 200, QStringLiteral("入库单"));
        line(Note(0), Kangfu, QStringLiteral("kfyd"), 0, Banlangen, QStringLiteral("blgkl"), QStringLiteral("10g*20袋"),
             3, 24, QStringLiteral("出库单"), 107);
        header(Note(0), Kangfu, QStringLiteral("kfyd"), 0, 3, 24, QStringLiteral("出库单"));
    }

    // Switches the page the way the program itself does, which runs no query. It then lets queued
    // events run before the test reads any widget.
    void show(QWidget *sheet)
    {
        program->main->SelectPage(sheet);
        QCoreApplication::processEvents();
    }

    // Columns 0 and 3 of the detail grid, 单据号 and 药品名称, are joined per row as "number|drug".
    QStringList detailRows() const { return GridRows(detail->DBGrid2, {0, 3}); }
    // Panels 1 and 3 hold the values. Panels 0 and 2 hold the labels checked in
    // startUpSetsTheLast30Days.
    QStringList totals(const TotalsBar *bar) const { return {bar->panel(1), bar->panel(3)}; }

private slots:
    void init()
    {
        program = std::make_unique<Program>();
        detail = program->main->detail;
        summary = program->main->summary;
        analysis = program->main->analysis;
        seed();
    }

    void cleanup()
    {
        // These overrides are set through static calls. Resetting them here keeps one test's fakes
        // from answering in the next, and SetCalendar({}) drops any fixed day.
        FileDialogs::setResponder({});
        Shell::setOpener({});
        detail = nullptr;
        summary = nullptr;
        analysis = nullptr;
        program.reset();
        SetCalendar({});
    }

    void startUpSetsTheLast30Days()
    {
        // Day(30) to Day(0) includes both ends: 31 days, as the data rows name it.
        for (QLineEdit *from : {detail->Edit14, summary->Edit19, analysis->Edit34})
            QCOMPARE(from->text(), Day(30));
        for (QLineEdit *to : {detail->Edit15, summary->Edit20, analysis->Edit35})
            QCOMPARE(to->text(), Day(0));
        // Typing criteria before calling StartUp shows that StartUp clears them, and not only the
        // freshly built page.
        detail->Edit11->setText(QStringLiteral("x"));
        summary->Edit17->setText(QStringLiteral("x"));
        detail->StartUp();
        summary->StartUp();
        for (QLineEdit *criterion : {detail->Edit11, detail->Edit12, detail->Edit13, summary->Edit16, summary->Edit17})
            QVERIFY(criterion->text().isEmpty());
        // Analysis starts grouped by customer: rb1 is checked and only DBGrid8 is shown.
        QVERIFY(analysis->rb1->isChecked());
        QVERIFY(analysis->DBGrid8->isVisibleTo(analysis));
        QVERIFY(!analysis->DBGrid9->isVisibleTo(analysis));
        for (TotalsBar *bar : {detail->sb2, summary->sb3, analysis->sb4}) {
            QCOMPARE(bar->panel(0), QStringLiteral("总数量"));
            QCOMPARE(bar->panel(2), QStringLiteral("总金额"));
        }
    }

    void detailQuery_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("drug");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("sums");
        const QString n40 = Note(40), n30 = Note(30), n5 = Note(5), n2 = Note(2), n0 = Note(0);
        // The default detail result in number order, which is date order. Note(40) falls before
        // the range and Note(1) is inbound, so neither is listed.
        const QStringList all = {n30 + '|' + VitaminC, n5 + '|' + Amoxicillin, n5 + '|' + Banlangen,
                                 n2 + '|' + Amoxicillin, n0 + '|' + Banlangen};
        QTest::newRow("defaults: outbound lines of the last 31 days by number")
            << "" << "" << "" << Day(30) << Day(0) << all << QStringList{"24", "112.5"};
        // Only 新华大药房's three lines: 2+10+5 = 17 and 3.5+25+40 = 68.5.
        QTest::newRow("start of the customer name")
            << "" << QStringLiteral("新华") << "" << Day(30) << Day(0) << all.mid(0, 3) << QStringList{"17", "68.5"};
        // Upper-case XH still matches the pinyin code xhdyf.
        QTest::newRow("customer's pinyin code, either case")
            << "" << "XH" << "" << Day(30) << Day(0) << all.mid(0, 3) << QStringList{"17", "68.5"};
        // amx matches the code amxljn of the two outbound amoxicillin lines: 10+4 = 14 and 25+20 =
        // 45. The inbound line is not listed.
        QTest::newRow("drug's pinyin code")
            << "" << "" << "amx" << Day(30) << Day(0) << QStringList{all[1], all[3]} << QStringList{"14", "45"};
        QTest::newRow("start of the drug name")
            << "" << "" << QStringLiteral("板蓝根") << Day(30) << Day(0) << QStringList{all[2], all[4]}
            << QStringList{"8", "64"};
        // The number's first eight characters, its date part, select just Note(5)'s two lines.
        QTest::newRow("start of the number")
            << n5.left(8) << "" << "" << Day(30) << Day(0) << all.mid(1, 2) << QStringList{"15", "65"};
        QTest::newRow("customer and drug together")
            << "" << "xh" << "blg" << Day(30) << Day(0) << QStringList{all[2]} << QStringList{"5", "40"};
        // A typed % acts as a wildcard. 同仁堂药店 and 康复药店 both end in 药店: 4+3 = 7 and 20+24 = 44.
        QTest::newRow("typed wildcard")
            << "" << QStringLiteral("%药店") << "" << Day(30) << Day(0) << QStringList{all[3], all[4]}
            << QStringList{"7", "44"};
        // With no dates, Note(40) joins the front of the list: 24+1 = 25 and 112.5+8 = 120.5.
        QTest::newRow("no dates: every date")
            << "" << "" << "" << "" << "" << QStringList{n40 + '|' + Banlangen} + all << QStringList{"25", "120.5"};
        // From Day(2) on, only Note(2) and Note(0) remain: 7 and 44.
        QTest::newRow("first date only") << "" << "" << "" << Day(2) << "" << all.mid(3) << QStringList{"7", "44"};
        // Up to Day(5): Note(40), Note(30) and Note(5), giving 1+2+15 = 18 and 8+3.5+65 = 76.5.
        QTest::newRow("last date only") << "" << "" << "" << "" << Day(5) << QStringList{n40 + '|' + Banlangen} + all.mid(0, 3)
                                        << QStringList{"18", "76.5"};
        QTest::newRow("no match") << "" << "zzz" << "" << Day(30) << Day(0) << QStringList{} << QStringList{"0", "0"};
        // A note sought by its number is found whatever the dates say.
        QTest::newRow("number outside the dates")
            << n40 << "" << "" << Day(30) << Day(0) << QStringList{n40 + '|' + Banlangen} << QStringList{"1", "8"};
        // Reversed dates give an empty list and zero totals, not an error message.
        QTest::newRow("first date after the last")
            << "" << "" << "" << Day(0) << Day(30) << QStringList{} << QStringList{"0", "0"};
    }

    void detailQuery()
    {
        QFETCH(QString, number);
        QFETCH(QString, customer);
        QFETCH(QString, drug);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sums);
        show(program->main->TabSheet2);
        detail->Edit11->setText(number);
        detail->Edit12->setText(customer);
        detail->Edit13->setText(drug);
        detail->Edit14->setText(from);
        detail->Edit15->setText(to);
        QTest::mouseClick(detail->BitBtn14, Qt::LeftButton);
        // env.shown lists the messages the program raised; empty means the query ran without one.
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(detailRows(), rows);
        QCOMPARE(totals(detail->sb2), sums);
    }

    void detailColumns()
    {
        // Runs the default query by calling the slot directly, without bringing the page up.
        detail->BitBtn14Click();
        QStringList titles;
        for (int c = 0; c < detail->DBGrid2->model()->columnCount(); ++c)
            titles << detail->DBGrid2->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles.join(' '), QStringLiteral("单据号 客户名称 客户地址 药品名称 规格 单位 剂型 数量 单价 参考单价 金额 日期 "
                                                  "经手人 批号 有效日期 单据类型 生产厂家 仓库名称"));
        // The first row is Note(30)'s line. Its price 1.75 is 3.5 / 2 from the seeded je and sl.
        QCOMPARE(GridRows(detail->DBGrid2, {2, 7, 8, 10, 11, 15}).first(),
                 QStringLiteral("北京路2号|2|1.75|3.5|") + Day(30) + QStringLiteral("|出库单"));
    }

    void summaryQuery_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("sums");
        const QString n40 = Note(40), n30 = Note(30), n5 = Note(5), n2 = Note(2), n0 = Note(0);
        // Four outbound headers; Note(40) lies outside the dates and Note(1) is inbound. Columns
        // 0, 2 and 3 are number, quantity and amount.
        QTest::newRow("defaults: outbound documents of the last 31 days by number")
            << "" << "" << Day(30) << Day(0)
            << QStringList{n30 + "|2|3.5", n5 + "|15|65", n2 + "|4|20", n0 + "|3|24"} << QStringList{"24", "112.5"};
        QTest::newRow("start of the number") << n5.left(8) << "" << Day(30) << Day(0) << QStringList{n5 + "|15|65"}
                                             << QStringList{"15", "65"};
        // A number prefix matching nothing gives no rows and totals of 0, not an error.
        QTest::newRow("number matching nothing") << "2099" << "" << Day(30) << Day(0) << QStringList{}
                                                 << QStringList{"0", "0"};
        QTest::newRow("customer's pinyin code") << "" << "xh" << Day(30) << Day(0)
                                                << QStringList{n30 + "|2|3.5", n5 + "|15|65"} << QStringList{"17", "68.5"};
        QTest::newRow("typed wildcard") << "" << QStringLiteral("%药店") << Day(30) << Day(0)
                                        << QStringList{n2 + "|4|20", n0 + "|3|24"} << QStringList{"7", "44"};
        QTest::newRow("no dates: every date")
            << "" << "" << "" << ""
            << QStringList{n40 + "|1|8", n30 + "|2|3.5", n5 + "|15|65", n2 + "|4|20", n0 + "|3|24"}
            << QStringList{"25", "120.5"};
        QTest::newRow("first date after the last") << "" << "" << Day(0) << Day(30) << QStringList{}
                                                   << QStringList{"0", "0"};
    }

    void summaryQuery()
    {
        QFETCH(QString, number);
        QFETCH(QString, customer);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sums);
        show(program->main->TabSheet3);
        summary->Edit16->setText(number);
        summary->Edit17->setText(customer);
        summary->Edit19->setText(from);
        summary->Edit20->setText(to);
        QTest::mouseClick(summary->BitBtn20, Qt::LeftButton);
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(GridRows(summary->DBGrid3, {0, 2, 3}), rows);
        QCOMPARE(totals(summary->sb3), sums);
    }

    // The summary names each note's reviewer and the time of the review, and lists only the notes not reviewed yet
    // when asked to.
    void summaryOfReviews()
    {
        // Only Note(5) gets a review row, so only its reviewer and review-time columns, 6 and 7,
        // are filled.
        QVERIFY(program->env.exec(QStringLiteral("insert into x_ckfhb(djh,fhr,fhrbh,fhsj,zlzk) values('%1','系统管理员',"
                                                 "'005','2026-03-02 10:15:00','合格')")
                                      .arg(Note(5))));
        show(program->main->TabSheet3);
        QTest::mouseClick(summary->BitBtn20, Qt::LeftButton);
        QCOMPARE(GridRows(summary->DBGrid3, {0, 6, 7}),
                 (QStringList{Note(30) + "||", Note(5) + "|系统管理员|2026-03-02 10:15:00", Note(2) + "||", Note(0) + "||"}));
        QCOMPARE(summary->DBGrid3->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("复核人"));
        QCOMPARE(summary->DBGrid3->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("复核时间"));
        // With cbWfh ticked, the reviewed Note(5) drops out: 24-15 = 9 and 112.5-65 = 47.5.
        summary->cbWfh->click();
        QTest::mouseClick(summary->BitBtn20, Qt::LeftButton);
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(GridRows(summary->DBGrid3, {0}), (QStringList{Note(30), Note(2), Note(0)}));
        QCOMPARE(totals(summary->sb3), (QStringList{"9", "47.5"}));
    }

    void badDateStopsTheQuery_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("detail, first date") << "DetailQueryPage" << "Edit14" << "2024-02-30" << "日期从";
        QTest::newRow("detail, last date") << "DetailQueryPage" << "Edit15" << "yesterday" << "日期到";
        // A single space is not an empty field, so it is checked as a date and refused. Empty
        // fields instead mean an open end.
        QTest::newRow("detail, blank") << "DetailQueryPage" << "Edit15" << " " << "日期到";
        QTest::newRow("summary, first date") << "SummaryPage" << "Edit19" << "2024/01/05" << "日期从";
        QTest::newRow("summary, last date") << "SummaryPage" << "Edit20" << "2024-13-01" << "日期到";
    }

    void badDateStopsTheQuery()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, label);
        // The page is chosen by its class name, and its run button is found by object name on that
        // page.
        const bool isDetail = page == QLatin1String("DetailQueryPage");
        QWidget *shown = isDetail ? static_cast<QWidget *>(detail) : summary;
        show(shown->parentWidget());
        auto *run = shown->findChild<QPushButton *>(isDetail ? "BitBtn14" : "BitBtn20");
        Query &list = isDetail ? DemoDM->qdjcx : DemoDM->qdjhz;
        TotalsBar *bar = isDetail ? detail->sb2 : summary->sb3;
        // A first valid run fills the list, so the test can show that the bad date closes it
        // rather than leaving the old rows.
        QTest::mouseClick(run, Qt::LeftButton);
        QVERIFY(list.hasRows());

        shown->findChild<QLineEdit *>(field)->setText(text);
        QTest::mouseClick(run, Qt::LeftButton);
        // Exactly one message, naming the field by its label.
        QCOMPARE(program->env.texts(), QStringList{label + QStringLiteral("必须是年-月-日形式的日期，例如 2026-03-05")});
        QCOMPARE(program->env.shown.first().kind, Messages::Kind::Error);
        QVERIFY(!list.isActive());
        // The list is closed, but the totals bar keeps the figures of the last good run.
        QCOMPARE(totals(bar), (QStringList{"24", "112.5"}));
    }

    void summaryLinesFollowTheClickedDocument()
    {
        show(program->main->TabSheet3);
        QTest::mouseClick(summary->BitBtn20, Qt::LeftButton);
        // The first note is the selected one: its lines show.
        QVERIFY(DemoDM->qdjcx.hasRows());
        // After the query, qdjcx holds the lines of the summary's current note.
        QCOMPARE(DemoDM->qdjcx.text(QStringLiteral("djh")), DemoDM->qdjhz.text(QStringLiteral("djh")));
        // Row 1 is Note(5). A real click makes the lines grid reload with that note's two lines.
        ClickRow(summary->DBGrid3, 1);
        QCOMPARE(GridRows(summary->DBGrid4, {0, 2, 6, 9}),
                 (QStringList{Note(5) + '|' + Amoxicillin + "|10|25", Note(5) + '|' + Banlangen + "|5|40"}));
        ClickRow(summary->DBGrid3, 2);
        QCOMPARE(GridRows(summary->DBGrid4, {0, 2, 6, 9}), QStringList{Note(2) + '|' + Amoxicillin + "|4|20"});
        // The totals stay those of the whole list.
        QCOMPARE(totals(summary->sb3), (QStringList{"24", "112.5"}));
        QStringList titles;
        for (int c = 0; c < summary->DBGrid4->model()->columnCount(); ++c)
            titles << summary->DBGrid4->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles.join(' '), QStringLiteral("单据号 客户名称 药品名称 规格 单位 剂型 数量 单价 零售价 金额 日期 经手人 "
                                                  "生产厂家 仓库名称"));

        // A query with no rows leaves the lines as they are.
        summary->Edit16->setText(QStringLiteral("2099"));
        QTest::mouseClick(summary->BitBtn20, Qt::LeftButton);
        summary->DBGrid3CellClick();
        // The one row left is Note(2)'s line from the last click.
        QCOMPARE(DemoDM->qdjcx.recordCount(), 1);
    }

    void clickRemembersTheLineAndRefreshLandsOnIt_data()
    {
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<int>("landing");
        QTest::addColumn<int>("rows");
        // Rows of the default query: 106, 101, 102, 103, 107.
        QTest::newRow("line still listed") << 3 << "" << 103 << 5;
        QTest::newRow("conditions changed since, line still listed") << 2 << "xh" << 102 << 3;
        QTest::newRow("line no longer listed: first row") << 3 << "xh" << 106 << 3;
    }

    void clickRemembersTheLineAndRefreshLandsOnIt()
    {
        QFETCH(int, clickedRow);
        QFETCH(QString, customer);
        QFETCH(int, landing);
        QFETCH(int, rows);
        show(program->main->TabSheet2);
        // Nothing listed yet: a click remembers nothing.
        detail->DBGrid2CellClick();
        QCOMPARE(program->main->SelectedLineId, 0);
        QTest::mouseClick(detail->BitBtn14, Qt::LeftButton);
        ClickRow(detail->DBGrid2, clickedRow);
        // The click records the clicked line's iid on the main window. The entry page sets the
        // same field, as userEnteringThePageRunsTheQueryOnTheClickedLine shows.
        QCOMPARE(program->main->SelectedLineId, int(DemoDM->qdjcx.integer("iid")));

        detail->Edit12->setText(customer);
        // Refresh reruns the query with the current fields and places both the dataset and the
        // grid's current row on that iid when it is listed.
        detail->Refresh(program->main->SelectedLineId);
        QCOMPARE(DemoDM->qdjcx.recordCount(), rows);
        QCOMPARE(int(DemoDM->qdjcx.integer("iid")), landing);
        QCOMPARE(detail->DBGrid2->currentIndex().row(), DemoDM->qdjcx.row());
    }

    // The operator brings the page to the front: the query runs with the fields' conditions and lands on the line
    // clicked last in the entry grid. The program bringing it up runs nothing.
    // A program left open overnight: brought to the front the next day, a page's dates that still hold their
    // start-up defaults move to that day, so its query finds the day's notes; a date the user typed stays.
    void datesAtTheirDefaultsFollowTheNewDay()
    {
        // Typing over the selection through keyClicks makes Edit19 a user-typed date, which must
        // not follow the new day.
        summary->Edit19->setFocus();
        summary->Edit19->selectAll();
        QTest::keyClicks(summary->Edit19, Day(40));
        // The system's tomorrow becomes the program's today.
        const QDate tomorrow = DaysAgo(-1);
        SetCalendar([tomorrow] { return tomorrow; });
        line(Note(-1), Kangfu, QStringLiteral("kfyd"), -1, VitaminC, QStringLiteral("wsscp"), QStringLiteral("100片"), 1,
             2, QStringLiteral("出库单"), 108);
        QTabBar *bar = program->main->pg1->tabBar();
        // A click on the tab bar is the user bringing the page up, which runs its query. show()
        // does not.
        const auto bringToFront = [&](QWidget *sheet) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(program->main->pg1->indexOf(sheet)).center());
            QCOMPARE(program->main->pg1->currentWidget(), sheet);
        };
        EntryPage *entry = program->main->entry;
        bringToFront(program->main->TabSheet2);
        QVERIFY(detailRows().contains(Note(-1) + QLatin1Char('|') + VitaminC));
        // The summary's lines share the detail's query: its page, brought up before any query of its own, shows none.
        for (QWidget *sheet : {program->main->TabSheet3, program->main->TabSheet6})
            bringToFront(sheet);
        QVERIFY(program->env.shown.isEmpty());
        // The default range keeps its 30-day span and moves one day on: Day(29) to Day(-1). The
        // summary's typed first date stays at Day(40) while its last date moves.
        QCOMPARE(detail->Edit14->text(), Day(29));
        QCOMPARE(detail->Edit15->text(), Day(-1));
        QCOMPARE(summary->Edit19->text(), Day(40));
        QCOMPARE(summary->Edit20->text(), Day(-1));
        QCOMPARE(analysis->Edit34->text(), Day(29));
        QCOMPARE(analysis->Edit35->text(), Day(-1));
        // The entry page's expiry date waits for its own page.
        QCOMPARE(entry->Edit37->text(), Day(0));
        bringToFront(program->main->TabSheet1);
        // Bringing up the entry page is what moves its field to the new day.
        QCOMPARE(entry->Edit37->text(), Day(-1));
        // A default that followed once follows the next night too.
        SetCalendar([] { return DaysAgo(-2); });
        bringToFront(program->main->TabSheet2);
        QCOMPARE(detail->Edit15->text(), Day(-2));
    }

    void userEnteringThePageRunsTheQueryOnTheClickedLine()
    {
        QVERIFY(program->env.exec(QStringLiteral("insert into x_djmxlsb select * from x_djmxb where iid=103")));
        EntryPage *entry = program->main->entry;
        entry->ReloadWorkingLines();
        ClickRow(entry->DBGrid1, 0);
        QCOMPARE(program->main->SelectedLineId, 103);

        show(program->main->TabSheet2);
        // A program-driven switch runs nothing: qdjcx stays inactive.
        QVERIFY(!DemoDM->qdjcx.isActive());
        show(program->main->TabSheet1);

        // A criterion typed while the page is hidden is used when the user brings the page up.
        detail->Edit13->setText(QStringLiteral("amx"));
        QTabBar *bar = program->main->pg1->tabBar();
        const int page = program->main->pg1->indexOf(program->main->TabSheet2);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QCOMPARE(program->main->pg1->currentWidget(), program->main->TabSheet2);
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(detailRows(), (QStringList{Note(5) + '|' + Amoxicillin, Note(2) + '|' + Amoxicillin}));
        QCOMPARE(totals(detail->sb2), (QStringList{"14", "45"}));
        QCOMPARE(int(DemoDM->qdjcx.integer("iid")), 103);
        QCOMPARE(detail->DBGrid2->currentIndex().row(), 1);
    }

    void reopenPutsTheWholeDocumentOnTheEntryPage()
    {
        EntryPage *entry = program->main->entry;
        // A five-line note keyed three days back, with a manual number among its hidden header fields.
        entry->BitBtn9Click();
        // The note number is read from Edit2 after BitBtn9Click and used to find the saved note
        // later.
        const QString number = entry->Edit2->text();
        entry->Edit1->setText(Day(3));
        entry->Edit3->setText(QStringLiteral("仁和大药房"));
        entry->Edit5->setText(QStringLiteral("人民路8号"));
        // Five lines with quantities 1 to 5, all at price 1.5, so the note totals 15 and 22.5.
        // Those figures are checked after the reopen.
        for (int i = 1; i <= 5; ++i) {
            entry->Edit6->setText(QStringLiteral("%1mg*10片").arg(i * 10));
            entry->Edit7->setText(QStringLiteral("复方丹参片"));
            entry->Edit32->setText(QStringLiteral("广州白云山"));
            entry->ComboBox1->setEditText(QStringLiteral("盒"));
            entry->Edit56->setText(QStringLiteral("片剂"));
            entry->Edit9->setText(QString::number(i));
            entry->Edit8->setText(QStringLiteral("1.5"));
            entry->BitBtn5->click();
        }
        entry->Edit52->setText(QStringLiteral("SG-7"));
        entry->ComboBox2->setEditText(QStringLiteral("张经理"));
        entry->BitBtn2->click();
        QVERIFY(program->env.shown.isEmpty());
        // Replacing the table name later runs this same query on x_djmxlsb. The reopened working
        // lines must then equal the saved ones column for column, iids included.
        const QString savedLines = QStringLiteral("select iid,djh,spmc,xhgg,sl,je,drq from x_djmxb where djh='%1' order by iid")
                                       .arg(number);
        const QStringList saved = program->rows(savedLines);
        QCOMPARE(saved.size(), 5);
        // Something unsaved on the entry page, dropped when the reopen asks.
        entry->Edit3->setText(QStringLiteral("别的客户"));
        entry->Edit6->setText(QStringLiteral("5ml"));
        entry->Edit7->setText(QStringLiteral("别的药"));
        entry->ComboBox1->setEditText(QStringLiteral("支"));
        entry->Edit9->setText(QStringLiteral("1"));
        entry->Edit8->setText(QStringLiteral("2"));
        entry->BitBtn5->click();
        // After the save the working table holds only the newly added, unsaved line.
        QCOMPARE(program->rows(QStringLiteral("select spmc from x_djmxlsb")), QStringList{QStringLiteral("别的药")});
        // The stock as saving left it; the discarded line brought only a product of its own.
        const QStringList ledger = program->rows(QStringLiteral("select * from x_jxcb order by rowid"));

        show(program->main->TabSheet2);
        detail->Edit11->setText(number);
        QTest::mouseClick(detail->BitBtn14, Qt::LeftButton);
        QCOMPARE(DemoDM->qdjcx.recordCount(), 5);
        // Clicking the third line still reopens the whole five-line note.
        ClickRow(detail->DBGrid2, 2);
        // This answer makes the reopen drop the unsaved work. Afterwards the working table holds
        // only the saved lines.
        program->env.choice = 1;
        QTest::mouseClick(detail->BitBtn15, Qt::LeftButton);
        QCOMPARE(program->env.texts(), QStringList{QStringLiteral("当前单据尚未保存，要先保存吗？")});
        program->env.shown.clear();

        QCOMPARE(program->main->pg1->currentWidget(), program->main->TabSheet1);
        QCOMPARE(entry->Edit2->text(), number);
        QCOMPARE(entry->Edit1->text(), Day(3));
        QCOMPARE(entry->Edit3->text(), QStringLiteral("仁和大药房"));
        QCOMPARE(entry->Edit5->text(), QStringLiteral("人民路8号"));
        // The line fields start empty: nothing of the line keyed before is offered for the next.
        for (QLineEdit *field : {entry->Edit6, entry->Edit7, entry->Edit32, entry->Edit56, entry->Edit36, entry->Edit37})
            QVERIFY2(field->text().isEmpty(), qPrintable(field->objectName()));
        // The header fields come back from the saved header: SG-7 and 张经理 as keyed, plus the
        // Edit53 and Edit54 values it stored.
        QCOMPARE(entry->Edit52->text(), QStringLiteral("SG-7"));
        QCOMPARE(entry->Edit53->text(), QStringLiteral("0"));
        QCOMPARE(entry->Edit54->text(), QStringLiteral("5"));
        QCOMPARE(entry->ComboBox2->currentText(), QStringLiteral("张经理"));
        QVERIFY(entry->rrb7->isChecked());
        QCOMPARE(program->rows(QString(savedLines).replace("x_djmxb", "x_djmxlsb")), saved);
        QCOMPARE(DemoDM->qsplsb.recordCount(), 5);
        QCOMPARE(entry->sb1Panel(1), QStringLiteral("15"));
        QCOMPARE(entry->sb1Panel(3), QStringLiteral("22.5"));
        QVERIFY(program->env.shown.isEmpty());

        // Saved again under its own number: the same lines with the same iids, the stock as it was.
        entry->BitBtn2->click();
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(program->rows(savedLines), saved);
        QCOMPARE(program->rows(QStringLiteral("select count(*) from x_djhzb where djh='%1'").arg(number)), QStringList{"1"});
        QCOMPARE(program->rows(QStringLiteral("select * from x_jxcb order by rowid")), ledger);
    }

    void reopenWithoutSavedHeaderEmptiesTheHeaderFields()
    {
        // Without its header, the reopen of Note(40) has only the line's own fields to go on.
        program->env.exec(QStringLiteral("delete from x_djhzb where djh='%1'").arg(Note(40)));
        EntryPage *entry = program->main->entry;
        // Edit51 is given stale text to show the reopen empties it.
        entry->Edit51->setText(QStringLiteral("old"));
        detail->Edit11->setText(Note(40));
        detail->Edit14->clear();
        detail->BitBtn14Click();
        detail->BitBtn15Click();
        QCOMPARE(entry->Edit2->text(), Note(40));
        QCOMPARE(entry->Edit1->text(), Day(40));
        QCOMPARE(entry->Edit3->text(), Xinhua);
        QCOMPARE(entry->Edit37->text(), QString());
        // The line's clerk gives way to the missing header's.
        QCOMPARE(entry->ComboBox2->currentText(), QString());
        for (QLineEdit *field : {entry->Edit51, entry->Edit52, entry->Edit53, entry->Edit54, entry->Edit59, entry->Edit60})
            QVERIFY(field->text().isEmpty());
        // The working table now holds only Note(40)'s line, 104.
        QCOMPARE(program->rows(QStringLiteral("select iid from x_djmxlsb")), QStringList{"104"});

        // With a header, the header's clerk and hidden fields win over the line's.
        detail->Edit11->setText(Note(5));
        detail->BitBtn14Click();
        detail->BitBtn15Click();
        // These values are the header()'s jsr, ywy, ylk, dflxr and psfs. The header clerk 赵六
        // replaces the lines' 李四.
        QCOMPARE(entry->ComboBox2->currentText(), QStringLiteral("赵六"));
        QCOMPARE(entry->ComboBox4->currentText(), QStringLiteral("王五"));
        QCOMPARE(entry->ComboBox5->currentText(), QStringLiteral("阴凉"));
        QCOMPARE(entry->Edit51->text(), QStringLiteral("钱七"));
        QCOMPARE(entry->Edit59->text(), QStringLiteral("自提"));
        // The reopen replaces the working lines: 104 from the previous reopen is gone.
        QCOMPARE(program->rows(QStringLiteral("select iid from x_djmxlsb order by iid")), (QStringList{"101", "102"}));
    }

    void reopenWithNothingListedDoesNothing()
    {
        EntryPage *entry = program->main->entry;
        const QString number = entry->Edit2->text();
        // Reopen is tried before any query and again after one that lists nothing. Both times the
        // entry page's number stays and no message appears.
        detail->BitBtn15Click();
        detail->Edit12->setText(QStringLiteral("zzz"));
        detail->BitBtn14Click();
        detail->BitBtn15Click();
        QCOMPARE(entry->Edit2->text(), number);
        QVERIFY(program->env.shown.isEmpty());
    }

    void salesAnalysis_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("sums");
        QTest::newRow("by customer: outbound lines only")
            << false << Day(30) << Day(0)
            << QStringList{Tongrentang + "|4|20", Kangfu + "|3|24", Xinhua + "|17|68.5"} << QStringList{"24", "112.5"};
        // Grouped by name, inbound lines count too, and the 0.25g and 0.5g pack sizes merge.
        // Amoxicillin is 10+4+100 = 114 and 25+20+200 = 245. Banlangen is 5+3 = 8 and 40+24 = 64.
        // Totals are 124 and 312.5.
        QTest::newRow("by name: every type, one row per name across pack sizes")
            << true << Day(30) << Day(0)
            << QStringList{Banlangen + "|8|64", VitaminC + "|2|3.5", Amoxicillin + "|114|245"}
            << QStringList{"124", "312.5"};
        // From Day(2) to Day(1), only Note(2) is outbound. By name, the inbound Note(1) adds 100
        // and 200, giving 104 and 220.
        QTest::newRow("by customer, two days") << false << Day(2) << Day(1) << QStringList{Tongrentang + "|4|20"}
                                               << QStringList{"4", "20"};
        QTest::newRow("by name, two days") << true << Day(2) << Day(1) << QStringList{Amoxicillin + "|104|220"}
                                           << QStringList{"104", "220"};
        QTest::newRow("first date after the last") << false << Day(0) << Day(30) << QStringList{}
                                                   << QStringList{"0", "0"};
        QTest::newRow("no sales") << true << Day(60) << Day(50) << QStringList{} << QStringList{"0", "0"};
    }

    void salesAnalysis()
    {
        QFETCH(bool, byName);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, sums);
        show(program->main->TabSheet6);
        if (byName)
            QTest::mouseClick(analysis->rb2, Qt::LeftButton);
        analysis->Edit34->setText(from);
        analysis->Edit35->setText(to);
        QTest::mouseClick(analysis->BitBtn32, Qt::LeftButton);
        QVERIFY(program->env.shown.isEmpty());
        DbGrid *grid = byName ? analysis->DBGrid9 : analysis->DBGrid8;
        QVERIFY(grid->isVisible());
        QCOMPARE(GridRows(grid, {0, 1, 2}), rows);
        QCOMPARE(totals(analysis->sb4), sums);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(),
                 byName ? QStringLiteral("药品名称") : QStringLiteral("购买单位"));
        // Both grids use the same first and third column widths.
        QCOMPARE(grid->columnWidth(0), 265);
        QCOMPARE(grid->columnWidth(2), 200);
    }

    // "扣除退货" is off at first and the figures are the usual ones; ticked, a customer's return is taken off its
    // sales, in the grid and the totals.
    void salesNetOfReturnsIsAnOption()
    {
        line(QStringLiteral("R0"), Kangfu, QStringLiteral("kfyd"), 0, Banlangen, QStringLiteral("blgkl"),
             QStringLiteral("10g*20袋"), 1, 8, QStringLiteral("入库单"), 108);
        header(QStringLiteral("R0"), Kangfu, QStringLiteral("kfyd"), 0, 1, 8, QStringLiteral("入库单"));
        QVERIFY(program->env.exec(QStringLiteral("insert into x_zsmb(djh,iid,drq,djlx,zsm) "
                                                 "values('%1',107,'%2','出库单','81000000000000000001')")
                                      .arg(Note(0), Day(0))));
        show(program->main->TabSheet6);
        // With the box off, R0 changes nothing: inbound lines are not in the customer grouping.
        QVERIFY(!analysis->cbkcth->isChecked());
        QTest::mouseClick(analysis->BitBtn32, Qt::LeftButton);
        QCOMPARE(GridRows(analysis->DBGrid8, {0, 1, 2}),
                 (QStringList{Tongrentang + "|4|20", Kangfu + "|3|24", Xinhua + "|17|68.5"}));
        QCOMPARE(totals(analysis->sb4), (QStringList{"24", "112.5"}));

        QTest::mouseClick(analysis->cbkcth, Qt::LeftButton);
        QVERIFY(analysis->cbkcth->isChecked());
        QTest::mouseClick(analysis->BitBtn32, Qt::LeftButton);
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(GridRows(analysis->DBGrid8, {0, 1, 2}),
                 (QStringList{Tongrentang + "|4|20", Kangfu + "|2|16", Xinhua + "|17|68.5"}));
        QCOMPARE(totals(analysis->sb4), (QStringList{"23", "104.5"}));
    }

    void analysisSwitchEmptiesTheGridAndKeepsTheTotals()
    {
        show(program->main->TabSheet6);
        QTest::mouseClick(analysis->BitBtn32, Qt::LeftButton);
        // Three customer rows. Switching to by-name closes qfx and shows an empty DBGrid9, while
        // the totals bar keeps 24 and 112.5.
        QCOMPARE(DemoDM->qfx.recordCount(), 3);
        QTest::mouseClick(analysis->rb2, Qt::LeftButton);
        QVERIFY(!DemoDM->qfx.isActive());
        QVERIFY(analysis->DBGrid9->isVisible());
        QVERIFY(!analysis->DBGrid8->isVisible());
        QCOMPARE(analysis->DBGrid9->model()->rowCount(), 0);
        QCOMPARE(totals(analysis->sb4), (QStringList{"24", "112.5"}));

        // Choosing the chosen grouping again changes nothing.
        QTest::mouseClick(analysis->BitBtn32, Qt::LeftButton);
        // Clicking rb2 while it is already chosen keeps qfx's three rows. Only a real change of
        // grouping, back to rb1, closes it.
        QTest::mouseClick(analysis->rb2, Qt::LeftButton);
        QCOMPARE(DemoDM->qfx.recordCount(), 3);
        QTest::mouseClick(analysis->rb1, Qt::LeftButton);
        QVERIFY(!DemoDM->qfx.isActive());
        QVERIFY(analysis->DBGrid8->isVisible());
        QVERIFY(!analysis->DBGrid9->isVisible());
    }

    void analysisRefusesMissingOrBadDates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("first empty") << "" << Day(0) << QStringLiteral("日期不能为空！");
        QTest::newRow("last empty") << Day(30) << "" << QStringLiteral("日期不能为空！");
        QTest::newRow("first not a date") << "2024-02-30" << Day(0) << QStringLiteral("日期格式不对！");
        QTest::newRow("last not a date") << Day(30) << "today" << QStringLiteral("日期格式不对！");
    }

    void analysisRefusesMissingOrBadDates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        // A valid default run first puts three rows in qfx; the refused run must leave them there.
        analysis->BitBtn32Click();
        analysis->Edit34->setText(from);
        analysis->Edit35->setText(to);
        QTest::mouseClick(analysis->BitBtn32, Qt::LeftButton);
        QCOMPARE(program->env.texts(), QStringList{message});
        // These refusals are plain messages, while the detail and summary pages raise errors for a
        // bad date.
        QCOMPARE(program->env.shown.first().kind, Messages::Kind::Message);
        // Nothing was queried: the earlier result stands.
        QCOMPARE(DemoDM->qfx.recordCount(), 3);
    }

    void exportWritesTheShownGrid_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("exporter");
        QTest::addColumn<bool>("byName");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("detail lines")
            << "DetailQueryPage" << "BitBtn14" << "BitBtn17" << false
            << QStringList{QStringLiteral("单据号|客户名称|客户地址|药品名称|规格|单位|剂型|数量|单价|参考单价|金额|日期|经手人|"
                                          "批号|有效日期|单据类型|生产厂家|仓库名称"),
                           Note(30) + QStringLiteral("|新华大药房|北京路2号|维生素C片|100片|盒|胶囊剂|2|1.75||3.5|")
                               + Day(30) + QStringLiteral("|李四|B01|2027-01-31|出库单|华北制药|一号库")};
        QTest::newRow("summary documents")
            << "SummaryPage" << "BitBtn20" << "BitBtn23" << false
            << QStringList{QStringLiteral("单据号|客户名称|数量|金额|日期|经手人|复核人|复核时间"),
                           Note(30) + QStringLiteral("|新华大药房|2|3.5|") + Day(30) + QStringLiteral("|赵六||")};
        QTest::newRow("analysis by customer")
            << "AnalysisPage" << "BitBtn32" << "BitBtn33" << false
            << QStringList{QStringLiteral("购买单位|总数量|总金额"), Tongrentang + "|4|20"};
        QTest::newRow("analysis by name")
            << "AnalysisPage" << "BitBtn32" << "BitBtn33" << true
            << QStringList{QStringLiteral("药品名称|总数量|总金额"), Banlangen + "|8|64"};
    }

    void exportWritesTheShownGrid()
    {
        QFETCH(QString, page);
        QFETCH(QString, run);
        QFETCH(QString, exporter);
        QFETCH(bool, byName);
        QFETCH(QStringList, lines);
        // asked counts the file dialogs answered. It must stay 0 while nothing is queried.
        int asked = 0;
        // The path has no extension. The export adds .xls, and that name is what the opener
        // receives.
        const QString file = program->env.dir.filePath(QStringLiteral("export"));
        FileDialogs::setResponder([&](FileDialogs::Kind, const QString &, const QString &) {
            ++asked;
            return file;
        });
        QStringList opened;
        // Records the files the export asks to open instead of launching anything. Returning true
        // reports the open as done.
        Shell::setOpener([&opened](const QString &name) {
            opened << name;
            return true;
        });
        QWidget *shown = program->main->findChild<QWidget *>(page);
        show(shown->parentWidget());
        // The by-name grouping is chosen before the query runs, so the export writes DBGrid9.
        if (byName)
            QTest::mouseClick(analysis->rb2, Qt::LeftButton);

        // Before a query there is nothing to export.
        QTest::mouseClick(shown->findChild<QPushButton *>(exporter), Qt::LeftButton);
        QCOMPARE(asked, 0);

        QTest::mouseClick(shown->findChild<QPushButton *>(run), Qt::LeftButton);
        QTest::mouseClick(shown->findChild<QPushButton *>(exporter), Qt::LeftButton);
        QVERIFY(program->env.shown.isEmpty());
        QCOMPARE(opened, QStringList{file + QStringLiteral(".xls")});
        // Only the title row and the first data row are compared. In the detail export, 参考单价 is
        // empty.
        QCOMPARE(ReadXls(opened.first()).mid(0, 2), lines);
    }

    void datePickMovesToTheSecondField_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("focus");
        // With either picker, the chosen date fills its field, and focus then lands on the page's
        // second date field.
        QTest::newRow("detail, first") << "DetailQueryPage" << "BitBtn18" << "Edit14" << "Edit15";
        QTest::newRow("detail, last") << "DetailQueryPage" << "BitBtn19" << "Edit15" << "Edit15";
        QTest::newRow("summary, first") << "SummaryPage" << "BitBtn24" << "Edit19" << "Edit20";
        QTest::newRow("summary, last") << "SummaryPage" << "BitBtn25" << "Edit20" << "Edit20";
        QTest::newRow("analysis, first") << "AnalysisPage" << "BitBtn34" << "Edit34" << "Edit35";
        QTest::newRow("analysis, last") << "AnalysisPage" << "BitBtn35" << "Edit35" << "Edit35";
    }

    void datePickMovesToTheSecondField()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QString, focus);
        QWidget *shown = program->main->findChild<QWidget *>(page);
        show(shown->parentWidget());
        auto *edit = shown->findChild<QLineEdit *>(field);
        // The field gets focus first, as a user tabbing into it would give it.
        edit->setFocus(Qt::TabFocusReason);
        auto *picker = shown->findChild<QPushButton *>(button);
        QVERIFY(picker->isVisible());
        // The handler picks the leap day 2024-02-29 in the modal TBrDateForm and confirms it.
        WhenModal([](QWidget *modal) {
            auto *dialog = qobject_cast<TBrDateForm *>(modal);
            dialog->Calendar->setSelectedDate(QDate(2024, 2, 29));
            dialog->OKBtn->click();
        });
        QTest::mouseClick(picker, Qt::LeftButton);
        QCOMPARE(edit->text(), QStringLiteral("2024-02-29"));
        // The modal dialog took the window focus. The test reactivates the main window and waits,
        // so focusWidget reports the page's field.
        program->main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(program->main.get()));
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }
};

QTEST_MAIN(TestQueryPages)
#include "tst_querypages.moc"
