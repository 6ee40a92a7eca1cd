/*
 * Guards an auctions file with a QLockFile kept beside it, and refuses a lock file that another
 * user owns. TryLock first checks who owns the lock file, then creates it under a 0077 umask and
 * narrows it to owner read and write. On failure it records the reason in m_foreignOwner, m_error
 * or m_holder, and InUseText turns that into a message. The owner lookup goes through a
 * replaceable global reader, with lstat as the default.
 */
#include "AuctionsFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Empty until SetOwnerReader installs a reader; shared by every AuctionsFileLock in the process.
AuctionsFileLock::OwnerReader g_ownerReader;

std::optional<uint> SystemOwner(const QString& path)
{
    struct stat info
    {
    };
    // lstat reads a symbolic link itself, not its target; any failure, including a missing file,
    // gives nullopt.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return uint(info.st_uid);
}

std::optional<uint> OwnerOf(const QString& path)
{
    return g_ownerReader ? g_ownerReader(path) : SystemOwner(path);
}

// The lock file is made with no rights for anyone else, whatever the process's umask says.
class PrivateUmask
{
public:
    // umask returns the previous mask, which the destructor restores when the scope ends.
    PrivateUmask() : m_old(::umask(0077)) {}
    ~PrivateUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

void AuctionsFileLock::SetOwnerReader(OwnerReader reader)
{
    g_ownerReader = std::move(reader);
}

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
    // When the lock is already held, returns true without clearing the last failure's details.
    if (m_lock->isLocked())
        return true;
    // Resets the failure details so that InUseText describes only this attempt.
    m_holder.clear();
    m_error = false;
    m_foreignOwner.reset();
    const QString lockPath = LockPathFor(m_file);
    // A missing lock file (nullopt) passes; one owned by another uid is refused without being
    // touched.
    if (const std::optional<uint> owner = OwnerOf(lockPath); owner && *owner != uint(::getuid())) {
        m_foreignOwner = owner;
        return false;
    }
    bool locked = false;
    {
        const PrivateUmask umask;
        // tryLock(0) returns at once without waiting; the umask change lasts only for this call.
        locked = m_lock->tryLock(0);
    }
    if (locked) {
        // Sets owner-only read and write on the lock file, whatever rights it was created with.
        QFile::setPermissions(lockPath, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }
    // Planted meanwhile: still another user's file, not a holder.
    if (const std::optional<uint> owner = OwnerOf(lockPath); owner && *owner != uint(::getuid())) {
        m_foreignOwner = owner;
        return false;
    }
    qint64 pid = 0;
    QString host;
    QString app;
    // A LockFailedError with readable info names the holding process; a LockFailedError without it
    // leaves m_holder empty, and any other error sets m_error.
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
    // Precedence: a foreign owner, then a creation error, then an unknown holder, then a named
    // holder.
    if (m_foreignOwner)
        return name + u" cannot be locked: its lock file "_s + QDir::toNativeSeparators(LockPathFor(m_file)) +
               u" belongs to another user (user id "_s + QString::number(*m_foreignOwner) +
               u"). Remove it, or keep the auctions file in a folder of your own."_s;
    if (m_error)
        return name + u" cannot be locked: no lock file can be made beside it."_s;
    if (m_holder.isEmpty())
        return name + u" is in use by another program."_s;
    return name + u" is in use by "_s + m_holder + u'.';
}
