/*
 * Lets an operator change their password: three masked fields take the old password, the new one
 * and its confirmation. On 确定 the checks run in order: all three filled, new equal to
 * confirmation, old matching the stored password of the employee current in `qzg`. Only then does
 * `Operators` store the new password. Any failed check shows its message and leaves the dialog
 * open with the typed text kept.
 */
#include "app/formmmxg.h"

#include "data/datamod.h"
#include "document/operators.h"
#include "widgets/action.h"
#include "widgets/messages.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormmmxg *Formmmxg = nullptr;

TFormmmxg::TFormmmxg(TDemoDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm)
{
    setObjectName(QStringLiteral("Formmmxg"));
    setWindowTitle(QStringLiteral("登录密码修改"));

    auto *form = new QFormLayout;
    auto field = [this, form](const char *name, const QString &label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setEchoMode(QLineEdit::Password);
        auto *caption = new QLabel(label, this);
        caption->setBuddy(edit);
        form->addRow(caption, edit);
        return edit;
    };
    Edit1 = field("Edit1", QStringLiteral("原密码"));
    Edit2 = field("Edit2", QStringLiteral("新密码"));
    Edit3 = field("Edit3", QStringLiteral("确认密码"));

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // Fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ConnectAction(BitBtn1, &QPushButton::clicked, this, &TFormmmxg::BitBtn1Click);
    ConnectAction(BitBtn2, &QPushButton::clicked, this, &TFormmmxg::BitBtn2Click);
}

void TFormmmxg::BitBtn1Click()
{
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        Messages::show(QStringLiteral("密码录入不全！"));
        return;
    }
    if (Edit2->text() != Edit3->text()) {
        Messages::show(QStringLiteral("密码和确认密码不相同！"));
        return;
    }
    // The employee selected on the master data page.
    const QString number = m_dm.qzg.text(QStringLiteral("py"));
    Operators operators(m_dm);
    if (!operators.PasswordMatches(number, Edit1->text())) {
        Messages::show(QStringLiteral("原密码输入不对！"));
        return;
    }
    // `Edit3` equals `Edit2` here, as checked above.
    operators.SetPassword(number, Edit3->text());
    Messages::show(QStringLiteral("登录密码修改成功！"));
    // The fields are not cleared, so the next `exec()` shows them as they were typed.
    accept();
}

void TFormmmxg::BitBtn2Click()
{
    reject();
}
