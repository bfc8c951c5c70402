#include "entry/tracecodedialog.h"

#include "common/convert.h"
#include "common/error.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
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

    lblLine = new QLabel(QStringLiteral("第%1行：%2 %3  批号 %4  有效期 %5")
                             .arg(line.row)
                             .arg(line.spmc, line.xhgg, line.ph, line.yxrq),
                         this);
    lblLine->setObjectName(QStringLiteral("lblLine"));
    edtScan = NewLineEdit(this, "edtScan");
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
    btnRemove = NewButton(this, "btnRemove", QStringLiteral("删除追溯码"));
    btnCase = NewButton(this, "btnCase", QStringLiteral("整箱码"));
    btnClose = NewButton(this, "btnClose", QStringLiteral("关闭"));
    // Whatever is clicked, the scanner's next keys go into the scan field; no button answers its Enter.
    for (QWidget *widget : std::initializer_list<QWidget *>{lstCodes, btnRemove, btnCase, btnClose})
        widget->setFocusPolicy(Qt::NoFocus);
    for (QPushButton *button : {btnRemove, btnCase, btnClose}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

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
    layout->addWidget(lstCodes, 1);
    layout->addWidget(lblMessage);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(edtScan, &QLineEdit::returnPressed, this, [this] { RunAction([this] { Scan(); }); });
    ConnectAction(btnRemove, &QPushButton::clicked, this, &TraceCodeDialog::RemoveClick);
    ConnectAction(btnCase, &QPushButton::clicked, this, &TraceCodeDialog::CaseClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    ShowCodes();
    edtScan->setFocus();
}

void TraceCodeDialog::Scan()
{
    const QString scanned = edtScan->text();
    edtScan->clear();
    if (scanned.trimmed().isEmpty()) {
        accept();
        return;
    }
    const TraceCodeReading reading = ReadTraceCode(scanned);
    if (!reading.code)
        return Refuse(reading.error);
    TraceCodes codes(m_dm);
    const TraceCodes::Check check = codes.check(m_line, *reading.code);
    if (!check.refusal.isEmpty())
        return Refuse(check.refusal);
    if (!check.question.isEmpty() && !Messages::ask(check.question))
        return Refuse(QStringLiteral("未扫入。"));
    try {
        codes.add(m_line, *reading.code);
    } catch (const PelloraError &e) {
        return Refuse(e.message());
    }
    lblMessage->clear();
    ShowCodes();
    lstCodes->setCurrentCell(lstCodes->rowCount() - 1, 0);
}

void TraceCodeDialog::RemoveClick()
{
    const qint64 xh = SelectedCode();
    if (xh == 0)
        return;
    TraceCodes(m_dm).remove(xh);
    ShowCodes();
    edtScan->setFocus();
}

void TraceCodeDialog::CaseClick()
{
    const qint64 xh = SelectedCode();
    if (xh == 0)
        return;
    const int row = lstCodes->currentRow();
    try {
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
    m_codes = TraceCodes(m_dm).codesOf(m_line.iid);
    lstCodes->setRowCount(int(m_codes.size()));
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
}

void TraceCodeDialog::Refuse(const QString &why)
{
    lblMessage->setText(why);
    QApplication::beep();
    edtScan->setFocus();
}

qint64 TraceCodeDialog::SelectedCode() const
{
    const int row = lstCodes->currentRow();
    return row >= 0 && row < m_codes.size() ? m_codes[row].xh : 0;
}
