/*
 * Builds a modal dialog of labels showing the product name, the supplier's telephone, the version
 * and the data folder, with one button that accepts it. Nothing is read back; the caller only runs
 * exec().
 */
#include "maint/supportdialog.h"

#include "common/datafolder.h"
#include "common/global.h"
#include "widgets/formwidgets.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SupportDialog::SupportDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SupportDialog"));
    setWindowTitle(QStringLiteral("在线帮助"));
    setModal(true);

    auto *title = new QLabel(QStringLiteral("Pellora"), this);
    title->setObjectName(QStringLiteral("Title"));
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto *telephone = new QLabel(QStringLiteral("联系电话：%1").arg(TGlobal::SupplierTelephone), this);
    telephone->setObjectName(QStringLiteral("Telephone"));
    // The telephone and the data folder can be selected with the mouse, so they can be copied.
    telephone->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *version = new QLabel(QStringLiteral("版本：%1").arg(QStringLiteral(PELLORA_VERSION)), this);
    version->setObjectName(QStringLiteral("Version"));
    // Where the database, settings and templates are, for whoever backs them up or is asked about them.
    auto *dataFolder =
        new QLabel(QStringLiteral("数据文件夹：%1").arg(QDir::toNativeSeparators(DataFolder::Path())), this);
    dataFolder->setObjectName(QStringLiteral("DataFolder"));
    dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *close = NewButton(this, "Close", QStringLiteral("返回"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    // SetFixedSize sizes the dialog to its labels, so a long data-folder path widens it instead of
    // being clipped.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(title);
    layout->addWidget(telephone);
    layout->addWidget(version);
    layout->addWidget(dataFolder);
    layout->addLayout(buttons);

    // Close accepts; the caller ignores the result of exec(), so Escape and Close end the same
    // way.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
