#include "AuctionsFileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

using namespace Qt::Literals::StringLiterals;

AuctionsFileLock::AuctionsFileLock(const QString& auctionsFile)
    : m_file(auctionsFile), m_lock(std::make_unique<QLockFile>(LockPathFor(auctionsFile)))
{
    // A lock is stale only when its process has gone: a program may hold a file for days.
    m_lock->setStaleLockTime(0);
}

AuctionsFileLock::~AuctionsFileLock() = default;

QString AuctionsFileLock::LockPathFor(const QString& auctionsFile)
{
    return QFileInfo(auctionsFile).absoluteFilePath() + u".lock"_s;
}

bool AuctionsFileLock::TryLock()
{
    if (m_lock->isLocked())
        return true;
    m_holder.clear();
    m_error = false;
    if (m_lock->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host;
    QString app;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &app))
        m_holder = u"process "_s + QString::number(pid) + (app.isEmpty() ? QString() : u" ("_s + app + u')');
    else if (m_lock->error() != QLockFile::LockFailedError)
        m_error = true;
    return false;
}

bool AuctionsFileLock::IsLocked() const
{
    return m_lock->isLocked();
}

void AuctionsFileLock::Unlock()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

QString AuctionsFileLock::InUseText() const
{
    const QString name = QDir::toNativeSeparators(m_file);
    if (m_error)
        return name + u" cannot be locked: no lock file can be made beside it."_s;
    if (m_holder.isEmpty())
        return name + u" is in use by another program."_s;
    return name + u" is in use by "_s + m_holder + u'.';
}
