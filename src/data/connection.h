#pragma once

#include "common/error.h"
#include "data/serverchoice.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSqlError;
class StatementWatch;

// Opening a server database failed because the server wants a password that neither PostgreSQL's password file
// nor its service file gave, or the one given was wrong; the message says why the one given was refused, and is
// empty when none was given.
class PasswordRequired : public PelloraError
{
public:
    using PelloraError::PelloraError;
};

// The server answered, but the program cannot or must not work on its database (this computer or the user lacks a
// right, the database is not the program's); the message says why, in the operator's words.
class ServerRefused : public PelloraError
{
public:
    using PelloraError::PelloraError;
};

// The connection to the server was lost while a statement ran (the server restarted, the session was ended, the
// network failed), or the database file went away: not a statement the database refused. The running
// transaction is gone with it, unless this was its commit.
class ConnectionLost : public PelloraError
{
public:
    using PelloraError::PelloraError;
};

// How the program passes the time while it connects to the server again (it shows "正在重新连接服务器……" with
// "取消"); one object for one reconnection, closed when it is destroyed.
class ReconnectWait
{
public:
    virtual ~ReconnectWait() = default;
    // Passes up to ms milliseconds, returning early once ready() holds; false when the operator cancelled.
    virtual bool pass(int ms, const std::function<bool()> &ready) = 0;
};

// The one database connection of the program: on the database file in the program's folder, or on the server
// database that several workstations share.
class Connection
{
public:
    explicit Connection(const QString &name);
    ~Connection();

    QString name() const { return m_name; }
    // Opens the given database file; raises PelloraError when the file is missing or is no database.
    void open(const QString &file);
    // Opens the server database and this workstation's own working and staging tables; raises PasswordRequired
    // when the server wants a password it did not get, ServerRefused when the database holds no tables of the
    // program or the workstation's own tables are not its own, PelloraError for every other failure.
    // Working and staging tables live in a schema of the workstation's own on the server, so that they outlast a
    // lost connection; they are made afresh, empty, here.
    void openServer(const ServerChoice &server, const QString &password);
    // On a server: raises ServerRefused unless the working and staging tables that the statements name are this
    // workstation's own, in its schema.
    void requireOwnTables();
    void close();
    // The connection of the given name, when one exists.
    static Connection *named(const QString &name);
    bool isOpen() const;
    bool isServer() const { return m_server; }
    QString file() const { return m_file; }
    QSqlDatabase database() const;

    // Transactions nest: only the outermost one commits or rolls back. On the database file a transaction takes the
    // file's write lock at once, so that two connections never both read and then both wait to write.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // The steps that several workstations must take one after another: saving or deleting a note (its number and
    // the stock effect of its earlier version), and keeping the master data of a confirmed line.
    enum class Turn { Notes = 1, MasterData = 2 };
    // Inside a transaction, waits until no other workstation holds the turn, and holds it until the transaction
    // ends. On the database file every write transaction already runs alone.
    void waitForTurn(Turn turn);

    // Runs steps as one transaction that survives a lost connection: the connection is made again (see
    // reconnect()), and when the server shows that the transaction was not committed, the steps run once more on
    // the new connection; a commit whose answer was lost is never run twice. A transaction inside another is part
    // of it; steps must write nothing but through the connection.
    void runTransaction(const std::function<void()> &steps);
    // Runs a statement that only reads, outside a transaction; after a lost connection it is read again on the
    // new one.
    void runRead(const std::function<void()> &reading);
    // Before a statement: a connection lost earlier is made again first.
    void ensureConnected();
    // A statement on the connection failed: raises ConnectionLost when the connection is gone, else PelloraError
    // in the user's words.
    [[noreturn]] void fail(const QSqlError &error);
    // fail() of the connection of db, or the plain error for a database that belongs to no Connection.
    [[noreturn]] static void Fail(const QSqlDatabase &db, const QSqlError &error);

    // Marks a statement running on the server, so that a network gone silent ends it within seconds.
    class Busy
    {
    public:
        explicit Busy(Connection &connection);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        StatementWatch *m_watch;
    };

    // Connects again after the connection was lost, for at most ReconnectSeconds, backing off between attempts,
    // while the installed wait shows it; on the server the workstation's session comes back as it was (its own
    // working tables, its slot) once the lost session has ended on the server. Raises PelloraError when the
    // operator cancels or the time is over; the next action tries again.
    void reconnect();
    static constexpr int ReconnectSeconds = 30;
    using WaitFactory = std::function<std::unique_ptr<ReconnectWait>()>;
    static void setReconnectWait(WaitFactory factory);

    // A statement on the server whose answer is slow to come (a lock held by another workstation, a server that
    // stopped answering) is waited for with the installed wait ("正在等待服务器答复……" with "取消"), whatever the
    // statement; false when the operator cancelled.
    static bool WaitForAnswer(const std::function<bool()> &answered);
    static void setAnswerWait(WaitFactory factory);
    // The operator cancelled the wait for a statement on db, whose connection is given up: raises ActionCancelled,
    // the transaction under way doomed; the next action connects again.
    [[noreturn]] static void Abandoned(const QSqlDatabase &db);

private:
    void useDriver(const QString &driver);
    void openSession(bool again);
    void endLostSession();
    // Makes the working lines' sequence and moves it past the shared tables' lines, in a transaction of its own.
    void prepareLineNumbers();
    // At the beginning of a transaction: the shared tables are not those the session found (a restore). Raises
    // PelloraError, having rolled the transaction back.
    [[noreturn]] void tablesReplaced(const QString &mark);
    void closeLink();
    bool linkGone() const;
    [[noreturn]] void lose();
    // Whether the transaction whose commit answer was lost is stored, once the server knows; forgets it.
    bool pendingCommitStored();
    void exec(const QString &statement);
    // steps between a begin and a commit, rolled back when they fail.
    void transactOnce(const std::function<void()> &steps);

    QString m_name;
    QString m_file;
    bool m_server = false;
    int m_depth = 0;
    bool m_failed = false;
    // The connection was lost and not yet made again.
    bool m_lost = false;
    ServerChoice m_choice;
    QString m_password;
    // The workstation's number among those connected: its working tables' schema and its session lock.
    int m_slot = 0;
    // The session on the server, to end it after a lost connection when the server still runs it.
    QString m_backendPid;
    QString m_backendStart;
    // Which shared tables the workstation works on: made again by a restore, they are told apart by it.
    QString m_tablesMark;
    // The id of the transaction under way on the server, kept until its commit is answered or it is undone.
    std::optional<QString> m_pendingXid;
    std::unique_ptr<StatementWatch> m_watch;
};
