#include "data/serverlink.h"

#include "data/serverchoice.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>
#include <sys/socket.h>

namespace {
// libpq waits this long for each address of the server; its own lower bound is two seconds.
constexpr int ConnectSeconds = 3;
constexpr int ProbeSeconds = 3;

// A value of a libpq connection string, quoted.
QByteArray Quoted(const QString &value)
{
    QByteArray text = value.toUtf8();
    text.replace("\\", "\\\\").replace("'", "\\'");
    return '\'' + text + '\'';
}

} // namespace

namespace ServerLink {

PGconn *HandleOf(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the typedef or by the struct behind it.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

QString ConnectOptions(const ServerChoice &server)
{
    // An idle connection is probed after 5 s of silence, and given up after 3 probes 2 s apart; data the server
    // has not acknowledged within 10 s ends it as well.
    QString options = QStringLiteral("connect_timeout=%1;application_name=Pellora;keepalives=1;keepalives_idle=5;"
                                     "keepalives_interval=2;keepalives_count=3;tcp_user_timeout=10000")
                          .arg(ConnectSeconds);
    if (!server.service.isEmpty())
        options += QStringLiteral(";service=") + server.service;
    return options;
}

QByteArray ProbeInfo(const ServerChoice &server, const QString &password)
{
    QByteArray info = "connect_timeout=" + QByteArray::number(ProbeSeconds) + " application_name=Pellora";
    const auto add = [&info](const char *key, const QString &value) {
        if (!value.isEmpty())
            info += ' ' + QByteArray(key) + '=' + Quoted(value);
    };
    add("service", server.service);
    add("host", server.host);
    add("port", server.port > 0 ? QString::number(server.port) : QString());
    add("dbname", server.database);
    add("user", server.user);
    add("password", password);
    return info;
}

bool Answers(const QByteArray &probeInfo)
{
    return PQping(probeInfo.constData()) != PQPING_NO_RESPONSE;
}

bool IsGone(const QSqlDatabase &db)
{
    PGconn *conn = HandleOf(db);
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}

int SocketOf(const QSqlDatabase &db)
{
    PGconn *conn = HandleOf(db);
    return conn ? PQsocket(conn) : -1;
}

} // namespace ServerLink

StatementWatch::StatementWatch(QByteArray probeInfo) : m_probeInfo(std::move(probeInfo)), m_thread([this] { watch(); })
{
}

StatementWatch::~StatementWatch()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void StatementWatch::begin(int socket)
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_depth++ > 0)
            return;
        m_socket = socket;
        ++m_statement;
        m_since = std::chrono::steady_clock::now();
    }
    m_changed.notify_all();
}

void StatementWatch::end()
{
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_depth > 0 && --m_depth == 0)
        m_socket = -1;
}

void StatementWatch::watch()
{
    std::unique_lock<std::mutex> lock(m_lock);
    while (!m_stop) {
        m_changed.wait(lock, [this] { return m_stop || m_depth > 0; });
        if (m_stop)
            break;
        const quint64 statement = m_statement;
        auto probeAt = m_since + Patience;
        const auto running = [&] { return !m_stop && m_depth > 0 && m_statement == statement; };
        while (running()) {
            if (m_changed.wait_until(lock, probeAt, [&] { return !running(); }))
                break;
            lock.unlock();
            const bool answers = ServerLink::Answers(m_probeInfo);
            lock.lock();
            if (!running())
                break;
            if (!answers) {
                // The statement is still waiting on this socket, which stays open until it returns.
                ::shutdown(m_socket, SHUT_RDWR);
                break;
            }
            probeAt = std::chrono::steady_clock::now() + Patience;
        }
        // Sleeps until the next statement begins.
        m_changed.wait(lock, [&] { return m_stop || m_statement != statement; });
    }
}
