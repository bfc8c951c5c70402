#include "widgets/queryprogress.h"

#include "data/backgroundread.h"
#include "widgets/waitbox.h"

#include <QTimer>

#include <memory>

namespace {
// Shorter queries finish before anything is shown: a box that flashes up helps nobody.
constexpr int PatienceMs = 500;
constexpr int CountEveryMs = 200;

// What the read waits for: the server's answer, or the rows it reads.
QString WaitText(const BackgroundRead &read)
{
    if (read.awaitsServer())
        return QStringLiteral("正在等待服务器答复……");
    return QStringLiteral("正在查询，已读出 %L1 行……").arg(read.rowsRead());
}
} // namespace

void QueryProgress::wait(BackgroundRead &read, QWidget *parent)
{
    std::unique_ptr<WaitBox> box;
    QTimer count;
    QObject::connect(&count, &QTimer::timeout, [&] {
        if (!read.isCancelled())
            box->setLabelText(WaitText(read));
    });
    // Timers fire while the read handles the window's events, whether the engine works on this thread or another.
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, [&] {
        box = std::make_unique<WaitBox>(parent, WaitText(read));
        QObject::connect(box.get(), &QProgressDialog::canceled, box.get(), [&read] { read.cancel(); });
        read.acceptInput();
        count.start(CountEveryMs);
    });
    patience.start(PatienceMs);
    read.finish();
}
