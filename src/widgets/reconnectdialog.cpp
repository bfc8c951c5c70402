/*
 * Holds a WaitBox over the parent window for the dialog's whole life; pass lets the window's
 * events run for up to ms milliseconds, ending early once ready() is true or the box is cancelled.
 */
#include "widgets/reconnectdialog.h"

#include "widgets/waitbox.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// How often the wait looks whether the attempt it waits for is done.
constexpr int LookEveryMs = 50;
} // namespace

ReconnectDialog::ReconnectDialog(QWidget *parent, const QString &name, const QString &text)
    : m_box(std::make_unique<WaitBox>(parent, text, name))
{
}

ReconnectDialog::~ReconnectDialog() = default;

// True means go on: a timeout and ready() both give true, and only the box's cancel gives false.
bool ReconnectDialog::pass(int ms, const std::function<bool()> &ready)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (m_box->wasCanceled() || ready())
            loop.quit();
    });
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    look.start(LookEveryMs);
    end.start(ms);
    if (!m_box->wasCanceled() && !ready())
        loop.exec();
    return !m_box->wasCanceled();
}
