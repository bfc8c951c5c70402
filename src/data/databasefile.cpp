#include "data/databasefile.h"

#include "common/error.h"
#include "common/fileerror.h"
#include "common/leftovers.h"
#include "data/datamod.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace {
const QString BackupName = QStringLiteral("vrndemo.mdb");

using Tables = QMap<QString, QStringList>;

// Every table of a database with its columns in table order; false when the database cannot be read.
bool ReadTables(const QSqlDatabase &db, Tables &tables)
{
    QSqlQuery names(db);
    if (!names.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%'")))
        return false;
    QStringList list;
    while (names.next())
        list << names.value(0).toString();
    names.finish();
    QSqlQuery columns(db);
    if (!columns.prepare(QStringLiteral("select name from pragma_table_info(:t) order by cid")))
        return false;
    for (const QString &table : list) {
        columns.bindValue(QStringLiteral(":t"), table);
        if (!columns.exec())
            return false;
        QStringList inTable;
        while (columns.next())
            inTable << columns.value(0).toString();
        tables.insert(table, inTable);
    }
    columns.finish();
    return true;
}

bool Renamed(const QString &from, const QString &to)
{
    std::error_code error;
    // Replaces an existing target in one step.
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    return !error;
}
} // namespace

QString BackupFileIn(const QString &folder)
{
    const QDir dir(folder);
    const QStringList present = dir.entryList(QDir::Files);
    for (const QString &name : present) {
        if (name.compare(BackupName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(BackupName);
}

void CopyFileWhole(const QString &source, const QString &target)
{
    const auto failed = [&](const QFileDevice &file) {
        return PelloraError(QStringLiteral("不能把文件“%1”复制到“%2”：%3")
                                .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                                     FileErrorReason(file)));
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw failed(in);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw failed(out);
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        if (in.error() != QFileDevice::NoError)
            throw failed(in);
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            throw failed(out);
    }
    if (!out.commit())
        throw failed(out);
}

bool IsDatabaseLike(const QString &file, const QSqlDatabase &reference)
{
    Tables wanted;
    if (!QFileInfo(file).isFile() || !ReadTables(reference, wanted) || wanted.isEmpty())
        return false;
    const QString name = QStringLiteral("databasecheck");
    bool like = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery check(db);
            Tables present;
            like = check.exec(QStringLiteral("pragma quick_check")) && check.next()
                && check.value(0).toString() == QLatin1String("ok") && ReadTables(db, present);
            check.finish();
            for (auto table = wanted.cbegin(); like && table != wanted.cend(); ++table)
                like = present.value(table.key()) == table.value();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return like;
}

bool BackupDatabase(TDemoDM &dm, const QString &backupFile)
{
    // The file is copied while no connection holds it, so the copy is the database as last written.
    dm.democnn.close();
    bool copied = true;
    try {
        CopyFileWhole(dm.databaseFile(), backupFile);
    } catch (const PelloraError &) {
        copied = false;
    }
    dm.OpenConnection();
    return copied;
}

namespace {
// The copy of a restore is made and checked here, beside the database file, while the program still works on the
// database; only the rename needs the connection closed.
QString StagedRestore(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".restore");
}
} // namespace

void RemoveRestoreLeftovers(const QString &databaseFile)
{
    const QString staged = StagedRestore(databaseFile);
    QFile::remove(staged);
    RemoveInterruptedWrites(staged);
}

RestoreOutcome RestoreDatabase(TDemoDM &dm, const QString &source)
{
    const QString live = dm.databaseFile();
    const QString staged = StagedRestore(live);
    struct RemoveStaged
    {
        const QString &file;
        ~RemoveStaged() { QFile::remove(file); }
    } removeStaged{staged};
    try {
        CopyFileWhole(source, staged);
    } catch (const PelloraError &) {
        return RestoreOutcome::Failed;
    }
    if (!IsDatabaseLike(staged, dm.democnn.database()))
        return RestoreOutcome::NotADatabase;
    QFile::setPermissions(staged, QFileInfo(live).permissions());
    dm.democnn.close();
    const bool renamed = Renamed(staged, live);
    dm.OpenConnection();
    return renamed ? RestoreOutcome::Restored : RestoreOutcome::Failed;
}
