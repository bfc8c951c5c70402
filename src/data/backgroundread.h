#pragma once

#include "data/bindings.h"
#include "data/resultrows.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

struct sqlite3;

// One statement read on another thread, over a connection of its own to the same database file, so that
// the user-interface thread stays free to repaint, show progress and take a cancel while a long query runs.
// Only committed data is read this way: the caller reads on its own connection while it holds a transaction.
class BackgroundRead : public QObject
{
    Q_OBJECT

public:
    // How the calling thread passes the time until the read is done (the program shows progress and a cancel
    // button); with none set it simply blocks.
    using Waiter = std::function<void(BackgroundRead &)>;
    static void setWaiter(Waiter waiter);

    // connectionName is the connection the rows are read from later, when they are read as row ids.
    BackgroundRead(const QString &file, const QString &connectionName, const QString &sql, const Bindings &bindings);
    ~BackgroundRead() override;

    // Starts the read and returns once it is done, read to the end, failed or cancelled.
    void run();

    bool isDone() const { return m_done.load(); }
    qint64 rowsRead() const { return m_rows.load(std::memory_order_relaxed); }
    // Asks the read to stop; it is done soon after, with no rows.
    void cancel();
    bool isCancelled() const { return m_cancel.load(); }
    // The engine's text when the read failed; empty otherwise.
    QString error() const { return m_error; }
    std::shared_ptr<const ResultRows> takeRows() { return std::move(m_result); }

signals:
    // Emitted on the read's thread once it is done; queued to the waiting thread.
    void finished();

private:
    void work();
    bool doneWithin(std::chrono::milliseconds time);

    const QString m_file;
    const QString m_connectionName;
    const QString m_sql;
    const Bindings m_bindings;
    // Ready once the read has let go of this object.
    std::future<void> m_exited;
    std::mutex m_lock;
    std::condition_variable m_doneChanged;
    sqlite3 *m_db = nullptr;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<qint64> m_rows{0};
    std::shared_ptr<const ResultRows> m_result;
    QString m_error;
};
