// The lock of an auctions file: private to its owner, and a lock file of another user is never taken for a
// program that holds the file.

#include "core/AuctionsFileLock.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

class TestAuctionsFileLock : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void lockIsPrivate_data();
    void lockIsPrivate();
    void foreignLockIsRefusedNotInUse_data();
    void foreignLockIsRefusedNotInUse();
};

void TestAuctionsFileLock::cleanup()
{
    AuctionsFileLock::SetOwnerReader(nullptr);
}

void TestAuctionsFileLock::lockIsPrivate_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("leftOver"); // an open lock of an ended run lies there already
    QTest::newRow("usual umask") << 0022 << false;
    QTest::newRow("umask 000") << 0000 << false;
    QTest::newRow("lock of an ended run, open to all") << 0000 << true;
}

void TestAuctionsFileLock::lockIsPrivate()
{
    QFETCH(int, mask);
    QFETCH(bool, leftOver);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"Auctions.dat"_s);
    const QString lockPath = AuctionsFileLock::LockPathFor(file);
    if (leftOver) {
        QFile old(lockPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Process, program and host as the lock writes them; no such process runs.
        old.write("999999\nMorvask\n" + QSysInfo::machineHostName().toUtf8() + '\n');
        old.close();
        QVERIFY(QFile::setPermissions(lockPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    }
    const mode_t old = ::umask(mode_t(mask));
    AuctionsFileLock lock(file);
    const bool locked = lock.TryLock();
    ::umask(old);
    QVERIFY(locked);
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(lockPath).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
}

void TestAuctionsFileLock::foreignLockIsRefusedNotInUse_data()
{
    QTest::addColumn<bool>("holderAlive"); // the planted file names a process that runs
    QTest::newRow("naming a live process") << true;
    QTest::newRow("naming no process") << false;
}

void TestAuctionsFileLock::foreignLockIsRefusedNotInUse()
{
    QFETCH(bool, holderAlive);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"Shared.dat"_s);
    const QString lockPath = AuctionsFileLock::LockPathFor(file);
    // Another user's program put a lock file beside the file (a shared folder), as a live lock looks.
    {
        QLockFile planted(lockPath);
        QVERIFY(planted.tryLock(0));
        planted.unlock();
    }
    QFile f(lockPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(holderAlive ? qint64(::getppid()) : 999999) + "\nhost\nother-user-program\n");
    f.close();
    const uint otherUser = uint(::getuid()) + 4242;
    AuctionsFileLock::SetOwnerReader([lockPath, otherUser](const QString& path) -> std::optional<uint> {
        if (path == lockPath && QFile::exists(path))
            return otherUser;
        return std::nullopt;
    });

    AuctionsFileLock lock(file);
    QVERIFY(!lock.TryLock());
    QCOMPARE(lock.Holder(), QString());
    QCOMPARE(lock.InUseText(), file + u" cannot be locked: its lock file "_s + lockPath +
                                   u" belongs to another user (user id "_s + QString::number(otherUser) +
                                   u"). Remove it, or keep the auctions file in a folder of your own."_s);
    // The planted file is left alone: it is not this user's to take over.
    QVERIFY(QFile::exists(lockPath));
}

QTEST_GUILESS_MAIN(TestAuctionsFileLock)
#include "tst_auctionsfilelock.moc"
