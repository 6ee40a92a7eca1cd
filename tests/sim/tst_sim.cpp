/*
 * Drives the eBay simulator EbaySim over real HTTP and checks the pages, sessions, bids, faults
 * and Browse API answers it serves. initTestCase reads the scenario file once, starts the server
 * and builds a network manager whose cookie jar keeps nothing; init reloads that scenario before
 * each test, stops the clock and clears faults and the request record, so every test starts from
 * the same listings and time. Requests go through Send, which waits on a local event loop under an
 * abort timer and returns a Reply with status, headers, body, error and elapsed time. Page checks
 * use MissingInOrder, FirstPresent and Head on the text; API checks use Token, Browse and Field on
 * the JSON.
 */
#include "EbaySim.h"
#include "SimPages.h"
#include "SimText.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Everything a test inspects about one answer, copied out of the QNetworkReply before that reply
// is deleted; status stays 0 when no HTTP status line arrived, as in the closed-connection faults.
struct Reply
{
    int status = 0;
    // The reason phrase exactly as sent; the redirect rows compare it byte for byte, letter case
    // included.
    QByteArray reason;
    QByteArray body;
    // Raw pairs rather than a map; one value may hold several cookies separated by newlines, which
    // the cookie readers split.
    QList<QNetworkReply::RawHeaderPair> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Wall time from sending to the finished signal; the delay and stall checks compare it with
    // the configured wait.
    qint64 elapsedMs = 0;

    // Names compare without regard to case, as HTTP header names do; an absent header gives an
    // empty list, which the redirect test compares against directly.
    QList<QByteArray> HeaderValues(const QByteArray& name) const
    {
        QList<QByteArray> out;
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                out << h.second;
        return out;
    }
    // Latin-1 maps each byte to one character, so the byte 0xA3 in a page becomes the pound sign
    // the item-page rows look for.
    QString Text() const { return QString::fromLatin1(body); }
};

// The first marker not found after the previous one, or an empty text when all follow in order.
QString MissingInOrder(const QString& page, const QStringList& markers)
{
    qsizetype from = 0;
    for (const QString& m : markers) {
        const qsizetype at = page.indexOf(m, from);
        if (at < 0)
            return m;
        // Starting past the end of the match means markers must follow in order and may not
        // overlap: for the page "BA" and markers A, B, A is found at 1, the next search starts at
        // 2, and B is returned as missing. An empty marker list returns an empty text.
        from = at + m.size();
    }
    return QString();
}

// Returns the first marker in list order found anywhere in the page, matching case; an empty text
// means none is there, so callers assert emptiness.
QString FirstPresent(const QString& page, const QStringList& markers)
{
    for (const QString& m : markers)
        if (page.contains(m))
            return m;
    return QString();
}

// The program keeps eBay's cookie itself; the tests send exactly the Cookie header they mean to.
class NoCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // Returning nothing for every URL keeps Qt from adding a Cookie header of its own, so only the
    // header Fetch passes reaches the simulator.
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    // Refusing every Set-Cookie keeps the jar empty; tests read those cookies from the reply
    // headers instead.
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The part of an item page before the seller's description, found by the description markers.
QString Head(const QString& page)
{
    // The two anchors are searched in an upper-cased copy so any letter case matches, and the
    // index found there cuts the original page. The searches run in a fixed order: anchors, then
    // the motors heading, then a bold heading in any case, then the seller's disclaimer.
    const QString upper = page.toUpper();
    for (const QString& m : {u"<A NAME=\"DESCRIPTION"_s, u"<A NAME=\"DESC\">"_s})
        if (const qsizetype at = upper.indexOf(m); at >= 0)
            return page.left(at);
    // Motors pages open their description under this heading, matched in its exact case.
    if (const qsizetype at = page.indexOf(u"<b>Vehicle Description</b>"_s); at >= 0)
        return page.left(at);
    if (const qsizetype at = upper.indexOf(u"<B>DESCRIPTION</B>"_s); at >= 0)
        return page.left(at);
    // For a page with no description heading the head stops at the seller's disclaimer, so the
    // description text after it is left out of the absent-marker check.
    if (const qsizetype at = page.indexOf(u"Seller assumes all responsibility"_s); at >= 0)
        return page.left(at);
    // With no marker found the whole page is the head, so absent markers are checked everywhere.
    return page;
}

// The wordings of an ended listing; itemPages checks that running pages carry none of them, and
// the running rows also list them as absent from the head.
const QStringList kEndedMarkers = {u"Auction Ended"_s,
                                   u"Item has ended"_s,
                                   u"Auction has ended"_s,
                                   u"This auction has ended"_s,
                                   u"Bidding is closed for this item"_s,
                                   u"Bidding has ended for this item"_s};

} // namespace

// The simulator and the network manager live for the whole test case; per-test state is reset in
// init rather than by rebuilding either of them.
class TestSim : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void itemPages_data();
    void itemPages();
    void pageFollowsTheClock();
    void pacificZoneWord_data();
    void pacificZoneWord();
    void timePage_data();
    void timePage();
    void timePageDelays();
    void multiWinnerPage();
    void redirectsAndNotFound_data();
    void redirectsAndNotFound();
    void faults_data();
    void faults();
    void falseEndedClaimAndFaultCount();
    void requestRecord();
    void blockingReadIsAnswered();
    void signIn_data();
    void signIn();
    void signOutEndsSession();
    void adultArea();
    void bidRoad();
    void proxyBidding_data();
    void proxyBidding();
    void forcedBidAnswers_data();
    void forcedBidAnswers();
    void userListPages();
    void scenarioErrors_data();
    void scenarioErrors();
    void program();

    void apiToken_data();
    void apiToken();
    void apiItemAgreesWithPage_data();
    void apiItemAgreesWithPage();
    void apiCompactAndRevision();
    void apiErrors_data();
    void apiErrors();
    void apiTokenLifetimeAndDailyLimit();
    void dateHeaderOnEveryAnswer();

private:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    // Adds a Cookie header only when a cookie is given; the ten-second default aborts a hung
    // request instead of blocking the run.
    Reply Fetch(const QString& pathAndQuery, const QByteArray& cookie = QByteArray(), int timeoutMs = 10000);
    // Any verb goes through here; redirects are not followed, so 302 answers reach the caller with
    // their own status and Location.
    Reply Send(const QByteArray& verb, const QString& pathAndQuery, const Headers& headers,
               const QByteArray& body = QByteArray(), int timeoutMs = 10000);
    // A token of the default keys, or an empty text.
    QByteArray Token();
    // A Browse call with the token and the US marketplace.
    Reply Browse(const QString& pathAndQuery, const QByteArray& token);
    // An empty result means the answer set no s= cookie, as for a password in the wrong case.
    QByteArray SignIn(const QString& user, const QString& password);

    EbaySim m_sim;
    // Null until initTestCase creates it, parented to the test object; Send dereferences it
    // without a check.
    QNetworkAccessManager* m_nam = nullptr;
    // The scenario file's bytes, read once so each init reloads the same listings without reading
    // the file again.
    QByteArray m_scenario;
};

Reply TestSim::Fetch(const QString& pathAndQuery, const QByteArray& cookie, int timeoutMs)
{
    Headers headers;
    if (!cookie.isEmpty())
        headers.append({"Cookie", cookie});
    return Send("GET", pathAndQuery, headers, QByteArray(), timeoutMs);
}

Reply TestSim::Send(const QByteArray& verb, const QString& pathAndQuery, const Headers& headers,
                    const QByteArray& body, int timeoutMs)
{
    // The path and query are appended to the base URL as text, so callers give the
    // percent-encoding the path needs themselves, as the Browse ids do with %7C.
    QNetworkRequest req(QUrl(m_sim.BaseUrl() + pathAndQuery));
    // Manual policy keeps Qt from following a 302, so redirect answers arrive with their own
    // status, reason phrase and Location header.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : headers)
        req.setRawHeader(name, value);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = m_nam->sendCustomRequest(req, verb, body);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer is bound to the reply; on timeout abort ends the reply with an error, and its
    // finished signal still quits the loop, so Send always returns.
    QTimer::singleShot(timeoutMs, reply, &QNetworkReply::abort);
    loop.exec();
    Reply r;
    // Measured after the loop, so the time covers the whole answer, including any delay or stall
    // fault.
    r.elapsedMs = clock.elapsed();
    // Without an HTTP answer the attribute is invalid and toInt gives 0, which the
    // closed-connection rows expect as status.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    r.body = reply->readAll();
    r.headers = reply->rawHeaderPairs();
    r.error = reply->error();
    reply->deleteLater();
    return r;
}

// Signs in and returns the Cookie header the program would send: the longest "s=" Set-Cookie value seen.
QByteArray TestSim::SignIn(const QString& user, const QString& password)
{
    const Reply r = Fetch(
        u"/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SignInWelcome&siteid=0&co_partnerId=2&UsingSSL=0&userid="_s +
        user + u"&pass="_s + password + u"&keepMeSignInOption=1&pageType=-1&i1=-1"_s);
    // Only cookies whose name is s, in any letter case, count; when several appear the longest
    // wins, which signIn shows is the one naming the session while a shorter one names none. With
    // no such cookie the result stays empty.
    QByteArray longest;
    for (const QByteArray& v : r.HeaderValues("Set-Cookie"))
        for (const QByteArray& one : v.split('\n'))
            if (one.toLower().startsWith("s=") && one.size() > longest.size())
                longest = one;
    return longest;
}

void TestSim::initTestCase()
{
    // The scenario is read once here; a failed open fails the whole test case before the server
    // starts.
    QFile f(QStringLiteral(MORVASK_TEST_DATA "/sim/pages.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    m_scenario = f.readAll();
    m_nam = new QNetworkAccessManager(this);
    // The manager takes ownership of the jar, which is also parented to it.
    m_nam->setCookieJar(new NoCookieJar(m_nam));
    // Start must succeed before BaseUrl and Port mean anything; the two checks tie the base URL to
    // the loopback address and the port the server chose.
    QVERIFY(m_sim.Start());
    QVERIFY(m_sim.BaseUrl().startsWith(u"http://127.0.0.1:"_s));
    QCOMPARE(m_sim.BaseUrl(), u"http://127.0.0.1:%1"_s.arg(m_sim.Port()));
}

void TestSim::init()
{
    QString error;
    // Reloading before every test function and data row undoes listing changes, such as bids, left
    // by the previous one; QVERIFY2 shows the loader's message if it fails.
    QVERIFY2(m_sim.LoadScenario(m_scenario, &error), qPrintable(error));
    // A stopped clock keeps eBay time at the scenario's value, so time-left texts, bid stamps and
    // Date headers in the checks come out exact.
    m_sim.SetClockRunning(false);
    m_sim.ClearFaults();
    m_sim.ClearRequests();
}

void TestSim::cleanupTestCase()
{
    m_sim.Stop();
    QVERIFY(!m_sim.IsRunning());
}

// Each row names an item number, the expected HTTP status, markers that must appear in this order
// anywhere in the page, and markers that must not appear in the page head before the description.
void TestSim::itemPages_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("inOrder");
    QTest::addColumn<QStringList>("absent");

    // Most rows end their ordered list with the description anchor, which also proves every
    // earlier marker lies in the head.
    const QString desc = u"<a name=\"description\">"_s;
    // A running auction with bids: the head carries none of the ended wordings, no adult login, no
    // Buy It Now image and neither reserve note.
    QTest::newRow("auction running") << u"1000000001"_s << 200
                                     << QStringList{u"(Ends Feb-09-04 17:30:00 PST) - Vintage Camera<"_s,
                                                    u"Current bid:"_s,
                                                    u"US $12.50<"_s,
                                                    u"Quantity:</font>"_s,
                                                    u"size=\"2\">1</font>"_s,
                                                    u"item=1000000001\">3 bids</a>"_s,
                                                    u"Time left"_s,
                                                    u"<b>30 mins 0 secs<"_s,
                                                    u"High bidder:"_s,
                                                    u"href="_s,
                                                    u">bigspender<"_s,
                                                    u"<b>Seller information</b>"_s,
                                                    u"userid=camseller\""_s,
                                                    u"Bid increment:"_s,
                                                    u"US $0.50<"_s,
                                                    u"Minimum bid:</font>"_s,
                                                    u"US $13.00</b> (or more)"_s,
                                                    u"Place Bid"_s,
                                                    desc}
                                     << (kEndedMarkers + QStringList{u"Adult Login"_s, u"bin_15x54.gif"_s,
                                                                     u"(reserve not yet met)"_s,
                                                                     u"(Reserve met)"_s});
    // With no bids the page says Starting bid, shows the bid count as plain text rather than a
    // link, and the minimum bid equals the starting bid.
    QTest::newRow("no bids, starting bid, Buy It Now")
        << u"1000000002"_s << 200 << QStringList{u"Starting bid:"_s,
                                                 u"US $9.99<"_s,
                                                 u"bin_15x54.gif"_s,
                                                 u"Buy It Now price:"_s,
                                                 u"US $30.00<"_s,
                                                 u"<font face=\"Arial\" size=\"2\">0 bids</font>"_s,
                                                 u"Minimum bid:"_s,
                                                 u"US $9.99</b>"_s,
                                                 desc}
        << QStringList{u"Current bid:"_s, u"High bid"_s, u" bids</a>"_s};
    // The reserve note follows the price; the not-met and met rows each exclude the other wording.
    QTest::newRow("reserve not met") << u"1000000003"_s << 200
                                     << QStringList{u"Current bid:"_s, u"US $40.00</b>"_s,
                                                    u"(reserve not yet met)"_s, desc}
                                     << QStringList{u"(Reserve met)"_s};
    QTest::newRow("reserve met") << u"1000000004"_s << 200
                                 << QStringList{u"Current bid:"_s, u"US $140.00</b>"_s, u"(Reserve met)"_s,
                                                desc}
                                 << QStringList{u"not yet met"_s};
    // A pound price carries its dollar estimate in parentheses after it, and no Canadian dollar
    // sign appears.
    QTest::newRow("pounds with dollars")
        << u"1000000005"_s << 200
        << QStringList{u"Current bid:"_s, u"GBP 12.50<"_s,    u"(approximately US $21.12)"_s,
                       u"Minimum bid:"_s, u"GBP 13.00</b>"_s, desc}
        << QStringList{u"C $"_s};
    // A euro listing gets no dollar estimate, and a single bid is written in the singular.
    QTest::newRow("euros without dollars")
        << u"1000000006"_s << 200
        << QStringList{u"Current bid:"_s, u"EUR 20.00<"_s, u"item=1000000006\">1 bid</a>"_s, desc}
        << QStringList{u"pproximately"_s};
    QTest::newRow("Canadian beside US dollars")
        << u"1000000007"_s << 200
        << QStringList{u"Current bid:"_s, u"C $15.00<"_s, u"(approximately US $11.40)"_s, desc}
        << QStringList{};
    // A price shown with the pound sign itself, so the page must not also spell the currency as
    // GBP.
    QTest::newRow("pound sign") << u"1000000021"_s << 200
                                << QStringList{u"Current bid:"_s, QString(QChar(0xA3)) + u"8.00<"_s, desc}
                                << QStringList{u"GBP"_s};
    // A fixed-price listing shows its quantity as units available and a rounded time left with a
    // plus sign, and none of the bidding lines.
    QTest::newRow("fixed price") << u"1000000008"_s << 200
                                 << QStringList{u"Buy It Now price:"_s, u"US $25.00<"_s,
                                                u"Quantity:</font>"_s,  u"size=\"2\">5 available</font>"_s,
                                                u"Time left"_s,         u"<b>20 days 19 hours +<"_s,
                                                u"bin_15x54.gif"_s,     desc}
                                 << QStringList{u"Current bid:"_s, u"Starting bid:"_s, u"bids</font>"_s,
                                                u"Place Bid"_s,    u"Minimum bid:"_s,  u"High bid"_s};
    // With several items the high-bidder line links to the multi-winner page instead of naming one
    // user.
    QTest::newRow("several items")
        << u"1000000009"_s << 200
        << QStringList{u"Current bid:"_s,
                       u"US $5.00<"_s,
                       u"Quantity:</font>"_s,
                       u"size=\"2\">10</font>"_s,
                       u"12 bids</a>"_s,
                       u"High bidder:"_s,
                       u"ViewBidsDutchHighBidder&item=1000000009&ed=\">See high bidders<"_s,
                       desc}
        << QStringList{};
    // Motors pages have their own title form and path and end the head at the vehicle heading;
    // none of the other description markers appear in the head.
    QTest::newRow("motors") << u"1000000010"_s << 200
                            << QStringList{u"<title>eBay Motors item 1000000010 (Ends "_s, u"US $8,000.00<"_s,
                                           u"/ebaymotors/ws/eBayISAPI.dll"_s, u"<b>Vehicle Description</b>"_s}
                            << QStringList{u"<a name=\"description\">"_s, u"<B>DESCRIPTION</B>"_s,
                                           u"\"DESC\""_s};
    // A private high bidder is shown by that wording in place of a user ID.
    QTest::newRow("private") << u"1000000011"_s << 200
                             << QStringList{u"High bidder:"_s, u">User ID kept private<"_s, desc}
                             << QStringList{u"nobody"_s};
    QTest::newRow("invalid") << u"1000000012"_s << 200
                             << QStringList{u"Invalid Item"_s, u"is invalid or no longer in our database"_s}
                             << QStringList{u"(Ends "_s};
    // Only the heading of the invalid page: the explanatory sentence is absent from the whole
    // head.
    QTest::newRow("invalid, half the wording") << u"1000000013"_s << 200 << QStringList{u"Invalid Item"_s}
                                               << QStringList{u"is invalid or no longer in our database"_s};
    // An item number missing from the scenario gets the invalid-item page with status 200, not a
    // 404.
    QTest::newRow("unknown item") << u"1999999999"_s << 200
                                  << QStringList{u"Invalid Item"_s,
                                                 u"is invalid or no longer in our database"_s}
                                  << QStringList{};
    QTest::newRow("firewall") << u"1000000014"_s << 403 << QStringList{u"Firewall Error: Forbidden"_s}
                              << QStringList{u"(Ends "_s};
    // A summer end time is labelled PDT, and PST appears nowhere in the head.
    QTest::newRow("summer time") << u"1000000015"_s << 200
                                 << QStringList{u"(Ends Jul-04-04 10:00:00 PDT) - Summer Hat<"_s,
                                                u"item=1000000015\">1 bid</a>"_s, desc}
                                 << QStringList{u" PST"_s};
    // An adult listing read without a mature session returns the login page in place of the
    // listing.
    QTest::newRow("adult without login")
        << u"1000000016"_s << 200 << QStringList{u"Adult Login"_s, u"AdultLogin"_s}
        << QStringList{u"(Ends "_s};
    // The Currently wording with a Ready-to-bid box that states the minimum, replacing the Current
    // bid, Minimum bid and Bid increment lines.
    QTest::newRow("Currently and the Ready-to-bid box")
        << u"1000000017"_s << 200
        << QStringList{u"Currently:"_s, u"US $7.00<"_s, u"<b>Ready to bid?</b>"_s,
                       u"(Enter <b>US $7.50</b> or more)<"_s, desc}
        << QStringList{u"Current bid:"_s, u"Minimum bid:"_s, u"Bid increment:"_s};
    // Bid increment without a minimum bid, and the upper-case DESC anchor, which Head finds
    // through its case-blind search.
    QTest::newRow("increment only, DESC anchor")
        << u"1000000018"_s << 200
        << QStringList{u"Bid increment:</font></td><td><font size=\"2\">US $0.50</font>"_s,
                       u"<A NAME=\"DESC\">"_s}
        << QStringList{u"Minimum bid:"_s, u"or more)<"_s, u"<a name=\"description\">"_s};
    // No description heading at all: the head ends at the seller's disclaimer, and the description
    // text after it appears only past that point.
    QTest::newRow("no description marker")
        << u"1000000019"_s << 200
        << QStringList{u"Current bid:"_s, u"Seller assumes all responsibility"_s,
                       u"Currently in its original box"_s}
        << QStringList{u"<a name=\"description\">"_s, u"<B>DESCRIPTION</B>"_s, u"<b>Description</b>"_s,
                       u"\"DESC\""_s};

    // Ended listings, in each wording.
    QTest::newRow("ended, default wording")
        << u"2000000001"_s << 200
        << QStringList{u"Winning bid:"_s,
                       u"US $5.00<"_s,
                       u"Time left"_s,
                       u"<b>Auction has ended</b>"_s,
                       u"Winning bidder:"_s,
                       u">winnerA<"_s,
                       desc}
        << QStringList{u"Current bid:"_s, u"Minimum bid:"_s, u"Place Bid"_s, u"High bid"_s};
    QTest::newRow("ended, Auction Ended")
        << u"2000000002"_s << 200 << QStringList{u"Time left"_s, u"<b>Auction Ended</b>"_s, desc}
        << QStringList{u"Minimum bid:"_s};
    QTest::newRow("ended, fixed price")
        << u"2000000003"_s << 200
        << QStringList{u"Buy It Now price:"_s, u"Time left"_s, u"<b>Item has ended</b>"_s, desc}
        << QStringList{u"Buy It Now &gt;"_s};
    QTest::newRow("ended, This auction has ended")
        << u"2000000004"_s << 200 << QStringList{u"This auction has ended"_s, desc} << QStringList{};
    QTest::newRow("ended, Bidding is closed")
        << u"2000000005"_s << 200 << QStringList{u"Bidding is closed for this item"_s, desc} << QStringList{};
    QTest::newRow("ended, eBay Live")
        << u"2000000006"_s << 200
        << QStringList{u"eBay Live Auctions"_s, u"<b>Bidding has ended for this item</b>"_s, desc}
        << QStringList{};
    // Here the end time replaces the time-left line, so no ended wording appears in the head at
    // all.
    QTest::newRow("ended, Ended label")
        << u"2000000007"_s << 200
        << QStringList{u"Winning bid:"_s, u"Ended:</font>"_s, u"Feb-08-04 10:00:00 PST"_s, desc}
        << (kEndedMarkers + QStringList{u"Time left"_s});
    // A listing ended by Buy It Now still names its high bidder but shows no minimum bid.
    QTest::newRow("ended by Buy It Now")
        << u"2000000008"_s << 200
        << QStringList{u"Item has been purchased with"_s, u"High bidder used Buy It Now"_s, u"High bidder:"_s,
                       u">quickbuyer<"_s, desc}
        << QStringList{u"Minimum bid:"_s};
}

void TestSim::itemPages()
{
    QFETCH(QString, item);
    QFETCH(int, status);
    QFETCH(QStringList, inOrder);
    QFETCH(QStringList, absent);

    const Reply r = Fetch(u"/ws/eBayISAPI.dll?ViewItem&item="_s + item);
    QCOMPARE(r.status, status);
    const QString page = r.Text();
    const QString missing = MissingInOrder(page, inOrder);
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing or out of order: "_s + missing + u"\n"_s + page));
    // Absent markers are checked against the head only, since the seller's description may contain
    // any of them.
    const QString present = FirstPresent(Head(page), absent);
    QVERIFY2(present.isEmpty(), qPrintable(u"unexpected: "_s + present + u"\n"_s + page));
    // The ended check reads the whole page: a running listing's page never names an end anywhere.
    if (page.contains(u"(Ends "_s) && !QString::fromLatin1(QTest::currentDataTag()).startsWith(u"ended"_s))
        QVERIFY2(FirstPresent(page, kEndedMarkers).isEmpty(), qPrintable(FirstPresent(page, kEndedMarkers)));
    // The title carries the end time exactly once: the reader takes the first "(Ends ".
    QVERIFY(page.count(u"(Ends "_s) <= 1);
}

void TestSim::pageFollowsTheClock()
{
    const QString path = u"/ws/eBayISAPI.dll?ViewItem&item=1000000001"_s;
    // The listing ends at 17:30 two days after this 15:00, so 2 days 2 hours 30 minutes remain,
    // shown rounded down as 2 days 2 hours with a plus sign.
    m_sim.SetNow(DateTime::FromParts(2004, 2, 7, 15, 0, 0));
    QVERIFY(Fetch(path).Text().contains(u"<b>2 days 2 hours +</b>"_s));
    // Advancing 2 days, 2 hours, 29 minutes and 58 seconds leaves 2 seconds, and under a minute
    // the page shows minutes and seconds.
    m_sim.AdvanceSecs(2 * 86400 + 2 * 3600 + 29 * 60 + 58);
    QVERIFY(Fetch(path).Text().contains(u"<b>0 mins 2 secs</b>"_s));
    // Going back an hour leaves 1 hour 0 minutes 2 seconds, shown as hours and minutes with the
    // seconds dropped.
    m_sim.AdvanceSecs(-60 * 60);
    QVERIFY(Fetch(path).Text().contains(u"<b>1 hours 0 mins</b>"_s));
    // Moving on an hour and two seconds puts the clock exactly at the end time, which already
    // counts as ended.
    m_sim.AdvanceSecs(60 * 60 + 2);
    const QString ended = Fetch(path).Text();
    QVERIFY2(ended.contains(u"<b>Auction has ended</b>"_s), qPrintable(ended));
    QVERIFY(ended.contains(u"Winning bid:"_s));
    QVERIFY(!ended.contains(u"Minimum bid:"_s));
    // A bid request after the end is refused as ended.
    QVERIFY(Fetch(u"/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=1000000001&quant=1&maxbid=20.00"_s)
                .Text()
                .contains(u"This auction ended"_s));

    // A running clock moves on by itself.
    m_sim.SetNow(DateTime::FromParts(2004, 2, 9, 17, 29, 59, 800));
    // Starting 200 ms before the end, a running clock crosses it without any AdvanceSecs; QTRY
    // polls the page for up to five seconds.
    m_sim.SetClockRunning(true);
    QTRY_VERIFY_WITH_TIMEOUT(Fetch(path).Text().contains(u"<b>Auction has ended</b>"_s), 5000);
    QVERIFY(m_sim.Now() >= DateTime::FromParts(2004, 2, 9, 17, 30, 0));
}

// Rows sit on both sides of each 02:00 switch, under the earlier April-to-October rule and the
// later March-to-November rule; the late-October row is daylight time under the later rule only.
void TestSim::pacificZoneWord_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("word");
    QTest::newRow("winter") << u"2004-02-09 17:00:00"_s << u"PST"_s;
    QTest::newRow("before April change") << u"2004-04-04 01:59:59"_s << u"PST"_s;
    QTest::newRow("at April change") << u"2004-04-04 02:00:00"_s << u"PDT"_s;
    QTest::newRow("last October Sunday, before") << u"2004-10-31 01:59:59"_s << u"PDT"_s;
    QTest::newRow("last October Sunday, after") << u"2004-10-31 02:00:00"_s << u"PST"_s;
    QTest::newRow("March rule since 2007") << u"2007-03-11 02:00:00"_s << u"PDT"_s;
    QTest::newRow("November rule since 2007") << u"2007-11-04 02:00:00"_s << u"PST"_s;
    QTest::newRow("old rule no longer in 2007") << u"2007-10-30 12:00:00"_s << u"PDT"_s;
}

void TestSim::pacificZoneWord()
{
    QFETCH(QString, time);
    QFETCH(QString, word);
    // The optional from FromText is dereferenced unchecked, so each row's time text must parse.
    QCOMPARE(SimText::PacificZoneWord(*DateTime::FromText(time)), word);
}

// form picks one of the two page wordings, zone either follows the date or forces one
// abbreviation, and offset shifts the shown time in seconds.
void TestSim::timePage_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("zone");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("absent");
    QTest::newRow("tone, winter")
        << u"2004-02-09 17:00:00"_s << int(SimTimePage::Form::AtTheTone) << int(SimTimePage::Zone::Auto) << 0
        << u"At the tone, the time will be... <b>Monday, February 09, 2004 17:00:00 PST</b>"_s
        << u"The official eBay Time is now:"_s;
    QTest::newRow("official, summer")
        << u"2004-07-04 10:00:00"_s << int(SimTimePage::Form::Official) << int(SimTimePage::Zone::Auto) << 0
        << u"The official eBay Time is now:</p><p><b>Sunday, July 04, 2004 10:00:00 PDT</b>"_s
        << u"At the tone"_s;
    // A forced zone changes only the word, not the clock time: February at 17:00:00 plus 90
    // seconds shows 17:01:30 labelled PDT.
    QTest::newRow("forced PDT, offset")
        << u"2004-02-09 17:00:00"_s << int(SimTimePage::Form::AtTheTone) << int(SimTimePage::Zone::PDT) << 90
        << u"<b>Monday, February 09, 2004 17:01:30 PDT</b>"_s << u"PST"_s;
    // A negative offset can cross midnight: 00:00:30 minus 60 seconds shows 23:59:30 of the
    // previous day.
    QTest::newRow("forced PST, negative offset")
        << u"2004-07-04 00:00:30"_s << int(SimTimePage::Form::Official) << int(SimTimePage::Zone::PST) << -60
        << u"<b>Saturday, July 03, 2004 23:59:30 PST</b>"_s << u"PDT"_s;
}

void TestSim::timePage()
{
    QFETCH(QString, now);
    QFETCH(int, form);
    QFETCH(int, zone);
    QFETCH(int, offset);
    QFETCH(QString, expected);
    QFETCH(QString, absent);
    m_sim.SetNow(*DateTime::FromText(now));
    SimTimePage tp;
    tp.form = SimTimePage::Form(form);
    tp.zone = SimTimePage::Zone(zone);
    tp.offsetSecs = offset;
    m_sim.SetTimePage(tp);
    const QString page = Fetch(u"/aw-cgi/eBayISAPI.dll?TimeShow"_s).Text();
    QVERIFY2(page.contains(expected), qPrintable(page));
    QVERIFY(!page.contains(absent));
}

void TestSim::timePageDelays()
{
    SimTimePage tp;
    // The first request waits 600 ms, the second none.
    tp.delaysMs = {600, 0};
    m_sim.SetTimePage(tp);
    const Reply slow = Fetch(u"/aw-cgi/eBayISAPI.dll?TimeShow"_s);
    const Reply fast1 = Fetch(u"/aw-cgi/eBayISAPI.dll?TimeShow"_s);
    const Reply fast2 = Fetch(u"/aw-cgi/eBayISAPI.dll?TimeShow"_s);
    QVERIFY2(slow.elapsedMs >= 600, qPrintable(QString::number(slow.elapsedMs)));
    QVERIFY(slow.Text().contains(u"At the tone"_s));
    // The last delay repeats: both later answers come without the first one's wait.
    QVERIFY(fast1.elapsedMs < 600 && fast2.elapsedMs < 600);
    // The time shown is the time of arrival, not of the answer.
    QVERIFY(slow.Text().contains(u"17:00:00 PST"_s));
}

void TestSim::multiWinnerPage()
{
    const QString path = u"/aw-cgi/eBayISAPI.dll?ViewBidsDutchHighBidder&item=1000000009&ed="_s;
    const QString page = Fetch(path).Text();
    // The ordered markers walk the table: quantity and bid count, then each winner's email link
    // followed by their cells, winner1 with price and quantity 3, lotseller with 1 and Buyer1 with
    // 2.
    const QString missing = MissingInOrder(
        page, {u"Quantity"_s, u"<b>10</b>"_s, u"# of bids"_s, u"<b>12</b>"_s, u"User ID"_s,
               u"ReturnUserEmail&amp;requested=winner1&"_s,
               u"<td align=\"middle\" width=\"10%\">US $5.50</td><td align=\"middle\" width=\"10%\">3</td>"_s,
               u"ReturnUserEmail&amp;requested=lotseller&"_s, u"<td align=\"middle\" width=\"10%\">1</td>"_s,
               u"ReturnUserEmail&amp;requested=Buyer1&"_s, u"<td align=\"middle\" width=\"10%\">2</td>"_s});
    QVERIFY2(missing.isEmpty(), qPrintable(missing + u"\n"_s + page));
    // Only the price and quantity cells use the reader's 10% cell form: it reads every second one.
    QCOMPARE(page.toUpper().count(u"<TD ALIGN=\"MIDDLE\" WIDTH=\"10%\">"_s), 6);

    // Listing returns an optional; the copy is changed and written back with SetListing, the same
    // way other tests edit a listing. These variants switch the page to 14% cells, plain & in the
    // links and no User ID heading.
    auto l = *m_sim.Listing(u"1000000009"_s);
    l.variants = {u"dutchCells14"_s, u"dutchPlainAmp"_s, u"dutchNoUserId"_s};
    m_sim.SetListing(l);
    const QString other = Fetch(path).Text();
    const QString missing2 = MissingInOrder(
        other,
        {u"ViewFeedback&amp;userid=lotseller"_s, u"ReturnUserEmail&amp;requested=winner1&"_s,
         u"<TD ALIGN=MIDDLE WIDTH=\"14%\"><FONT SIZE=3>3</FONT>"_s, u"ReturnUserEmail&requested=lotseller&"_s,
         u"<TD ALIGN=MIDDLE WIDTH=\"14%\"><FONT SIZE=3>1</FONT>"_s, u"ReturnUserEmail&requested=Buyer1&"_s});
    QVERIFY2(missing2.isEmpty(), qPrintable(missing2 + u"\n"_s + other));
    QVERIFY(!other.contains(u"User ID"_s));
    // Upper-cased so the 10% cell form is missed in no letter case.
    QVERIFY(!other.toUpper().contains(u"WIDTH=\"10%\""_s));
}

// The third row keeps the moved wording with status 200 and no Location, a moved page that is not
// an HTTP redirect.
void TestSim::redirectsAndNotFound_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QString>("location");
    QTest::newRow("302 Found with Location")
        << 302 << QByteArray("Found") << u"/aw-cgi/eBayISAPI.dll?TimeShow"_s;
    QTest::newRow("Object moved with Location")
        << 302 << QByteArray("Object Moved") << u"http://127.0.0.1:1/elsewhere"_s;
    QTest::newRow("Object moved without Location") << 200 << QByteArray("Object moved") << QString();
}

void TestSim::redirectsAndNotFound()
{
    QFETCH(int, code);
    QFETCH(QByteArray, reason);
    QFETCH(QString, location);
    m_sim.AddRedirect(u"ViewItem"_s, location, code, reason, 1);
    const QString path = u"/ws/eBayISAPI.dll?ViewItem&item=1000000001"_s;
    const Reply moved = Fetch(path);
    QCOMPARE(moved.status, code);
    QCOMPARE(moved.reason, reason);
    // An empty location means the answer must carry no Location header at all, not an empty one.
    QCOMPARE(moved.HeaderValues("Location"),
             location.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{location.toLatin1()});
    // Each form of moved answer carries the moved text in its body, whatever its status.
    QVERIFY(moved.Text().contains(u"Object moved"_s));
    // Used up: the next request gets the page.
    QVERIFY(Fetch(path).Text().contains(u"Vintage Camera"_s));

    // Unknown paths and unknown commands on the ISAPI path both get a 404 with the same error
    // page.
    const Reply missing = Fetch(u"/no/such/page.html"_s);
    QCOMPARE(missing.status, 404);
    QVERIFY(missing.Text().contains(u">HTTP Error 404<"_s));
    const Reply unknownCommand = Fetch(u"/aw-cgi/eBayISAPI.dll?NoSuchCommand"_s);
    QCOMPARE(unknownCommand.status, 404);
    QVERIFY(unknownCommand.Text().contains(u">HTTP Error 404<"_s));
}

// networkError is whether Qt reports an error on the reply; Qt sets one for 4xx and 5xx statuses
// even when a body arrives, so those rows expect both a status and an error.
void TestSim::faults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("networkError");
    QTest::addColumn<QString>("bodyHas"); // empty: the body is empty
    QTest::newRow("delay") << u"delay"_s << 400 << 200 << false << u"</html>"_s;
    QTest::newRow("empty body") << u"empty"_s << 0 << 200 << false << QString();
    QTest::newRow("closed connection") << u"close"_s << 0 << 0 << true << QString();
    QTest::newRow("closed after a delay") << u"close"_s << 300 << 0 << true << QString();
    // The stall sends the headers and part of the body, holds the connection, then closes; its
    // error flag is not compared, and the raw-socket check below confirms the short body.
    QTest::newRow("stall mid-body, then close") << u"stall"_s << 300 << 200 << true << u"Vintage Camera"_s;
    QTest::newRow("404 page") << u"notfound"_s << 0 << 404 << true << u">HTTP Error 404<"_s;
    QTest::newRow("firewall") << u"firewall"_s << 0 << 403 << true << u"Firewall Error: Forbidden"_s;
    QTest::newRow("server error") << u"servererror"_s << 0 << 500 << true << u"HTTP Error 500"_s;
}

void TestSim::faults()
{
    QFETCH(QString, kind);
    QFETCH(int, delayMs);
    QFETCH(int, status);
    QFETCH(bool, networkError);
    QFETCH(QString, bodyHas);
    // Every matching request: a client may send a request again on a dropped connection.
    QVERIFY(m_sim.AddFault(u"item=1000000001"_s, kind, -1, delayMs));
    const Reply r = Fetch(u"/ws/eBayISAPI.dll?ViewItem&item=1000000001"_s);
    QCOMPARE(r.status, status);
    // A client may take a body cut short by the server's close as complete, so the stall is checked on the
    // wire.
    if (kind != u"stall"_s)
        QCOMPARE(r.error != QNetworkReply::NoError, networkError);
    // Holds for every row; a zero delay asks nothing of the elapsed time.
    QVERIFY(r.elapsedMs >= delayMs);
    if (bodyHas.isEmpty())
        QVERIFY2(r.body.isEmpty(), r.body.constData());
    else
        QVERIFY2(r.Text().contains(bodyHas), qPrintable(r.Text()));
    // On a raw socket: read until the server closes or five seconds pass with nothing new, then
    // compare the bytes after the blank line with Content-Length.
    if (kind == u"stall"_s) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_sim.Port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("GET /ws/eBayISAPI.dll?ViewItem&item=1000000001 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QElapsedTimer held;
        held.start();
        QByteArray answer;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
            answer += socket.readAll();
        answer += socket.readAll();
        // The hold may fall up to 50 ms short of the configured delay and still pass.
        QVERIFY(held.elapsed() >= delayMs - 50);
        const qsizetype split = answer.indexOf("\r\n\r\n");
        QVERIFY(split > 0);
        const auto length =
            QRegularExpression(u"Content-Length: (\\d+)"_s).match(QString::fromLatin1(answer.left(split)));
        QVERIFY(length.hasMatch());
        // Body bytes are what follows the blank line: with Content-Length 5000 and 1200 bytes
        // after it the stall passes, while 0 bytes or all 5000 would fail.
        const qsizetype sent = answer.size() - split - 4;
        QVERIFY2(sent > 0 && sent < length.captured(1).toLongLong(), answer.constData());
    }
    // Other paths are not affected.
    QVERIFY(Fetch(u"/ws/eBayISAPI.dll?ViewItem&item=1000000002"_s).Text().contains(u"Brass Lamp"_s));
    // Once faults are cleared the same item answers in full again.
    m_sim.ClearFaults();
    QVERIFY(Fetch(u"/ws/eBayISAPI.dll?ViewItem&item=1000000001"_s).Text().contains(u"</html>"_s));
}

void TestSim::falseEndedClaimAndFaultCount()
{
    const QString path = u"/ws/eBayISAPI.dll?ViewItem&item=1000000001"_s;
    // FalseEnded for two requests; the pattern is in lower case yet matches the ViewItem target,
    // so fault matching ignores letter case.
    m_sim.AddFault(u"viewitem"_s, SimFaultKind::FalseEnded, 2);
    // A second fault on another path stays active alongside the first, and the TimeShow requests
    // below do not use up the item fault's count.
    m_sim.AddFault(u"TimeShow"_s, SimFaultKind::EmptyBody, -1);
    for (int i = 0; i < 2; ++i) {
        const QString claimed = Fetch(path).Text();
        QVERIFY(claimed.contains(u"<b>Auction has ended</b>"_s));
    }
    const QString running = Fetch(path).Text();
    // The third item request is past the fault's two uses and shows the true half hour left.
    QVERIFY(running.contains(u"<b>30 mins 0 secs</b>"_s));
    QVERIFY(FirstPresent(running, kEndedMarkers).isEmpty());
    // count -1: every matching request.
    for (int i = 0; i < 3; ++i)
        QVERIFY(Fetch(u"/aw-cgi/eBayISAPI.dll?TimeShow"_s).body.isEmpty());
    m_sim.ClearFaults();
    QVERIFY(!Fetch(u"/aw-cgi/eBayISAPI.dll?TimeShow"_s).body.isEmpty());
}

void TestSim::requestRecord()
{
    m_sim.SetNow(DateTime::FromParts(2004, 2, 9, 16, 0, 5));
    // Wall-clock bounds taken around the request bracket the recorded arrival, which is kept apart
    // from the simulated eBay time recorded beside it.
    const QDateTime before = QDateTime::currentDateTime();
    QNetworkRequest req(QUrl(m_sim.BaseUrl() + u"/aw-cgi/eBayISAPI.dll?ViewBids&item=1000000001"_s));
    req.setRawHeader("Cookie", "s=abc; path=/");
    req.setRawHeader("User-Agent", "Mozilla/4.0");
    req.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    // Sent with get directly, with a Content-Type on a GET, to see that every header is recorded
    // as sent.
    QNetworkReply* reply = m_nam->get(req);
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(10000));
    reply->deleteLater();
    const QDateTime after = QDateTime::currentDateTime();

    const QList<SimRequest> recorded = m_sim.Requests();
    // Only this request is recorded, since init cleared the record.
    QCOMPARE(recorded.size(), 1);
    const SimRequest& r = recorded.first();
    QCOMPARE(r.method, QByteArray("GET"));
    // The target splits at the '?' into path and query, and target keeps both.
    QCOMPARE(r.path, u"/aw-cgi/eBayISAPI.dll"_s);
    QCOMPARE(r.query, u"ViewBids&item=1000000001"_s);
    QCOMPARE(r.target, u"/aw-cgi/eBayISAPI.dll?ViewBids&item=1000000001"_s);
    QCOMPARE(r.cookie, QByteArray("s=abc; path=/"));
    // Header finds a name in any letter case.
    QCOMPARE(r.Header("user-agent"), QByteArray("Mozilla/4.0"));
    QCOMPARE(r.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(r.arrival >= before && r.arrival <= after);
    QCOMPARE(r.ebayTime, DateTime::FromParts(2004, 2, 9, 16, 0, 5));
    QVERIFY(r.Describe().contains(u"GET /aw-cgi/eBayISAPI.dll?ViewBids&item=1000000001"_s));
    QVERIFY(r.Describe().contains(u"2004-02-09 16:00:05"_s));

    // The bid history the page shows agrees with the listing's bid count, newest first.
    const QString page = QString::fromLatin1(m_sim.Page(r.target));
    // Each bid row carries the bid-time marker once, so counting it counts rows: three, matching
    // the listing's three bids.
    QCOMPARE(page.count(u"<!-- Display time of bid if it is provided **-->"_s), 3);
    QVERIFY(
        MissingInOrder(page, {u">bigspender<"_s, u"Display time of bid if it is provided **-->Feb-09-04 "_s,
                              u">bidder2<"_s, u">bidder1<"_s})
            .isEmpty());
    QVERIFY(m_sim.Requests().size() == 1); // Page() is not recorded

    m_sim.ClearRequests();
    QVERIFY(m_sim.Requests().isEmpty());
}

void TestSim::blockingReadIsAnswered()
{
    // The program's page read blocks its thread without an event loop; the simulator must answer anyway.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_sim.Port());
    QVERIFY(socket.waitForConnected(5000));
    // HTTP/1.0 asks the server to close after its answer, so reading until the socket closes or
    // five quiet seconds pass collects all of it.
    socket.write("GET /aw-cgi/eBayISAPI.dll?TimeShow HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    answer += socket.readAll();
    // The status line says HTTP/1.1 even though the request used 1.0.
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.contains("At the tone, the time will be... <b>"));
}

// forced names an answer queued for the next sign-in whatever the password; hasNot markers are
// checked without regard to letter case, and the try-again answer shows the welcome words yet
// names no session.
void TestSim::signIn_data()
{
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("has");
    QTest::addColumn<QStringList>("hasNot");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("right password") << QString() << u"pw"_s << QStringList{u"Welcome to eBay,"_s}
                                    << QStringList{u"please try again"_s, u"Input Error"_s} << true;
    QTest::newRow("wrong password") << QString() << u"nope"_s << QStringList{u">eBay Input Error<"_s}
                                    << QStringList{u"Welcome to eBay,"_s} << false;
    QTest::newRow("forced input error") << u"inputError"_s << u"pw"_s << QStringList{u">eBay Input Error<"_s}
                                        << QStringList{u"Welcome to eBay,"_s} << false;
    QTest::newRow("forced wrong password")
        << u"wrongPassword"_s << u"pw"_s << QStringList{u"does not match"_s}
        << QStringList{u"Welcome to eBay,"_s, u"nput Error"_s, u"lease try again"_s} << false;
    QTest::newRow("forced please try again")
        << u"tryAgain"_s << u"pw"_s << QStringList{u"Welcome to eBay,"_s, u"Please try again"_s}
        << QStringList{u"Input Error"_s} << false;
}

void TestSim::signIn()
{
    QFETCH(QString, forced);
    QFETCH(QString, password);
    QFETCH(QStringList, has);
    QFETCH(QStringList, hasNot);
    QFETCH(bool, signedIn);

    // The sign-in page hands out an anonymous cookie, shorter than a session's.
    const Reply first = Fetch(u"/aw-cgi/eBayISAPI.dll?SignIn"_s);
    // The anonymous answer sets exactly one cookie.
    QCOMPARE(first.HeaderValues("Set-Cookie").size(), 1);
    const QByteArray anonymous = first.HeaderValues("Set-Cookie").first();
    QVERIFY(anonymous.startsWith("s="));
    QVERIFY(first.Text().contains(u"New to eBay?"_s) && first.Text().contains(u"Already an eBay user?"_s));
    // SessionUser gives an empty name for a cookie that names no signed-in session.
    QVERIFY(m_sim.SessionUser(anonymous).isEmpty());

    // The queued answer decides this one sign-in, even with the right password.
    if (!forced.isEmpty())
        m_sim.QueueSignInAnswer(forced);
    const Reply r = Fetch(
        u"/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SignInWelcome&siteid=0&co_partnerId=2&UsingSSL=0&userid=buyer1&pass="_s +
            password + u"&keepMeSignInOption=1&pageType=-1&i1=-1"_s,
        anonymous);
    const QString page = r.Text();
    for (const QString& m : has)
        QVERIFY2(page.contains(m), qPrintable(m));
    for (const QString& m : hasNot)
        QVERIFY2(!page.contains(m, Qt::CaseInsensitive), qPrintable(m));

    QByteArray longest;
    QByteArray last;
    // Keeps both the longest and the last s= cookie; unlike SignIn, the name is matched in its
    // exact case.
    for (const QByteArray& v : r.HeaderValues("Set-Cookie"))
        for (const QByteArray& one : v.split('\n'))
            if (one.startsWith("s=")) {
                last = one;
                if (one.size() > longest.size())
                    longest = one;
            }
    // Compared both ways: a failed sign-in must leave even the longest cookie without a session.
    QCOMPARE(m_sim.SessionUser(longest) == u"buyer1"_s, signedIn);
    if (signedIn) {
        QVERIFY(longest.size() > anonymous.size());
        // A later, shorter "s=" cookie in the same answer names no session: only the longest one works.
        QVERIFY(last != longest);
        QVERIFY(m_sim.SessionUser(last).isEmpty());
    }
}

void TestSim::signOutEndsSession()
{
    const QByteArray cookie = SignIn(u"buyer1"_s, u"pw"_s);
    QCOMPARE(m_sim.SessionUser(cookie), u"buyer1"_s);
    // Sign-out is the SignIn page with a sign-out page name, sent with the session cookie.
    const Reply out = Fetch(u"/aw-cgi/eBayISAPI.dll?SignIn&ssPageName=h:h:sout:US"_s, cookie);
    QVERIFY(out.Text().contains(u"signed out"_s));
    QVERIFY(m_sim.SessionUser(cookie).isEmpty());
    // Letter case of the user ID does not matter; the password's does.
    QCOMPARE(m_sim.SessionUser(SignIn(u"BUYER1"_s, u"pw"_s)), u"buyer1"_s);
    // An empty result here means the answer set no s= cookie at all.
    QVERIFY(SignIn(u"buyer1"_s, u"PW"_s).isEmpty());
}

void TestSim::adultArea()
{
    const QString item = u"/ws/eBayISAPI.dll?ViewItem&item=1000000016"_s;
    // The adult sign-in asks for AdultLoginShow as the next page; its cookie is the one the adult
    // login then works on.
    const QString adultSignIn =
        u"/aw-cgi/eBayISAPI.dll?SignInWelcome&siteid=0&co_partnerId=2&UsingSSL=0&userid=%1&pass=%2"
        u"&keepMeSignInOption=1&pNextPage=AdultLoginShow&PageType=94"_s;
    const QString login = u"/aw-cgi/eBayISAPI.dll?AdultLogin&userid=%1&password=%2"_s;

    // Signed in but not through the adult login: still the login page.
    const QByteArray plain = SignIn(u"buyer1"_s, u"pw"_s);
    QVERIFY(Fetch(item, plain).Text().contains(u"Adult Login"_s));

    const Reply show = Fetch(adultSignIn.arg(u"buyer1"_s, u"pw"_s));
    QVERIFY(show.Text().contains(u"Enter your User ID and Password"_s));
    // The first Set-Cookie value is sent back whole as the Cookie header.
    const QByteArray cookie = show.HeaderValues("Set-Cookie").first();
    const QString wrong = Fetch(login.arg(u"buyer1"_s, u"bad"_s), cookie).Text();
    QVERIFY(wrong.contains(u"Enter your User ID and Password"_s));
    // A wrong password keeps the login form and leaves the session not mature.
    QVERIFY(!m_sim.SessionMature(cookie));
    const QString ok = Fetch(login.arg(u"buyer1"_s, u"pw"_s), cookie).Text();
    QVERIFY(ok.contains(u"You are now authorized to visit all of the listings on eBay"_s));
    QVERIFY(m_sim.SessionMature(cookie));
    const QString page = Fetch(item, cookie).Text();
    QVERIFY2(page.contains(u"(Ends "_s) && !page.contains(u"Adult Login"_s), qPrintable(page));
    // The anonymous read never gets past the login.
    QVERIFY(Fetch(item).Text().contains(u"AdultLogin"_s));

    // A user the adult area refuses gets neither the authorisation nor the question again.
    const QByteArray prude = Fetch(adultSignIn.arg(u"prude"_s, u"pw"_s)).HeaderValues("Set-Cookie").first();
    const QString refused = Fetch(login.arg(u"prude"_s, u"pw"_s), prude).Text();
    QVERIFY(!refused.contains(u"You are now authorized"_s) &&
            !refused.contains(u"Enter your User ID and Password"_s));

    // A queued askAgain answer repeats the question even for a session already mature, with the
    // right password.
    m_sim.QueueAdultLoginAnswer(u"askAgain"_s);
    QVERIFY(
        Fetch(login.arg(u"buyer1"_s, u"pw"_s), cookie).Text().contains(u"Enter your User ID and Password"_s));
}

void TestSim::bidRoad()
{
    // The request step takes item, quantity and maximum; the confirm step adds the key from the
    // review page, user and password.
    const QString request = u"/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=1000000001&quant=1&maxbid=%1"_s;
    const QString confirm =
        u"/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=1000000001&key=%1&maxbid=%2&quant=1&user=%3&pass=%4&mode=1&userid=default"_s;
    // Twenty seconds before the 17:30 end, so the later 30-second advance passes it.
    m_sim.SetNow(DateTime::FromParts(2004, 2, 9, 17, 29, 40));

    // Below the minimum: refused at the request.
    QVERIFY(Fetch(request.arg(u"12.75"_s)).Text().contains(u"Your bid must be at least US $13.00"_s));

    const QString review = Fetch(request.arg(u"20.00"_s)).Text();
    QVERIFY(review.contains(u"Review and confirm your bid:"_s));
    // The key comes from the review form's hidden field; capture group 1 is its value.
    const QRegularExpression keyRe(u"name=key value=\"([^\"]+)\">"_s);
    const auto m = keyRe.match(review);
    QVERIFY2(m.hasMatch(), qPrintable(review));
    const QString key = m.captured(1);

    // Not signed in: eBay answers with its sign-in page.
    const QString noSession = Fetch(confirm.arg(key, u"20.00"_s, u"buyer1"_s, u"pw"_s)).Text();
    QVERIFY(noSession.contains(u"New to eBay?"_s) && noSession.contains(u"Already an eBay user?"_s));
    // The refused confirm leaves the scenario's three bids in place.
    QCOMPARE(m_sim.Listing(u"1000000001"_s)->bids, 3);

    const QByteArray cookie = SignIn(u"buyer1"_s, u"pw"_s);
    // With a session, a wrong password and an unknown key are each refused with their own page,
    // and neither places a bid.
    QVERIFY(Fetch(confirm.arg(key, u"20.00"_s, u"buyer1"_s, u"wrong"_s), cookie)
                .Text()
                .contains(u"Your password is not valid."_s));
    QVERIFY(Fetch(confirm.arg(u"XXX"_s, u"20.00"_s, u"buyer1"_s, u"pw"_s), cookie)
                .Text()
                .contains(u"Unknown Error"_s));

    const QString high = Fetch(confirm.arg(key, u"20.00"_s, u"buyer1"_s, u"pw"_s), cookie).Text();
    QVERIFY2(high.contains(u"You are the current high bidder"_s), qPrintable(high));
    SimListing l = *m_sim.Listing(u"1000000001"_s);
    QCOMPARE(l.bids, 4);
    QCOMPARE(l.highBidder, u"buyer1"_s);
    QCOMPARE(l.price, Money::FromRaw(130000)); // one increment above the old high bidder's 12.50

    // The item page and the bid history show the new state; the history stamps the bid with eBay time.
    const QString item = Fetch(u"/ws/eBayISAPI.dll?ViewItem&item=1000000001"_s).Text();
    // The minimum bid moves to 13.50, one 0.50 increment above the new price of 13.00.
    QVERIFY(MissingInOrder(item, {u"US $13.00<"_s, u"4 bids</a>"_s, u">buyer1<"_s, u"Minimum bid:"_s,
                                  u"US $13.50</b>"_s})
                .isEmpty());
    const QString history = Fetch(u"/aw-cgi/eBayISAPI.dll?ViewBids&item=1000000001"_s).Text();
    // The bid time is the simulated time set at the start of this test.
    QVERIFY(MissingInOrder(history, {u">buyer1<"_s,
                                     u"Display time of bid if it is provided **-->Feb-09-04 17:29:40 PST<"_s})
                .isEmpty());

    // After the end, the confirmation of a held key is refused as closed.
    m_sim.AdvanceSecs(30);
    const QString closed = Fetch(confirm.arg(key, u"25.00"_s, u"buyer1"_s, u"pw"_s), cookie).Text();
    QVERIFY2(closed.contains(u"bidding is closed for this item"_s), qPrintable(closed));
    // The refused confirm leaves the count at four.
    QCOMPARE(m_sim.Listing(u"1000000001"_s)->bids, 4);

    // The motors path takes bid requests too.
    QVERIFY(
        Fetch(
            u"/ebaymotors/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=1000000010&quant=1&maxbid=9000.00"_s)
            .Text()
            .contains(u"Review and confirm your bid:"_s));
}

void TestSim::proxyBidding_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("maxBid");
    QTest::addColumn<QString>("hiddenMax");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("highBidder");
    QTest::newRow("beats the high bidder")
        << u"1000000001"_s << u"20.00"_s << QString() << u"You are the current high bidder"_s << u"13.00"_s
        << u"buyer1"_s;
    QTest::newRow("exactly one increment over")
        << u"1000000001"_s << u"13.00"_s << QString() << u"You are the current high bidder"_s << u"13.00"_s
        << u"buyer1"_s;
    QTest::newRow("beaten by a hidden proxy")
        << u"1000000001"_s << u"15.00"_s << u"18.00"_s << u"You have been outbid by another bidder"_s
        << u"15.50"_s << u"bigspender"_s;
    QTest::newRow("hidden proxy just above")
        << u"1000000001"_s << u"17.90"_s << u"18.00"_s << u"You have been outbid by another bidder"_s
        << u"18.00"_s << u"bigspender"_s;
    QTest::newRow("first bid takes the start price")
        << u"1000000002"_s << u"12.00"_s << QString() << u"You are the current high bidder"_s << u"9.99"_s
        << u"buyer1"_s;
    // Below the reserve the price rises one step to 41.00; a maximum above the reserve lifts it
    // straight to the reserve, 100.00.
    QTest::newRow("below the reserve")
        << u"1000000003"_s << u"60.00"_s << QString() << u"But the reserve price has not yet been met"_s
        << u"41.00"_s << u"buyer1"_s;
    QTest::newRow("reaching the reserve")
        << u"1000000003"_s << u"150.00"_s << QString() << u"You are the current high bidder"_s << u"100.00"_s
        << u"buyer1"_s;
}

void TestSim::proxyBidding()
{
    QFETCH(QString, item);
    QFETCH(QString, maxBid);
    QFETCH(QString, hiddenMax);
    QFETCH(QString, answer);
    QFETCH(QString, price);
    QFETCH(QString, highBidder);
    // Only rows with a hidden maximum rewrite the listing before bidding.
    if (!hiddenMax.isEmpty()) {
        SimListing l = *m_sim.Listing(item);
        l.highBidderMax = Money::Parse(hiddenMax, u"."_s);
        m_sim.SetListing(l);
    }
    const QByteArray cookie = SignIn(u"buyer1"_s, u"pw"_s);
    const int bidsBefore = m_sim.Listing(item)->bids;
    const QString review =
        Fetch(u"/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=%1&quant=1&maxbid=%2"_s.arg(item, maxBid),
              cookie)
            .Text();
    const QString key = QRegularExpression(u"name=key value=\"([^\"]+)\">"_s).match(review).captured(1);
    QVERIFY2(!key.isEmpty(), qPrintable(review));
    const QString result =
        Fetch(
            u"/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=%1&key=%2&maxbid=%3&quant=1&user=buyer1&pass=pw&mode=1&userid=default"_s
                .arg(item, key, maxBid),
            cookie)
            .Text();
    QVERIFY2(result.contains(answer), qPrintable(result));
    const SimListing after = *m_sim.Listing(item);
    QCOMPARE(after.price, *Money::Parse(price, u"."_s));
    QCOMPARE(after.highBidder, highBidder);
    // The count rises by one for each confirmed bid, whether it wins or is outbid; qMax counts a
    // negative starting value as zero.
    QCOMPARE(after.bids, qMax(0, bidsBefore) + 1);
}

void TestSim::forcedBidAnswers_data()
{
    // Every answer of eBay's two bid pages, with the words the program tells them apart by.
    QTest::addColumn<bool>("confirmation");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("marker");
    QTest::newRow("request: review") << false << u"review"_s << u"Review and confirm your bid:"_s;
    QTest::newRow("request: submit") << false << u"reviewSubmit"_s << u"<B>SUBMIT YOUR BID</B>"_s;
    QTest::newRow("request: confirm that")
        << false << u"reviewConfirm"_s << u"Confirm that your bid is correct and then place your bid"_s;
    QTest::newRow("request: no key") << false << u"reviewNoKey"_s << u"Review and confirm your bid:"_s;
    QTest::newRow("request: amount") << false << u"amountProblem"_s << u"Problem with bid amount"_s;
    QTest::newRow("request: listing ended")
        << false << u"listingEnded"_s << u"because the listing has ended"_s;
    QTest::newRow("request: ended") << false << u"ended"_s << u"This auction ended"_s;
    QTest::newRow("request: ended by Buy It Now") << false << u"endedBuyItNow"_s << u"This item ended"_s;
    QTest::newRow("request: item ended") << false << u"itemEnded"_s << u"This item ended"_s;
    QTest::newRow("request: auction ended, bold")
        << false << u"auctionEndedBold"_s << u"<b>Auction ended</b>"_s;
    QTest::newRow("request: invalid") << false << u"invalidItem"_s << u"Invalid Item"_s;
    QTest::newRow("request: blocked")
        << false << u"blocked"_s << u"you are not permitted to bid on their listings"_s;
    QTest::newRow("request: unknown error")
        << false << u"unknownError"_s << u"An unknown or unspecified error has occured"_s;
    QTest::newRow("request: unable") << false << u"unavailable"_s
                                     << u"We were unable to process your request."_s;
    QTest::newRow("request: virtual host")
        << false << u"virtualHost"_s << u"Virtual Host or Web Application Not Found"_s;
    QTest::newRow("confirm: amount") << true << u"amountProblem"_s << u"Your bid must be at least"_s;
    QTest::newRow("confirm: reserve 1")
        << true << u"reserveNotMet"_s << u"But the reserve price has not yet been met"_s;
    QTest::newRow("confirm: reserve 2")
        << true << u"reserveNotMet2"_s << u"reserve price has not been met "_s;
    QTest::newRow("confirm: reserve 3")
        << true << u"reserveNotMet3"_s << u"Please go back and bid a higher price"_s;
    QTest::newRow("confirm: link") << true << u"badUserLink"_s << u"User ID</a> or Password invalid"_s;
    QTest::newRow("confirm: user") << true << u"badUser"_s << u"Your User ID is not valid"_s;
    QTest::newRow("confirm: password") << true << u"badPassword"_s << u"Your password is not valid."_s;
    QTest::newRow("confirm: not registered")
        << true << u"notRegistered"_s << u"buyer1 is not a registered eBay user"_s;
    QTest::newRow("confirm: not registered motors")
        << true << u"notRegisteredMotors"_s << u"is not a registered eBayMotors user"_s;
    QTest::newRow("confirm: not confirmed")
        << true << u"notConfirmed"_s << u"Your registration is not yet confirmed"_s;
    QTest::newRow("confirm: outbid 1") << true << u"outbid"_s << u"You have been outbid by another bidder"_s;
    QTest::newRow("confirm: outbid 2") << true << u"outbid2"_s << u"You were outbid"_s;
    QTest::newRow("confirm: outbid beside high")
        << true << u"outbidAndHigh"_s << u"You are the current high bidder"_s;
    QTest::newRow("confirm: high 1") << true << u"high"_s << u"You are the current high bidder"_s;
    QTest::newRow("confirm: high 2") << true << u"high2"_s << u"You are currently bidding on"_s;
    QTest::newRow("confirm: high 3") << true << u"high3"_s << u"Your bid is confirmed!"_s;
    QTest::newRow("confirm: won") << true << u"won"_s << u"Congratulations! You won"_s;
    QTest::newRow("confirm: closed 1") << true << u"closed"_s << u"bidding is closed for this item"_s;
    QTest::newRow("confirm: closed 2") << true << u"closed2"_s << u"because the auction has ended"_s;
    QTest::newRow("confirm: blocked")
        << true << u"blocked"_s
        << u"seller has decided that you are not permitted to bid on their listings"_s;
    QTest::newRow("confirm: sign-in title")
        << true << u"signInTitle"_s << u"<title>eBay.com Review and Confirm Bid"_s;
    QTest::newRow("confirm: sign-in page") << true << u"signInPage"_s << u"Already an eBay user?"_s;
    QTest::newRow("confirm: high bidder shown")
        << true << u"highBidderShown"_s << u"High bidder:</font></td><td><font size=\"2\"><a href="_s;
}

void TestSim::forcedBidAnswers()
{
    QFETCH(bool, confirmation);
    QFETCH(QString, answer);
    QFETCH(QString, marker);
    const QString item = u"1000000001"_s;
    // The queue call must succeed for every answer name in the rows; the last check shows an
    // unknown name is refused.
    QVERIFY(confirmation ? m_sim.QueueConfirmAnswer(item, answer)
                         : m_sim.QueueBidRequestAnswer(item, answer));
    // The confirm path uses a made-up key k and no cookie: a forced answer is served whatever the
    // key or session.
    const QString path =
        confirmation
            ? u"/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=1000000001&key=k&maxbid=20.00&quant=1&user=buyer1&pass=pw&mode=1&userid=default"_s
            : u"/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item=1000000001&quant=1&maxbid=20.00"_s;
    const QString page = Fetch(path).Text();
    // The submit marker is compared against an upper-cased page so it matches in any case, and the
    // won marker is compared without regard to case.
    const QString compared = marker == u"<B>SUBMIT YOUR BID</B>"_s ? page.toUpper() : page;
    QVERIFY2(compared.contains(marker, marker.startsWith(u"Congratulations"_s) ? Qt::CaseInsensitive
                                                                               : Qt::CaseSensitive),
             qPrintable(page));
    // A forced answer changes no state and is used once.
    QCOMPARE(m_sim.Listing(item)->bids, 3);
    if (!confirmation)
        QVERIFY(Fetch(path).Text().contains(u"Review and confirm your bid:"_s));
    // An unknown answer name is refused.
    QVERIFY(!m_sim.QueueConfirmAnswer(item, u"noSuchAnswer"_s));
}

// The list pages without lists in the scenario: a seller's listings and the listings a bidder leads; My eBay
// only for a signed-in session, whose own pages it shows whatever the address names.
void TestSim::userListPages()
{
    // Collects item numbers in page order from every ViewItem link written with &amp;.
    const auto items = [](const QString& page) {
        QStringList out;
        const QRegularExpression link(u"ViewItem&amp;item=(\\d+)\""_s);
        for (auto it = link.globalMatch(page); it.hasNext();)
            out << it.next().captured(1);
        return out;
    };
    const QString seller = QString::fromLatin1(
        m_sim.Page(u"/ws/eBayISAPI.dll?MfcISAPICommand=ViewListedItems&userid=DESKSELLER"_s));
    // The last row end splits the page: items before it are the seller's table, anything after it
    // lies outside.
    const qsizetype tableEnd = seller.lastIndexOf(u"</tr>"_s);
    QCOMPARE(items(seller.left(tableEnd)), (QStringList{u"1000000003"_s, u"1000000004"_s}));
    // The featured listing of another seller follows the table.
    QCOMPARE(items(seller.mid(tableEnd)), QStringList{u"1000000001"_s});
    const QString bidder =
        QString::fromLatin1(m_sim.Page(u"/ws1/eBayISAPI.dll?MfcISAPICommand=ViewBidItems&userid=deskfan"_s));
    // The bidder page lists only the one item deskfan leads.
    QCOMPARE(items(bidder.left(bidder.lastIndexOf(u"</tr>"_s))), QStringList{u"1000000003"_s});

    const QString account = u"/ws/ebayISAPI.dll?MyEbayAccount&userid=buyer1"_s;
    // Without a cookie the account page is the sign-in page.
    QVERIFY(QString::fromLatin1(m_sim.Page(account)).contains(u"eBay Sign In"_s));
    const Reply signedIn =
        Fetch(u"/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SignInWelcome&userid=buyer2&pass=pw2"_s);
    // Only the name=value part before the first ';' is kept as the cookie.
    const QByteArray cookie = signedIn.HeaderValues("Set-Cookie").value(0).split(';').first();
    const QString page = QString::fromLatin1(m_sim.Page(account, cookie));
    QVERIFY2(
        page.contains(m_sim.BaseUrl() + u"/aw-cgi/ebayISAPI.dll?MyeBayItemsBiddingOn&amp;userid=buyer2"_s),
        qPrintable(page));
    const QString biddingOn = QString::fromLatin1(
        m_sim.Page(u"/aw-cgi/ebayISAPI.dll?MyeBayItemsBiddingOn&userid=buyer1"_s, cookie));
    QVERIFY(biddingOn.contains(u"for buyer2"_s));
    // No watch list named for the user: no watch-list section.
    QVERIFY(!biddingOn.contains(u"Items I'm Watching"_s));

    // The wrong-password fault: the final refusal, without the words that make a sign-in try again.
    m_sim.AddFault(u"SignInWelcome"_s, SimFaultKind::WrongPassword);
    const QString refused =
        Fetch(u"/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SignInWelcome&userid=buyer2&pass=pw2"_s).Text();
    QVERIFY(refused.contains(u"does not match"_s));
    QVERIFY(!refused.contains(u"Welcome to eBay,"_s) && !refused.contains(u">eBay Input Error<"_s));
}

// Each row pairs a bad scenario with a word its error message must contain.
void TestSim::scenarioErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");
    QTest::newRow("not JSON") << QByteArray("{") << u"scenario"_s;
    QTest::newRow("unknown kind") << QByteArray(R"({"listings": [{"item": "1", "kind": "raffle"}]})")
                                  << u"unknown kind"_s;
    QTest::newRow("unknown currency")
        << QByteArray(R"({"listings": [{"item": "1", "currency": "XYZ"}]})") << u"unknown currency"_s;
    QTest::newRow("bad amount") << QByteArray(R"({"listings": [{"item": "1", "price": "cheap"}]})")
                                << u"not an amount"_s;
    QTest::newRow("bad time") << QByteArray(R"({"now": "yesterday"})") << u"not a date-time"_s;
    QTest::newRow("bad fault") << QByteArray(R"({"faults": [{"kind": "gremlin"}]})") << u"unknown kind"_s;
    QTest::newRow("bad answer") << QByteArray(R"({"listings": [{"item": "1", "confirmAnswers": ["maybe"]}]})")
                                << u"unknown confirmation answer"_s;
    QTest::newRow("bad seller lists") << QByteArray(R"({"sellerLists": ["1"]})") << u"not an object"_s;
    QTest::newRow("bad watch list") << QByteArray(R"({"watchLists": {"buyer1": "1"}})")
                                    << u"not a list of item numbers"_s;
    QTest::newRow("bad watch heading") << QByteArray(R"({"watchHeading": "div"})") << u"watchHeading"_s;
    QTest::newRow("API keys without a secret") << QByteArray(R"({"apiClients": [{"id": "mine"}]})")
                                               << u"apiClients"_s;
}

void TestSim::scenarioErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    QString error;
    // A refused scenario returns false and fills error.
    QVERIFY(!m_sim.LoadScenario(json, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // A refused scenario leaves the loaded one in place.
    QVERIFY(m_sim.Listing(u"1000000001"_s).has_value());

    // Relative end times count from the scenario's "now".
    QVERIFY(m_sim.LoadScenario(
        R"({"now": "2004-02-09 17:00:00", "listings": [{"item": "7", "endsInSecs": 90}]})"));
    // Ninety seconds after 17:00:00 gives 17:01:30.
    QCOMPARE(m_sim.Listing(u"7"_s)->ends, DateTime::FromParts(2004, 2, 9, 17, 1, 30));
}

void TestSim::program()
{
    QProcess p;
    // Port 0 lets the system pick a free port, and the first line the program prints is its base
    // URL; --log makes it write each request to standard error, which the last check reads.
    p.start(QStringLiteral(EBAY_SIM_PROGRAM),
            {u"--port"_s, u"0"_s, u"--scenario"_s, QStringLiteral(MORVASK_TEST_DATA "/sim/pages.json"),
             u"--log"_s, u"--frozen"_s});
    QVERIFY(p.waitForStarted(10000));
    // Also stops waiting when the process is no longer running, so a failed start ends early
    // instead of at the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine() || p.state() != QProcess::Running, 10000);
    const QString base = QString::fromLatin1(p.readLine()).trimmed();
    QVERIFY2(QRegularExpression(u"^http://127\\.0\\.0\\.1:\\d+$"_s).match(base).hasMatch(), qPrintable(base));

    QNetworkReply* reply =
        m_nam->get(QNetworkRequest(QUrl(base + u"/ws/eBayISAPI.dll?ViewItem&item=1000000001"_s)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    QVERIFY(done.wait(10000));
    QVERIFY(reply->readAll().contains("(Ends Feb-09-04 17:30:00 PST) - Vintage Camera"));
    reply->deleteLater();
    QByteArray log;
    // Standard error is gathered in pieces as it arrives, since the log line may come after the
    // answer.
    QTRY_VERIFY_WITH_TIMEOUT(
        (log += p.readAllStandardError()).contains("GET /ws/eBayISAPI.dll?ViewItem&item=1000000001"), 5000);

    // terminate asks the program to stop, and it must then exit normally with code 0.
    p.terminate();
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

QByteArray TestSim::Token()
{
    // The client id and secret go as HTTP Basic credentials; grant type and scope form the
    // URL-encoded body.
    const Reply r = Send("POST", u"/identity/v1/oauth2/token"_s,
                         {{"Authorization", "Basic " + QByteArray("sim-client:sim-secret").toBase64()},
                          {"Content-Type", "application/x-www-form-urlencoded"}},
                         "grant_type=client_credentials&scope=https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope");
    // A refused request has no access_token in its JSON, so the result is an empty text.
    return QJsonDocument::fromJson(r.body).object().value(u"access_token"_s).toString().toLatin1();
}

Reply TestSim::Browse(const QString& pathAndQuery, const QByteArray& token)
{
    // The text is appended after /item/, so callers pass either an encoded new-style id or
    // get_item_by_legacy_id with its query.
    return Send("GET", u"/buy/browse/v1/item/"_s + pathAndQuery,
                {{"Authorization", "Bearer " + token}, {"X-EBAY-C-MARKETPLACE-ID", "EBAY_US"}});
}

namespace {

// A field of an answer by its dotted path ("seller.username", "estimatedAvailabilities.0.x"); arrays of texts
// joined by commas; "<absent>" when it is not there.
QString Field(const QJsonObject& root, const QString& path)
{
    // A part that parses as an integer indexes an array, any other part names an object key; a
    // missing key or out-of-range index gives undefined, so "currentBidPrice.value" on an answer
    // without currentBidPrice returns <absent>.
    QJsonValue v = root;
    for (const QString& part : path.split(u'.')) {
        bool index = false;
        const int i = part.toInt(&index);
        v = index ? v.toArray().at(i) : v.toObject().value(part);
        if (v.isUndefined())
            return u"<absent>"_s;
    }
    // Array elements are read as strings, so ["AUCTION","FIXED_PRICE"] gives AUCTION,FIXED_PRICE;
    // an element that is not a string becomes empty.
    if (v.isArray()) {
        QStringList texts;
        for (const QJsonValue& e : v.toArray())
            texts << e.toString();
        return texts.join(u',');
    }
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    // Numbers and strings go through QVariant text, so a bidCount of 3 gives "3"; a JSON null is
    // present, so it does not give <absent>.
    return v.toVariant().toString();
}

} // namespace

// ownClients installs the scenario's own client keys, which replace the default ones: the last row
// shows the default keys refused once own keys exist.
void TestSim::apiToken_data()
{
    QTest::addColumn<QByteArray>("keys");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ownClients");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QByteArray good = "grant_type=client_credentials&scope=https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope";
    QTest::newRow("default keys") << QByteArray("sim-client:sim-secret") << good << false << 200 << QString();
    QTest::newRow("wrong secret") << QByteArray("sim-client:guess") << good << false << 401 << u"invalid_client"_s;
    QTest::newRow("no keys") << QByteArray() << good << false << 401 << u"invalid_client"_s;
    QTest::newRow("wrong grant") << QByteArray("sim-client:sim-secret")
                                 << QByteArray("grant_type=password&scope=https%3A%2F%2Fapi.ebay.com%2Foauth%2Fapi_scope")
                                 << false << 400 << u"unsupported_grant_type"_s;
    QTest::newRow("no scope") << QByteArray("sim-client:sim-secret") << QByteArray("grant_type=client_credentials")
                              << false << 400 << u"invalid_scope"_s;
    QTest::newRow("the scenario's own keys") << QByteArray("mine:s3cr3t") << good << true << 200 << QString();
    QTest::newRow("default keys refused beside own ones")
        << QByteArray("sim-client:sim-secret") << good << true << 401 << u"invalid_client"_s;
}

void TestSim::apiToken()
{
    QFETCH(QByteArray, keys);
    QFETCH(QByteArray, body);
    QFETCH(bool, ownClients);
    QFETCH(int, status);
    QFETCH(QString, error);
    if (ownClients)
        m_sim.SetApi(SimApiConfig{{{u"mine"_s, u"s3cr3t"_s}}, 5000, 7200});
    Headers headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    if (!keys.isEmpty())
        headers.append({"Authorization", "Basic " + keys.toBase64()});
    const Reply r = Send("POST", u"/identity/v1/oauth2/token"_s, headers, body);
    QCOMPARE(r.status, status);
    // Errors come back as JSON too, with the same content type as a token.
    QCOMPARE(r.HeaderValues("Content-Type").value(0), QByteArray("application/json"));
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    if (error.isEmpty()) {
        // Every success row expects a lifetime of 7200 seconds.
        QVERIFY(!o.value(u"access_token"_s).toString().isEmpty());
        QCOMPARE(o.value(u"expires_in"_s).toInt(), 7200);
        QCOMPARE(o.value(u"token_type"_s).toString(), u"Application Access Token"_s);
    } else {
        QCOMPARE(o.value(u"error"_s).toString(), error);
        QVERIFY(!o.contains(u"access_token"_s));
    }
}

// Each field is a dotted path, '=', and the text Field must give for it; <absent> requires the
// path to be missing.
void TestSim::apiItemAgreesWithPage_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("marketplace");
    QTest::addColumn<QStringList>("fields");
    // The 17:30 PST end comes out as 01:30 UTC the next day, eight hours later.
    QTest::newRow("auction with bids")
        << u"1000000001"_s << u"EBAY_US"_s
        << QStringList{u"itemId=v1|1000000001|0"_s, u"legacyItemId=1000000001"_s, u"title=Vintage Camera"_s,
                       u"itemEndDate=2004-02-10T01:30:00.000Z"_s, u"buyingOptions=AUCTION"_s,
                       u"currentBidPrice.value=12.50"_s, u"currentBidPrice.currency=USD"_s, u"bidCount=3"_s,
                       u"minimumPriceToBid.value=13.00"_s, u"seller.username=camseller"_s,
                       u"estimatedAvailabilities.0.estimatedAvailableQuantity=1"_s, u"reservePriceMet=<absent>"_s};
    QTest::newRow("no bids, Buy It Now offered")
        << u"1000000002"_s << u"EBAY_US"_s
        << QStringList{u"buyingOptions=AUCTION,FIXED_PRICE"_s, u"price.value=30.00"_s,
                       u"currentBidPrice.value=9.99"_s, u"bidCount=0"_s, u"minimumPriceToBid.value=9.99"_s};
    QTest::newRow("reserve not met") << u"1000000003"_s << u"EBAY_US"_s << QStringList{u"reservePriceMet=false"_s};
    QTest::newRow("reserve met") << u"1000000004"_s << u"EBAY_US"_s << QStringList{u"reservePriceMet=true"_s};
    // On the US marketplace a pound price is given in dollars with the pound value beside it; on
    // its own marketplace no conversion fields appear.
    QTest::newRow("pounds converted to dollars")
        << u"1000000005"_s << u"EBAY_US"_s
        << QStringList{u"currentBidPrice.value=21.12"_s, u"currentBidPrice.currency=USD"_s,
                       u"currentBidPrice.convertedFromValue=12.50"_s,
                       u"currentBidPrice.convertedFromCurrency=GBP"_s, u"listingMarketplaceId=EBAY_GB"_s};
    QTest::newRow("pounds on their own marketplace")
        << u"1000000005"_s << u"EBAY_GB"_s
        << QStringList{u"currentBidPrice.value=12.50"_s, u"currentBidPrice.currency=GBP"_s,
                       u"currentBidPrice.convertedFromValue=<absent>"_s};
    QTest::newRow("euros without a dollar figure")
        << u"1000000006"_s << u"EBAY_US"_s
        << QStringList{u"currentBidPrice.value=20.00"_s, u"currentBidPrice.currency=EUR"_s};
    QTest::newRow("fixed price, several items")
        << u"1000000008"_s << u"EBAY_US"_s
        << QStringList{u"buyingOptions=FIXED_PRICE"_s, u"price.value=25.00"_s, u"bidCount=<absent>"_s,
                       u"currentBidPrice=<absent>"_s, u"estimatedAvailabilities.0.estimatedAvailableQuantity=5"_s};
    QTest::newRow("motors") << u"1000000010"_s << u"EBAY_US"_s
                            << QStringList{u"categoryPath=eBay Motors|Cars & Trucks"_s};
}

void TestSim::apiItemAgreesWithPage()
{
    QFETCH(QString, item);
    QFETCH(QString, marketplace);
    QFETCH(QStringList, fields);
    const QByteArray token = Token();
    QVERIFY(!token.isEmpty());
    // The legacy lookup is sent with the row's marketplace, since Browse always sends the US one.
    const Reply r = Send("GET", u"/buy/browse/v1/item/get_item_by_legacy_id?legacy_item_id="_s + item,
                         {{"Authorization", "Bearer " + token}, {"X-EBAY-C-MARKETPLACE-ID", marketplace.toLatin1()}});
    QCOMPARE(r.status, 200);
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    for (const QString& f : fields) {
        // Each entry splits at its first '=', so the expected text may itself contain '=' or '|'.
        const qsizetype eq = f.indexOf(u'=');
        QCOMPARE(Field(o, f.left(eq)), f.mid(eq + 1));
    }
    // The same listing through its new-style id.
    const Reply byId = Browse(QString::fromLatin1(QUrl::toPercentEncoding(u"v1|"_s + item + u"|0"_s)), token);
    QCOMPARE(byId.status, 200);
    QCOMPARE(QJsonDocument::fromJson(byId.body).object().value(u"title"_s), o.value(u"title"_s));
}

void TestSim::apiCompactAndRevision()
{
    const QByteArray token = Token();
    // COMPACT leaves out title and end date but keeps the prices and the revision.
    const QString compact = u"v1%7C1000000002%7C0?fieldgroups=COMPACT"_s;
    const QJsonObject before = QJsonDocument::fromJson(Browse(compact, token).body).object();
    QCOMPARE(Field(before, u"title"_s), u"<absent>"_s);
    QCOMPARE(Field(before, u"itemEndDate"_s), u"<absent>"_s);
    QCOMPARE(Field(before, u"price.value"_s), u"30.00"_s);
    QCOMPARE(Field(before, u"currentBidPrice.value"_s), u"9.99"_s);
    const QString revision = Field(before, u"sellerItemRevision"_s);
    QVERIFY(revision != u"<absent>"_s);

    // A first bid moves the price and takes the Buy It Now offer away: the revision tells the compact reader.
    SimListing l = *m_sim.Listing(u"1000000002"_s);
    // The listing is edited directly to look as after a first bid by buyer1.
    l.bids = 1;
    l.price = M("12.00");
    l.highBidder = u"buyer1"_s;
    m_sim.SetListing(l);
    const QJsonObject after = QJsonDocument::fromJson(Browse(compact, token).body).object();
    QCOMPARE(Field(after, u"bidCount"_s), u"1"_s);
    QCOMPARE(Field(after, u"currentBidPrice.value"_s), u"12.00"_s);
    // With the Buy It Now offer gone, price follows the current bid.
    QCOMPARE(Field(after, u"price.value"_s), u"12.00"_s);
    QVERIFY(Field(after, u"sellerItemRevision"_s) != revision);
    QVERIFY(Fetch(u"/ws/eBayISAPI.dll?ViewItem&item=1000000002"_s).Text().contains(u"US $12.00"_s));

    // A later bid changes nothing the compact answer leaves out.
    const QString second = Field(after, u"sellerItemRevision"_s);
    l.bids = 2;
    l.price = l.price + Money::FromUnits(1);
    m_sim.SetListing(l);
    QCOMPARE(Field(QJsonDocument::fromJson(Browse(compact, token).body).object(), u"sellerItemRevision"_s), second);
    // A title change, though outside the compact fields, changes the revision.
    l.title = u"Brass Lamp, polished"_s;
    m_sim.SetListing(l);
    QVERIFY(Field(QJsonDocument::fromJson(Browse(compact, token).body).object(), u"sellerItemRevision"_s) != second);
}

// A fault either marks the listing unavailable to the API or adds a server fault on the browse
// path; errorId is the number the errors array must carry.
void TestSim::apiErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("errorId");
    QTest::newRow("unknown legacy id") << u"get_item_by_legacy_id?legacy_item_id=424242"_s << QString() << true << 400
                                       << 11003;
    QTest::newRow("invalid listing") << u"get_item_by_legacy_id?legacy_item_id=1000000012"_s << QString() << true
                                     << 400 << 11003;
    QTest::newRow("unknown item id") << u"v1%7C424242%7C0"_s << QString() << true << 400 << 11001;
    QTest::newRow("malformed item id") << u"424242"_s << QString() << true << 400 << 11001;
    QTest::newRow("unavailable") << u"get_item_by_legacy_id?legacy_item_id=1000000001"_s << u"unavailable"_s << true
                                 << 400 << 11004;
    QTest::newRow("no token") << u"v1%7C1000000001%7C0"_s << QString() << false << 401 << 1001;
    QTest::newRow("unknown field group") << u"v1%7C1000000001%7C0?fieldgroups=EVERYTHING"_s << QString() << true
                                         << 400 << 11501;
    QTest::newRow("server error") << u"v1%7C1000000001%7C0"_s << u"servererror"_s << true << 500 << 11000;
}

void TestSim::apiErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, fault);
    QFETCH(bool, withToken);
    QFETCH(int, status);
    QFETCH(int, errorId);
    if (fault == u"unavailable"_s) {
        SimListing l = *m_sim.Listing(u"1000000001"_s);
        l.apiUnavailable = true;
        m_sim.SetListing(l);
    } else if (!fault.isEmpty()) {
        QVERIFY(m_sim.AddFault(u"/buy/browse"_s, fault, -1));
    }
    // Without a token the Bearer value is made up, so the row checks refusal of an unknown token
    // rather than a missing header.
    const Reply r = Browse(path, withToken ? Token() : QByteArray("forged"));
    QCOMPARE(r.status, status);
    // The first entry of the errors array must carry the id and non-empty domain, category and
    // message.
    const QJsonObject error = QJsonDocument::fromJson(r.body).object().value(u"errors"_s).toArray().at(0).toObject();
    QCOMPARE(error.value(u"errorId"_s).toInt(), errorId);
    QVERIFY(!error.value(u"domain"_s).toString().isEmpty());
    QVERIFY(!error.value(u"category"_s).toString().isEmpty());
    QVERIFY(!error.value(u"message"_s).toString().isEmpty());
}

void TestSim::apiTokenLifetimeAndDailyLimit()
{
    // No own clients, a limit of two calls a day and tokens living 600 seconds.
    m_sim.SetApi(SimApiConfig{{}, 2, 600});
    const QByteArray token = Token();
    const QString item = u"v1%7C1000000001%7C0"_s;
    QCOMPARE(Browse(item, token).status, 200);
    // 599 seconds after issue the token still works.
    m_sim.AdvanceSecs(599);
    QCOMPARE(Browse(item, token).status, 200);
    QCOMPARE(m_sim.ApiCallsToday(), 2);
    // The limit of the day is spent: eBay's "too many requests", which is not counted.
    const Reply refused = Browse(item, token);
    QCOMPARE(refused.status, 429);
    QCOMPARE(QJsonDocument::fromJson(refused.body)[u"errors"_s][0][u"errorId"_s].toInt(), 2001);
    QCOMPARE(m_sim.ApiCallsToday(), 2);
    // The token ends after its lifetime.
    m_sim.AdvanceSecs(1);
    QCOMPARE(Browse(item, token).status, 401);
    // A new day counts afresh; a fresh token works until the tokens are revoked.
    m_sim.SetNow(DateTime::FromParts(2004, 2, 10, 0, 0, 1));
    const QByteArray fresh = Token();
    QCOMPARE(Browse(item, fresh).status, 200);
    QCOMPARE(m_sim.ApiCallsToday(), 1);
    // ExpireApiTokens ends every issued token at once, whatever its lifetime.
    m_sim.ExpireApiTokens();
    QCOMPARE(Browse(item, fresh).status, 401);
}

void TestSim::dateHeaderOnEveryAnswer()
{
    // 17:00 in February is eight hours behind UTC; in July, seven.
    QCOMPARE(Fetch(u"/ws/eBayISAPI.dll?ViewItem&item=1000000001"_s).HeaderValues("Date").value(0),
             QByteArray("Tue, 10 Feb 2004 01:00:00 GMT"));
    m_sim.SetNow(DateTime::FromParts(2004, 7, 1, 9, 30, 15));
    // The clock is stopped, so the Date stays at the set time across requests, Browse answers
    // included.
    QCOMPARE(Browse(u"v1%7C1000000001%7C0"_s, Token()).HeaderValues("Date").value(0),
             QByteArray("Thu, 01 Jul 2004 16:30:15 GMT"));
    // Even an empty-body fault answer carries the Date header with the simulated time.
    m_sim.AddFault(u"TimeShow"_s, SimFaultKind::EmptyBody);
    QCOMPARE(Fetch(u"/aw-cgi/eBayISAPI.dll?TimeShow"_s).HeaderValues("Date").value(0),
             QByteArray("Thu, 01 Jul 2004 16:30:15 GMT"));
}

QTEST_GUILESS_MAIN(TestSim)
#include "tst_sim.moc"
