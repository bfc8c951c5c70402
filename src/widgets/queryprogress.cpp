#include "widgets/queryprogress.h"

#include "data/backgroundread.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <memory>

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
    std::unique_ptr<QProgressDialog> dialog;
    QTimer count;
    QObject::connect(&count, &QTimer::timeout, [&] {
        if (!read.isCancelled())
            dialog->setLabelText(RowsText(read.rowsRead()));
    });
    // Timers fire while the read handles the window's events, whether the engine works on this thread or another.
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, [&] {
        dialog = std::make_unique<QProgressDialog>(RowsText(read.rowsRead()), QString(), 0, 0, parent);
        // Keys typed while the query ran reach the dialog once it is up; an Enter meant for the next field must
        // not cancel the query. Esc and a click on the button do.
        auto *cancel = new QPushButton(QStringLiteral("取消"));
        cancel->setAutoDefault(false);
        dialog->setCancelButton(cancel);
        dialog->setObjectName(QStringLiteral("QueryProgress"));
        dialog->setWindowTitle(QStringLiteral("查询"));
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setAutoReset(false);
        dialog->setAutoClose(false);
        dialog->setMinimumDuration(0);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, dialog.get(), [&read] { read.cancel(); });
        dialog->show();
        read.acceptInput();
        count.start(CountEveryMs);
    });
    patience.start(PatienceMs);
    read.finish();
}
