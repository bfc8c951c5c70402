#include "data/backgroundread.h"

#include "common/error.h"
#include "data/readingconnection.h"
#include "data/serverstatement.h"
#include "data/sqlitereader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>

#include <sqlite3.h>

#include <utility>

namespace {
BackgroundRead::Waiter TheWaiter;
// A read done sooner handles no events: the windows' repaints and timers would cost many times what a short read
// does, and the window stalls no longer than a repaint takes anyway.
constexpr qint64 SliceMs = 50;
// After the first slice the window handles its events at least this often.
constexpr qint64 EventsEveryMs = 25;
// The engine calls the progress handler after this many of its instructions, some microseconds apart: a look at
// the clock there costs nothing worth counting.
constexpr int ProgressInstructions = 1000;
// A read on the server looks at the clock (and at a cancel) this often while it waits for the answer or copies it.
constexpr int ServerStepMs = 5;
std::atomic<quint64> ThreadReads{0};
} // namespace

void BackgroundRead::setWaiter(Waiter waiter)
{
    TheWaiter = std::move(waiter);
}

quint64 BackgroundRead::readsOnThreads()
{
    return ThreadReads.load();
}

BackgroundRead::BackgroundRead(const QString &file, const QString &connectionName, const QString &sql,
                               const Bindings &bindings)
    : m_file(file), m_connectionName(connectionName), m_sql(sql), m_bindings(bindings)
{
}

BackgroundRead::BackgroundRead(const QString &connectionName, const QString &sql, const Bindings &bindings)
    : m_connectionName(connectionName), m_sql(sql), m_bindings(bindings), m_onServer(true)
{
}

BackgroundRead::~BackgroundRead()
{
    if (m_exited.valid()) {
        cancel();
        m_exited.wait();
    }
    // The connection is kept idle for the next read: without this read's statement and handler.
    m_reader.reset();
    if (m_connection && m_connection->handle())
        sqlite3_progress_handler(m_connection->handle(), 0, nullptr, nullptr);
}

void BackgroundRead::run()
{
    m_started.start();
    if (m_onServer) {
        try {
            m_server = std::make_unique<ServerRead>(QSqlDatabase::database(m_connectionName, false), m_sql, m_bindings);
        } catch (...) {
            m_failure = std::current_exception();
            end();
            return;
        }
        if (TheWaiter)
            TheWaiter(*this);
        complete(false);
        return;
    }
    m_connection = std::make_unique<ReadingConnection>(m_file);
    sqlite3 *db = m_connection->handle();
    if (!db) {
        m_error = m_connection->error();
        end();
        return;
    }
    try {
        m_reader = std::make_unique<SqliteReader>(db, m_connectionName, m_sql, m_bindings, &m_cancel, &m_rows);
    } catch (const PelloraError &e) {
        m_error = e.message();
        end();
        return;
    }
    sqlite3_progress_handler(db, ProgressInstructions, &BackgroundRead::progress, this);
    if (TheWaiter)
        TheWaiter(*this);
    complete(false);
}

void BackgroundRead::finish()
{
    complete(true);
}

void BackgroundRead::complete(bool handleEvents)
{
    m_handleEvents = handleEvents;
    if (m_server) {
        if (!isDone())
            readFromServer();
        return;
    }
    if (m_here && !isDone() && !read([this] { return m_sliceOver && m_handleEvents; })) {
        // Only one thread uses the connection at a time: from here on the pooled one.
        m_here = false;
        ++ThreadReads;
        auto exited = std::make_shared<std::promise<void>>();
        m_exited = exited->get_future();
        QThreadPool::globalInstance()->start([this, exited] {
            read({});
            exited->set_value();
        });
    }
    if (!m_exited.valid())
        return;
    if (handleEvents && !isDone()) {
        QEventLoop loop;
        connect(this, &BackgroundRead::finished, &loop, &QEventLoop::quit);
        m_loop = &loop;
        startWaiting();
        while (!isDone())
            loop.exec(eventsHandled());
        m_loop = nullptr;
    }
    m_exited.get();
}

void BackgroundRead::acceptInput()
{
    m_input = true;
    // A wait that leaves input out starts again with it.
    if (m_loop)
        m_loop->quit();
}

bool BackgroundRead::read(const std::function<bool()> &pause)
{
    try {
        if (!m_reader->readRows(pause))
            return false;
        m_result = m_reader->takeResult();
    } catch (const ActionCancelled &) {
        m_result.reset();
    } catch (const PelloraError &e) {
        m_error = e.message();
    } catch (const std::bad_alloc &) {
        m_error = QStringLiteral("内存不足");
    }
    end();
    return true;
}

void BackgroundRead::readFromServer()
{
    try {
        bool cancelSent = false;
        m_awaitsServer = true;
        while (!m_server->advance(ServerStepMs)) {
            if (m_cancel && !std::exchange(cancelSent, true))
                m_server->cancel();
            m_rows.store(m_server->rowsRead(), std::memory_order_relaxed);
            m_awaitsServer.store(!m_server->answered(), std::memory_order_relaxed);
            passTime();
        }
        m_awaitsServer = false;
        if (!m_cancel)
            m_result = std::make_shared<const ResultStore>(m_server->takeResult());
    } catch (const std::bad_alloc &) {
        m_error = QStringLiteral("内存不足");
    } catch (...) {
        m_failure = std::current_exception();
    }
    m_server.reset();
    end();
}

void BackgroundRead::end()
{
    m_done = true;
    emit finished();
}

int BackgroundRead::progress(void *data)
{
    auto *read = static_cast<BackgroundRead *>(data);
    if (read->m_here && !read->m_cancel.load(std::memory_order_relaxed))
        read->passTime();
    return read->m_cancel.load(std::memory_order_relaxed) ? 1 : 0;
}

void BackgroundRead::passTime()
{
    const qint64 now = m_started.elapsed();
    if (!m_sliceOver) {
        if (now < SliceMs)
            return;
        m_sliceOver = true;
    }
    if (!m_handleEvents || now - m_lastEvents < EventsEveryMs)
        return;
    m_lastEvents = now;
    // Also inside a long step of the engine: the connection is this read's alone, and the operator's input
    // waits unless a modal dialog keeps it to a cancel.
    startWaiting();
    QCoreApplication::processEvents(eventsHandled());
}

void BackgroundRead::startWaiting()
{
    if (!std::exchange(m_waiting, true))
        emit waiting();
}

QEventLoop::ProcessEventsFlags BackgroundRead::eventsHandled() const
{
    return m_input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}
