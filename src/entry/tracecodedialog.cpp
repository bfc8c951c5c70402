/*
 * Runs the trace-code scanning dialog for the one working line held in m_line. Scan reads the
 * field through ReadTraceCode and refuses bad or repeated codes in lblMessage. It then asks
 * TraceCodes::check whether to add the code, refuse it, or queue it in m_waiting with a question;
 * AcceptClick and SkipClick answer the head of that queue. Each change goes through a fresh
 * TraceCodes on the data module, after which ShowCodes reloads m_codes and rebuilds the table, so
 * table rows and m_codes share indexes. eventFilter and keyPressEvent steer keys so that typing
 * lands in the scan field, and done offers a common batch on closing.
 */
#include "entry/tracecodedialog.h"

#include "common/convert.h"
#include "common/error.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"
#include "widgets/scanfield.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TraceCodeDialog::TraceCodeDialog(TDemoDM &dm, const TraceCodes::Line &line, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_line(line)
{
    setObjectName(QStringLiteral("TraceCodeDialog"));
    setWindowTitle(QStringLiteral("扫描追溯码"));
    setModal(true);

    // arg(line.row) fills %1 first; the multi-argument call then fills %2 to %5 in a single pass,
    // so a "%" inside a name or batch is not substituted again.
    lblLine = new QLabel(QStringLiteral("第%1行：%2 %3  批号 %4  有效期 %5")
                             .arg(line.row)
                             .arg(line.spmc, line.xhgg, line.ph, line.yxrq),
                         this);
    lblLine->setObjectName(QStringLiteral("lblLine"));
    edtScan = NewLineEdit(this, "edtScan");
    TakesGroupSeparator(edtScan);
    lblHint = new QLabel(QStringLiteral("国家码20位或GS1码。GS1码的分隔符可为GS字符、Ctrl+]、<GS>、[GS]、{GS}、^] 或 ␝，"
                                        "显示为 <GS>；]d2、]C1、]Q3、]e0 前缀自动去掉。\n"
                                        "↑↓ 选码，Del 删除，F4 整箱码，Esc 关闭。"),
                         this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lstCodes = new QTableWidget(0, 3, this);
    lstCodes->setObjectName(QStringLiteral("lstCodes"));
    lstCodes->setHorizontalHeaderLabels({QStringLiteral("追溯码"), QStringLiteral("形式"), QStringLiteral("件数")});
    lstCodes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstCodes->verticalHeader()->hide();
    lstCodes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstCodes->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCodes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setStyleSheet(QStringLiteral("color: red"));
    lblMessage->setWordWrap(true);
    lblQuestion = new QLabel(this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setStyleSheet(QStringLiteral("color: blue"));
    lblQuestion->setWordWrap(true);
    btnAccept = NewButton(this, "btnAccept", QStringLiteral("仍要扫入(F2)"));
    btnSkip = NewButton(this, "btnSkip", QStringLiteral("不扫入(F3)"));
    btnRemove = NewButton(this, "btnRemove", QStringLiteral("删除追溯码(Del)"));
    btnCase = NewButton(this, "btnCase", QStringLiteral("整箱码(F4)"));
    btnClose = NewButton(this, "btnClose", QStringLiteral("关闭(Esc)"));
    // The list and the buttons are reached by Tab, never by a click, so that a click leaves the scanner's next keys
    // to the scan field; keys of a code typed while one of them has the focus go there as well (eventFilter).
    lstCodes->setFocusPolicy(Qt::TabFocus);
    // With tab-key navigation off, Tab leaves the table instead of walking its cells, so the chain
    // set below runs scan field, list, then buttons.
    lstCodes->setTabKeyNavigation(false);
    lstCodes->installEventFilter(this);
    for (QPushButton *button : {btnAccept, btnSkip, btnRemove, btnCase, btnClose}) {
        button->setFocusPolicy(Qt::TabFocus);
        // No button becomes the dialog's default, so the Enter the scanner sends after a code only
        // reaches the scan field's returnPressed and is not also taken as a button click.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->installEventFilter(this);
    }
    edtScan->installEventFilter(this);
    setTabOrder(edtScan, lstCodes);
    setTabOrder(lstCodes, btnAccept);
    setTabOrder(btnAccept, btnSkip);
    setTabOrder(btnSkip, btnRemove);
    setTabOrder(btnRemove, btnCase);
    setTabOrder(btnCase, btnClose);

    auto *answers = new QHBoxLayout;
    answers->addWidget(lblQuestion, 1);
    answers->addWidget(btnAccept);
    answers->addWidget(btnSkip);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblCount);
    buttons->addStretch();
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnCase);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblLine);
    layout->addWidget(NewLabel(this, QStringLiteral("扫描追溯码"), edtScan));
    layout->addWidget(edtScan);
    layout->addWidget(lblHint);
    layout->addWidget(lstCodes, 1);
    layout->addWidget(lblMessage);
    layout->addLayout(answers);
    layout->addLayout(buttons);
    resize(600, 460);

    // Enter in the scan field marks the end of each scanned code.
    connect(edtScan, &QLineEdit::returnPressed, this, [this] { RunAction([this] { Scan(); }); });
    ConnectAction(btnAccept, &QPushButton::clicked, this, &TraceCodeDialog::AcceptClick);
    ConnectAction(btnSkip, &QPushButton::clicked, this, &TraceCodeDialog::SkipClick);
    ConnectAction(btnRemove, &QPushButton::clicked, this, &TraceCodeDialog::RemoveClick);
    ConnectAction(btnCase, &QPushButton::clicked, this, &TraceCodeDialog::CaseClick);
    // accept() goes through the overridden done, so closing this way still makes the batch offer.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Initial state: the table is loaded from the stored codes, and the answer buttons are
    // disabled because m_waiting starts empty.
    ShowCodes();
    ShowQuestion();
    edtScan->setFocus();
}

bool TraceCodeDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are steered; every other event gets the default handling.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // In the scan field, the list's navigation keys are forwarded to the table and consumed, so
    // the field keeps both its focus and its text.
    if (watched == edtScan) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The list moves while the scan field keeps the keys.
            QApplication::sendEvent(lstCodes, event);
            return true;
        case Qt::Key_Delete:
            // Delete with text in the field edits that text; only on an empty field does it remove
            // the selected code.
            if (!edtScan->text().isEmpty())
                break;
            RunAction([this] { RemoveClick(); });
            return true;
        default:
            break;
        }
        return false;
    }
    // Delete on the list itself removes the selected code whatever the scan field holds.
    if (watched == lstCodes && key->key() == Qt::Key_Delete) {
        RunAction([this] { RemoveClick(); });
        return true;
    }
    // A code's characters typed elsewhere in the dialog belong to the scan field.
    const QString text = key->text();
    // A key counts as typing when its first character is printable and not a space, or is 0x1D,
    // the ASCII group separator used between GS1 fields. Keys with Control held stay with the
    // focused widget. Focus moves before the event is forwarded, so the first character of a code
    // is not lost.
    const bool typed = !text.isEmpty() && ((text.at(0).isPrint() && !text.at(0).isSpace()) || text.at(0) == QChar(0x1D));
    if (typed && !(key->modifiers() & Qt::ControlModifier)) {
        edtScan->setFocus();
        QApplication::sendEvent(edtScan, event);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TraceCodeDialog::keyPressEvent(QKeyEvent *event)
{
    // The function keys reach the dialog from whichever of its widgets has the focus.
    void (TraceCodeDialog::*handler)() = nullptr;
    switch (event->key()) {
    case Qt::Key_F2:
        handler = &TraceCodeDialog::AcceptClick;
        break;
    case Qt::Key_F3:
        handler = &TraceCodeDialog::SkipClick;
        break;
    case Qt::Key_F4:
        handler = &TraceCodeDialog::CaseClick;
        break;
    case Qt::Key_Escape:
        // Esc leaves a code asked about before it closes the dialog, as it would answer a question box.
        if (!m_waiting.isEmpty())
            handler = &TraceCodeDialog::SkipClick;
        break;
    default:
        break;
    }
    // With no handler, the key gets the dialog's normal handling, where Esc with nothing waiting
    // rejects the dialog through done.
    if (!handler) {
        QDialog::keyPressEvent(event);
        return;
    }
    RunAction([&] { (this->*handler)(); });
}

void TraceCodeDialog::done(int result)
{
    RunAction([this] {
        // A line that already has a batch number is left as it is; only lines without one are
        // offered a batch.
        if (!m_line.ph.isEmpty())
            return;
        TraceCodes codes(m_dm);
        const std::optional<TraceCodes::Batch> batch = codes.commonBatchOf(m_line.iid);
        // An empty result means there is no batch to offer, and the dialog simply closes.
        if (!batch)
            return;
        // The expiry is mentioned only when the batch has one and the line has none; otherwise the
        // question names the batch number alone.
        const QString expiry = batch->yxrq.isEmpty() || !m_line.yxrq.isEmpty()
                                   ? QString()
                                   : QStringLiteral("、有效期 %1").arg(batch->yxrq);
        if (Messages::ask(QStringLiteral("本行没有批号，扫入的追溯码都是批号 %1%2，填入本行吗？").arg(batch->ph, expiry)))
            codes.fillLineBatch(m_line.iid, *batch);
    });
    // The base done runs after the offer, whichever answer was given.
    QDialog::done(result);
}

void TraceCodeDialog::Scan()
{
    const QString scanned = edtScan->text();
    // The field is cleared before any check, so every outcome leaves it empty for the next scan.
    edtScan->clear();
    if (scanned.trimmed().isEmpty()) {
        // Enter on an empty field closes the dialog only when nothing waits; with codes still
        // waiting, it is refused with the F2/F3 reminder.
        if (m_waiting.isEmpty())
            accept();
        else
            Refuse(QStringLiteral("还有追溯码等待回答：F2 仍要扫入，F3 不扫入。"));
        return;
    }
    const TraceCodeReading reading = ReadTraceCode(scanned);
    // ReadTraceCode yields either a code or an error text, and the error is shown as the refusal.
    if (!reading.code)
        return Refuse(reading.error);
    // A repeat of a code still waiting is refused by comparing code text before TraceCodes::check
    // is asked.
    for (const Waiting &waiting : std::as_const(m_waiting)) {
        if (waiting.code.code == reading.code->code)
            return Refuse(QStringLiteral("该追溯码已扫入，正等待回答。"));
    }
    const TraceCodes::Check check = TraceCodes(m_dm).check(m_line, *reading.code);
    // The refusal is tested before the question, so a check that carries both refuses the code.
    if (!check.refusal.isEmpty())
        return Refuse(check.refusal);
    if (!check.question.isEmpty()) {
        // The code joins the end of the queue and scanning goes on; ShowQuestion shows only the
        // head.
        m_waiting.append({*reading.code, check.question});
        ShowQuestion();
        return;
    }
    Add(*reading.code);
}

void TraceCodeDialog::Add(const TraceCode &code)
{
    try {
        // TraceCodes::add can throw PelloraError; its message becomes the refusal, and the list is
        // not reloaded.
        TraceCodes(m_dm).add(m_line, code);
    } catch (const PelloraError &e) {
        return Refuse(e.message());
    }
    // The message line is cleared before ShowCodes, so an over-quantity warning written by
    // ShowCodes survives. The last row of the reloaded list is then selected.
    lblMessage->clear();
    ShowCodes();
    lstCodes->setCurrentCell(lstCodes->rowCount() - 1, 0);
}

void TraceCodeDialog::AcceptClick()
{
    if (m_waiting.isEmpty())
        return;
    // The head is taken off and the question redrawn before Add, so the next waiting code is shown
    // even if Add refuses this one.
    const Waiting waiting = m_waiting.takeFirst();
    ShowQuestion();
    Add(waiting.code);
    edtScan->setFocus();
}

void TraceCodeDialog::SkipClick()
{
    if (m_waiting.isEmpty())
        return;
    const Waiting waiting = m_waiting.takeFirst();
    ShowQuestion();
    // The skipped code's text stays in the message line, so the clerk can see which code was left
    // out.
    lblMessage->setText(QStringLiteral("追溯码 %1 未扫入。").arg(waiting.code.code));
    edtScan->setFocus();
}

void TraceCodeDialog::RemoveClick()
{
    const qint64 xh = SelectedCode();
    // A result of 0 stands for no valid selection.
    if (xh == 0)
        return;
    const int row = lstCodes->currentRow();
    // row is in range here, because SelectedCode has just checked it against m_codes.
    if (Messages::ask(QStringLiteral("删除追溯码 %1 吗？").arg(m_codes[row].zsm))) {
        TraceCodes(m_dm).remove(xh);
        ShowCodes();
        // Keeps the selection at the same index or moves it to the new last row; removing index 4
        // of 5 rows gives qMin(4, 3) = 3, and removing the only row gives -1, so no row is
        // current.
        lstCodes->setCurrentCell(qMin(row, lstCodes->rowCount() - 1), 0);
    }
    // Focus returns to the scan field whether or not the removal was confirmed.
    edtScan->setFocus();
}

void TraceCodeDialog::CaseClick()
{
    const qint64 xh = SelectedCode();
    if (xh == 0)
        return;
    const int row = lstCodes->currentRow();
    try {
        // The stored flag is inverted, so each F4 toggles between case code and single package; a
        // thrown refusal leaves the list as it was.
        TraceCodes(m_dm).setCaseCode(m_line, xh, !m_codes[row].caseCode);
    } catch (const PelloraError &e) {
        return Refuse(e.message());
    }
    ShowCodes();
    lstCodes->setCurrentCell(row, 0);
    edtScan->setFocus();
}

void TraceCodeDialog::ShowCodes()
{
    // m_codes is replaced as a whole; table row i shows m_codes[i], which SelectedCode,
    // RemoveClick and CaseClick rely on.
    m_codes = TraceCodes(m_dm).codesOf(m_line.iid);
    lstCodes->setRowCount(int(m_codes.size()));
    // units adds up the dys of every code; codes with 10, 1 and 1 give 12.
    double units = 0;
    for (int row = 0; row < m_codes.size(); ++row) {
        const TraceCodes::Scanned &code = m_codes[row];
        const QString form = code.caseCode ? code.xs + QStringLiteral(" 整箱") : code.xs;
        const QStringList cells{code.zsm, form, FloatToStr(code.dys)};
        for (int column = 0; column < cells.size(); ++column)
            lstCodes->setItem(row, column, new QTableWidgetItem(cells[column]));
        units += code.dys;
    }
    lblCount->setText(QStringLiteral("已扫 %1 / 数量 %2").arg(FloatToStr(units), FloatToStr(m_line.sl)));
    // More packages than the line goes out with: said at once, in the line of messages.
    if (units > m_line.sl + 1e-6)
        lblMessage->setText(QStringLiteral("已扫 %1 件，超过本行数量 %2 件。").arg(FloatToStr(units), FloatToStr(m_line.sl)));
}

void TraceCodeDialog::ShowQuestion()
{
    // F2 and F3 are enabled only while a code waits.
    const bool asking = !m_waiting.isEmpty();
    btnAccept->setEnabled(asking);
    btnSkip->setEnabled(asking);
    if (!asking) {
        lblQuestion->clear();
        return;
    }
    const Waiting &first = m_waiting.first();
    QString text = QStringLiteral("%1\n%2 F2 仍要扫入，F3 不扫入。").arg(first.code.code, first.question);
    // Counts the codes behind the head; three waiting adds "另有 2 个".
    if (m_waiting.size() > 1)
        text += QStringLiteral("（另有 %1 个等待回答）").arg(m_waiting.size() - 1);
    lblQuestion->setText(text);
    // Beeps on every call that has something waiting, including after an answer when more codes
    // remain.
    QApplication::beep();
}

void TraceCodeDialog::Refuse(const QString &why)
{
    lblMessage->setText(why);
    QApplication::beep();
    // Focus goes back to the scan field, so the scanner's next code lands there.
    edtScan->setFocus();
}

qint64 TraceCodeDialog::SelectedCode() const
{
    const int row = lstCodes->currentRow();
    // currentRow is -1 when no row is current; that case and any index past m_codes give 0.
    return row >= 0 && row < m_codes.size() ? m_codes[row].xh : 0;
}
