#include "data/backgroundread.h"

#include "common/error.h"
#include "data/databaseerror.h"
#include "data/sqlitereader.h"

#include <sqlite3.h>

namespace {
BackgroundRead::Waiter TheWaiter;
// The program's connection waits as long for a lock held elsewhere.
constexpr int BusyTimeoutMs = 5000;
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
    if (m_thread.joinable()) {
        cancel();
        m_thread.join();
    }
}

void BackgroundRead::run()
{
    m_thread = std::thread([this] { work(); });
    if (TheWaiter)
        TheWaiter(*this);
    m_thread.join();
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
    sqlite3 *db = nullptr;
    // Read-write without create: a reader never makes a database, and may have to roll back a journal left
    // behind by a crash before it can read.
    if (sqlite3_open_v2(m_file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        m_error = DatabaseErrorText(db);
    } else {
        sqlite3_busy_timeout(db, BusyTimeoutMs);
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
        const std::lock_guard<std::mutex> guard(m_lock);
        m_db = nullptr;
    }
    sqlite3_close(db);
    m_done = true;
    emit finished();
}
