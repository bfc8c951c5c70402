#include "widgets/shell.h"

#include <QDesktopServices>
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

void Shell::open(const QString &file)
{
    if (opener())
        opener()(file);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
