/*
 * Decides once per run where the program's data lives, and fills that folder from the delivered
 * files. Choose picks the program folder only when no installed database sits in share/pellora and
 * the program folder is writable; otherwise it picks the user's application data folder. Path
 * caches that choice, so every File call in the run agrees on one folder. Prepare then copies the
 * database, sample sheets and report templates into a data folder that is not the program folder,
 * keeping any file already there.
 */
#include "common/datafolder.h"

#include "common/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString Database = QStringLiteral("vrnDemo.mdb");
const QString Templates = QStringLiteral("report");

// The delivered files installed beside the program's installation: bin/pellora and share/pellora/.
QString InstalledFiles(const QString &programFolder)
{
    return QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral("../share/pellora")));
}

QString UserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void CopyIfAbsent(const QString &source, const QString &target)
{
    // An existing file stays untouched, which also makes filling safe to repeat at every start.
    if (QFileInfo::exists(target))
        return;
    // QFile::copy writes a temporary file and renames it: a first start killed midway leaves no half database.
    if (!QFile::copy(source, target))
        throw PelloraError(QStringLiteral("不能建立数据文件“%1”。").arg(QDir::toNativeSeparators(target)));
    // Installed files are read-only; the user's copies are the user's to change.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
}
} // namespace

namespace DataFolder {

QString Choose(const QString &programFolder, const QString &installedFiles, const QString &userFolder)
{
    // A program in /opt/x/bin with /opt/x/share/pellora/vrnDemo.mdb present gets the user folder
    // even when it could write its own folder. A portable copy with no share folder, in a writable
    // folder, keeps its data beside itself.
    if (!QFileInfo(QDir(installedFiles).filePath(Database)).isFile() && QFileInfo(programFolder).isWritable())
        return programFolder;
    return userFolder;
}

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString DeliveredFiles()
{
    const QString installed = InstalledFiles(ProgramFolder());
    // Without an installed database, the delivered files are the ones beside the executable.
    return QFileInfo(QDir(installed).filePath(Database)).isFile() ? installed : ProgramFolder();
}

QString Path()
{
    // A function-local static is initialised once, so a later change in folder permissions cannot
    // move the data during a run.
    static const QString path = Choose(ProgramFolder(), InstalledFiles(ProgramFolder()), UserFolder());
    return path;
}

QString File(const QString &name)
{
    return QDir(Path()).filePath(name);
}

void Fill(const QString &folder, const QString &delivered)
{
    const QDir from(delivered);
    const QDir to(folder);
    // Making the template folder inside the target also makes the target and its parents. mkpath
    // succeeds when they already exist.
    if (!to.mkpath(Templates))
        throw PelloraError(QStringLiteral("不能建立数据文件夹“%1”。").arg(QDir::toNativeSeparators(to.filePath(Templates))));
    CopyIfAbsent(from.filePath(Database), to.filePath(Database));
    for (const QString &sheet : from.entryList({QStringLiteral("*.xls")}, QDir::Files))
        CopyIfAbsent(from.filePath(sheet), to.filePath(sheet));
    const QDir templates(from.filePath(Templates));
    for (const QString &file : templates.entryList({QStringLiteral("*.rmf")}, QDir::Files))
        CopyIfAbsent(templates.filePath(file), to.filePath(Templates + QLatin1Char('/') + file));
}

void Prepare()
{
    // The program folder already holds the delivered files, so there is nothing to copy there.
    if (Path() != ProgramFolder())
        Fill(Path(), DeliveredFiles());
}

} // namespace DataFolder
