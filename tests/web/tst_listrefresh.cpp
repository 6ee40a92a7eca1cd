/*
 * Tests adding a listing by number and refreshing stored listings against an eBay simulator.
 * initTestCase points the web hosts at the simulator and installs a test clock, a recording UI
 * hook object and a time differential source. Before each test, init reloads a scenario holding
 * listings 1001 and 1003 and resets settings, flags and hooks. Each test fills an Auctions list,
 * saves it to Auctions.dat in a temporary program folder, and calls Add or UpdateAuctions. It then
 * checks which item pages the simulator served, what reached the UI hooks, the log file lines and
 * the saved file.
 */
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/PendingSaleOptions.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "web/AuctionListOps.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace AuctionListOps;

namespace {

// Same moment as the "now" of the scenario loaded in init, so the test clock and the simulator
// agree; kEnds, two days later, is the end time of every simulated listing.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
const DateTime kEnds = DateTime::FromParts(2004, 2, 11, 15, 30, 0);

// Returns an empty array when the file cannot be opened, so a missing log reads as no messages.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps only log lines whose first 52 characters contain the context in parentheses, e.g.
// "(Auctions.Add)", and returns the text after that fixed-width prefix; carriage returns are
// stripped first so CRLF lines compare equal.
QStringList LogMessages(const QString& context)
{
    QStringList out;
    for (const QByteArray& raw : ReadAll(ProgramFile(QString::fromUtf16(LogFiles::kName))).split('\n')) {
        const QString line = QString::fromLatin1(raw).remove(u'\r');
        if (line.left(52).contains(u"("_s + context + u")"_s))
            out << line.mid(52);
    }
    return out;
}

// Simulated listing with three bids, started five days before kNow; tests compare the refreshed
// record's bid count and title against these values.
SimListing SimAuction(const QString& item, const QString& title)
{
    SimListing l;
    l.item = item;
    l.title = title;
    l.seller = u"sam_seller"_s;
    l.price = M("12.50");
    l.startPrice = M("1.00");
    l.bids = 3;
    l.highBidder = u"joe_bidder"_s;
    l.starts = kNow.AddDays(-5);
    l.ends = kEnds;
    return l;
}

// A stored record on site 1 with only number and description set; after a successful refresh the
// description becomes the simulator's title, which is how tests tell refreshed records apart.
Auction Stored(const QString& number, const QString& description)
{
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(number);
    a.SetDescription(description);
    return a;
}

// Records every UI hook call; onEvents lets a test run code at each ProcessEvents, which a full
// refresh calls between listings.
class Recorder : public UiHooks
{
public:
    void SetStatusText(const QString& text) override { status << text; }
    void SetSplashText(const QString& text) override { splash << text; }
    void Beep() override { ++beeps; }
    void ProcessEvents() override
    {
        ++processed;
        if (onEvents)
            onEvents();
    }
    QStringList status;
    QStringList splash;
    int beeps = 0;
    int processed = 0;
    std::function<void()> onEvents;
};

// Pending options whose every use is counted; CopyInto marks the listing so the copies can be told apart.
class FakeSaleOptions : public PendingSaleOptions
{
public:
    bool TrackingProfit() const override { return tracking; }
    // Const, yet it counts calls through the mutable field; duration 7 and the single-space
    // category are values the tests look for on the added listing.
    void CopyInto(Auction& a) const override
    {
        ++copies;
        a.SetTrackingProfit(tracking);
        a.SetSellerCost(sellerCost);
        a.SetDuration(7);
        a.SetEBayAuctionCategory(u" "_s);
    }
    // Sets profit 42 so a test can tell from the stored profit whether a calculation ran.
    void CalcProfit(Auction& a) override
    {
        ++calculations;
        a.SetCurrentProfit(M("42"));
    }
    // Clears tracking, so after Add the test sees both the reset count and tracking back at false.
    void Reset() override
    {
        ++resets;
        tracking = false;
    }
    bool tracking = false;
    Money sellerCost;
    mutable int copies = 0;
    int calculations = 0;
    int resets = 0;
};

} // namespace

// Each test runs against fresh simulator, clock, UI recorder and program folder state set up by
// init.
class TestListRefresh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void addReadsThePageAndAppendsOneRecord();
    void addOfUnreadablePageChangesNothing_data();
    void addOfUnreadablePageChangesNothing();
    void addOfListedNumberChangesNothing();
    void addCopiesSaleOptions_data();
    void addCopiesSaleOptions();
    void addKeepsTheCategoryThePageShowed_data();
    void addKeepsTheCategoryThePageShowed();

    void fullRefreshWithSecondFailing();
    void fullRefreshOfEmptyList();
    void snipeGuard_data();
    void snipeGuard();
    void snipeGuardStopsPartWay();
    void splashDotsWhileStartingUp();
    void listingRemovedMeanwhileIsSkipped();

    void listedRefresh_data();
    void listedRefresh();

private:
    QString FilePath() const { return m_home.filePath(u"Auctions.dat"_s); }
    QStringList ItemRequests() const;
    // A list of the stored listings, saved to the test file.
    void Fill(Auctions& list, const QList<Auction>& listings);

    EbaySim m_sim;
    TestClock m_clock{kNow};
    Recorder m_ui;
    QTemporaryDir m_home;
    // Hours between local and eBay time, read through the lambda installed in initTestCase;
    // snipeGuard converts it to minutes.
    float m_differential = 0;
};

// Collects, in request order, the item number after "ViewItem&item=" (14 characters) in every
// simulator request; requests for other pages are ignored.
QStringList TestListRefresh::ItemRequests() const
{
    QStringList items;
    for (const SimRequest& r : m_sim.Requests()) {
        const qsizetype p = r.target.indexOf(u"ViewItem&item="_s);
        if (p >= 0)
            items << r.target.mid(p + 14);
    }
    return items;
}

// Records are added as loaded and then saved, so the file on disk matches the list before the
// operation under test; a failed save is recorded as a test failure though the caller keeps
// running.
void TestListRefresh::Fill(Auctions& list, const QList<Auction>& listings)
{
    for (const Auction& a : listings)
        list.AddLoaded(a);
    QVERIFY(list.Save(FilePath()));
}

void TestListRefresh::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The simulator must be running before its base URL is handed to the host override.
    QVERIFY(m_sim.Start());
    SetHostsOverride(m_sim.BaseUrl());
    SetCurrentClock(&m_clock);
    SetUi(&m_ui);
    SetTimeDifferentialSource([this] { return m_differential; });
}

void TestListRefresh::init()
{
    // Log and Auctions.dat both live in the temporary home, so LogMessages and FilePath read this
    // test's files.
    ResetProgramFolder(m_home.path());
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetListing(SimAuction(u"1001"_s, u"Brass telescope"_s));
    m_sim.SetListing(SimAuction(u"1003"_s, u"Pocket watch"_s));
    m_sim.ClearFaults();
    m_sim.ClearRequests();
    m_clock.Set(kNow);
    m_differential = 0;
    // A fresh Recorder also drops any onEvents hook left by the previous test.
    m_ui = Recorder();
    ResetSettings();
    ProgramFlags::LoadingAuctions = false;
    ProgramFlags::StartingUp = false;
    // Profit calculator, sale options and page fetcher hooks are cleared so one test's fakes never
    // reach the next.
    Auction::SetProfitCalculator(nullptr);
    SetPendingSaleOptions(nullptr);
    SetPageFetcher(nullptr);
}

void TestListRefresh::cleanup()
{
    // Undoes InstallAdultSignIn from addKeepsTheCategoryThePageShowed and the hooks that tests
    // point at stack objects.
    SetAdultSignIn(nullptr);
    SetPendingSaleOptions(nullptr);
    Auction::SetProfitCalculator(nullptr);
    ProgramFlags::StartingUp = false;
}

void TestListRefresh::cleanupTestCase()
{
    SetHostsOverride(QString());
    SetCurrentClock(nullptr);
    SetUi(nullptr);
    SetTimeDifferentialSource({});
    m_sim.Stop();
}

void TestListRefresh::addReadsThePageAndAppendsOneRecord()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    Fill(list, {Stored(u"1003"_s, u"Pocket watch"_s), Stored(u"2000"_s, u"Old lamp"_s)});
    const QByteArray before = ReadAll(FilePath());

    // The padded number is trimmed for the lookup: only one page, for 1001, is requested.
    Add(list, u" 1001 "_s, 1);

    QVERIFY(list.Exists(u"1001"_s));
    const Auction* added = list.Item(u"1001"_s);
    QCOMPARE(added->Description(), u"Brass telescope"_s);
    QCOMPARE(added->Bids(), qint16(3));
    QCOMPARE(added->AuctionSite(), 1);
    QCOMPARE(ItemRequests(), QStringList{u"1001"_s});
    // The earlier records stay byte for byte; one record follows them.
    const QByteArray after = ReadAll(FilePath());
    QVERIFY(after.startsWith(before));
    // The file grows by 1064 plus 2 bytes and the old bytes are untouched, so Add appends one
    // record instead of rewriting the file.
    QCOMPARE(after.size() - before.size(), 1064 + 2);
    Auctions reread;
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Load(FilePath()));
    QCOMPARE(reread.Count(), 3);
    QCOMPARE(reread.Item(2).Number(), u"1001"_s);
    QCOMPARE(reread.Item(2).Description(), u"Brass telescope"_s);
    // The log keeps the number exactly as passed, spaces included.
    QCOMPARE(LogMessages(u"Auctions.Add"_s), QStringList{u"Adding eBay auction # 1001 "_s});
}

void TestListRefresh::addOfUnreadablePageChangesNothing_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("fault");
    // An empty fault means the simulator has no such listing; the other rows inject a fault on the
    // ViewItem page.
    QTest::newRow("no such listing") << u"9999"_s << QString();
    QTest::newRow("blocked by a firewall") << u"1001"_s << u"firewall"_s;
    QTest::newRow("empty answer") << u"1001"_s << u"empty"_s;
}

void TestListRefresh::addOfUnreadablePageChangesNothing()
{
    QFETCH(QString, item);
    QFETCH(QString, fault);
    if (!fault.isEmpty())
        QVERIFY(m_sim.AddFault(u"ViewItem"_s, fault, -1));
    Auctions list;
    list.SetSaveOnDiscard(false);
    Fill(list, {Stored(u"1003"_s, u"Pocket watch"_s)});
    const QByteArray before = ReadAll(FilePath());

    Add(list, item, 1);

    QVERIFY(!list.Exists(item));
    QCOMPARE(list.Count(), 1);
    QCOMPARE(ReadAll(FilePath()), before);
    // Each failure logs the attempt and then one generic message, with no record added and the
    // file unchanged.
    QCOMPARE(LogMessages(u"Auctions.Add"_s),
             (QStringList{u"Adding eBay auction #"_s + item, u"Unable to add auction."_s}));
}

void TestListRefresh::addOfListedNumberChangesNothing()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    Fill(list, {Stored(u"1001"_s, u"as stored"_s)});
    const QByteArray before = ReadAll(FilePath());

    // 1001 is on the simulator, yet the existing record is neither replaced nor refreshed.
    Add(list, u"1001"_s, 1);

    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.Item(u"1001"_s)->Description(), u"as stored"_s);
    QCOMPARE(ReadAll(FilePath()), before);
    const QStringList messages = LogMessages(u"Auctions.Add"_s);
    QCOMPARE(messages.size(), 2);
    // The second message is the logged error for the duplicate number.
    QVERIFY(messages[1].startsWith(u"ERROR: 457 "_s));
}

void TestListRefresh::addCopiesSaleOptions_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<QString>("sellerCost");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("trackedDuringRefresh");
    QTest::addColumn<int>("calculations");
    QTest::addColumn<QString>("profit");
    // Worked rows: tracking with cost 5 gives two copies, one calculation and profit 42; cost 0
    // gives two copies and no calculation; not tracking gives one copy of the reset values.
    QTest::newRow("tracking with a seller cost") << true << u"5"_s << 2 << true << 1 << u"42"_s;
    QTest::newRow("tracking without a seller cost") << true << u"0"_s << 2 << true << 0 << u"0"_s;
    QTest::newRow("not tracking: reset values copied once") << false << u"5"_s << 1 << false << 0 << u"0"_s;
}

void TestListRefresh::addCopiesSaleOptions()
{
    QFETCH(bool, tracking);
    QFETCH(QString, sellerCost);
    QFETCH(int, copies);
    QFETCH(bool, trackedDuringRefresh);
    QFETCH(int, calculations);
    QFETCH(QString, profit);

    FakeSaleOptions options;
    options.tracking = tracking;
    options.sellerCost = *Money::Parse(sellerCost, u"."_s);
    SetPendingSaleOptions(&options);
    // The refresh reads CurrentProfit of a tracked listing; that shows whether the first copy came before it.
    bool seenDuringRefresh = false;
    // Marks the case where the refresh reads profit of a tracked listing whose page was already
    // read while only the first copy of the options exists.
    Auction::SetProfitCalculator([&](Auction& a) {
        if (a.TrackingProfit() && !a.Description().isEmpty() && options.copies == 1)
            seenDuringRefresh = true;
    });
    Auctions list;
    list.SetSaveOnDiscard(false);
    Fill(list, {});

    Add(list, u"1001"_s, 1);

    QVERIFY(list.Exists(u"1001"_s));
    const Auction& a = *list.Item(u"1001"_s);
    QCOMPARE(options.copies, copies);
    QCOMPARE(seenDuringRefresh, trackedDuringRefresh);
    QCOMPARE(options.calculations, calculations);
    QCOMPARE(a.StoredCurrentProfit(), *Money::Parse(profit, u"."_s));
    QCOMPARE(a.TrackingProfit(), tracking);
    QCOMPARE(a.Duration(), qint16(7));
    // Add resets the pending options exactly once in every row, whether tracking or not.
    QCOMPARE(options.resets, 1);
    QVERIFY(!options.tracking);
}

void TestListRefresh::addKeepsTheCategoryThePageShowed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<QString>("category");
    // Without tracking, the category comes from the page kind: motors gives "M", adult gives "X".
    QTest::newRow("motors") << u"motors"_s << false << u"M"_s;
    QTest::newRow("adult") << u"adult"_s << false << u"X"_s;
    // With profit tracking the category chosen in the sale options is the listing's.
    QTest::newRow("motors with profit tracking") << u"motors"_s << true << u" "_s;
}

void TestListRefresh::addKeepsTheCategoryThePageShowed()
{
    QFETCH(QString, kind);
    QFETCH(bool, tracking);
    QFETCH(QString, category);
    // The simulator user, the saved credentials and the adult sign-in together let the adult
    // listing be read.
    m_sim.SetUser(u"adult_fan"_s, u"pw"_s, true);
    CurrentSettings().EbayID = u"adult_fan"_s;
    CurrentSettings().EbayPW = u"pw"_s;
    InstallAdultSignIn();
    SimListing l = SimAuction(u"1005"_s, u"Listing of its own category"_s);
    l.kind = kind;
    m_sim.SetListing(l);
    FakeSaleOptions options;
    options.tracking = tracking;
    SetPendingSaleOptions(&options);
    Auctions list;
    list.SetSaveOnDiscard(false);
    Fill(list, {});

    Add(list, u"1005"_s, 1);

    QVERIFY(list.Exists(u"1005"_s));
    Auction& a = *list.Item(u"1005"_s);
    QCOMPARE(a.EBayAuctionCategory(), category);
    Auctions reread;
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Load(FilePath()));
    // In the saved file the single-space category reads back as empty, so the comparison trims.
    QCOMPARE(reread.Item(0).EBayAuctionCategory(), category.trimmed());

    // The next refresh of the adult listing goes straight through the mature session: one page, no login.
    m_sim.ClearRequests();
    // A single-listing refresh of the added record.
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(ItemRequests(), QStringList{u"1005"_s});
}

void TestListRefresh::fullRefreshWithSecondFailing()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction first = Stored(u"1001"_s, u"old title"_s);
    first.SetLastRefreshFailed(true);
    Fill(list, {first, Stored(u"1002"_s, u"gone"_s), Stored(u"1003"_s, u"watch"_s)});

    // The refresh goes on after 1002 fails (it is not on the simulator) but the overall result is
    // false.
    QVERIFY(!UpdateAuctions(list));

    QCOMPARE(ItemRequests(), (QStringList{u"1001"_s, u"1002"_s, u"1003"_s}));
    // A successful refresh clears an earlier failure flag.
    QVERIFY(!list.Item(u"1001"_s)->LastRefreshFailed());
    QVERIFY(list.Item(u"1002"_s)->LastRefreshFailed());
    QVERIFY(!list.Item(u"1003"_s)->LastRefreshFailed());
    QCOMPARE(list.Item(u"1001"_s)->Description(), u"Brass telescope"_s);
    QCOMPARE(m_ui.status, (QStringList{u"Refreshing Auction Data for eBay Auction 1001 : old title"_s,
                                       u"Refreshing Auction Data for eBay Auction 1002 : gone"_s,
                                       u"Refreshing Auction Data for eBay Auction 1003 : watch"_s}));
    // One ProcessEvents per listing; no splash because StartingUp is false.
    QCOMPARE(m_ui.processed, 3);
    QCOMPARE(m_ui.beeps, 0);
    QVERIFY(m_ui.splash.isEmpty());
    QCOMPARE(LogMessages(u"Auctions.UpdateAuctions"_s), QStringList{u"Updating all auctions..."_s});
}

void TestListRefresh::fullRefreshOfEmptyList()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    // An empty list, and a selection of only spaces, both succeed without any request.
    QVERIFY(UpdateAuctions(list));
    QVERIFY(UpdateAuctions(list, u"  "_s));
    QVERIFY(ItemRequests().isEmpty());
}

void TestListRefresh::snipeGuard_data()
{
    QTest::addColumn<float>("differential");
    QTest::addColumn<QString>("status");
    // The snipe time relative to eBay now (local now + differential).
    QTest::addColumn<int>("secondsAhead");
    QTest::addColumn<bool>("cancelled");
    // The limit is inclusive: 60 seconds cancels, 61 does not; an overdue pending snipe also
    // cancels.
    QTest::newRow("due in 30 seconds") << 0.0f << u"PENDING"_s << 30 << true;
    QTest::newRow("due in 60 seconds") << 0.0f << u"PENDING"_s << 60 << true;
    QTest::newRow("due in 61 seconds") << 0.0f << u"PENDING"_s << 61 << false;
    QTest::newRow("overdue") << 0.0f << u"PENDING"_s << -3600 << true;
    // With differential 3, eBay now is kNow plus 180 minutes, and the snipe 30 seconds after that
    // still cancels, so the guard compares in eBay time.
    QTest::newRow("eBay three hours ahead, due in 30 seconds") << 3.0f << u"PENDING"_s << 30 << true;
    QTest::newRow("eBay three hours ahead, due in 2 minutes") << 3.0f << u"PENDING"_s << 120 << false;
    QTest::newRow("eBay half hours behind, due in 30 seconds") << -2.5f << u"PENDING"_s << 30 << true;
    QTest::newRow("eBay half hours behind, due in 2 minutes") << -2.5f << u"PENDING"_s << 120 << false;
    QTest::newRow("placed bids do not count") << 0.0f << u"PLACED"_s << 30 << false;
    // The status is compared exactly, so a trailing space stops the guard.
    QTest::newRow("the status must read exactly PENDING") << 0.0f << u"PENDING "_s << 30 << false;
}

void TestListRefresh::snipeGuard()
{
    QFETCH(float, differential);
    QFETCH(QString, status);
    QFETCH(int, secondsAhead);
    QFETCH(bool, cancelled);
    m_differential = differential;
    // Converts hours to whole minutes: -2.5 gives -150.
    const DateTime ebayNow = kNow.AddMinutes(static_cast<int64_t>(differential * 60));

    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction sniped = Stored(u"1003"_s, u"watch"_s);
    sniped.SetMyBidStatus(status);
    sniped.SetMyBidWhenToPlace(ebayNow.AddSecs(secondsAhead));
    // A second, later snipe must not hide the earlier one.
    Auction later = Stored(u"1004"_s, u"later"_s);
    later.SetMyBidStatus(u"PENDING"_s);
    later.SetMyBidWhenToPlace(ebayNow.AddDays(1));
    // 1001 comes first, so a cancel names 1001 and happens before any page is requested.
    Fill(list, {Stored(u"1001"_s, u"telescope"_s), sniped, later});
    // With 1004 on the simulator every listing refreshes, so the run returns true when not
    // cancelled too.
    m_sim.SetListing(SimAuction(u"1004"_s, u"Lantern"_s));

    // Cancelled or not, UpdateAuctions reports success.
    QVERIFY(UpdateAuctions(list));

    const QString cancel =
        u"Cancelling refresh operation at item number 1001 because a pending snipe is due in 60 seconds or less!"_s;
    if (cancelled) {
        QVERIFY(ItemRequests().isEmpty());
        QCOMPARE(m_ui.status, QStringList{cancel});
        QCOMPARE(m_ui.beeps, 1);
        QCOMPARE(LogMessages(u"Auctions.UpdateAuctions"_s),
                 (QStringList{u"Updating all auctions..."_s, cancel}));
        QCOMPARE(list.Item(u"1001"_s)->Description(), u"telescope"_s);
    } else {
        QCOMPARE(ItemRequests(), (QStringList{u"1001"_s, u"1003"_s, u"1004"_s}));
        QCOMPARE(m_ui.beeps, 0);
        QVERIFY(!m_ui.status.contains(cancel));
    }
}

// Window events that run between listings let time pass; the guard is checked before every listing.
void TestListRefresh::snipeGuardStopsPartWay()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction sniped = Stored(u"1003"_s, u"watch"_s);
    sniped.SetMyBidStatus(u"PENDING"_s);
    sniped.SetMyBidWhenToPlace(kNow.AddSecs(100));
    Fill(list, {Stored(u"1001"_s, u"telescope"_s), Stored(u"1002"_s, u"gone"_s), sniped});
    // Trace: the snipe is 100 seconds ahead at 1001, which is refreshed; events then add 40
    // seconds, leaving 60, so the check before 1002 cancels.
    m_ui.onEvents = [this] { m_clock.AdvanceSecs(40); };

    // The failure of nothing: the stop itself reports success.
    QVERIFY(UpdateAuctions(list));
    QCOMPARE(ItemRequests(), QStringList{u"1001"_s});
    QCOMPARE(
        m_ui.status.last(),
        u"Cancelling refresh operation at item number 1002 because a pending snipe is due in 60 seconds or less!"_s);
    QCOMPARE(m_ui.beeps, 1);
}

void TestListRefresh::splashDotsWhileStartingUp()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    QList<Auction> listings;
    // Thirteen listings, none on the simulator, with StartingUp set.
    for (int i = 0; i < 13; ++i)
        listings << Stored(QString::number(5000 + i), QString());
    Fill(list, listings);
    ProgramFlags::StartingUp = true;
    QVERIFY(!UpdateAuctions(list)); // none of them is on the simulator

    QStringList expected;
    // The splash gains one dot per listing up to twelve, then the thirteenth listing starts again
    // at one dot.
    for (int dots = 1; dots <= 12; ++dots)
        expected << u"Loading Auctions"_s + QString(dots, u'.');
    expected << u"Loading Auctions."_s;
    QCOMPARE(m_ui.splash, expected);

    // A selected refresh does not animate the splash.
    m_ui.splash.clear();
    UpdateAuctions(list, u"5000"_s);
    QVERIFY(m_ui.splash.isEmpty());
}

void TestListRefresh::listingRemovedMeanwhileIsSkipped()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    Fill(list,
         {Stored(u"1001"_s, u"telescope"_s), Stored(u"1002"_s, u"gone"_s), Stored(u"1003"_s, u"watch"_s)});
    // A user command run between two listings removes the next one and sorts the rest.
    m_ui.onEvents = [&] {
        if (list.Contains(u"1002"_s)) {
            list.RemoveKey(u"1002"_s);
            list.Sort(u"Number"_s, u"DESC"_s);
        }
    };
    QVERIFY(UpdateAuctions(list));
    QCOMPARE(ItemRequests(), (QStringList{u"1001"_s, u"1003"_s}));
    // 1003 was refreshed although its position changed under the running loop.
    QCOMPARE(list.Item(u"1003"_s)->Description(), u"Pocket watch"_s);
}

void TestListRefresh::listedRefresh_data()
{
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QStringList>("failed");   // listings marked failed afterwards
    QTest::addColumn<QString>("errorContext"); // where a missing number is logged, if anywhere

    // A selection refreshes in the given order, not list order, and spaces around numbers and the
    // whole string are trimmed.
    QTest::newRow("in the given order")
        << u" 1003,1001 "_s << true << QStringList{u"1003"_s, u"1001"_s} << QStringList{} << QString();
    QTest::newRow("numbers trimmed") << u"1003 , 1001"_s << true << QStringList{u"1003"_s, u"1001"_s}
                                     << QStringList{} << QString();
    QTest::newRow("a failed refresh is reported")
        << u"1001,1002"_s << false << QStringList{u"1001"_s, u"1002"_s} << QStringList{u"1002"_s}
        << QString();
    // An unknown number stops the run: 1003 after it is never requested, and the error is logged
    // under Auctions.Item as well as under UpdateAuctions.
    QTest::newRow("a number not in the list ends it")
        << u"1001,9999,1003"_s << false << QStringList{u"1001"_s} << QStringList{} << u"Auctions.Item"_s;
}

void TestListRefresh::listedRefresh()
{
    QFETCH(QString, numbers);
    QFETCH(bool, result);
    QFETCH(QStringList, requested);
    QFETCH(QStringList, failed);
    QFETCH(QString, errorContext);

    Auctions list;
    list.SetSaveOnDiscard(false);
    Fill(list,
         {Stored(u"1001"_s, u"telescope"_s), Stored(u"1002"_s, u"gone"_s), Stored(u"1003"_s, u"watch"_s)});

    QCOMPARE(UpdateAuctions(list, numbers), result);

    QCOMPARE(ItemRequests(), requested);
    for (const Auction& a : list)
        QCOMPARE(a.LastRefreshFailed(), failed.contains(a.Number()));
    const QHash<QString, QString> before{
        {u"1001"_s, u"telescope"_s}, {u"1002"_s, u"gone"_s}, {u"1003"_s, u"watch"_s}};
    QStringList status;
    for (const QString& n : requested)
        status << u"Refreshing Auction Data for eBay Auction "_s + n + u" : "_s + before.value(n);
    QCOMPARE(m_ui.status, status);
    // A selected refresh never calls ProcessEvents.
    QCOMPARE(m_ui.processed, 0);
    const QStringList log = LogMessages(u"Auctions.UpdateAuctions"_s);
    // The first log line shows the trimmed selection, e.g. " 1003,1001 " gives "Updating
    // auction(s) #1003,1001".
    QCOMPARE(log.first(), u"Updating auction(s) #"_s + numbers.trimmed());
    if (!errorContext.isEmpty()) {
        QCOMPARE(LogMessages(errorContext).size(), 1);
        QCOMPARE(log.size(), 2);
        QVERIFY(log[1].startsWith(u"ERROR: "_s));
    } else {
        QCOMPARE(log.size(), 1);
    }
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestListRefresh)
#include "tst_listrefresh.moc"
