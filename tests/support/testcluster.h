#pragma once

// A throwaway PostgreSQL server that a test or benchmark stops and starts as it likes, made and removed by the
// project's script (tools/pgtestcluster.sh), so that no other test loses its connection meanwhile. Its folder names
// the process it belongs to; a run killed before it could stop its server leaves it to the next run, which stops it.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

class TestCluster
{
public:
    TestCluster() : dir(QStringLiteral("/tmp/pellora-rc-%1").arg(QCoreApplication::applicationPid()))
    {
        StopLeftOvers();
        if (QProcess::execute(QStringLiteral("bash"), {Script(), QStringLiteral("start"), dir}) != 0)
            qFatal("cannot start a test server in %s", qPrintable(dir));
    }
    ~TestCluster() { QProcess::execute(QStringLiteral("bash"), {Script(), QStringLiteral("stop"), dir}); }

    // What PELLORA_TEST_SERVER would name.
    QString connInfo() const { return QStringLiteral("host=%1 port=5432 user=postgres").arg(dir); }
    QString socket() const { return dir + QStringLiteral("/.s.PGSQL.5432"); }

    void restart() const { ctl({QStringLiteral("restart"), QStringLiteral("-m"), QStringLiteral("fast")}); }
    void stop() const { ctl({QStringLiteral("stop"), QStringLiteral("-m"), QStringLiteral("fast")}); }
    // Starts the server as the script does; returns once it accepts connections.
    void start() const { startListening(QString()); }
    // Starts it listening on TCP port 5432 of the given addresses too, as listen_addresses names them.
    void startListening(const QString &addresses) const
    {
        ctl({QStringLiteral("start"), QStringLiteral("-l"), dir + QStringLiteral("/server.log"), QStringLiteral("-o"),
             QStringLiteral("-k %1 -c listen_addresses=%2 -p 5432 -c fsync=off -c synchronous_commit=off").arg(dir, addresses)});
    }
    // The server's folder, with its settings in data/.
    QString folder() const { return dir; }

private:
    // Stops the servers whose process is gone.
    static void StopLeftOvers()
    {
        const QDir tmp(QStringLiteral("/tmp"));
        for (const QString &name : tmp.entryList({QStringLiteral("pellora-rc-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool isNumber = false;
            const pid_t owner = name.section(QLatin1Char('-'), 2).toInt(&isNumber);
            if (isNumber && owner > 0 && kill(owner, 0) != 0 && errno == ESRCH)
                QProcess::execute(QStringLiteral("bash"), {Script(), QStringLiteral("stop"), tmp.filePath(name)});
        }
    }

    static QString Script() { return QStringLiteral(PELLORA_SOURCE_DIR "/tools/pgtestcluster.sh"); }

    // pg_ctl of the newest installed server, run by its owner as the script runs it.
    void ctl(const QStringList &arguments) const
    {
        const QDir lib(QStringLiteral("/usr/lib/postgresql"));
        QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QStringList command{lib.filePath(versions.last() + QStringLiteral("/bin/pg_ctl")), QStringLiteral("-D"),
                            dir + QStringLiteral("/data"), QStringLiteral("-w"), QStringLiteral("-s")};
        command += arguments;
        QString program = command.takeFirst();
        if (geteuid() == 0) {
            command = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + command;
            program = QStringLiteral("runuser");
        }
        if (QProcess::execute(program, command) != 0)
            qWarning("pg_ctl %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
    }

    QString dir;
};
