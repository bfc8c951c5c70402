#include "entry/entrypage.h"

#include "app/formmain.h"
#include "app/global.h"
#include "common/action.h"
#include "common/convert.h"
#include "common/datefield.h"
#include "common/dbgrid.h"
#include "common/docnumber.h"
#include "common/fieldbutton.h"
#include "common/formwidgets.h"
#include "common/gbk.h"
#include "common/hzspell.h"
#include "common/messages.h"
#include "common/numerickeyfilter.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "data/transaction.h"
#include "entry/formxgyh.h"
#include "master/formdccj.h"
#include "master/formdcjy.h"
#include "master/formdckhxx.h"
#include "master/formdcspxx.h"
#include "print/reportrunner.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>

namespace {
const QString Outbound = QStringLiteral("出库单");
const QString Inbound = QStringLiteral("入库单");
const QString WorkingLines = QStringLiteral("select * from x_djmxlsb order by iid ");
// The customer address column of the delivered database takes this many GBK bytes.
constexpr int AddressBytes = 254;

// Replaces a drop-down's list by a column of an opened query; the box's text is left empty.
void FillList(QComboBox *box, Query &q, const QString &field)
{
    box->clear();
    for (q.first(); !q.eof(); q.next())
        box->addItem(q.text(field));
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

// Moves the focus as the Enter key does: a field entered this way has its text selected, so typing replaces it.
void Focus(QWidget *widget)
{
    widget->setFocus(Qt::TabFocusReason);
}

QString Today()
{
    return DateToStr(QDate::currentDate());
}

// A package count: an empty field counts as 0.
double PackageCount(const QString &text)
{
    return text.isEmpty() ? 0 : StrToFloat(text);
}

// Moves every ledger row of the product form by the given quantity and value.
void MoveStock(const Query &line, double sign)
{
    Query &up = Prepare(DemoDM->qup, {QStringLiteral("update x_jxcb set sl=sl+ :sl,je=je+ :je  where spmc= :spmc "
                                                     "and xhgg= :xhgg and dw= :dw and jx= :jx ")});
    up.bindNumber(QStringLiteral("sl"), sign * line.number(QStringLiteral("sl")));
    up.bindNumber(QStringLiteral("je"), sign * line.number(QStringLiteral("je")));
    up.bindText(QStringLiteral("spmc"), line.text(QStringLiteral("spmc")));
    up.bindText(QStringLiteral("xhgg"), line.text(QStringLiteral("xhgg")));
    up.bindText(QStringLiteral("dw"), line.text(QStringLiteral("dw")));
    up.bindText(QStringLiteral("jx"), line.text(QStringLiteral("jx")));
    up.execute();
}

} // namespace

EntryPage::EntryPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EntryPage"));
    buildHeader();
    buildLine();
    buildGrid();
    buildStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(GroupBox3, 1);
    layout->addWidget(sb1);

    connectHandlers();
}

namespace {
QLabel *NewHint(QWidget *parent, const QString &text)
{
    auto *hint = new QLabel(text, parent);
    hint->setStyleSheet(QStringLiteral("color: red;"));
    hint->setWordWrap(true);
    return hint;
}

// A field the form carries but never shows: its label exists as its buddy, both hidden.
template<typename Field>
Field *Hidden(QWidget *parent, Field *field, const QString &caption)
{
    auto *label = NewLabel(parent, caption, field);
    label->hide();
    field->hide();
    return field;
}
} // namespace

void EntryPage::buildHeader()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    Edit1 = NewLineEdit(GroupBox1, "Edit1");
    Edit2 = NewLineEdit(GroupBox1, "Edit2");
    Edit2->setReadOnly(true);
    Edit3 = NewLineEdit(GroupBox1, "Edit3");
    Edit5 = NewLineEdit(GroupBox1, "Edit5");
    ComboBox2 = NewComboBox(GroupBox1, "ComboBox2");
    BitBtn6 = NewButton(GroupBox1, "BitBtn6", QStringLiteral(">>>"));
    BitBtn7 = NewButton(GroupBox1, "BitBtn7", QStringLiteral(">>>"));

    Edit4 = Hidden(GroupBox1, NewLineEdit(GroupBox1, "Edit4"), QStringLiteral("客户电话"));
    ComboBox4 = Hidden(GroupBox1, NewComboBox(GroupBox1, "ComboBox4"), QStringLiteral("业务员"));
    ComboBox5 = Hidden(GroupBox1, NewComboBox(GroupBox1, "ComboBox5"), QStringLiteral("    仓库"));
    ComboBox5->addItems({QStringLiteral("阴凉"), QStringLiteral("常温"), QStringLiteral("冷冻")});
    Edit51 = Hidden(GroupBox1, NewLineEdit(GroupBox1, "Edit51"), QStringLiteral("对方联系人"));
    Edit52 = Hidden(GroupBox1, NewLineEdit(GroupBox1, "Edit52"), QStringLiteral("手工单号"));
    Edit53 = Hidden(GroupBox1, NewLineEdit(GroupBox1, "Edit53"), QStringLiteral("单据张数"));
    Edit54 = Hidden(GroupBox1, NewLineEdit(GroupBox1, "Edit54"), QStringLiteral("总笔数"));
    Edit59 = Hidden(GroupBox1, NewLineEdit(GroupBox1, "Edit59"), QStringLiteral("配送方式"));
    Edit60 = Hidden(GroupBox1, NewLineEdit(GroupBox1, "Edit60"), QStringLiteral("打包方式"));

    // The document type: every new document is an outbound note unless an inbound one was loaded.
    GroupBox15 = new QGroupBox(GroupBox1);
    GroupBox15->setObjectName(QStringLiteral("GroupBox15"));
    rrb7 = new QRadioButton(QStringLiteral("出库单(销售单)"), GroupBox15);
    rrb7->setObjectName(QStringLiteral("rrb7"));
    rrb8 = new QRadioButton(QStringLiteral("入库单"), GroupBox15);
    rrb8->setObjectName(QStringLiteral("rrb8"));
    auto *types = new QHBoxLayout(GroupBox15);
    types->addWidget(rrb7);
    types->addWidget(rrb8);
    rrb7->setChecked(true);
    GroupBox15->hide();

    auto *grid = new QGridLayout(GroupBox1);
    grid->addWidget(NewHint(GroupBox1, QStringLiteral("提示：输入好内容后直接回车光标自动往后移动，数据录入过一次后自动保存！")),
                    0, 0, 1, 6);
    grid->addWidget(NewLabel(GroupBox1, QStringLiteral("填单日期"), Edit1), 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(NewLabel(GroupBox1, QStringLiteral("单据号"), Edit2), 1, 2);
    grid->addWidget(Edit2, 1, 3);
    grid->addWidget(NewLabel(GroupBox1, QStringLiteral("客户名称"), Edit3), 1, 4);
    grid->addWidget(Edit3, 1, 5);
    grid->addWidget(NewLabel(GroupBox1, QStringLiteral("客户地址"), Edit5), 2, 0);
    grid->addWidget(Edit5, 2, 1, 1, 3);
    grid->addWidget(NewLabel(GroupBox1, QStringLiteral("经手人"), ComboBox2), 2, 4);
    grid->addWidget(ComboBox2, 2, 5);
    grid->addWidget(NewHint(GroupBox1, QStringLiteral("(可以不用提前录入基础数据)整张单据录入好后点“保存整张单据”按钮")),
                    3, 0, 1, 6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 2);

    m_documentDate = new DateField(Edit1, BitBtn6, Edit3);
    m_customerButton = new FieldButton(Edit3, BitBtn7);
}

void EntryPage::buildLine()
{
    GroupBox2 = new QGroupBox(QStringLiteral("输入一行商品记录(可输商品名称拼音助记符)"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    QWidget *box = GroupBox2;

    Edit6 = NewLineEdit(box, "Edit6");
    Edit7 = NewLineEdit(box, "Edit7");
    Edit32 = NewLineEdit(box, "Edit32");
    ComboBox1 = NewComboBox(box, "ComboBox1", 16);
    Edit9 = NewLineEdit(box, "Edit9");
    Edit56 = NewLineEdit(box, "Edit56");
    Edit36 = NewLineEdit(box, "Edit36");
    Edit37 = NewLineEdit(box, "Edit37");
    Edit8 = NewLineEdit(box, "Edit8");
    Edit10 = NewLineEdit(box, "Edit10");
    ckmc = NewComboBox(box, "ckmc");
    ComboBox8 = NewComboBox(box, "ComboBox8", 30);
    BitBtn8 = NewButton(box, "BitBtn8", QStringLiteral(">>>"));
    BitBtn36 = NewButton(box, "BitBtn36", QStringLiteral(">>>"));
    BitBtn37 = NewButton(box, "BitBtn37", QStringLiteral(">>>"));
    BitBtn51 = NewButton(box, "BitBtn51", QStringLiteral(">>>"));
    BitBtn51->setMaximumWidth(BitBtn51->fontMetrics().horizontalAdvance(BitBtn51->text()) + 16);

    Edit33 = Hidden(box, NewLineEdit(box, "Edit33"), QStringLiteral("包装"));
    Edit55 = Hidden(box, NewLineEdit(box, "Edit55"), QStringLiteral("件数"));
    ComboBox6 = Hidden(box, NewComboBox(box, "ComboBox6"), QStringLiteral("质量"));
    ComboBox6->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
    Edit58 = Hidden(box, NewLineEdit(box, "Edit58"), QStringLiteral("参考价"));

    BitBtn5 = NewButton(box, "BitBtn5", QStringLiteral("输入完一行确定"));
    BitBtn1 = NewButton(box, "BitBtn1", QStringLiteral("重填一行"));
    BitBtn13 = NewButton(box, "BitBtn13", QStringLiteral("删除一行"));
    BitBtn12 = NewButton(box, "BitBtn12", QStringLiteral("修改"));
    BitBtn12->hide();
    // The amount recomputation hangs on this hidden button so that both change handlers can press it.
    comje = NewButton(box, "comje", QStringLiteral("comje"));
    comje->hide();

    auto *grid = new QGridLayout(GroupBox2);
    auto place = [&](int row, int pair, const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        grid->addWidget(NewLabel(box, caption, field), row, pair * 2);
        if (!extra) {
            grid->addWidget(field, row, pair * 2 + 1);
            return;
        }
        auto *cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(field, 1);
        cell->addWidget(extra);
        grid->addLayout(cell, row, pair * 2 + 1);
    };
    place(0, 0, QStringLiteral("规格"), Edit6);
    place(0, 1, QStringLiteral("药品名称"), Edit7);
    place(0, 2, QStringLiteral("生产厂家"), Edit32);
    place(0, 3, QStringLiteral("单位"), ComboBox1);
    place(1, 0, QStringLiteral("数量"), Edit9);
    place(1, 1, QStringLiteral("剂型"), Edit56);
    place(1, 2, QStringLiteral("生产批号"), Edit36, BitBtn51);
    place(1, 3, QStringLiteral("有效日期"), Edit37);
    place(2, 0, QStringLiteral("单价"), Edit8);
    place(2, 1, QStringLiteral("金额"), Edit10);
    place(2, 2, QStringLiteral("仓库"), ckmc);
    place(2, 3, QStringLiteral("批准文号"), ComboBox8);
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn13);
    grid->addLayout(buttons, 3, 0, 1, 8);

    m_productButton = new FieldButton(Edit6, BitBtn8);
    m_manufacturerButton = new FieldButton(Edit32, BitBtn36, true);
    m_expiryDate = new DateField(Edit37, BitBtn37, Edit8);
}

void EntryPage::buildGrid()
{
    GroupBox3 = new QGroupBox(QStringLiteral("双击下面网格的一行记录可以修改和重打印"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));

    DBGrid1 = new DbGrid(GroupBox3);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("khmc"), QStringLiteral("客户名称")},
        {QStringLiteral("spmc"), QStringLiteral("药品名称")},
        {QStringLiteral("xhgg"), QStringLiteral("规格")},
        {QStringLiteral("sccj"), QStringLiteral("生产厂家")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("jx"), QStringLiteral("剂型")},
        {QStringLiteral("sl"), QStringLiteral("数量")},
        {QStringLiteral("dj"), QStringLiteral("单价")},
        {QStringLiteral("je"), QStringLiteral("金额")},
        {QStringLiteral("drq"), QStringLiteral("日期")},
        {QStringLiteral("jsr"), QStringLiteral("经手人")},
        {QStringLiteral("ph"), QStringLiteral("批号")},
        {QStringLiteral("yxrq"), QStringLiteral("有效日期")},
        {QStringLiteral("djlx"), QStringLiteral("单据类型")},
        {QStringLiteral("ckdj"), QStringLiteral("零售价")},
        {QStringLiteral("pzwj"), QStringLiteral("批准文号")},
        {QStringLiteral("ckmc"), QStringLiteral("仓库名称")},
    });

    Panel1 = new QFrame(GroupBox3);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    BitBtn3 = NewButton(Panel1, "BitBtn3", QStringLiteral("打印预览"));
    BitBtn9 = NewButton(Panel1, "BitBtn9", QStringLiteral("新增一张单据"));
    BitBtn2 = NewButton(Panel1, "BitBtn2", QStringLiteral("保存整张单据"));
    BitBtn4 = NewButton(Panel1, "BitBtn4", QStringLiteral("删除整张单据"));
    BitBtn10 = NewButton(Panel1, "BitBtn10", QStringLiteral("前一张单据"));
    BitBtn11 = NewButton(Panel1, "BitBtn11", QStringLiteral("后一张单据"));
    BitBtn31 = NewButton(Panel1, "BitBtn31", QStringLiteral("报表设计"));
    // Printing is started by code only: by saving, and by the preview through the numbering.
    prt = NewButton(Panel1, "prt", QStringLiteral("prt"));
    prt->hide();
    btnfh = NewButton(Panel1, "btnfh", QStringLiteral("btnfh"));
    btnfh->hide();
    auto *buttons = new QVBoxLayout(Panel1);
    for (QPushButton *button : {BitBtn3, BitBtn9, BitBtn2, BitBtn4, BitBtn10, BitBtn11, BitBtn31})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(GroupBox3);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel1);
}

void EntryPage::buildStatusBar()
{
    sb1 = new QFrame(this);
    sb1->setObjectName(QStringLiteral("sb1"));
    auto *layout = new QHBoxLayout(sb1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        sb1Panels[i] = new QLabel(sb1);
        sb1Panels[i]->setObjectName(QStringLiteral("sb1Panel%1").arg(i));
        sb1Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        layout->addWidget(sb1Panels[i], 1);
    }
    sb1Panels[0]->setText(QStringLiteral("总数量"));
    sb1Panels[2]->setText(QStringLiteral("总金额"));
}

void EntryPage::connectHandlers()
{
    m_enterOrder = {
        {Edit1, Edit3},     {Edit5, ComboBox2}, {ComboBox2, Edit6}, {Edit7, Edit32},
        {Edit32, ComboBox1}, {ComboBox1, Edit9}, {Edit9, Edit56},    {Edit56, Edit36},
        {Edit36, Edit37},   {Edit37, Edit8},    {Edit8, Edit10},    {Edit10, ckmc},
        {ckmc, ComboBox8},  {ComboBox8, BitBtn5},
    };
    // The number filter goes first so that the Enter handling, installed after it, sees Enter before it.
    for (QLineEdit *number : {Edit8, Edit9, Edit55})
        number->installEventFilter(new NumericKeyFilterObject(number));
    for (QObject *field : m_enterOrder.keys())
        field->installEventFilter(this);
    for (QObject *field : {static_cast<QObject *>(Edit3), static_cast<QObject *>(Edit6),
                           static_cast<QObject *>(BitBtn5)})
        field->installEventFilter(this);

    connect(Edit8, &QLineEdit::textChanged, this, &EntryPage::comjeClick);
    connect(Edit9, &QLineEdit::textChanged, this, &EntryPage::comjeClick);
    connect(comje, &QPushButton::clicked, this, &EntryPage::comjeClick);

    // Typing stops at the address column's width in GBK bytes; texts set by the program are taken whole, and a
    // longer one can still be shortened by hand.
    connect(Edit5, &QLineEdit::textChanged, this, [this] { m_address = Edit5->text(); });
    connect(Edit5, &QLineEdit::textEdited, this, [this](const QString &text) {
        const qsizetype bytes = toGbk(text).size();
        if (bytes <= AddressBytes || bytes <= toGbk(m_address).size())
            return;
        const int cursor = Edit5->cursorPosition() - int(text.size() - m_address.size());
        Edit5->setText(m_address);
        Edit5->setCursorPosition(qMax(0, cursor));
    });

    ConnectAction(BitBtn1, &QPushButton::clicked, this, &EntryPage::BitBtn1Click);
    ConnectAction(BitBtn6, &QPushButton::clicked, this, &EntryPage::BitBtn6Click);
    ConnectAction(BitBtn37, &QPushButton::clicked, this, &EntryPage::BitBtn37Click);
    ConnectAction(BitBtn7, &QPushButton::clicked, this, &EntryPage::BitBtn7Click);
    ConnectAction(BitBtn8, &QPushButton::clicked, this, &EntryPage::BitBtn8Click);
    ConnectAction(BitBtn36, &QPushButton::clicked, this, &EntryPage::BitBtn36Click);
    ConnectAction(BitBtn51, &QPushButton::clicked, this, &EntryPage::BitBtn51Click);
    ConnectAction(BitBtn5, &QPushButton::clicked, this, &EntryPage::BitBtn5Click);
    ConnectAction(BitBtn12, &QPushButton::clicked, this, &EntryPage::BitBtn12Click);
    ConnectAction(BitBtn13, &QPushButton::clicked, this, &EntryPage::BitBtn13Click);
    ConnectAction(BitBtn2, &QPushButton::clicked, this, &EntryPage::BitBtn2Click);
    ConnectAction(BitBtn3, &QPushButton::clicked, this, &EntryPage::BitBtn3Click);
    ConnectAction(BitBtn31, &QPushButton::clicked, this, &EntryPage::BitBtn31Click);
    ConnectAction(prt, &QPushButton::clicked, this, &EntryPage::prtClick);
    ConnectAction(BitBtn4, &QPushButton::clicked, this, &EntryPage::BitBtn4Click);
    ConnectAction(BitBtn9, &QPushButton::clicked, this, &EntryPage::BitBtn9Click);
    ConnectAction(BitBtn10, &QPushButton::clicked, this, &EntryPage::BitBtn10Click);
    ConnectAction(BitBtn11, &QPushButton::clicked, this, &EntryPage::BitBtn11Click);
    ConnectAction(DBGrid1, &QAbstractItemView::clicked, this, &EntryPage::DBGrid1CellClick);
    ConnectAction(DBGrid1, &QAbstractItemView::doubleClicked, this, &EntryPage::DBGrid1DblClick);
}

bool EntryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunAction([&] { EnterPressed(watched); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EntryPage::EnterPressed(QObject *field)
{
    if (field == Edit3) {
        if (CustomerLookup())
            Focus(ComboBox2);
    } else if (field == Edit6) {
        ProductLookup();
    } else if (field == BitBtn5) {
        BitBtn5Click();
    } else if (QWidget *next = m_enterOrder.value(field)) {
        Focus(next);
    }
}

QString EntryPage::sb1Panel(int index) const
{
    return sb1Panels[index]->text();
}

void EntryPage::setSb1Panel(int index, const QString &text)
{
    sb1Panels[index]->setText(text);
}

QString EntryPage::DocumentType() const
{
    if (rrb8->isChecked())
        return Inbound;
    return rrb7->isChecked() ? Outbound : QString();
}

void EntryPage::RefreshTotals()
{
    Query &q = Prepare(DemoDM->qsum, {QStringLiteral("select sum(sl) as expr1001 ,sum(je) as expr1002 from x_djmxlsb ")});
    q.open();
    setSb1Panel(1, FloatToStr(q.number(QStringLiteral("expr1001"))));
    setSb1Panel(3, FloatToStr(q.number(QStringLiteral("expr1002"))));
    q.close();
}

void EntryPage::ReloadWorkingLines()
{
    // The data module is created after the main window, so the grid meets its query here.
    if (DBGrid1->query() != &DemoDM->qsplsb)
        DBGrid1->setQuery(&DemoDM->qsplsb);
    Query &lines = Prepare(DemoDM->qsplsb, {WorkingLines});
    lines.open();
    lines.last();
}

void EntryPage::RefreshLineCounts()
{
    Query &q = Prepare(DemoDM->qsum, {QStringLiteral("select sum(js) as expr1001 from x_djmxlsb ")});
    q.open();
    Edit53->setText(FloatToStr(q.number(QStringLiteral("expr1001"))));
    q.close();
    Edit54->setText(QString::number(DemoDM->qsplsb.recordCount()));
}

void EntryPage::LoadEmployees()
{
    Query &q = Prepare(DemoDM->qcx, {QStringLiteral("select  * from zgxxb ")});
    q.open();
    FillList(ComboBox2, q, QStringLiteral("zgxm"));
    FillList(ComboBox4, q, QStringLiteral("zgxm"));
    q.close();
}

void EntryPage::LoadUnits()
{
    Query &q = Prepare(DemoDM->qcx, {QStringLiteral("select  distinct dw from x_spmcb ")});
    q.open();
    FillList(ComboBox1, q, QStringLiteral("dw"));
    q.close();
}

void EntryPage::LoadApprovalNumbers()
{
    Query &q = Prepare(DemoDM->qcx, {QStringLiteral("select * from x_pzwjb order by iid ")});
    q.open();
    FillList(ComboBox8, q, QStringLiteral("pzwjm"));
    q.close();
}

void EntryPage::LoadWarehouses()
{
    Query &q = Prepare(DemoDM->qcx, {QStringLiteral("select * from x_ckmcb order by iid ")});
    q.open();
    FillList(ComboBox5, q, QStringLiteral("ckmc"));
    FillList(ckmc, q, QStringLiteral("ckmc"));
    q.close();
}

void EntryPage::BitBtn1Click()
{
    LoadEmployees();
    ComboBox2->setEditText(CurrentOperatorName);
    LoadUnits();
    Edit6->clear();
    Edit7->clear();
    ComboBox1->setEditText(QString());
    EmptyPriceQuantityAndAmount();
    ComboBox4->setEditText(Global->str_ywy);
    Edit32->clear();
    Edit36->clear();
    ComboBox6->setEditText(QStringLiteral("合格"));
    Edit33->setText(Global->strjwh);
    ComboBox8->setEditText(Global->strpzwj);
    Edit55->clear();
    Edit56->clear();
    Edit58->clear();
    Focus(Edit6);
    ReloadWorkingLines();
}

void EntryPage::EmptyPriceQuantityAndAmount()
{
    // Emptying a field runs its change handler even when it was empty already, so that price and quantity always
    // read "0" afterwards; the amount is emptied last and stays empty.
    for (QLineEdit *field : {Edit8, Edit9}) {
        if (field->text().isEmpty())
            comjeClick();
        else
            field->clear();
    }
    Edit10->clear();
}

void EntryPage::comjeClick()
{
    // Emptying price or quantity puts "0" back at once; each of these changes runs this again, to the same end.
    if (Edit8->text().isEmpty())
        Edit8->setText(QStringLiteral("0"));
    if (Edit9->text().isEmpty())
        Edit9->setText(QStringLiteral("0"));
    if (Edit10->text().isEmpty())
        Edit10->setText(QStringLiteral("0"));
    try {
        const long double price = StrToFloat(Edit8->text());
        const long double quantity = StrToFloat(Edit9->text());
        Edit10->setText(FloatToStr(static_cast<double>(price * quantity)));
    } catch (const PelloraError &) {
        // A number half typed ("-", "1.2.") is no error yet: the amount keeps its text.
    }
}

void EntryPage::BitBtn6Click()
{
    m_documentDate->Pick();
}

void EntryPage::BitBtn37Click()
{
    m_expiryDate->Pick();
}

bool EntryPage::CustomerLookup()
{
    Query &q = Prepare(DemoDM->qdckh, {QStringLiteral("select * from x_khmcb where khmc like :khmc or pyzjh like :pyzjh order by khmc ")});
    const QString pattern = Edit3->text() + QLatin1Char('%');
    q.bindText(QStringLiteral("khmc"), pattern);
    q.bindText(QStringLiteral("pyzjh"), pattern);
    q.open();
    if (q.isEmpty()) {
        // A new customer: the operator goes on with its address; it is stored with the first confirmed line.
        q.close();
        Focus(Edit5);
        return false;
    }
    auto take = [&] {
        Edit3->setText(q.text(QStringLiteral("khmc")));
        Edit4->setText(q.text(QStringLiteral("khdh")));
        Edit5->setText(q.text(QStringLiteral("khdz")));
        Focus(Edit5);
    };
    if (q.recordCount() == 1) {
        take();
    } else {
        TFormdckhxx dialog(this);
        if (dialog.exec() == 6)
            take();
    }
    return true;
}

void EntryPage::BitBtn7Click()
{
    CustomerLookup();
}

void EntryPage::ProductLookup()
{
    Query &q = Prepare(DemoDM->qdcsp, {QStringLiteral("select * from x_spmcb   "),
                                       QStringLiteral("  where  (x_spmcb.spmc like :spmc or x_spmcb.pyzjh like :pyzjh "
                                                      "or x_spmcb.xhgg like :xhgg) ")});
    const QString pattern = Edit6->text() + QLatin1Char('%');
    q.bindText(QStringLiteral("spmc"), pattern);
    q.bindText(QStringLiteral("pyzjh"), pattern);
    q.bindText(QStringLiteral("xhgg"), pattern);
    q.open();
    if (q.isEmpty()) {
        // A new product: the operator types it; it is stored when the line is confirmed.
        q.close();
        Focus(Edit7);
        return;
    }
    // Even a single match is shown, so that the operator sees what is taken.
    TFormdcspxx dialog(this);
    if (dialog.exec() != 6)
        return;
    Edit6->setText(q.text(QStringLiteral("xhgg")));
    Edit7->setText(q.text(QStringLiteral("spmc")));
    ComboBox1->setEditText(q.text(QStringLiteral("dw")));
    Edit8->setText(q.text(QStringLiteral("dj")));
    Edit56->setText(q.text(QStringLiteral("jx")));
    ComboBox8->setEditText(q.text(QStringLiteral("pzwj")));
    Edit33->setText(q.text(QStringLiteral("bz")));
    Edit32->setText(q.text(QStringLiteral("sccj")));
    Edit58->setText(q.text(QStringLiteral("ckdj")));
    Focus(Edit7);
}

void EntryPage::BitBtn8Click()
{
    ProductLookup();
}

void EntryPage::BitBtn36Click()
{
    Query &q = Prepare(DemoDM->qdccj, {QStringLiteral("select * from x_sccjb where sccj like :sccj or pyzjh like :pyzjh order by iid ")});
    const QString pattern = Edit32->text() + QLatin1Char('%');
    q.bindText(QStringLiteral("sccj"), pattern);
    q.bindText(QStringLiteral("pyzjh"), pattern);
    q.open();
    if (q.isEmpty()) {
        Focus(ComboBox1);
        return;
    }
    if (q.recordCount() == 1) {
        Edit32->setText(q.text(QStringLiteral("sccj")));
        Focus(ComboBox1);
        return;
    }
    TFormdccj dialog(this);
    if (dialog.exec() == 6) {
        Edit32->setText(q.text(QStringLiteral("sccj")));
        Focus(ComboBox1);
    }
}

void EntryPage::BitBtn51Click()
{
    if (Global->strqyjy != QStringLiteral("Y"))
        return;
    Query &q = Prepare(DemoDM->qdcjy, {QStringLiteral("select * from x_jyb  where spmc= :spmc and xhgg= :xhgg and "
                                                      "sccj= :sccj  order by iid ")});
    q.bindText(QStringLiteral("spmc"), Edit7->text());
    q.bindText(QStringLiteral("xhgg"), Edit6->text());
    q.bindText(QStringLiteral("sccj"), Edit32->text());
    q.open();
    if (q.isEmpty()) {
        Focus(Edit37);
        return;
    }
    {
        TFormdcjy dialog(this);
        if (dialog.exec() == 6) {
            Edit36->setText(q.text(QStringLiteral("ph")));
            Edit37->setText(q.text(QStringLiteral("yxrq")));
            ComboBox8->setEditText(q.text(QStringLiteral("pzwj")));
            Focus(Edit37);
        }
    }
    q.close();
}

void EntryPage::BitBtn5Click()
{
    if (!RequireFilled({{Edit1->text(), QStringLiteral("日期不能为空！")},
                        {Edit2->text(), QStringLiteral("单据号不能为空！")},
                        {Edit3->text(), QStringLiteral("客户名称不能为空！")},
                        {Edit6->text(), QStringLiteral("自编码不能为空！")},
                        {Edit7->text(), QStringLiteral("商品名称不能为空！")},
                        {ComboBox1->currentText(), QStringLiteral("商品单位不能为空！")}}))
        return;

    Global->strjwh = Edit33->text();
    Global->strpzwj = ComboBox8->currentText();
    if (Edit8->text().isEmpty())
        Edit8->setText(QStringLiteral("0"));
    if (Edit9->text().isEmpty())
        Edit9->setText(QStringLiteral("0"));
    Global->str_ywy = ComboBox4->currentText();

    // Every conversion comes before the first write, so a text that is no date or number writes nothing.
    const QDate drq = StrToDate(Edit1->text());
    const double dj = StrToFloat(Edit8->text());
    const double sl = StrToFloat(Edit9->text());
    const double je = StrToFloat(Edit10->text());
    const double js = PackageCount(Edit55->text());

    const QString khmc = Edit3->text(), khdh = Edit4->text(), khdz = Edit5->text();
    const QString spmc = Edit7->text(), xhgg = Edit6->text(), dw = ComboBox1->currentText();
    const QString sccj = Edit32->text(), jx = Edit56->text(), ph = Edit36->text(), yxrq = Edit37->text();
    const QString pzwj = ComboBox8->currentText(), bz = Edit33->text(), ckdj = Edit58->text();

    // The line and the master data it brings are stored together or not at all.
    InTransaction(DemoDM->democnn, [&] {
        Query &in = Prepare(DemoDM->qin,
                            {QStringLiteral("insert into x_djmxlsb(djh,khmc,khzjh,khdh,khdz,drq,jsr,spmc,spzjh,xhgg,dw,dj,"
                                            "sl,je,ylk,ywy,sccj,jx,ph,zl,yxrq,djlx,pzwj,js,ckdj,ckmc) "),
                             QStringLiteral(" values(:djh,:khmc,:khzjh,:khdh,:khdz,:drq,:jsr,:spmc,:spzjh,:xhgg,:dw,:dj,"
                                            ":sl,:je,:ylk,:ywy,:sccj,:jx,:ph,:zl,:yxrq,:djlx,:pzwj,:js,:ckdj,:ckmc)")});
        in.bindText(QStringLiteral("djh"), Edit2->text());
        in.bindText(QStringLiteral("khmc"), khmc);
        in.bindText(QStringLiteral("khzjh"), PinyinInitials(khmc));
        in.bindText(QStringLiteral("khdh"), khdh);
        in.bindText(QStringLiteral("khdz"), khdz);
        in.bindDate(QStringLiteral("drq"), drq);
        in.bindText(QStringLiteral("jsr"), ComboBox2->currentText());
        in.bindText(QStringLiteral("spmc"), spmc);
        in.bindText(QStringLiteral("spzjh"), PinyinInitials(spmc));
        in.bindText(QStringLiteral("xhgg"), xhgg);
        in.bindText(QStringLiteral("dw"), dw);
        in.bindNumber(QStringLiteral("dj"), dj);
        in.bindNumber(QStringLiteral("sl"), sl);
        in.bindNumber(QStringLiteral("je"), je);
        in.bindText(QStringLiteral("ylk"), ComboBox5->currentText());
        in.bindText(QStringLiteral("ywy"), ComboBox4->currentText());
        in.bindText(QStringLiteral("sccj"), sccj);
        in.bindText(QStringLiteral("jx"), jx);
        in.bindText(QStringLiteral("ph"), ph);
        in.bindText(QStringLiteral("zl"), ComboBox6->currentText());
        in.bindDateText(QStringLiteral("yxrq"), yxrq);
        in.bindText(QStringLiteral("djlx"), DocumentType());
        in.bindText(QStringLiteral("pzwj"), pzwj);
        in.bindNumber(QStringLiteral("js"), js);
        in.bindText(QStringLiteral("ckdj"), ckdj);
        in.bindText(QStringLiteral("ckmc"), ckmc->currentText());
        in.execute();

        // The customer: the same name (Latin letters in any case) is updated, else added.
        Query &count = Prepare(DemoDM->qcx, {QStringLiteral("select count(*) as expr1001 from x_khmcb where khmc= :khmc ")});
        count.bindText(QStringLiteral("khmc"), khmc);
        if (CountOf(count) > 0) {
            Prepare(in, {QStringLiteral(" update x_khmcb set khdh= :khdh,khdz= :khdz where khmc= :khmc ")});
            in.bindText(QStringLiteral("khdh"), khdh);
            in.bindText(QStringLiteral("khdz"), khdz);
            in.bindText(QStringLiteral("khmc"), khmc);
        } else {
            Prepare(in, {QStringLiteral("insert into x_khmcb(khmc,khdh,khdz,pyzjh) values(:khmc,:khdh,:khdz,:pyzjh)")});
            in.bindText(QStringLiteral("khmc"), khmc);
            in.bindText(QStringLiteral("khdh"), khdh);
            in.bindText(QStringLiteral("khdz"), khdz);
            in.bindText(QStringLiteral("pyzjh"), PinyinInitials(khmc));
        }
        in.execute();

        // The product: name, specification, unit and manufacturer make it; a new one gets its ledger row.
        Prepare(count, {QStringLiteral("select count(*) as expr1001 from x_spmcb where spmc= :spmc and xhgg= :xhgg   "
                                       "and dw= :dw  and sccj= :sccj  ")});
        count.bindText(QStringLiteral("spmc"), spmc);
        count.bindText(QStringLiteral("xhgg"), xhgg);
        count.bindText(QStringLiteral("dw"), dw);
        count.bindText(QStringLiteral("sccj"), sccj);
        if (CountOf(count) > 0) {
            Prepare(in, {QStringLiteral(" update x_spmcb set dj= :dj,pzwj= :pzwj,bz= :bz,ckdj= :ckdj where spmc= :spmc "
                                        "and xhgg= :xhgg and sccj= :sccj and dw= :dw  ")});
            in.bindNumber(QStringLiteral("dj"), dj);
            in.bindText(QStringLiteral("pzwj"), pzwj);
            in.bindText(QStringLiteral("bz"), bz);
            in.bindText(QStringLiteral("ckdj"), ckdj);
            in.bindText(QStringLiteral("spmc"), spmc);
            in.bindText(QStringLiteral("xhgg"), xhgg);
            in.bindText(QStringLiteral("sccj"), sccj);
            in.bindText(QStringLiteral("dw"), dw);
            in.execute();
        } else {
            Prepare(in, {QStringLiteral("insert into x_spmcb(spmc,xhgg,dw,dj,pyzjh,jx,pzwj,bz,sccj,ckdj) "
                                        "values(:spmc,:xhgg,:dw,:dj,:pyzjh,:jx,:pzwj,:bz,:sccj,:ckdj)")});
            in.bindText(QStringLiteral("spmc"), spmc);
            in.bindText(QStringLiteral("xhgg"), xhgg);
            in.bindText(QStringLiteral("dw"), dw);
            in.bindNumber(QStringLiteral("dj"), dj);
            in.bindText(QStringLiteral("pyzjh"), PinyinInitials(spmc));
            in.bindText(QStringLiteral("jx"), jx);
            in.bindText(QStringLiteral("pzwj"), pzwj);
            in.bindText(QStringLiteral("bz"), bz);
            in.bindText(QStringLiteral("sccj"), sccj);
            in.bindText(QStringLiteral("ckdj"), ckdj);
            in.execute();
            Prepare(in, {QStringLiteral("insert into x_jxcb(spmc,xhgg,dw,jx,sl,je) values(:spmc,:xhgg,:dw,:jx,:sl,:je)")});
            in.bindText(QStringLiteral("spmc"), spmc);
            in.bindText(QStringLiteral("xhgg"), xhgg);
            in.bindText(QStringLiteral("dw"), dw);
            in.bindText(QStringLiteral("jx"), jx);
            in.bindInteger(QStringLiteral("sl"), 0);
            in.bindInteger(QStringLiteral("je"), 0);
            in.execute();
        }

        if (!sccj.isEmpty()) {
            Prepare(count, {QStringLiteral("select count(*) as expr1001 from x_sccjb where sccj= :sccj ")});
            count.bindText(QStringLiteral("sccj"), sccj);
            if (CountOf(count) == 0) {
                Query &up = Prepare(DemoDM->qup, {QStringLiteral("insert into x_sccjb(sccj,pyzjh) values(:sccj,:pyzjh )")});
                up.bindText(QStringLiteral("sccj"), sccj);
                up.bindText(QStringLiteral("pyzjh"), PinyinInitials(sccj));
                up.execute();
            }
        }

        // The batch record; the expiry date is compared and stored as typed.
        Prepare(count, {QStringLiteral("select count(*) as expr1001 from x_jyb where spmc= :spmc and xhgg= :xhgg and "
                                       "sccj= :sccj and ph= :ph and pzwj= :pzwj and yxrq= :yxrq ")});
        const auto bindBatch = [&](Query &q) {
            q.bindText(QStringLiteral("spmc"), spmc);
            q.bindText(QStringLiteral("xhgg"), xhgg);
            q.bindText(QStringLiteral("sccj"), sccj);
            q.bindText(QStringLiteral("ph"), ph);
            q.bindText(QStringLiteral("pzwj"), pzwj);
            q.bindText(QStringLiteral("yxrq"), yxrq);
        };
        bindBatch(count);
        if (CountOf(count) == 0) {
            Prepare(in, {QStringLiteral("insert into x_jyb(spmc,xhgg,sccj,ph,pzwj,yxrq) values(:spmc,:xhgg,:sccj,:ph,:pzwj,:yxrq)")});
            bindBatch(in);
            in.execute();
        }
    });

    RefreshTotals();
    BitBtn1Click();
    ReloadWorkingLines();
    RefreshLineCounts();
}

void EntryPage::DBGrid1CellClick()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows())
        return;
    SelectedLineId = int(lines.integer(QStringLiteral("iid")));
}

void EntryPage::DBGrid1DblClick()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows())
        return;
    auto text = [&lines](const char *field) { return lines.text(QLatin1String(field)); };
    Edit1->setText(text("drq"));
    Edit2->setText(text("djh"));
    Edit3->setText(text("khmc"));
    Edit4->setText(text("khdh"));
    Edit5->setText(text("khdz"));
    ComboBox2->setEditText(text("jsr"));
    Edit6->setText(text("xhgg"));
    Edit7->setText(text("spmc"));
    ComboBox1->setEditText(text("dw"));
    Edit8->setText(text("dj"));
    Edit9->setText(text("sl"));
    // After price and quantity, so that the stored amount stands.
    Edit10->setText(text("je"));
    ComboBox4->setEditText(text("ywy"));
    ComboBox5->setEditText(text("ylk"));
    Edit32->setText(text("sccj"));
    Edit56->setText(text("jx"));
    Edit36->setText(text("ph"));
    Edit58->setText(text("ckdj"));
    ComboBox8->setEditText(text("pzwj"));
    Edit37->setText(text("yxrq"));
    ComboBox6->setEditText(text("zl"));
    SelectDocumentType(text("djlx"));
    // A document saved before brings back its header's hidden fields and clerk.
    CopySavedHeader(Edit2->text(), false);

    BitBtn12Click();
}

void EntryPage::BitBtn12Click()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows())
        return;
    if (!RequireFilled({{Edit1->text(), QStringLiteral("日期不能为空！")},
                        {Edit2->text(), QStringLiteral("单据号不能为空！")},
                        {Edit3->text(), QStringLiteral("客户名称不能为空！")},
                        {Edit6->text(), QStringLiteral("商品规格不能为空！")},
                        {Edit7->text(), QStringLiteral("商品名称不能为空！")}}))
        return;
    if (Edit8->text().isEmpty())
        Edit8->setText(QStringLiteral("0"));
    if (Edit9->text().isEmpty())
        Edit9->setText(QStringLiteral("0"));

    {
        TFormxgyh dialog(this);
        Query &approvals = Prepare(DemoDM->qcx, {QStringLiteral("select * from x_pzwjb order by iid ")});
        approvals.open();
        FillList(dialog.ComboBox1, approvals, QStringLiteral("pzwjm"));
        approvals.close();

        auto text = [&lines](const char *field) { return lines.text(QLatin1String(field)); };
        dialog.Edit1->setText(text("xhgg"));
        dialog.Edit2->setText(text("spmc"));
        dialog.Edit3->setText(text("dw"));
        dialog.Edit4->setText(text("dj"));
        dialog.Edit5->setText(text("sl"));
        dialog.Edit6->setText(text("je"));
        dialog.Edit7->setText(text("sccj"));
        dialog.Edit8->setText(text("jx"));
        dialog.Edit9->setText(text("ph"));
        dialog.Edit10->setText(text("yxrq"));
        dialog.ComboBox1->setEditText(text("pzwj"));
        dialog.Edit11->setText(text("js"));
        dialog.Edit12->setText(text("ckdj"));
        dialog.ComboBox2->setEditText(text("zl"));
        dialog.Edit13->setText(text("ckmc"));
        const qint64 iid = lines.integer(QStringLiteral("iid"));

        if (dialog.exec() == 6) {
            const QDate drq = StrToDate(Edit1->text());
            const double dj = StrToFloat(dialog.Edit4->text());
            const double sl = StrToFloat(dialog.Edit5->text());
            const double je = StrToFloat(dialog.Edit6->text());
            const double js = PackageCount(dialog.Edit11->text());
            Query &in = Prepare(DemoDM->qin,
                                {QStringLiteral("update x_djmxlsb set djh= :djh,khmc= :khmc,khzjh= :khzjh,khdh= :khdh,"
                                                "khdz= :khdz,drq= :drq,jsr= :jsr,spmc= :spmc,spzjh= :spzjh,xhgg= :xhgg,"
                                                "dw= :dw,dj= :dj,sl= :sl,je= :je, "),
                                 QStringLiteral(" sccj= :sccj,jx= :jx,ph= :ph,yxrq= :yxrq,zl= :zl,djlx= :djlx,pzwj= :pzwj,"
                                                "js= :js,ckdj= :ckdj,ckmc= :ckmc where iid= :iid ")});
            in.bindText(QStringLiteral("djh"), Edit2->text());
            in.bindText(QStringLiteral("khmc"), Edit3->text());
            in.bindText(QStringLiteral("khzjh"), PinyinInitials(Edit3->text()));
            in.bindText(QStringLiteral("khdh"), Edit4->text());
            in.bindText(QStringLiteral("khdz"), Edit5->text());
            in.bindDate(QStringLiteral("drq"), drq);
            in.bindText(QStringLiteral("jsr"), ComboBox2->currentText());
            in.bindText(QStringLiteral("spmc"), dialog.Edit2->text());
            in.bindText(QStringLiteral("spzjh"), PinyinInitials(dialog.Edit2->text()));
            in.bindText(QStringLiteral("xhgg"), dialog.Edit1->text());
            in.bindText(QStringLiteral("dw"), dialog.Edit3->text());
            in.bindNumber(QStringLiteral("dj"), dj);
            in.bindNumber(QStringLiteral("sl"), sl);
            in.bindNumber(QStringLiteral("je"), je);
            in.bindText(QStringLiteral("sccj"), dialog.Edit7->text());
            in.bindText(QStringLiteral("jx"), dialog.Edit8->text());
            in.bindText(QStringLiteral("ph"), dialog.Edit9->text());
            in.bindDateText(QStringLiteral("yxrq"), dialog.Edit10->text());
            in.bindText(QStringLiteral("zl"), dialog.ComboBox2->currentText());
            in.bindText(QStringLiteral("djlx"), DocumentType());
            in.bindText(QStringLiteral("pzwj"), dialog.ComboBox1->currentText());
            in.bindNumber(QStringLiteral("js"), js);
            in.bindText(QStringLiteral("ckdj"), dialog.Edit12->text());
            in.bindText(QStringLiteral("ckmc"), dialog.Edit13->text());
            in.bindInteger(QStringLiteral("iid"), iid);
            in.execute();
        }
    }

    Prepare(lines, {WorkingLines});
    lines.open();
    lines.locate(QStringLiteral("iid"), SelectedLineId);
    RefreshTotals();
    RefreshLineCounts();
}

void EntryPage::BitBtn13Click()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除型号规格为") + lines.text(QStringLiteral("xhgg"))
                       + QStringLiteral("的一行记录吗？"), QStringLiteral("询问")))
        return;
    Query &up = Prepare(DemoDM->qup, {QStringLiteral("delete from x_djmxlsb where iid= :iid ")});
    up.bindInteger(QStringLiteral("iid"), lines.integer(QStringLiteral("iid")));
    up.execute();
    BitBtn1Click();
    RefreshTotals();
}

void EntryPage::UndoStockOfSavedDocument(const QString &number)
{
    Query &saved = Prepare(DemoDM->qcxk, {QStringLiteral("select * from x_djmxb where djh= :djh ")});
    saved.bindText(QStringLiteral("djh"), number);
    saved.open();
    if (saved.isEmpty())
        return;
    // The earlier version is undone by the type it was saved with.
    const QString type = saved.text(QStringLiteral("djlx"));
    double sign;
    if (type == Outbound)
        sign = 1;
    else if (type == Inbound)
        sign = -1;
    else
        return;
    Query &lines = Prepare(DemoDM->qlscx, {QStringLiteral("select * from x_djmxb  where djh= :djh  ")});
    lines.bindText(QStringLiteral("djh"), number);
    lines.open();
    for (lines.first(); !lines.eof(); lines.next())
        MoveStock(lines, sign);
}

void EntryPage::BitBtn2Click()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows())
        return;
    Global->str_skr = ComboBox2->currentText();
    if (Edit53->text().isEmpty())
        Edit53->setText(QStringLiteral("1"));
    if (Edit54->text().isEmpty())
        Edit54->setText(QString::number(lines.recordCount()));

    // The header comes from the selected working line and the status bar; every conversion before the first write.
    const QString number = lines.text(QStringLiteral("djh"));
    const QDate drq = StrToDate(lines.text(QStringLiteral("drq")));
    const double zsl = StrToFloat(sb1Panel(1));
    const double zje = StrToFloat(sb1Panel(3));
    const double zjs = PackageCount(Edit53->text());
    const double zpzs = PackageCount(Edit54->text());
    // Outbound notes lower the stock, inbound notes raise it.
    std::optional<double> direction;
    if (rrb7->isChecked())
        direction = -1;
    else if (rrb8->isChecked())
        direction = 1;

    // The new version of the document replaces the earlier one as a whole, or nothing changes.
    InTransaction(DemoDM->democnn, [&] {
        UndoStockOfSavedDocument(number);
        for (const QString &statement : {QStringLiteral("delete from x_djmxb where djh= :djh "),
                                         QStringLiteral("delete from x_djhzb where djh= :djh ")}) {
            Query &up = Prepare(DemoDM->qup, {statement});
            up.bindText(QStringLiteral("djh"), number);
            up.execute();
        }
        Prepare(DemoDM->qin, {QStringLiteral("insert into x_djmxb select * from x_djmxlsb ")}).execute();

        Query &saved = Prepare(DemoDM->qcxk, {QStringLiteral("select * from x_djmxb where djh= :djh ")});
        saved.bindText(QStringLiteral("djh"), number);
        saved.open();
        if (direction) {
            for (saved.first(); !saved.eof(); saved.next())
                MoveStock(saved, *direction);
        }

        Query &in = Prepare(DemoDM->qin,
                            {QStringLiteral("insert into x_djhzb(djh,khmc,khzjh,khdh,khdz,drq,jsr,zsl,zje,ylk,ywy,djlx,zl,"
                                            "sgdh,dflxr,zjs,zpzs,djzs,psfs,dbfs )"),
                             QStringLiteral(" values(:djh,:khmc,:khzjh,:khdh,:khdz,:drq,:jsr,:zsl,:zje ,:ylk,:ywy,:djlx,:zl,"
                                            ":sgdh,:dflxr,:zjs,:zpzs,:djzs,:psfs,:dbfs )")});
        in.bindText(QStringLiteral("djh"), number);
        in.bindText(QStringLiteral("khmc"), lines.text(QStringLiteral("khmc")));
        in.bindText(QStringLiteral("khzjh"), lines.text(QStringLiteral("khzjh")));
        in.bindText(QStringLiteral("khdh"), lines.text(QStringLiteral("khdh")));
        in.bindText(QStringLiteral("khdz"), lines.text(QStringLiteral("khdz")));
        in.bindDate(QStringLiteral("drq"), drq);
        in.bindText(QStringLiteral("jsr"), ComboBox2->currentText());
        in.bindNumber(QStringLiteral("zsl"), zsl);
        in.bindNumber(QStringLiteral("zje"), zje);
        in.bindText(QStringLiteral("ylk"), ComboBox5->currentText());
        in.bindText(QStringLiteral("ywy"), ComboBox4->currentText());
        in.bindText(QStringLiteral("djlx"), DocumentType());
        in.bindText(QStringLiteral("zl"), lines.text(QStringLiteral("zl")));
        in.bindText(QStringLiteral("sgdh"), Edit52->text());
        in.bindText(QStringLiteral("dflxr"), Edit51->text());
        in.bindNumber(QStringLiteral("zjs"), zjs);
        in.bindNumber(QStringLiteral("zpzs"), zpzs);
        in.bindText(QStringLiteral("djzs"), Edit53->text());
        in.bindText(QStringLiteral("psfs"), Edit59->text());
        in.bindText(QStringLiteral("dbfs"), Edit60->text());
        in.execute();
    });

    // The working table and the form still hold the saved document, so the print shows exactly what was saved.
    // A failing print ends the save here, before the form is cleared.
    if (Global->strdyf == QLatin1String("Y"))
        prtClick();

    BitBtn9Click();
}

void EntryPage::BitBtn4Click()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除整张单据吗？"), QStringLiteral("询问")))
        return;
    const QString current = lines.text(QStringLiteral("djh"));
    // The stock returns, the saved document goes and the working lines with it, all at once.
    InTransaction(DemoDM->democnn, [&] {
        UndoStockOfSavedDocument(current);
        for (const QString &statement : {QStringLiteral("delete from x_djmxb where djh= :djh "),
                                         QStringLiteral("delete from x_djhzb where djh= :djh ")}) {
            Query &up = Prepare(DemoDM->qup, {statement});
            up.bindText(QStringLiteral("djh"), Edit2->text());
            up.execute();
        }
        Prepare(DemoDM->qup, {QStringLiteral("delete from x_djmxlsb ")}).execute();
    });

    Edit2->setText(NewDocumentNumber());
    Edit1->setText(Today());
    for (QLineEdit *field : {Edit3, Edit4, Edit5, Edit6, Edit7})
        field->clear();
    ComboBox1->setEditText(QString());
    EmptyPriceQuantityAndAmount();
    Focus(Edit1);
    setSb1Panel(1, QString());
    setSb1Panel(3, QString());

    Prepare(lines, {WorkingLines});
    lines.open();
    Edit54->setText(QString::number(lines.recordCount()));
}

void EntryPage::BitBtn9Click()
{
    LoadUnits();
    LoadEmployees();
    Edit2->setText(NewDocumentNumber());
    Edit1->setText(Today());
    for (QLineEdit *field : {Edit3, Edit4, Edit5, Edit6, Edit7})
        field->clear();
    ComboBox1->setEditText(QString());
    EmptyPriceQuantityAndAmount();
    ComboBox2->setEditText(Global->str_skr);
    ComboBox4->setEditText(Global->str_ywy);
    for (QLineEdit *field : {Edit51, Edit52, Edit53, Edit54, Edit59, Edit60})
        field->clear();
    Focus(Edit1);
    setSb1Panel(1, QString());
    setSb1Panel(3, QString());
    Prepare(DemoDM->qup, {QStringLiteral("delete from x_djmxlsb ")}).execute();
    ReloadWorkingLines();
}

void EntryPage::LoadSavedDocument(const QString &number, FieldSet fields)
{
    Edit2->setText(number);
    Query &in = Prepare(DemoDM->qin, {QStringLiteral(" insert into x_djmxlsb select * from x_djmxb where djh= :djh ")});
    in.bindText(QStringLiteral("djh"), number);
    in.execute();

    Query &lines = Prepare(DemoDM->qsplsb, {WorkingLines});
    lines.open();
    auto text = [&lines](const char *field) { return lines.text(QLatin1String(field)); };
    Edit1->setText(text("drq"));
    Edit3->setText(text("khmc"));
    Edit4->setText(text("khdh"));
    Edit5->setText(text("khdz"));
    ComboBox2->setEditText(text("jsr"));
    if (fields == FieldSet::Full) {
        ComboBox4->setEditText(text("ywy"));
        ComboBox5->setEditText(text("ylk"));
        Edit32->setText(text("sccj"));
        Edit56->setText(text("jx"));
        Edit36->setText(text("ph"));
        Edit37->setText(text("yxrq"));
        ComboBox6->setEditText(text("zl"));
    }
    SelectDocumentType(text("djlx"));
    // Without a saved header the header fields, the clerk included, become empty.
    CopySavedHeader(number, true);

    RefreshTotals();
}

void EntryPage::BitBtn10Click()
{
    if (Edit2->text().isEmpty())
        BitBtn9Click();
    if (StrToInt(Edit2->text().mid(8, 6)) - 1 <= 0) {
        Messages::show(QStringLiteral("已经是今天第一张了！"));
        return;
    }
    const QString previous = StepDocumentNumber(Edit2->text(), -1);
    InTransaction(DemoDM->democnn, [&] {
        Prepare(DemoDM->qup, {QStringLiteral("delete from x_djmxlsb ")}).execute();
        LoadSavedDocument(previous, FieldSet::Full);
    });
}

void EntryPage::BitBtn11Click()
{
    if (Edit2->text().isEmpty())
        BitBtn9Click();
    const QString next = StepDocumentNumber(Edit2->text(), 1);
    InTransaction(DemoDM->democnn, [&] {
        Prepare(DemoDM->qup, {QStringLiteral("delete from x_djmxlsb ")}).execute();
        LoadSavedDocument(next, FieldSet::Short);
    });

    // Past the newest document of today the form stays on the next, empty number and says so.
    Query &q = Prepare(DemoDM->qmax, {QStringLiteral("select max(djh) as expr1001 from x_djmxlsb where djh like :djh ")});
    q.bindText(QStringLiteral("djh"), TodayCompact() + QLatin1Char('%'));
    q.open();
    const QString newest = q.text(QStringLiteral("expr1001"));
    q.close();
    if (Edit2->text() > newest)
        Messages::show(QStringLiteral("已经是今天最后一张了！"));
}

PrintHeaderFields EntryPage::PrintFieldsWithDefaults()
{
    PrintHeaderFields form;
    form.zjs = Edit53->text();
    form.zpzs = Edit54->text();
    FillHeaderDefaults(form);
    Edit53->setText(form.zjs);
    Edit54->setText(form.zpzs);
    form.dflxr = Edit51->text();
    form.sgdh = Edit52->text();
    form.psfs = Edit59->text();
    form.dbfs = Edit60->text();
    form.ywy = ComboBox4->currentText();
    form.ylk = ComboBox5->currentText();
    form.totalQuantity = sb1Panel(1);
    form.totalAmount = sb1Panel(3);
    form.inbound = rrb8->isChecked();
    return form;
}

bool EntryPage::btnfhClick()
{
    return NumberSubDocuments();
}

void EntryPage::BitBtn3Click()
{
    if (!RequireFilled({{Edit1->text(), QStringLiteral("日期不能为空！")},
                        {Edit2->text(), QStringLiteral("单据号不能为空！")},
                        {Edit3->text(), QStringLiteral("客户名称不能为空！")}}))
        return;
    if (!btnfhClick())
        return;
    FillPrintStaging(PrintFieldsWithDefaults());
    PreviewReport(this, TemplateFileFor(Global->stra43));
}

void EntryPage::prtClick()
{
    // The defaults come before the numbering here: saving has already checked the header.
    const PrintHeaderFields form = PrintFieldsWithDefaults();
    if (!btnfhClick())
        return;
    FillPrintStaging(form);
    PrintReport(this, TemplateFileFor(Global->stra43));
}

void EntryPage::BitBtn31Click()
{
    DesignReport(this, TemplateFileFor(Global->stra43));
}

void EntryPage::SelectDocumentType(const QString &djlx)
{
    if (djlx == Outbound)
        rrb7->setChecked(true);
    else if (djlx == Inbound)
        rrb8->setChecked(true);
}

void EntryPage::CopySavedHeader(const QString &number, bool clearWhenMissing)
{
    Query &header = Prepare(DemoDM->qcx, {QStringLiteral("select * from x_djhzb where djh= :djh ")});
    header.bindText(QStringLiteral("djh"), number);
    header.open();
    if (!header.isEmpty() || clearWhenMissing) {
        Edit51->setText(header.text(QStringLiteral("dflxr")));
        ComboBox2->setEditText(header.text(QStringLiteral("jsr")));
        ComboBox4->setEditText(header.text(QStringLiteral("ywy")));
        ComboBox5->setEditText(header.text(QStringLiteral("ylk")));
        Edit52->setText(header.text(QStringLiteral("sgdh")));
        Edit53->setText(header.text(QStringLiteral("djzs")));
        Edit54->setText(header.text(QStringLiteral("zpzs")));
        Edit59->setText(header.text(QStringLiteral("psfs")));
        Edit60->setText(header.text(QStringLiteral("dbfs")));
    }
    header.close();
}
