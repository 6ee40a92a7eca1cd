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

// The old executable is a shell script that exits at once, so a test can run it as the version in
// use and later compare the backup byte for byte.
const QByteArray kOldProgram = "#!/bin/sh\n# the version in use\nexit 0\n";
// The caption a running Morvask reports through TestHost::RunningCaptions, and the text the
// termination log line must end with.
const QString kCaption = u"Morvask v1.0.0 - Auctions1.dat"_s;

// The key pair of the tests (tests/data/update), never the maker's.
QByteArray TestKey(const char* file, int bytes)
{
    // MORVASK_TEST_DATA is a compile-time path, so the key files are read from the source tree,
    // not from the temporary folders.
    QFile f(QStringLiteral(MORVASK_TEST_DATA "/update/") + QLatin1String(file));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("no test key %s", file);
    // The first line that is neither blank nor starts with '#' is taken as the key; comment and
    // blank lines before it are skipped.
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith('#'))
            return UpdateSignature::Decode(QString::fromLatin1(line), bytes).value_or(QByteArray());
    }
    // No usable line gives an empty key, as does a line that fails to decode; initTestCase checks
    // the public key's size so either case fails the run early.
    return QByteArray();
}

// How a release is signed: its manifest (version, size, digest, address), the executable's bytes alone (the
// older form), or not at all.
enum class Signing { Manifest, OldStyle, None };

class TestHost : public UpdaterHost
{
public:
    // Every status is kept in order, so a test can check how the progress label moved and which
    // texts came last.
    void SetStatus(const QString& text) override { statuses << text; }
    void Beep() override { ++beeps; }
    void Message(const QString& title, const QString& text, Icon icon) override
    {
        Q_UNUSED(icon);
        // The icon is dropped; a message is stored as "title: text" so one string comparison
        // checks both parts.
        messages << title + u": "_s + text;
    }
    bool AskYesNo(const QString& title, const QString& text) override
    {
        asked << title + u": "_s + text;
        // The answer to every yes/no question is the restart field, so one flag decides whether a
        // failed update starts the old program again.
        return restart;
    }
    // Pauses are recorded, not slept, so the updater's waits cost no test time and their lengths
    // can be compared.
    void Pause(int ms) override { pauses << ms; }
    QStringList RunningCaptions() override
    {
        // Counts down one per query: with runningFor = 2 the caption is listed twice, then an
        // empty list tells the updater that Morvask is gone.
        if (runningFor <= 0)
            return {};
        --runningFor;
        return {kCaption};
    }
    CloseAnswer AskToClose() override
    {
        ++closeRequests;
        // The hook runs before the answer is returned, so a test can take a snapshot at the very
        // moment the close is asked.
        if (onClose)
            onClose();
        return closeAnswer;
    }
    bool StartProgram(const QString& path) override
    {
        started << path;
        // Reports success without starting anything; the path alone shows which executable the
        // updater meant to run.
        return true;
    }

    QStringList statuses, messages, asked, started;
    QList<int> pauses;
    int beeps = 0;
    bool restart = true;
    // Each RunningCaptions call uses one; at zero or below no Morvask is running.
    int runningFor = 0; // how many more times a running Morvask answers
    int closeRequests = 0;
    // Closed by default; Kept leaves runningFor as it is, so the caption keeps appearing.
    CloseAnswer closeAnswer = CloseAnswer::Closed;
    // Optional; left empty, AskToClose only counts the request.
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
    void movedIniFile_data();
    void movedIniFile();
    void iniFileReplacedOnlyByAWholeAnswer_data();
    void iniFileReplacedOnlyByAWholeAnswer();
    void programEndToEnd();

private:
    // Paths in the install folder, which holds the executable, its backup and the temporary
    // download.
    QString Install(const QString& name) const { return QDir(m_install).filePath(name); }
    // Paths in the program folder, where the ReadMe and the local description file go.
    QString Home(const QString& name) const { return QDir(m_home).filePath(name); }
    QByteArray Read(const QString& path) const;
    void Write(const QString& path, const QByteArray& bytes, bool executable = false) const;
    // The release served: `version` in the description file, its manifest signed as `signedAs` (the same
    // version unless given).
    void Serve(const QByteArray& program, const QStringList& faults = {}, Signing signing = Signing::Manifest,
               const QString& version = u"1.0.1"_s, const QString& signedAs = QString());
    // Each call builds a fresh UpdaterRun, so no state carries over from one run to the next.
    UpdaterRun Run(TestHost& host) const;

    // Holds both working folders for the whole test case; it is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_install;
    QString m_home;
    EbaySim m_sim;
    // Reset by init to a script that writes "started-new" into MORVASK_HOME, which shows the
    // end-to-end test that the new version ran.
    QByteArray m_newProgram;
};

void TestUpdater::initTestCase()
{
    // The folder paths are only set here; init creates and empties them before each test.
    QVERIFY(m_dir.isValid());
    m_install = m_dir.filePath(u"install"_s);
    m_home = m_dir.filePath(u"home"_s);
    // The simulator stays up for all tests; init clears its faults and requests between them.
    QVERIFY(m_sim.Start());
    // 32 bytes is the public key size; a missing or undecodable key file stops the run here rather
    // than as a puzzling signature failure later.
    QVERIFY(TestKey("test-only-update.pub", UpdateSignature::kPublicKeyBytes).size() == 32);
}

void TestUpdater::init()
{
    // Both folders are emptied and made again, so files such as a backup or a .tmp left by an
    // earlier test cannot affect this one.
    for (const QString& folder : {m_install, m_home}) {
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
    }
    SetProgramFolder(m_home);
    // The settings store is cleared as well, so an IniFile address kept by movedIniFile does not
    // send later runs to the moved address.
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.sync();
    // The old program is written as executable, as an installed program would be.
    Write(Install(u"Morvask"_s), kOldProgram, true);
    m_newProgram = "#!/bin/sh\necho started > \"$MORVASK_HOME/started-new\"\n";
    // Serve runs before the faults and requests are cleared, so each test begins from the default
    // signed 1.0.1 release with an empty request log.
    Serve(m_newProgram);
    m_sim.ClearFaults();
    m_sim.ClearRequests();
}

QByteArray TestUpdater::Read(const QString& path) const
{
    QFile f(path);
    // A missing file reads as "(missing)" instead of empty bytes, so a comparison against an
    // expected file fails with a readable value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void TestUpdater::Write(const QString& path, const QByteArray& bytes, bool executable) const
{
    QFile f(path);
    // QVERIFY returns only from this helper on failure; the failure is still recorded against the
    // running test.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // Permissions are set after close so the write cannot be affected by the change; all three
    // execute bits are added to the existing mode.
    if (executable)
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// Each call replaces the whole release on the simulator, including its faults and both signatures.
void TestUpdater::Serve(const QByteArray& program, const QStringList& faults, Signing signing,
                        const QString& version, const QString& signedAs)
{
    SimUpdate update;
    update.enabled = true;
    update.currentVersion = version;
    update.executable = program;
    update.readMe = u"What is new in 1.0.1"_s;
    update.faults = faults;
    const QByteArray secret = TestKey("test-only-update.key", UpdateSignature::kSecretKeyBytes);
    // The "movedini" fault makes the signed address the moved one, so a Manifest release signs
    // exactly the address the description file later points to.
    const QString iniAddress =
        m_sim.BaseUrl() + (faults.contains(u"movedini"_s) ? u"/moved/Morvask.ini"_s : u"/Morvask.ini"_s);
    // The manifest binds version, size, SHA-256 digest and description address; signedAs lets a
    // test sign a different version from the one offered, e.g. offer 1.0.1 but sign 0.9.9.
    if (signing == Signing::Manifest)
        update.updateSignature = UpdateSignature::Sign(
            UpdateSignature::ManifestText({signedAs.isEmpty() ? version : signedAs, program.size(),
                                           UpdateSignature::Sha256Hex(program), iniAddress}),
            secret);
    // Manifest and OldStyle never both apply, so a release carries one signature or, with None,
    // neither.
    if (signing == Signing::OldStyle)
        update.executableSignature = UpdateSignature::Sign(program, secret);
    m_sim.SetUpdateHost(update);
}

UpdaterRun TestUpdater::Run(TestHost& host) const
{
    // The updater is told it is version 1.0.0 and gets the test public key and the simulator's
    // description file as its starting address.
    UpdaterRun run(host, {m_install, m_home},
                   TestKey("test-only-update.pub", UpdateSignature::kPublicKeyBytes),
                   m_sim.BaseUrl() + u"/Morvask.ini"_s, u"1.0.0"_s);
    // Short limits keep tests that stall or keep Morvask open from taking long.
    run.SetTimeoutMs(5000);
    run.SetCloseWaitMs(2000);
    return run;
}

void TestUpdater::progressText_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    // Nothing received yet gives 0% even for a known size.
    QTest::newRow("start") << qint64(0) << qint64(4096) << u"Getting New Version (0%)"_s;
    QTest::newRow("a third") << qint64(1) << qint64(3) << u"Getting New Version (33%)"_s;
    // 2 of 3 is 66.67%, which shows as 67, so the percentage is rounded, not cut off.
    QTest::newRow("two thirds round up") << qint64(2) << qint64(3) << u"Getting New Version (67%)"_s;
    QTest::newRow("all of it") << qint64(4096) << qint64(4096) << u"Getting New Version (100%)"_s;
    // More bytes than announced, 5000 of 4096, is held at 100% rather than shown as 122%.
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
    // The replaced executable is kept under the backup name, and the .tmp used during the download
    // is gone afterwards.
    QCOMPARE(Read(Install(u"MorvaskLog.bak"_s)), kOldProgram);
    QVERIFY(!QFile::exists(Install(u"Morvask.tmp"_s)));
    // The ReadMe text is stored with a CRLF line ending added.
    QCOMPARE(Read(Home(u"ReadMe.txt"_s)), QByteArray("What is new in 1.0.1\r\n"));
    QCOMPARE(host.started, QStringList{Install(u"Morvask"_s)});
    QCOMPARE(host.beeps, 1);
    // A clean run asks nothing and shows no message; the single beep is all it signals.
    QVERIFY(host.asked.isEmpty() && host.messages.isEmpty());

    // The label counts up to 100 % and never past it.
    QCOMPARE(host.statuses.first(), u"Getting New Version..."_s);
    QVERIFY(host.statuses.contains(u"Getting New Version (100%)"_s));
    QVERIFY(host.statuses.size() > 4);
    int last = -1;
    for (const QString& s : host.statuses) {
        if (!s.startsWith(u"Getting New Version ("_s))
            continue;
        // "Getting New Version (" is 21 characters; for "Getting New Version (67%)" mid(21) gives
        // "67%)" and chopped(2) leaves "67".
        const int percent = s.mid(21).chopped(2).toInt();
        // Each percentage must not fall below the one before and must not exceed 100.
        QVERIFY2(percent >= last && percent <= 100, qPrintable(s));
        last = percent;
    }
    // The last two statuses are the ReadMe step and the completion message, so nothing is reported
    // after the restart.
    QCOMPARE(host.statuses.mid(host.statuses.size() - 2),
             (QStringList{u"Getting New ReadMe file..."_s, u"Update complete! Starting new version..."_s}));
    // The exact pauses of a successful run, in order.
    QCOMPARE(host.pauses, (QList<int>{2000, 1000, 3000, 3000}));

    // The texts go with the updater's own agent; nothing else is asked for.
    const QList<SimRequest> requests = m_sim.Requests();
    // Three requests in all: description file, executable, ReadMe; any extra fetch fails the
    // count.
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].path, u"/Morvask.ini"_s);
    QCOMPARE(requests[0].Header("User-Agent"), QByteArray("MorvaskUpd"));
    QCOMPARE(requests[1].path, u"/Morvask"_s);
    QCOMPARE(requests[2].path, u"/ReadMe.txt"_s);
    QCOMPARE(requests[2].Header("User-Agent"), QByteArray("MorvaskUpd"));

    // The log must hold the start banner, with its line of 44 '#' above it, and each step of the
    // download and completion.
    VERIFY_LOG((QStringList{QString(44, u'#'), u"# UPDATER UTILITY STARTING (version 1.0.0) #"_s,
                            u"Downloading files..."_s, u"Retrieving new .ini file..."_s,
                            u" Successfully Retrieved new .ini file"_s,
                            u"Update complete! Starting new version..."_s}));
}

void TestUpdater::failedUpdateKeepsOldProgram_data()
{
    QTest::addColumn<QStringList>("faults");
    // Signing is stored as an int because the enum is not a registered data type; the test casts
    // it back.
    QTest::addColumn<int>("signing");
    QTest::addColumn<QString>("offered");  // the version the description file names
    QTest::addColumn<QString>("signedAs"); // the version in the signed manifest (empty: the same)
    QTest::addColumn<QString>("running");  // the version Morvask reported (empty: none)
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged");
    const int manifest = int(Signing::Manifest);
    const QString problem = u"Download Error: Problem downloading newer version. Please try again later."_s;
    const QString notSigned = u"Download Error: The downloaded version of Morvask does not carry"_s;
    const QString notSignedLog = u"ERROR: The new executable does not carry the signature of the maker of "
                                 u"Morvask. It was not installed."_s;
    // A download cut short gives the general download error.
    QTest::newRow("short download") << QStringList{u"short"_s} << manifest << u"1.0.1"_s << QString()
                                    << QString() << true << problem
                                    << u"Failed to download entire executable:"_s;
    // A size that is not a number gets a message about the updater being blocked, not the
    // signature message.
    QTest::newRow("size abc")
        << QStringList{u"badsize"_s} << manifest << u"1.0.1"_s << QString() << QString() << true
        << u"Updater: Morvask's updater utility does not appear"_s
        << u"ERROR: New executable file size returned \"abc\". Connection appears to be down "
           u"or updater.exe is blocked."_s;
    QTest::newRow("bad signature") << QStringList{u"badsignature"_s} << manifest << u"1.0.1"_s << QString()
                                   << QString() << true << notSigned << notSignedLog;
    // A release with no signature at all fails the same way as one whose signature does not match.
    QTest::newRow("unsigned") << QStringList() << int(Signing::None) << u"1.0.1"_s << QString() << QString()
                              << true << notSigned << notSignedLog;
    QTest::newRow("signed the old way, without its version")
        << QStringList() << int(Signing::OldStyle) << u"1.0.1"_s << QString() << QString() << true
        << notSigned
        << u"ERROR: The new executable is signed without its version (the older form). It was not "
           u"installed."_s;
    // The manifest signs 0.9.9 while the description file offers 1.0.1, so the signed version
    // disagrees and the file is refused as not signed.
    QTest::newRow("an older release passed off as newer")
        << QStringList() << manifest << u"1.0.1"_s << u"0.9.9"_s << QString() << true << notSigned
        << notSignedLog;
    // An offer equal to the version in use is refused with its own message naming both versions.
    QTest::newRow("the version in use again")
        << QStringList() << manifest << u"1.0.0"_s << QString() << QString() << true
        << u"Download Error: The version of Morvask offered by the update site (1.0.0) is not newer than "
           u"the version in use (1.0.0)"_s
        << u"ERROR: The version offered (1.0.0) is not newer than the version in use (1.0.0). It was not "
           u"installed."_s;
    QTest::newRow("an older version") << QStringList() << manifest << u"0.9.9"_s << QString() << QString()
                                      << true
                                      << u"Download Error: The version of Morvask offered by the update "
                                         u"site (0.9.9) is not newer"_s
                                      << u"ERROR: The version offered (0.9.9) is not newer than the version "
                                         u"in use (1.0.0). It was not installed."_s;
    // An updater left from an older release: Morvask's own, newer version counts.
    QTest::newRow("older than the Morvask in use")
        << QStringList() << manifest << u"1.0.1"_s << QString() << u"1.0.2"_s << true
        << u"Download Error: The version of Morvask offered by the update site (1.0.1) is not newer than "
           u"the version in use (1.0.2)"_s
        << u"ERROR: The version offered (1.0.1) is not newer than the version in use (1.0.2). It was not "
           u"installed."_s;
    // Same failure as "short download", but the user says no, so nothing is started and the log
    // records the refusal.
    QTest::newRow("restart declined") << QStringList{u"short"_s} << manifest << u"1.0.1"_s << QString()
                                      << QString() << false << problem << u"User declined restart."_s;
}

void TestUpdater::failedUpdateKeepsOldProgram()
{
    QFETCH(QStringList, faults);
    QFETCH(int, signing);
    QFETCH(QString, offered);
    QFETCH(QString, signedAs);
    QFETCH(QString, running);
    QFETCH(bool, restart);
    QFETCH(QString, message);
    QFETCH(QString, logged);
    // The release is served with this row's faults, signing and versions before the updater is
    // built.
    Serve(m_newProgram, faults, Signing(signing), offered, signedAs);
    TestHost host;
    host.restart = restart;
    UpdaterRun run = Run(host);
    // An empty running version means Morvask reported none, so only the updater's own 1.0.0 is
    // compared.
    run.SetRunningVersion(running);
    run.FirstActivation();

    QCOMPARE(Read(Install(u"Morvask"_s)), kOldProgram);
    // No backup means the swap was never started; the old program is untouched in place.
    QVERIFY(!QFile::exists(Install(u"MorvaskLog.bak"_s)));
    QCOMPARE(host.messages.size(), 1);
    QVERIFY2(host.messages[0].startsWith(message), qPrintable(host.messages[0]));
    // Each failure, whatever its cause, ends with the same offer to restart the old version.
    QCOMPARE(host.asked, QStringList{u"Restart non-updated version of Morvask?: "
                                     u"Do you wish to restart your existing version of Morvask?"_s});
    QCOMPARE(host.started, restart ? QStringList{Install(u"Morvask"_s)} : QStringList());
    VERIFY_LOG((QStringList{logged}));
    VERIFY_LOG((QStringList{u"Update failed.  Offering to restart existing version."_s,
                            restart ? u"Restarting existing version..."_s : u"User declined restart."_s}));
    // An executable that failed its check is not left lying about.
    if (!faults.contains(u"short"_s))
        QVERIFY(!QFile::exists(Install(u"Morvask.tmp"_s)));
}

void TestUpdater::secondUpdateReplacesOlderBackup()
{
    // A backup left by an earlier update must be overwritten by the program this run replaces.
    Write(Install(u"MorvaskLog.bak"_s), "#!/bin/sh\n# an older version\n", true);
    TestHost host;
    // GetFiles alone is run, without the first-activation steps, and must report success.
    QVERIFY(Run(host).GetFiles());
    QCOMPARE(Read(Install(u"MorvaskLog.bak"_s)), kOldProgram);
    QCOMPARE(Read(Install(u"Morvask"_s)), m_newProgram);
}

void TestUpdater::runningCopyClosedBeforeDownload()
{
    TestHost host;
    // The close request comes after the first listing, so the second listing is the one "once
    // more".
    host.runningFor = 2; // listed once more after its close was asked, then gone
    int requestsAtClose = -1;
    // The snapshot is the simulator's request count when the close is asked.
    host.onClose = [&] { requestsAtClose = int(m_sim.Requests().size()); };
    Run(host).FirstActivation();

    QCOMPARE(host.closeRequests, 1);
    // Zero requests at that moment shows the running copy was closed before anything, even the
    // description file, was fetched.
    QCOMPARE(requestsAtClose, 0);
    QCOMPARE(Read(Install(u"Morvask"_s)), m_newProgram);
    VERIFY_LOG((QStringList{u"Terminating currently running instance of Morvask: "_s + kCaption,
                            u"Downloading files..."_s}));
}

void TestUpdater::runningCopyThatStaysEndsTheUpdater()
{
    // The user kept Morvask open: it still holds its executable, so the swap waits for it and gives up.
    TestHost host;
    // More listings than the updater will ever ask for, so Morvask never disappears.
    host.runningFor = 100;
    host.closeAnswer = UpdaterHost::CloseAnswer::Kept;
    Run(host).FirstActivation();

    QCOMPARE(Read(Install(u"Morvask"_s)), kOldProgram);
    // The only message names the running program; no restart is offered because nothing was
    // swapped.
    QCOMPARE(host.messages, QStringList{u"GetFiles: Morvask is still running"_s});
    QVERIFY(host.asked.isEmpty());
    QVERIFY(host.started.isEmpty());
    QCOMPARE(host.pauses.count(1000), 10 + 1); // ten retries and the pause after the download
    // The log counts the retries from 1 to 10 and ends with error 75.
    VERIFY_LOG((QStringList{u"File Path Error count 1"_s, u"File Path Error count 10"_s,
                            u"ERROR: 75 Morvask is still running"_s}));
}

void TestUpdater::movedIniFile_data()
{
    QTest::addColumn<int>("signing");
    QTest::addColumn<bool>("kept");
    // A signed manifest covers the moved address, so it is stored in the settings for later runs.
    QTest::newRow("signed by the maker") << int(Signing::Manifest) << true;
    QTest::newRow("not signed") << int(Signing::None) << false;
}

void TestUpdater::movedIniFile()
{
    QFETCH(int, signing);
    QFETCH(bool, kept);
    Serve(m_newProgram, {u"movedini"_s}, Signing(signing));
    TestHost host;
    // The download itself still succeeds when the new address is not signed; GetFiles reports
    // failure only for the unsigned release.
    QCOMPARE(Run(host).GetFiles(), kept);
    const QString moved = m_sim.BaseUrl() + u"/moved/Morvask.ini"_s;
    // The second request goes to the moved address, after the first to the original description
    // file.
    QCOMPARE(m_sim.Requests()[1].path, u"/moved/Morvask.ini"_s);
    // Anyone on the line could name another address: only one the maker signed is kept for later runs.
    QCOMPARE(GetSetting(u"URLs"_s, u"IniFile"_s), kept ? moved : QString());
    // The two success lines differ by a leading space, one for each retrieval.
    VERIFY_LOG(
        (QStringList{u" Successfully Retrieved new .ini file"_s, u"Successfully Retrieved new .ini file"_s}));
    if (!kept)
        VERIFY_LOG((QStringList{u"The new address of the version description file is not signed by the maker "
                                u"and is not kept: "_s +
                                moved}));
}

void TestUpdater::iniFileReplacedOnlyByAWholeAnswer_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("why");
    // Each row makes the description file fail one way, and the log must give that reason after
    // "Error retrieving .ini file.".
    QTest::newRow("error page") << int(SimFaultKind::ServerError) << u"HTTP status 500"_s;
    QTest::newRow("not found") << int(SimFaultKind::NotFound) << u"HTTP status 404"_s;
    QTest::newRow("empty answer") << int(SimFaultKind::EmptyBody) << u"The answer was empty"_s;
    QTest::newRow("cut answer") << int(SimFaultKind::Stall) << u"The answer broke off"_s;
}

void TestUpdater::iniFileReplacedOnlyByAWholeAnswer()
{
    QFETCH(int, fault);
    QFETCH(QString, why);
    // The local copy also holds the item-page addresses of the main program.
    const QByteArray local = "[URLs]\r\neBayUSSite=http://cgi.example/ViewItem&item=\r\n";
    // A local description file that holds more than the updater needs, so a partial or failed
    // answer would visibly lose content.
    Write(Home(u"Morvask.ini"_s), local);
    // The fault is set only on the description file's path.
    m_sim.AddFault(u"/Morvask.ini"_s, SimFaultKind(fault), 1, 300);
    TestHost host;
    // Only the description step is run, not the full update.
    Run(host).GetNewIniFile();
    // Whatever the fault, the local file stays byte for byte as it was.
    QCOMPARE(Read(Home(u"Morvask.ini"_s)), local);
    VERIFY_LOG((QStringList{u"Retrieving new .ini file..."_s, u"Error retrieving .ini file. "_s + why}));
}

void TestUpdater::programEndToEnd()
{
#ifndef MORVASK_PROGRAM
    // Without the main program built there is nothing to close, so the test is skipped rather than
    // failed.
    QSKIP("Morvask is not built");
#else
    // The test build of the updater beside a fake Morvask, and the real Morvask running on the offscreen
    // platform, sharing the program folder, settings store and channel.
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_TEST_PROGRAM), Install(u"Updater"_s)));
    // Separate configuration and runtime folders keep the two processes' settings and channel
    // inside the temporary folder.
    const QString config = m_dir.filePath(u"e2e-config"_s);
    const QString runtime = m_dir.filePath(u"e2e-run"_s);
    QDir(config).removeRecursively();
    QVERIFY(QDir().mkpath(config + u"/Morvask"_s));
    QVERIFY(QDir().mkpath(runtime));
    // The runtime folder is limited to its owner, as Qt expects of XDG_RUNTIME_DIR.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Update checks are turned off so Morvask does not contact the simulator itself, and FastLoad
    // makes it skip the initial refresh, which gives the log line awaited below.
    Write(
        config + u"/Morvask/Hollin.ini"_s,
        "[Updates]\nCheckUpdatesOnStartup=False\nCheckUpdatesRegularly=False\n[Preference]\nFastLoad=True\n");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_home);
    env.insert(u"MORVASK_HOSTS"_s, m_sim.BaseUrl());
    env.insert(u"XDG_CONFIG_HOME"_s, config);
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    // The offscreen platform lets Morvask run with its window but without a display.
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // The proxy variable is removed so requests to the simulator's local address are not sent
    // through a proxy.
    env.remove(u"http_proxy"_s);

    QProcess morvask;
    morvask.setProcessEnvironment(env);
    morvask.start(QStringLiteral(MORVASK_PROGRAM), {});
    QVERIFY(morvask.waitForStarted());
    // The updater is only started once Morvask has logged that it finished loading, so there is a
    // running copy to close.
    QTRY_VERIFY_WITH_TIMEOUT(
        LogMessages().contains(u"Skipping initial refresh during load due to user preference"_s), 30000);

    QProcess updater;
    updater.setProcessEnvironment(env);
    updater.start(Install(u"Updater"_s), {});
    QVERIFY(updater.waitForStarted());
    // The updater must close Morvask, swap the executable and start the new one within a minute,
    // then exit with code 0.
    QVERIFY(updater.waitForFinished(60000));
    QCOMPARE(updater.exitCode(), 0);
    // Morvask must end on its own after the updater asked it to close.
    QVERIFY(morvask.waitForFinished(10000));

    QCOMPARE(Read(Install(u"Morvask"_s)), m_newProgram);
    QCOMPARE(Read(Install(u"MorvaskLog.bak"_s)), kOldProgram);
    // The new version was started.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Home(u"started-new"_s)), 10000);
    VERIFY_LOG(
        (QStringList{u"* MORVASK CLOSING *"_s, u"Downloading files..."_s,
                     u"Update complete! Starting new version..."_s, u"* UPDATER UTILITY CLOSING *"_s}));
    bool terminated = false;
    // The caption carries Morvask's real version, so only the text before it is matched.
    for (const QString& line : LogMessages())
        terminated |= line.startsWith(u"Terminating currently running instance of Morvask: Morvask v"_s);
    QVERIFY(terminated);
    // The first request is the description file, so nothing was downloaded before Morvask closed.
    QCOMPARE(m_sim.Requests().first().path, u"/Morvask.ini"_s);
#endif
}

QTEST_GUILESS_MAIN_OWN_STORE(TestUpdater)

#include "tst_updater.moc"
