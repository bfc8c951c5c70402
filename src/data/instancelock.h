#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second copy of the program off the same database file: two copies would hand out the same document
// numbers and share one working table. The lock is a file beside the database naming the process and machine
// that hold it.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &databaseFile);

    // Takes the lock. A lock that is empty or unreadable (its copy was killed before writing it), or whose process
    // on this machine is gone, is taken over. False when a running copy holds the database, when a copy on another
    // machine may (such a lock is never taken over silently), or when no lock can be made beside the database.
    bool acquire();
    // After a refusal: what the user is told, in the program's words.
    QString refusal() const { return m_refusal; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
    QString m_refusal;
};
