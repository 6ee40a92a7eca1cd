/*
 * Checks the history and sold commands against the price histories that refresh runs build beside
 * auctions files. Each test gets a fresh temporary home holding a one-item file for listing 1001.
 * RefreshAt sets the simulator's clock and runs refresh at the same eBay time, so the history
 * gathers readings at known moments. The tests compare the exact text and CSV output, the exit
 * codes and messages of refusals, and the sold search with its price summary across several files.
 */
#include "CliRun.h"
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/ProgramFolder.h"
#include "support/SimListings.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

SimListing SimAuction(const QString& item, const QString& title, const char* price)
{
    // The listing ends at 15:30:00, two days after the test's now.
    return SimRunningAuction(item, title, M(price), kNow, DateTime::FromParts(2004, 2, 11, 15, 30, 0));
}

} // namespace

class TestCliHistory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void historyOfRefreshedListing();
    void historyRefusals_data();
    void historyRefusals();
    void soldAcrossHistories();

private:
    CliRun Cli(const QStringList& args);
    // A refresh of the file by the companion at an eBay time.
    void RefreshAt(const DateTime& at, const QString& file = QString());
    QString WriteList(const QString& name, const QString& item);

    EbaySim m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestCliHistory::initTestCase()
{
    QVERIFY(m_sim.Start());
}

void TestCliHistory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    // A seller's title that a spreadsheet would take for a formula.
    m_sim.SetListing(SimAuction(u"1001"_s, u"=Brass telescope, boxed"_s, "12.50"));
    m_file = WriteList(u"Auctions.dat"_s, u"1001"_s);
    QVERIFY(!m_file.isEmpty());
}

QString TestCliHistory::WriteList(const QString& name, const QString& item)
{
    const QString path = m_dir->filePath(name);
    Auctions list;
    list.SetSaveOnDiscard(false);
    // Only the site and number are stored; the title reaches the history through refresh.
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(item);
    list.AddLoaded(a);
    // Returns an empty path when the save fails.
    return list.Save(path) ? path : QString();
}

void TestCliHistory::cleanupTestCase()
{
    m_sim.Stop();
}

CliRun TestCliHistory::Cli(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_dir->path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir->filePath(u"config"_s));
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    // A host setting inherited from the machine is removed, so every run uses only the --hosts it
    // is given.
    env.remove(u"MORVASK_HOSTS"_s);
    return RunCli(args, env);
}

void TestCliHistory::RefreshAt(const DateTime& at, const QString& file)
{
    // The simulator and the program share the same eBay time, with no differential.
    m_sim.SetNow(at);
    const CliRun r = Cli({u"refresh"_s, file.isEmpty() ? m_file : file, u"--hosts"_s, m_sim.BaseUrl(), u"--now"_s, at.ToText(),
                          u"--time-differential"_s, u"0"_s});
    QCOMPARE(r.exitCode, 0);
}

void TestCliHistory::historyOfRefreshedListing()
{
    RefreshAt(kNow);
    // Five minutes later nothing has changed, and the expected output below has no row for this
    // reading.
    RefreshAt(kNow.AddSecs(300));
    SimListing l = *m_sim.Listing(u"1001"_s);
    l.price = M("1234.50");
    l.bids = 4;
    l.highBidder = u"ann_bidder"_s;
    l.history.clear();
    m_sim.SetListing(l);
    // An hour on, the new price, bid count and bidder give the second row.
    RefreshAt(kNow.AddSecs(3600));

    CliRun r = Cli({u"history"_s, m_file, u"1001"_s});
    QCOMPARE(r.exitCode, 0);
    // The text table groups thousands (1,234.50) and prints the title as it is. The CSV below has
    // no separators, a currency column, an empty Reserve field and CRLF line ends.
    QCOMPARE(r.out, u"Item 1001 - =Brass telescope, boxed (ACTIVE)\n"
                    u"eBay time                   Price  Bids  High bidder  Qty  Reserve  Status\n"
                    u"-------------------  ------------  ----  -----------  ---  -------  ------\n"
                    u"2004-02-09 12:00:00     12.50 USD     3  joe_bidder     1           ACTIVE\n"
                    u"2004-02-09 13:00:00  1,234.50 USD     4  ann_bidder     1           ACTIVE\n"_s);

    r = Cli({u"history"_s, m_file, u"1001"_s, u"--csv"_s});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, u"eBay time,Price,Currency,Bids,High bidder,Quantity,Reserve,Status\r\n"
                    u"2004-02-09 12:00:00,12.50,USD,3,joe_bidder,1,,ACTIVE\r\n"
                    u"2004-02-09 13:00:00,1234.50,USD,4,ann_bidder,1,,ACTIVE\r\n"_s);
}

void TestCliHistory::historyRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // With no refresh yet there is no history file, giving exit 2. A history without the item
    // gives 1, and usage errors give 2. Standard output stays empty in every row.
    QTest::newRow("no history beside the file") << QStringList{u"1001"_s} << false << 2 << u"no price history at"_s;
    QTest::newRow("item never kept") << QStringList{u"1002"_s} << true << 1
                                     << u"the price history holds nothing of item 1002"_s;
    QTest::newRow("item missing") << QStringList{} << true << 2 << u"usage: morvask-cli history FILE ITEM"_s;
    QTest::newRow("unknown option") << QStringList{u"1001"_s, u"--json"_s} << true << 2
                                    << u"usage: morvask-cli history FILE ITEM"_s;
}

void TestCliHistory::historyRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(bool, refreshed);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    if (refreshed)
        RefreshAt(kNow);
    const CliRun r = Cli(QStringList{u"history"_s, m_file} + args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestCliHistory::soldAcrossHistories()
{
    // Two auctions files, each with its own history; the search runs over both.
    SimListing other = SimAuction(u"1002"_s, u"Ship's telescope in brass"_s, "80.10");
    // 1002 ends at 12:30:00, half an hour after now. 1003 has no bids and so is no sale.
    other.ends = kNow.AddSecs(1800);
    m_sim.SetListing(other);
    SimListing unsold = SimAuction(u"1003"_s, u"Telescope tripod"_s, "5.00");
    unsold.bids = 0;
    unsold.highBidder.clear();
    m_sim.SetListing(unsold);
    const QString otherFile = WriteList(u"Other.dat"_s, u"1002"_s);
    const QString unsoldFile = WriteList(u"Tripods.dat"_s, u"1003"_s);
    const DateTime after = DateTime::FromParts(2004, 2, 11, 16, 0, 0);
    // All three refreshes come after every end, the latest end being 1001's at 15:30:00.
    RefreshAt(after);
    RefreshAt(after, otherFile);
    RefreshAt(after, unsoldFile);

    // No file is named, yet listings from both files are found. Words match in any order, so
    // "Ship's telescope in brass" is found.
    CliRun r = Cli({u"sold"_s, u"brass telescope"_s});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Five lines, with the header first and the summary last.
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines[0].startsWith(u"Item  Title"_s), qPrintable(r.out));
    QCOMPARE(lines.filter(u"1001  "_s),
             QStringList{u"1001  =Brass telescope, boxed    2004-02-11 15:30:00  12.50 USD     3"_s});
    QCOMPARE(lines.filter(u"1002  "_s),
             QStringList{u"1002  Ship's telescope in brass  2004-02-09 12:30:00  80.10 USD     3"_s});
    // With the two prices 12.50 and 80.10, the points lie on a straight line between them: median
    // 12.50 + 0.5 × 67.60 = 46.30, lower quartile 12.50 + 16.90 = 29.40, upper quartile 12.50 +
    // 50.70 = 63.20.
    QCOMPARE(lines[4], u"2 similar listings sold for USD: lowest 12.50, lower quartile 29.40, median 46.30, "
                       u"upper quartile 63.20, highest 80.10."_s);

    r = Cli({u"sold"_s, u"telescope boxed"_s, u"--csv"_s});
    QCOMPARE(r.exitCode, 0);
    // In CSV the title is quoted because of its comma and prefixed with an apostrophe, so a
    // spreadsheet does not take =Brass as a formula.
    QCOMPARE(r.out, u"Item,Title,Ends,Price,Currency,Bids\r\n"
                    u"1001,\"'=Brass telescope, boxed\",2004-02-11 15:30:00,12.50,USD,3\r\n"_s);

    r = Cli({u"sold"_s, u"tripod"_s});
    // The tripod listing matches by title but had no bids, so it is not a sale: exit 1 and a
    // message.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(u"no sold listing in the price histories is like \"tripod\""_s), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestCliHistory)
#include "tst_cli_history.moc"
