/*
 * Builds a modal dialog for editing one working line: thirteen line edits and three combo boxes in
 * a grid of two caption/field pairs per row, with the dosage form, package count and packaging
 * fields kept hidden. m_lineFields ties each field to its line column, so the caller fills the
 * dialog and reads it back through lineFields() after "确定" ends it with ChangedResult. While it is
 * open, any change to price or quantity recomputes the amount through comjeClick. "选择" searches
 * products by the specification text and copies only the product columns into the fields. Enter
 * steps through the visible fields in grid order, and on the warehouse field it presses "确定".
 */
#include "entry/formxgyh.h"

#include "common/convert.h"
#include "data/datamod.h"
#include "data/statements.h"
#include "document/mastersearch.h"
#include "master/formdcspxx.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"
#include "widgets/numerickeyfilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormxgyh::TFormxgyh(TDemoDM &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("Formxgyh"));
    setWindowTitle(QStringLiteral("数据修改"));
    setModal(true);

    Edit1 = NewLineEdit(this, "Edit1");
    Edit2 = NewLineEdit(this, "Edit2");
    Edit3 = NewLineEdit(this, "Edit3");
    Edit4 = NewLineEdit(this, "Edit4");
    Edit5 = NewLineEdit(this, "Edit5");
    Edit6 = NewLineEdit(this, "Edit6");
    Edit7 = NewLineEdit(this, "Edit7");
    Edit8 = NewLineEdit(this, "Edit8");
    Edit9 = NewLineEdit(this, "Edit9");
    Edit10 = NewLineEdit(this, "Edit10");
    Edit11 = NewLineEdit(this, "Edit11");
    Edit12 = NewLineEdit(this, "Edit12");
    Edit13 = NewLineEdit(this, "Edit13");
    ComboBox1 = NewComboBox(this, "ComboBox1", 30);
    ComboBox2 = NewComboBox(this, "ComboBox2");
    ComboBox2->addItems({QStringLiteral("合格"), QStringLiteral("不合格")});
    ComboBox6 = NewComboBox(this, "ComboBox6");
    BitBtn1 = NewButton(this, "BitBtn1", QStringLiteral("选择"));
    BitBtn2 = NewButton(this, "BitBtn2", QStringLiteral("确定"));
    BitBtn3 = NewButton(this, "BitBtn3", QStringLiteral("取消"));

    // Carried through unseen: the dosage form, the package count and the packaging.
    for (const auto &[field, caption] : {std::pair<QWidget *, QString>{Edit8, QStringLiteral("剂型")},
                                         {Edit11, QStringLiteral("件数")},
                                         {ComboBox6, QStringLiteral("包装")}}) {
        NewLabel(this, caption, field)->hide();
        field->hide();
    }

    auto *grid = new QGridLayout;
    // Puts the caption in column pair*2 and its field in column pair*2+1, so pair 0 fills columns
    // 0–1 and pair 1 fills columns 2–3; for example, place(3, 1, …) puts 生产批号 at row 3, columns 2
    // and 3.
    auto place = [&](int row, int pair, const QString &caption, QWidget *field) {
        grid->addWidget(NewLabel(this, caption, field), row, pair * 2);
        grid->addWidget(field, row, pair * 2 + 1);
    };
    // The specification cell is built by hand because it holds the edit and the "选择" button
    // together; the edit takes stretch factor 1, so the button keeps its own width.
    auto *specification = new QHBoxLayout;
    specification->setSpacing(2);
    specification->addWidget(Edit1, 1);
    specification->addWidget(BitBtn1);
    grid->addWidget(NewLabel(this, QStringLiteral("    规格"), Edit1), 0, 0);
    grid->addLayout(specification, 0, 1);
    place(0, 1, QStringLiteral("药品名称"), Edit2);
    place(1, 0, QStringLiteral("单位"), Edit3);
    place(1, 1, QStringLiteral("单价"), Edit4);
    place(2, 0, QStringLiteral("数量"), Edit5);
    place(2, 1, QStringLiteral("金额"), Edit6);
    place(3, 0, QStringLiteral("生产厂家"), Edit7);
    place(3, 1, QStringLiteral("生产批号"), Edit9);
    place(4, 0, QStringLiteral("有效日期"), Edit10);
    place(4, 1, QStringLiteral("批准文件名"), ComboBox1);
    place(5, 0, QStringLiteral("零售价"), Edit12);
    place(5, 1, QStringLiteral("质量"), ComboBox2);
    place(6, 0, QStringLiteral("仓库"), Edit13);
    // The name and price fields are made at least as wide as 24 zeros in the dialog's font,
    // measured once at construction.
    for (QWidget *field : {static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit4)})
        field->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 24);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    // SetFixedSize pins the dialog to its layout's size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The amount follows price and quantity, so that a row's own amount stands.
    m_lineFields = {
        {QStringLiteral("xhgg"), Edit1, QStringLiteral("规格")},
        {QStringLiteral("spmc"), Edit2, QStringLiteral("药品名称")},
        {QStringLiteral("dw"), Edit3, QStringLiteral("单位")},
        {QStringLiteral("dj"), Edit4, QStringLiteral("单价")},
        {QStringLiteral("sl"), Edit5, QStringLiteral("数量")},
        {QStringLiteral("je"), Edit6, QStringLiteral("金额")},
        {QStringLiteral("sccj"), Edit7, QStringLiteral("生产厂家")},
        {QStringLiteral("jx"), Edit8, QStringLiteral("剂型")},
        {QStringLiteral("ph"), Edit9, QStringLiteral("生产批号")},
        {QStringLiteral("yxrq"), Edit10, QStringLiteral("有效日期")},
        {QStringLiteral("pzwj"), ComboBox1, QStringLiteral("批准文件名")},
        {QStringLiteral("js"), Edit11, QStringLiteral("件数")},
        {QStringLiteral("ckdj"), Edit12, QStringLiteral("零售价")},
        {QStringLiteral("zl"), ComboBox2, QStringLiteral("质量")},
        {QStringLiteral("ckmc"), Edit13, QStringLiteral("仓库")},
    };

    for (QLineEdit *number : {Edit4, Edit5, Edit11})
        number->installEventFilter(new NumericKeyFilterObject(number));
    // Enter moves through the shown fields as on the entry form, installed after the number filter so that it sees
    // Enter first; on the last field it confirms. The specification only moves on: "选择" would take the product's
    // price over the line's.
    const QList<QWidget *> order = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit9, Edit10, ComboBox1, Edit12,
                                    ComboBox2, Edit13};
    // Each field in the order is chained to the next one; the loop stops one short because Edit13,
    // the last, has no successor and is wired to "确定" below. The hidden Edit8 and Edit11 are left
    // out, so Enter does not land on a hidden field.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        EnterMovesTo(order[i], order[i + 1]);
    connect(Edit13, &QLineEdit::returnPressed, BitBtn2, &QPushButton::click);
    // These fire on every text change, including text set by code when the caller loads a line or
    // "选择" copies a price, so the amount follows each of those changes too.
    connect(Edit4, &QLineEdit::textChanged, this, [this] { RunAction([this] { comjeClick(); }); });
    connect(Edit5, &QLineEdit::textChanged, this, [this] { RunAction([this] { comjeClick(); }); });
    ConnectAction(BitBtn1, &QPushButton::clicked, this, &TFormxgyh::BitBtn1Click);
    // Ends exec() with ChangedResult, the value the caller tests before reading the fields back.
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(ChangedResult); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { done(7); });
}

void TFormxgyh::comjeClick()
{
    // If either field is empty, the amount is left as it was rather than cleared; clearing the
    // quantity, for example, keeps the last amount shown.
    if (Edit4->text().isEmpty() || Edit5->text().isEmpty())
        return;
    // The caption passed to FieldNumber names the field in its error. The product is formed in
    // long double and narrowed to double for FloatToStr; for example, price 2.5 and quantity 4
    // give 10.
    const long double price = FieldNumber(Edit4->text(), QStringLiteral("单价"));
    const long double quantity = FieldNumber(Edit5->text(), QStringLiteral("数量"));
    Edit6->setText(FloatToStr(static_cast<double>(price * quantity)));
}

void TFormxgyh::BitBtn1Click()
{
    // q is the data module's own query. After a hit it is left open, so its current record is what
    // m_lineFields.show reads below.
    Query &q = m_dm.qdcsp;
    SearchProducts(q, Edit1->text());
    // With no match, the query is closed, focus moves on to the name and the line's fields are
    // left untouched.
    if (q.isEmpty()) {
        q.close();
        Edit2->setFocus();
        return;
    }
    // A single match is taken directly. With several, the pick dialog is shown on the same data
    // module, and anything other than PickedResult returns with the fields unchanged.
    if (q.recordCount() > 1) {
        TFormdcspxx dialog(m_dm, this);
        if (dialog.exec() != LookupForm::PickedResult)
            return;
    }
    // Only the product itself changes; batch, approval number, retail price and the rest stay the line's.
    m_lineFields.show(q, {QStringLiteral("xhgg"), QStringLiteral("spmc"), QStringLiteral("dw"), QStringLiteral("dj"),
                          QStringLiteral("sccj")});
    // Focus goes to the name, the field that follows the specification in the Enter order.
    Edit2->setFocus();
}
