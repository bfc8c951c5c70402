/*
 * Builds the page that lists saved lines matching a customer, note number, drug name and date
 * range, and connects its buttons to shared queries in the data module. The query button fills
 * dm.qdjcx with the lines and dm.qsum with their totals, which the grid and the totals bar then
 * show. Refresh runs that query again and then moves to a given iid. A click on a line, or the
 * reopen button, only emits a signal based on the current row of qdjcx, and the receiver acts on
 * it. Export and history work from the grid and from the date texts as they stand.
 */
#include "query/detailquerypage.h"

#include "common/convert.h"
#include "data/datamod.h"
#include "document/notequeries.h"
#include "query/historydialog.h"
#include "query/totalsbar.h"
#include "widgets/action.h"
#include "widgets/datefield.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"
#include "widgets/spreadsheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DetailQueryPage::DetailQueryPage(TDemoDM &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("DetailQueryPage"));

    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    Edit12 = NewLineEdit(box, "Edit12");
    Edit12->setPlaceholderText(QStringLiteral("可输入名称拼音助记符"));
    Edit12->setToolTip(QStringLiteral("可输入名称拼音助记符"));
    Edit11 = NewLineEdit(box, "Edit11");
    Edit13 = NewLineEdit(box, "Edit13");
    Edit14 = NewLineEdit(box, "Edit14");
    Edit15 = NewLineEdit(box, "Edit15");
    BitBtn18 = NewButton(box, "BitBtn18", QStringLiteral(">>>"));
    BitBtn19 = NewButton(box, "BitBtn19", QStringLiteral(">>>"));
    BitBtn14 = NewButton(box, "BitBtn14", QStringLiteral("查询"));
    BitBtn15 = NewButton(box, "BitBtn15", QStringLiteral("修改/重打印"));
    BitBtn17 = NewButton(box, "BitBtn17", QStringLiteral("导出明细到Excel"));
    BitBtnXgjl = NewButton(box, "BitBtnXgjl", QStringLiteral("修改记录"));

    auto *grid = new QGridLayout(box);
    grid->addWidget(NewLabel(box, QStringLiteral("客户名称"), Edit12), 0, 0);
    grid->addWidget(Edit12, 0, 1);
    grid->addWidget(NewLabel(box, QStringLiteral("单据号"), Edit11), 0, 2);
    grid->addWidget(Edit11, 0, 3);
    grid->addWidget(NewLabel(box, QStringLiteral("药品名称"), Edit13), 0, 4);
    grid->addWidget(Edit13, 0, 5);
    grid->addWidget(NewLabel(box, QStringLiteral("日期从"), Edit14), 1, 0);
    grid->addWidget(Edit14, 1, 1);
    grid->addWidget(NewLabel(box, QStringLiteral("到"), Edit15), 1, 2);
    grid->addWidget(Edit15, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn14);
    buttons->addWidget(BitBtn15);
    buttons->addWidget(BitBtn17);
    buttons->addWidget(BitBtnXgjl);
    grid->addLayout(buttons, 1, 4, 1, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    setTabOrder(Edit12, Edit11);
    setTabOrder(Edit11, Edit13);
    setTabOrder(Edit13, Edit14);
    setTabOrder(Edit14, Edit15);
    // The first date field gets the last date's edit as its third argument. The last date field
    // gets none.
    m_from = new DateField(Edit14, BitBtn18, Edit15);
    m_to = new DateField(Edit15, BitBtn19, nullptr);

    DBGrid2 = new DbGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setColumns({
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("khmc"), QStringLiteral("客户名称")},
        {QStringLiteral("khdz"), QStringLiteral("客户地址")},
        {QStringLiteral("spmc"), QStringLiteral("药品名称")},
        {QStringLiteral("xhgg"), QStringLiteral("规格")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("jx"), QStringLiteral("剂型")},
        {QStringLiteral("sl"), QStringLiteral("数量")},
        {QStringLiteral("dj"), QStringLiteral("单价")},
        {QStringLiteral("ckdj"), QStringLiteral("参考单价")},
        {QStringLiteral("je"), QStringLiteral("金额")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("jsr"), QStringLiteral("经手人")},
        {QStringLiteral("ph"), QStringLiteral("批号")},
        {QStringLiteral("yxrq"), QStringLiteral("有效日期")},
        {QStringLiteral("djlx"), QStringLiteral("单据类型")},
        {QStringLiteral("sccj"), QStringLiteral("生产厂家")},
        {QStringLiteral("ckmc"), QStringLiteral("仓库名称")},
    });
    DBGrid2->setQuery(&dm.qdjcx);
    sb2 = new TotalsBar(this, "sb2");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(sb2);

    ConnectAction(BitBtn14, &QPushButton::clicked, this, &DetailQueryPage::BitBtn14Click);
    ConnectAction(BitBtn15, &QPushButton::clicked, this, &DetailQueryPage::BitBtn15Click);
    ConnectAction(BitBtn17, &QPushButton::clicked, this, &DetailQueryPage::BitBtn17Click);
    ConnectAction(BitBtnXgjl, &QPushButton::clicked, this, &DetailQueryPage::BitBtnXgjlClick);
    ConnectAction(BitBtn18, &QPushButton::clicked, this, &DetailQueryPage::BitBtn18Click);
    ConnectAction(BitBtn19, &QPushButton::clicked, this, &DetailQueryPage::BitBtn19Click);
    ConnectAction(DBGrid2, &QAbstractItemView::clicked, this, &DetailQueryPage::DBGrid2CellClick);
    // Return in any of the five criteria runs the same query as the button, so the user never has
    // to reach for the mouse.
    for (QLineEdit *criterion : {Edit11, Edit12, Edit13, Edit14, Edit15})
        ConnectAction(criterion, &QLineEdit::returnPressed, this, &DetailQueryPage::BitBtn14Click);
}

void DetailQueryPage::StartUp()
{
    // Per the header, these two offsets give the last 30 days up to today.
    m_from->StartDefault(-30);
    m_to->StartDefault(0);
    // Only the text criteria are cleared. The dates were just set above, so the first query is
    // bounded by them alone.
    Edit11->clear();
    Edit12->clear();
    Edit13->clear();
}

void DetailQueryPage::Refresh(int lineId)
{
    // The query runs first, so that locate searches the fresh rows rather than the rows listed
    // before.
    BitBtn14Click();
    m_dm.qdjcx.locate(QStringLiteral("iid"), lineId);
}

void DetailQueryPage::BitBtn14Click()
{
    // Criteria that are refused leave the list empty rather than showing what they no longer describe.
    m_dm.qdjcx.close();
    // Text criteria pass through even when empty. A date is set on criteria only when its edit is
    // filled, so an empty date edit leaves that bound unset.
    NoteCriteria criteria;
    criteria.customer = Edit12->text();
    criteria.number = Edit11->text();
    criteria.product = Edit13->text();
    if (!Edit14->text().isEmpty())
        criteria.from = FieldDate(Edit14->text(), QStringLiteral("日期从"));
    if (!Edit15->text().isEmpty())
        criteria.to = FieldDate(Edit15->text(), QStringLiteral("日期到"));
    // Open fills both qdjcx and qsum. qsum is a shared query that the stock page also reuses, so
    // the totals bar must read it right away, before anything else reopens it.
    SavedLinesQuery::Open(m_dm.qdjcx, m_dm.qsum, criteria);
    sb2->ShowTotals(m_dm.qsum);
}

void DetailQueryPage::DBGrid2CellClick()
{
    Query &lines = m_dm.qdjcx;
    // With no rows there is no current iid, so nothing is emitted.
    if (!lines.hasRows())
        return;
    // The integer is narrowed to int to fit the signal's parameter.
    emit lineSelected(int(lines.integer(QStringLiteral("iid"))));
}

void DetailQueryPage::BitBtn15Click()
{
    Query &line = m_dm.qdjcx;
    if (!line.hasRows())
        return;
    // The query itself travels with the signal, positioned on the chosen line. The receiver reads
    // the note from that current row.
    emit reopenRequested(line);
}

void DetailQueryPage::BitBtn17Click()
{
    ExportGridToSpreadsheet(DBGrid2);
}

void DetailQueryPage::BitBtnXgjlClick()
{
    // The date texts are handed over unchecked. The dialog parses them when it runs its own query,
    // and only when no note number is given.
    HistoryDialog::ShowFor(m_dm, m_dm.qdjcx, Edit14->text(), Edit15->text(), window());
}

void DetailQueryPage::BitBtn18Click()
{
    m_from->Pick();
}

void DetailQueryPage::BitBtn19Click()
{
    m_to->Pick();
}
