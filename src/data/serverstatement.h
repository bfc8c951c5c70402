#pragma once

#include "data/bindings.h"
#include "data/resultstore.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QStringList>

#include <memory>
#include <vector>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// Runs statements on a PostgreSQL server in as few round trips as they allow: a statement and its parameters go
// out together (where Qt's driver prepares, runs and releases a statement in three), and writes whose answers
// nobody waits for go out ahead in a pipeline that the next statement that waits ends, all of it answered in that
// statement's round trip. The parameters travel apart from the text, so no value can change the statement.
class ServerStatement
{
public:
    // The statement with its named parameters (":name") turned into numbered ones ($1, $2 ...) in the order they
    // first appear, each with its bound value (null when unbound); a name used twice is one parameter. Text in
    // quotes and casts ("::") are left alone.
    struct Numbered
    {
        QByteArray text;
        Bindings parameters;
    };
    static Numbered Number(const QString &sql, const Bindings &bindings);

    // Runs the statement (after what was sent ahead) and keeps every row, each column stored as Qt's driver reads
    // it (whole numbers, real numbers, and text: dates in ISO form). Raises through Connection::Fail as any failed
    // statement does.
    static ResultStore Read(const QSqlDatabase &db, const QString &sql, const Bindings &bindings);
    // Runs an insert, update or delete; returns the number of rows it changed.
    static int Execute(const QSqlDatabase &db, const QString &sql, const Bindings &bindings);
    // Runs statements without parameters, separated by semicolons, in one round trip; the values of the last
    // one's first row.
    static QStringList LastRow(const QSqlDatabase &db, const QString &statements);

    // Sends a write ahead, inside a transaction, without waiting for its answer; a failure is raised by the next
    // statement that waits, as its own (the transaction is doomed either way).
    static void Send(const QSqlDatabase &db, const QString &sql, const Bindings &bindings);
    // Commits the transaction with what was sent ahead, in one round trip; raises when a statement failed.
    static void Commit(const QSqlDatabase &db);
    // Drops what was sent ahead and not yet answered, before a rollback.
    static void Discard(const QSqlDatabase &db);
};

// A statement's rows read from the server a step at a time, so that the caller can do other things between the
// steps (the window handles its events): the statement goes out at once, its answer is taken in as it arrives on
// the connection's socket, and the rows are copied into the store in slices. Until the answer is in, the
// connection serves this read alone: a statement started on it meanwhile is refused.
class ServerRead
{
public:
    // Sends the statement; raises through Connection::Fail as any failed statement does.
    ServerRead(const QSqlDatabase &db, const QString &sql, const Bindings &bindings);
    // A read left unfinished is stopped and its answer taken in, which leaves the connection ready for the next
    // statement.
    ~ServerRead();
    ServerRead(const ServerRead &) = delete;
    ServerRead &operator=(const ServerRead &) = delete;

    // Goes on for about ms milliseconds at most; true once the read is over: every row in, or stopped by cancel().
    // Raises as a failed statement does (a lost connection as lost).
    bool advance(int ms);
    // Asks the server to stop the statement; the read is over soon after, with no rows.
    void cancel();
    qint64 rowsRead() const { return m_row; }
    // The server's whole answer is in; the rows may still be copied.
    bool answered() const { return m_answered; }
    // The rows once advance() returned true without a cancel.
    ResultStore takeResult() { return std::move(m_store); }

private:
    bool receive(int ms);
    void drain();
    // The operator cancelled a while ago and the server has not answered: it is not waited for any longer.
    bool cancelUnanswered() const;

    struct ResultClear
    {
        void operator()(PGresult *result) const;
    };

    QSqlDatabase m_db;
    PGconn *m_conn;
    std::unique_ptr<PGresult, ResultClear> m_result;
    std::vector<unsigned> m_types;
    ResultStore m_store;
    int m_row = 0;
    int m_squeezed = 0;
    bool m_answered = false;
    bool m_cancelled = false;
    QElapsedTimer m_sinceCancel;
};
