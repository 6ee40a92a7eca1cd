// The main window's part of program updates against the simulator's update host: the check at start-up
// that hands over to the updater, the Tools command, the periodic check of the refresh cycle, and the close
// that the updater asks for through the channel.

#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Version.h"
#include "support/RecordingBrowser.h"
#include "support/TestSupport.h"
#include "ui/AlertCenter.h"
#include "ui/DialogSeam.h"
#include "engine/InstanceChannel.h"
#include "ui/SoundPlayer.h"
#include "ui/TrayIcon.h"
#include "ui/frmAuctions.h"
#include "ui/AddAuctionBox.h"
#include "ui/AuctionGridView.h"
#include "ui/AuctionsDocument.h"
#include "ui/BidCommands.h"
#include "ui/ClockController.h"
#include "ui/GridController.h"
#include "ui/MainCommandTable.h"
#include "ui/RefreshController.h"
#include "ui/StartupSequence.h"
#include "ui/UpdateCommands.h"
#include "ui/WebCommands.h"
#include "engine/SnipeScheduler.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"
#include "web/UpdateCheck.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the real main window with the simulator serving both the site and the update description.
// Serve publishes a current version, and init serves the program's own version, so a start finds
// news only when a test serves a newer one. initTestCase places the config, program and install
// folders and the instance channel under a temporary directory, makes the window timers manual,
// and routes sounds and the browser to silent and recording players. Tests queue dialog answers,
// call Start, fire timer handlers or commands by hand, and then check the dialogs asked, the
// simulator's requests, the browser recorder and the log.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

// Plays nothing and reports every wave as played, so alerts stay silent.
class QuietSounds : public SoundPlayer
{
public:
    bool PlayWave(const QString& file) override
    {
        Q_UNUSED(file);
        return true;
    }
    void Beep() override {}
};

} // namespace

class tst_WindowUpdates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startupHandsOverToUpdater();
    void startupWithoutUpdaterGoesOn();
    void periodicCheckAlertsOnce();
    void readMeAndHelpInTheBrowser();
    void closedThroughChannel();

private:
    frmAuctions* Start();
    void Serve(const QString& current);
    int IniRequests() const;
    // Chooses a command as a menu click does: a command that asks runs from the event loop.
    void Choose(QAction* command) const;

    QTemporaryDir m_dir;
    EbaySim m_sim;
    TestClock m_clock;
    QuietSounds m_sounds;
    RecordingBrowser m_browser;
    std::unique_ptr<frmAuctions> m_window;
    bool m_ended = false;
};

// XDG_CONFIG_HOME sends user-scope QSettings into the temporary directory. The channel is named by
// a path in the same directory, so it stays apart from other runs.
void tst_WindowUpdates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"config"_s)));
    QDir().mkpath(m_dir.filePath(u"home"_s));
    QDir().mkpath(m_dir.filePath(u"install"_s));
    SetProgramFolder(m_dir.filePath(u"home"_s));
    SetInstallFolderOverride(m_dir.filePath(u"install"_s));
    InstanceChannel::SetNameOverride(m_dir.filePath(u"channel"_s));
    QVERIFY(m_sim.Start());
    SetHostsOverride(m_sim.BaseUrl());
    SetCurrentClock(&m_clock);
    SetTimeDifferentialSource([] { return 0.0f; });
    auto* transport = new HttpTransport(this);
    transport->SetTimeouts({3000, 3000, 10});
    SetTransport(transport);
    SetSounds(&m_sounds);
    SetBrowserLauncher(&m_browser);
    frmAuctions::SetTimersManual(true);
    TrayIcon::SetAvailableOverride(false);
}

void tst_WindowUpdates::cleanupTestCase()
{
    m_window.reset();
    SetTransport(nullptr);
    SetSounds(nullptr);
    SetBrowserLauncher(nullptr);
    SetCurrentClock(nullptr);
    SetInstallFolderOverride(QString());
    TrayIcon::SetAvailableOverride(std::nullopt);
}

// Clears the stored settings except FastLoad, and deletes the plain files in home and install, so
// an updater script or read-me from one test cannot reach the next. The request log is emptied
// after Serve, so IniRequests counts only what the test itself causes.
void tst_WindowUpdates::init()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.setValue(u"Preference/FastLoad"_s, u"True"_s);
    store.sync();
    for (const QString& folder : {u"home"_s, u"install"_s}) {
        const QDir dir(m_dir.filePath(folder));
        for (const QString& f : dir.entryList(QDir::Files))
            QFile::remove(dir.filePath(f));
    }
    ResetSettings();
    DialogSeam::Clear();
    ResetLogFailureReport();
    ProgramFlags::StartingUp = false;
    ProgramFlags::LoadingAuctions = false;
    m_clock.Set(kNow);
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    Serve(ProgramVersion());
    m_sim.ClearRequests();
    m_browser = RecordingBrowser();
    m_ended = false;
}

void tst_WindowUpdates::cleanup()
{
    m_window.reset();
}

frmAuctions* tst_WindowUpdates::Start()
{
    m_window = std::make_unique<frmAuctions>();
    m_window->SetEndAction([this] { m_ended = true; });
    if (!m_window->FormLoad())
        return nullptr;
    m_window->ShowAsStored();
    return m_window.get();
}

// The earliest compatible version is 0.0.1, so the running version always falls inside the
// compatible range.
void tst_WindowUpdates::Serve(const QString& current)
{
    SimUpdate update;
    update.enabled = true;
    update.currentVersion = current;
    update.earliestCompatible = u"0.0.1"_s;
    update.executable = "new";
    m_sim.SetUpdateHost(update);
}

void tst_WindowUpdates::Choose(QAction* command) const
{
    command->trigger();
    QCoreApplication::sendPostedEvents(m_window.get(), QEvent::MetaCall);
}

// Counts requests for /Morvask.ini made since the last ClearRequests, one for each update check
// that fetched the description.
int tst_WindowUpdates::IniRequests() const
{
    int n = 0;
    for (const SimRequest& r : m_sim.Requests())
        n += r.path == u"/Morvask.ini"_s ? 1 : 0;
    return n;
}

void tst_WindowUpdates::startupHandsOverToUpdater()
{
    // A fake updater beside the program notes that it ran, and in which program folder.
    const QString updater = m_dir.filePath(u"install/Updater"_s);
    // The script writes MORVASK_HOSTS into updater-ran under MORVASK_HOME. The test later expects
    // the simulator's base URL there, which shows that the host override reached the updater. The
    // script needs owner execute permission to start.
    QFile script(updater);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"$MORVASK_HOSTS\" > \"$MORVASK_HOME/updater-ran\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    // With 99.0.0 served and Yes queued, the start offers the update and hands over, so FormLoad
    // fails and the end action runs.
    Serve(u"99.0.0"_s);
    DialogSeam::QueueAnswer(UiHooks::Answer::Yes);

    QVERIFY(!Start());
    QVERIFY(m_ended);
    // This copy ended before its auctions file was opened.
    QVERIFY(!m_window->Parts().Document->List());
    const QList<DialogSeam::Asked> asked = DialogSeam::AskedBoxes();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].Title, u"New Version Available"_s);
    QVERIFY(asked[0].Text.startsWith(u"A new version of Morvask (version 99.0.0) is now available.\r\n"_s));
    // QTRY waits because the updater runs as a separate process.
    QTRY_VERIFY(QFile::exists(ProgramFile(u"updater-ran"_s)));
    QFile ran(ProgramFile(u"updater-ran"_s));
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(ran.readAll().trimmed(), m_sim.BaseUrl().toUtf8());
    VERIFY_LOG((QStringList{u"New version compatible with current version"_s, u"* MORVASK CLOSING *"_s}));
}

void tst_WindowUpdates::startupWithoutUpdaterGoesOn()
{
    // No updater file exists in install, so the launch fails after Yes. The queued Ok answers the
    // warning that follows, and start-up goes on and loads the list.
    Serve(u"99.0.0"_s);
    DialogSeam::QueueAnswer(UiHooks::Answer::Yes);
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    frmAuctions* w = Start();
    QVERIFY(w);
    QVERIFY(!m_ended);
    QVERIFY(w->Parts().Document->List());
    // The user who accepted the update is told that it did not start, and the program goes on.
    QCOMPARE(DialogSeam::AskedBoxes().size(), 2);
    QCOMPARE(DialogSeam::AskedBoxes().last().Icon, UiHooks::Icon::Warning);
    QVERIFY2(DialogSeam::AskedBoxes().last().Text.startsWith(u"The updater ("_s),
             qPrintable(DialogSeam::AskedBoxes().last().Text));
    QVERIFY(DialogSeam::AskedBoxes().last().Text.endsWith(
        u") could not be started, so Morvask was not updated. Morvask keeps running with this version."_s));
    QCOMPARE(w->Parts().Updates->HelpAddress(), m_sim.BaseUrl() + u"/help"_s);
    // The failed launch is also logged as error 53 with the file path.
    bool logged = false;
    for (const QString& line : LogMessages())
        logged |= line.startsWith(u"ERROR: 53 File not found: "_s);
    QVERIFY(logged);

    // Declining at start-up leaves the news for the Tools command, which asks again.
    QAction* command = w->findChild<QAction*>(u"mnuToolsCheckUpdates"_s);
    QVERIFY(command);
    QVERIFY(command->isEnabled());
    QCOMPARE(command->text(), u"Check For Program &Updates"_s);
    // No declines again. A third box shows that the command asked anew instead of reusing the
    // answer given at start-up.
    DialogSeam::QueueAnswer(UiHooks::Answer::No);
    Choose(command);
    QCOMPARE(DialogSeam::AskedBoxes().size(), 3);
    QVERIFY(!m_ended);

    // With nothing newer the command says so, the refresh countdown held while the box is open.
    Serve(ProgramVersion());
    QVERIFY(w->RefreshTimerEnabled());
    QString shown;
    // Stays empty if the box never opens, so comparing it with false also checks that the box
    // appeared.
    std::optional<bool> timerDuringBox;
    // The check's fetch may let events run before the box opens: look until it is there.
    QTimer watcher;
    connect(&watcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        watcher.stop();
        shown = box->text();
        timerDuringBox = w->RefreshTimerEnabled();
        box->accept();
    });
    watcher.start(10);
    Choose(command);
    QCOMPARE(shown, u"No updates were found"_s);
    QCOMPARE(timerDuringBox, std::optional<bool>(false));
    // Once the box has closed, the refresh countdown runs again.
    QVERIFY(w->RefreshTimerEnabled());
}

void tst_WindowUpdates::periodicCheckAlertsOnce()
{
    // The start-up check is off and the interval is 1. No fetch happens after 59 minutes and one
    // happens after 60, so the interval is counted in hours.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.setValue(u"Updates/CheckUpdatesOnStartup"_s, u"False"_s);
    store.setValue(u"Updates/CheckUpdatesInterval"_s, u"1"_s);
    store.sync();
    frmAuctions* w = Start();
    QVERIFY(w);
    QCOMPARE(IniRequests(), 0);
    Serve(u"99.0.0"_s);

    // Not before the interval has passed.
    m_clock.AdvanceSecs(59 * 60);
    w->Parts().Refresh->tmrRefresh_Timer();
    QCOMPARE(IniRequests(), 0);
    m_clock.AdvanceSecs(60);
    w->Parts().Refresh->tmrRefresh_Timer();
    QCOMPARE(IniRequests(), 1);
    QStringList lines = w->Parts().Alerts->Alerts();
    // The alert fills five lines: the second names the version and the fourth points to the Tools
    // menu.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[1].endsWith(u"A new version of Morvask (version 99.0.0) is now available."_s));
    QVERIFY(lines[3].endsWith(u"from the Tools menu."_s));

    // The next due check stays quiet while the alert is listed.
    m_clock.AdvanceSecs(3600);
    w->Parts().Refresh->tmrRefresh_Timer();
    // Another hour has passed, so the check is due and logged, but no fetch is made while the
    // alert is still listed.
    QCOMPARE(IniRequests(), 1);
    QCOMPARE(w->Parts().Alerts->Alerts().size(), 5);
    VERIFY_LOG((QStringList{u"Time to check for program updates"_s, u"New version found: 99.0.0"_s,
                            u"Time to check for program updates"_s, u"Update alert already displayed"_s}));
}

// The stored read-me version is older than the program's, so the first start opens ReadMe.txt once
// and then stores the program's version, which keeps the second start from opening it.
void tst_WindowUpdates::readMeAndHelpInTheBrowser()
{
    // The read-me the updater left for this version, not yet shown.
    SaveSetting(u"ReadMe"_s, u"Version"_s, u"0.9.9"_s);
    QFile readMe(ProgramFile(u"ReadMe.txt"_s));
    QVERIFY(readMe.open(QIODevice::WriteOnly));
    readMe.write("What is new\r\n");
    readMe.close();
    const QString readMeUrl = QUrl::fromLocalFile(ProgramFile(u"ReadMe.txt"_s)).toString();

    frmAuctions* w = Start();
    QVERIFY(w);
    QCOMPARE(m_browser.opened, (QList<RecordingBrowser::Opened>{{readMeUrl, false}}));
    QCOMPARE(GetSetting(u"ReadMe"_s, u"Version"_s), ProgramVersion());

    // Help on the Web opens the help address the description file named.
    m_browser.opened.clear();
    w->Parts().Commands->Run(Command::HelpWeb);
    QCOMPARE(m_browser.opened.size(), 1);
    QCOMPARE(m_browser.opened.first().Url, m_sim.BaseUrl() + u"/help"_s);

    // The next start shows the read-me no more.
    m_window.reset();
    m_browser.opened.clear();
    QVERIFY(Start());
    QCOMPARE(m_browser.opened, QList<RecordingBrowser::Opened>());
}

void tst_WindowUpdates::closedThroughChannel()
{
    SaveSetting(u"Updates"_s, u"CheckUpdatesOnStartup"_s, u"False"_s);
    Auction snipe;
    snipe.SetNumber(u"3011111111"_s);
    snipe.SetMyBidStatus(u"PENDING"_s);
    snipe.SetMyBidWhenToPlace(kNow.AddDays(1));
    {
        Auctions list;
        list.AddLoaded(snipe);
        QVERIFY(list.Save(ProgramFile(u"Auctions.dat"_s)));
        list.SetSaveOnDiscard(false);
    }
    SaveSetting(u"Files"_s, u"LastFile"_s, ProgramFile(u"Auctions.dat"_s));
    frmAuctions* w = Start();
    QVERIFY(w);
    // An empty caption marks this channel user as the updater. AskToClose waits up to 10 s for the
    // window's answer, and the pending snipe a day away makes the window's close ask through
    // frmCloseWarning.
    InstanceChannel updater([] { return QString(); });

    // The window's own close runs: kept at the pending-snipe warning, the copy answers so and runs on.
    DialogSeam::QueueDialogResult(u"frmCloseWarning"_s, 0);
    QCOMPARE(updater.AskToClose(10000), std::optional<bool>(false));
    QVERIFY(!m_ended);
    QVERIFY(w->isVisible());

    DialogSeam::QueueDialogResult(u"frmCloseWarning"_s, 1);
    QCOMPARE(updater.AskToClose(10000), std::optional<bool>(true));
    QVERIFY(m_ended);
    // Both asks reached the same dialog, once each.
    QCOMPARE(DialogSeam::AnsweredDialogs(), (QStringList{u"frmCloseWarning"_s, u"frmCloseWarning"_s}));
    VERIFY_LOG((QStringList{u"* MORVASK CLOSING *"_s}));
}

QTEST_MAIN(tst_WindowUpdates)

#include "tst_windowupdates.moc"
