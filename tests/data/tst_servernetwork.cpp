// Workstations on other machines reach the server through the settings the README gives: a server that listens
// on its network address and a pg_hba.conf line for the office network. Each machine is a network namespace joined
// to this one by a veth pair; the workstation in the office network connects, one outside it is refused with the
// program's message. Namespaces need root (the CI runs as root).

#include "../support/testcluster.h"
#include "../support/testserver.h"

#include "common/error.h"
#include "data/connection.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {
int Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The README's pg_hba.conf line for the office network, its words.
QStringList ReadmeHbaLine()
{
    QFile readme(QStringLiteral(PELLORA_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression line(QStringLiteral("^\\s*host\\s+pellora\\s+kp\\s+\\S+\\s+scram-sha-256\\s*$"),
                                         QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(readme.readAll())).captured(0).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                            Qt::SkipEmptyParts);
}

// A machine of its own: a network namespace with one end of a veth pair at 10.232.N.2/24, the other end here at
// 10.232.N.1. Removed when it goes, whatever the test's outcome; a run killed before that leaves it to the next.
class Machine
{
public:
    explicit Machine(int network) : m_network(network)
    {
        const QString inside = name(), here = veth('h'), there = veth('m');
        const QStringList exec{QStringLiteral("netns"), QStringLiteral("exec"), inside, QStringLiteral("ip")};
        made = Run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), inside}) == 0
               && Run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("add"), here, QStringLiteral("type"),
                                              QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), there})
                      == 0
               && Run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), there, QStringLiteral("netns"), inside}) == 0
               && Run(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("add"), serverAddress() + QStringLiteral("/24"),
                                              QStringLiteral("dev"), here})
                      == 0
               && Run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), here, QStringLiteral("up")}) == 0
               && Run(QStringLiteral("ip"), exec + QStringList{QStringLiteral("addr"), QStringLiteral("add"),
                                                                QStringLiteral("10.232.%1.2/24").arg(network),
                                                                QStringLiteral("dev"), there})
                      == 0
               && Run(QStringLiteral("ip"), exec + QStringList{QStringLiteral("link"), QStringLiteral("set"), there, QStringLiteral("up")}) == 0;
    }
    ~Machine()
    {
        Run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("del"), veth('h')});
        Run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), name()});
    }

    // Removes the machines of runs whose process is gone.
    static void RemoveLeftOvers()
    {
        QProcess list;
        list.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("list")});
        list.waitForFinished();
        for (const QString &line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString ns = line.section(QLatin1Char(' '), 0, 0);
            bool isNumber = false;
            const int owner = ns.section(QLatin1Char('-'), 2, 2).toInt(&isNumber);
            if (ns.startsWith(QLatin1String("pellora-net-")) && isNumber && ::kill(owner, 0) != 0 && errno == ESRCH)
                Run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), ns});
        }
    }

    QString name() const
    {
        return QStringLiteral("pellora-net-%1-%2").arg(QCoreApplication::applicationPid()).arg(m_network);
    }
    QString serverAddress() const { return QStringLiteral("10.232.%1.1").arg(m_network); }
    QString networkOf() const { return QStringLiteral("10.232.%1.0/24").arg(m_network); }

    // Starts the program's connection there, to the server at this machine's other end; what it says.
    QString connect(const ServerChoice &server, const QString &password) const
    {
        QProcess workstation;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PELLORA_NET_PASSWORD"), password);
        workstation.setProcessEnvironment(environment);
        workstation.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), name(),
                                                 QCoreApplication::applicationFilePath(), QStringLiteral("--connect"),
                                                 serverAddress(), server.database, server.user});
        if (!workstation.waitForFinished(60000))
            return QStringLiteral("<no end>");
        return QString::fromUtf8(workstation.readAllStandardOutput()).trimmed();
    }

    bool made = false;

private:
    QString veth(char end) const
    {
        return QStringLiteral("pn%1%2%3").arg(QCoreApplication::applicationPid() % 100000).arg(m_network).arg(QLatin1Char(end));
    }
    int m_network;
};

// The workstation's side, run inside a machine: opens the server database as the program does.
int ConnectFromHere(const QStringList &arguments)
{
    ServerChoice server;
    server.host = arguments.value(2);
    server.port = 5432;
    server.database = arguments.value(3);
    server.user = arguments.value(4);
    Connection connection(QStringLiteral("net"));
    try {
        connection.openServer(server, qEnvironmentVariable("PELLORA_NET_PASSWORD"));
        connection.close();
        std::printf("connected\n");
        return 0;
    } catch (const PelloraError &e) {
        std::printf("%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
} // namespace

class TestServerNetwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!TestServerDatabase::available())
            QSKIP("PELLORA_TEST_SERVER is not set: ./test.sh starts a test server");
        QVERIFY2(ReadmeHbaLine().size() == 5, "the README gives no pg_hba.conf line for the office network");
        if (::geteuid() != 0)
            QSKIP("network namespaces need root");
        Machine::RemoveLeftOvers();
    }

    void aWorkstationOnTheOfficeNetworkConnectsAnotherIsRefused()
    {
        const Machine office(1), elsewhere(2);
        if (!office.made || !elsewhere.made)
            QSKIP("this kernel makes no network namespaces");
        TestCluster cluster;
        qputenv("PELLORA_TEST_SERVER", cluster.connInfo().toLocal8Bit());
        const PasswordRole role(QStringLiteral("Office1"));
        TestServerDatabase database;
        // The README's line, for this database, this user and the office's network.
        QStringList hba = ReadmeHbaLine();
        hba[1] = database.name;
        hba[2] = role.name;
        hba[3] = office.networkOf();
        QFile settings(cluster.folder() + QStringLiteral("/data/pg_hba.conf"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray local = settings.readAll();
        settings.close();
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(hba.join(QLatin1Char(' ')).toUtf8() + '\n' + local);
        settings.close();
        cluster.stop();
        cluster.startListening(office.serverAddress() + QLatin1Char(',') + elsewhere.serverAddress());

        ServerChoice server = database.choice();
        server.user = role.name;
        QCOMPARE(office.connect(server, QStringLiteral("Office1")), QStringLiteral("connected"));
        QCOMPARE(elsewhere.connect(server, QStringLiteral("Office1")),
                 QStringLiteral("服务器拒绝了这台计算机的连接：服务器的 pg_hba.conf 没有准许它。请管理员按 README 的"
                                "“Several workstations on a PostgreSQL server”一节设置服务器。"));
        // The office's workstation with a wrong password is asked for it again, not refused as a machine.
        QCOMPARE(office.connect(server, QStringLiteral("wrong")), QStringLiteral("服务器没有接受这个密码。"));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--connect"))
        return ConnectFromHere(app.arguments());
    QTEST_SET_MAIN_SOURCE_PATH
    TestServerNetwork test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_servernetwork.moc"
