/*
 * Wraps Qt's file dialogs so that a responder function, when one is set, answers in place of any
 * dialog. The responder receives the kind of dialog, the caption and the filter; it never sees the
 * parent or the starting directory. Setting a responder that tests false brings the real dialogs
 * back.
 */
#include "common/filedialogs.h"

#include <QFileDialog>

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
                              const QString &directory)
{
    if (responder())
        return responder()(Kind::SaveFile, caption, filter);
    // Qt asks no overwrite question here, so any such question is left to the caller.
    return QFileDialog::getSaveFileName(parent, caption, directory, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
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
