#include "../support/testenv.h"

#include "common/convert.h"
#include "sheet/sheetfile.h"
#include "sheet/xlswriter.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"
#include "widgets/longwork.h"
#include "widgets/shell.h"
#include "widgets/spreadsheet.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeView>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

#include <freexl.h>

#include <functional>
#include <memory>

namespace {

// The cells of a workbook's first sheet as FreeXL reads them: null for an empty cell, a double for a number, a
// string for a text.
struct FreexlSheet
{
    // Stays FREEXL_OK until a FreeXL call fails; every later step and both loops stop at the first
    // failure, so a test can check this one field.
    int status = FREEXL_OK;
    // Sizes as freexl_worksheet_dimensions reports them; cells gets one entry per row read, each
    // holding up to columns values.
    unsigned rows = 0;
    unsigned short columns = 0;
    QVector<QVector<QVariant>> cells;

    // Reads the whole of worksheet 0 at construction, so the tests only inspect plain Qt values
    // afterwards.
    explicit FreexlSheet(const QString &file)
    {
        const void *handle = nullptr;
        status = freexl_open(QFile::encodeName(file).constData(), &handle);
        if (status == FREEXL_OK)
            status = freexl_select_active_worksheet(handle, 0);
        if (status == FREEXL_OK)
            status = freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned r = 0; status == FREEXL_OK && r < rows; ++r) {
            QVector<QVariant> row;
            for (unsigned short c = 0; status == FREEXL_OK && c < columns; ++c) {
                FreeXL_CellValue v;
                status = freexl_get_cell_value(handle, r, c, &v);
                switch (v.type) {
                // Integer cells become doubles so both numeric cell kinds compare and print alike;
                // an INT cell 3 reads back as 3.0 and line() prints "3".
                case FREEXL_CELL_INT:
                    row << QVariant(double(v.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    row << QVariant(v.value.double_value);
                    break;
                // Inline text and text from the shared string table both come back as QString.
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    row << QVariant(QString::fromUtf8(v.value.text_value));
                    break;
                // Every other cell type becomes a null QVariant, which line() prints as "-".
                default:
                    row << QVariant();
                }
            }
            cells << row;
        }
        freexl_close(handle);
    }

    // One row as text, cells joined by "|", an empty cell as "-".
    QString line(int r) const
    {
        QStringList texts;
        // QVector::value gives an empty row for an index out of range, so line() returns "" there.
        for (const QVariant &v : cells.value(r))
            texts << (v.isNull() ? QStringLiteral("-")
                                 : v.typeId() == QMetaType::Double ? FloatToStr(v.toDouble()) : v.toString());
        return texts.join(QLatin1Char('|'));
    }
};

} // namespace

// Qt Test runs init before and cleanup after each private slot below.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesVisibleColumnsInGridOrder();
    void fileNameGetsItsExtension_data();
    void fileNameGetsItsExtension();
    void cancelOrNoWritesNothing();
    void withoutASpreadsheetProgramTheFileIsNamed();
    void yesReplacesTheFile();
    void closedOrEmptyQueryDoesNothing();
    void writeFailureIsShown();
    void recordsBeyondTheSheetAreAskedAbout();
    void xlsxWhenPicked();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void largeWorkbooksReadBack();
    void fileDialogsSpeakTheProgramsLocale();

private:
    // Answers the save dialog with a name in the test folder; "" cancels.
    void answerSave(const QString &name);
    void fillRecords(int count);

    // Held by unique_ptr so that init can build fresh objects for every test and cleanup can
    // destroy them in a set order.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<Query> query;
    std::unique_ptr<DbGrid> grid;
    // opened collects every file handed to the shell opener; dialogs counts every call of the
    // dialog responder.
    QStringList opened;
    int dialogs = 0;
};

void TestSpreadsheet::init()
{
    // The env comes first because the table and the query's connection both need it.
    env = std::make_unique<TestEnv>();
    env->open();
    // Columns n and hidden exist in the table but are not grid columns, so the export must leave
    // them out.
    QVERIFY(env->exec(QStringLiteral("create table t (n integer, a text, b real, c text, hidden text)")));
    query = std::make_unique<Query>(QStringLiteral("qt"), DemoDM->democnn.name());
    grid = std::make_unique<DbGrid>();
    // Grid order and titles given here become the header row and column order of every sheet.
    grid->setColumns({{QStringLiteral("a"), QStringLiteral("药品名称")},
                      {QStringLiteral("b"), QStringLiteral("单价")},
                      {QStringLiteral("c"), QStringLiteral("生产厂家")}});
    grid->setQuery(query.get());
    opened.clear();
    dialogs = 0;
    // Records the file instead of launching a program and reports success;
    // withoutASpreadsheetProgramTheFileIsNamed installs one that fails.
    Shell::setOpener([this](const QString &file) {
        opened << file;
        return true;
    });
}

void TestSpreadsheet::cleanup()
{
    FileDialogs::setResponder({});
    Shell::setOpener({});
    grid.reset();
    query.reset();
    env.reset();
}

void TestSpreadsheet::answerSave(const QString &name)
{
    // An empty name becomes a null QString, the same reply a cancelled save dialog gives.
    const QString answer = name.isEmpty() ? QString() : env->dir.filePath(name);
    // Only a save dialog with exactly this filter gets the answer; any other kind or filter gets
    // an empty reply, so a changed filter makes every export behave as cancelled.
    FileDialogs::setResponder([this, answer](FileDialogs::Kind kind, const QString &, const QString &filter) {
        ++dialogs;
        return kind == FileDialogs::Kind::SaveFile
                && filter == QStringLiteral("Excel文件(*.xls);;Excel工作簿(*.xlsx)")
            ? answer
            : QString();
    });
}

void TestSpreadsheet::fillRecords(int count)
{
    // Inserts count records with n from 1 to count, a = 'name' || n, b = n * 1.5 and c = 'maker';
    // count 3 gives a last record of (3, 'name3', 4.5).
    QVERIFY(env->exec(QStringLiteral("with recursive s(n) as (select 1 union all select n + 1 from s where n < %1) "
                                     "insert into t select n, 'name' || n, n * 1.5, 'maker', 'x' from s")
                          .arg(count)));
    // Close, clear, add and open reload the query with records ordered by n.
    query->close();
    query->clear();
    query->add(QStringLiteral("select * from t order by n"));
    query->open();
}

void TestSpreadsheet::writesVisibleColumnsInGridOrder()
{
    fillRecords(10);
    // Each update sets up one case checked below: Chinese text, a null number, an empty text, and
    // a digit string with a sum that is not exact in binary.
    QVERIFY(env->exec(QStringLiteral("update t set a = '阿莫西林胶囊', b = 12.5 where n = 1")));
    QVERIFY(env->exec(QStringLiteral("update t set b = null where n = 4")));
    QVERIFY(env->exec(QStringLiteral("update t set c = '' where n = 5")));
    QVERIFY(env->exec(QStringLiteral("update t set a = '20240105000001', b = 0.1 + 0.2 where n = 6")));
    // The query is opened again so that it holds the updated records.
    query->open();
    // The current record is moved before the export; the last two checks show the export leaves it
    // there.
    query->setRow(6);
    answerSave(QStringLiteral("list"));

    ExportGridToSpreadsheet(grid.get());

    // The typed "list" gets ".xls" appended.
    const QString file = env->dir.filePath(QStringLiteral("list.xls"));
    QCOMPARE(opened, QStringList{file});
    QVERIFY(env->shown.isEmpty());
    const FreexlSheet sheet(file);
    QCOMPARE(sheet.status, FREEXL_OK);
    // Header plus ten records, and only the three grid columns.
    QCOMPARE(sheet.rows, 11u);
    QCOMPARE(sheet.columns, 3);
    QCOMPARE(sheet.line(0), QStringLiteral("药品名称|单价|生产厂家"));
    QCOMPARE(sheet.line(1), QStringLiteral("阿莫西林胶囊|12.5|maker"));
    QCOMPARE(sheet.line(2), QStringLiteral("name2|3|maker"));
    QCOMPARE(sheet.line(4), QStringLiteral("name4|-|maker"));
    // An empty text is written as an empty cell, just like the null number in row 4.
    QCOMPARE(sheet.line(5), QStringLiteral("name5|7.5|-"));
    // Texts stay texts even when they look like numbers; numbers carry the value the grid shows.
    QCOMPARE(sheet.cells[6][0].typeId(), QMetaType::QString);
    QCOMPARE(sheet.line(6), QStringLiteral("20240105000001|0.3|maker"));
    // In SQLite 0.1 + 0.2 gives a double slightly above 0.3, yet the cell holds exactly 0.3.
    QCOMPARE(sheet.cells[6][1].toDouble(), 0.3);
    QCOMPARE(sheet.line(10), QStringLiteral("name10|15|maker"));

    QCOMPARE(query->row(), 6);
    QCOMPARE(grid->currentIndex().row(), 6);
}

void TestSpreadsheet::withoutASpreadsheetProgramTheFileIsNamed()
{
    fillRecords(2);
    query->open();
    answerSave(QStringLiteral("list"));
    // An opener that reports failure makes the export show a message naming the file with native
    // separators.
    Shell::setOpener([](const QString &) { return false; });
    ExportGridToSpreadsheet(grid.get());
    const QString file = env->dir.filePath(QStringLiteral("list.xls"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(env->texts(), QStringList{QStringLiteral("已导出到文件：%1\n本机没有能打开它的电子表格程序，请到该文件夹中取用。")
                                           .arg(QDir::toNativeSeparators(file))});
}

void TestSpreadsheet::fileNameGetsItsExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // Only an exact lower-case ".xls" suffix is kept; "report.XLS" and "report.txt" each get
    // ".xls" appended.
    QTest::newRow("none") << "report" << "report.xls";
    QTest::newRow("xls") << "report.xls" << "report.xls";
    QTest::newRow("capitals") << "report.XLS" << "report.XLS.xls";
    QTest::newRow("other") << "report.txt" << "report.txt.xls";
}

void TestSpreadsheet::fileNameGetsItsExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    fillRecords(3);
    answerSave(typed);

    ExportGridToSpreadsheet(grid.get());

    QCOMPARE(QDir(env->dir.path()).entryList({QStringLiteral("report*")}, QDir::Files), QStringList{written});
    // Header plus three records.
    QCOMPARE(FreexlSheet(env->dir.filePath(written)).rows, 4u);
}

void TestSpreadsheet::cancelOrNoWritesNothing()
{
    fillRecords(3);
    // A null reply is a cancel: one dialog was shown and no .xls file appears.
    answerSave(QString());
    ExportGridToSpreadsheet(grid.get());
    QCOMPARE(dialogs, 1);
    QCOMPARE(QDir(env->dir.path()).entryList({QStringLiteral("*.xls")}, QDir::Files), QStringList());

    // The question is about the file that would be replaced: the typed name with its extension.
    QFile old(env->dir.filePath(QStringLiteral("report.xls")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    answerSave(QStringLiteral("report"));
    // Answers the overwrite question with no.
    env->answer = false;
    ExportGridToSpreadsheet(grid.get());
    QCOMPARE(env->texts(), QStringList{QStringLiteral("该文件已经存在，要覆盖吗？")});
    QCOMPARE(env->shown.first().caption, QStringLiteral("询问"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old file keeps its content, and the opener is never called.
    QCOMPARE(old.readAll(), QByteArray("old"));
    QVERIFY(opened.isEmpty());
}

void TestSpreadsheet::yesReplacesTheFile()
{
    fillRecords(3);
    QFile old(env->dir.filePath(QStringLiteral("report.xls")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The name already ends in ".xls", so this is the existing file; the question gets env->answer
    // as TestEnv leaves it, and the file is replaced.
    answerSave(QStringLiteral("report.xls"));
    ExportGridToSpreadsheet(grid.get());
    QCOMPARE(env->texts(), QStringList{QStringLiteral("该文件已经存在，要覆盖吗？")});
    // Row 3 is record 3: 3 * 1.5 = 4.5.
    QCOMPARE(FreexlSheet(old.fileName()).line(3), QStringLiteral("name3|4.5|maker"));
    QCOMPARE(opened.size(), 1);
}

void TestSpreadsheet::closedOrEmptyQueryDoesNothing()
{
    // Nothing was filled, so the first export meets a query that was never opened and the second
    // an open query with no records; neither asks for a file or shows a message.
    answerSave(QStringLiteral("report"));
    ExportGridToSpreadsheet(grid.get());
    query->close();
    query->clear();
    query->add(QStringLiteral("select * from t"));
    query->open();
    QVERIFY(query->isActive());
    ExportGridToSpreadsheet(grid.get());
    QCOMPARE(dialogs, 0);
    QVERIFY(env->shown.isEmpty());
    QVERIFY(opened.isEmpty());
}

void TestSpreadsheet::writeFailureIsShown()
{
    fillRecords(3);
    // The subfolder does not exist, so writing fails with a single error naming report.xls, and
    // the export does not create the folder.
    answerSave(QStringLiteral("missing/report"));
    ExportGridToSpreadsheet(grid.get());
    QCOMPARE(env->shown.size(), 1);
    QCOMPARE(env->shown.first().kind, Messages::Kind::Error);
    QVERIFY(env->shown.first().text.contains(QStringLiteral("report.xls")));
    QVERIFY(opened.isEmpty());
    QVERIFY(!QFileInfo::exists(env->dir.filePath(QStringLiteral("missing"))));
}

void TestSpreadsheet::recordsBeyondTheSheetAreAskedAbout()
{
    // MaxRows records plus the header row exceed what an .xls sheet holds, so the export asks
    // first; answering no writes nothing.
    fillRecords(XlsWriter::MaxRows);
    answerSave(QStringLiteral("big"));
    env->answer = false;
    ExportGridToSpreadsheet(grid.get());
    QCOMPARE(env->texts(), QStringList{QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？")});
    QVERIFY(!QFileInfo::exists(env->dir.filePath(QStringLiteral("big.xls"))));

    env->answer = true;
    // Only column n is exported now; after a yes the sheet holds exactly MaxRows rows, so its last
    // row is record MaxRows - 1 and the rest are dropped.
    grid->setColumns({{QStringLiteral("n"), QStringLiteral("序号")}});
    ExportGridToSpreadsheet(grid.get());
    const FreexlSheet sheet(env->dir.filePath(QStringLiteral("big.xls")));
    QCOMPARE(sheet.status, FREEXL_OK);
    QCOMPARE(sheet.rows, unsigned(XlsWriter::MaxRows));
    QCOMPARE(sheet.line(XlsWriter::MaxRows - 1), QStringLiteral("65535"));

    // An .xlsx sheet has room for them all: no question.
    env->shown.clear();
    answerSave(QStringLiteral("big.xlsx"));
    ExportGridToSpreadsheet(grid.get());
    QVERIFY(env->shown.isEmpty());
    const SheetCells all = ReadSheetFile(env->dir.filePath(QStringLiteral("big.xlsx")));
    // The .xlsx file holds the header plus every record, ending at record MaxRows.
    QCOMPARE(all.rowCount(), XlsWriter::MaxRows + 1);
    QCOMPARE(all.text(XlsWriter::MaxRows, 0), QStringLiteral("65536"));
}

// Picking the .xlsx type writes the same sheet in that format.
void TestSpreadsheet::xlsxWhenPicked()
{
    fillRecords(10);
    QVERIFY(env->exec(QStringLiteral("update t set a = '阿莫西林胶囊', b = 12.5 where n = 1")));
    QVERIFY(env->exec(QStringLiteral("update t set b = null where n = 4")));
    QVERIFY(env->exec(QStringLiteral("update t set a = '20240105000001', b = 0.1 + 0.2 where n = 6")));
    query->open();
    answerSave(QStringLiteral("list.xlsx"));

    ExportGridToSpreadsheet(grid.get());

    const QString file = env->dir.filePath(QStringLiteral("list.xlsx"));
    QCOMPARE(opened, QStringList{file});
    QVERIFY(env->shown.isEmpty());
    const SheetCells sheet = ReadSheetFile(file);
    QCOMPARE(sheet.rowCount(), 11);
    const auto line = [&sheet](int r) {
        return QStringList{sheet.text(r, 0), sheet.text(r, 1), sheet.text(r, 2)}.join(QLatin1Char('|'));
    };
    QCOMPARE(line(0), QStringLiteral("药品名称|单价|生产厂家"));
    QCOMPARE(line(1), QStringLiteral("阿莫西林胶囊|12.5|maker"));
    // ReadSheetFile gives an empty cell as "", where FreexlSheet prints "-".
    QCOMPARE(line(4), QStringLiteral("name4||maker"));
    QCOMPARE(line(6), QStringLiteral("20240105000001|0.3|maker"));
    QCOMPARE(line(10), QStringLiteral("name10|15|maker"));
}

void TestSpreadsheet::cancelLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("old");
    QTest::newRow("xls") << "report.xls" << false;
    QTest::newRow("xlsx over an old file") << "report.xlsx" << true;
}

// Cancelling the progress of a long export writes nothing: no file, or the old one as it was.
void TestSpreadsheet::cancelLeavesNoFile()
{
    QFETCH(QString, name);
    QFETCH(bool, old);
    // Twice LongWork::ShownFrom records, so the export runs long enough to show its progress
    // dialog.
    fillRecords(2 * LongWork::ShownFrom);
    const QString file = env->dir.filePath(name);
    // The .xlsx case starts with an old file so the test can check that a cancelled export leaves
    // it untouched.
    if (old) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    answerSave(name);
    bool cancelled = false;
    QTimer watcher;
    // Fires on every pass of the event loop and cancels any visible progress dialog once its value
    // has reached ShownFrom.
    connect(&watcher, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(w);
            if (progress && progress->isVisible() && progress->value() >= LongWork::ShownFrom) {
                progress->cancel();
                cancelled = true;
            }
        }
    });
    watcher.start(0);

    ExportGridToSpreadsheet(grid.get());

    QVERIFY(cancelled);
    QVERIFY(opened.isEmpty());
    // Afterwards only the old file, if any, is left.
    QCOMPARE(QDir(env->dir.path()).entryList({QStringLiteral("report*")}, QDir::Files),
             old ? QStringList{name} : QStringList());
    if (old) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
    // The query's current record is row 0 once the cancelled export returns.
    QCOMPARE(query->row(), 0);
}

// A text that runs on into the next record, many distinct texts and a file whose allocation table needs more
// sectors than the header lists. (FreeXL reads no text that spans three records, so the long one spans two.)
void TestSpreadsheet::largeWorkbooksReadBack()
{
    // Uses XlsWriter directly, without a grid, to build a large workbook.
    XlsWriter book;
    const QString longText = QString(5000, QChar(0x836F)) + QStringLiteral("end");
    book.setText(0, 0, longText);
    for (int r = 1; r < 3000; ++r)
        book.setText(r, 0, QStringLiteral("第%1行").arg(r));
    for (int r = 0; r < 40000; ++r) {
        for (int c = 1; c < 12; ++c)
            book.setNumber(r, c, r + c / 10.0);
    }
    // A second setText on the same cell replaces the first one, as the read-back of row 5 shows.
    book.setText(5, 0, QStringLiteral("replaced"));
    const QString file = env->dir.filePath(QStringLiteral("large.xls"));
    book.save(file);
    QVERIFY(QFileInfo(file).size() > 109 * 128 * 512);

    const FreexlSheet sheet(file);
    QCOMPARE(sheet.status, FREEXL_OK);
    QCOMPARE(sheet.rows, 40000u);
    // Column 0 holds the texts and columns 1 to 11 the numbers, which makes 12.
    QCOMPARE(sheet.columns, 12);
    QCOMPARE(sheet.cells[0][0].toString(), longText);
    QCOMPARE(sheet.cells[2999][0].toString(), QStringLiteral("第2999行"));
    QCOMPARE(sheet.cells[5][0].toString(), QStringLiteral("replaced"));
    // r + c / 10.0 for r = 39999 and c = 11 gives 39999 + 1.1.
    QCOMPARE(sheet.cells[39999][11].toDouble(), 39999 + 1.1);
    // Texts stop at row 2999, so column 0 of row 3000 is an empty cell.
    QVERIFY(sheet.cells[3000][0].isNull());
}

// The file dialogs are Qt's own, in the program's locale (Chinese, as it sets at start) whatever the desktop's: a
// file's date reads as the locale writes it, not "14 Dec", and every column is as wide as what it shows.
void TestSpreadsheet::fileDialogsSpeakTheProgramsLocale()
{
    // QLocale::setDefault affects the whole process, so the previous default is kept and restored
    // at the end.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("客户信息汇总表二零二六年十二月份.xls")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    const QDateTime modified = QFileInfo(file).lastModified();
    bool inspected = false;
    const auto inspect = [&](QFileDialog *dialog) {
        auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view && view->isVisible());
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
        const QModelIndex name = view->model()->index(0, 0, view->rootIndex());
        QCOMPARE(name.data().toString(), QFileInfo(file).fileName());
        // Column 3 of the dialog's file system view is the modified date, which must match the
        // current locale's short format.
        QCOMPARE(name.siblingAtColumn(3).data().toString(), QLocale().toString(modified, QLocale::ShortFormat));
        for (int c = 0; c < view->header()->count(); ++c) {
            QCOMPARE(view->header()->sectionResizeMode(c), QHeaderView::ResizeToContents);
            const QString text = name.siblingAtColumn(c).data().toString();
            QVERIFY2(view->columnWidth(c) > view->fontMetrics().horizontalAdvance(text), qPrintable(text));
        }
        inspected = true;
    };
    // openFile blocks in the dialog's own event loop, so this callback polls every 10 ms until the
    // dialog is the active modal widget; std::function lets it schedule itself again.
    std::function<void()> whenShown = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, this, whenShown);
            return;
        }
        inspect(dialog);
        dialog->reject();
    };
    QTimer::singleShot(0, this, whenShown);
    // Rejecting the dialog makes openFile return an empty string.
    QCOMPARE(FileDialogs::openFile(nullptr, QStringLiteral("打开"), QStringLiteral("Excel文件(*.xls)"), folder.path()),
             QString());
    QLocale::setDefault(before);
    QVERIFY(inspected);
}

// QTEST_MAIN creates the application object and runs every private slot as a test.
QTEST_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
