#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

// The advisory lock every program takes on an auctions file for as long as it may save it, so that two
// programs (the window, or morvask-cli's watch, bid, snipe, add and refresh) never work on one file at
// once: each would fire the same pending bid, and the later save would erase what the other stored.
//
// The lock is a file beside the auctions file ("{file}.lock") holding the holder's process ID, host and
// program name, readable and writable by its owner only. A lock left by a process that no longer runs is
// taken over. A lock file that belongs to another user (planted in a shared folder, say) is nobody's lock of
// this user: it is never read as "in use", and the file is refused with that reason.
class AuctionsFileLock
{
public:
    // Who owns a path, without following a symbolic link; nullopt when it does not exist. Tests put a
    // reader of their own here; nullptr restores the system's.
    using OwnerReader = std::function<std::optional<uint>(const QString& path)>;
    static void SetOwnerReader(OwnerReader reader);

    explicit AuctionsFileLock(const QString& auctionsFile);
    ~AuctionsFileLock();
    AuctionsFileLock(const AuctionsFileLock&) = delete;
    AuctionsFileLock& operator=(const AuctionsFileLock&) = delete;

    // True when this program holds the lock now (also when it held it already).
    bool TryLock();
    bool IsLocked() const;
    void Unlock();

    QString File() const { return m_file; }
    // After a failed TryLock: who holds the file, as "process 1234 (morvask-cli)"; empty when unknown.
    QString Holder() const { return m_holder; }
    // After a failed TryLock: the lock file belongs to another user.
    bool Foreign() const { return m_foreignOwner.has_value(); }
    // After a failed TryLock: "{file} is in use by process 1234 (morvask-cli)." or, when the lock could not
    // be made at all, why.
    QString InUseText() const;

    static QString LockPathFor(const QString& auctionsFile);

private:
    QString m_file;
    std::unique_ptr<QLockFile> m_lock;
    QString m_holder;
    bool m_error = false;
    // The lock file belongs to another user: its owner's id.
    std::optional<uint> m_foreignOwner;
};
