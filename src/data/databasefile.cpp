#include "data/databasefile.h"

#include "common/error.h"
#include "common/fileerror.h"
#include "common/leftovers.h"
#include "data/datamod.h"
#include "data/schemaupgrade.h"
#include "data/serverlink.h"
#include "data/serverschema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace {
const QString BackupName = QStringLiteral("vrndemo.mdb");

// The schema as SQLite keeps it: every table, index, trigger and view with the statement that made it, blanks
// run together. The tables and indexes SQLite makes for itself are left out; they follow from the rest.
bool ReadSchema(const QSqlDatabase &db, QStringList &schema)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select type, name, tbl_name, sql from sqlite_master "
                               "where name not like 'sqlite\\_%' escape '\\' order by type, name")))
        return false;
    while (q.next()) {
        // A column added later is written into the statement without the blanks the delivered one has.
        static const QRegularExpression blanksAroundPunctuation(QStringLiteral("\\s*([(),])\\s*"));
        const QString sql = q.value(3).toString().simplified().replace(blanksAroundPunctuation, QStringLiteral("\\1"));
        schema << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), sql}
                      .join(QLatin1Char('|'));
    }
    return true;
}

bool HasTriggersOrViews(const QStringList &schema)
{
    for (const QString &entry : schema) {
        if (entry.startsWith(QLatin1String("trigger|")) || entry.startsWith(QLatin1String("view|")))
            return true;
    }
    return false;
}

bool HoldsSuperUser(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select count(*) from zgxxb where py='005'")) && q.next() && q.value(0).toInt() == 1;
}

QString Quoted(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The server database as a libpq connection string, for the PostgreSQL tools; never with the password.
QString ConnectionString(const ServerChoice &server)
{
    QStringList parts;
    const auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            parts << QLatin1String(key) + QLatin1Char('=') + Quoted(value);
    };
    add("service", server.service);
    add("host", server.host);
    add("port", server.port > 0 ? QString::number(server.port) : QString());
    add("dbname", server.database);
    add("user", server.user);
    return parts.join(QLatin1Char(' '));
}

// pg_dump's custom-format archive of the server database, streamed into backupFile as a whole or not at all.
BackupOutcome DumpServer(const TDemoDM &dm, const QString &backupFile)
{
    QSaveFile out(backupFile);
    if (!out.open(QIODevice::WriteOnly))
        return BackupOutcome::Failed;
    QProcess dump;
    // A password the operator typed reaches pg_dump through its environment, never its command line.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString password = dm.democnn.database().password();
    if (!password.isEmpty())
        environment.insert(QStringLiteral("PGPASSWORD"), password);
    dump.setProcessEnvironment(environment);
    dump.start(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                                           QStringLiteral("--exclude-schema=") + ServerSchema::LocalSchemaPattern(),
                                           QStringLiteral("--dbname=") + ConnectionString(dm.server())});
    if (!dump.waitForStarted()) {
        out.cancelWriting();
        return dump.error() == QProcess::FailedToStart ? BackupOutcome::NoDumpProgram : BackupOutcome::Failed;
    }
    bool written = true;
    for (;;) {
        const QByteArray chunk = dump.readAllStandardOutput();
        written = written && out.write(chunk) == chunk.size();
        if (dump.state() == QProcess::NotRunning)
            break;
        dump.waitForReadyRead(500);
    }
    const QByteArray rest = dump.readAllStandardOutput();
    written = written && out.write(rest) == rest.size();
    if (!written || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        out.cancelWriting();
        qInfo("pg_dump: %s", dump.readAllStandardError().trimmed().constData());
        return ServerLink::Answers(ServerLink::ProbeInfo(dm.server(), password)) ? BackupOutcome::Failed
                                                                                 : BackupOutcome::ServerUnreachable;
    }
    return out.commit() ? BackupOutcome::BackedUp : BackupOutcome::Failed;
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

QString ServerBackupFileIn(const QString &folder, const ServerChoice &server)
{
    return QDir(folder).filePath((server.database.isEmpty() ? server.service : server.database) + QStringLiteral(".dump"));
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

QStringList DatabaseProblems(const QSqlDatabase &db, CheckDepth depth)
{
    // Ten problems are enough to tell a damaged file; the check stops there.
    QSqlQuery q(db);
    if (!q.exec(depth == CheckDepth::Quick ? QStringLiteral("pragma quick_check(10)")
                                           : QStringLiteral("pragma integrity_check(10)")))
        return {q.lastError().text()};
    QStringList problems;
    while (q.next())
        problems << q.value(0).toString();
    if (q.lastError().isValid())
        problems << q.lastError().text();
    if (problems == QStringList{QStringLiteral("ok")})
        return {};
    return problems.isEmpty() ? QStringList{QStringLiteral("no answer from the check")} : problems;
}

BackupOutcome BackupDatabase(TDemoDM &dm, const QString &backupFile)
{
    if (dm.onServer())
        return DumpServer(dm, backupFile);
    if (!DatabaseProblems(dm.democnn.database(), CheckDepth::Quick).isEmpty())
        return BackupOutcome::Damaged;
    // The file is copied while no connection holds it, so the copy is the database as last written.
    dm.democnn.close();
    bool copied = true;
    try {
        CopyFileWhole(dm.databaseFile(), backupFile);
    } catch (const PelloraError &) {
        copied = false;
    }
    dm.OpenConnection();
    return copied ? BackupOutcome::BackedUp : BackupOutcome::Failed;
}

namespace {
// The copy of a restore is made and checked here, beside the database file, while the program still works on the
// database; only the rename needs the connection closed.
QString StagedRestore(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".restore");
}

// What the copy of a restore is, opened read-only beside the database whose schema it must have.
RestoreOutcome CheckStaged(const QString &file, const QSqlDatabase &reference)
{
    QStringList wanted;
    if (!ReadSchema(reference, wanted) || wanted.isEmpty())
        return RestoreOutcome::Failed;
    const QString name = QStringLiteral("restorecheck");
    RestoreOutcome outcome = RestoreOutcome::NotOurs;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QStringList present;
            if (!ReadSchema(db, present)) {
                outcome = RestoreOutcome::NotOurs;
            } else if (!DatabaseProblems(db, CheckDepth::Full).isEmpty()) {
                outcome = RestoreOutcome::Damaged;
            } else {
                // A backup made by an earlier version is brought up to date in the copy, as its opening would; one
                // made by a later version would not open once in place.
                try {
                    UpgradeSchema(db);
                    // The names' character pairs are made afresh from the names, so that a backup changed outside
                    // the program still finds every name by its parts.
                    const bool pairsMade = db.transaction() && FillNamePairs(db, QString()) && db.commit();
                    if (!pairsMade)
                        db.rollback();
                    present.clear();
                    if (pairsMade && ReadSchema(db, present) && present == wanted && !HasTriggersOrViews(present)
                        && HoldsSuperUser(db))
                        outcome = RestoreOutcome::Restored;
                } catch (const NewerDatabase &) {
                    outcome = RestoreOutcome::Newer;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}
} // namespace

void RemoveRestoreLeftovers(const QString &databaseFile)
{
    const QString staged = StagedRestore(databaseFile);
    QFile::remove(staged);
    // The check writes the copy (its upgrade, its names' pairs): a write killed half-way leaves its journal.
    QFile::remove(staged + QStringLiteral("-journal"));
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
    const RestoreOutcome checked = CheckStaged(staged, dm.democnn.database());
    if (checked != RestoreOutcome::Restored)
        return checked;
    QFile::setPermissions(staged, QFileInfo(live).permissions());
    dm.democnn.close();
    const bool renamed = Renamed(staged, live);
    dm.OpenConnection();
    return renamed ? RestoreOutcome::Restored : RestoreOutcome::Failed;
}
