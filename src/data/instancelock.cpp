#include "data/instancelock.h"

#include <QDir>
#include <QSysInfo>

InstanceLock::InstanceLock(const QString &databaseFile)
    : m_fileName(databaseFile + QStringLiteral(".lock")), m_lock(std::make_unique<QLockFile>(m_fileName))
{
    // Age makes no lock stale: a copy may work for days. A dead process on this machine does (QLockFile checks).
    m_lock->setStaleLockTime(0);
}

bool InstanceLock::acquire()
{
    m_refusal.clear();
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() != QLockFile::LockFailedError) {
        // The folder cannot be written: the database cannot be worked on either.
        m_refusal = QStringLiteral("data error");
        return false;
    }
    qint64 pid = 0;
    QString host, application;
    if (!m_lock->getLockInfo(&pid, &host, &application)) {
        // Removing fails while a copy that is just writing its lock still holds the file.
        if (m_lock->removeStaleLockFile() && m_lock->tryLock(0))
            return true;
    } else if (!host.isEmpty() && host != QSysInfo::machineHostName()) {
        m_refusal = QStringLiteral("计算机“%1”上的 Pellora 正在使用这个数据库文件，或者那里的 Pellora 没有正常退出。"
                                   "请先到计算机“%1”上退出 Pellora；如果那台计算机已经关机，请删除文件“%2”，"
                                   "再启动 Pellora。")
                        .arg(host, QDir::toNativeSeparators(m_fileName));
        return false;
    }
    m_refusal = QStringLiteral("Pellora 已经在使用这个数据库文件，不能再打开第二个。请切换到已打开的 Pellora 窗口。");
    return false;
}
