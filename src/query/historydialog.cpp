/*
 * Builds the change-history dialog: a row of criteria, a grid of history entries backed by its own
 * query on the demo connection, and a table of the field changes of the current entry.
 * btnQueryClick opens the entries either for one note number or, when the number is blank, for a
 * date range, and then fills the table. A move of the entries query's current row refills the
 * table through ShowChanges. ShowFor builds the dialog from a page's current row, queries once and
 * runs it modally.
 */
#include "query/historydialog.h"

#include "common/convert.h"
#include "data/datamod.h"
#include "document/notehistory.h"
#include "widgets/action.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"
#include "widgets/spreadsheet.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

HistoryDialog::HistoryDialog(TDemoDM &dm, const QString &number, const QString &from, const QString &to,
                             QWidget *parent)
    : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(QStringLiteral("修改记录"));

    edtNumber = NewLineEdit(this, "edtNumber");
    edtNumber->setPlaceholderText(QStringLiteral("不填则查日期段内所有单据"));
    edtFrom = NewLineEdit(this, "edtFrom");
    edtTo = NewLineEdit(this, "edtTo");
    edtNumber->setText(number);
    edtFrom->setText(from);
    edtTo->setText(to);
    btnQuery = NewButton(this, "btnQuery", QStringLiteral("查询"));
    btnExport = NewButton(this, "btnExport", QStringLiteral("导出到Excel"));
    // These buttons are not auto-default. Return in a criterion is already connected to the query,
    // so it does not also press a button.
    for (QPushButton *button : {btnQuery, btnExport})
        button->setAutoDefault(false);

    grdEntries = new DbGrid(this);
    grdEntries->setObjectName(QStringLiteral("grdEntries"));
    grdEntries->setColumns({
        {QStringLiteral("sj"), QStringLiteral("时间")},
        {QStringLiteral("czy"), QStringLiteral("操作员")},
        {QStringLiteral("dz"), QStringLiteral("操作")},
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("yy"), QStringLiteral("修改原因")},
    });
    // Made after the grid, so that the grid goes first when the dialog closes.
    m_entries = new Query(QStringLiteral("qxgjl"), dm.democnn.name(), this);
    grdEntries->setQuery(m_entries);

    // The six columns match the six cells that ShowChanges writes for each change.
    tblChanges = new QTableWidget(0, 6, this);
    tblChanges->setObjectName(QStringLiteral("tblChanges"));
    tblChanges->setHorizontalHeaderLabels({QStringLiteral("变动"), QStringLiteral("行号"), QStringLiteral("药品或客户资质"),
                                           QStringLiteral("项目"), QStringLiteral("原值"), QStringLiteral("新值")});
    tblChanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblChanges->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblChanges->verticalHeader()->hide();
    tblChanges->horizontalHeader()->setStretchLastSection(true);

    auto *criteria = new QGridLayout;
    criteria->addWidget(NewLabel(this, QStringLiteral("单据号"), edtNumber), 0, 0);
    criteria->addWidget(edtNumber, 0, 1);
    criteria->addWidget(NewLabel(this, QStringLiteral("日期从"), edtFrom), 0, 2);
    criteria->addWidget(edtFrom, 0, 3);
    criteria->addWidget(NewLabel(this, QStringLiteral("到"), edtTo), 0, 4);
    criteria->addWidget(edtTo, 0, 5);
    criteria->addWidget(btnQuery, 0, 6);
    criteria->addWidget(btnExport, 0, 7);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(grdEntries, 2);
    layout->addWidget(tblChanges, 1);
    resize(900, 560);

    ConnectAction(btnQuery, &QPushButton::clicked, this, &HistoryDialog::btnQueryClick);
    ConnectAction(btnExport, &QPushButton::clicked, this, &HistoryDialog::btnExportClick);
    for (QLineEdit *criterion : {edtNumber, edtFrom, edtTo})
        ConnectAction(criterion, &QLineEdit::returnPressed, this, &HistoryDialog::btnQueryClick);
    // Each move of the entries' current row refills the change table for the newly chosen entry.
    connect(m_entries, &Query::currentRowChanged, this, [this] { RunAction([this] { ShowChanges(); }); });
}

void HistoryDialog::ShowFor(TDemoDM &dm, const Query &listed, const QString &from, const QString &to, QWidget *parent)
{
    // A page with no rows gives an empty number, so the dialog starts on the date range instead.
    HistoryDialog dialog(dm, listed.hasRows() ? listed.text(QStringLiteral("djh")) : QString(), from, to, parent);
    // The query runs before exec, so the dialog opens already filled.
    dialog.btnQueryClick();
    dialog.exec();
}

void HistoryDialog::btnQueryClick()
{
    // A trimmed number takes precedence, and the dates are then ignored. For example, " 123 " with
    // empty dates still queries note "123".
    if (!edtNumber->text().trimmed().isEmpty()) {
        NoteHistory(m_dm).OpenNote(*m_entries, edtNumber->text().trimmed());
    } else {
        // Without a number both dates are required. If either is empty, the method returns before
        // querying, and the entries stay as they were.
        if (!RequireFilled({{edtFrom->text(), QStringLiteral("日期不能为空！")},
                            {edtTo->text(), QStringLiteral("日期不能为空！")}}))
            return;
        NoteHistory(m_dm).OpenBetween(*m_entries, FieldDate(edtFrom->text(), QStringLiteral("日期从")),
                                      FieldDate(edtTo->text(), QStringLiteral("日期到")));
    }
    // The table is refilled after every query, not left to the row signal alone.
    ShowChanges();
}

void HistoryDialog::btnExportClick()
{
    ExportGridToSpreadsheet(grdEntries);
}

void HistoryDialog::ShowChanges()
{
    // The table is cleared first, so a query with no entries leaves it empty.
    tblChanges->setRowCount(0);
    if (!m_entries->hasRows())
        return;
    // The entry's nr text is turned into its list of changes, and each change gets one table row.
    const QList<NoteHistory::Change> changes = NoteHistory::ChangesOf(m_entries->text(QStringLiteral("nr")));
    tblChanges->setRowCount(int(changes.size()));
    for (int row = 0; row < changes.size(); ++row) {
        const NoteHistory::Change &c = changes[row];
        // A line of 0 shows as a blank cell rather than as 0. The field goes through Caption for
        // its displayed name.
        const QStringList cells = {c.kind, c.line == 0 ? QString() : QString::number(c.line), c.item,
                                   NoteHistory::Caption(c.field), c.before, c.after};
        for (int column = 0; column < cells.size(); ++column)
            tblChanges->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
}
