#include "maint/supportdialog.h"

#include "common/global.h"
#include "print/fonts.h"
#include "widgets/formwidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SupportDialog::SupportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SupportDialog"));
    setWindowTitle(QStringLiteral("在线帮助"));
    setFont(SongFont(9));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("Pellora"), this);
    title->setObjectName(QStringLiteral("Title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *telephone = new QLabel(QStringLiteral("联系电话：%1").arg(TGlobal::SupplierTelephone), this);
    telephone->setObjectName(QStringLiteral("Telephone"));
    telephone->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *close = NewButton(this, "Close", QStringLiteral("返回"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title);
    layout->addWidget(telephone);
    layout->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
