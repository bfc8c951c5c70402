// Saves per second with one and with four workstations, on the database file and on a server database.
// Every workstation is a process of its own that keys and saves new notes of one to four lines for the given
// seconds; the figure is all saves of the run divided by its seconds.
//
// Usage: start a server (tools/pgtestcluster.sh start DIR), then
//   PELLORA_TEST_SERVER="host=DIR port=5432 user=postgres" bench_workstations [seconds]

#include "../tests/support/testserver.h"
#include "../tests/support/workstation.h"

#include "common/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {
// One workstation: saves new notes until the time is up and prints how many it saved.
int RunWorkstation(int id, const QString &target, int seconds)
{
    TDemoDM dm;
    DemoDM = &dm;
    if (target.startsWith(QLatin1String("server:"))) {
        ServerChoice server = TestServerDatabase::server();
        server.database = target.mid(7);
        dm.setServer(server);
    } else {
        dm.setDatabaseFile(target.mid(5));
    }
    qint64 saves = 0;
    try {
        dm.OpenConnection();
        Workstation station(dm, id, quint32(id));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < seconds * 1000) {
            station.KeyAndSaveNew();
            ++saves;
        }
    } catch (const PelloraError &e) {
        std::fprintf(stderr, "workstation %d: %s\n", id, qPrintable(e.message()));
        return 1;
    }
    DemoDM = nullptr;
    std::printf("%lld\n", static_cast<long long>(saves));
    return 0;
}

// Runs the workstations at once on the target; saves per second, or a negative figure when one failed.
double SavesPerSecond(const QString &target, int workstations, int seconds)
{
    QList<QProcess *> running;
    for (int id = 1; id <= workstations; ++id) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--workstation"), QString::number(id), target, QString::number(seconds)});
        running << p;
    }
    qint64 saves = 0;
    bool failed = false;
    for (QProcess *p : running) {
        failed |= !p->waitForFinished(seconds * 1000 + 60000) || p->exitCode() != 0;
        saves += p->readAllStandardOutput().trimmed().toLongLong();
        delete p;
    }
    return failed ? -1 : double(saves) / seconds;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--workstation"))
        return RunWorkstation(args[2].toInt(), args[3], args[4].toInt());
    if (!TestServerDatabase::available()) {
        std::fprintf(stderr, "PELLORA_TEST_SERVER is not set: start a server with tools/pgtestcluster.sh\n");
        return 2;
    }
    const int seconds = args.size() > 1 ? args[1].toInt() : 10;
    std::printf("%-8s %12s %10s\n", "database", "workstations", "saves/s");
    for (const int workstations : {1, 4}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("vrnDemo.mdb"));
        QFile::copy(QStringLiteral(PELLORA_DELIVERED_DB), file);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        std::printf("%-8s %12d %10.1f\n", "file", workstations,
                    SavesPerSecond(QStringLiteral("file:") + file, workstations, seconds));
        TestServerDatabase server;
        std::printf("%-8s %12d %10.1f\n", "server", workstations,
                    SavesPerSecond(QStringLiteral("server:") + server.name, workstations, seconds));
        std::fflush(stdout);
    }
    return 0;
}
