// A watch stopped or killed while a snipe's confirmation is on its way must never bid twice.

#include "EbaySim.h"
#include "core/Auctions.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

// Runs the command-line program as a child process against a simulator. init() gives every test a
// fresh simulator, a temporary home and one snipe already stored in m_file, so each test starts
// from the same pending bid.
class TestCliWatch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void stoppedWatchWaitsForTheBidInFlight_data();
    void stoppedWatchWaitsForTheBidInFlight();
    void killedWatchIsSettledFromTheHistory_data();
    void killedWatchIsSettledFromTheHistory();
    void stoppedWatchListsWhatItLeaves();

private:
    // A listing ending 8 seconds from now (eBay's running clock) with a snipe of 30.00 5 seconds before it;
    // the confirmation's answer is held back 3 seconds, while eBay has taken the bid already.
    void SetUpSnipe();
    void StartWatch(QProcess& p);
    // Waits until the confirmation has reached the simulator.
    bool ConfirmationArrived(int timeoutMs = 20000);
    // Counts the recorded requests whose query contains "mode=1", the kind the delay fault in
    // SetUpSnipe targets. SetUpSnipe clears the request list after adding that fault, so only
    // requests sent by the watches are counted.
    int Confirmations() const;
    // Counts entries by me_myself in the listing's bid history at the simulator. A second accepted
    // bid would show as 2 here even if the program printed only one success.
    int BidsOfMine() const;
    // Reads the file in a separate list with saving on discard off, so checking never writes the
    // file back. A failed load, or any count other than one listing, gives a default Auction,
    // whose status then fails the comparisons.
    Auction Stored() const;
    // Runs one watch to its end and returns all it printed. Any exit other than a normal one
    // reports -1 through exitCode, so a comparison with 0 fails.
    QString RunWatch(int* exitCode);
    QProcessEnvironment Env() const;

    // Recreated for each test; it must be started before SetUpSnipe asks it for BaseUrl() and
    // Now().
    std::unique_ptr<EbaySim> m_sim;
    std::unique_ptr<QTemporaryDir> m_home;
    // The auctions file inside m_home that the snipe command writes and that every watch and
    // Stored() read.
    QString m_file;
    const QString m_item = u"7100400500"_s;
    // End time of the first listing, kept so killedWatchIsSettledFromTheHistory can move the
    // simulator's clock past it.
    DateTime m_ends;
};

void TestCliWatch::init()
{
    // The home folder comes first, because SetUpSnipe builds the environment and the file path
    // from it.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_file = m_home->filePath(u"Auctions.dat"_s);
    m_sim = std::make_unique<EbaySim>();
    QVERIFY(m_sim->Start());
    SetUpSnipe();
}

void TestCliWatch::cleanup()
{
    // Stops the simulator and removes the temporary home, so nothing from one test's run reaches
    // the next.
    m_sim.reset();
    m_home.reset();
}

// Points the program at the temporary home and its own config folder, so runs never touch the
// user's real settings, and gives the password through the environment. LC_ALL fixes the locale,
// so the printed texts and times the tests compare don't vary with the machine.
QProcessEnvironment TestCliWatch::Env() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_home->path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_home->filePath(u"config"_s));
    env.insert(u"MORVASK_PASSWORD"_s, u"sesame"_s);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    return env;
}

// Worked numbers: the snipe fires at 8 − 5 = 3 seconds on the simulator's clock. With its answer
// held 3000 ms, the answer returns about 6 seconds in, still 2 seconds before the listing ends.
void TestCliWatch::SetUpSnipe()
{
    const DateTime ebayStart = DateTime::FromParts(2004, 2, 9, 15, 0, 0);
    m_sim->SetNow(ebayStart);
    // With the clock running, the simulator's time moves on by itself, so a synched watch reaches
    // the firing time without the test setting the time.
    m_sim->SetClockRunning(true);
    m_sim->SetUser(u"me_myself"_s, u"sesame"_s);
    SimListing l;
    l.item = m_item;
    l.title = u"Carriage clock"_s;
    l.seller = u"sam_seller"_s;
    l.price = M("20.00");
    l.startPrice = M("5.00");
    // One earlier bid by joe_bidder, with a maximum of 21.00 over a price of 20.00, so a 30.00
    // snipe takes the lead and the tests can expect the "high bidder" message.
    l.bids = 1;
    l.highBidder = u"joe_bidder"_s;
    l.highBidderMax = M("21.00");
    l.starts = ebayStart.AddDays(-7);
    l.ends = ebayStart.AddSecs(8);
    m_ends = l.ends;
    m_sim->SetListing(l);

    QProcess p;
    p.setProcessEnvironment(Env());
    // --now with the simulator's time and a differential of 0 schedules the snipe against the
    // simulator's clock rather than the machine's.
    p.start(QStringLiteral(MORVASK_CLI), {u"snipe"_s, m_file, m_item, u"--amount"_s, u"30.00"_s, u"--user"_s,
                                          u"me_myself"_s, u"--before"_s, u"5"_s, u"--hosts"_s,
                                          m_sim->BaseUrl(), u"--now"_s, m_sim->Now().ToText(),
                                          u"--time-differential"_s, u"0"_s});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // The delay is added only after the snipe command has finished, so none of that command's
    // requests are held back.
    m_sim->AddFault(u"mode=1"_s, SimFaultKind::Delay, 1, 3000);
    // Clearing here makes Confirmations() start from zero for the watches.
    m_sim->ClearRequests();
}

void TestCliWatch::StartWatch(QProcess& p)
{
    p.setProcessEnvironment(Env());
    // Standard output and error arrive as one stream, so a test finds each message with a single
    // contains() wherever the program wrote it.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // --synch: the companion's clock reads the simulator's.
    p.start(QStringLiteral(MORVASK_CLI), {u"watch"_s, m_file, u"--synch"_s, u"--hosts"_s, m_sim->BaseUrl()});
    QVERIFY(p.waitForStarted());
}

// Polls every 20 ms, and QTest::qWait processes events between checks. The count is read again
// after the loop, so a confirmation arriving at the last moment still counts.
bool TestCliWatch::ConfirmationArrived(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (Confirmations() == 0 && !waited.hasExpired(timeoutMs))
        QTest::qWait(20);
    return Confirmations() > 0;
}

int TestCliWatch::Confirmations() const
{
    int n = 0;
    for (const SimRequest& r : m_sim->Requests())
        n += r.query.contains(u"mode=1"_s) ? 1 : 0;
    return n;
}

int TestCliWatch::BidsOfMine() const
{
    int n = 0;
    for (const auto& bid : m_sim->Listing(m_item)->history)
        n += bid.user == u"me_myself"_s ? 1 : 0;
    return n;
}

Auction TestCliWatch::Stored() const
{
    Auctions stored;
    stored.SetSaveOnDiscard(false);
    if (!stored.Load(m_file) || stored.Count() != 1)
        return Auction();
    return stored.Item(0);
}

QString TestCliWatch::RunWatch(int* exitCode)
{
    QProcess p;
    StartWatch(p);
    // A watch still running after 60 seconds is killed and waited for, so the process object is
    // not destroyed with the child still alive.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

void TestCliWatch::stoppedWatchWaitsForTheBidInFlight_data()
{
    // Both signals are expected to end the same way: a wait for the outstanding answer, then exit
    // code 0.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (the service stopped)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
}

void TestCliWatch::stoppedWatchWaitsForTheBidInFlight()
{
    QFETCH(int, signalNumber);
    QProcess watch;
    StartWatch(watch);
    QVERIFY(ConfirmationArrived());
    // The confirmation has left and eBay holds the bid; its answer is on its way.
    QCOMPARE(::kill(pid_t(watch.processId()), signalNumber), 0);
    // The 30-second wait covers the 3-second hold on the answer. A normal exit with code 0 shows
    // the signal was handled rather than ending the process.
    QVERIFY(watch.waitForFinished(30000));
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    QCOMPARE(watch.exitCode(), 0);
    const QString out = QString::fromUtf8(watch.readAll());
    QVERIFY2(out.contains(u"Waiting for eBay's answer to the bid on auction "_s + m_item + u"..."_s),
             qPrintable(out));
    QVERIFY2(out.contains(u"Pending bid for auction "_s + m_item +
                          u" (Carriage clock) successfully placed! You are currently the high bidder."_s),
             qPrintable(out));
    // The file must already record the bid as placed; otherwise the next watch would find it
    // pending and fire it again.
    QCOMPARE(Stored().MyBidStatus(), u"PLACED"_s);

    // The next watch has nothing left to fire: one confirmation, one bid at eBay.
    int rc = -1;
    const QString again = RunWatch(&rc);
    QCOMPARE(rc, 0);
    QVERIFY2(again.contains(u"No pending bid in "_s), qPrintable(again));
    // Both counts span both watches, since SetUpSnipe cleared the requests: one confirmation in
    // all, and one bid by this user at the simulator.
    QCOMPARE(Confirmations(), 1);
    QCOMPARE(BidsOfMine(), 1);
}

// Each row starts a second watch after the kill. In the ended row, the simulator's clock is first
// moved past the listing's end.
void TestCliWatch::killedWatchIsSettledFromTheHistory_data()
{
    QTest::addColumn<bool>("ended");
    QTest::newRow("the listing still runs") << false;
    QTest::newRow("the listing has ended since") << true;
}

void TestCliWatch::killedWatchIsSettledFromTheHistory()
{
    QFETCH(bool, ended);
    QProcess watch;
    StartWatch(watch);
    QVERIFY(ConfirmationArrived());
    watch.kill(); // nothing of the program runs any more
    QVERIFY(watch.waitForFinished(10000));
    // The file tells that the confirmation had left.
    const Auction marked = Stored();
    // After the kill the status must still be PENDING, and only the '@' prefix of the sent mark is
    // checked.
    QCOMPARE(marked.MyBidStatus(), u"PENDING"_s);
    QVERIFY2(marked.MyBidConfirmationSent().startsWith(u'@'), qPrintable(marked.MyBidConfirmationSent()));
    if (ended)
        m_sim->SetNow(m_ends.AddSecs(60));

    int rc = -1;
    const QString out = RunWatch(&rc);
    QCOMPARE(rc, 0);
    // Settled from eBay's records: the user's bid is the high bid (won, once the listing ended).
    QVERIFY2(out.contains(u"Pending bid for auction "_s + m_item +
                          u" (Carriage clock) successfully placed! You are currently the high bidder."_s),
             qPrintable(out));
    const Auction settled = Stored();
    QCOMPARE(settled.MyBidStatus(), u"PLACED"_s);
    // Trimmed before comparing, so a blank-padded column also counts as cleared.
    QCOMPARE(settled.MyBidConfirmationSent().trimmed(), QString());
    // No new confirmation was sent: the settling came from the simulator's records, where the user
    // still has a single bid.
    QCOMPARE(Confirmations(), 1);
    QCOMPARE(BidsOfMine(), 1);
}

void TestCliWatch::stoppedWatchListsWhatItLeaves()
{
    // A snipe an hour away: a watch stopped now leaves it, and says so.
    SimListing later;
    later.item = u"7100400501"_s;
    later.title = u"Mantel clock"_s;
    later.seller = u"sam_seller"_s;
    later.price = M("20.00");
    later.startPrice = M("5.00");
    later.starts = m_sim->Now().AddDays(-7);
    later.ends = m_sim->Now().AddSecs(3600);
    m_sim->SetListing(later);
    QProcess snipe;
    snipe.setProcessEnvironment(Env());
    snipe.start(QStringLiteral(MORVASK_CLI), {u"snipe"_s, m_file, later.item, u"--amount"_s, u"30.00"_s,
                                              u"--user"_s, u"me_myself"_s, u"--before"_s, u"30"_s, u"--hosts"_s,
                                              m_sim->BaseUrl(), u"--now"_s, m_sim->Now().ToText(),
                                              u"--time-differential"_s, u"0"_s});
    QVERIFY(snipe.waitForFinished(30000));
    QCOMPARE(snipe.exitCode(), 0);
    // Drops the delay SetUpSnipe added, so nothing in this test is held back.
    m_sim->ClearFaults();

    QProcess watch;
    StartWatch(watch);
    QByteArray started;
    QElapsedTimer waited;
    waited.start();
    // Reads the output in pieces until "Watching " appears, for at most 30 seconds, so SIGTERM is
    // sent only after the watch has said it is watching. What is read here is not part of out
    // below.
    while (!started.contains("Watching ") && !waited.hasExpired(30000)) {
        QTest::qWait(50);
        started += watch.readAll();
    }
    QVERIFY2(started.contains("Watching "), started.constData());
    QCOMPARE(::kill(pid_t(watch.processId()), SIGTERM), 0);
    QVERIFY(watch.waitForFinished(30000));
    // Holds only what was printed after the text collected in started, so "Stopped." and the
    // pending line must come after "Watching ".
    const QString out = QString::fromUtf8(watch.readAll());
    QVERIFY2(out.contains(u"Stopped."_s), qPrintable(out));
    // The listed time is the firing time, the 30 seconds of --before ahead of later.ends, in the
    // simulator's time.
    QVERIFY2(out.contains(u"still pending, not watched: "_s + later.item + u" at "_s +
                          later.ends.AddSecs(-30).ToText() + u" eBay time"_s),
             qPrintable(out));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, giving qWait and QProcess an event loop without a
// GUI.
QTEST_GUILESS_MAIN(TestCliWatch)
#include "tst_cli_watch.moc"
