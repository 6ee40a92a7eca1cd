// The main window's decisions without widgets: the grid's rows, texts, colours and change alerts, its
// column arithmetic, and the refresh cycle's countdown, hold before a snipe and refresh results.

#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "engine/RefreshCycle.h"
#include "support/TestSupport.h"
#include "ui/AuctionGrid.h"
#include "ui/Colors.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Builds an open listing with every field the grid shows filled, so each test only changes the
// fields it is about.
Auction Listing(const QString& number, const QString& description = u"Brass telescope"_s)
{
    Auction a;
    a.SetNumber(number);
    a.SetDescription(description);
    a.SetAuctionCurrency(u"USD"_s);
    a.SetCurrentPrice(M("12.50"));
    a.SetBids(3);
    a.SetQuantity(1);
    a.SetHighBidder(u"joe_bidder"_s);
    a.SetSeller(u"sam_seller"_s);
    a.SetTimeRemaining(u"2 days 3 hours +"_s);
    a.SetEndTime(u"2004-02-11 15:30:00"_s);
    return a;
}

// Stands in for the grid's alert and sound outlet, recording alerts, played paths and beeps.
// alertShowsWindow makes each raised alert mark the alert window visible, as a real alert window
// opening would; visible can also be set directly.
class RecordingEvents : public GridEvents
{
public:
    void RaiseAlert(const QString& message) override
    {
        alerts << message;
        if (alertShowsWindow)
            visible = true;
    }
    bool PlayWave(const QString& path) override
    {
        played << path;
        return soundPlays;
    }
    void Beep() override { ++beeps; }
    bool AlertWindowVisible() const override { return visible; }

    QStringList alerts;
    QStringList played;
    int beeps = 0;
    bool soundPlays = true;
    bool visible = false;
    bool alertShowsWindow = true;
};

// Settings as a fresh store gives them, for the fields the grid reads.
Settings GridSettings()
{
    Settings s;
    s.AlertAllChanges = true;
    s.ShowIcons = true;
    s.PlaySounds = true;
    s.BidChangeSoundFile = u"/snd/alert.wav"_s;
    s.EbayID = u"me_buyer"_s;
    s.RefreshMinutes = 5;
    return s;
}

// Default grid colours, shared by the row-format and rebuild tests as the expected background
// values.
const GridColors kColors;

// Stands in for the main window during a refresh cycle, recording panel texts, busy-state calls,
// update requests, grid rebuilds, beeps and periodic jobs. panelDuringUpdate, when set, is written
// to panel 1 inside UpdateAuctions, to act as a message set while a refresh runs; updateWorks
// decides the update's result.
class CycleHost : public RefreshCycleHost
{
public:
    Auctions* RefreshList() override { return &list; }
    QString Panel1Text() const override { return panel1; }
    void SetPanel1Text(const QString& text) override { panel1 = text; }
    void SetPanel2Text(const QString& text) override { panel2 = text; }
    void SetRefreshBusy(bool busy) override { busyCalls << busy; }
    void SetWaitCursor(bool) override {}
    bool UpdateAuctions(const QString& itemNumbers) override
    {
        updates << itemNumbers;
        if (!panelDuringUpdate.isEmpty())
            panel1 = panelDuringUpdate;
        return updateWorks;
    }
    void PopulateGrid() override { ++rebuilds; }
    void EnableDisableRowOptions() override {}
    void Beep() override { ++beeps; }
    void SynchronizeTimeToEbay() override { ++synchs; }
    void PerformScheduledUpdatesCheck() override { ++updateChecks; }
    float TimeDifferential() override { return 0; }

    Auctions list;
    QString panel1;
    QString panel2;
    QString panelDuringUpdate;
    QList<bool> busyCalls;
    QStringList updates;
    bool updateWorks = true;
    int rebuilds = 0;
    int beeps = 0;
    int synchs = 0;
    int updateChecks = 0;
};

} // namespace

class tst_AuctionGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramFolder(m_dir.path());
        // Fixes the locale to US English so money is formatted as "$1,234.50" and times as
        // "9:05:00 AM" whatever the machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SetCurrentClock(&m_clock);
    }
    void cleanupTestCase() { SetCurrentClock(nullptr); }
    // Resets the clock and removes the log file so each test's log checks see only its own lines.
    void init()
    {
        m_clock.Set(DateTime::FromParts(2004, 2, 9, 9, 5, 0));
        QFile::remove(m_dir.filePath(u"MorvaskLog.txt"_s));
    }

    void cellTexts_data();
    void cellTexts();
    void rowFormat_data();
    void rowFormat();
    void changeAlerts_data();
    void changeAlerts();
    void rebuildWalksEveryListing();
    void filter_data();
    void filter();
    void columnArithmetic();

    void countdown_data();
    void countdown();
    void holdBeforeSnipe();
    void refreshNowResults();
    void periodicJobs();
    void updateSelectedRows();

private:
    QTemporaryDir m_dir;
    TestClock m_clock;
};

// Each row sets the fields that vary the grid's text and lists the expected texts of the columns
// from Description to MyProxy. Prices use 1234.5, so "$1,234.50" shows grouping and two decimals.
void tst_AuctionGrid::cellTexts_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("usd");
    QTest::addColumn<int>("bids");
    QTest::addColumn<bool>("profit");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("reserve");
    QTest::addColumn<QStringList>("expected"); // columns 2 to 7

    QTest::newRow("dollars") << u"USD"_s << u"0"_s << 3 << false << u"0"_s << QString() << QString()
                             << QStringList{
                                    u"Brass telescope"_s, u"$1,234.50"_s, u"3"_s, u"1"_s, u"N/A"_s, u"N/A"_s};
    QTest::newRow("pounds with a dollar figure")
        << u"GBP"_s << u"2100.25"_s << 3 << false << u"0"_s << QString() << QString()
        << QStringList{
               u"Brass telescope ($2,100.25)"_s, u"GBP 1,234.50"_s, u"3"_s, u"1"_s, u"N/A"_s, u"N/A"_s};
    QTest::newRow("currency ending in $")
        << u"C $"_s << u"0"_s << 3 << false << u"1500"_s << QString() << QString()
        << QStringList{u"Brass telescope"_s, u"C $1,234.50"_s, u"3"_s, u"1"_s, u"N/A"_s, u"C $1,500.00"_s};
    QTest::newRow("no bid count, notes, reserve not met")
        << u"USD"_s << u"0"_s << -1 << false << u"20"_s << u" call seller "_s << u"RESERVE NOT MET"_s
        << QStringList{u"     Brass telescope (reserve not met)"_s,
                       u"$1,234.50"_s,
                       u"N/A"_s,
                       u"1"_s,
                       u"N/A"_s,
                       u"$20.00"_s};
    QTest::newRow("reserve met, profit tracked")
        << u"USD"_s << u"0"_s << 0 << true << u"0"_s << QString() << u"RESERVE MET"_s
        << QStringList{
               u"Brass telescope (reserve met)"_s, u"$1,234.50"_s, u"0"_s, u"1"_s, u"$7.25"_s, u"N/A"_s};
}

void tst_AuctionGrid::cellTexts()
{
    QFETCH(QString, currency);
    QFETCH(QString, usd);
    QFETCH(int, bids);
    QFETCH(bool, profit);
    QFETCH(QString, proxy);
    QFETCH(QString, notes);
    QFETCH(QString, reserve);
    QFETCH(QStringList, expected);

    // Number, description and time remaining are given with surrounding spaces to check that the
    // grid trims them.
    Auction a = Listing(u" 3012345678 "_s, u"  Brass telescope "_s);
    a.SetAuctionCurrency(currency);
    a.SetCurrentPrice(M("1234.5"));
    a.SetPriceInUSD(*Money::Parse(usd, u"."_s));
    a.SetBids(qint16(bids));
    a.SetTrackingProfit(profit);
    a.SetCurrentProfit(M("7.25"));
    a.SetMyBidAmount(*Money::Parse(proxy, u"."_s));
    a.SetNotes(notes);
    a.SetReserveStatus(reserve);
    a.SetTimeRemaining(u" 1 day 2 hours "_s);

    // Expected per row: a non-dollar listing with a dollar figure appends it to the description,
    // "(\$2,100.25)"; a currency ending in "$" is joined to the amount without a space; a bid
    // count of -1 shows "N/A"; a zero proxy shows "N/A"; profit shows only when tracked; notes
    // with icons on indent the description by five spaces and set NotesIcon; a reserve status adds
    // "(reserve met)" or "(reserve not met)".
    const GridRow row = GridRowTexts(a, GridSettings());
    QCOMPARE(row.Text[GridColumn::Number], u"3012345678"_s);
    QCOMPARE(row.Text[GridColumn::Hidden], QString());
    QStringList shown;
    for (int c = GridColumn::Description; c <= GridColumn::MyProxy; ++c)
        shown << row.Text[c];
    QCOMPARE(shown, expected);
    QCOMPARE(row.Text[GridColumn::TimeRemaining], u"1 day 2 hours"_s);
    QCOMPARE(row.NotesIcon, !notes.trimmed().isEmpty());

    // Without icons the notes leave no room in the text.
    Settings noIcons = GridSettings();
    noIcons.ShowIcons = false;
    QVERIFY(!GridRowTexts(a, noIcons).Text[GridColumn::Description].startsWith(u' '));
}

void tst_AuctionGrid::rowFormat_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<QString>("myBidUserId");
    QTest::addColumn<QString>("reserve");
    // Flags are single letters so one string column can combine several conditions, as in "ca" or
    // "av".
    QTest::addColumn<QString>("flags");  // f flagged, x invalid description, r last refresh failed,
                                         // c changed, a alert raised, v alert window visible
    QTest::addColumn<int>("background"); // -1 none
    QTest::addColumn<quint32>("textColor");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("statusAfter");
    QTest::addColumn<bool>("alertRaisedAfter");

    // -1 in the background column means the row is expected to have no background colour at all.
    const int none = -1;
    // The cases, in short: PENDING gets its colour even if the configured user is high bidder;
    // being high bidder by the configured ID (case and spaces ignored) or by the bid's own user ID
    // turns the status into PLACED, unless the reserve is not met; OUTBID, BAD PASSWORD and BIDDER
    // BLOCKED, or PLACED with someone else high, get the outbid colour; "private auction" as high
    // bidder counts as placed; ERROR and CONNECTION DOWN give bold red.
    QTest::newRow("no bid") << QString() << u"joe"_s << QString() << QString() << QString() << none
                            << Colors::kBlack << false << QString() << false;
    QTest::newRow("pending") << u"PENDING"_s << u"joe"_s << u"me_sniper"_s << QString() << QString()
                             << int(kColors.Pending) << Colors::kBlack << false << u"PENDING"_s << false;
    QTest::newRow("pending while high stays pending")
        << u" PENDING "_s << u"ME_BUYER"_s << QString() << QString() << QString() << int(kColors.Pending)
        << Colors::kBlack << false << u" PENDING "_s << false;
    QTest::newRow("high below reserve")
        << QString() << u" Me_Buyer "_s << QString() << u"RESERVE NOT MET"_s << QString()
        << int(kColors.BelowReserve) << Colors::kBlack << false << QString() << false;
    QTest::newRow("high by configured ID turns placed")
        << QString() << u"me_buyer"_s << QString() << QString() << QString() << int(kColors.HighBidder)
        << Colors::kBlack << false << u"PLACED"_s << false;
    QTest::newRow("high by the bid's ID after outbid")
        << u"OUTBID"_s << u"SNIPER"_s << u"sniper"_s << QString() << QString() << int(kColors.HighBidder)
        << Colors::kBlack << false << u"PLACED"_s << false;
    QTest::newRow("outbid") << u"OUTBID"_s << u"joe"_s << QString() << QString() << QString()
                            << int(kColors.OutBid) << Colors::kBlack << false << u"OUTBID"_s << false;
    QTest::newRow("bad password") << u"BAD PASSWORD"_s << u"joe"_s << QString() << QString() << QString()
                                  << int(kColors.OutBid) << Colors::kBlack << false << u"BAD PASSWORD"_s
                                  << false;
    QTest::newRow("bidder blocked") << u"BIDDER BLOCKED"_s << u"joe"_s << QString() << QString() << QString()
                                    << int(kColors.OutBid) << Colors::kBlack << false << u"BIDDER BLOCKED"_s
                                    << false;
    QTest::newRow("placed but beaten")
        << u"PLACED"_s << u"joe"_s << QString() << QString() << QString() << int(kColors.OutBid)
        << Colors::kBlack << false << u"PLACED"_s << false;
    QTest::newRow("placed in a private auction")
        << u"PLACED"_s << u"private auction"_s << QString() << QString() << QString()
        << int(kColors.HighBidder) << Colors::kBlack << false << u"PLACED"_s << false;
    QTest::newRow("bid error") << u"ERROR"_s << u"joe"_s << QString() << QString() << QString() << none
                               << Colors::kRed << true << u"ERROR"_s << false;
    QTest::newRow("connection down, refresh failed: red, not grey")
        << u"CONNECTION DOWN"_s << u"joe"_s << QString() << QString() << u"r"_s << none << Colors::kRed
        << true << u"CONNECTION DOWN"_s << false;
    // A failed refresh alone greys the text (kAppWorkspace) in bold, while flagged and invalid
    // rows stay black but bold.
    QTest::newRow("refresh failed") << QString() << u"joe"_s << QString() << QString() << u"r"_s << none
                                    << Colors::kAppWorkspace << true << QString() << false;
    QTest::newRow("marked") << QString() << u"joe"_s << QString() << QString() << u"f"_s << none
                            << Colors::kBlack << true << QString() << false;
    QTest::newRow("invalid listing") << QString() << u"joe"_s << QString() << QString() << u"x"_s << none
                                     << Colors::kBlack << true << QString() << false;
    QTest::newRow("changed") << QString() << u"joe"_s << QString() << QString() << u"c"_s << none
                             << Colors::kBlue << false << QString() << false;
    // An alert raised while the alert window is open keeps the changed row blue and the raised
    // flag. Once the window is closed the blue goes back to black and the flag is cleared, except
    // that red from an error wins over both.
    QTest::newRow("alerted, alert window open") << QString() << u"joe"_s << QString() << QString() << u"av"_s
                                                << none << Colors::kBlue << false << QString() << true;
    QTest::newRow("changed and alerted, alert window closed")
        << QString() << u"joe"_s << QString() << QString() << u"ca"_s << none << Colors::kBlack << false
        << QString() << false;
    QTest::newRow("alerted bid error, window closed: stays red")
        << u"ERROR"_s << u"joe"_s << QString() << QString() << u"ca"_s << none << Colors::kRed << true
        << u"ERROR"_s << false;
}

void tst_AuctionGrid::rowFormat()
{
    QFETCH(QString, status);
    QFETCH(QString, highBidder);
    QFETCH(QString, myBidUserId);
    QFETCH(QString, reserve);
    QFETCH(QString, flags);
    QFETCH(int, background);
    QFETCH(quint32, textColor);
    QFETCH(bool, bold);
    QFETCH(QString, statusAfter);
    QFETCH(bool, alertRaisedAfter);

    Auction a = Listing(u"3012345678"_s, flags.contains(u'x') ? u"** ERROR: AUCTION INVALID OR CANCELLED **"_s
                                                              : u"Brass telescope"_s);
    a.SetMyBidStatus(status);
    a.SetHighBidder(highBidder);
    a.SetMyBidUserID(myBidUserId);
    a.SetReserveStatus(reserve);
    a.SetFlagged(flags.contains(u'f'));
    a.SetLastRefreshFailed(flags.contains(u'r'));
    a.SetAlertRaised(flags.contains(u'a'));

    GridRow row = GridRowTexts(a, GridSettings());
    // Changed rows come into formatting already blue, so the text colour is preset here from the c
    // flag before FormatGridRow decides whether to keep it.
    row.TextColor = flags.contains(u'c') ? Colors::kBlue : Colors::kBlack;
    FormatGridRow(row, a, GridSettings(), kColors, flags.contains(u'v'));

    QCOMPARE(row.Background.has_value(), background >= 0);
    if (background >= 0)
        QCOMPARE(*row.Background, quint32(background));
    QCOMPARE(row.TextColor, textColor);
    QCOMPARE(row.Bold, bold);
    QCOMPARE(a.MyBidStatus(), statusAfter);
    QCOMPARE(a.AlertRaised(), alertRaisedAfter);

    // A rule that gives white leaves the row without a background of its own.
    GridColors white = kColors;
    white.Pending = white.OutBid = white.BelowReserve = white.HighBidder = Colors::kWhite;
    FormatGridRow(row, a, GridSettings(), white, flags.contains(u'v'));
    QVERIFY(!row.Background);
}

// option picks which one of the five alert settings is on; situation tweaks the listing to hit a
// case. alert is the expected message, or empty for none; sounds and beeps are the expected
// counts.
void tst_AuctionGrid::changeAlerts_data()
{
    QTest::addColumn<QString>("option"); // all, mine, outbid, snipe, none
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("playSounds");
    QTest::addColumn<bool>("soundPlays");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<int>("sounds");
    QTest::addColumn<int>("beeps");

    const QString change = u"Bid change in eBay auction 3012345678 - Brass telescope"_s;
    // With all changes on, a change raises the plain bid-change text and no sound is played here.
    // A win needs an ended listing, the configured ID as high bidder after trimming but in the
    // same letter case, and no unmet reserve; the price under one dollar prints as "$.50".
    QTest::newRow("all: a change") << u"all"_s << QString() << false << true << true << change << 0 << 0;
    QTest::newRow("all: won in dollars under one")
        << u"all"_s << u"won-usd"_s << false << true << true
        << u"*** CONGRATULATIONS!!! You won eBay auction 3012345678 - Brass telescope for $.50"_s << 0 << 0;
    QTest::newRow("all: won in pounds")
        << u"all"_s << u"won-gbp"_s << false << true << true
        << u"*** CONGRATULATIONS!!! You won eBay auction 3012345678 - Brass telescope for GBP 1,234.50"_s << 0
        << 0;
    QTest::newRow("all: ended high below reserve is no win")
        << u"all"_s << u"won-reserve"_s << false << true << true << change << 0 << 0;
    QTest::newRow("all: high bidder differs in letter case is no win")
        << u"all"_s << u"won-case"_s << false << true << true << change << 0 << 0;
    QTest::newRow("mine: a proxy of mine")
        << u"mine"_s << u"proxy"_s << false << true << true << change << 0 << 0;
    QTest::newRow("mine: my own sale")
        << u"mine"_s << u"seller"_s << false << true << true << change << 0 << 0;
    QTest::newRow("mine: someone else's")
        << u"mine"_s << QString() << false << true << true << QString() << 0 << 0;
    QTest::newRow("mine: no ID on either side counts as mine")
        << u"mine"_s << u"no-id"_s << false << true << true << change << 0 << 0;
    // The outbid message quotes the description untrimmed, hence "(  Brass telescope )", and only
    // an OUTBID status raises it.
    QTest::newRow("outbid: outbid") << u"outbid"_s << u"outbid"_s << false << true << true
                                    << u"You were outbid on item 3012345678 (  Brass telescope )"_s << 0 << 0;
    QTest::newRow("outbid: another change")
        << u"outbid"_s << QString() << false << true << true << QString() << 0 << 0;
    // Rows with no alert but a sound: with alerts limited to snipe results or off, a change only
    // plays the bid-change sound, and a sound that fails to play adds a beep. While the list is
    // loading even the all-changes setting only plays the sound.
    QTest::newRow("snipe results only: the sound")
        << u"snipe"_s << QString() << false << true << true << QString() << 1 << 0;
    QTest::newRow("none: sound file missing beeps")
        << u"none"_s << QString() << false << true << false << QString() << 1 << 1;
    QTest::newRow("none, sounds off: silence")
        << u"none"_s << QString() << false << false << true << QString() << 0 << 0;
    QTest::newRow("all while loading: only the sound")
        << u"all"_s << QString() << true << true << true << QString() << 1 << 0;
}

void tst_AuctionGrid::changeAlerts()
{
    QFETCH(QString, option);
    QFETCH(QString, situation);
    QFETCH(bool, loading);
    QFETCH(bool, playSounds);
    QFETCH(bool, soundPlays);
    QFETCH(QString, alert);
    QFETCH(int, sounds);
    QFETCH(int, beeps);

    Settings s = GridSettings();
    s.AlertAllChanges = option == u"all";
    s.AlertMyAuctions = option == u"mine";
    s.AlertOutBid = option == u"outbid";
    s.AlertSnipeResultOnly = option == u"snipe";
    s.AlertNone = option == u"none";
    s.PlaySounds = playSounds;

    Auction a = Listing(u"3012345678"_s, u"  Brass telescope "_s);
    if (situation.startsWith(u"won")) {
        a.SetTimeRemaining(u"Auction Ended"_s);
        a.SetHighBidder(u" me_buyer "_s);
        a.SetCurrentPrice(M("0.5"));
    }
    if (situation == u"won-gbp") {
        a.SetAuctionCurrency(u"GBP"_s);
        a.SetCurrentPrice(M("1234.5"));
        a.SetTimeRemaining(u"Item Ended"_s);
    }
    if (situation == u"won-reserve")
        a.SetReserveStatus(u"RESERVE NOT MET"_s);
    if (situation == u"won-case")
        a.SetHighBidder(u"ME_BUYER"_s);
    if (situation == u"proxy")
        a.SetMyBidAmount(M("20"));
    if (situation == u"seller")
        a.SetSeller(u"me_buyer"_s);
    if (situation == u"no-id")
        s.EbayID.clear();
    if (situation == u"outbid")
        a.SetMyBidStatus(u"OUTBID"_s);

    RecordingEvents events;
    events.soundPlays = soundPlays;
    // loading is passed straight through, and events collects what the change produced.
    HandleGridChange(a, s, loading, events);

    QCOMPARE(events.alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
    // The listing's AlertRaised flag must be set exactly when an alert went out.
    QCOMPARE(a.AlertRaised(), !alert.isEmpty());
    QCOMPARE(events.played.size(), sounds);
    if (sounds)
        QCOMPARE(events.played.first(), s.BidChangeSoundFile);
    QCOMPARE(events.beeps, beeps);
}

// Three listings: an open one and an ended one that both changed, and an ended one that did not.
void tst_AuctionGrid::rebuildWalksEveryListing()
{
    Auctions list;
    Auction open = Listing(u"1001"_s);
    open.SetBidsChangeFlag(true);
    list.AddLoaded(open);
    Auction ended = Listing(u"1002"_s);
    ended.SetTimeRemaining(u"Auction Ended"_s);
    ended.SetBidsChangeFlag(true);
    list.AddLoaded(ended);
    Auction quiet = Listing(u"1003"_s);
    quiet.SetTimeRemaining(u"Item Ended"_s);
    list.AddLoaded(quiet);

    // A change in a listing the filter hides still raises its alert; only shown rows come back, in order.
    RecordingEvents events;
    // The last argument is false, and events starts with the alert window closed; the first alert
    // then opens it, so the later changed row is still blue when formatted.
    const QList<GridRow> rows =
        BuildGridRows(list, GridSettings(), DisplayFilter::Closed, kColors, false, events);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].Text[GridColumn::Number], u"1002"_s);
    QCOMPARE(rows[1].Text[GridColumn::Number], u"1003"_s);
    QCOMPARE(events.alerts.size(), 2);
    QVERIFY(events.alerts[0].contains(u"1001"_s));
    // The alert window opened with the first alert: the changed row stays blue, the quiet one is black.
    QCOMPARE(rows[0].TextColor, Colors::kBlue);
    QCOMPARE(rows[1].TextColor, Colors::kBlack);
    // Every listing's change flag is cleared by the rebuild, including the one the filter hid.
    for (const Auction& a : list)
        QVERIFY(!a.BidsChangeFlag());

    // The next rebuild after the alert window closed takes the blue back and forgets the alert.
    events.visible = false;
    events.alertShowsWindow = false;
    const QList<GridRow> again =
        BuildGridRows(list, GridSettings(), DisplayFilter::All, kColors, false, events);
    QCOMPARE(again.size(), 3);
    QCOMPARE(events.alerts.size(), 2);
    for (const GridRow& row : again)
        QCOMPARE(row.TextColor, Colors::kBlack);
    for (const Auction& a : list)
        QVERIFY(!a.AlertRaised());
}

// A listing counts as closed when its time remaining contains "ended" in any letter case; empty
// text is open.
void tst_AuctionGrid::filter_data()
{
    QTest::addColumn<QString>("timeRemaining");
    QTest::addColumn<bool>("closed");
    QTest::newRow("auction ended") << u"Auction Ended"_s << true;
    QTest::newRow("item ended") << u"Item Ended"_s << true;
    QTest::newRow("any letter case, anywhere") << u"listing has ended early"_s << true;
    QTest::newRow("time left") << u"2 days 3 hours +"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_AuctionGrid::filter()
{
    QFETCH(QString, timeRemaining);
    QFETCH(bool, closed);
    Auction a = Listing(u"1"_s);
    a.SetTimeRemaining(timeRemaining);
    QCOMPARE(IsClosedListing(a), closed);
    QVERIFY(PassesFilter(a, DisplayFilter::All));
    QCOMPARE(PassesFilter(a, DisplayFilter::Closed), closed);
    QCOMPARE(PassesFilter(a, DisplayFilter::Open), !closed);
    // FilterFromSetting maps the stored text "3" to Closed and falls back to All for text it does
    // not know.
    QCOMPARE(FilterFromSetting(u"3"_s), DisplayFilter::Closed);
    QCOMPARE(FilterFromSetting(u"junk"_s), DisplayFilter::All);
}

void tst_AuctionGrid::columnArithmetic()
{
    // A grid 8380 + 1005 twips wide splits its share exactly.
    auto widths = ResizedColumnWidths(9385, StartupColumnWidths());
    QCOMPARE(widths[GridColumn::Number], 1000);
    QCOMPARE(widths[GridColumn::Hidden], 0);
    const std::array<int, 6> shares = {3768, 828, 444, 444, 684, 720};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(widths[GridColumn::Description + i], shares[i]);
    int sum = 0;
    for (int c = 0; c < GridColumn::TimeRemaining; ++c)
        sum += widths[c];
    // The last column takes what is left after every earlier column and a margin; passing true
    // makes that margin 355 instead of 100, 255 more.
    QCOMPARE(LastColumnWidth(9385, widths, false), 9385 - sum - 100);
    QCOMPARE(LastColumnWidth(9385, widths, true), 9385 - sum - 355);

    // At the minimum window size every column keeps a positive width.
    const int minimumGrid = 9605 - 250;
    widths = ResizedColumnWidths(minimumGrid, StartupColumnWidths());
    for (int c = GridColumn::Description; c < GridColumn::TimeRemaining; ++c)
        QVERIFY(widths[c] > 0);
    QVERIFY(LastColumnWidth(minimumGrid, widths, true) > 0);

    // Columns dragged wider than the grid leave the last one at nothing rather than below.
    widths[GridColumn::Description] = 20000;
    QCOMPARE(LastColumnWidth(minimumGrid, widths, true), 0);

    // The scroll bar is needed only when the product of the last two arguments passes the first: 9
    // × 240 = 2160 is over 2000, while 8 × 240 = 1920 is not.
    QVERIFY(GridNeedsScrollBar(2000, 240, 9));
    QVERIFY(!GridNeedsScrollBar(2000, 240, 8));
}

// One Tick is one second of countdown. A 5-minute period shows 4:59 after one tick and refreshes
// on tick 300, which shows 0:00. With a 10-second period, refreshes fall on ticks 10 and 20, so
// tick 21 shows 0:09. A period of zero shows "Auto-refresh off" and never refreshes.
void tst_AuctionGrid::countdown_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("panel2");
    QTest::addColumn<int>("refreshes");
    QTest::newRow("one tick after a refresh") << 5 << 0 << 1 << u"Refresh Countdown: 4:59"_s << 0;
    QTest::newRow("a tick before the end") << 5 << 0 << 299 << u"Refresh Countdown: 0:01"_s << 0;
    QTest::newRow("refresh on the tick showing 0:00") << 5 << 0 << 300 << u"Refresh Countdown: 0:00"_s << 1;
    QTest::newRow("and again a full period later") << 0 << 10 << 21 << u"Refresh Countdown: 0:09"_s << 2;
    QTest::newRow("auto-refresh off") << 0 << 0 << 1000 << u"Auto-refresh off"_s << 0;
}

void tst_AuctionGrid::countdown()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, ticks);
    QFETCH(QString, panel2);
    QFETCH(int, refreshes);

    Settings s = GridSettings();
    s.RefreshMinutes = qint16(minutes);
    s.RefreshSeconds = qint16(seconds);
    CycleHost host;
    RefreshCycle cycle(host);
    cycle.RefreshCountdownOn = true;
    for (int i = 0; i < ticks; ++i)
        cycle.Tick(s);
    QCOMPARE(host.panel2, panel2);
    QCOMPARE(host.updates.size(), refreshes);
    // The countdown must be back on after each refresh it started, so the next period counts.
    QVERIFY(cycle.RefreshCountdownOn);

    // While the countdown is off (a refresh running) ticks do not advance it.
    const int before = cycle.RefreshTicks;
    cycle.RefreshCountdownOn = false;
    cycle.Tick(s);
    QCOMPARE(cycle.RefreshTicks, before);
}

// Refreshes every second, so a refresh would fall due at once unless it is held.
void tst_AuctionGrid::holdBeforeSnipe()
{
    Settings s = GridSettings();
    s.RefreshMinutes = 0;
    s.RefreshSeconds = 1;
    CycleHost host;
    // Twelve open listings plus one ended one; the existing comment below gives the 60-second hold
    // that twelve open listings produce.
    for (int i = 0; i < 12; ++i)
        host.list.AddLoaded(Listing(QString::number(2000 + i)));
    Auction ended = Listing(u"2999"_s);
    ended.SetTimeRemaining(u"Item Ended"_s);
    host.list.AddLoaded(ended);
    Auction& snipe = *host.list.Item(u"2003"_s);
    snipe.SetMyBidStatus(u"PENDING"_s);
    snipe.SetMyBidWhenToPlace(LocalNow().AddSecs(50));

    RefreshCycle cycle(host);
    cycle.RefreshCountdownOn = true;
    // Two ticks pass the 1-second period, so a refresh is due but must be held because the snipe
    // is 50 seconds away, inside the 60-second margin.
    cycle.Tick(s);
    cycle.Tick(s);
    // Twelve open listings hold the refresh back 60 seconds before the snipe; the text is shown when the
    // panel is empty and logged only once in the run.
    QVERIFY(host.updates.isEmpty());
    QCOMPARE(
        host.panel1,
        u"Suspending refresh because a bid is scheduled to be placed in the next 60 seconds or less..."_s);
    QCOMPARE(host.panel2, u"Refresh Countdown: 0:00"_s);
    // Emptying panel 1 lets the next held tick show the message again, while the log must still
    // hold it only once.
    host.panel1.clear();
    cycle.Tick(s);
    QVERIFY(host.updates.isEmpty());
    QFile log(m_dir.filePath(u"MorvaskLog.txt"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(
        QString::fromLatin1(log.readAll())
            .count(u"SUSPENDING REFRESH BECAUSE A BID IS TO BE PLACED IN THE NEXT 60 SECONDS OR LESS..."_s),
        1);

    // A snipe further away than the margin lets the refresh go.
    snipe.SetMyBidWhenToPlace(LocalNow().AddSecs(61));
    // At 61 seconds the snipe is outside the margin, so one refresh runs; its empty item list
    // means the whole list.
    cycle.Tick(s);
    QCOMPARE(host.updates, QStringList{QString()});

    // A pending snipe on a listing whose end time reads as ended holds nothing back.
    snipe.SetMyBidWhenToPlace(LocalNow().AddSecs(5));
    snipe.SetEndTime(u"Auction Ended"_s);
    cycle.Tick(s);
    QCOMPARE(host.updates.size(), 2);
}

// Order matters here: the first refresh fails before any success, so the message has no last time
// to quote.
void tst_AuctionGrid::refreshNowResults()
{
    Settings s = GridSettings();
    CycleHost host;
    RefreshCycle cycle(host);

    host.updateWorks = false;
    cycle.RefreshNow(s);
    QCOMPARE(
        host.panel1,
        u"There was an error getting auction data!  Auction information displayed may not be current!"_s);
    QCOMPARE(host.beeps, 1);
    QCOMPARE(host.rebuilds, 1);
    // A refresh marks the grid busy and then not busy, in that order, and ends with the countdown
    // on and reset to zero whatever the result.
    QCOMPARE(host.busyCalls, (QList<bool>{true, false}));
    QVERIFY(cycle.RefreshCountdownOn);
    QCOMPARE(cycle.RefreshTicks, 0);

    m_clock.Set(DateTime::FromParts(2004, 2, 9, 9, 5, 0));
    host.updateWorks = true;
    cycle.RefreshNow(s);
    QCOMPARE(host.panel1, QString());
    // A successful refresh clears panel 1 and records the clock time in the locale's time format.
    QCOMPARE(cycle.LastRefreshTime, u"9:05:00 AM"_s);

    host.updateWorks = false;
    s.PlaySounds = false;
    // A failure after a success quotes the last successful time. With sounds off there is no beep,
    // so the count stays at 1.
    cycle.RefreshNow(s);
    QCOMPARE(host.panel1,
             u"There was an error getting auction data!  Last successfull refresh was at 9:05:00 AM"_s);
    QCOMPARE(host.beeps, 1);

    // A refresh stopped early for a snipe succeeds and keeps its message.
    host.updateWorks = true;
    host.panelDuringUpdate = u"Cancelling refresh operation at item number 2003 because ..."_s;
    // The message written during the update must still be in panel 1 after a successful refresh,
    // rather than being cleared.
    cycle.RefreshNow(s);
    QCOMPARE(host.panel1, host.panelDuringUpdate);
}

// Both jobs are checked by the clock, not by ticks: the re-synch interval of 0.08 is expected to
// be due 5 minutes after scheduling, and the update check with interval 1 sixty minutes after.
void tst_AuctionGrid::periodicJobs()
{
    Settings s = GridSettings();
    s.RefreshMinutes = 0; // the jobs run with the automatic refresh off
    s.SynchTimeAtIntervals = true;
    s.SynchTimeInterval = 0.08f;
    s.CheckUpdatesRegularly = true;
    s.CheckUpdatesInterval = 1;
    CycleHost host;
    RefreshCycle cycle(host);
    cycle.RefreshCountdownOn = true;
    cycle.ScheduleJobs(s);
    QCOMPARE(cycle.NextReSynchTime, LocalNow().AddMinutes(5));
    QCOMPARE(cycle.NextUpdateCheckTime, LocalNow().AddMinutes(60));

    // 299 seconds is one short of the re-synch time, so nothing runs; one more second reaches it,
    // the synch runs and the next one is set 5 minutes from the new now.
    m_clock.AdvanceSecs(299);
    cycle.Tick(s);
    QCOMPARE(host.synchs, 0);
    m_clock.AdvanceSecs(1);
    cycle.Tick(s);
    QCOMPARE(host.synchs, 1);
    QCOMPARE(cycle.NextReSynchTime, LocalNow().AddMinutes(5));
    // 3300 more seconds brings the total to 3600, the update check's hour, and passes the next
    // re-synch as well, so both run on this one tick.
    m_clock.AdvanceSecs(3300);
    cycle.Tick(s);
    QCOMPARE(host.updateChecks, 1);
    QCOMPARE(host.synchs, 2);
    QCOMPARE(host.panel2, u"Auto-refresh off"_s);

    // Switched off, neither runs however late it is.
    s.SynchTimeAtIntervals = false;
    s.CheckUpdatesRegularly = false;
    m_clock.AdvanceSecs(86400);
    cycle.Tick(s);
    QCOMPARE(host.synchs, 2);
    QCOMPARE(host.updateChecks, 1);
}

// Starting from 17 ticks shows that refreshing selected rows does not restart the countdown.
void tst_AuctionGrid::updateSelectedRows()
{
    Settings s = GridSettings();
    CycleHost host;
    RefreshCycle cycle(host);
    cycle.RefreshCountdownOn = true;
    cycle.RefreshTicks = 17;
    host.panelDuringUpdate = u"Refreshing Auction Data for eBay Auction 2"_s;
    // Item numbers are trimmed and joined with commas into one update request.
    cycle.UpdateRows({u" 1 "_s, u"2"_s, u"3"_s}, s);
    QCOMPARE(host.updates, QStringList{u"1,2,3"_s});
    // Success clears panel 1 even though the update wrote a progress message into it.
    QCOMPARE(host.panel1, QString());
    QCOMPARE(host.rebuilds, 1);
    // The countdown goes on untouched.
    QCOMPARE(cycle.RefreshTicks, 17);

    host.updateWorks = false;
    cycle.UpdateRows({u"4"_s}, s);
    QCOMPARE(host.updates.last(), u"4"_s);
    // A failed selected-row refresh shows the short error text without the last-refresh time, and
    // beeps once.
    QCOMPARE(host.panel1, u"There was an error getting auction data!"_s);
    QCOMPARE(host.beeps, 1);

    // Nothing selected refreshes nothing (an empty list would mean every listing).
    cycle.UpdateRows({}, s);
    QCOMPARE(host.updates.size(), 2);
}

QTEST_GUILESS_MAIN(tst_AuctionGrid)
#include "tst_auctiongrid.moc"
