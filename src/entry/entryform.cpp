// The entry page's form: its fields, buttons and grid, and the tables that pair each field with its column.

#include "entry/entrypage.h"

#include "widgets/datefield.h"
#include "widgets/dbgrid.h"
#include "widgets/fieldbutton.h"
#include "widgets/formwidgets.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Makes the form's red, word-wrapped instruction labels; buildLine reuses it for lblXqts, where
// ExpiryAccepted and LicencesAccepted write their notices.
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
    // NewLabel is given the field as the label's buddy. The template returns the field with its
    // own type, so a hidden line edit stays a QLineEdit and a hidden combo box stays a QComboBox
    // when assigned inline. Neither widget is placed in a layout; both are parented to the given
    // widget, so they are deleted with it.
    auto *label = NewLabel(parent, caption, field);
    label->hide();
    field->hide();
    return field;
}
} // namespace

// Runs first in the constructor, before buildLine, buildGrid and buildStatusBar; connectHandlers
// needs every widget these create. The field tables filled at the end hold widget pointers, so
// every widget must be created before the tables are built.
void EntryPage::buildHeader()
{
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));

    Edit1 = NewLineEdit(GroupBox1, "Edit1");
    Edit2 = NewLineEdit(GroupBox1, "Edit2");
    // Edit2 only shows a number set by the program: OfferNewNumber, a loaded note or the number
    // SaveNote returns.
    Edit2->setReadOnly(true);
    Edit3 = NewLineEdit(GroupBox1, "Edit3");
    Edit5 = NewLineEdit(GroupBox1, "Edit5");
    ComboBox2 = NewComboBox(GroupBox1, "ComboBox2");
    BitBtn6 = NewButton(GroupBox1, "BitBtn6", QStringLiteral(">>>"));
    BitBtn7 = NewButton(GroupBox1, "BitBtn7", QStringLiteral(">>>"));

    // These fields are never shown, but m_headerFields and m_savedHeaderFields read and write
    // them. They must still exist, or those tables would hold dangling or null widgets.
    Edit4 = Hidden(GroupBox1, NewLineEdit(GroupBox1, "Edit4"), QStringLiteral("客户电话"));
    ComboBox4 = Hidden(GroupBox1, NewComboBox(GroupBox1, "ComboBox4"), QStringLiteral("业务员"));
    ComboBox5 = Hidden(GroupBox1, NewComboBox(GroupBox1, "ComboBox5"), QStringLiteral("    仓库"));
    // This fixed list lasts only until LoadWarehouses, which StartUp calls; FillList then replaces
    // it with the warehouse names and leaves the text empty.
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
    // The choice is checked before connectHandlers ties rrb8's toggled signal to ShowDocumentType,
    // so building the form never restyles it. DocumentType then reports an outbound note until
    // rrb8 is chosen.
    rrb7->setChecked(true);
    // StartUp shows the box only when InboundAllowed holds for the current operator;
    // ShowWorkingLines disables it while the working table has rows.
    GroupBox15->hide();

    // Six columns: labels in columns 0, 2 and 4, fields in 1, 3 and 5. Each hint and the type box
    // span all six.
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
    // The address spans columns 1 to 3, covering the number's label column, so a long address has
    // room.
    grid->addWidget(Edit5, 2, 1, 1, 3);
    grid->addWidget(NewLabel(GroupBox1, QStringLiteral("经手人"), ComboBox2), 2, 4);
    grid->addWidget(ComboBox2, 2, 5);
    grid->addWidget(NewHint(GroupBox1, QStringLiteral("(可以不用提前录入基础数据)整张单据录入好后点“保存整张单据”按钮")),
                    3, 0, 1, 6);
    grid->addWidget(GroupBox15, 4, 0, 1, 6);
    // Only field columns grow, so labels keep their natural width; the customer name column takes
    // two shares of any extra width to the others' one.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 2);

    // BitBtn6Click calls m_documentDate->Pick. Both helpers need their widgets to exist already,
    // so they are made after the layout.
    m_documentDate = new DateField(Edit1, BitBtn6, Edit3);
    m_customerButton = new FieldButton(Edit3, BitBtn7);

    // The salesman and the storage box are hidden header fields; a changed line keeps its own.
    m_headerFields = {
        {QStringLiteral("drq"), Edit1, QStringLiteral("填单日期")},
        {QStringLiteral("djh"), Edit2, QStringLiteral("单据号")},
        {QStringLiteral("khmc"), Edit3, QStringLiteral("客户名称")},
        {QStringLiteral("khdh"), Edit4, QStringLiteral("客户电话")},
        {QStringLiteral("khdz"), Edit5, QStringLiteral("客户地址")},
        {QStringLiteral("jsr"), ComboBox2, QStringLiteral("经手人")},
        {QStringLiteral("ywy"), ComboBox4, QStringLiteral("业务员")},
        {QStringLiteral("ylk"), ComboBox5, QStringLiteral("仓库")},
    };
    // The package count zjs follows the sheet count djzs.
    m_savedHeaderFields = {
        {QStringLiteral("dflxr"), Edit51, QStringLiteral("对方联系人")},
        {QStringLiteral("jsr"), ComboBox2, QStringLiteral("经手人")},
        {QStringLiteral("ywy"), ComboBox4, QStringLiteral("业务员")},
        {QStringLiteral("ylk"), ComboBox5, QStringLiteral("仓库")},
        {QStringLiteral("sgdh"), Edit52, QStringLiteral("手工单号")},
        {QStringLiteral("djzs"), Edit53, QStringLiteral("单据张数")},
        {QStringLiteral("zpzs"), Edit54, QStringLiteral("总笔数")},
        {QStringLiteral("psfs"), Edit59, QStringLiteral("配送方式")},
        {QStringLiteral("dbfs"), Edit60, QStringLiteral("打包方式")},
    };
}

void EntryPage::buildLine()
{
    GroupBox2 = new QGroupBox(QStringLiteral("输入一行商品记录(可输商品名称拼音助记符)"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    // The plain QWidget alias keeps the calls below short; every line widget is parented to
    // GroupBox2.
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
    // The cap is the width of the button's text plus 16 pixels. This keeps the button tight beside
    // Edit36 in the shared batch cell, so the batch field keeps most of the column.
    BitBtn51->setMaximumWidth(BitBtn51->fontMetrics().horizontalAdvance(BitBtn51->text()) + 16);

    // Edit33's text becomes the strjwh setting in BitBtn5Click, and BitBtn1Click reads it back for
    // the next line. Edit55 and ComboBox6 are filled only through m_lineFields or by code.
    Edit33 = Hidden(box, NewLineEdit(box, "Edit33"), QStringLiteral("包装"));
    Edit55 = Hidden(box, NewLineEdit(box, "Edit55"), QStringLiteral("件数"));
    ComboBox6 = Hidden(box, NewComboBox(box, "ComboBox6"), QStringLiteral("质量"));
    // BitBtn1Click and EmptyLineFields reset the quality box to the first of these items.
    ComboBox6->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
    Edit58 = Hidden(box, NewLineEdit(box, "Edit58"), QStringLiteral("参考价"));

    BitBtn5 = NewButton(box, "BitBtn5", QStringLiteral("输入完一行确定"));
    BitBtn1 = NewButton(box, "BitBtn1", QStringLiteral("重填一行"));
    BitBtn13 = NewButton(box, "BitBtn13", QStringLiteral("删除一行"));
    BitBtn12 = NewButton(box, "BitBtn12", QStringLiteral("修改"));
    // BitBtn12 is never pressed by hand: DBGrid1DblClick calls BitBtn12Click directly.
    BitBtn12->hide();
    btnZsm = NewButton(box, "btnZsm", QStringLiteral("扫描追溯码"));
    // The amount recomputation hangs on this hidden button so that both change handlers can press it.
    comje = NewButton(box, "comje", QStringLiteral("comje"));
    comje->hide();

    auto *grid = new QGridLayout(GroupBox2);
    // Pair n puts its label in column 2n and its field in 2n+1. For example, place(1, 2, ...,
    // Edit36, BitBtn51) puts the label at row 1, column 4, and a zero-spacing box at column 5. In
    // that box the field takes all spare width and the button keeps its own.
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
    // Columns 1, 3, 5 and 7 are the field columns; they share extra width equally, while the label
    // columns stay at their natural width.
    for (int column = 1; column < 8; column += 2)
        grid->setColumnStretch(column, 1);
    // lblXqts starts empty. It does not wrap, so a long notice stays on the button row; the
    // stretch after it keeps the buttons to the right.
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
    // The button row spans all eight columns, below the three rows of field pairs.
    grid->addLayout(buttons, 3, 0, 1, 8);

    m_productButton = new FieldButton(Edit6, BitBtn8);
    m_manufacturerButton = new FieldButton(Edit32, BitBtn36, true);
    // m_expiryDate must exist before m_lineFields is built, because the yxrq entry stores this
    // pointer; built afterwards, the table would hold a null helper.
    m_expiryDate = new DateField(Edit37, BitBtn37, Edit8);

    // The amount follows price and quantity, so that a row's own amount stands. The package count is never keyed
    // here and the warehouse is the operator's running choice: a line shown leaves both for the next line.
    m_lineFields = {
        {QStringLiteral("xhgg"), Edit6, QStringLiteral("规格")},
        {QStringLiteral("spmc"), Edit7, QStringLiteral("药品名称")},
        {QStringLiteral("dw"), ComboBox1, QStringLiteral("单位")},
        {QStringLiteral("dj"), Edit8, QStringLiteral("单价")},
        {QStringLiteral("sl"), Edit9, QStringLiteral("数量")},
        {QStringLiteral("je"), Edit10, QStringLiteral("金额")},
        {QStringLiteral("sccj"), Edit32, QStringLiteral("生产厂家")},
        {QStringLiteral("jx"), Edit56, QStringLiteral("剂型")},
        {QStringLiteral("ph"), Edit36, QStringLiteral("生产批号")},
        {QStringLiteral("ckdj"), Edit58, QStringLiteral("参考价")},
        {QStringLiteral("pzwj"), ComboBox8, QStringLiteral("批准文号")},
        {QStringLiteral("yxrq"), Edit37, QStringLiteral("有效日期"), m_expiryDate},
        {QStringLiteral("zl"), ComboBox6, QStringLiteral("质量")},
        {QStringLiteral("js"), Edit55, QStringLiteral("件数"), nullptr, false},
        {QStringLiteral("ckmc"), ckmc, QStringLiteral("仓库"), nullptr, false},
    };
}

void EntryPage::buildGrid()
{
    // The grid shows nothing until ShowWorkingLines gives it m_dm.qsplsb, since the data module is
    // created later than this form.
    GroupBox3 = new QGroupBox(QStringLiteral("双击下面网格的一行记录可以修改和重打印"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));

    DBGrid1 = new DbGrid(GroupBox3);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Each pair is a query column name and its heading. Lines are found by these names, so a
    // renamed working-table column must be renamed here too.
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

    // Panel1 holds the note-wide actions in one column beside the grid.
    Panel1 = new QFrame(GroupBox3);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    BitBtn3 = NewButton(Panel1, "BitBtn3", QStringLiteral("打印预览"));
    BitBtn9 = NewButton(Panel1, "BitBtn9", QStringLiteral("新增一张单据"));
    BitBtn2 = NewButton(Panel1, "BitBtn2", QStringLiteral("保存整张单据"));
    BitBtn4 = NewButton(Panel1, "BitBtn4", QStringLiteral("删除整张单据"));
    BitBtn10 = NewButton(Panel1, "BitBtn10", QStringLiteral("前一张单据"));
    BitBtn11 = NewButton(Panel1, "BitBtn11", QStringLiteral("后一张单据"));
    BitBtn31 = NewButton(Panel1, "BitBtn31", QStringLiteral("报表设计"));
    BitBtnCkfh = NewButton(Panel1, "BitBtnCkfh", QStringLiteral("出库复核"));
    // Printing is started by code only: by saving.
    prt = NewButton(Panel1, "prt", QStringLiteral("prt"));
    prt->hide();
    auto *buttons = new QVBoxLayout(Panel1);
    // The list leaves out the hidden prt button, so it gets no place in the layout. connectKeys
    // later adds shortcut names to some of these texts.
    for (QPushButton *button : {BitBtn3, BitBtn9, BitBtn2, BitBtn4, BitBtn10, BitBtn11, BitBtn31, BitBtnCkfh})
        buttons->addWidget(button);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(GroupBox3);
    // The grid takes all spare width; the button column keeps its width.
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel1);
}

void EntryPage::buildStatusBar()
{
    // Panels 0 and 2 are fixed captions. Panels 1 and 3 hold the totals that RefreshTotals writes,
    // and SaveNote's header reads them back through sb1Panel. Panel 4 holds SaveNote's renumbering
    // notice.
    sb1 = new QFrame(this);
    sb1->setObjectName(QStringLiteral("sb1"));
    auto *layout = new QHBoxLayout(sb1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The five stretch factors add up to 8 (1 + 1 + 1 + 1 + 4), so the notice panel gets half the
    // bar and each other panel gets an eighth.
    for (int i = 0; i < 5; ++i) {
        sb1Panels[i] = new QLabel(sb1);
        sb1Panels[i]->setObjectName(QStringLiteral("sb1Panel%1").arg(i));
        sb1Panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        FitTextHeight(sb1Panels[i]);
        layout->addWidget(sb1Panels[i], i == 4 ? 4 : 1);
    }
    sb1Panels[0]->setText(QStringLiteral("总数量"));
    sb1Panels[2]->setText(QStringLiteral("总金额"));
    // A long notice is cut rather than widen the window.
    sb1Panels[4]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}
