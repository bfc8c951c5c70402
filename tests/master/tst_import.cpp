/*
 * Drives the master-data import dialog TFormdyzl end to end. Each test seeds tables through
 * TestEnv and writes or picks a spreadsheet. answerFiles points the stubbed file dialogs at that
 * sheet, and the test then clicks the product import button (spSkinButton1) or the customer one
 * (spSkinButton2). Afterwards it compares the table rows, the messages TestEnv recorded and the
 * progress bar. init builds a fresh environment and dialog for every test and replaces the shell
 * opener, so opened files are only recorded in opened. cleanup clears both stubs before destroying
 * the dialog and then the environment.
 */
#include "../support/fixtures.h"
#include "../support/testenv.h"

#include "common/hzspell.h"
#include "sheet/xlswriter.h"
#include "data/datamod.h"
#include "master/formdyzl.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"
#include "widgets/longwork.h"
#include "widgets/shell.h"
#include "widgets/spreadsheet.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

// Rows come back ordered by iid, so expected lists follow insertion order; rows() joins each row's
// columns with "|".
const QString ProductRows = QStringLiteral("select spmc, xhgg, dw, dj, pyzjh, jx, ckdj, sccj from x_spmcb order by iid");
const QString CustomerRows = QStringLiteral("select khmc, khdh, khdz, pyzjh from x_khmcb order by iid");
// The last text a completed import shows; tests compare env->texts() against it.
const QString Success = QStringLiteral("导入成功！");

// Expected mnemonic codes are derived with PinyinInitials rather than written out, so the
// expectations follow whatever that function yields.
QString Code(const QString &name)
{
    return PinyinInitials(name);
}

// A sheet written cell by cell: a double goes in as a number, a string as a text, a null leaves the cell empty.
void WriteSheet(const QString &file, const QList<QVariantList> &rows)
{
    XlsWriter book;
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            // Only a Double variant becomes a number cell: an int such as 2 would fall through to
            // setText and become a text cell, which is why the sheets write prices as 2.0.
            if (v.typeId() == QMetaType::Double)
                book.setNumber(r, c, v.toDouble());
            else if (!v.isNull())
                book.setText(r, c, v.toString());
        }
    }
    book.save(file);
}

// The title row in the column order the export writes the product grid: 0 name, 1 code, 2
// specification, 3 unit, 4 dosage form, 5 price, 6 manufacturer; the price at index 5 is column F.
const QVariantList ProductTitles = {QStringLiteral("药品名称"), QStringLiteral("拼音助记符"), QStringLiteral("规格"),
                                    QStringLiteral("单位"),     QStringLiteral("剂型"),       QStringLiteral("单价"),
                                    QStringLiteral("生产厂家")};
// There is no phone column, so customers imported from these sheets get an empty khdh.
const QVariantList CustomerTitles = {QStringLiteral("客户名称"), QStringLiteral("拼音助记符"), QStringLiteral("收货地址")};

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void exportedProductsImportBack();
    void exportedCustomersImportBack();
    void failingRowLeavesTablesUnchanged_data();
    void failingRowLeavesTablesUnchanged();
    void productSheetEdgeCases();
    void packagingFromItsColumn_data();
    void packagingFromItsColumn();
    void categoryFromItsColumn_data();
    void categoryFromItsColumn();
    void titleRowOnlyImportsNothing();
    void declinedCancelledOrUnreadableImportsNothing();
    void shippedSamplesImport();
    void libreOfficeProducts_data();
    void libreOfficeProducts();
    void unreadableCellStopsTheImport_data();
    void unreadableCellStopsTheImport();
    void libreOfficeCustomers_data();
    void libreOfficeCustomers();
    void cancelRollsBackALongImport();
    void labelsOpenTheSamples();

private:
    // Every row of a statement, the columns of a row joined by "|".
    QStringList rows(const QString &sql) const;
    // Sheets live in the environment's directory, which each test's fresh TestEnv provides.
    QString sheet(const QString &name) const { return env->dir.filePath(name); }
    // The file the open and save dialogs answer with.
    void answerFiles(const QString &file);

    // Recreated in init for every test; the dialog is built on env->dm, so it is reset before env.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TFormdyzl> dialog;
    // Files handed to the Shell opener, recorded instead of launched.
    QStringList opened;
    // Counts every request to the stubbed file dialogs, open or save.
    int dialogs = 0;
};

void TestImport::init()
{
    // The environment is opened before the dialog is constructed, since the dialog takes env->dm.
    env = std::make_unique<TestEnv>();
    env->open();
    dialog = std::make_unique<TFormdyzl>(*env->dm);
    opened.clear();
    dialogs = 0;
    // The opener reports success without starting any program, so exports and label clicks only
    // leave their paths in opened.
    Shell::setOpener([this](const QString &file) {
        opened << file;
        return true;
    });
}

void TestImport::cleanup()
{
    // Both stubs capture this, so they are cleared before the objects they refer to go away.
    FileDialogs::setResponder({});
    Shell::setOpener({});
    dialog.reset();
    env.reset();
}

QStringList TestImport::rows(const QString &sql) const
{
    return env->rows(sql);
}

void TestImport::answerFiles(const QString &file)
{
    // An open dialog returns the file only for the exact filter "excel(*.xls *.xlsx)" and an empty
    // string otherwise, which the import would see as a cancel; save dialogs always get the file.
    FileDialogs::setResponder([this, file](FileDialogs::Kind kind, const QString &, const QString &filter) {
        ++dialogs;
        if (kind == FileDialogs::Kind::OpenFile)
            return filter == QStringLiteral("excel(*.xls *.xlsx)") ? file : QString();
        return file;
    });
}

// Round trip: three seeded products are exported through a grid and imported back over themselves;
// one of them has a null price, and only the first has a stock ledger row.
void TestImport::exportedProductsImportBack()
{
    QVERIFY(env->exec(QStringLiteral(
        "insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) values"
        "('阿莫西林胶囊','0.25g*24粒','盒',12.5,'old','胶囊剂','0','华康制药'),"
        "('复方甘草片','100片','瓶',3,'old','片剂','0','东方药业'),"
        "('维生素C片','0.1g','瓶',null,'old','','0','')")));
    // Compared later with the minimum iid to show that every product row was replaced by a new
    // insert, not updated in place.
    const int oldLast = rows(QStringLiteral("select max(iid) from x_spmcb")).value(0).toInt();
    QVERIFY(env->exec(QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) "
                                     "values('阿莫西林胶囊','0.25g*24粒','盒','胶囊剂',10,125)")));

    // qsp is the product query that the export reads and that the import must leave reopened.
    Query &qsp = DemoDM->qsp;
    qsp.close();
    qsp.clear();
    qsp.add(QStringLiteral("select * from x_spmcb order by iid "));
    qsp.open();
    DbGrid DBGrid6;
    // This column order gives the exported sheet the same layout as ProductTitles.
    DBGrid6.setColumns({{QStringLiteral("spmc"), QStringLiteral("药品名称")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
                        {QStringLiteral("xhgg"), QStringLiteral("规格")},
                        {QStringLiteral("dw"), QStringLiteral("单位")},
                        {QStringLiteral("jx"), QStringLiteral("剂型")},
                        {QStringLiteral("dj"), QStringLiteral("单价")},
                        {QStringLiteral("sccj"), QStringLiteral("生产厂家")}});
    DBGrid6.setQuery(&qsp);
    answerFiles(sheet(QStringLiteral("products.xls")));
    // The export saves through the stubbed save dialog and then opens the file, hence exactly one
    // entry in opened.
    ExportGridToSpreadsheet(&DBGrid6);
    QCOMPARE(opened.size(), 1);
    // Closed here, so the later isActive check shows that the import reopened it.
    qsp.close();

    dialog->spSkinButton1->click();

    // Exactly two texts: the confirming question, then the success message.
    QCOMPARE(env->texts(),
             QStringList({QStringLiteral("您确定要重新导入产品信息吗，如果是，则原有的产品数据会被清除"), Success}));
    QCOMPARE(env->shown.first().caption, QStringLiteral("询问"));
    // The same products under fresh codes; the price's text is kept as the reference price.
    QCOMPARE(rows(ProductRows),
             QStringList({QStringLiteral("阿莫西林胶囊|0.25g*24粒|盒|12.5|%1|胶囊剂|12.5|华康制药").arg(Code("阿莫西林胶囊")),
                          QStringLiteral("复方甘草片|100片|瓶|3|%1|片剂|3|东方药业").arg(Code("复方甘草片")),
                          QStringLiteral("维生素C片|0.1g|瓶|0|%1|||").arg(Code("维生素C片"))}));
    QVERIFY(rows(QStringLiteral("select min(iid) from x_spmcb")).value(0).toInt() > oldLast);
    // The stock booked stays; a product that had no ledger row has one now.
    QCOMPARE(rows(QStringLiteral("select spmc, xhgg, dw, jx, sl, je from x_jxcb order by spmc")),
             QStringList({QStringLiteral("复方甘草片|100片|瓶|片剂|0|0"),
                          QStringLiteral("维生素C片|0.1g|瓶||0|0"),
                          QStringLiteral("阿莫西林胶囊|0.25g*24粒|盒|胶囊剂|10|125")}));
    // The product grid shows the new list; the progress bar is back at its start.
    QVERIFY(qsp.isActive());
    // Only the three imported products, as the old rows were deleted.
    QCOMPARE(qsp.recordCount(), 3);
    QCOMPARE(dialog->pg1->value(), 0);
}

// Customers go through the same round trip, but the exported grid has no phone column, so the
// re-imported customers lose their khdh.
void TestImport::exportedCustomersImportBack()
{
    QVERIFY(env->exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values"
                                     "('康宁大药房','13800000000','建设路18号','old'),"
                                     "('仁济医院','010-1234','','old')")));
    // qkh2 is the customer query the export reads and the import refreshes.
    Query &qkh2 = DemoDM->qkh2;
    qkh2.close();
    qkh2.clear();
    qkh2.add(QStringLiteral("select * from x_khmcb order by iid "));
    qkh2.open();
    DbGrid DBGrid5;
    DBGrid5.setColumns({{QStringLiteral("khmc"), QStringLiteral("客户名称")},
                        {QStringLiteral("pyzjh"), QStringLiteral("拼音助记符")},
                        {QStringLiteral("khdz"), QStringLiteral("收货地址")}});
    DBGrid5.setQuery(&qkh2);
    answerFiles(sheet(QStringLiteral("customers.xls")));
    ExportGridToSpreadsheet(&DBGrid5);
    // A customer that is not in the sheet stays where it is.
    QVERIFY(env->exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values('百姓药店','5','新华街','bxyd')")));

    dialog->spSkinButton2->click();

    QCOMPARE(env->texts(),
             QStringList({QStringLiteral("您确定要重新导入客户信息吗，如果是，则原有的客户信息数据会被清除"), Success}));
    // 百姓药店 comes first by iid although it was inserted last: the two sheet customers were deleted
    // and inserted again with higher iids, while it kept its row and its code 'bxyd'.
    QCOMPARE(rows(CustomerRows), QStringList({QStringLiteral("百姓药店|5|新华街|bxyd"),
                                              QStringLiteral("康宁大药房||建设路18号|%1").arg(Code("康宁大药房")),
                                              QStringLiteral("仁济医院|||%1").arg(Code("仁济医院"))}));
    QCOMPARE(qkh2.recordCount(), 3);
}

// Runs the same rollback check once through the product import and once through the customer
// import.
void TestImport::failingRowLeavesTablesUnchanged_data()
{
    QTest::addColumn<bool>("products");
    QTest::newRow("products") << true;
    QTest::newRow("customers") << false;
}

// The database refuses the middle row: the rows before it, deleted and inserted already, are undone.
void TestImport::failingRowLeavesTablesUnchanged()
{
    QFETCH(bool, products);
    QVERIFY(env->exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) "
                                     "values('甲药','1g','盒',1,'jy','','1','厂')")));
    QVERIFY(env->exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values('甲店','1','甲路','jd')")));
    // Any insert of a row named 坏 aborts with "refused row". The first sheet row has then already
    // been deleted and inserted again under its existing key, and the third is never reached.
    QVERIFY(env->exec(QStringLiteral("create trigger refuse_p before insert on x_spmcb when new.spmc = '坏' "
                                     "begin select raise(abort, 'refused row'); end")));
    QVERIFY(env->exec(QStringLiteral("create trigger refuse_k before insert on x_khmcb when new.khmc = '坏' "
                                     "begin select raise(abort, 'refused row'); end")));
    // sqlite_sequence is part of the snapshot, so the rollback must also undo the autoincrement
    // counter that the first row's insert advanced.
    const QStringList before = rows(ProductRows) + rows(CustomerRows)
        + rows(QStringLiteral("select seq from sqlite_sequence order by name"));
    const QString file = sheet(QStringLiteral("bad.xls"));
    if (products)
        WriteSheet(file, {ProductTitles,
                          {QStringLiteral("甲药"), {}, QStringLiteral("1g"), QStringLiteral("盒"), {}, 2.0,
                           QStringLiteral("厂")},
                          {QStringLiteral("坏"), {}, QStringLiteral("1g")},
                          {QStringLiteral("乙药"), {}, QStringLiteral("2g")}});
    else
        WriteSheet(file, {CustomerTitles,
                          {QStringLiteral("甲店"), {}, QStringLiteral("新路")},
                          {QStringLiteral("坏")},
                          {QStringLiteral("乙店")}});
    answerFiles(file);

    (products ? dialog->spSkinButton1 : dialog->spSkinButton2)->click();

    // Both tables are compared whichever import ran, so the refused import must touch neither.
    QCOMPARE(rows(ProductRows) + rows(CustomerRows) + rows(QStringLiteral("select seq from sqlite_sequence order by name")),
             before);
    // The confirmation plus one error, whose text carries the database's own message.
    QCOMPARE(env->shown.size(), 2);
    QCOMPARE(env->shown.last().kind, Messages::Kind::Error);
    QVERIFY(env->shown.last().text.contains(QStringLiteral("refused row")));
    QCOMPARE(dialog->pg1->value(), 0);
    // The connection must not be left inside a transaction after the failure.
    QVERIFY(!DemoDM->democnn.inTransaction());
}

// Seeds two 维生素C片 rows that differ only in specification (empty and 0.1g), so deleting by key can
// be seen to remove just one of them.
void TestImport::productSheetEdgeCases()
{
    QVERIFY(env->exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) values"
                                     "('维生素C片','','瓶',1,'x','','1','华康'),"
                                     "('维生素C片','0.1g','瓶',1,'x','','1','华康')")));
    const QString file = sheet(QStringLiteral("edge.xls"));
    WriteSheet(file, {ProductTitles,
                      // A number cell reads as its decimal text: 100 and 3.5.
                      {QStringLiteral("复方甘草片"), QStringLiteral("ignored"), 100.0, QStringLiteral("瓶"),
                       QStringLiteral("片剂"), 3.50, QStringLiteral("东方")},
                      // No specification: nothing is inserted, only its own key is deleted.
                      {QStringLiteral("维生素C片"), {}, {}, QStringLiteral("瓶"), {}, 2.0, QStringLiteral("华康")},
                      // Blanks around a text go; a price that is no number is 0, its text kept.
                      {QStringLiteral("  板蓝根颗粒 "), {}, QStringLiteral(" 10g "), QStringLiteral("盒"), {},
                       QStringLiteral("abc"), {}},
                      // The later of two rows with one key wins.
                      {QStringLiteral("阿莫西林胶囊"), {}, QStringLiteral("0.25g"), QStringLiteral("盒"), {}, 10.0,
                       QStringLiteral("华康")},
                      {QStringLiteral("阿莫西林胶囊"), {}, QStringLiteral("0.25g"), QStringLiteral("盒"), {}, 11.0,
                       QStringLiteral("华康")},
                      // A name without a specification after it, and an empty row at the end.
                      {QStringLiteral("无规格")},
                      {{}, {}, {}, {}, {}, {}, QStringLiteral("x")}});
    answerFiles(file);

    // Expected outcome: the empty-specification 维生素C片 is deleted and not replaced, while its 0.1g
    // twin stays first by iid with its old code 'x'. The typed code "ignored" is replaced by a
    // computed one, and the blanks around 板蓝根颗粒 and 10g are trimmed. The price text "abc" gives dj
    // 0 and ckdj "abc", and 阿莫西林胶囊 appears once, with the second row's price 11.
    dialog->spSkinButton1->click();

    QCOMPARE(env->texts().last(), Success);
    QCOMPARE(rows(ProductRows),
             QStringList({QStringLiteral("维生素C片|0.1g|瓶|1|x||1|华康"),
                          QStringLiteral("复方甘草片|100|瓶|3.5|%1|片剂|3.5|东方").arg(Code("复方甘草片")),
                          QStringLiteral("板蓝根颗粒|10g|盒|0|%1||abc|").arg(Code("板蓝根颗粒")),
                          QStringLiteral("阿莫西林胶囊|0.25g|盒|11|%1||11|华康").arg(Code("阿莫西林胶囊"))}));
}

// The rows put the 包装 column at the exported place (index 7), further right (index 10) with filler
// columns before it, and nowhere at all.
void TestImport::packagingFromItsColumn_data()
{
    // Where the column titled 包装 stands (0-based), or -1 for a sheet without one.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("bz");
    QTest::newRow("after the seven, as exported") << 7 << QStringLiteral("1*400");
    QTest::newRow("further right") << 10 << QStringLiteral("10盒*20");
    QTest::newRow("none") << -1 << QString();
}

void TestImport::packagingFromItsColumn()
{
    QFETCH(int, column);
    QFETCH(QString, bz);
    QVariantList titles = ProductTitles;
    QVariantList row{QStringLiteral("布洛芬片"), {}, QStringLiteral("0.1g"), QStringLiteral("盒"), {}, 2.0,
                     QStringLiteral("甲厂")};
    if (column >= 0) {
        // Pads both the title row and the data row with filler cells until the wanted index
        // exists, then overwrites that index with the packaging title and value.
        while (titles.size() <= column) {
            titles.append(QStringLiteral("备注"));
            row.append(QStringLiteral("x"));
        }
        titles[column] = QStringLiteral("包装");
        row[column] = bz;
    }
    const QString file = sheet(QStringLiteral("packaging.xls"));
    WriteSheet(file, {titles, row});
    answerFiles(file);

    dialog->spSkinButton1->click();

    QCOMPARE(env->texts().last(), Success);
    // bz follows the column titled 包装 wherever it stands; without that column the stored packaging
    // reads as empty.
    QCOMPARE(rows(QStringLiteral("select spmc, xhgg, sccj, bz from x_spmcb")),
             QStringList{QStringLiteral("布洛芬片|0.1g|甲厂|") + bz});
}

void TestImport::categoryFromItsColumn_data()
{
    // The cells of a column titled 经营类别 for two rows (none: the sheet has no such column), and what the two
    // products' categories are after the import, or the message refusing it.
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("refusal");
    // 第3行 counts the title as row 1: 布洛芬片 is row 2 and the unknown 保健食品 stands in row 3.
    QTest::newRow("listed categories") << QStringList{"生物制品", "中成药"} << QStringList{"生物制品", "中成药"}
                                       << QString();
    QTest::newRow("an empty cell takes the category away") << QStringList{"", "中成药"} << QStringList{"", "中成药"}
                                                          << QString();
    QTest::newRow("no column keeps the categories") << QStringList{} << QStringList{"化学药制剂", ""} << QString();
    QTest::newRow("an unknown category names its row")
        << QStringList{"生物制品", "保健食品"} << QStringList{"化学药制剂", ""}
        << QStringLiteral("第3行：经营类别“保健食品”不在经营类别列表中，请先添加。");
}

// A column titled 经营类别 gives the products their categories; an unknown one refuses the whole sheet.
void TestImport::categoryFromItsColumn()
{
    QFETCH(QStringList, cells);
    QFETCH(QStringList, categories);
    QFETCH(QString, refusal);
    // The existing product carries the category 化学药制剂, so the test can tell a kept category from a
    // replaced or removed one.
    QVERIFY(env->exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) "
                                     "values('布洛芬片','0.1g','盒',1,'blfp','','1','甲厂')")));
    QVERIFY(env->exec(QStringLiteral("insert into x_spjylb(spmc,xhgg,sccj,dw,jylb) "
                                     "values('布洛芬片','0.1g','甲厂','盒','化学药制剂')")));
    const QStringList before = rows(ProductRows);
    QVariantList titles = ProductTitles;
    QList<QVariantList> sheetRows = {
        {QStringLiteral("布洛芬片"), {}, QStringLiteral("0.1g"), QStringLiteral("盒"), {}, 2.0, QStringLiteral("甲厂")},
        {QStringLiteral("人血白蛋白"), {}, QStringLiteral("10g"), QStringLiteral("瓶"), {}, 300.0, QStringLiteral("乙厂")}};
    // 包装 lands at index 7 and 经营类别 at index 8, right after the seven ProductTitles.
    if (!cells.isEmpty()) {
        // After the packaging, where the export would write it.
        titles << QStringLiteral("包装") << QStringLiteral("经营类别");
        for (int r = 0; r < sheetRows.size(); ++r)
            sheetRows[r] << QStringLiteral("1*10") << cells[r];
    }
    const QString file = sheet(QStringLiteral("categories.xls"));
    WriteSheet(file, QList<QVariantList>{titles} + sheetRows);
    answerFiles(file);

    dialog->spSkinButton1->click();

    // On a refusal the whole sheet is rejected: although 布洛芬片's row is valid, the product rows and
    // its category stay as they were.
    QCOMPARE(env->texts().last(), refusal.isEmpty() ? Success : refusal);
    if (!refusal.isEmpty())
        QCOMPARE(rows(ProductRows), before);
    // Gives an empty string both when the product has no x_spjylb row and when jylb is empty, so
    // 人血白蛋白 reads "" where it was never imported.
    const auto category = [this](const QString &spmc) {
        return rows(QStringLiteral("select jylb from x_spjylb where spmc='%1'").arg(spmc)).value(0);
    };
    QCOMPARE((QStringList{category(QStringLiteral("布洛芬片")), category(QStringLiteral("人血白蛋白"))}), categories);
}

// A sheet holding nothing but its title row still reports success, and the existing customer is
// not deleted.
void TestImport::titleRowOnlyImportsNothing()
{
    QVERIFY(env->exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values('甲店','1','甲路','jd')")));
    const QString file = sheet(QStringLiteral("titles.xls"));
    WriteSheet(file, {CustomerTitles});
    answerFiles(file);

    dialog->spSkinButton2->click();

    QCOMPARE(env->texts().last(), Success);
    QCOMPARE(rows(CustomerRows), QStringList{QStringLiteral("甲店|1|甲路|jd")});
}

void TestImport::declinedCancelledOrUnreadableImportsNothing()
{
    QVERIFY(env->exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values('甲店','1','甲路','jd')")));
    const QString file = sheet(QStringLiteral("customers.xls"));
    WriteSheet(file, {CustomerTitles, {QStringLiteral("甲店"), {}, QStringLiteral("新路")}});
    answerFiles(file);
    // A declined question must end the import before any file dialog is opened, so dialogs stays
    // 0.
    env->answer = false;
    dialog->spSkinButton2->click();
    QCOMPARE(dialogs, 0);

    env->answer = true;
    // An empty answer stands for a cancelled open dialog: one dialog is asked for, and nothing
    // changes.
    answerFiles(QString());
    dialog->spSkinButton2->click();
    QCOMPARE(dialogs, 1);

    // Plain comma-separated text under an .xls name; the import must report an error that names
    // the file.
    QFile text(sheet(QStringLiteral("text.xls")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("khmc,khdz\n甲店,新路\n");
    text.close();
    answerFiles(text.fileName());
    dialog->spSkinButton2->click();
    QCOMPARE(env->shown.last().kind, Messages::Kind::Error);
    QVERIFY(env->shown.last().text.contains(text.fileName()));

    // None of the three attempts may report success or change the seeded customer.
    QVERIFY(!env->texts().contains(Success));
    QCOMPARE(rows(CustomerRows), QStringList{QStringLiteral("甲店|1|甲路|jd")});
}

void TestImport::shippedSamplesImport()
{
    // The sample sheets in the source tree's samples directory must import without an error.
    const QDir samples(QStringLiteral(PELLORA_SOURCE_DIR "/samples"));
    answerFiles(samples.filePath(QStringLiteral("产品信息.xls")));
    dialog->spSkinButton1->click();
    answerFiles(samples.filePath(QStringLiteral("客户信息.xls")));
    dialog->spSkinButton2->click();

    QCOMPARE(env->texts().count(Success), 2);
    const QStringList products = rows(ProductRows);
    QVERIFY(products.size() >= 3);
    // By iid, the first imported sample product is 阿莫西林胶囊.
    QVERIFY(products.first().startsWith(QStringLiteral("阿莫西林胶囊|")));
    QVERIFY(rows(CustomerRows).size() >= 2);
}

void TestImport::libreOfficeProducts_data()
{
    // Adds the data rows, each giving the file that the test fetches.
    AddFixtureRows(QStringLiteral("products"));
}

// A sheet keyed in a spreadsheet program: price, manufacturer and a name given by formulas import as the values
// the program shows; the empty row and the second sheet add nothing.
void TestImport::libreOfficeProducts()
{
    // Prices shown as 3.5 or 12.5 come from formula cells and import as their displayed values,
    // with dj and ckdj equal.
    QFETCH(QString, file);
    answerFiles(file);

    dialog->spSkinButton1->click();

    QCOMPARE(env->texts().last(), Success);
    QCOMPARE(rows(ProductRows),
             QStringList({QStringLiteral("阿莫西林胶囊|0.25g*24粒|盒|3.5|%1|胶囊剂|3.5|华康制药").arg(Code("阿莫西林胶囊")),
                          QStringLiteral("复方甘草片|100片|瓶|12.5|%1|片剂|12.5|东方药业").arg(Code("复方甘草片")),
                          QStringLiteral("板蓝根颗粒|10g*20袋|盒|9.8|%1||9.8|").arg(Code("板蓝根颗粒")),
                          QStringLiteral("维生素C片|0.1g|瓶|2|%1|片剂|2|仁和堂").arg(Code("维生素C片"))}));
}

void TestImport::unreadableCellStopsTheImport_data()
{
    // Adds the data rows whose sheets hold an error value in a price cell.
    AddFixtureRows(QStringLiteral("products-error"));
}

// An error value where the price should be stops the import, names the cell and leaves the rows before it undone.
void TestImport::unreadableCellStopsTheImport()
{
    QFETCH(QString, file);
    QVERIFY(env->exec(QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,ckdj,sccj) "
                                     "values('阿莫西林胶囊','0.25g*24粒','盒',1,'old','','1','华康制药')")));
    const QStringList before = rows(ProductRows);
    answerFiles(file);

    dialog->spSkinButton1->click();

    QCOMPARE(env->shown.last().kind, Messages::Kind::Error);
    // 第3行F列 is the sheet's third row counting the title, and column F is index 5, where
    // ProductTitles puts the price.
    QVERIFY2(env->shown.last().text.contains(QStringLiteral("第3行F列"))
                 && env->shown.last().text.contains(QStringLiteral("#DIV/0!")),
             qPrintable(env->shown.last().text));
    QVERIFY(!env->texts().contains(Success));
    QCOMPARE(rows(ProductRows), before);
}

void TestImport::libreOfficeCustomers_data()
{
    AddFixtureRows(QStringLiteral("customers"));
}

// Two thousand distinct names and addresses (a shared string table over many records) and an address of 20,000
// characters.
void TestImport::libreOfficeCustomers()
{
    QFETCH(QString, file);
    answerFiles(file);

    dialog->spSkinButton2->click();

    QCOMPARE(env->texts().last(), Success);
    const QStringList customers = rows(CustomerRows);
    // The 2000 numbered customers plus the one with the long address, all added after the titles.
    QCOMPARE(customers.size(), 2001);
    // Ordered by iid, index 1499 is the 1500th customer, 客户1500, so the records kept their sheet
    // order.
    QCOMPARE(customers.at(1499), QStringLiteral("客户1500||人民路1500号|%1").arg(Code("客户1500")));
    QVERIFY(customers.last().startsWith(QStringLiteral("长地址药房||药品说明00000;药品说明00001;")));
    // The joined row is name|khdh|khdz|code. "长地址药房|||" counts the name and the three separators,
    // with khdh empty, so the address adds exactly 20,000 characters and the code its own length.
    QCOMPARE(customers.last().size(), QStringLiteral("长地址药房|||").size() + 20000 + Code("长地址药房").size());
}

// Cancelling the progress dialog half way through undoes the rows already imported.
void TestImport::cancelRollsBackALongImport()
{
    // 客户10 is also in the sheet, so the cancelled import must restore the row it had already
    // deleted and replaced.
    QVERIFY(env->exec(QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values('客户10','1','甲路','kh')")));
    const QStringList before = rows(CustomerRows);
    const QString file = sheet(QStringLiteral("long.xls"));
    QList<QVariantList> sheetRows{CustomerTitles};
    // Twice ShownFrom rows, so the watcher cancels about half way, once the progress value reaches
    // ShownFrom.
    for (int n = 1; n <= 2 * LongWork::ShownFrom; ++n)
        sheetRows.append({QStringLiteral("客户%1").arg(n), {}, QStringLiteral("地址%1").arg(n)});
    WriteSheet(file, sheetRows);
    answerFiles(file);
    QString cancelCaption;
    QTimer watcher;
    // With a zero interval the timer fires whenever the event loop runs, which during the import
    // happens only while the import lets events through.
    connect(&watcher, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (progress && progress->isVisible() && progress->value() >= LongWork::ShownFrom) {
                // The progress dialog's first push-button child is taken as its cancel button, so
                // its caption can be checked.
                cancelCaption = progress->findChild<QPushButton *>()->text();
                progress->cancel();
            }
        }
    });
    watcher.start(0);

    dialog->spSkinButton2->click();

    // The cancel button reads 取消, and the cancel message says the existing data is unchanged.
    QCOMPARE(cancelCaption, QStringLiteral("取消"));
    QCOMPARE(env->texts().last(), QStringLiteral("导入已取消，原有资料没有改动。"));
    QCOMPARE(rows(CustomerRows), before);
    QVERIFY(!DemoDM->democnn.inTransaction());
}

// Clicking Label1 and Label2 opens the two sample sheets beside the executable through the Shell
// opener, so they are only recorded; spSkinButton5 closes the dialog.
void TestImport::labelsOpenTheSamples()
{
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::mouseClick(dialog->findChild<QLabel *>(QStringLiteral("Label1")), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QLabel *>(QStringLiteral("Label2")), Qt::LeftButton);
    const QDir program(QCoreApplication::applicationDirPath());
    QCOMPARE(opened, QStringList({program.filePath(QStringLiteral("产品信息.xls")),
                                  program.filePath(QStringLiteral("客户信息.xls"))}));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("spSkinButton5")), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
