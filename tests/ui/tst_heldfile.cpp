// The window as the holder of its auctions file: morvask-cli's changes to the file are made by the window,
// which arms a new snipe at once and saves, and the command prints the window's outcome.

#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "engine/SnipeScheduler.h"
#include "support/TestSupport.h"
#include "support/WindowTest.h"
#include "ui/AuctionsDocument.h"
#include "ui/DialogSeam.h"
#include "ui/MainWindowParts.h"
#include "ui/frmAuctions.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
}

class tst_HeldFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cliChangesAreMadeByTheWindow();

private:
    // Runs morvask-cli while the window's events run, as they do for a user.
    int Cli(const QStringList& args, QString* out, QString* err);

    QTemporaryDir m_dir;
    EbaySim m_sim;
    TestClock m_clock{kNow};
    UiHooks m_ui;
};

void tst_HeldFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(PrepareWindowTest(m_dir, m_sim, m_clock, m_ui, this));
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.setValue(u"Updates/CheckUpdatesOnStartup"_s, u"False"_s);
    store.setValue(u"Preference/FastLoad"_s, u"True"_s);
    store.sync();
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetUser(u"me_myself"_s, u"sesame"_s);
    SimListing l;
    l.item = u"7300100001"_s;
    l.title = u"Desk lamp"_s;
    l.seller = u"sam_seller"_s;
    l.price = M("20.00");
    l.startPrice = M("5.00");
    l.bids = 1;
    l.highBidder = u"joe_bidder"_s;
    l.starts = kNow.AddDays(-5);
    l.ends = kNow.AddSecs(3600);
    m_sim.SetListing(l);
}

void tst_HeldFile::cleanupTestCase()
{
    FinishWindowTest();
}

int tst_HeldFile::Cli(const QStringList& args, QString* out, QString* err)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, ProgramFolder());
    env.insert(u"MORVASK_PASSWORD"_s, u"sesame"_s);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVASK_CLI), args);
    p.closeWriteChannel();
    if (!p.waitForStarted())
        return -1;
    QElapsedTimer waited;
    waited.start();
    while (p.state() != QProcess::NotRunning && !waited.hasExpired(60000))
        QTest::qWait(20);
    *out = QString::fromUtf8(p.readAllStandardOutput());
    *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void tst_HeldFile::cliChangesAreMadeByTheWindow()
{
    const QString path = ProgramFile(u"Auctions.dat"_s);
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        Auction a;
        a.SetNumber(u"7300100001"_s);
        a.SetDescription(u"Desk lamp"_s);
        a.SetEndTime(kNow.AddSecs(3600).ToText());
        list.AddLoaded(a);
        QVERIFY(list.Save(path));
    }
    SaveSetting(u"Files"_s, u"LastFile"_s, path);
    DialogSeam::Clear();
    frmAuctions window;
    window.SetEndAction([] {});
    QVERIFY(window.FormLoad());
    QVERIFY(!window.Parts().Document->List()->ReadOnly());
    // The test's timers are started by hand; the engine runs as in the program.
    window.Parts().Scheduler->Start();
    QVERIFY(!window.Parts().Scheduler->ArmedFor());

    QString out, err;
    QCOMPARE(Cli({u"snipe"_s, path, u"7300100001"_s, u"--amount"_s, u"30.00"_s, u"--user"_s, u"me_myself"_s,
                  u"--before"_s, u"60"_s, u"--hosts"_s, m_sim.BaseUrl()},
                 &out, &err),
             0);
    QVERIFY2(out.startsWith(u"Pending bid on 7300100001 (Desk lamp) for 30.00 x 1 at 2004-02-09 12:59:00"_s),
             qPrintable(out + err));
    QVERIFY2(err.contains(u"; the change was sent to it."_s), qPrintable(err));
    // The window's own list holds the snipe, armed at once for its moment, and the file has it.
    const Auction* held = window.Parts().Document->List()->Item(u"7300100001"_s);
    QCOMPARE(held->MyBidStatus(), u"PENDING"_s);
    QCOMPARE(held->MyBidAmount(), M("30.00"));
    QTRY_COMPARE(window.Parts().Scheduler->ArmedFor(), std::optional<DateTime>(kNow.AddSecs(3600 - 60 - 300)));
    {
        Auctions stored;
        stored.SetSaveOnDiscard(false);
        QVERIFY(stored.Load(path));
        QCOMPARE(stored.Item(u"7300100001"_s)->MyBidStatus(), u"PENDING"_s);
    }

    // Cancelled from the terminal: gone from the window's list and from the file.
    QCOMPARE(Cli({u"cancel"_s, path, u"7300100001"_s}, &out, &err), 0);
    QCOMPARE(out, u"Pending bid on 7300100001 (Desk lamp) cancelled.\n"_s);
    QCOMPARE(held->MyBidStatus(), QString());
    Auctions stored;
    stored.SetSaveOnDiscard(false);
    QVERIFY(stored.Load(path));
    QCOMPARE(stored.Item(u"7300100001"_s)->MyBidStatus(), QString());
}

QTEST_MAIN(tst_HeldFile)
#include "tst_heldfile.moc"
