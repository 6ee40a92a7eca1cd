/*
 * Drives SnipeScheduler through its tick, its precise timer and its result handling with scripted
 * SnipeActions and a Recorder that serves as both the window and the UI hooks, so every call out
 * lands in one ordered event list that the tests compare whole. A TestClock installed globally
 * sets local time, and Pending() builds listings whose moments are placed relative to eBay time
 * three hours ahead. init() resets the clock, recorder, fake actions, list and settings; some
 * tests call it again part-way through to reuse one scheduler on a refilled list. Later tests use
 * the real actions against an in-process EbaySim, first inline, then on the scheduler's own thread
 * on the system clock, and last with the command-line companion in a separate process.
 */
#include "EbaySim.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "engine/SnipeScheduler.h"
#include "support/TestSupport.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Local time of the tests; eBay is three hours ahead (an east-coast user).
const DateTime kLocal = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
// Whole hours as a float, the type TimeDifferential returns; kEbay is kLocal moved by it, 15:00:00
// eBay time.
constexpr float kDifferential = 3.0f;
const DateTime kEbay = kLocal.AddHours(kDifferential);
// Every Pending listing ends one hour after eBay now, so tests that fire at kEbay stay well before
// the end.
const DateTime kEnds = kEbay.AddSecs(3600);

// Everything the window and the UI hooks are asked, in one ordered record.
class Recorder : public UiHooks, public SnipeWindow
{
public:
    // Each UI call is appended with a prefix, so a test can compare the whole ordered list at
    // once.
    void SetStatusText(const QString& text) override { events << u"status:"_s + text; }
    // Alerts go into both lists: events keeps their place in the order, alerts keeps the bare
    // texts.
    void RaiseAlert(const QString& message) override
    {
        events << u"alert:"_s + message;
        alerts << message;
    }
    bool MainWindowReady() const override
    {
        ++readyQueries;
        return ready;
    }
    // The scheduler reads the timer state back, so a test that starts with it off sees no
    // toggling.
    bool RefreshTimerEnabled() const override { return timerOn; }
    // Records the change as well as storing it, so both the order and the end state can be
    // checked.
    void SetRefreshTimerEnabled(bool enabled) override
    {
        timerOn = enabled;
        events << (enabled ? u"timer:on"_s : u"timer:off"_s);
    }
    void EnableRefreshCommands() override { events << u"commands"_s; }
    void PopulateGrid() override { events << u"populate"_s; }

    QStringList events;
    QStringList alerts;
    // Cleared by nothingBeforeTheWindowIsReady to make ticks do nothing.
    bool ready = true;
    bool timerOn = true;
    // Counts MainWindowReady calls; mutable because that override is const.
    mutable int readyQueries = 0;
};

// The calls out, scripted. Bids answer with the code of their listing's number unless onBid says otherwise.
class FakeActions : public SnipeActions
{
public:
    // Keeps a reference to the recorder so its calls land in the same ordered event list as the UI
    // calls.
    explicit FakeActions(Recorder& r) : rec(r) {}
    // The event is recorded before onBid runs, so whatever onBid changes on the listing happens
    // after the bid shows in the order.
    int PlaceBid(Auction& a) override
    {
        rec.events << u"bid:"_s + a.Number();
        bids << a.Number();
        if (onBid)
            return onBid(a);
        // With no script and no entry for the number the code is 1, a high bid placed.
        return codes.value(a.Number(), 1);
    }
    void PrepForSnipe(Auction& a) override
    {
        rec.events << u"prep:"_s + a.Number();
        preps << a.Number();
    }
    // Reports success on every call; onUpdate alone decides what the refreshed listing shows.
    bool UpdateAuctionData(Auction& a) override
    {
        rec.events << u"update:"_s + a.Number();
        if (onUpdate)
            onUpdate(a);
        return true;
    }
    // Every attempt counts, but the last synchronisation moves to the test clock's now only while
    // synchWorks is set.
    void SynchronizeTimeToEbay() override
    {
        rec.events << u"synch"_s;
        ++synchs;
        if (synchWorks)
            lastSynch = LocalNow();
    }
    // A constant three hours, matching kEbay, so the scheduler's eBay time is the test clock plus
    // kDifferential.
    float TimeDifferential() override { return kDifferential; }
    DateTime LastSynchTime() override { return lastSynch; }

    Recorder& rec;
    // Result codes by listing number, looked up only when onBid is empty.
    QHash<QString, int> codes;
    std::function<int(Auction&)> onBid;
    // What the page read shows of the listing.
    std::function<void(Auction&)> onUpdate;
    // Listing numbers in the order PlaceBid and PrepForSnipe were called.
    QStringList bids;
    QStringList preps;
    int synchs = 0;
    bool synchWorks = true;
    // A zero DateTime until a synchronisation succeeds; preSnipeSynchronisation also sets it
    // relative to now.
    DateTime lastSynch;
};

// A pending bid of 10.00 on a running listing, already prepared.
Auction Pending(const QString& number, const DateTime& moment)
{
    // The bid user and password set below are the ones EbaySim accepts in the live tests.
    Auction a;
    a.SetNumber(number);
    a.SetDescription(u"Brass telescope "_s + number);
    // PENDING is the status the scheduler acts on; a listing with any other status is left alone
    // at a tick.
    a.SetMyBidStatus(u"PENDING"_s);
    a.SetMyBidAmount(M("10.00"));
    a.SetMyBidQuantity(1);
    a.SetMyBidUserID(u"me_myself"_s);
    a.SetMyBidPassword(u"sesame"_s);
    a.SetMyBidWhenToPlace(moment);
    // A non-empty pre-snipe login time marks the listing as already prepared; tests that need a
    // preparation clear it.
    a.SetMyBidPreSnipeLoginTime(u"2004-2-9 11:59:00"_s);
    a.SetTimeRemaining(u"1 hours 0 mins"_s);
    // Stored as text through ToText, the form the late-bid report reads back.
    a.SetEndTime(kEnds.ToText());
    // Another bidder holds the high bid, so neither of the user's IDs matches it.
    a.SetHighBidder(u"joe_bidder"_s);
    a.SetBids(3);
    // A minimum bid of 9.00 stays under the 10.00 maximum, so the listing is not taken as outbid
    // before its moment.
    a.SetMinimumBid(M("9.00"));
    // One second of refresh per listing is what GetHoldRefresh works from in the hold tests.
    a.SetLastRefreshSeconds(1);
    return a;
}

} // namespace

class TestScheduler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void firedBidBecomesStatusAndReport_data();
    void firedBidBecomesStatusAndReport();
    void lateBidReportsItsTiming_data();
    void lateBidReportsItsTiming();
    void notesAlreadyHoldingTextStayUnchanged();
    void firesAtTheFirstTickAtTheMoment();
    void sameMomentFiresInListOrderAndHoldsTheRefresh();
    void errorInOneResultLeavesTheOthers();
    void refreshTimerStoppedByOthersStaysStopped();
    void beatenBeforeTheMoment_data();
    void beatenBeforeTheMoment();
    void endedBeforeTheMoment_data();
    void endedBeforeTheMoment();
    void preparationAtTheFiveMinutePoint();
    void preSnipeSynchronisation_data();
    void preSnipeSynchronisation();
    void preSnipeSynchronisationOncePerSuccess();
    void nothingBeforeTheWindowIsReady();
    void preciseTimerArmsForMomentAndPreparation();
    void preciseTimerNeverFiresEarly();
    void holdRefresh_data();
    void holdRefresh();
    void earliestPendingMomentSkipsEndedListings();
    void resultRefreshRaisesNoSecondAlert_data();
    void resultRefreshRaisesNoSecondAlert();
    void firedSnipeOutcomeReadSecondsAfterTheEnd();
    void snipeAgainstTheSimulator();
    void crowdedBidsLeaveAtTheirMoments();
    void resultsOutOfOrderAndEachFiredOnce();
    void cliSnipeAndWatch();

private:
    // Returns the stored listing so a test can adjust it after adding.
    Auction& Add(Auction a) { return m_list.AddLoaded(std::move(a)); }
    // The simulator for the engine on its own thread, on the system clock, eBay time equal to local time.
    void GoLive(EbaySim& sim);
    void LeaveLive();
    // A pending bid on a new listing of the simulator, not yet prepared.
    Auction& AddLive(EbaySim& sim, const QString& item, const DateTime& moment, const char* amount = "30.00");
    // Now as GeneralDateText, the prefix the scheduler puts before a result written into the
    // notes.
    QString Now() const { return GeneralDateText(m_clock.LocalNow()); }

    // Starts at kLocal; init puts it back there and clears its offset before each test.
    TestClock m_clock{kLocal};
    // Declared before m_actions, which keeps a reference to it, so it is built first.
    Recorder m_rec;
    FakeActions m_actions{m_rec};
    // The list every scheduler here works on; init clears it, and a scheduler given it earlier
    // keeps working on the refilled list.
    Auctions m_list;
    // Program folder, holding the log file that LogMessages reads.
    QTemporaryDir m_home;
    // Config home, passed through XDG_CONFIG_HOME so settings the tests change stay out of the
    // user's own configuration.
    QTemporaryDir m_config;
};

void TestScheduler::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    // The test clock is installed globally, so the scheduler and the fake actions read the same
    // time.
    SetCurrentClock(&m_clock);
    // The recorder also takes the global UI hooks, so status texts and alerts reach events.
    SetUi(&m_rec);
    // The C locale keeps the number and time texts in the expected logs independent of the
    // machine.
    QLocale::setDefault(QLocale::c());
    m_list.SetSaveOnDiscard(false);
}

// QtTest runs this before every test; tests that restart part-way or loop over a setting call it
// again by hand.
void TestScheduler::init()
{
    SetProgramFolder(m_home.path());
    // The log is removed so LogMessages returns only this test's lines.
    QFile::remove(m_home.filePath(u"MorvaskLog.txt"_s));
    m_clock.Set(kLocal);
    // An offset left by an earlier test would shift every moment.
    m_clock.SetOffsetMSecs(0);
    m_rec.events.clear();
    m_rec.alerts.clear();
    m_rec.ready = true;
    m_rec.timerOn = true;
    m_actions.codes.clear();
    m_actions.onBid = nullptr;
    m_actions.onUpdate = nullptr;
    m_actions.bids.clear();
    m_actions.preps.clear();
    m_actions.synchs = 0;
    m_actions.synchWorks = true;
    m_actions.lastSynch = DateTime();
    // Clears the listings but keeps the list object, so a scheduler already pointing at it stays
    // on it.
    m_list.Clear();
    // Settings go back to defaults, then the configured eBay ID used by the high-bidder
    // comparisons is set.
    ResetSettings();
    CurrentSettings().EbayID = u"My_Own_Id"_s;
}

void TestScheduler::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestScheduler::cleanupTestCase()
{
    // The global clock and UI pointers are cleared before the members they point to are destroyed.
    SetCurrentClock(nullptr);
    SetUi(nullptr);
}

// One row per result code of a fired bid: what the placement left on the listing, the status the
// scheduler settles on, its log line, the alert, and the note written instead of the alert.
void TestScheduler::firedBidBecomesStatusAndReport_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("statusFromBid"); // what the bid placement itself left
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QString>("note"); // after "{now}: "

    QTest::newRow("1 high bid")
        << 1 << u"PLACED"_s << u"PLACED"_s
        << u"Bid successfully placed as high bid!. Resetting bid status of auction 4001 from PLACED to PLACED"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) successfully placed! You are currently the high bidder."_s
        << u"Pending bid for auction 4001 successfully placed! You are currently the high bidder."_s;
    QTest::newRow("2 outbid at once")
        << 2 << u"OUTBID"_s << u"OUTBID"_s
        << u"Bid successfully placed but immediately outbid by another bidder's proxy. Resetting bid status of auction 4001 from OUTBID to OUTBID"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) successfully placed but you were immediately out bid by another bidder's existing proxy bid!"_s
        << u"Pending bid for auction 4001 successfully placed but you were immediately out bid by another bidder's existing proxy bid!"_s;
    QTest::newRow("3 reserve not met")
        << 3 << u"PLACED"_s << u"PLACED"_s
        << u"Bid successfully placed but reserve not met. Resetting bid status of auction 4001 from PLACED to PLACED"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) successfully placed but the auction's reserve price was not met."_s
        << u"Pending bid for auction 4001 successfully placed but the auction's reserve price was not met."_s;
    // The placement's own status is rewritten, WRONG PASSWORD OR ID becoming BAD PASSWORD, and the
    // log line shows both.
    QTest::newRow("4 bad password")
        << 4 << u"WRONG PASSWORD OR ID"_s << u"BAD PASSWORD"_s
        << u"Bid failed due to either invalid user ID or incorrect password. Resetting bid status of auction 4001 from WRONG PASSWORD OR ID to BAD PASSWORD"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) could not be placed: Incorrect password or ID"_s
        << u"Pending bid for auction 4001 could not be placed: Incorrect password or ID"_s;
    // Code 5 finds the status still PENDING and changes it to OUTBID.
    QTest::newRow("5 amount too low")
        << 5 << u"PENDING"_s << u"OUTBID"_s
        << u"Bid failed because your bid amount was below minimum permitted bid. Changing auction status of auction 4001 from PENDING to OUTBID"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) not placed because your bid fell below the minimum bid amount (either below current bid or next bid increment)."_s
        << u"Pending bid for auction 4001 not placed because your bid fell below the minimum bid amount (either below current bid or next bid increment)."_s;
    QTest::newRow("6 not registered")
        << 6 << u"USER NOT REGISTERED"_s << u"USER NOT REGISTERED"_s
        << u"Bid failed because user not registered. Changing auction status of auction 4001 from USER NOT REGISTERED to USER NOT REGISTERED"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) not placed because eBay reported user not registered."_s
        << u"Pending bid for auction 4001 not placed because eBay reported user not registered."_s;
    QTest::newRow("8 bought now")
        << 8 << u"PENDING"_s << u"OUTBID"_s
        << u"Bid failed because the auction ended early with a 'Buy It Now' purchase. Changing auction status of auction 4001 from PENDING to OUTBID"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) not placed because the auction ended early with  a \"Buy It Now\" purchase."_s
        << u"Pending bid for auction 4001 not placed because the auction ended early with  a \"Buy It Now\" purchase."_s;
    // Alert and note differ here in tense: appears against appeared.
    QTest::newRow("9 connection down")
        << 9 << u"CONNECTION DOWN"_s << u"CONNECTION DOWN"_s
        << u"Bid failed because the internet connection appears to be down. Changing auction status of auction 4001 from CONNECTION DOWN to CONNECTION DOWN"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) not placed because Internet connection appears to be down."_s
        << u"Pending bid for auction 4001 not placed because Internet connection appeared to be down."_s;
    QTest::newRow("11 blocked")
        << 11 << u"PENDING"_s << u"BIDDER BLOCKED"_s
        << u"Bid failed because the seller has blocked this bidder. Changing auction status of auction 4001 from PENDING to BIDDER BLOCKED"_s
        << u"Pending bid for auction 4001 (Brass telescope 4001) not placed because seller blocked this bidder."_s
        << u"Pending bid for auction 4001 not placed because seller blocked this bidder."_s;
    const QString unknownAlert =
        u"Bid placement result for auction 4001 (Brass telescope 4001) could not be confirmed due to an unexpected response from eBay. Check the auction's Bid History page."_s;
    const QString unknownNote =
        u"Bid placement result auction 4001 could not be confirmed due to an unexpected response from eBay. Check the auction's Bid History page."_s;
    // Codes 10 and 0 share the unknown-result texts and both end as ERROR.
    QTest::newRow("10 undetermined")
        << 10 << u"PENDING"_s << u"ERROR"_s
        << u"Bid failed due to unknown error. Resetting bid status of auction 4001 from PENDING to ERROR"_s
        << unknownAlert << unknownNote;
    QTest::newRow("0 placement failed")
        << 0 << u"PENDING"_s << u"ERROR"_s
        << u"Bid failed due to unknown error. Resetting bid status of auction 4001 from PENDING to ERROR"_s
        << unknownAlert << unknownNote;
}

void TestScheduler::firedBidBecomesStatusAndReport()
{
    QFETCH(int, code);
    QFETCH(QString, statusFromBid);
    QFETCH(QString, status);
    QFETCH(QString, logLine);
    QFETCH(QString, alert);
    QFETCH(QString, note);

    // Each row runs twice, with alerts and with AlertNone, calling init so the two passes share no
    // state.
    for (const bool alertNone : {false, true}) {
        init();
        CurrentSettings().AlertNone = alertNone;
        Add(Pending(u"4001"_s, kEbay));
        // The lambda captures the row's values by reference; Tick calls it synchronously, while
        // they are still alive.
        m_actions.onBid = [&](Auction& a) {
            a.SetMyBidStatus(statusFromBid);
            return code;
        };
        // Inline threading runs the bid, its result and the refresh inside Tick, so everything can
        // be checked as soon as it returns.
        SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
        scheduler.SetAuctions(&m_list);
        // The moment is kEbay, eBay now at the start, so the first tick fires.
        scheduler.Tick();

        const Auction& a = m_list.Item(0);
        QCOMPARE(a.MyBidStatus(), status);
        // The refresh timer is off around the bid and on again after the refresh; with AlertNone
        // the alert is left out.
        QStringList events{u"timer:off"_s, u"bid:4001"_s};
        if (!alertNone)
            events << u"alert:"_s + alert;
        // After the result the listing is refreshed: a status text, the page read, an empty
        // status, the grid rebuilt and the refresh commands enabled.
        events << u"status:Refreshing Auction Data for eBay Auction 4001 : Brass telescope 4001"_s
               << u"update:4001"_s << u"status:"_s << u"populate"_s << u"commands"_s << u"timer:on"_s;
        QCOMPARE(m_rec.events, events);
        QCOMPARE(a.Notes(), alertNone ? Now() + u": "_s + note : QString());

        // The eBay time line is the test clock's 12:00:00 plus the three-hour differential.
        QStringList log{u"Time to place a pending bid of $10.00 on auction 4001..."_s,
                        u"Current time at eBay (according to local PC clock) is 2004/02/09 15:00:00"_s,
                        u"Returned from placing bid on auction 4001"_s, logLine};
        // With AlertNone the log says the alert was suppressed and that the result went into the
        // notes.
        if (alertNone)
            log << u"Snipe alert suppressed: Auction 4001"_s
                << u"Sending snipe result to auction's notes entry"_s;
        log << u"Done placing pending bid. Status was "_s + status;
        QCOMPARE(LogMessages(), log);

        // The fired bid is no longer pending: the next tick leaves it alone.
        scheduler.Tick();
        // No final status in the table is PENDING, so the second tick places no second bid.
        QCOMPARE(m_actions.bids, QStringList{u"4001"_s});
    }
}

// Code 7, the listing ended before the bid completed: the report gives the send and receive times
// and the close in both eBay and local time.
void TestScheduler::lateBidReportsItsTiming_data()
{
    QTest::addColumn<QString>("confirmationSent");
    QTest::addColumn<QStringList>("alerts");

    const QString first =
        u"Pending bid for auction 4001 (Brass telescope 4001) failed because the auction ended "
        u"before the bid operation could be completed."_s;
    const QString last =
        u" - The auction was scheduled to close at 3:00:00 PM eBay time (12:00:00 PM local time)."_s;
    // With the confirmation-sent field empty the receive line adds why the bid failed; with it
    // filled that clause is left out, and the blank before a period moves from the send line to
    // the receive line.
    QTest::newRow("from a bid of this run")
        << QString()
        << QStringList{
               first, u" - Morvask's bid request was sent to eBay at 11:59:58 AM ."_s,
               u" - eBay's response was received back at 12:00:01 PM stating that the bid could not be "
               u"placed because the auction had closed."_s,
               last};
    QTest::newRow("confirmation time from the file")
        << u"x"_s
        << QStringList{first, u" - Morvask's bid request was sent to eBay at 11:59:58 AM."_s,
                       u" - eBay's response was received back at 12:00:01 PM ."_s, last};
}

void TestScheduler::lateBidReportsItsTiming()
{
    QFETCH(QString, confirmationSent);
    QFETCH(QStringList, alerts);

    for (const bool alertNone : {false, true}) {
        init();
        CurrentSettings().AlertNone = alertNone;
        Auction& listing = Add(Pending(u"4001"_s, kEbay));
        // Ending at kEbay, the moment itself, so the close reads 3:00:00 PM eBay time and 12:00:00
        // PM local.
        listing.SetEndTime(kEbay.ToText());
        listing.SetMyBidConfirmationSent(confirmationSent);
        m_actions.onBid = [](Auction& a) {
            // The operation runs from two seconds before kLocal to one after: 11:59:58 AM and
            // 12:00:01 PM in the report.
            a.SetMyBidOperationStart(kLocal.AddSecs(-2));
            a.SetMyBidOperationEnd(kLocal.AddSecs(1));
            a.SetMyBidStatus(u"AUCTION ENDED"_s);
            return 7;
        };
        SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
        scheduler.SetAuctions(&m_list);
        scheduler.Tick();

        const Auction& a = m_list.Item(0);
        // AUCTION ENDED from the placement is turned into OUTBID.
        QCOMPARE(a.MyBidStatus(), u"OUTBID"_s);
        QCOMPARE(m_rec.alerts, alertNone ? QStringList() : alerts);
        // With AlertNone the notes hold the report alone, its lines joined by &! separators.
        QCOMPARE(a.Notes(), alertNone ? u"Auction ended before the bid operation could be completed.&!"
                                        u"- Bid request sent to eBay: 11:59:58 AM &!"
                                        u"- eBay's response to be request received: 12:00:01 PM&!"
                                        u"- Auction close time: 12:00:00 PM."_s
                                      : QString());
        QVERIFY(LogMessages().contains(u"Bid failed because the auction was already over when attempt was "
                                       u"made to place bid. Resetting bid "
                                       u"status of auction 4001 from AUCTION ENDED to OUTBID"_s));
    }
}

// Notes that already hold text, even text starting with blanks, stay as they are: the alert is
// still suppressed, but the result is not written.
void TestScheduler::notesAlreadyHoldingTextStayUnchanged()
{
    CurrentSettings().AlertNone = true;
    Auction& listing = Add(Pending(u"4001"_s, kEbay));
    listing.SetNotes(u"  ask the seller about shipping"_s);
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();

    QCOMPARE(m_list.Item(0).MyBidStatus(), u"PLACED"_s);
    QCOMPARE(m_list.Item(0).Notes(), u"  ask the seller about shipping"_s);
    QVERIFY(m_rec.alerts.isEmpty());
    const QStringList log = LogMessages();
    QVERIFY(log.contains(u"Snipe alert suppressed: Auction 4001"_s));
    QVERIFY(!log.contains(u"Sending snipe result to auction's notes entry"_s));
}

void TestScheduler::firesAtTheFirstTickAtTheMoment()
{
    // With whole minutes of a 3-hour differential: the moment is 1.5 s after eBay now.
    Add(Pending(u"4001"_s, kEbay.AddMSecs(1500)));
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);

    // The first tick at 0 ms and the second at 1499 ms both fall before the moment.
    scheduler.Tick();
    m_clock.AdvanceMSecs(1499);
    scheduler.Tick();
    QVERIFY(m_actions.bids.isEmpty());
    QCOMPARE(m_list.Item(0).MyBidStatus(), u"PENDING"_s);

    // At exactly 1500 ms the moment is reached, and this tick fires.
    m_clock.AdvanceMSecs(1);
    scheduler.Tick();
    QCOMPARE(m_actions.bids, QStringList{u"4001"_s});

    // The program's own clock offset counts like any other time.
    init();
    Add(Pending(u"4002"_s, kEbay.AddSecs(30)));
    scheduler.Tick();
    QVERIFY(m_actions.bids.isEmpty());
    // No time passes; a 30 s offset on the clock alone makes the moment due.
    m_clock.SetOffsetMSecs(30000);
    scheduler.Tick();
    QCOMPARE(m_actions.bids, QStringList{u"4002"_s});
}

void TestScheduler::sameMomentFiresInListOrderAndHoldsTheRefresh()
{
    Add(Pending(u"4001"_s, kEbay));
    Add(Pending(u"4002"_s, kEbay));
    // 4001 answers as a high bid, 4002 as outbid at once.
    m_actions.codes = {{u"4001"_s, 1}, {u"4002"_s, 2}};
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();

    // The first listing's refresh waits: the second snipe is due now. The second's goes ahead.
    const QStringList expected{
        u"timer:off"_s,
        u"bid:4001"_s,
        u"alert:Pending bid for auction 4001 (Brass telescope 4001) successfully placed! You are currently the high bidder."_s,
        u"timer:on"_s,
        u"timer:off"_s,
        u"bid:4002"_s,
        u"alert:Pending bid for auction 4002 (Brass telescope 4002) successfully placed but you were immediately out bid by another bidder's existing proxy bid!"_s,
        u"status:Refreshing Auction Data for eBay Auction 4002 : Brass telescope 4002"_s,
        u"update:4002"_s,
        u"status:"_s,
        u"populate"_s,
        u"commands"_s,
        u"timer:on"_s,
    };
    // The refresh timer comes back on between the two bids and goes off again for the second.
    QCOMPARE(m_rec.events, expected);
    QCOMPARE(m_list.Item(0).MyBidStatus(), u"PLACED"_s);
    QCOMPARE(m_list.Item(1).MyBidStatus(), u"OUTBID"_s);

    // A pending snipe further away than the hold (5 s per listing here) does not hold the refresh.
    init();
    Add(Pending(u"4001"_s, kEbay));
    Add(Pending(u"4002"_s, kEbay.AddSecs(11)));
    scheduler.Tick();
    QVERIFY(m_rec.events.contains(u"update:4001"_s));
    init();
    Add(Pending(u"4001"_s, kEbay));
    Add(Pending(u"4002"_s, kEbay.AddSecs(10)));
    scheduler.Tick();
    QVERIFY(!m_rec.events.contains(u"update:4001"_s));
}

void TestScheduler::errorInOneResultLeavesTheOthers()
{
    // Code 7 needs the listing's end time; an unreadable one ends that result's handling with an error entry.
    Auction& listing = Add(Pending(u"4001"_s, kEbay));
    // An end time that is not a date makes the code-7 report fail to read it.
    listing.SetEndTime(u"sometime soon"_s);
    Add(Pending(u"4002"_s, kEbay));
    m_actions.codes = {{u"4001"_s, 7}};
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();

    // Despite the error the listing leaves PENDING, as OUTBID.
    QCOMPARE(m_list.Item(0).MyBidStatus(), u"OUTBID"_s);
    QVERIFY(LogMessages().contains(u"ERROR: 13 Type mismatch"_s));
    // Every bid reports on its own: the other one's result is applied all the same.
    QCOMPARE(m_actions.bids, (QStringList{u"4001"_s, u"4002"_s}));
    QCOMPARE(m_list.Item(1).MyBidStatus(), u"PLACED"_s);
    // The timer is restored after both results despite the error.
    QVERIFY(m_rec.timerOn);
    QCOMPARE(m_rec.events.last(), u"timer:on"_s);
    // Neither is fired again.
    scheduler.Tick();
    QCOMPARE(m_actions.bids, (QStringList{u"4001"_s, u"4002"_s}));
}
// The timer was already off, so the scheduler neither turns it off for the bid nor on afterwards,
// and the result still lands as ERROR.
void TestScheduler::refreshTimerStoppedByOthersStaysStopped()
{
    m_rec.timerOn = false;
    Add(Pending(u"4001"_s, kEbay));
    m_actions.codes = {{u"4001"_s, 10}};
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();
    QCOMPARE(m_list.Item(0).MyBidStatus(), u"ERROR"_s);
    QVERIFY(!m_rec.timerOn);
    QVERIFY(!m_rec.events.contains(u"timer:on"_s));
    QVERIFY(!m_rec.events.contains(u"timer:off"_s));
}

// Before its moment a listing with bids whose minimum bid exceeds the maximum counts as outbid:
// another high bidder makes it OUTBID with an alert, while a high bidder matching the configured
// ID or the bid's user, compared trimmed and ignoring case, clears the status.
void TestScheduler::beatenBeforeTheMoment_data()
{
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<QString>("bidUser");
    QTest::addColumn<QString>("configuredId");
    QTest::addColumn<int>("bids");
    QTest::addColumn<QString>("minimumBid");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("reported");

    QTest::newRow("another bidder above the maximum")
        << u"joe_bidder"_s << u"me_myself"_s << u"My_Own_Id"_s << 3 << u"12.00"_s << u"OUTBID"_s << true;
    QTest::newRow("the configured ID holds the high bid")
        << u" MY_OWN_ID "_s << u"me_myself"_s << u"my_own_id"_s << 3 << u"12.00"_s << QString() << false;
    QTest::newRow("the bid's own user holds the high bid")
        << u"Me_Myself"_s << u"me_myself"_s << u"My_Own_Id"_s << 3 << u"12.00"_s << QString() << false;
    // An empty high bidder matches no ID, not even an empty configured one.
    QTest::newRow("an unknown high bidder is not the user")
        << QString() << u"me_myself"_s << QString() << 3 << u"12.00"_s << u"OUTBID"_s << true;
    // A minimum of 10.00 equals the 10.00 maximum without exceeding it, so the bid stays pending.
    QTest::newRow("minimum equal to the maximum")
        << u"joe_bidder"_s << u"me_myself"_s << u"My_Own_Id"_s << 3 << u"10.00"_s << u"PENDING"_s << false;
    // Without bids on the listing the higher minimum does not count as being outbid, so the bid
    // stays pending.
    QTest::newRow("no bids yet") << u"joe_bidder"_s << u"me_myself"_s << u"My_Own_Id"_s << 0 << u"12.00"_s
                                 << u"PENDING"_s << false;
}

void TestScheduler::beatenBeforeTheMoment()
{
    QFETCH(QString, highBidder);
    QFETCH(QString, bidUser);
    QFETCH(QString, configuredId);
    QFETCH(int, bids);
    QFETCH(QString, minimumBid);
    QFETCH(QString, status);
    QFETCH(bool, reported);

    CurrentSettings().EbayID = configuredId;
    // The moment is two minutes away, so a bid cannot fire in this tick.
    Auction& a = Add(Pending(u"4001"_s, kEbay.AddSecs(120)));
    a.SetHighBidder(highBidder);
    a.SetMyBidUserID(bidUser);
    a.SetBids(qint16(bids));
    // Parsed with a point separator; every minimum text in the table parses.
    a.SetMinimumBid(*Money::Parse(minimumBid, u"."_s));
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();

    QVERIFY(m_actions.bids.isEmpty());
    QCOMPARE(m_list.Item(0).MyBidStatus(), status);
    // A listing still pending causes no UI call at all.
    if (status == u"PENDING") {
        QVERIFY(m_rec.events.isEmpty());
        return;
    }
    QStringList events;
    if (reported)
        events << u"alert:Your pending bid on item 4001 (Brass telescope 4001) has been outbid by another "
                  u"person "
                  u"before your bid was scheduled to be placed by Morvask."_s;
    // A beaten listing is refreshed at once, but unlike a fired bid the refresh commands are not
    // re-enabled and the timer is not touched.
    events << u"status:Refreshing Auction Data for eBay Auction 4001 : Brass telescope 4001"_s
           << u"update:4001"_s << u"status:"_s << u"populate"_s;
    QCOMPARE(m_rec.events, events);
    // The log gives the moment in eBay time, two minutes after kEbay.
    const QString when = GeneralDateText(kEbay.AddSecs(120));
    const QStringList log =
        reported
            ? QStringList{u"Auction 4001 has been outbid before the pending bid was to be places. The bid "
                          u"was to be "
                          u"placed at "_s +
                              when,
                          u"Resetting bid status of auction 4001 from PENDING to OUTBID"_s}
            : QStringList{
                  u"Auction 4001 was outbid by user himself before the pending bid was to be placed. The bid "
                  u"was to be placed at "_s +
                      when,
                  u"Deleting bid status of auction 4001"_s};
    QCOMPARE(LogMessages(), log);
}

void TestScheduler::endedBeforeTheMoment_data()
{
    QTest::addColumn<QString>("timeRemaining");
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<bool>("alertNone");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("lastLog");

    QTest::newRow("another bidder won")
        << u"Auction Ended"_s << u"joe_bidder"_s << false << u"OUTBID"_s
        << u"Auction 4001 (Brass telescope 4001) ended before your pending bid could be placed."_s
        << u"  Setting bid status to OUTBID"_s;
    // The time-remaining text is matched after trimming, and the bid's own user counts as the high
    // bidder, so the status is cleared.
    QTest::newRow("the user was high, into the notes")
        << u" Item Ended "_s << u"me_myself"_s << true << QString()
        << u": Auction 4001 ended before your pending bid could be placed.  However, you still had the highest bid."_s
        << u"  However, user was high bidder on auction. Clearing bid status."_s;
    // The configured ID matches the high bidder regardless of case.
    QTest::newRow("the user was high")
        << u"Item Ended"_s << u"my_own_id"_s << false << QString()
        << u"Auction 4001 (Brass telescope 4001) ended before your pending bid could be placed.  However, "
           u"you are "
           u"still had the highest bid."_s
        << u"  However, user was high bidder on auction. Clearing bid status."_s;
    // The notes rows' reports start with ": " because they follow the Now() prefix in the notes.
    QTest::newRow("another bidder won, into the notes")
        << u"Item Ended"_s << u"joe_bidder"_s << true << u"OUTBID"_s
        << u": Auction 4001 (Brass telescope 4001) ended before your pending bid could be placed."_s
        << u"  Setting bid status to OUTBID"_s;
}

void TestScheduler::endedBeforeTheMoment()
{
    QFETCH(QString, timeRemaining);
    QFETCH(QString, highBidder);
    QFETCH(bool, alertNone);
    QFETCH(QString, status);
    QFETCH(QString, report);
    QFETCH(QString, lastLog);

    CurrentSettings().AlertNone = alertNone;
    // The moment has passed too: an ended listing is closed, never fired.
    Auction& a = Add(Pending(u"4001"_s, kEbay.AddSecs(-30)));
    a.SetTimeRemaining(timeRemaining);
    a.SetHighBidder(highBidder);
    // Unprepared, which also shows that an ended listing is not prepared.
    a.SetMyBidPreSnipeLoginTime(QString());
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();

    QVERIFY(m_actions.bids.isEmpty());
    QVERIFY(m_actions.preps.isEmpty());
    QCOMPARE(m_list.Item(0).MyBidStatus(), status);
    if (alertNone) {
        QVERIFY(m_rec.events.isEmpty());
        QCOMPARE(m_list.Item(0).Notes(), Now() + report);
    } else {
        // No refresh follows.
        QCOMPARE(m_rec.events, QStringList{u"alert:"_s + report});
    }
    const QStringList log = LogMessages();
    // Only the last two log lines are compared; the lines before them are not fixed here.
    QCOMPARE(log.mid(log.size() - 2),
             (QStringList{u"Auction 4001 ended before snipe could be placed..."_s, lastLog}));
}

void TestScheduler::preparationAtTheFiveMinutePoint()
{
    // Six minutes to go: prepared at the first tick of the last five minutes, once.
    Auction& six = Add(Pending(u"4001"_s, kEbay.AddSecs(360)));
    six.SetMyBidPreSnipeLoginTime(QString());
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();
    QVERIFY(m_actions.preps.isEmpty());
    // After 59.999 s five minutes and a millisecond remain, still too early.
    m_clock.AdvanceMSecs(59999);
    scheduler.Tick();
    QVERIFY(m_actions.preps.isEmpty());
    // The next millisecond leaves exactly five minutes to the moment, and the listing is prepared.
    m_clock.AdvanceMSecs(1);
    scheduler.Tick();
    QCOMPARE(m_actions.preps, QStringList{u"4001"_s});
    // The preparation time is stored as local time, kLocal plus 60 s, with month and day unpadded.
    QCOMPARE(m_list.Item(0).MyBidPreSnipeLoginTime(), u"2004-2-9 12:01:00"_s);
    // Once prepared, a later tick does not prepare again.
    m_clock.AdvanceSecs(1);
    scheduler.Tick();
    QCOMPARE(m_actions.preps, QStringList{u"4001"_s});

    // Two minutes to go: prepared at the next tick. A bid already due is fired, not prepared.
    init();
    Auction& two = Add(Pending(u"4002"_s, kEbay.AddSecs(120)));
    two.SetMyBidPreSnipeLoginTime(QString());
    Auction& due = Add(Pending(u"4003"_s, kEbay));
    due.SetMyBidPreSnipeLoginTime(QString());
    scheduler.Tick();
    QCOMPARE(m_actions.preps, QStringList{u"4002"_s});
    QCOMPARE(m_actions.bids, QStringList{u"4003"_s});
    // Item 1 is the due listing: it was fired without a preparation, so its login time stays
    // empty.
    QVERIFY(m_list.Item(1).MyBidPreSnipeLoginTime().isEmpty());
}

void TestScheduler::preSnipeSynchronisation_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<int>("lastSynchSecsAgo"); // -1: never
    QTest::addColumn<int>("ebaySecond");       // eBay now is 15:00 and this many seconds
    QTest::addColumn<int>("momentSecs");       // the moment, seconds after 15:00:00
    QTest::addColumn<bool>("synchs");

    QTest::newRow("never synchronised, four minutes to go") << true << -1 << 0 << 240 << true;
    QTest::newRow("setting off") << false << -1 << 0 << 240 << false;
    QTest::newRow("last synchronisation two minutes old") << true << 120 << 0 << 240 << false;
    // Two minutes since the last synchronisation is recent enough to skip another; ten minutes is
    // not.
    QTest::newRow("last synchronisation ten minutes old") << true << 600 << 0 << 240 << true;
    // The rule counts minute boundaries, not seconds: 15:00:10 to 15:05:50 is 340 s over five
    // boundaries and synchronises, while 15:00:50 to 15:06:10 is only 320 s but over six and does
    // not.
    QTest::newRow("five minute boundaries, nearly six minutes") << true << -1 << 10 << 350 << true;
    QTest::newRow("six minute boundaries, under five and a half minutes") << true << -1 << 50 << 370 << false;
    // A moment already reached gets a bid, not a synchronisation.
    QTest::newRow("moment already reached") << true << -1 << 0 << 0 << false;
}

void TestScheduler::preSnipeSynchronisation()
{
    QFETCH(bool, setting);
    QFETCH(int, lastSynchSecsAgo);
    QFETCH(int, ebaySecond);
    QFETCH(int, momentSecs);
    QFETCH(bool, synchs);

    CurrentSettings().SynchBeforeSnipe = setting;
    // Moves local time, and eBay time moves with it by the fixed differential.
    m_clock.AdvanceSecs(ebaySecond);
    // The last synchronisation is placed relative to the advanced clock.
    if (lastSynchSecsAgo >= 0)
        m_actions.lastSynch = m_clock.LocalNow().AddSecs(-lastSynchSecsAgo);
    Add(Pending(u"4001"_s, kEbay.AddSecs(momentSecs)));
    // The moment of a fired bid has passed; keep that one pending so only the synchronisation rule decides.
    m_actions.onBid = [](Auction& a) {
        a.SetMyBidStatus(u"PENDING"_s);
        return 1;
    };
    m_actions.codes.clear();
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();

    QCOMPARE(m_actions.synchs, synchs ? 1 : 0);
    // The synchronisation is marked on the listing, which keeps it from being repeated.
    QCOMPARE(m_list.Item(0).PreSnipeSynchPerformed(), synchs);
    QCOMPARE(LogMessages().contains(u"Performing 5 minute pre-snipe synch for item #4001"_s), synchs);
    // Once per pending bid: a later tick with the last synchronisation old again does not repeat it.
    if (synchs) {
        // A zero last synchronisation makes it look old again.
        m_actions.lastSynch = DateTime();
        scheduler.Tick();
        QCOMPARE(m_actions.synchs, 1);
    }
}

void TestScheduler::preSnipeSynchronisationOncePerSuccess()
{
    CurrentSettings().SynchBeforeSnipe = true;
    // Both moments, 200 s and 220 s ahead, lie within the synchronisation range at the first tick.
    Add(Pending(u"4001"_s, kEbay.AddSecs(200)));
    Add(Pending(u"4002"_s, kEbay.AddSecs(220)));
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);

    // A success renews the last synchronisation: one per tick.
    scheduler.Tick();
    // The first synchronisation moves the last one to now, so 4002 finds it recent and skips.
    QCOMPARE(m_actions.synchs, 1);
    QVERIFY(m_list.Item(0).PreSnipeSynchPerformed());
    QVERIFY(!m_list.Item(1).PreSnipeSynchPerformed());

    // Failures leave it old: every listing due is tried, each once.
    init();
    CurrentSettings().SynchBeforeSnipe = true;
    m_actions.synchWorks = false;
    Add(Pending(u"4001"_s, kEbay.AddSecs(200)));
    Add(Pending(u"4002"_s, kEbay.AddSecs(220)));
    // A fresh scheduler, so nothing from the first carries over.
    SnipeScheduler fresh(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    fresh.SetAuctions(&m_list);
    fresh.Tick();
    // With failures the last synchronisation stays zero, so both listings try, and neither tries
    // again at the next tick.
    QCOMPARE(m_actions.synchs, 2);
    fresh.Tick();
    QCOMPARE(m_actions.synchs, 2);
}

void TestScheduler::nothingBeforeTheWindowIsReady()
{
    // While the window reports not ready a tick does nothing: no bid, no preparation, no UI call.
    m_rec.ready = false;
    Auction& a = Add(Pending(u"4001"_s, kEbay));
    a.SetMyBidPreSnipeLoginTime(QString());
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();
    QVERIFY(m_actions.bids.isEmpty());
    QVERIFY(m_actions.preps.isEmpty());
    QVERIFY(m_rec.events.isEmpty());
    m_rec.ready = true;
    scheduler.Tick();
    // Once ready, the next tick fires the overdue bid.
    QCOMPARE(m_actions.bids, QStringList{u"4001"_s});
}

void TestScheduler::preciseTimerArmsForMomentAndPreparation()
{
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    // Start arms the precise timer; with no listings there is nothing to arm for.
    scheduler.Start();
    QVERIFY(!scheduler.ArmedIntervalMs());

    // Prepared: armed for the moment itself.
    Add(Pending(u"4001"_s, kEbay.AddMSecs(90250)));
    // Rearm works out the wake-up again after the list has changed.
    scheduler.Rearm();
    // ArmedIntervalMs is the time from eBay now to the wake-up, here the full 90.25 s.
    QCOMPARE(scheduler.ArmedIntervalMs(), std::optional<int>(90250));
    // ArmedFor gives the wake-up in eBay time, the listing's moment.
    QCOMPARE(scheduler.ArmedFor(), std::optional<DateTime>(kEbay.AddMSecs(90250)));

    // Not yet prepared, six minutes to go: the preparation point comes first.
    Auction& b = Add(Pending(u"4002"_s, kEbay.AddSecs(360)));
    b.SetMyBidPreSnipeLoginTime(QString());
    scheduler.Rearm();
    // Between a moment at 90.25 s and a preparation point at 360 − 300 = 60 s the earlier wins.
    QCOMPARE(scheduler.ArmedIntervalMs(), std::optional<int>(60000));

    // The clock's offset moves the wake-up with it.
    m_clock.SetOffsetMSecs(10000);
    scheduler.Rearm();
    // A 10 s offset brings the clock 10 s nearer: 60000 becomes 50000.
    QCOMPARE(scheduler.ArmedIntervalMs(), std::optional<int>(50000));

    // Nothing pending: not armed. Switched off: not armed.
    b.SetMyBidStatus(QString());
    m_list.Item(0).SetMyBidStatus(u"PLACED"_s);
    scheduler.Rearm();
    // With neither listing pending nothing is armed.
    QVERIFY(!scheduler.ArmedIntervalMs());
    m_list.Item(0).SetMyBidStatus(u"PENDING"_s);
    // Disabling the precise timer clears the wake-up at once, without a Rearm.
    scheduler.SetPreciseTimerEnabled(false);
    QVERIFY(!scheduler.ArmedIntervalMs());
    scheduler.Stop();
}

void TestScheduler::preciseTimerNeverFiresEarly()
{
    // The test clock stands still while the real timer runs: a wake-up before the clock reaches the moment
    // must not fire, however it came about.
    Add(Pending(u"4001"_s, kEbay.AddMSecs(300)));
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Start();
    // Armed for 300 ms, the distance to the moment on the standing test clock.
    QCOMPARE(scheduler.ArmedIntervalMs(), std::optional<int>(300));
    // Whatever wake-up comes in these 450 ms of real time finds the test clock unmoved: no bid,
    // and the interval is still 300 ms.
    QTest::qWait(450);
    QVERIFY(m_actions.bids.isEmpty());
    QCOMPARE(scheduler.ArmedIntervalMs(), std::optional<int>(300));

    m_clock.AdvanceMSecs(299);
    scheduler.Rearm();
    // 299 ms on, 1 ms remains.
    QCOMPARE(scheduler.ArmedIntervalMs(), std::optional<int>(1));
    // Even after 50 ms of real time the test clock stays 1 ms short, so nothing fires.
    QTest::qWait(50);
    QVERIFY(m_actions.bids.isEmpty());

    // Due: at once, not at the next whole second.
    m_clock.AdvanceMSecs(1);
    QElapsedTimer elapsed;
    elapsed.start();
    scheduler.Rearm();
    // At the moment itself the interval is 0, and the bid must go out within 500 ms of real time.
    QCOMPARE(scheduler.ArmedIntervalMs(), std::optional<int>(0));
    QTRY_COMPARE_WITH_TIMEOUT(m_actions.bids, QStringList{u"4001"_s}, 900);
    QVERIFY(elapsed.elapsed() < 500);
    scheduler.Stop();
}
// Each row gives the listings' refresh seconds and time-remaining texts, and the hold
// GetHoldRefresh must return for them.
void TestScheduler::holdRefresh_data()
{
    QTest::addColumn<QList<int>>("refreshSecs");
    QTest::addColumn<QStringList>("timeRemaining");
    QTest::addColumn<int>("hold");

    // One and a half times the 9 s total would be 13.5, yet the row expects 15, the 5 s per
    // listing that short refreshes get.
    QTest::newRow("three listings of 2, 3, 4 s")
        << QList<int>{2, 3, 4} << QStringList{u"x"_s, u"x"_s, u"x"_s} << 15;
    QTest::newRow("three listings of 10 s")
        << QList<int>{10, 10, 10} << QStringList{u"x"_s, u"x"_s, u"x"_s} << 45;
    // One and a half times 7 s is 10.5, and the half goes to the even 10; 9 s gives 13.5, which
    // goes up to 14.
    QTest::newRow("a half rounds to even, down") << QList<int>{7} << QStringList{u"x"_s} << 10;
    QTest::newRow("a half rounds to even, up") << QList<int>{9} << QStringList{u"x"_s} << 14;
    // A listing whose time remaining reads Item Ended is left out, while Auction Ended still
    // counts: 20 s gives 30.
    QTest::newRow("item ended does not count, auction ended does")
        << QList<int>{40, 20} << QStringList{u"Item Ended"_s, u"Auction Ended"_s} << 30;
    // An empty list holds for 0 s.
    QTest::newRow("no listings") << QList<int>{} << QStringList{} << 0;
}

void TestScheduler::holdRefresh()
{
    QFETCH(QList<int>, refreshSecs);
    QFETCH(QStringList, timeRemaining);
    QFETCH(int, hold);
    // The listings carry only a number, refresh seconds and a time remaining, with no bid.
    for (qsizetype i = 0; i < refreshSecs.size(); ++i) {
        Auction a;
        a.SetNumber(QString::number(5000 + i));
        a.SetLastRefreshSeconds(refreshSecs[i]);
        a.SetTimeRemaining(timeRemaining[i]);
        Add(std::move(a));
    }
    // GetHoldRefresh is a free function over the list, with no scheduler involved.
    QCOMPARE(GetHoldRefresh(m_list), hold);
}

void TestScheduler::earliestPendingMomentSkipsEndedListings()
{
    // An empty list has no earliest moment.
    QVERIFY(!EarliestPendingMoment(m_list));
    Auction& ended = Add(Pending(u"4001"_s, kEbay.AddSecs(10)));
    // An end-time field reading Auction Ended, with a leading blank, takes 4001 out although its
    // moment is the earliest.
    ended.SetEndTime(u" Auction Ended"_s);
    Add(Pending(u"4002"_s, kEbay.AddSecs(50)));
    Auction& placed = Add(Pending(u"4003"_s, kEbay.AddSecs(20)));
    // PLACED at 20 s is not pending.
    placed.SetMyBidStatus(u"PLACED"_s);
    Add(Pending(u"4004"_s, kEbay.AddSecs(40)));
    // Of the pending listings left, 40 s beats 50 s regardless of list order.
    QCOMPARE(EarliestPendingMoment(m_list), std::optional<DateTime>(kEbay.AddSecs(40)));
}

// A listing as the page read after its end shows it: ended, with the user as high bidder.
void ShowWon(Auction& a)
{
    // Item Ended, the bid's own user as high bidder, and the change flag set as a refresh after a
    // change leaves it.
    a.SetTimeRemaining(u"Item Ended"_s);
    a.SetHighBidder(u"me_myself"_s);
    a.SetBidsChangeFlag(true);
}

// Whether the page already shows the listing ended when the refresh right after the bid reads it,
// and whether the change flag survives.
void TestScheduler::resultRefreshRaisesNoSecondAlert_data()
{
    QTest::addColumn<bool>("endedAtTheRefresh");
    QTest::addColumn<bool>("flagKept");
    // The refresh right after the bid sees the bid itself: that change is the reported result.
    QTest::newRow("running") << false << false;
    // A listing already over has an outcome of its own to announce.
    QTest::newRow("ended") << true << true;
}

void TestScheduler::resultRefreshRaisesNoSecondAlert()
{
    QFETCH(bool, endedAtTheRefresh);
    QFETCH(bool, flagKept);
    Add(Pending(u"4001"_s, kEbay));
    m_actions.onUpdate = [&](Auction& a) {
        // The page shows the new bid: the bid count and price changed.
        a.SetBids(4);
        // The flag is set as the page read sets it after a new bid.
        a.SetBidsChangeFlag(true);
        if (endedAtTheRefresh)
            ShowWon(a);
    };
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();

    // Either way only the bid's own alert is raised.
    QCOMPARE(m_rec.alerts.size(), 1);
    QVERIFY(m_rec.events.contains(u"update:4001"_s));
    // A running listing has the flag cleared after the result refresh; an ended one keeps it for
    // its outcome.
    QCOMPARE(m_list.Item(0).BidsChangeFlag(), flagKept);
}

void TestScheduler::firedSnipeOutcomeReadSecondsAfterTheEnd()
{
    // The snipe goes out 8 seconds before the end.
    Add(Pending(u"4001"_s, kEnds.AddSecs(-8)));
    bool pageShowsEnd = false;
    m_actions.onUpdate = [&](Auction& a) {
        if (pageShowsEnd)
            ShowWon(a);
    };
    SnipeScheduler scheduler(m_rec, &m_actions, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    // Sets the test clock so eBay time is the given seconds after the end, clears the events, and
    // returns how many page reads that tick made.
    const auto tickAt = [&](int secsAfterEnd) {
        m_clock.Set(kEnds.AddSecs(secsAfterEnd).AddHours(-kDifferential));
        m_rec.events.clear();
        scheduler.Tick();
        return m_rec.events.count(u"update:4001"_s);
    };
    QCOMPARE(tickAt(-8), 1); // fired, and read at once
    QCOMPARE(m_actions.bids, QStringList{u"4001"_s});
    // Two seconds after the end is too early for the outcome read.
    QCOMPARE(tickAt(2), 0);
    // Three seconds after the end the page is read again, and every ten seconds while it does not show the
    // end yet.
    QCOMPARE(tickAt(3), 1);
    // Nine seconds after the read at 3 s, too soon for another.
    QCOMPARE(tickAt(12), 0);
    pageShowsEnd = true;
    // Ten seconds after the last read, and the page now shows the end: the flag is kept and the
    // grid rebuilt.
    QCOMPARE(tickAt(13), 1);
    QVERIFY(m_list.Item(0).BidsChangeFlag());
    QVERIFY(m_rec.events.contains(u"populate"_s));
    // Once the page has shown the end the listing is left to the ordinary refresh.
    QCOMPARE(tickAt(30), 0);
    QCOMPARE(tickAt(300), 0);
}

void TestScheduler::snipeAgainstTheSimulator()
{
    // The program's own bid placement, preparation and refresh against the simulator: prepared ahead, the
    // snipe itself sends only the confirmation.
    EbaySim sim;
    QVERIFY(sim.Start());
    // All requests go to the simulator, and the differential source gives the three hours the
    // local clock is behind.
    SetHostsOverride(sim.BaseUrl());
    SetTimeDifferentialSource([] { return kDifferential; });
    ResetSignInState();
    sim.SetNow(kEbay);
    sim.SetUser(u"me_myself"_s, u"sesame"_s);
    SimListing l;
    l.item = u"7100200300"_s;
    l.title = u"Pocket watch"_s;
    l.seller = u"sam_seller"_s;
    l.price = M("5.00");
    l.startPrice = M("1.00");
    l.bids = 2;
    l.highBidder = u"joe_bidder"_s;
    // The leader's 6.00 maximum is below the 10.00 bid, so the snipe takes the lead.
    l.highBidderMax = M("6.00");
    l.starts = kEbay.AddDays(-3);
    l.ends = kEbay.AddSecs(120);
    sim.SetListing(l);

    // The moment, 100 s ahead, lies within five minutes, so the first tick prepares instead of
    // firing.
    Auction a = Pending(l.item, kEbay.AddSecs(100));
    a.SetMyBidPreSnipeLoginTime(QString());
    // A minimum of 5.50 stays under the 10.00 maximum, so the listing is not treated as outbid
    // beforehand.
    a.SetMinimumBid(M("5.50"));
    a.SetEndTime(l.ends.ToText());
    Add(std::move(a));

    // The real actions, not the fake, so preparation, bid and refresh all go to the simulator.
    SnipeActions real;
    SnipeScheduler scheduler(m_rec, &real, nullptr, EngineThreading::Inline);
    scheduler.SetAuctions(&m_list);
    scheduler.Tick();
    // Preparation leaves a bid key on the listing that is neither blank nor XXX.
    QVERIFY(!m_list.Item(0).MyBidKey().trimmed().isEmpty());
    QVERIFY(m_list.Item(0).MyBidKey() != u"XXX"_s);
    QCOMPARE(m_list.Item(0).MyBidStatus(), u"PENDING"_s);

    // The preparation's requests are cleared so only the snipe's are counted.
    sim.ClearRequests();
    // The test clock and the simulator's eBay clock both move 100 s and reach the moment together.
    m_clock.AdvanceSecs(100);
    sim.SetNow(kEbay.AddSecs(100));
    scheduler.Tick();

    QCOMPARE(m_list.Item(0).MyBidStatus(), u"PLACED"_s);
    QVERIFY(m_rec.alerts.contains(u"Pending bid for auction 7100200300 (Brass telescope 7100200300) "
                                  u"successfully placed! You are currently "
                                  u"the high bidder."_s));
    const QList<SimRequest> requests = sim.Requests();
    QVERIFY(!requests.isEmpty());
    // The snipe's first request carries the prepared key and mode=1, the confirmation step.
    QVERIFY(requests.first().query.contains(u"key="_s));
    QVERIFY(requests.first().query.contains(u"mode=1"_s));
    int bidRequests = 0;
    for (const SimRequest& r : requests)
        bidRequests += r.query.contains(u"MakeBid"_s) ? 1 : 0;
    // Exactly one request of the snipe names MakeBid.
    QCOMPARE(bidRequests, 1);
    // The refresh after the bid read the listing again.
    QCOMPARE(m_list.Item(0).HighBidder(), u"me_myself"_s);
    QCOMPARE(sim.Listing(l.item)->highBidder, u"me_myself"_s);

    // Global overrides go back so the following tests use the fakes again.
    SetHostsOverride(QString());
    SetTimeDifferentialSource({});
    ResetSignInState();
    Transport().ClearCookie(false);
}

// The real wall clock as a DateTime, for the tests that run on the system clock.
DateTime SystemNow()
{
    return DateTime::FromQDateTime(QDateTime::currentDateTime());
}

void TestScheduler::GoLive(EbaySim& sim)
{
    QVERIFY(sim.Start());
    // Clearing the test clock leaves the code on the system clock, whose offset is zeroed.
    SetCurrentClock(nullptr);
    TheSystemClock().SetOffsetMSecs(0);
    SetHostsOverride(sim.BaseUrl());
    // A differential of 0 makes eBay time equal to local time.
    SetTimeDifferentialSource([] { return 0.0f; });
    ResetSignInState();
    Transport().ClearCookie(false);
    // The simulator's clock starts at the real now and keeps running, so both sides agree.
    sim.SetNow(SystemNow());
    sim.SetClockRunning(true);
    sim.SetUser(u"me_myself"_s, u"sesame"_s);
}

// Undoes GoLive: the test clock returns, and host, differential, sign-in and cookie state are
// reset.
void TestScheduler::LeaveLive()
{
    SetCurrentClock(&m_clock);
    TheSystemClock().SetOffsetMSecs(0);
    SetHostsOverride(QString());
    SetTimeDifferentialSource({});
    ResetSignInState();
    Transport().ClearCookie(false);
}

Auction& TestScheduler::AddLive(EbaySim& sim, const QString& item, const DateTime& moment, const char* amount)
{
    SimListing l;
    l.item = item;
    l.title = u"Listing "_s + item;
    l.seller = u"sam_seller"_s;
    l.price = M("5.00");
    l.startPrice = M("1.00");
    l.bids = 2;
    l.highBidder = u"joe_bidder"_s;
    l.highBidderMax = M("6.00");
    l.starts = moment.AddDays(-3);
    // The listing ends ten minutes after the moment, so the bid arrives well before the end.
    l.ends = moment.AddSecs(600);
    sim.SetListing(l);
    Auction a = Pending(item, moment);
    a.SetDescription(l.title);
    // The amount is the caller's, 30.00 by default, above the leader's 6.00 maximum.
    a.SetMyBidAmount(M(amount));
    // Unprepared, so the scheduler prepares it once the moment is within five minutes.
    a.SetMyBidPreSnipeLoginTime(QString());
    a.SetEndTime(l.ends.ToText());
    a.SetMinimumBid(M("5.50"));
    a.SetBids(2);
    // Returns the stored listing, so the caller can change it further.
    return Add(std::move(a));
}

// When each request of the simulator's record arrived, by what it asked for.
DateTime ArrivalOf(const QList<SimRequest>& requests, const QString& queryPart)
{
    // The first matching request wins; a zero DateTime means none matched, which the tests check
    // with IsZero.
    for (const SimRequest& r : requests) {
        if (r.query.contains(queryPart))
            return DateTime::FromQDateTime(r.arrival);
    }
    return DateTime();
}

void TestScheduler::crowdedBidsLeaveAtTheirMoments()
{
    // Two snipes 300 ms apart whose confirmations eBay answers only after 1.5 s, while a third listing is
    // being prepared and the clock synchronised, each of those waiting 2.8 s for eBay. Nothing of that may
    // hold a due bid: each confirmation leaves at its own moment.
    EbaySim sim;
    GoLive(sim);
    const DateTime start = SystemNow();
    const QString a = u"7100300001"_s;
    const QString b = u"7100300002"_s;
    const QString c = u"7100300003"_s;
    // Both moments lie a few seconds ahead, so both listings are prepared at once.
    AddLive(sim, a, start.AddMSecs(2500));
    AddLive(sim, b, start.AddMSecs(2800));
    // Own-thread engine with no actions passed; the simulator's record shows its requests.
    SnipeScheduler scheduler(m_rec, nullptr, nullptr, EngineThreading::OwnThread);
    scheduler.SetAuctions(&m_list);
    scheduler.Start();
    // Both preparations must finish within 2 s, before the faults below are added.
    QTRY_VERIFY_WITH_TIMEOUT(!m_list.Item(a)->MyBidPreSnipeLoginTime().isEmpty() &&
                                 !m_list.Item(b)->MyBidPreSnipeLoginTime().isEmpty(),
                             2000);

    // Confirmations are held 1.5 s each; the preparation of c and one time request are held 2.8 s.
    sim.AddFault(u"&mode=1"_s, SimFaultKind::Delay, -1, 1500);
    sim.AddFault(u"MakeBid&item="_s + c + u"&quant"_s, SimFaultKind::Delay, 1, 2800);
    sim.AddFault(u"TimeShow"_s, SimFaultKind::Delay, 1, 2800);
    // With synchronisation on and c 240 s ahead, a synchronisation falls due along with c's
    // preparation.
    CurrentSettings().SynchBeforeSnipe = true;
    AddLive(sim, c, start.AddSecs(240));
    // PendingChanged tells the scheduler the list has a new pending bid.
    scheduler.PendingChanged();

    QTRY_VERIFY_WITH_TIMEOUT(
        m_list.Item(a)->MyBidStatus() == u"PLACED" && m_list.Item(b)->MyBidStatus() == u"PLACED", 10000);
    const QList<SimRequest> requests = sim.Requests();
    // Arrival times found by the query text of each kind of request.
    const DateTime confirmedA = ArrivalOf(requests, u"item="_s + a + u"&key="_s);
    const DateTime confirmedB = ArrivalOf(requests, u"item="_s + b + u"&key="_s);
    const DateTime prepC = ArrivalOf(requests, u"item="_s + c + u"&quant"_s);
    const DateTime synch = ArrivalOf(requests, u"TimeShow"_s);
    QVERIFY(!prepC.IsZero() && !synch.IsZero());
    // Both left within a second of their moments, long before any slow answer could have freed them...
    QVERIFY2(start.AddMSecs(2500).MSecsTo(confirmedA) < 1000, qPrintable(confirmedA.ToText()));
    QVERIFY2(start.AddMSecs(2800).MSecsTo(confirmedB) < 1000, qPrintable(confirmedB.ToText()));
    // ... while the preparation and the synchronisation still waited for eBay, and the first bid as well.
    QVERIFY(confirmedA < prepC.AddMSecs(2800) && confirmedA < synch.AddMSecs(2800));
    // b's confirmation arrived before a's held answer, 1.5 s after a's arrival.
    QVERIFY(confirmedB < confirmedA.AddMSecs(1500));
    for (const QString& item : {a, b})
        QVERIFY(m_rec.alerts.contains(u"Pending bid for auction "_s + item + u" (Listing "_s + item +
                                      u") successfully placed! You are currently the high bidder."_s));
    // The setting and global state are put back for the following tests.
    scheduler.Stop();
    CurrentSettings().SynchBeforeSnipe = false;
    LeaveLive();
}

void TestScheduler::resultsOutOfOrderAndEachFiredOnce()
{
    // The first bid's answer comes late, the second's at once: each listing gets its own result when its
    // answer arrives, and no tick, however often it comes meanwhile, fires a bid twice.
    EbaySim sim;
    GoLive(sim);
    const DateTime start = SystemNow();
    const QString a = u"7100300011"_s;
    const QString b = u"7100300012"_s;
    AddLive(sim, a, start.AddMSecs(800));
    // Below eBay's minimum bid, which the listing here has not seen yet: eBay refuses it.
    AddLive(sim, b, start.AddMSecs(1000), "1.00").SetMinimumBid(M("0.50"));
    // a's confirmation is held 1.2 s once, so b's answer, sent 0.2 s later, comes back first.
    sim.AddFault(u"item="_s + a + u"&key="_s, SimFaultKind::Delay, 1, 1200);
    SnipeScheduler scheduler(m_rec, nullptr, nullptr, EngineThreading::OwnThread);
    scheduler.SetAuctions(&m_list);
    scheduler.Start();
    QTimer hammer;
    // Ticks and rearms every 5 ms while the bids are in flight, to tempt a second firing.
    connect(&hammer, &QTimer::timeout, this, [&] {
        scheduler.Tick();
        scheduler.Rearm();
    });
    hammer.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_list.Item(a)->MyBidStatus() != u"PENDING" && m_list.Item(b)->MyBidStatus() != u"PENDING", 10000);
    hammer.stop();
    // A short pause after stopping lets late work finish before the checks.
    QTest::qWait(300);
    scheduler.Stop();

    QCOMPARE(m_list.Item(a)->MyBidStatus(), u"PLACED"_s);
    QCOMPARE(m_list.Item(b)->MyBidStatus(), u"OUTBID"_s);
    const QString placedA = u"Pending bid for auction "_s + a + u" (Listing "_s + a +
                            u") successfully placed! You are currently the high bidder."_s;
    const QString refusedB = u"Pending bid for auction "_s + b + u" (Listing "_s + b +
                             u") not placed because your bid fell below the minimum bid amount (either below "
                             u"current bid or next bid increment)."_s;
    QVERIFY(m_rec.alerts.indexOf(refusedB) >= 0);
    // b's refusal is alerted before a's placement, in the order the answers arrived.
    QVERIFY(m_rec.alerts.indexOf(refusedB) < m_rec.alerts.indexOf(placedA));
    int confirmations = 0;
    for (const SimRequest& r : sim.Requests())
        confirmations += r.query.contains(u"&mode=1"_s) ? 1 : 0;
    // Only one confirmation request reached the simulator despite the hammering.
    QCOMPARE(confirmations, 1);
    // The simulator's history on a ends with the user's bid.
    QCOMPARE(sim.Listing(a)->history.last().user, u"me_myself"_s);
    // The refresh timer rested while either bid waited, and came back once both had reported.
    QCOMPARE(m_rec.events.count(u"timer:off"_s), 1);
    QCOMPARE(m_rec.events.count(u"timer:on"_s), 1);
    QVERIFY(m_rec.events.lastIndexOf(u"timer:on"_s) > m_rec.events.lastIndexOf(u"alert:"_s + placedA));
    LeaveLive();
}

void TestScheduler::cliSnipeAndWatch()
{
#ifndef MORVASK_CLI
    // Skipped when the companion's build path is not defined.
    QSKIP("morvask-cli is not built");
#else
    // The companion in a process of its own against a simulator on this test's threads. The simulator's eBay
    // clock shows any time: watch synchronises the companion's clock with it first.
    EbaySim sim;
    QVERIFY(sim.Start());
    // The simulator's eBay clock starts at a time unrelated to the machine's own.
    const DateTime ebayStart = DateTime::FromParts(2004, 2, 9, 15, 0, 0);
    sim.SetNow(ebayStart);
    sim.SetClockRunning(true);
    sim.SetUser(u"me_myself"_s, u"sesame"_s);
    SimListing l;
    l.item = u"7100200400"_s;
    l.title = u"Carriage clock"_s;
    l.seller = u"sam_seller"_s;
    l.price = M("20.00");
    l.startPrice = M("5.00");
    l.bids = 1;
    l.highBidder = u"joe_bidder"_s;
    l.highBidderMax = M("21.00");
    l.starts = ebayStart.AddDays(-7);
    // The listing ends 12 s after the simulator's start, leaving time for snipe and watch.
    l.ends = ebayStart.AddSecs(12);
    sim.SetListing(l);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString file = home.filePath(u"Auctions.dat"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The companion's home and config go to the temporary folder, the password comes by
    // environment, and a fixed locale keeps its output predictable.
    env.insert(u"MORVASK_HOME"_s, home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    env.insert(u"MORVASK_PASSWORD"_s, u"sesame"_s);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);

    // Runs the companion and returns its exit code with stdout and stderr in out; a timeout kills
    // it and returns -1, leaving out untouched.
    const auto run = [&](const QStringList& args, int timeoutMs, QString* out) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MORVASK_CLI), args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        *out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };

    // Five seconds before the end, by the listing's own end time.
    QString out;
    // snipe stores a pending bid 5 s before the end, with --now supplying the simulator's time.
    QCOMPARE(run({u"snipe"_s, file, l.item, u"--amount"_s, u"30.00"_s, u"--user"_s, u"me_myself"_s,
                  u"--before"_s, u"5"_s, u"--hosts"_s, sim.BaseUrl(), u"--now"_s, sim.Now().ToText(),
                  u"--time-differential"_s, u"0"_s},
                 30000, &out),
             0);
    {
        Auctions stored;
        stored.SetSaveOnDiscard(false);
        QVERIFY(stored.Load(file));
        QCOMPARE(stored.Count(), 1);
        const Auction& a = stored.Item(0);
        QCOMPARE(a.MyBidStatus(), u"PENDING"_s);
        QCOMPARE(a.MyBidAmount(), M("30.00"));
        QCOMPARE(a.MyBidQuantity(), qint16(1));
        QCOMPARE(a.MyBidUserID(), u"me_myself"_s);
        QCOMPARE(a.MyBidPassword(), u"sesame"_s);
        // The moment is the listing's end less the --before seconds.
        QCOMPARE(a.MyBidWhenToPlace(), l.ends.AddSecs(-5));
    }
    // The password must not appear anywhere in the companion's output.
    QVERIFY2(!out.contains(u"sesame"_s), qPrintable(out));

    // watch with --synch sets its clock from the simulator's, then places the bid.
    QCOMPARE(run({u"watch"_s, file, u"--synch"_s, u"--hosts"_s, sim.BaseUrl()}, 60000, &out), 0);
    QVERIFY2(out.contains(u"Pending bid for auction 7100200400 (Carriage clock) successfully placed! You are "
                          u"currently the high bidder."_s),
             qPrintable(out));
    Auctions stored;
    stored.SetSaveOnDiscard(false);
    QVERIFY(stored.Load(file));
    QCOMPARE(stored.Item(0).MyBidStatus(), u"PLACED"_s);
    const std::optional<SimListing> after = sim.Listing(l.item);
    // The simulator shows the user as high bidder after the bid.
    QCOMPARE(after->highBidder, u"me_myself"_s);

    // The confirmation reached eBay before the end, near the moment by eBay's own clock: the synchronised
    // clock runs up to a second ahead of eBay's, as it is set one second on from a whole-second reading.
    DateTime confirmed;
    // Keeps the eBay time of the last request carrying mode=1.
    for (const SimRequest& r : sim.Requests()) {
        if (r.query.contains(u"mode=1"_s))
            confirmed = r.ebayTime;
    }
    QVERIFY(!confirmed.IsZero());
    QVERIFY2(confirmed < l.ends, qPrintable(confirmed.ToText()));
    // At most six seconds before the end: the five of --before plus up to one second of clock
    // lead.
    QVERIFY2(confirmed >= l.ends.AddSecs(-6), qPrintable(confirmed.ToText()));
#endif
}

// QtTest main without a GUI; the moc include is needed for the Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
