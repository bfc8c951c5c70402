/*
 * Builds a row of four buttons and hands each click to a handler that either opens a modal dialog
 * or runs the database check. Each dialog is a stack object run with exec() and parented to the
 * top-level window, so it lives only while it is showing. The check runs the file check first when
 * the database is local, then the note-history check, and stops at the first list of problems.
 */
#include "maint/maintenancepanel.h"

#include "data/databasefile.h"
#include "data/datamod.h"
#include "document/notehistory.h"
#include "maint/formqcsj.h"
#include "maint/formxtbf.h"
#include "maint/supportdialog.h"
#include "widgets/action.h"
#include "widgets/formwidgets.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QPushButton>

MaintenancePanel::MaintenancePanel(TDemoDM &dm, const TGlobal &settings, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_settings(settings)
{
    setObjectName(QStringLiteral("MaintenancePanel"));
    SpeedButton36 = NewButton(this, "SpeedButton36", QStringLiteral("数据备份"));
    SpeedButton1 = NewButton(this, "SpeedButton1", QStringLiteral("清除单据数据"));
    CheckButton = NewButton(this, "CheckButton", QStringLiteral("数据库检查"));
    SupportButton = NewButton(this, "SupportButton", QStringLiteral("在线帮助"));

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(SpeedButton36);
    layout->addWidget(SpeedButton1);
    layout->addWidget(CheckButton);
    layout->addWidget(SupportButton);
    layout->addStretch();

    ConnectAction(SpeedButton36, &QPushButton::clicked, this, &MaintenancePanel::SpeedButton36Click);
    ConnectAction(SpeedButton1, &QPushButton::clicked, this, &MaintenancePanel::SpeedButton1Click);
    ConnectAction(CheckButton, &QPushButton::clicked, this, &MaintenancePanel::CheckButtonClick);
    ConnectAction(SupportButton, &QPushButton::clicked, this, &MaintenancePanel::SupportButtonClick);
}

// Each dialog is made for one showing and goes when it closes.
void MaintenancePanel::SpeedButton36Click()
{
    TFormxtbf dialog(m_dm, window());
    dialog.exec();
}

void MaintenancePanel::SpeedButton1Click()
{
    TFormqcsj dialog(m_dm, m_settings, window());
    dialog.exec();
}

// The full check reads the whole file: run when the user asks, not at every start. The history and the notes it
// covers are checked on either database; a server's own files are checked by its administrator.
void MaintenancePanel::CheckButtonClick()
{
    // A file check only applies to a local database file; on a server this branch is skipped and
    // only the history check below runs.
    if (!m_dm.onServer()) {
        const QStringList problems = DatabaseProblems(m_dm.democnn.database(), CheckDepth::Full);
        if (!problems.isEmpty()) {
            Messages::notice(QStringLiteral("数据库文件已经损坏，请用最近的备份恢复数据。检查发现的问题：\n")
                             + problems.join(QLatin1Char('\n')));
            return;
        }
    }
    // Reached only when the file check found nothing or was skipped; problems here end the check
    // with their own list.
    const QStringList altered = NoteHistory(m_dm).Problems();
    if (!altered.isEmpty()) {
        Messages::notice(QStringLiteral("修改记录检查发现的问题：\n") + altered.join(QLatin1Char('\n')));
        return;
    }
    // Both checks passed; the closing message differs because a server's file was never checked
    // here.
    if (m_dm.onServer()) {
        Messages::notice(QStringLiteral("修改记录检查完毕，没有发现问题。服务器上的数据库由服务器检查，请在服务器上用 "
                                        "PostgreSQL 的工具检查。"));
        return;
    }
    Messages::notice(QStringLiteral("数据库检查完毕，没有发现问题。"));
}

void MaintenancePanel::SupportButtonClick()
{
    SupportDialog dialog(window());
    dialog.exec();
}
