#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class QSqlDatabase;
struct ServerChoice;
typedef struct pg_conn PGconn;

// What the program needs to know of its link to a PostgreSQL server below Qt's driver.
namespace ServerLink {

// The connection options of libpq for Qt's driver: a connect that waits at most a few seconds, and keepalives and
// a TCP user timeout that end a connection whose network went silent, while idle or while a statement waits.
QString ConnectOptions(const ServerChoice &server);

// libpq's connection string of the server, for the short probes below, with the credentials the connection was
// made with: the password typed, or none, for libpq to take it where it took it then. A probe never tries a
// password file the connection did not use, which a server would log as a failed login.
QByteArray ProbeInfo(const ServerChoice &server, const QString &password);

// Whether the server answers a connection attempt within three seconds (it need not accept the user).
bool Answers(const QByteArray &probeInfo);

// Whether the connection to the server is gone, as opposed to open with a statement refused.
bool IsGone(const QSqlDatabase &db);

// libpq's connection below Qt's driver, null when db is no PostgreSQL connection.
PGconn *HandleOf(const QSqlDatabase &db);

// The socket of the connection, -1 when it has none.
int SocketOf(const QSqlDatabase &db);

} // namespace ServerLink

// Watches the statements of one server connection from a thread of its own. A network that stops answering while
// the connection is busy (a switch that hangs, a router that drops the link) leaves the statement waiting for an
// answer that may never come; once a statement has waited a few seconds, the watch asks the server for a new
// connection, and when that goes unanswered too, shuts the waiting socket, so that the statement fails at once
// and the connection counts as lost. A statement that is merely long, on a server that answers, goes on.
class StatementWatch
{
public:
    explicit StatementWatch(QByteArray probeInfo);
    ~StatementWatch();
    StatementWatch(const StatementWatch &) = delete;
    StatementWatch &operator=(const StatementWatch &) = delete;

    // A statement on the socket starts or ends; nested starts count once.
    void begin(int socket);
    void end();

    // How long a statement waits before the server is asked whether it still answers.
    static constexpr std::chrono::milliseconds Patience{3000};

private:
    void watch();

    const QByteArray m_probeInfo;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_depth = 0;
    int m_socket = -1;
    quint64 m_statement = 0;
    std::chrono::steady_clock::time_point m_since;
    bool m_stop = false;
    std::thread m_thread;
};
