/*
 * Builds the sales analysis page: a date range, a choice of grouping by customer or by drug, a
 * net-of-returns option, two result grids over the same query, a totals bar and a chart of the top
 * entries. The query button checks the dates, opens qfx and qsum through SalesAnalysisQuery, then
 * refreshes the totals and a ranking chart drawn from qcx. Switching the grouping swaps the
 * visible grid, closes qfx and clears the chart, so a result is never shown under the other
 * grouping's columns. Export takes the visible grid, and the chart can be saved as a PNG.
 */
#include "query/analysispage.h"

#include "common/convert.h"
#include "common/error.h"
#include "data/datamod.h"
#include "document/notequeries.h"
#include "document/salesranking.h"
#include "query/saleschart.h"
#include "query/totalsbar.h"
#include "widgets/action.h"
#include "widgets/datefield.h"
#include "widgets/dbgrid.h"
#include "widgets/filedialogs.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"
#include "widgets/spreadsheet.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// Bars in the chart: more would no longer be readable beside the table.
constexpr int ChartBars = 10;

// A grid of the analysis: the group, the total quantity and the total amount.
DbGrid *NewResultGrid(QWidget *parent, const char *name, const QString &groupField, const QString &groupTitle)
{
    // Columns: the group field, then the query's fields expr1001 and expr1002 for quantity and
    // amount.
    auto *grid = new DbGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumns({
        {groupField, groupTitle},
        {QStringLiteral("expr1001"), QStringLiteral("总数量")},
        {QStringLiteral("expr1002"), QStringLiteral("总金额")},
    });
    return grid;
}

// The grids keep their designed widths over every result.
void SetColumnWidths(DbGrid *grid)
{
    // Pixel widths for group, quantity and amount.
    const int widths[] = {265, 150, 200};
    for (int column = 0; column < 3; ++column)
        grid->setColumnWidth(column, widths[column]);
}
} // namespace

AnalysisPage::AnalysisPage(TDemoDM &dm, QWidget *parent) : QWidget(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("AnalysisPage"));

    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    Edit34 = NewLineEdit(box, "Edit34");
    Edit35 = NewLineEdit(box, "Edit35");
    BitBtn34 = NewButton(box, "BitBtn34", QStringLiteral(">>>"));
    BitBtn35 = NewButton(box, "BitBtn35", QStringLiteral(">>>"));
    rb1 = new QRadioButton(QStringLiteral("按单位"), box);
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("按名称"), box);
    rb2->setObjectName(QStringLiteral("rb2"));
    // Set before the toggled handlers are connected, so this starting choice runs no rb1Click.
    rb1->setChecked(true);
    // Off, the analysis counts as it always did; on, a customer's returns are taken off its sales.
    cbkcth = new QCheckBox(QStringLiteral("扣除退货"), box);
    cbkcth->setObjectName(QStringLiteral("cbkcth"));
    BitBtn32 = NewButton(box, "BitBtn32", QStringLiteral("查询"));
    BitBtn33 = NewButton(box, "BitBtn33", QStringLiteral("导出到Excel"));

    auto *criteria = new QHBoxLayout(box);
    criteria->addWidget(NewLabel(box, QStringLiteral("日期从"), Edit34));
    criteria->addWidget(Edit34, 1);
    criteria->addWidget(NewLabel(box, QStringLiteral("到"), Edit35));
    criteria->addWidget(Edit35, 1);
    criteria->addSpacing(12);
    criteria->addWidget(rb1);
    criteria->addWidget(rb2);
    criteria->addWidget(cbkcth);
    criteria->addStretch(1);
    criteria->addWidget(BitBtn32);
    criteria->addWidget(BitBtn33);
    setTabOrder(Edit34, Edit35);
    m_from = new DateField(Edit34, BitBtn34, Edit35);
    m_to = new DateField(Edit35, BitBtn35, nullptr);

    DBGrid8 = NewResultGrid(this, "DBGrid8", QStringLiteral("khmc"), QStringLiteral("购买单位"));
    DBGrid9 = NewResultGrid(this, "DBGrid9", QStringLiteral("spmc"), QStringLiteral("药品名称"));
    // The by-drug grid starts hidden, to match the default grouping.
    DBGrid9->hide();
    sb4 = new TotalsBar(this, "sb4");

    auto *chartPanel = new QWidget(this);
    chtFx = new SalesChart(chartPanel);
    chtFx->setObjectName(QStringLiteral("chtFx"));
    BitBtn56 = NewButton(chartPanel, "BitBtn56", QStringLiteral("保存图表"));
    auto *chartButtons = new QHBoxLayout;
    chartButtons->addStretch(1);
    chartButtons->addWidget(BitBtn56);
    auto *chartLayout = new QVBoxLayout(chartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(chtFx, 1);
    chartLayout->addLayout(chartButtons);

    auto *grids = new QWidget(this);
    auto *gridsLayout = new QVBoxLayout(grids);
    gridsLayout->setContentsMargins(0, 0, 0, 0);
    gridsLayout->addWidget(DBGrid8);
    gridsLayout->addWidget(DBGrid9);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(grids);
    splitter->addWidget(chartPanel);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(splitter, 1);
    layout->addWidget(sb4);

    // Both grids read qfx; only the one for the current grouping is visible.
    DBGrid8->setQuery(&dm.qfx);
    DBGrid9->setQuery(&dm.qfx);

    ConnectAction(BitBtn32, &QPushButton::clicked, this, &AnalysisPage::BitBtn32Click);
    ConnectAction(BitBtn33, &QPushButton::clicked, this, &AnalysisPage::BitBtn33Click);
    ConnectAction(BitBtn34, &QPushButton::clicked, this, &AnalysisPage::BitBtn34Click);
    ConnectAction(BitBtn35, &QPushButton::clicked, this, &AnalysisPage::BitBtn35Click);
    ConnectAction(BitBtn56, &QPushButton::clicked, this, &AnalysisPage::BitBtn56Click);
    // Enter in either date edit runs the query.
    for (QLineEdit *criterion : {Edit34, Edit35})
        ConnectAction(criterion, &QLineEdit::returnPressed, this, &AnalysisPage::BitBtn32Click);
    // A choice acts when it becomes selected; clicking the selected one again changes nothing.
    connect(rb1, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            RunAction([this] { rb1Click(); });
    });
    connect(rb2, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected)
            RunAction([this] { rb2Click(); });
    });
}

void AnalysisPage::StartUp()
{
    m_from->StartDefault(-30);
    m_to->StartDefault(0);
}

void AnalysisPage::BitBtn32Click()
{
    // Empty dates are refused before any parsing.
    if (Edit34->text().isEmpty() || Edit35->text().isEmpty()) {
        Messages::show(QStringLiteral("日期不能为空！"));
        return;
    }
    QDate from, to;
    try {
        // A date StrToDate cannot read raises PelloraError, reported here as a format error.
        from = StrToDate(Edit34->text());
        to = StrToDate(Edit35->text());
    } catch (const PelloraError &) {
        Messages::show(QStringLiteral("日期格式不对！"));
        return;
    }

    // Grouping and returns are read once, so the grids, the totals and the chart all use the same
    // choice.
    const bool byCustomer = rb1->isChecked();
    const bool netOfReturns = cbkcth->isChecked();
    SalesAnalysisQuery::Open(m_dm.qfx, m_dm.qsum,
                             byCustomer ? SalesAnalysisQuery::By::Customer : SalesAnalysisQuery::By::Drug, from, to,
                             netOfReturns);
    // Widths are reapplied to both grids after every query, the hidden one included, so a later
    // switch of grouping still shows them.
    SetColumnWidths(DBGrid8);
    SetColumnWidths(DBGrid9);
    sb4->ShowTotals(m_dm.qsum);
    // The chart ranks ChartBars entries from qcx over the same range and returns option; its
    // title's "top ten" matches ChartBars.
    chtFx->ShowRanking(SalesRanking::Top(m_dm.qcx, byCustomer, from, to, ChartBars, netOfReturns),
                       byCustomer ? QStringLiteral("金额前十位的购买单位") : QStringLiteral("金额前十位的药品"));
}

void AnalysisPage::rb1Click()
{
    DBGrid8->show();
    DBGrid9->hide();
    // Closing qfx empties the grids until the next query.
    m_dm.qfx.close();
    chtFx->Clear();
}

void AnalysisPage::rb2Click()
{
    DBGrid9->show();
    DBGrid8->hide();
    m_dm.qfx.close();
    chtFx->Clear();
}

void AnalysisPage::BitBtn33Click()
{
    // Exports whichever grid the current grouping shows.
    ExportGridToSpreadsheet(rb1->isChecked() ? DBGrid8 : DBGrid9);
}

void AnalysisPage::BitBtn34Click()
{
    m_from->Pick();
}

void AnalysisPage::BitBtn35Click()
{
    m_to->Pick();
}

void AnalysisPage::BitBtn56Click()
{
    // With an empty chart the button does nothing.
    if (chtFx->isEmpty())
        return;
    QString file = FileDialogs::saveFile(this, QStringLiteral("保存图表"), QStringLiteral("PNG图片(*.png)"));
    if (file.isEmpty())
        return;
    // The extension is added when missing; the check ignores case, so ".PNG" stays.
    if (!file.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        file += QStringLiteral(".png");
    // Asked here because appending the extension may name a file the dialog never saw.
    if (QFile::exists(file) && !Messages::ask(QStringLiteral("该文件已经存在，要覆盖吗？")))
        return;
    chtFx->SaveAsPng(file);
}
