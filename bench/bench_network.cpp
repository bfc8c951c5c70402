// A workstation and its server over a slow network: confirming a line, saving a note of 50 lines, loading it, and
// the detail query of one month (about 20,000 lines), on the server's own socket and through a network that delays
// every packet by 1 ms and by 5 ms each way.
//
// As root the network is real: a network namespace joined to this one by a veth pair whose two ends delay their
// packets (netem), with the server reached inside it over TCP; the bench makes and removes them itself. Where that
// cannot be made (not root, no netem in the kernel) it says why and relays the connection through a process that
// holds every chunk of bytes for the delay in each direction instead.
//
// Usage: start a server (tools/pgtestcluster.sh start DIR), then
//   PELLORA_TEST_SERVER="host=DIR port=5432 user=postgres" bench_network

#include "benchtable.h"

#include "../tests/support/testserver.h"

#include "data/datamod.h"
#include "data/query.h"
#include "data/statements.h"
#include "document/docnumber.h"
#include "document/notearchive.h"
#include "document/noteline.h"
#include "document/workingnote.h"

#include <QCoreApplication>
#include <QDate>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Copies one direction of a relayed connection, each chunk held back for the delay after it arrived.
void Pump(int from, int to, std::chrono::microseconds delay)
{
    // Each chunk is one read from the source: its bytes and the moment they may be passed on,
    // which is the time of arrival plus the delay.
    struct Chunk
    {
        Clock::time_point due;
        QByteArray bytes;
    };
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Chunk> chunks;
    bool ended = false;
    // The writer sends chunks in arrival order, each after sleeping until it is due. The delay is
    // the same for all, so due times rise along the queue and waiting on the front never holds
    // back a later chunk. The reader below can keep queueing meanwhile.
    std::thread writer([&] {
        for (;;) {
            std::unique_lock hold(lock);
            arrived.wait(hold, [&] { return ended || !chunks.empty(); });
            // The wait returns with an empty queue only once the reader has ended, so chunks
            // already queued are all sent before the writer stops.
            if (chunks.empty())
                break;
            Chunk chunk = std::move(chunks.front());
            chunks.pop_front();
            // The lock is released before sleeping so that the reading side is not blocked for the
            // length of the delay.
            hold.unlock();
            std::this_thread::sleep_until(chunk.due);
            // send may take only part of a chunk, so it loops on the rest. MSG_NOSIGNAL turns a
            // closed peer into an error return instead of a signal. On an error the writer returns
            // at once and skips the shutdown below.
            for (qsizetype sent = 0; sent < chunk.bytes.size();) {
                const ssize_t n = ::send(to, chunk.bytes.constData() + sent, size_t(chunk.bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return;
                sent += n;
            }
        }
        ::shutdown(to, SHUT_WR);
    });
    // Each recv result becomes one chunk, of any size up to 64 KiB, and each chunk is delayed by
    // the same amount.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
        // 0 means the peer closed its side and a negative value is an error; both end the reading.
        if (n <= 0)
            break;
        std::lock_guard hold(lock);
        chunks.push_back({Clock::now() + delay, QByteArray(buffer, n)});
        arrived.notify_one();
    }
    {
        // Setting ended under the lock makes sure the writer's wait sees it, and the notify wakes
        // a writer idle on an empty queue.
        std::lock_guard hold(lock);
        ended = true;
        arrived.notify_one();
    }
    // Pump returns only after the writer has drained the queue or failed a send.
    writer.join();
}

// The relay: accepts TCP connections on address and joins each to the server's Unix socket, delaying both
// directions. Prints the port it listens on, then runs until it is ended.
int Relay(const QString &address, const QString &socketPath, int delayUs)
{
    // Port 0 lets the kernel choose a free port, which getsockname reads back. The port is printed
    // as the one line that startRelay reads.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = 0;
    ::inet_pton(AF_INET, address.toLatin1().constData(), &at.sin_addr);
    socklen_t size = sizeof at;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0 || ::listen(listener, 16) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&at), &size) != 0) {
        std::perror("relay");
        return 1;
    }
    std::printf("%d\n", ntohs(at.sin_port));
    std::fflush(stdout);
    const std::chrono::microseconds delay(delayUs);
    // This loop never returns; the relay process ends when ~NetworkPath kills it.
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un unixAt{};
        unixAt.sun_family = AF_UNIX;
        qstrncpy(unixAt.sun_path, socketPath.toLocal8Bit().constData(), sizeof unixAt.sun_path);
        if (::connect(server, reinterpret_cast<sockaddr *>(&unixAt), sizeof unixAt) != 0) {
            ::close(client);
            ::close(server);
            continue;
        }
        // Each connection gets a detached thread that runs one pump per direction and closes both
        // sockets once both have ended. Each direction carries the full delay, so one round trip
        // costs twice the delay: 10 ms at 5 ms.
        std::thread([client, server, delay] {
            std::thread back([=] { Pump(server, client, delay); });
            Pump(client, server, delay);
            back.join();
            ::close(client);
            ::close(server);
        }).detach();
    }
}

// Runs a program with its output merged into one channel. It returns -1 when the program has not
// finished within 10 s, and otherwise the exit code; a nonzero code also prints the output.
int Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(10000))
        return -1;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s %s: %s", qPrintable(program), qPrintable(args.join(QLatin1Char(' '))),
                     p.readAll().constData());
    return p.exitCode();
}

// The path from the workstation to the server at one delay: the address and port to connect to, while it lives.
class NetworkPath
{
public:
    // The tag, the pid modulo 100000, goes into the namespace and veth names.
    NetworkPath(const QString &socketPath, int delayMs) : m_tag(QString::number(QCoreApplication::applicationPid() % 100000))
    {
        // With netem the relay runs inside the namespace through "ip netns exec" and listens on
        // the inside address, 10.231.0.2. It is given a delay of 0, because the veth ends already
        // add the delay.
        if (delayMs > 0 && MakeNamespace(delayMs)) {
            m_how = QStringLiteral("netem");
            startRelay({QStringLiteral("netns"), QStringLiteral("exec"), ns(), QCoreApplication::applicationFilePath()},
                       QStringLiteral("10.231.0.2"), socketPath, 0);
            return;
        }
        // The fallback relay listens on loopback and adds the delay itself, converted to
        // microseconds; a delay of 0 gives a plain relay.
        m_how = delayMs > 0 ? QStringLiteral("relay") : QStringLiteral("relay, no delay");
        startRelay({QCoreApplication::applicationFilePath()}, QStringLiteral("127.0.0.1"), socketPath, delayMs * 1000);
    }

    // The relay is killed before the namespace is removed. Deleting end 'a' of the veth pair also
    // removes its peer.
    ~NetworkPath()
    {
        m_relay.kill();
        m_relay.waitForFinished();
        if (m_namespace) {
            Run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("del"), veth(QLatin1Char('a'))});
            Run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), ns()});
        }
    }

    // Set by startRelay; Measure's caller copies them into the server choice.
    QString host;
    int port = 0;
    QString how() const { return m_how; }

private:
    QString ns() const { return QStringLiteral("pellora-bench-") + m_tag; }
    QString veth(QChar end) const { return QStringLiteral("pbv%1").arg(m_tag) + end; }

    bool MakeNamespace(int delayMs)
    {
        // Namespaces and qdiscs need root, so any other user falls back to the relay.
        if (::geteuid() != 0) {
            std::fprintf(stderr, "not root: no network namespace; relaying with the delay instead\n");
            return false;
        }
        const QString a = veth(QLatin1Char('a')), b = veth(QLatin1Char('b')), delay = QStringLiteral("%1ms").arg(delayMs);
        const QString inside = ns();
        const QStringList netns = {QStringLiteral("netns"), QStringLiteral("exec"), inside};
        if (Run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("add"), inside}) != 0)
            return false;
        // Set as soon as the namespace exists, so the destructor deletes it if the object is
        // destroyed later.
        m_namespace = true;
        // The steps in order: a veth pair, with end b moved inside; a /30 with .1 outside and .2
        // inside; both ends and the inside loopback brought up; then a netem delay on each end's
        // root qdisc. Outgoing packets leave through a and replies through b, so each direction is
        // delayed once.
        const QList<std::pair<QString, QStringList>> steps = {
            {QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("add"), a, QStringLiteral("type"), QStringLiteral("veth"),
                                    QStringLiteral("peer"), QStringLiteral("name"), b}},
            {QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), b, QStringLiteral("netns"), inside}},
            {QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.231.0.1/30"), QStringLiteral("dev"), a}},
            {QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), a, QStringLiteral("up")}},
            {QStringLiteral("ip"), netns + QStringList{QStringLiteral("ip"), QStringLiteral("addr"), QStringLiteral("add"),
                                                       QStringLiteral("10.231.0.2/30"), QStringLiteral("dev"), b}},
            {QStringLiteral("ip"), netns + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"), b, QStringLiteral("up")}},
            {QStringLiteral("ip"), netns + QStringList{QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("set"),
                                                       QStringLiteral("lo"), QStringLiteral("up")}},
            {QStringLiteral("tc"), {QStringLiteral("qdisc"), QStringLiteral("add"), QStringLiteral("dev"), a, QStringLiteral("root"),
                                    QStringLiteral("netem"), QStringLiteral("delay"), delay}},
            {QStringLiteral("ip"), netns + QStringList{QStringLiteral("tc"), QStringLiteral("qdisc"), QStringLiteral("add"),
                                                       QStringLiteral("dev"), b, QStringLiteral("root"), QStringLiteral("netem"),
                                                       QStringLiteral("delay"), delay}},
        };
        // The first failing step undoes what was made, in case it exists, and clears m_namespace
        // so that the destructor does not repeat the removal.
        for (const auto &[program, args] : steps) {
            if (Run(program, args) != 0) {
                std::fprintf(stderr, "the delayed network could not be made; relaying with the delay instead\n");
                Run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("del"), a});
                Run(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("del"), inside});
                m_namespace = false;
                return false;
            }
        }
        return true;
    }

    // The first word of command is the program and the rest are its leading arguments, after which
    // "--relay address socket delay" is appended. The child, whether it is this program started
    // directly or the last word under ip netns exec, then sees exactly the five arguments main
    // checks for.
    void startRelay(QStringList command, const QString &address, const QString &socketPath, int delayUs)
    {
        const QString program = command.takeFirst();
        // The relay's stderr goes straight to ours and its stdout is kept to read the port. If
        // binding fails, it prints only an error and exits, so no line arrives and qFatal ends the
        // bench.
        m_relay.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_relay.start(program, command + QStringList{QStringLiteral("--relay"), address, socketPath, QString::number(delayUs)});
        if (!m_relay.waitForReadyRead(10000))
            qFatal("the relay did not start");
        host = address;
        port = m_relay.readLine().trimmed().toInt();
    }

    QString m_tag;
    QString m_how;
    bool m_namespace = false;
    QProcess m_relay;
};

// The customer stays fixed while the product cycles through 7 names, the batch through 5 and the
// quantity through 1 to 9. For example, i=12 gives 网络品5, B2, sl 4 and je 10.
NoteLine LineOf(const QString &number, int i)
{
    NoteLine line;
    line.djh = number;
    line.khmc = QStringLiteral("网络客户");
    line.drq = QDate::currentDate();
    line.spmc = QStringLiteral("网络品%1").arg(i % 7);
    line.xhgg = QStringLiteral("10g");
    line.dw = QStringLiteral("盒");
    line.jx = QStringLiteral("片剂");
    line.sccj = QStringLiteral("华北制药");
    line.ph = QStringLiteral("B%1").arg(i % 5);
    line.dj = 2.5;
    line.sl = 1 + i % 9;
    line.je = line.dj * line.sl;
    line.djlx = QStringLiteral("出库单");
    return line;
}

NoteArchive::Header HeaderOf(const QString &number, int lines)
{
    NoteArchive::Header header;
    header.djh = number;
    header.khmc = QStringLiteral("网络客户");
    header.drq = QDate::currentDate();
    header.djlx = QStringLiteral("出库单");
    header.zsl = lines;
    return header;
}

// Median milliseconds of each operation over one network path.
struct Figures
{
    double confirm = 0, save = 0, load = 0, query = 0;
};

Figures Measure(const ServerChoice &server)
{
    TDemoDM dm;
    // The global points at this local module only while Measure runs; it is reset before dm is
    // destroyed.
    DemoDM = &dm;
    dm.setServer(server);
    dm.OpenConnection();
    Figures f;
    WorkingNote working(dm);
    working.Clear();
    // Confirming a line of a customer, product and batch already known (the first confirmation makes them).
    QString number = NewDocumentNumber(dm);
    working.AddLine(LineOf(number, 0), QString());
    f.confirm = bench::medianMs(15, [&] { working.AddLine(LineOf(number, 0), QString()); });
    working.Clear();

    std::vector<double> saves, loads;
    QStringList saved;
    // Five notes of 50 lines each. The lines are added untimed and each save is timed once; the
    // results of Save are kept for the loads that follow.
    for (int round = 0; round < 5; ++round) {
        number = NewDocumentNumber(dm);
        for (int i = 0; i < 50; ++i)
            working.AddLine(LineOf(number, i), QString());
        saves.push_back(bench::medianMs(1, [&] { saved << NoteArchive(dm).Save(HeaderOf(number, 50), -1, false, true); }));
    }
    for (const QString &note : saved)
        loads.push_back(bench::medianMs(1, [&] { working.Load(note); }));
    // With five samples the median is element 2 after sorting.
    std::sort(saves.begin(), saves.end());
    std::sort(loads.begin(), loads.end());
    f.save = saves[saves.size() / 2];
    f.load = loads[loads.size() / 2];
    working.Clear();

    // The detail query's list of one month, as its page runs it with only the dates given.
    Query q(QStringLiteral("qbench"), dm.democnn.name());
    // Each run rebuilds and rebinds the statement, so its preparation counts in the figure. The
    // '%' patterns match every customer, so only the dates and the type narrow the rows.
    f.query = bench::medianMs(5, [&] {
        q.close();
        q.clear();
        q.add(QStringLiteral("select * from x_djmxb where (khmc like :khmc or khzjh like :khzjh )  and drq>= :rq0  and "
                             "drq<= :rq1  and djlx= :djlx  order by djh "));
        q.bindText(QStringLiteral("khmc"), QStringLiteral("%"));
        q.bindText(QStringLiteral("khzjh"), QStringLiteral("%"));
        q.bindText(QStringLiteral("rq0"), QStringLiteral("2024-03-01"));
        q.bindText(QStringLiteral("rq1"), QStringLiteral("2024-03-31"));
        q.bindText(QStringLiteral("djlx"), QStringLiteral("出库单"));
        q.open();
    });
    // SeedMonth puts 20,000 lines in March 2024, so fewer than 10,000 means the query did not read
    // the seeded month.
    if (q.recordCount() < 10000)
        qFatal("the month holds %d lines", q.recordCount());
    q.close();
    DemoDM = nullptr;
    return f;
}

// One month of about 20,000 outbound lines, as the detail query meets them in a busy branch.
void SeedMonth(const QString &database)
{
    {
        // generate_series gives i from 1 to 20,000, and the date is March 1 plus i % 31, which
        // stays within March. For example, i=40 gives 2024-03-10 and djh "20240310000001", with
        // i/31 padded to six digits. There are 500 customers and 3000 products. analyze refreshes
        // the planner's statistics after the insert.
        QSqlDatabase db = TestServerDatabase::connect(QStringLiteral("benchseed"), database);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral(
                "insert into x_djmxb(djh,khmc,khzjh,drq,spmc,xhgg,dw,dj,sl,je,sccj,jx,ph,djlx,iid) "
                "select to_char(date '2024-03-01' + (i % 31), 'YYYYMMDD') || lpad((i / 31)::text, 6, '0'), "
                "'客户' || (i % 500), 'KH' || (i % 500), date '2024-03-01' + (i % 31), "
                "'品名' || (i % 3000), '10g', '盒', 2.5, 1 + i % 9, 2.5 * (1 + i % 9), '华北制药', '片剂', 'B1', "
                "'出库单', i from generate_series(1, 20000) as i"))
            || !q.exec(QStringLiteral("analyze")))
            qFatal("seeding the month: %s", qPrintable(q.lastError().text()));
    }
    // Called after the inner scope has released the connection's handle.
    QSqlDatabase::removeDatabase(QStringLiteral("benchseed"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // This is the relay mode that startRelay launches on this same program.
    if (args.size() == 5 && args[1] == QLatin1String("--relay"))
        return Relay(args[2], args[3], args[4].toInt());
    if (!TestServerDatabase::available()) {
        std::fprintf(stderr, "PELLORA_TEST_SERVER is not set: start a server with tools/pgtestcluster.sh\n");
        return 2;
    }
    const ServerChoice cluster = TestServerDatabase::server();
    // The server's Unix socket lies in the host directory and is named after its port, with 5432
    // used when no port is given.
    const QString socketPath = QStringLiteral("%1/.s.PGSQL.%2").arg(cluster.host).arg(cluster.port > 0 ? cluster.port : 5432);
    TestServerDatabase database;
    SeedMonth(database.name);

    struct Column
    {
        QString name;
        Figures figures;
    };
    QList<Column> columns;
    ServerChoice local = database.choice();
    // The first column connects directly with no relay. Its query figure also sets the query's
    // goal.
    columns.append({QStringLiteral("socket"), Measure(local)});
    for (const int delay : {1, 5}) {
        // Each path lives only for its own iteration, so the relay and namespace of 1 ms are gone
        // before 5 ms begins.
        NetworkPath path(socketPath, delay);
        // Only the host and port change, so every column works on the same seeded database.
        ServerChoice over = database.choice();
        over.host = path.host;
        over.port = path.port;
        columns.append({QStringLiteral("%1 ms (%2)").arg(delay).arg(path.how()), Measure(over)});
    }

    std::printf("%-28s", "ms, median");
    for (const Column &c : columns)
        std::printf(" %20s", qPrintable(c.name));
    std::printf(" %14s\n", "goal at 5 ms");
    const double localQuery = columns.front().figures.query;
    // Each row holds its label, the Figures member it reads and its goal at 5 ms. The query's goal
    // is twice the socket figure, for example 80.0 when the socket took 40.0.
    const QList<std::tuple<const char *, double Figures::*, QString>> rows = {
        {"confirm a line", &Figures::confirm, QStringLiteral("60")},
        {"save a 50-line note", &Figures::save, QStringLiteral("100")},
        {"load it", &Figures::load, QStringLiteral("60")},
        {"detail query, one month", &Figures::query, QString::number(2 * localQuery, 'f', 1)},
    };
    for (const auto &[name, member, goal] : rows) {
        std::printf("%-28s", name);
        for (const Column &c : columns)
            std::printf(" %20.1f", c.figures.*member);
        std::printf(" %14s\n", qPrintable(goal));
    }
    return 0;
}
