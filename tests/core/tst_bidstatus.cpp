/*
 * Tests the listing rules and the auctions file lock. The rule tests are data-driven: each row
 * sets a few Auction fields and gives the expected answers for being high bidder, counting as
 * outbid, having ended and being pending. The lock tests check three things: a second lock on a
 * held file is refused and names the holder, a lock file naming a finished process is taken over,
 * and a read-only list refuses every write. All files go into one temporary folder that
 * initTestCase makes the program folder, so each test uses its own file name to stay apart from
 * the others.
 */
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/AuctionsFileLock.h"
#include "core/BidStatus.h"
#include "core/ProgramFolder.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// The listing rules every part of the program asks, and the lock that keeps one program per auctions file.
class TestBidStatus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void userIsHighBidder_data();
    void userIsHighBidder();
    void countsAsOutbid_data();
    void countsAsOutbid();
    void endedAndPending_data();
    void endedAndPending();

    void secondHolderIsRefusedAndTold();
    void lockOfADeadProcessIsTakenOver();
    void readOnlyListNeverWritesItsFile();

private:
    // Lives for the whole run, so files made by earlier tests are still there when later tests
    // run.
    QTemporaryDir m_dir;
};

void TestBidStatus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set once, before any test, so paths the code under test derives from the program folder land
    // in the temporary folder.
    SetProgramFolder(m_dir.path());
}

void TestBidStatus::userIsHighBidder_data()
{
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<QString>("bidUser");
    QTest::addColumn<QString>("ebayId");
    // ignoringCase is the expected answer with the default comparison; withCase is the answer with
    // Qt::CaseSensitive.
    QTest::addColumn<bool>("ignoringCase");
    QTest::addColumn<bool>("withCase");

    // The bid's own user ID matches exactly, so both comparisons find the user even though the
    // configured ID differs.
    QTest::newRow("the bid's user") << u"me_myself"_s << u"me_myself"_s << u"someone"_s << true << true;
    // The blanks around both texts are dropped, so only the case differs; that difference matters
    // only with the case-sensitive comparison.
    QTest::newRow("the configured ID, blanks and case aside")
        << u" MY_ID "_s << u"me_myself"_s << u"my_id "_s << true << false;
    QTest::newRow("another bidder") << u"joe_bidder"_s << u"me_myself"_s << u"my_id"_s << false << false;
    // Nobody is high, or the page did not say: never the user, even with no eBay ID configured.
    QTest::newRow("empty high bidder, no ID configured")
        << QString() << QString() << QString() << false << false;
    // A high bidder that is blank counts as empty, so it does not match a blank ID either.
    QTest::newRow("blank high bidder, blank ID") << u"  "_s << u"me"_s << u" "_s << false << false;
}

void TestBidStatus::userIsHighBidder()
{
    QFETCH(QString, highBidder);
    QFETCH(QString, bidUser);
    QFETCH(QString, ebayId);
    QFETCH(bool, ignoringCase);
    QFETCH(bool, withCase);
    Auction a;
    a.SetHighBidder(highBidder);
    a.SetMyBidUserID(bidUser);
    QCOMPARE(ListingRules::IsUserHighBidder(a, ebayId), ignoringCase);
    QCOMPARE(ListingRules::IsUserHighBidder(a, ebayId, Qt::CaseSensitive), withCase);
}

void TestBidStatus::countsAsOutbid_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<bool>("outbid");

    // With no eBay ID passed, me_myself is known as the user only through the bid's user ID; an
    // OUTBID status counts as outbid even when the user is shown as high.
    QTest::newRow("out-bid") << u"OUTBID"_s << u"me_myself"_s << true;
    QTest::newRow("bad password, blanks around") << u" BAD PASSWORD "_s << QString() << true;
    QTest::newRow("bidder blocked") << u"BIDDER BLOCKED"_s << QString() << true;
    QTest::newRow("placed, someone else high") << u"PLACED"_s << u"joe_bidder"_s << true;
    // With PLACED, an unknown high bidder counts as outbid just as another bidder does.
    QTest::newRow("placed, high bidder unknown") << u"PLACED"_s << QString() << true;
    QTest::newRow("placed, user high") << u"PLACED"_s << u"me_myself"_s << false;
    // A private auction hides its high bidder, and a placed bid on one is not counted as outbid.
    QTest::newRow("placed, private auction") << u"PLACED"_s << u"Private Auction"_s << false;
    QTest::newRow("pending") << u"PENDING"_s << u"joe_bidder"_s << false;
    QTest::newRow("error") << u"ERROR"_s << u"joe_bidder"_s << false;
}

void TestBidStatus::countsAsOutbid()
{
    QFETCH(QString, status);
    QFETCH(QString, highBidder);
    QFETCH(bool, outbid);
    Auction a;
    a.SetMyBidStatus(status);
    a.SetHighBidder(highBidder);
    a.SetMyBidUserID(u"me_myself"_s);
    QCOMPARE(ListingRules::CountsAsOutbid(a, QString()), outbid);
}

void TestBidStatus::endedAndPending_data()
{
    QTest::addColumn<QString>("timeRemaining");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("pending");

    // HasEnded reads only the time remaining and IsPending reads only the status, and both drop
    // the blanks around their text.
    QTest::newRow("running, pending") << u"2 hours 3 mins"_s << u" PENDING"_s << false << true;
    QTest::newRow("auction ended") << u"Auction Ended"_s << u"PENDING"_s << true << true;
    QTest::newRow("item ended with blanks") << u" Item Ended "_s << u"PLACED"_s << true << false;
    // The texts are matched with case, so lower-case forms match neither rule.
    QTest::newRow("other case is another text") << u"auction ended"_s << u"pending"_s << false << false;
}

void TestBidStatus::endedAndPending()
{
    QFETCH(QString, timeRemaining);
    QFETCH(QString, status);
    QFETCH(bool, ended);
    QFETCH(bool, pending);
    Auction a;
    a.SetTimeRemaining(timeRemaining);
    a.SetMyBidStatus(status);
    QCOMPARE(ListingRules::HasEnded(a), ended);
    QCOMPARE(BidStatus::IsPending(a), pending);
}

void TestBidStatus::secondHolderIsRefusedAndTold()
{
    const QString file = m_dir.filePath(u"Held.dat"_s);
    AuctionsFileLock first(file);
    QVERIFY(first.TryLock());
    // Trying again on a lock already held succeeds rather than refusing.
    QVERIFY(first.TryLock()); // holding it already
    QVERIFY(QFile::exists(file + u".lock"_s));

    AuctionsFileLock second(file);
    QVERIFY(!second.TryLock());
    // Both locks live in this one process, so the holder named is the test's own pid.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    QVERIFY2(second.Holder().startsWith(u"process "_s + pid), qPrintable(second.Holder()));
    // The program name in the text is this test binary's name, as written into the lock file.
    QVERIFY2(second.InUseText().endsWith(u" is in use by process "_s + pid + u" (tst_bidstatus)."_s),
             qPrintable(second.InUseText()));

    first.Unlock();
    // Unlocking frees the file for the other object, which then keeps first out.
    QVERIFY(second.TryLock());
    QVERIFY(!first.TryLock());
}

void TestBidStatus::lockOfADeadProcessIsTakenOver()
{
    // A lock left behind by a program that ended without unlocking (it crashed, or was killed).
    QProcess gone;
    // The child is waited for, so its pid no longer names a running process.
    gone.start(u"true"_s, {});
    QVERIFY(gone.waitForFinished());
    // When processId() reports 0, 999999 is written instead, a number taken to name no running
    // process.
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    const QString file = m_dir.filePath(u"Left.dat"_s);
    QFile lock(AuctionsFileLock::LockPathFor(file));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Written in the lock file's layout: pid, program name and host, one per line.
    lock.write(QByteArray::number(deadPid) + "\ntst_bidstatus\n" + QSysInfo::machineHostName().toUtf8() +
               "\n");
    lock.close();

    AuctionsFileLock taker(file);
    QVERIFY(taker.TryLock());
}

void TestBidStatus::readOnlyListNeverWritesItsFile()
{
    const QString file = m_dir.filePath(u"Shown.dat"_s);
    {
        Auctions list;
        Auction a;
        a.SetNumber(u"4001"_s);
        list.AddLoaded(a);
        // Writes one record, so there are real bytes to compare later.
        QVERIFY(list.Save(file));
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Kept so the file can be compared byte for byte after the read-only list is gone.
    const QByteArray before = f.readAll();
    f.close();
    {
        Auctions list;
        QVERIFY(list.Load(file));
        list.SetReadOnly(true);
        // Changing an item in memory is allowed; only writes to the file are refused.
        list.Item(0).SetMyBidStatus(u"PENDING"_s);
        Auction b;
        b.SetNumber(u"4002"_s);
        // AddLoaded still adds to the list in memory, but writing the record out returns false.
        QVERIFY(!list.AppendRecord(list.AddLoaded(b)));
        QVERIFY(!list.Save());
        QVERIFY(!list.BackupBeforeRemoval());
    } // and not when it goes
    // Read after the list is destroyed, so anything written when the list goes would also show up
    // here.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

QTEST_GUILESS_MAIN(TestBidStatus)
#include "tst_bidstatus.moc"
