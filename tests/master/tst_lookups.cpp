/*
 * Tests the four lookup dialogs: customers, products, manufacturers and product batches. As a
 * caller would, each test fills and opens one of DemoDM's queries with Run through OpenAll or
 * OpenNone, then builds the dialog with Make and drives it. The checks cover column titles,
 * picking a row by Enter or double click, the result codes 6, 7 and 0, the search box that
 * rewrites the query, and batch deletion. One environment and its fixture rows are shared by all
 * tests, so tests that add or delete rows put them back; cleanup resets the message responder
 * after each test.
 */
#include "../support/testenv.h"

#include "common/hzspell.h"
#include "data/datamod.h"
#include "document/customerrecords.h"
#include "document/listrecords.h"
#include "document/productrecords.h"
#include "master/formdccj.h"
#include "master/formdcjy.h"
#include "master/formdckhxx.h"
#include "master/formdcspxx.h"
#include "widgets/dbgrid.h"
#include "widgets/messages.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {
// Replaces the query's text, binds each named value, then opens a statement that starts with
// lower-case "select" and executes anything else.
void Run(Query &q, const QString &sql, const QList<QPair<QString, QVariant>> &texts = {})
{
    q.close();
    q.clear();
    q.add(sql);
    for (const auto &[name, value] : texts) {
        // Only a Double is bound as a number; any other variant, an int included, is bound as its
        // text, which is why prices are given as 12.5.
        if (value.typeId() == QMetaType::Double)
            q.bindNumber(name, value.toDouble());
        else
            q.bindText(name, value.toString());
    }
    if (sql.startsWith(QLatin1String("select")))
        q.open();
    else
        q.execute();
}

// Walks the query from its first row, collecting one field, then restores the current row so a
// check does not move the caller's selection.
QStringList Column(Query &q, const QString &field)
{
    QStringList values;
    const int current = q.row();
    for (q.first(); !q.eof(); q.next())
        values << q.text(field);
    q.setRow(current);
    return values;
}

QStringList Titles(const DbGrid *grid)
{
    QStringList titles;
    for (int i = 0; i < grid->model()->columnCount(); ++i)
        titles << grid->model()->headerData(i, Qt::Horizontal).toString();
    return titles;
}

// The values double as indexes into OpenNone's table list (0 x_khmcb, 1 x_spmcb, 2 x_sccjb, 3
// x_jyb), so the two orders must match.
enum Kind { Customer, Product, Manufacturer, Batch };

std::unique_ptr<LookupForm> Make(TDemoDM &dm, int kind)
{
    switch (kind) {
    case Customer:
        return std::make_unique<TFormdckhxx>(dm);
    case Product:
        return std::make_unique<TFormdcspxx>(dm);
    case Manufacturer:
        return std::make_unique<TFormdccj>(dm);
    // Any other value, Batch included, builds the batch dialog.
    default:
        return std::make_unique<TFormdcjy>(dm);
    }
}

// The caller's part: fill and open the dialog's query before showing it.
Query &OpenAll(int kind)
{
    switch (kind) {
    case Customer:
        Run(DemoDM->qdckh, QStringLiteral("select * from x_khmcb order by khmc "));
        return DemoDM->qdckh;
    case Product:
        // The product query has no order by; the search tests therefore sort product and customer
        // results before comparing.
        Run(DemoDM->qdcsp, QStringLiteral("select * from x_spmcb   "));
        return DemoDM->qdcsp;
    case Manufacturer:
        Run(DemoDM->qdccj, QStringLiteral("select * from x_sccjb order by iid "));
        return DemoDM->qdccj;
    default:
        // Bound to 阿莫西林胶囊 / 0.25g and its manufacturer, this selects the three fixture batches
        // B001 to B003 and leaves out A001.
        Run(DemoDM->qdcjy,
            QStringLiteral("select * from x_jyb  where spmc= :spmc and xhgg= :xhgg and sccj= :sccj  order by iid "),
            {{QStringLiteral("spmc"), QStringLiteral("阿莫西林胶囊")}, {QStringLiteral("xhgg"), QStringLiteral("0.25g")},
             {QStringLiteral("sccj"), QStringLiteral("华北制药")}});
        return DemoDM->qdcjy;
    }
}

// The caller's search that found nothing.
Query &OpenNone(int kind)
{
    // Indexed by Kind, so Customer maps to x_khmcb and Batch to x_jyb.
    static const char *const tables[] = {"x_khmcb", "x_spmcb", "x_sccjb", "x_jyb"};
    // OpenAll first, so the same DemoDM query object is used; its text is then replaced by a
    // statement that opens with no rows.
    Query &q = OpenAll(kind);
    Run(q, QStringLiteral("select * from %1 where 1=0 ").arg(QLatin1String(tables[kind])));
    return q;
}
} // namespace

class TestLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void dialogsShowTheirColumns_data();
    void dialogsShowTheirColumns();
    void aRowIsPickedByEnterOrDoubleClick_data();
    void aRowIsPickedByEnterOrDoubleClick();
    void nothingIsPickedWithoutRows_data();
    void nothingIsPickedWithoutRows();
    void buttonsAndClosingGiveTheirResults_data();
    void buttonsAndClosingGiveTheirResults();
    void searchMatchesTheStartOfNameOrCode_data();
    void searchMatchesTheStartOfNameOrCode();
    void searchFindsWordCodesAndParts_data();
    void searchFindsWordCodesAndParts();
    void enterInTheSearchBoxDoesNothing();
    void batchRecordIsDeletedOnlyAfterYes();
    void deletingNeedsARow();
    void columnsShowTheirTextsWhole();

private:
    void fillFixture();

    std::unique_ptr<TestEnv> m_env;
};

void TestLookups::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    m_env->open();
    fillFixture();
}

void TestLookups::cleanupTestCase()
{
    m_env.reset();
}

void TestLookups::cleanup()
{
    Messages::setResponder({});
}

void TestLookups::fillFixture()
{
    // qin serves only as a statement runner for the inserts.
    Query &q = DemoDM->qin;
    // A_B诊所 and AXB药房 exist so that an underscore typed in the search box can be shown to match
    // any single character.
    const QStringList customers[] = {
        {"北京医院", "bjyy", "北京东城"},
        {"北京市第一医院", "bjsdyyy", "北京西城"},
        {"上海药店", "shyd", "上海黄浦"},
        {"A_B诊所", "ABzs", "天津"},
        {"AXB药房", "AXByf", "重庆"},
    };
    for (const QStringList &c : customers)
        Run(q, QStringLiteral("insert into x_khmcb (khmc, pyzjh, khdz, khdh) values (:khmc, :pyzjh, :khdz, '')"),
            {{"khmc", c[0]}, {"pyzjh", c[1]}, {"khdz", c[2]}});
    const QStringList products[] = {
        {"阿莫西林胶囊", "0.25g", "amxljn", "华北制药"},
        {"阿司匹林片", "25mg", "asplp", "拜耳"},
        {"维生素C片", "0.1g", "wssCp", "华北制药"},
    };
    for (const QStringList &p : products)
        Run(q, QStringLiteral("insert into x_spmcb (spmc, xhgg, dw, dj, pyzjh, sccj) values (:spmc, :xhgg, '盒', :dj, :pyzjh, :sccj)"),
            {{"spmc", p[0]}, {"xhgg", p[1]}, {"dj", 12.5}, {"pyzjh", p[2]}, {"sccj", p[3]}});
    const QStringList makers[] = {{"拜耳", "be"}, {"华北制药", "hbzy"}, {"华润三九", "hrsj"}};
    for (const QStringList &m : makers)
        Run(q, QStringLiteral("insert into x_sccjb (sccj, pyzjh) values (:sccj, :pyzjh)"), {{"sccj", m[0]}, {"pyzjh", m[1]}});
    // Three batches of one product and one of another, so a deletion and the batch query's filter
    // can both be checked.
    const QStringList batches[] = {
        {"阿莫西林胶囊", "0.25g", "华北制药", "B001"},
        {"阿莫西林胶囊", "0.25g", "华北制药", "B002"},
        {"阿莫西林胶囊", "0.25g", "华北制药", "B003"},
        {"阿司匹林片", "25mg", "拜耳", "A001"},
    };
    for (const QStringList &b : batches)
        Run(q, QStringLiteral("insert into x_jyb (spmc, xhgg, sccj, ph, pzwj, yxrq) values (:spmc, :xhgg, :sccj, :ph, '国药准字H1', '2026-01-31')"),
            {{"spmc", b[0]}, {"xhgg", b[1]}, {"sccj", b[2]}, {"ph", b[3]}});
    // Must succeed before any test runs, since every test relies on the shared fixture.
    QVERIFY(m_env->fillNamePairs());
}

void TestLookups::dialogsShowTheirColumns_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("searchLabel");
    QTest::newRow("customers") << int(Customer) << "客户信息" << QStringList{"客户名称", "拼音助记符", "地址"}
                               << "输入客户名称或拼音助记符";
    QTest::newRow("products") << int(Product) << "商品信息"
                              << QStringList{"药品名称", "规格", "单位", "单价", "拼音助记符", "生产厂家", "包装"}
                              << "输入药品型号规格或名称或拼音助记符";
    QTest::newRow("manufacturers") << int(Manufacturer) << "厂家信息" << QStringList{"生产厂家", "拼音助记符"}
                                   << "输入厂家名称或拼音助记符";
    // The batch dialog has no search box; its empty label tells the test to expect no Edit1 and a
    // BitBtn3 that deletes.
    QTest::newRow("batches") << int(Batch) << "信息查询"
                             << QStringList{"商品名称", "型号", "生产厂家", "批号", "批准文件", "有效期"} << "";
}

void TestLookups::dialogsShowTheirColumns()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(QString, searchLabel);
    OpenAll(kind);
    const auto dialog = Make(*m_env->dm, kind);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    QCOMPARE(dialog->windowTitle(), caption);
    QCOMPARE(Titles(dialog->DBGrid1), titles);
    QCOMPARE(dialog->DBGrid1->objectName(), QStringLiteral("DBGrid1"));
    // The grid has the keyboard at once, on the first row.
    QVERIFY(dialog->DBGrid1->hasFocus());
    QCOMPARE(dialog->DBGrid1->currentIndex().row(), 0);
    QCOMPARE(dialog->BitBtn1->text(), QStringLiteral("确定"));
    QCOMPARE(dialog->BitBtn2->text(), QStringLiteral("取消"));
    auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"));
    // Without a search box, BitBtn3 must be the delete button, and nothing else is checked.
    if (searchLabel.isEmpty()) {
        QVERIFY(!search);
        QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("BitBtn3"))->text(), QStringLiteral("删除"));
        return;
    }
    QVERIFY(search);
    const auto *label = dialog->findChild<QLabel *>(QStringLiteral("Label1"));
    QCOMPARE(label->text(), searchLabel);
    // The label is the search box's buddy, so its mnemonic moves focus into the box.
    QCOMPARE(label->buddy(), search);
    QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("BitBtn3"))->text(), QStringLiteral("查询"));
    QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("Label2"))->text().startsWith(QStringLiteral("提示：")));
}

// The grid sizes its columns as the result grids do, so a long manufacturer's name shows whole.
void TestLookups::columnsShowTheirTextsWhole()
{
    // Added for this test only and deleted at its end, as the fixture is shared.
    const QString maker = QStringLiteral("国药集团容生制药有限公司（原武汉制药厂第二分厂）");
    Run(DemoDM->qin, QStringLiteral("insert into x_spmcb (spmc, xhgg, dw, dj, pyzjh, sccj) "
                                    "values ('布洛芬缓释胶囊', '0.3g*20粒', '盒', 9.8, 'blfhsjn', :sccj)"),
        {{"sccj", maker}});
    Query &q = OpenAll(Product);
    const auto dialog = Make(*m_env->dm, Product);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    const DbGrid *grid = dialog->DBGrid1;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < grid->model()->rowCount(); ++r) {
            const QString text = grid->model()->index(r, c).data().toString();
            // Each cell's text must be strictly narrower than its column, with the column title
            // and the text in the failure message.
            QVERIFY2(grid->columnWidth(c) > grid->fontMetrics().horizontalAdvance(text),
                     qPrintable(title + QLatin1Char(' ') + text));
        }
    }
    // Confirms the long name really is among the shown rows.
    QVERIFY(q.locate(QStringLiteral("sccj"), maker));
    dialog->close();
    Run(DemoDM->qin, QStringLiteral("delete from x_spmcb where spmc='布洛芬缓释胶囊'"));
}

void TestLookups::aRowIsPickedByEnterOrDoubleClick_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("doubleClick");
    // Each kind is tried with both ways of picking.
    for (const auto &[kind, name] : {std::pair{Customer, "customers"}, std::pair{Product, "products"},
                                     std::pair{Manufacturer, "manufacturers"}, std::pair{Batch, "batches"}}) {
        QTest::addRow("%s, Enter", name) << int(kind) << false;
        QTest::addRow("%s, double click", name) << int(kind) << true;
    }
}

void TestLookups::aRowIsPickedByEnterOrDoubleClick()
{
    QFETCH(int, kind);
    QFETCH(bool, doubleClick);
    Query &q = OpenAll(kind);
    QVERIFY(q.recordCount() >= 3);
    const auto dialog = Make(*m_env->dm, kind);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    if (doubleClick) {
        // The centre of row 2, column 0; the single click first makes it current, then the double
        // click picks it.
        const QPoint third = dialog->DBGrid1->visualRect(dialog->DBGrid1->model()->index(2, 0)).center();
        QTest::mouseClick(dialog->DBGrid1->viewport(), Qt::LeftButton, {}, third);
        QTest::mouseDClick(dialog->DBGrid1->viewport(), Qt::LeftButton, {}, third);
    } else {
        // Two Down presses from row 0 reach row 2, the same row the double click picks.
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Down);
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    }
    QVERIFY(!dialog->isVisible());
    // 6 is the result both picking gestures give, the same as 确定.
    QCOMPARE(dialog->result(), 6);
    // The picked row is the query's current record for the caller.
    QCOMPARE(q.row(), 2);
}

void TestLookups::nothingIsPickedWithoutRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("closed");
    QTest::newRow("customers, empty") << int(Customer) << false;
    QTest::newRow("products, closed") << int(Product) << true;
    QTest::newRow("manufacturers, empty") << int(Manufacturer) << false;
    QTest::newRow("batches, closed") << int(Batch) << true;
}

void TestLookups::nothingIsPickedWithoutRows()
{
    QFETCH(int, kind);
    QFETCH(bool, closed);
    // Either an open query with no rows or, for two kinds, a closed one.
    Query &q = OpenNone(kind);
    if (closed)
        q.close();
    const auto dialog = Make(*m_env->dm, kind);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // Neither gesture may close the dialog when there is no row to pick.
    QTest::keyClick(dialog->DBGrid1, Qt::Key_Return);
    QTest::mouseDClick(dialog->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QVERIFY(dialog->isVisible());
    // The operator can still leave with "取消".
    QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // 取消 gives 7 even with no rows.
    QCOMPARE(dialog->result(), 7);
}

void TestLookups::buttonsAndClosingGiveTheirResults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // 确定 gives 6 and 取消 7, while the title bar and Esc give 0.
    QTest::newRow("确定") << int(Customer) << "BitBtn1" << 6;
    QTest::newRow("取消") << int(Product) << "BitBtn2" << 7;
    QTest::newRow("title bar, customers") << int(Customer) << "close" << 0;
    QTest::newRow("title bar, batches") << int(Batch) << "close" << 0;
    QTest::newRow("Esc") << int(Manufacturer) << "Esc" << 0;
    // After the last batch record is gone "确定" still closes with 6.
    QTest::newRow("确定 on an empty grid") << -1 << "BitBtn1" << 6;
}

void TestLookups::buttonsAndClosingGiveTheirResults()
{
    QFETCH(int, kind);
    QFETCH(QString, how);
    QFETCH(int, result);
    if (kind < 0) {
        kind = Batch;
        OpenNone(kind);
    } else {
        OpenAll(kind);
    }
    const auto dialog = Make(*m_env->dm, kind);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    if (how == QLatin1String("close"))
        dialog->close();
    else if (how == QLatin1String("Esc"))
        QTest::keyClick(dialog->DBGrid1, Qt::Key_Escape);
    else
        QTest::mouseClick(dialog->findChild<QPushButton *>(how), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), result);
}

void TestLookups::searchMatchesTheStartOfNameOrCode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("found");
    const QStringList allCustomers{"北京医院", "北京市第一医院", "上海药店", "A_B诊所", "AXB药房"};
    // Worked cases: "SH" matches the code shyd in any case, while "yy" inside bjyy matches
    // nothing. "%医院" and "_" act as wildcards, so "A_B" also finds AXB药房. "0." matches the
    // specifications 0.25g and 0.1g, and "h" finds the two manufacturers whose codes start with
    // it, in entry order.
    QTest::newRow("empty box finds every row") << int(Customer) << "" << "khmc" << allCustomers;
    QTest::newRow("start of the name") << int(Customer) << "北京" << "khmc" << QStringList{"北京医院", "北京市第一医院"};
    QTest::newRow("start of the code, any case") << int(Customer) << "SH" << "khmc" << QStringList{"上海药店"};
    QTest::newRow("middle of the name") << int(Customer) << "医院" << "khmc" << QStringList{"北京医院", "北京市第一医院"};
    QTest::newRow("middle of a code finds nothing") << int(Customer) << "yy" << "khmc" << QStringList();
    QTest::newRow("percent is a wildcard") << int(Customer) << "%医院" << "khmc"
                                           << QStringList{"北京医院", "北京市第一医院"};
    QTest::newRow("underscore is a wildcard") << int(Customer) << "A_B" << "khmc" << QStringList{"A_B诊所", "AXB药房"};
    QTest::newRow("quote stays text") << int(Customer) << "' or 1=1 --" << "khmc" << QStringList();
    QTest::newRow("product by specification") << int(Product) << "0." << "spmc" << QStringList{"阿莫西林胶囊", "维生素C片"};
    QTest::newRow("product by code") << int(Product) << "as" << "spmc" << QStringList{"阿司匹林片"};
    QTest::newRow("product by name") << int(Product) << "阿" << "spmc" << QStringList{"阿莫西林胶囊", "阿司匹林片"};
    QTest::newRow("manufacturers in order of entry") << int(Manufacturer) << "h" << "sccj"
                                                     << QStringList{"华北制药", "华润三九"};
    QTest::newRow("manufacturer by name") << int(Manufacturer) << "拜" << "sccj" << QStringList{"拜耳"};
}

void TestLookups::searchMatchesTheStartOfNameOrCode()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QStringList, found);
    Query &q = OpenAll(kind);
    const auto dialog = Make(*m_env->dm, kind);
    // Every kind used with this test has a search box, so the dialog can be treated as a
    // SearchLookupForm.
    auto *search = static_cast<SearchLookupForm *>(dialog.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    search->Edit1->setText(text);
    QTest::mouseClick(search->BitBtn3, Qt::LeftButton);
    // Searching filters the grid in place; the dialog stays open.
    QVERIFY(dialog->isVisible());
    QStringList rows = Column(q, field);
    // Only the manufacturer search orders its rows.
    if (kind != Manufacturer) {
        rows.sort();
        found.sort();
    }
    QCOMPARE(rows, found);
    // The grid must show exactly the rows the query now holds.
    QCOMPARE(dialog->DBGrid1->model()->rowCount(), found.size());
}

void TestLookups::searchFindsWordCodesAndParts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("found");
    // 白术饮片 is saved without a typed code, so "bz" and "bs" can only reach it through the codes the
    // records class computes. 重庆医药 keeps its typed code "zq", and 陈桥药店, whose first code is cqyd,
    // comes before 重庆医药 for "cq".
    QTest::newRow("herb by its word code") << int(Product) << "bz" << "spmc" << QStringList{"白术饮片"};
    QTest::newRow("both codes start alike") << int(Product) << "bs" << "spmc" << QStringList{"白术饮片", "白芍"};
    QTest::newRow("names starting with the part come first") << int(Product) << "西林" << "spmc"
                                                             << QStringList{"西林瓶", "阿莫西林胶囊"};
    QTest::newRow("part found anywhere, in order of entry") << int(Product) << "林" << "spmc"
                                                            << QStringList{"阿莫西林胶囊", "阿司匹林片", "西林瓶"};
    QTest::newRow("first code before second code") << int(Customer) << "cq" << "khmc"
                                                   << QStringList{"陈桥药店", "重庆医药"};
    QTest::newRow("typed first code kept") << int(Customer) << "zq" << "khmc" << QStringList{"重庆医药"};
    QTest::newRow("customer by part of its name") << int(Customer) << "庆医" << "khmc" << QStringList{"重庆医药"};
    QTest::newRow("manufacturer by its word code") << int(Manufacturer) << "cqyy" << "sccj" << QStringList{"重庆药友"};
    QTest::newRow("latin text is no part") << int(Product) << "s" << "spmc" << QStringList();
}

// Rows stored as the program stores them, with both codes; they go again afterwards, leaving the fixture as it was.
void TestLookups::searchFindsWordCodesAndParts()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QStringList, found);
    TDemoDM &dm = *m_env->dm;
    // Saving a product also writes a stock ledger row, which the guard removes through its 10g
    // specification.
    for (const QString &name : {QStringLiteral("白术饮片"), QStringLiteral("白芍"), QStringLiteral("西林瓶")})
        ProductRecords(dm).Save({name, QStringLiteral("10g"), QStringLiteral("袋"), QStringLiteral("饮片"),
                                 QStringLiteral("亳州药业"), 3, {}, {}});
    CustomerRecords(dm).Save({QStringLiteral("重庆医药"), QString(), QStringLiteral("渝中"), QStringLiteral("zq")});
    CustomerRecords(dm).Save({QStringLiteral("陈桥药店"), QString(), QStringLiteral("杭州"), QStringLiteral("cqyd")});
    ManufacturerRecords(dm).Add(QStringLiteral("重庆药友"), PinyinInitials(QStringLiteral("重庆药友")));
    // The guard runs even when a comparison fails and returns early, so the shared fixture never
    // keeps these rows.
    const auto removeAdded = qScopeGuard([] {
        Query &q = DemoDM->qup;
        Run(q, QStringLiteral("delete from x_spmcb where sccj='亳州药业'"));
        Run(q, QStringLiteral("delete from x_jxcb where xhgg='10g'"));
        Run(q, QStringLiteral("delete from x_khmcb where khdz in ('渝中','杭州')"));
        Run(q, QStringLiteral("delete from x_sccjb where sccj='重庆药友'"));
    });

    Query &q = OpenAll(kind);
    const auto dialog = Make(dm, kind);
    auto *search = static_cast<SearchLookupForm *>(dialog.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    search->Edit1->setText(text);
    QTest::mouseClick(search->BitBtn3, Qt::LeftButton);
    // Compared without sorting, so the order the search gives is part of the check.
    QCOMPARE(Column(q, field), found);
}

void TestLookups::enterInTheSearchBoxDoesNothing()
{
    Query &q = OpenAll(Customer);
    TFormdckhxx dialog(*m_env->dm);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.Edit1->setFocus();
    // Types "sh", which would find 上海药店, and then presses both Return and Enter in the box.
    QTest::keyClicks(dialog.Edit1, QStringLiteral("sh"));
    QTest::keyClick(dialog.Edit1, Qt::Key_Return);
    QTest::keyClick(dialog.Edit1, Qt::Key_Enter);
    QVERIFY(dialog.isVisible());
    // Neither key closes the dialog (result still 0) or runs the search: all five customers
    // remain.
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(q.recordCount(), 5);
}

void TestLookups::batchRecordIsDeletedOnlyAfterYes()
{
    Query &q = OpenAll(Batch);
    TFormdcjy dialog(*m_env->dm);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QStringList asked;
    bool answer = false;
    // Records every message as its kind, caption and text, and answers with the current value of
    // answer, so one test covers both replies.
    Messages::setResponder([&](Messages::Kind kind, const QString &caption, const QString &text) {
        asked << (kind == Messages::Kind::Question ? QStringLiteral("question ") : QStringLiteral("other "))
                + caption + QLatin1Char(' ') + text;
        return answer;
    });

    // Row 1 of the batch query is B002.
    q.setRow(1);
    QTest::mouseClick(dialog.BitBtn3, Qt::LeftButton);
    // A No reply leaves all three batches.
    QCOMPARE(asked, QStringList{QStringLiteral("question 询问 您确定要删除此条选中的记录吗？")});
    QCOMPARE(Column(q, "ph"), (QStringList{"B001", "B002", "B003"}));

    answer = true;
    QTest::mouseClick(dialog.BitBtn3, Qt::LeftButton);
    // After a Yes the dialog stays open and the grid shrinks to the two remaining batches.
    QVERIFY(dialog.isVisible());
    QCOMPARE(Column(q, "ph"), (QStringList{"B001", "B003"}));
    QCOMPARE(dialog.DBGrid1->model()->rowCount(), 2);
    // The other product's record stays.
    Run(DemoDM->qcx, QStringLiteral("select ph from x_jyb order by iid "));
    QCOMPARE(Column(DemoDM->qcx, "ph"), (QStringList{"B001", "B003", "A001"}));
    DemoDM->qcx.close();
    // Puts B002 back for the shared fixture; it gets a new iid, so the batch query now lists it
    // after B003.
    Run(DemoDM->qin, QStringLiteral("insert into x_jyb (spmc, xhgg, sccj, ph, pzwj, yxrq) values ('阿莫西林胶囊', '0.25g', '华北制药', 'B002', '国药准字H1', '2026-01-31')"));
}

// With an empty open query and with a closed one, the delete button neither asks anything nor
// closes the dialog.
void TestLookups::deletingNeedsARow()
{
    int asked = 0;
    Messages::setResponder([&](Messages::Kind, const QString &, const QString &) {
        ++asked;
        return true;
    });
    for (const bool closed : {false, true}) {
        Query &q = OpenNone(Batch);
        if (closed)
            q.close();
        TFormdcjy dialog(*m_env->dm);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(dialog.BitBtn3, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
    }
    // The responder would answer yes, so any question at all would count here.
    QCOMPARE(asked, 0);
}

QTEST_MAIN(TestLookups)
#include "tst_lookups.moc"
