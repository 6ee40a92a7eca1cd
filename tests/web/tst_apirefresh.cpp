/*
 * Checks that the API road and the page road store the same fields for a listing, then checks the
 * API road's own behaviour: compact reads and revisions, the double and triple check of an ended
 * listing, resolving a stored item id again, error answers that leave a listing and its saved file
 * alone, the application token's life, redirects, the daily quota with calls kept for snipes, the
 * refresh schedule and parallel reads. Every test talks to an EbaySim simulator through the
 * program's transport, wired once in initTestCase. Before each test, init resets the program
 * folder, the simulator's scenario, faults and request list, the test clock, the recorder, the
 * settings, the token, the API state and the reservation. The ListingSource setting decides which
 * road UpdateAuctionData takes, so tests set it before reading.
 */
#include "EbaySim.h"
#include "SimText.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/ListingObserver.h"
#include "core/Log.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "web/ApiClient.h"
#include "web/ApiQuota.h"
#include "web/ApiSchedule.h"
#include "web/ApiState.h"
#include "web/AuctionListOps.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/ListingSource.h"
#include "web/Sites.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Must stay the same instant as the "now" that init loads into the simulator's scenario, because
// the clock is reset to it and every listing's end time is built from it.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

// Keeps every status text and alert the program raises so tests can filter them afterwards; init
// replaces it with an empty one before each test.
class Recorder : public UiHooks
{
public:
    void SetStatusText(const QString& text) override { status << text; }
    void RaiseAlert(const QString& text) override { alerts << text; }
    QStringList status;
    QStringList alerts;
};

// A running listing with three bids that ends 185400 s (2 days, 3 h and 30 min) after kNow; rows
// and tests change single fields of it.
SimListing Listing(const QString& item, const QString& kind = u"auction"_s)
{
    SimListing l;
    l.item = item;
    l.title = u"Listing "_s + item;
    l.seller = u"sam_seller"_s;
    l.kind = kind;
    l.price = M("12.50");
    l.startPrice = M("1.00");
    l.bids = 3;
    l.highBidder = u"joe_bidder"_s;
    l.ends = kNow.AddSecs(2 * 86400 + 3 * 3600 + 30 * 60);
    return l;
}

// The fields both roads store (as the auctions file keeps them, without its padding); the high bidder is left
// out: the API does not name it.
QStringList StoredFields(const Auction& a)
{
    const QStringList fields = {u"Description="_s + a.Description(),
            u"Quantity="_s + QString::number(a.Quantity()),
            u"CurrentPrice="_s + a.CurrentPrice().ToPlainText(),
            u"PriceInUSD="_s + a.PriceInUSD().ToPlainText(),
            u"MinimumBid="_s + a.MinimumBid().ToPlainText(),
            u"Bids="_s + QString::number(a.Bids()),
            u"TimeRemaining="_s + a.TimeRemaining(),
            u"EndTime="_s + a.EndTime(),
            u"Seller="_s + a.Seller(),
            u"ReserveStatus="_s + a.ReserveStatus(),
            u"AuctionCurrency="_s + a.AuctionCurrency(),
            u"EBayNonAuctionItem="_s + (a.EBayNonAuctionItem() ? u"true"_s : u"false"_s),
            u"BuyItNowPrice="_s + a.BuyItNowPrice(),
            u"EBayAuctionCategory="_s + a.EBayAuctionCategory(),
            u"BidsChangeFlag="_s + (a.BidsChangeFlag() ? u"true"_s : u"false"_s)};
    // Only the ends of each whole "Name=value" entry are trimmed, so a value padded at its end
    // compares equal with the same value unpadded.
    QStringList trimmed;
    for (const QString& f : fields)
        trimmed << f.trimmed();
    return trimmed;
}

// The state of a newly added row: only the site (1) and the number are known, so the first read
// has to fill everything else.
Auction Fresh(const QString& number)
{
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(number);
    return a;
}

// The answers of one path the road took to eBay, in order.
QStringList Paths(const QList<SimRequest>& requests, const QString& part)
{
    // Matches on any part of the target, query included, so a bare item number finds every call
    // that names it; requests keep the simulator's order.
    QStringList out;
    for (const SimRequest& r : requests)
        if (r.target.contains(part))
            out << r.target;
    return out;
}

} // namespace

// Each slot runs against one simulator and one test clock shared by the whole run; init puts the
// shared state back before every slot.
class TestApiRefresh : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void sameFieldsThroughPagesAndApi_data();
    void sameFieldsThroughPagesAndApi();
    void compactReadsFollowTheListing();
    void unavailableItemEndsAfterTheChecks();
    void storedItemIdResolvedAgain();
    void errorAnswers_data();
    void errorAnswers();
    void tokenFetchedOnceAndRenewed();
    void keysNeverFollowARedirect_data();
    void keysNeverFollowARedirect();
    void quotaPersistsAndKeepsSnipeCalls();
    void scheduleByTimeLeft_data();
    void scheduleByTimeLeft();
    void fullRefreshReadsDueListingsOnly();
    void parallelReadsAppliedInListOrder_data();
    void parallelReadsAppliedInListOrder();

private:
    bool ReadThrough(const QString& source, Auction& a);
    void UseApi();

    EbaySim m_sim;
    TestClock m_clock{kNow};
    Recorder m_ui;
    QTemporaryDir m_home;
    HttpTransport* m_transport = nullptr;
};

// The source setting stays set after the read, so a later plain UpdateAuctionData goes the same
// road.
bool TestApiRefresh::ReadThrough(const QString& source, Auction& a)
{
    CurrentSettings().ListingSource = source;
    return UpdateAuctionData(a);
}

void TestApiRefresh::UseApi()
{
    CurrentSettings().ListingSource = u"api"_s;
}

void TestApiRefresh::initTestCase()
{
    // The temporary folder must exist before init points the program folder at it for each test.
    QVERIFY(m_home.isValid());
    QVERIFY(m_sim.Start());
    m_transport = WireToSim(m_sim, m_clock, m_ui, this);
}

void TestApiRefresh::init()
{
    // The program folder is reset before ApiState reloads, so the reload reads from that folder
    // rather than keeping a previous test's item ids or quota.
    ResetProgramFolder(m_home.path());
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.ClearFaults();
    m_sim.ClearRequests();
    m_clock.Set(kNow);
    m_ui = Recorder();
    ResetSettings();
    CurrentSettings().ApiClientID = u"sim-client"_s;
    CurrentSettings().ApiClientSecret = u"sim-secret"_s;
    CurrentSettings().ApiDailyLimit = 5000;
    // One read at a time unless a test raises it; only parallelReadsAppliedInListOrder uses four.
    CurrentSettings().ParallelReads = 1;
    CurrentSettings().ListingSource = u"pages"_s;
    // Dropping the cached token makes each test fetch its own, so token counts and key errors do
    // not depend on the test that ran before.
    ApplicationToken::Current().Reset();
    ApiState::Current().Reload();
    ApiQuota::SetReserved(0);
    ProgramFlags::LoadingAuctions = false;
}

void TestApiRefresh::cleanup()
{
    // Runs after every test so no listing source or API HTTP object set up during one test is used
    // by the next.
    SetListingSource(nullptr);
    SetApiHttp(nullptr);
}

void TestApiRefresh::cleanupTestCase()
{
    UnwireFromSim();
    m_sim.Stop();
}

// Every row except "invalid" must be readable by both roads; "invalid" must fail on both.
void TestApiRefresh::sameFieldsThroughPagesAndApi_data()
{
    QTest::addColumn<SimListing>("listing");
    QTest::addColumn<bool>("readable");
    QTest::newRow("auction with bids") << Listing(u"2001"_s) << true;
    {
        SimListing l = Listing(u"2002"_s);
        l.bids = 0;
        l.highBidder.clear();
        l.price = M("9.99");
        l.startPrice = M("9.99");
        l.buyItNow = M("30.00");
        QTest::newRow("no bids, Buy It Now") << l << true;
    }
    {
        SimListing l = Listing(u"2003"_s);
        l.reserve = M("100.00");
        // The builder is reused: the "reserve met" row keeps the 100.00 reserve, takes a 140.00
        // price and gets a new number so the simulator holds both listings.
        QTest::newRow("reserve not met") << l << true;
        l.item = u"2004"_s;
        l.price = M("140.00");
        QTest::newRow("reserve met") << l << true;
    }
    {
        SimListing l = Listing(u"2005"_s);
        l.currency = u"GBP"_s;
        l.usdPrice = M("21.12");
        QTest::newRow("pounds with their dollar figure") << l << true;
        l.item = u"2006"_s;
        // A currency text with a space in it, read from each road's own format.
        l.currency = u"C $"_s;
        l.usdPrice = M("9.40");
        QTest::newRow("Canadian dollars") << l << true;
    }
    {
        SimListing l = Listing(u"2007"_s, u"fixed"_s);
        l.quantity = 5;
        l.price = M("25.00");
        QTest::newRow("fixed price, several items") << l << true;
    }
    {
        SimListing l = Listing(u"2008"_s);
        l.ends = kNow.AddSecs(-600);
        QTest::newRow("ended auction") << l << true;
        l.item = u"2009"_s;
        l.kind = u"fixed"_s;
        l.quantity = 2;
        QTest::newRow("ended fixed price") << l << true;
    }
    {
        SimListing l = Listing(u"2010"_s, u"motors"_s);
        l.price = M("8000.00");
        QTest::newRow("eBay Motors") << l << true;
    }
    {
        SimListing l = Listing(u"2011"_s, u"invalid"_s);
        QTest::newRow("invalid") << l << false;
    }
    {
        SimListing l = Listing(u"2012"_s);
        l.ends = kNow.AddSecs(45 * 60);
        QTest::newRow("last hour") << l << true;
    }
}

// The same listing is read into two separate Auctions, one per road, so neither read can see the
// other's stored values.
void TestApiRefresh::sameFieldsThroughPagesAndApi()
{
    QFETCH(SimListing, listing);
    QFETCH(bool, readable);
    m_sim.SetListing(listing);

    Auction byPage = Fresh(listing.item);
    Auction byApi = Fresh(listing.item);
    QCOMPARE(ReadThrough(u"pages"_s, byPage), readable);
    QCOMPARE(ReadThrough(u"api"_s, byApi), readable);
    QCOMPARE(StoredFields(byApi), StoredFields(byPage));
    // Even when the read fails, the API road must have looked the listing up by its legacy number,
    // because a fresh Auction has no stored item id.
    QVERIFY(!Paths(m_sim.Requests(), u"/buy/browse/v1/item/get_item_by_legacy_id"_s).isEmpty());
    if (!readable)
        return;

    // The listing moves on: a bid, and half a day later; both roads read it again.
    SimListing later = *m_sim.Listing(listing.item);
    // Only a running auction takes a bid; fixed-price and ended listings only have time pass.
    if (later.kind != u"fixed"_s && !later.IsEnded(kNow)) {
        later.bids += 1;
        // The new price is the old one plus the simulator's increment for it, as the next bid
        // would be.
        later.price = later.price + SimText::BidIncrement(later.price);
        m_sim.SetListing(later);
    }
    // Simulator and test clock move on together, so both roads compute the same time remaining 12
    // hours later.
    m_sim.AdvanceSecs(12 * 3600);
    m_clock.AdvanceSecs(12 * 3600);
    QCOMPARE(ReadThrough(u"pages"_s, byPage), true);
    QCOMPARE(ReadThrough(u"api"_s, byApi), true);
    QCOMPARE(StoredFields(byApi), StoredFields(byPage));
}

void TestApiRefresh::compactReadsFollowTheListing()
{
    m_sim.SetListing(Listing(u"3001"_s));
    UseApi();
    Auction a = Fresh(u"3001"_s);
    // The first read resolves and stores the item id; the ones after it can use that id directly.
    QVERIFY(UpdateAuctionData(a));
    // Later reads are compact while the seller changes nothing they leave out: one call each.
    m_sim.ClearRequests();
    QVERIFY(UpdateAuctionData(a));
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(Paths(m_sim.Requests(), u"/buy/browse"_s),
             QStringList(2, u"/buy/browse/v1/item/v1%7C3001%7C0?fieldgroups=COMPACT"_s));
    QCOMPARE(ApiState::Current().Find(u"3001"_s)->itemId, u"v1|3001|0"_s);

    // A new title changes the revision: the compact read is followed by a whole one.
    SimListing l = *m_sim.Listing(u"3001"_s);
    l.title = u"Listing 3001, with its box"_s;
    m_sim.SetListing(l);
    m_sim.ClearRequests();
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(Paths(m_sim.Requests(), u"/buy/browse"_s),
             (QStringList{u"/buy/browse/v1/item/v1%7C3001%7C0?fieldgroups=COMPACT"_s,
                          u"/buy/browse/v1/item/v1%7C3001%7C0"_s}));
    // The whole read is what carries the new title into the stored description.
    QCOMPARE(a.Description(), u"Listing 3001, with its box"_s);
}

void TestApiRefresh::unavailableItemEndsAfterTheChecks()
{
    m_sim.SetListing(Listing(u"3101"_s));
    UseApi();
    Auction a = Fresh(u"3101"_s);
    // A normal first read, whose fields are the baseline for the false-ended check.
    QVERIFY(UpdateAuctionData(a));
    const QStringList before = StoredFields(a);

    // Unavailable once only: the double check finds it running.
    QVERIFY(m_sim.AddFault(u"/buy/browse"_s, u"falseended"_s, 1));
    m_sim.ClearRequests();
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(StoredFields(a), before);
    VERIFY_LOG((QStringList{u" eBay indicates listing has ended."_s,
                            u" Double-checking to see if listing has really ended..."_s,
                            u" Auction found not to be over after all (second check)!"_s}));

    SimListing l = *m_sim.Listing(u"3101"_s);
    l.apiUnavailable = true;
    m_sim.SetListing(l);
    m_sim.ClearRequests();
    QVERIFY(UpdateAuctionData(a));
    // Three Browse calls: the first read, the double check and the triple check, after which the
    // listing counts as ended.
    QCOMPARE(Paths(m_sim.Requests(), u"/buy/browse"_s).size(), 3);
    QCOMPARE(a.TimeRemaining(), u"Item Ended"_s);
    // The ending keeps the description from before rather than clearing it.
    QCOMPARE(a.Description(), u"Listing 3101"_s);
    VERIFY_LOG((QStringList{u" Triple-checking to see if listing has really ended..."_s,
                            u" Auction appears to be genuinely over."_s}));
    // Ended: never read again.
    m_sim.ClearRequests();
    QVERIFY(UpdateAuctionData(a));
    // An ended listing costs no request at all, not even a compact one.
    QVERIFY(m_sim.Requests().isEmpty());
}

void TestApiRefresh::storedItemIdResolvedAgain()
{
    m_sim.SetListing(Listing(u"3201"_s));
    UseApi();
    Auction a = Fresh(u"3201"_s);
    QVERIFY(UpdateAuctionData(a));
    // Replaces the stored item id with one the simulator does not know.
    ApiState::Item item = *ApiState::Current().Find(u"3201"_s);
    item.itemId = u"v1|9999999|0"_s;
    ApiState::Current().Set(u"3201"_s, item);
    m_sim.ClearRequests();
    QVERIFY(UpdateAuctionData(a));
    // The compact read on the wrong id fails and the legacy lookup follows, which finds the
    // listing again and stores its true id.
    QCOMPARE(Paths(m_sim.Requests(), u"/buy/browse"_s),
             (QStringList{u"/buy/browse/v1/item/v1%7C9999999%7C0?fieldgroups=COMPACT"_s,
                          u"/buy/browse/v1/item/get_item_by_legacy_id?legacy_item_id=3201"_s}));
    QCOMPARE(ApiState::Current().Find(u"3201"_s)->itemId, u"v1|3201|0"_s);
}

void TestApiRefresh::errorAnswers_data()
{
    // setup is "kind:value" and is split in errorAnswers; logged must appear in a line that starts
    // with "Problem getting auction data from ".
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("logged");
    QTest::newRow("wrong keys") << u"secret:nope"_s
                                << u"eBay refused the API keys (invalid_client): check the client ID and client "
                                   u"secret in Options, eBay API"_s;
    QTest::newRow("no keys") << u"secret:"_s
                             << u"No eBay API keys: enter your client ID and client secret in Options, eBay API"_s;
    QTest::newRow("daily limit") << u"limit"_s
                                 << u"eBay answered 429 (too many requests: Too many requests. The request limit has "
                                    u"been reached for the resource.); no more API calls today"_s;
    QTest::newRow("server error") << u"fault:servererror"_s
                                  << u"eBay's API answered HTTP 500 (11000 There was a problem with an eBay internal "
                                     u"system or process. Contact eBay developer support for assistance.)"_s;
    QTest::newRow("empty answer") << u"fault:empty"_s << u"eBay's API gave an empty answer (HTTP 200)"_s;
    QTest::newRow("eBay's 404 page") << u"fault:notfound"_s
                                     << u"eBay's API gave an answer that is not JSON (HTTP 404)"_s;
    // The text after "(" comes from the transport's own error, so only the start is matched.
    QTest::newRow("stall") << u"fault:stall"_s << u"eBay's API could not be reached ("_s;
    QTest::newRow("closed") << u"fault:close"_s << u"eBay's API could not be reached ("_s;
    QTest::newRow("token service down") << u"token:close"_s << u"eBay's token service could not be reached ("_s;
}

void TestApiRefresh::errorAnswers()
{
    QFETCH(QString, setup);
    QFETCH(QString, logged);
    m_sim.SetListing(Listing(u"4001"_s));
    UseApi();
    // A listing read once, kept in a saved list: a failed refresh leaves it and its file as they were.
    Auctions list;
    // The list must not write itself out when destroyed, so the file on disk is only what Save
    // wrote.
    list.SetSaveOnDiscard(false);
    Auction& a = list.AddLoaded(Fresh(u"4001"_s));
    QVERIFY(UpdateAuctionData(a));
    const QString file = m_home.filePath(u"Auctions.dat"_s);
    QVERIFY(list.Save(file));
    const QStringList before = StoredFields(a);

    // section splits at the first ':'; "secret:" leaves an empty value, which is the no-keys row.
    const QString kind = setup.section(u':', 0, 0);
    const QString value = setup.section(u':', 1);
    if (kind == u"secret"_s) {
        CurrentSettings().ApiClientSecret = value;
        // Without dropping the cached token the earlier successful read's token would still be
        // used and the new secret never sent.
        ApplicationToken::Current().Reset();
    } else if (kind == u"limit"_s) {
        // Replaces the simulator's API setup so the next read hits its request limit and gets the
        // 429 the row expects.
        m_sim.SetApi(SimApiConfig{{}, 1, 7200});
    } else if (kind == u"fault"_s) {
        QVERIFY(m_sim.AddFault(u"/buy/browse"_s, value, -1, value == u"stall"_s ? 200 : 0));
    } else if (kind == u"token"_s) {
        // The cached token is dropped so the read must go to the token service, where the fault is
        // set.
        ApplicationToken::Current().Reset();
        QVERIFY(m_sim.AddFault(u"oauth2/token"_s, value, -1));
    }
    m_clock.AdvanceSecs(60);

    // Asking for the one row by number makes it a failed refresh, not a skipped one.
    QVERIFY(!AuctionListOps::UpdateAuctions(list, u"4001"_s));
    QVERIFY(a.LastRefreshFailed());
    // The failure flag is cleared before the comparison so only the stored listing fields are
    // compared.
    a.SetLastRefreshFailed(false);
    QCOMPARE(StoredFields(a), before);
    const QStringList messages = LogMessages();
    const QString problem = u"Problem getting auction data from "_s;
    const auto hit = std::find_if(messages.cbegin(), messages.cend(), [&](const QString& m) {
        return m.startsWith(problem) && m.contains(logged);
    });
    QVERIFY2(hit != messages.cend(), qPrintable(messages.join(u'\n')));
    // The status bar must show the same problem; its first 20 characters are enough to find it.
    QVERIFY(!m_ui.status.filter(logged.left(20)).isEmpty());
    // Nothing of the secret anywhere in the log.
    QVERIFY(!messages.join(u'\n').contains(u"sim-secret"_s));
    // Loading the saved file again shows that the failed refresh did not rewrite it.
    Auctions reread;
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Load(file));
    QCOMPARE(StoredFields(reread.Item(0)), before);
}

void TestApiRefresh::tokenFetchedOnceAndRenewed()
{
    // A token life of 1200 s, the 20 minutes the later comment counts from.
    m_sim.SetApi(SimApiConfig{{}, 5000, 1200});
    m_sim.SetListing(Listing(u"5001"_s));
    m_sim.SetListing(Listing(u"5002"_s));
    UseApi();
    Auction a = Fresh(u"5001"_s);
    Auction b = Fresh(u"5002"_s);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(UpdateAuctionData(a));
        QVERIFY(UpdateAuctionData(b));
    }
    // Six reads of two listings share one token.
    QCOMPARE(Paths(m_sim.Requests(), u"oauth2/token"_s).size(), 1);

    // Renewed before it ends: five minutes ahead of its 20-minute life.
    m_clock.AdvanceSecs(14 * 60);
    m_sim.AdvanceSecs(14 * 60);
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(Paths(m_sim.Requests(), u"oauth2/token"_s).size(), 1);
    m_clock.AdvanceSecs(60);
    m_sim.AdvanceSecs(60);
    // At 15 minutes only 5 remain, so the read first fetches a new token.
    QVERIFY(UpdateAuctionData(a));
    QCOMPARE(Paths(m_sim.Requests(), u"oauth2/token"_s).size(), 2);

    // Refused by eBay (revoked): a new one once, and the read goes through.
    m_sim.ExpireApiTokens();
    QVERIFY(UpdateAuctionData(b));
    QCOMPARE(Paths(m_sim.Requests(), u"oauth2/token"_s).size(), 3);
    VERIFY_LOG({u"eBay refused the application token (401); getting a new one"_s});
    // The token endpoint got the keys as HTTP Basic, never in the address.
    for (const SimRequest& r : m_sim.Requests())
        QVERIFY(!r.target.contains(u"sim-secret"_s));
}

void TestApiRefresh::keysNeverFollowARedirect_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("credential");
    QTest::newRow("token request") << u"oauth2/token"_s << QByteArray("Basic ");
    QTest::newRow("Browse call") << u"/buy/browse"_s << QByteArray("Bearer ");
}

// eBay's API never redirects: an answer that sends the call to another host (here the same simulator under
// another name) must not carry the keys or the token there.
void TestApiRefresh::keysNeverFollowARedirect()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, credential);
    m_sim.SetListing(Listing(u"5101"_s));
    UseApi();
    const QString elsewhere = u"http://localhost:"_s + QString::number(m_sim.Port()) + u"/elsewhere"_s;
    // A 307 to /elsewhere on the same simulator port, sent for every call on the row's path.
    m_sim.AddRedirect(path, elsewhere, 307, "Temporary Redirect", -1);
    Auction a = Fresh(u"5101"_s);
    // The read fails because the answer is not followed to the other host.
    QVERIFY(!UpdateAuctionData(a));
    for (const SimRequest& r : m_sim.Requests()) {
        // Any request that did reach /elsewhere must not carry the row's scheme in its
        // Authorization header.
        if (r.path == u"/elsewhere"_s)
            QVERIFY2(!r.Header("Authorization").startsWith(credential), r.Header("Authorization").constData());
    }
    QVERIFY(!LogMessages().filter(u"Problem getting auction data from "_s).isEmpty());
}

void TestApiRefresh::quotaPersistsAndKeepsSnipeCalls()
{
    m_sim.SetListing(Listing(u"6001"_s));
    m_sim.SetListing(Listing(u"6002"_s));
    UseApi();
    // A small limit so the reservation can be seen: 12 calls in all.
    CurrentSettings().ApiDailyLimit = 12;
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction& ordinary = list.AddLoaded(Fresh(u"6001"_s));
    Auction& sniped = list.AddLoaded(Fresh(u"6002"_s));
    QVERIFY(UpdateAuctionData(ordinary));
    QVERIFY(UpdateAuctionData(sniped));
    // One Browse call per listing: the item id lookup.
    QCOMPARE(ApiQuota::Used(), 2);
    QCOMPARE(ApiQuota::StatusText(), u"API calls today: 2 of 12"_s);

    // Another run finds the day's count.
    ApiState::Current().Flush();
    // The count is read from the program folder: another folder shows none, and the test's own
    // folder shows the two after the flush wrote them.
    SetProgramFolder(QDir::tempPath());
    QCOMPARE(ApiQuota::Used(), 0);
    SetProgramFolder(m_home.path());
    QCOMPARE(ApiQuota::Used(), 2);

    // A pending snipe keeps eight calls back: the ordinary listing may spend only two more.
    sniped.SetMyBidStatus(u"PENDING"_s);
    sniped.SetMyBidWhenToPlace(kNow.AddSecs(86400));
    // Planning sees the pending snipe and reserves 8 calls for it.
    TheListingSource().Plan(list);
    QCOMPARE(ApiQuota::Reserved(), 8);
    // With 12 - 2 used = 10 left and 8 reserved, the ordinary listing gets two more reads and the
    // third is refused.
    QVERIFY(UpdateAuctionData(ordinary));
    QVERIFY(UpdateAuctionData(ordinary));
    QVERIFY(!UpdateAuctionData(ordinary));
    QVERIFY(!LogMessages()
                 .filter(u"Problem getting auction data from "_s)
                 .filter(u"kept for pending snipes (8); listing 6001 is not read now"_s)
                 .isEmpty());
    // The sniped listing may still spend the reserved calls.
    QVERIFY(UpdateAuctionData(sniped));
    // A full refresh leaves what the day cannot pay for: no failure, no call for the ordinary listing.
    m_sim.ClearRequests();
    // A whole-list refresh skips the unpayable listing instead of failing: no request names 6001
    // and its failure flag stays clear.
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    QVERIFY(Paths(m_sim.Requests(), u"6001"_s).isEmpty());
    QVERIFY(!ordinary.LastRefreshFailed());
    // The warning came once, before the limit.
    QCOMPARE(m_ui.alerts.filter(u"API calls today: "_s).size(), 1);

    // A new eBay day counts afresh.
    m_clock.AdvanceSecs(86400);
    m_sim.AdvanceSecs(86400);
    QCOMPARE(ApiQuota::Used(), 0);
    QVERIFY(UpdateAuctionData(ordinary));
}

// The rows fit secsLeft divided by pace, held between 60 s and 12 hours: a week is 604800 / 30 =
// 20160 s, a month gives 86400 and is capped at 43200, ten minutes give 20 and are raised to 60,
// and a slow pace of 2 gives 86400 / 2 = 43200.
void TestApiRefresh::scheduleByTimeLeft_data()
{
    QTest::addColumn<qint64>("secsLeft");
    QTest::addColumn<double>("pace");
    QTest::addColumn<qint64>("interval");
    QTest::newRow("a month away") << qint64(30 * 86400) << 30.0 << qint64(12 * 3600);
    QTest::newRow("a week away") << qint64(7 * 86400) << 30.0 << qint64(20160);
    QTest::newRow("a day away") << qint64(86400) << 30.0 << qint64(2880);
    QTest::newRow("an hour away") << qint64(3600) << 30.0 << qint64(120);
    QTest::newRow("minutes away") << qint64(600) << 30.0 << qint64(60);
    QTest::newRow("a day away, slow pace") << qint64(86400) << 2.0 << qint64(43200);
    QTest::newRow("past its end") << qint64(-5) << 30.0 << qint64(60);
}

void TestApiRefresh::scheduleByTimeLeft()
{
    QFETCH(qint64, secsLeft);
    QFETCH(double, pace);
    QFETCH(qint64, interval);
    QCOMPARE(ApiSchedule::IntervalSecs(secsLeft, pace), interval);

    // The pace fits the calls a day allows, and is no faster than needed.
    QList<int64_t> week;
    // 1000 listings ending at even steps across a week, 604.8 s apart.
    for (int i = 1; i <= 1000; ++i)
        week << int64_t(i) * 7 * 86400 / 1000;
    const double pace4000 = ApiSchedule::PaceFor(week, 4000);
    QVERIFY(ApiSchedule::DailyCalls(week, pace4000) <= 4000);
    // A pace 5% faster than the result must go over 4000 calls a day, unless the result is already
    // the fastest pace allowed.
    QVERIFY(ApiSchedule::DailyCalls(week, pace4000 * 1.05) > 4000 || pace4000 >= ApiSchedule::kMaxPace);
    // A single listing an hour away with 5000 calls is held at the fastest pace.
    QCOMPARE(ApiSchedule::PaceFor({3600}, 5000), ApiSchedule::kMaxPace);
    // Half the day left with half the calls: the whole-day rate is the same.
    QCOMPARE(ApiSchedule::CallsPerDay(5000, 2500, 0, 43200), 4500.0);
    // With every call of the day spent, nothing more can be planned.
    QCOMPARE(ApiSchedule::CallsPerDay(5000, 5000, 0, 43200), 0.0);
}

void TestApiRefresh::fullRefreshReadsDueListingsOnly()
{
    SimListing soon = Listing(u"7001"_s);
    soon.ends = kNow.AddSecs(30 * 60);
    SimListing later = Listing(u"7002"_s);
    later.ends = kNow.AddSecs(5 * 86400);
    m_sim.SetListing(soon);
    m_sim.SetListing(later);
    UseApi();
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(Fresh(u"7001"_s));
    list.AddLoaded(Fresh(u"7002"_s));
    // The first full refresh reads both new listings, whatever their schedule.
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    QCOMPARE(Paths(m_sim.Requests(), u"/buy/browse"_s).size(), 2);

    // Ten minutes on: the listing in its last half hour is due, the one days away is not.
    m_clock.AdvanceSecs(600);
    m_sim.AdvanceSecs(600);
    m_sim.ClearRequests();
    // Ten minutes on, the listing with 20 minutes left is due and the one about 5 days away is
    // not, so only a compact read of 7001 is made.
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    QCOMPARE(Paths(m_sim.Requests(), u"/buy/browse"_s),
             QStringList{u"/buy/browse/v1/item/v1%7C7001%7C0?fieldgroups=COMPACT"_s});
    QCOMPARE(list.Item(u"7001"_s)->TimeRemaining(), SimText::TimeLeft(20 * 60));
    // The rows asked for by number are read whatever the schedule says.
    m_sim.ClearRequests();
    // Naming a row makes it read even though its schedule says it is not due.
    QVERIFY(AuctionListOps::UpdateAuctions(list, u"7002"_s));
    QCOMPARE(Paths(m_sim.Requests(), u"/buy/browse"_s).size(), 1);
}

void TestApiRefresh::parallelReadsAppliedInListOrder_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("pages") << u"pages"_s;
    QTest::newRow("api") << u"api"_s;
}

void TestApiRefresh::parallelReadsAppliedInListOrder()
{
    QFETCH(QString, source);
    CurrentSettings().ListingSource = source;
    // Up to four reads may be in flight at once.
    CurrentSettings().ParallelReads = 4;
    Auctions list;
    list.SetSaveOnDiscard(false);
    QStringList numbers;
    for (int i = 1; i <= 6; ++i) {
        // Numbers 8001 to 8006: rightJustified pads 1 to "01".
        const QString n = u"80"_s + QString::number(i).rightJustified(2, u'0');
        m_sim.SetListing(Listing(n));
        Auction a = Fresh(n);
        a.SetDescription(u"as stored"_s);
        // The stored description and price both differ from the simulator's, so each read must
        // change them and raise the change flag.
        a.SetCurrentPrice(M("1.00"));
        list.AddLoaded(a);
        numbers << n;
    }
    // The first listing answers last; every price has changed, so every listing raises its change flag.
    QVERIFY(m_sim.AddFault(u"8001"_s, u"delay"_s, 1, 1500));
    struct Heard : ListingObserver
    {
        void ListingRefreshed(const ListingObservation& o) override { numbers << o.Number; }
        QStringList numbers;
    } heard;
    SetListingObserver(&heard);
    // The observer is cleared even when a check below returns early, so it does not outlive the
    // local struct.
    const auto quiet = qScopeGuard([] { SetListingObserver(nullptr); });
    QVERIFY(AuctionListOps::UpdateAuctions(list));
    // Each listing read is reported, in list order, as one read by itself is.
    QCOMPARE(heard.numbers, numbers);

    // The next three were asked for while the first one's answer was held back.
    QMap<QString, QDateTime> asked;
    for (const SimRequest& r : m_sim.Requests())
        for (const QString& n : numbers)
            if (r.target.contains(n) && !asked.contains(n))
                asked.insert(n, r.arrival);
    QCOMPARE(asked.size(), 6);
    for (const QString& n : {u"8002"_s, u"8003"_s, u"8004"_s})
        QVERIFY2(asked[n] < asked[u"8001"_s].addMSecs(1500), qPrintable(n));
    // Applied in list order: the status texts, the log lines and the stored values.
    QStringList refreshing = m_ui.status.filter(u"Refreshing Auction Data for eBay Auction "_s);
    for (QString& s : refreshing)
        s = s.mid(41, 4);
    QCOMPARE(refreshing, numbers);
    QStringList getting = LogMessages().filter(u"Getting auction data from "_s);
    QCOMPARE(getting.size(), 6);
    for (int i = 0; i < 6; ++i)
        QVERIFY2(getting[i].contains(numbers[i]), qPrintable(getting.join(u'\n')));
    for (const Auction& a : list) {
        QCOMPARE(a.Description(), u"Listing "_s + a.Number());
        QVERIFY(a.BidsChangeFlag());
        QVERIFY(!a.LastRefreshFailed());
    }
}

QTEST_GUILESS_MAIN_OWN_STORE(TestApiRefresh)
#include "tst_apirefresh.moc"
