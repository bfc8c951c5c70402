/*
 * Builds a dialog with one grid over a private query, qzsm, on the data module's connection. Three
 * lookups reopen that query in turn: by a trace code, by a product and batch, or by a range of
 * note dates. Each lookup replaces what the grid shows, and a message says so when it finds
 * nothing. Export always reruns the date lookup first, so the file holds the range's codes
 * whatever the grid showed before.
 */
#include "query/tracecodequerydialog.h"

#include "common/convert.h"
#include "common/tracecode.h"
#include "data/datamod.h"
#include "document/tracecodes.h"
#include "widgets/action.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"
#include "widgets/scanfield.h"
#include "widgets/spreadsheet.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TraceCodeQueryDialog::TraceCodeQueryDialog(TDemoDM &dm, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TraceCodeQueryDialog"));
    setWindowTitle(QStringLiteral("追溯码查询"));

    edtCode = NewLineEdit(this, "edtCode");
    edtCode->setPlaceholderText(QStringLiteral("扫描或输入追溯码"));
    TakesGroupSeparator(edtCode);
    edtProduct = NewLineEdit(this, "edtProduct");
    edtBatch = NewLineEdit(this, "edtBatch");
    edtFrom = NewLineEdit(this, "edtFrom");
    edtTo = NewLineEdit(this, "edtTo");
    // The date range starts as the last 30 days, counted from when the dialog is made.
    const QDate today = QDate::currentDate();
    edtFrom->setText(DateToStr(today.addDays(-30)));
    edtTo->setText(DateToStr(today));
    btnCode = NewButton(this, "btnCode", QStringLiteral("查询"));
    btnBatch = NewButton(this, "btnBatch", QStringLiteral("查询"));
    btnDates = NewButton(this, "btnDates", QStringLiteral("查询"));
    btnExport = NewButton(this, "btnExport", QStringLiteral("导出到Excel"));
    // With no auto-default button, Enter in an edit presses no button of the dialog, so only the
    // query connected to that edit's returnPressed runs.
    for (QPushButton *button : {btnCode, btnBatch, btnDates, btnExport})
        button->setAutoDefault(false);
    grdCodes = new DbGrid(this);
    grdCodes->setObjectName(QStringLiteral("grdCodes"));
    grdCodes->setColumns({
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("khmc"), QStringLiteral("客户名称")},
        {QStringLiteral("spmc"), QStringLiteral("药品名称")},
        {QStringLiteral("xhgg"), QStringLiteral("规格")},
        {QStringLiteral("ph"), QStringLiteral("批号")},
        {QStringLiteral("yxrq"), QStringLiteral("有效期")},
        {QStringLiteral("zsm"), QStringLiteral("追溯码")},
        {QStringLiteral("dys"), QStringLiteral("件数")},
        {QStringLiteral("djlx"), QStringLiteral("单据类型")},
    });
    // Made after the grid, so that the grid goes first when the dialog closes.
    m_codes = new Query(QStringLiteral("qzsm"), dm.democnn.name(), this);
    grdCodes->setQuery(m_codes);

    auto *criteria = new QGridLayout;
    criteria->addWidget(NewLabel(this, QStringLiteral("追溯码"), edtCode), 0, 0);
    criteria->addWidget(edtCode, 0, 1, 1, 3);
    criteria->addWidget(btnCode, 0, 4);
    criteria->addWidget(NewLabel(this, QStringLiteral("药品名称"), edtProduct), 1, 0);
    criteria->addWidget(edtProduct, 1, 1);
    criteria->addWidget(NewLabel(this, QStringLiteral("批号"), edtBatch), 1, 2);
    criteria->addWidget(edtBatch, 1, 3);
    criteria->addWidget(btnBatch, 1, 4);
    criteria->addWidget(NewLabel(this, QStringLiteral("单据日期从"), edtFrom), 2, 0);
    criteria->addWidget(edtFrom, 2, 1);
    criteria->addWidget(NewLabel(this, QStringLiteral("到"), edtTo), 2, 2);
    criteria->addWidget(edtTo, 2, 3);
    criteria->addWidget(btnDates, 2, 4);
    criteria->addWidget(btnExport, 2, 5);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(criteria);
    layout->addWidget(grdCodes, 1);
    resize(900, 520);

    ConnectAction(btnCode, &QPushButton::clicked, this, &TraceCodeQueryDialog::btnCodeClick);
    // Enter after a scan runs the code lookup at once.
    ConnectAction(edtCode, &QLineEdit::returnPressed, this, &TraceCodeQueryDialog::btnCodeClick);
    ConnectAction(btnBatch, &QPushButton::clicked, this, &TraceCodeQueryDialog::btnBatchClick);
    ConnectAction(btnDates, &QPushButton::clicked, this, &TraceCodeQueryDialog::btnDatesClick);
    // Enter in a criterion runs the query it belongs to, as on the query pages.
    for (QLineEdit *criterion : {edtProduct, edtBatch})
        ConnectAction(criterion, &QLineEdit::returnPressed, this, &TraceCodeQueryDialog::btnBatchClick);
    for (QLineEdit *criterion : {edtFrom, edtTo})
        ConnectAction(criterion, &QLineEdit::returnPressed, this, &TraceCodeQueryDialog::btnDatesClick);
    ConnectAction(btnExport, &QPushButton::clicked, this, &TraceCodeQueryDialog::btnExportClick);
}

void TraceCodeQueryDialog::btnCodeClick()
{
    // A scan is looked up by the code it stands for; what the reader refuses is looked up as typed.
    const TraceCodeReading reading = ReadTraceCode(edtCode->text());
    TraceCodes::OpenMovementsOf(*m_codes, reading.code ? reading.code->code : edtCode->text().trimmed());
    // The text stays but is selected, so the next scan or typing replaces it.
    edtCode->selectAll();
    // An empty result has already replaced the grid's rows by the time the message shows.
    if (m_codes->isEmpty())
        Messages::show(QStringLiteral("没有找到这个追溯码。"));
}

void TraceCodeQueryDialog::btnBatchClick()
{
    // Both fields must be filled before anything is queried; when either is empty, the grid keeps
    // its previous rows.
    if (!RequireFilled({{edtProduct->text(), QStringLiteral("药品名称不能为空！")},
                        {edtBatch->text(), QStringLiteral("批号不能为空！")}}))
        return;
    // Leading and trailing spaces are dropped from both values before the lookup.
    TraceCodes::OpenCodesOfBatch(*m_codes, edtProduct->text().trimmed(), edtBatch->text().trimmed());
    if (m_codes->isEmpty())
        Messages::show(QStringLiteral("这个批号没有追溯码。"));
}

void TraceCodeQueryDialog::btnDatesClick()
{
    // The result is not needed here; any message comes from OpenCodesBetween.
    OpenCodesBetween();
}

bool TraceCodeQueryDialog::OpenCodesBetween()
{
    // Both dates must be filled; if either is empty, the lookup stops with a message and the grid
    // unchanged.
    if (!RequireFilled({{edtFrom->text(), QStringLiteral("日期不能为空！")}, {edtTo->text(), QStringLiteral("日期不能为空！")}}))
        return false;
    TraceCodes::OpenCodesBetween(*m_codes, StrToDate(edtFrom->text()), StrToDate(edtTo->text()));
    if (!m_codes->isEmpty())
        return true;
    Messages::show(QStringLiteral("这段日期的单据没有追溯码。"));
    return false;
}

void TraceCodeQueryDialog::btnExportClick()
{
    // No codes, no file.
    if (OpenCodesBetween())
        ExportGridToSpreadsheet(grdCodes);
}
