/*
 * Drives the bid-placement, snipe-preparation, bid-key and outbid-check code against a local
 * auction simulator, then checks the return codes, bid statuses, log lines and page files each
 * path produces. initTestCase starts the simulator once and wires the transport, UI hooks and test
 * clock to it. init then resets the program folder, scenario, users, listing, settings, sign-in
 * state and cookies, so each data row begins with an empty request list. Each test queues forced
 * answers or network faults, builds an auction with Bid() and runs the code under test. It reads
 * back what the simulator received through Kinds(), Count() and OfKind(), which label requests by
 * their query string.
 */
#include "EbaySim.h"
#include "SimText.h"
#include "bidding/BidPlacement.h"
#include "bidding/OutbidCheck.h"
#include "bidding/SnipePreparation.h"
#include "core/Auction.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "core/UiHooks.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed moment each test starts from: init sets the test clock to it and loads a scenario with the
// same time, and kStamp and the expected dump file names are built from it.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
// Item number of the single listing the simulator holds; it appears in every expected log line and
// dump file name.
const QString kItem = u"5500123456"_s;
// Registered in the simulator with kPassword by init; other_one is the competing bidder who is the
// high bidder by default.
const QString kUser = u"joe_bidder"_s;
// Encoding leaves it as it is, so the sign-in record matches it.
const QString kPassword = u"sesame-42"_s;
// Characters that would cut a request short or add parameters to it, were they not encoded.
const QString kOddPassword = u"p&ss#w=rd+%"_s;
// Suffix the program adds to files it writes at kNow: underscore, date, then time with dots
// between the parts, then .htm. The expected names are a prefix such as BidProblem, then kItem,
// then this suffix.
const QString kStamp = u"_2004-02-09_12.00.00.htm"_s;

// Captures the status texts the bidding code reports, so tests can compare the whole sequence seen
// by the user.
class RecordingUi : public UiHooks
{
public:
    // Appended in call order; highBidReportsAndUpdatesTheListing expects exactly the opening and
    // the result text.
    void SetStatusText(const QString& text) override { status << text; }
    QStringList status;
};

// Answers the anonymous reads from a canned page.
class CannedFetcher : public PageFetcher
{
public:
    // Records each requested URL and returns the same page whatever was asked, so a test sees both
    // which page was fetched and how an unreadable answer is handled.
    QString GetHTML(const QString& url) override
    {
        urls << url;
        return page;
    }
    // Page opening goes to the global ::OpenURL unchanged; only GetHTML is canned.
    QString OpenURL(const QString& url, bool& mature) override { return ::OpenURL(url, mature); }
    QString page;
    QStringList urls;
};

// Decodes the file as Latin-1 and returns an empty string when the file cannot be opened, so a
// missing file reads as no text.
QString ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The files the program wrote beside itself other than the log.
QStringList DumpFiles()
{
    // Sorted by name so comparisons against expected lists do not depend on directory order.
    QStringList out = QDir(ProgramFolder()).entryList(QDir::Files, QDir::Name);
    // The log is written on every run, so only the page dumps remain to be compared.
    out.removeAll(u"MorvaskLog.txt"_s);
    return out;
}

} // namespace

// Registers the types so they can be used as QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(DateTime)
Q_DECLARE_METATYPE(SimFaultKind)

class TestBidPlacement : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once, then for each test runs its _data companion, and for each
    // row runs init before the body; cleanupTestCase runs once after all of them.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void inputsAreCheckedBeforeAnythingIsSent_data();
    void inputsAreCheckedBeforeAnythingIsSent();
    void highBidReportsAndUpdatesTheListing();
    void bidRequestAnswers_data();
    void bidRequestAnswers();
    void confirmationAnswers_data();
    void confirmationAnswers();
    void lostAnswerIsSettledFromEbaysRecords_data();
    void lostAnswerIsSettledFromEbaysRecords();
    void unrecognisedAnswerFoundInBidHistory();
    void proxyBidding_data();
    void proxyBidding();
    void confirmationAfterTheEndIsRefused();
    void signInShortcut_data();
    void signInShortcut();
    void heldKeySkipsTheBidRequest_data();
    void heldKeySkipsTheBidRequest();
    void matureAndMotorsSessions();
    void decimalCommaIsSentAsPoint();
    void bidKeyForms_data();
    void bidKeyForms();
    void outbidWindow_data();
    void outbidWindow();
    void outbidCheckUnreadablePages_data();
    void outbidCheckUnreadablePages();
    void preparation_data();
    void preparation();
    void preparationSignInFailures_data();
    void preparationSignInFailures();
    void noConfirmationWithoutSignIn_data();
    void noConfirmationWithoutSignIn();
    void stalledSignInEndsAtTheBidsDeadline();
    void noPasswordInLogOrFiles();

private:
    // What the simulator received, by kind.
    QStringList Kinds() const;
    // Reclassifies every recorded request on each call, so it always reflects the requests made up
    // to that point.
    int Count(const QString& kind) const { return int(Kinds().count(kind)); }
    QList<SimRequest> OfKind(const QString& kind) const;
    Auction Bid(Money amount = M("30.00")) const;
    void SetListing(const std::function<void(SimListing&)>& change = {});

    // Holds the program folder for the whole run; init empties it per test, so DumpFiles sees only
    // the current test's files.
    QTemporaryDir m_home;
    EbaySim m_sim;
    TestClock m_clock{kNow};
    RecordingUi m_ui;
    // Returned by WireToSim in initTestCase; init clears its cookies and several tests read its
    // session cookies or time-outs.
    HttpTransport* m_transport = nullptr;
};

// Maps each recorded request to a short label in arrival order. A query holding ssPageName is a
// sign-out whatever else it holds, and a MakeBid query is a confirmation only when it carries
// &mode=1. For example MfcISAPICommand=MakeBid&item=5500123456&quant=1&maxbid=30 becomes bid. An
// unmatched query is kept verbatim, such as the item page read ViewItem&item= followed by the item
// number.
QStringList TestBidPlacement::Kinds() const
{
    QStringList out;
    for (const SimRequest& r : m_sim.Requests()) {
        const QString q = r.query;
        if (q.contains(u"ssPageName"_s))
            out << u"signOut"_s;
        else if (q == u"SignIn"_s)
            out << u"signInPage"_s;
        else if (q.startsWith(u"MfcISAPICommand=SignInWelcome"_s))
            out << u"signIn"_s;
        else if (q.startsWith(u"SignInWelcome"_s))
            out << u"adultSignIn"_s;
        else if (q.startsWith(u"AdultLogin"_s))
            out << u"adultLogin"_s;
        else if (q.contains(u"MakeBid"_s))
            out << (q.contains(u"&mode=1"_s) ? u"confirm"_s : u"bid"_s);
        else if (q.startsWith(u"ViewBids"_s))
            out << u"history"_s;
        else
            out << q;
    }
    return out;
}

// Pairs each request with its label by position; this works because Kinds() yields exactly one
// label per request, in the same order as Requests().
QList<SimRequest> TestBidPlacement::OfKind(const QString& kind) const
{
    QList<SimRequest> out;
    const QList<SimRequest> all = m_sim.Requests();
    const QStringList kinds = Kinds();
    for (qsizetype i = 0; i < all.size(); ++i)
        if (kinds[i] == kind)
            out << all[i];
    return out;
}

// Builds the auction every test bids with: quantity 1, kUser and kPassword, status PENDING. The
// default amount of 30.00 is above other_one's hidden maximum of 20.00, so an unforced bid wins.
Auction TestBidPlacement::Bid(Money amount) const
{
    Auction a;
    a.SetNumber(kItem);
    a.SetDescription(u"Brass telescope"_s);
    a.SetSeller(u"sam_seller"_s);
    a.SetMyBidAmount(amount);
    a.SetMyBidQuantity(1);
    a.SetMyBidUserID(kUser);
    a.SetMyBidPassword(kPassword);
    a.SetMyBidStatus(u"PENDING"_s);
    return a;
}

// Installs the standard listing: current price 12.50 after 3 bids, other_one high with a hidden
// maximum of 20.00, started five days before kNow and ending two days after it.
void TestBidPlacement::SetListing(const std::function<void(SimListing&)>& change)
{
    SimListing l;
    l.item = kItem;
    l.title = u"Brass telescope"_s;
    l.seller = u"sam_seller"_s;
    l.price = M("12.50");
    l.startPrice = M("1.00");
    l.bids = 3;
    l.highBidder = u"other_one"_s;
    l.highBidderMax = M("20.00");
    l.starts = kNow.AddDays(-5);
    l.ends = kNow.AddDays(2);
    // Runs after the defaults are filled in, so any field the callback sets overrides them.
    if (change)
        change(l);
    m_sim.SetListing(l);
}

// The folder and simulator must exist before the transport is wired, and each later init relies on
// m_transport being set here.
void TestBidPlacement::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_sim.Start());
    SetProgramFolder(m_home.path());
    m_transport = WireToSim(m_sim, m_clock, m_ui, this);
}

// Resets all shared state, so no row sees requests, cookies, settings or sign-in memory from the
// one before it.
void TestBidPlacement::init()
{
    ResetProgramFolder(m_home.path());
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetUser(kUser, kPassword);
    m_sim.SetUser(u"other_one"_s, u"x"_s);
    SetListing();
    // Cleared after the users and listing are set up, so Kinds() in each test starts from the code
    // under test alone.
    m_sim.ClearRequests();
    m_clock.Set(kNow);
    m_ui.status.clear();
    ResetSettings();
    ResetSignInState();
    // Drops any fetcher installed earlier; outbidCheckUnreadablePages installs one that lives on
    // its own stack.
    SetPageFetcher(nullptr);
    InstallAdultSignIn();
    // Both flag values are cleared, so neither the ordinary nor the mature-audiences session
    // cookie is carried into the next test.
    m_transport->ClearCookie(false);
    m_transport->ClearCookie(true);
}

// Undoes initTestCase in reverse order: unwire, release the fetcher, then stop the simulator.
void TestBidPlacement::cleanupTestCase()
{
    UnwireFromSim();
    SetPageFetcher(nullptr);
    m_sim.Stop();
}

// One row for each required input; each expects its own error line in the log.
void TestBidPlacement::inputsAreCheckedBeforeAnythingIsSent_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("errorLine");
    QTest::newRow("amount") << u"amount"_s << u"ERROR: -2147220502 Bid amount not supplied"_s;
    QTest::newRow("user ID") << u"user"_s << u"ERROR: -2147220501 User ID not supplied"_s;
    QTest::newRow("password") << u"password"_s << u"ERROR: -2147220500 Password not supplied"_s;
}

// Empties the one input named by the row, then expects PlaceBid to give up with code 0 before any
// request reaches the simulator, leaving the status PENDING.
void TestBidPlacement::inputsAreCheckedBeforeAnythingIsSent()
{
    QFETCH(QString, missing);
    QFETCH(QString, errorLine);
    Auction a = Bid();
    if (missing == u"amount")
        a.SetMyBidAmount(Money());
    else if (missing == u"user")
        a.SetMyBidUserID(QString());
    else
        a.SetMyBidPassword(QString());
    QCOMPARE(PlaceBid(a), 0);
    QVERIFY(m_sim.Requests().isEmpty());
    VERIFY_LOG((QStringList{u"Preparing to place bid on item 5500123456..."_s, errorLine}));
    QCOMPARE(a.MyBidStatus(), u"PENDING"_s);
}

// Unforced path: the simulator decides, and the 30.00 bid tops the hidden 20.00 maximum. Five
// requests are expected in order: sign-out, sign-in page, sign-in, bid request and confirmation.
void TestBidPlacement::highBidReportsAndUpdatesTheListing()
{
    Auction a = Bid();
    QCOMPARE(PlaceBid(a), 1);
    QCOMPARE(Kinds(), (QStringList{u"signOut"_s, u"signInPage"_s, u"signIn"_s, u"bid"_s, u"confirm"_s}));
    QCOMPARE(a.MyBidStatus(), u"PLACED"_s);
    QCOMPARE(a.HighBidder(), kUser);
    QVERIFY(!a.MyBidKey().isEmpty());
    // The test clock is not advanced here, so the start and end stamps of the operation both equal
    // kNow.
    QCOMPARE(a.MyBidOperationStart(), kNow);
    QCOMPARE(a.MyBidOperationEnd(), kNow);

    const QString message =
        u"Bid successfully placed on eBay Auction 5500123456 : You are the high bidder!"_s;
    QCOMPARE(m_ui.status,
             (QStringList{u"Placing Bid on eBay Auction 5500123456 : Brass telescope"_s, message}));
    // The amount 30.00 is logged as 30; the last line is the result message with a trailing space.
    VERIFY_LOG((QStringList{
        u"Preparing to place bid on item 5500123456..."_s,
        u"Placing bid on item 5500123456 for 30 at a quantity of 1 for eBay user joe_bidder using version (%1.%2.%3)..."_s
            .arg(MORVASK_VERSION_MAJOR)
            .arg(MORVASK_VERSION_MINOR)
            .arg(MORVASK_VERSION_REVISION),
        u"  Bid accepted. Confirming amount..."_s, u"  Completed"_s, u"  Executing confirmation request..."_s,
        u"Finished Placing Bid. Result: BID WAS PLACED AND IS CURRENTLY HIGH BID"_s,
        u"Done placing bid for auction 5500123456"_s, message + u' '}));

    // The confirmation carries the key of the review page, the amount, the quantity and the credentials.
    const SimRequest confirm = OfKind(u"confirm"_s).first();
    // The confirmation's field order is fixed: item, key, maxbid, quant, user, pass, then mode=1
    // and userid=default. kPassword is sent as it stands because encoding leaves it unchanged.
    QCOMPARE(confirm.path, u"/ws/eBayISAPI.dll"_s);
    QCOMPARE(confirm.query, u"MfcISAPICommand=MakeBid&item=5500123456&key="_s + a.MyBidKey() +
                                u"&maxbid=30&quant=1&user=joe_bidder&pass=sesame-42&mode=1&userid=default"_s);
    QCOMPARE(OfKind(u"bid"_s).first().query, u"MfcISAPICommand=MakeBid&item=5500123456&quant=1&maxbid=30"_s);
    // The simulator's own listing now names kUser as high bidder, so the bid really went through.
    QCOMPARE(m_sim.Listing(kItem)->highBidder, kUser);
}

// Each row forces answers to the first bid requests, then the simulator answers normally. The
// columns give the expected return code, request counts, log lines and dump prefix.
void TestBidPlacement::bidRequestAnswers_data()
{
    QTest::addColumn<QStringList>(
        "answers"); // forced answers to the bid requests; then the simulator decides
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("bidRequests");
    QTest::addColumn<int>("confirmations");
    QTest::addColumn<int>("signIns");
    QTest::addColumn<QStringList>("logLines");
    QTest::addColumn<QString>("dump"); // the page file written, without item number and time

    // Both strings are built here because Qt Test runs _data after initTestCase, when
    // ProgramFolder already points at the temporary folder.
    const QString unaccounted =
        u"  Unable to place bid on eBay auction #5500123456. Unaccounted for error..."_s;
    const QString writing =
        u"  Writing out returned page to "_s + ProgramFile(u"BidProblem"_s + kItem + kStamp);
    const QStringList none;
    // The codes follow the data: 5 for a refused amount, 7 for an ended listing, 8 for an end by
    // Buy It Now, 11 for a blocked bidder and 10 for answers that cannot be used.
    QTest::newRow("problem with bid amount")
        << QStringList{u"amountProblem"_s} << 5 << 1 << 0 << 1 << none << QString();
    QTest::newRow("listing has ended (amount row)")
        << QStringList{u"listingEnded"_s} << 5 << 1 << 0 << 1 << none << QString();
    QTest::newRow("this auction ended") << QStringList{u"ended"_s} << 7 << 1 << 0 << 1 << none << QString();
    QTest::newRow("this item ended") << QStringList{u"itemEnded"_s} << 7 << 1 << 0 << 1 << none << QString();
    QTest::newRow("auction ended in bold")
        << QStringList{u"auctionEndedBold"_s} << 7 << 1 << 0 << 1 << none << QString();
    QTest::newRow("ended with Buy It Now")
        << QStringList{u"endedBuyItNow"_s} << 8 << 1 << 0 << 1 << none << QString();
    // One Invalid Item answer is retried without a new sign-in; the second bid request gets the
    // review page and is confirmed.
    QTest::newRow("invalid item, then review")
        << QStringList{u"invalidItem"_s} << 1 << 2 << 1 << 1
        << QStringList{u"  Attempt #1: Received 'Invalid Item' response. Attempting bid again..."_s}
        << QString();
    // Six forced answers give six bid requests and then code 10. The last retry line is attempt
    // #5, because the sixth answer ends the attempts and writes the page out.
    QTest::newRow("invalid item six times")
        << QStringList(6, u"invalidItem"_s) << 10 << 6 << 0 << 1
        << QStringList{u"  Attempt #5: Received 'Invalid Item' response. Attempting bid again..."_s,
                       u"  Unable to place bid on eBay auction #5500123456. 'Invalid Item' error given"_s,
                       writing, u"Done writing out returned page"_s}
        << u"BidProblem"_s;
    // The simulator checks the key, so each of its three forms must be read exactly.
    QTest::newRow("review, key as name=key value=")
        << QStringList{u"review"_s} << 1 << 1 << 1 << 1
        << QStringList{u"  Bid accepted. Confirming amount..."_s} << QString();
    QTest::newRow("submit your bid, quoted key")
        << QStringList{u"reviewSubmit"_s} << 1 << 1 << 1 << 1 << none << QString();
    QTest::newRow("confirm that your bid is correct, KEY tag")
        << QStringList{u"reviewConfirm"_s} << 1 << 1 << 1 << 1 << none << QString();
    QTest::newRow("seller blocked the bidder")
        << QStringList{u"blocked"_s} << 11 << 1 << 0 << 1
        << QStringList{u"Unable to place eBay bid : The seller has blocked this user from bidding on their auctions"_s}
        << QString();
    // Unlike Invalid Item, an Unknown Error answer signs in again before the retry, so two bid
    // requests come with two sign-ins.
    QTest::newRow("unknown error, then review")
        << QStringList{u"unknownError"_s} << 1 << 2 << 1 << 2
        << QStringList{u"  eBay returned 'Unknown Error' reply to bid request: 1. Attempting bid again..."_s}
        << QString();
    // Six Unknown Error answers mean six sign-ins and six bid requests before code 10 and a
    // BidProblem dump.
    QTest::newRow("unknown error six times") << QStringList(6, u"unknownError"_s) << 10 << 6 << 0 << 6
                                             << QStringList{unaccounted, writing} << u"BidProblem"_s;
    QTest::newRow("unaccounted for") << QStringList{u"unrecognised"_s} << 10 << 1 << 0 << 1
                                     << QStringList{unaccounted, writing, u"Done writing out returned page"_s}
                                     << u"BidProblem"_s;
    // An empty answer counts as a retrieval error; the third ends the attempt with code 10 and no
    // dump.
    QTest::newRow("empty three times")
        << QStringList(3, u"empty"_s) << 10 << 3 << 0 << 1
        << QStringList{u"  Retrieval error #1"_s, u"  Attempting again..."_s, u"  Retrieval error #2"_s,
                       u"  Attempting again..."_s, u"  Maximum retrieval errors exceeded!"_s}
        << QString();
    // The two server error pages count as retrieval errors one and two; the third bid request gets
    // the review page.
    QTest::newRow("server error pages, then review")
        << QStringList{u"virtualHost"_s, u"unavailable"_s} << 1 << 3 << 1 << 1
        << QStringList{u"  Retrieval error #1"_s, u"  Retrieval error #2"_s} << QString();
    // No key: the confirmation goes out with "XXX", eBay refuses it, and the next pass asks for a new key.
    QTest::newRow("review without a key")
        << QStringList{u"reviewNoKey"_s} << 1 << 2 << 2 << 2
        << QStringList{u"  Key error #1"_s,
                       u"Writing out PK Error file to "_s + ProgramFolder() + u"PK_Error"_s + kItem + kStamp +
                           u"..."_s,
                       u"  Unexpected response from eBay.  Checking Bid History page to see if bid was placed but another out bid us."_s,
                       u"ID joe_bidder not found on Bid History page"_s,
                       u"  eBay returned 'Unknown Error' reply: 1. Attempting bid again..."_s}
        << u"PK_Error"_s;
}

// Queues the row's answers in order, places the bid and checks the counts, log, status and dump
// file.
void TestBidPlacement::bidRequestAnswers()
{
    QFETCH(QStringList, answers);
    QFETCH(int, code);
    QFETCH(int, bidRequests);
    QFETCH(int, confirmations);
    QFETCH(int, signIns);
    QFETCH(QStringList, logLines);
    QFETCH(QString, dump);

    for (const QString& answer : answers)
        QVERIFY(m_sim.QueueBidRequestAnswer(kItem, answer));
    Auction a = Bid();
    QCOMPARE(PlaceEbayBid(a), code);
    QCOMPARE(Count(u"bid"_s), bidRequests);
    QCOMPARE(Count(u"confirm"_s), confirmations);
    QCOMPARE(Count(u"signIn"_s), signIns);
    VERIFY_LOG(logLines);
    // Answers to the bid request never change the status; only a confirmation does.
    QCOMPARE(a.MyBidStatus(), confirmations ? u"PLACED"_s : u"PENDING"_s);
    // A dump ends with the page's closing html tag, then the line break the page carries, then a
    // CR LF pair the writer adds.
    if (dump.isEmpty()) {
        QCOMPARE(DumpFiles(), QStringList());
    } else {
        QCOMPARE(DumpFiles(), QStringList{dump + kItem + kStamp});
        QVERIFY(ReadFile(ProgramFile(dump + kItem + kStamp)).endsWith(u"</html>\n\r\n"_s));
    }
}

// Each row forces answers to the confirmation, then the simulator answers normally; the columns
// hold the code, status, confirmation and sign-in counts, and log lines.
void TestBidPlacement::confirmationAnswers_data()
{
    QTest::addColumn<QStringList>(
        "answers"); // forced answers to the confirmations; then the simulator decides
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("confirmations");
    QTest::addColumn<int>("signIns");
    QTest::addColumn<QStringList>("logLines");

    // Builds the final log line, so each row names only the result wording.
    auto finished = [](const char16_t* text) {
        return u"Finished Placing Bid. Result: "_s + QString::fromUtf16(text);
    };
    const QString high = finished(u"BID WAS PLACED AND IS CURRENTLY HIGH BID");
    const QString outbid = finished(u"BID WAS PLACED BUT WAS IMMEDIATELY OUTBID");
    const QString wrong = finished(u"INVALID PASSWORD OR USER ID");
    const QString ended = finished(u"UNABLE TO PLACE BID BECAUSE AUCTION ALREADY OVER");

    // Codes seen here: 1 placed and high, 2 outbid, 3 reserve not met, 4 wrong user or password, 5
    // invalid amount, 6 not registered, 7 auction over, 9 connection down, 10 unusable answer, 11
    // blocked.
    QTest::newRow("problem with bid amount")
        << QStringList{u"amountProblem"_s} << 5 << u"INVALID BID AMOUNT"_s << 1 << 1
        << QStringList{finished(u"INVALID BID AMOUNT")};
    // All three reserve wordings give code 3 while the status still reads PLACED; addRow puts the
    // answer name into each row's name.
    for (const QString& a : {u"reserveNotMet"_s, u"reserveNotMet2"_s, u"reserveNotMet3"_s})
        QTest::addRow("reserve not met (%s)", qPrintable(a))
            << QStringList{a} << 3 << u"PLACED"_s << 1 << 1 << QStringList{finished(u"RESERVE NOT MET")};
    for (const QString& a :
         {u"badUser"_s, u"badPassword"_s, u"badUserLink"_s, u"notRegistered"_s, u"notRegisteredMotors"_s})
        QTest::addRow("refused user (%s)", qPrintable(a))
            << QStringList{a} << 4 << u"WRONG PASSWORD OR ID"_s << 1 << 1 << QStringList{wrong};
    QTest::newRow("registration not confirmed")
        << QStringList{u"notConfirmed"_s} << 6 << u"USER NOT REGISTERED"_s << 1 << 1
        << QStringList{finished(u"USER NOT REGISTERED")};
    for (const QString& a : {u"outbid"_s, u"outbid2"_s})
        QTest::addRow("outbid (%s)", qPrintable(a))
            << QStringList{a} << 2 << u"OUTBID"_s << 1 << 1 << QStringList{outbid};
    // A page holding both the outbid wording and the user as high bidder is read as outbid, code
    // 2.
    QTest::newRow("outbid wording wins over high bidder")
        << QStringList{u"outbidAndHigh"_s} << 2 << u"OUTBID"_s << 1 << 1 << QStringList{outbid};
    for (const QString& a : {u"high"_s, u"high2"_s, u"high3"_s})
        QTest::addRow("high bidder (%s)", qPrintable(a))
            << QStringList{a} << 1 << u"PLACED"_s << 1 << 1 << QStringList{high};
    QTest::newRow("won") << QStringList{u"won"_s} << 1 << u"PLACED"_s << 1 << 1
                         << QStringList{finished(u"BID WAS PLACED AND USER HAS WON THE AUCTION")};
    QTest::newRow("no wording, user shown as high bidder")
        << QStringList{u"highBidderShown"_s} << 1 << u"PLACED"_s << 1 << 1 << QStringList{high};
    for (const QString& a : {u"closed"_s, u"closed2"_s})
        QTest::addRow("auction over (%s)", qPrintable(a))
            << QStringList{a} << 7 << u"AUCTION ENDED"_s << 1 << 1 << QStringList{ended};
    QTest::newRow("seller blocked the bidder")
        << QStringList{u"blocked"_s} << 11 << u"BIDDER BLOCKED"_s << 1 << 1
        << QStringList{finished(u"UNABLE TO PLACE BID BECAUSE SELLER HAS BLOCKED THIS BIDDER FROM BIDDING ON "
                                u"THEIR AUCTIONS.")};
    // An empty answer is never followed by a second confirmation: the bid history tells what became of it.
    QTest::newRow("empty, no bid on the history")
        << QStringList{u"empty"_s} << 9 << u"CONNECTION DOWN"_s << 1 << 1
        << QStringList{
               u"  eBay's answer to the confirmation was lost (empty answer). Looking for the bid on the "
               u"Bid History page..."_s,
               u"  No bid of this user on the Bid History page: the bid was not placed"_s,
               finished(u"UNABLE TO PLACE BID BECAUSE CONNECTION DOWN")};
    // The sign-in page in answer to the confirmation makes it sign in again and confirm once more:
    // two confirmations and two sign-ins, then the high bid.
    QTest::newRow("sign-in page, then high bidder")
        << QStringList{u"signInPage"_s} << 1 << u"PLACED"_s << 2 << 2
        << QStringList{u"  Login Failed. Problem #1: Attempting bid again..."_s, high};
    // Six sign-in pages in a row give six confirmations with a sign-in before each, then code 10,
    // status still PENDING and a BidProblem dump.
    QTest::newRow("review page six times")
        << QStringList(6, u"signInTitle"_s) << 10 << u"PENDING"_s << 6 << 6
        << QStringList{u"  Login Failed. Problem #5: Attempting bid again..."_s,
                       u"Sign in problems. Persisting with bid attempt..."_s,
                       u"  Unable to confirm bid for item 5500123456"_s,
                       u"  Writing out returned page to "_s + ProgramFolder() + u"BidProblem"_s + kItem +
                           kStamp,
                       u"  Done writing out returned page"_s,
                       finished(u"UNABLE TO INTERPRET RESPONSE FROM EBAY")};
    // An unrecognised answer triggers a bid-history check; the user is not found, so the result is
    // code 10 with a dump.
    QTest::newRow("unrecognised") << QStringList{u"unrecognised"_s} << 10 << u"PENDING"_s << 1 << 1
                                  << QStringList{u"ID joe_bidder not found on Bid History page"_s,
                                                 u"  Unable to confirm bid for item 5500123456"_s};
    QTest::newRow("unknown error, then high bidder")
        << QStringList{u"unknownError"_s} << 1 << u"PLACED"_s << 2 << 2
        << QStringList{u"  eBay returned 'Unknown Error' reply: 1. Attempting bid again..."_s, high};
    QTest::newRow("unknown error six times")
        << QStringList(6, u"unknownError"_s) << 10 << u"PENDING"_s << 6 << 6
        << QStringList{u"  eBay returned 'Unknown Error' reply: 5. Attempting bid again..."_s,
                       u"  Unable to confirm bid for item 5500123456"_s};
}

// Places the bid with the row's queued confirmation answers and checks every visible outcome
// against the code.
void TestBidPlacement::confirmationAnswers()
{
    QFETCH(QStringList, answers);
    QFETCH(int, code);
    QFETCH(QString, status);
    QFETCH(int, confirmations);
    QFETCH(int, signIns);
    QFETCH(QStringList, logLines);

    for (const QString& answer : answers)
        QVERIFY(m_sim.QueueConfirmAnswer(kItem, answer));
    Auction a = Bid();
    // Starts with other_one as high bidder, so a change to kUser shows the code-1 path updated the
    // auction and no other path did.
    a.SetHighBidder(u"other_one"_s);
    QCOMPARE(PlaceEbayBid(a), code);
    // Retries of the confirmation reuse the key: one bid request only.
    QCOMPARE(Count(u"bid"_s), 1);
    QCOMPARE(Count(u"confirm"_s), confirmations);
    QCOMPARE(Count(u"signIn"_s), signIns);
    QCOMPARE(a.MyBidStatus(), status);
    QCOMPARE(a.HighBidder(), code == 1 ? kUser : u"other_one"_s);
    QCOMPARE(a.ReserveStatus(), code == 3 ? u"RESERVE NOT MET"_s : QString());
    // Every code-10 row expects exactly one page dump; no other code writes one.
    QCOMPARE(DumpFiles().size(), code == 10 ? 1 : 0);
    VERIFY_LOG(logLines);
}

// Each row injects one network fault on the confirmation after the simulator has acted on it; the
// columns give the reason logged, the other bidder's maximum and the expected outcome.
void TestBidPlacement::lostAnswerIsSettledFromEbaysRecords_data()
{
    QTest::addColumn<SimFaultKind>("fault");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("maximum"); // the other bidder's hidden maximum
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status");

    // eBay took the bid every time; only its answer went astray.
    QTest::newRow("stalled, then closed")
        << SimFaultKind::Stall << 300 << u"connection closed before the whole answer arrived"_s << u"20.00"_s
        << 1 << u"PLACED"_s;
    QTest::newRow("stalled for good")
        << SimFaultKind::Stall << 0 << u"time-out"_s << u"20.00"_s << 1 << u"PLACED"_s;
    QTest::newRow("closed at once") << SimFaultKind::CloseAfterActing << 0 << u"connection closed"_s
                                    << u"20.00"_s << 1 << u"PLACED"_s;
    QTest::newRow("empty answer") << SimFaultKind::EmptyAfterActing << 0 << u"empty answer"_s << u"20.00"_s
                                  << 1 << u"PLACED"_s;
    // A 4500 ms delay is expected to be reported as a time-out, not as a late answer.
    QTest::newRow("answer after the time-out")
        << SimFaultKind::Delay << 4500 << u"time-out"_s << u"20.00"_s << 1 << u"PLACED"_s;
    // With the other maximum at 45.00 the 30.00 bid is recorded but beaten at once: code 2, status
    // OUTBID.
    QTest::newRow("empty answer, out-bid at once")
        << SimFaultKind::EmptyAfterActing << 0 << u"empty answer"_s << u"45.00"_s << 2 << u"OUTBID"_s;
}

// The lost answer must be settled by reading the bid history and then the item page, never by
// sending a second confirmation.
void TestBidPlacement::lostAnswerIsSettledFromEbaysRecords()
{
    QFETCH(SimFaultKind, fault);
    QFETCH(int, delayMs);
    QFETCH(QString, reason);
    QFETCH(QString, maximum);
    QFETCH(int, code);
    QFETCH(QString, status);

    // Parses the row's maximum with a point as the decimal separator; the rows hold only valid
    // amounts, so the optional result is dereferenced directly.
    SetListing([&](SimListing& l) { l.highBidderMax = *Money::Parse(maximum, u"."_s); });
    // Matches requests carrying &mode=1, which are the confirmations, once, with the row's delay.
    m_sim.AddFault(u"&mode=1"_s, fault, 1, delayMs);
    Auction a = Bid();
    QCOMPARE(PlaceEbayBid(a), code);
    // One confirmation, however its answer was lost; the history and the item page were read after it.
    QCOMPARE(Count(u"confirm"_s), 1);
    const QStringList kinds = Kinds();
    // Exactly two requests follow the confirmation: the history read and the item page read.
    QCOMPARE(kinds.mid(kinds.indexOf(u"confirm"_s) + 1),
             (QStringList{u"history"_s, u"ViewItem&item="_s + kItem}));
    QCOMPARE(a.MyBidStatus(), status);
    QCOMPARE(a.HighBidder(), code == 1 ? kUser : u"other_one"_s);
    VERIFY_LOG((QStringList{u"  eBay's answer to the confirmation was lost ("_s + reason +
                                u"). Looking for the bid on the Bid History page..."_s,
                            u"  Bid found on the Bid History page. Reading the item page..."_s}));
    // The simulator's last recorded bid is kUser's, so the bid did reach the listing in every row.
    QCOMPARE(m_sim.Listing(kItem)->history.last().user, kUser);
}

void TestBidPlacement::unrecognisedAnswerFoundInBidHistory()
{
    // The bid went in although eBay's answer said nothing known: the history shows it within the half minute.
    SetListing([](SimListing& l) {
        FillHistory(l, kNow);
        l.history.append(SimBid{kUser, M("30.00"), kNow.AddSecs(-10)});
    });
    // Forces an answer with no known wording, so the outcome depends on the history alone.
    m_sim.QueueConfirmAnswer(kItem, u"unrecognised"_s);
    Auction a = Bid();
    QCOMPARE(PlaceEbayBid(a), 2);
    QCOMPARE(a.MyBidStatus(), u"OUTBID"_s);
    QCOMPARE(Count(u"history"_s), 1);
    // The history read asks for ViewBids with the item number and nothing else.
    QCOMPARE(OfKind(u"history"_s).first().query, u"ViewBids&item="_s + kItem);
    VERIFY_LOG((QStringList{u"Bid found on Bid History page - it was out-bid"_s,
                            u"Finished Placing Bid. Result: BID WAS PLACED BUT WAS IMMEDIATELY OUTBID"_s}));
}

// The rows trace the simulator's proxy bidding from a price of 12.50 and a hidden maximum of
// 20.00. A bid of 30.00 wins at 20.50, the maximum plus 0.50. A bid of 15.00 loses, and other_one
// is raised to 15.50. A bid of 12.75 is refused with code 5, so the price stays 12.50.
void TestBidPlacement::proxyBidding_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("reserve");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("simHighBidder");
    QTest::addColumn<QString>("simPrice");

    // The other bidder's hidden maximum is 20.00.
    QTest::newRow("above the proxy") << u"30.00"_s << u"0"_s << 1 << kUser << u"20.50"_s;
    QTest::newRow("below the proxy") << u"15.00"_s << u"0"_s << 2 << u"other_one"_s << u"15.50"_s;
    QTest::newRow("high but below the reserve") << u"30.00"_s << u"50.00"_s << 3 << kUser << u"20.50"_s;
    QTest::newRow("below the minimum bid") << u"12.75"_s << u"0"_s << 5 << u"other_one"_s << u"12.50"_s;
}

// Sets the listing's reserve from the row, bids the row's amount and checks the simulator's
// listing afterwards.
void TestBidPlacement::proxyBidding()
{
    QFETCH(QString, amount);
    QFETCH(QString, reserve);
    QFETCH(int, code);
    QFETCH(QString, simHighBidder);
    QFETCH(QString, simPrice);

    SetListing([&](SimListing& l) { l.reserve = M(qPrintable(reserve)); });
    Auction a = Bid(M(qPrintable(amount)));
    QCOMPARE(PlaceBid(a), code);
    const SimListing l = *m_sim.Listing(kItem);
    QCOMPARE(l.highBidder, simHighBidder);
    QCOMPARE(l.price, M(qPrintable(simPrice)));
    // A refused bid adds nothing to the 3 earlier bids; every other row adds one.
    QCOMPARE(l.bids, code == 5 ? 3 : 4);
}

// The listing ends four minutes after kNow. Preparation gets the key and stamps the login time,
// then both clocks move five minutes.
void TestBidPlacement::confirmationAfterTheEndIsRefused()
{
    SetListing([](SimListing& l) { l.ends = kNow.AddSecs(4 * 60); });
    Auction a = Bid();
    PrepForSnipe(a);
    QVERIFY(!a.MyBidKey().isEmpty());
    // Uses the format the bidding code reads back for the pre-snipe login time; signInShortcut and
    // preparation use the same one.
    a.SetMyBidPreSnipeLoginTime(Formats::FormatDate(kNow, u"yyyy-m-d h:mm:ss"_s));

    // Five minutes later the listing has ended; the bid sends only its confirmation, which arrives too late.
    m_sim.ClearRequests();
    // The simulator and the test clock are advanced together, so both sides agree the listing has
    // ended.
    m_sim.AdvanceSecs(5 * 60);
    m_clock.AdvanceSecs(5 * 60);
    QCOMPARE(PlaceBid(a), 7);
    QCOMPARE(Kinds(), QStringList{u"confirm"_s});
    // The simulator's time for the confirmation is at or after the end, which is why it answers
    // with code 7.
    QVERIFY(m_sim.Requests().first().ebayTime >= kNow.AddSecs(4 * 60));
    QCOMPARE(a.MyBidStatus(), u"AUCTION ENDED"_s);
    VERIFY_LOG((QStringList{
        u"  User already signed in."_s, u"  Proceeding to send bid request"_s,
        u"Bid not placed on eBay Auction 5500123456 : Auction Ended before bid could be placed "_s}));
}

// The rows fix the window in which a prepared sign-in is reused: six minutes after preparation
// still skips the sign-in, seven does not.
void TestBidPlacement::signInShortcut_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("minutesSincePreparation"); // -1: no preparation time stamped
    QTest::addColumn<bool>("shortcut");

    QTest::newRow("prepared a minute ago") << kPassword << 1 << true;
    QTest::newRow("prepared six minutes ago") << kPassword << 6 << true;
    QTest::newRow("prepared seven minutes ago") << kPassword << 7 << false;
    QTest::newRow("no preparation time") << kPassword << -1 << false;
    // The sign-in record holds the encoded password, so one that encoding changes always signs in again.
    QTest::newRow("password changed by encoding") << kOddPassword << 1 << false;
}

// Prepares with the row's password, stamps the preparation time unless the row says -1, advances
// the clock and places the bid.
void TestBidPlacement::signInShortcut()
{
    QFETCH(QString, password);
    QFETCH(int, minutesSincePreparation);
    QFETCH(bool, shortcut);

    m_sim.SetUser(kUser, password);
    Auction a = Bid();
    a.SetMyBidPassword(password);
    PrepForSnipe(a);
    QVERIFY(!a.MyBidKey().isEmpty());
    if (minutesSincePreparation >= 0)
        a.SetMyBidPreSnipeLoginTime(Formats::FormatDate(kNow, u"yyyy-m-d h:mm:ss"_s));
    // qMax keeps the -1 row from moving the clock backwards.
    m_clock.AdvanceSecs(qMax(0, minutesSincePreparation) * 60);
    m_sim.ClearRequests();

    QCOMPARE(PlaceBid(a), 1);
    QCOMPARE(Count(u"signIn"_s), shortcut ? 0 : 1);
    // The key from preparation is held, so no bid request is sent in any row; the last request is
    // always the confirmation.
    QCOMPARE(Count(u"bid"_s), 0);
    QCOMPARE(Kinds().last(), u"confirm"_s);
    QCOMPARE(LogMessages().contains(u"  User already signed in."_s), shortcut);
}

// An empty key, XXX, and xxx with blanks around it all count as no key and send a fresh bid
// request.
void TestBidPlacement::heldKeySkipsTheBidRequest_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("requestSent");
    QTest::newRow("no key") << QString() << true;
    QTest::newRow("XXX") << u"XXX"_s << true;
    QTest::newRow("xxx with blanks") << u"  xxx "_s << true;
    QTest::newRow("a key") << u"placeholder"_s << false;
}

void TestBidPlacement::heldKeySkipsTheBidRequest()
{
    QFETCH(QString, key);
    QFETCH(bool, requestSent);
    Auction a = Bid();
    if (!requestSent) {
        // A real key from an earlier bid request, kept with blanks around it.
        PrepForSnipe(a);
        // Blanks are added on purpose; the confirmation must carry the key with them trimmed off.
        key = u" "_s + a.MyBidKey() + u" "_s;
        m_sim.ClearRequests();
    }
    a.SetMyBidKey(key);
    QCOMPARE(PlaceEbayBid(a), 1);
    QCOMPARE(Count(u"bid"_s), requestSent ? 1 : 0);
    QCOMPARE(Count(u"confirm"_s), 1);
    if (!requestSent)
        QVERIFY(OfKind(u"confirm"_s).first().query.contains(u"&key="_s + key.trimmed() + u"&maxbid="_s));
}

// Category X with an adult listing goes through the adult-area login. Both requests then carry the
// mature session cookie, and the ordinary cookie stays empty.
void TestBidPlacement::matureAndMotorsSessions()
{
    // A mature-audiences bid logs in to the adult area and uses that session for both requests.
    SetListing([](SimListing& l) { l.kind = u"adult"_s; });
    Auction a = Bid();
    a.SetEBayAuctionCategory(u"X"_s);
    QCOMPARE(PlaceBid(a), 1);
    QCOMPARE(Count(u"adultLogin"_s), 1);
    const QByteArray matureCookie = m_transport->MatureSessionCookie().toLatin1();
    QVERIFY(m_sim.SessionMature(matureCookie));
    for (const QString& kind : {u"bid"_s, u"confirm"_s})
        QCOMPARE(OfKind(kind).first().cookie, matureCookie);
    QVERIFY(m_transport->SessionCookie().isEmpty());

    // An eBay Motors bid request has its own path; the confirmation the common one.
    init();
    SetListing([](SimListing& l) { l.kind = u"motors"_s; });
    Auction m = Bid();
    m.SetEBayAuctionCategory(u"M"_s);
    QCOMPARE(PlaceBid(m), 1);
    QCOMPARE(OfKind(u"bid"_s).first().path, u"/ebaymotors/ws/eBayISAPI.dll"_s);
    QCOMPARE(OfKind(u"confirm"_s).first().path, u"/ws/eBayISAPI.dll"_s);
    QCOMPARE(OfKind(u"bid"_s).first().cookie, m_transport->SessionCookie().toLatin1());
}

// Under a German locale the log shows 30,75, but both requests must carry 30.75.
void TestBidPlacement::decimalCommaIsSentAsPoint()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Auction a = Bid(M("30.75"));
    QCOMPARE(PlaceBid(a), 1);
    QVERIFY(OfKind(u"bid"_s).first().query.endsWith(u"&maxbid=30.75"_s));
    QVERIFY(OfKind(u"confirm"_s).first().query.contains(u"&maxbid=30.75&"_s));
    VERIFY_LOG(QStringList{
        u"Placing bid on item 5500123456 for 30,75 at a quantity of 1 for eBay user joe_bidder using version ("_s +
        QString::number(MORVASK_VERSION_MAJOR) + u'.' + QString::number(MORVASK_VERSION_MINOR) + u'.' +
        QString::number(MORVASK_VERSION_REVISION) + u")..."_s});
}

// Each row gives a page, the key the extractor should return and the first log line. Both name=key
// forms are read, and the KEY tag is kept untrimmed. The name=key form is taken even when the tag
// comes first. In value='one"> the character after value= is skipped and the key ends at the
// double quote.
void TestBidPlacement::bidKeyForms_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("name=key value=") << u"<input type=hidden name=key value=\"abc123\">"_s << u"abc123"_s
                                     << u"  Completed"_s;
    QTest::newRow("name=\"key\" value=")
        << u"<input type=\"hidden\" name=\"key\" value=\"k-2\">"_s << u"k-2"_s << u"  Completed"_s;
    QTest::newRow("KEY tag, not trimmed") << u"x<KEY> spaced </KEY>y"_s << u" spaced "_s << u"  Completed"_s;
    QTest::newRow("first form before the tag")
        << u"<KEY>tag</KEY> name=key value='one\">"_s << u"one"_s << u"  Completed"_s;
    // When no key can be read the result is XXX; the row names which Key error number is logged
    // first.
    QTest::newRow("no key") << u"<html>Review and confirm your bid:</html>"_s << u"XXX"_s
                            << u"  Key error #1"_s;
    QTest::newRow("tag without its end") << u"<KEY>abc"_s << u"XXX"_s << u"  Key error #2"_s;
    QTest::newRow("value without its end") << u"name=key value=\"abc"_s << u"XXX"_s << u"  Key error #2"_s;
    QTest::newRow("marker at the very end") << u"name=key value="_s << u"XXX"_s << u"  Key error #2"_s;
}

// On failure the page is written to a PK_Error file with CR LF appended and the path logged last;
// on success no file is written.
void TestBidPlacement::bidKeyForms()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(QString, logLine);
    const Auction a = Bid();
    QCOMPARE(PK(a, page), key);
    QCOMPARE(LogMessages().first(), logLine);
    if (key == u"XXX") {
        const QString path = ProgramFile(u"PK_Error"_s + kItem + kStamp);
        QCOMPARE(LogMessages().last(), u"Writing out PK Error file to "_s + path + u"..."_s);
        QCOMPARE(ReadFile(path), page + u"\r\n"_s);
    } else {
        QCOMPARE(DumpFiles(), QStringList());
    }
}

// The user's bid sits between two older bids by other_one. It counts as recent only within 30
// seconds either side of now, both ends included: -30 and +30 are found, -31 and +31 are not.
void TestBidPlacement::outbidWindow_data()
{
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<int>("bidSecsFromNow");
    QTest::addColumn<bool>("found");

    const DateTime summer = DateTime::FromParts(2004, 7, 14, 18, 30, 5);
    QTest::newRow("25 s before") << kNow << -25 << true;
    QTest::newRow("30 s before") << kNow << -30 << true;
    QTest::newRow("31 s before") << kNow << -31 << false;
    QTest::newRow("30 s after") << kNow << 30 << true;
    QTest::newRow("31 s after") << kNow << 31 << false;
    QTest::newRow("daylight time, 10 s before") << summer << -10 << true;
    // At ten seconds past midnight, a bid 20 s earlier falls on the day before and must still
    // match.
    QTest::newRow("across midnight") << DateTime::FromParts(2004, 2, 10, 0, 0, 10) << -20 << true;
}

void TestBidPlacement::outbidWindow()
{
    QFETCH(DateTime, now);
    QFETCH(int, bidSecsFromNow);
    QFETCH(bool, found);

    // The simulator and the clock must share the row's time for the window to be measured from it.
    m_sim.SetNow(now);
    m_clock.Set(now);
    SetListing([&](SimListing& l) {
        l.ends = now.AddDays(1);
        l.history = {SimBid{u"other_one"_s, M("20.00"), now.AddSecs(-3600)},
                     SimBid{kUser, M("15.00"), now.AddSecs(bidSecsFromNow)},
                     SimBid{u"other_one"_s, M("12.00"), now.AddSecs(-7200)}};
    });
    const Auction a = Bid();
    QCOMPARE(CheckBidHistoryForOutBid(a), found);
    QCOMPARE(LogMessages().contains(u"Bid found on Bid History page - it was out-bid"_s), found);
    // The check reads the history page once and nothing else.
    QCOMPARE(Kinds(), QStringList{u"history"_s});
}

// Each bid time follows the marker comment; each row breaks one step of reading the user's bid
// time, and each step logs its own line.
void TestBidPlacement::outbidCheckUnreadablePages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("logLine");

    const QString marker = u"<!-- Display time of bid if it is provided **-->"_s;
    QTest::newRow("user not on the page")
        << u"<td>other_one</td><td>"_s + marker + u"Feb-09-04 12:00:00 PST</td>"_s
        << u"ID joe_bidder not found on Bid History page"_s;
    // The user's ID appears only after the last marker, so no bid time can follow it.
    QTest::newRow("user only after the last marker")
        << u"<td>other_one</td><td>"_s + marker + u"Feb-09-04 12:00:00 PST</td><td>joe_bidder</td>"_s
        << u"Unable to determine start position of bid time on Bid History page"_s;
    QTest::newRow("no end of the bid time")
        << u"<td>joe_bidder</td><td>"_s + marker + u"Feb-09-04 12:00:00 PST"_s
        << u"Unable to determine end position of bid time on Bid History page"_s;
    QTest::newRow("not a time") << u"<td>joe_bidder</td><td>"_s + marker + u"soon PST</td>"_s
                                << u"Problem determining bid time on Bid History page"_s;
}

// The canned page replaces the simulator for the history read; each row must return false and
// fetch the US history address of kItem exactly once.
void TestBidPlacement::outbidCheckUnreadablePages()
{
    QFETCH(QString, page);
    QFETCH(QString, logLine);
    CannedFetcher fetcher;
    fetcher.page = page;
    SetPageFetcher(&fetcher);
    QVERIFY(!CheckBidHistoryForOutBid(Bid()));
    QCOMPARE(fetcher.urls, QStringList{BidHistoryUrl(u"US"_s, kItem)});
    QCOMPARE(LogMessages().last(), logLine);
}

// Preparation retries up to three times, not six, and reports failures as numbered return codes. 1
// is a refused amount, 2 an ended listing, 3 repeated Invalid Item, 5 blocked, 6 repeated Unknown
// Error and 7 an unaccounted answer.
void TestBidPlacement::preparation_data()
{
    QTest::addColumn<QStringList>(
        "answers"); // forced answers to the bid requests; then the simulator decides
    QTest::addColumn<int>("requests");
    QTest::addColumn<QStringList>("logLines"); // the last is the last line of the log
    QTest::addColumn<QString>("dump");
    QTest::addColumn<bool>("keyStored");

    const QString code = u"  Prep return code "_s;
    QTest::newRow("review page") << QStringList() << 1 << QStringList{u"  Completed"_s, u"Prep complete"_s}
                                 << QString() << true;
    QTest::newRow("empty three times")
        << QStringList(3, u"empty"_s) << 3
        << QStringList{u"  Retrieval error #1"_s, u"  Attempting again..."_s, u"  Retrieval error #2"_s,
                       u"  Attempting again..."_s, u"  Maximum retrieval errors exceeded!"_s}
        << QString() << false;
    QTest::newRow("invalid item three times")
        << QStringList(3, u"invalidItem"_s) << 3
        << QStringList{u"  Attempt #1: Received 'Invalid Item' response. Retrying..."_s,
                       u"  Attempt #2: Received 'Invalid Item' response. Retrying..."_s, code + u'3',
                       u"  Writing out eBay response to "_s + ProgramFolder() + u"PrepProblem"_s + kItem +
                           kStamp,
                       u"  Done writing out returned page"_s}
        << u"PrepProblem"_s << false;
    QTest::newRow("invalid item, then review")
        << QStringList{u"invalidItem"_s} << 2 << QStringList{u"Prep complete"_s} << QString() << true;
    QTest::newRow("empty, invalid item, then review") << QStringList{u"empty"_s, u"invalidItem"_s} << 3
                                                      << QStringList{u"Prep complete"_s} << QString() << true;
    QTest::newRow("amount refused") << QStringList{u"amountProblem"_s} << 1 << QStringList{code + u'1'}
                                    << QString() << false;
    QTest::newRow("ended") << QStringList{u"ended"_s} << 1 << QStringList{code + u'2'} << QString() << false;
    QTest::newRow("ended with Buy It Now")
        << QStringList{u"endedBuyItNow"_s} << 1 << QStringList{code + u'2'} << QString() << false;
    QTest::newRow("blocked") << QStringList{u"blocked"_s} << 1 << QStringList{code + u'5'} << QString()
                             << false;
    QTest::newRow("unknown error three times")
        << QStringList(3, u"unknownError"_s) << 3
        << QStringList{u"  eBay returned 'Unknown Error' reply to request: 1. Retrying..."_s,
                       u"  eBay returned 'Unknown Error' reply to request: 2. Retrying..."_s, code + u'6'}
        << QString() << false;
    // The unaccounted row writes a BidProblem dump, while repeated Invalid Item writes a
    // PrepProblem one.
    QTest::newRow("unaccounted for") << QStringList{u"unrecognised"_s} << 1
                                     << QStringList{code + u'7',
                                                    u"  Writing out resposne to "_s + ProgramFolder() +
                                                        u"BidProblem"_s + kItem + kStamp,
                                                    u"  Done writing out response."_s}
                                     << u"BidProblem"_s << false;
}

// The key is set to earlier first, so a successful preparation must replace it and a failed one
// must leave it.
void TestBidPlacement::preparation()
{
    QFETCH(QStringList, answers);
    QFETCH(int, requests);
    QFETCH(QStringList, logLines);
    QFETCH(QString, dump);
    QFETCH(bool, keyStored);

    for (const QString& answer : answers)
        QVERIFY(m_sim.QueueBidRequestAnswer(kItem, answer));
    Auction a = Bid();
    a.SetMyBidKey(u"earlier"_s);
    PrepForSnipe(a);

    // Preparation always signs out and signs in first, and never sends a confirmation or changes
    // the status.
    QCOMPARE(Kinds().mid(0, 3), (QStringList{u"signOut"_s, u"signInPage"_s, u"signIn"_s}));
    QCOMPARE(Count(u"bid"_s), requests);
    QCOMPARE(Count(u"confirm"_s), 0);
    QCOMPARE(a.MyBidStatus(), u"PENDING"_s);
    QCOMPARE(LogMessages().first(), u"Prepping for impending bid on item 5500123456"_s);
    VERIFY_LOG(logLines);
    QCOMPARE(LogMessages().last(), logLines.last());
    QCOMPARE(DumpFiles(), dump.isEmpty() ? QStringList() : QStringList{dump + kItem + kStamp});
    if (keyStored) {
        QVERIFY(a.MyBidKey() != u"earlier"_s);
        // The key is the simulator's: the bid now confirms with it alone.
        m_sim.ClearRequests();
        // With the stamped login time, PlaceBid uses the stored key and sends nothing but the
        // confirmation.
        a.SetMyBidPreSnipeLoginTime(Formats::FormatDate(kNow, u"yyyy-m-d h:mm:ss"_s));
        QCOMPARE(PlaceBid(a), 1);
        QCOMPARE(Kinds(), QStringList{u"confirm"_s});
    } else {
        QCOMPARE(a.MyBidKey(), u"earlier"_s);
    }
}

void TestBidPlacement::preparationSignInFailures_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("logLines");
    QTest::addColumn<QString>("bidPath");
    QTest::addColumn<bool>("matureSession");

    QTest::newRow("ordinary") << QString() << QStringList{u"  eBay sign in attempt 1 failed."_s,
                                                          u"  Attempting again..."_s,
                                                          u"  eBay sign in attempt 2 failed."_s,
                                                          u"  Attempting again..."_s,
                                                          u"  Login failed for user ID joe_bidder"_s,
                                                          u"Prep complete"_s}
                              << u"/ws/eBayISAPI.dll"_s << false;
    QTest::newRow("mature audiences")
        << u"X"_s << QStringList{u"  Mature Audiences sign in attempt 1 failed."_s,
                                 u"  Attempting again..."_s,
                                 u"  Mature Audiences sign in attempt 2 failed."_s,
                                 u"  Attempting again..."_s,
                                 u"  Mature Audiences login failed for user ID joe_bidder"_s,
                                 u"Prep complete"_s}
        << u"/ws/eBayISAPI.dll"_s << true;
    QTest::newRow("eBay Motors") << u"M"_s
                                 << QStringList{u"  eBay sign in attempt 2 failed."_s,
                                                u"  Login failed for user ID joe_bidder"_s,
                                                u"Prep complete"_s}
                                 << u"/ebaymotors/ws/eBayISAPI.dll"_s << false;
}

// Each row refuses three sign-ins, ordinary or adult, yet preparation still sends its one bid
// request. The request goes to the category's path with the session cookie of the matching kind.
void TestBidPlacement::preparationSignInFailures()
{
    QFETCH(QString, category);
    QFETCH(QStringList, logLines);
    QFETCH(QString, bidPath);
    QFETCH(bool, matureSession);

    // Every sign-in is refused; the preparation still asks for the key.
    m_sim.QueueSignInAnswer(u"wrongPassword"_s, 3);
    m_sim.QueueAdultLoginAnswer(u"refused"_s, 3);
    Auction a = Bid();
    a.SetEBayAuctionCategory(category);
    PrepForSnipe(a);
    VERIFY_LOG(logLines);
    QCOMPARE(Count(category == u"X" ? u"adultLogin"_s : u"signIn"_s), 3);
    QCOMPARE(Count(u"bid"_s), 1);
    const SimRequest bid = OfKind(u"bid"_s).first();
    QCOMPARE(bid.path, bidPath);
    QVERIFY(!bid.cookie.isEmpty());
    QCOMPARE(bid.cookie,
             (matureSession ? m_transport->MatureSessionCookie() : m_transport->SessionCookie()).toLatin1());
}

// The fault travels as an int and is cast back to SimFaultKind in the test body.
void TestBidPlacement::noConfirmationWithoutSignIn_data()
{
    QTest::addColumn<int>("fault");          // on every sign-in command from the given one on
    QTest::addColumn<int>("fromSignIn");     // 1: the first sign-in; 2: the one after eBay's sign-in page
    QTest::addColumn<QString>("category");   // "X": the adult area's login
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("confirmations");
    QTest::addColumn<QString>("logged");
    const QString refused = u"  eBay refused the sign-in of this user ID and password: the bid is not sent"_s;
    const int wrong = int(SimFaultKind::WrongPassword);
    // eBay's refusal without its usual input-error wording: no retry, and no confirmation either.
    QTest::newRow("refused") << wrong << 1 << QString() << 4 << u"WRONG PASSWORD OR ID"_s << 0 << refused;
    QTest::newRow("refused, adult area") << wrong << 1 << u"X"_s << 4 << u"WRONG PASSWORD OR ID"_s << 0
                                         << refused;
    QTest::newRow("no answer") << int(SimFaultKind::Close) << 1 << QString() << 9 << u"CONNECTION DOWN"_s << 0
                               << u"  eBay did not answer the sign-in: the bid is not sent"_s;
    // eBay answers the confirmation with its sign-in page; the fresh sign-in is refused: no second one.
    QTest::newRow("refused after the sign-in page")
        << wrong << 2 << QString() << 4 << u"WRONG PASSWORD OR ID"_s << 1 << refused;
}

// A refused or unanswered sign-in must end the bid without a confirmation, or with no further one
// after the sign-in page.
void TestBidPlacement::noConfirmationWithoutSignIn()
{
    QFETCH(int, fault);
    QFETCH(int, fromSignIn);
    QFETCH(QString, category);
    QFETCH(int, code);
    QFETCH(QString, status);
    QFETCH(int, confirmations);
    QFETCH(QString, logged);
    if (!category.isEmpty())
        SetListing([](SimListing& l) { l.kind = u"adult"_s; });
    Auction a = Bid();
    a.SetEBayAuctionCategory(category);
    if (fromSignIn == 1) {
        // The pattern SignInWelcome matches both the ordinary sign-in and the adult area's sign-in
        // page; -1 applies the fault to every matching request.
        m_sim.AddFault(u"SignInWelcome"_s, SimFaultKind(fault), -1);
        // The adult area's own login is refused the same way.
        if (!category.isEmpty())
            m_sim.AddFault(u"AdultLogin&"_s, SimFaultKind(fault), -1);
    } else {
        m_sim.QueueConfirmAnswer(kItem, u"signInPage"_s);
        // The first sign-in goes through; every later one meets the fault.
        m_sim.SetRequestLogger([this, fault](const SimRequest& r) {
            if (r.query.contains(u"&mode=1"_s))
                m_sim.AddFault(u"SignInWelcome"_s, SimFaultKind(fault), -1);
        });
    }
    // A failed QCOMPARE returns from the test early; the guard still removes the logger and faults
    // so they cannot reach later tests.
    const auto noLogger = qScopeGuard([this] {
        m_sim.SetRequestLogger({});
        m_sim.ClearFaults();
    });
    QCOMPARE(PlaceEbayBid(a), code);
    QCOMPARE(Count(u"confirm"_s), confirmations);
    QCOMPARE(a.MyBidStatus(), status);
    VERIFY_LOG((QStringList{logged}));
}

// The bid's end time is set to now, and the sign-in never answers.
void TestBidPlacement::stalledSignInEndsAtTheBidsDeadline()
{
    // The listing ends now: the bid has its shortest window (half a minute). eBay's sign-in never answers.
    m_sim.AddFault(u"SignInWelcome"_s, SimFaultKind::Stall, -1);
    // Time-outs as long as the bid's window: only the bid's deadline can end the sign-in in time.
    const TransportTimeouts usual = m_transport->Timeouts();
    TransportTimeouts slow = usual;
    slow.inactivityTimeoutMs = 20000;
    m_transport->SetTimeouts(slow);
    const auto clear = qScopeGuard([this, usual] {
        m_sim.ClearFaults();
        m_transport->SetTimeouts(usual);
    });
    Auction a = Bid();
    a.SetEndTime(kNow.ToText());
    QCOMPARE(PlaceEbayBid(a), 9);
    QCOMPARE(a.MyBidStatus(), u"CONNECTION DOWN"_s);
    QCOMPARE(Count(u"confirm"_s), 0);
    // The sign-in's requests knew the bid's deadline and gave up there, not after their own time-outs.
    VERIFY_LOG((QStringList{u"  eBay did not answer the sign-in: the bid is not sent"_s}));
    bool noTimeLeft = false;
    // Some log line must report that the deadline left no time for another try.
    for (const QString& line : LogMessages())
        noTimeLeft |= line.endsWith(u"; no time left to try again"_s);
    QVERIFY(noTimeLeft);
}

// Three bids write dumps and log heavily with a password that encoding changes. Afterwards no file
// in the folder may hold it, raw or URL-encoded.
void TestBidPlacement::noPasswordInLogOrFiles()
{
    // Roads that write pages and log the most: a sign-in failure, unusable answers, a missing key.
    m_sim.SetUser(kUser, kOddPassword);
    Auction a = Bid();
    a.SetMyBidPassword(kOddPassword);
    // The unrecognised answer makes preparation write a BidProblem dump; then a refused sign-in
    // ends the first bid with code 4.
    m_sim.QueueBidRequestAnswer(kItem, u"unrecognised"_s);
    PrepForSnipe(a);
    m_sim.QueueSignInAnswer(u"wrongPassword"_s);
    a.SetMyBidKey(QString());
    QCOMPARE(PlaceBid(a), 4);
    // The refusal closed the bid, and its password with it: the next one is a bid of its own.
    a.SetMyBidStatus(u"PENDING"_s);
    a.SetMyBidPassword(kOddPassword);
    // The second bid gets a keyless review page and an unrecognised confirmation, so it writes a
    // PK_Error dump and a BidProblem dump and ends with code 10.
    m_sim.QueueBidRequestAnswer(kItem, u"reviewNoKey"_s);
    m_sim.QueueConfirmAnswer(kItem, u"unrecognised"_s);
    a.SetMyBidKey(QString());
    QCOMPARE(PlaceBid(a), 10);
    // The encoded password reached eBay and was accepted.
    m_sim.ClearRequests();
    a.SetMyBidKey(QString());
    // The third bid succeeds, showing the encoded password reached the simulator and was accepted.
    QCOMPARE(PlaceBid(a), 1);

    const QStringList files = QDir(ProgramFolder()).entryList(QDir::Files);
    QVERIFY(files.contains(u"MorvaskLog.txt"_s));
    QVERIFY(files.contains(u"SignInError.htm"_s));
    // At least the log, the sign-in error page and the dumps written above must be present for the
    // check to mean anything.
    QVERIFY(files.size() >= 4);
    for (const QString& name : files) {
        const QString text = ReadFile(ProgramFile(name));
        QVERIFY2(!text.contains(kOddPassword), qPrintable(name));
        QVERIFY2(!text.contains(UrlEncode(kOddPassword)), qPrintable(name));
    }
}

QTEST_GUILESS_MAIN(TestBidPlacement)
#include "tst_bidplacement.moc"
