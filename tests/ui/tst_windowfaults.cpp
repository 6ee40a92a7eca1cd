// The main window where a new user stumbled: switching files with snipes pending, a second copy started,
// help without a browser, a stored size larger than the screen, the keyboard, what a screen reader hears, and
// the small things of the grid and the file dialogs. The real window against the simulated eBay; time is the
// test's clock, dialogs are answered ahead.

#include "EbaySim.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/WebPages.h"
#include "support/RecordingBrowser.h"
#include "support/RecordingSounds.h"
#include "support/SimListings.h"
#include "support/TestSupport.h"
#include "support/WindowTest.h"
#include "ui/AuctionGridView.h"
#include "ui/AuctionsDocument.h"
#include "ui/ClockController.h"
#include "ui/DialogSeam.h"
#include "ui/GridController.h"
#include "engine/InstanceChannel.h"
#include "ui/MainCommandTable.h"
#include "ui/StartupSequence.h"
#include "ui/TrayIcon.h"
#include "ui/Twips.h"
#include "ui/frmAuctions.h"
#include "ui/frmSplash.h"
#include "engine/SnipeScheduler.h"
#include "web/HttpTransport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the real main window through FormLoad against the simulated site, with the test clock
// fixed at kNow and dialog answers and file names queued through DialogSeam before each command
// runs. Each test writes its own auctions file and LastFile setting, calls Start, and then drives
// the window with menu actions through Choose or with grid rows through SelectRow. RunningCopy
// takes the instance channel before the window can, and NoBrowser makes each launch fail. init
// restores the clock, the simulator scenario, the tray switch and the browser recorder, and
// cleanup destroys the window, so each test row begins from a new FormLoad.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

// A copy of the program that owns the channel already: it answers "CAPTION" with its caption and records
// every request line it gets.
class RunningCopy
{
public:
    // Starts Serve on its own thread and waits in 5 ms steps until listen has succeeded, so the
    // channel already has an owner when the test's window looks for one.
    RunningCopy()
    {
        m_thread.reset(QThread::create([this] { Serve(); }));
        m_thread->start();
        while (!m_listening)
            QThread::msleep(5);
    }
    // Sets the stop flag and joins the thread. Serve sees the flag after its current 50 ms wait
    // for a connection, or after it has finished the request it is serving.
    ~RunningCopy()
    {
        m_stop = true;
        m_thread->wait();
    }
    // Returns a copy taken under the mutex, because Serve appends to the list from the server
    // thread.
    QStringList Requests() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    // Runs on the thread. It removes any leftover server of the channel name before listening,
    // then polls for connections every 50 ms until told to stop. Each request is read until a
    // newline arrives or 300 ms pass with no data, and it is recorded trimmed. A request starting
    // with CAPTION gets a caption line back and any other request gets SHOWN, and then the socket
    // is closed and deleted.
    void Serve()
    {
        QLocalServer server;
        QLocalServer::removeServer(InstanceChannel::Name());
        m_listening = server.listen(InstanceChannel::Name());
        while (!m_stop) {
            if (!server.waitForNewConnection(50))
                continue;
            while (QLocalSocket* socket = server.nextPendingConnection()) {
                QByteArray request;
                while (!request.contains('\n') && socket->waitForReadyRead(300))
                    request += socket->readAll();
                {
                    const QMutexLocker lock(&m_mutex);
                    m_requests << QString::fromUtf8(request.trimmed());
                }
                socket->write(request.startsWith("CAPTION") ? "Morvask v1.0.0 - Auctions1.dat\n" : "SHOWN\n");
                socket->waitForBytesWritten(1000);
                socket->disconnectFromServer();
                delete socket;
            }
        }
    }

    std::unique_ptr<QThread> m_thread;
    mutable QMutex m_mutex;
    QStringList m_requests;
    // Written by the server thread once listen has returned, and polled by the constructor.
    std::atomic<bool> m_listening = false;
    // Set by the destructor and checked by Serve between its waits for a connection.
    std::atomic<bool> m_stop = false;
};

// A desktop where no browser starts.
class NoBrowser : public BrowserLauncher
{
public:
    bool OpenWithDesktop(const QString&) override { return false; }
    QStringList DefaultBrowserCommand(const QString&) override { return {}; }
    // Fails with an error text, as the two methods above fail with false or an empty command, so
    // each of these launch paths reports that no browser started.
    bool StartProgram(const QString&, const QStringList&, QString* error) override
    {
        *error = u"no browser"_s;
        return false;
    }
};

} // namespace

class tst_WindowFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void switchingFilesWithPendingSnipe_data();
    void switchingFilesWithPendingSnipe();
    void secondCopyEndsAndBringsTheFirstForward();
    void runningCopyComesForwardWhenAsked();
    void helpWithoutBrowser();
    void storedSizeFitsTheScreen();
    void ctrlA_data();
    void ctrlA();
    void keyboard();
    void screenReaderNames();
    void sortArrow();
    void fileDialogsOpenInTheFilesFolder();
    void bidOffOnceTheRowShowsTheEnd();
    void emptyListSaysHowToBegin();

private:
    Auction StoredItem(const QString& item, const QString& title, bool pending = false);
    QString SaveFile(const QString& name, const QList<Auction>& listings);
    frmAuctions* Start(bool show = true);
    QAction* Action(const QString& name) const { return m_window->findChild<QAction*>(name); }
    void Choose(const QString& name) const;
    void SelectRow(int row);

    QTemporaryDir m_dir;
    EbaySim m_sim;
    TestClock m_clock;
    UiHooks m_ui;
    RecordingSounds m_sounds;
    RecordingBrowser m_browser;
    HttpTransport* m_transport = nullptr;
    // Reset in cleanup, so every test builds a new window.
    std::unique_ptr<frmAuctions> m_window;
    // Set by the end action that Start installs; true means the window asked for the program to
    // end.
    bool m_ended = false;
};

// PrepareWindowTest joins the folder, simulator, clock and dialog hooks once for the whole run and
// returns the transport. Sounds and the browser go to recorders.
void tst_WindowFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_transport = PrepareWindowTest(m_dir, m_sim, m_clock, m_ui, this);
    QVERIFY(m_transport);
    SetSounds(&m_sounds);
    SetBrowserLauncher(&m_browser);
}

void tst_WindowFaults::cleanupTestCase()
{
    m_window.reset();
    SetBrowserLauncher(nullptr);
    FinishWindowTest();
}

// Runs before every data row. The launcher is registered again with a fresh recorder because
// helpWithoutBrowser swaps it out, and a failure in that test would otherwise leave NoBrowser in
// place. The simulator scenario uses the same moment as the test clock.
void tst_WindowFaults::init()
{
    ResetWindowTestState(m_dir);
    m_browser = RecordingBrowser();
    SetBrowserLauncher(&m_browser);
    m_clock.Set(kNow);
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    TrayIcon::SetAvailableOverride(false);
    // Fast start: no refresh at start-up unless a test asks for one.
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    m_ended = false;
}

void tst_WindowFaults::cleanup()
{
    m_window.reset();
}

// Builds an auction on site 1 that ends two days after kNow. With pending set, it also carries a
// PENDING snipe to be placed ten seconds before that end, at kNow plus 2 days minus 10 s.
Auction tst_WindowFaults::StoredItem(const QString& item, const QString& title, bool pending)
{
    Auction a;
    a.SetNumber(item);
    a.SetAuctionSite(1);
    a.SetDescription(title);
    a.SetAuctionCurrency(u"USD"_s);
    a.SetQuantity(1);
    a.SetHighBidder(u"joe_bidder"_s);
    a.SetSeller(u"sam_seller"_s);
    a.SetTimeRemaining(u"2 days 0 hours +"_s);
    a.SetEndTime(kNow.AddDays(2).ToText());
    if (pending) {
        a.SetMyBidStatus(u"PENDING"_s);
        a.SetMyBidWhenToPlace(kNow.AddDays(2).AddSecs(-10));
    }
    return a;
}

// Writes the listings to a file in the program folder and returns its path, or an empty string if
// the save fails. Save-on-discard is turned off only after the save, for the local list that is
// discarded on return.
QString tst_WindowFaults::SaveFile(const QString& name, const QList<Auction>& listings)
{
    const QString path = ProgramFile(name);
    Auctions list;
    for (const Auction& a : listings)
        list.AddLoaded(a);
    if (!list.Save(path))
        return QString();
    list.SetSaveOnDiscard(false);
    return path;
}

// Creates the window, routes its end request to m_ended, and runs FormLoad. If start-up stops,
// this returns nullptr while m_window still holds the window, so a test can inspect its parts
// afterwards. With show set, the window is shown at its stored size.
frmAuctions* tst_WindowFaults::Start(bool show)
{
    m_window = std::make_unique<frmAuctions>();
    m_window->SetEndAction([this] { m_ended = true; });
    if (!m_window->FormLoad())
        return nullptr;
    if (show)
        m_window->ShowAsStored();
    return m_window.get();
}

// Triggers the action and then delivers the window's posted meta-calls, so a command queued to run
// from the event loop has finished before the test checks it. The action must exist, because the
// pointer is not checked.
void tst_WindowFaults::Choose(const QString& name) const
{
    Action(name)->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
}

// Makes column 2 of the row current and selects the whole row, then has the window work out again
// which row commands are enabled, as a click would.
void tst_WindowFaults::SelectRow(int row)
{
    AuctionGridView* grid = m_window->Parts().Grid->View();
    grid->setCurrentCell(row, 2);
    grid->selectRow(row);
    m_window->EnableDisableRowOptions();
}

// Nine rows in all: each of new, open and recent with nothing pending, with a pending snipe and
// the user staying, and with a pending snipe and the user leaving.
void tst_WindowFaults::switchingFilesWithPendingSnipe_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("answerYes");
    for (const QString& command : {u"new"_s, u"open"_s, u"recent"_s}) {
        QTest::addRow("%s, nothing pending", qPrintable(command)) << command << false << false;
        QTest::addRow("%s, pending, stay", qPrintable(command)) << command << true << false;
        QTest::addRow("%s, pending, leave", qPrintable(command)) << command << true << true;
    }
}

// The snipes of a file are placed only while it is open: leaving it is asked first, as closing is.
void tst_WindowFaults::switchingFilesWithPendingSnipe()
{
    // Only the file with a pending snipe raises the warning, and the queued answer decides whether
    // the command goes ahead. For example, open with a pending snipe and No leaves
    // CurrentAuctionsFile at the first file; every other row ends on a different file.
    QFETCH(QString, command);
    QFETCH(bool, pending);
    QFETCH(bool, answerYes);
    const QString first = SaveFile(u"Auctions.dat"_s, {StoredItem(u"3011111111"_s, u"Brass telescope"_s, pending)});
    const QString other = SaveFile(u"Other.dat"_s, {StoredItem(u"3022222222"_s, u"Pocket watch"_s)});
    SaveSetting(u"Files"_s, u"LastFile"_s, first);
    SaveSetting(u"Files"_s, u"RecentFile1"_s, other);
    frmAuctions* w = Start();
    QVERIFY(w);
    Auctions* before = w->Parts().Document->List();
    // The scheduler works on the very list object that the document holds, and the two are
    // compared by pointer.
    QCOMPARE(w->Parts().Scheduler->List(), before);

    // The answer is queued before the command, so the warning is answered as it is asked.
    if (pending)
        DialogSeam::QueueAnswer(answerYes ? UiHooks::Answer::Yes : UiHooks::Answer::No);
    if (command == u"new") {
        Choose(u"mnuFileNew"_s);
    } else if (command == u"open") {
        DialogSeam::QueueFileName(other);
        Choose(u"mnuFileOpen"_s);
    } else {
        // The first recent-files entry, with RecentFile1 pointing to the other file as set above.
        Choose(u"mnuRecentFiles0"_s);
    }

    const QList<DialogSeam::Asked> asked = DialogSeam::AskedBoxes();
    QCOMPARE(asked.size(), pending ? 1 : 0);
    if (pending) {
        QCOMPARE(asked[0].Title, u"Warning: Pending Bid"_s);
        QVERIFY2(asked[0].Text.contains(u"Auctions.dat"_s), qPrintable(asked[0].Text));
        QCOMPARE(asked[0].Buttons, UiHooks::Buttons::YesNo);
    }
    // The window keeps the first file only when a snipe is pending and the answer is No.
    const bool stayed = pending && !answerYes;
    QCOMPARE(w->Parts().Document->CurrentAuctionsFile() == first, stayed);
    // The file kept keeps its snipe armed.
    if (stayed) {
        QCOMPARE(w->Parts().Document->List(), before);
        QCOMPARE(w->Parts().Scheduler->List(), before);
    }
}

void tst_WindowFaults::secondCopyEndsAndBringsTheFirstForward()
{
    // RunningCopy makes this start find another owner of the channel, so FormLoad fails and asks
    // for the program to end. A 10 ms timer catches the modal box while Start is blocked inside
    // it. It notes whether a visible splash is also on screen, checks the title, checks that SHOW
    // has not been sent yet, and then accepts the box.
    RunningCopy running;
    // The message is shown for real: what lies over it then is what the user sees.
    bool splashOverMessage = true;
    bool messageShown = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        messageShown = true;
        splashOverMessage = false;
        for (QWidget* top : QApplication::topLevelWidgets())
            splashOverMessage = splashOverMessage || (qobject_cast<frmSplash*>(top) && top->isVisible());
        QCOMPARE(box->windowTitle(), u"Already Running"_s);
        // Nothing was asked of the running copy before the user read why this one ends.
        QVERIFY(!running.Requests().contains(u"SHOW"_s));
        box->accept();
    });
    watch.start(10);
    QVERIFY(!Start());
    watch.stop();
    QVERIFY(messageShown);
    QVERIFY(!splashOverMessage);
    QVERIFY(m_ended);
    QVERIFY(m_window->Parts().Startup->AnotherInstanceFound());
    // SHOW reaches the running copy only after the box has closed, and QTRY waits for it because
    // the request may still be in flight.
    QTRY_VERIFY(running.Requests().contains(u"SHOW"_s));
}

void tst_WindowFaults::runningCopyComesForwardWhenAsked()
{
    // Here the window itself owns the channel. The tray is available, so minimizing may hide the
    // window instead, which the first wait also accepts.
    TrayIcon::SetAvailableOverride(true);
    frmAuctions* w = Start();
    QVERIFY(w);
    w->showMinimized();
    QTRY_VERIFY(w->isMinimized() || w->isHidden());
    std::optional<QString> answer;
    // The ask runs off the GUI thread, so the window's event loop, spun by QTRY_VERIFY, can serve
    // it within the 3 s limit.
    std::unique_ptr<QThread> second(QThread::create([&] {
        InstanceChannel channel([] { return u"Morvask"_s; });
        answer = channel.Ask("SHOW", 3000);
    }));
    second->start();
    QTRY_VERIFY(second->isFinished());
    QVERIFY(answer);
    QCOMPARE(*answer, u"SHOWN"_s);
    QTRY_VERIFY(w->isVisible() && !w->isMinimized());
}

// A help page exists, so the failure can come only from the launcher. The critical box is answered
// Ok before it is asked.
void tst_WindowFaults::helpWithoutBrowser()
{
    QDir(ProgramFolder()).mkpath(u"help"_s);
    QFile page(ProgramFile(u"help/index.html"_s));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Help</body></html>");
    page.close();
    NoBrowser none;
    SetBrowserLauncher(&none);
    frmAuctions* w = Start();
    QVERIFY(w);

    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    Choose(u"mnuHelpContents"_s);
    const QList<DialogSeam::Asked> asked = DialogSeam::AskedBoxes();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].Title, u"Morvask Help"_s);
    QCOMPARE(asked[0].Icon, UiHooks::Icon::Critical);
    QVERIFY2(asked[0].Text.contains(u"could not be shown"_s), qPrintable(asked[0].Text));
    // Puts the recorder back before NoBrowser goes out of scope.
    SetBrowserLauncher(&m_browser);
}

// A size stored under another screen or scale comes back within the screen the window lands on.
void tst_WindowFaults::storedSizeFitsTheScreen()
{
    // The stored width is twice the available width and the stored height is 3000 twips more than
    // the available height. Even so, the whole frame, decorations included, must lie inside the
    // available area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    SaveSetting(u"Window"_s, u"Width"_s, QString::number(Twips::FromPixels(area.width()) * 2));
    SaveSetting(u"Window"_s, u"Height"_s, QString::number(Twips::FromPixels(area.height()) + 3000));
    frmAuctions* w = Start();
    QVERIFY(w);
    QVERIFY2(area.contains(w->frameGeometry()),
             qPrintable(u"%1,%2 %3x%4"_s.arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                            .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())));
}

void tst_WindowFaults::ctrlA_data()
{
    QTest::addColumn<bool>("inTextBox");
    QTest::addColumn<bool>("added");
    QTest::newRow("in the add box") << true << false;
    QTest::newRow("on the grid") << false << true;
}

// Inside a text box Ctrl+A selects the text; elsewhere it adds the item number on the clipboard.
void tst_WindowFaults::ctrlA()
{
    // The simulator lists the clipboard's item, and AskToTrackProfit is off, so adding it asks
    // nothing. On the grid Ctrl+A adds 3022222222. In the text box the typed 301 stays and becomes
    // selected, and nothing is added.
    QFETCH(bool, inTextBox);
    QFETCH(bool, added);
    m_sim.SetListing(SimRunningAuction(u"3022222222"_s, u"Pocket watch"_s, M("40.00"), kNow, kNow.AddDays(2)));
    SaveSetting(u"AskToTrackProfit"_s, u"Value"_s, u"False"_s);
    frmAuctions* w = Start();
    QVERIFY(w);
    QApplication::clipboard()->setText(u"3022222222"_s);
    auto* box = w->findChild<QLineEdit*>(u"txtItemNumber"_s);
    box->setText(u"301"_s);
    QWidget* target = inTextBox ? static_cast<QWidget*>(box) : w->Parts().Grid->View();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w->Parts().Document->List()->Contains(u"3022222222"_s), added);
    if (inTextBox) {
        QCOMPARE(box->text(), u"301"_s);
        QCOMPARE(box->selectedText(), u"301"_s);
    }
}

void tst_WindowFaults::keyboard()
{
    SaveFile(u"Auctions.dat"_s, {StoredItem(u"3011111111"_s, u"Brass telescope"_s)});
    SaveSetting(u"Files"_s, u"LastFile"_s, ProgramFile(u"Auctions.dat"_s));
    frmAuctions* w = Start();
    QVERIFY(w);
    // F1 and Ctrl+Q beside the shortcuts the menus always had.
    QCOMPARE(Action(u"mnuHelpContents"_s)->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(Action(u"mnuFileExit"_s)->shortcut(), QKeySequence(u"Ctrl+Q"_s));
    // Tab leaves the grid for the next control.
    w->activateWindow();
    // Focus only moves within an active window, so the test waits for activation before it sets
    // focus.
    QVERIFY(QTest::qWaitForWindowActive(w));
    AuctionGridView* grid = w->Parts().Grid->View();
    grid->setFocus();
    SelectRow(0);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != grid);
}

// A screen reader hears what a toolbar button does, and what the marks in a description cell stand for.
void tst_WindowFaults::screenReaderNames()
{
    Auction noted = StoredItem(u"3011111111"_s, u"Brass telescope"_s);
    noted.SetNotes(u"Ask about postage"_s);
    SaveFile(u"Auctions.dat"_s, {noted});
    SaveSetting(u"Files"_s, u"LastFile"_s, ProgramFile(u"Auctions.dat"_s));
    frmAuctions* w = Start();
    QVERIFY(w);
    // Every non-separator toolbar button must have its action's tool tip as its accessible name.
    // The count keeps an empty toolbar from passing.
    auto* toolbar = w->findChild<QToolBar*>(u"Toolbar1"_s);
    int buttons = 0;
    for (QAction* a : toolbar->actions()) {
        if (a->isSeparator())
            continue;
        QCOMPARE(toolbar->widgetForAction(a)->accessibleName(), a->toolTip());
        ++buttons;
    }
    QCOMPARE(toolbar->findChild<QToolButton*>(u"MassAddEbay"_s)->accessibleName(), u"Mass add eBay auctions..."_s);
    QVERIFY(buttons > 0);
    // Column 2 of the noted row shows an icon, and its accessible description spells out the note.
    const QTableWidgetItem* cell = w->Parts().Grid->View()->item(0, 2);
    QVERIFY(!cell->icon().isNull());
    QCOMPARE(cell->data(Qt::AccessibleDescriptionRole).toString(), u"Item notes: Ask about postage"_s);
}

void tst_WindowFaults::sortArrow()
{
    SaveFile(u"Auctions.dat"_s, {StoredItem(u"3011111111"_s, u"Brass telescope"_s),
                                 StoredItem(u"3022222222"_s, u"Pocket watch"_s)});
    SaveSetting(u"Files"_s, u"LastFile"_s, ProgramFile(u"Auctions.dat"_s));
    frmAuctions* w = Start();
    QVERIFY(w);
    QHeaderView* header = w->Parts().Grid->View()->horizontalHeader();
    // No arrow shows before the first click. Clicking column 2 twice shows it ascending and then
    // descending.
    QVERIFY(!header->isSortIndicatorShown());
    emit header->sectionClicked(2);
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    emit header->sectionClicked(2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The hidden column sorts nothing: the arrow stays where the list is sorted.
    emit header->sectionClicked(1);
    QCOMPARE(header->sortIndicatorSection(), 2);
}

void tst_WindowFaults::fileDialogsOpenInTheFilesFolder()
{
    // The file lives in a subfolder, so each dialog has to start there. An empty name is queued
    // before each command so that its dialog is cancelled, and the start folder of the latest file
    // dialog is checked.
    QDir(ProgramFolder()).mkpath(u"lists"_s);
    const QString path = SaveFile(u"lists/Auctions.dat"_s, {StoredItem(u"3011111111"_s, u"Brass telescope"_s)});
    SaveSetting(u"Files"_s, u"LastFile"_s, path);
    frmAuctions* w = Start();
    QVERIFY(w);
    const QString folder = QFileInfo(path).absolutePath();
    for (const QString& command : {u"mnuFileOpen"_s, u"mnuFileSaveAs"_s, u"mnuFileExport"_s, u"mnuFilePrintPdf"_s}) {
        DialogSeam::QueueFileName(QString());
        Choose(command);
        QCOMPARE(DialogSeam::AskedFiles().last().Start, folder);
    }
}

// The countdown moves a row to "Auction Ended" between refreshes; Bid goes off with it.
void tst_WindowFaults::bidOffOnceTheRowShowsTheEnd()
{
    // The row ends 60 s after kNow. Advancing the clock 61 s and firing the countdown by hand,
    // with no refresh, turns column 8 to Auction Ended, and Bid and row update must go off with
    // it.
    Auction ending = StoredItem(u"3011111111"_s, u"Brass telescope"_s);
    ending.SetTimeRemaining(u"1 mins 0 secs"_s);
    ending.SetEndTime(kNow.AddSecs(60).ToText());
    SaveFile(u"Auctions.dat"_s, {ending});
    SaveSetting(u"Files"_s, u"LastFile"_s, ProgramFile(u"Auctions.dat"_s));
    frmAuctions* w = Start();
    QVERIFY(w);
    SelectRow(0);
    QVERIFY(Action(u"mnuActionBid"_s)->isEnabled());
    m_clock.AdvanceSecs(61);
    w->Parts().Clock->tmrCountdown_Timer();
    QCOMPARE(w->Parts().Grid->View()->item(0, 8)->text(), u"Auction Ended"_s);
    QVERIFY(!Action(u"mnuActionBid"_s)->isEnabled());
    QVERIFY(!Action(u"mnuActionRowUpdate"_s)->isEnabled());
}

void tst_WindowFaults::emptyListSaysHowToBegin()
{
    // Starts on an empty list with the hint showing. Adding a row and repopulating hides the hint,
    // and deleting that row, with its confirmation answered Yes, shows it again.
    frmAuctions* w = Start();
    QVERIFY(w);
    auto* hint = w->findChild<QLabel*>(u"lblEmptyList"_s);
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    QVERIFY(hint->text().contains(u"item number"_s));
    QVERIFY(hint->text().contains(u"Mass Add"_s));
    QVERIFY(hint->text().contains(u"File > \"Open...\""_s));

    w->Parts().Document->List()->AddLoaded(StoredItem(u"3011111111"_s, u"Brass telescope"_s));
    w->PopulateGrid();
    QVERIFY(!hint->isVisible());
    SelectRow(0);
    DialogSeam::QueueAnswer(UiHooks::Answer::Yes);
    Choose(u"mnuActionRowDelete"_s);
    QCOMPARE(w->Parts().Grid->View()->rowCount(), 0);
    QVERIFY(hint->isVisible());
}

QTEST_MAIN(tst_WindowFaults)
#include "tst_windowfaults.moc"
