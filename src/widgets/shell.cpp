#include "widgets/shell.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace {
Shell::Opener &opener()
{
    static Shell::Opener instance;
    return instance;
}
} // namespace

void Shell::setOpener(Opener o)
{
    opener() = std::move(o);
}

bool Shell::open(const QString &file)
{
    if (opener())
        return opener()(file);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener starts in the background and reports nothing: its own database says whether any
    // program takes this type of file.
    const QString type = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(3000) || query.readAllStandardOutput().trimmed().isEmpty())
        return false;
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
