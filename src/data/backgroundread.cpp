#include "data/backgroundread.h"

#include "common/error.h"
#include "data/readingconnection.h"
#include "data/sqlitereader.h"

#include <QThreadPool>

#include <sqlite3.h>

namespace {
BackgroundRead::Waiter TheWaiter;
// A read done sooner is simply waited for: the windows' repaints and timers the waiter would handle meanwhile cost
// many times what a short read does, and the window stalls no longer than a repaint takes anyway.
constexpr std::chrono::milliseconds QuickRead{50};
} // namespace

void BackgroundRead::setWaiter(Waiter waiter)
{
    TheWaiter = std::move(waiter);
}

BackgroundRead::BackgroundRead(const QString &file, const QString &connectionName, const QString &sql,
                               const Bindings &bindings)
    : m_file(file), m_connectionName(connectionName), m_sql(sql), m_bindings(bindings)
{
}

BackgroundRead::~BackgroundRead()
{
    if (m_exited.valid()) {
        cancel();
        m_exited.wait();
    }
}

void BackgroundRead::run()
{
    // A pooled thread, kept waiting between reads, spares each read the start of a thread of its own.
    auto exited = std::make_shared<std::promise<void>>();
    m_exited = exited->get_future();
    QThreadPool::globalInstance()->start([this, exited] {
        work();
        exited->set_value();
    });
    if (TheWaiter && !doneWithin(QuickRead))
        TheWaiter(*this);
    m_exited.get();
}

bool BackgroundRead::doneWithin(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_doneChanged.wait_for(guard, time, [this] { return m_done.load(); });
}

void BackgroundRead::cancel()
{
    m_cancel = true;
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_db)
        sqlite3_interrupt(m_db);
}

void BackgroundRead::work()
{
    ReadingConnection connection(m_file);
    sqlite3 *db = connection.handle();
    if (!db) {
        m_error = connection.error();
    } else {
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            m_db = db;
        }
        try {
            m_result = SqliteReader::read(db, m_connectionName, m_sql, m_bindings, &m_cancel, &m_rows);
        } catch (const ActionCancelled &) {
            m_result.reset();
        } catch (const PelloraError &e) {
            m_error = e.message();
        } catch (const std::bad_alloc &) {
            m_error = QStringLiteral("内存不足");
        }
    }
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_db = nullptr;
        m_done = true;
    }
    m_doneChanged.notify_all();
    emit finished();
}
