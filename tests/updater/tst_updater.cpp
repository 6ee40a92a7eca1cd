// The updater against the simulator's update host: its work driven directly in a temporary program
// folder, and the test build of the program closing a running Morvask end to end.

#include "EbaySim.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "support/TestSupport.h"
#include "updater/UpdateSignature.h"
#include "updater/UpdaterRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QByteArray kOldProgram = "#!/bin/sh\n# the version in use\nexit 0\n";
const QString kCaption = u"Morvask v1.0.0 - Auctions1.dat"_s;

// The key pair of the tests (tests/data/update), never the maker's.
QByteArray TestKey(const char* file, int bytes)
{
    QFile f(QStringLiteral(MORVASK_TEST_DATA "/update/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no test key %s", file);
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            return UpdateSignature::Decode(QString::fromLatin1(line), bytes).value_or(QByteArray());
    }
    return QByteArray();
}

class TestHost : public UpdaterHost
{
public:
    void SetStatus(const QString& text) override { statuses << text; }
    void Beep() override { ++beeps; }
    void Message(const QString& title, const QString& text, Icon icon) override
    {
        Q_UNUSED(icon);
        messages << title + u": "_s + text;
    }
    bool AskYesNo(const QString& title, const QString& text) override
    {
        asked << title + u": "_s + text;
        return restart;
    }
    void Pause(int ms) override { pauses << ms; }
    QStringList RunningCaptions() override
    {
        if (runningFor <= 0)
            return {};
        --runningFor;
        return {kCaption};
    }
    CloseAnswer AskToClose() override
    {
        ++closeRequests;
        if (onClose)
            onClose();
        return closeAnswer;
    }
    bool StartProgram(const QString& path) override
    {
        started << path;
        return true;
    }

    QStringList statuses, messages, asked, started;
    QList<int> pauses;
    int beeps = 0;
    bool restart = true;
    int runningFor = 0; // how many more times a running Morvask answers
    int closeRequests = 0;
    CloseAnswer closeAnswer = CloseAnswer::Closed;
    std::function<void()> onClose;
};

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void progressText_data();
    void progressText();
    void signedDownloadSwapsAndRestarts();
    void failedUpdateKeepsOldProgram_data();
    void failedUpdateKeepsOldProgram();
    void secondUpdateReplacesOlderBackup();
    void runningCopyClosedBeforeDownload();
    void runningCopyThatStaysEndsTheUpdater();
    void movedIniFile();
    void programEndToEnd();

private:
    QString Install(const QString& name) const { return QDir(m_install).filePath(name); }
    QString Home(const QString& name) const { return QDir(m_home).filePath(name); }
    QByteArray Read(const QString& path) const;
    void Write(const QString& path, const QByteArray& bytes, bool executable = false) const;
    void Serve(const QByteArray& program, const QStringList& faults = {}, bool sign = true);
    UpdaterRun Run(TestHost& host) const;

    QTemporaryDir m_dir;
    QString m_install;
    QString m_home;
    EbaySim m_sim;
    QByteArray m_newProgram;
};

void TestUpdater::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_install = m_dir.filePath(u"install"_s);
    m_home = m_dir.filePath(u"home"_s);
    QVERIFY(m_sim.Start());
    QVERIFY(TestKey("test-only-update.pub", UpdateSignature::kPublicKeyBytes).size() == 32);
}

void TestUpdater::init()
{
    for (const QString& folder : {m_install, m_home}) {
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }
    SetProgramFolder(m_home);
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.sync();
    Write(Install(u"Morvask"_s), kOldProgram, true);
    m_newProgram = "#!/bin/sh\necho started > \"$MORVASK_HOME/started-new\"\n";
    Serve(m_newProgram);
    m_sim.ClearFaults();
    m_sim.ClearRequests();
}

QByteArray TestUpdater::Read(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void TestUpdater::Write(const QString& path, const QByteArray& bytes, bool executable) const
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

void TestUpdater::Serve(const QByteArray& program, const QStringList& faults, bool sign)
{
    SimUpdate update;
    update.enabled = true;
    update.currentVersion = u"1.0.1"_s;
    update.executable = program;
    update.readMe = u"What is new in 1.0.1"_s;
    update.faults = faults;
    if (sign)
        update.executableSignature =
            UpdateSignature::Sign(program, TestKey("test-only-update.key", UpdateSignature::kSecretKeyBytes));
    m_sim.SetUpdateHost(update);
}

UpdaterRun TestUpdater::Run(TestHost& host) const
{
    UpdaterRun run(host, {m_install, m_home},
                   TestKey("test-only-update.pub", UpdateSignature::kPublicKeyBytes),
                   m_sim.BaseUrl() + u"/Morvask.ini"_s, u"1.0.0"_s);
    run.SetTimeoutMs(5000);
    run.SetCloseWaitMs(2000);
    return run;
}

void TestUpdater::progressText_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << qint64(4096) << u"Getting New Version (0%)"_s;
    QTest::newRow("a third") << qint64(1) << qint64(3) << u"Getting New Version (33%)"_s;
    QTest::newRow("two thirds round up") << qint64(2) << qint64(3) << u"Getting New Version (67%)"_s;
    QTest::newRow("all of it") << qint64(4096) << qint64(4096) << u"Getting New Version (100%)"_s;
    QTest::newRow("more than announced") << qint64(5000) << qint64(4096) << u"Getting New Version (100%)"_s;
}

void TestUpdater::progressText()
{
    QFETCH(qint64, total);
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(UpdaterRun::ProgressText(total, size), text);
}

void TestUpdater::signedDownloadSwapsAndRestarts()
{
    // Large enough for several blocks, so the percentage moves.
    m_newProgram += "# " + QByteArray(20000, 'x') + '\n';
    Serve(m_newProgram);
    TestHost host;
    Run(host).FirstActivation();

    QCOMPARE(Read(Install(u"Morvask"_s)), m_newProgram);
    QVERIFY(QFileInfo(Install(u"Morvask"_s)).isExecutable());
    QCOMPARE(Read(Install(u"MorvaskLog.bak"_s)), kOldProgram);
    QVERIFY(!QFile::exists(Install(u"Morvask.tmp"_s)));
    QCOMPARE(Read(Home(u"ReadMe.txt"_s)), QByteArray("What is new in 1.0.1\r\n"));
    QCOMPARE(host.started, QStringList{Install(u"Morvask"_s)});
    QCOMPARE(host.beeps, 1);
    QVERIFY(host.asked.isEmpty() && host.messages.isEmpty());

    // The label counts up to 100 % and never past it.
    QCOMPARE(host.statuses.first(), u"Getting New Version..."_s);
    QVERIFY(host.statuses.contains(u"Getting New Version (100%)"_s));
    QVERIFY(host.statuses.size() > 4);
    int last = -1;
    for (const QString& s : host.statuses) {
        if (!s.startsWith(u"Getting New Version ("_s))
            continue;
        const int percent = s.mid(21).chopped(2).toInt();
        QVERIFY2(percent >= last && percent <= 100, qPrintable(s));
        last = percent;
    }
    QCOMPARE(host.statuses.mid(host.statuses.size() - 2),
             (QStringList{u"Getting New ReadMe file..."_s, u"Update complete! Starting new version..."_s}));
    QCOMPARE(host.pauses, (QList<int>{2000, 1000, 3000, 3000}));

    // The texts go with the updater's own agent; nothing else is asked for.
    const QList<SimRequest> requests = m_sim.Requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].path, u"/Morvask.ini"_s);
    QCOMPARE(requests[0].Header("User-Agent"), QByteArray("MorvaskUpd"));
    QCOMPARE(requests[1].path, u"/Morvask"_s);
    QCOMPARE(requests[2].path, u"/ReadMe.txt"_s);
    QCOMPARE(requests[2].Header("User-Agent"), QByteArray("MorvaskUpd"));

    VERIFY_LOG((QStringList{QString(44, u'#'), u"# UPDATER UTILITY STARTING (version 1.0.0) #"_s,
                            u"Downloading files..."_s, u"Retrieving new .ini file..."_s,
                            u" Successfully Retrieved new .ini file"_s,
                            u"Update complete! Starting new version..."_s}));
}

void TestUpdater::failedUpdateKeepsOldProgram_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<bool>("sign");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged");
    const QString problem = u"Download Error: Problem downloading newer version. Please try again later."_s;
    QTest::newRow("short download") << QStringList{u"short"_s} << true << true << problem
                                    << u"Failed to download entire executable:"_s;
    QTest::newRow("size abc")
        << QStringList{u"badsize"_s} << true << true
        << u"Updater: Morvask's updater utility does not appear"_s
        << u"ERROR: New executable file size returned \"abc\". Connection appears to be down "
           u"or updater.exe is blocked."_s;
    QTest::newRow("bad signature")
        << QStringList{u"badsignature"_s} << true << true
        << u"Download Error: The downloaded version of Morvask does not carry"_s
        << u"ERROR: The new executable does not carry the signature of the maker of "
           u"Morvask. It was not installed."_s;
    QTest::newRow("unsigned") << QStringList() << false << true
                              << u"Download Error: The downloaded version of Morvask does not carry"_s
                              << u"ERROR: The new executable does not carry the signature of the maker of "
                                 u"Morvask. It was not installed."_s;
    QTest::newRow("restart declined")
        << QStringList{u"short"_s} << true << false << problem << u"User declined restart."_s;
}

void TestUpdater::failedUpdateKeepsOldProgram()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, sign);
    QFETCH(bool, restart);
    QFETCH(QString, message);
    QFETCH(QString, logged);
    Serve(m_newProgram, faults, sign);
    TestHost host;
    host.restart = restart;
    Run(host).FirstActivation();

    QCOMPARE(Read(Install(u"Morvask"_s)), kOldProgram);
    QVERIFY(!QFile::exists(Install(u"MorvaskLog.bak"_s)));
    QCOMPARE(host.messages.size(), 1);
    QVERIFY2(host.messages[0].startsWith(message), qPrintable(host.messages[0]));
    QCOMPARE(host.asked, QStringList{u"Restart non-updated version of Morvask?: "
                                     u"Do you wish to restart your existing version of Morvask?"_s});
    QCOMPARE(host.started, restart ? QStringList{Install(u"Morvask"_s)} : QStringList());
    VERIFY_LOG((QStringList{logged}));
    VERIFY_LOG((QStringList{u"Update failed.  Offering to restart existing version."_s,
                            restart ? u"Restarting existing version..."_s : u"User declined restart."_s}));
    // An executable that failed its check is not left lying about.
    if (faults.contains(u"badsignature"_s) || !sign)
        QVERIFY(!QFile::exists(Install(u"Morvask.tmp"_s)));
}

void TestUpdater::secondUpdateReplacesOlderBackup()
{
    Write(Install(u"MorvaskLog.bak"_s), "#!/bin/sh\n# an older version\n", true);
    TestHost host;
    QVERIFY(Run(host).GetFiles());
    QCOMPARE(Read(Install(u"MorvaskLog.bak"_s)), kOldProgram);
    QCOMPARE(Read(Install(u"Morvask"_s)), m_newProgram);
}

void TestUpdater::runningCopyClosedBeforeDownload()
{
    TestHost host;
    host.runningFor = 2; // listed once more after its close was asked, then gone
    int requestsAtClose = -1;
    host.onClose = [&] { requestsAtClose = int(m_sim.Requests().size()); };
    Run(host).FirstActivation();

    QCOMPARE(host.closeRequests, 1);
    QCOMPARE(requestsAtClose, 0);
    QCOMPARE(Read(Install(u"Morvask"_s)), m_newProgram);
    VERIFY_LOG((QStringList{u"Terminating currently running instance of Morvask: "_s + kCaption,
                            u"Downloading files..."_s}));
}

void TestUpdater::runningCopyThatStaysEndsTheUpdater()
{
    // The user kept Morvask open: it still holds its executable, so the swap waits for it and gives up.
    TestHost host;
    host.runningFor = 100;
    host.closeAnswer = UpdaterHost::CloseAnswer::Kept;
    Run(host).FirstActivation();

    QCOMPARE(Read(Install(u"Morvask"_s)), kOldProgram);
    QCOMPARE(host.messages, QStringList{u"GetFiles: Morvask is still running"_s});
    QVERIFY(host.asked.isEmpty());
    QVERIFY(host.started.isEmpty());
    QCOMPARE(host.pauses.count(1000), 10 + 1); // ten retries and the pause after the download
    VERIFY_LOG((QStringList{u"File Path Error count 1"_s, u"File Path Error count 10"_s,
                            u"ERROR: 75 Morvask is still running"_s}));
}

void TestUpdater::movedIniFile()
{
    Serve(m_newProgram, {u"movedini"_s});
    TestHost host;
    QVERIFY(Run(host).GetFiles());
    const QString moved = m_sim.BaseUrl() + u"/moved/Morvask.ini"_s;
    QCOMPARE(GetSetting(u"URLs"_s, u"IniFile"_s), moved);
    QCOMPARE(m_sim.Requests()[1].path, u"/moved/Morvask.ini"_s);
    VERIFY_LOG(
        (QStringList{u" Successfully Retrieved new .ini file"_s, u"Successfully Retrieved new .ini file"_s}));
}

void TestUpdater::programEndToEnd()
{
#ifndef MORVASK_PROGRAM
    QSKIP("Morvask is not built");
#else
    // The test build of the updater beside a fake Morvask, and the real Morvask running on the offscreen
    // platform, sharing the program folder, settings store and channel.
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_TEST_PROGRAM), Install(u"Updater"_s)));
    const QString config = m_dir.filePath(u"e2e-config"_s);
    const QString runtime = m_dir.filePath(u"e2e-run"_s);
    QDir(config).removeRecursively();
    QVERIFY(QDir().mkpath(config + u"/Morvask"_s));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Write(
        config + u"/Morvask/Hollin.ini"_s,
        "[Updates]\nCheckUpdatesOnStartup=False\nCheckUpdatesRegularly=False\n[Preference]\nFastLoad=True\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_home);
    env.insert(u"MORVASK_HOSTS"_s, m_sim.BaseUrl());
    env.insert(u"XDG_CONFIG_HOME"_s, config);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.remove(u"http_proxy"_s);

    QProcess morvask;
    morvask.setProcessEnvironment(env);
    morvask.start(QStringLiteral(MORVASK_PROGRAM), {});
    QVERIFY(morvask.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        LogMessages().contains(u"Skipping initial refresh during load due to user preference"_s), 30000);

    QProcess updater;
    updater.setProcessEnvironment(env);
    updater.start(Install(u"Updater"_s), {});
    QVERIFY(updater.waitForStarted());
    QVERIFY(updater.waitForFinished(60000));
    QCOMPARE(updater.exitCode(), 0);
    QVERIFY(morvask.waitForFinished(10000));

    QCOMPARE(Read(Install(u"Morvask"_s)), m_newProgram);
    QCOMPARE(Read(Install(u"MorvaskLog.bak"_s)), kOldProgram);
    // The new version was started.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Home(u"started-new"_s)), 10000);
    VERIFY_LOG(
        (QStringList{u"* MORVASK CLOSING *"_s, u"Downloading files..."_s,
                     u"Update complete! Starting new version..."_s, u"* UPDATER UTILITY CLOSING *"_s}));
    bool terminated = false;
    for (const QString& line : LogMessages())
        terminated |= line.startsWith(u"Terminating currently running instance of Morvask: Morvask v"_s);
    QVERIFY(terminated);
    QCOMPARE(m_sim.Requests().first().path, u"/Morvask.ini"_s);
#endif
}

QTEST_GUILESS_MAIN_OWN_STORE(TestUpdater)

#include "tst_updater.moc"
