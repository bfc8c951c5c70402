/*
 * Builds the outbound document summary page: criteria above, the documents with their totals in
 * the middle, and the lines of the current document at the bottom. The documents grid shows
 * dm.qdjhz and the lines grid shows dm.qdjcx. A query fills qdjhz and shows the sums from dm.qsum
 * in sb3. Any move of qdjhz's current row, by click or by keyboard, reopens qdjcx for that
 * document's number. A completed review reruns the query with the criteria on screen and goes back
 * to the same note. Buttons, Enter in a criterion and row changes all run through ConnectAction or
 * RunAction.
 */
#include "query/summarypage.h"

#include "common/convert.h"
#include "data/datamod.h"
#include "data/query.h"
#include "document/notequeries.h"
#include "query/historydialog.h"
#include "query/totalsbar.h"
#include "widgets/action.h"
#include "widgets/datefield.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"
#include "widgets/reviewdialog.h"
#include "widgets/spreadsheet.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SummaryPage::SummaryPage(TDemoDM &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("SummaryPage"));

    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    Edit17 = NewLineEdit(box, "Edit17");
    Edit17->setPlaceholderText(QStringLiteral("可输入名称拼音助记符"));
    Edit17->setToolTip(QStringLiteral("可输入名称拼音助记符"));
    Edit16 = NewLineEdit(box, "Edit16");
    Edit19 = NewLineEdit(box, "Edit19");
    Edit20 = NewLineEdit(box, "Edit20");
    BitBtn24 = NewButton(box, "BitBtn24", QStringLiteral(">>>"));
    BitBtn25 = NewButton(box, "BitBtn25", QStringLiteral(">>>"));
    BitBtn20 = NewButton(box, "BitBtn20", QStringLiteral("查询"));
    BitBtn23 = NewButton(box, "BitBtn23", QStringLiteral("导出汇总到Excel"));
    BitBtnXgjl = NewButton(box, "BitBtnXgjl", QStringLiteral("修改记录"));
    BitBtnCkfh = NewButton(box, "BitBtnCkfh", QStringLiteral("出库复核"));
    cbWfh = new QCheckBox(QStringLiteral("只列未复核"), box);
    cbWfh->setObjectName(QStringLiteral("cbWfh"));

    auto *grid = new QGridLayout(box);
    grid->addWidget(NewLabel(box, QStringLiteral("配送单位"), Edit17), 0, 0);
    grid->addWidget(Edit17, 0, 1);
    grid->addWidget(NewLabel(box, QStringLiteral("单据号"), Edit16), 0, 2);
    grid->addWidget(Edit16, 0, 3);
    grid->addWidget(cbWfh, 0, 4);
    grid->addWidget(NewLabel(box, QStringLiteral("日期从"), Edit19), 1, 0);
    grid->addWidget(Edit19, 1, 1);
    grid->addWidget(NewLabel(box, QStringLiteral("到"), Edit20), 1, 2);
    grid->addWidget(Edit20, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn20);
    buttons->addWidget(BitBtn23);
    buttons->addWidget(BitBtnXgjl);
    buttons->addWidget(BitBtnCkfh);
    grid->addLayout(buttons, 1, 4);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);
    setTabOrder(Edit17, Edit16);
    setTabOrder(Edit16, Edit19);
    setTabOrder(Edit19, Edit20);
    // Each date edit is paired with its picker button; the first date's field is also given the
    // second date's edit, and the last one is given none.
    m_from = new DateField(Edit19, BitBtn24, Edit20);
    m_to = new DateField(Edit20, BitBtn25, nullptr);

    auto *documents = new QGroupBox(QStringLiteral("单据汇总信息"), this);
    DBGrid3 = new DbGrid(documents);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBGrid3->setColumns({
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("khmc"), QStringLiteral("客户名称")},
        {QStringLiteral("zsl"), QStringLiteral("数量")},
        {QStringLiteral("zje"), QStringLiteral("金额")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("jsr"), QStringLiteral("经手人")},
        {QStringLiteral("fhr"), QStringLiteral("复核人")},
        {QStringLiteral("fhsj"), QStringLiteral("复核时间")},
    });
    sb3 = new TotalsBar(documents, "sb3");
    auto *documentsLayout = new QVBoxLayout(documents);
    documentsLayout->addWidget(DBGrid3, 1);
    documentsLayout->addWidget(sb3);

    DBGrid4 = new DbGrid(this);
    DBGrid4->setObjectName(QStringLiteral("DBGrid4"));
    DBGrid4->setColumns({
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("khmc"), QStringLiteral("客户名称")},
        {QStringLiteral("spmc"), QStringLiteral("药品名称")},
        {QStringLiteral("xhgg"), QStringLiteral("规格")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("jx"), QStringLiteral("剂型")},
        {QStringLiteral("sl"), QStringLiteral("数量")},
        {QStringLiteral("dj"), QStringLiteral("单价")},
        {QStringLiteral("ckdj"), QStringLiteral("零售价")},
        {QStringLiteral("je"), QStringLiteral("金额")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("jsr"), QStringLiteral("经手人")},
        {QStringLiteral("sccj"), QStringLiteral("生产厂家")},
        {QStringLiteral("ckmc"), QStringLiteral("仓库名称")},
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(documents, 1);
    layout->addWidget(DBGrid4, 1);

    DBGrid3->setQuery(&dm.qdjhz);
    DBGrid4->setQuery(&dm.qdjcx);
    // Moving through the documents by keyboard shows their lines as a click does.
    connect(&dm.qdjhz, &Query::currentRowChanged, this, [this] { RunAction([this] { DBGrid3CellClick(); }); });

    ConnectAction(BitBtn20, &QPushButton::clicked, this, &SummaryPage::BitBtn20Click);
    ConnectAction(BitBtn23, &QPushButton::clicked, this, &SummaryPage::BitBtn23Click);
    ConnectAction(BitBtnXgjl, &QPushButton::clicked, this, &SummaryPage::BitBtnXgjlClick);
    ConnectAction(BitBtnCkfh, &QPushButton::clicked, this, &SummaryPage::BitBtnCkfhClick);
    ConnectAction(BitBtn24, &QPushButton::clicked, this, &SummaryPage::BitBtn24Click);
    ConnectAction(BitBtn25, &QPushButton::clicked, this, &SummaryPage::BitBtn25Click);
    ConnectAction(DBGrid3, &QAbstractItemView::clicked, this, &SummaryPage::DBGrid3CellClick);
    // Enter in any of the four criteria runs the same query as the button.
    for (QLineEdit *criterion : {Edit17, Edit16, Edit19, Edit20})
        ConnectAction(criterion, &QLineEdit::returnPressed, this, &SummaryPage::BitBtn20Click);
}

void SummaryPage::StartUp()
{
    // The first date starts 30 days before today and the last one at today; the number and
    // customer are emptied, while the "只列未复核" box keeps its state.
    m_from->StartDefault(-30);
    m_to->StartDefault(0);
    Edit16->clear();
    Edit17->clear();
}

// Reads the criteria on screen each time; "查询", Enter in a criterion and a completed review all
// come here.
void SummaryPage::BitBtn20Click()
{
    // Criteria that are refused leave the list empty rather than showing what they no longer describe.
    m_dm.qdjhz.close();
    // An empty date text leaves that bound unset, so the query has no limit on that side; the
    // customer and the number are passed as typed, empty included.
    NoteCriteria criteria;
    criteria.customer = Edit17->text();
    criteria.number = Edit16->text();
    if (!Edit19->text().isEmpty())
        criteria.from = FieldDate(Edit19->text(), QStringLiteral("日期从"));
    if (!Edit20->text().isEmpty())
        criteria.to = FieldDate(Edit20->text(), QStringLiteral("日期到"));
    criteria.unreviewed = cbWfh->isChecked();
    // Fills qdjhz and prepares the totals statement in qsum from the same criteria; ShowTotals
    // then opens qsum, reads it and closes it.
    NoteSummaryQuery::Open(m_dm.qdjhz, m_dm.qsum, criteria);
    sb3->ShowTotals(m_dm.qsum);
}

void SummaryPage::Refresh()
{
    // Before any query of this page the lines grid shows nothing, not what the detail query left in it.
    if (!m_dm.qdjhz.isActive())
        m_dm.qdjcx.close();
    else
        DBGrid3CellClick();
}

void SummaryPage::DBGrid3CellClick()
{
    Query &documents = m_dm.qdjhz;
    // With no rows or no current row, the lines grid is left as it is.
    if (!documents.hasRows() || documents.row() < 0)
        return;
    // The lines share their query with the detail query page, which runs its own query again when entered.
    SavedLinesQuery::OpenNote(m_dm.qdjcx, documents.text(QStringLiteral("djh")));
}

void SummaryPage::BitBtnXgjlClick()
{
    // The date texts are passed as typed, without being parsed here.
    HistoryDialog::ShowFor(m_dm, m_dm.qdjhz, Edit19->text(), Edit20->text(), window());
}

void SummaryPage::BitBtnCkfhClick()
{
    Query &documents = m_dm.qdjhz;
    // Nothing is reviewed while no document is current.
    if (!documents.hasRows() || documents.row() < 0)
        return;
    // The number is taken before the requery, which replaces the rows and the current row, so that
    // the note can be found again afterwards.
    const QString number = documents.text(QStringLiteral("djh"));
    // A review that is not completed leaves the list untouched.
    if (!TFormckfh::ReviewNote(m_dm, number, window()))
        return;
    // The list shows the review, the note staying the current one where it is still listed.
    BitBtn20Click();
    // With "只列未复核" ticked, the reviewed note may no longer be listed, and then the locate finds
    // nothing.
    documents.locate(QStringLiteral("djh"), number);
}

void SummaryPage::BitBtn23Click()
{
    // Only the documents grid is exported, not the lines below it.
    ExportGridToSpreadsheet(DBGrid3);
}

void SummaryPage::BitBtn24Click()
{
    m_from->Pick();
}

void SummaryPage::BitBtn25Click()
{
    m_to->Pick();
}
