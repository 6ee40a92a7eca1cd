// The update check of the main program against the simulator's update host.

#include "EbaySim.h"
#include "UpdateHost.h"
#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "web/UpdateCheck.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// One message box as RecordingUi received it, kept so a test can compare its title, text, icon and
// buttons after the check has run.
struct Box
{
    QString Title;
    QString Text;
    UiHooks::Icon Icon;
    UiHooks::Buttons Buttons;
};

// UiHooks double that records instead of showing anything: each box, alert and status text lands
// in a public field that the test reads afterwards. init assigns a fresh default instance before
// every test, so the lists start empty and the answer goes back to Yes.
class RecordingUi : public UiHooks
{
public:
    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        boxes.append({title, text, icon, buttons});
        // Only a Yes/No box takes the scripted answer and any other button set gets Ok, so
        // checkPaths can steer the "update now?" question while plain notices never read answer.
        return buttons == Buttons::YesNo ? answer : Answer::Ok;
    }
    // Each alert with whether sounds were on when it was raised.
    void RaiseAlert(const QString& message) override
    {
        alerts << message;
        // Reads the global settings at the moment of each alert, so scheduledAlertBlock can see
        // whether the check switched sounds on or off around each line it raised.
        soundsOn << CurrentSettings().PlaySounds;
    }
    // Keeps only the latest text, so a test sees the last status the check set and none before it.
    void SetStatusText(const QString& text) override { status = text; }

    QList<Box> boxes;
    QStringList alerts;
    QList<bool> soundsOn;
    QString status;
    // Yes by default, so a check that reaches the compatible-version question goes on toward the
    // updater unless a test sets No.
    Answer answer = Answer::Yes;
};

// UpdateCheckHost double whose version, writability and program start are scripted through public
// fields. What the check hands back (help address, opened files, started programs) is recorded. It
// keeps a reference to the RecordingUi, which must outlive it.
class TestHost : public UpdateCheckHost
{
public:
    explicit TestHost(RecordingUi& ui) : m_ui(ui) {}
    // Defaults to 3.2.9, older than the 3.2.15 that init serves, so a check finds a newer version
    // unless a test changes running.
    QString RunningVersion() const override { return running; }
    // False stands for an install the program may not overwrite, as packageManagedInstall uses it.
    bool CanReplaceProgram() const override { return writable; }
    void SetHelpAddress(const QString& url) override { help = url; }
    void OpenTextFile(const QString& path) override { opened << path; }
    // Hands back the alerts recorded so far, so the check sees its own earlier block as still
    // listed; clearing m_ui.alerts makes that block disappear, as scheduledCheckQuietWhileListed
    // relies on.
    QStringList AlertLines() const override { return m_ui.alerts; }
    bool StartProgram(const QString& path) override
    {
        started << path;
        // Reports success for every path. FailingHost in startUpdater overrides this to reach the
        // failure message.
        return true;
    }

    QString running = u"3.2.9"_s;
    bool writable = true;
    QString help;
    QStringList opened;
    QStringList started;

private:
    // A reference rather than a copy, so AlertLines sees alerts raised after the host was built.
    RecordingUi& m_ui;
};

} // namespace

// The temporary folder, simulator, clock and UI double live for the whole run and are wired to the
// program once in initTestCase. init resets the per-test state before each slot, and each slot
// builds its own TestHost and short-lived UpdateCheck objects.
class TestUpdateCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void versionNumbers_data();
    void versionNumbers();
    void checkPaths_data();
    void checkPaths();
    void packageManagedInstall();
    void movedIniFile();
    void helpAddressOnlyWeb_data();
    void helpAddressOnlyWeb();
    void emptyAnswerKeepsLocalCopy();
    void scheduledAlertBlock_data();
    void scheduledAlertBlock();
    void scheduledCheckQuietWhileListed();
    void readmeOncePerVersion();
    void onlyMissingSoundDownloaded();
    void soundDownloadGuards();
    void startUpdater();

private:
    // Replaces the simulator's whole update-host setup; every test that needs other versions or
    // faults calls it after init.
    void Serve(const QString& current, const QString& earliest, const QStringList& faults = {});
    QStringList Paths() const;

    // Program folder for every test; init points the program at it again each time.
    QTemporaryDir m_dir;
    EbaySim m_sim;
    TestClock m_clock;
    RecordingUi m_ui;
    HttpTransport* m_transport = nullptr;
};

void TestUpdateCheck::initTestCase()
{
    // The folder and the simulator must both be up before WireToSim connects the program's clock,
    // UI and network to them for all later tests.
    QVERIFY(m_dir.isValid());
    QVERIFY(m_sim.Start());
    m_transport = WireToSim(m_sim, m_clock, m_ui, this);
}

void TestUpdateCheck::cleanupTestCase()
{
    // Undoes the wiring made in initTestCase once every test has run.
    UnwireFromSim();
}

void TestUpdateCheck::init()
{
    // Every test starts from the same program folder, an empty settings store, the default ini
    // address, sounds on, a fresh RecordingUi and a host serving 3.2.15 with 3.2.0 as earliest
    // compatible.
    ResetProgramFolder(m_dir.path());
    // Clears the user-scope store under these names so saved values such as HelpURL or the ReadMe
    // version cannot carry from one test into the next.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.sync();
    ResetSettings();
    // As GetSettings leaves them on a first start.
    CurrentSettings().IniFile = IniFileUrl();
    CurrentSettings().PlaySounds = true;
    m_ui = RecordingUi();
    Serve(u"3.2.15"_s, u"3.2.0"_s);
    // Cleared last, so request counts and Paths in each test cover only the requests that test
    // caused.
    m_sim.ClearRequests();
}

void TestUpdateCheck::Serve(const QString& current, const QString& earliest, const QStringList& faults)
{
    // Every call enables the host and serves the same executable bytes, so tests differ only in
    // versions and in named faults such as "movedini".
    SimUpdate update;
    update.enabled = true;
    update.currentVersion = current;
    update.earliestCompatible = earliest;
    update.executable = "new executable";
    update.faults = faults;
    m_sim.SetUpdateHost(update);
}

// Paths in the order the simulator received them, so a test checks order and repeats as well as
// which files were asked for.
QStringList TestUpdateCheck::Paths() const
{
    QStringList paths;
    for (const SimRequest& r : m_sim.Requests())
        paths << r.path;
    return paths;
}

void TestUpdateCheck::versionNumbers_data()
{
    QTest::addColumn<QString>("text");
    // VersionNumber returns an optional; value_or(-1) maps "no value" to -1. A readable version
    // packs its three parts into separate digit fields: 3.2.15 gives 3×100000000 + 2×10000 + 15 =
    // 300020015, and 3.10.0 gives 300100000, above 3.2.15.
    QTest::addColumn<qint64>("number"); // -1: unreadable
    QTest::newRow("revision above nine") << u"3.2.15"_s << qint64(300020015);
    QTest::newRow("revision nine") << u"3.2.9"_s << qint64(300020009);
    QTest::newRow("minor beats revision") << u"3.10.0"_s << qint64(300100000);
    QTest::newRow("blanks around") << u" 1.0.0 "_s << qint64(100000000);
    // Anything but exactly three numeric parts is unreadable; blanks around the whole text, as in
    // the row above, are accepted.
    QTest::newRow("two parts") << u"3.2"_s << qint64(-1);
    QTest::newRow("four parts") << u"3.2.1.0"_s << qint64(-1);
    QTest::newRow("letters") << u"3.2.b"_s << qint64(-1);
    QTest::newRow("empty part") << u"3..1"_s << qint64(-1);
    QTest::newRow("empty") << QString() << qint64(-1);
}

void TestUpdateCheck::versionNumbers()
{
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QCOMPARE(VersionNumber(text).value_or(-1), number);
    // Compared as numbers, 3.2.15 is newer than 3.2.9 though "15" sorts before "9" as text.
    QVERIFY(*VersionNumber(u"3.2.15"_s) > *VersionNumber(u"3.2.9"_s));
}

void TestUpdateCheck::checkPaths_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("earliest");
    // answer and result are stored as ints of UiHooks::Answer and UpdateResult. From the other
    // tests, 0 is NoUpdate and 2 is NotNow; 3 follows Yes on a compatible update.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("logged");
    QTest::newRow("compatible, yes") << u"3.2.9"_s << u"3.2.15"_s << u"3.2.0"_s << int(UiHooks::Answer::Yes)
                                     << 3 << u"New version compatible with current version"_s;
    QTest::newRow("compatible, no") << u"3.2.9"_s << u"3.2.15"_s << u"3.2.0"_s << int(UiHooks::Answer::No)
                                    << 2 << u"New version compatible with current version"_s;
    // A running version equal to the earliest compatible one still counts as compatible, so the
    // test is "at least earliest", not "above earliest".
    QTest::newRow("running equals earliest")
        << u"3.2.9"_s << u"3.2.15"_s << u"3.2.9"_s << int(UiHooks::Answer::Yes) << 3
        << u"New version compatible with current version"_s;
    QTest::newRow("incompatible") << u"3.1.0"_s << u"3.2.15"_s << u"3.2.0"_s << int(UiHooks::Answer::Yes) << 2
                                  << u"New version incompatible with current version"_s;
    QTest::newRow("same version") << u"3.2.15"_s << u"3.2.15"_s << u"3.2.0"_s << int(UiHooks::Answer::Yes)
                                  << 0 << QString();
    // A served version with two parts is unreadable, and the check ends as if nothing were newer:
    // no box and no verdict in the log.
    QTest::newRow("unreadable version")
        << u"3.2.9"_s << u"3.2"_s << u"3.2.0"_s << int(UiHooks::Answer::Yes) << 0 << QString();
}

void TestUpdateCheck::checkPaths()
{
    QFETCH(QString, running);
    QFETCH(QString, current);
    QFETCH(QString, earliest);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(QString, logged);
    Serve(current, earliest);
    TestHost host(m_ui);
    host.running = running;
    m_ui.answer = UiHooks::Answer(answer);

    QCOMPARE(int(UpdateCheck(host).CheckForNewVersion()), result);

    // Compatibility is read from the expected log line: it must mention "compatible with" but not
    // "incompatible", so the two quiet rows count as neither.
    const bool compatible = logged.contains(u"compatible with"_s) && !logged.contains(u"incompatible"_s);
    QCOMPARE(m_ui.boxes.size(), compatible ? 1 : 0);
    if (compatible) {
        QCOMPARE(m_ui.boxes[0].Title, u"New Version Available"_s);
        QCOMPARE(m_ui.boxes[0].Text, u"A new version of Morvask (version "_s + current +
                                         u") is now available.\r\n"_s +
                                         u"You are currently using version "_s + running +
                                         u"\r\nDo you wish to update Morvask to the newest version now?"_s);
        QCOMPARE(m_ui.boxes[0].Buttons, UiHooks::Buttons::YesNo);
        QCOMPARE(m_ui.boxes[0].Icon, UiHooks::Icon::Information);
    }
    // For the rows with a verdict, the ini fetch is logged first and the verdict after it; the
    // quiet rows set no log expectation.
    if (!logged.isEmpty())
        VERIFY_LOG((QStringList{u"Retrieving new .ini file..."_s, u"Successfully Retrieved new .ini file"_s,
                                logged}));
    // The upgrade instructions only for a version too old to update itself.
    const bool incompatible = logged.contains(u"incompatible"_s);
    QCOMPARE(host.opened,
             incompatible ? QStringList{ProgramFile(u"UpgradeInstructions.txt"_s)} : QStringList());
    QCOMPARE(QFile::exists(ProgramFile(u"UpgradeInstructions.txt"_s)), incompatible);
    // The sounds come after every path but the compatible question.
    const bool sounds = !compatible;
    QCOMPARE(QFile::exists(ProgramFile(u"alert.wav"_s)), sounds);
    QCOMPARE(QFile::exists(ProgramFile(u"woohoo.wav"_s)), sounds);
    // One request for the ini, one more for the upgrade instructions when incompatible, and two
    // for the sounds on every other path. Example: the incompatible row gives 1 + 1 + 2 = 4,
    // "compatible, yes" gives 1 and "same version" gives 3.
    QCOMPARE(m_sim.Requests().size(), 1 + (incompatible ? 1 : 0) + (sounds ? 2 : 0));
    // The help address from the served ini reaches the host and the saved settings on every path,
    // including those that find nothing newer.
    QCOMPARE(host.help, m_sim.BaseUrl() + u"/help"_s);
    QCOMPARE(GetSetting(u"URLs"_s, u"HelpURL"_s), m_sim.BaseUrl() + u"/help"_s);
}

// A read-only install still hears of 3.2.15 but gets an Ok box pointing to the package manager,
// and the result is NotNow rather than an update.
void TestUpdateCheck::packageManagedInstall()
{
    TestHost host(m_ui);
    host.writable = false;
    // The new version is still reported, without the offer to install it.
    QCOMPARE(UpdateCheck(host).CheckForNewVersion(), UpdateResult::NotNow);
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes[0].Buttons, UiHooks::Buttons::Ok);
    QVERIFY(m_ui.boxes[0].Text.startsWith(u"A new version of Morvask (version 3.2.15) is now available."_s));
    QVERIFY(m_ui.boxes[0].Text.contains(u"package manager"_s));

    // The scheduled check on the same install gives the package-manager advice in its alert
    // instead of the Tools-menu hint, and starts nothing.
    UpdateCheck(host).PerformScheduledUpdatesCheck();
    QVERIFY(m_ui.alerts.join(u'\n').contains(u"update it through the package manager."_s));
    QVERIFY(!m_ui.alerts.join(u'\n').contains(u"Tools menu"_s));
    QVERIFY(host.started.isEmpty());
}

void TestUpdateCheck::movedIniFile()
{
    // The "movedini" fault makes the host answer the first request with a pointer to
    // /moved/Morvask.ini, which the check follows once.
    Serve(u"3.2.15"_s, u"3.2.0"_s, {u"movedini"_s});
    TestHost host(m_ui);
    UpdateCheck(host).GetNewIniFile();
    const QString moved = m_sim.BaseUrl() + u"/moved/Morvask.ini"_s;
    QCOMPARE(Paths(), (QStringList{u"/Morvask.ini"_s, u"/moved/Morvask.ini"_s}));
    QCOMPARE(ReadIniValue(u"URLs"_s, u"IniFile"_s), moved);
    // The new address is used for this check and not kept: an unsigned answer could name any address. Only
    // the updater keeps one, when the maker's signature covers it.
    QCOMPARE(CurrentSettings().IniFile, IniFileUrl());
    QCOMPARE(GetSetting(u"URLs"_s, u"IniFile"_s), QString());

    // Later checks start at the known address again.
    m_sim.ClearRequests();
    UpdateCheck(host).GetNewIniFile();
    // The same two requests again show the moved address was not reused as the starting point.
    QCOMPARE(Paths(), (QStringList{u"/Morvask.ini"_s, u"/moved/Morvask.ini"_s}));
}

void TestUpdateCheck::helpAddressOnlyWeb_data()
{
    QTest::addColumn<QString>("help");
    QTest::addColumn<bool>("taken");
    // Only an http or https address with a host is taken; every other row keeps the saved value.
    QTest::newRow("http") << u"http://127.0.0.1:9/help"_s << true;
    QTest::newRow("https") << u"https://127.0.0.1:9/help"_s << true;
    QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("script") << u"javascript:alert(1)"_s << false;
    QTest::newRow("browser option") << u"--new-window"_s << false;
    QTest::newRow("no host") << u"http:///help"_s << false;
}

void TestUpdateCheck::helpAddressOnlyWeb()
{
    QFETCH(QString, help);
    QFETCH(bool, taken);
    // The browser opens the help address: whoever answered, only a web address is kept.
    const auto served = qScopeGuard([this] { QVERIFY(m_sim.LoadScenario("{}")); });
    m_sim.SetFile(u"/Morvask.ini"_s,
                  "[Application]\r\nCurrentVersion=3.2.9\r\n[URLs]\r\nHelpURL=" + help.toLatin1() + "\r\n");
    // A known earlier value makes a rejected address visible: the setting must still hold this one
    // afterwards.
    SaveSetting(u"URLs"_s, u"HelpURL"_s, u"http://127.0.0.1:9/before"_s);
    TestHost host(m_ui);
    UpdateCheck(host).GetNewIniFile();
    // The local ini copy always holds what was served; the filter applies only to what the host is
    // given and what is saved.
    QCOMPARE(ReadIniValue(u"URLs"_s, u"HelpURL"_s), help);
    QCOMPARE(host.help, taken ? help : QString());
    QCOMPARE(GetSetting(u"URLs"_s, u"HelpURL"_s), taken ? help : u"http://127.0.0.1:9/before"_s);
}

void TestUpdateCheck::emptyAnswerKeepsLocalCopy()
{
    TestHost host(m_ui);
    // A first successful fetch leaves a local copy saying 3.2.15.
    UpdateCheck(host).GetNewIniFile();
    QCOMPARE(ReadIniValue(u"Application"_s, u"CurrentVersion"_s), u"3.2.15"_s);
    // Resetting the log state and removing the log file leaves LogMessages with only the second
    // check's lines.
    ResetLogFailureReport();
    QFile::remove(ProgramFile(u"MorvaskLog.txt"_s));

    // With an empty body the 3.3.0 set up below is never seen. The check keeps the local 3.2.15,
    // which is still newer than the running 3.2.9, so the box appears and No gives NotNow.
    m_sim.AddFault(u"/Morvask.ini"_s, SimFaultKind::EmptyBody);
    Serve(u"3.3.0"_s, u"3.2.0"_s);
    host.running = u"3.2.9"_s;
    m_ui.answer = UiHooks::Answer::No;
    // The check works with the copy it had.
    QCOMPARE(UpdateCheck(host).CheckForNewVersion(), UpdateResult::NotNow);
    QCOMPARE(ReadIniValue(u"Application"_s, u"CurrentVersion"_s), u"3.2.15"_s);
    QVERIFY(!LogMessages().contains(u"Successfully Retrieved new .ini file"_s));
}

void TestUpdateCheck::scheduledAlertBlock_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<bool>("playSounds");
    QTest::addColumn<QStringList>("lines");
    // The alert block is framed by two lines of 80 stars.
    const QString stars(80, u'*');
    // The rows start with sounds off and on, so the test shows the check restores the user's
    // choice either way.
    QTest::newRow("compatible") << u"3.2.9"_s << false
                                << QStringList{
                                       stars,
                                       u"A new version of Morvask (version 3.2.15) is now available."_s,
                                       u"To update to the latest version select Check for Program Updates"_s,
                                       u"from the Tools menu."_s, stars};
    QTest::newRow("incompatible") << u"3.1.9"_s << true
                                  << QStringList{
                                         stars,
                                         u"A new version of Morvask (version 3.2.15) is now available."_s,
                                         u"You must uninstall this version of Morvask and then download"_s,
                                         u"and install the latest version from the following location:"_s,
                                         u"{base}/Download"_s,
                                         stars};
    // Running the served version raises nothing.
    QTest::newRow("not newer") << u"3.2.15"_s << true << QStringList();
}

void TestUpdateCheck::scheduledAlertBlock()
{
    QFETCH(QString, running);
    QFETCH(bool, playSounds);
    QFETCH(QStringList, lines);
    // The download address holds the simulator's base URL, known only at run time.
    lines.replaceInStrings(u"{base}"_s, m_sim.BaseUrl());
    TestHost host(m_ui);
    host.running = running;
    CurrentSettings().PlaySounds = playSounds;

    UpdateCheck(host).PerformScheduledUpdatesCheck();

    QCOMPARE(m_ui.alerts, lines);
    if (!lines.isEmpty()) {
        // The star lines sound whatever the user chose, the message lines never.
        QList<bool> sounds(lines.size(), false);
        sounds.first() = sounds.last() = true;
        QCOMPARE(m_ui.soundsOn, sounds);
        VERIFY_LOG((QStringList{u"New version found: 3.2.15"_s}));
    }
    QCOMPARE(CurrentSettings().PlaySounds, playSounds);
    QVERIFY(m_ui.boxes.isEmpty());
}

void TestUpdateCheck::scheduledCheckQuietWhileListed()
{
    TestHost host(m_ui);
    UpdateCheck(host).PerformScheduledUpdatesCheck();
    // At least one line must be raised, or the quiet second check below would prove nothing.
    const int raised = m_ui.alerts.size();
    QVERIFY(raised > 0);
    m_sim.ClearRequests();

    // While its alert is listed the next check asks nothing and raises nothing.
    UpdateCheck(host).PerformScheduledUpdatesCheck();
    QCOMPARE(m_ui.alerts.size(), raised);
    QVERIFY(m_sim.Requests().isEmpty());
    VERIFY_LOG((QStringList{u"Update alert already displayed"_s}));

    // Once the list was cleared the news is raised again.
    m_ui.alerts.clear();
    UpdateCheck(host).PerformScheduledUpdatesCheck();
    QCOMPARE(m_ui.alerts.size(), raised);
}

void TestUpdateCheck::readmeOncePerVersion()
{
    QFile readMe(ProgramFile(u"ReadMe.txt"_s));
    QVERIFY(readMe.open(QIODevice::WriteOnly));
    readMe.write("What is new\r\n");
    readMe.close();
    TestHost host(m_ui);
    // Readme versions compare as numbers too: 1.10.0 below counts as newer than 1.2.0.
    host.running = u"1.2.0"_s;

    // Nothing stored yet: shown at the first start, then not again.
    UpdateCheck(host).CheckReadme();
    QCOMPARE(host.opened, QStringList{readMe.fileName()});
    QCOMPARE(GetSetting(u"ReadMe"_s, u"Version"_s), u"1.2.0"_s);
    UpdateCheck(host).CheckReadme();
    QCOMPARE(host.opened.size(), 1);

    // The next version shows it once more.
    host.running = u"1.10.0"_s;
    UpdateCheck(host).CheckReadme();
    QCOMPARE(host.opened.size(), 2);
    QCOMPARE(GetSetting(u"ReadMe"_s, u"Version"_s), u"1.10.0"_s);

    // An unreadable stored version is logged and shows nothing.
    SaveSetting(u"ReadMe"_s, u"Version"_s, u"one"_s);
    UpdateCheck(host).CheckReadme();
    QCOMPARE(host.opened.size(), 2);
    VERIFY_LOG((QStringList{u"ERROR: 13 Type mismatch"_s}));
}

void TestUpdateCheck::onlyMissingSoundDownloaded()
{
    // A sound already present is kept unchanged; only the missing one is downloaded.
    QFile alert(ProgramFile(u"alert.wav"_s));
    QVERIFY(alert.open(QIODevice::WriteOnly));
    alert.write("mine");
    alert.close();
    TestHost host(m_ui);
    host.running = u"3.2.15"_s;

    QCOMPARE(UpdateCheck(host).CheckForNewVersion(), UpdateResult::NoUpdate);
    QCOMPARE(Paths(), (QStringList{u"/Morvask.ini"_s, u"/sounds/woohoo.wav"_s}));
    QFile woohoo(ProgramFile(u"woohoo.wav"_s));
    QVERIFY(woohoo.open(QIODevice::ReadOnly));
    // The downloaded file holds the simulator's bytes, and the log reports their size.
    QCOMPARE(woohoo.readAll(), SilentWave());
    QVERIFY(alert.open(QIODevice::ReadOnly));
    QCOMPARE(alert.readAll(), QByteArray("mine"));
    VERIFY_LOG((QStringList{u"Preparing to download woohoo.wav"_s, u"Finished downloading woohoo.wav"_s,
                            u"Total bytes downloaded: "_s + QString::number(SilentWave().size())}));
}

void TestUpdateCheck::soundDownloadGuards()
{
    TestHost host(m_ui);
    UpdateCheck(host).GetNewIniFile();
    m_sim.ClearRequests();
    // One UpdateCheck for all guards below, after a fetch that left a local ini with the download
    // addresses.
    UpdateCheck check(host);

    // Only the program's two sounds, whatever name is asked for.
    QVERIFY(!check.DownloadBinary(u"../evil.sh"_s));
    QVERIFY(m_sim.Requests().isEmpty());

    // An error page is no sound.
    SimUpdate noSounds = m_sim.UpdateHost();
    noSounds.sounds = false;
    m_sim.SetUpdateHost(noSounds);
    QVERIFY(!check.DownloadBinary(u"alert.wav"_s));
    QVERIFY(!QFile::exists(ProgramFile(u"alert.wav"_s)));

    // Nor is a file above 5 MB, and nothing is left behind.
    m_sim.SetFile(u"/sounds/alert.wav"_s, QByteArray(5 * 1024 * 1024 + 1, 'x'), "audio/wav");
    QVERIFY(!check.DownloadBinary(u"alert.wav"_s));
    QCOMPARE(QDir(m_dir.path()).entryList({u"alert*"_s}, QDir::Files), QStringList());

    // A host that cannot be reached says so in the status bar.
    WriteIniValueTo(ProgramFile(u"Morvask.ini"_s), u"URLs"_s, u"Wave"_s, u"http://127.0.0.1:1/"_s);
    QVERIFY(!check.DownloadBinary(u"alert.wav"_s));
    QCOMPARE(m_ui.status,
             u"There was a problem accessing the Internet. Check firewall or proxy server settings."_s);
    VERIFY_LOG((QStringList{u"An error occurred calling InternetOpenUrl function"_s}));
}

void TestUpdateCheck::startUpdater()
{
    TestHost host(m_ui);
    QTemporaryDir install;
    QVERIFY(install.isValid());
    // No updater beside the program: nothing starts and the program is told so.
    m_ui.boxes.clear();
    // The base host's install folder holds no Updater, so StartUpdater fails and the user gets one
    // warning box naming the path it looked for.
    QVERIFY(!UpdateCheck(host).StartUpdater());
    // The user, who said Yes, is told that the update does not happen; the program goes on.
    const QString notStarted = u"The updater ("_s + QDir(host.InstallFolder()).filePath(u"Updater"_s) +
                               u") could not be started, so Morvask was not updated. Morvask keeps running "
                               u"with this version."_s;
    QCOMPARE(m_ui.boxes.size(), 1);
    QCOMPARE(m_ui.boxes.last().Text, notStarted);
    QCOMPARE(m_ui.boxes.last().Icon, UiHooks::Icon::Warning);

    // Host whose install folder is the temporary directory, so a test can place an Updater there.
    class InstallHost : public TestHost
    {
    public:
        using TestHost::TestHost;
        QString InstallFolder() const override { return folder; }
        QString folder;
    } installed(m_ui);
    installed.folder = install.path();
    QFile updater(install.filePath(u"Updater"_s));
    QVERIFY(updater.open(QIODevice::WriteOnly));
    updater.write("#!/bin/sh\n");
    updater.close();
    // The updater needs the owner's execute bit before the check will try to start it.
    updater.setPermissions(updater.permissions() | QFile::ExeOwner);
    QVERIFY(UpdateCheck(installed).StartUpdater());
    // The full path reaches StartProgram, and on success no further box appears.
    QCOMPARE(installed.started, QStringList{install.filePath(u"Updater"_s)});
    QCOMPARE(m_ui.boxes.size(), 1);

    // An updater that is there but will not start is told the same way.
    class FailingHost : public InstallHost
    {
    public:
        using InstallHost::InstallHost;
        // Refuses every start, so the check must report failure even though the updater file
        // exists.
        bool StartProgram(const QString&) override { return false; }
    } failing(m_ui);
    failing.folder = install.path();
    QVERIFY(!UpdateCheck(failing).StartUpdater());
    // A second warning box, with the same text as the missing-updater case but naming the
    // temporary folder's path.
    QCOMPARE(m_ui.boxes.size(), 2);
    QCOMPARE(m_ui.boxes.last().Text, u"The updater ("_s + install.filePath(u"Updater"_s) +
                                         u") could not be started, so Morvask was not updated. Morvask keeps "
                                         u"running with this version."_s);
}

QTEST_GUILESS_MAIN_OWN_STORE(TestUpdateCheck)

#include "tst_updatecheck.moc"
