#include "widgets/filedialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
FileDialogs::Responder &responder()
{
    static FileDialogs::Responder instance;
    return instance;
}
} // namespace

void FileDialogs::setResponder(Responder r)
{
    responder() = std::move(r);
}

QString FileDialogs::saveFile(QWidget *parent, const QString &caption, const QString &filter,
                              const QString &directory, QString *selectedFilter)
{
    if (!responder())
        return QFileDialog::getSaveFileName(parent, caption, directory, filter, selectedFilter,
                                            QFileDialog::DontConfirmOverwrite);
    const QString answer = responder()(Kind::SaveFile, caption, filter);
    if (selectedFilter) {
        const QStringList filters = filter.split(QStringLiteral(";;"));
        *selectedFilter = filters.first();
        for (const QString &f : filters) {
            const QString pattern = f.section(QLatin1Char('('), 1).chopped(1);
            if (QDir::match(pattern.split(QLatin1Char(' ')), QFileInfo(answer).fileName()))
                *selectedFilter = f;
        }
    }
    return answer;
}

QString FileDialogs::openFile(QWidget *parent, const QString &caption, const QString &filter,
                              const QString &directory)
{
    if (responder())
        return responder()(Kind::OpenFile, caption, filter);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QString FileDialogs::folder(QWidget *parent, const QString &caption, const QString &directory)
{
    if (responder())
        return responder()(Kind::Folder, caption, QString());
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}
