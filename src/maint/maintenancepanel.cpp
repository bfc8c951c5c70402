#include "maint/maintenancepanel.h"

#include "maint/formqcsj.h"
#include "maint/formxtbf.h"
#include "maint/supportdialog.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"

#include <QHBoxLayout>
#include <QPushButton>

MaintenancePanel::MaintenancePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MaintenancePanel"));
    SpeedButton36 = NewButton(this, "SpeedButton36", QStringLiteral("数据备份"));
    SpeedButton1 = NewButton(this, "SpeedButton1", QStringLiteral("清除单据数据"));
    SupportButton = NewButton(this, "SupportButton", QStringLiteral("在线帮助"));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(SpeedButton36);
    layout->addWidget(SpeedButton1);
    layout->addWidget(SupportButton);
    layout->addStretch();

    ConnectAction(SpeedButton36, &QPushButton::clicked, this, &MaintenancePanel::SpeedButton36Click);
    ConnectAction(SpeedButton1, &QPushButton::clicked, this, &MaintenancePanel::SpeedButton1Click);
    ConnectAction(SupportButton, &QPushButton::clicked, this, &MaintenancePanel::SupportButtonClick);
}

// Each dialog is made for one showing and goes when it closes.
void MaintenancePanel::SpeedButton36Click()
{
    TFormxtbf dialog(window());
    dialog.exec();
}

void MaintenancePanel::SpeedButton1Click()
{
    TFormqcsj dialog(window());
    dialog.exec();
}

void MaintenancePanel::SupportButtonClick()
{
    SupportDialog dialog(window());
    dialog.exec();
}
