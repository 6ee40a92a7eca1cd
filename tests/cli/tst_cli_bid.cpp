/*
 * Tests the command-line program's bid and snipe commands end to end against a simulated auction
 * site that runs inside the test process. Before each test, init makes a fresh temporary home
 * directory, resets the simulator to one listing with a known user and password, and writes an
 * auction file that holds that item. The Bid and Snipe helpers then start the program with that
 * home, a fixed locale and the password given only through the environment. Each test checks the
 * exit code and output, the simulator's state or recorded requests, and the auction file reloaded
 * from disk.
 */
#include "CliRun.h"
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Scrambler.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kItem = u"5500123456"_s;
const QString kUser = u"joe_bidder"_s;
// Holds &, # and =, which must be escaped in a form body; the log check for p%26ss looks for the
// escaped form of its start.
const QString kPassword = u"p&ss#w=rd"_s;

using Run = CliRun;

} // namespace

class TestCliBid : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void placesTheBidAndSavesTheFile();
    void passwordNeverFromArguments_data();
    void passwordNeverFromArguments();
    void snipePasswordKeptOrRefused_data();
    void snipePasswordKeptOrRefused();
    void bidOnListingWithSnipe_data();
    void bidOnListingWithSnipe();

private:
    Run Bid(const QStringList& args, const QString& password);
    Run Snipe(const QString& password);
    QString m_file;
    // Held by pointer so init can put a new directory in place for each test; reassigning destroys
    // the previous QTemporaryDir, which removes its directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Started once for the whole run; init reloads its scenario and listing before every test.
    EbaySim m_sim;
};

void TestCliBid::initTestCase()
{
    QVERIFY(m_sim.Start());
}

void TestCliBid::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The listing below ends two days after this simulated now, so a snipe set at the same moment
    // lies well in the future.
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetUser(kUser, kPassword);
    SimListing l;
    l.item = kItem;
    l.title = u"Brass telescope"_s;
    l.seller = u"sam_seller"_s;
    l.price = *Money::Parse(u"12.50"_s, u"."_s);
    l.bids = 3;
    l.highBidder = u"other_one"_s;
    l.ends = DateTime::FromParts(2004, 2, 11, 12, 0, 0);
    m_sim.SetListing(l);
    // Drops any requests made during setup, so passwordNeverFromArguments can expect an empty list
    // when the program sends nothing.
    m_sim.ClearRequests();

    m_file = m_dir->filePath(u"Auctions1.dat"_s);
    Auctions list;
    Auction a;
    a.SetNumber(kItem);
    a.SetDescription(l.title);
    a.SetSeller(l.seller);
    a.SetHighBidder(l.highBidder);
    list.AddLoaded(a);
    QVERIFY(list.Save(m_file));
    list.SetSaveOnDiscard(false);
}

Run TestCliBid::Bid(const QStringList& args, const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_dir->path());
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    // Removes any inherited value, so an empty password argument really means the program gets
    // none.
    env.remove(u"MORVASK_PASSWORD"_s);
    if (!password.isEmpty())
        env.insert(u"MORVASK_PASSWORD"_s, password);
    // A run longer than a minute comes back with exit code -1 and no output.
    return RunCli(QStringList{u"bid"_s} + args, env, 60000);
}

Run TestCliBid::Snipe(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_dir->path());
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.insert(u"MORVASK_PASSWORD"_s, password);
    // No keyring answers, whatever the machine runs: no session bus to reach one.
    env.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, m_dir->path());
    // The program's clock at the simulator's now: a snipe whose moment has passed is refused.
    return RunCli({u"snipe"_s, m_file, kItem, u"--amount"_s, u"30.00"_s, u"--user"_s, kUser, u"--before"_s,
                   u"10"_s, u"--hosts"_s, m_sim.BaseUrl(), u"--now"_s, u"2004-02-09 12:00:00"_s},
                  env, 60000);
}

void TestCliBid::placesTheBidAndSavesTheFile()
{
    const Run r =
        Bid({m_file, kItem, u"--amount"_s, u"30.00"_s, u"--user"_s, kUser, u"--hosts"_s, m_sim.BaseUrl()},
            kPassword);
    QCOMPARE(r.exitCode, 0);
    // Standard output holds only the result line; the progress line goes to standard error.
    QCOMPARE(r.out, u"Bid successfully placed on eBay Auction 5500123456 : You are the high bidder!\n"_s);
    QVERIFY(r.err.contains(u"Placing Bid on eBay Auction 5500123456 : Brass telescope"_s));
    QCOMPARE(m_sim.Listing(kItem)->highBidder, kUser);

    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(m_file));
    const Auction* a = list.Item(kItem);
    QVERIFY(a);
    QCOMPARE(a->MyBidStatus(), u"PLACED"_s);
    QCOMPARE(a->HighBidder(), kUser);
    QCOMPARE(a->MyBidAmount(), Money::FromUnits(30));
    QCOMPARE(a->MyBidQuantity(), qint16(1));
    // The password went out with the bid and is not kept in the file after it.
    QFile file(m_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Looks for the scrambled form, as the file would hold it if the password had been stored.
    QVERIFY(!file.readAll().contains(Scramble(kPassword).toLatin1()));

    QFile log(m_dir->filePath(u"MorvaskLog.txt"_s));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("Finished Placing Bid. Result: BID WAS PLACED AND IS CURRENTLY HIGH BID"));
    QVERIFY(!text.contains(kPassword.toLatin1()));
    // %26 is an escaped &, so this also rules out the start of the password as sent in the form
    // body.
    QVERIFY(!text.contains("p%26ss"));
}

void TestCliBid::passwordNeverFromArguments_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("message");
    QTest::newRow("no password at all") << QStringList() << u"no password given"_s;
    QTest::newRow("password as an argument")
        << QStringList{u"--password"_s, kPassword} << u"never given as an argument"_s;
}

void TestCliBid::passwordNeverFromArguments()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, message);
    const Run r = Bid(QStringList{m_file, kItem, u"--amount"_s, u"30"_s, u"--user"_s, kUser, u"--hosts"_s,
                                  m_sim.BaseUrl()} +
                          extra,
                      QString());
    // Both rows must fail with exit code 2 before any request reaches the simulator.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(m_sim.Requests().isEmpty());
}

void TestCliBid::snipePasswordKeptOrRefused_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("kept");
    // Only a password the file can keep exactly is kept; blanks at either end, or 51 characters,
    // make the snipe be refused.
    QTest::newRow("fits the file") << kPassword << true;
    QTest::newRow("blank at the end") << kPassword + u' ' << false;
    QTest::newRow("blank at the start") << u' ' + kPassword << false;
    QTest::newRow("longer than 50 characters") << QString(51, u'k') << false;
}

void TestCliBid::snipePasswordKeptOrRefused()
{
    QFETCH(QString, password);
    QFETCH(bool, kept);
    // The simulator accepts this exact password, so the bid below succeeds only if the program
    // sends it unchanged, even when the snipe refused it.
    m_sim.SetUser(kUser, password);
    // No keyring answers here: a password the file cannot keep exactly is refused when the snipe is set.
    const Run r = Snipe(password);
    // A refused snipe exits with 1, not the 2 used when no password is given at all.
    QCOMPARE(r.exitCode, kept ? 0 : 1);
    QCOMPARE(r.err.contains(u"This password cannot be kept for a snipe"_s), !kept);
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(m_file));
    const Auction* a = list.Item(kItem);
    // After a refusal the file has no pending status and no stored password for the item.
    QCOMPARE(a->MyBidStatus(), kept ? u"PENDING"_s : QString());
    QCOMPARE(a->MyBidPassword(), kept ? password : QString());

    // The same password places a bid now: it goes out as it was given.
    const Run bid =
        Bid({m_file, kItem, u"--amount"_s, u"30.00"_s, u"--user"_s, kUser, u"--hosts"_s, m_sim.BaseUrl()},
            password);
    QCOMPARE(bid.exitCode, 0);
    QCOMPARE(m_sim.Listing(kItem)->highBidder, kUser);
}

void TestCliBid::bidOnListingWithSnipe_data()
{
    QTest::addColumn<QString>("answer"); // forced on the confirmation
    QTest::addColumn<bool>("snipeKept");
    // The forced answer gives an undetermined result that keeps the snipe; an empty answer leaves
    // the simulator's normal reply, which makes the user high bidder.
    QTest::newRow("10 undetermined") << u"unrecognised"_s << true;
    QTest::newRow("1 high bidder") << QString() << false;
}

void TestCliBid::bidOnListingWithSnipe()
{
    QFETCH(QString, answer);
    QFETCH(bool, snipeKept);
    // Sets a pending snipe of 30.00 before the immediate bid of 40.00.
    QCOMPARE(Snipe(kPassword).exitCode, 0);
    if (!answer.isEmpty()) {
        SimListing l = *m_sim.Listing(kItem);
        l.confirmAnswers << answer;
        m_sim.SetListing(l);
    }
    const Run r =
        Bid({m_file, kItem, u"--amount"_s, u"40.00"_s, u"--user"_s, kUser, u"--hosts"_s, m_sim.BaseUrl()},
            kPassword);
    // The cancellation notice ends the output only when the bid went through as high bidder.
    QCOMPARE(r.out.endsWith(u"\nThe pending snipe on this item was cancelled.\n"_s), !snipeKept);
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(m_file));
    const Auction* a = list.Item(kItem);
    QCOMPARE(a->MyBidStatus(), snipeKept ? u"PENDING"_s : u"PLACED"_s);
    // A kept snipe keeps its 30.00; a placed bid replaces the amount with 40.00.
    QCOMPARE(a->MyBidAmount(), Money::FromUnits(snipeKept ? 30 : 40));
    QCOMPARE(a->MyBidPassword(), snipeKept ? kPassword : QString());
}

// Runs the tests with a non-GUI application object, since only processes and the simulator are
// used.
QTEST_GUILESS_MAIN(TestCliBid)
#include "tst_cli_bid.moc"
