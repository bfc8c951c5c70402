/*
 * Builds the stock page as three group boxes in a vertical splitter: stock per drug with the
 * current drug's batches beside it, batches near or past expiry, and customer licences expiring in
 * the same window. Each grid is bound to a query in the shared data module (qkc, qphkc, qxq,
 * qzzyj), and the totals bar reads the shared qsum. A move in qkc reloads the batch grid. The day
 * count of the expiry window is kept as text in settings, and each change of it reruns the expiry
 * and licence queries. The opening-stock button is shown only when the current operator may book
 * inbound stock. It asks for figures in a modal dialog and books them as a note.
 */
#include "query/stockpage.h"

#include "common/convert.h"
#include "common/global.h"
#include "common/today.h"
#include "data/datamod.h"
#include "document/batchstock.h"
#include "document/expirywatch.h"
#include "document/licences.h"
#include "document/openingstock.h"
#include "document/stockledger.h"
#include "query/totalsbar.h"
#include "query/tracecodequerydialog.h"
#include "widgets/action.h"
#include "widgets/dbgrid.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"
#include "widgets/numerickeyfilter.h"
#include "widgets/rowmarker.h"
#include "widgets/spreadsheet.h"

#include <QDate>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// These are column indices into the setColumns lists below. Column 4 of DBGrid14 is sl, column 2
// of DBGridPh is sl, and column 0 of DBGrid15 is zt. Reordering those columns means moving these
// numbers too.
constexpr int QuantityColumn = 4;
constexpr int StateColumn = 0;
constexpr int BatchQuantityColumn = 2;
// This is compared with the zt text of DBGrid15's rows, and it must equal it exactly for a row to
// be marked.
const QString Expired = QStringLiteral("已过期");
} // namespace

StockPage::StockPage(TDemoDM &dm, TGlobal &settings, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_settings(settings)
{
    setObjectName(QStringLiteral("StockPage"));

    auto *stock = new QGroupBox(QStringLiteral("库存"), this);
    Edit62 = NewLineEdit(stock, "Edit62");
    Edit62->setPlaceholderText(QStringLiteral("可输入名称、规格或拼音助记符"));
    BitBtn52 = NewButton(stock, "BitBtn52", QStringLiteral("查询"));
    BitBtn53 = NewButton(stock, "BitBtn53", QStringLiteral("导出到Excel"));
    btnZsmcx = NewButton(stock, "btnZsmcx", QStringLiteral("追溯码查询"));
    BitBtn57 = NewButton(stock, "BitBtn57", QStringLiteral("期初库存"));
    BitBtn57->setToolTip(QStringLiteral("为选中的药品录入期初库存数量和金额，记作一张入库单"));
    // The button stays hidden until StartUp decides its visibility from the operator's rights.
    BitBtn57->hide();
    DBGrid14 = new DbGrid(stock);
    DBGrid14->setObjectName(QStringLiteral("DBGrid14"));
    DBGrid14->setColumns({
        {QStringLiteral("spmc"), QStringLiteral("药品名称")},
        {QStringLiteral("xhgg"), QStringLiteral("规格")},
        {QStringLiteral("dw"), QStringLiteral("单位")},
        {QStringLiteral("jx"), QStringLiteral("剂型")},
        {QStringLiteral("sl"), QStringLiteral("库存数量")},
        {QStringLiteral("je"), QStringLiteral("库存金额")},
    });
    // Stock below zero means more went out than was ever booked in: the operator must see it at once.
    DBGrid14->setItemDelegate(new RowMarker(
        [](const QModelIndex &index) { return index.siblingAtColumn(QuantityColumn).data().toDouble() < 0; },
        DBGrid14));
    sb5 = new TotalsBar(stock, "sb5");

    auto *stockCriteria = new QHBoxLayout;
    stockCriteria->addWidget(NewLabel(stock, QStringLiteral("药品名称/规格/拼音助记符"), Edit62));
    stockCriteria->addWidget(Edit62, 1);
    stockCriteria->addWidget(BitBtn52);
    stockCriteria->addWidget(BitBtn53);
    stockCriteria->addWidget(btnZsmcx);
    stockCriteria->addWidget(BitBtn57);
    // The batches of the selected row, beside it: what the clerk ships from.
    DBGridPh = new DbGrid(stock);
    DBGridPh->setObjectName(QStringLiteral("DBGridPh"));
    DBGridPh->setColumns({
        {QStringLiteral("ph"), QStringLiteral("批号")},
        {QStringLiteral("yxrq"), QStringLiteral("有效期")},
        {QStringLiteral("sl"), QStringLiteral("批号库存")},
    });
    // Batches follow the same rule as the stock list: a batch quantity below zero marks the row.
    DBGridPh->setItemDelegate(new RowMarker(
        [](const QModelIndex &index) { return index.siblingAtColumn(BatchQuantityColumn).data().toDouble() < 0; },
        DBGridPh));
    auto *stockGrids = new QHBoxLayout;
    stockGrids->addWidget(DBGrid14, 3);
    stockGrids->addWidget(DBGridPh, 1);
    auto *stockLayout = new QVBoxLayout(stock);
    stockLayout->addLayout(stockCriteria);
    stockLayout->addLayout(stockGrids, 1);
    stockLayout->addWidget(sb5);

    auto *expiry = new QGroupBox(QStringLiteral("效期预警"), this);
    spXqts = new QSpinBox(expiry);
    spXqts->setObjectName(QStringLiteral("spXqts"));
    spXqts->setRange(0, 3650);
    spXqts->setSuffix(QStringLiteral(" 天"));
    BitBtn54 = NewButton(expiry, "BitBtn54", QStringLiteral("查询"));
    BitBtn55 = NewButton(expiry, "BitBtn55", QStringLiteral("导出到Excel"));
    lblXq = new QLabel(QStringLiteral("红色为已过有效期的批号"), expiry);
    lblXq->setObjectName(QStringLiteral("lblXq"));
    lblXq->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
    DBGrid15 = new DbGrid(expiry);
    DBGrid15->setObjectName(QStringLiteral("DBGrid15"));
    DBGrid15->setColumns({
        {QStringLiteral("zt"), QStringLiteral("状态")},
        {QStringLiteral("yxrq"), QStringLiteral("有效期")},
        {QStringLiteral("spmc"), QStringLiteral("商品名称")},
        {QStringLiteral("xhgg"), QStringLiteral("规格")},
        {QStringLiteral("sccj"), QStringLiteral("生产厂家")},
        {QStringLiteral("ph"), QStringLiteral("批号")},
        {QStringLiteral("pzwj"), QStringLiteral("批准文号")},
    });
    // Only rows whose state reads exactly Expired are marked. Rows that are merely near expiry
    // stay plain.
    DBGrid15->setItemDelegate(new RowMarker(
        [](const QModelIndex &index) { return index.siblingAtColumn(StateColumn).data().toString() == Expired; },
        DBGrid15));

    auto *expiryCriteria = new QHBoxLayout;
    expiryCriteria->addWidget(NewLabel(expiry, QStringLiteral("有效期在今后"), spXqts));
    expiryCriteria->addWidget(spXqts);
    expiryCriteria->addWidget(new QLabel(QStringLiteral("以内"), expiry));
    expiryCriteria->addSpacing(12);
    expiryCriteria->addWidget(lblXq);
    expiryCriteria->addStretch(1);
    expiryCriteria->addWidget(BitBtn54);
    expiryCriteria->addWidget(BitBtn55);
    auto *expiryLayout = new QVBoxLayout(expiry);
    expiryLayout->addLayout(expiryCriteria);
    expiryLayout->addWidget(DBGrid15, 1);

    // The customers' licences watched over the same days, below the batches.
    auto *licences = new QGroupBox(QStringLiteral("资质到期预警"), this);
    btnZzdc = NewButton(licences, "btnZzdc", QStringLiteral("导出到Excel"));
    DBGridZz = new DbGrid(licences);
    DBGridZz->setObjectName(QStringLiteral("DBGridZz"));
    DBGridZz->setColumns({
        {QStringLiteral("zt"), QStringLiteral("状态")},
        {QStringLiteral("yxq"), QStringLiteral("有效期至")},
        {QStringLiteral("khmc"), QStringLiteral("客户名称")},
        {QStringLiteral("zzlx"), QStringLiteral("资质类型")},
        {QStringLiteral("zzbh"), QStringLiteral("证号")},
        {QStringLiteral("jyfw"), QStringLiteral("经营范围")},
    });
    auto *licenceRow = new QHBoxLayout;
    licenceRow->addStretch(1);
    licenceRow->addWidget(btnZzdc);
    auto *licenceLayout = new QVBoxLayout(licences);
    licenceLayout->addLayout(licenceRow);
    licenceLayout->addWidget(DBGridZz, 1);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(stock);
    splitter->addWidget(expiry);
    splitter->addWidget(licences);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    ConnectAction(BitBtn52, &QPushButton::clicked, this, &StockPage::BitBtn52Click);
    ConnectAction(Edit62, &QLineEdit::returnPressed, this, &StockPage::BitBtn52Click);
    ConnectAction(BitBtn53, &QPushButton::clicked, this, &StockPage::BitBtn53Click);
    DBGrid14->setQuery(&dm.qkc);
    DBGrid15->setQuery(&dm.qxq);
    DBGridPh->setQuery(&dm.qphkc);
    // Every change of the current stock row reloads the batches shown beside it.
    connect(&dm.qkc, &Query::currentRowChanged, this, [this] { RunAction([this] { ShowBatches(); }); });
    DBGridZz->setQuery(&dm.qzzyj);

    ConnectAction(btnZsmcx, &QPushButton::clicked, this, &StockPage::btnZsmcxClick);
    ConnectAction(BitBtn57, &QPushButton::clicked, this, &StockPage::BitBtn57Click);
    ConnectAction(btnZzdc, &QPushButton::clicked, this, &StockPage::btnZzdcClick);
    ConnectAction(BitBtn54, &QPushButton::clicked, this, &StockPage::BitBtn54Click);
    ConnectAction(BitBtn55, &QPushButton::clicked, this, &StockPage::BitBtn55Click);
    // Each change of the day count is saved to settings and requeries at once, without a press of
    // BitBtn54.
    ConnectAction(spXqts, &QSpinBox::valueChanged, this, &StockPage::spXqtsChange);
}

void StockPage::StartUp()
{
    // Visibility is decided here from the current operator. BitBtn57Click checks the same right
    // again when clicked.
    BitBtn57->setVisible(InboundAllowed(m_settings, CurrentOperatorNo));
    // Signals are blocked so that loading the saved value does not fire spXqtsChange, which would
    // write the value back and query before the page is refreshed.
    const QSignalBlocker quiet(spXqts);
    // toInt gives 0 for a text that is not a number, and the spin box clamps to its range, so
    // "4000" shows as 3650.
    spXqts->setValue(m_settings.strxqts.toInt());
}

void StockPage::Refresh()
{
    // A refresh reruns the stock query and the expiry query. The latter also covers the licences.
    BitBtn52Click();
    BitBtn54Click();
}

void StockPage::BitBtn52Click()
{
    // The stock query opens before ShowBatches, so the batch grid follows its fresh current row.
    // qsum is then prepared with the same filter text, so the totals describe the listed rows.
    StockLedger::Open(m_dm.qkc, Edit62->text());
    ShowBatches();
    StockLedger::PrepareTotals(m_dm.qsum, Edit62->text());
    // qsum is shared with other pages, so it is shown straight after it is prepared.
    sb5->ShowTotals(m_dm.qsum);
}

void StockPage::ShowBatches()
{
    Query &stock = m_dm.qkc;
    // With no stock rows the batch query is closed. Its grid then shows nothing, rather than
    // another drug's batches.
    if (!stock.hasRows()) {
        m_dm.qphkc.close();
        return;
    }
    // A drug is identified by name, spec, unit and form together. These are the same four columns
    // that BitBtn57Click copies into the opening stock.
    BatchStock::Open(m_dm.qphkc, {stock.text(QStringLiteral("spmc")), stock.text(QStringLiteral("xhgg")),
                                  stock.text(QStringLiteral("dw")), stock.text(QStringLiteral("jx"))});
}

void StockPage::BitBtn53Click()
{
    ExportGridToSpreadsheet(DBGrid14);
}

void StockPage::btnZsmcxClick()
{
    TraceCodeQueryDialog dialog(m_dm, this);
    dialog.exec();
}

void StockPage::BitBtn54Click()
{
    // The window starts today and runs spXqts days. The licence query uses this watch's lastDay,
    // so both lists cover the same days.
    const ExpiryWatch watch(CurrentDay(), spXqts->value());
    watch.Open(m_dm.qxq);
    LicenceRecords(m_dm).OpenExpiring(m_dm.qzzyj, CurrentDay(), watch.lastDay());
}

void StockPage::btnZzdcClick()
{
    ExportGridToSpreadsheet(DBGridZz);
}

void StockPage::BitBtn55Click()
{
    ExportGridToSpreadsheet(DBGrid15);
}

void StockPage::spXqtsChange()
{
    // The value is stored as text, the form StartUp reads back with toInt.
    m_settings.strxqts = QString::number(spXqts->value());
    BitBtn54Click();
}

void StockPage::BitBtn57Click()
{
    Query &stock = m_dm.qkc;
    // The right is checked again at the click, not trusted only from the button's visibility set
    // in StartUp.
    if (!stock.hasRows() || !InboundAllowed(m_settings, CurrentOperatorNo))
        return;
    OpeningStock opening;
    opening.spmc = stock.text(QStringLiteral("spmc"));
    opening.xhgg = stock.text(QStringLiteral("xhgg"));
    opening.dw = stock.text(QStringLiteral("dw"));
    opening.jx = stock.text(QStringLiteral("jx"));
    // Booked again, the opening stock shows what it is, to be replaced.
    opening.ReadCurrent(m_dm);

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FormQckc"));
    dialog.setWindowTitle(QStringLiteral("期初库存"));
    auto *quantity = NewLineEdit(&dialog, "EditSl");
    auto *amount = NewLineEdit(&dialog, "EditJe");
    auto *batch = NewLineEdit(&dialog, "EditPh");
    auto *expiry = NewLineEdit(&dialog, "EditYxrq");
    expiry->setPlaceholderText(QStringLiteral("年-月-日"));
    // Only the two figures get the numeric key filter. The batch and the expiry remain free text.
    for (QLineEdit *number : {quantity, amount})
        number->installEventFilter(new NumericKeyFilterObject(number));
    // The figures are prefilled only when some opening stock exists. With both at zero, the fields
    // stay empty to be keyed.
    if (opening.sl != 0 || opening.je != 0) {
        quantity->setText(FloatToStr(opening.sl));
        amount->setText(FloatToStr(opening.je));
    }
    auto *ok = NewButton(&dialog, "BitBtnOk", QStringLiteral("确定"));
    auto *cancel = NewButton(&dialog, "BitBtnCancel", QStringLiteral("取消"));
    auto *form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("%1　%2　%3　%4").arg(opening.spmc, opening.xhgg, opening.dw, opening.jx),
                            &dialog));
    form->addRow(NewLabel(&dialog, QStringLiteral("期初数量"), quantity), quantity);
    form->addRow(NewLabel(&dialog, QStringLiteral("期初金额"), amount), amount);
    // A batch is given after the figures (Tab from the amount), so that stock without batches is keyed as ever.
    form->addRow(NewLabel(&dialog, QStringLiteral("生产批号"), batch), batch);
    form->addRow(NewLabel(&dialog, QStringLiteral("有效日期"), expiry), expiry);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    // Return moves from quantity to amount to OK. Batch and expiry form a separate chain, also
    // ending at OK, that is reached by Tab.
    EnterMovesTo(quantity, amount);
    EnterMovesTo(amount, ok);
    EnterMovesTo(batch, expiry);
    EnterMovesTo(expiry, ok);
    // The numbers are read while the dialog is up, so that a refusal leaves them there to be mended.
    connect(ok, &QPushButton::clicked, &dialog, [&] {
        // The lambdas capture locals by reference. This holds because the dialog runs modally
        // inside this function, so the locals outlive every click.
        RunAction([&] {
            opening.ph = batch->text().trimmed();
            // An empty expiry stays empty. A filled one is parsed and then written back through
            // DateToStr in its standard form.
            opening.yxrq = expiry->text().trimmed().isEmpty()
                               ? QString()
                               : DateToStr(FieldDate(expiry->text().trimmed(), QStringLiteral("有效日期")));
            // The fields are assigned in order, so a refused amount leaves ph, yxrq and sl already
            // changed on opening. Book is reached only after accept, so such partial values are
            // simply overwritten by the next OK.
            opening.sl = FieldNumber(quantity->text(), QStringLiteral("期初数量"));
            opening.je = FieldNumber(amount->text(), QStringLiteral("期初金额"));
            dialog.accept();
        });
    });
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The date and the operator are set after the dialog, from today and from the operator signed
    // in.
    opening.drq = CurrentDay();
    opening.jsr = CurrentOperatorName;
    // Book returns the new note's number. The signal goes out before the message and the requery,
    // so listeners learn of the note first.
    const QString number = opening.Book(m_dm);
    emit noteSaved(number);
    Messages::show(QStringLiteral("期初库存已记作入库单%1。").arg(number));
    BitBtn52Click();
    // The stock list is requeried, then located by spmc alone. Spec, unit and form are not used to
    // find the row.
    stock.locate(QStringLiteral("spmc"), opening.spmc);
}
