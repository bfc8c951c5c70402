#include "widgets/reconnectdialog.h"

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// How often the wait looks whether the attempt it waits for is done.
constexpr int LookEveryMs = 50;
} // namespace

ReconnectDialog::ReconnectDialog(QWidget *parent, const QString &name, const QString &text)
    : m_dialog(std::make_unique<QDialog>(parent))
{
    m_dialog->setObjectName(name);
    m_dialog->setWindowTitle(QStringLiteral("提示"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(m_dialog.get());
    auto *label = new QLabel(text, m_dialog.get());
    label->setObjectName(QStringLiteral("lblReconnect"));
    layout->addWidget(label);
    auto *cancel = new QPushButton(QStringLiteral("取消"), m_dialog.get());
    cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    QObject::connect(cancel, &QPushButton::clicked, m_dialog.get(), [this] { m_cancelled = true; });
    // Closing the box is cancelling too.
    QObject::connect(m_dialog.get(), &QDialog::rejected, m_dialog.get(), [this] { m_cancelled = true; });
    m_dialog->show();
}

ReconnectDialog::~ReconnectDialog() = default;

bool ReconnectDialog::pass(int ms, const std::function<bool()> &ready)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (m_cancelled || ready())
            loop.quit();
    });
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(LookEveryMs);
    end.start(ms);
    if (!m_cancelled && !ready())
        loop.exec();
    return !m_cancelled;
}
