#include "data/instancelock.h"

InstanceLock::InstanceLock(const QString &databaseFile)
    : m_lock(std::make_unique<QLockFile>(databaseFile + QStringLiteral(".lock")))
{
    m_lock->setStaleLockTime(0);
}

bool InstanceLock::acquire()
{
    // A lock left by a copy that crashed is recognised as stale and taken over.
    return m_lock->tryLock(0);
}
