// The real main window against the simulated eBay: start-up, the grid, alerts, sorting and the filter, the
// refresh cycle, the hold before a snipe, a snipe fired by the snipe timer, shut-down, the single-instance
// rule and the selection across rebuilds. Time is the test's clock; dialogs are answered ahead.

#include "EbaySim.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/AuctionsFileLock.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/WebPages.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitSaleOptions.h"
#include "web/ApiClient.h"
#include "web/ApiState.h"
#include "support/AccessibleNames.h"
#include "support/RecordingBrowser.h"
#include "support/RecordingSounds.h"
#include "support/TestSupport.h"
#include "support/WindowTest.h"
#include "ui/AlertCenter.h"
#include "ui/AuctionGridView.h"
#include "ui/Colors.h"
#include "ui/DialogSeam.h"
#include "engine/InstanceChannel.h"
#include "ui/SoundPlayer.h"
#include "ui/TrayIcon.h"
#include "ui/Twips.h"
#include "ui/frmAbout.h"
#include "ui/frmAddURL.h"
#include "ui/frmAlert.h"
#include "ui/frmAuctions.h"
#include "ui/AddAuctionBox.h"
#include "ui/AuctionsDocument.h"
#include "ui/BidCommands.h"
#include "ui/ClockController.h"
#include "ui/GridController.h"
#include "ui/MainStatusBar.h"
#include "ui/MainCommandTable.h"
#include "ui/RefreshController.h"
#include "ui/StartupSequence.h"
#include "ui/UpdateCommands.h"
#include "ui/WebCommands.h"
#include "engine/SnipeScheduler.h"
#include "ui/frmCloseWarning.h"
#include "ui/frmTimeSynchWarning.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>

#include <QMessageBox>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The moment every case starts at. init sets the test clock to it and loads the simulator's
// scenario with the same wall time, so both sides agree until a case moves one of them.
// snipeFiresFromTimer moves both together for that reason.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
// The buyer identity init registers in the simulator together with kPassword. A case stores it as
// the eBay ID when the window must see the user as the high bidder or as the owner of a snipe.
const QString kUser = u"me_buyer"_s;
const QString kPassword = u"secret"_s;

// A copy of the program that is already running, on its own thread: it owns the channel and answers
// every caller with its caption.
class RunningCopy
{
public:
    // Starts Serve on its own thread, then sleeps in 5 ms steps until the server is either
    // listening or has failed. Without this wait, a window started right after could probe the
    // channel before anyone owns it, and Listening() could report false although the server was
    // about to listen.
    explicit RunningCopy(QString caption) : m_caption(std::move(caption))
    {
        m_thread.reset(QThread::create([this] { Serve(); }));
        m_thread->start();
        while (!m_listening && !m_failed)
            QThread::msleep(5);
    }
    // Raises the stop flag and joins the thread. Serve checks the flag between 50 ms waits for a
    // connection, so the join lasts about one wait plus any request still being read or answered.
    ~RunningCopy()
    {
        m_stop = true;
        m_thread->wait();
    }
    // Both getters are called from the test's thread while Serve writes the fields on the worker
    // thread, which is why the fields are atomics.
    bool Listening() const { return m_listening; }
    int Answered() const { return m_answered; }

private:
    // Runs entirely on the worker thread, so the QLocalServer is created and owned there.
    // QLocalServer::removeServer clears a channel name left behind by an earlier run before listen
    // tries to take it. Each connection is read until a newline arrives or 300 ms pass without
    // data. Only a request equal to InstanceChannel::kAskCaption is answered, with the caption and
    // a newline, and counted. Every other request is simply disconnected.
    void Serve()
    {
        QLocalServer server;
        QLocalServer::removeServer(InstanceChannel::Name());
        if (!server.listen(InstanceChannel::Name())) {
            m_failed = true;
            return;
        }
        m_listening = true;
        // The 50 ms timeout bounds how long a raised m_stop goes unnoticed when no caller
        // connects.
        while (!m_stop) {
            if (!server.waitForNewConnection(50))
                continue;
            // Drains every connection already waiting before going back to waitForNewConnection,
            // so a burst of probes is answered in one pass.
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                QByteArray request;
                // The request may arrive in pieces, so reads are appended until a newline shows
                // up. A caller that stays silent for 300 ms ends the loop with whatever has
                // arrived.
                while (!request.contains('\n') && socket->waitForReadyRead(300))
                    request += socket->readAll();
                if (request == InstanceChannel::kAskCaption) {
                    socket->write(m_caption.toUtf8() + '\n');
                    socket->waitForBytesWritten(1000);
                    // Counted only after the answer is written, so Answered() tells how many
                    // callers were given the caption; singleInstance expects at least three from
                    // one fast start.
                    ++m_answered;
                }
                socket->disconnectFromServer();
                delete socket;
            }
        }
    }

    QString m_caption;
    std::unique_ptr<QThread> m_thread;
    // Set once the channel name is owned; the constructor's wait ends on this or on m_failed.
    std::atomic<bool> m_listening = false;
    // Set when listen fails. The constructor then stops waiting, and Listening() stays false for
    // the case to check.
    std::atomic<bool> m_failed = false;
    // Written by the destructor, read by Serve's loop on the other thread.
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_answered = 0;
};

} // namespace

// Each private slot is one case. QtTest calls init before it and cleanup after it. Every case
// builds its window through Start, which keeps it in m_window. cleanup destroys that window, and
// init clears the settings, the home folder, the simulator's requests, the clock and the queued
// dialog answers, so no case sees what an earlier one left.
class tst_frmAuctions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startupWithEmptyStore();
    void startupWithSavedFile_data();
    void startupWithSavedFile();
    void gridColours_data();
    void gridColours();
    void changeAlerts_data();
    void changeAlerts();
    void sortingAndFilter();
    void refreshNowAndCountdown();
    void holdBeforeSnipe();
    void snipeFiresFromTimer();
    void fileHeldElsewhereOpensReadOnly();
    void closeWarning();
    void singleInstance();
    void selectionKeptAcrossRebuild();
    void addBox();
    void layoutInTwips();
    void minimiseWithoutTray();
    void rowClicksMarksAndMenu();
    void synchronizeClockCommand();
    void startupErrorEndsTheLoad();
    void closeWaitsForRunningRefresh();
    void partlyReadFileIsShownBeforeSaving();
    void terminationSignalClosesAsUsual();
    void terminationSignalWhileDialogOpen_data();
    void terminationSignalWhileDialogOpen();
    void anotherUserCannotBlockStartup();

    // The commands of the window.
    void enableRules_data();
    void enableRules();
    void accessibleSelection_data();
    void accessibleSelection();
    void accessibleNames_data();
    void accessibleNames();
    void addBoxPaste_data();
    void addBoxPaste();
    void deleteRows_data();
    void deleteRows();
    void deleteSelectionApart_data();
    void deleteSelectionApart();
    void newOpenSaveAs();
    void editAfterSaveAs_data();
    void editAfterSaveAs();
    void failedSaveIsTold();
    void recentFilesAcrossRestart();
    void exportForExcel();
    void openPages();
    void helpAndAbout();
    void shortcutCaptions_data();
    void shortcutCaptions();
    void webShortcuts();
    void liveCountdown();
    void darkThemeRows();
    void apiCallsInTheStatusBar();

private:
    // Builds a listing as the simulator serves it; see the definition for the fixed seller, start
    // price and times.
    SimListing SimItem(const QString& item, const QString& title, const char* price, int bids,
                       const QString& high = u"joe_bidder"_s);
    // Builds a row as it would be saved after a refresh, for writing with SaveFile.
    Auction StoredItem(const QString& item, const QString& title, const char* price, int bids);
    // Writes the rows as the auctions file the next Start opens, and returns its path, or an empty
    // string when the save failed.
    QString SaveFile(const QList<Auction>& listings);
    // Creates and loads the window into m_window. It returns null when FormLoad fails, but
    // m_window still holds the window, so a case can inspect a start-up that stopped.
    frmAuctions* Start(bool show = true);
    QTableWidget* Grid() const { return m_window->findChild<QTableWidget*>(u"mfgAuctions"_s); }
    // The texts of one grid column, top to bottom, one entry per row.
    QStringList Column(int column) const;
    // The item numbers of the simulator's item-page requests, in the order they were made.
    QStringList ItemRequests() const;
    // The program's log file as text, or an empty string when there is no log yet.
    QString LogText() const;
    QAction* Action(const QString& name) const { return m_window->findChild<QAction*>(name); }
    // Chooses a command as a menu click does: a command that opens a modal window runs from the event loop.
    // A list with one snipe pending on 3011111111 (2004-02-10 09:30:00), opened fast.
    frmAuctions* StartWithPendingSnipe();
    // The definition also delivers the meta-calls posted to the window, so a command queued on the
    // event loop has run before Choose returns.
    void Choose(const QString& name) const;
    // Selects whole rows from first to last and makes the first one current, as a drag across the
    // rows would.
    void SelectRows(int first, int last);
    // Marks or unmarks a row by a click on its item number, an edit that saves the list.
    void ToggleMark(int row);

    // The temporary folder behind the program's files; init empties its home subfolder before
    // every case.
    QTemporaryDir m_dir;
    // The simulated site. Cases put listings, faults and time pages into it, and read back the
    // requests it received.
    EbaySim m_sim;
    // The program's clock. Cases set it or advance it instead of waiting for real time to pass.
    TestClock m_clock;
    UiHooks m_ui;
    // Records played sounds and beeps. It is installed once with SetSounds, and init resets it by
    // assignment so the installed pointer stays valid.
    RecordingSounds m_sounds;
    // Records every page the program asks a browser to open, with its URL and whether a new window
    // was asked for.
    RecordingBrowser m_browser;
    // Returned by PrepareWindowTest. init clears both of its cookie slots before every case.
    HttpTransport* m_transport = nullptr;
    std::unique_ptr<frmAuctions> m_window;
    // Set by the end action that Start installs. Cases read it as "the program has ended": after a
    // refused start-up, a close, or a termination signal.
    bool m_ended = false;
};

// Runs once before all cases. PrepareWindowTest wires the simulator, the clock and the dialog
// hooks to the temporary folder, and the whole run stops if it yields no transport. The sound and
// browser recorders and the profit and sign-in pieces are installed here once for every case.
void tst_frmAuctions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_transport = PrepareWindowTest(m_dir, m_sim, m_clock, m_ui, this);
    QVERIFY(m_transport);
    SetSounds(&m_sounds);
    SetBrowserLauncher(&m_browser);
    InstallProfitCalculator();
    InstallProfitSaleOptions();
    InstallAdultSignIn();
}

// Order matters: the window goes first, while the recorders and the environment it was built with
// are still installed. Only then are the browser hook removed and the environment finished.
void tst_frmAuctions::cleanupTestCase()
{
    m_window.reset();
    SetBrowserLauncher(nullptr);
    FinishWindowTest();
}

// Puts every case on the same footing: cleared settings with two fixed options, an empty home
// folder, US English as the default locale, no queued dialog answers, fresh recorders, the clock
// at kNow with no offset, and a simulator that knows both users and has no recorded requests.
void tst_frmAuctions::init()
{
    // The program's own ini store, opened with the same scope and names the program uses, and
    // cleared so no option set by an earlier case leaks into this one.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    // The update check has tests of its own (tst_windowupdates).
    store.setValue(u"Updates/CheckUpdatesOnStartup"_s, u"False"_s);
    // One listing read at a time, so the requests come in the list's order (reading several at once is
    // tested with the list operations).
    store.setValue(u"Preference/ParallelReads"_s, u"1"_s);
    // Puts the cleared store on disk before ResetSettings runs and before the window opens the
    // same file.
    store.sync();
    // Removes every file the last case left in the program folder: auctions files, backups and the
    // log. A start without a saved file then takes the first default name again, and log checks
    // that count lines (holdBeforeSnipe expects exactly one) see only this case's lines.
    const QDir home(m_dir.filePath(u"home"_s));
    for (const QString& f : home.entryList(QDir::Files))
        QFile::remove(home.filePath(f));
    // The compared money and time texts ("$12.50", "12:00:00 PM") are in US English style, so the
    // default locale is fixed to that for every case.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetSettings();
    // Drops queued answers and the record of asked boxes and dialogs, so counts such as
    // AskedBoxes().size() start from zero in every case.
    DialogSeam::Clear();
    m_sounds = RecordingSounds();
    m_browser = RecordingBrowser();
    m_clock.Set(kNow);
    m_clock.SetOffsetMSecs(0);
    // The scenario's "now" is the same wall time as kNow, so listings made with SimItem are open,
    // started five days before and ending two days after.
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetUser(kUser, kPassword);
    // joe_bidder is the other bidder SimItem and StoredItem put on listings by default.
    m_sim.SetUser(u"joe_bidder"_s, u"x"_s);
    // ItemRequests reads the simulator's request log, so it must hold only this case's requests.
    m_sim.ClearRequests();
    ResetSignInState();
    m_transport->ClearCookie(false);
    m_transport->ClearCookie(true);
    // Every case starts as if no notification area existed; minimiseWithoutTray turns the override
    // on for its second half.
    TrayIcon::SetAvailableOverride(false);
    // Global flags a start-up sets. They are cleared so each case begins as a fresh program would,
    // even after a case whose start-up stopped partway.
    ProgramFlags::StartingUp = false;
    ProgramFlags::LoadingAuctions = false;
    ResetLogFailureReport();
    m_ended = false;
}

// Destroys the window after every case, so its files and locks are released before the next case
// starts.
void tst_frmAuctions::cleanup()
{
    m_window.reset();
}

// The simulator's view of a listing: a fixed seller, a start price of 1.00, opened five days
// before kNow and ending two days after it. The high bidder is set only when there are bids, so
// SimItem(…, "1.00", 0) has none.
SimListing tst_frmAuctions::SimItem(const QString& item, const QString& title, const char* price, int bids,
                                    const QString& high)
{
    SimListing l;
    l.item = item;
    l.title = title;
    l.seller = u"sam_seller"_s;
    l.price = M(price);
    l.startPrice = M("1.00");
    l.bids = bids;
    l.highBidder = bids > 0 ? high : QString();
    l.starts = kNow.AddDays(-5);
    l.ends = kNow.AddDays(2);
    return l;
}

// A saved row as a refresh would have left it, ending two days after kNow like SimItem's listings,
// with a matching time-left text. Unlike SimItem, the high bidder is joe_bidder whatever the bid
// count. Cases give it a price or bid count that differs from the simulator's to see whether a
// refresh took place.
Auction tst_frmAuctions::StoredItem(const QString& item, const QString& title, const char* price, int bids)
{
    Auction a;
    a.SetNumber(item);
    a.SetAuctionSite(1);
    a.SetDescription(title);
    a.SetAuctionCurrency(u"USD"_s);
    a.SetCurrentPrice(M(price));
    a.SetBids(qint16(bids));
    a.SetQuantity(1);
    a.SetHighBidder(u"joe_bidder"_s);
    a.SetSeller(u"sam_seller"_s);
    a.SetTimeRemaining(u"2 days 0 hours +"_s);
    a.SetEndTime(kNow.AddDays(2).ToText());
    return a;
}

// Writes the rows through a temporary Auctions list to the default file in the program folder,
// then stores that path as the last file. The next Start therefore opens it.
QString tst_frmAuctions::SaveFile(const QList<Auction>& listings)
{
    const QString path = ProgramFile(u"Auctions.dat"_s);
    {
        Auctions list;
        for (const Auction& a : listings)
            list.AddLoaded(a);
        // An empty path tells the caller the save failed; callers that care check it with QVERIFY.
        if (!list.Save(path))
            return QString();
        // The list is told not to save on discard before it is destroyed at the end of the block.
        list.SetSaveOnDiscard(false);
    }
    SaveSetting(u"Files"_s, u"LastFile"_s, path);
    return path;
}

// A new window replaces any earlier one in m_window, and with it the earlier window is destroyed.
frmAuctions* tst_frmAuctions::Start(bool show)
{
    m_window = std::make_unique<frmAuctions>();
    m_window->SetEndAction([this] { m_ended = true; });
    // A failed FormLoad still leaves the half-started window in m_window; singleInstance reads its
    // parts after Start returns null.
    if (!m_window->FormLoad())
        return nullptr;
    // ShowAsStored applies the stored or default size and position. Start(false) leaves the window
    // hidden for cases that need no geometry, such as the single-instance checks.
    if (show)
        m_window->ShowAsStored();
    return m_window.get();
}

QStringList tst_frmAuctions::Column(int column) const
{
    QStringList texts;
    // A missing cell counts as an empty string, so the list always has one entry per row.
    for (int r = 0; r < Grid()->rowCount(); ++r)
        texts << (Grid()->item(r, column) ? Grid()->item(r, column)->text() : QString());
    return texts;
}

// From a query such as "…ViewItem&item=3011111111&rd=1", section takes what follows the first
// "item=" and cuts it at the next '&', leaving "3011111111". Queries without "ViewItem&" are
// skipped. With ParallelReads set to 1 in init, the order is the order of the grid's rows.
QStringList tst_frmAuctions::ItemRequests() const
{
    QStringList items;
    for (const SimRequest& r : m_sim.Requests()) {
        if (r.query.contains(u"ViewItem&"_s))
            items << r.query.section(u"item="_s, 1).section(u'&', 0, 0);
    }
    return items;
}

// Read fresh on every call, so a check sees every line written up to that moment.
QString tst_frmAuctions::LogText() const
{
    QFile log(ProgramFile(u"MorvaskLog.txt"_s));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(log.readAll());
}

// No file is saved and no last file is stored, so the window starts a new empty list under the
// first default name.
void tst_frmAuctions::startupWithEmptyStore()
{
    frmAuctions* w = Start();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"Morvask v1.0.0 - Auctions1.dat"_s);
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), ProgramFile(u"Auctions1.dat"_s));

    // 11715 by 6585 twips, or wider where the desktop's font needs it for the headings; centred, normal.
    const int screenWidth = Twips::FromPixels(QGuiApplication::primaryScreen()->availableGeometry().width());
    // 250 twips is the room the window keeps around the grid; layoutInTwips checks the grid at the
    // window's width less 250.
    const int needed = w->Parts().Grid->View()->WidthForHeadingsTwips() + 250;
    // The expected width is the design width or what the headings need, whichever is larger, but
    // not more than the screen, and never less than the design width. With the headings needing
    // 11000 twips and a screen of 19200, the result is min(11715, 19200) = 11715. With the
    // headings needing 12400, it is 12400.
    const int firstWidth = std::min(std::max(11715, needed), std::max(11715, screenWidth));
    // A 15-twip tolerance allows for rounding between twips and whole pixels.
    QVERIFY2(qAbs(Twips::FromPixels(w->width()) - firstWidth) <= 15, qPrintable(QString::number(w->width())));
    QVERIFY(qAbs(Twips::FromPixels(w->height()) - 6585) <= 15);
    // Guards the case above: if the screen were narrower than the headings need, the width would
    // be capped and some heading cut.
    QVERIFY2(needed <= firstWidth, qPrintable(QString::number(needed)));
    // At that size no heading is cut.
    for (int c = 2; c <= 8; ++c)
        QVERIFY2(Grid()->horizontalHeader()->sectionSizeHint(c) <= Grid()->columnWidth(c),
                 qPrintable(Grid()->horizontalHeaderItem(c)->text()));
    // Centring is checked against the screen's full geometry, within one pixel for an odd half.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(qAbs(w->x() - (screen.width() / 2 - w->width() / 2)) <= 1);
    QVERIFY(qAbs(w->y() - (screen.height() / 2 - w->height() / 2)) <= 1);
    QVERIFY(!w->isMinimized() && !w->isMaximized());

    QCOMPARE(Grid()->rowCount(), 0);
    QCOMPARE(Grid()->columnCount(), 9);
    QCOMPARE(Grid()->horizontalHeaderItem(0)->text(), u"Item #"_s);
    QVERIFY(Grid()->horizontalHeaderItem(8)->font().bold());
    // Column 1 is kept at zero width; sortingAndFilter shows that a sort on it is refused.
    QCOMPARE(Grid()->columnWidth(1), 0);
    QCOMPARE(w->Parts().Status->Panel2Text(), u"Refresh Countdown:"_s);
    // After a full start, the window is marked ready and both the refresh timer and the snipe
    // timer run.
    QVERIFY(w->Parts().Refresh->MainWindowReady());
    QVERIFY(w->RefreshTimerEnabled());
    QVERIFY(w->Parts().Refresh->SnipeTimerEnabled());
    QVERIFY(!ProgramFlags::StartingUp);
    QVERIFY(!ProgramFlags::LoadingAuctions);
    QVERIFY(!w->Parts().Startup->Splash());
    // With no rows, the row commands are disabled, while commands that need no row stay enabled.
    QVERIFY(!Action(u"mnuActionRowDelete"_s)->isEnabled());
    QVERIFY(!Action(u"mnuActionRowUpdate"_s)->isEnabled());
    QVERIFY(Action(u"mnuToolsSynch"_s)->isEnabled());
    QVERIFY(Action(u"mnuFileExit"_s)->isEnabled());

    const QString log = LogText();
    QVERIFY(log.contains(u"# MORVASK STARTING (version 1.0.0) #"_s));
    QVERIFY(log.contains(u"Displaying splash screen"_s));
    QVERIFY(log.contains(u"Closing splash screen"_s));
    // The initial refresh is logged before the splash closes, so the load, refresh included, runs
    // while the splash is shown.
    QVERIFY(log.indexOf(u"Updating all auctions while loading..."_s) <
            log.indexOf(u"Closing splash screen"_s));

    // Every menu item is there with its caption; the toolbar's buttons carry their keys and tooltips.
    const QList<QPair<QString, QString>> items = {
        {u"mnuFileNew"_s, u"&New"_s},
        {u"mnuFileOpen"_s, u"&Open..."_s},
        {u"mnuFileSaveAs"_s, u"Save &As..."_s},
        {u"mnuFileExport"_s, u"&Export for Excel..."_s},
        {u"mnuFilePrint"_s, u"&Print"_s},
        {u"mnuFileExit"_s, u"E&xit"_s},
        {u"mnuActionOpenAuctionPage"_s, u"&Open Auction Page(s)"_s},
        {u"mnuActionRowDelete"_s, u"&Delete Row(s)"_s},
        {u"mnuActionRowUpdate"_s, u"&Update Selected Row(s) Only"_s},
        {u"mnuActionBid"_s, u"&Bid on This Auction!"_s},
        {u"mnuActionViewBid"_s, u"&View Bid Status"_s},
        {u"mnuActionBidHistory"_s, u"View Auction's Bid &History Page"_s},
        {u"mnuActionProfitTracking"_s, u"Update &Profit Tracking on Selected Row..."_s},
        {u"mnuActionNotes"_s, u"&Item Notes..."_s},
        {u"mnuActionPriceHistory"_s, u"P&rice History..."_s},
        {u"mnuActionMassAddEbay"_s, u"Mass Add &eBay Auctions..."_s},
        {u"mnuToolsURLs"_s, u"&Open URL"_s},
        {u"mnuToolsSynch"_s, u"&Synchronize Clock with eBay"_s},
        {u"mnuToolsCheckUpdates"_s, u"Check For Program &Updates"_s},
        {u"mnuToolsOptions"_s, u"&Options..."_s},
        {u"mnuHelpContents"_s, u"&Contents..."_s},
        {u"mnuHelpIndex"_s, u"&Index..."_s},
        {u"mnuHelpWeb"_s, u"Morvask Help on the &Web..."_s},
        {u"mnuHelpAbout"_s, u"&About Morvask..."_s},
    };
    // Each menu item is looked up by object name. QVERIFY2 names a missing one before its caption
    // is read.
    for (const auto& [name, caption] : items) {
        QAction* a = Action(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(), caption);
    }
    QCOMPARE(Action(u"mnuActionRowUpdate"_s)->shortcut(), QKeySequence(u"Shift+F5"_s));
    // Five recent-file slots, named mnuRecentFiles0 to mnuRecentFiles4.
    QCOMPARE(m_window->findChildren<QAction*>(QRegularExpression(u"^mnuRecentFiles\\d$"_s)).size(), 5);
    // The toolbar's buttons share the menu items' actions and carry the keys as their names.
    QStringList keys;
    auto* toolbar = w->findChild<QToolBar*>(u"Toolbar1"_s);
    // Separators have no button widget, so they are left out of the list of button names.
    for (QAction* a : toolbar->actions()) {
        if (!a->isSeparator())
            keys << toolbar->widgetForAction(a)->objectName();
    }
    // The first toolbar entry is the very QAction of the New menu item, not a copy, so enabling
    // one enables the other.
    QCOMPARE(toolbar->actions().at(0), Action(u"mnuFileNew"_s));
    QCOMPARE(toolbar->widgetForAction(Action(u"mnuHelpContents"_s))->objectName(), u"Help"_s);
    QCOMPARE(keys, (QStringList{u"New"_s, u"Open"_s, u"Save"_s, u"OpenAuction"_s, u"Delete"_s, u"UpdateRow"_s,
                                u"Bid"_s, u"CancelBid"_s, u"BidStatus"_s, u"ProfitTracking"_s, u"Notes"_s,
                                u"PriceHistory"_s, u"MassAddEbay"_s, u"Synch"_s, u"Update"_s, u"Options"_s, u"Help"_s}));
    QCOMPARE(w->findChild<QToolBar*>(u"Toolbar1"_s)->actions().at(0)->toolTip(),
             u"Create new empty auctions file"_s);
}

void tst_frmAuctions::startupWithSavedFile_data()
{
    QTest::addColumn<bool>("fastLoad");
    QTest::newRow("refresh at start") << false;
    QTest::newRow("fast start") << true;
}

// Runs twice, with and without a fast start. The stored first listing says 1.00 with no bids,
// while the simulator has 12.50 with three. Only a real refresh can show the simulator's values,
// and the second listing is the same on both sides.
void tst_frmAuctions::startupWithSavedFile()
{
    QFETCH(bool, fastLoad);
    m_sim.SetListing(SimItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3));
    m_sim.SetListing(SimItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7));
    const QString path = SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "1.00", 0),
                                   StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7)});
    QVERIFY(!path.isEmpty());
    // Boolean options are stored as the texts "True" and "False".
    SaveSetting(u"Preference"_s, u"FastLoad"_s, fastLoad ? u"True"_s : u"False"_s);

    frmAuctions* w = Start();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"Morvask v1.0.0 - Auctions.dat"_s);
    QCOMPARE(Column(0), (QStringList{u"3011111111"_s, u"3022222222"_s}));
    QCOMPARE(Column(2), (QStringList{u"Brass telescope"_s, u"Pocket watch"_s}));
    // Right after the load, the refresh countdown is running and its tick count starts at zero.
    QVERIFY(w->Parts().Refresh->Cycle().RefreshCountdownOn);
    QCOMPARE(w->Parts().Refresh->Cycle().RefreshTicks, 0);
    QVERIFY(Action(u"mnuActionRowUpdate"_s)->isEnabled());
    // A fast start reads no item page and shows the stored price, and the log tells why.
    if (fastLoad) {
        QVERIFY(ItemRequests().isEmpty());
        QCOMPARE(Column(3), (QStringList{u"$1.00"_s, u"$40.00"_s}));
        QVERIFY(LogText().contains(u"Skipping initial refresh during load due to user preference"_s));
        return;
    }
    // Both listings are read once, in list order, and their new prices and bid counts are shown.
    QCOMPARE(ItemRequests(), (QStringList{u"3011111111"_s, u"3022222222"_s}));
    QCOMPARE(Column(3), (QStringList{u"$12.50"_s, u"$40.00"_s}));
    QCOMPARE(Column(4), (QStringList{u"3"_s, u"7"_s}));
    // What the start-up refresh finds is what was loaded: no alert, no sound, no highlighted row.
    QVERIFY(w->Parts().Alerts->Alerts().isEmpty());
    QVERIFY(m_sounds.played.isEmpty());
    QCOMPARE(Grid()->item(0, 2)->foreground().color(), Colors::FromBgr(Colors::kBlack));
    // The refreshed values were saved.
    Auctions reread;
    QVERIFY(reread.Load(path));
    QCOMPARE(reread.Item(u"3011111111"_s)->CurrentPrice(), M("12.50"));
}

void tst_frmAuctions::gridColours_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<QString>("reserve");
    QTest::addColumn<bool>("refreshFailed");
    // Each row sets a bid status, a high bidder, a reserve text and the refresh-failed flag. The
    // expected background is named by its settings key (empty when the cells have no brush), and
    // the text colour, the bold flag and the status found in the file after the window closes
    // follow. In "high bidder" the stored ID is lower case while the listing's high bidder is
    // upper case, yet the row gets the high-bidder colour and is saved as PLACED.
    QTest::addColumn<QString>("background"); // a settings colour key, or empty
    QTest::addColumn<quint32>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("statusAfter");

    QTest::newRow("pending") << u"PENDING"_s << u"joe_bidder"_s << QString() << false << u"Pending"_s
                             << Colors::kBlack << false << u"PENDING"_s;
    QTest::newRow("outbid") << u"OUTBID"_s << u"joe_bidder"_s << QString() << false << u"OutBid"_s
                            << Colors::kBlack << false << u"OUTBID"_s;
    QTest::newRow("high bidder") << QString() << u"ME_BUYER"_s << QString() << false << u"HighBidder"_s
                                 << Colors::kBlack << false << u"PLACED"_s;
    QTest::newRow("high below reserve") << u"PLACED"_s << u"me_buyer"_s << u"RESERVE NOT MET"_s << false
                                        << u"BelowReserve"_s << Colors::kBlack << false << u"PLACED"_s;
    QTest::newRow("bid error") << u"ERROR"_s << u"joe_bidder"_s << QString() << false << QString()
                               << Colors::kRed << true << u"ERROR"_s;
    QTest::newRow("refresh failed") << QString() << u"joe_bidder"_s << QString() << true << QString()
                                    << Colors::kAppWorkspace << true << QString();
}

// Shows one stored row under the fixed eBay ID, then checks cells 2 to 8 against the row's
// expected colours. Destroying the window then writes the status the window derived, which is read
// back from the file.
void tst_frmAuctions::gridColours()
{
    QFETCH(QString, status);
    QFETCH(QString, highBidder);
    QFETCH(QString, reserve);
    QFETCH(bool, refreshFailed);
    QFETCH(QString, background);
    QFETCH(quint32, text);
    QFETCH(bool, bold);
    QFETCH(QString, statusAfter);

    Auction a = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    a.SetMyBidStatus(status);
    a.SetHighBidder(highBidder);
    a.SetReserveStatus(reserve);
    a.SetLastRefreshFailed(refreshFailed);
    const QString path = SaveFile({a});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"Identities"_s, u"EbayID"_s, kUser);
    // The stored colours come through the settings: here a pending row of its own colour.
    SaveSetting(u"BackColors"_s, u"Pending"_s, QString::number(0x123456));

    frmAuctions* w = Start();
    QVERIFY(w);
    // The grid's row colours are read from the BackColors settings, and the legend label
    // lblPendingColor shows the same colour.
    QCOMPARE(w->Parts().Grid->RowColors().Pending, quint32(0x123456));
    QCOMPARE(w->findChild<QLabel*>(u"lblPendingColor"_s)->palette().color(QPalette::Window),
             Colors::FromBgr(0x123456));
    // The expected colour for each background key. Only Pending comes from the setting saved
    // above; the other three are the colours the window is expected to use when none is stored.
    const QMap<QString, quint32> colours = {{u"Pending"_s, 0x123456},
                                            {u"OutBid"_s, 0x0000FF},
                                            {u"BelowReserve"_s, 0xFFFF00},
                                            {u"HighBidder"_s, 0x00FF00}};
    // Columns 2 to 8 carry the row's colours; column 0 is the item number and column 1 is hidden.
    for (int c = 2; c <= 8; ++c) {
        const QTableWidgetItem* item = Grid()->item(0, c);
        // Rows with no colour rule leave the cell without any background brush.
        if (background.isEmpty())
            QCOMPARE(item->background().style(), Qt::NoBrush);
        else
            QCOMPARE(item->background().color(), Colors::FromBgr(colours.value(background)));
        QCOMPARE(item->foreground().color(), Colors::FromBgr(text));
        QCOMPARE(item->font().bold(), bold);
    }
    // The item number is drawn like a heading, never in the row's colour.
    QVERIFY(Grid()->item(0, 0)->background().color() != Colors::FromBgr(colours.value(background, 1)));

    // The window is destroyed before the file is read back, so the status it set while showing the
    // row is on disk: the empty status of "high bidder" becomes PLACED.
    m_window.reset();
    Auctions reread;
    QVERIFY(reread.Load(path));
    QCOMPARE(reread.Item(u"3011111111"_s)->MyBidStatus(), statusAfter);
}

// Exactly one alert option is on in each row. The stored listing says 5.00 with one bid and the
// simulator 12.50 with three, so the refresh always finds a bid change. Only "all changes" and,
// for a row whose status is OUTBID, "outbid" give an alert. "My auctions" is silent because the
// row has no bid of the user's. The last two options raise no alert window, but the alert sound is
// still expected to play.
void tst_frmAuctions::changeAlerts_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("alert");
    QTest::addColumn<QStringList>("sounds");

    QTest::newRow("all changes") << u"AlertAllChanges"_s << QString()
                                 << u"Bid change in eBay auction 3011111111 - Brass telescope"_s
                                 << QStringList{u"alert.wav"_s};
    QTest::newRow("my auctions, not mine") << u"AlertMyAuctions"_s << QString() << QString() << QStringList();
    QTest::newRow("outbid") << u"AlertOutBid"_s << u"OUTBID"_s
                            << u"You were outbid on item 3011111111 (Brass telescope)"_s
                            << QStringList{u"alert.wav"_s};
    QTest::newRow("snipe results only")
        << u"AlertSnipeResultOnly"_s << QString() << QString() << QStringList{u"alert.wav"_s};
    QTest::newRow("none") << u"AlertNone"_s << QString() << QString() << QStringList{u"alert.wav"_s};
}

void tst_frmAuctions::changeAlerts()
{
    QFETCH(QString, option);
    QFETCH(QString, status);
    QFETCH(QString, alert);
    QFETCH(QStringList, sounds);

    m_sim.SetListing(SimItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3));
    Auction a = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "5.00", 1);
    a.SetMyBidStatus(status);
    SaveFile({a});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"Identities"_s, u"EbayID"_s, kUser);
    // Every alert key is written, each False except the option under test, so no earlier setting
    // can combine with it.
    for (const QString& key : {u"AlertAllChanges"_s, u"AlertMyAuctions"_s, u"AlertOutBid"_s,
                               u"AlertSnipeResultOnly"_s, u"AlertNone"_s})
        SaveSetting(u"Alerts"_s, key, key == option ? u"True"_s : u"False"_s);

    frmAuctions* w = Start();
    QVERIFY(w);
    // AlertRaised carries the alert text as its first argument, which is checked below.
    QSignalSpy raised(w, &frmAuctions::AlertRaised);
    // Calls the Refresh button's handler directly, so one refresh runs without a click or a
    // countdown.
    w->Parts().Refresh->cmdRefresh_Click();
    QCOMPARE(Column(3), QStringList{u"$12.50"_s});
    QCOMPARE(m_sounds.PlayedNames(), sounds);
    const QColor blue = Colors::FromBgr(Colors::kBlue);
    const QColor black = Colors::FromBgr(Colors::kBlack);
    // With no alert, the changed price is still drawn in blue, but only until the next grid
    // rebuild.
    if (alert.isEmpty()) {
        QCOMPARE(raised.size(), 0);
        QVERIFY(!w->Parts().Alerts->AlertWindowVisible());
        // Blue until the next rebuild.
        QCOMPARE(Grid()->item(0, 3)->foreground().color(), blue);
        w->PopulateGrid();
        QCOMPARE(Grid()->item(0, 3)->foreground().color(), black);
        return;
    }
    QCOMPARE(raised.size(), 1);
    QCOMPARE(raised.at(0).at(0).toString(), alert);
    QCOMPARE(w->Parts().Alerts->Alerts().size(), 1);
    // Stored alert lines carry a leading part, then ": " and the text the signal carried.
    QVERIFY(w->Parts().Alerts->Alerts().first().endsWith(u": "_s + alert));
    QVERIFY(w->Parts().Alerts->AlertWindowVisible());
    QVERIFY(w->Parts().Alerts->AlertWindow()->Label()->text().contains(alert));

    // The row stays blue through rebuilds while the alert is on the screen, and turns back once it is gone.
    w->PopulateGrid();
    QCOMPARE(Grid()->item(0, 3)->foreground().color(), blue);
    // OK closes the alert window and empties the alert list. QTRY_VERIFY waits in case the window
    // hides from a later event.
    QTest::mouseClick(w->Parts().Alerts->AlertWindow()->OkButton(), Qt::LeftButton);
    QTRY_VERIFY(!w->Parts().Alerts->AlertWindowVisible());
    QVERIFY(w->Parts().Alerts->Alerts().isEmpty());
    w->PopulateGrid();
    QCOMPARE(Grid()->item(0, 3)->foreground().color(), black);
}

// Three rows are stored out of number order, and the compass listing has ended; this sets up both
// the sort and the "closed only" filter.
void tst_frmAuctions::sortingAndFilter()
{
    Auction a = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "30.00", 3);
    Auction b = StoredItem(u"3033333333"_s, u"Anchor chain"_s, "5.00", 1);
    Auction c = StoredItem(u"3022222222"_s, u"Compass"_s, "12.00", 2);
    c.SetTimeRemaining(u"Auction Ended"_s);
    SaveFile({a, b, c});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);

    frmAuctions* w = Start();
    QVERIFY(w);
    QHeaderView* header = Grid()->horizontalHeader();
    // Clicks the middle of a heading section in the header's viewport, where a user's click would
    // land.
    const auto clickHeading = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    // The first click on "Item #" sorts descending, the next ascending.
    clickHeading(0);
    QCOMPARE(Column(0), (QStringList{u"3033333333"_s, u"3022222222"_s, u"3011111111"_s}));
    clickHeading(0);
    QCOMPARE(Column(0), (QStringList{u"3011111111"_s, u"3022222222"_s, u"3033333333"_s}));
    // A first click on the price heading sorts ascending; only the item-number column starts
    // descending.
    clickHeading(3);
    QCOMPARE(Column(3), (QStringList{u"$5.00"_s, u"$12.00"_s, u"$30.00"_s}));
    QCOMPARE(w->Parts().Grid->SortColumn(), 3);
    QVERIFY(w->Parts().Grid->SortAscending());
    clickHeading(2);
    QCOMPARE(Column(2), (QStringList{u"Anchor chain"_s, u"Brass telescope"_s, u"Compass"_s}));
    // The hidden column sorts nothing.
    w->Parts().Grid->SortByColumn(1);
    QCOMPARE(w->Parts().Grid->SortColumn(), 2);

    // "Closed only" keeps just the ended listing, and the choice is stored as filter value 3.
    QTest::mouseClick(w->findChild<QRadioButton*>(u"optShowClosed"_s), Qt::LeftButton);
    QCOMPARE(Column(0), QStringList{u"3022222222"_s});
    QCOMPARE(GetSetting(u"Preference"_s, u"Filter"_s), u"3"_s);
    // "Open only" keeps the other two, still in the description order set above.
    QTest::mouseClick(w->findChild<QRadioButton*>(u"optShowOpen"_s), Qt::LeftButton);
    QCOMPARE(Column(0), (QStringList{u"3033333333"_s, u"3011111111"_s}));

    // The choice comes back at the next start.
    m_window.reset();
    w = Start();
    QVERIFY(w);
    QVERIFY(w->findChild<QRadioButton*>(u"optShowOpen"_s)->isChecked());
    QCOMPARE(Grid()->rowCount(), 2);
}

// The refresh rate is three seconds and each direct call of tmrRefresh_Timer is one second. The
// countdown shows 0:02, 0:01 and then 0:00, and the refresh runs on that third tick. The tick
// after it starts again at 0:02. The clock is not moved, so the last refresh time is kNow's
// 12:00:00 PM.
void tst_frmAuctions::refreshNowAndCountdown()
{
    m_sim.SetListing(SimItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3));
    SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"RefreshRate"_s, u"Minutes"_s, u"0"_s);
    SaveSetting(u"RefreshRate"_s, u"Seconds"_s, u"3"_s);

    frmAuctions* w = Start();
    QVERIFY(w);
    QVERIFY(ItemRequests().isEmpty());
    w->Parts().Refresh->tmrRefresh_Timer();
    QCOMPARE(w->Parts().Status->Panel2Text(), u"Refresh Countdown: 0:02"_s);
    w->Parts().Refresh->tmrRefresh_Timer();
    QCOMPARE(w->Parts().Status->Panel2Text(), u"Refresh Countdown: 0:01"_s);
    QVERIFY(ItemRequests().isEmpty());
    w->Parts().Refresh->tmrRefresh_Timer();
    QCOMPARE(w->Parts().Status->Panel2Text(), u"Refresh Countdown: 0:00"_s);
    QCOMPARE(ItemRequests().size(), 1);
    QCOMPARE(w->Parts().Refresh->Cycle().RefreshTicks, 0);
    QCOMPARE(w->Parts().Refresh->Cycle().LastRefreshTime, u"12:00:00 PM"_s);
    w->Parts().Refresh->tmrRefresh_Timer();
    QCOMPARE(w->Parts().Status->Panel2Text(), u"Refresh Countdown: 0:02"_s);

    // F5 anywhere in the window, the button and the tray menu refresh everything.
    QTest::keyClick(Grid(), Qt::Key_F5);
    QCOMPARE(ItemRequests().size(), 2);
    auto* refresh = w->findChild<QPushButton*>(u"cmdRefresh"_s);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(ItemRequests().size(), 3);
    // The tray menu exists even without a notification area, so its refresh item can be triggered
    // here.
    w->Parts().Tray->Menu()->findChild<QAction*>(u"mnuSysTrayPopRefresh"_s)->trigger();
    QCOMPARE(ItemRequests().size(), 4);

    // A failed refresh tells when the last good one was, beeps, greys the row and gives the buttons back.
    m_clock.AdvanceSecs(3600);
    // From here on, item-page requests answer with a server error.
    m_sim.AddFault(u"ViewItem"_s, SimFaultKind::ServerError, -1);
    const int beeps = m_sounds.beeps;
    w->Parts().Refresh->cmdRefresh_Click();
    QCOMPARE(w->Parts().Status->Panel1Text(),
             u"There was an error getting auction data!  Last successfull refresh was at 12:00:00 PM"_s);
    QCOMPARE(m_sounds.beeps, beeps + 1);
    // A failed row is drawn in the application-workspace colour, as in gridColours' "refresh
    // failed" row.
    QCOMPARE(Grid()->item(0, 2)->foreground().color(), Colors::FromBgr(Colors::kAppWorkspace));
    QVERIFY(refresh->isEnabled());
    QVERIFY(w->Parts().Refresh->Cycle().RefreshCountdownOn);
}

// A snipe is due eight seconds after kNow, and the refresh rate is one second. The clock never
// moves, so every due refresh falls inside the ten seconds before the snipe.
void tst_frmAuctions::holdBeforeSnipe()
{
    m_sim.SetListing(SimItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3));
    m_sim.SetListing(SimItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7));
    Auction snipe = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    snipe.SetMyBidStatus(u"PENDING"_s);
    snipe.SetMyBidAmount(M("25.00"));
    snipe.SetMyBidWhenToPlace(kNow.AddSecs(8));
    SaveFile({snipe, StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"RefreshRate"_s, u"Minutes"_s, u"0"_s);
    SaveSetting(u"RefreshRate"_s, u"Seconds"_s, u"1"_s);

    frmAuctions* w = Start();
    QVERIFY(w);
    // Two open listings: the due refresh is held 10 seconds before the snipe.
    w->Parts().Refresh->tmrRefresh_Timer();
    w->Parts().Refresh->tmrRefresh_Timer();
    QVERIFY(ItemRequests().isEmpty());
    QCOMPARE(
        w->Parts().Status->Panel1Text(),
        u"Suspending refresh because a bid is scheduled to be placed in the next 10 seconds or less..."_s);
    QCOMPARE(w->Parts().Status->Panel2Text(), u"Refresh Countdown: 0:00"_s);
    QCOMPARE(LogText().count(
                 u"SUSPENDING REFRESH BECAUSE A BID IS TO BE PLACED IN THE NEXT 10 SECONDS OR LESS..."_s),
             1);

    // Once the snipe has left the pending state the next tick refreshes.
    w->Parts().Document->List()->Item(u"3011111111"_s)->SetMyBidStatus(QString());
    w->Parts().Refresh->tmrRefresh_Timer();
    QCOMPARE(ItemRequests(), (QStringList{u"3011111111"_s, u"3022222222"_s}));
}

// The other bidder's maximum is 15.00 and the user's snipe is 25.00, so placing the bid makes the
// user the high bidder. The snipe is due sixty seconds after kNow.
void tst_frmAuctions::snipeFiresFromTimer()
{
    SimListing l = SimItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    l.highBidderMax = M("15.00");
    m_sim.SetListing(l);
    Auction snipe = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    snipe.SetMyBidStatus(u"PENDING"_s);
    snipe.SetMyBidAmount(M("25.00"));
    snipe.SetMyBidQuantity(1);
    snipe.SetMyBidUserID(kUser);
    snipe.SetMyBidPassword(kPassword);
    snipe.SetMinimumBid(M("13.00"));
    snipe.SetMyBidWhenToPlace(kNow.AddSecs(60));
    const QString path = SaveFile({snipe});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"Identities"_s, u"EbayID"_s, kUser);

    frmAuctions* w = Start();
    QVERIFY(w);
    // The scheduler's precise timer is turned off, leaving the calls to tmrCheckSnipe_Timer below
    // as the steps the assertions follow.
    w->Parts().Scheduler->SetPreciseTimerEnabled(false);
    QCOMPARE(Grid()->item(0, 2)->background().color(), Colors::FromBgr(w->Parts().Grid->RowColors().Pending));

    // Within five minutes of its moment the snipe is prepared (on the engine's threads), not fired.
    w->Parts().Refresh->tmrCheckSnipe_Timer();
    // Preparation runs on other threads, so QTRY_VERIFY waits for the pre-snipe login time to be
    // filled in. The status is still PENDING, and the listing's high bidder is unchanged.
    QTRY_VERIFY(!w->Parts().Document->List()->Item(u"3011111111"_s)->MyBidPreSnipeLoginTime().isEmpty());
    QCOMPARE(w->Parts().Document->List()->Item(u"3011111111"_s)->MyBidStatus(), u"PENDING"_s);
    QCOMPARE(m_sim.Listing(u"3011111111"_s)->highBidder, u"joe_bidder"_s);

    // A second before the moment nothing goes out; at the moment the bid is confirmed.
    m_clock.AdvanceSecs(59);
    m_sim.AdvanceSecs(59);
    w->Parts().Refresh->tmrCheckSnipe_Timer();
    // A 100 ms wait gives the engine's threads time to act. The status still being PENDING shows
    // nothing was fired early.
    QTest::qWait(100);
    QCOMPARE(w->Parts().Document->List()->Item(u"3011111111"_s)->MyBidStatus(), u"PENDING"_s);
    m_clock.AdvanceSecs(1);
    m_sim.AdvanceSecs(1);
    w->Parts().Refresh->tmrCheckSnipe_Timer();
    // At the moment itself the bid goes out. The status becomes PLACED, the user is the listing's
    // high bidder, and the refresh timer still runs.
    QTRY_COMPARE(w->Parts().Document->List()->Item(u"3011111111"_s)->MyBidStatus(), u"PLACED"_s);
    QCOMPARE(m_sim.Listing(u"3011111111"_s)->highBidder, kUser);
    QVERIFY(w->RefreshTimerEnabled());
    const QString placed =
        u"Pending bid for auction 3011111111 (Brass telescope) successfully placed! You are currently the high bidder."_s;
    QVERIFY(std::any_of(w->Parts().Alerts->Alerts().cbegin(), w->Parts().Alerts->Alerts().cend(),
                        [&](const QString& line) { return line.endsWith(placed); }));
    QVERIFY(w->Parts().Alerts->AlertWindowVisible());
    // The listing was refreshed and the grid rebuilt: the user is the high bidder now.
    QCOMPARE(Column(3), QStringList{u"$15.50"_s});
    QCOMPARE(Grid()->item(0, 2)->background().color(), Colors::FromBgr(w->Parts().Grid->RowColors().HighBidder));

    Auctions reread;
    QVERIFY(reread.Load(path));
    QCOMPARE(reread.Item(u"3011111111"_s)->MyBidStatus(), u"PLACED"_s);
}

// The snipe was due five seconds before kNow, so a window that armed it would fire it at the first
// check.
void tst_frmAuctions::fileHeldElsewhereOpensReadOnly()
{
    // Another program (a watch of the companion, say) holds the file and fires its snipes: here it is only
    // shown, its due snipe is not fired, and nothing is written to it.
    Auction snipe = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    snipe.SetMyBidStatus(u"PENDING"_s);
    snipe.SetMyBidAmount(M("25.00"));
    snipe.SetMyBidQuantity(1);
    snipe.SetMyBidUserID(kUser);
    snipe.SetMyBidPassword(kPassword);
    snipe.SetMyBidWhenToPlace(kNow.AddSecs(-5));
    const QString path = SaveFile({snipe});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file's bytes before the start, compared with its bytes after the close.
    const QByteArray before = f.readAll();
    f.close();
    // The case takes the file's lock itself, so the window finds the file held by the test's own
    // process.
    AuctionsFileLock held(path);
    QVERIFY(held.TryLock());

    // Answers the box that tells the file is held; exactly one box is expected.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    frmAuctions* w = Start();
    QVERIFY(w);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    const QString told = DialogSeam::AskedBoxes().first().Text;
    // The process named is this one, because the case holds the lock.
    QVERIFY2(told.contains(u" is in use by process "_s + QString::number(QCoreApplication::applicationPid())),
             qPrintable(told));
    QVERIFY(told.endsWith(u"It is open read-only here, and its pending bids are not armed."_s));
    QCOMPARE(w->Parts().Status->Panel1Text(), told);
    QCOMPARE(Column(0), QStringList{u"3011111111"_s});
    QVERIFY(w->Parts().Document->List()->ReadOnly());

    // A snipe check followed by a 300 ms wait; no bid request may reach the simulator, and the
    // status stays PENDING.
    w->Parts().Refresh->tmrCheckSnipe_Timer();
    QTest::qWait(300);
    for (const SimRequest& r : m_sim.Requests())
        QVERIFY2(!r.query.contains(u"MakeBid"_s), qPrintable(r.query));
    QCOMPARE(w->Parts().Document->List()->Item(u"3011111111"_s)->MyBidStatus(), u"PENDING"_s);
    // The close ends the program, and the file's bytes are unchanged: a read-only list writes
    // nothing on close.
    w->close();
    QVERIFY(m_ended);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// A snipe pending a day ahead makes closing the window show frmCloseWarning.
void tst_frmAuctions::closeWarning()
{
    Auction snipe = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    snipe.SetMyBidStatus(u"PENDING"_s);
    snipe.SetMyBidWhenToPlace(kNow.AddDays(1));
    const QString path = SaveFile({snipe});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);

    frmAuctions* w = Start();
    QVERIFY(w);
    // Declining at the warning keeps the program running as it was.
    DialogSeam::QueueDialogResult(u"frmCloseWarning"_s, 0);
    QVERIFY(!w->close());
    QCOMPARE(DialogSeam::AnsweredDialogs(), QStringList{u"frmCloseWarning"_s});
    QVERIFY(!m_ended);
    QVERIFY(w->isVisible());
    QVERIFY(w->RefreshTimerEnabled());
    QVERIFY(w->Parts().Refresh->SnipeTimerEnabled());
    QVERIFY(!LogText().contains(u"* MORVASK CLOSING *"_s));

    // A size that fits the test's 800x600 screen with the window's frame: a larger one is fitted to the screen.
    w->resize(Twips::ToPixels(10500), Twips::ToPixels(6000));
    // Result 1 lets the close go on. The timers stop, the closing line is logged, and the size is
    // stored in twips with state 0.
    DialogSeam::QueueDialogResult(u"frmCloseWarning"_s, 1);
    QVERIFY(w->close());
    QVERIFY(m_ended);
    QVERIFY(!w->RefreshTimerEnabled());
    QVERIFY(LogText().contains(u"* MORVASK CLOSING *"_s));
    QVERIFY(qAbs(GetSetting(u"Window"_s, u"Width"_s).toInt() - 10500) <= 15);
    QVERIFY(qAbs(GetSetting(u"Window"_s, u"Height"_s).toInt() - 6000) <= 15);
    QCOMPARE(GetSetting(u"Window"_s, u"State"_s), u"0"_s);
    Auctions reread;
    QVERIFY(reread.Load(path));
    // The snipe stays PENDING on disk, so it is still there at the next start.
    QCOMPARE(reread.Item(u"3011111111"_s)->MyBidStatus(), u"PENDING"_s);

    // The stored size comes back at the next start.
    m_window.reset();
    w = Start();
    QVERIFY(w);
    QVERIFY(qAbs(Twips::FromPixels(w->width()) - 10500) <= 15);
}

// Three situations. First, a running copy answers the full window caption: Start fails, shows one
// critical box, logs the ending and leaves the window not ready. Second, with the one-instance
// option off, the same copy does not stop the start. Third, the started window answers another
// caller with its own caption.
void tst_frmAuctions::singleInstance()
{
    {
        RunningCopy running(u"Morvask v1.0.0 - Auctions1.dat"_s);
        QVERIFY(running.Listening());
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        QVERIFY(!Start());
        QVERIFY(m_ended);
        const QList<DialogSeam::Asked> asked = DialogSeam::AskedBoxes();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].Title, u"Already Running"_s);
        QVERIFY(asked[0].Text.startsWith(u"An existing instance of Morvask is already running!\n\n"_s));
        QCOMPARE(asked[0].Icon, UiHooks::Icon::Critical);
        QVERIFY(
            LogText().contains(u"Terminating this instance of Morvask: Morvask v1.0.0 - Auctions1.dat"_s));
        QVERIFY(m_window->Parts().Startup->AnotherInstanceFound());
        QVERIFY(!m_window->Parts().Refresh->MainWindowReady());
        m_window.reset();

        // A copy that is still starting ("Morvask" alone) is not counted; with the rule off any number run.
        m_ended = false;
        SaveSetting(u"Preference"_s, u"OneInstanceOnly"_s, u"False"_s);
        // Start(false) opens the window hidden, which is enough to see that start-up went through.
        QVERIFY(Start(false));
        QVERIFY(!m_ended);
        m_window.reset();
    }
    {
        RunningCopy starting(u"Morvask"_s);
        SaveSetting(u"Preference"_s, u"OneInstanceOnly"_s, u"True"_s);
        SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
        // With the one-instance option back on and a fast start, the copy still answering its bare
        // name does not end this start.
        QVERIFY(Start(false));
        QVERIFY(starting.Answered() >= 3); // the splash's check and the two of a fast start
        m_window.reset();
    }

    // The running window answers another copy with its caption.
    frmAuctions* w = Start(false);
    QVERIFY(w);
    std::atomic<bool> done = false;
    QString answer;
    // The probe runs on its own thread, because its blocking waits must not stop the main thread.
    // QTRY_VERIFY keeps the main thread's event loop turning while it waits.
    std::unique_ptr<QThread> other(QThread::create([&] {
        QLocalSocket socket;
        socket.connectToServer(InstanceChannel::Name());
        if (socket.waitForConnected(3000)) {
            socket.write(InstanceChannel::kAskCaption);
            socket.waitForBytesWritten(3000);
            QByteArray bytes;
            while (!bytes.contains('\n') && socket.waitForReadyRead(3000))
                bytes += socket.readAll();
            // trimmed drops the newline that ends the answer.
            answer = QString::fromUtf8(bytes).trimmed();
        }
        // done is set even when the connection fails. The wait then ends, and the comparison fails
        // on an empty answer.
        done = true;
    }));
    other->start();
    QTRY_VERIFY(done.load());
    other->wait();
    QCOMPARE(answer, u"Morvask v1.0.0 - Auctions1.dat"_s);
}

// Sixty rows are more than the grid shows at once, so its scroll position means something.
void tst_frmAuctions::selectionKeptAcrossRebuild()
{
    QList<Auction> stored;
    for (int i = 0; i < 60; ++i) {
        const QString number = QString::number(3010000000LL + i);
        // Descriptions in the opposite order of the numbers, so a sort by description reverses the rows.
        const QString title = u"Listing "_s + QString::number(99 - i);
        stored << StoredItem(number, title, "10.00", 1);
        m_sim.SetListing(SimItem(number, title, "10.00", 1));
    }
    SaveFile(stored);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);

    frmAuctions* w = Start();
    QVERIFY(w);
    QTableWidget* grid = Grid();
    QCOMPARE(grid->rowCount(), 60);
    // NoUpdate moves the current cell without touching the selection; the select call below
    // decides which rows are selected.
    grid->setCurrentCell(20, 2, QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(QItemSelection(grid->model()->index(20, 0), grid->model()->index(22, 8)),
                                   QItemSelectionModel::ClearAndSelect);
    // The scroll position must survive the rebuild and the sort below.
    grid->verticalScrollBar()->setValue(15);
    const QStringList chosen = w->Parts().Grid->SelectedItemNumbers();
    QCOMPARE(chosen, (QStringList{u"3010000020"_s, u"3010000021"_s, u"3010000022"_s}));

    // A plain rebuild and a sort keep the same listings selected and the view where it was.
    w->PopulateGrid();
    QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), chosen);
    QCOMPARE(grid->verticalScrollBar()->value(), 15);
    // After the sort by description, the last number comes first, the selected listings come in
    // reverse order, the current row is still the listing ending in 20, and the scroll value is
    // still 15.
    w->Parts().Grid->SortByColumn(2);
    QCOMPARE(grid->item(0, 0)->text(), u"3010000059"_s);
    QStringList reversed = chosen;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), reversed);
    QCOMPARE(grid->item(grid->currentRow(), 0)->text(), u"3010000020"_s);
    QCOMPARE(grid->verticalScrollBar()->value(), 15);

    // The row commands follow: only the selected listings are refreshed.
    QVERIFY(Action(u"mnuActionRowUpdate"_s)->isEnabled());
    // Only the three selected listings are read, in the order they appear in the grid.
    Action(u"mnuActionRowUpdate"_s)->trigger();
    QCOMPARE(ItemRequests(), reversed);
    QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), reversed);

    // A selected listing that a filter hides is simply no longer selected.
    w->Parts().Document->List()->Item(u"3010000021"_s)->SetTimeRemaining(u"Auction Ended"_s);
    QTest::mouseClick(w->findChild<QRadioButton*>(u"optShowOpen"_s), Qt::LeftButton);
    QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), (QStringList{u"3010000022"_s, u"3010000020"_s}));
}

// Turning off the profit-tracking question keeps a dialog from opening when a listing is added.
void tst_frmAuctions::addBox()
{
    m_sim.SetListing(SimItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3));
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"AskToTrackProfit"_s, u"Value"_s, u"False"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    auto* box = w->findChild<QLineEdit*>(u"txtItemNumber"_s);
    auto* add = w->findChild<QPushButton*>(u"cmdAddAuction"_s);
    QVERIFY(!add->isEnabled());

    // Letters are refused key by key; a pasted item page address leaves its number.
    QTest::keyClicks(box, u"30a1"_s);
    QCOMPARE(box->text(), u"301"_s);
    // Setting the text directly goes through the same check: an item address leaves its number,
    // and plain words leave nothing, which disables Add.
    box->setText(u"https://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=301"_s);
    QCOMPARE(box->text(), u"301"_s);
    box->setText(u"telescope"_s);
    QCOMPARE(box->text(), QString());
    QVERIFY(!add->isEnabled());
    // The address is still understood with an upper-case scheme and "Item=" in place of "item=".
    box->setText(u"HTTP://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&Item=3011111111&rd=1"_s);
    QCOMPARE(box->text(), u"3011111111"_s);
    QVERIFY(add->isEnabled());

    // Adding reads the listing and shows its price, clears the box, raises no alert and enables
    // the row commands.
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(Column(0), QStringList{u"3011111111"_s});
    QCOMPARE(Column(3), QStringList{u"$12.50"_s});
    QCOMPARE(box->text(), QString());
    QVERIFY(w->Parts().Alerts->Alerts().isEmpty());
    QVERIFY(Action(u"mnuActionRowUpdate"_s)->isEnabled());

    // The same number again, entered with Return, gives the "Invalid" box. The grid keeps one row,
    // and the box is cleared.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    box->setText(u"3011111111"_s);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Invalid"_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Text, u"Auction 3011111111 is already loaded"_s);
    QCOMPARE(Grid()->rowCount(), 1);
    QCOMPARE(box->text(), QString());

    // Ctrl+A anywhere adds the item number on the clipboard.
    m_sim.SetListing(SimItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7));
    QApplication::clipboard()->setText(u"3022222222"_s);
    // Ctrl+A pressed on the grid adds the item number that is on the clipboard.
    QTest::keyClick(Grid(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(Column(0), (QStringList{u"3011111111"_s, u"3022222222"_s}));

    // A number the simulator does not know gives the "Error" box and adds no row.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    box->setText(u"3099999999"_s);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 2);
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Error"_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Text, u"Unable to add auction.  Possible reasons are an invalid "
                                                   u"auction number or a problem with the auction "
                                                   u"site."_s);
    QCOMPARE(Grid()->rowCount(), 2);
}

// Resizes the window, lays it out again, and checks the grid's size, each column's width and where
// the buttons sit.
void tst_frmAuctions::layoutInTwips()
{
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    // QTRY_VERIFY waits until the window manager has applied the new size, before ResizeControls
    // lays out the window.
    w->resize(Twips::ToPixels(13000), Twips::ToPixels(7000));
    QTRY_VERIFY(qAbs(Twips::FromPixels(w->width()) - 13000) <= 15);
    w->ResizeControls();
    const int gridWidth = Twips::FromPixels(Grid()->width());
    // The grid takes the window's width less 250 twips: 13000 gives 12750.
    QVERIFY(qAbs(gridWidth - (13000 - 250)) <= 15);
    // The shares are of the width beside the item-number column (1000 twips in the design, wider where the
    // font needs it).
    const int beside = std::max(1000, Twips::FromPixels(Grid()->columnWidth(0))) + 5;
    // Each column gets a share of 8380 of the width beside the item-number column. With a grid of
    // 12750 twips and a first column of at most 1000 twips, the width beside it is 11745. Column 3
    // then gets 11745 × 828 / 8380 = 1160 twips in integer division, unless its heading needs
    // more.
    const int shares[] = {3768, 828, 444, 444, 684, 720};
    // Each column has its share, or what its heading needs when that is more; the description gives the room.
    const auto needs = w->Parts().Grid->View()->HeadingWidthsTwips();
    // The description column is given only what is left, so it is checked against a ceiling, not
    // an exact width.
    QVERIFY(Twips::FromPixels(Grid()->columnWidth(2)) <= (gridWidth - beside) * shares[0] / 8380 + 15);
    for (int i = 1; i < 6; ++i) {
        const int expected = std::max((gridWidth - beside) * shares[i] / 8380, needs[2 + i]);
        QVERIFY(qAbs(Twips::FromPixels(Grid()->columnWidth(2 + i)) - expected) <= 15);
    }
    // All nine columns together fit inside the grid.
    int used = 0;
    for (int c = 0; c < 9; ++c)
        used += Grid()->columnWidth(c);
    QVERIFY(used <= Grid()->width());
    auto* add = w->findChild<QPushButton*>(u"cmdAddAuction"_s);
    auto* refresh = w->findChild<QPushButton*>(u"cmdRefresh"_s);
    // The row of controls sits about 65 twips below the grid, with 30 twips of tolerance. The item
    // box, the Add button and the Refresh button share one top edge, and Refresh stays right of
    // Add and inside the window.
    QVERIFY(qAbs(Twips::FromPixels(add->y() - Grid()->geometry().bottom()) - 65) <= 30);
    QCOMPARE(w->findChild<QLineEdit*>(u"txtItemNumber"_s)->y(), add->y());
    QCOMPARE(refresh->y(), add->y());
    QVERIFY(refresh->geometry().right() < w->width());
    QVERIFY(refresh->x() > add->geometry().right());

    // Below the minimum the window is held at 9605 by 2430 twips, and every column stays visible.
    w->resize(100, 50);
    w->ResizeControls();
    QTRY_VERIFY(Twips::FromPixels(w->width()) >= 9605 - 15);
    QVERIFY(Twips::FromPixels(w->height()) >= 2430 - 15);
    for (int c = 2; c <= 8; ++c)
        QVERIFY(Grid()->columnWidth(c) > 0);
    QCOMPARE(Grid()->columnWidth(1), 0);
}

// Minimising is checked twice: once without a notification area and once with one.
void tst_frmAuctions::minimiseWithoutTray()
{
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    // No notification area: a minimised window stays reachable.
    w->showMinimized();
    // A short wait lets the minimise take effect before visibility is checked.
    QTest::qWait(50);
    QVERIFY(w->isVisible());
    w->showNormal();
    m_window.reset();

    // With one, it hides there and a click on the icon brings it back.
    TrayIcon::SetAvailableOverride(true);
    w = Start();
    QVERIFY(w);
    QVERIFY(w->Parts().Tray->IsRegistered());
    w->showMinimized();
    QTRY_VERIFY(!w->isVisible());
    w->Parts().Tray->LeftClicked();
    QTRY_VERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
}

// Row 0 has notes containing "&!" and row 1 has none. The checks cover the notes tooltip, marking
// by a click on the item number, selecting by a click elsewhere, and the right-click menu.
void tst_frmAuctions::rowClicksMarksAndMenu()
{
    Auction a = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    a.SetNotes(u"Ask about postage&!and packing"_s);
    const QString path = SaveFile({a, StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    QWidget* viewport = Grid()->viewport();
    const auto cellCentre = [&](int row, int column) {
        return Grid()->visualRect(Grid()->model()->index(row, column)).center();
    };

    // The notes of the listing under the mouse are the grid's tooltip, line breaks as blanks.
    QCOMPARE(Grid()->item(0, 2)->text(), u"     Brass telescope"_s);
    QVERIFY(!Grid()->item(0, 2)->icon().isNull());
    // The stored "&!" in the notes is shown as two blanks in the tooltip; the row without notes
    // has no tooltip.
    QCOMPARE(w->Parts().Grid->View()->ToolTipAt(cellCentre(0, 3)), u"Ask about postage  and packing"_s);
    QCOMPARE(w->Parts().Grid->View()->ToolTipAt(cellCentre(1, 3)), QString());

    // A left click on the item number marks the row: bold, saved, no rebuild.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(1, 0));
    QTRY_VERIFY(w->Parts().Document->List()->Item(u"3022222222"_s)->Flagged());
    QVERIFY(Grid()->item(1, 5)->font().bold());
    {
        Auctions reread;
        QVERIFY(reread.Load(path));
        QVERIFY(reread.Item(u"3022222222"_s)->Flagged());
    }
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(1, 0));
    QTRY_VERIFY(!w->Parts().Document->List()->Item(u"3022222222"_s)->Flagged());
    QVERIFY(!Grid()->item(1, 5)->font().bold());
    // A click elsewhere in the row only selects it.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, cellCentre(0, 4));
    QTest::qWait(20);
    QVERIFY(!w->Parts().Document->List()->Item(u"3011111111"_s)->Flagged());
    QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), QStringList{u"3011111111"_s});

    // The right button opens the Action menu at the mouse, without its mass-add item.
    bool menuShown = false;
    bool massAddVisible = true;
    // The menu blocks in its own event loop, so the check must run from a timer inside that loop.
    // It records which popup is shown and whether the mass-add item is visible, then closes the
    // popup so the send below returns.
    QTimer::singleShot(100, this, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = popup->objectName() == u"mnuAction"_s;
            massAddVisible = Action(u"mnuActionMassAddEbay"_s)->isVisible();
            popup->close();
        }
    });
    // The press moves the selection; the desktop then asks for the context menu.
    QTest::mouseClick(viewport, Qt::RightButton, {}, cellCentre(1, 3));
    // The right-button click moves the selection, but a real context-menu event has to be sent by
    // hand.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, cellCentre(1, 3),
                                viewport->mapToGlobal(cellCentre(1, 3)));
    QApplication::sendEvent(viewport, &menuEvent);
    QTRY_VERIFY(menuShown);
    QVERIFY(!massAddVisible);
    // The mass-add item is visible again once the menu is closed.
    QTRY_VERIFY(Action(u"mnuActionMassAddEbay"_s)->isVisible());
    QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), QStringList{u"3022222222"_s});
}

// The simulator's time page says the site is 30 seconds ahead, and then, for the toolbar button,
// 20 seconds behind.
void tst_frmAuctions::synchronizeClockCommand()
{
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    SimTimePage page;
    page.offsetSecs = 30;
    m_sim.SetTimePage(page);
    QVERIFY(Action(u"mnuToolsSynch"_s)->isEnabled());
    Action(u"mnuToolsSynch"_s)->trigger();
    // The program's clock now runs 30 seconds ahead, as eBay's official time says.
    QVERIFY2(qAbs(m_clock.OffsetMSecs() - 30000) <= 1500, qPrintable(QString::number(m_clock.OffsetMSecs())));
    QVERIFY(LogText().contains(u"Synchronizing PC clock with eBay..."_s));
    QVERIFY(LogText().contains(u" Finished synchronizing PC clock with eBay"_s));
    // The toolbar's button does the same.
    page.offsetSecs = -20;
    m_sim.SetTimePage(page);
    // The offset goes back to zero before the second run, so the check below sees the result of
    // the button alone.
    m_clock.SetOffsetMSecs(0);
    QTest::mouseClick(w->findChild<QToolButton*>(u"Synch"_s), Qt::LeftButton);
    QVERIFY2(qAbs(m_clock.OffsetMSecs() + 20000) <= 1500, qPrintable(QString::number(m_clock.OffsetMSecs())));
}

void tst_frmAuctions::startupErrorEndsTheLoad()
{
    // A stored size that is no number fails the geometry step: the error is logged and start-up stops
    // there, the window left as far as it got.
    SaveSetting(u"Window"_s, u"Height"_s, u"tall"_s);
    // Start still returns the window, so FormLoad did not report the failure. The window is not
    // ready, the refresh timer is off, and no list was loaded.
    frmAuctions* w = Start(false);
    QVERIFY(w);
    QVERIFY(!m_ended);
    QVERIFY(!w->Parts().Refresh->MainWindowReady());
    QVERIFY(!w->RefreshTimerEnabled());
    QVERIFY(!w->Parts().Document->List());
    const QString log = LogText();
    QVERIFY(log.contains(u"(frmAuctions.Form_Load)"_s));
    QVERIFY(log.contains(u"ERROR: 13 "_s));
    // The error comes before the start-up banner is written, so the log has the error and no
    // banner.
    QVERIFY(!log.contains(u"MORVASK STARTING"_s));
}

void tst_frmAuctions::closeWaitsForRunningRefresh()
{
    m_sim.SetListing(SimItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3));
    m_sim.SetListing(SimItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7));
    // Both stored prices are 1.00 while the simulator has 12.50 and 40.00. A second price of 40.00
    // in the file shows the refresh reached the last listing and saved it.
    const QString path = SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "1.00", 0),
                                   StoredItem(u"3022222222"_s, u"Pocket watch"_s, "1.00", 0)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);

    // The window is closed while a full refresh lets events run between listings: the refresh finishes
    // with the list it started with, and the window closes after it.
    QTimer::singleShot(0, w, [w] { w->close(); });
    w->Parts().Refresh->cmdRefresh_Click();
    QCOMPARE(ItemRequests(), (QStringList{u"3011111111"_s, u"3022222222"_s}));
    // The refresh read both listings before the close took effect. QTRY_VERIFY then waits for the
    // program to end, after which no list is loaded.
    QTRY_VERIFY(m_ended);
    QVERIFY(!w->Parts().Document->List());
    Auctions reread;
    QVERIFY(reread.Load(path));
    QCOMPARE(reread.Item(u"3022222222"_s)->CurrentPrice(), M("40.00"));
}

void tst_frmAuctions::partlyReadFileIsShownBeforeSaving()
{
    // Appends one line that is no record and returns the file's bytes afterwards, to compare with
    // what is on disk while the box is shown.
    const auto spoil = [](const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write("a line that is no record\r\n");
        file.close();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The text of the unreadable-listings box for a given file, joined as "title|text", as the
    // watcher records it.
    const auto expected = [](const QString& path) {
        return u"Unreadable Listings|1 record of "_s + path +
               u" could not be read and was left out (see the log). The file as it was found is kept as "_s +
               path + u".unreadable."_s;
    };
    const QString path = SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3)});
    QByteArray found = spoil(path);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);

    // The box is a real one: while it waits for the user, the file is still as it was found.
    QString shown;
    QString watched = path;
    QByteArray whileShown;
    // Start and Open block inside the message box's own event loop. This 10 ms timer runs inside
    // that loop: it finds the box, records its title and text and the file's bytes at that moment,
    // stops itself and accepts the box.
    QTimer watcher;
    watcher.setInterval(10);
    connect(&watcher, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        watcher.stop();
        shown = box->windowTitle() + u'|' + box->text();
        QFile f(watched);
        if (f.open(QIODevice::ReadOnly))
            whileShown = f.readAll();
        box->accept();
    });
    watcher.start();
    frmAuctions* w = Start(false);
    QVERIFY(w);
    QCOMPARE(shown, expected(path));
    // The file was not rewritten while the box waited; the one good record is loaded.
    QCOMPARE(whileShown, found);
    QCOMPARE(w->Parts().Document->List()->Count(), 1);

    // A file opened later is reported the same way.
    const QString other = ProgramFile(u"Other.dat"_s);
    {
        Auctions list;
        list.AddLoaded(StoredItem(u"3022222222"_s, u"Oak desk"_s, "40.00", 1));
        QVERIFY(list.Save(other));
    }
    // The second file is spoiled the same way, and the watcher is pointed at it and started again
    // before the Open command.
    found = spoil(other);
    watched = other;
    shown.clear();
    watcher.start();
    DialogSeam::QueueFileName(other);
    Choose(u"mnuFileOpen"_s);
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), other);
    QCOMPARE(shown, expected(other));
    QCOMPARE(whileShown, found);
    QCOMPARE(w->Parts().Document->List()->Count(), 1);
}

// The window holds a pending snipe and has been resized, so both the snipe note and the stored
// size can be checked after the signal.
void tst_frmAuctions::terminationSignalClosesAsUsual()
{
    frmAuctions* w = StartWithPendingSnipe();
    QVERIFY(w);
    w->resize(Twips::ToPixels(12000), Twips::ToPixels(7000));

    // A logout: nobody is there to answer the close warning, so none is shown and the snipe is logged.
    QVERIFY(::raise(SIGTERM) == 0);
    QTRY_VERIFY(m_ended);
    QVERIFY(DialogSeam::AnsweredDialogs().isEmpty());
    const QString log = LogText();
    QVERIFY(log.contains(u"Closing at the system's request (signal 15)"_s));
    QVERIFY(log.contains(
        u"  The pending bid on auction 3011111111 at 2004-02-10 09:30:00 eBay time will not be placed"_s));
    QVERIFY(log.indexOf(u"will not be placed"_s) < log.indexOf(u"* MORVASK CLOSING *"_s));
    QVERIFY(qAbs(GetSetting(u"Window"_s, u"Width"_s).toInt() - 12000) <= 15);
}

void tst_frmAuctions::terminationSignalWhileDialogOpen_data()
{
    QTest::addColumn<bool>("closeWarning");
    QTest::newRow("the close warning") << true;
    QTest::newRow("a command's dialog") << false;
}

// Runs once with the close warning open and once with the Options dialog open when SIGTERM
// arrives.
void tst_frmAuctions::terminationSignalWhileDialogOpen()
{
    QFETCH(bool, closeWarning);
    frmAuctions* w = StartWithPendingSnipe();
    QVERIFY(w);

    // The user is asked something, then logs out before answering: the dialog goes and the program ends.
    QString seen;
    // The zero-delay timer runs inside the dialog's own event loop. It waits there for the modal
    // window, records its title, then raises SIGTERM while the dialog is still open.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        seen = QApplication::activeModalWidget()->windowTitle();
        QVERIFY(::raise(SIGTERM) == 0);
    });
    if (closeWarning)
        w->close();
    else
        Choose(u"mnuToolsOptions"_s);
    QTRY_VERIFY(m_ended);
    QVERIFY(!seen.isEmpty());
    // No modal window is left; the program ended through its usual close, with the same log lines
    // as terminationSignalClosesAsUsual.
    QVERIFY(!QApplication::activeModalWidget());
    const QString log = LogText();
    QVERIFY(log.contains(u"Closing at the system's request (signal 15)"_s));
    QVERIFY(log.contains(
        u"  The pending bid on auction 3011111111 at 2004-02-10 09:30:00 eBay time will not be placed"_s));
    QVERIFY(log.contains(u"* MORVASK CLOSING *"_s));
}

void tst_frmAuctions::anotherUserCannotBlockStartup()
{
    // Another user listens on the channel first and claims to be a running copy.
    RunningCopy squatter(u"Morvask v1.0.0 - Auctions1.dat"_s);
    QVERIFY(squatter.Listening());
    // Every connection now reports a user ID one above this process's own, so the answering copy
    // counts as another user's.
    InstanceChannel::SetPeerUidReader([](qintptr) { return std::optional<uid_t>(::getuid() + 1); });
    // The scope guard restores the default reader even when a check below returns early.
    const auto restore = qScopeGuard([] { InstanceChannel::SetPeerUidReader(nullptr); });
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start(false);
    QVERIFY(w);
    // The start goes on: no box is shown, no other instance is recorded, and nothing about
    // terminating is logged.
    QVERIFY(!m_ended);
    QVERIFY(DialogSeam::AskedBoxes().isEmpty());
    QVERIFY(!w->Parts().Startup->AnotherInstanceFound());
    QVERIFY(!LogText().contains(u"Terminating this instance of Morvask"_s));
}

// --- The commands of the window -----------------------------------------------------------------------

frmAuctions* tst_frmAuctions::StartWithPendingSnipe()
{
    Auction snipe = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    snipe.SetMyBidStatus(u"PENDING"_s);
    snipe.SetMyBidWhenToPlace(DateTime::FromParts(2004, 2, 10, 9, 30, 0));
    SaveFile({snipe});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    return Start();
}

void tst_frmAuctions::Choose(const QString& name) const
{
    Action(name)->trigger();
    // Only the window's posted meta-calls are delivered here; other posted events stay queued.
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
}

void tst_frmAuctions::SelectRows(int first, int last)
{
    QTableWidget* grid = Grid();
    // The current cell moves to the first row without touching the selection; then the whole rows,
    // columns 0 to 8, are selected.
    grid->setCurrentCell(first, 2, QItemSelectionModel::NoUpdate);
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(first, 0), grid->model()->index(last, 8)),
        QItemSelectionModel::ClearAndSelect);
}

void tst_frmAuctions::ToggleMark(int row)
{
    // Clicks the centre of the row's item-number cell, which marks an unmarked row or unmarks a
    // marked one.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {},
                      Grid()->visualRect(Grid()->model()->index(row, 0)).center());
}

void tst_frmAuctions::enableRules_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<QString>("timeLeft");
    QTest::addColumn<bool>("selectRow");
    QTest::addColumn<bool>("emptyList");
    // The row commands enabled (menu items by name, the toolbar's own cancel button by its key), and
    // whether a listing row is current (the rule of the profit command, whose dialog comes later).
    QTest::addColumn<QStringList>("enabled");
    // True when the current row holds a listing; notes and profit tracking follow this rule.
    QTest::addColumn<bool>("listingRow");
    // The caption of the cancel item: "Cancel pending bid" for a listing with no out-bid colour,
    // the out-bid clearing caption for an out-bid row, and the design caption with its accelerator
    // when no listing is current.
    QTest::addColumn<QString>("cancelCaption");

    const QStringList rowWide = {u"mnuActionOpenAuctionPage"_s, u"mnuActionRowDelete"_s};
    const QString design = u"&Cancel Pending Bid"_s;
    const QString cancel = u"Cancel pending bid"_s;
    const QString clear = u"&Clear out-bid color coding"_s;
    const QString left = u"2 days 0 hours +"_s;
    // A pending snipe of the user's enables every row command, cancel included.
    QTest::newRow("pending") << u"PENDING"_s << u"joe_bidder"_s << left << true << false
                             << rowWide + QStringList{u"mnuActionRowUpdate"_s, u"mnuActionBid"_s,
                                                      u"mnuActionBidCancel"_s, u"CancelBid"_s,
                                                      u"mnuActionViewBid"_s,   u"mnuActionBidHistory"_s}
                             << true << cancel;
    // Out-bid and placed-but-outbid rows allow a bid, a cancel (here the clearing of the colour)
    // and the history, but not the bid status.
    const QStringList outbid = rowWide + QStringList{u"mnuActionRowUpdate"_s, u"mnuActionBid"_s,
                                                     u"mnuActionBidCancel"_s, u"mnuActionBidHistory"_s};
    QTest::newRow("outbid") << u"OUTBID"_s << u"joe_bidder"_s << left << true << false << outbid << true
                            << clear;
    QTest::newRow("placed, another bidder high")
        << u"PLACED"_s << u"joe_bidder"_s << left << true << false << outbid << true << clear;
    // A private auction shows no high bidder, so the cancel item stays off.
    QTest::newRow("placed, private auction")
        << u"PLACED"_s << u"PRIVATE AUCTION"_s << left << true << false
        << rowWide + QStringList{u"mnuActionRowUpdate"_s, u"mnuActionBid"_s, u"mnuActionBidHistory"_s} << true
        << cancel;
    QTest::newRow("ended") << QString() << u"joe_bidder"_s << u"Auction Ended"_s << true << false
                           << rowWide + QStringList{u"mnuActionBidHistory"_s} << true << cancel;
    // Without a selected row, the current row is not a listing, yet opening pages, deleting and
    // updating stay enabled.
    QTest::newRow("header row") << QString() << u"joe_bidder"_s << left << false << false
                                << rowWide + QStringList{u"mnuActionRowUpdate"_s} << false << design;
    QTest::newRow("empty list") << QString() << QString() << left << false << true << QStringList() << false
                                << design;
}

// Stores two listings, the first with the row's status, high bidder and time left, unless the list
// is to be empty. It then compares the enabled state of each row command with the expected list,
// in a fixed order.
void tst_frmAuctions::enableRules()
{
    QFETCH(QString, status);
    QFETCH(QString, highBidder);
    QFETCH(QString, timeLeft);
    QFETCH(bool, selectRow);
    QFETCH(bool, emptyList);
    QFETCH(QStringList, enabled);
    QFETCH(bool, listingRow);
    QFETCH(QString, cancelCaption);

    if (!emptyList) {
        Auction a = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
        a.SetMyBidStatus(status);
        a.SetMyBidUserID(u"me_buyer"_s);
        a.SetHighBidder(highBidder);
        a.SetTimeRemaining(timeLeft);
        SaveFile({a, StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7)});
    }
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    // selectRow makes row 0 current and selected; without it, the rows are as the start left them.
    if (selectRow)
        Grid()->selectRow(0);

    const QStringList rowCommands = {u"mnuActionOpenAuctionPage"_s, u"mnuActionRowDelete"_s,
                                     u"mnuActionRowUpdate"_s,       u"mnuActionBid"_s,
                                     u"mnuActionBidCancel"_s,       u"CancelBid"_s,
                                     u"mnuActionViewBid"_s,         u"mnuActionBidHistory"_s};
    QStringList actual;
    for (const QString& name : rowCommands) {
        if (Action(name)->isEnabled())
            actual << name;
    }
    QCOMPARE(actual, enabled);
    // The toolbar's buttons are the same actions.
    QCOMPARE(w->findChild<QToolButton*>(u"Delete"_s)->isEnabled(), enabled.contains(u"mnuActionRowDelete"_s));
    QCOMPARE(w->findChild<QToolButton*>(u"Bid"_s)->isEnabled(), enabled.contains(u"mnuActionBid"_s));
    QCOMPARE(Action(u"mnuActionBidCancel"_s)->text(), cancelCaption);
    QCOMPARE(EnableRule::ListingRow(w->Parts().Grid->CurrentRowState()), listingRow);
    // Notes and profit tracking edit the selected listing; the options need none.
    QCOMPARE(Action(u"mnuActionProfitTracking"_s)->isEnabled(), listingRow);
    QCOMPARE(Action(u"mnuActionNotes"_s)->isEnabled(), listingRow);
    QVERIFY(Action(u"mnuToolsOptions"_s)->isEnabled());
}

void tst_frmAuctions::accessibleSelection_data()
{
    QTest::addColumn<bool>("byCell");
    QTest::newRow("the table selects a row") << false;
    QTest::newRow("a cell's toggle action") << true;
}

// A row is selected either through the table's selectRow and unselectRow or through a cell's
// toggle action. Either way the grid's selection, its current row and the row commands follow.
void tst_frmAuctions::accessibleSelection()
{
    // A screen reader or a test driver selects through the desktop's accessibility interface: no click, no
    // current row of its own. The row commands must follow that selection as they follow a click.
    QFETCH(bool, byCell);
    Auction pending = StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7);
    pending.SetMyBidStatus(u"PENDING"_s);
    pending.SetMyBidAmount(M("45.00"));
    SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3), pending,
              StoredItem(u"3033333333"_s, u"Sextant"_s, "99.00", 1),
              StoredItem(u"3044444444"_s, u"Barometer"_s, "5.00", 2)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(Grid());
    QVERIFY(grid && grid->tableInterface());
    QAccessibleTableInterface* table = grid->tableInterface();
    // Returns the table interface's own result, or false when the cell has no action interface, so
    // a missing action fails the QVERIFY that calls this.
    const auto toggle = [&](int row, bool select) {
        if (!byCell)
            return select ? table->selectRow(row) : table->unselectRow(row);
        QAccessibleInterface* cell = table->cellAt(row, 2);
        if (!cell || !cell->actionInterface())
            return false;
        cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        return true;
    };
    const QStringList rowCommands = {u"mnuActionOpenAuctionPage"_s, u"mnuActionRowDelete"_s,
                                     u"mnuActionRowUpdate"_s,       u"mnuActionBid"_s,
                                     u"mnuActionViewBid"_s,         u"mnuActionBidHistory"_s};
    const auto enabledCommands = [&] {
        QStringList enabled;
        for (const QString& name : rowCommands) {
            if (Action(name)->isEnabled())
                enabled << name;
        }
        return enabled;
    };
    // Before any selection, the command that needs a row is off.
    QVERIFY(!Action(u"mnuActionBid"_s)->isEnabled());

    // Selecting the pending row makes it current and enables every row command in the list;
    // opening the page opens that listing's page.
    QVERIFY(toggle(1, true));
    QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), QStringList{u"3022222222"_s});
    QCOMPARE(Grid()->currentRow(), 1);
    QCOMPARE(enabledCommands(), rowCommands);
    QVERIFY(w->Parts().Grid->CurrentRowState().Pending);
    // The commands act on that row.
    Action(u"mnuActionOpenAuctionPage"_s)->trigger();
    QCOMPARE(m_browser.opened.size(), 1);
    QCOMPARE(m_browser.opened.last().Url, SiteItemPageUrl(u"US"_s, u"3022222222"_s));

    // A row apart from the selection replaces it, and becomes current.
    QVERIFY(toggle(3, true));
    QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), QStringList{u"3044444444"_s});
    QCOMPARE(Grid()->currentRow(), 3);
    QVERIFY(!Action(u"mnuActionViewBid"_s)->isEnabled());
    QVERIFY(Action(u"mnuActionBid"_s)->isEnabled());
    Action(u"mnuActionBidHistory"_s)->trigger();
    QCOMPARE(m_browser.opened.last().Url, BidHistoryUrl(u"US"_s, u"3044444444"_s));
}

// Every window of the program is named to assistive tools. The dialog with a bare, unlabelled line
// edit is the control case, which must report a problem.
void tst_frmAuctions::accessibleNames_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("named");
    for (const char* window : {"frmAuctions", "frmAbout", "frmSystemInfo", "frmAddURL", "frmTimeSynchWarning",
                               "frmCloseWarning", "frmAlert"})
        QTest::newRow(window) << QString::fromLatin1(window) << true;
    // The check itself finds a box nobody can name.
    QTest::newRow("a box without a label") << u"unlabelled"_s << false;
}

void tst_frmAuctions::accessibleNames()
{
    QFETCH(QString, window);
    QFETCH(bool, named);
    SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRows(0, 0);
    // Each dialog is parented to the main window and destroyed when the case ends.
    std::unique_ptr<QWidget> dialog;
    if (window == u"frmAbout")
        dialog = std::make_unique<frmAbout>(w);
    else if (window == u"frmSystemInfo")
        dialog = std::make_unique<frmSystemInfo>(u"Morvask 1.0.0"_s, w);
    else if (window == u"frmAddURL")
        dialog = std::make_unique<frmAddURL>([] {}, w);
    else if (window == u"frmTimeSynchWarning")
        dialog = std::make_unique<frmTimeSynchWarning>(w);
    else if (window == u"frmCloseWarning")
        dialog = std::make_unique<frmCloseWarning>(w);
    else if (window == u"frmAlert")
        dialog = std::make_unique<frmAlert>(w);
    else if (window == u"unlabelled") {
        dialog = std::make_unique<QDialog>(w);
        new QLineEdit(dialog.get());
    }
    // The "frmAuctions" row creates no dialog, so the main window itself is checked.
    QWidget* shown = dialog ? dialog.get() : w;
    shown->show();
    const QStringList problems = AccessibleNames::Problems(shown);
    QVERIFY2(problems.isEmpty() == named, qPrintable(problems.join(u'\n')));
}

// Pasted texts and what the box keeps. In "/itm/ with a number for a title", the number after the
// last slash is the item, not the one in the title. A scheme other than http or https gives
// nothing. A bare number is kept as it is.
void tst_frmAuctions::addBoxPaste_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("http item=") << u"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=3011111111&rd=1"_s
                                << u"3011111111"_s;
    QTest::newRow("https item=") << u"https://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&Item=3011111111"_s
                                 << u"3011111111"_s;
    QTest::newRow("/itm/number") << u"https://www.ebay.com/itm/3011111111"_s << u"3011111111"_s;
    QTest::newRow("/itm/title/number")
        << u"https://www.ebay.com/itm/Brass-telescope-1900s/3011111111?hash=item2a"_s << u"3011111111"_s;
    QTest::newRow("/itm/ with a number for a title")
        << u"HTTPS://WWW.EBAY.CO.UK/ITM/1984/3011111111#x"_s << u"3011111111"_s;
    QTest::newRow("no item number") << u"https://www.ebay.com/sch/i.html?_nkw=telescope"_s << QString();
    QTest::newRow("item= without digits")
        << u"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=abc"_s << QString();
    QTest::newRow("letters") << u"telescope"_s << QString();
    QTest::newRow("another scheme") << u"ftp://www.ebay.com/itm/3011111111"_s << QString();
    QTest::newRow("a number") << u"3011111111"_s << u"3011111111"_s;
}

void tst_frmAuctions::addBoxPaste()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    auto* box = w->findChild<QLineEdit*>(u"txtItemNumber"_s);
    auto* add = w->findChild<QPushButton*>(u"cmdAddAuction"_s);
    QApplication::clipboard()->setText(pasted);
    box->setFocus();
    // Ctrl+V runs the real paste, so the same filtering as typing and setText is used. When a
    // number is kept, Add is enabled and becomes the default button.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), kept);
    QCOMPARE(add->isEnabled(), !kept.isEmpty());
    QCOMPARE(add->isDefault(), !kept.isEmpty());
}

void tst_frmAuctions::deleteRows_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left");

    const QString one = u"Are you sure you wish to delete item 3011111111 - Brass telescope?"_s;
    const QString three =
        u"Are you sure you wish to delete the following items: 3011111111, 3022222222, 3033333333?"_s;
    // The first 1 or 3 rows are deleted. A single row is named in the question with its
    // description; several rows are listed by number only.
    QTest::newRow("one, confirmed") << 1 << true << true << false << one
                                    << QStringList{u"3022222222"_s, u"3033333333"_s};
    QTest::newRow("three, confirmed, Delete key") << 3 << true << true << true << three << QStringList();
    QTest::newRow("three, declined") << 3 << true << false << false << three
                                     << QStringList{u"3011111111"_s, u"3022222222"_s, u"3033333333"_s};
    QTest::newRow("one, without confirmation")
        << 1 << false << true << false << QString() << QStringList{u"3022222222"_s, u"3033333333"_s};
    QTest::newRow("three, without confirmation") << 3 << false << true << false << QString() << QStringList();
}

void tst_frmAuctions::deleteRows()
{
    QFETCH(int, rows);
    QFETCH(bool, confirm);
    QFETCH(bool, yes);
    QFETCH(bool, byKey);
    QFETCH(QString, question);
    QFETCH(QStringList, left);

    const QString path = SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3),
                                   StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7),
                                   StoredItem(u"3033333333"_s, u"Sextant"_s, "99.00", 1)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    // SettingText turns the boolean into the stored text form of the option.
    SaveSetting(u"Preference"_s, u"ConfirmDelete"_s, SettingText(confirm));
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRows(0, rows - 1);
    // An answer is queued only when the option makes the window ask.
    if (confirm)
        DialogSeam::QueueAnswer(yes ? UiHooks::Answer::Yes : UiHooks::Answer::No);
    if (byKey)
        QTest::keyClick(Grid(), Qt::Key_Delete);
    else
        Choose(u"mnuActionRowDelete"_s);

    // With the option on, exactly one Yes/No box titled "Delete Confirmation" shows the expected
    // question; without it, no box is asked.
    if (confirm) {
        QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
        QCOMPARE(DialogSeam::AskedBoxes().first().Title, u"Delete Confirmation"_s);
        QCOMPARE(DialogSeam::AskedBoxes().first().Text, question);
        QCOMPARE(DialogSeam::AskedBoxes().first().Buttons, UiHooks::Buttons::YesNo);
    } else {
        QVERIFY(DialogSeam::AskedBoxes().isEmpty());
    }
    QCOMPARE(Column(0), left);
    Auctions reread;
    QVERIFY(reread.Load(path));
    QCOMPARE(reread.Count(), qsizetype(left.size()));
    // When anything was removed, a .bak copy of the earlier file sits beside it and the removal is
    // logged.
    if (left.size() < 3) {
        // The file as it was stays beside it.
        QVERIFY(QFile::exists(path + u".bak"_s));
        VERIFY_LOG((
            QStringList{u"Removing auction #3011111111..."_s, u"Successfully removed auction#3011111111"_s}));
    }
    // Row commands are off once no rows are left; after a delete the selection is empty.
    QCOMPARE(Action(u"mnuActionRowDelete"_s)->isEnabled(), !left.isEmpty());
    QCOMPARE(Action(u"mnuActionRowUpdate"_s)->isEnabled(), !left.isEmpty());
    QVERIFY(w->Parts().Grid->SelectedItemNumbers().isEmpty() || left.size() == 3);
}

void tst_frmAuctions::deleteSelectionApart_data()
{
    // Listings numbered 3011111111 to 3055555555 with descriptions d, a, e, b, c. "contiguous"
    // deletes rows 0 to 2 as stored. "sorted" selects the same three rows, then sorts by
    // description before deleting; the same three listings go. "filter changed" selects the third
    // and fourth open rows (3033333333 and 3055555555), then shows all, so the ended 3044444444
    // sits between them but is not deleted.
    QTest::addColumn<QString>("change"); // what happens between selecting and deleting
    QTest::addColumn<QStringList>("left");
    // Five listings, 3044444444 ended; their descriptions put them in another order.
    QTest::newRow("contiguous") << QString() << QStringList{u"3044444444"_s, u"3055555555"_s};
    QTest::newRow("sorted, then deleted") << u"sort"_s << QStringList{u"3044444444"_s, u"3055555555"_s};
    QTest::newRow("filter changed") << u"filter"_s
                                    << QStringList{u"3011111111"_s, u"3022222222"_s, u"3044444444"_s};
}

void tst_frmAuctions::deleteSelectionApart()
{
    QFETCH(QString, change);
    QFETCH(QStringList, left);
    QList<Auction> stored;
    const QStringList titles{u"d"_s, u"a"_s, u"e"_s, u"b"_s, u"c"_s};
    for (int i = 0; i < 5; ++i)
        stored << StoredItem(QString::number(3011111111LL + 11111111LL * i), titles[i], "10.00", 1);
    stored[3].SetTimeRemaining(u"Auction Ended"_s);
    const QString path = SaveFile(stored);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"Preference"_s, u"ConfirmDelete"_s, u"False"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    if (change == u"filter") {
        // Shown are the open listings; two of them selected, with the ended one hidden between them.
        QTest::mouseClick(w->findChild<QRadioButton*>(u"optShowOpen"_s), Qt::LeftButton);
        SelectRows(2, 3);
        QCOMPARE(w->Parts().Grid->SelectedItemNumbers(), (QStringList{u"3033333333"_s, u"3055555555"_s}));
        QTest::mouseClick(w->findChild<QRadioButton*>(u"optShowAll"_s), Qt::LeftButton);
    } else {
        SelectRows(0, 2);
        if (change == u"sort")
            w->Parts().Grid->SortByColumn(2);
    }
    Choose(u"mnuActionRowDelete"_s);

    // The loaded list and the grid are both sorted before the comparison, so only which listings
    // remain matters, not their order.
    QStringList listed;
    for (const Auction& a : *w->Parts().Document->List())
        listed << a.Number();
    QStringList shown = Column(0);
    std::sort(listed.begin(), listed.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(listed, left);
    QCOMPARE(shown, left);
    // The file is read back with save-on-discard off, and its count matches what is left.
    Auctions reread;
    QVERIFY(reread.Load(path));
    reread.SetSaveOnDiscard(false);
    QCOMPARE(reread.Count(), qsizetype(left.size()));
}

// Goes through New, Open, Save As, a failed Save As and a Save As onto a held file. It checks the
// current file, the title, the recent list and the locks at each step.
void tst_frmAuctions::newOpenSaveAs()
{
    const QString first = SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"Morvask v1.0.0 - Auctions.dat"_s);
    const QString filter = u"Auction Files (*.dat);;All Files (*.*)"_s;

    // New: the next free default name, empty; the old file goes to the recent list.
    Action(u"mnuFileNew"_s)->trigger();
    const QString fresh = ProgramFile(u"Auctions1.dat"_s);
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), fresh);
    QCOMPARE(w->windowTitle(), u"Morvask v1.0.0 - Auctions1.dat"_s);
    QCOMPARE(Grid()->rowCount(), 0);
    QCOMPARE(w->Parts().Document->RecentFiles(), QStringList{first});
    QCOMPARE(GetSetting(u"Files"_s, u"LastFile"_s), fresh);
    QCOMPARE(GetSetting(u"Files"_s, u"RecentFile1"_s), first);
    QCOMPARE(Action(u"mnuRecentFiles0"_s)->text(), u"&1 "_s + first);
    QVERIFY(Action(u"mnuRecentFiles0"_s)->isVisible());
    QVERIFY(!Action(u"mnuRecentFiles1"_s)->isVisible());
    VERIFY_LOG(QStringList{u"Creating new auctions file "_s + fresh});

    // Open through the file dialog; cancelling changes nothing.
    DialogSeam::QueueFileName(QString());
    Choose(u"mnuFileOpen"_s);
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), fresh);
    // Its shortcut chooses it as the menu does.
    DialogSeam::QueueFileName(first);
    // The window must be active before Ctrl+O reaches it; QTRY_COMPARE waits for the dialog's
    // answer to be used.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(w->Parts().Document->CurrentAuctionsFile(), first);
    QCOMPARE(Column(0), QStringList{u"3011111111"_s});
    QCOMPARE(w->Parts().Document->RecentFiles(), (QStringList{first, fresh}));
    QCOMPARE(DialogSeam::AskedFiles().last().Filter, filter);
    QVERIFY(!DialogSeam::AskedFiles().last().Save);
    QVERIFY(w->RefreshTimerEnabled());

    // Save As writes the list under the new name and goes on with it.
    const QString copy = ProgramFile(u"Copy.dat"_s);
    // Blanks around the chosen name are dropped, so the list is saved as the Copy.dat path itself.
    DialogSeam::QueueFileName(u"  "_s + copy + u" "_s);
    Choose(u"mnuFileSaveAs"_s);
    QVERIFY(DialogSeam::AskedFiles().last().Save);
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), copy);
    QCOMPARE(w->windowTitle(), u"Morvask v1.0.0 - Copy.dat"_s);
    Auctions reread;
    QVERIFY(reread.Load(copy));
    QCOMPARE(reread.Count(), 1);
    QCOMPARE(w->Parts().Document->RecentFiles(), (QStringList{fresh, first}));
    VERIFY_LOG((QStringList{u"Opening auctions file "_s + first, u"Saving auctions file as "_s + copy}));

    // A file that cannot be written is reported, and the list stays with its file.
    DialogSeam::QueueFileName(m_dir.filePath(u"missing/folder/x.dat"_s));
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Choose(u"mnuFileSaveAs"_s);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QCOMPARE(DialogSeam::AskedBoxes().first().Text, u"Path/File access error"_s);
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), copy);
    QVERIFY(w->RefreshTimerEnabled());

    // The lock went with the list: the new file is held, the files it left are free.
    QVERIFY(!AuctionsFileLock(copy).TryLock());
    QVERIFY(AuctionsFileLock(first).TryLock());
    // A file another program holds is not written over.
    const QString held = ProgramFile(u"Held.dat"_s);
    AuctionsFileLock other(held);
    QVERIFY(other.TryLock());
    DialogSeam::QueueFileName(held);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Choose(u"mnuFileSaveAs"_s);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 2);
    QVERIFY2(DialogSeam::AskedBoxes().last().Text.contains(u" is in use by process "_s),
             qPrintable(DialogSeam::AskedBoxes().last().Text));
    QVERIFY(!QFile::exists(held));
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), copy);
}

// "{home}" is replaced by the program folder. /proc/self cannot take new files, and Held.dat is
// locked by the case, so only the last row moves the list to the new name.
void tst_frmAuctions::editAfterSaveAs_data()
{
    QTest::addColumn<QString>("chosen"); // {home} stands for the program folder
    QTest::addColumn<bool>("moves");
    QTest::newRow("unwritable folder") << u"/proc/self/Moved.dat"_s << false;
    QTest::newRow("locked file") << u"{home}/Held.dat"_s << false;
    QTest::newRow("success") << u"{home}/Moved.dat"_s << true;
}

// Whatever Save As did, the title names the current file, and a later mark is saved to that same
// file. Held.dat never comes into being.
void tst_frmAuctions::editAfterSaveAs()
{
    QFETCH(QString, chosen);
    QFETCH(bool, moves);
    chosen.replace(u"{home}"_s, ProgramFolder());
    const QString first = SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    AuctionsFileLock other(ProgramFile(u"Held.dat"_s));
    QVERIFY(other.TryLock());
    frmAuctions* w = Start();
    QVERIFY(w);

    DialogSeam::QueueFileName(chosen);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Choose(u"mnuFileSaveAs"_s);
    const QString named = moves ? chosen : first;
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), named);
    QCOMPARE(w->windowTitle(), u"Morvask v1.0.0 - "_s + QFileInfo(named).fileName());
    QCOMPARE(DialogSeam::AskedBoxes().size(), moves ? 0 : 1);

    // An edit afterwards reaches the file the window names.
    ToggleMark(0);
    QTRY_VERIFY(w->Parts().Document->List()->Item(u"3011111111"_s)->Flagged());
    Auctions reread;
    QVERIFY(reread.Load(named));
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Item(u"3011111111"_s)->Flagged());
    QVERIFY(!QFile::exists(ProgramFile(u"Held.dat"_s)));
}

// The list's folder is removed while the window runs and a plain file of the same name is put
// there, so every save into the folder fails until the file is removed.
void tst_frmAuctions::failedSaveIsTold()
{
    // The file lives in a folder of its own, which goes away while the window runs.
    const QString folder = m_dir.filePath(u"away"_s);
    QVERIFY(QDir().mkpath(folder));
    // The guard clears the folder whether it ends up a file or a folder, even when a check returns
    // early.
    const auto removeFolder = qScopeGuard([folder] {
        QFile::remove(folder);
        QDir(folder).removeRecursively();
    });
    const QString path = folder + u"/Auctions.dat"_s;
    {
        Auctions list;
        list.AddLoaded(StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3));
        list.AddLoaded(StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7));
        QVERIFY(list.Save(path));
        list.SetSaveOnDiscard(false);
    }
    SaveSetting(u"Files"_s, u"LastFile"_s, path);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    QVERIFY(QDir(folder).removeRecursively());
    {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }

    // The save that fails is told at once, in the alert window and the status bar; the next failure only
    // in the status bar, while the first alert is still there to be read.
    ToggleMark(0);
    QTRY_VERIFY(w->Parts().Document->List()->Item(u"3011111111"_s)->Flagged());
    const QString told = u"The auctions file "_s + path + u" could not be saved ("_s;
    QCOMPARE(w->Parts().Alerts->Alerts().size(), 1);
    QVERIFY2(w->Parts().Alerts->Alerts().first().contains(told), qPrintable(w->Parts().Alerts->Alerts().first()));
    QVERIFY(w->Parts().Status->Panel1Text().startsWith(told));
    QVERIFY(w->Parts().Status->Panel1Text().endsWith(u"); the latest changes are not on disk."_s));
    ToggleMark(1);
    QTRY_VERIFY(w->Parts().Document->List()->Item(u"3022222222"_s)->Flagged());
    QCOMPARE(w->Parts().Alerts->Alerts().size(), 1);

    // Once the folder is back, the next save writes both edits.
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    w->PopulateGrid();
    Auctions reread;
    QVERIFY(reread.Load(path));
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Item(u"3011111111"_s)->Flagged());
    QVERIFY(reread.Item(u"3022222222"_s)->Flagged());
}

// Seven files are written. The first is opened at start, and opening the other six in turn pushes
// each replaced file into a five-slot recent list.
void tst_frmAuctions::recentFilesAcrossRestart()
{
    QStringList files;
    for (int i = 0; i <= 6; ++i) {
        files << ProgramFile(u"List"_s + QString::number(i) + u".dat"_s);
        Auctions list;
        list.AddLoaded(StoredItem(QString::number(3010000000LL + i), u"Listing"_s, "1.00", 0));
        QVERIFY(list.Save(files.last()));
        list.SetSaveOnDiscard(false);
    }
    SaveSetting(u"Files"_s, u"LastFile"_s, files[0]);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    for (int i = 1; i <= 6; ++i) {
        DialogSeam::QueueFileName(files[i]);
        Choose(u"mnuFileOpen"_s);
    }
    // Six files went into a list of five: the oldest is gone, the newest shows first.
    QCOMPARE(w->Parts().Document->RecentFiles(), files.mid(0, 6).mid(1));
    QCOMPARE(Action(u"mnuRecentFiles0"_s)->text(), u"&1 "_s + files[5]);
    QCOMPARE(Action(u"mnuRecentFiles4"_s)->text(), u"&5 "_s + files[1]);

    // Reopening one from the list: the file it replaces goes in, then the reopened one leaves the list.
    Action(u"mnuRecentFiles2"_s)->trigger(); // files[3]
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile(), files[3]);
    QCOMPARE(w->Parts().Document->RecentFiles(), (QStringList{files[2], files[4], files[5], files[6]}));
    // A file that is in the list again moves to the newest end, without a copy.
    DialogSeam::QueueFileName(files[2]);
    Choose(u"mnuFileOpen"_s);
    DialogSeam::QueueFileName(files[4]);
    Choose(u"mnuFileOpen"_s);
    QCOMPARE(w->Parts().Document->RecentFiles(), (QStringList{files[4], files[5], files[6], files[3], files[2]}));
    const QStringList before = w->Parts().Document->RecentFiles();
    QStringList captions;
    for (int i = 0; i < 5; ++i)
        captions << Action(u"mnuRecentFiles"_s + QString::number(i))->text();

    // The order survives a restart.
    m_window.reset();
    // A new window restores the same order, the same captions and the visible separator.
    w = Start();
    QVERIFY(w);
    QCOMPARE(w->Parts().Document->RecentFiles(), before);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(Action(u"mnuRecentFiles"_s + QString::number(i))->text(), captions[i]);
    QVERIFY(Action(u"mnuRecentFilesSep"_s)->isVisible());
}

// Exports once, then refuses to overwrite an existing export, then refuses the open auctions file
// under two spellings of its path.
void tst_frmAuctions::exportForExcel()
{
    const QString path = SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    const QString out = m_dir.filePath(u"export.prn"_s);
    QFile::remove(out);

    DialogSeam::QueueFileName(out);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Choose(u"mnuFileExport"_s);
    QCOMPARE(DialogSeam::AskedFiles().last().Filter, u"Auction Files (*.prn);;All Files (*.*)"_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"File Exported"_s);
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Lines are tab-separated: a heading line, then one line per listing.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.first().startsWith("Item Number\tDescription\t"));
    QVERIFY(lines.at(1).startsWith("3011111111\tBrass telescope\t"));
    file.close();

    // An existing file is replaced only when the user says so.
    const QDateTime written = QFileInfo(out).lastModified();
    DialogSeam::QueueFileName(out);
    DialogSeam::QueueAnswer(UiHooks::Answer::No);
    Choose(u"mnuFileExport"_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Overwrite File?"_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Text,
             u"The file "_s + out + u" already exists. Do you wish to replace it?"_s);
    QCOMPARE(QFileInfo(out).lastModified(), written);

    // The open auctions file is never an export target, however its path is spelled.
    const QByteArray auctions = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The same path with "/./" before the file name must be recognised as the open file.
    const QString spelled = QFileInfo(path).absolutePath() + u"/./"_s + QFileInfo(path).fileName();
    for (const QString& target : {path, spelled}) {
        DialogSeam::QueueFileName(target);
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        Choose(u"mnuFileExport"_s);
        QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"File Error"_s);
        QCOMPARE(
            DialogSeam::AskedBoxes().last().Text,
            u"You can not save an export file to the save file name as the current open auctions file"_s);
    }
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), auctions);
    QVERIFY(w->RefreshTimerEnabled());
}

// One selected row opens with the one-browser option applied; several rows each ask for a new
// window.
void tst_frmAuctions::openPages()
{
    SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3),
              StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7),
              StoredItem(u"3033333333"_s, u"Sextant"_s, "99.00", 1)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"Preference"_s, u"UseOneBrowserInstance"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    const QString item = SiteItemPageUrl(u"US"_s, QString());

    // One row: in the browser that is open, as the option says.
    SelectRows(1, 1);
    Action(u"mnuActionOpenAuctionPage"_s)->trigger();
    // The option is on, so the single page is opened without asking for a new window.
    QCOMPARE(m_browser.opened, (QList<RecordingBrowser::Opened>{{item + u"3022222222"_s, false}}));
    VERIFY_LOG(QStringList{u"Opening auction page "_s + item + u"3022222222"_s});

    // Three rows: three browser windows, whatever the option.
    m_browser.opened.clear();
    SelectRows(0, 2);
    Action(u"mnuActionOpenAuctionPage"_s)->trigger();
    QCOMPARE(m_browser.opened, (QList<RecordingBrowser::Opened>{{item + u"3011111111"_s, true},
                                                                {item + u"3022222222"_s, true},
                                                                {item + u"3033333333"_s, true}}));

    // A double click opens the row's page; the bid history opens from the current row.
    m_browser.opened.clear();
    // A click before the double click, as the desktop sends them, opens exactly one page. The bid
    // history then follows the current row.
    const QPoint cell = Grid()->visualRect(Grid()->model()->index(2, 3)).center();
    // As the desktop sends it: a click, then the double click.
    QTest::mouseClick(Grid()->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(Grid()->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(m_browser.opened.size(), 1);
    QCOMPARE(m_browser.opened.first().Url, item + u"3033333333"_s);
    Action(u"mnuActionBidHistory"_s)->trigger();
    QCOMPARE(m_browser.opened.last().Url, BidHistoryUrl(u"US"_s, u"3033333333"_s));
}

// Help pages come from the program folder's help folder; the web help opens the stored help
// address in a new window.
void tst_frmAuctions::helpAndAbout()
{
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"URLs"_s, u"HelpURL"_s, u"http://127.0.0.1:1/help"_s);
    frmAuctions* w = Start();
    QVERIFY(w);

    // Without the pages the user is told; with them the browser shows them.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Action(u"mnuHelpContents"_s)->trigger();
    QCOMPARE(DialogSeam::AskedBoxes().last().Text, u"The help page index.html could not be found."_s);
    // Empty pages are enough: the browser recorder notes the opened addresses without reading
    // them.
    QDir(ProgramFolder()).mkpath(u"help"_s);
    for (const QString& page : {u"index.html"_s, u"keywords.html"_s}) {
        QFile f(ProgramFile(u"help/"_s + page));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QTest::mouseClick(w->findChild<QToolButton*>(u"Help"_s), Qt::LeftButton);
    Action(u"mnuHelpIndex"_s)->trigger();
    Action(u"mnuHelpWeb"_s)->trigger();
    QCOMPARE(
        m_browser.opened,
        (QList<RecordingBrowser::Opened>{
            {QUrl::fromLocalFile(QDir::cleanPath(ProgramFile(u"help/index.html"_s))).toString(), false},
            {QUrl::fromLocalFile(QDir::cleanPath(ProgramFile(u"help/keywords.html"_s))).toString(), false},
            {u"http://127.0.0.1:1/help"_s, true}}));
    VERIFY_LOG(QStringList{u"Opening Morvask Help page http://127.0.0.1:1/help"_s});

    // The About box, and System Info from it.
    QString version, info;
    // Handlers are queued per dialog name. The About handler reads the version and clicks System
    // Info, which opens frmSystemInfo, answered by its own handler. Both return result 1.
    DialogSeam::QueueDialogHandler(u"frmSystemInfo"_s, [&](QDialog& d) {
        info = d.findChild<QPlainTextEdit*>(u"txtInfo"_s)->toPlainText();
        return 1;
    });
    DialogSeam::QueueDialogHandler(u"frmAbout"_s, [&](QDialog& d) {
        version = d.findChild<QLabel*>(u"lblVersion"_s)->text();
        QTest::mouseClick(d.findChild<QPushButton*>(u"cmdSysInfo"_s), Qt::LeftButton);
        return 1;
    });
    // The click has its answer before the box opens, from the event loop.
    Action(u"mnuHelpAbout"_s)->trigger();
    QVERIFY(DialogSeam::AnsweredDialogs().isEmpty());
    QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
    QCOMPARE(DialogSeam::AnsweredDialogs(), (QStringList{u"frmAbout"_s, u"frmSystemInfo"_s}));
    QCOMPARE(version, u"Version 1.0.0"_s);
    for (const QString& fact :
         {u"Morvask 1.0.0"_s, u"Qt "_s + QString::fromLatin1(qVersion()),
          u"Program folder: "_s + ProgramFolder(), u"Settings file: "_s + SettingsStore::FilePath(),
          u"Log file: "_s + ProgramFile(u"MorvaskLog.txt"_s), QSysInfo::prettyProductName()})
        QVERIFY2(info.contains(fact), qPrintable(fact));
}

// The caption is cut at 100 characters or more. At exactly 100, left(100) keeps the whole address,
// but "..." is still added.
void tst_frmAuctions::shortcutCaptions_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cut");
    QTest::newRow("99 characters") << 99 << false;
    QTest::newRow("100 characters") << 100 << true;
    QTest::newRow("101 characters") << 101 << true;
}

void tst_frmAuctions::shortcutCaptions()
{
    QFETCH(int, length);
    QFETCH(bool, cut);
    const QString lead = u"http://pages.example/a?x=1&y="_s;
    // The lead part is 29 characters, so padding with 'z' to the wanted length gives an address of
    // exactly that many characters.
    const QString url = lead + QString(length - lead.size(), u'z');
    const QString caption = UrlMenuCaption(u"Long one"_s, url);
    QCOMPARE(caption, (cut ? url.left(100) + u"..."_s : url) + u"   (Long one)"_s);

    // The menu shows it as it is; its ampersand is no key.
    SaveSetting(u"URLs"_s, u"Count"_s, u"1"_s);
    SaveSetting(u"URLs"_s, u"URL1Name"_s, u"Long one"_s);
    SaveSetting(u"URLs"_s, u"URL1"_s, url);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    QVERIFY(Start());
    QAction* item = Action(u"mnuToolsURL0"_s);
    // Ampersands are doubled in the action text, so the menu shows them as they are instead of as
    // accelerators.
    QCOMPARE(item->text(), QString(caption).replace(u'&', u"&&"_s));
    QVERIFY(Action(u"mnuToolsURLs"_s)->isEnabled());
}

// A first start has the three default shortcuts. The checks then cover opening one, adding one
// through frmAddURL, refusing a duplicate name and emptying the list.
void tst_frmAuctions::webShortcuts()
{
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    // A first start has the three default shortcuts.
    QCOMPARE(gdicURLS().Keys(), (QStringList{u"eBay Home"_s, u"eBay Search"_s, u"My eBay"_s}));
    QCOMPARE(Action(u"mnuToolsURL0"_s)->text(), HomePageUrl() + u"   (eBay Home)"_s);
    QCOMPARE(Action(u"mnuToolsURL2"_s)->text(), MyEbayLoginUrl() + u"   (My eBay)"_s);

    // Choosing one opens it as the one-browser option says (off by default: a new browser window).
    Action(u"mnuToolsURL1"_s)->trigger();
    // The one-browser option is off by default, so the page opens with a new window asked for.
    QCOMPARE(m_browser.opened, (QList<RecordingBrowser::Opened>{{SearchPageUrl(), true}}));

    // Adding one: OK only with both boxes filled; the menu and the store follow at once.
    QStringList added;
    // The callback reloads the window's URL menu, so the menu shows the new shortcut as soon as OK
    // is pressed.
    frmAddURL dialog([w] { w->Parts().Web->LoadURLMenuItems(); });
    connect(&dialog, &frmAddURL::UrlAdded, this, [&](const QString& name) { added << name; });
    QCOMPARE(dialog.UrlBox()->text(), u"http://"_s);
    QVERIFY(!dialog.OkButton()->isEnabled());
    QTest::keyClicks(dialog.NameBox(), u"Telescopes"_s);
    QVERIFY(dialog.OkButton()->isEnabled());
    // OK needs both a name and an address; an address of blanks counts as empty.
    dialog.UrlBox()->setText(u"  "_s);
    QVERIFY(!dialog.OkButton()->isEnabled());
    // The trailing blank is dropped in the menu and in the store. The count becomes 4, and the new
    // address is stored as URL4.
    dialog.UrlBox()->setText(u"http://pages.example/telescopes "_s);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(added, QStringList{u"Telescopes"_s});
    QCOMPARE(Action(u"mnuToolsURL3"_s)->text(), u"http://pages.example/telescopes   (Telescopes)"_s);
    QCOMPARE(GetSetting(u"URLs"_s, u"Count"_s), u"4"_s);
    QCOMPARE(GetSetting(u"URLs"_s, u"URL4"_s), u"http://pages.example/telescopes"_s);

    // The same name again is refused with a message; one differing in letter case only is refused quietly.
    frmAddURL again([w] { w->Parts().Web->LoadURLMenuItems(); });
    again.NameBox()->setText(u"eBay Home"_s);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    // The same name gives one "Unable to Add URL" box. The same name in other letter case is
    // refused with no box, so the dialog's result stays 0 and the count stays at 4.
    again.cmdOK_Click();
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Unable to Add URL"_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Text, u"You already have an URL identified as \"eBay Home\""_s);
    again.NameBox()->setText(u"EBAY HOME"_s);
    again.cmdOK_Click();
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QCOMPARE(again.result(), 0);
    QCOMPARE(gdicURLS().Count(), 4);

    // Removing every shortcut greys the submenu.
    for (const QString& name : gdicURLS().Keys())
        gdicURLS().Remove(name);
    w->Parts().Web->LoadURLMenuItems();
    QVERIFY(!Action(u"mnuToolsURLs"_s)->isEnabled());
    QVERIFY(!Action(u"mnuToolsURL1"_s));
}

// The pending snipe fires eight seconds before the end. Each tick sets the clock and runs the
// countdown timer once, then returns the time-left column.
void tst_frmAuctions::liveCountdown()
{
    const DateTime end = kNow.AddDays(2);
    Auction counting = StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3);
    counting.SetTimeRemaining(u"2 days 0 hours +"_s);
    counting.SetEndTime(end.ToText());
    Auction ended = StoredItem(u"3022222222"_s, u"Pocket watch"_s, "40.00", 7);
    ended.SetTimeRemaining(u"Item Ended"_s);
    Auction pending = StoredItem(u"3033333333"_s, u"Sextant"_s, "99.00", 1);
    pending.SetMyBidStatus(u"PENDING"_s);
    pending.SetMyBidAmount(M("120.00"));
    pending.SetMyBidUserID(kUser);
    pending.SetMyBidWhenToPlace(end.AddSecs(-8));
    const QString path = SaveFile({counting, ended, pending});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    QCOMPARE(Column(8).at(0), u"2 days 0 hours +"_s);
    QCOMPARE(w->Parts().Status->Panel3Text(), u"eBay 12:00:00 PST \u00b7 clock +0.0 s (not synchronised)"_s);
    const QDateTime saved = QFileInfo(path).lastModified();
    // Rebuilds are counted by their log line, to show the ticks cause none.
    const qsizetype rebuilds = LogText().count(u"Populating auctions grid entries"_s);

    const auto tickAt = [&](const DateTime& now) {
        m_clock.Set(now);
        w->Parts().Clock->tmrCountdown_Timer();
        return Column(8);
    };
    // 61 seconds after kNow, 1 day 23 hours 58 mins 59 secs remain, shown as "1 days 23 hours +".
    // At 239 seconds before the end, "3 mins 59 secs" is shown and the status bar reads eBay
    // 11:56:01.
    QCOMPARE(tickAt(kNow.AddSecs(61)).at(0), u"1 days 23 hours +"_s);
    QCOMPARE(tickAt(end.AddSecs(-(3 * 3600 + 5 * 60))).at(0), u"3 hours 5 mins"_s);
    QCOMPARE(tickAt(end.AddSecs(-239)).at(0), u"3 mins 59 secs"_s);
    QCOMPARE(w->Parts().Status->Panel3Text().left(13), u"eBay 11:56:01"_s);
    // The pending snipe's moment, in eBay and local time (the same here), and the time left until it fires.
    const QPoint proxy = Grid()->visualRect(Grid()->model()->index(2, 7)).center();
    QCOMPARE(
        w->Parts().Grid->View()->ToolTipAt(proxy),
        u"Snipe fires at 2/11/2004 11:59:52 AM eBay time (2/11/2004 11:59:52 AM here), in 3 mins 51 secs"_s);
    // Forty seconds past the end the counting row shows "Auction Ended", while the row already
    // ended keeps its own "Item Ended" text.
    const QStringList after = tickAt(end.AddSecs(40));
    QCOMPARE(after.at(0), u"Auction Ended"_s);
    QCOMPARE(after.at(1), u"Item Ended"_s);

    // What is stored stays the page's text; the ticks neither rebuilt nor saved.
    QCOMPARE(w->Parts().Document->List()->Item(u"3011111111"_s)->TimeRemaining(), u"2 days 0 hours +"_s);
    QCOMPARE(LogText().count(u"Populating auctions grid entries"_s), rebuilds);
    QCOMPARE(QFileInfo(path).lastModified(), saved);
    QVERIFY(w->Parts().Alerts->Alerts().isEmpty());
}

void tst_frmAuctions::darkThemeRows()
{
    // The dark palette is set only while the window is created and is restored right after. The
    // grid keeps white cells with black text even so.
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    QApplication::setPalette(dark);
    Auction a =
        StoredItem(u"3011111111"_s,
                   u"A listing with no colour rule and a description long enough to be cut"_s, "12.50", 3);
    SaveFile({a});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QApplication::setPalette(original);
    QVERIFY(w);
    // Black on white, the item number on light grey, whatever the desktop's theme.
    QCOMPARE(Grid()->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(Grid()->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(Grid()->item(0, 3)->foreground().color(), QColor(Qt::black));
    QVERIFY(Grid()->item(0, 0)->background().color().lightness() > 200);

    // A cut cell shows its whole text as a tooltip.
    Grid()->setColumnWidth(2, 60);
    const QPoint cell = Grid()->visualRect(Grid()->model()->index(0, 2)).center();
    QCOMPARE(w->Parts().Grid->View()->ToolTipAt(cell), a.Description());
    Grid()->setColumnWidth(2, 2000);
    QCOMPARE(w->Parts().Grid->View()->ToolTipAt(cell), QString());
}

void tst_frmAuctions::apiCallsInTheStatusBar()
{
    // The API state and the application token are reset, so the day's call count starts at zero.
    ApiState::Current().Reload();
    ApplicationToken::Current().Reset();
    SaveFile({StoredItem(u"3011111111"_s, u"Brass telescope"_s, "12.50", 3)});
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    // Read through the item pages: no count of API calls.
    QCOMPARE(w->Parts().Status->ApiCallsText(), QString());
    // Through eBay's API the count of the day is in sight, and follows the calls.
    CurrentSettings().ListingSource = u"api"_s;
    CurrentSettings().ApiClientID = u"sim-client"_s;
    CurrentSettings().ApiClientSecret = u"sim-secret"_s;
    w->Parts().Clock->tmrCountdown_Timer();
    QCOMPARE(w->Parts().Status->ApiCallsText(), u"API calls today: 0 of 5,000"_s);
    Grid()->setCurrentCell(0, 2);
    Action(u"mnuActionRowUpdate"_s)->trigger();
    w->Parts().Clock->tmrCountdown_Timer();
    QCOMPARE(w->Parts().Status->ApiCallsText(), u"API calls today: 1 of 5,000"_s);
}

QTEST_MAIN(tst_frmAuctions)
#include "tst_frmauctions.moc"
