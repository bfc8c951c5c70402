#include "widgets/longwork.h"

#include <QProgressDialog>

LongWork::LongWork(QWidget *parent, const QString &label, int total)
{
    if (total <= ShownFrom)
        return;
    m_dialog = std::make_unique<QProgressDialog>(label, QStringLiteral("取消"), 0, total, parent);
    m_dialog->setObjectName(QStringLiteral("LongWork"));
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setValue(0);
}

LongWork::~LongWork() = default;

bool LongWork::step(int done)
{
    if (!m_dialog)
        return true;
    // Each update lets the window handle its events, which costs; a few hundred updates are smooth enough.
    if (done % 64 == 0 || done >= m_dialog->maximum())
        m_dialog->setValue(done);
    return !m_dialog->wasCanceled();
}
