#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second copy of the program off the same database file: two copies would hand out the same document
// numbers and share one working table.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &databaseFile);
    // False when another running copy holds the database.
    bool acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
};
