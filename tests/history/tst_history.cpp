/*
 * Tests the price history that refreshes write beside the auctions file. Refreshes through
 * AuctionListOps::UpdateAuctions should add one point per real change, keep a listing's history
 * after it leaves the list, and store no bid secrets in files that others cannot read. Two
 * HistoryStore connections on one file must not duplicate a point, and a history that is corrupt,
 * locked, a folder or from a newer schema must not stop a refresh or a snipe, only log one "Price
 * history not kept in" line. The simulator is started and wired once for the whole case; init
 * resets the program folder, the two simulated listings, the clock and the settings, and cleanup
 * stops recording and detaches the listing observer.
 */
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/PrivateFiles.h"
#include "core/ProgramFlags.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "engine/SnipeEngine.h"
#include "engine/SnipeScheduler.h"
#include "history/HistoryCsv.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "support/SimListings.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "web/AuctionListOps.h"
#include "web/SignIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
// The simulated listings end about two days and three and a half hours after kNow.
const DateTime kEnds = DateTime::FromParts(2004, 2, 11, 15, 30, 0);
// Prefix of the log line written when a history cannot be kept; NotKeptLines counts these.
const QString kNotKept = u"Price history not kept in "_s;

class QuietUi : public UiHooks, public SnipeWindow
{
public:
    void RaiseAlert(const QString& message) override { alerts << message; }
    bool MainWindowReady() const override { return true; }
    bool RefreshTimerEnabled() const override { return true; }
    void SetRefreshTimerEnabled(bool) override {}
    void EnableRefreshCommands() override {}
    void PopulateGrid() override {}
    QStringList alerts;
};

SimListing SimAuction(const QString& item, const QString& title)
{
    // A running listing at 12.50 from kNow to kEnds; its first reading shows 3 bids with
    // joe_bidder leading.
    return SimRunningAuction(item, title, M("12.50"), kNow, kEnds);
}

Auction Stored(const QString& number)
{
    // Only the site and number are set; everything else comes from the first refresh.
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(number);
    return a;
}

int NotKeptLines()
{
    int n = 0;
    for (const QString& line : LogMessages())
        n += line.startsWith(kNotKept) ? 1 : 0;
    return n;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A connection of the test's own to a history, standing for another program.
class OtherProgram
{
public:
    explicit OtherProgram(const QString& path) : m_name(u"other-program"_s)
    {
        // Uses its own named SQLite connection, separate from the ones HistoryStore opens, so it
        // can hold locks independently.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~OtherProgram()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name);
            // Ends any transaction still open, such as the exclusive one in Break, so its lock is
            // released before closing.
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        // Called outside the inner block so the connection handle is already destroyed, as
        // QSqlDatabase::removeDatabase requires.
        QSqlDatabase::removeDatabase(m_name);
    }
    bool Exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        return q.exec(sql);
    }

private:
    QString m_name;
};

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void eachChangeOnceInOrderAndKeptAfterDeletion();
    void endedBeforeTheHistoryJoinsIt();
    void historyFileIsPrivateAndHoldsNoSecret();
    void twoProgramsWriteOneRowPerChange();
    void brokenHistoryLeavesTheRefresh_data();
    void brokenHistoryLeavesTheRefresh();
    void brokenHistoryLeavesTheSnipe_data();
    void brokenHistoryLeavesTheSnipe();
    void csvCells_data();
    void csvCells();

private:
    QString AuctionsFile() const { return m_home.filePath(u"Auctions.dat"_s); }
    // The history's path is derived from the auctions file, so every store below opens the file
    // the program writes.
    QString HistoryFile() const { return HistoryStore::PathFor(AuctionsFile()); }
    // Another bidder's bid on the simulator's listing, some time later.
    void BidLater(const QString& item, qint64 secs, const char* price, const QString& bidder);
    void Break(const QString& how, std::unique_ptr<OtherProgram>& holder);

    EbaySim m_sim;
    TestClock m_clock{kNow};
    QuietUi m_ui;
    QTemporaryDir m_home;
};

void TestHistory::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_sim.Start());
    WireToSim(m_sim, m_clock, m_ui, this);
}

void TestHistory::init()
{
    ResetProgramFolder(m_home.path());
    // Clears a directory left at the history path by the "folder" case.
    QDir(HistoryFile()).removeRecursively();
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetListing(SimAuction(u"1001"_s, u"Brass telescope"_s));
    m_sim.SetListing(SimAuction(u"1003"_s, u"Pocket watch"_s));
    m_clock.Set(kNow);
    ResetSettings();
    ProgramFlags::LoadingAuctions = false;
}

void TestHistory::cleanup()
{
    // An empty path stops recording.
    History::RecordFor(QString());
    // A failed check returns early from a case, so the observer is detached here too; it may point
    // to a recorder that was local to that case.
    SetListingObserver(nullptr);
}

void TestHistory::cleanupTestCase()
{
    UnwireFromSim();
}

void TestHistory::BidLater(const QString& item, qint64 secs, const char* price, const QString& bidder)
{
    m_clock.AdvanceSecs(secs);
    m_sim.AdvanceSecs(secs);
    // Rewrites the listing with the new price, one more bid and the new leader, dropping its bid
    // history.
    SimListing l = *m_sim.Listing(item);
    l.price = M(price);
    l.bids += 1;
    l.highBidder = bidder;
    l.history.clear();
    m_sim.SetListing(l);
}

void TestHistory::eachChangeOnceInOrderAndKeptAfterDeletion()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(Stored(u"1001"_s));
    list.AddLoaded(Stored(u"1003"_s));
    History::RecordFor(AuctionsFile());

    QVERIFY(AuctionListOps::UpdateAuctions(list));
    m_clock.AdvanceSecs(600);
    m_sim.AdvanceSecs(600);
    // Ten minutes with no change add no point.
    QVERIFY(AuctionListOps::UpdateAuctions(list)); // nothing moved
    BidLater(u"1001"_s, 3600, "14.00", u"ann_bidder"_s);
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    // Taken before BidLater moves the clock 7200 s forward, so it equals the time of the second
    // bid.
    const DateTime secondBid = m_clock.LocalNow().AddSecs(7200);
    BidLater(u"1001"_s, 7200, "16.25", u"joe_bidder"_s);
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    // 60 s past the end, so the listing has ended at the next refresh.
    const qint64 toEnd = m_clock.LocalNow().SecsTo(kEnds) + 60;
    m_clock.AdvanceSecs(toEnd);
    m_sim.AdvanceSecs(toEnd);
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    QVERIFY(AuctionListOps::UpdateAuctions(list)); // ended: not read again
    QCOMPARE(list.Item(u"1001"_s)->TimeRemaining(), u"Item Ended"_s);

    // The listing leaves the grid; its history stays.
    QVERIFY(list.Remove(u"1001"_s));
    // Recording stops before the store is opened directly.
    History::RecordFor(QString());

    HistoryStore store(HistoryFile());
    QVERIFY(store.Open(HistoryStore::OpenMode::Existing));
    const QList<HistoryPoint> points = store.Points(u"1001"_s);
    QCOMPARE(points.size(), 4);
    // The first bid comes 600 + 3600 s after kNow because the unchanged refresh also advanced the
    // clock.
    const QList<DateTime> times{kNow, kNow.AddSecs(600 + 3600), secondBid, kEnds.AddSecs(60)};
    const QList<Money> prices{M("12.50"), M("14.00"), M("16.25"), M("16.25")};
    const QList<int> bids{3, 4, 5, 5};
    const QStringList bidders{u"joe_bidder"_s, u"ann_bidder"_s, u"joe_bidder"_s, u"joe_bidder"_s};
    const QStringList states{u"ACTIVE"_s, u"ACTIVE"_s, u"ACTIVE"_s, u"ENDED"_s};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(points[i].EbayTime, times[i]);
        QCOMPARE(points[i].Price, prices[i]);
        QCOMPARE(points[i].Currency, u"USD"_s);
        QCOMPARE(points[i].Bids, bids[i]);
        QCOMPARE(points[i].HighBidder, bidders[i]);
        QCOMPARE(points[i].Quantity, 1);
        QCOMPARE(points[i].Status, states[i]);
    }
    const auto listing = store.Listing(u"1001"_s);
    QVERIFY(listing);
    QCOMPARE(listing->Title, u"Brass telescope"_s);
    QCOMPARE(listing->Seller, u"sam_seller"_s);
    QCOMPARE(listing->Status, u"ENDED"_s);
    // The listing nobody bid on has its first reading and its end.
    QCOMPARE(store.Points(u"1003"_s).size(), 2);
    QCOMPARE(NotKeptLines(), 0);
}

void TestHistory::endedBeforeTheHistoryJoinsIt()
{
    // A listing that ended before its file had a history is not read again, and its final state is kept.
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction ended = Stored(u"1001"_s);
    ended.SetDescription(u"Brass telescope"_s);
    ended.SetTimeRemaining(u"Item Ended"_s);
    ended.SetEndTime(kNow.AddDays(-1).ToText());
    ended.SetCurrentPrice(M("20.00"));
    ended.SetAuctionCurrency(u"USD"_s);
    ended.SetBids(4);
    ended.SetHighBidder(u"joe_bidder"_s);
    ended.SetQuantity(1);
    list.AddLoaded(ended);
    History::RecordFor(AuctionsFile());
    m_sim.ClearRequests();
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    // Proves the ended listing caused no request to the simulator.
    QVERIFY(m_sim.Requests().isEmpty());
    History::RecordFor(QString());

    HistoryStore store(HistoryFile());
    QVERIFY(store.Open(HistoryStore::OpenMode::Existing));
    const QList<HistoryPoint> points = store.Points(u"1001"_s);
    QCOMPARE(points.size(), 1);
    QCOMPARE(points[0].Status, u"ENDED"_s);
    QCOMPARE(points[0].Price, M("20.00"));
    // The end time is kept exactly as the list held it.
    QCOMPARE(store.Listing(u"1001"_s)->EndTime, kNow.AddDays(-1).ToText());
}

void TestHistory::historyFileIsPrivateAndHoldsNoSecret()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction mine = Stored(u"1001"_s);
    mine.SetMyBidUserID(u"me_myself"_s);
    mine.SetMyBidPassword(u"Sesame-Secret-42"_s);
    mine.SetMyBidAmount(M("30.00"));
    mine.SetMyBidStatus(u"PENDING"_s);
    mine.SetMyBidWhenToPlace(kEnds.AddSecs(-10));
    list.AddLoaded(mine);
    // A password in the settings is also checked for below.
    CurrentSettings().EbayPW = u"Settings-Secret-43"_s;
    History::RecordFor(AuctionsFile());
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    BidLater(u"1001"_s, 60, "13.00", u"ann_bidder"_s);
    QVERIFY(AuctionListOps::UpdateAuctions(list));

    // While the program holds it, the journal of the write-ahead log sits beside it too.
    for (const QString& path : {HistoryFile(), HistoryFile() + u"-wal"_s, HistoryFile() + u"-shm"_s}) {
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // No permission bits may be set for others on the main file, the WAL or the shared-memory
        // file.
        QCOMPARE(QFile::permissions(path) & PrivateFiles::kOthers, QFileDevice::Permissions());
    }
    QByteArray bytes;
    // Recent writes may still sit only in the WAL, so both files are searched.
    for (const QString& path : {HistoryFile(), HistoryFile() + u"-wal"_s})
        bytes += ReadAll(path);
    // The bidder's name must be present, showing that the bytes searched hold the recorded data.
    QVERIFY(bytes.contains("ann_bidder"));
    for (const char* secret : {"Sesame-Secret-42", "Settings-Secret-43", "me_myself"}) {
        QVERIFY2(!bytes.contains(secret), secret);
        // Secrets must not appear in Base64 form either.
        QVERIFY2(!bytes.contains(QString::fromLatin1(secret).toUtf8().toBase64()), secret);
    }
    OtherProgram reader(HistoryFile());
    QVERIFY(reader.Exec(u"SELECT 1"_s));
    QSqlQuery mode(QSqlDatabase::database(u"other-program"_s));
    // The journal mode is read through a separate connection, showing WAL is stored in the file
    // itself.
    QVERIFY(mode.exec(u"PRAGMA journal_mode"_s) && mode.next());
    QCOMPARE(mode.value(0).toString(), u"wal"_s);
}

void TestHistory::twoProgramsWriteOneRowPerChange()
{
    // The window and a companion command reading the same listing at the same moment.
    HistoryStore first(HistoryFile());
    HistoryStore second(HistoryFile());
    QVERIFY(first.Open());
    QVERIFY(second.Open());
    ListingObservation o;
    o.Number = u"1001"_s;
    o.Title = u"Brass telescope"_s;
    o.EbayTime = kNow;
    o.Price = M("12.50");
    o.Currency = u"USD"_s;
    o.Bids = 3;
    o.Status = u"ACTIVE"_s;
    QCOMPARE(first.Record(o), HistoryStore::Outcome::Recorded);
    o.EbayTime = kNow.AddSecs(5);
    // Same values five seconds later on another connection: no new point, so duplicates are
    // detected by content, not by time or connection.
    QCOMPARE(second.Record(o), HistoryStore::Outcome::Unchanged);
    o.Bids = 4;
    QCOMPARE(second.Record(o), HistoryStore::Outcome::Recorded);
    // The first connection sees the point the second just wrote and adds none.
    QCOMPARE(first.Record(o), HistoryStore::Outcome::Unchanged);
    const QList<HistoryPoint> points = first.Points(u"1001"_s);
    QCOMPARE(points.size(), 2);
    QCOMPARE(points[0].EbayTime, kNow);
    QCOMPARE(points[1].Bids, 4);
}

void TestHistory::Break(const QString& how, std::unique_ptr<OtherProgram>& holder)
{
    if (how == u"corrupt") {
        QFile f(HistoryFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 40 repeats of plain text overwrite the file, so it is not an SQLite database.
        f.write(QByteArray("not a database, only text that came to sit here. ").repeated(40));
    } else if (how == u"locked") {
        HistoryStore made(HistoryFile());
        QVERIFY(made.Open());
        // A valid history is made first; the holder then keeps an exclusive transaction open until
        // it is reset.
        holder = std::make_unique<OtherProgram>(HistoryFile());
        QVERIFY(holder->Exec(u"BEGIN EXCLUSIVE"_s));
        QVERIFY(holder->Exec(u"INSERT INTO listings(item) VALUES('9')"_s));
    } else if (how == u"folder") {
        QVERIFY(QDir().mkpath(HistoryFile()));
    } else if (how == u"newer") {
        OtherProgram newer(HistoryFile());
        QVERIFY(newer.Exec(u"CREATE TABLE future(x)"_s));
        // A table unknown to the program and a user_version of 99 mark the file as from a later
        // schema; the connection closes at the end of this block.
        QVERIFY(newer.Exec(u"PRAGMA user_version = 99"_s));
    }
}

void TestHistory::brokenHistoryLeavesTheRefresh_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no database") << u"corrupt"_s;
    QTest::newRow("held by another program") << u"locked"_s;
    QTest::newRow("a folder in its place") << u"folder"_s;
    QTest::newRow("written by a newer version") << u"newer"_s;
}

void TestHistory::brokenHistoryLeavesTheRefresh()
{
    QFETCH(QString, how);
    std::unique_ptr<OtherProgram> holder;
    Break(how, holder);
    // Taken only when a regular file exists at the path, so the "corrupt" case can check its bytes
    // are left alone.
    const QByteArray before = QFileInfo(HistoryFile()).isFile() ? ReadAll(HistoryFile()) : QByteArray();

    HistoryRecorder recorder(std::chrono::milliseconds(0));
    recorder.SetAuctionsFile(AuctionsFile());
    SetListingObserver(&recorder);
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(Stored(u"1001"_s));
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    QCOMPARE(list.Item(u"1001"_s)->CurrentPrice(), M("12.50"));
    BidLater(u"1001"_s, 60, "13.00", u"ann_bidder"_s);
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    QCOMPARE(list.Item(u"1001"_s)->CurrentPrice(), M("13.00"));
    // The refresh itself succeeds and updates the price even though nothing is recorded.
    QCOMPARE(list.Item(u"1001"_s)->LastRefreshFailed(), false);
    // Two refreshes failed to record, but the fault is logged once.
    QCOMPARE(NotKeptLines(), 1);
    if (how == u"corrupt")
        QCOMPARE(ReadAll(HistoryFile()), before); // the user's file is never thrown away

    if (how == u"locked") {
        // Once the other program lets go, the next change is kept.
        holder.reset();
        BidLater(u"1001"_s, 60, "14.00", u"joe_bidder"_s);
        QVERIFY(AuctionListOps::UpdateAuctions(list));
        // Detached and stopped before the store is opened directly.
        SetListingObserver(nullptr);
        recorder.SetAuctionsFile(QString());
        HistoryStore store(HistoryFile());
        QVERIFY(store.Open(HistoryStore::OpenMode::Existing));
        const QList<HistoryPoint> points = store.Points(u"1001"_s);
        // Only the 14.00 change is present, since the earlier readings were never kept.
        QCOMPARE(points.size(), 1);
        QCOMPARE(points[0].Price, M("14.00"));
    }
    SetListingObserver(nullptr);
}

void TestHistory::brokenHistoryLeavesTheSnipe_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("no database") << u"corrupt"_s;
    QTest::newRow("held by another program") << u"locked"_s;
}

void TestHistory::brokenHistoryLeavesTheSnipe()
{
    QFETCH(QString, how);
    std::unique_ptr<OtherProgram> holder;
    Break(how, holder);
    History::RecordFor(AuctionsFile());
    ResetSignInState();
    Transport().ClearCookie(false);
    m_sim.SetUser(u"me_myself"_s, u"sesame"_s);
    SimListing l = SimAuction(u"1001"_s, u"Brass telescope"_s);
    l.price = M("5.00");
    l.bids = 2;
    // The rival's 6.00 maximum is below the snipe's 30.00, so the snipe wins.
    l.highBidderMax = M("6.00");
    l.ends = kNow.AddSecs(120);
    m_sim.SetListing(l);

    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction a = Stored(l.item);
    a.SetDescription(l.title);
    a.SetEndTime(l.ends.ToText());
    a.SetTimeRemaining(u"2 mins"_s);
    a.SetCurrentPrice(M("5.00"));
    a.SetMinimumBid(M("5.50"));
    a.SetBids(2);
    a.SetHighBidder(u"joe_bidder"_s);
    a.SetLastRefreshSeconds(1);
    a.SetMyBidStatus(u"PENDING"_s);
    a.SetMyBidAmount(M("30.00"));
    a.SetMyBidQuantity(1);
    a.SetMyBidUserID(u"me_myself"_s);
    a.SetMyBidPassword(u"sesame"_s);
    // The snipe is due 100 s from now, 20 s before the listing ends.
    a.SetMyBidWhenToPlace(kNow.AddSecs(100));
    list.AddLoaded(a);

    SnipeActions real;
    SnipeScheduler scheduler(m_ui, &real, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&list);
    // The first tick runs at kNow, before the snipe is due; the second, 100 s later, places it.
    scheduler.Tick();
    m_clock.AdvanceSecs(100);
    m_sim.AdvanceSecs(100);
    scheduler.Tick();
    scheduler.Stop();

    QCOMPARE(list.Item(0).MyBidStatus(), u"PLACED"_s);
    QCOMPARE(m_sim.Listing(l.item)->highBidder, u"me_myself"_s);
    // The refresh after the bid read the listing, and the history's fault was logged once.
    QCOMPARE(list.Item(0).HighBidder(), u"me_myself"_s);
    QCOMPARE(NotKeptLines(), 1);
    ResetSignInState();
    Transport().ClearCookie(false);
}

void TestHistory::csvCells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << u"Brass telescope"_s << u"Brass telescope"_s;
    QTest::newRow("comma") << u"Lens, 50mm"_s << u"\"Lens, 50mm\""_s;
    QTest::newRow("quote") << u"The \"big\" one"_s << u"\"The \"\"big\"\" one\""_s;
    QTest::newRow("line break") << u"two\nlines"_s << u"\"two\nlines\""_s;
    // A leading "=" gets a "'" prefix, and because the text holds quotes the whole cell is quoted
    // with the inner quotes doubled.
    QTest::newRow("formula") << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
    // A leading "+", "-" or "@" also gets the "'" prefix, without quoting when nothing else needs
    // it.
    QTest::newRow("plus") << u"+1 free"_s << u"'+1 free"_s;
    QTest::newRow("minus") << u"-50% off"_s << u"'-50% off"_s;
    QTest::newRow("at") << u"@SUM(A1)"_s << u"'@SUM(A1)"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestHistory::csvCells()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(HistoryCsv::TextCell(text), cell);
}

QTEST_GUILESS_MAIN_OWN_STORE(TestHistory)
#include "tst_history.moc"
