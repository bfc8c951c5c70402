#include "entry/entrypage.h"

#include "common/convert.h"
#include "common/gbk.h"
#include "common/global.h"
#include "common/today.h"
#include "data/datamod.h"
#include "document/batchrecords.h"
#include "document/docnumber.h"
#include "document/expirywatch.h"
#include "document/licences.h"
#include "document/mastersearch.h"
#include "document/notearchive.h"
#include "document/notehistory.h"
#include "document/notereview.h"
#include "document/noteline.h"
#include "document/openingstock.h"
#include "entry/formxgyh.h"
#include "entry/tracecodedialog.h"
#include "master/formdccj.h"
#include "master/formdcjy.h"
#include "master/formdcph.h"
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
#include "widgets/reviewdialog.h"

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

// The four lookups end one of three ways.
enum class Lookup { NothingFound, Picked, Cancelled };

// A lookup after its search filled q: nothing found closes q; a single match is taken at once where takeSingle
// says so; otherwise the operator picks a row of q in the lookup dialog, or leaves it with "取消".
template<typename Dialog>
Lookup Pick(TDemoDM &dm, QWidget *parent, Query &q, bool takeSingle)
{
    if (q.isEmpty()) {
        q.close();
        return Lookup::NothingFound;
    }
    if (takeSingle && q.recordCount() == 1)
        return Lookup::Picked;
    Dialog dialog(dm, parent);
    return dialog.exec() == LookupForm::PickedResult ? Lookup::Picked : Lookup::Cancelled;
}

} // namespace

EntryPage::EntryPage(TDemoDM &dm, TGlobal &settings, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_settings(settings)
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

WorkingNote EntryPage::Working() const
{
    return WorkingNote(m_dm);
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
    ConnectAction(BitBtn2, &QPushButton::clicked, this, &EntryPage::BitBtn2Click);
    ConnectAction(BitBtn3, &QPushButton::clicked, this, &EntryPage::BitBtn3Click);
    ConnectAction(BitBtn31, &QPushButton::clicked, this, &EntryPage::BitBtn31Click);
    ConnectAction(BitBtnCkfh, &QPushButton::clicked, this, &EntryPage::BitBtnCkfhClick);
    ConnectAction(prt, &QPushButton::clicked, this, &EntryPage::prtClick);
    ConnectAction(BitBtn4, &QPushButton::clicked, this, &EntryPage::BitBtn4Click);
    ConnectAction(BitBtn9, &QPushButton::clicked, this, &EntryPage::BitBtn9Click);
    ConnectAction(BitBtn10, &QPushButton::clicked, this, &EntryPage::BitBtn10Click);
    ConnectAction(BitBtn11, &QPushButton::clicked, this, &EntryPage::BitBtn11Click);
    ConnectAction(DBGrid1, &QAbstractItemView::clicked, this, &EntryPage::DBGrid1CellClick);
    ConnectAction(DBGrid1, &QAbstractItemView::doubleClicked, this, &EntryPage::DBGrid1DblClick);
    connect(rrb8, &QRadioButton::toggled, this, &EntryPage::ShowDocumentType);
    // A product typed by hand is known once its name is given.
    connect(Edit7, &QLineEdit::editingFinished, this, &EntryPage::ForgetBatchOfAnotherProduct);
    connectKeys();
}

void EntryPage::connectKeys()
{
    // Keys that neither the fields nor the grids use, nor the window (Ctrl+Tab): Ctrl with the first letter of the
    // English word where there is one, as in most programs, and function keys for the rest.
    const auto key = [this](const QKeySequence &sequence, const std::function<void()> &action) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [action] { RunAction(action); });
        return sequence.toString(QKeySequence::NativeText);
    };
    const QList<std::pair<QPushButton *, QKeySequence>> buttons = {
        {BitBtn2, QKeySequence(Qt::CTRL | Qt::Key_S)},        {BitBtn9, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {BitBtn10, QKeySequence(Qt::CTRL | Qt::Key_PageUp)},  {BitBtn11, QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {BitBtn3, QKeySequence(Qt::Key_F9)},                  {BitBtn13, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {btnZsm, QKeySequence(Qt::Key_F8)},
    };
    for (const auto &[button, sequence] : buttons) {
        QPushButton *pressed = button;
        const QString shown = key(sequence, [pressed] { pressed->click(); });
        button->setToolTip(QStringLiteral("%1（%2）").arg(button->text(), shown));
        button->setText(QStringLiteral("%1(%2)").arg(button->text(), shown));
    }
    // The print has no button of its own: the preview's tooltip names its key.
    const QString print = key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { PrintKeyed(); });
    BitBtn3->setToolTip(BitBtn3->toolTip() + QStringLiteral("；直接打印（%1）").arg(print));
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
    } else if (field == Edit36 && Edit36->text().isEmpty() && m_settings.strqyjy == QLatin1String("Y")
               && OfferBatches()) {
        // An empty batch number of an outbound line whose product has batch stock: its batches are offered, and
        // Enter goes on to the expiry date whether one was taken or not.
        Focus(Edit37);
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
    GroupBox15->setVisible(InboundAllowed(m_settings, CurrentOperatorNo));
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
    if (DBGrid1->query() != &m_dm.qsplsb) {
        DBGrid1->setQuery(&m_dm.qsplsb);
        // The type is chosen before the first line: the lines carry it, and a saved note is undone by it.
        connect(&m_dm.qsplsb, &QAbstractItemModel::modelReset, GroupBox15,
                [this] { GroupBox15->setEnabled(!m_dm.qsplsb.hasRows()); });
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
    Edit54->setText(QString::number(m_dm.qsplsb.recordCount()));
}

void EntryPage::LoadEmployees()
{
    const QStringList names = EmployeeNames(m_dm);
    FillList(ComboBox2, names);
    FillList(ComboBox4, names);
}

void EntryPage::LoadClerks()
{
    FillList(ComboBox2, EmployeeNames(m_dm));
}

void EntryPage::LoadUnits()
{
    FillList(ComboBox1, UnitNames(m_dm));
}

void EntryPage::LoadApprovalNumbers()
{
    FillList(ComboBox8, ApprovalNumbers(m_dm));
}

void EntryPage::LoadWarehouses()
{
    const QStringList names = WarehouseNames(m_dm);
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
    ComboBox4->setEditText(m_settings.str_ywy);
    Edit32->clear();
    Edit36->clear();
    ComboBox6->setEditText(QStringLiteral("合格"));
    Edit33->setText(m_settings.strjwh);
    ComboBox8->setEditText(m_settings.strpzwj);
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
    Query &q = m_dm.qdckh;
    SearchCustomers(q, Edit3->text());
    switch (Pick<TFormdckhxx>(m_dm, this, q, true)) {
    case Lookup::NothingFound:
        // A new customer: the operator goes on with its address; it is stored with the first confirmed line.
        Focus(Edit5);
        return false;
    case Lookup::Picked:
        Edit3->setText(q.text(QStringLiteral("khmc")));
        Edit4->setText(q.text(QStringLiteral("khdh")));
        Edit5->setText(q.text(QStringLiteral("khdz")));
        Focus(Edit5);
        break;
    case Lookup::Cancelled:
        break;
    }
    return true;
}

void EntryPage::BitBtn7Click()
{
    CustomerLookup();
}

void EntryPage::ProductLookup()
{
    Query &q = m_dm.qdcsp;
    SearchProducts(q, Edit6->text());
    // Even a single match is shown, so that the operator sees what is taken.
    switch (Pick<TFormdcspxx>(m_dm, this, q, false)) {
    case Lookup::NothingFound:
        // A new product: the operator types it; it is stored when the line is confirmed.
        Focus(Edit7);
        break;
    case Lookup::Picked:
        // The product's own columns, and its packaging.
        m_lineFields.show(q);
        Edit33->setText(q.text(QStringLiteral("bz")));
        ForgetBatchOfAnotherProduct();
        Focus(Edit7);
        break;
    case Lookup::Cancelled:
        break;
    }
}

void EntryPage::BitBtn8Click()
{
    ProductLookup();
}

void EntryPage::BitBtn36Click()
{
    Query &q = m_dm.qdccj;
    SearchManufacturers(q, Edit32->text());
    switch (Pick<TFormdccj>(m_dm, this, q, true)) {
    case Lookup::Picked:
        Edit32->setText(q.text(QStringLiteral("sccj")));
        Focus(ComboBox1);
        break;
    case Lookup::NothingFound:
        Focus(ComboBox1);
        break;
    case Lookup::Cancelled:
        break;
    }
}

bool EntryPage::OfferBatches()
{
    if (!rrb7->isChecked())
        return false;
    NoteLine line;
    line.djh = Edit2->text();
    line.spmc = Edit7->text();
    line.xhgg = Edit6->text();
    line.dw = ComboBox1->currentText();
    line.jx = Edit56->text();
    Query &q = m_dm.qdcjy;
    BatchStock(m_dm).OpenOffer(q, line);
    switch (Pick<TFormdcph>(m_dm, this, q, false)) {
    case Lookup::NothingFound:
        return false;
    case Lookup::Picked:
        Edit36->setText(q.text(QStringLiteral("ph")));
        m_expiryDate->Take(q.text(QStringLiteral("yxrq")));
        Focus(Edit37);
        break;
    case Lookup::Cancelled:
        break;
    }
    q.close();
    return true;
}

void EntryPage::BitBtn51Click()
{
    if (m_settings.strqyjy != QStringLiteral("Y"))
        return;
    // A product with batch stock ships from it: its batches are offered first.
    if (OfferBatches())
        return;
    Query &q = m_dm.qdcjy;
    FindBatches(q, Edit7->text(), Edit6->text(), Edit32->text());
    switch (Pick<TFormdcjy>(m_dm, this, q, false)) {
    case Lookup::Picked:
        Edit36->setText(q.text(QStringLiteral("ph")));
        m_expiryDate->Take(BatchExpiry(q));
        ComboBox8->setEditText(q.text(QStringLiteral("pzwj")));
        Focus(Edit37);
        break;
    case Lookup::NothingFound:
        Focus(Edit37);
        break;
    case Lookup::Cancelled:
        break;
    }
    q.close();
}

NoteLine EntryPage::HeaderOfLine() const
{
    // Every conversion comes before the first write, so a text that is no date writes nothing.
    NoteLine line;
    m_headerFields.read(line);
    line.djlx = DocumentType();
    return line;
}

bool EntryPage::ExpiryAccepted()
{
    const ExpiryWatch watch(CurrentDay(), m_settings.strxqts.toInt());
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

    // The first line of a new note takes the number that is free now, not the one free when the form was made.
    FollowFreeNumber();
    if (Edit8->text().isEmpty())
        Edit8->setText(QStringLiteral("0"));
    if (Edit9->text().isEmpty())
        Edit9->setText(QStringLiteral("0"));
    // Every conversion comes first: a refused text asks nothing and writes nothing.
    NoteLine line = HeaderOfLine();
    // The untouched start-up expiry default is no batch's expiry date: the line, and its batch record, get none.
    m_lineFields.read(line);
    if (!ExpiryAccepted())
        return;
    if (!LicencesAccepted(line))
        return;
    QStringList doubts = Working().Doubts(line);
    if (rrb7->isChecked())
        doubts << BatchStock(m_dm).Doubts(line, BatchRules());
    for (const QString &doubt : doubts) {
        if (!Messages::ask(doubt))
            return;
    }

    // The next line starts with this line's packaging, approval number and salesman (the line reset reads them
    // back). They are the form's defaults, not the line's data, so the page keeps them; as settings they last
    // into the next run, when a clerk goes on keying the same supplier's goods.
    m_settings.strjwh = Edit33->text();
    m_settings.strpzwj = ComboBox8->currentText();
    m_settings.str_ywy = ComboBox4->currentText();
    Working().AddLine(line, Edit33->text());
    m_unsaved = true;
    m_batchOf = line;

    RefreshTotals();
    BitBtn1Click();
    ReloadWorkingLines();
    RefreshLineCounts();
    // Where every package going out must be scanned, the new line's codes are asked for at once.
    if (MustScan() && m_dm.qsplsb.hasRows())
        btnZsmClick();
}

BatchStock::Rules EntryPage::BatchRules() const
{
    BatchStock::Rules rules;
    rules.soonestFirst = m_settings.strjxqxc == QLatin1String("Y");
    rules.nearDays = m_settings.nearExpiryDays();
    rules.today = CurrentDay();
    return rules;
}

bool EntryPage::ChecksLicences() const
{
    return m_settings.strshzz == QLatin1String("Y") && rrb7->isChecked();
}

bool EntryPage::LicenceRefusalAccepted(const QString &refusal)
{
    if (m_settings.strzzts == QLatin1String("Y"))
        return Messages::ask(refusal + QStringLiteral("，仍要继续吗？"));
    Messages::show(refusal);
    return false;
}

bool EntryPage::LicencesAccepted(const NoteLine &line)
{
    if (!ChecksLicences())
        return true;
    const LicenceCheck::Verdict verdict = LicenceCheck(m_dm).Check(line);
    if (!verdict.hint.isEmpty())
        lblXqts->setText(lblXqts->text().isEmpty() ? verdict.hint : lblXqts->text() + QStringLiteral("；") + verdict.hint);
    return verdict.refusal.isEmpty() || LicenceRefusalAccepted(verdict.refusal);
}

void EntryPage::ForgetBatchOfAnotherProduct()
{
    // A name not given yet is no product.
    if (Edit7->text().isEmpty() || m_batchOf.sameProduct(Edit7->text(), Edit6->text()))
        return;
    Edit36->clear();
    m_expiryDate->Take(QString());
    // What the fields hold now belongs to no product but this one.
    m_batchOf.spmc = Edit7->text();
    m_batchOf.xhgg = Edit6->text();
}

bool EntryPage::MustScan() const
{
    return m_settings.strbxsm == QLatin1String("Y") && rrb7->isChecked();
}

void EntryPage::btnZsmClick()
{
    Query &lines = m_dm.qsplsb;
    if (!lines.hasRows()) {
        Messages::show(QStringLiteral("请先选择要扫描追溯码的一行！"));
        return;
    }
    const qint64 iid = lines.integer(QStringLiteral("iid"));
    const QList<TraceCodes::Scanned> before = TraceCodes(m_dm).codesOf(iid);
    TraceCodeDialog dialog(m_dm, TraceCodes::LineOf(lines), this);
    dialog.exec();
    // Codes scanned or removed are keyed work like a line, lost unless the note is saved.
    if (TraceCodes(m_dm).codesOf(iid) != before)
        m_unsaved = true;
    Working().ReloadLinesAt(iid);
}

bool EntryPage::CodesAccepted()
{
    const bool must = MustScan();
    const QList<TraceCodes::Mismatch> lines = TraceCodes(m_dm).mismatches(must);
    if (lines.isEmpty())
        return true;
    QStringList described;
    for (const TraceCodes::Mismatch &line : lines) {
        QString text = QStringLiteral("第%1行 %2：数量 %3，追溯码 %4 个共 %5 件")
                           .arg(line.row)
                           .arg(line.spmc, FloatToStr(line.sl))
                           .arg(line.codes)
                           .arg(FloatToStr(line.units));
        if (line.units > line.sl)
            text += QStringLiteral("，多扫 %1 件").arg(FloatToStr(line.units - line.sl));
        described << text;
    }
    const QString list = described.join(QLatin1Char('\n'));
    if (must) {
        Messages::show(QStringLiteral("出库必须扫码，以下各行的追溯码与数量不符，不能保存：\n") + list);
        return false;
    }
    return Messages::ask(QStringLiteral("以下各行的追溯码与数量不符：\n%1\n仍要保存吗？").arg(list));
}

void EntryPage::ReadSelectedLineFrom(std::function<int()> selectedLine)
{
    m_selectedLine = std::move(selectedLine);
}

void EntryPage::DBGrid1CellClick()
{
    Query &lines = m_dm.qsplsb;
    if (!lines.hasRows())
        return;
    emit lineSelected(int(lines.integer(QStringLiteral("iid"))));
}

void EntryPage::DBGrid1DblClick()
{
    Query &lines = m_dm.qsplsb;
    if (!lines.hasRows())
        return;
    m_headerFields.show(lines);
    m_lineFields.show(lines);
    m_batchOf.spmc = Edit7->text();
    m_batchOf.xhgg = Edit6->text();
    SelectDocumentType(lines.text(QStringLiteral("djlx")));
    // A document saved before brings back its header's hidden fields and clerk.
    WorkingNote::Texts header;
    if (Working().SavedHeader(Edit2->text(), header))
        m_savedHeaderFields.show(header);

    BitBtn12Click();
}

void EntryPage::ShowLineFields()
{
    m_lineFields.show(m_dm.qsplsb);
}

void EntryPage::EmptyLineFields()
{
    m_lineFields.show(WorkingNote::Texts());
    ComboBox6->setEditText(QStringLiteral("合格"));
    m_batchOf = NoteLine();
}

void EntryPage::BitBtn12Click()
{
    Query &lines = m_dm.qsplsb;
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
        TFormxgyh dialog(m_dm, this);
        FillList(dialog.ComboBox1, ApprovalNumbers(m_dm));
        dialog.lineFields().show(lines);
        const qint64 iid = lines.integer(QStringLiteral("iid"));

        if (dialog.exec() == TFormxgyh::ChangedResult) {
            NoteLine line = HeaderOfLine();
            dialog.lineFields().read(line);
            Working().ChangeLine(iid, line);
            m_unsaved = true;
            changed = iid;
        }
    }

    Working().ReloadLinesAt(m_selectedLine());
    // The line fields show the line as it now stands, so that they never offer its old values again.
    if (changed && lines.hasRows() && lines.integer(QStringLiteral("iid")) == *changed)
        ShowLineFields();
    RefreshTotals();
    RefreshLineCounts();
}

void EntryPage::BitBtn13Click()
{
    Query &lines = m_dm.qsplsb;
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

namespace {
// Runs a change of the saved note number; one saved on an earlier day is refused without a reason, which is asked
// for and the change run again with it. False when the user gives none.
bool ChangeOfRecord(const QString &number, const std::function<void(const QString &reason)> &change)
{
    QString reason;
    for (;;) {
        try {
            change(reason);
            return true;
        } catch (const ReasonRequired &) {
            const std::optional<QString> typed =
                AskReason(QStringLiteral("单据 %1 不是今天保存的，请输入修改原因：").arg(number));
            if (!typed)
                return false;
            reason = *typed;
        }
    }
}
} // namespace

void EntryPage::BitBtn2Click()
{
    SaveNote();
}

bool EntryPage::SaveNote()
{
    Query &lines = m_dm.qsplsb;
    if (!lines.hasRows())
        return false;
    if (!MayWrite())
        return false;
    if (!CodesAccepted())
        return false;
    // The note's date or customer may have changed since its lines were confirmed.
    if (ChecksLicences()) {
        const QString refusal = LicenceCheck(m_dm).CheckWorkingLines();
        if (!refusal.isEmpty() && !LicenceRefusalAccepted(refusal))
            return false;
    }
    m_settings.str_skr = ComboBox2->currentText();
    if (Edit53->text().isEmpty())
        Edit53->setText(QStringLiteral("1"));
    if (Edit54->text().isEmpty())
        Edit54->setText(QString::number(lines.recordCount()));

    // The header comes from the selected working line, the saved header's fields and the status bar; every
    // conversion before the first write.
    NoteArchive::Header header;
    header.takeLine(lines);
    m_savedHeaderFields.read(header);
    header.take(QStringLiteral("zsl"), sb1Panel(1), QStringLiteral("总数量"));
    header.take(QStringLiteral("zje"), sb1Panel(3), QStringLiteral("总金额"));
    header.djlx = DocumentType();
    // Outbound notes lower the stock, inbound notes raise it.
    std::optional<double> direction;
    if (rrb7->isChecked())
        direction = -1;
    else if (rrb8->isChecked())
        direction = 1;
    // A print reads the saved note from the working table and the form, so it shows exactly what was saved; a
    // failing print ends the save there, before they are cleared. Without a print the save empties the working
    // table itself, in its own transaction: one commit to the disk instead of two.
    const bool print = m_settings.strdyf == QLatin1String("Y");
    QString saved;
    // A change of a reviewed note clears its review: the operator agrees first.
    bool clearReview = false;
    for (;;) {
        try {
            if (!ChangeOfRecord(header.djh, [&](const QString &reason) {
                    saved = NoteArchive(m_dm).Save(header, direction, header.djh == m_loadedNumber, !print, reason,
                                                   clearReview);
                }))
                return false;
            break;
        } catch (const ReviewedNote &reviewed) {
            if (!Messages::ask(reviewed.message()))
                return false;
            clearReview = true;
        }
    }
    // The note is this form's own now: saving again, after a print that failed, replaces it.
    m_loadedNumber = saved;
    QString notice;
    if (saved != header.djh) {
        Edit2->setText(saved);
        // The working lines carry the new number, and the next save reads it from them.
        ReloadWorkingLines();
        notice = QStringLiteral("单据号%1已被其他工作站保存，本单已保存为%2。").arg(header.djh, saved);
        // A sheet or PDF made before the save carries the old number: that needs saying aloud. Otherwise the
        // status bar and the number field say it, and the clerk keys on.
        if (m_printedNumber == header.djh)
            Messages::show(notice);
    }
    if (print) {
        prtClick();
        Working().Clear();
    }
    NewDocumentForm();
    ReloadWorkingLines();
    setSb1Panel(4, notice);
    Edit2->setToolTip(notice);
    return true;
}

void EntryPage::BitBtn4Click()
{
    Query &lines = m_dm.qsplsb;
    if (!lines.hasRows())
        return;
    if (!MayWrite())
        return;
    // The note of the working lines is the one undone and removed, whatever the number field shows, and only when
    // this form loaded or saved it: a note never saved only leaves the form, whoever saved its number meanwhile.
    const QString number = lines.text(QStringLiteral("djh"));
    QString question = QStringLiteral("您确定要删除整张单据吗？");
    if (number == m_loadedNumber) {
        if (const std::optional<NoteReview::Review> review = NoteReview(m_dm).Of(number))
            question = QStringLiteral("单据 %1 已由 %2 于 %3 复核。").arg(number, review->reviewer, review->time) + question;
    }
    if (!Messages::ask(question, QStringLiteral("询问")))
        return;
    if (!ChangeOfRecord(number, [&](const QString &reason) { NoteArchive(m_dm).Delete(number, number == m_loadedNumber, reason); }))
        return;
    m_loadedNumber.clear();
    m_printedNumber.clear();
    m_unsaved = false;

    OfferNewNumber();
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

void EntryPage::OfferNewNumber()
{
    m_offeredNumber = NewDocumentNumber(m_dm);
    Edit2->setText(m_offeredNumber);
}

void EntryPage::FollowFreeNumber()
{
    if (Edit2->text() == m_offeredNumber && !m_dm.qsplsb.hasRows())
        OfferNewNumber();
}

void EntryPage::NewDocumentForm()
{
    m_loadedNumber.clear();
    m_printedNumber.clear();
    m_unsaved = false;
    setSb1Panel(4, QString());
    Edit2->setToolTip(QString());
    // Only an operator who may key inbound notes keeps the inbound type for the next note.
    if (!InboundAllowed(m_settings, CurrentOperatorNo))
        rrb7->setChecked(true);
    LoadUnits();
    LoadEmployees();
    OfferNewNumber();
    Edit1->setText(Today());
    for (QLineEdit *field : {Edit3, Edit4, Edit5, Edit6, Edit7})
        field->clear();
    ComboBox1->setEditText(QString());
    EmptyPriceQuantityAndAmount();
    ComboBox2->setEditText(m_settings.str_skr);
    ComboBox4->setEditText(m_settings.str_ywy);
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
    if (!NoteMayBeLeft())
        return;
    NewDocumentForm();
    Working().Clear();
    ReloadWorkingLines();
}

void EntryPage::ShowLoaded(const WorkingNote::Loaded &loaded, FieldSet fields)
{
    // Only a number with saved lines is one this form may save over.
    m_loadedNumber = m_dm.qsplsb.hasRows() ? loaded.number : QString();
    m_unsaved = false;
    Edit2->setText(loaded.number);
    const bool full = fields == FieldSet::Full;
    QStringList header = {QStringLiteral("drq"), QStringLiteral("khmc"), QStringLiteral("khdh"), QStringLiteral("khdz"),
                          QStringLiteral("jsr")};
    if (full)
        header << QStringLiteral("ywy") << QStringLiteral("ylk");
    m_headerFields.show(loaded.line, header);
    // The line fields held the last line keyed before, of another note.
    EmptyLineFields();
    SelectDocumentType(loaded.line.value(QStringLiteral("djlx")));
    // An operator without the inbound right views a saved inbound note, but a new note is always outbound.
    if (!m_dm.qsplsb.hasRows() && !InboundAllowed(m_settings, CurrentOperatorNo))
        rrb7->setChecked(true);
    // Without a saved header the header fields, the clerk included, become empty.
    m_savedHeaderFields.show(loaded.header);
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
    // The saved line is read before a save of the note on the form could move the query.
    const QString number = savedLine.text(QStringLiteral("djh"));
    WorkingNote::Loaded chosen;
    WorkingNote::ReadLine(savedLine, chosen);
    if (!NoteMayBeLeft())
        return;
    ShowWorkingLines();
    // The form shows the chosen line's values.
    WorkingNote::Loaded loaded = Working().Load(number);
    loaded.line = chosen.line;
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
    // The step is from the note on the form, also when saving it first gives the form the next new number.
    const QString previous = StepDocumentNumber(Edit2->text(), -1);
    if (!NoteMayBeLeft())
        return;
    LoadSavedDocument(previous, FieldSet::Full);
}

void EntryPage::BitBtn11Click()
{
    if (Edit2->text().isEmpty())
        BitBtn9Click();
    const QString next = StepDocumentNumber(Edit2->text(), 1);
    if (!NoteMayBeLeft())
        return;
    LoadSavedDocument(next, FieldSet::Short);

    // Past the newest document of today the form stays on the next, empty number and says so.
    if (Edit2->text() > Working().greatestNumber(TodayCompact()))
        Messages::show(QStringLiteral("已经是今天最后一张了！"));
}

PrintHeaderFields EntryPage::PrintFieldsWithDefaults()
{
    PrintHeaderFields form;
    form.zjs = Edit53->text();
    form.zpzs = Edit54->text();
    FillHeaderDefaults(m_dm, form);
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
    return NumberSubDocuments(m_dm, m_settings);
}

bool EntryPage::PrintHeaderFilled()
{
    return RequireFilled({{Edit1->text(), QStringLiteral("日期不能为空！")},
                          {Edit2->text(), QStringLiteral("单据号不能为空！")},
                          {Edit3->text(), QStringLiteral("客户名称不能为空！")}});
}

bool EntryPage::ReviewedForPrint()
{
    if (!m_dm.qsplsb.hasRows())
        return true;
    const QString refusal =
        NoteReview(m_dm).PrintRefusal(m_settings, m_dm.qsplsb.text(QStringLiteral("djh")), rrb7->isChecked());
    if (refusal.isEmpty())
        return true;
    Messages::show(refusal);
    return false;
}

void EntryPage::BitBtn3Click()
{
    if (!PrintHeaderFilled())
        return;
    if (!ReviewedForPrint())
        return;
    if (!btnfhClick())
        return;
    FillPrintStaging(m_dm, m_settings, PrintFieldsWithDefaults());
    // The preview prints and exports PDFs too.
    m_printedNumber = Edit2->text();
    PreviewReport(this, ReadPrintStaging(m_dm), TemplateFileFor(m_settings.stra43));
}

void EntryPage::prtClick()
{
    if (!ReviewedForPrint())
        return;
    // The defaults come before the numbering here: saving has already checked the header.
    const PrintHeaderFields form = PrintFieldsWithDefaults();
    if (!btnfhClick())
        return;
    FillPrintStaging(m_dm, m_settings, form);
    m_printedNumber = Edit2->text();
    PrintReport(this, ReadPrintStaging(m_dm), TemplateFileFor(m_settings.stra43));
}

void EntryPage::PrintKeyed()
{
    if (PrintHeaderFilled())
        prtClick();
}

void EntryPage::BitBtnCkfhClick()
{
    if (!m_dm.qsplsb.hasRows())
        return;
    // Only the note as saved is reviewed.
    if (m_loadedNumber.isEmpty() || m_unsaved) {
        Messages::show(QStringLiteral("请先保存单据，保存以后才能复核。"));
        return;
    }
    TFormckfh::ReviewNote(m_dm, m_loadedNumber, this);
}

void EntryPage::BitBtn31Click()
{
    DesignReport(this, ReadPrintStaging(m_dm), TemplateFileFor(m_settings.stra43));
}

bool EntryPage::MayWrite()
{
    if (!rrb8->isChecked() || InboundAllowed(m_settings, CurrentOperatorNo))
        return true;
    Messages::show(QStringLiteral("您没有录入入库单的权限：入库单只能查看和打印，不能保存或删除。"));
    return false;
}

void EntryPage::SelectDocumentType(const QString &djlx)
{
    if (djlx == Outbound)
        rrb7->setChecked(true);
    else if (djlx == Inbound)
        rrb8->setChecked(true);
}

bool EntryPage::HasUnsavedLines() const
{
    return m_unsaved && m_dm.qsplsb.hasRows();
}

bool EntryPage::NoteMayBeLeft()
{
    if (!HasUnsavedLines())
        return true;
    switch (Messages::choose(QStringLiteral("当前单据尚未保存，要先保存吗？"),
                             {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")})) {
    case 0:
        return SaveNote();
    case 1:
        return true;
    default:
        return false;
    }
}

void EntryPage::NumberTaken(const QString &number)
{
    // A note booked elsewhere took the number this empty form offers: it offers the next one.
    if (Edit2->text() == number)
        FollowFreeNumber();
}
