/*
 * Checks the mass-add command and its page readers against a local auction-site simulator. The
 * reader functions (ListedItemNumbers, WatchListItemNumbers, BiddingOnLink and the setting and
 * limit helpers) are tested with table-driven HTML snippets. MassAddEbay::Run is then driven end
 * to end: the simulator serves scenario JSON built by Listing and Scenario, RecordingUi records
 * and answers message boxes, and RecordingHost records timer, progress and grid calls. init gives
 * each test a fresh program folder, settings, sign-in state, recorders and auction list. Load must
 * run before each command so that the simulator's request log holds only that command's requests.
 */
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "web/HttpTransport.h"
#include "web/MassAddEbay.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace MassAddReaders;

namespace {

// Fixed time for the test clock; the name of the watch-list dump expected in
// unreadableWatchListIsKeptForTheOwner comes from it.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
const QString kUser = u"demo_buyer"_s;
const QString kPassword = u"secret"_s;

// One recorded message box; the icon is kept so tests can tell the question, the warning and the
// error boxes apart.
struct Box
{
    QString title, text;
    UiHooks::Icon icon;
};

// Message boxes recorded and answered: the question with `answer`, everything else with OK.
class RecordingUi : public UiHooks
{
public:
    // Boxes are appended in the order shown, so tests index them: in the seller test, boxes[0] is
    // the question and boxes[1] the warning.
    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        boxes << Box{title, text, icon};
        return buttons == Buttons::YesNo ? answer : Answer::Ok;
    }
    // Counts each time the command yields to the event loop; the seller test expects one per item
    // page it loads.
    void ProcessEvents() override { ++processed; }
    QList<Box> boxes;
    Answer answer = Answer::Yes;
    int processed = 0;
};

// Stands in for the window that hosts the command; tests read its fields afterwards to see what
// the command did to the window.
class RecordingHost : public MassAddHost
{
public:
    // The timer starts out running, so a test can see the command switch it off and back on.
    bool RefreshTimerRunning() const override { return timer; }
    void SetRefreshTimerRunning(bool running) override
    {
        timer = running;
        // Every switch is recorded in order; the expected sequence {false, true} means off once at
        // the start and on once at the end.
        timerChanges << running;
    }
    void SetBusy(bool on) override { busy = on; }
    void SetProgress(const QString& text) override { progress << text; }
    void RebuildGrid() override
    {
        ++rebuilds;
        // Snapshot of the timer at rebuild time, so a test can check that the grid is rebuilt
        // while refreshing is still off.
        timerDuringRebuild = timer;
    }
    void EnableRowCommands() override { ++enabled; }
    bool timer = true;
    bool timerDuringRebuild = true;
    bool busy = false;
    QList<bool> timerChanges;
    QStringList progress;
    int rebuilds = 0;
    int enabled = 0;
};

// One listing as a scenario JSON object; only the item, title and seller vary. The fixed high
// bidder is the name that ownBidsAreMarkedPlaced compares against the user's ID.
QString Listing(const QString& item, const QString& title, const QString& seller)
{
    return uR"({"item": "%1", "title": "%2", "seller": "%3", "price": "12.50", "bids": 2,
               "highBidder": "joe_bidder", "endsInSecs": 86400})"_s.arg(item, title, seller);
}

// Builds a whole scenario with a single user. `lists` holds extra top-level JSON members; the
// comma is added before them only when they are non-empty, so an empty string still gives valid
// JSON, e.g. {"now":…, "users":[…], "listings":[{…}]}.
QByteArray Scenario(const QStringList& listings, const QString& lists)
{
    return (uR"({"now": "2004-02-09 12:00:00", "users": [{"id": "demo_buyer", "password": "secret"}],
               "listings": [%1]%2})"_s.arg(listings.join(u','),
                                           lists.isEmpty() ? QString() : u", "_s + lists))
        .toUtf8();
}

// Dump files of unreadable watch-list pages in the program folder; most tests expect none.
QStringList Dumps()
{
    return QDir(ProgramFolder()).entryList({u"WatchListPage*.htm"_s}, QDir::Files);
}

} // namespace

class TestMassAdd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void listedItemNumbers_data();
    void listedItemNumbers();
    void watchListItemNumbers_data();
    void watchListItemNumbers();
    void biddingOnLink();
    void settingsAndLimits();

    void sellerPageAddsNewListings();
    void limitAndQuestionForms_data();
    void limitAndQuestionForms();
    void declinedOrNothingNew();
    void ownBidsAreMarkedPlaced_data();
    void ownBidsAreMarkedPlaced();
    void watchList_data();
    void watchList();
    void wrongPasswordStopsAtOnce();
    void unreadableWatchListIsKeptForTheOwner();
    void unreadableListPageIsAFailure_data();
    void unreadableListPageIsAFailure();
    void stalledPagesEndAtTheDeadline_data();
    void stalledPagesEndAtTheDeadline();

private:
    void Load(const QByteArray& scenario);
    int LogCount(const QString& message) const { return int(LogMessages().count(message)); }

    // Program folder for the whole run; init points the program folder at it again before every
    // test.
    QTemporaryDir m_home;
    EbaySim m_sim;
    TestClock m_clock{kNow};
    RecordingUi m_ui;
    RecordingHost m_host;
    // Recreated in init, so no auction carries over from one test to the next.
    std::unique_ptr<Auctions> m_list;
};

void TestMassAdd::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The simulator is started once and stays up; each test loads its own scenario through Load.
    QVERIFY(m_sim.Start());
    WireToSim(m_sim, m_clock, m_ui, this);
}

void TestMassAdd::init()
{
    ResetProgramFolder(m_home.path());
    ResetSettings();
    ResetSignInState();
    // The recorders are reset by assignment, not replaced, so the objects handed to WireToSim keep
    // the same address.
    m_ui = RecordingUi();
    m_host = RecordingHost();
    m_list = std::make_unique<Auctions>();
    // Each test's list file lives in the freshly reset program folder.
    m_list->SetAuctionsFileName(ProgramFile(u"Auctions1.dat"_s));
    m_list->SetSaveOnDiscard(false);
}

void TestMassAdd::cleanupTestCase()
{
    UnwireFromSim();
    ResetSettings();
}

void TestMassAdd::Load(const QByteArray& scenario)
{
    QString error;
    // On a bad scenario, the simulator's parse error is shown as the failure message.
    QVERIFY2(m_sim.LoadScenario(scenario, &error), qPrintable(error));
    // Clearing the log after loading means Requests() shows only what the command under test sent.
    m_sim.ClearRequests();
}

// --- The readers ---

void TestMassAdd::listedItemNumbers_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    // The item number appears both in the link's query and as the link's text.
    const QString row =
        uR"(<tr><td><a href="http://x/ws/eBayISAPI.dll?ViewItem&amp;item=%1">%1</a></td></tr>)"_s;
    const QString table =
        u"<table>"_s + row.arg(u"111"_s) + row.arg(u"222"_s) + row.arg(u"333"_s) + u"</table>"_s;
    QTest::newRow("rows in order") << table << 10000 << QStringList{u"111"_s, u"222"_s, u"333"_s};
    // With a limit of 2, reading stops after the first two numbers in page order.
    QTest::newRow("limit") << table << 2 << QStringList{u"111"_s, u"222"_s};
    // The reader stops at the last row end, so a link after the table (999) is ignored.
    QTest::newRow("links after the last row end are not taken")
        << table + uR"(<p><a href="http://x/ws/eBayISAPI.dll?ViewItem&amp;item=999">featured</a></p>)"_s
        << 10000 << QStringList{u"111"_s, u"222"_s, u"333"_s};
    // The second 111 is a repeat behind a photo anchor, and 555 is the number the `known`
    // predicate reports as tracked already, so only 111 and 222 remain.
    QTest::newRow("repeated, anchored and known numbers once or not at all")
        << u"<table>"_s + row.arg(u"111"_s) +
               uR"(<tr><td><a href="?ViewItem&amp;item=111#ebayphotohosting">pic</a></td></tr>)"_s +
               row.arg(u"555"_s) + row.arg(u"222"_s) + u"</table>"_s
        << 10000 << QStringList{u"111"_s, u"222"_s};
    // The number is split by a line break inside the link and is still read as 1234, so line
    // breaks are dropped before parsing.
    QTest::newRow("line breaks inside a link, lower-case rows") << uR"(<tr><td><a href="?ViewItem&amp;item=12
34">x</a></td></tr>)"_s << 10000 << QStringList{u"1234"_s};
    // A link whose command is not ViewItem (and whose item is not a number) is skipped, but
    // reading goes on to the next link in the same row.
    QTest::newRow("a link without a number is skipped")
        << uR"(<tr><td><a href="?Foo&amp;item=abc">x</a><a href="?ViewItem&amp;item=777">y</a></td></tr>)"_s
        << 10000 << QStringList{u"777"_s};
    // With every "</tr>" removed there is no row end, so nothing is read even though a link is
    // present.
    QTest::newRow("no table") << row.arg(u"111"_s).remove(u"</tr>"_s) << 10000 << QStringList();
    QTest::newRow("empty page") << QString() << 10000 << QStringList();
    // A link with no closing quote yields nothing.
    QTest::newRow("link without its closing quote")
        << uR"(<tr><td></td></tr><a href="?ViewItem&amp;item=888)"_s << 10000 << QStringList();
}

void TestMassAdd::listedItemNumbers()
{
    QFETCH(QString, page);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    // Stands in for the auction list's lookup: only 555 counts as tracked already.
    const auto known = [](const QString& n) { return n == u"555"; };
    QCOMPARE(ListedItemNumbers(page, limit, known), expected);
}

void TestMassAdd::watchListItemNumbers_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("expected");

    // The trailing &amp;rd=1 checks that the number ends at the next parameter.
    const QString link = uR"(<a href="?ViewItem&amp;item=%1&amp;rd=1">t</a>)"_s;
    const QString bidding = u"<b>Items I'm Bidding On</b>"_s + link.arg(u"100"_s);
    // 201 appears twice and 555 is known, so both drop out. The MakeTrack remove link with a
    // non-numeric item is skipped, which leaves 201, 202 and 203.
    const QString rows = link.arg(u"201"_s) + link.arg(u"202"_s) + link.arg(u"201"_s) + link.arg(u"555"_s) +
                         uR"(<a href="?MakeTrack&amp;item=20x&amp;remove=1">r</a>)"_s + link.arg(u"203"_s);
    // The delete button marks the end of the watch section, so the won item 300 after it is not
    // read.
    const QString end =
        u"<input value=\"Delete selected items\"><b>Items I've Won</b>"_s + link.arg(u"300"_s);
    const QStringList all{u"201"_s, u"202"_s, u"203"_s};
    QTest::newRow("font heading") << bidding + u"<font>Items I'm Watching</font>"_s + rows + end << 10000
                                  << true << all;
    QTest::newRow("span heading") << bidding + u"<span>Items I'm Watching</span>"_s + rows + end << 10000
                                  << true << all;
    QTest::newRow("limit") << u"Items I'm Watching</font>"_s + rows + end << 2 << true
                           << QStringList{u"201"_s, u"202"_s};
    // Without the end marker, reading runs to the end of the page and picks up 300.
    QTest::newRow("no end marker: to the end of the page")
        << u"Items I'm Watching</font>"_s + rows + link.arg(u"300"_s) << 10000 << true
        << QStringList{u"201"_s, u"202"_s, u"203"_s, u"300"_s};
    // The heading is present but there are no links: the page counts as read, and the list is
    // empty.
    QTest::newRow("empty watch list")
        << u"Items I'm Watching</font> none "_s + end << 10000 << true << QStringList();
    QTest::newRow("no heading") << bidding + rows + end << 10000 << false << QStringList();
    QTest::newRow("sign-in page") << u"<html>eBay Sign In</html>"_s << 10000 << false << QStringList();
}

void TestMassAdd::watchListItemNumbers()
{
    QFETCH(QString, page);
    QFETCH(int, limit);
    QFETCH(bool, read);
    QFETCH(QStringList, expected);
    const auto known = [](const QString& n) { return n == u"555"; };
    // The optional tells an unreadable page (no value) apart from an empty watch list (an empty
    // list).
    const std::optional<QStringList> found = WatchListItemNumbers(page, limit, known);
    QCOMPARE(found.has_value(), read);
    if (found)
        QCOMPARE(*found, expected);
}

void TestMassAdd::biddingOnLink()
{
    // The override makes my.example count as the site's host, so its link is accepted.
    SetHostsOverride(u"http://my.example"_s);
    // The href holds &amp; entities and a CRLF; the expected URL has the entities decoded and the
    // line break removed.
    const QString page = u"<td><a href=\"http://my.example/aw-cgi/ebayISAPI.dll?MyeBayItemsBiddingOn&amp;"
                         u"userid=demo_buyer&amp;first=N\r\n&amp;dayssince=2\">Bidding /  Watching</a>"_s;
    QCOMPARE(
        BiddingOnLink(page).value_or(u"none"_s),
        u"http://my.example/aw-cgi/ebayISAPI.dll?MyeBayItemsBiddingOn&userid=demo_buyer&first=N&dayssince=2"_s);
    // Another host's link is not the bidding-on page.
    QVERIFY(!BiddingOnLink(QString(page).replace(u"my.example"_s, u"other.example"_s)));
    // An href with no closing quote gives no link.
    QVERIFY(!BiddingOnLink(u"<a href=\"http://my.example/aw-cgi/ebayISAPI.dll?MyeBayItemsBiddingOn"_s));
    // Points the hosts back at the simulator so later tests still reach it.
    SetHostsOverride(m_sim.BaseUrl());
}

void TestMassAdd::settingsAndLimits()
{
    QCOMPARE(MassAddSourceFromSetting(0), MassAddSource::Seller);
    QCOMPARE(MassAddSourceFromSetting(1), MassAddSource::Bidder);
    QCOMPARE(MassAddSourceFromSetting(2), MassAddSource::WatchList);
    // A setting outside 0..2 falls back to the seller source.
    QCOMPARE(MassAddSourceFromSetting(7), MassAddSource::Seller);
    QCOMPARE(MassAddLimitTexts(),
             (QStringList{u"All"_s, u"5"_s, u"10"_s, u"25"_s, u"50"_s, u"100"_s, u"200"_s}));
    // "All" maps to 10000, the same value the other tests pass as "no limit".
    QCOMPARE(MassAddLimitFromText(u"All"_s), 10000);
    QCOMPARE(MassAddLimitFromText(u"25"_s), 25);
}

// --- The command against the simulator ---

void TestMassAdd::sellerPageAddsNewListings()
{
    // The seller's list: two new listings, one already tracked, one eBay no longer shows; a featured
    // listing of another seller sits below the table.
    Load(Scenario(
        {Listing(u"4100000001"_s, u"Brass lamp"_s, u"sam_seller"_s),
         Listing(u"4100000002"_s, u"Oak chair"_s, u"sam_seller"_s),
         Listing(u"4100000003"_s, u"Tin box"_s, u"sam_seller"_s),
         Listing(u"4100000009"_s, u"Featured elsewhere"_s, u"other"_s)},
        uR"("sellerLists": {"Sam_Seller": ["4100000001", "4100000002", "4100000003", "4199999999"]})"_s));
    // Tracked before the run, so 4100000002 is left out of Found.
    Auction tracked;
    tracked.SetNumber(u"4100000002"_s);
    m_list->AddLoaded(tracked);

    MassAddEbay command(*m_list, m_host);
    // The seller ID has blanks around it; the request checked below carries it trimmed.
    QCOMPARE(command.Run(MassAddSource::Seller, u" sam_seller "_s, QString(), 10000), MassAddOutcome::Added);

    // 4199999999 is on the seller's list page but the simulator has no listing for it, so its item
    // page fails and it ends up in NotAdded. 4100000009 sits below the table and is never found.
    QCOMPARE(command.Found(), (QStringList{u"4100000001"_s, u"4100000003"_s, u"4199999999"_s}));
    QCOMPARE(command.Added(), (QStringList{u"4100000001"_s, u"4100000003"_s}));
    QCOMPARE(command.NotAdded(), QStringList{u"4199999999"_s});
    // Three: the pre-tracked auction plus the two that were added.
    QCOMPARE(m_list->Count(), 3);
    QCOMPARE(m_list->Item(u"4100000003"_s)->Description().trimmed(), u"Tin box"_s);

    // One list page, read anonymously, then the three item pages.
    const QList<SimRequest> requests = m_sim.Requests();
    QVERIFY(!requests.isEmpty());
    // The first request is the list page itself, with no sign-in before it.
    QVERIFY(requests.first().target.startsWith(
        u"/ws/eBayISAPI.dll?MfcISAPICommand=ViewListedItems&userid=sam_seller&include=0&since=-1&sort=3&rows=0"_s));

    // Three boxes: the question, a warning with the numbers not added after a blank line, and the
    // success note.
    QCOMPARE(m_ui.boxes.size(), 3);
    QCOMPARE(m_ui.boxes[0].title, u"Mass Loading Auctions"_s);
    QCOMPARE(m_ui.boxes[0].text, u"3 eBay items found. Do you wish to add these auctions?"_s);
    QCOMPARE(m_ui.boxes[1].title, u"Error"_s);
    QCOMPARE(m_ui.boxes[1].icon, UiHooks::Icon::Warning);
    QCOMPARE(m_ui.boxes[1].text,
             u"Unable to add 1 item(s). Possible reasons are invalid auction numbers or a problem "
             u"with your internet connection.:\r\n\r\n4199999999"_s);
    QCOMPARE(m_ui.boxes[2].title, u"Mass Load Successful"_s);
    QCOMPARE(m_ui.boxes[2].text, u"Finished loading auctions!"_s);

    // The count runs down once per found item and is then cleared with an empty string.
    QCOMPARE(m_host.progress, (QStringList{u"Auctions left to add: 3"_s, u"Auctions left to add: 2"_s,
                                           u"Auctions left to add: 1"_s, QString()}));
    QCOMPARE(m_ui.processed, 3);
    // The refresh timer is off for the whole command and runs again after the rebuild.
    QCOMPARE(m_host.timerChanges, (QList<bool>{false, true}));
    QCOMPARE(m_host.rebuilds, 1);
    QVERIFY(!m_host.timerDuringRebuild);
    QCOMPARE(m_host.enabled, 1);
    QVERIFY(!m_host.busy);
    VERIFY_LOG((QStringList{u"Selecting by Seller ID"_s, u"Getting HTML"_s, u"Adding 3 auctions..."_s,
                            u"Adding eBay auction #4100000001"_s, u"Done adding auctions"_s}));

    // The added listings are in the file.
    Auctions reread;
    // A separate list reads the file back, which shows the command saved the added auctions.
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Load(m_list->AuctionsFileName()));
    QVERIFY(reread.Contains(u"4100000001"_s) && reread.Contains(u"4100000003"_s));
}

void TestMassAdd::limitAndQuestionForms_data()
{
    QTest::addColumn<int>("listings");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("added");

    // Seven listings with a limit of 5: five are counted in the question and five are added.
    QTest::newRow("limit 5 of 7") << 7 << 5 << u"5 eBay items found. Do you wish to add these auctions?"_s
                                  << 5;
    // A single item gets singular wording that names its number.
    QTest::newRow("one") << 1 << 10000
                         << u"One auction found (eBay Item 4200000001). Do you wish to add this auction?"_s
                         << 1;
}

void TestMassAdd::limitAndQuestionForms()
{
    QFETCH(int, listings);
    QFETCH(int, limit);
    QFETCH(QString, question);
    QFETCH(int, added);
    QStringList items;
    for (int i = 1; i <= listings; ++i)
        items << Listing(u"42000000%1"_s.arg(i, 2, 10, QChar(u'0')), u"Item %1"_s.arg(i), u"sam_seller"_s);
    Load(Scenario(items, QString()));

    MassAddEbay command(*m_list, m_host);
    QCOMPARE(command.Run(MassAddSource::Seller, u"sam_seller"_s, QString(), limit), MassAddOutcome::Added);
    QCOMPARE(m_ui.boxes.first().text, question);
    QCOMPARE(m_ui.boxes.first().icon, UiHooks::Icon::Question);
    QCOMPARE(m_list->Count(), added);
}

void TestMassAdd::declinedOrNothingNew()
{
    Load(Scenario({Listing(u"4300000001"_s, u"Cup"_s, u"sam_seller"_s)}, QString()));
    MassAddEbay command(*m_list, m_host);

    // Answering No returns Declined: nothing is added and the grid is not rebuilt, but the timer
    // is still switched off and back on.
    m_ui.answer = UiHooks::Answer::No;
    QCOMPARE(command.Run(MassAddSource::Seller, u"sam_seller"_s, QString(), 10000), MassAddOutcome::Declined);
    QCOMPARE(m_list->Count(), 0);
    QCOMPARE(m_host.rebuilds, 0);
    QCOMPARE(m_host.timerChanges, (QList<bool>{false, true}));
    QCOMPARE(LogCount(u"User declined to add."_s), 1);

    // A seller with nothing new: told so, and nothing else happens.
    m_ui.boxes.clear();
    // A seller with no listings gets NothingFound and a single box, without the question.
    QCOMPARE(command.Run(MassAddSource::Seller, u"nobody"_s, QString(), 10000), MassAddOutcome::NothingFound);
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0].title, u"Mass Load"_s);
    QCOMPARE(m_ui.boxes[0].text,
             u"Either no items were found or none were found that have not already been added."_s);
    QCOMPARE(m_host.timer, true);
}

void TestMassAdd::ownBidsAreMarkedPlaced_data()
{
    QTest::addColumn<QString>("ebayId");
    QTest::addColumn<QString>("status");

    // The setting differs from the listing's high bidder only in case and a trailing blank, yet
    // the bids are still marked PLACED.
    QTest::newRow("the user's own bids") << u"JOE_BIDDER "_s << u"PLACED"_s;
    QTest::newRow("another bidder's") << u"someone_else"_s << QString();
}

void TestMassAdd::ownBidsAreMarkedPlaced()
{
    QFETCH(QString, ebayId);
    QFETCH(QString, status);
    Load(Scenario({Listing(u"4400000001"_s, u"Pen"_s, u"sam_seller"_s),
                   Listing(u"4400000002"_s, u"Ink"_s, u"sam_seller"_s)},
                  QString()));
    CurrentSettings().EbayID = ebayId;

    MassAddEbay command(*m_list, m_host);
    QCOMPARE(command.Run(MassAddSource::Bidder, u"joe_bidder"_s, QString(), 10000), MassAddOutcome::Added);
    // The bidder source reads the bid-items page instead of the seller's listed-items page.
    QVERIFY(m_sim.Requests().first().target.startsWith(
        u"/ws1/eBayISAPI.dll?MfcISAPICommand=ViewBidItems&userid=joe_bidder&completed=0&sort=3&all=1&rows=0"_s));
    QCOMPARE(m_list->Count(), 2);
    // Every added auction gets the same status: PLACED when the ID matches, empty otherwise.
    for (const Auction& a : *m_list)
        QCOMPARE(a.MyBidStatus(), status);
    VERIFY_LOG(QStringList{u"Selecting by Bidder ID"_s});
}

void TestMassAdd::watchList_data()
{
    QTest::addColumn<QString>("heading");
    QTest::newRow("font") << u"font"_s;
    QTest::newRow("span") << u"span"_s;
}

void TestMassAdd::watchList()
{
    QFETCH(QString, heading);
    // demo_buyer bids on 4500000001 and watches 4500000002 and 4500000003; the second is tracked already.
    Load(Scenario({Listing(u"4500000001"_s, u"Bid on"_s, u"s"_s),
                   Listing(u"4500000002"_s, u"Watched"_s, u"s"_s),
                   Listing(u"4500000003"_s, u"Watched too"_s, u"s"_s)},
                  uR"("bidderLists": {"demo_buyer": ["4500000001"]},
                      "watchLists": {"demo_buyer": ["4500000002", "4500000003"]}, "watchHeading": "%1")"_s
                      .arg(heading)));
    // Tracked already, so only 4500000003 is new.
    Auction tracked;
    tracked.SetNumber(u"4500000002"_s);
    m_list->AddLoaded(tracked);

    // A password with blanks around it goes to eBay as it was typed.
    m_sim.SetUser(kUser, u" secret "_s);
    MassAddEbay command(*m_list, m_host);
    QCOMPARE(command.Run(MassAddSource::WatchList, u"demo_buyer"_s, u" secret "_s, 10000),
             MassAddOutcome::Added);
    // Only 4500000003: the bid-on item 4500000001 is outside the watch section, and 4500000002 is
    // tracked.
    QCOMPARE(command.Found(), QStringList{u"4500000003"_s});
    QVERIFY(m_list->Contains(u"4500000003"_s));
    QVERIFY(!m_list->Contains(u"4500000001"_s));
    VERIFY_LOG((QStringList{u"Executing GetWatchList Method"_s, u"Signing in to eBay..."_s, u"Count is 1"_s,
                            u"Adding 1 auctions..."_s}));
    // A watch list that was read leaves no dump file behind.
    QVERIFY(Dumps().isEmpty());
    // The password never reaches the log.
    for (const QString& line : LogMessages())
        QVERIFY2(!line.contains(kPassword), qPrintable(line));
}

void TestMassAdd::wrongPasswordStopsAtOnce()
{
    Load(Scenario({Listing(u"4600000001"_s, u"Mug"_s, u"s"_s)},
                  uR"("watchLists": {"demo_buyer": ["4600000001"]})"_s));
    // Every welcome answer from the simulator reports a wrong password.
    m_sim.AddFault(u"SignInWelcome"_s, SimFaultKind::WrongPassword, -1);

    MassAddEbay command(*m_list, m_host);
    // SignInFailed is its own outcome, separate from Failed, and SignInFailed() reports it
    // afterwards.
    QCOMPARE(command.Run(MassAddSource::WatchList, kUser, u"wrong"_s, 10000), MassAddOutcome::SignInFailed);
    QVERIFY(command.SignInFailed());
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0].title, u"Your sign-in information is not valid"_s);
    QCOMPARE(m_ui.boxes[0].text, u"Incorrect user ID and/or password"_s);
    QCOMPARE(m_ui.boxes[0].icon, UiHooks::Icon::Critical);
    // No second attempt, no page dump, no My eBay request.
    QCOMPARE(LogCount(u"Executing GetWatchList Method"_s), 1);
    QVERIFY(Dumps().isEmpty());
    for (const SimRequest& r : m_sim.Requests())
        QVERIFY2(!r.target.contains(u"MyEbay"_s, Qt::CaseInsensitive), qPrintable(r.target));
    // Nothing is added, and the timer runs again after the failed sign-in.
    QCOMPARE(m_list->Count(), 0);
    QCOMPARE(m_host.timer, true);
    m_sim.ClearFaults();
}

void TestMassAdd::unreadableWatchListIsKeptForTheOwner()
{
    // The user watches nothing the simulator knows of: the bidding-on page has no watch-list section.
    Load(Scenario({Listing(u"4700000001"_s, u"Mug"_s, u"s"_s)}, QString()));

    MassAddEbay command(*m_list, m_host);
    // An unreadable watch list is a failure, not "nothing found"; the method is logged twice, so
    // it is tried twice.
    QCOMPARE(command.Run(MassAddSource::WatchList, kUser, kPassword, 10000), MassAddOutcome::Failed);
    QCOMPARE(LogCount(u"Executing GetWatchList Method"_s), 2);
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0].title, u"Mass Load"_s);
    // This text adds a hint to try again, unlike the NothingFound message in declinedOrNothingNew.
    QCOMPARE(m_ui.boxes[0].text,
             u"Either no items were found or none were found that have not already been "
             u"added.\r\nIf you are certain there are items that should have been found then "
             u"please try again."_s);

    const QStringList dumps = Dumps();
    // Exactly one dump, named from the test clock's time.
    QCOMPARE(dumps, QStringList{u"WatchListPage2004-02-09_12.00.00.htm"_s});
    const QString path = ProgramFile(dumps.first());
    // The dump may be read and written by its owner only.
    QCOMPARE(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser);
    QFile dump(path);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QVERIFY(dump.readAll().contains("Items I'm Bidding On"));
    // The dump's full path is written to the log.
    QVERIFY(LogMessages().contains(u"Writing out HTML to "_s + path));
}

void TestMassAdd::unreadableListPageIsAFailure_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("why");
    const int seller = int(MassAddSource::Seller);
    QTest::newRow("stalled, then closed") << seller << int(SimFaultKind::Stall) << u"The answer broke off"_s;
    QTest::newRow("empty") << seller << int(SimFaultKind::EmptyBody) << u"The answer was empty"_s;
    QTest::newRow("not found") << seller << int(SimFaultKind::NotFound) << u"HTTP status 404"_s;
    QTest::newRow("closed without an answer")
        << seller << int(SimFaultKind::Close) << u"Failed to open URL. Internet connection may be down."_s;
    QTest::newRow("bidder's page, server error")
        << int(MassAddSource::Bidder) << int(SimFaultKind::ServerError) << u"HTTP status 500"_s;
}

void TestMassAdd::unreadableListPageIsAFailure()
{
    QFETCH(int, source);
    QFETCH(int, fault);
    QFETCH(QString, why);
    Load(Scenario({Listing(u"4800000001"_s, u"Cup"_s, u"sam_seller"_s)}, QString()));
    // The pattern matches the list-page request of both the seller and the bidder source, which
    // share the View command prefix.
    m_sim.AddFault(u"eBayISAPI.dll?MfcISAPICommand=View"_s, SimFaultKind(fault), -1, 300);
    // The guard clears the fault even when a comparison ends the test early, so later tests are
    // not affected.
    const auto clear = qScopeGuard([this] { m_sim.ClearFaults(); });

    MassAddEbay command(*m_list, m_host);
    // A page that could not be read is no list without items: tried twice, then told as a failure.
    QCOMPARE(command.Run(MassAddSource(source), u"sam_seller"_s, QString(), 10000), MassAddOutcome::Failed);
    // Two list-page fetches, and each logs why it could not be read.
    QCOMPARE(LogCount(u"Getting HTML"_s), 2);
    QCOMPARE(LogCount(u"The list page could not be read: "_s + why), 2);
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0].text,
             u"Either no items were found or none were found that have not already been "
             u"added.\r\nIf you are certain there are items that should have been found then "
             u"please try again."_s);
    // Nothing is added, and the timer runs again afterwards.
    QCOMPARE(m_list->Count(), 0);
    QCOMPARE(m_host.timer, true);
}

void TestMassAdd::stalledPagesEndAtTheDeadline_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("stalled"); // the request that never gets its whole answer
    // Two of these rows stall different steps of the same watch-list search, so each step has to
    // be covered by the one deadline.
    QTest::newRow("watch list: the bidding-on page") << int(MassAddSource::WatchList) << u"MyeBayItemsBiddingOn"_s;
    QTest::newRow("watch list: the account page") << int(MassAddSource::WatchList) << u"MyEbayAccount"_s;
    QTest::newRow("seller's list") << int(MassAddSource::Seller) << u"ViewListedItems"_s;
}

void TestMassAdd::stalledPagesEndAtTheDeadline()
{
    QFETCH(int, source);
    QFETCH(QString, stalled);
    Load(Scenario({Listing(u"4900000001"_s, u"Mug"_s, u"sam_seller"_s)},
                  uR"("watchLists": {"demo_buyer": ["4900000001"]})"_s));
    // Held for ever: only the deadline of the whole search ends the wait.
    m_sim.AddFault(stalled, SimFaultKind::Stall, -1);
    const auto clear = qScopeGuard([this] { m_sim.ClearFaults(); });

    MassAddEbay command(*m_list, m_host);
    // A 2-second deadline keeps each row short; a stalled request must end there, not hang the
    // test.
    command.SetDiscoveryTimeoutMs(2000);
    // The watch list signs in as the simulator's user, while the seller source looks up
    // sam_seller.
    QCOMPARE(command.Run(MassAddSource(source), source == int(MassAddSource::WatchList) ? kUser : u"sam_seller"_s,
                         kPassword, 10000),
             MassAddOutcome::Failed);
    QVERIFY(LogMessages().contains(u"Finding the items took too long; giving up"_s));
    // Nothing is added after the deadline ends the search.
    QCOMPARE(m_list->Count(), 0);
}

QTEST_GUILESS_MAIN(TestMassAdd)
#include "tst_massadd.moc"
