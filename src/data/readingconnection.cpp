#include "data/readingconnection.h"

#include "data/databaseerror.h"
#include "data/exactsum.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>

namespace {
// The program's connection waits as long for a lock held elsewhere.
constexpr int BusyTimeoutMs = 5000;

std::mutex IdleLock;
QString IdleFile;
sqlite3 *Idle = nullptr;
// Counts closeIdle(): a connection lent before a close is not kept after it, whatever file it was on.
quint64 Generation = 0;
} // namespace

ReadingConnection::ReadingConnection(const QString &file) : m_file(file)
{
    {
        const std::lock_guard<std::mutex> guard(IdleLock);
        m_generation = Generation;
        if (Idle && IdleFile == file)
            m_db = std::exchange(Idle, nullptr);
    }
    if (m_db)
        return;
    // Read-write without create: a reader never makes a database, and may have to roll back a journal left
    // behind by a crash before it can read.
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        m_error = DatabaseErrorText(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        return;
    }
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    InstallExactSum(m_db);
}

ReadingConnection::~ReadingConnection()
{
    if (!m_db)
        return;
    sqlite3 *closing = m_db;
    {
        const std::lock_guard<std::mutex> guard(IdleLock);
        if (m_generation == Generation) {
            std::swap(closing, Idle);
            IdleFile = m_file;
        }
    }
    sqlite3_close(closing);
}

void ReadingConnection::closeIdle()
{
    sqlite3 *closing = nullptr;
    {
        const std::lock_guard<std::mutex> guard(IdleLock);
        ++Generation;
        closing = std::exchange(Idle, nullptr);
    }
    sqlite3_close(closing);
}
