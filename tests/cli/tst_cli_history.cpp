#include "CliRun.h"
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/ProgramFolder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

SimListing SimAuction(const QString& item, const QString& title, const char* price)
{
    SimListing l;
    l.item = item;
    l.title = title;
    l.seller = u"sam_seller"_s;
    l.price = M(price);
    l.startPrice = M("1.00");
    l.bids = 3;
    l.highBidder = u"joe_bidder"_s;
    l.starts = kNow.AddDays(-5);
    l.ends = DateTime::FromParts(2004, 2, 11, 15, 30, 0);
    return l;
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

private:
    CliRun Cli(const QStringList& args);
    // A refresh of the file by the companion at an eBay time.
    void RefreshAt(const DateTime& at);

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
    m_file = m_dir->filePath(u"Auctions.dat"_s);
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(u"1001"_s);
    list.AddLoaded(a);
    QVERIFY(list.Save(m_file));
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
    env.remove(u"MORVASK_HOSTS"_s);
    return RunCli(args, env);
}

void TestCliHistory::RefreshAt(const DateTime& at)
{
    m_sim.SetNow(at);
    const CliRun r = Cli({u"refresh"_s, m_file, u"--hosts"_s, m_sim.BaseUrl(), u"--now"_s, at.ToText(),
                          u"--time-differential"_s, u"0"_s});
    QCOMPARE(r.exitCode, 0);
}

void TestCliHistory::historyOfRefreshedListing()
{
    RefreshAt(kNow);
    RefreshAt(kNow.AddSecs(300));
    SimListing l = *m_sim.Listing(u"1001"_s);
    l.price = M("1234.50");
    l.bids = 4;
    l.highBidder = u"ann_bidder"_s;
    l.history.clear();
    m_sim.SetListing(l);
    RefreshAt(kNow.AddSecs(3600));

    CliRun r = Cli({u"history"_s, m_file, u"1001"_s});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, u"Item 1001 - =Brass telescope, boxed (ACTIVE)\n"
                    u"eBay time                  Price  Bids  High bidder  Qty  Reserve  Status\n"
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

QTEST_GUILESS_MAIN(TestCliHistory)
#include "tst_cli_history.moc"
