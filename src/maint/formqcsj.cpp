/*
 * Builds the "清除数据" dialog: two date fields with picker buttons, reset on each showing to the
 * range from 30 days before today through today. "确定" checks that both dates are filled, asks for
 * confirmation and passes the end date and the retention years from TGlobal to
 * NoteArchive::RefuseWithinRetention. It then asks for one reason and hands the range to
 * NoteArchive::ClearBetween before accepting. "取消" rejects, and the two ">>>" buttons open the
 * pickers of the two DateFields.
 */
#include "maint/formqcsj.h"

#include "common/convert.h"
#include "common/global.h"
#include "common/today.h"
#include "data/datamod.h"
#include "document/notearchive.h"
#include "widgets/action.h"
#include "widgets/datefield.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormqcsj::TFormqcsj(TDemoDM &dm, const TGlobal &settings, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_settings(settings)
{
    setObjectName(QStringLiteral("Formqcsj"));
    setWindowTitle(QStringLiteral("清除数据"));
    setModal(true);

    Edit1 = NewLineEdit(this, "Edit1");
    Edit2 = NewLineEdit(this, "Edit2");
    Label1 = NewLabel(this, QStringLiteral("清除日期从"), Edit1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = NewLabel(this, QStringLiteral("到"), Edit2);
    Label2->setObjectName(QStringLiteral("Label2"));
    BitBtn3 = NewButton(this, "BitBtn3", QStringLiteral(">>>"));
    BitBtn4 = NewButton(this, "BitBtn4", QStringLiteral(">>>"));
    BitBtn1 = NewButton(this, "BitBtn1", QStringLiteral("确定"));
    BitBtn2 = NewButton(this, "BitBtn2", QStringLiteral("取消"));
    for (QLineEdit *date : {Edit1, Edit2})
        date->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);
    m_from = new DateField(Edit1, BitBtn3, Edit2);
    m_to = new DateField(Edit2, BitBtn4, nullptr);

    auto *dates = new QGridLayout;
    dates->addWidget(Label1, 0, 0);
    dates->addWidget(Edit1, 0, 1);
    dates->addWidget(Label2, 0, 2);
    dates->addWidget(Edit2, 0, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(dates);
    layout->addLayout(buttons);

    ConnectAction(BitBtn1, &QPushButton::clicked, this, &TFormqcsj::BitBtn1Click);
    ConnectAction(BitBtn2, &QPushButton::clicked, this, &TFormqcsj::BitBtn2Click);
    ConnectAction(BitBtn3, &QPushButton::clicked, this, &TFormqcsj::BitBtn3Click);
    ConnectAction(BitBtn4, &QPushButton::clicked, this, &TFormqcsj::BitBtn4Click);
}

void TFormqcsj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base showEvent on every showing, so a range typed earlier is
    // replaced.
    FormShow();
}

void TFormqcsj::FormShow()
{
    const QDate today = CurrentDay();
    // The first date is 30 days before the day CurrentDay returns, and the second is that day
    // itself.
    Edit1->setText(DateToStr(today.addDays(-30)));
    Edit2->setText(DateToStr(today));
}

void TFormqcsj::BitBtn1Click()
{
    // Only emptiness is checked here; the texts are converted by StrToDate after the confirmation.
    for (const QLineEdit *date : {Edit1, Edit2}) {
        if (date->text().isEmpty()) {
            Messages::show(QStringLiteral("日期不能为空！"));
            return;
        }
    }
    if (!Messages::ask(QStringLiteral("您确定要清除本日期段的数据吗？")))
        return;
    const QDate from = StrToDate(Edit1->text());
    const QDate to = StrToDate(Edit2->text());
    const int years = m_settings.retentionYears();
    // Called before AskReason, so the retention check on the end date comes ahead of the reason
    // prompt.
    NoteArchive::RefuseWithinRetention(to, years);
    // One reason for the whole range, kept in the history.
    const std::optional<QString> reason = AskReason(QStringLiteral("请输入清除 %1 至 %2 单据的原因：")
                                                        .arg(DateToStr(from), DateToStr(to)));
    // Cancelling the reason prompt leaves the data untouched and the dialog open.
    if (!reason)
        return;
    // The retention years are passed again to ClearBetween along with the range and the reason.
    NoteArchive(m_dm).ClearBetween(from, to, *reason, years);
    Messages::show(QStringLiteral("数据清除成功！"));
    // The success message and accept are reached only when ClearBetween returns normally.
    accept();
}

void TFormqcsj::BitBtn2Click()
{
    reject();
}

void TFormqcsj::BitBtn3Click()
{
    m_from->Pick();
}

void TFormqcsj::BitBtn4Click()
{
    m_to->Pick();
}
