#include "widgets/filedialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

namespace {
FileDialogs::Responder &responder()
{
    static FileDialogs::Responder instance;
    return instance;
}

// The file model writes a file's date in the system's locale, which on a desktop left in English or C reads
// "14 Dec": the dates are written in the program's own locale instead.
class LocaleDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == DateColumn) {
            if (const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int DateColumn = 3;
};

// Qt's own dialog rather than the desktop's, so that it speaks the program's language and locale, listing the
// files with their size, type and date in columns as wide as what they show.
QString Run(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
            QFileDialog::FileMode mode, QString *selectedFilter = nullptr)
{
    QFileDialog dialog(parent, caption, directory, filter);
    dialog.setObjectName(QStringLiteral("FileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setLocale(QLocale());
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (mode == QFileDialog::AnyFile) {
        // The callers ask their own question about a file that is there.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    dialog.setViewMode(QFileDialog::Detail);
    dialog.setProxyModel(new LocaleDates(&dialog));
    for (QTreeView *view : dialog.findChildren<QTreeView *>())
        view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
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
        return Run(parent, caption, directory, filter, QFileDialog::AnyFile, selectedFilter);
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
    return Run(parent, caption, directory, filter, QFileDialog::ExistingFile);
}

QString FileDialogs::folder(QWidget *parent, const QString &caption, const QString &directory)
{
    if (responder())
        return responder()(Kind::Folder, caption, QString());
    return Run(parent, caption, directory, QString(), QFileDialog::Directory);
}
