/*
 * Benchmarks the spreadsheet export of a large grid and the import of a product list, timing each
 * for both the .xls and .xlsx formats. initTestCase builds the test database, a query and grid
 * over a 65,535-row table, and writes both product workbooks. The data-driven slots then run once
 * per format. Each slot points the file-dialog responder at its target file, so export and import
 * proceed without a person. Measure prints the timings, and cleanupTestCase clears the responder
 * and releases everything.
 */
#include "../tests/support/testenv.h"

#include "sheet/sheetfile.h"
#include "sheet/xlswriter.h"
#include "sheet/xlsxwriter.h"
#include "data/query.h"
#include "master/formdyzl.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"
#include "widgets/spreadsheet.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QtTest>

#include <ctime>
#include <functional>
#include <memory>

namespace {

// Runs the action once and reports its wall-clock time and the processor time the process spent on it, which
// stays comparable when other work shares the machine.
void Measure(const char *what, const std::function<void()> &action)
{
    QElapsedTimer wall;
    // std::clock counts processor time of the whole process, so work on its other threads is
    // included.
    const std::clock_t processor = std::clock();
    wall.start();
    action();
    qInfo("%s: %.3f s wall, %.3f s processor", what, double(wall.nsecsElapsed()) / 1e9,
          double(std::clock() - processor) / CLOCKS_PER_SEC);
}

} // namespace

// The spreadsheet work of a busy day at its largest: a full .xls sheet of 65,535 records in 18 columns of mixed
// Chinese text and numbers exported to either file type and read back, and 10,000 products imported from either.
class BenchSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportGrid_data();
    void exportGrid();
    void importProducts_data();
    void importProducts();
    void cleanupTestCase();

private:
    // Declared in this order so default destruction releases the grid before the query it shows,
    // and the query before the environment.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Query> query;
    std::unique_ptr<DbGrid> grid;
};

void BenchSpreadsheet::initTestCase()
{
    env = std::make_unique<TestEnv>();
    env->open();
    QStringList columns;
    QList<QPair<QString, QString>> shown;
    // Even columns are text and odd ones real; for example, c=3 gives "c3 real" with heading 第4列.
    for (int c = 0; c < 18; ++c) {
        const QString name = QStringLiteral("c%1").arg(c);
        columns << name + (c % 2 ? QStringLiteral(" real") : QStringLiteral(" text"));
        shown.append({name, QStringLiteral("第%1列").arg(c + 1)});
    }
    QVERIFY(env->exec(QStringLiteral("create table grid (%1)").arg(columns.join(QLatin1Char(',')))));
    QStringList values;
    for (int c = 0; c < 18; ++c)
        values << (c % 2 ? QStringLiteral("n * %1.25").arg(c) : QStringLiteral("'阿莫西林胶囊' || n || '号华康制药'"));
    // The recursive CTE yields n from 1 to 65535, one inserted row each.
    QVERIFY(env->exec(QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 from s where n < 65535) "
                                     "insert into grid select %1 from s")
                          .arg(values.join(QLatin1Char(',')))));
    query = std::make_unique<Query>(QStringLiteral("qbench"), DemoDM->democnn.name());
    query->add(QStringLiteral("select * from grid"));
    query->open();
    grid = std::make_unique<DbGrid>();
    grid->setColumns(shown);
    grid->setQuery(query.get());

    // The product sheets: name, code, specification, unit, dosage form, price, manufacturer.
    XlsWriter xls;
    XlsxWriter xlsx;
    // Both writers get identical cells through the shared SheetWriter interface; column 1 is left
    // unset.
    for (SheetWriter *book : {static_cast<SheetWriter *>(&xls), static_cast<SheetWriter *>(&xlsx)}) {
        for (int r = 0; r <= 10000; ++r) {
            book->setText(r, 0, QStringLiteral("复方甘草片%1").arg(r));
            book->setText(r, 2, QStringLiteral("100片*%1").arg(r % 50));
            book->setText(r, 3, QStringLiteral("瓶"));
            book->setText(r, 4, QStringLiteral("片剂"));
            // The price cycles over 100 values, so r=205 gives 8.5.
            book->setNumber(r, 5, 3.5 + r % 100);
            // Manufacturer names cycle through 300 variants.
            book->setText(r, 6, QStringLiteral("东方药业股份有限公司%1").arg(r % 300));
        }
    }
    xls.save(env->dir.filePath(QStringLiteral("products.xls")));
    xlsx.save(env->dir.filePath(QStringLiteral("products.xlsx")));
}

void BenchSpreadsheet::cleanupTestCase()
{
    // An empty responder is installed once the runs finish.
    FileDialogs::setResponder({});
    grid.reset();
    query.reset();
    env.reset();
}

void BenchSpreadsheet::exportGrid_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xls") << "grid.xls";
    QTest::newRow("xlsx") << "grid.xlsx";
}

void BenchSpreadsheet::exportGrid()
{
    QFETCH(QString, name);
    const QString file = env->dir.filePath(name);
    // Every dialog kind answers with this path, so the export writes there unprompted.
    FileDialogs::setResponder([file](FileDialogs::Kind, const QString &, const QString &) { return file; });
    Measure(qPrintable(QStringLiteral("export to ") + name), [this] { ExportGridToSpreadsheet(grid.get()); });
    SheetCells sheet;
    // The full sheet read back as the import reads a workbook.
    Measure(qPrintable(QStringLiteral("read ") + name), [&sheet, &file] { sheet = ReadSheetFile(file); });
    // Record n lands at row n, so the last record, 65535, makes 65,536 rows.
    QCOMPARE(sheet.rowCount(), 65536);
    QCOMPARE(sheet.text(65535, 0), QStringLiteral("阿莫西林胶囊65535号华康制药"));
    qInfo("%s: %lld bytes", qPrintable(name), QFileInfo(file).size());
}

void BenchSpreadsheet::importProducts_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xls") << "products.xls";
    QTest::newRow("xlsx") << "products.xlsx";
}

void BenchSpreadsheet::importProducts()
{
    QFETCH(QString, name);
    const QString file = env->dir.filePath(name);
    // Emptying the table first makes the count reflect this import alone.
    QVERIFY(env->exec(QStringLiteral("delete from x_spmcb")));
    FileDialogs::setResponder([file](FileDialogs::Kind, const QString &, const QString &) { return file; });
    TFormdyzl dialog(*DemoDM);
    // The button click runs the whole import, and its file prompt is answered by the responder.
    Measure(qPrintable(QStringLiteral("import from ") + name), [&dialog] { dialog.spSkinButton1->click(); });
    QCOMPARE(env->column(QStringLiteral("select count(*) from x_spmcb")), QStringList{QStringLiteral("10000")});
}

QTEST_MAIN(BenchSpreadsheet)
#include "bench_spreadsheet.moc"
