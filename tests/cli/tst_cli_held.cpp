// While a watch holds an auctions file, the commands that change it hand their change to the watch, which
// makes it and saves: the always-on service takes new snipes.

#include "EbaySim.h"
#include "core/Auctions.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

// Result of one run. exitCode stays -1 on a timeout or an abnormal exit, so no row's expected code
// can match then.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestCliHeld : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void changesGoToTheWatch_data();
    void changesGoToTheWatch();

private:
    QProcessEnvironment Env() const;
    Run Cli(const QStringList& args) const;
    Auctions* Stored();
    SimListing Listing(const QString& item, int endsInSecs) const;
    int Confirmations(const QString& item) const;

    std::unique_ptr<EbaySim> m_sim;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QProcess> m_watch;
    std::unique_ptr<Auctions> m_stored;
    QString m_file;
    DateTime m_start;
};

// Shared by the watch and every command, so both use the same temporary home and configuration.
// The password matches the simulator's user.
QProcessEnvironment TestCliHeld::Env() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_home->path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_home->filePath(u"config"_s));
    env.insert(u"MORVASK_PASSWORD"_s, u"sesame"_s);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return env;
}

Run TestCliHeld::Cli(const QStringList& args) const
{
    QProcess p;
    p.setProcessEnvironment(Env());
    p.start(QStringLiteral(MORVASK_CLI), args);
    p.closeWriteChannel();
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A running listing whose high bidder is another user. It started a week before m_start and ends
// endsInSecs after it.
SimListing TestCliHeld::Listing(const QString& item, int endsInSecs) const
{
    SimListing l;
    l.item = item;
    l.title = u"Lamp "_s + item;
    l.seller = u"sam_seller"_s;
    l.price = M("20.00");
    l.startPrice = M("5.00");
    l.bids = 1;
    l.highBidder = u"joe_bidder"_s;
    l.highBidderMax = M("21.00");
    l.starts = m_start.AddDays(-7);
    l.ends = m_start.AddSecs(endsInSecs);
    return l;
}

// Reads the file afresh on every call and replaces the previous copy, so a pointer from an earlier
// call is no longer valid. Returns null when the file does not load.
Auctions* TestCliHeld::Stored()
{
    m_stored = std::make_unique<Auctions>();
    m_stored->SetSaveOnDiscard(false);
    return m_stored->Load(m_file) ? m_stored.get() : nullptr;
}

// Counts the simulator's requests whose query holds &mode=1 and the item's number; a fired snipe
// must give exactly one.
int TestCliHeld::Confirmations(const QString& item) const
{
    int n = 0;
    for (const SimRequest& r : m_sim->Requests())
        n += r.query.contains(u"&mode=1"_s) && r.query.contains(u"item="_s + item) ? 1 : 0;
    return n;
}

void TestCliHeld::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_file = m_home->filePath(u"Auctions.dat"_s);
    m_sim = std::make_unique<EbaySim>();
    QVERIFY(m_sim->Start());
    m_start = DateTime::FromParts(2004, 2, 9, 15, 0, 0);
    m_sim->SetNow(m_start);
    // The simulated clock runs from 15:00:00, so eBay time moves on during the test.
    m_sim->SetClockRunning(true);
    m_sim->SetUser(u"me_myself"_s, u"sesame"_s);
    m_sim->SetListing(Listing(u"7200100001"_s, 3600));
    // Ends 12 s after the start. The snipe row later moves this end to 20 s after the simulator's
    // time at that moment.
    m_sim->SetListing(Listing(u"7200100002"_s, 12));
    m_sim->SetListing(Listing(u"7200100003"_s, 3600));
    const QStringList eBay{u"--hosts"_s, m_sim->BaseUrl(), u"--now"_s, m_start.ToText(),
                           u"--time-differential"_s, u"0"_s};
    // The file exists, with one item, before the watch takes hold of it.
    QCOMPARE(Cli(QStringList{u"add"_s, m_file, u"7200100001"_s} + eBay).exitCode, 0);
    // An always-on watch (the service) holds the file, with no bid pending.
    m_watch = std::make_unique<QProcess>();
    m_watch->setProcessEnvironment(Env());
    // Merged channels, so the startup line is found whichever stream it is written to.
    m_watch->setProcessChannelMode(QProcess::MergedChannels);
    m_watch->start(QStringLiteral(MORVASK_CLI),
                   {u"watch"_s, m_file, u"--keep-running"_s, u"--synch"_s, u"--hosts"_s, m_sim->BaseUrl()});
    QVERIFY(m_watch->waitForStarted());
    QByteArray started;
    QElapsedTimer waited;
    waited.start();
    // Polls every 50 ms, for up to 30 s, until the watch prints Watching; the test goes on only
    // after that.
    while (!started.contains("Watching ") && !waited.hasExpired(30000)) {
        QTest::qWait(50);
        started += m_watch->readAll();
    }
    QVERIFY2(started.contains("Watching "), started.constData());
    // Requests made during startup are dropped, so Confirmations counts only what the tested
    // command caused.
    m_sim->ClearRequests();
}

void TestCliHeld::cleanup()
{
    if (m_watch && m_watch->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_watch->processId()), SIGTERM);
        if (!m_watch->waitForFinished(30000))
            m_watch->kill();
    }
    // The watch is released before the simulator and the folder it uses.
    m_watch.reset();
    m_sim.reset();
    m_home.reset();
}

void TestCliHeld::changesGoToTheWatch_data()
{
    QTest::addColumn<QStringList>("args"); // FILE: the held file; the simulator's address is added
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("status"); // of the item in the file afterwards; "-" for not in the file

    QTest::newRow("snipe, fired by the watch")
        << QStringList{u"snipe"_s, u"FILE"_s, u"7200100002"_s, u"--amount"_s, u"30.00"_s, u"--user"_s,
                       u"me_myself"_s, u"--before"_s, u"5"_s}
        << 0 << u"Pending bid on 7200100002 (Lamp 7200100002) for 30.00 x 1 at "_s << u"7200100002"_s
        << u"PLACED"_s;
    QTest::newRow("add") << QStringList{u"add"_s, u"FILE"_s, u"7200100003"_s} << 0
                         << u"7200100003\tadded\tLamp 7200100003"_s << u"7200100003"_s << QString();
    QTest::newRow("bid now")
        << QStringList{u"bid"_s, u"FILE"_s, u"7200100001"_s, u"--amount"_s, u"30.00"_s, u"--user"_s,
                       u"me_myself"_s}
        << 0 << u"Bid successfully placed on eBay Auction 7200100001 : You are the high bidder!"_s
        << u"7200100001"_s << u"PLACED"_s;
    // A null printed text puts no demand on the output, since every string contains it; the cancel
    // message is checked on stderr at the end.
    QTest::newRow("cancel without a pending bid")
        << QStringList{u"cancel"_s, u"FILE"_s, u"7200100001"_s} << 1 << QString() << u"7200100001"_s
        << QString();
    // 7200100009 is not on the simulator. The snipe is refused, and the file stays without the
    // item.
    QTest::newRow("snipe on an ended listing is refused there")
        << QStringList{u"snipe"_s, u"FILE"_s, u"7200100009"_s, u"--amount"_s, u"30.00"_s, u"--user"_s,
                       u"me_myself"_s, u"--before"_s, u"5"_s}
        << 1 << QString() << u"7200100009"_s << u"-"_s;
}

void TestCliHeld::changesGoToTheWatch()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QFETCH(QString, item);
    QFETCH(QString, status);
    // FILE becomes the held file's path, and every command gets the simulator's address.
    args.replaceInStrings(u"FILE"_s, m_file);
    args << u"--hosts"_s << m_sim->BaseUrl();
    if (args.first() == u"snipe" && exitCode == 0) {
        // Ending 20 seconds from eBay's now: the snipe fires 15 seconds from now.
        SimListing l = Listing(item, 0);
        // Uses the simulator's now rather than m_start, since its clock has run on since init.
        l.ends = m_sim->Now().AddSecs(20);
        m_sim->SetListing(l);
    }
    const Run r = Cli(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.contains(printed), qPrintable(r.out + r.err));
    // Every row, the refused ones included, must report that the watch's process holds the file
    // and that the change was sent to it.
    QVERIFY2(r.err.contains(u" is held by process "_s + QString::number(m_watch->processId()) +
                            u" (morvask-cli); the change was sent to it."_s),
             qPrintable(r.err));

    if (args.first() == u"snipe" && exitCode == 0) {
        // Armed at once by the watch, which fires it at its moment.
        QTRY_VERIFY_WITH_TIMEOUT(Confirmations(item) == 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(Stored() && Stored()->Contains(item) &&
                                     Stored()->Item(item)->MyBidStatus() == status,
                                 30000);
    } else {
        // Read without waiting: these rows expect the watch to have saved the change by the time
        // the command returns.
        Auctions* stored = Stored();
        QVERIFY(stored);
        QCOMPARE(stored->Contains(item), status != u"-");
        if (stored->Contains(item))
            QCOMPARE(stored->Item(item)->MyBidStatus(), status);
    }
    // The watch saved the change and still holds the file.
    QCOMPARE(m_watch->state(), QProcess::Running);
    if (args.first() == u"cancel") {
        QVERIFY2(r.err.contains(u"item 7200100001 has no pending bid"_s), qPrintable(r.err));
    }
}

QTEST_GUILESS_MAIN(TestCliHeld)
#include "tst_cli_held.moc"
