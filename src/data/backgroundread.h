#pragma once

#include "data/bindings.h"
#include "data/resultrows.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>

#include <atomic>
#include <exception>
#include <future>
#include <functional>
#include <memory>

class ReadingConnection;
class ServerRead;
class SqliteReader;

// One statement read from the database file over a connection of its own, lent to the read alone (see
// ReadingConnection). Most reads are short: they run on the calling thread, where the operator waits anyway, and
// cost what the engine does. One that outlives a first slice keeps the window answering: the calling thread
// handles its events every few milliseconds while the engine works (from SQLite's progress handler, so also
// inside a long step), and at the next row the read goes on on a pooled thread. Only committed data is read
// this way: the caller reads on its own connection while it holds a transaction.
// A read on a server goes over the program's own connection (the workstation's working tables are visible there
// alone) and is waited for the same way: the calling thread waits for the answer on the connection's socket and
// copies the rows in slices, handling its events in between once the first slice has passed.
class BackgroundRead : public QObject
{
    Q_OBJECT

public:
    // How the calling thread passes the time until the read is done (the program shows progress and a cancel
    // button after a while): called as the read starts, it calls finish(), or returns at once when it only wants
    // to cancel. With none set the read simply blocks the calling thread.
    using Waiter = std::function<void(BackgroundRead &)>;
    static void setWaiter(Waiter waiter);

    // connectionName is the connection the rows are read from later, when they are read as row ids.
    BackgroundRead(const QString &file, const QString &connectionName, const QString &sql, const Bindings &bindings);
    // A read on the server of the named connection, which holds no transaction.
    BackgroundRead(const QString &connectionName, const QString &sql, const Bindings &bindings);
    ~BackgroundRead() override;

    // Reads and returns once the read is done, read to the end, failed or cancelled.
    void run();
    // For the waiter: goes on with the read until it is done, handling the calling thread's events once the first
    // slice has passed. Until acceptInput() they leave out the operator's keys and clicks, which wait for the
    // result as they would for a short read, so that nothing the operator does starts another statement meanwhile.
    void finish();
    // The events handled while waiting include the operator's input from now on: the caller shows a modal dialog
    // that keeps it to a cancel.
    void acceptInput();

    bool isDone() const { return m_done.load(); }
    // A read on the server whose answer has not come yet.
    bool awaitsServer() const { return m_awaitsServer.load(std::memory_order_relaxed); }
    qint64 rowsRead() const { return m_rows.load(std::memory_order_relaxed); }
    // Asks the read to stop; it is done soon after, with no rows.
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel.load(); }
    // The engine's text when the read failed; empty otherwise.
    QString error() const { return m_error; }
    // How a read on the server failed, for the caller to raise again (a lost connection is a ConnectionLost);
    // null otherwise.
    std::exception_ptr failure() const { return m_failure; }
    std::shared_ptr<const ResultRows> takeRows() { return std::move(m_result); }

    // How many reads went on on a pooled thread so far.
    static quint64 readsOnThreads();

signals:
    // Emitted on the calling thread once, as it starts handling events while the read goes on.
    void waiting();
    // Emitted once the read is done; queued to the calling thread when the read ended on a pooled thread.
    void finished();

private:
    // SQLite's progress handler on the read's connection: stops a cancelled read, and on the calling thread
    // passes the time.
    static int progress(void *read);
    void passTime();
    void startWaiting();
    QEventLoop::ProcessEventsFlags eventsHandled() const;
    void complete(bool handleEvents);
    // Reads until the read is done (true) or pause() holds after a row (false).
    bool read(const std::function<bool()> &pause);
    void readFromServer();
    void end();

    const QString m_file;
    const QString m_connectionName;
    const QString m_sql;
    const Bindings m_bindings;
    std::unique_ptr<ReadingConnection> m_connection;
    std::unique_ptr<SqliteReader> m_reader;
    std::unique_ptr<ServerRead> m_server;
    const bool m_onServer = false;
    QElapsedTimer m_started;
    qint64 m_lastEvents = 0;
    // The calling thread steps the statement (not yet, or never, a pooled thread).
    bool m_here = true;
    bool m_handleEvents = false;
    bool m_sliceOver = false;
    bool m_waiting = false;
    bool m_input = false;
    QEventLoop *m_loop = nullptr;
    // Ready once the pooled thread has let go of the read.
    std::future<void> m_exited;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_rows{0};
    std::atomic<bool> m_awaitsServer{false};
    std::shared_ptr<const ResultRows> m_result;
    QString m_error;
    std::exception_ptr m_failure;
};
