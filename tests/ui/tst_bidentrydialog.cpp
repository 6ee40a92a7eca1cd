// Bidding from the window against the simulated eBay: the bid dialog opened on a selected row, a snipe set
// up by delay and by exact time and fired by the snipe timer, every immediate-bid outcome the dialog acts
// on, the dialog's own checks, the cancel and view-status commands, the fixed-price and ended refusals, the
// synchronisation question, the controls' accessible names, and another listing's snipe firing while the
// dialog is open or its immediate bid waits for eBay.

#include "EbaySim.h"
#include "SimPages.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Scrambler.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "support/AccessibleNames.h"
#include "support/MemoryKeyring.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "support/WindowTest.h"
#include "ui/AlertCenter.h"
#include "ui/BidCommands.h"
#include "ui/Colors.h"
#include "ui/DialogSeam.h"
#include "engine/InstanceChannel.h"
#include "ui/SoundPlayer.h"
#include "ui/TrayIcon.h"
#include "ui/frmAuctions.h"
#include "ui/AddAuctionBox.h"
#include "ui/AuctionGridView.h"
#include "ui/AuctionsDocument.h"
#include "ui/ClockController.h"
#include "ui/GridController.h"
#include "ui/MainCommandTable.h"
#include "ui/RefreshController.h"
#include "ui/StartupSequence.h"
#include "ui/UpdateCommands.h"
#include "ui/WebCommands.h"
#include "engine/SnipeScheduler.h"
#include "ui/frmBidEntry.h"
#include "ui/frmTimeSynchWarning.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the auction window end to end against the simulated eBay, with every dialog and message
// box answered through DialogSeam instead of by a user. init resets the settings store, the
// program folder, the locale, the test clock and the simulator's scenario, users and request log,
// and cleanup stops leftover polls and drops the window, so each test starts from the same
// remembered identity and an empty request log. A typical test seeds the simulator with SimItem,
// writes the matching stored listing with SaveFile, opens the window with Start and picks a row
// with SelectRow. The bid dialog is modal and runs inside Bid, so the checks on it are armed
// beforehand with WhenBidDialogShown and run from the dialog's own event loop, and message-box
// answers are queued before the step that asks them. Afterwards a test reads the window's live
// list, the reread auctions file and the simulator's recorded requests.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
// Every listing ends at noon two days after kNow, so the default delay of 30 seconds fires at
// 11:59:30 that day, 1 d 23 h 59 min 30 s after kNow, as the dialog's fires-at line is expected to
// say.
const DateTime kEnd = kNow.AddDays(2);
// The listing the dialog bids on; kOther is the second row, used as a fixed-price item, an out-bid
// row, a group member or a snipe that falls due meanwhile.
const QString kItem = u"3011111111"_s;
const QString kOther = u"3022222222"_s;
// The bidder's identity, registered with the simulator by init and also saved there as the
// remembered identity, so the dialog starts filled in.
const QString kUser = u"me_buyer"_s;
const QString kPassword = u"secret"_s;

// Installed in initTestCase: PlayWave reports success without playing anything and Beep does
// nothing, so the outcomes that sound make no noise during the run.
class QuietSounds : public SoundPlayer
{
public:
    bool PlayWave(const QString&) override { return true; }
    void Beep() override {}
};

// A clock that runs in real time from a given start, for the one test in which real timers must fire.
class RunningClock : public Clock
{
public:
    explicit RunningClock(DateTime start) : m_start(start) { m_elapsed.start(); }
    // Start plus the milliseconds elapsed since construction plus m_offsetMs; 2500 ms after
    // construction with no offset it reads kNow plus 2.5 s, so snipe moments a few seconds ahead
    // really come due.
    DateTime LocalNow() const override { return m_start.AddMSecs(m_elapsed.elapsed() + m_offsetMs); }

private:
    DateTime m_start;
    // Started in the constructor, so the clock reads exactly its start value at the moment it is
    // made.
    QElapsedTimer m_elapsed;
};

// The polls still waiting for their window; a test that ends without its window stops them.
QList<QPointer<QTimer>> g_polls;

// Called from cleanup. A poll that found its window has already deleted itself and left a null
// QPointer; only live ones are deleted, and the list is emptied for the next test.
void StopPolls()
{
    for (const QPointer<QTimer>& poll : std::as_const(g_polls)) {
        if (poll)
            poll->deleteLater();
    }
    g_polls.clear();
}

// Runs fn on the first visible top-level widget of that name once it is ready; polls from the event loop
// of whatever modal window is running then.
template <class T>
void WhenShown(const QString& name, std::function<bool(T*)> ready, std::function<void(T*)> fn)
{
    // The timer belongs to qApp rather than to any window, so it lives through the window changes
    // between arming and showing; it is listed in g_polls so cleanup can remove it if the window
    // never appears.
    auto* poll = new QTimer(qApp);
    g_polls << poll;
    // Every 10 ms, from whatever event loop is running, which while a modal dialog is open is that
    // dialog's own loop.
    poll->setInterval(10);
    // name, ready and fn are captured by value so they outlive this call; references that fn
    // itself captured must still belong to a test that is waiting in Bid.
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, name, ready, fn] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<T*>(w);
            // Skips widgets of another class or name, hidden ones, and those that ready still
            // rejects, so fn never sees a half-loaded form.
            if (!d || w->objectName() != name || !w->isVisible() || !ready(d))
                continue;
            // Stopped before fn runs, so a nested modal loop started by fn cannot fire this
            // handler again for the same window.
            poll->stop();
            poll->deleteLater();
            // The desktop makes a new modal window the active one; the offscreen platform must be asked.
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                qWarning("%s did not become active", qPrintable(name));
            fn(d);
            // Whatever the checks found, the modal loop must end.
            if (d->isVisible())
                d->reject();
            return;
        }
    });
    poll->start();
}

// Waits until the dialog's Activated() returns true, so the checks see the form after its load has
// filled it in.
void WhenBidDialogShown(std::function<void(frmBidEntry*)> fn)
{
    WhenShown<frmBidEntry>(
        u"frmBidEntry"_s, [](frmBidEntry* d) { return d->Activated(); }, std::move(fn));
}

// qFatal ends the whole run at once: a renamed control would otherwise give a null pointer to
// every check that uses it.
template <class T> T* Child(QWidget* parent, const QString& name)
{
    T* child = parent->findChild<T*>(name);
    if (!child)
        qFatal("no control %s", qPrintable(name));
    return child;
}

// Sets the text directly: textChanged is emitted, so the OK rule reacts, but the key-by-key
// filtering that keyClicks exercises is not used.
void SetText(QWidget* dialog, const QString& box, const QString& text)
{
    Child<QLineEdit>(dialog, box)->setText(text);
}

// Titles of all message boxes recorded since the last DialogSeam::Clear, in order and joined with
// " | ", so one comparison checks both how many were asked and in which order.
QString AskedTitles()
{
    QStringList titles;
    for (const DialogSeam::Asked& a : DialogSeam::AskedBoxes())
        titles << a.Title;
    return titles.join(u" | ");
}

} // namespace

// QtTest runs each private slot as a test, calls init before and cleanup after each one, and feeds
// the rows of every _data slot to its test.
class tst_BidEntryDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void snipeByDelayEndToEnd();
    void snipeByExactTime();
    void immediateBid_data();
    void immediateBid();
    void quantityAndHighAmountChecks();
    void controlsKeysAndOkRule();
    void activationMessagesOnce();
    void refusals();
    void cancelAndClearColour();
    void synchQuestionYes();
    void accessibleNames();
    void otherSnipeFiresWhileDialogOpen();
    void snipeGroup();
    void otherSnipeFiresWhileImmediateBidWaits();
    void inputWhileImmediateBidWaits_data();
    void inputWhileImmediateBidWaits();
    void immediateBidOnPendingSnipe_data();
    void immediateBidOnPendingSnipe();
    void snipePasswordKeptOrRefused_data();
    void snipePasswordKeptOrRefused();

private:
    // The bid requests and the confirmations that reached the simulator for a listing.
    int BidRequests(const QString& item) const;
    int Confirmations(const QString& item) const;
    // The simulator's side of a listing, built from the same item number, price and bid count that
    // StoredItem uses for the window's side.
    SimListing SimItem(const QString& item, const char* price, int bids) const;
    Auction StoredItem(const QString& item, const char* price, int bids) const;
    // The same with a pending bid of the user at the moment.
    Auction PendingItem(const QString& item, const char* price, int bids, const char* amount,
                        const DateTime& moment) const;
    // Writes the listings as the window's auctions file and makes it the last file opened; returns
    // the path, or an empty string when saving fails.
    QString SaveFile(const QList<Auction>& listings);
    // Creates the window, loads it and shows it; nullptr when FormLoad refuses, which each test
    // checks with QVERIFY.
    frmAuctions* Start();
    void SelectRow(const QString& item);
    // Opens the bid dialog for the selected row and returns only after the dialog's modal loop has
    // ended.
    void Bid();
    // The main grid, found by object name; its column 0 holds the item number and column 2 carries
    // the row colour the tests compare.
    QTableWidget* Grid() const { return m_window->findChild<QTableWidget*>(u"mfgAuctions"_s); }
    // The window's live Auction for the item, which the engine and the dialog update in place.
    Auction* Listing(const QString& item) const { return m_window->Parts().Document->List()->Item(item); }
    QAction* Action(const QString& name) const { return m_window->findChild<QAction*>(name); }

    // Holds the program folder and the auctions file, so nothing of a run is written outside it.
    QTemporaryDir m_dir;
    EbaySim m_sim;
    // The program's clock for most tests, set to kNow by init and moved by hand to bring snipe
    // moments due.
    TestClock m_clock;
    UiHooks m_ui;
    QuietSounds m_sounds;
    // Handed back by PrepareWindowTest; the tests clear its cookies and, in one test, widen its
    // timeouts.
    HttpTransport* m_transport = nullptr;
    // Rebuilt by Start and reset in cleanup, so each test gets a freshly loaded window.
    std::unique_ptr<frmAuctions> m_window;
};

// Runs once for the whole run: the transport, sounds, sign-in and tray settings made here stay in
// force for every test.
void tst_BidEntryDialog::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The window puts itself in the place of the UI hooks when it loads.
    m_transport = PrepareWindowTest(m_dir, m_sim, m_clock, m_ui, this);
    QVERIFY(m_transport);
    SetSounds(&m_sounds);
    InstallAdultSignIn();
    // With the tray reported unavailable, the window does not depend on whether the desktop
    // running the tests has one.
    TrayIcon::SetAvailableOverride(false);
}

void tst_BidEntryDialog::cleanupTestCase()
{
    m_window.reset();
    FinishWindowTest();
}

void tst_BidEntryDialog::init()
{
    // The settings store is emptied and written back first, so no preference left by an earlier
    // test reaches the next one.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.sync();
    ResetProgramFolder(m_dir.filePath(u"home"_s));
    // The expected texts assume US English formats, such as "2/11/04", "11:58:00 AM" and "$25.00";
    // another default locale would change them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetSettings();
    DialogSeam::Clear();
    // The test clock goes back to kNow with no offset, matching the simulator's "now" loaded just
    // below.
    m_clock.Set(kNow);
    m_clock.SetOffsetMSecs(0);
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    // me_buyer is the bidder; joe_bidder is the rival high bidder that SimItem gives every listing
    // with bids.
    m_sim.SetUser(kUser, kPassword);
    m_sim.SetUser(u"joe_bidder"_s, u"x"_s);
    // Emptying the request log and both cookies makes request counts start at zero and makes every
    // test sign in afresh.
    m_sim.ClearRequests();
    ResetSignInState();
    m_transport->ClearCookie(false);
    m_transport->ClearCookie(true);
    // Neither flag stays raised from a window load, since each test starts its own window.
    ProgramFlags::StartingUp = false;
    ProgramFlags::LoadingAuctions = false;
    // The remembered identity; the password is kept scrambled where no keyring answers.
    SaveSetting(u"Identities"_s, u"EbayID"_s, kUser);
    SaveSetting(u"Identities"_s, u"EbayPW"_s, Scramble(kPassword));
    SaveSetting(u"Identities"_s, u"RememberEbay"_s, u"True"_s);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    // Asked only where a test is about it.
    SaveSetting(u"Preference"_s, u"WarnAboutSynchSetting"_s, u"False"_s);
}

// StopPolls comes first: a poll left by a failing test would otherwise act on the next test's
// dialog.
void tst_BidEntryDialog::cleanup()
{
    StopPolls();
    m_window.reset();
    // The real-time tests install their own clock; the test clock is put back in case one of them
    // ended early.
    SetCurrentClock(&m_clock);
    m_sim.SetClockRunning(false);
}

// Every listing started five days before kNow, opens at $1.00 and ends at kEnd; kItem is titled
// "Brass telescope" and any other item "Pocket watch".
SimListing tst_BidEntryDialog::SimItem(const QString& item, const char* price, int bids) const
{
    SimListing l;
    l.item = item;
    l.title = item == kItem ? u"Brass telescope"_s : u"Pocket watch"_s;
    l.seller = u"sam_seller"_s;
    l.price = M(price);
    l.startPrice = M("1.00");
    l.bids = bids;
    // A rival high bidder exists only when there are bids; tests that need a winning proxy then
    // set highBidderMax.
    l.highBidder = bids > 0 ? u"joe_bidder"_s : QString();
    l.starts = kNow.AddDays(-5);
    l.ends = kEnd;
    return l;
}

// The window's copy of the same listing; its high bidder is joe_bidder even with no bids, and its
// remaining time is fixed text rather than derived from the clock.
Auction tst_BidEntryDialog::StoredItem(const QString& item, const char* price, int bids) const
{
    Auction a;
    a.SetNumber(item);
    a.SetAuctionSite(1);
    a.SetDescription(item == kItem ? u"Brass telescope"_s : u"Pocket watch"_s);
    a.SetAuctionCurrency(u"USD"_s);
    a.SetCurrentPrice(M(price));
    a.SetBids(qint16(bids));
    a.SetQuantity(1);
    a.SetHighBidder(u"joe_bidder"_s);
    a.SetSeller(u"sam_seller"_s);
    a.SetTimeRemaining(u"2 days 0 hours +"_s);
    a.SetEndTime(kEnd.ToText());
    return a;
}

// Adds a PENDING bid by kUser with kPassword for one item at the given moment, as an earlier
// dialog would have stored it.
Auction tst_BidEntryDialog::PendingItem(const QString& item, const char* price, int bids, const char* amount,
                                        const DateTime& moment) const
{
    Auction a = StoredItem(item, price, bids);
    a.SetMyBidStatus(u"PENDING"_s);
    a.SetMyBidAmount(M(amount));
    a.SetMyBidUserID(kUser);
    a.SetMyBidPassword(kPassword);
    a.SetMyBidQuantity(1);
    a.SetMyBidWhenToPlace(moment);
    return a;
}

// The list is built and saved in its own scope, with saving on discard turned off, so only this
// one save writes the file; LastFile then makes FormLoad open this path.
QString tst_BidEntryDialog::SaveFile(const QList<Auction>& listings)
{
    const QString path = ProgramFile(u"Auctions.dat"_s);
    {
        Auctions list;
        for (const Auction& a : listings)
            list.AddLoaded(a);
        if (!list.Save(path))
            return QString();
        list.SetSaveOnDiscard(false);
    }
    SaveSetting(u"Files"_s, u"LastFile"_s, path);
    return path;
}

// The end action is a no-op, so closing or discarding the window never ends the test run.
frmAuctions* tst_BidEntryDialog::Start()
{
    m_window = std::make_unique<frmAuctions>();
    m_window->SetEndAction([] {});
    if (!m_window->FormLoad())
        return nullptr;
    m_window->ShowAsStored();
    return m_window.get();
}

// Matches the trimmed text of column 0 and sets both the current cell and the row selection before
// the row commands are used.
void tst_BidEntryDialog::SelectRow(const QString& item)
{
    for (int r = 0; r < Grid()->rowCount(); ++r) {
        if (Grid()->item(r, 0)->text().trimmed() == item) {
            Grid()->setCurrentCell(r, 0);
            Grid()->selectRow(r);
            return;
        }
    }
    QFAIL(qPrintable(u"no row "_s + item));
}

void tst_BidEntryDialog::Bid()
{
    // As the Action menu, the toolbar and the row's pop-up run it: through its action, only when enabled.
    m_window->EnableDisableRowOptions();
    QAction* bid = Action(u"mnuActionBid"_s);
    QVERIFY(bid->isEnabled());
    bid->trigger();
    // The dialog opens from the event loop, as after a menu click.
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
}

// With the synchronisation warning on, the whole path is followed: dialog defaults, a snipe of two
// minutes before the end, the stored file and settings, the status text, and the timer placing the
// bid.
void tst_BidEntryDialog::snipeByDelayEndToEnd()
{
    SimListing l = SimItem(kItem, "12.50", 3);
    // The rival's proxy stops at $15.00, so the user's $25.00 makes the user high bidder when the
    // snipe fires.
    l.highBidderMax = M("15.00");
    m_sim.SetListing(l);
    const QString path = SaveFile({StoredItem(kItem, "12.50", 3)});
    SaveSetting(u"Preference"_s, u"WarnAboutSynchSetting"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);
    // The minimum is read from the simulator's own page text, so the dialog's proposed amount and
    // label are compared with what eBay would show.
    const QString minimum = SimPages::MinimumBidText(l);

    bool seen = false;
    // Armed before Bid, because Bid only returns once the dialog has closed.
    WhenBidDialogShown([&](frmBidEntry* d) {
        seen = true;
        // What the load put on the form: the listing read afresh, the remembered identity, the default delay.
        QCOMPARE(d->windowTitle(), u"Place eBay Bid"_s);
        QCOMPARE(Child<QLabel>(d, u"lblHeading"_s)->text(), u"Placing Bid for the Following eBay Item:"_s);
        QCOMPARE(Child<QLabel>(d, u"lblAuction"_s)->text(), u"Item 3011111111 - Brass telescope"_s);
        QCOMPARE(Child<QLabel>(d, u"lblEndTime"_s)->text(),
                 u"This Listing Ends on Wednesday, 2/11/04 at 12:00:00 PM US Pacific Coast Time"_s);
        QCOMPARE(Child<QLabel>(d, u"lblMinimumBid"_s)->text(), u"(Minimum Bid: $"_s + minimum + u')');
        QCOMPARE(Child<QLineEdit>(d, u"txtAmount"_s)->text(), minimum);
        QCOMPARE(Child<QLineEdit>(d, u"txtQuantity"_s)->text(), u"1"_s);
        QVERIFY(!Child<QLineEdit>(d, u"txtQuantity"_s)->isEnabled());
        QCOMPARE(Child<QLineEdit>(d, u"txtUserID"_s)->text(), kUser);
        QCOMPARE(Child<QLineEdit>(d, u"txtPassword1"_s)->text(), kPassword);
        QCOMPARE(Child<QLineEdit>(d, u"txtPassword2"_s)->echoMode(), QLineEdit::Password);
        QCOMPARE(Child<QLineEdit>(d, u"txtHours"_s)->text(), u"0"_s);
        QCOMPARE(Child<QLineEdit>(d, u"txtMinutes"_s)->text(), u"0"_s);
        QCOMPARE(Child<QLineEdit>(d, u"txtSeconds"_s)->text(), u"30"_s);
        QVERIFY(Child<QRadioButton>(d, u"optBidLater"_s)->isChecked());
        QVERIFY(Child<QRadioButton>(d, u"optUseDelay"_s)->isChecked());
        QVERIFY(!Child<QDateEdit>(d, u"dtpDay"_s)->isEnabled());
        QVERIFY(Child<QLabel>(d, u"lblCurrencyWarning"_s)->text().isEmpty());
        QVERIFY(Child<QPushButton>(d, u"cmdOK"_s)->isEnabled());
        QCOMPARE(Child<QLabel>(d, u"lblFiresAt"_s)->text(),
                 u"Bid goes out Wednesday, 2/11/04 11:59:30 AM eBay time (2/11/04 11:59:30 AM local time): "
                 u"fires in 1 d 23 h 59 min 30 s"_s);

        // Two minutes before the end, kept as the new default.
        SetText(d, u"txtAmount"_s, u"25.00"_s);
        SetText(d, u"txtMinutes"_s, u"2"_s);
        SetText(d, u"txtSeconds"_s, u"0"_s);
        // The synchronisation warning is answered with result 0 without being shown; it is the
        // only dialog recorded as answered, and no message box is asked.
        DialogSeam::QueueDialogResult(u"frmTimeSynchWarning"_s, 0);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        QVERIFY(!d->isVisible());
    });
    Bid();
    QVERIFY(seen);
    QCOMPARE(DialogSeam::AnsweredDialogs(), QStringList{u"frmTimeSynchWarning"_s});
    QVERIFY(DialogSeam::AskedBoxes().isEmpty());

    // The file holds the pending bid; the password only scrambled.
    const DateTime moment = kEnd.AddSecs(-120);
    {
        Auctions reread;
        QVERIFY(reread.Load(path));
        const Auction* a = reread.Item(kItem);
        QCOMPARE(a->MyBidStatus(), u"PENDING"_s);
        QCOMPARE(a->MyBidAmount(), M("25.00"));
        QCOMPARE(a->MyBidQuantity(), qint16(1));
        QCOMPARE(a->MyBidUserID(), kUser);
        QCOMPARE(a->MyBidPassword(), kPassword);
        QCOMPARE(a->MyBidWhenToPlace(), moment);
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        // The auctions file holds the password only in scrambled form, never as typed.
        QVERIFY(!bytes.contains(kPassword.toLatin1()));
        QVERIFY(bytes.contains(Scramble(kPassword).toLatin1()));
    }
    // The delay typed into the dialog has become the default, both in the stored settings and in
    // the live CurrentSettings.
    QCOMPARE(GetSetting(u"DefaultSnipeTime"_s, u"Minutes"_s), u"2"_s);
    QCOMPARE(GetSetting(u"DefaultSnipeTime"_s, u"Seconds"_s), u"0"_s);
    QCOMPARE(CurrentSettings().DefaultSnipeMinutes, qint16(2));
    VERIFY_LOG((QStringList{
        u"Displaying Bid Entry screen"_s, u"About to create bid"_s,
        u" This will be a PENDING bid to be placed at 2/11/04 11:58:00 AM eBay time on item "
        u"3011111111"_s,
        u" (2/11/04 11:58:00 AM local time) in the amount of 25.00 for a quantity of 1"_s,
        u" Auction is scheduled to end at 2004-02-11 12:00:00 eBay time."_s, u"Closing Bid Entry screen"_s}));
    // The row takes the pending colour, and the refresh timer runs again once the dialog has
    // closed.
    QCOMPARE(Grid()->item(0, 2)->background().color(), Colors::FromBgr(w->Parts().Grid->RowColors().Pending));
    QVERIFY(w->RefreshTimerEnabled());

    // The pending bid's status in words.
    SelectRow(kItem);
    // Row commands are enabled from the current selection, so the status command is checked after
    // EnableDisableRowOptions.
    w->EnableDisableRowOptions();
    QVERIFY(Action(u"mnuActionViewBid"_s)->isEnabled());
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Action(u"mnuActionViewBid"_s)->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Pending Bid Status: \"Brass telescope\""_s);
    QCOMPARE(
        DialogSeam::AskedBoxes().last().Text,
        u"A maximum bid of $25.00 will be placed on this auction on Wednesday, February 11 at 11:58:00 AM US "
        u"West Coast Time (2/11/04 11:58:00 AM local time) exactly 2 minutes and 0 seconds before the "
        u"auction ends using eBay user ID me_buyer."_s);

    // The snipe timer prepares and fires it at its moment, as any pending bid.
    // The engine works on its own thread and reports back, so the results are waited for.
    m_clock.Set(moment.AddSecs(-60));
    m_sim.SetNow(moment.AddSecs(-60));
    w->Parts().Refresh->tmrCheckSnipe_Timer();
    QTRY_VERIFY(!Listing(kItem)->MyBidPreSnipeLoginTime().isEmpty());
    QCOMPARE(Listing(kItem)->MyBidStatus(), u"PENDING"_s);
    m_clock.Set(moment);
    m_sim.SetNow(moment);
    w->Parts().Refresh->tmrCheckSnipe_Timer();
    // At the moment itself the timer places the bid; the simulator now names the user high bidder
    // and the row takes the high-bidder colour.
    QTRY_COMPARE(Listing(kItem)->MyBidStatus(), u"PLACED"_s);
    QCOMPARE(m_sim.Listing(kItem)->highBidder, kUser);
    QCOMPARE(Grid()->item(0, 2)->background().color(), Colors::FromBgr(w->Parts().Grid->RowColors().HighBidder));
    // From the dialog to the fired bid, the password never reached the log.
    QVERIFY(!LogMessages().join(u'\n').contains(kPassword));
}

// Picks the firing moment by exact day and time instead of a delay, and checks how the day and
// time boxes are bounded and judged.
void tst_BidEntryDialog::snipeByExactTime()
{
    m_sim.SetListing(SimItem(kItem, "12.50", 3));
    SaveFile({StoredItem(kItem, "12.50", 3)});
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    WhenBidDialogShown([&](frmBidEntry* d) {
        auto* day = Child<QDateEdit>(d, u"dtpDay"_s);
        auto* time = Child<QTimeEdit>(d, u"dtpTime"_s);
        auto* ok = Child<QPushButton>(d, u"cmdOK"_s);
        // eBay's today to the day of the end; the start value 30 seconds before the end.
        QCOMPARE(day->minimumDate(), kNow.Date());
        QCOMPARE(day->maximumDate(), kEnd.Date());
        QCOMPARE(day->date(), kEnd.Date());
        QCOMPARE(time->time(), QTime(11, 59, 30));
        QVERIFY(day->displayFormat().contains(u"yyyy"_s));
        QVERIFY(time->displayFormat().contains(u"ss"_s));

        // Switching to the exact time enables the day and time boxes and disables the delay boxes
        // and the keep-as-default box.
        Child<QRadioButton>(d, u"optUseTime"_s)->click();
        QVERIFY(day->isEnabled() && time->isEnabled());
        QVERIFY(!Child<QLineEdit>(d, u"txtMinutes"_s)->isEnabled());
        QVERIFY(!Child<QCheckBox>(d, u"chkSaveDefaultSnipeTime"_s)->isEnabled());
        QVERIFY(ok->isEnabled());

        // At the end itself: refused, with the warning on the form and when the time box is left.
        time->setTime(QTime(12, 0, 0));
        QVERIFY(!ok->isEnabled());
        QVERIFY(!d->TimeValid());
        QCOMPARE(Child<QLabel>(d, u"lblFiresAt"_s)->text(),
                 u"Bid time must be before auction ends (US Pacific Coast Time)"_s);
        // The answer is queued for the box asked when focus leaves the time box; QTRY waits
        // because that box comes through the event loop.
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        time->setFocus();
        Child<QLineEdit>(d, u"txtAmount"_s)->setFocus();
        QTRY_COMPARE(DialogSeam::AskedBoxes().size(), 1);
        QCOMPARE(DialogSeam::AskedBoxes().first().Text,
                 u"Bid time must be before auction ends (US Pacific Coast Time)"_s);

        // The day before is fine again, and so is the changed day on its own.
        day->setDate(kEnd.Date().addDays(-1));
        QVERIFY(ok->isEnabled());
        day->setDate(kEnd.Date());
        QVERIFY(!ok->isEnabled());
        // 11:58:45 is 75 s before the noon end, so the stored moment is kEnd minus 75 s.
        time->setTime(QTime(11, 58, 45));
        QVERIFY(ok->isEnabled());
        SetText(d, u"txtAmount"_s, u"20.00"_s);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    Bid();
    QCOMPARE(Listing(kItem)->MyBidStatus(), u"PENDING"_s);
    QCOMPARE(Listing(kItem)->MyBidWhenToPlace(), kEnd.AddSecs(-75));
    QCOMPARE(Listing(kItem)->MyBidAmount(), M("20.00"));
    // The delay boxes were not used, so no default was saved.
    QCOMPARE(GetSetting(u"DefaultSnipeTime"_s, u"Minutes"_s, u"unset"_s), u"unset"_s);
}

// How each outcome of a bid placed at once is produced by the simulator.
enum class Setup {
    // The rival's proxy stops at $15.00, below the $30.00 bid, so the bid wins outright.
    Beats,
    // The rival's proxy is raised to $40.00, above the $30.00 bid, so eBay outbids the user at
    // once.
    OutbidByProxy,
    BelowReserve,
    WrongPassword,
    // The price rises to $20.00 after the dialog has read the listing, so the amount the dialog
    // proposed is now too low.
    MinimumRose,
    Ended,
    BoughtNow,
    Blocked
};

// Each row gives the setup, the start of the outcome message, whether the dialog closes, the bid
// status then stored, and the box that gets focus when the dialog stays.
void tst_BidEntryDialog::immediateBid_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("focus");

    QTest::newRow("1 high bidder") << int(Setup::Beats)
                                   << "Bid successfully placed - You are the high bidder!" << true << "PLACED"
                                   << "";
    QTest::newRow("2 outbid") << int(Setup::OutbidByProxy)
                              << "Bid successfully placed but you were immediately outbid." << false
                              << "OUTBID"
                              << "txtAmount";
    QTest::newRow("3 reserve") << int(Setup::BelowReserve)
                               << "Bid successfully place but the reserve was not met." << false << "PLACED"
                               << "txtAmount";
    QTest::newRow("4 password") << int(Setup::WrongPassword)
                                << "Bid placement failed due to unknown user or incorrect password" << false
                                << "WRONG PASSWORD OR ID"
                                << "txtUserID";
    QTest::newRow("5 amount")
        << int(Setup::MinimumRose)
        << "Bid placement failed due to invalid bid amount.  This is usually due to a bid "
           "below next bid increment."
        << false << ""
        << "txtAmount";
    QTest::newRow("7 ended") << int(Setup::Ended)
                             << "Bid placement failed because the auction has already ended." << true
                             << "OUTBID"
                             << "";
    QTest::newRow("8 bought")
        << int(Setup::BoughtNow)
        << "Bid placement failed because the auction has ended early with a \"Buy It Now\" "
           "purchase."
        << true << "OUTBID"
        << "";
    QTest::newRow("11 blocked")
        << int(Setup::Blocked)
        << "Bid placement failed because the seller has blocked this bidder from bidding "
           "on their auctions."
        << true << "BIDDER BLOCKED"
        << "";
}

// Places a $30.00 bid at once for each setup, checking the outcome message, whether the dialog
// stays for a re-bid, and what the auctions file keeps afterwards.
void tst_BidEntryDialog::immediateBid()
{
    QFETCH(int, setup);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    QFETCH(QString, status);
    QFETCH(QString, focus);
    const auto kind = Setup(setup);

    SimListing l = SimItem(kItem, "12.50", 3);
    l.highBidderMax = kind == Setup::OutbidByProxy ? M("40.00") : M("15.00");
    // No bids, price and start price $5.00, reserve $100.00: the $30.00 bid is placed but leaves
    // the reserve unmet.
    if (kind == Setup::BelowReserve) {
        l.bids = 0;
        l.highBidder.clear();
        l.price = M("5.00");
        l.startPrice = M("5.00");
        l.reserve = M("100.00");
    }
    // The seller's blocked list names the user, so eBay refuses any bid from that account.
    if (kind == Setup::Blocked)
        l.blockedBidders << kUser;
    m_sim.SetListing(l);
    // The first minimum is read before anything changes at eBay; the MinimumRose row stores
    // exactly this amount.
    const Money firstMinimum = SimPages::MinimumBid(l);
    const QString path = SaveFile({StoredItem(kItem, "12.50", 3)});
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    bool seen = false;
    WhenBidDialogShown([&](frmBidEntry* d) {
        seen = true;
        Child<QRadioButton>(d, u"optBidNow"_s)->click();
        QVERIFY(!Child<QLineEdit>(d, u"txtSeconds"_s)->isEnabled());
        QVERIFY(!Child<QRadioButton>(d, u"optUseTime"_s)->isEnabled());
        // The MinimumRose row leaves the dialog's own proposed amount in place; every other row
        // bids $30.00.
        SetText(d, u"txtAmount"_s,
                kind == Setup::MinimumRose ? Child<QLineEdit>(d, u"txtAmount"_s)->text() : u"30.00"_s);
        if (kind == Setup::WrongPassword) {
            SetText(d, u"txtPassword1"_s, u"wrong"_s);
            SetText(d, u"txtPassword2"_s, u"wrong"_s);
        }
        // What happens at eBay between the dialog's reading and the bid.
        SimListing now = *m_sim.Listing(kItem);
        if (kind == Setup::MinimumRose) {
            now.price = M("20.00");
            now.highBidderMax = M("20.00");
            now.bids = 4;
        } else if (kind == Setup::Ended) {
            now.ends = kNow.AddSecs(-1);
        } else if (kind == Setup::BoughtNow) {
            now.boughtNow = true;
        }
        m_sim.SetListing(now);

        // A single OK answers the outcome message; the title check below confirms it was the only
        // box asked.
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(AskedTitles(), u"Morvask"_s);
        const QString text = DialogSeam::AskedBoxes().last().Text;
        // The message starts with the outcome and continues with a line saying how long the bid
        // operation took.
        QVERIFY2(text.startsWith(message + u"\nThe bid operation took "_s), qPrintable(text));
        QCOMPARE(d->isVisible(), !closes);
        // For the outcomes that keep the dialog open, OK becomes Re-Bid, bidding stays set to now
        // with the delay options disabled, and focus goes to the box the row names.
        if (closes)
            return;
        auto* ok = Child<QPushButton>(d, u"cmdOK"_s);
        QCOMPARE(ok->text(), u"&Re-Bid"_s);
        QVERIFY(ok->isEnabled());
        QVERIFY(Child<QRadioButton>(d, u"optBidNow"_s)->isChecked());
        QVERIFY(!Child<QRadioButton>(d, u"optUseDelay"_s)->isEnabled());
        QCOMPARE(d->focusWidget(), Child<QLineEdit>(d, focus));
        // The amount proposed afresh: eBay's new minimum after a bid that moved the price.
        const QString minimum = SimPages::MinimumBidText(*m_sim.Listing(kItem));
        QCOMPARE(Child<QLineEdit>(d, u"txtAmount"_s)->text(), minimum);
        // After a wrong password the minimum label is not compared; the amount still is.
        if (kind != Setup::WrongPassword) {
            QCOMPARE(Child<QLabel>(d, u"lblMinimumBid"_s)->text(), u"(Minimum Bid: $"_s + minimum + u')');
            // QTRY, because the amount's text is selected only after focus has been handled by the
            // event loop.
            QTRY_COMPARE(Child<QLineEdit>(d, u"txtAmount"_s)->selectedText(), minimum);
        }
        QCOMPARE(w->Parts().Document->List()->Item(kItem)->MyBidStatus(), status);
        Child<QPushButton>(d, u"cmdCancel"_s)->click();
    });
    Bid();
    QVERIFY(seen);

    // The bid was stored before the outcome; the status is the dialog's for the codes that close it.
    Auctions reread;
    QVERIFY(reread.Load(path));
    const Auction* a = reread.Item(kItem);
    QCOMPARE(a->MyBidStatus(), status);
    QCOMPARE(a->MyBidUserID(), kUser);
    QCOMPARE(a->MyBidQuantity(), qint16(1));
    // MinimumRose stored the first minimum, the amount that was refused; every other row stored
    // $30.00.
    QCOMPARE(a->MyBidAmount(), kind == Setup::MinimumRose ? firstMinimum : M("30.00"));
    // The password went out with the bid and is not kept after it, in clear or scrambled.
    QCOMPARE(a->MyBidPassword(), QString());
    {
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        const QString given = kind == Setup::WrongPassword ? u"wrong"_s : kPassword;
        QVERIFY(!bytes.contains(given.toLatin1()));
        QVERIFY(!bytes.contains(Scramble(given).toLatin1()));
    }
    // Only the winning row checks that the simulator and the saved row both name the user as high
    // bidder.
    if (kind == Setup::Beats) {
        QCOMPARE(m_sim.Listing(kItem)->highBidder, kUser);
        // The row was refreshed with alerts held back: no alert about the user's own bid.
        QVERIFY(w->Parts().Alerts->Alerts().isEmpty());
        QCOMPARE(a->HighBidder(), kUser);
    }
}

// A listing offering three items, where the saved row already asks for two, so the quantity box is
// enabled and prefilled with 2.
void tst_BidEntryDialog::quantityAndHighAmountChecks()
{
    SimListing l = SimItem(kItem, "12.50", 3);
    l.kind = u"multi"_s;
    l.quantity = 3;
    m_sim.SetListing(l);
    Auction stored = StoredItem(kItem, "12.50", 3);
    stored.SetQuantity(3);
    stored.SetMyBidQuantity(2);
    SaveFile({stored});
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    WhenBidDialogShown([&](frmBidEntry* d) {
        auto* quantity = Child<QLineEdit>(d, u"txtQuantity"_s);
        auto* amount = Child<QLineEdit>(d, u"txtAmount"_s);
        QVERIFY(quantity->isEnabled());
        QCOMPARE(quantity->text(), u"2"_s);
        // More than offered: refused, the focus on the quantity, nothing stored.
        quantity->setText(u"5"_s);
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Invalid Quantity"_s);
        QCOMPARE(DialogSeam::AskedBoxes().last().Text, u"Quantity specified exceeds quantity available"_s);
        QCOMPARE(d->focusWidget(), quantity);
        QVERIFY(d->isVisible());

        // 15000 asks first; "No" keeps the dialog with the focus on the amount.
        quantity->setText(u"3"_s);
        amount->setText(u"15,000.00"_s);
        DialogSeam::QueueAnswer(UiHooks::Answer::No);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Bid may be too high!"_s);
        QCOMPARE(DialogSeam::AskedBoxes().last().Buttons, UiHooks::Buttons::YesNo);
        QCOMPARE(d->focusWidget(), amount);
        QVERIFY(d->isVisible());
        // Refused and questioned attempts leave the window's row without an amount.
        QCOMPARE(w->Parts().Document->List()->Item(kItem)->MyBidAmount(), Money());

        // 14999.99 goes through without the question.
        const qsizetype asked = DialogSeam::AskedBoxes().size();
        // Just below $15,000 no question is asked, and the dialog closes with a pending bid for
        // three items.
        amount->setText(u"14999.99"_s);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(DialogSeam::AskedBoxes().size(), asked);
        QVERIFY(!d->isVisible());
    });
    Bid();
    QCOMPARE(Listing(kItem)->MyBidStatus(), u"PENDING"_s);
    QCOMPARE(Listing(kItem)->MyBidQuantity(), qint16(3));
    QCOMPARE(Listing(kItem)->MyBidAmount(), M("14999.99"));
}

// With no remembered identity the dialog starts empty; this covers the OK rule, the key filtering,
// the delay boxes, text selection on entry and the live fires-at line.
void tst_BidEntryDialog::controlsKeysAndOkRule()
{
    m_sim.SetListing(SimItem(kItem, "12.50", 3));
    SaveFile({StoredItem(kItem, "12.50", 3)});
    SaveSetting(u"Identities"_s, u"RememberEbay"_s, u"False"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    WhenBidDialogShown([&](frmBidEntry* d) {
        auto* ok = Child<QPushButton>(d, u"cmdOK"_s);
        auto* amount = Child<QLineEdit>(d, u"txtAmount"_s);
        auto* seconds = Child<QLineEdit>(d, u"txtSeconds"_s);
        auto* quantity = Child<QLineEdit>(d, u"txtQuantity"_s);
        // Without a remembered identity the boxes start empty and OK waits for them.
        QVERIFY(Child<QLineEdit>(d, u"txtUserID"_s)->text().isEmpty());
        QVERIFY(!ok->isEnabled());
        SetText(d, u"txtUserID"_s, kUser);
        SetText(d, u"txtPassword1"_s, kPassword);
        // Passwords that differ only by a trailing blank keep OK off; only identical entries
        // enable it.
        SetText(d, u"txtPassword2"_s, kPassword + u' ');
        QVERIFY(!ok->isEnabled());
        SetText(d, u"txtPassword2"_s, kPassword);
        QVERIFY(ok->isEnabled());

        // Letters are refused key by key; digits and one decimal point pass.
        amount->setFocus();
        amount->clear();
        // "1a3.5.0" becomes "13.50": the letter is refused and so is the second decimal point.
        QTest::keyClicks(amount, u"1a3.5.0"_s);
        QCOMPARE(amount->text(), u"13.50"_s);
        // The quantity box is disabled for a single item, so it is enabled by hand to test its
        // filter: the decimal point is refused, and "2.5" becomes "25".
        quantity->setEnabled(true);
        quantity->setFocus();
        quantity->clear();
        QTest::keyClicks(quantity, u"2.5"_s);
        QCOMPARE(quantity->text(), u"25"_s);

        // A delay of nothing keeps OK off; one second turns it on. An emptied box reads 0 when left.
        SetText(d, u"txtSeconds"_s, u"0"_s);
        QVERIFY(!ok->isEnabled());
        SetText(d, u"txtSeconds"_s, u"1"_s);
        QVERIFY(ok->isEnabled());
        // Even when set directly, the delay box drops letters and is left empty, and leaving it
        // then writes 0, which turns OK off again.
        seconds->setText(u"abc"_s);
        QCOMPARE(seconds->text(), QString());
        seconds->setFocus();
        amount->setFocus();
        QCOMPARE(seconds->text(), u"0"_s);
        QVERIFY(!ok->isEnabled());

        // Entering a box selects its text.
        seconds->setText(u"45"_s);
        seconds->setFocus();
        QTRY_COMPARE(seconds->selectedText(), u"45"_s);

        // The live line follows the program's clock.
        m_clock.AdvanceSecs(3600);
        d->UpdateFiresLine();
        QVERIFY2(Child<QLabel>(d, u"lblFiresAt"_s)->text().endsWith(u"fires in 1 d 22 h 59 min 15 s"_s),
                 qPrintable(Child<QLabel>(d, u"lblFiresAt"_s)->text()));
        Child<QPushButton>(d, u"cmdCancel"_s)->click();
    });
    Bid();
    // Cancel changes nothing.
    QVERIFY(Listing(kItem)->MyBidStatus().isEmpty());
    QCOMPARE(Listing(kItem)->MyBidAmount(), Money());
    VERIFY_LOG((QStringList{u"Displaying Bid Entry screen"_s, u"Closing Bid Entry screen"_s}));
}

// A private listing with a pending bid already set up: both notices are asked once before the form
// is ready, and activating it again does not repeat them.
void tst_BidEntryDialog::activationMessagesOnce()
{
    SimListing l = SimItem(kItem, "12.50", 3);
    l.kind = u"private"_s;
    m_sim.SetListing(l);
    SaveFile({PendingItem(kItem, "12.50", 3, "20.00", kEnd.AddSecs(-10))});
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    // Two OK answers are queued for the pending-bid and private-auction notices, both asked before
    // the dialog counts as ready.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    WhenBidDialogShown([&](frmBidEntry* d) {
        QCOMPARE(AskedTitles(), u"Pending Bid Already Set Up | Private Auction"_s);
        QCOMPARE(DialogSeam::AskedBoxes().first().Text,
                 u"You already have a pending bid set up for this item.\nIf you set up a new pending bid it "
                 u"will replace the \nexisting pending bid."_s);
        QVERIFY(
            DialogSeam::AskedBoxes().last().Text.startsWith(u"This is a \"private auction\" listing.  "_s));
        // Another message box activates the dialog again; the two are not repeated.
        DialogSeam::QueueAnswer(UiHooks::Answer::No);
        SetText(d, u"txtAmount"_s, u"15000"_s);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        d->activateWindow();
        QTest::qWait(50);
        QCOMPARE(AskedTitles(), u"Pending Bid Already Set Up | Private Auction | Bid may be too high!"_s);
    });
    Bid();
    // The earlier pending bid stays as it was.
    QCOMPARE(Listing(kItem)->MyBidAmount(), M("20.00"));
}

// Two refusals: a listing that has already ended at eBay when the dialog reads it, and a
// fixed-price listing that never reaches the dialog.
void tst_BidEntryDialog::refusals()
{
    // A listing that has ended by the time the dialog reads it.
    SimListing ended = SimItem(kItem, "12.50", 3);
    ended.ends = kNow.AddSecs(-60);
    m_sim.SetListing(ended);
    // The second row is marked as a non-auction item with no bids, which the bid command refuses
    // outright.
    Auction fixed = StoredItem(kOther, "40.00", 0);
    fixed.SetEBayNonAuctionItem(true);
    SaveFile({StoredItem(kItem, "12.50", 3), fixed});
    frmAuctions* w = Start();
    QVERIFY(w);

    SelectRow(kItem);
    // One OK answers the Item Ended box, which is critical and is asked instead of showing the
    // form.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    bool shown = false;
    WhenBidDialogShown([&](frmBidEntry*) { shown = true; });
    Bid();
    QVERIFY(!shown);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Item Ended"_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Text,
             u"Sorry, this item has closed and is no longer taking bids."_s);
    QCOMPARE(DialogSeam::AskedBoxes().last().Icon, UiHooks::Icon::Critical);
    VERIFY_LOG((QStringList{u"Displaying Bid Entry screen"_s, u"Closing Bid Entry screen"_s}));
    // The grid shows it ended now, and the command is off for it.
    SelectRow(kItem);
    w->EnableDisableRowOptions();
    QVERIFY(!m_window->findChild<QAction*>(u"mnuActionBid"_s)->isEnabled());

    // A fixed-price listing never opens the dialog.
    SelectRow(kOther);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    // The request count is taken first; it must not grow, since the fixed-price refusal never
    // contacts eBay.
    const int requests = int(m_sim.Requests().size());
    Bid();
    QVERIFY(!shown);
    QCOMPARE(DialogSeam::AskedBoxes().last().Title, u"Fixed Price Listings Don't Accept \"Bids\""_s);
    QCOMPARE(
        DialogSeam::AskedBoxes().last().Text,
        u"This item is a fixed price listing and does not accept \"bids\". Morvask can not place bids on "
        u"eBay \"Fixed Price\" items."_s);
    QCOMPARE(int(m_sim.Requests().size()), requests);
    QVERIFY(w->RefreshTimerEnabled());
}

// The same command either cancels a pending bid or clears an out-bid row's colour; its text
// follows the selected row.
void tst_BidEntryDialog::cancelAndClearColour()
{
    const Auction pending = PendingItem(kItem, "12.50", 3, "20.00", kEnd.AddSecs(-10));
    Auction outbid = StoredItem(kOther, "40.00", 7);
    outbid.SetMyBidStatus(u"OUTBID"_s);
    outbid.SetMyBidAmount(M("30.00"));
    outbid.SetMyBidUserID(kUser);
    const QString path = SaveFile({pending, outbid});
    frmAuctions* w = Start();
    QVERIFY(w);
    QAction* cancel = Action(u"mnuActionBidCancel"_s);

    SelectRow(kItem);
    w->EnableDisableRowOptions();
    QCOMPARE(cancel->text(), u"Cancel pending bid"_s);
    Action(u"mnuActionBidCancel"_s)->trigger();
    // Cancelling empties every field of the user's bid and puts the firing moment back to its
    // reset value, in the live list and, as checked below, in the file.
    const Auction* a = Listing(kItem);
    QVERIFY(a->MyBidStatus().isEmpty());
    QCOMPARE(a->MyBidAmount(), Money());
    QVERIFY(a->MyBidPassword().isEmpty());
    QVERIFY(a->MyBidUserID().isEmpty());
    QCOMPARE(a->MyBidQuantity(), qint16(0));
    QCOMPARE(a->MyBidWhenToPlace().ToText(), u"3000-01-01 00:00:00"_s);
    QCOMPARE(cancel->text(), u"&Cancel Pending Bid"_s);
    QVERIFY(Grid()->item(0, 2)->background().color() != Colors::FromBgr(w->Parts().Grid->RowColors().Pending));

    // An out-bid row offers to clear its colour instead.
    SelectRow(kOther);
    w->EnableDisableRowOptions();
    QCOMPARE(cancel->text(), u"&Clear out-bid color coding"_s);
    QVERIFY(cancel->isEnabled());
    QCOMPARE(Grid()->item(1, 2)->background().color(), Colors::FromBgr(w->Parts().Grid->RowColors().OutBid));
    Action(u"mnuActionBidCancel"_s)->trigger();
    QVERIFY(Listing(kOther)->MyBidStatus().isEmpty());
    QVERIFY(Grid()->item(1, 2)->background().color() != Colors::FromBgr(w->Parts().Grid->RowColors().OutBid));
    VERIFY_LOG((QStringList{u"Removing pending bid on item 3011111111..."_s,
                            u"Successfully removed pending bid on item 3011111111"_s,
                            u"Clearing color coding on item 3022222222..."_s,
                            u"Successfully removed bid informaion on item 3022222222"_s}));
    Auctions reread;
    QVERIFY(reread.Load(path));
    QVERIFY(reread.Item(kItem)->MyBidStatus().isEmpty());
    QVERIFY(reread.Item(kOther)->MyBidStatus().isEmpty());
}

// Answers Yes to the synchronisation question with "don't ask again" ticked: the clock settings
// open once, and the question is not asked on the next bid.
void tst_BidEntryDialog::synchQuestionYes()
{
    m_sim.SetListing(SimItem(kItem, "12.50", 3));
    SaveFile({StoredItem(kItem, "12.50", 3)});
    SaveSetting(u"Preference"_s, u"WarnAboutSynchSetting"_s, u"True"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);
    // The spy counts requests to open the clock settings; it must read 1 after both bids.
    QSignalSpy clockSettings(w->Parts().Bids, &BidCommands::ClockSettingsRequested);

    // "&Yes" opens the options on the clock tab.
    int optionsTab = -1;
    // The options dialog is not shown: the handler records which tab it opened on and rejects it
    // at once; the clock tab is index 2.
    DialogSeam::QueueDialogHandler(u"frmOptions"_s, [&](QDialog& options) {
        optionsTab = Child<QTabWidget>(&options, u"SSTab1"_s)->currentIndex();
        return int(QDialog::Rejected);
    });
    bool asked = false;
    WhenBidDialogShown([&](frmBidEntry* d) {
        // Armed from inside the bid dialog, so its poll runs in the warning's own modal loop,
        // which starts when OK is clicked.
        WhenShown<frmTimeSynchWarning>(
            u"frmTimeSynchWarning"_s, [](frmTimeSynchWarning*) { return true; },
            [&](frmTimeSynchWarning* q) {
                asked = true;
                QCOMPARE(q->windowTitle(), u"Time Synchronization"_s);
                QVERIFY(Child<QPushButton>(q, u"cmdYes"_s)->isDefault());
                Child<QCheckBox>(q, u"chkDontAskAgain"_s)->setChecked(true);
                Child<QPushButton>(q, u"cmdYes"_s)->click();
            });
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
    });
    Bid();
    QVERIFY(asked);
    QCOMPARE(clockSettings.count(), 1);
    QCOMPARE(optionsTab, 2);
    QCOMPARE(GetSetting(u"Preference"_s, u"WarnAboutSynchSetting"_s), u"False"_s);
    QVERIFY(!CurrentSettings().WarnAboutSynchSetting);

    // Not asked again.
    DialogSeam::Clear();
    SelectRow(kItem);
    // The first round left a pending bid, so the second opening asks the pending-bid notice first.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok); // the pending-bid notice
    WhenBidDialogShown(
        [&](frmBidEntry* d) { QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton); });
    Bid();
    QCOMPARE(clockSettings.count(), 1);
    QVERIFY(DialogSeam::AnsweredDialogs().isEmpty());
}

// Checks the accessible name of every control, that nothing else a user works lacks one, the tab
// order past the single item's disabled quantity, and that OK is the default button.
void tst_BidEntryDialog::accessibleNames()
{
    m_sim.SetListing(SimItem(kItem, "12.50", 3));
    SaveFile({StoredItem(kItem, "12.50", 3)});
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    WhenBidDialogShown([&](frmBidEntry* d) {
        // The expected names match the controls' labels exactly, trailing punctuation and blanks
        // included, as "Minutes, " shows.
        const QList<QPair<QString, QString>> names = {
            {u"optBidNow"_s, u"Place Bid Now"_s},
            {u"optBidLater"_s, u"Place Time Delayed Bid (Snipe!) - Enter Time to place bid below:"_s},
            {u"optUseTime"_s, u"Specify by Exact Date & Time (use US Pacific Coast time)"_s},
            {u"optUseDelay"_s, u"Specify by hours, minutes and seconds before auction ends"_s},
            {u"dtpDay"_s, u"Date:"_s},
            {u"dtpTime"_s, u"Time:"_s},
            {u"txtHours"_s, u"Hours,"_s},
            {u"txtMinutes"_s, u"Minutes, "_s},
            {u"txtSeconds"_s, u"Seconds"_s},
            {u"chkSaveDefaultSnipeTime"_s, u"Keep this as my default snipe time."_s},
            {u"txtAmount"_s, u"Max Bid:"_s},
            {u"txtQuantity"_s, u"Quantity:"_s},
            {u"txtUserID"_s, u"User ID:"_s},
            {u"txtPassword1"_s, u"Password:"_s},
            {u"txtPassword2"_s, u"Re-enter Password:"_s},
            {u"cboGroup"_s, u"Group:"_s},
            {u"cmdOK"_s, u"OK"_s},
            {u"cmdCancel"_s, u"Cancel"_s},
        };
        for (const auto& [control, name] : names) {
            QWidget* widget = Child<QWidget>(d, control);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            QVERIFY2(iface, qPrintable(control));
            QCOMPARE(iface->text(QAccessible::Name), name);
        }
        // Nothing else a user works is left without a name.
        const QStringList problems = AccessibleNames::Problems(d);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // The keyboard goes through the fields in order, past the quantity of a single item.
        Child<QLineEdit>(d, u"txtAmount"_s)->setFocus();
        QTest::keyClick(d, Qt::Key_Tab);
        QCOMPARE(d->focusWidget(), Child<QWidget>(d, u"txtUserID"_s));
        QTest::keyClick(d, Qt::Key_Tab);
        QCOMPARE(d->focusWidget(), Child<QWidget>(d, u"txtPassword1"_s));
        QVERIFY(Child<QPushButton>(d, u"cmdOK"_s)->isDefault());
        Child<QPushButton>(d, u"cmdCancel"_s)->click();
    });
    Bid();
}

// A snipe on kOther due three seconds after kNow must fire while the bid dialog for kItem is open
// and waiting.
void tst_BidEntryDialog::otherSnipeFiresWhileDialogOpen()
{
    // Real timers here: the program's clock and the simulator's both run in real time.
    // The program's clock starts last, so it never runs ahead of eBay's.
    m_sim.SetNow(kNow);
    m_sim.SetClockRunning(true);
    RunningClock running(kNow);
    SetCurrentClock(&running);
    // Declared after running, so it runs first: the window is destroyed while the clock it reads
    // still exists, and only then is the test clock put back.
    const auto restoreClock = qScopeGuard([this] {
        m_window.reset();
        SetCurrentClock(&m_clock);
    });
    SimListing sniped = SimItem(kOther, "40.00", 7);
    sniped.highBidderMax = M("45.00");
    m_sim.SetListing(sniped);
    m_sim.SetListing(SimItem(kItem, "12.50", 3));
    // The auctions file keeps whole seconds.
    const DateTime moment = kNow.AddSecs(3);
    const Auction pending = PendingItem(kOther, "40.00", 7, "60.00", moment);
    SaveFile({StoredItem(kItem, "12.50", 3), pending});
    frmAuctions* w = Start();
    QVERIFY(w);
    // The scheduler is started by hand here and stopped after Bid, so it fires the snipe without
    // the snipe timer being driven.
    w->Parts().Scheduler->Start();
    SelectRow(kItem);

    bool firedWhileOpen = false;
    WhenBidDialogShown([&](frmBidEntry* d) {
        QCOMPARE(Listing(kOther)->MyBidStatus(), u"PENDING"_s);
        // Up to 15 s in real time for the engine to fire and report the snipe while the dialog's
        // loop runs.
        QTRY_COMPARE_WITH_TIMEOUT(Listing(kOther)->MyBidStatus(), u"PLACED"_s, 15000);
        firedWhileOpen = d->isVisible();
        Child<QPushButton>(d, u"cmdCancel"_s)->click();
    });
    Bid();
    w->Parts().Scheduler->Stop();
    QVERIFY(firedWhileOpen);
    QCOMPARE(m_sim.Listing(kOther)->highBidder, kUser);
    // The confirmation reached eBay at the moment, not before it.
    std::optional<DateTime> confirmed;
    // A query with mode=1 is a confirmation; the one for kOther gives the eBay time at which the
    // snipe went through.
    for (const SimRequest& r : m_sim.Requests()) {
        if (r.query.contains(u"mode=1"_s) && r.query.contains(kOther))
            confirmed = r.ebayTime;
    }
    QVERIFY(confirmed);
    QVERIFY(*confirmed >= moment);
    qInfo("confirmation arrived %lld ms after the moment",
          static_cast<long long>(moment.MSecsTo(*confirmed)));
}

// A group named in the dialog is matched against another pending member regardless of case, warned
// about when the two end within seconds, and shown in the grid and in the status text.
void tst_BidEntryDialog::snipeGroup()
{
    // Another member of group "cam" ends 2 s after this listing and fires 3 s before its end.
    m_sim.SetListing(SimItem(kItem, "12.50", 3));
    SimListing other = SimItem(kOther, "8.00", 1);
    other.ends = kEnd.AddSecs(2);
    m_sim.SetListing(other);
    Auction member = PendingItem(kOther, "8.00", 1, "20.00", kEnd.AddSecs(-1));
    member.SetEndTime(other.ends.ToText());
    // The member's group text is "cam:2": the group name, then the number of listings after which
    // the rest are cancelled.
    member.SetMyBidGroup(u"cam:2"_s);
    const QString path = SaveFile({StoredItem(kItem, "12.50", 3), member});
    SaveSetting(u"Preference"_s, u"WarnAboutSynchSetting"_s, u"False"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    bool seen = false;
    WhenBidDialogShown([&](frmBidEntry* d) {
        seen = true;
        auto* group = Child<QComboBox>(d, u"cboGroup"_s);
        // The editable box offers the existing group but starts empty, with no warning.
        QVERIFY(group->isEditable());
        QCOMPARE(group->count(), 1);
        QCOMPARE(group->itemText(0), u"cam:2"_s);
        QCOMPARE(group->currentText(), QString());
        auto* warning = Child<QLabel>(d, u"lblGroupWarning"_s);
        QVERIFY(warning->text().isEmpty());

        // A count of 0 is refused: OK is disabled and the warning states the allowed range.
        group->setEditText(u"cam:0"_s);
        QVERIFY(!Child<QPushButton>(d, u"cmdOK"_s)->isEnabled());
        QVERIFY2(warning->text().contains(u"must be a whole number from 1 to 999"_s),
                 qPrintable(warning->text()));

        // "CAM" matches the member's "cam", so the near end of kOther is warned about, yet OK
        // stays enabled.
        group->setEditText(u"CAM:2"_s);
        QVERIFY(Child<QPushButton>(d, u"cmdOK"_s)->isEnabled());
        QCOMPARE(warning->text(),
                 u"Another listing of group \"CAM\" ends within seconds of this one (3022222222). "
                 u"Its outcome may not be known before this bid is placed, so both bids may be "
                 u"placed and both listings won."_s);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        QVERIFY(!d->isVisible());
    });
    Bid();
    QVERIFY(seen);
    QCOMPARE(Listing(kItem)->MyBidStatus(), u"PENDING"_s);
    QCOMPARE(Listing(kItem)->MyBidGroup().trimmed(), u"CAM:2"_s);
    {
        Auctions reread;
        reread.SetSaveOnDiscard(false);
        QVERIFY(reread.Load(path));
        // The file keeps the group padded with trailing blanks, which is why the live value is
        // compared trimmed.
        QCOMPARE(reread.Item(kItem)->MyBidGroup(), u"CAM:2               "_s);
    }

    // The grid marks both members; View Bid Status tells the group.
    QCOMPARE(Grid()->rowCount(), 2);
    for (int r = 0; r < Grid()->rowCount(); ++r) {
        // Both members carry an icon and an accessible description naming their snipe group.
        const QTableWidgetItem* description = Grid()->item(r, GridColumn::Description);
        QVERIFY(!description->icon().isNull());
        QVERIFY(description->data(Qt::AccessibleDescriptionRole).toString().startsWith(u"Snipe group: "_s));
    }
    SelectRow(kItem);
    w->EnableDisableRowOptions();
    QVERIFY(Action(u"mnuActionViewBid"_s)->isEnabled());
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Action(u"mnuActionViewBid"_s)->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QVERIFY2(DialogSeam::AskedBoxes().last().Text.endsWith(
                 u"using eBay user ID me_buyer. It belongs to group \"CAM\" (2 listings): once 2 of them are "
                 u"won, the group's remaining pending bids are cancelled. Won so far: 0."_s),
             qPrintable(DialogSeam::AskedBoxes().last().Text));
}

// kItem's immediate bid is held by eBay for five seconds while kOther's snipe falls due three
// seconds after kNow; the snipe must still go out on time.
void tst_BidEntryDialog::otherSnipeFiresWhileImmediateBidWaits()
{
    // Real timers, as above: the other listing's snipe falls due while eBay holds the dialog's bid.
    m_sim.SetNow(kNow);
    m_sim.SetClockRunning(true);
    RunningClock running(kNow);
    SetCurrentClock(&running);
    // eBay takes its time over the dialog's confirmation (longer than the tests' usual time-out allows):
    // it is still waiting at the snipe's moment.
    constexpr int kHeldMs = 5000;
    const TransportTimeouts usual = m_transport->Timeouts();
    // The second timeout becomes 10000 ms, twice the hold, so the held request does not time out.
    m_transport->SetTimeouts({usual.receiveTimeoutMs, 2 * kHeldMs, usual.movedDelayMs});
    // Declared after running, so the window goes before the clock; the transport's timeouts are
    // put back for later tests.
    const auto restore = qScopeGuard([this, usual] {
        m_window.reset();
        SetCurrentClock(&m_clock);
        m_transport->SetTimeouts(usual);
    });
    SimListing sniped = SimItem(kOther, "40.00", 7);
    sniped.highBidderMax = M("45.00");
    m_sim.SetListing(sniped);
    SimListing l = SimItem(kItem, "12.50", 3);
    l.highBidderMax = M("15.00");
    m_sim.SetListing(l);
    const DateTime moment = kNow.AddSecs(3);
    SaveFile({StoredItem(kItem, "12.50", 3), PendingItem(kOther, "40.00", 7, "60.00", moment)});
    // Holds the first request naming kItem with a key for kHeldMs, so the dialog's bid is still
    // waiting when the snipe falls due.
    m_sim.AddFault(u"item="_s + kItem + u"&key="_s, SimFaultKind::Delay, 1, kHeldMs);
    frmAuctions* w = Start();
    QVERIFY(w);
    w->Parts().Scheduler->Start();
    SelectRow(kItem);

    bool clickReturned = false;
    std::optional<bool> snipeDoneWhileWaiting;
    // At the first list change that shows kOther placed, records whether the click on OK had not
    // yet returned, that is, whether the snipe fired while the dialog waited.
    connect(w->Parts().Scheduler, &SnipeScheduler::ListChanged, this, [&] {
        const Auction* other = Listing(kOther);
        if (!snipeDoneWhileWaiting && other && other->MyBidStatus() == u"PLACED"_s)
            snipeDoneWhileWaiting = !clickReturned;
    });
    bool seen = false;
    WhenBidDialogShown([&](frmBidEntry* d) {
        seen = true;
        Child<QRadioButton>(d, u"optBidNow"_s)->click();
        SetText(d, u"txtAmount"_s, u"30.00"_s);
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        clickReturned = true;
        QVERIFY(!d->isVisible());
    });
    Bid();
    w->Parts().Scheduler->Stop();
    QVERIFY(seen);
    QCOMPARE(Listing(kItem)->MyBidStatus(), u"PLACED"_s);
    QCOMPARE(Listing(kOther)->MyBidStatus(), u"PLACED"_s);
    QVERIFY(snipeDoneWhileWaiting.value_or(false));

    // Each confirmation went once; the snipe's reached eBay at its moment, while the other was held.
    QList<SimRequest> immediate, snipe;
    for (const SimRequest& r : m_sim.Requests()) {
        if (!r.query.contains(u"mode=1"_s))
            continue;
        if (r.query.contains(kItem))
            immediate << r;
        if (r.query.contains(kOther))
            snipe << r;
    }
    QCOMPARE(immediate.size(), 1);
    QCOMPARE(snipe.size(), 1);
    // The immediate confirmation was sent before the moment, the snipe's arrived at or after it,
    // and within kHeldMs of the held one, so it did not wait for that one to be answered.
    QVERIFY(immediate[0].ebayTime < moment);
    QVERIFY(snipe[0].ebayTime >= moment);
    QVERIFY(snipe[0].ebayTime < immediate[0].ebayTime.AddMSecs(kHeldMs));
    qInfo("snipe's confirmation arrived %lld ms after its moment",
          static_cast<long long>(moment.MSecsTo(snipe[0].ebayTime)));
}

// Counts the bid requests for an item that are not confirmations; each matching request adds 1.
int tst_BidEntryDialog::BidRequests(const QString& item) const
{
    int n = 0;
    for (const SimRequest& r : m_sim.Requests())
        n += r.query.contains(u"MakeBid&item="_s + item) && !r.query.contains(u"mode=1"_s);
    return n;
}

// Counts the confirmations for an item: requests naming it that carry mode=1.
int tst_BidEntryDialog::Confirmations(const QString& item) const
{
    int n = 0;
    for (const SimRequest& r : m_sim.Requests())
        n += r.query.contains(u"item="_s + item) && r.query.contains(u"mode=1"_s);
    return n;
}

// Nine rows: three inputs, each with three outcome codes, named like "Escape, 5".
void tst_BidEntryDialog::inputWhileImmediateBidWaits_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Each code with the start of the message expected for it.
    const QList<std::pair<int, QString>> results{
        {2, u"Bid successfully placed but you were immediately outbid."_s},
        {5, u"Bid placement failed due to invalid bid amount."_s},
        {10, u"Bid placement could not be confirmed due to an unexpected response from eBay."_s},
    };
    // What the user can still reach while the dialog waits: the box the focus lands in, Escape, the
    // window's close button.
    for (const QString& input : {u"Group box"_s, u"Escape"_s, u"close"_s}) {
        for (const auto& [code, message] : results)
            QTest::addRow("%s, %d", qPrintable(input), code) << input << code << message;
    }
}

// While eBay holds its answer to the confirmation, the user types into the group box, presses
// Escape or closes the window, then clicks OK again; only one bid and one confirmation may go out.
void tst_BidEntryDialog::inputWhileImmediateBidWaits()
{
    QFETCH(QString, input);
    QFETCH(int, code);
    QFETCH(QString, message);

    SimListing l = SimItem(kItem, "12.50", 3);
    // Code 2: the rival's proxy reaches $40.00 and outbids the $30.00 bid; codes 5 and 10 force
    // the answer given to the confirmation.
    l.highBidderMax = code == 2 ? M("40.00") : M("15.00");
    if (code == 5)
        l.confirmAnswers << u"amountProblem"_s;
    if (code == 10)
        l.confirmAnswers << u"unrecognised"_s;
    m_sim.SetListing(l);
    SaveFile({StoredItem(kItem, "12.50", 3)});
    // eBay holds its answer to the confirmation a while: the user acts meanwhile.
    m_sim.AddFault(u"&mode=1"_s, SimFaultKind::Delay, 1, 800);
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    bool seen = false;
    bool acted = false;
    WhenBidDialogShown([&](frmBidEntry* d) {
        seen = true;
        Child<QRadioButton>(d, u"optBidNow"_s)->click();
        SetText(d, u"txtAmount"_s, u"30.00"_s);
        auto* ok = Child<QPushButton>(d, u"cmdOK"_s);
        auto* group = Child<QComboBox>(d, u"cboGroup"_s);
        // Owned by the dialog and checked every 5 ms; it acts once the simulator has recorded the
        // confirmation, that is, while its answer is held.
        auto* poll = new QTimer(d);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, d, [&, d, ok, group, poll] {
            if (Confirmations(kItem) == 0)
                return;
            poll->stop();
            acted = true;
            if (input == u"Group box") {
                // The group box is disabled while the bid waits, so the typed text goes nowhere.
                QVERIFY(!group->isEnabled());
                QTest::keyClicks(group->lineEdit(), u"camera"_s);
            } else if (input == u"Escape") {
                QTest::keyClick(d, Qt::Key_Escape);
            } else {
                d->close();
            }
            // OK is disabled, so the second click sends nothing, as the counts after Bid confirm.
            QVERIFY(!ok->isEnabled());
            QTest::mouseClick(ok, Qt::LeftButton);
            // The dialog waits for eBay's answer, whatever was asked of it.
            QVERIFY(d->isVisible());
        });
        poll->start();
        // One OK for the outcome message; the click below returns only once that message has been
        // answered.
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(acted);
        // The outcome is told once; a close asked for meanwhile follows it.
        QCOMPARE(AskedTitles(), u"Morvask"_s);
        QVERIFY2(DialogSeam::AskedBoxes().last().Text.startsWith(message),
                 qPrintable(DialogSeam::AskedBoxes().last().Text));
        // Only an untouched dialog with an outcome that offers a re-bid stays: codes 2 and 5 from
        // the group box. Code 10 closes anyway, and Escape or close closes after the outcome.
        const bool staysForReBid = input == u"Group box" && code != 10;
        QCOMPARE(d->isVisible(), staysForReBid);
        if (staysForReBid)
            QCOMPARE(ok->text(), u"&Re-Bid"_s);
    });
    Bid();
    QVERIFY(seen);
    QCOMPARE(BidRequests(kItem), 1);
    QCOMPARE(Confirmations(kItem), 1);
}

// An immediate bid on a row that already holds a pending snipe: the snipe stays unless the bid
// goes through.
void tst_BidEntryDialog::immediateBidOnPendingSnipe_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("fault");  // on the confirmation
    QTest::addColumn<QString>("answer"); // forced on the confirmation
    QTest::addColumn<QString>("titles");
    QTest::addColumn<bool>("snipeKept");
    // The pending-bid notice, then the outcome message; a connection closed by eBay adds a
    // Connection Problem box between them.
    const QString told = u"Pending Bid Already Set Up | Morvask"_s;
    QTest::newRow("2 outbid") << int(Setup::OutbidByProxy) << QString() << QString() << told << true;
    QTest::newRow("4 password") << int(Setup::WrongPassword) << QString() << QString() << told << true;
    QTest::newRow("9 connection down") << int(Setup::Beats) << u"close"_s << QString()
                                       << u"Pending Bid Already Set Up | Connection Problem | Morvask"_s << true;
    QTest::newRow("10 undetermined") << int(Setup::Beats) << QString() << u"unrecognised"_s << told << true;
    // The bid went through: it replaces the snipe, and the result says so.
    QTest::newRow("1 high bidder") << int(Setup::Beats) << QString() << QString() << told << false;
}

// The snipe is set for 30 s before the end at $25.00; the immediate bid is $30.00, with a wrong
// password in one row.
void tst_BidEntryDialog::immediateBidOnPendingSnipe()
{
    QFETCH(int, setup);
    QFETCH(QString, fault);
    QFETCH(QString, answer);
    QFETCH(QString, titles);
    QFETCH(bool, snipeKept);
    const auto kind = Setup(setup);

    SimListing l = SimItem(kItem, "12.50", 3);
    l.highBidderMax = kind == Setup::OutbidByProxy ? M("40.00") : M("15.00");
    if (!answer.isEmpty())
        l.confirmAnswers << answer;
    m_sim.SetListing(l);
    // eBay drops the connection on the first confirmation, so the outcome cannot be known.
    if (fault == u"close")
        m_sim.AddFault(u"&mode=1"_s, SimFaultKind::Close, 1, 0);
    const DateTime moment = kEnd.AddSecs(-30);
    const QString path = SaveFile({PendingItem(kItem, "12.50", 3, "25.00", moment)});
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    // This OK answers the pending-bid notice asked when the dialog opens.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    bool seen = false;
    WhenBidDialogShown([&](frmBidEntry* d) {
        seen = true;
        Child<QRadioButton>(d, u"optBidNow"_s)->click();
        SetText(d, u"txtAmount"_s, u"30.00"_s);
        if (kind == Setup::WrongPassword) {
            SetText(d, u"txtPassword1"_s, u"wrong"_s);
            SetText(d, u"txtPassword2"_s, u"wrong"_s);
        }
        // Two more answers: one for a connection problem where there is one, and one for the
        // outcome.
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(AskedTitles(), titles);
        // Only a bid that went through ends its message by saying the snipe was cancelled.
        QCOMPARE(DialogSeam::AskedBoxes().last().Text.endsWith(u"\nThe pending snipe on this item was cancelled."_s),
                 !snipeKept);
    });
    Bid();
    QVERIFY(seen);
    // A sign-in eBay refused sends no confirmation.
    QCOMPARE(Confirmations(kItem), kind == Setup::WrongPassword ? 0 : 1);

    Auctions reread;
    QVERIFY(reread.Load(path));
    reread.SetSaveOnDiscard(false);
    // The same checks are run on the window's live row and on the row reread from the file.
    for (const Auction* a : {Listing(kItem), reread.Item(kItem)}) {
        if (snipeKept) {
            // The snipe is as it was: armed, with its own amount, quantity, identity, password and moment.
            QCOMPARE(a->MyBidStatus(), u"PENDING"_s);
            QCOMPARE(a->MyBidAmount(), M("25.00"));
            QCOMPARE(a->MyBidQuantity(), qint16(1));
            QCOMPARE(a->MyBidUserID(), kUser);
            QCOMPARE(a->MyBidPassword(), kPassword);
            QCOMPARE(a->MyBidWhenToPlace(), moment);
        } else {
            QCOMPARE(a->MyBidStatus(), u"PLACED"_s);
            QCOMPARE(a->MyBidAmount(), M("30.00"));
            QCOMPARE(a->MyBidPassword(), QString());
        }
    }
}

// Without a keyring that answers, a snipe's password cannot be kept; with one it is kept exactly,
// trailing blank included.
void tst_BidEntryDialog::snipePasswordKeptOrRefused_data()
{
    QTest::addColumn<bool>("keyring");
    QTest::newRow("no keyring: refused") << false;
    QTest::newRow("keyring: kept exactly, and the snipe signs in") << true;
}

void tst_BidEntryDialog::snipePasswordKeptOrRefused()
{
    QFETCH(bool, keyring);
    MemoryKeyring store;
    // The in-memory keyring answers or refuses as the row says; the guard removes it from use when
    // the test ends.
    store.answers = keyring;
    SetSecretStore(&store);
    const auto restore = qScopeGuard([] { SetSecretStore(nullptr); });
    // The blank at its end is part of the password.
    const QString password = kPassword + u' ';
    // The simulator accepts only the password with its trailing blank, so a trimmed password would
    // fail to sign in.
    m_sim.SetUser(kUser, password);
    SimListing l = SimItem(kItem, "12.50", 3);
    l.highBidderMax = M("15.00");
    m_sim.SetListing(l);
    const QString path = SaveFile({StoredItem(kItem, "12.50", 3)});
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(kItem);

    bool seen = false;
    WhenBidDialogShown([&](frmBidEntry* d) {
        seen = true;
        SetText(d, u"txtAmount"_s, u"25.00"_s);
        SetText(d, u"txtPassword1"_s, password);
        SetText(d, u"txtPassword2"_s, password);
        // Without a keyring the refusal box is asked and answered, the dialog stays with focus on
        // the first password box, and nothing is stored.
        if (!keyring)
            DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
        QTest::mouseClick(Child<QPushButton>(d, u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(d->isVisible(), !keyring);
        if (keyring)
            return;
        QCOMPARE(AskedTitles(), u"Password Cannot Be Kept"_s);
        QCOMPARE(d->focusWidget(), Child<QLineEdit>(d, u"txtPassword1"_s));
    });
    Bid();
    QVERIFY(seen);
    Auctions reread;
    QVERIFY(reread.Load(path));
    reread.SetSaveOnDiscard(false);
    QCOMPARE(reread.Item(kItem)->MyBidStatus(), keyring ? u"PENDING"_s : QString());
    if (!keyring)
        return;
    QCOMPARE(reread.Item(kItem)->MyBidPassword(), password);
    QCOMPARE(Listing(kItem)->MyBidPassword(), password);
    // With a keyring the password is kept in the file and in the live row as typed, and the
    // keyring holds exactly one secret.
    QCOMPARE(store.secrets.size(), 1);

    // At its moment the snipe signs in with the password as it was typed.
    const DateTime moment = kEnd.AddSecs(-30);
    m_clock.Set(moment);
    m_sim.SetNow(moment);
    w->Parts().Refresh->tmrCheckSnipe_Timer();
    QTRY_COMPARE(Listing(kItem)->MyBidStatus(), u"PLACED"_s);
    QCOMPARE(m_sim.Listing(kItem)->highBidder, kUser);
    // The snipe is over: the keyring lets go of its password with the next save.
    QTRY_VERIFY(store.secrets.isEmpty());
}

// Creates the application object the widgets need and runs every test slot of the fixture in
// order.
QTEST_MAIN(tst_BidEntryDialog)
#include "tst_bidentrydialog.moc"
