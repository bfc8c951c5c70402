#include "entry/entrypage.h"

#include "common/convert.h"
#include "common/gbk.h"
#include "common/global.h"
#include "common/today.h"
#include "data/datamod.h"
#include "document/batchrecords.h"
#include "document/docnumber.h"
#include "document/expirywatch.h"
#include "document/mastersearch.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/openingstock.h"
#include "entry/formxgyh.h"
#include "entry/tracecodedialog.h"
#include "master/formdccj.h"
#include "master/formdcjy.h"
#include "master/formdckhxx.h"
#include "master/formdcspxx.h"
#include "widgets/action.h"
#include "widgets/datefield.h"
#include "widgets/dbgrid.h"
#include "widgets/fieldbutton.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"
#include "widgets/numerickeyfilter.h"
#include "widgets/reportrunner.h"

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
#include <QShortcut>
#include <QVBoxLayout>

#include <initializer_list>
#include <optional>

namespace {
const QString Outbound = QStringLiteral("出库单");
const QString Inbound = QStringLiteral("入库单");
// The customer address column of the delivered database takes this many GBK bytes.
constexpr int AddressBytes = 254;

// Replaces a drop-down's list; the box's text is left empty.
void FillList(QComboBox *box, const QStringList &items)
{
    box->clear();
    box->addItems(items);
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
    return DateToStr(CurrentDay());
}

// A package count: an empty field counts as 0.
double PackageCount(const QString &text)
{
    return text.isEmpty() ? 0 : FieldNumber(text, QStringLiteral("件数"));
}

const QString PriceField = QStringLiteral("单价");
const QString QuantityField = QStringLiteral("数量");
const QString AmountField = QStringLiteral("金额");

WorkingNote Working()
{
    return WorkingNote(*DemoDM);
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

    // The document type: every new document is an outbound note unless an inbound one was loaded or, by an operator
    // who may key inbound notes, chosen. Only such an operator is shown the choice.
    GroupBox15 = new QGroupBox(QStringLiteral("单据类型"), GroupBox1);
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
    grid->addWidget(GroupBox15, 4, 0, 1, 6);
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
    btnZsm = NewButton(box, "btnZsm", QStringLiteral("扫描追溯码(F8)"));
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
    lblXqts = NewHint(box, QString());
    lblXqts->setObjectName(QStringLiteral("lblXqts"));
    lblXqts->setWordWrap(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblXqts);
    buttons->addStretch();
    buttons->addWidget(BitBtn5);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn13);
    buttons->addWidget(btnZsm);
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
        FitTextHeight(sb1Panels[i]);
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
                           static_cast<QObject *>(BitBtn5), static_cast<QObject *>(DBGrid1)})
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
    ConnectAction(btnZsm, &QPushButton::clicked, this, &EntryPage::btnZsmClick);
    auto *scanKey = new QShortcut(QKeySequence(Qt::Key_F8), this);
    scanKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(scanKey, &QShortcut::activated, this, [this] { RunAction([this] { btnZsmClick(); }); });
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
    connect(rrb8, &QRadioButton::toggled, this, &EntryPage::ShowDocumentType);
}

void EntryPage::ShowDocumentType()
{
    // An inbound note raises the stock: the form must not be mistaken for the usual outbound note.
    const bool inbound = rrb8->isChecked();
    GroupBox1->setTitle(inbound ? QStringLiteral("入库单：保存后增加库存") : QString());
    setStyleSheet(inbound ? QStringLiteral("QGroupBox#GroupBox1, QGroupBox#GroupBox2 { background-color: #ffe4b5; }"
                                           " QGroupBox#GroupBox1::title { color: #b00000; font-weight: bold; }")
                          : QString());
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
    } else if (field == DBGrid1) {
        // The line under the keyboard opens for correction as a double-clicked one does.
        DBGrid1CellClick();
        DBGrid1DblClick();
    } else if (QWidget *next = m_enterOrder.value(field)) {
        Focus(next);
    }
}

void EntryPage::StartUp()
{
    GroupBox15->setVisible(InboundAllowed(*Global, CurrentOperatorNo));
    BitBtn9Click();
    m_expiryDate->StartDefault(0);
    ComboBox6->setEditText(QString());
    ComboBox2->setEditText(CurrentOperatorName);
    Working().OpenLines();
    LoadApprovalNumbers();
    LoadWarehouses();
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
    const WorkingNote::Totals totals = Working().totals();
    setSb1Panel(1, FloatToStr(totals.quantity));
    setSb1Panel(3, FloatToStr(totals.amount));
}

void EntryPage::ShowWorkingLines()
{
    // The data module is created after the main window, so the grid meets its query here.
    if (DBGrid1->query() != &DemoDM->qsplsb) {
        DBGrid1->setQuery(&DemoDM->qsplsb);
        // The type is chosen before the first line: the lines carry it, and a saved note is undone by it.
        connect(&DemoDM->qsplsb, &QAbstractItemModel::modelReset, GroupBox15,
                [this] { GroupBox15->setEnabled(!DemoDM->qsplsb.hasRows()); });
    }
}

void EntryPage::ReloadWorkingLines()
{
    ShowWorkingLines();
    Working().ReloadLines();
}

void EntryPage::RefreshLineCounts()
{
    Edit53->setText(FloatToStr(Working().packageCount()));
    Edit54->setText(QString::number(DemoDM->qsplsb.recordCount()));
}

void EntryPage::LoadEmployees()
{
    const QStringList names = EmployeeNames(*DemoDM);
    FillList(ComboBox2, names);
    FillList(ComboBox4, names);
}

void EntryPage::LoadClerks()
{
    FillList(ComboBox2, EmployeeNames(*DemoDM));
}

void EntryPage::LoadUnits()
{
    FillList(ComboBox1, UnitNames(*DemoDM));
}

void EntryPage::LoadApprovalNumbers()
{
    FillList(ComboBox8, ApprovalNumbers(*DemoDM));
}

void EntryPage::LoadWarehouses()
{
    const QStringList names = WarehouseNames(*DemoDM);
    FillList(ComboBox5, names);
    FillList(ckmc, names);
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
    Query &q = DemoDM->qdckh;
    SearchCustomers(q, Edit3->text());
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
        TFormdckhxx dialog(*DemoDM, this);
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
    Query &q = DemoDM->qdcsp;
    SearchProducts(q, Edit6->text());
    if (q.isEmpty()) {
        // A new product: the operator types it; it is stored when the line is confirmed.
        q.close();
        Focus(Edit7);
        return;
    }
    // Even a single match is shown, so that the operator sees what is taken.
    TFormdcspxx dialog(*DemoDM, this);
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
    Query &q = DemoDM->qdccj;
    SearchManufacturers(q, Edit32->text());
    if (q.isEmpty()) {
        Focus(ComboBox1);
        return;
    }
    if (q.recordCount() == 1) {
        Edit32->setText(q.text(QStringLiteral("sccj")));
        Focus(ComboBox1);
        return;
    }
    TFormdccj dialog(*DemoDM, this);
    if (dialog.exec() == 6) {
        Edit32->setText(q.text(QStringLiteral("sccj")));
        Focus(ComboBox1);
    }
}

void EntryPage::BitBtn51Click()
{
    if (Global->strqyjy != QStringLiteral("Y"))
        return;
    Query &q = DemoDM->qdcjy;
    FindBatches(q, Edit7->text(), Edit6->text(), Edit32->text());
    if (q.isEmpty()) {
        Focus(Edit37);
        return;
    }
    {
        TFormdcjy dialog(*DemoDM, this);
        if (dialog.exec() == 6) {
            Edit36->setText(q.text(QStringLiteral("ph")));
            m_expiryDate->Take(BatchExpiry(q));
            ComboBox8->setEditText(q.text(QStringLiteral("pzwj")));
            Focus(Edit37);
        }
    }
    q.close();
}

NoteLine EntryPage::HeaderOfLine() const
{
    // Every conversion comes before the first write, so a text that is no date writes nothing.
    NoteLine line;
    line.drq = FieldDate(Edit1->text(), QStringLiteral("填单日期"));
    line.djh = Edit2->text();
    line.khmc = Edit3->text();
    line.khdh = Edit4->text();
    line.khdz = Edit5->text();
    line.jsr = ComboBox2->currentText();
    line.djlx = DocumentType();
    return line;
}

bool EntryPage::ExpiryAccepted()
{
    const ExpiryWatch watch(CurrentDay(), Global->strxqts.toInt());
    // The start-up default is no expiry of a batch: only a date the clerk typed, picked or took is looked at.
    const QString batch = Edit36->text(), expiry = m_expiryDate->Given();
    switch (watch.StateOf(expiry)) {
    case ExpiryWatch::State::Expired:
        if (rrb7->isChecked() && !Messages::ask(QStringLiteral("该批号已过有效期，确定要出库吗？")))
            return false;
        lblXqts->setText(QStringLiteral("提示：批号%1已过有效期（%2）").arg(batch, expiry));
        break;
    case ExpiryWatch::State::Near:
        lblXqts->setText(QStringLiteral("提示：批号%1的有效期至%2，还有%3天").arg(batch, expiry).arg(watch.DaysLeft(expiry)));
        break;
    case ExpiryWatch::State::Clear:
        lblXqts->clear();
        break;
    }
    return true;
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
    if (!ExpiryAccepted())
        return;

    Global->strjwh = Edit33->text();
    Global->strpzwj = ComboBox8->currentText();
    if (Edit8->text().isEmpty())
        Edit8->setText(QStringLiteral("0"));
    if (Edit9->text().isEmpty())
        Edit9->setText(QStringLiteral("0"));
    Global->str_ywy = ComboBox4->currentText();

    NoteLine line = HeaderOfLine();
    line.dj = FieldNumber(Edit8->text(), PriceField);
    line.sl = FieldNumber(Edit9->text(), QuantityField);
    line.je = FieldNumber(Edit10->text(), AmountField);
    line.js = PackageCount(Edit55->text());
    line.spmc = Edit7->text();
    line.xhgg = Edit6->text();
    line.dw = ComboBox1->currentText();
    line.ylk = ComboBox5->currentText();
    line.ywy = ComboBox4->currentText();
    line.sccj = Edit32->text();
    line.jx = Edit56->text();
    line.ph = Edit36->text();
    line.zl = ComboBox6->currentText();
    // The untouched start-up default is no batch's expiry date: the line, and its batch record, get none.
    line.yxrq = m_expiryDate->Given();
    line.pzwj = ComboBox8->currentText();
    line.ckdj = Edit58->text();
    line.ckmc = ckmc->currentText();
    Working().AddLine(line, Edit33->text());
    m_unsaved = true;

    RefreshTotals();
    BitBtn1Click();
    ReloadWorkingLines();
    RefreshLineCounts();
    // Where every package going out must be scanned, the new line's codes are asked for at once.
    if (MustScan() && DemoDM->qsplsb.hasRows())
        btnZsmClick();
}

bool EntryPage::MustScan() const
{
    return Global->strbxsm == QLatin1String("Y") && rrb7->isChecked();
}

void EntryPage::btnZsmClick()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows()) {
        Messages::show(QStringLiteral("请先选择要扫描追溯码的一行！"));
        return;
    }
    const qint64 iid = lines.integer(QStringLiteral("iid"));
    TraceCodeDialog dialog(TraceCodes::LineOf(lines), this);
    dialog.exec();
    Working().ReloadLinesAt(iid);
}

bool EntryPage::CodesAccepted()
{
    const bool must = MustScan();
    const QList<TraceCodes::Mismatch> lines = TraceCodes(*DemoDM).mismatches(must);
    if (lines.isEmpty())
        return true;
    QStringList described;
    for (const TraceCodes::Mismatch &line : lines)
        described << QStringLiteral("第%1行 %2：数量 %3，追溯码 %4 个共 %5 件")
                         .arg(line.row)
                         .arg(line.spmc, FloatToStr(line.sl))
                         .arg(line.codes)
                         .arg(FloatToStr(line.units));
    const QString list = described.join(QLatin1Char('\n'));
    if (must) {
        Messages::show(QStringLiteral("出库必须扫码，以下各行的追溯码与数量不符，不能保存：\n") + list);
        return false;
    }
    return Messages::ask(QStringLiteral("以下各行的追溯码与数量不符：\n%1\n仍要保存吗？").arg(list));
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
    ShowLineFields();
    ComboBox4->setEditText(text("ywy"));
    ComboBox5->setEditText(text("ylk"));
    SelectDocumentType(text("djlx"));
    // A document saved before brings back its header's hidden fields and clerk.
    WorkingNote::Loaded::Header header;
    if (Working().SavedHeader(Edit2->text(), header))
        ShowSavedHeader(header);

    BitBtn12Click();
}

void EntryPage::ShowLineFields()
{
    const Query &lines = DemoDM->qsplsb;
    auto text = [&lines](const char *field) { return lines.text(QLatin1String(field)); };
    Edit6->setText(text("xhgg"));
    Edit7->setText(text("spmc"));
    ComboBox1->setEditText(text("dw"));
    Edit8->setText(text("dj"));
    Edit9->setText(text("sl"));
    // After price and quantity, so that the stored amount stands.
    Edit10->setText(text("je"));
    Edit32->setText(text("sccj"));
    Edit56->setText(text("jx"));
    Edit36->setText(text("ph"));
    Edit58->setText(text("ckdj"));
    ComboBox8->setEditText(text("pzwj"));
    m_expiryDate->Take(text("yxrq"));
    ComboBox6->setEditText(text("zl"));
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

    std::optional<qint64> changed;
    {
        TFormxgyh dialog(this);
        FillList(dialog.ComboBox1, ApprovalNumbers(*DemoDM));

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
            NoteLine line = HeaderOfLine();
            line.dj = FieldNumber(dialog.Edit4->text(), PriceField);
            line.sl = FieldNumber(dialog.Edit5->text(), QuantityField);
            line.je = FieldNumber(dialog.Edit6->text(), AmountField);
            line.js = PackageCount(dialog.Edit11->text());
            line.spmc = dialog.Edit2->text();
            line.xhgg = dialog.Edit1->text();
            line.dw = dialog.Edit3->text();
            line.sccj = dialog.Edit7->text();
            line.jx = dialog.Edit8->text();
            line.ph = dialog.Edit9->text();
            line.yxrq = dialog.Edit10->text();
            line.zl = dialog.ComboBox2->currentText();
            line.pzwj = dialog.ComboBox1->currentText();
            line.ckdj = dialog.Edit12->text();
            line.ckmc = dialog.Edit13->text();
            Working().ChangeLine(iid, line);
            m_unsaved = true;
            changed = iid;
        }
    }

    Working().ReloadLinesAt(SelectedLineId);
    // The line fields show the line as it now stands, so that they never offer its old values again.
    if (changed && lines.hasRows() && lines.integer(QStringLiteral("iid")) == *changed)
        ShowLineFields();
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
    Working().DeleteLine(lines.integer(QStringLiteral("iid")));
    m_unsaved = true;
    BitBtn1Click();
    RefreshTotals();
}

void EntryPage::BitBtn2Click()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows())
        return;
    if (!CodesAccepted())
        return;
    Global->str_skr = ComboBox2->currentText();
    if (Edit53->text().isEmpty())
        Edit53->setText(QStringLiteral("1"));
    if (Edit54->text().isEmpty())
        Edit54->setText(QString::number(lines.recordCount()));

    // The header comes from the selected working line and the status bar; every conversion before the first write.
    NoteArchive::Header header;
    header.djh = lines.text(QStringLiteral("djh"));
    header.khmc = lines.text(QStringLiteral("khmc"));
    header.khzjh = lines.text(QStringLiteral("khzjh"));
    header.khdh = lines.text(QStringLiteral("khdh"));
    header.khdz = lines.text(QStringLiteral("khdz"));
    header.drq = StrToDate(lines.text(QStringLiteral("drq")));
    header.zl = lines.text(QStringLiteral("zl"));
    header.jsr = ComboBox2->currentText();
    header.zsl = FieldNumber(sb1Panel(1), QStringLiteral("总数量"));
    header.zje = FieldNumber(sb1Panel(3), QStringLiteral("总金额"));
    header.ylk = ComboBox5->currentText();
    header.ywy = ComboBox4->currentText();
    header.djlx = DocumentType();
    header.sgdh = Edit52->text();
    header.dflxr = Edit51->text();
    header.zjs = PackageCount(Edit53->text());
    header.zpzs = PackageCount(Edit54->text());
    header.djzs = Edit53->text();
    header.psfs = Edit59->text();
    header.dbfs = Edit60->text();
    // Outbound notes lower the stock, inbound notes raise it.
    std::optional<double> direction;
    if (rrb7->isChecked())
        direction = -1;
    else if (rrb8->isChecked())
        direction = 1;
    // A print reads the saved note from the working table and the form, so it shows exactly what was saved; a
    // failing print ends the save there, before they are cleared. Without a print the save empties the working
    // table itself, in its own transaction: one commit to the disk instead of two.
    const bool print = Global->strdyf == QLatin1String("Y");
    const QString saved = NoteArchive(*DemoDM).Save(header, direction, header.djh == m_loadedNumber, !print);
    // The note is this form's own now: saving again, after a print that failed, replaces it.
    m_loadedNumber = saved;
    if (saved != header.djh) {
        Edit2->setText(saved);
        // The working lines carry the new number, and the next save reads it from them.
        ReloadWorkingLines();
        Messages::show(QStringLiteral("单据号%1已被其他工作站保存，本单已保存为%2。").arg(header.djh, saved));
    }
    if (print) {
        prtClick();
        Working().Clear();
    }
    NewDocumentForm();
    ReloadWorkingLines();
}

void EntryPage::BitBtn4Click()
{
    Query &lines = DemoDM->qsplsb;
    if (!lines.hasRows())
        return;
    if (!Messages::ask(QStringLiteral("您确定要删除整张单据吗？"), QStringLiteral("询问")))
        return;
    // The note of the working lines is the one undone and removed, whatever the number field shows.
    NoteArchive(*DemoDM).Delete(lines.text(QStringLiteral("djh")));
    m_loadedNumber.clear();
    m_unsaved = false;

    Edit2->setText(NewDocumentNumber(*DemoDM));
    Edit1->setText(Today());
    for (QLineEdit *field : {Edit3, Edit4, Edit5, Edit6, Edit7})
        field->clear();
    ComboBox1->setEditText(QString());
    EmptyPriceQuantityAndAmount();
    Focus(Edit1);
    setSb1Panel(1, QString());
    setSb1Panel(3, QString());

    Working().OpenLines();
    Edit54->setText(QString::number(lines.recordCount()));
}

void EntryPage::NewDocumentForm()
{
    m_loadedNumber.clear();
    m_unsaved = false;
    // Only an operator who may key inbound notes keeps the inbound type for the next note.
    if (!InboundAllowed(*Global, CurrentOperatorNo))
        rrb7->setChecked(true);
    LoadUnits();
    LoadEmployees();
    Edit2->setText(NewDocumentNumber(*DemoDM));
    Edit1->setText(Today());
    for (QLineEdit *field : {Edit3, Edit4, Edit5, Edit6, Edit7})
        field->clear();
    ComboBox1->setEditText(QString());
    EmptyPriceQuantityAndAmount();
    ComboBox2->setEditText(Global->str_skr);
    ComboBox4->setEditText(Global->str_ywy);
    for (QLineEdit *field : {Edit51, Edit52, Edit53, Edit54, Edit59, Edit60})
        field->clear();
    // The expiry hint spoke of the last note's line.
    lblXqts->clear();
    Focus(Edit1);
    setSb1Panel(1, QString());
    setSb1Panel(3, QString());
}

void EntryPage::BitBtn9Click()
{
    NewDocumentForm();
    Working().Clear();
    ReloadWorkingLines();
}

void EntryPage::ShowLoaded(const WorkingNote::Loaded &loaded, FieldSet fields)
{
    // Only a number with saved lines is one this form may save over.
    m_loadedNumber = DemoDM->qsplsb.hasRows() ? loaded.number : QString();
    m_unsaved = false;
    Edit2->setText(loaded.number);
    Edit1->setText(loaded.drq);
    Edit3->setText(loaded.khmc);
    Edit4->setText(loaded.khdh);
    Edit5->setText(loaded.khdz);
    ComboBox2->setEditText(loaded.jsr);
    if (fields == FieldSet::Full) {
        ComboBox4->setEditText(loaded.ywy);
        ComboBox5->setEditText(loaded.ylk);
        Edit32->setText(loaded.sccj);
        Edit56->setText(loaded.jx);
        Edit36->setText(loaded.ph);
        m_expiryDate->Take(loaded.yxrq);
        ComboBox6->setEditText(loaded.zl);
    }
    SelectDocumentType(loaded.djlx);
    // Without a saved header the header fields, the clerk included, become empty.
    ShowSavedHeader(loaded.header);
    RefreshTotals();
}

void EntryPage::LoadSavedDocument(const QString &number, FieldSet fields)
{
    ShowWorkingLines();
    // The form changes only once the note is in the working table: a failed load leaves both as they were.
    ShowLoaded(Working().Load(number), fields);
}

void EntryPage::ReopenSavedDocument(const Query &savedLine)
{
    ShowWorkingLines();
    // Whatever was keyed is discarded without a question; the form shows the chosen line's values.
    WorkingNote::Loaded loaded = Working().Load(savedLine.text(QStringLiteral("djh")));
    WorkingNote::ReadLine(savedLine, loaded);
    NewDocumentForm();
    ShowLoaded(loaded, FieldSet::Full);
}

void EntryPage::BitBtn10Click()
{
    if (Edit2->text().isEmpty())
        BitBtn9Click();
    if (StrToInt(Edit2->text().mid(8, 6)) - 1 <= 0) {
        Messages::show(QStringLiteral("已经是今天第一张了！"));
        return;
    }
    LoadSavedDocument(StepDocumentNumber(Edit2->text(), -1), FieldSet::Full);
}

void EntryPage::BitBtn11Click()
{
    if (Edit2->text().isEmpty())
        BitBtn9Click();
    LoadSavedDocument(StepDocumentNumber(Edit2->text(), 1), FieldSet::Short);

    // Past the newest document of today the form stays on the next, empty number and says so.
    if (Edit2->text() > Working().greatestNumber(TodayCompact()))
        Messages::show(QStringLiteral("已经是今天最后一张了！"));
}

PrintHeaderFields EntryPage::PrintFieldsWithDefaults()
{
    PrintHeaderFields form;
    form.zjs = Edit53->text();
    form.zpzs = Edit54->text();
    FillHeaderDefaults(*DemoDM, form);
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
    return NumberSubDocuments(*DemoDM, *Global);
}

void EntryPage::BitBtn3Click()
{
    if (!RequireFilled({{Edit1->text(), QStringLiteral("日期不能为空！")},
                        {Edit2->text(), QStringLiteral("单据号不能为空！")},
                        {Edit3->text(), QStringLiteral("客户名称不能为空！")}}))
        return;
    if (!btnfhClick())
        return;
    FillPrintStaging(*DemoDM, *Global, PrintFieldsWithDefaults());
    PreviewReport(this, *DemoDM, TemplateFileFor(Global->stra43));
}

void EntryPage::prtClick()
{
    // The defaults come before the numbering here: saving has already checked the header.
    const PrintHeaderFields form = PrintFieldsWithDefaults();
    if (!btnfhClick())
        return;
    FillPrintStaging(*DemoDM, *Global, form);
    PrintReport(this, *DemoDM, TemplateFileFor(Global->stra43));
}

void EntryPage::BitBtn31Click()
{
    DesignReport(this, *DemoDM, TemplateFileFor(Global->stra43));
}

void EntryPage::SelectDocumentType(const QString &djlx)
{
    if (djlx == Outbound)
        rrb7->setChecked(true);
    else if (djlx == Inbound)
        rrb8->setChecked(true);
}

void EntryPage::ShowSavedHeader(const WorkingNote::Loaded::Header &header)
{
    Edit51->setText(header.dflxr);
    ComboBox2->setEditText(header.jsr);
    ComboBox4->setEditText(header.ywy);
    ComboBox5->setEditText(header.ylk);
    Edit52->setText(header.sgdh);
    Edit53->setText(header.djzs);
    Edit54->setText(header.zpzs);
    Edit59->setText(header.psfs);
    Edit60->setText(header.dbfs);
}

bool EntryPage::HasUnsavedLines() const
{
    return m_unsaved && DemoDM->qsplsb.hasRows();
}

void EntryPage::NumberTaken(const QString &number)
{
    // A note booked elsewhere took the number this empty form offers: it offers the next one.
    if (Edit2->text() == number && !DemoDM->qsplsb.hasRows())
        Edit2->setText(NewDocumentNumber(*DemoDM));
}
