/*
 * Drives the master-data page and the lists panel of the main window with simulated clicks and
 * keystrokes, then checks the database tables, the grids, the entry page's combo boxes and the
 * recorded messages. Each test gets a fresh Program from init, and cleanup drops it, so no table
 * or widget state carries from one test into the next. page and lists point into that program's
 * main window and are cleared before it is destroyed. Messages are read back from p->env, and
 * confirmation questions are answered through p->env.answer. The helpers below wrap QTest mouse
 * input around the shared Focused and Type functions.
 */
#include "../support/program.h"

#include "app/formmain.h"
#include "app/formmmxg.h"
#include "common/hzspell.h"
#include "common/password.h"
#include "entry/entrypage.h"
#include "master/listspanel.h"
#include "master/masterdatapage.h"
#include "master/settingspanel.h"
#include "widgets/dbgrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDialog>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
// Clicks into a field, replaces its text by typing, and stays in it.
void Fill(QWidget *field, const QString &text)
{
    // The click gives the field focus, so the key clicks that follow reach it. Ctrl+A then
    // Backspace empties it before typing, so old text never mixes with the new value. It is also
    // used on editable combo boxes such as ComboBox3.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Focused(), Qt::Key_Backspace);
    Type(text);
}

void Click(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

void ClickRow(DbGrid *grid, int row)
{
    // visualRect returns the row's first cell in viewport coordinates, and a click at its centre
    // makes that row current for the page's delete and password buttons. The click lands only if
    // the row is inside the visible viewport.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Reads the display text of one column for every row of the grid's model, in model order, so it
// shows what the last refresh loaded. An empty model gives an empty list.
QStringList GridColumn(const DbGrid *grid, int column = 0)
{
    QStringList values;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        values << grid->model()->index(row, column).data().toString();
    return values;
}

// Collects every item text in index order, whatever the current selection is, so duplicates and
// order can be compared exactly.
QStringList Items(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}
} // namespace

// Each slot runs between init and cleanup on its own Program. The shared state is that program and
// two widget pointers taken from its main window.
class TestMasterData : public QObject
{
    Q_OBJECT

    std::unique_ptr<Program> p;
    // Borrowed from p->main, not owned. cleanup nulls them before p is reset, so neither outlives
    // the window it points into.
    MasterDataPage *page = nullptr;
    ListsPanel *lists = nullptr;

    // Returns one string per result row, with columns joined by '|' and empty values left empty.
    // For example, a customer with a name and a code but no phone or address reads as
    // "name|||code".
    QStringList rows(const QString &sql) const { return p->rows(sql); }
    // Gives only the texts of every message recorded so far in this test, in order. p->env.shown
    // also keeps each message's kind and caption.
    QStringList shown() const { return p->env.texts(); }

    // The page is selected first and then refreshed, so its grids reload rows that a test wrote
    // straight into the tables with p->env.exec.
    void showMaster()
    {
        p->main->SelectPage(p->main->TabSheet4);
        page->Refresh();
    }

private slots:
    void init()
    {
        // The expected results below rely on a starting database that holds two employees,
        // numbered 005 (the super-user) and 001, and no customers, products or list entries.
        p = std::make_unique<Program>();
        page = p->main->master;
        lists = p->main->lists;
    }

    void cleanup()
    {
        page = nullptr;
        lists = nullptr;
        p.reset();
    }

    void customerSaveInsertsThenUpdatesByName()
    {
        showMaster();
        // Saving with an empty name records exactly one refusal and writes no row.
        Click(page->BitBtn21);
        QCOMPARE(shown(), QStringList{QStringLiteral("配送单位不能为空！")});
        QVERIFY(rows(QStringLiteral("select * from x_khmcb")).isEmpty());

        // Leaving the name fills the code; the operator's own code is what a new customer keeps.
        Fill(page->Edit18, QStringLiteral("华东医药"));
        // Clicking into the address field takes focus off the name, and leaving the name fills the
        // code field Edit21 with the name's initials.
        Fill(page->Edit57, QStringLiteral("杭州"));
        QCOMPARE(page->Edit21->text(), QStringLiteral("hdyy"));
        // The operator's code "hdx" replaces the generated one, and that is what pyzjh stores,
        // while cyzjh is still computed from the name.
        Fill(page->Edit21, QStringLiteral("hdx"));
        Click(page->BitBtn21);
        // setText moves no focus, so nothing is filled in automatically, and the code must be set
        // by hand.
        page->Edit18->setText(QStringLiteral("南方药房"));
        page->Edit21->setText(QStringLiteral("nfyf"));
        Click(page->BitBtn21);
        QCOMPARE(rows(QStringLiteral("select khmc,khdh,khdz,pyzjh from x_khmcb order by iid")),
                 QStringList({QStringLiteral("华东医药||杭州|hdx"), QStringLiteral("南方药房|||nfyf")}));
        // The second code is the name read word by word, whatever the operator typed.
        QCOMPARE(rows(QStringLiteral("select cyzjh from x_khmcb order by iid")),
                 QStringList({QStringLiteral("hdyy"), QStringLiteral("nfyf")}));
        // A successful save clears the name, code and address fields.
        for (QLineEdit *field : {page->Edit18, page->Edit21, page->Edit57})
            QVERIFY(field->text().isEmpty());
        QCOMPARE(GridColumn(page->DBGrid5), QStringList({QStringLiteral("华东医药"), QStringLiteral("南方药房")}));

        // A known name changes only the address and empties the phone; code and place stay.
        p->env.exec(QStringLiteral("update x_khmcb set khdh='0571-1' where khmc='华东医药'"));
        // The iid is captured to prove that the second save updates the existing row instead of
        // deleting and inserting it.
        const QStringList iidBefore = rows(QStringLiteral("select iid from x_khmcb where khmc='华东医药'"));
        // Leaving the name again refills Edit21 with "hdyy", yet the stored pyzjh stays "hdx", and
        // the phone set by the update above comes back empty.
        Fill(page->Edit18, QStringLiteral("华东医药"));
        Fill(page->Edit57, QStringLiteral("宁波"));
        Click(page->BitBtn21);
        QCOMPARE(rows(QStringLiteral("select khmc,khdh,khdz,pyzjh from x_khmcb order by iid")),
                 QStringList({QStringLiteral("华东医药||宁波|hdx"), QStringLiteral("南方药房|||nfyf")}));
        QCOMPARE(rows(QStringLiteral("select iid from x_khmcb where khmc='华东医药'")), iidBefore);
        // The only message in the whole test is the refusal from the first empty save, so
        // successful saves and updates show nothing.
        QCOMPARE(shown().size(), 1);
    }

    void customerDeleteAsksFirst()
    {
        showMaster();
        Click(page->BitBtn22); // nothing listed: nothing asked
        QVERIFY(shown().isEmpty());

        p->env.exec(QStringLiteral("insert into x_khmcb(khmc,khdz,pyzjh) values('甲店','a','jd'),('乙店','b','yd')"));
        page->Refresh();
        // Row 1 is the second inserted customer, because the grid lists the rows in insertion
        // order. The question must name the customer in the selected row.
        ClickRow(page->DBGrid5, 1);
        p->env.answer = false;
        Click(page->BitBtn22);
        // p->env.shown is read directly because the kind and the caption are checked as well as
        // the text.
        QCOMPARE(p->env.shown.size(), 1);
        QCOMPARE(p->env.shown[0].kind, Messages::Kind::Question);
        QCOMPARE(p->env.shown[0].caption, QStringLiteral("询问"));
        QCOMPARE(p->env.shown[0].text, QStringLiteral("您确定要删除客户名称为：乙店记录吗？"));
        QCOMPARE(rows(QStringLiteral("select khmc from x_khmcb")).size(), 2);

        // The same row is still current after the refused question, so the second click deletes
        // that customer.
        p->env.answer = true;
        Click(page->BitBtn22);
        QCOMPARE(rows(QStringLiteral("select khmc from x_khmcb")), QStringList{QStringLiteral("甲店")});
        QCOMPARE(GridColumn(page->DBGrid5), QStringList{QStringLiteral("甲店")});
    }

    void productSaveAddsThenChangesInPlaceKeepingTheStock()
    {
        showMaster();
        Fill(page->Edit24, QStringLiteral("阿莫西林胶囊"));
        Fill(page->Edit28, QStringLiteral("0.25g*24"));
        // Clicking into the specification field takes focus off the name, which fills the code
        // field with the name's initials.
        QCOMPARE(page->Edit25->text(), QStringLiteral("amxljn"));
        Fill(page->Edit25, QStringLiteral("zzz")); // shown only: the save computes the code afresh
        page->Edit26->setText(QStringLiteral("盒"));
        page->Edit38->setText(QStringLiteral("胶囊"));
        page->Edit61->setText(QStringLiteral("华北制药"));
        Click(page->BitBtn29);
        const QString product = QStringLiteral("select spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj from x_spmcb order by iid");
        const QString ledger = QStringLiteral("select spmc,xhgg,dw,jx,sl,je from x_jxcb order by rowid");
        // With the price field empty, dj and ckdj are stored as 0. The save also creates the stock
        // ledger row, with sl and je at zero.
        QCOMPARE(rows(product), QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24|盒|0|amxljn|胶囊|0|华北制药")});
        QCOMPARE(rows(ledger), QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24|盒|胶囊|0|0")});
        for (QLineEdit *field : {page->Edit24, page->Edit25, page->Edit28, page->Edit26, page->Edit27, page->Edit38})
            QVERIFY(field->text().isEmpty());
        // Every other field is cleared, but the manufacturer stays for the next entry, and focus
        // returns to the name field.
        QCOMPARE(page->Edit61->text(), QStringLiteral("华北制药"));
        QCOMPARE(Focused(), page->Edit24);

        // Saved again: the same product with the new price, its stock as booked.
        p->env.exec(QStringLiteral("update x_jxcb set sl=5, je=50"));
        const QStringList iid = rows(QStringLiteral("select iid from x_spmcb"));
        // Edit61 still holds the previous manufacturer, so name, specification, unit, form and
        // manufacturer all match the stored product, and the save becomes an update with the new
        // price.
        page->Edit24->setText(QStringLiteral("阿莫西林胶囊"));
        page->Edit28->setText(QStringLiteral("0.25g*24"));
        page->Edit26->setText(QStringLiteral("盒"));
        page->Edit38->setText(QStringLiteral("胶囊"));
        page->Edit27->setText(QStringLiteral("12.5"));
        Click(page->BitBtn29);
        QCOMPARE(rows(product), QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24|盒|12.5|amxljn|胶囊|0|华北制药")});
        QCOMPARE(rows(QStringLiteral("select iid from x_spmcb")), iid);
        QCOMPARE(rows(ledger), QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24|盒|胶囊|5|50")});

        // Another manufacturer makes another product, which shares the ledger row of its form.
        page->Edit24->setText(QStringLiteral("阿莫西林胶囊"));
        page->Edit28->setText(QStringLiteral("0.25g*24"));
        page->Edit26->setText(QStringLiteral("盒"));
        page->Edit38->setText(QStringLiteral("胶囊"));
        // A different manufacturer makes a new product row, but x_jxcb has no manufacturer column,
        // so the existing ledger row, with its 5 and 50, is reused.
        page->Edit61->setText(QStringLiteral("石药集团"));
        Click(page->BitBtn29);
        QCOMPARE(rows(product).size(), 2);
        QCOMPARE(rows(ledger), QStringList{QStringLiteral("阿莫西林胶囊|0.25g*24|盒|胶囊|5|50")});
        // Column 6 of the product grid holds the manufacturer, in iid order.
        QCOMPARE(GridColumn(page->DBGrid6, 6), QStringList({QStringLiteral("华北制药"), QStringLiteral("石药集团")}));
        QVERIFY(shown().isEmpty());
    }

    // The packaging typed on the panel is the product's; saved again without one, the product keeps it.
    void productPackaging()
    {
        showMaster();
        // Each call saves the same name, specification and unit, so all three saves reach one
        // product. Filling edtBz with an empty string just leaves it blank.
        const auto save = [&](const QString &bz) {
            page->Edit24->setText(QStringLiteral("布洛芬片"));
            page->Edit28->setText(QStringLiteral("0.1g"));
            page->Edit26->setText(QStringLiteral("盒"));
            Fill(page->edtBz, bz);
            Click(page->BitBtn29);
            QVERIFY(page->edtBz->text().isEmpty());
        };
        const QString packaging = QStringLiteral("select bz from x_spmcb order by iid");
        save(QStringLiteral("1*400"));
        QCOMPARE(rows(packaging), QStringList{QStringLiteral("1*400")});
        // Column 7 of the product grid shows the packaging.
        QCOMPARE(GridColumn(page->DBGrid6, 7), QStringList{QStringLiteral("1*400")});
        // A blank packaging keeps the stored "1*400" instead of wiping it, while a new value
        // replaces it.
        save(QString());
        QCOMPARE(rows(packaging), QStringList{QStringLiteral("1*400")});
        save(QStringLiteral("1*200"));
        QCOMPARE(rows(packaging), QStringList{QStringLiteral("1*200")});
        QVERIFY(shown().isEmpty());
    }

    // Each row gives the typed name, specification and price, the text the single refusal must
    // contain, and whether a trigger makes every ledger insert fail.
    void productSaveRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("specification");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ledgerFails");
        QTest::newRow("no name") << QString() << QStringLiteral("10mg") << QStringLiteral("1") << QStringLiteral("名称规格不能为空！") << false;
        QTest::newRow("no specification") << QStringLiteral("维C") << QString() << QStringLiteral("1") << QStringLiteral("自编码不能为空！") << false;
        // The stored product with this key and its ledger row must survive a price that is no number.
        QTest::newRow("price no number") << QStringLiteral("维C") << QStringLiteral("10mg") << QStringLiteral("1,5")
                                         << QStringLiteral("“1,5”不是有效的数字") << false;
        // A save that fails after the new product was written leaves everything as it was.
        QTest::newRow("ledger write fails") << QStringLiteral("维C") << QStringLiteral("20mg") << QStringLiteral("4")
                                            << QStringLiteral("ledger full") << true;
    }

    void productSaveRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, specification);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(bool, ledgerFails);
        // A stored product and its ledger row share the key 维C/10mg, so the "price no number" row
        // hits an existing product. The 20mg row is a new key that needs a new ledger row.
        p->env.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) values('维C','10mg','瓶',3,'wc','片','0','')"));
        p->env.exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('维C','10mg','瓶','片',7,21)"));
        // raise(abort, ...) makes SQLite abort each insert into x_jxcb with the given text as the
        // error, which the page is expected to pass on in its message.
        if (ledgerFails)
            QVERIFY(p->env.exec(QStringLiteral("create trigger full before insert on x_jxcb "
                                               "begin select raise(abort, 'ledger full'); end")));
        showMaster();
        // A snapshot of the whole database. Comparing it afterwards proves that no half-written
        // product or ledger row survives the refusal.
        const QStringList before = p->dump();
        page->Edit24->setText(name);
        page->Edit28->setText(specification);
        page->Edit26->setText(QStringLiteral("瓶"));
        page->Edit38->setText(QStringLiteral("片"));
        page->Edit27->setText(price);
        Click(page->BitBtn29);
        // contains is used instead of equality because the database error may be wrapped in more
        // text. On failure, every message is printed, joined by '/'.
        QVERIFY2(shown().value(0).contains(message), qPrintable(shown().join(QLatin1Char('/'))));
        QCOMPARE(shown().size(), 1);
        QCOMPARE(p->dump(), before);
        // The price is not cleared on a refusal, so the operator can correct it.
        QCOMPARE(page->Edit27->text(), price);
    }

    void productDeleteTakesTheLedgerRowWithTheLastOfItsKeyWithoutStock()
    {
        // Two products with the same key and different manufacturers share the one ledger row
        // inserted next, which holds stock 7.
        for (const char *maker : {"甲厂", "乙厂"}) {
            p->env.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) "
                                       "values('维C','10mg','瓶',3,'wc','片','0','%1')").arg(QString::fromUtf8(maker)));
        }
        p->env.exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values('维C','10mg','瓶','片',7,21)"));
        showMaster();
        ClickRow(page->DBGrid6, 0);
        p->env.answer = false;
        Click(page->BitBtn28);
        // The question names only the product name, not the manufacturer.
        QCOMPARE(shown(), QStringList{QStringLiteral("您确定要删除药品名称为：维C记录吗？")});
        QCOMPARE(rows(QStringLiteral("select sccj from x_spmcb")).size(), 2);

        p->env.answer = true;
        Click(page->BitBtn28);
        // Deleting one of two products with the same key leaves the shared ledger row and its
        // stock in place.
        QCOMPARE(rows(QStringLiteral("select sccj from x_spmcb")), QStringList{QStringLiteral("乙厂")});
        QCOMPARE(rows(QStringLiteral("select sl from x_jxcb")), QStringList{QStringLiteral("7")});
        // The last product of the form would take the row's stock along: refused while there is stock.
        Click(page->BitBtn28);
        // The refusal quotes the stock quantity from the ledger row.
        QCOMPARE(shown().last(), QStringLiteral("该药品还有库存 7，不能删除。"));
        QCOMPARE(rows(QStringLiteral("select sccj from x_spmcb")), QStringList{QStringLiteral("乙厂")});
        QCOMPARE(rows(QStringLiteral("select sl from x_jxcb")), QStringList{QStringLiteral("7")});
        // Once the stock is zero, the last product and its ledger row are deleted together, and
        // the grid empties.
        p->env.exec(QStringLiteral("update x_jxcb set sl=0, je=0"));
        Click(page->BitBtn28);
        QVERIFY(rows(QStringLiteral("select sccj from x_spmcb")).isEmpty());
        QVERIFY(rows(QStringLiteral("select sl from x_jxcb")).isEmpty());
        QVERIFY(GridColumn(page->DBGrid6).isEmpty());
    }

    void listsAddRefuseDeleteAndReadd_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("manufacturers") << 0;
        QTest::newRow("warehouses") << 1;
        QTest::newRow("approval numbers") << 2;
    }

    void listsAddRefuseDeleteAndReadd()
    {
        QFETCH(int, kind);
        // Describes one list: its input field, buttons, grid, table and column, the expected
        // duplicate message (empty for manufacturers), and the entry page combo boxes that must
        // mirror the table.
        struct List
        {
            QLineEdit *field;
            QPushButton *save, *remove;
            DbGrid *grid;
            QString table, column, duplicate;
            QList<QComboBox *> entryLists;
        };
        EntryPage *entry = p->main->entry;
        // The braced list is indexed by kind, so kind must be 0, 1 or 2, as the data rows give.
        const List list = QList<List>{
            {lists->Edit45, lists->BitBtn43, lists->BitBtn44, lists->DBGrid11, QStringLiteral("x_sccjb"),
             QStringLiteral("sccj"), QString(), {}},
            {lists->Edit22, lists->BitBtn47, lists->BitBtn48, lists->DBGrid12, QStringLiteral("x_ckmcb"),
             QStringLiteral("ckmc"), QStringLiteral("仓库相同，不能保存！"), {entry->ckmc, entry->ComboBox5}},
            {lists->Edit23, lists->BitBtn49, lists->BitBtn50, lists->DBGrid13, QStringLiteral("x_pzwjb"),
             QStringLiteral("pzwjm"), QStringLiteral("批准文号相同，不能保存！"), {entry->ComboBox8}},
        }[kind];
        const bool manufacturers = kind == 0;
        const QString names = QStringLiteral("select %1 from %2 order by iid").arg(list.column, list.table);
        const QString iidOf = QStringLiteral("select iid from %1 where %2='甲'").arg(list.table, list.column);
        // Checks, in the same order, the table, the grid and every entry combo box that mirrors
        // this list.
        auto listed = [&](const QStringList &expected) {
            QCOMPARE(rows(names), expected);
            QCOMPARE(GridColumn(list.grid), expected);
            for (QComboBox *box : list.entryLists)
                QCOMPARE(Items(box), expected);
        };

        // The lists panel lives on TabSheet5. It is refreshed after selection so that its grid
        // reads the current tables.
        p->main->SelectPage(p->main->TabSheet5);
        lists->Refresh();
        Click(list.remove); // an empty list: nothing happens
        for (const QString &name : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            Fill(list.field, name);
            Click(list.save);
            // After a save the manufacturer field is emptied, while the warehouse and
            // approval-number fields keep the typed name.
            QCOMPARE(list.field->text(), manufacturers ? QString() : name);
        }
        listed({QStringLiteral("甲"), QStringLiteral("乙")});
        // The stored codes are compared with the shared PinyinInitials helper instead of fixed
        // strings.
        if (manufacturers)
            QCOMPARE(rows(QStringLiteral("select pyzjh from x_sccjb order by iid")),
                     QStringList({PinyinInitials(QStringLiteral("甲")), PinyinInitials(QStringLiteral("乙"))}));

        // A name listed already: manufacturers quietly, the others with their message.
        Fill(list.field, QStringLiteral("甲"));
        Click(list.save);
        // A duplicate is refused for every kind: manufacturers with no message, the other two
        // lists with their own text.
        QCOMPARE(shown(), manufacturers ? QStringList() : QStringList{list.duplicate});
        listed({QStringLiteral("甲"), QStringLiteral("乙")});

        // Deleted without a question; entered again it gets a new iid and moves to the end.
        const qint64 oldIid = rows(iidOf).value(0).toLongLong();
        ClickRow(list.grid, 0);
        // No answer is set, because deleting from these lists asks no question.
        Click(list.remove);
        listed({QStringLiteral("乙")});
        Fill(list.field, QStringLiteral("甲"));
        Click(list.save);
        listed({QStringLiteral("乙"), QStringLiteral("甲")});
        // The new iid is larger, which is why ordering by iid puts the re-added entry last.
        QVERIFY(rows(iidOf).value(0).toLongLong() > oldIid);
        // The only message is still the earlier duplicate refusal, so deleting and re-adding show
        // nothing.
        QCOMPARE(shown(), manufacturers ? QStringList() : QStringList{list.duplicate});
    }

    void employeeAddRefusals_data()
    {
        QTest::addColumn<QStringList>("typed"); // name, number, type, password, confirmation
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus"); // the speed buttons take no focus: "not moved" is where typing ended
        const QStringList full = {QStringLiteral("李四"), QStringLiteral("002"), QStringLiteral("业务员"),
                                  QStringLiteral("abc"), QStringLiteral("abc")};
        const char *fields[] = {"Edit46", "Edit47", "ComboBox3", "Edit48", "Edit49"};
        const QStringList messages = {QStringLiteral("员工姓名不能为空！"), QStringLiteral("员工编号不能为空！"),
                                      QStringLiteral("员工类型不能为空！"), QStringLiteral("登录密码不能为空！"),
                                      QStringLiteral("确认密码不能为空！")};
        // Each of the five rows blanks one field of an otherwise valid entry, and expects focus on
        // that blank field.
        for (int i = 0; i < 5; ++i) {
            QStringList typed = full;
            typed[i].clear();
            QTest::newRow(fields[i]) << typed << messages[i] << QString::fromLatin1(fields[i]);
        }
        // Password and confirmation are compared case-sensitively, so "abc" and "ABC" are refused.
        QTest::newRow("passwords differ in case")
            << QStringList{full[0], full[1], full[2], QStringLiteral("abc"), QStringLiteral("ABC")}
            << QStringLiteral("登密码和确认密码不相同，不能保存数据！") << QStringLiteral("Edit49");
        // "001" is already held by an employee in the starting database.
        QTest::newRow("number taken") << QStringList{full[0], QStringLiteral("001"), full[2], full[3], full[4]}
                                      << QStringLiteral("员工编号相同，不能保存！") << QStringLiteral("Edit49");
        // A number that looks like another would be a second login beside it, the super-user's above all.
        const QString blanks = QStringLiteral("员工编号的前后不能有空格，不能保存！");
        // "005 " differs from the super-user's number only by a trailing blank.
        QTest::newRow("trailing blank") << QStringList{full[0], QStringLiteral("005 "), full[2], full[3], full[4]}
                                        << blanks << QStringLiteral("Edit49");
        QTest::newRow("leading blank") << QStringList{full[0], QStringLiteral(" 002"), full[2], full[3], full[4]}
                                       << blanks << QStringLiteral("Edit49");
        // "AB7" matches the stored "ab7 " once case and blanks are ignored, and the message quotes
        // the stored number with its blank.
        QTest::newRow("taken in another case") << QStringList{full[0], QStringLiteral("AB7"), full[2], full[3], full[4]}
                                               << QStringLiteral("员工编号与已有的编号“ab7 ”只差大小写或空格，不能保存！")
                                               << QStringLiteral("Edit49");
    }

    void employeeAddRefusals()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        // An older number kept with a blank after it.
        QVERIFY(p->env.exec(QStringLiteral("insert into zgxxb(zgxm,py,bz,mm) values('王五','ab7 ','经手人','x')")));
        showMaster();
        const QString employees = QStringLiteral("select * from zgxxb order by iid");
        const QStringList before = rows(employees);
        const QList<QWidget *> fields = {page->Edit46, page->Edit47, page->ComboBox3, page->Edit48, page->Edit49};
        // Fill leaves focus in each field in turn, so typing ends in Edit49, which is where focus
        // stays unless the page moves it.
        for (int i = 0; i < fields.size(); ++i)
            Fill(fields[i], typed[i]);
        Click(page->SpeedButton17);
        QCOMPARE(shown(), QStringList{message});
        // For the first five rows the page moves focus to the blank field. For the others, focus
        // stays in the confirmation field.
        QCOMPARE(Focused()->objectName(), focus);
        QCOMPARE(rows(employees), before);
        // The typed values stay in place after a refusal, so the operator can correct them.
        QCOMPARE(page->Edit46->text(), typed[0]);
        QCOMPARE(page->ComboBox3->currentText(), typed[2]);
        QCOMPARE(page->Edit49->text(), typed[4]);
    }

    void employeeAddStoresAndListsTheClerks()
    {
        showMaster();
        Fill(page->Edit46, QStringLiteral("张经理")); // names need not be unique
        Fill(page->Edit47, QStringLiteral("002"));
        Fill(page->ComboBox3, QStringLiteral("库管")); // not from the list
        Fill(page->Edit48, QStringLiteral("Pw1"));
        Fill(page->Edit49, QStringLiteral("Pw1"));
        Click(page->SpeedButton17);
        QVERIFY(shown().isEmpty());
        // Rows come in iid order. The super-user has an empty type, and the new employee keeps the
        // type typed by hand.
        QCOMPARE(rows(QStringLiteral("select zgxm,py,bz from zgxxb order by iid")),
                 QStringList({QStringLiteral("系统管理员|005|"), QStringLiteral("张经理|001|经手人"),
                              QStringLiteral("张经理|002|库管")}));
        // The password is stored as a hash, not as the typed text, and it must verify against
        // "Pw1".
        const QString stored = rows(QStringLiteral("select mm from zgxxb where py='002'")).value(0);
        QVERIFY(IsPasswordHash(stored));
        QVERIFY(VerifyPassword(stored, QStringLiteral("Pw1")));
        QCOMPARE(GridColumn(page->DBGrid7, 1), QStringList({QStringLiteral("005"), QStringLiteral("001"), QStringLiteral("002")}));
        // The entry page's clerk list holds one name per employee, duplicates included, in iid
        // order.
        QCOMPARE(Items(p->main->entry->ComboBox2),
                 QStringList({QStringLiteral("系统管理员"), QStringLiteral("张经理"), QStringLiteral("张经理")}));
        for (QLineEdit *field : {page->Edit46, page->Edit47, page->Edit48, page->Edit49})
            QVERIFY(field->text().isEmpty());
        // After the save every field is cleared and focus returns to the name field for the next
        // employee.
        QVERIFY(page->ComboBox3->currentText().isEmpty());
        QCOMPARE(Focused(), page->Edit46);
    }

    void employeeDeleteByNameSparesTheSuperUser()
    {
        // Adds a second holder of the name of the employee numbered 001, and a second employee
        // named like the super-user, under 004.
        p->env.exec(QStringLiteral("insert into zgxxb(zgxm,py,bz,mm) values('张经理','003','业务员','x'),"
                                   "('系统管理员','004','','x')"));
        showMaster();
        const QString numbers = QStringLiteral("select py from zgxxb order by iid");
        QCOMPARE(rows(numbers), QStringList({QStringLiteral("005"), QStringLiteral("001"), QStringLiteral("003"), QStringLiteral("004")}));

        // The super-user: asked first, then refused.
        ClickRow(page->DBGrid7, 0);
        // Row 0 is the super-user, 005. With p->env.answer at its starting value, the question is
        // followed by the refusal, and nothing is deleted.
        Click(page->SpeedButton18);
        QCOMPARE(p->env.shown.size(), 2);
        QCOMPARE(p->env.shown[0].kind, Messages::Kind::Question);
        QCOMPARE(p->env.shown[0].caption, QStringLiteral("询问"));
        QCOMPARE(p->env.shown[0].text, QStringLiteral("您确定要删除员工姓名为：系统管理员记录吗？"));
        QCOMPARE(p->env.shown[1].text, QStringLiteral("系统超级用户不能删除"));
        QCOMPARE(rows(numbers).size(), 4);

        // Declining the question for row 1 (001) leaves all four employees.
        p->env.answer = false;
        ClickRow(page->DBGrid7, 1);
        Click(page->SpeedButton18);
        QCOMPARE(rows(numbers).size(), 4);

        // Sharing the super-user's name deletes the other one only; a shared name deletes every holder.
        p->env.answer = true;
        // Row 3 is 004, which shares the super-user's name. Only 004 is deleted, and 005 stays.
        ClickRow(page->DBGrid7, 3);
        Click(page->SpeedButton18);
        QCOMPARE(rows(numbers), QStringList({QStringLiteral("005"), QStringLiteral("001"), QStringLiteral("003")}));
        // Row 1 holds a name shared by 001 and 003, and one delete removes both.
        ClickRow(page->DBGrid7, 1);
        Click(page->SpeedButton18);
        QCOMPARE(rows(numbers), QStringList{QStringLiteral("005")});
        QCOMPARE(GridColumn(page->DBGrid7, 1), QStringList{QStringLiteral("005")});
        QCOMPARE(Items(p->main->entry->ComboBox2), QStringList{QStringLiteral("系统管理员")});
    }

    void passwordChangeOfTheSelectedEmployee()
    {
        // The dialog lives on the stack, and the global Formmmxg points at it so the page opens
        // this instance. It is reset to nullptr before the dialog is destroyed.
        TFormmmxg dialog(*p->env.dm, p->main.get());
        Formmmxg = &dialog;
        showMaster();
        ClickRow(page->DBGrid7, 1);

        // No: the dialog does not come up.
        p->env.answer = false;
        bool dialogShown = false;
        // A zero timer fires on the first event-loop turn. If a modal dialog were running, the
        // timer would record it and close it, so a wrong "no" path cannot hang the test.
        QTimer::singleShot(0, [&dialogShown] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                dialogShown = true;
                modal->close();
            }
        });
        Click(page->SpeedButton25);
        // Lets the timer fire even though no modal loop ran.
        QCoreApplication::processEvents();
        QVERIFY(!dialogShown);

        p->env.answer = true;
        // Fills in the old password "123" and the new password twice, then confirms with BitBtn1.
        WhenModal([](QWidget *modal) {
            auto *d = qobject_cast<TFormmmxg *>(modal);
            QVERIFY(d);
            d->Edit1->setText(QStringLiteral("123"));
            d->Edit2->setText(QStringLiteral("neu"));
            d->Edit3->setText(QStringLiteral("neu"));
            Click(d->BitBtn1);
        });
        Click(page->SpeedButton25);
        Formmmxg = nullptr;
        // The question appears once for each click, followed by the success message of the second
        // click.
        QCOMPARE(shown(), QStringList({QStringLiteral("您确定要修改姓名为：张经理的密码吗？"),
                                       QStringLiteral("您确定要修改姓名为：张经理的密码吗？"),
                                       QStringLiteral("登录密码修改成功！")}));
        QVERIFY(VerifyPassword(rows(QStringLiteral("select mm from zgxxb where py='001'")).value(0), QStringLiteral("neu")));
        // Only the selected employee's hash changes. The super-user's still verifies against
        // "123".
        QVERIFY(VerifyPassword(rows(QStringLiteral("select mm from zgxxb where py='005'")).value(0), QStringLiteral("123")));
    }

    void refreshShowsTheListsAndTheSettings()
    {
        p->env.exec(QStringLiteral("insert into x_khmcb(khmc) values('甲店')"));
        p->env.exec(QStringLiteral("insert into x_spmcb(spmc,xhgg) values('维C','10mg')"));
        p->env.exec(QStringLiteral("insert into x_ckmcb(ckmc) values('一号库')"));
        // The globals are set before showMaster, so Refresh copies them into the settings panel.
        Global->str_gsmc = QStringLiteral("大华医药");
        Global->strdyf = QStringLiteral("Y");
        Global->stra43 = QStringLiteral("2");
        showMaster();
        QCOMPARE(GridColumn(page->DBGrid5), QStringList{QStringLiteral("甲店")});
        QCOMPARE(GridColumn(page->DBGrid6), QStringList{QStringLiteral("维C")});
        QCOMPARE(GridColumn(page->DBGrid7), QStringList({QStringLiteral("系统管理员"), QStringLiteral("张经理")}));
        QCOMPARE(page->settings->Edit29->text(), QStringLiteral("大华医药"));
        QVERIFY(page->settings->cbdy->isChecked());
        QVERIFY(page->settings->ra42->isChecked());
        // Refresh also writes Global->strdyhs. With stra43 at "2", the expected value is "12".
        QCOMPARE(Global->strdyhs, QStringLiteral("12"));
        // The settings panel is checked as visible within the employees area of the page.
        QVERIFY(page->settings->isVisibleTo(page->employees));

        p->main->SelectPage(p->main->TabSheet5);
        lists->Refresh();
        QCOMPARE(GridColumn(lists->DBGrid12), QStringList{QStringLiteral("一号库")});
        // No manufacturer was inserted, so its grid stays empty while the warehouse grid shows the
        // inserted row.
        QVERIFY(GridColumn(lists->DBGrid11).isEmpty());
    }

    void aCustomersLicenceIsKeyedByKeyboard()
    {
        p->env.exec(QStringLiteral("insert into x_khmcb(khmc,pyzjh) values('人民医院','rmyy')"));
        showMaster();
        ClickRow(page->DBGrid5, 0);
        QStringList listed;
        bool typeFirst = false;
        WhenModal([&listed, &typeFirst](QWidget *dialog) {
            // The dialog is made the active window so that Focused and the key clicks below reach
            // it.
            QApplication::setActiveWindow(dialog);
            // The dialog opens in its first field.
            typeFirst = Focused() == dialog->findChild<QComboBox *>(QStringLiteral("cbType"));
            // Rejecting at once keeps the test from hanging when focus is wrong. The missing flag
            // then fails the check after the click.
            if (!typeFirst) {
                static_cast<QDialog *>(dialog)->reject();
                return;
            }
            // Enter moves from one field to the next, so the type, number and expiry date are
            // keyed in order.
            Type(QStringLiteral("药品经营许可证"));
            Enter();
            Type(QStringLiteral("AA001"));
            Enter();
            Type(QStringLiteral("2026-10-01"));
            Enter();
            // The scope: the first category and the fifth, checked with Space.
            QTest::keyClick(Focused(), Qt::Key_Home);
            QTest::keyClick(Focused(), Qt::Key_Space);
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(Focused(), Qt::Key_Down);
            QTest::keyClick(Focused(), Qt::Key_Space);
            // The two Enters finish the licence, after which its table lists the saved entry.
            Enter();
            Enter();
            auto *list = dialog->findChild<QTableWidget *>(QStringLiteral("twLicences"));
            // Column 0 holds the licence type and column 2 the expiry date.
            for (int row = 0; row < list->rowCount(); ++row)
                listed << list->item(row, 0)->text() + QLatin1Char('|') + list->item(row, 2)->text();
            static_cast<QDialog *>(dialog)->reject();
        });
        Click(page->btnLicences);
        QVERIFY(typeFirst);
        QCOMPARE(shown(), QStringList{});
        // The two checked categories are stored in jyfw, joined by '、'.
        QCOMPARE(rows(QStringLiteral("select khmc,zzlx,zzbh,yxq,jyfw from x_khzzb")),
                 QStringList{QStringLiteral("人民医院|药品经营许可证|AA001|2026-10-01|化学药制剂、生物制品")});
        QCOMPARE(listed, QStringList{QStringLiteral("药品经营许可证|2026-10-01")});
    }

    void importButtonsOpenTheImportDialog()
    {
        showMaster();
        for (QPushButton *button : {page->BitBtn46, page->BitBtn45}) {
            QString caption;
            // A callback is registered before each click, so each button's dialog is captured and
            // rejected.
            WhenModal([&caption](QWidget *dialog) {
                caption = dialog->windowTitle();
                static_cast<QDialog *>(dialog)->reject();
            });
            button->click();
            QCOMPARE(caption, QStringLiteral("导入资料信息"));
        }
    }
};

// Builds the application object and runs every private slot, calling init before each one and
// cleanup after it.
QTEST_MAIN(TestMasterData)
#include "tst_masterdata.moc"
