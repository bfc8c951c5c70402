#include "widgets/waitbox.h"

#include <QPushButton>

// Made without Qt's own cancel button: its Esc would stand beside the one of "取消", and two keys alike do nothing.
// The range 0..0 runs the bar: how long the wait lasts nobody knows.
WaitBox::WaitBox(QWidget *parent, const QString &text, const QString &name)
    : QProgressDialog(text, QString(), 0, 0, parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("请稍候"));
    setWindowModality(Qt::ApplicationModal);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    setCancelButton(cancel);
    setAutoReset(false);
    setAutoClose(false);
    setMinimumDuration(0);
    show();
}
