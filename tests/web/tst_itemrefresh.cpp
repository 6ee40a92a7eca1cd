/*
 * Tests the item-refresh code (UpdateAuctionData and GetEbayAuctionData) against a local eBay
 * simulator and against hand-built pages served by a substitute page fetcher. initTestCase points
 * site addresses, the clock, UI hooks and the time differential at test doubles, and
 * cleanupTestCase undoes this. init then resets the program folder, simulator scenario, faults,
 * request log, clock, settings, fetcher, adult sign-in and both cookies, so each test starts from
 * the same state. Each test sets a listing or a page, refreshes an Auction record, and checks the
 * record's fields, the simulator's requests, raised alerts, the log file and any RefreshProblem
 * dump files in the program folder. Data-driven tests pair a _data function with QFETCH columns.
 */
#include "EbaySim.h"
#include "SimPages.h"
#include "SimText.h"
#include "core/Auction.h"
#include "core/Clock.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Item number shared by every simulated listing and by each Fresh record; ItemRequests counts item
// page requests by it.
const QString kItem = u"3012345678"_s;
// Start time of each test; init resets both the TestClock and the simulator scenario to this
// moment.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
// End of the running auction, 2 days 3 hours 30 minutes after kNow, so
// SimText::TimeLeft(kNow.SecsTo(kEnds)) gives the time left for 185400 seconds.
const DateTime kEnds = DateTime::FromParts(2004, 2, 11, 15, 30, 0);

// Keeps every message raised through UiHooks in arrival order, so a test can compare the whole
// list with QCOMPARE.
class AlertRecorder : public UiHooks
{
public:
    void RaiseAlert(const QString& message) override { alerts << message; }
    QStringList alerts;
};

// Answers every fetch from a list of pages (the last one repeats) and can move the clock meanwhile.
class CannedFetcher : public PageFetcher
{
public:
    // GetHTML and OpenURL both go through Next, so either fetch path records the URL and uses up a
    // page in the same way.
    QString GetHTML(const QString& url) override { return Next(url); }
    QString OpenURL(const QString& url, bool& mature) override
    {
        // Counts only OpenURL calls; the mature flag is ignored, so canned pages look the same in
        // and out of the mature session.
        ++opened;
        Q_UNUSED(mature);
        return Next(url);
    }
    // With pages {A, B} the first call returns A and leaves {B}, and every later call returns B
    // without removing it. An empty list gives an empty string.
    QString Next(const QString& url)
    {
        urls << url;
        // Moves the test clock before the page comes back, so the refresh sees each fetch take
        // secsPerFetch seconds.
        if (clock)
            clock->AdvanceSecs(secsPerFetch);
        if (pages.isEmpty())
            return QString();
        return pages.size() > 1 ? pages.takeFirst() : pages.first();
    }
    // Pages still to serve; the last one is never removed.
    QStringList pages;
    // Every requested address, in order, including repeated reads.
    QStringList urls;
    int opened = 0;
    // Left null, the clock stands still during fetches.
    TestClock* clock = nullptr;
    int secsPerFetch = 0;
};

// Signs in to the simulator's adult area through the transport's mature-audiences session.
class SimAdultSignIn : public AdultSignIn
{
public:
    // Each attempt is recorded as "user/password" before the works check, so failed attempts are
    // counted too. The login counts as successful only when the simulator's answer contains its
    // authorization text.
    bool AdultLogin(QString& userId, QString& password) override
    {
        logins << userId + u'/' + password;
        if (!works)
            return false;
        // Passed as true so the sign-in request uses the mature-audiences session of the
        // transport.
        bool mature = true;
        const QString answer = OpenURL(AdultLoginUrl(userId, password), mature);
        signedIn = answer.contains(u"You are now authorized"_s);
        return signedIn;
    }
    // Reports only the outcome of the last login; tests set signedIn to false by hand to force a
    // new login.
    bool HasMatureCredentials() const override { return signedIn; }
    void ClearMatureCredentials() override
    {
        // Counted so a test can check how many times the refresh drops mature credentials.
        ++cleared;
        signedIn = false;
    }
    QStringList logins;
    bool works = true;
    bool signedIn = false;
    int cleared = 0;
};

// The baseline listing has 3 bids at 12.50, a 1.00 start, and a known high bidder and seller. It
// started five days before kNow and ends at kEnds; the defaults of Expected match what a refresh
// reads from it.
SimListing RunningAuction()
{
    SimListing l;
    l.item = kItem;
    l.title = u"Brass telescope"_s;
    l.seller = u"sam_seller"_s;
    l.price = M("12.50");
    l.startPrice = M("1.00");
    l.bids = 3;
    l.highBidder = u"joe_bidder"_s;
    l.starts = kNow.AddDays(-5);
    l.ends = kEnds;
    return l;
}

// One field of the record as text, by its property name.
QString FieldText(const Auction& a, const QString& name)
{
    // Money fields are written with "." as separator, which keeps expectations independent of
    // locale. A boolean becomes "true" or "false", and a name not listed here aborts the run
    // through qFatal, so a misspelt field in a data row cannot pass.
    if (name == u"Number")
        return a.Number();
    if (name == u"Description")
        return a.Description();
    if (name == u"CurrentPrice")
        return a.CurrentPrice().ToPlainText(u"."_s);
    if (name == u"PriceInUSD")
        return a.PriceInUSD().ToPlainText(u"."_s);
    if (name == u"MinimumBid")
        return a.MinimumBid().ToPlainText(u"."_s);
    if (name == u"Bids")
        return QString::number(a.Bids());
    if (name == u"Quantity")
        return QString::number(a.Quantity());
    if (name == u"HighBidder")
        return a.HighBidder();
    if (name == u"Seller")
        return a.Seller();
    if (name == u"ReserveStatus")
        return a.ReserveStatus();
    if (name == u"TimeRemaining")
        return a.TimeRemaining();
    if (name == u"EndTime")
        return a.EndTime();
    if (name == u"BuyItNowPrice")
        return a.BuyItNowPrice();
    if (name == u"EBayNonAuctionItem")
        return a.EBayNonAuctionItem() ? u"true"_s : u"false"_s;
    if (name == u"UnitsSold")
        return QString::number(a.UnitsSold());
    qFatal("unknown field %s", qPrintable(name));
}

// Checks "name=value" fields of the record; the first that differs fails the test.
void CompareFields(const Auction& a, const QStringList& fields)
{
    for (const QString& field : fields) {
        // section splits at the first '=' only. "EndTime=2004-03-14 08:15:30" keeps its whole
        // value, and "Description=" expects an empty string.
        const QString name = field.section(u'=', 0, 0);
        const QString value = field.section(u'=', 1);
        const QString actual = FieldText(a, name);
        // A mismatch marks the test failed and leaves this loop, so fields after the first
        // difference are not checked.
        QVERIFY2(actual == value, qPrintable(name + u": "_s + actual + u" instead of "_s + value));
    }
}

// Values a refresh of RunningAuction should store. The rows override them per case. minimumBid and
// timeRemaining start empty and are filled by each row. bids -1 marks a listing with no bid count,
// and success false means UpdateAuctionData should return false.
struct Expected
{
    QString description = u"Brass telescope"_s;
    QString price = u"12.5"_s;
    QString usd = u"12.5"_s;
    QString minimumBid;
    int bids = 3;
    int quantity = 1;
    QString highBidder = u"joe_bidder"_s;
    QString seller = u"sam_seller"_s;
    QString currency = u"USD"_s;
    QString timeRemaining;
    QString reserve;
    QString buyItNow = u"N/A"_s;
    QString category;
    bool nonAuction = false;
    bool success = true;
};

} // namespace

// Lets these types serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(SimListing)
Q_DECLARE_METATYPE(Expected)
Q_DECLARE_METATYPE(DateTime)

class TestItemRefresh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void readsEachKindOfListing_data();
    void readsEachKindOfListing();
    void multiWinnerListing();
    void endedClaimIsCheckedAgain_data();
    void endedClaimIsCheckedAgain();
    void endedListingIsNotFetched();
    void endedFixedPriceListingIsHandedOnWithoutFetch();
    void adultListingGoesThroughMatureSession();
    void adultSignInFailingGivesCleanFailure();
    void invalidListing();
    void halfInvalidPageIsNotInvalid();
    void blockedRequestStoresNothing();
    void changeDetection_data();
    void changeDetection();
    void userHasJustWon_data();
    void userHasJustWon();
    void endTimeMovesWithPendingSnipe_data();
    void endTimeMovesWithPendingSnipe();
    void partWayFailureKeepsEarlierFields();
    void priceMissingStoresNothing();
    void refreshProblemDumps();
    void lastRefreshSeconds();
    void noEndTimeKeepsStoredEndTime();
    void titleRunningIntoTheDescription();
    void missingMarkerFailsButReadingGoesOn_data();
    void missingMarkerFailsButReadingGoesOn();
    void savedPages_data();
    void savedPages();
    void hostilePagesFailCleanly_data();
    void hostilePagesFailCleanly();
    void everyCutOfASimulatorPageFailsCleanly();

private:
    // Every refresh in these tests goes through UpdateAuctionData.
    bool Refresh(Auction& a) { return UpdateAuctionData(a); }
    // A record holding only the item number, so each field a refresh stores starts empty.
    Auction Fresh() const
    {
        Auction a;
        a.SetNumber(kItem);
        return a;
    }
    // Counts simulator requests for this item's page; login, bid-list and other pages are left
    // out.
    int ItemRequests() const;
    QString LogText() const;
    QStringList Dumps() const;

    // The local eBay simulator that the hosts override points every site address at.
    EbaySim m_sim;
    TestClock m_clock{kNow};
    AlertRecorder m_ui;
    // Temporary folder used as the program folder. The log file and RefreshProblem dumps are
    // written here.
    QTemporaryDir m_home;
};

int TestItemRefresh::ItemRequests() const
{
    int n = 0;
    for (const SimRequest& r : m_sim.Requests())
        n += r.target.contains(u"ViewItem&item="_s + kItem) ? 1 : 0;
    return n;
}

QString TestItemRefresh::LogText() const
{
    QFile f(m_home.filePath(u"MorvaskLog.txt"_s));
    // If the file is missing the result is empty text, and a later contains check fails instead of
    // the test stopping.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

QStringList TestItemRefresh::Dumps() const
{
    // Only files are listed; the dump test also checks separately that no folders appear.
    return QDir(m_home.path()).entryList({u"RefreshProblem*"_s}, QDir::Files);
}

void TestItemRefresh::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_sim.Start());
    // From here on, every eBay address the refresh builds goes to the simulator.
    SetHostsOverride(m_sim.BaseUrl());
    SetCurrentClock(&m_clock);
    SetUi(&m_ui);
    // A zero difference keeps page times and the test clock aligned, so expected end times need no
    // shift.
    SetTimeDifferentialSource([] { return 0.0f; });
}

void TestItemRefresh::init()
{
    // A fresh program folder each test gives an empty log, so LogText checks see only this test's
    // lines.
    ResetProgramFolder(m_home.path());
    // The scenario is loaded before faults and requests are cleared, so any requests it causes are
    // not counted.
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.ClearFaults();
    m_sim.ClearRequests();
    m_clock.Set(kNow);
    m_ui.alerts.clear();
    ResetSettings();
    CurrentSettings().EbayID = u"me_myself"_s;
    CurrentSettings().EbayPW = u"secret word"_s;
    // Several tests rely on this being false; changeDetection and userHasJustWon set it and expect
    // the next test to start without it.
    ProgramFlags::LoadingAuctions = false;
    // Null restores the real transport path through the simulator.
    SetPageFetcher(nullptr);
    SetAdultSignIn(nullptr);
    // Clears both the normal and the mature cookie, so a mature session from an earlier test does
    // not carry over.
    Transport().ClearCookie(false);
    Transport().ClearCookie(true);
}

void TestItemRefresh::cleanup()
{
    SetPageFetcher(nullptr);
    SetAdultSignIn(nullptr);
    // endTimeMovesWithPendingSnipe sets a US English default locale; restoring C here keeps other
    // tests from depending on it.
    QLocale::setDefault(QLocale::c());
}

void TestItemRefresh::cleanupTestCase()
{
    // Undoes initTestCase, in the same order, before the simulator stops.
    SetHostsOverride(QString());
    SetCurrentClock(nullptr);
    SetUi(nullptr);
    SetTimeDifferentialSource({});
    m_sim.Stop();
}

void TestItemRefresh::readsEachKindOfListing_data()
{
    QTest::addColumn<SimListing>("listing");
    QTest::addColumn<Expected>("expected");

    // For the baseline listing this is the text for 185400 seconds; most rows expect it as
    // TimeRemaining.
    const QString twoDays = SimText::TimeLeft(kNow.SecsTo(kEnds));
    {
        SimListing l = RunningAuction();
        Expected e;
        // The page offers 13 as the next bid above 12.50; each variant below gives it in another
        // place, but the stored value is the same.
        e.minimumBid = u"13"_s;
        e.timeRemaining = twoDays;
        QTest::newRow("auction with bids") << l << e;
        // Each variant only changes how the simulator lays out or words the page. The expectations
        // stay the same, so every row reads the same record.
        l.variants = {u"currently"_s};
        QTest::newRow("price labelled Currently") << l << e;
        l.variants = {u"readyToBid"_s};
        QTest::newRow("minimum from the ready-to-bid box") << l << e;
        l.variants = {u"increment"_s};
        QTest::newRow("minimum from the bid increment") << l << e;
        l.variants = {u"noQuantityRow"_s};
        QTest::newRow("history label marks an auction") << l << e;
    }
    for (const QString& variant : {u"descDesc"_s, u"descBold"_s, u"descNone"_s}) {
        // The default description holds "Currently", "Reserve not met?", "Winning bidders list" and
        // "Quantity: 7 available": only a head cut at the description keeps them out.
        SimListing l = RunningAuction();
        l.variants = {variant};
        Expected e;
        e.minimumBid = u"13"_s;
        e.timeRemaining = twoDays;
        QTest::newRow(qPrintable(u"description found by "_s + variant)) << l << e;
    }
    {
        SimListing l = RunningAuction();
        // With no bids the minimum equals the 5.00 start price and the high bidder stays empty.
        // Buy It Now is stored as page text "40.00", not as a number.
        l.bids = 0;
        l.price = M("5.00");
        l.startPrice = M("5.00");
        l.highBidder.clear();
        l.buyItNow = M("40.00");
        Expected e;
        e.price = e.usd = e.minimumBid = u"5"_s;
        e.bids = 0;
        e.highBidder.clear();
        e.buyItNow = u"40.00"_s;
        e.timeRemaining = twoDays;
        QTest::newRow("no bids, starting bid and Buy It Now") << l << e;
    }
    {
        SimListing l = RunningAuction();
        // A 50.00 reserve is above the 12.50 price, so it is not met; a 10.00 reserve below the
        // price is met.
        l.reserve = M("50.00");
        Expected e;
        e.minimumBid = u"13"_s;
        e.timeRemaining = twoDays;
        e.reserve = u"RESERVE NOT MET"_s;
        QTest::newRow("reserve not yet met") << l << e;
        l.variants = {u"reserveNotMetAlt"_s};
        QTest::newRow("reserve not met, other wording") << l << e;
        l.variants.clear();
        l.reserve = M("10.00");
        e.reserve = u"RESERVE MET"_s;
        QTest::newRow("reserve met") << l << e;
    }
    {
        SimListing l = RunningAuction();
        // Fixed price: the bid count is stored as -1, the minimum equals the 20.00 price, and the
        // record is marked as a non-auction item.
        l.kind = u"fixed"_s;
        l.bids = 0;
        l.highBidder.clear();
        l.quantity = 3;
        l.buyItNow = M("20.00");
        l.price = M("20.00");
        Expected e;
        e.price = e.usd = e.minimumBid = u"20"_s;
        e.bids = -1;
        e.quantity = 3;
        e.highBidder.clear();
        e.buyItNow = u"20.00"_s;
        e.nonAuction = true;
        e.timeRemaining = twoDays;
        QTest::newRow("fixed price") << l << e;
    }
    {
        SimListing l = RunningAuction();
        l.kind = u"motors"_s;
        Expected e;
        e.minimumBid = u"13"_s;
        e.timeRemaining = twoDays;
        // Each of the three markers sets the motors category "M"; every other field reads as in
        // the baseline.
        e.category = u"M"_s;
        QTest::newRow("motors by title") << l << e;
        l.variants = {u"motorsUrl"_s};
        QTest::newRow("motors by script address") << l << e;
        l.variants = {u"motorsAlt"_s};
        QTest::newRow("motors by ALT text") << l << e;
    }
    {
        SimListing l = RunningAuction();
        l.kind = u"private"_s;
        Expected e;
        e.minimumBid = u"13"_s;
        e.timeRemaining = twoDays;
        // The page hides the high bidder, and the refresh stores this literal text instead.
        e.highBidder = u"PRIVATE AUCTION"_s;
        QTest::newRow("private auction") << l << e;
    }
    {
        SimListing l = RunningAuction();
        l.currency = u"GBP"_s;
        // CurrentPrice stays 12.5 in the listing currency, while PriceInUSD takes the 20.25 dollar
        // figure. The pound, Canadian and euro rows all keep that figure.
        l.usdPrice = M("20.25");
        Expected e;
        e.currency = u"GBP"_s;
        e.usd = u"20.25"_s;
        e.minimumBid = u"13"_s;
        e.timeRemaining = twoDays;
        QTest::newRow("pounds with a dollar figure") << l << e;
        l.currency = u"C $"_s;
        e.currency = u"C $"_s;
        QTest::newRow("Canadian dollars") << l << e;
        l.currency = u"EUR"_s;
        e.currency = u"EUR"_s;
        QTest::newRow("euros") << l << e;
    }
    {
        SimListing l = RunningAuction();
        l.title = u"Tom & Jerry's \"mug\" <b>"_s;
        Expected e;
        // HTML entities in the title come back as their literal characters, including the text
        // that looks like a tag.
        e.description = u"Tom & Jerry's \"mug\" <b>"_s;
        e.minimumBid = u"13"_s;
        e.timeRemaining = twoDays;
        QTest::newRow("title entities") << l << e;
    }
    {
        SimListing l = RunningAuction();
        l.variants = {u"live"_s};
        Expected e;
        e.minimumBid = u"13"_s;
        // On an eBay Live listing the time remaining holds the end time in text instead of a
        // duration. Once ended, it becomes "Item Ended" with a minimum of 0.
        e.timeRemaining = u"02/11/04 15:30:00 PST"_s;
        QTest::newRow("eBay Live") << l << e;
        l.ends = kNow.AddSecs(-60);
        e.minimumBid = u"0"_s;
        e.timeRemaining = u"Item Ended"_s;
        QTest::newRow("eBay Live, ended") << l << e;
    }
    {
        SimListing l = RunningAuction();
        // The listing ended a minute before kNow; each wording is tried alone, and all should give
        // the same ended record.
        l.ends = kNow.AddSecs(-60);
        Expected e;
        e.timeRemaining = u"Item Ended"_s;
        e.minimumBid = u"0"_s;
        for (const QString& wording : {u"Auction has ended"_s, u"Auction Ended"_s, u"This auction has ended"_s,
                                       u"Bidding is closed for this item"_s, u"Ended:"_s}) {
            l.endedWording = wording;
            QTest::newRow(qPrintable(u"ended: "_s + wording)) << l << e;
        }
        l.endedWording.clear();
        // Ends still lies two days ahead, so only the page's bought-now state makes the record
        // read as ended.
        l.boughtNow = true;
        l.ends = kEnds;
        QTest::newRow("bought with Buy It Now") << l << e;
    }
    {
        SimListing l = RunningAuction();
        l.variants = {u"noMinimum"_s};
        Expected e;
        e.minimumBid = u"keep"_s; // no amount on the page: the stored field keeps its value
        e.timeRemaining = twoDays;
        // The refresh fails at the minimum bid; the fields before it are still checked.
        e.success = false;
        QTest::newRow("no minimum bid anywhere") << l << e;
    }
}

void TestItemRefresh::readsEachKindOfListing()
{
    QFETCH(SimListing, listing);
    QFETCH(Expected, expected);
    m_sim.SetListing(listing);

    Auction a = Fresh();
    // Preset to 99 so the "keep" row can show that a missing amount leaves the stored value.
    a.SetMinimumBid(M("99"));
    // QCOMPARE returns on mismatch, so a row that fails or succeeds wrongly stops here before any
    // field checks.
    QCOMPARE(Refresh(a), expected.success);
    QCOMPARE(a.Description(), expected.description);
    QCOMPARE(a.CurrentPrice(), M(qPrintable(expected.price)));
    QCOMPARE(a.PriceInUSD(), M(qPrintable(expected.usd)));
    if (expected.minimumBid == u"keep") {
        QCOMPARE(a.MinimumBid(), M("99"));
        QVERIFY(LogText().contains(u"Unable to find min bid for eBay auction #"_s + kItem));
        return; // the storing stopped at the minimum bid
    }
    QCOMPARE(a.MinimumBid(), M(qPrintable(expected.minimumBid)));
    QCOMPARE(int(a.Bids()), expected.bids);
    QCOMPARE(a.Quantity(), expected.quantity);
    QCOMPARE(a.HighBidder(), expected.highBidder);
    QCOMPARE(a.Seller(), expected.seller);
    QCOMPARE(a.AuctionCurrency(), expected.currency);
    QCOMPARE(a.TimeRemaining(), expected.timeRemaining);
    QCOMPARE(a.ReserveStatus(), expected.reserve);
    QCOMPARE(a.BuyItNowPrice(), expected.buyItNow);
    QCOMPARE(a.EBayAuctionCategory(), expected.category);
    QCOMPARE(a.EBayNonAuctionItem(), expected.nonAuction);
    // For ended rows this is a minute before kNow, so EndTime follows the listing even after it
    // has ended.
    QCOMPARE(a.EndTime(), listing.ends.ToText());
    QVERIFY(!a.EBayNonAuctionFinalRefreshDone());
    QVERIFY(!a.BidsChangeFlag()); // a fresh record has no price to compare with
    // A successful read logs the full item page address followed by three dots.
    QVERIFY(LogText().contains(u"Successfully retrieved auction data from "_s + ItemPageUrl(kItem) + u"..."_s));
}

// The user's ID is matched without regard to case against the "me_myself" setting, and the page's
// spelling "Me_Myself" is stored. With profit tracking, UnitsSold is 2+1+1 = 4, the winners'
// quantities added up.
void TestItemRefresh::multiWinnerListing()
{
    SimListing l = RunningAuction();
    l.kind = u"multi"_s;
    l.quantity = 5;
    l.bids = 4;
    l.winners = {{u"ann"_s, 2, M("12.50")}, {u"Me_Myself"_s, 1, M("12.50")}, {u"bob"_s, 1, M("12.00")}};
    // The empty string stands for the default layout, with no variant.
    for (const QString& variant : {QString(), u"dutchCells14"_s, u"dutchNoUserId"_s, u"dutchPlainAmp"_s}) {
        l.variants = variant.isEmpty() ? QStringList() : QStringList{variant};
        m_sim.SetListing(l);
        Auction a = Fresh();
        a.SetTrackingProfit(true);
        QVERIFY2(Refresh(a), qPrintable(variant));
        QCOMPARE(a.HighBidder(), u"Me_Myself"_s);
        QCOMPARE(a.Quantity(), 5);
        QCOMPARE(int(a.Bids()), 4);
        QCOMPARE(int(a.UnitsSold()), 4);
    }
    // Without profit tracking no units are counted, and without the user among them the page's link stays.
    l.variants.clear();
    l.winners = {{u"ann"_s, 2, M("12.50")}};
    m_sim.SetListing(l);
    Auction a = Fresh();
    QVERIFY(Refresh(a));
    QCOMPARE(a.UnitsSold(), qint16(0));
    QCOMPARE(a.HighBidder(), u"See high bidders"_s);
    bool winnersRead = false;
    for (const SimRequest& r : m_sim.Requests())
        winnersRead = winnersRead || r.target.contains(u"ViewBidsDutchHighBidder&item="_s + kItem + u"&ed="_s);
    QVERIFY(winnersRead);
}

void TestItemRefresh::endedClaimIsCheckedAgain_data()
{
    // Number of reads on which the simulator falsely reports the listing as ended before showing
    // it running.
    QTest::addColumn<int>("falseClaims");
    QTest::addColumn<bool>("reallyEnded");
    // Expected item page requests: one read, plus one for each recheck.
    QTest::addColumn<int>("reads");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("timeRemaining");

    const QString running = SimText::TimeLeft(kNow.SecsTo(kEnds));
    // With 1 false claim, the first read says ended, the second shows it running, and the refresh
    // stops at 2 reads. A real end is read 3 times: the first read, the double check and the
    // triple check.
    QTest::newRow("running") << 0 << false << 1 << "" << running;
    QTest::newRow("claim gone on the second read")
        << 1 << false << 2 << " Auction found not to be over after all (second check)!" << running;
    QTest::newRow("claim gone on the third read")
        << 2 << false << 3 << " Auction found not to be over after all (third check)!" << running;
    QTest::newRow("really ended") << 0 << true << 3 << " Auction appears to be genuinely over." << "Item Ended";
}

void TestItemRefresh::endedClaimIsCheckedAgain()
{
    QFETCH(int, falseClaims);
    QFETCH(bool, reallyEnded);
    QFETCH(int, reads);
    QFETCH(QString, lastLine);
    QFETCH(QString, timeRemaining);

    SimListing l = RunningAuction();
    // Ended one second before kNow, so every read reports the end.
    if (reallyEnded)
        l.ends = kNow.AddSecs(-1);
    m_sim.SetListing(l);
    if (falseClaims > 0)
        m_sim.AddFault(u"ViewItem"_s, SimFaultKind::FalseEnded, falseClaims);

    Auction a = Fresh();
    QVERIFY(Refresh(a));
    QCOMPARE(ItemRequests(), reads);
    QCOMPARE(a.TimeRemaining(), timeRemaining);
    const QString log = LogText();
    // The recheck log lines appear only when a recheck happened: "Double-checking" from 2 reads
    // on, "Triple-checking" only at 3.
    QCOMPARE(log.contains(u" eBay indicates listing has ended."_s), reads > 1);
    QCOMPARE(log.contains(u" Double-checking to see if listing has really ended..."_s), reads > 1);
    QCOMPARE(log.contains(u" Triple-checking to see if listing has really ended..."_s), reads > 2);
    if (!lastLine.isEmpty())
        QVERIFY(log.contains(lastLine));
}

void TestItemRefresh::endedListingIsNotFetched()
{
    // The second value has blanks around it and different wording; both stored states make the
    // refresh return true without a fetch, leaving the description as it was.
    for (const QString& ended : {u"Item Ended"_s, u" Auction Ended "_s}) {
        Auction a = Fresh();
        a.SetTimeRemaining(ended);
        a.SetDescription(u"kept"_s);
        QVERIFY(UpdateAuctionData(a));
        QCOMPARE(a.Description(), u"kept"_s);
    }
    // A time left that only mentions an end is not fetched by the refresh either.
    Auction a = Fresh();
    a.SetTimeRemaining(u"Ends soon"_s);
    // GetEbayAuctionData is called directly here; it makes no request and logs an empty address.
    QVERIFY(GetEbayAuctionData(a));
    QCOMPARE(m_sim.Requests().size(), 0);
    QVERIFY(LogText().contains(u"Successfully retrieved auction data from ..."_s));
}

void TestItemRefresh::endedFixedPriceListingIsHandedOnWithoutFetch()
{
    Auction a = Fresh();
    a.SetTimeRemaining(u"Item Ended"_s);
    a.SetEBayNonAuctionItem(true);
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(m_sim.Requests().size(), 0);
    // Handed on: the refresh itself reports its (empty) address.
    QVERIFY(LogText().contains(u"Successfully retrieved auction data from ..."_s));
}

// The simulator user gets mature access. The stored password is changed to match, so the sign-in
// below uses it.
void TestItemRefresh::adultListingGoesThroughMatureSession()
{
    m_sim.SetUser(u"me_myself"_s, u"secret"_s, true);
    CurrentSettings().EbayPW = u"secret"_s;
    SimListing l = RunningAuction();
    l.kind = u"adult"_s;
    m_sim.SetListing(l);
    SimAdultSignIn adult;
    SetAdultSignIn(&adult);

    Auction a = Fresh();
    QVERIFY(Refresh(a));
    QCOMPARE(a.EBayAuctionCategory(), u"X"_s);
    QCOMPARE(a.CurrentPrice(), M("12.50"));
    // One clear and one login, with two item page requests: the first read, then a second read
    // through the mature session after signing in.
    QCOMPARE(adult.cleared, 1);
    QCOMPARE(adult.logins, QStringList{u"me_myself/secret"_s});
    QCOMPARE(ItemRequests(), 2);

    // From now on the listing is read through the mature session straight away, without a new login;
    // a mature page is never double-checked for an ended claim.
    m_sim.ClearRequests();
    // A false ended claim that would normally cause rechecks; only one item request follows.
    m_sim.AddFault(u"ViewItem"_s, SimFaultKind::FalseEnded, 1);
    Refresh(a);
    QCOMPARE(ItemRequests(), 1);
    QCOMPARE(adult.logins.size(), 1);
    QVERIFY(!m_sim.Requests().isEmpty());
    // The last request carried a cookie that the simulator knows as a mature session.
    QVERIFY(m_sim.SessionMature(m_sim.Requests().constLast().cookie));

    // The listing's own bid ID wins over the user's ID.
    adult.signedIn = false;
    // Drops any ended state the previous read may have stored, so this refresh fetches again and
    // must sign in anew.
    a.SetTimeRemaining(QString());
    // The bid user ID is trimmed and then form-encoded, giving "other%26id".
    a.SetMyBidUserID(u" other&id "_s);
    a.SetMyBidPassword(u" p w "_s);
    Refresh(a);
    // Form-encoded; the password's own blanks around it stay.
    QCOMPARE(adult.logins.constLast(), u"other%26id/+p+w+"_s);
}

void TestItemRefresh::adultSignInFailingGivesCleanFailure()
{
    SimListing l = RunningAuction();
    l.kind = u"adult"_s;
    m_sim.SetListing(l);
    Auction a = Fresh();
    a.SetDescription(u"before"_s);
    // No adult sign-in is installed (init set it to null), so the default one is used.
    QVERIFY(!Refresh(a)); // the default sign-in fails; eBay keeps answering with its login page
    QCOMPARE(a.EBayAuctionCategory(), u"X"_s);
    QCOMPARE(a.Description(), u"before"_s);
    // Still two item reads: the first read and one retry, without a working session.
    QCOMPARE(ItemRequests(), 2);
}

// An invalid listing clears prices, profit, bids and quantity, puts the error text in the
// description, sets TimeRemaining to "N/A" and EndTime to now, and leaves the seller as it was.
// The refresh returns false, yet the log still reports a successful read.
void TestItemRefresh::invalidListing()
{
    SimListing l = RunningAuction();
    l.kind = u"invalid"_s;
    m_sim.SetListing(l);
    Auction a = Fresh();
    a.SetCurrentPrice(M("3"));
    a.SetPriceInUSD(M("3"));
    a.SetMinimumBid(M("4"));
    a.SetCurrentProfit(M("7"));
    a.SetBids(2);
    a.SetQuantity(1);
    a.SetSeller(u"sam_seller"_s);
    QVERIFY(!Refresh(a));
    QCOMPARE(a.Description(), u"** ERROR: AUCTION INVALID OR CANCELLED **"_s);
    QCOMPARE(a.CurrentPrice(), Money());
    QCOMPARE(a.PriceInUSD(), Money());
    QCOMPARE(a.MinimumBid(), Money());
    QCOMPARE(a.StoredCurrentProfit(), Money());
    QCOMPARE(a.Bids(), qint16(0));
    QCOMPARE(a.Quantity(), 0);
    QCOMPARE(a.TimeRemaining(), u"N/A"_s);
    QCOMPARE(a.EndTime(), kNow.ToText());
    QCOMPARE(a.Seller(), u"sam_seller"_s);
    QVERIFY(LogText().contains(u"Successfully retrieved auction data from "_s));
}

void TestItemRefresh::halfInvalidPageIsNotInvalid()
{
    SimListing l = RunningAuction();
    l.kind = u"invalid"_s;
    // Only part of the invalid wording is on the page, so the invalid handling does not run and no
    // field is stored.
    l.variants = {u"invalidHalf"_s};
    m_sim.SetListing(l);
    Auction a = Fresh();
    a.SetDescription(u"before"_s);
    QVERIFY(!Refresh(a));
    QCOMPARE(a.Description(), u"before"_s);
    QCOMPARE(a.TimeRemaining(), QString());
}

void TestItemRefresh::blockedRequestStoresNothing()
{
    SimListing l = RunningAuction();
    l.variants = {u"firewall"_s};
    m_sim.SetListing(l);
    Auction a = Fresh();
    a.SetDescription(u"before"_s);
    // A copy taken before the refresh; operator== then shows that no field changed.
    const Auction before = a;
    QVERIFY(!Refresh(a));
    QVERIFY(a == before);
    QVERIFY(LogText().contains(u"Problem getting auction data from "_s + ItemPageUrl(kItem) +
                               u": Possible Firewall Error"_s));
}

void TestItemRefresh::changeDetection_data()
{
    // Bids, price and quantity the second read finds, against a first read that stored 3 bids,
    // 12.50 and quantity 1.
    QTest::addColumn<int>("bids");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("storedPriceZero");
    QTest::addColumn<bool>("flag");

    QTest::newRow("nothing changed") << 3 << "12.50" << 1 << false << false << false;
    // Any one differing value sets the flag. Loading auctions or a zero stored price stops it from
    // being set, even with two changes.
    QTest::newRow("new bid") << 4 << "12.50" << 1 << false << false << true;
    QTest::newRow("new price") << 3 << "13.00" << 1 << false << false << true;
    QTest::newRow("new quantity") << 3 << "12.50" << 2 << false << false << true;
    QTest::newRow("while loading") << 4 << "13.00" << 1 << true << false << false;
    QTest::newRow("no price stored yet") << 4 << "13.00" << 1 << false << true << false;
}

void TestItemRefresh::changeDetection()
{
    QFETCH(int, bids);
    QFETCH(QString, price);
    QFETCH(int, quantity);
    QFETCH(bool, loading);
    QFETCH(bool, storedPriceZero);
    QFETCH(bool, flag);

    m_sim.SetListing(RunningAuction());
    Auction a = Fresh();
    QVERIFY(Refresh(a));
    QVERIFY(!a.BidsChangeFlag());
    // A zero stored price stands for a record never priced, so nothing is compared.
    if (storedPriceZero)
        a.SetCurrentPrice(Money());

    SimListing l = RunningAuction();
    l.bids = bids;
    l.price = M(qPrintable(price));
    if (quantity != 1) {
        // Only a multi-item listing shows a quantity other than 1, and it names no single high
        // bidder.
        l.kind = u"multi"_s;
        l.quantity = quantity;
        l.highBidder.clear();
    }
    m_sim.SetListing(l);
    ProgramFlags::LoadingAuctions = loading;
    QVERIFY(Refresh(a));
    QCOMPARE(a.BidsChangeFlag(), flag);

    // The refresh never clears the flag.
    a.SetBidsChangeFlag(true);
    ProgramFlags::LoadingAuctions = false;
    QVERIFY(Refresh(a));
    QVERIFY(a.BidsChangeFlag());
}

void TestItemRefresh::userHasJustWon_data()
{
    // Columns: the page's high bidder, the record's own bid ID, whether the reserve is still
    // unmet, the stored time remaining, and the expected flag.
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<QString>("myBidUserID");
    QTest::addColumn<bool>("reserveNotMet");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("flag");

    // The flag is set when the ended listing's high bidder is the settings' eBay ID or the
    // record's bid ID. A 100 reserve above the 12.50 price is not a win.
    QTest::newRow("user's ID wins") << "me_myself" << "" << false << "" << true;
    QTest::newRow("bid ID wins") << "bidder_two" << "bidder_two" << false << "" << true;
    QTest::newRow("someone else wins") << "joe_bidder" << "" << false << "" << false;
    QTest::newRow("reserve not met") << "me_myself" << "" << true << "" << false;
}

void TestItemRefresh::userHasJustWon()
{
    QFETCH(QString, highBidder);
    QFETCH(QString, myBidUserID);
    QFETCH(bool, reserveNotMet);
    QFETCH(QString, stored);
    QFETCH(bool, flag);

    SimListing l = RunningAuction();
    l.highBidder = highBidder;
    // Ended 30 seconds before kNow, so the refresh sees the end and stores "Item Ended".
    l.ends = kNow.AddSecs(-30);
    if (reserveNotMet)
        l.reserve = M("100");
    m_sim.SetListing(l);
    Auction a = Fresh();
    a.SetMyBidUserID(myBidUserID);
    a.SetTimeRemaining(stored);
    ProgramFlags::LoadingAuctions = true; // only the win may set the flag here
    QVERIFY(Refresh(a));
    QCOMPARE(a.TimeRemaining(), u"Item Ended"_s);
    QCOMPARE(a.HighBidder(), highBidder);
    QCOMPARE(a.BidsChangeFlag(), flag);
}

void TestItemRefresh::endTimeMovesWithPendingSnipe_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("newEndAfterSnipe");
    QTest::addColumn<QStringList>("alerts");

    // Alert text with the old and new end in the user's general date format, filled in after the
    // fetch.
    const QString moved = u"*** End time on item 3012345678 has changed from %1 to %2!"_s;
    const QString later = u"     You may need to adjust your pending snipe time on item 3012345678 to a later date to "
                          u"avoid executing a premature snipe!"_s;
    const QString earlier = u"     You should change your pending snipe time on item 3012345678 to an earlier date to "
                            u"avoid sniping too late!"_s;
    // The snipe is 8 seconds before the old end. The "later" warning comes only when the new end
    // is more than 60 seconds after the snipe (61 yes, 60 and 45 no), and the "earlier" warning
    // when the new end comes before it. Blanks around PENDING still count; PLACED raises no alert.
    QTest::newRow("45 seconds after the snipe") << "PENDING" << 45 << QStringList{moved};
    QTest::newRow("61 seconds after the snipe") << "PENDING" << 61 << QStringList{moved, later};
    QTest::newRow("60 seconds after the snipe") << "PENDING" << 60 << QStringList{moved};
    QTest::newRow("before the snipe") << " PENDING " << -10 << QStringList{moved, earlier};
    QTest::newRow("no snipe pending") << "PLACED" << 61 << QStringList{};
}

void TestItemRefresh::endTimeMovesWithPendingSnipe()
{
    QFETCH(QString, status);
    QFETCH(int, newEndAfterSnipe);
    QFETCH(QStringList, alerts);

    // GeneralDateText follows the default locale; US English gives the "2/11/" month-first form
    // checked at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const DateTime oldEnd = kEnds;
    const DateTime snipe = oldEnd.AddSecs(-8);
    const DateTime newEnd = snipe.AddSecs(newEndAfterSnipe);
    SimListing l = RunningAuction();
    l.ends = newEnd;
    m_sim.SetListing(l);

    Auction a = Fresh();
    a.SetEndTime(oldEnd.ToText());
    a.SetMyBidStatus(status);
    a.SetMyBidWhenToPlace(snipe);
    QVERIFY(Refresh(a));
    QCOMPARE(a.EndTime(), newEnd.ToText());
    // The refresh only warns; it never moves the planned snipe time itself.
    QCOMPARE(a.MyBidWhenToPlace(), snipe);
    if (!alerts.isEmpty())
        alerts.first() = alerts.first().arg(GeneralDateText(oldEnd), GeneralDateText(newEnd));
    QCOMPARE(m_ui.alerts, alerts);
    // The end-time change is always logged, whether or not an alert follows.
    QVERIFY(LogText().contains(u"  End time changed from "_s + oldEnd.ToText() + u" to "_s + newEnd.ToText() + u'!'));
    QCOMPARE(LogText().contains(u"  Alerting user to avoid premature snipe."_s), !alerts.isEmpty());
    if (!alerts.isEmpty())
        QVERIFY(alerts.first().contains(u"2/11/"_s)); // the general date format of the user's locale
}

void TestItemRefresh::partWayFailureKeepsEarlierFields()
{
    SimListing l = RunningAuction();
    // Description, quantity and current price are stored before the refresh fails on the missing
    // dollar figure. Every field after them keeps its old value, so the quantity goes from 7 to 1
    // while bids, seller, currency and time left stay.
    l.currency = u"GBP"_s; // and no figure in US dollars
    l.title = u"New title"_s;
    l.bids = 5;
    m_sim.SetListing(l);

    Auction a = Fresh();
    a.SetDescription(u"Old title"_s);
    a.SetQuantity(7);
    a.SetCurrentPrice(M("1"));
    a.SetPriceInUSD(M("2"));
    a.SetMinimumBid(M("3"));
    a.SetBids(1);
    a.SetSeller(u"old_seller"_s);
    a.SetAuctionCurrency(u"USD"_s);
    a.SetTimeRemaining(u"3 days"_s);
    QVERIFY(!Refresh(a));
    QCOMPARE(a.Description(), u"New title"_s);
    QCOMPARE(a.Quantity(), 1);
    QCOMPARE(a.CurrentPrice(), M("12.50"));
    QCOMPARE(a.PriceInUSD(), M("2"));
    QCOMPARE(a.MinimumBid(), M("3"));
    QCOMPARE(a.Bids(), qint16(1));
    QCOMPARE(a.Seller(), u"old_seller"_s);
    QCOMPARE(a.AuctionCurrency(), u"USD"_s);
    QCOMPARE(a.TimeRemaining(), u"3 days"_s);
    QVERIFY(LogText().contains(u"Problem getting auction data from "_s + ItemPageUrl(kItem) + u": Type mismatch"_s));
    // A failed read must not also log a success line.
    QVERIFY(!LogText().contains(u"Successfully retrieved"_s));
}

void TestItemRefresh::priceMissingStoresNothing()
{
    CannedFetcher fetcher;
    // A page with an end time, time left and seller but no price wording at all.
    fetcher.pages = {u"<html><head><title>eBay item 3012345678 (Ends Feb-11-04 15:30:00 PST) - Lamp</title></head>"
                     u"<body>Time left: <b>1 day</b> <b>Seller information</b> userid=sam\"</body></html>"_s};
    SetPageFetcher(&fetcher);
    Auction a = Fresh();
    a.SetDescription(u"before"_s);
    const Auction before = a;
    QVERIFY(!Refresh(a));
    QVERIFY(a == before);
    QVERIFY(LogText().contains(u"Unable to find price for eBay auction #3012345678"_s)); // a fixed-price page by its lack of bid words
}

void TestItemRefresh::refreshProblemDumps()
{
    // A dump's file name joins the item number with a stamp taken from this clock.
    m_clock.Set(DateTime::FromParts(2004, 2, 9, 8, 5, 59));
    SimListing good = RunningAuction();
    good.ends = kEnds;
    m_sim.SetListing(good);

    // An ordinary user never gets a dump.
    Auction a = Fresh();
    // One firewall answer: the refresh fails, but with the ordinary ID set in init no dump is
    // written.
    m_sim.AddFault(u"ViewItem"_s, SimFaultKind::Firewall, 1);
    QVERIFY(!Refresh(a));
    QVERIFY(Dumps().isEmpty());

    // With this ID, blanks around it included, failed refreshes leave the page behind as a dump.
    CurrentSettings().EbayID = u" MuskelOtraviandequoryx "_s;
    // A successful read writes no dump, even with this ID.
    QVERIFY(Refresh(a));
    QVERIFY(Dumps().isEmpty());

    m_sim.AddFault(u"ViewItem"_s, SimFaultKind::Firewall, 1);
    QVERIFY(!Refresh(a));
    QCOMPARE(Dumps(), QStringList{u"RefreshProblem3012345678_20040209080505.htm"_s});
    QFile f(m_home.filePath(Dumps().first()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray dump = f.readAll();
    // The dump holds the page text as served, joined into one line that ends with CRLF.
    QVERIFY(dump.contains("Firewall Error: Forbidden"));
    QVERIFY(dump.endsWith("\r\n"));
    QCOMPARE(dump.count('\n'), 1); // the cleaned page: its own line breaks flattened

    // A number that is not a plain item number cannot lead the dump out of the program folder.
    CurrentSettings().EbayID = u"zanqivorpelut"_s;
    CannedFetcher empty;
    SetPageFetcher(&empty);
    Auction odd;
    odd.SetNumber(u"../x/1"_s);
    QVERIFY(!Refresh(odd));
    // Each '.' and '/' of "../x/1" becomes '_', so the name reads "___x_1" followed by the same
    // stamp.
    QVERIFY2(Dumps().contains(u"RefreshProblem___x_1_20040209080505.htm"_s), qPrintable(Dumps().join(u' ')));
    // Nothing else was written, and no folder of the number's making.
    QCOMPARE(Dumps().size(), 2);
    QCOMPARE(QDir(m_home.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestItemRefresh::lastRefreshSeconds()
{
    // The page is built directly from the simulator's page code; the canned fetcher serves it
    // without the server.
    const QString page = SimPages::ItemPage(RunningAuction(), {m_sim.BaseUrl(), kNow});
    CannedFetcher fetcher;
    fetcher.pages = {page};
    fetcher.clock = &m_clock;
    SetPageFetcher(&fetcher);

    Auction a = Fresh();
    QVERIFY(Refresh(a));
    QCOMPARE(a.LastRefreshSeconds(), 1); // no time passed: at least 1

    fetcher.secsPerFetch = 7;
    QVERIFY(Refresh(a));
    // The fetcher moves the clock 7 seconds during the single fetch, and that is what gets stored.
    QCOMPARE(a.LastRefreshSeconds(), 7);
    QCOMPARE(fetcher.urls.constLast(), ItemPageUrl(kItem));
}

void TestItemRefresh::noEndTimeKeepsStoredEndTime()
{
    QString page = SimPages::ItemPage(RunningAuction(), {m_sim.BaseUrl(), kNow});
    // Renaming the marker hides the end time from the parser, while the rest of the page still
    // reads.
    page.replace(u"(Ends "_s, u"(Closes "_s);
    CannedFetcher fetcher;
    fetcher.pages = {page};
    SetPageFetcher(&fetcher);
    Auction a = Fresh();
    a.SetEndTime(kEnds.AddDays(1).ToText());
    a.SetMyBidStatus(u"PENDING"_s);
    // The refresh fails, yet it stores the price and keeps the stored end time. No alert is raised
    // despite a pending snipe, since no new end time was read.
    QVERIFY(!Refresh(a));
    QCOMPARE(a.EndTime(), kEnds.AddDays(1).ToText());
    QCOMPARE(a.CurrentPrice(), M("12.50"));
    QVERIFY(m_ui.alerts.isEmpty());
    QVERIFY(LogText().contains(u"Unable to find close time for eBay auction #3012345678"_s));
}

// The page title moved to the end of the head, straight before the description anchor; `cut` leaves the
// description out, so nothing follows the title.
QString TitleAtEndOfHead(QString page, bool cut)
{
    const qsizetype from = page.indexOf(u"eBay item "_s);
    const qsizetype to = page.indexOf(u"</title>"_s);
    // The title runs from "eBay item " up to "</title>", which is left out; removing it leaves an
    // empty title element behind.
    const QString title = page.mid(from, to - from);
    page.remove(from, to - from);
    const qsizetype anchor = page.indexOf(u"<a name=\"description\">"_s);
    // With cut, everything from the anchor on is dropped and the title ends the page. Otherwise
    // insert changes the page in place and returns it.
    return cut ? page.left(anchor) + title : page.insert(anchor, title);
}

void TestItemRefresh::titleRunningIntoTheDescription()
{
    CannedFetcher fetcher;
    fetcher.pages = {TitleAtEndOfHead(SimPages::ItemPage(RunningAuction(), {m_sim.BaseUrl(), kNow}), false)};
    SetPageFetcher(&fetcher);
    Auction a = Fresh();
    // The description read must stop at the anchor, so "Brass telescope" comes back without the
    // description text that follows.
    QVERIFY2(Refresh(a), qPrintable(LogText()));
    CompareFields(a, {u"Description=Brass telescope"_s, u"EndTime="_s + kEnds.ToText(),
                      u"CurrentPrice=12.5"_s, u"Bids=3"_s, u"Seller=sam_seller"_s});
}

void TestItemRefresh::missingMarkerFailsButReadingGoesOn_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QStringList>("fields"); // name=value after the refresh

    // Each row alters this page in one place and checks that the fields around the broken marker
    // are still read.
    const QString page = SimPages::ItemPage(RunningAuction(), {m_sim.BaseUrl(), kNow});
    const QString read = u"CurrentPrice=12.5"_s;
    const QString seller = u"Seller=sam_seller"_s;
    const QString ends = u"EndTime="_s + kEnds.ToText();
    // Stored before: end time a day later, 2 bids, quantity 0, "old" as description, "3 days" left.
    QTest::newRow("end time without its close")
        << QString(page).replace(u") - "_s, u")  - "_s) << u"Unable to find close time for eBay auction #"_s
        << QStringList{u"Description=Brass telescope"_s, read, seller, u"Bids=3"_s,
                       u"EndTime="_s + kEnds.AddDays(1).ToText()};
    // With nothing after the title, the description is stored empty, and the end time is still
    // read from it.
    QTest::newRow("title without its close")
        << TitleAtEndOfHead(page, true) << u"Unable to find description for eBay auction #"_s
        << QStringList{u"Description="_s, read, seller, u"Bids=3"_s, ends};
    // The count loses its opening '>', so the stored 2 bids stay and no log line is expected.
    QTest::newRow("bid count without its opening")
        << QString(page).replace(u"\">3 bids</a>"_s, u"\" x=12345678 3 bids</a>"_s) << QString()
        << QStringList{u"Description=Brass telescope"_s, read, seller, u"Bids=2"_s, ends};
    // Only text after the Quantity label is changed, so the first size attribute after it loses
    // its exact form. Quantity is stored as 0, and the seller is not checked.
    const qsizetype label = page.indexOf(u"Quantity:</"_s);
    QTest::newRow("quantity without its value")
        << page.left(label) + page.mid(label).replace(u"size=\"2\">"_s, u"size=\"2\" >"_s) << QString()
        << QStringList{u"Description=Brass telescope"_s, read, u"Bids=3"_s, u"Quantity=0"_s, ends};
    // Only the head is kept, its "Time left" renamed, and an unclosed "Time left: <b>2 days"
    // appended at the end, so TimeRemaining is stored empty.
    const QString head = page.left(page.indexOf(u"<a name=\"description\">"_s));
    QTest::newRow("time left without its close")
        << QString(head).replace(u"Time left"_s, u"Time gone"_s) + u" Time left: <b>2 days"_s
        << u"Unable to find time left for eBay auction #"_s
        << QStringList{
               u"Description=Brass telescope"_s, read, seller, u"Bids=3"_s, u"TimeRemaining="_s, ends};
}

void TestItemRefresh::missingMarkerFailsButReadingGoesOn()
{
    QFETCH(QString, page);
    QFETCH(QString, logLine);
    QFETCH(QStringList, fields);
    CurrentSettings().EbayID = u"zanqivorpelut"_s; // leaves the page of a failed refresh behind
    // Dumps from earlier rows are removed so the count of 1 below belongs to this row.
    for (const QString& dump : Dumps())
        QVERIFY(QFile::remove(m_home.filePath(dump)));
    CannedFetcher fetcher;
    fetcher.pages = {page};
    SetPageFetcher(&fetcher);
    Auction a = Fresh();
    a.SetDescription(u"old"_s);
    a.SetEndTime(kEnds.AddDays(1).ToText());
    a.SetBids(2);
    a.SetTimeRemaining(u"3 days"_s);

    QVERIFY(!Refresh(a));
    CompareFields(a, fields);
    if (!logLine.isEmpty())
        QVERIFY(LogText().contains(logLine + kItem));
    // A missing marker is not a read problem: the log reports a successful read, even though the
    // refresh returns false.
    QVERIFY(!LogText().contains(u"Problem getting auction data"_s));
    QVERIFY(LogText().contains(u"Successfully retrieved auction data from "_s));
    QCOMPARE(Dumps().size(), 1);
}

void TestItemRefresh::savedPages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<DateTime>("now");
    // Whether the record was already a fixed-price item before this refresh.
    QTest::addColumn<bool>("fixedPriceBefore");
    QTest::addColumn<QStringList>("fields"); // name=value
    QTest::addColumn<bool>("success");

    QTest::newRow("old auction layout")
        << "old-auction.htm" << kNow << false
        << QStringList{u"Number=2210000001"_s, u"Description=Pocket watch, silver"_s, u"CurrentPrice=45"_s,
                       u"PriceInUSD=45"_s, u"MinimumBid=46"_s, u"Bids=1"_s, u"Quantity=1"_s,
                       u"HighBidder=watch_fan"_s, u"Seller=old_clocks"_s, u"ReserveStatus=RESERVE NOT MET"_s,
                       u"TimeRemaining=4 days, 2 hours +"_s, u"EndTime=2004-03-14 08:15:30"_s,
                       u"BuyItNowPrice=N/A"_s, u"EBayNonAuctionItem=false"_s, u"UnitsSold=0"_s}
        << true;
    // Words of the seller's description ("Starting bid:", "Time left", "Winning bidders list") do not count.
    QTest::newRow("fixed price without time left, after its end")
        << "fixed-price-no-time-left.htm" << kNow << false
        << QStringList{u"Description=Tea set & tray"_s, u"CurrentPrice=30"_s, u"MinimumBid=30"_s, u"Bids=-1"_s,
                       u"Quantity=2"_s, u"HighBidder="_s, u"Seller=tea$shop"_s, u"TimeRemaining=Item Ended"_s,
                       u"BuyItNowPrice=30.00"_s, u"EBayNonAuctionItem=true"_s, u"UnitsSold=0"_s}
        << true;
    // Before its end the listing reads as still running. UnitsSold is 5 - 2 = 3, the initial
    // quantity minus the 2 left on the page, and time left is "N/A" because the page shows none.
    QTest::newRow("fixed price without time left, before its end")
        << "fixed-price-no-time-left.htm" << DateTime::FromParts(2004, 1, 30) << true
        << QStringList{u"TimeRemaining=N/A"_s, u"UnitsSold=3"_s, u"Bids=-1"_s} << true;
    QTest::newRow("time left running into the seller box")
        << "time-left-without-bold.htm" << kNow << false
        << QStringList{u"TimeRemaining=0 mins 0 secs"_s, u"Bids=2"_s, u"CurrentPrice=8"_s,
                       u"HighBidder=mapper"_s, u"Seller=map_man"_s, u"MinimumBid=99"_s}
        << true;
}

void TestItemRefresh::savedPages()
{
    QFETCH(QString, file);
    QFETCH(DateTime, now);
    QFETCH(bool, fixedPriceBefore);
    QFETCH(QStringList, fields);
    QFETCH(bool, success);

    // Saved pages are read from the test data folder as Latin-1.
    QFile f(QStringLiteral(MORVASK_TEST_DATA) + u"/pages/"_s + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    CannedFetcher fetcher;
    fetcher.pages = {QString::fromLatin1(f.readAll())};
    SetPageFetcher(&fetcher);
    m_clock.Set(now);

    Auction a;
    // The two saved layouts belong to different item numbers, so the number is chosen by the file
    // name.
    a.SetNumber(file.startsWith(u"old"_s) ? u"2210000001"_s : u"2210000002"_s);
    a.SetEBayNonAuctionItem(fixedPriceBefore);
    // Starting quantity for the units-sold count of a fixed-price item.
    a.SetInitialQuantity(5);
    // On a mismatch the log is shown, with carriage returns turned into blanks.
    QVERIFY2(UpdateAuctionData(a) == success, qPrintable(LogText().replace(u'\r', u' ')));
    CompareFields(a, fields);
}

void TestItemRefresh::hostilePagesFailCleanly_data()
{
    QTest::addColumn<QString>("page");
    // A well-formed title line, so the parser gets past it and reaches the broken marker that
    // follows.
    const QString title = u"<title>eBay item 3012345678 (Ends Feb-11-04 15:30:00 PST) - Lamp</title>"_s;
    QTest::newRow("empty") << QString();
    QTest::newRow("end time without its close") << u"<title>(Ends Feb-11-04 15:30:00 PST - Lamp"_s;
    QTest::newRow("end time too short") << u"(Ends ab) - x"_s;
    QTest::newRow("end time not a date") << u"(Ends Foo-99-04 99:99:99 PST) - x<"_s;
    QTest::newRow("title without its end") << u"(Ends Feb-11-04 15:30:00 PST) - Lamp"_s;
    QTest::newRow("bid count at the very start") << title + u" bids</a>"_s;
    QTest::newRow("bid count without a tag") << u"xx bids</a> Current bid: US $5<"_s;
    QTest::newRow("bids</font> at the very start") << u"bids</font>"_s;
    QTest::newRow("quantity without its value") << title + u"Current bid: US $5< Quantity:</font>"_s;
    QTest::newRow("quantity not a number") << title + u"Current bid: US $5< Quantity:</ size=\"2\">lots</font>"_s;
    // The value is more than an int can hold.
    QTest::newRow("quantity too large") << title + u"Current bid: US $5< Quantity:</ size=\"2\">99999999999</font>"_s;
    QTest::newRow("time left at the very end") << title + u"Current bid: US $5< Time left"_s;
    QTest::newRow("time left without its end") << title + u"Current bid: US $5< Time left <b>1 day"_s;
    QTest::newRow("every marker at the very end")
        << title + u"Current bid: US $5< <b>Seller information</b> userid=sam\" High bid href=>x< Minimum bid:"_s;
    QTest::newRow("markers in reverse")
        << u"Minimum bid: $5) userid=\" <b>Seller information</b> >Quantity</ Time left ) - (Ends "_s;
    QTest::newRow("nested") << u"(Ends (Ends Feb-11-04 15:30:00 PST) - (Ends ) - ) - <<<>>>"_s;
    QTest::newRow("description first") << u"<a name=\"description\">"_s + title + u"Current bid: US $5<"_s;
    QTest::newRow("winners list with no page") << title + u"Current bid: US $5< Winning bidders list"_s;
    // The count is more than a 16-bit bid count can hold.
    QTest::newRow("huge bid count")
        << title + u"<a href=\"x\">999999999999 bids</a> Current bid: US $5< Time left <b>1 day<"_s;
}

void TestItemRefresh::hostilePagesFailCleanly()
{
    QFETCH(QString, page);
    CannedFetcher fetcher;
    fetcher.pages = {page};
    SetPageFetcher(&fetcher);
    Auction a = Fresh();
    a.SetDescription(u"before"_s);
    QVERIFY(!UpdateAuctionData(a));
    // Rechecks and follow-up pages must stop after at most 4 fetches, even when every fetch
    // returns the same broken page.
    QVERIFY(fetcher.urls.size() <= 4);
}

void TestItemRefresh::everyCutOfASimulatorPageFailsCleanly()
{
    // A read may stop anywhere: every prefix of a full page gives a clean result, and only the whole head
    // gives a successful one.
    SimListing l = RunningAuction();
    l.kind = u"multi"_s;
    l.quantity = 3;
    l.winners = {{u"me_myself"_s, 1, M("12.50")}};
    const QString page = SimPages::ItemPage(l, {m_sim.BaseUrl(), kNow});
    const qsizetype headEnd = page.indexOf(u"<a name=\"description\">"_s);
    QVERIFY(headEnd > 0);
    CannedFetcher fetcher;
    SetPageFetcher(&fetcher);
    // Steps of 5 characters inside the head and 97 after it. n starts at 0, so the empty page is
    // tried as well.
    for (qsizetype n = 0; n <= page.size(); n += (n < headEnd ? 5 : 97)) {
        fetcher.pages = {page.left(n)};
        Auction a = Fresh();
        // With profit tracking on, the winners list is read too; the fetcher answers that request
        // with the same prefix.
        a.SetTrackingProfit(true);
        const bool ok = UpdateAuctionData(a);
        // Shorter prefixes may fail or succeed; for them only returning without a crash is
        // checked.
        if (n >= headEnd)
            QVERIFY2(ok, qPrintable(QString::number(n)));
    }
}

// The tests need no GUI, only a core event loop.
QTEST_GUILESS_MAIN(TestItemRefresh)
#include "tst_itemrefresh.moc"
