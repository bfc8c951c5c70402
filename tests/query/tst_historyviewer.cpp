// "修改记录" on the detail query and summary pages: a note's history newest first, an entry opened to its field
// changes, the history of a range of days for all notes, and its export.

#include "../support/gridrows.h"
#include "../support/program.h"
#include "../support/sheets.h"

#include "common/today.h"
#include "document/licences.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/workingnote.h"
#include "master/masterdatapage.h"
#include "master/settingspanel.h"
#include "query/detailquerypage.h"
#include "query/historydialog.h"
#include "query/summarypage.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {
// Every line and header below uses this one number, so the second SaveNote call replaces the first
// note rather than adding a second note beside it.
const QString NoteNumber = QStringLiteral("20240501000007");

// Builds the single line of the test note. je is quantity times the fixed 2.5, so 10 gives 25 and
// 12 gives 30: the before and after values the history tests expect for 金额.
NoteLine Line(double quantity)
{
    NoteLine line;
    line.djh = NoteNumber;
    line.jsr = QStringLiteral("张三");
    line.khmc = QStringLiteral("人民医院");
    line.drq = CurrentDay();
    line.spmc = QStringLiteral("布洛芬片");
    line.xhgg = QStringLiteral("0.1g");
    line.dw = QStringLiteral("盒");
    line.jx = QStringLiteral("片剂");
    line.sl = quantity;
    line.je = quantity * 2.5;
    line.dj = 2.5;
    line.djlx = QStringLiteral("出库单");
    return line;
}

// The first save (replacing false) adds a fresh line. A replacing save loads the saved note and
// changes its line in place, which yields a 修改 entry after the first 保存 entry.
void SaveNote(double quantity, bool replacing)
{
    WorkingNote note(*DemoDM);
    if (replacing) {
        note.Load(NoteNumber);
        // After Load, the line changed is the one qsplsb is positioned on, taken by its iid. With
        // a one-line note that is the only line there is.
        note.ChangeLine(DemoDM->qsplsb.integer(QStringLiteral("iid")), Line(quantity));
    } else {
        note.AddLine(Line(quantity), QString());
    }
    note.OpenLines();
    NoteArchive::Header header;
    header.djh = NoteNumber;
    header.khmc = QStringLiteral("人民医院");
    header.drq = CurrentDay();
    // The header totals follow the same quantity as the line, so the history shows 总数量 going from
    // 10 to 12 and 总金额 from 25 to 30.
    header.zsl = quantity;
    header.zje = quantity * 2.5;
    header.djlx = QStringLiteral("出库单");
    NoteArchive(*DemoDM).Save(header, -1, replacing, true);
}
} // namespace

class TestHistoryViewer : public QObject
{
    Q_OBJECT

    std::unique_ptr<Program> program;

    // Runs the steps in the dialog the button opens, then closes it.
    void inDialog(QPushButton *button, const std::function<void(HistoryDialog *)> &steps)
    {
        // ran makes the test fail if the click opened no dialog, instead of the steps silently
        // never running.
        bool ran = false;
        WhenModal([&](QWidget *dialog) {
            // The handler first checks that the modal window is the history dialog and not some
            // other message or dialog.
            QCOMPARE(dialog->objectName(), QStringLiteral("HistoryDialog"));
            steps(static_cast<HistoryDialog *>(dialog));
            ran = true;
            // The dialog is closed once the steps are done, whatever they did.
            static_cast<QDialog *>(dialog)->reject();
        });
        button->click();
        QVERIFY(ran);
    }

    // Flattens the change table into one "a|b|c…" string per row over every column, so a whole
    // table compares as one list. An empty table gives an empty list. Every cell must hold an
    // item, or item() returns null.
    static QStringList changes(const QTableWidget *table)
    {
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList values;
            for (int column = 0; column < table->columnCount(); ++column)
                values << table->item(row, column)->text();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

private slots:
    // Every test starts from a fresh Program holding one note saved twice: a plain save with 10,
    // then a replacing save with 12. That gives the two history entries the tests look for.
    void init()
    {
        program = std::make_unique<Program>();
        SaveNote(10, false);
        SaveNote(12, true);
    }

    void cleanup() { program.reset(); }

    void aNotesHistoryFromTheDetailQuery()
    {
        DetailQueryPage *detail = program->main->detail;
        // Runs the detail query first so the note is the current row. The history dialog then
        // opens on that note's number, as the edtNumber check shows.
        detail->BitBtn14->click();
        inDialog(detail->BitBtnXgjl, [&](HistoryDialog *dialog) {
            QCOMPARE(dialog->edtNumber->text(), NoteNumber);
            // Entries come newest first, taking grid columns 2 and 3: 修改 before 保存. In the changes
            // below, the second column of the line rows is read back from the table itself, so its
            // value is not fixed by the test.
            QCOMPARE(GridRows(dialog->grdEntries, {2, 3}), (QStringList{QStringLiteral("修改|") + NoteNumber, QStringLiteral("保存|") + NoteNumber}));
            // The newest entry is open: its changes, field by field.
            QCOMPARE(changes(dialog->tblChanges),
                     (QStringList{"表头|||总数量|10|12", "表头|||总金额|25|30",
                                  QStringLiteral("修改行|%1|布洛芬片|数量|10|12").arg(dialog->tblChanges->item(2, 1)->text()),
                                  QStringLiteral("修改行|%1|布洛芬片|金额|25|30").arg(dialog->tblChanges->item(2, 1)->text())}));
            // Row 1 is the older 保存 entry, and it lists no field changes at all.
            dialog->grdEntries->selectRow(1);
            QCOMPARE(changes(dialog->tblChanges), QStringList{});
        });
    }

    // With no note listed, the summary's dates give the history of every note of those days.
    void aRangesHistoryFromTheSummary()
    {
        SummaryPage *summary = program->main->summary;
        summary->Edit16->setText(QStringLiteral("无此单"));
        summary->BitBtn20->click();
        inDialog(summary->BitBtnXgjl, [&](HistoryDialog *dialog) {
            QCOMPARE(dialog->edtNumber->text(), QString());
            // The dialog starts with both of the day's entries for the note, with no number in
            // edtNumber.
            QCOMPARE(GridRows(dialog->grdEntries, {2, 3}).size(), 2);
            // Both ends are set to tomorrow, a range after every entry. The empty result shows the
            // dialog's query reads its own date fields.
            dialog->edtFrom->setText(DateToStr(CurrentDay().addDays(1)));
            dialog->edtTo->setText(DateToStr(CurrentDay().addDays(1)));
            dialog->btnQuery->click();
            QCOMPARE(GridRows(dialog->grdEntries, {2, 3}), QStringList{});
        });
    }

    // A customer's licence renewed and the licence check switched on are in a range's history, field by field.
    void licencesAndSwitchesInARangesHistory()
    {
        LicenceRecords records(*DemoDM);
        Licence licence;
        licence.zzlx = QStringLiteral("药品经营许可证");
        licence.yxq = QDate(2026, 6, 30);
        records.Save(QStringLiteral("人民医院"), licence);
        // The licence is read back from the records before its expiry is changed, so the second
        // Save appears in the history as a change of that licence: 修改资质 from 2026-06-30 to
        // 2029-06-30.
        licence = records.Of(QStringLiteral("人民医院")).value(0);
        licence.yxq = QDate(2029, 6, 30);
        records.Save(QStringLiteral("人民医院"), licence);
        // Clicking cbshzz turns the setting from 关闭 to 开启. It is done last, so it becomes the
        // newest entry, 设置.
        program->main->master->settings->cbshzz->click();

        SummaryPage *summary = program->main->summary;
        summary->Edit16->setText(QStringLiteral("无此单"));
        summary->BitBtn20->click();
        inDialog(summary->BitBtnXgjl, [&](HistoryDialog *dialog) {
            QCOMPARE(GridRows(dialog->grdEntries, {2, 3}),
                     (QStringList{"设置|", "客户资质|", "客户资质|", QStringLiteral("修改|") + NoteNumber,
                                  QStringLiteral("保存|") + NoteNumber}));
            // The newest entry, the setting, is open without any click and shows its one change.
            QCOMPARE(changes(dialog->tblChanges), QStringList{"设置|||销售前审核资质|关闭|开启"});
            dialog->grdEntries->selectRow(1);
            QCOMPARE(changes(dialog->tblChanges),
                     QStringList{"修改资质||人民医院 药品经营许可证|有效期至|2026-06-30|2029-06-30"});
        });
    }

    void theHistoryExports()
    {
        // The responder answers any file dialog with this path. It is cleared right after the
        // export so no later dialog gets it.
        const QString file = program->env.dir.filePath(QStringLiteral("修改记录.xls"));
        FileDialogs::setResponder([&](FileDialogs::Kind, const QString &, const QString &) { return file; });
        DetailQueryPage *detail = program->main->detail;
        detail->BitBtn14->click();
        inDialog(detail->BitBtnXgjl, [&](HistoryDialog *dialog) { dialog->btnExport->click(); });
        FileDialogs::setResponder({});
        const QStringList rows = ReadXls(file);
        // A title row plus the note's two entries. The time and operator vary, so only the end of
        // the newest row is checked, with an empty reason column.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.first(), QStringLiteral("时间|操作员|操作|单据号|修改原因"));
        QVERIFY2(rows[1].endsWith(QStringLiteral("|修改|%1|").arg(NoteNumber)), qPrintable(rows[1]));
    }
};

QTEST_MAIN(TestHistoryViewer)
#include "tst_historyviewer.moc"
