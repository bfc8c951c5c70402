#include "query/detailquerypage.h"

#include "common/convert.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "query/totalsbar.h"
#include "widgets/action.h"
#include "widgets/datefield.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"
#include "widgets/spreadsheet.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString Outbound = QStringLiteral("出库单");
} // namespace

DetailQueryPage::DetailQueryPage(QWidget *parent) : QWidget(parent)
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
    grid->addLayout(buttons, 1, 4, 1, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    setTabOrder(Edit12, Edit11);
    setTabOrder(Edit11, Edit13);
    setTabOrder(Edit13, Edit14);
    setTabOrder(Edit14, Edit15);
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
    sb2 = new TotalsBar(this, "sb2");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(sb2);

    ConnectAction(BitBtn14, &QPushButton::clicked, this, &DetailQueryPage::BitBtn14Click);
    ConnectAction(BitBtn15, &QPushButton::clicked, this, &DetailQueryPage::BitBtn15Click);
    ConnectAction(BitBtn17, &QPushButton::clicked, this, &DetailQueryPage::BitBtn17Click);
    ConnectAction(BitBtn18, &QPushButton::clicked, this, &DetailQueryPage::BitBtn18Click);
    ConnectAction(BitBtn19, &QPushButton::clicked, this, &DetailQueryPage::BitBtn19Click);
    ConnectAction(DBGrid2, &QAbstractItemView::clicked, this, &DetailQueryPage::DBGrid2CellClick);
    for (QLineEdit *criterion : {Edit11, Edit12, Edit13, Edit14, Edit15})
        ConnectAction(criterion, &QLineEdit::returnPressed, this, &DetailQueryPage::BitBtn14Click);
}

void DetailQueryPage::StartUp()
{
    // The data module is created after the main window, so the grid meets its query here.
    if (DBGrid2->query() != &DemoDM->qdjcx)
        DBGrid2->setQuery(&DemoDM->qdjcx);
    m_from->StartDefault(-30);
    m_to->StartDefault(0);
    Edit11->clear();
    Edit12->clear();
    Edit13->clear();
}

void DetailQueryPage::Refresh()
{
    BitBtn14Click();
    DemoDM->qdjcx.locate(QStringLiteral("iid"), SelectedLineId);
}

void DetailQueryPage::BitBtn14Click()
{
    // The list and its totals carry the same conditions with the same values.
    Query &list = DemoDM->qdjcx;
    Query &totals = DemoDM->qsum;
    Prepare(list, QStringLiteral("select * from x_djmxb where (khmc like :khmc or khzjh like :khzjh ) "));
    Prepare(totals, QStringLiteral("select sum(sl) as expr1001,sum(je) as expr1002 from x_djmxb "
                                   "where (khmc like :khmc or khzjh like :khzjh ) "));
    auto add = [&](const QString &piece) {
        list.add(piece);
        totals.add(piece);
    };
    auto bindText = [&](const QString &name, const QString &value) {
        list.bindText(name, value);
        totals.bindText(name, value);
    };
    auto bindDate = [&](const QString &name, const QDate &value) {
        list.bindDate(name, value);
        totals.bindDate(name, value);
    };

    // Every text is the start of a pattern.
    const QString customer = Edit12->text() + QLatin1Char('%');
    bindText(QStringLiteral("khmc"), customer);
    bindText(QStringLiteral("khzjh"), customer);
    if (!Edit11->text().isEmpty()) {
        add(QStringLiteral(" and djh like :djh "));
        bindText(QStringLiteral("djh"), Edit11->text() + QLatin1Char('%'));
    }
    if (!Edit13->text().isEmpty()) {
        add(QStringLiteral(" and (spmc like :spmc or spzjh like :spzjh ) "));
        bindText(QStringLiteral("spmc"), Edit13->text() + QLatin1Char('%'));
        bindText(QStringLiteral("spzjh"), Edit13->text() + QLatin1Char('%'));
    }
    if (!Edit14->text().isEmpty()) {
        add(QStringLiteral(" and drq>= :rq0 "));
        bindDate(QStringLiteral("rq0"), FieldDate(Edit14->text(), QStringLiteral("日期从")));
    }
    if (!Edit15->text().isEmpty()) {
        add(QStringLiteral(" and drq<= :rq1 "));
        bindDate(QStringLiteral("rq1"), FieldDate(Edit15->text(), QStringLiteral("日期到")));
    }
    // The page lists outbound notes only.
    add(QStringLiteral(" and djlx= :djlx "));
    bindText(QStringLiteral("djlx"), Outbound);
    list.add(QStringLiteral(" order by djh "));

    list.open();
    sb2->ShowTotals(totals);
}

void DetailQueryPage::DBGrid2CellClick()
{
    Query &lines = DemoDM->qdjcx;
    if (!lines.hasRows())
        return;
    SelectedLineId = int(lines.integer(QStringLiteral("iid")));
}

void DetailQueryPage::BitBtn15Click()
{
    Query &line = DemoDM->qdjcx;
    if (!line.hasRows())
        return;
    emit reopenRequested(line);
}

void DetailQueryPage::BitBtn17Click()
{
    ExportGridToSpreadsheet(DBGrid2);
}

void DetailQueryPage::BitBtn18Click()
{
    m_from->Pick();
}

void DetailQueryPage::BitBtn19Click()
{
    m_to->Pick();
}
