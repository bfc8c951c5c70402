#include "widgets/queryprogress.h"

#include "data/backgroundread.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace {
// Shorter queries finish before anything is shown: a dialog that flashes up helps nobody.
constexpr int PatienceMs = 500;
constexpr int CountEveryMs = 200;

QString RowsText(qint64 rows)
{
    return QStringLiteral("正在查询，已读出 %L1 行……").arg(rows);
}
} // namespace

void QueryProgress::wait(BackgroundRead &read, QWidget *parent)
{
    QEventLoop loop;
    QObject::connect(&read, &BackgroundRead::finished, &loop, &QEventLoop::quit);
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, &loop, &QEventLoop::quit);
    patience.start(PatienceMs);
    // Keys and clicks wait for the result as they would for a short query; the windows keep repainting.
    if (!read.isDone())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (read.isDone())
        return;

    QProgressDialog dialog(RowsText(read.rowsRead()), QStringLiteral("取消"), 0, 0, parent);
    dialog.setObjectName(QStringLiteral("QueryProgress"));
    dialog.setWindowTitle(QStringLiteral("查询"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    QTimer count;
    QObject::connect(&count, &QTimer::timeout, &dialog, [&] {
        if (!read.isCancelled())
            dialog.setLabelText(RowsText(read.rowsRead()));
    });
    count.start(CountEveryMs);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { read.cancel(); });
    dialog.show();
    if (!read.isDone())
        loop.exec();
}
