/*
 * Runs the command-line program against a simulated eBay to check how snipe --group is checked,
 * written into the auctions file and shown. Each test gets a fresh temporary home and three
 * listings that end seconds apart. Snipe builds the snipe arguments with a fixed eBay clock and
 * hands them to Cli, which starts the program, waits for it and returns its exit code and both
 * outputs. The tests then read the file back through Auctions or as raw bytes, and check the
 * simulator's request log to show that refused commands sent nothing.
 */
#include "EbaySim.h"
#include "core/Auctions.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUser = u"joe_bidder"_s;
const QString kPassword = u"sesame"_s;

// Result of one run. exitCode stays -1 when the program does not finish within the wait or does
// not exit normally, so a test expecting 0, 1 or 2 cannot pass on a hang or a crash.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// Snipe groups from the terminal: snipe --group stores the group in the file, show prints it.
class TestCliGroup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void snipeStoresTheGroup();
    void badGroupIsRefused_data();
    void badGroupIsRefused();
    void fileKeepsNameAndCount_data();
    void fileKeepsNameAndCount();
    void pastMomentIsRefused_data();
    void pastMomentIsRefused();

private:
    Run Cli(const QStringList& args);
    Run Snipe(const QString& item, const QString& group, const QString& before = u"30"_s);
    QString m_file;
    std::unique_ptr<QTemporaryDir> m_dir;
    EbaySim m_sim;
};

void TestCliGroup::initTestCase()
{
    QVERIFY(m_sim.Start());
}

void TestCliGroup::init()
{
    // A new temporary folder for each test, so m_file never exists when a test starts;
    // badGroupIsRefused and pastMomentIsRefused rely on that.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    m_sim.SetUser(kUser, kPassword);
    // Listings 5500123450 to 5500123452, each with one bid by another user. Their ends work out as
    // i 0 → 13:00:00, i 1 → 13:00:02 and i 2 → 13:00:22, an hour after the scenario's noon.
    for (int i = 0; i < 3; ++i) {
        SimListing l;
        l.item = u"550012345"_s + QString::number(i);
        l.title = u"Camera "_s + QString::number(i);
        l.seller = u"sam_seller"_s;
        l.price = Money::FromUnits(10);
        l.bids = 1;
        l.highBidder = u"other_one"_s;
        // Two ending 2 s apart, the third 20 s later.
        l.ends = DateTime::FromParts(2004, 2, 9, 13, 0, 0).AddSecs(i == 2 ? 22 : i * 2);
        m_sim.SetListing(l);
    }
    // Drops the requests made while setting up, so the checks of Requests() see only what the
    // program sent.
    m_sim.ClearRequests();
    m_file = m_dir->filePath(u"Auctions1.dat"_s);
}

Run TestCliGroup::Cli(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home and configuration point into the test's folder so the user's own settings and files
    // take no part, and the C locale keeps the compared text fixed.
    env.insert(u"MORVASK_HOME"_s, m_dir->path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir->filePath(u"config"_s));
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.insert(u"MORVASK_PASSWORD"_s, kPassword);
    p.setProcessEnvironment(env);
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

Run TestCliGroup::Snipe(const QString& item, const QString& group, const QString& before)
{
    // The companion's clock at the simulator's eBay time.
    QStringList args{u"snipe"_s,  m_file,          item,     u"--amount"_s, u"30.00"_s,
                     u"--user"_s, kUser,           u"--hosts"_s, m_sim.BaseUrl(), u"--now"_s,
                     u"2004-02-09 12:00:00"_s, u"--time-differential"_s, u"0"_s};
    // A null before or group leaves its option out. The default of 30 is not null, so only an
    // explicit QString() drops --before, and the blank group " " is still passed.
    if (!before.isNull())
        args << u"--before"_s << before;
    if (!group.isNull())
        args << u"--group"_s << group;
    return Cli(args);
}

void TestCliGroup::snipeStoresTheGroup()
{
    Run r = Snipe(u"5500123450"_s, u"camera:2"_s, u"5"_s);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(u"Group camera: 2 wanted."_s), qPrintable(r.out));
    // A member ending 2 s later: the set-up warns that both may fire.
    r = Snipe(u"5500123451"_s, u"Camera"_s, u"5"_s);
    QCOMPARE(r.exitCode, 0);
    // The warning names the first listing although its group was given as camera in lower case, so
    // members are matched regardless of letter case.
    QVERIFY2(r.err.contains(
                 u"Another listing of group \"Camera\" ends within seconds of this one (5500123450)."_s),
             qPrintable(r.err));
    // 20 s later: no warning; without --group the listing stays out of any group.
    r = Snipe(u"5500123452"_s, u"Camera"_s, u"5"_s);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(!r.err.contains(u"Another listing"_s), qPrintable(r.err));

    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(m_file));
    // The last set count is the group's: every member agrees.
    QCOMPARE(list.Item(u"5500123450"_s)->MyBidGroup(), u"camera              "_s);
    // Stored names are padded with blanks to 20 characters. After the later snipes gave the group
    // with no count, the first member's name no longer carries the :2 it was given, and it keeps
    // its own lower case.
    QCOMPARE(list.Item(u"5500123451"_s)->MyBidGroup(), u"Camera              "_s);
    QCOMPARE(list.Item(u"5500123452"_s)->MyBidGroup(), u"Camera              "_s);

    // With no group given, the listing keeps the group it had, and --before falls back to 30.
    r = Snipe(u"5500123452"_s, QString());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(list.Load(m_file));
    QCOMPARE(list.Item(u"5500123452"_s)->MyBidGroup(), u"Camera              "_s); // kept when not given

    r = Cli({u"show"_s, m_file});
    QCOMPARE(r.exitCode, 0);
    // The first output line is the header, with Group as its last column. The third line is the
    // first listing, shown with the blanks of its stored name dropped.
    const QStringList lines = r.out.split(u'\n');
    QVERIFY2(lines.value(0).endsWith(u"Group"_s), qPrintable(r.out));
    QVERIFY2(lines.value(2).startsWith(u"5500123450"_s) && lines.value(2).endsWith(u"  camera"_s),
             qPrintable(r.out));
}

void TestCliGroup::badGroupIsRefused_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("message");
    // The name limit is 20 characters, so 21 is refused. The count must be 1 to 999, and a blank
    // name counts as none.
    QTest::newRow("21 characters") << u"abcdefghijklmnopqrstu"_s << u"longer than 20 characters"_s;
    QTest::newRow("count zero") << u"lens:0"_s << u"must be a whole number from 1 to 999"_s;
    QTest::newRow("empty") << u" "_s << u"--group takes a name"_s;
}

void TestCliGroup::badGroupIsRefused()
{
    QFETCH(QString, group);
    QFETCH(QString, message);
    const Run r = Snipe(u"5500123450"_s, group);
    // Exit code 2 marks a refused argument. Nothing is written and no request reaches the
    // simulator, so the check comes before any network use.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(!QFile::exists(m_file));
    QVERIFY(m_sim.Requests().isEmpty());
}

void TestCliGroup::fileKeepsNameAndCount_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("stored");
    // A 20-character name fills the column exactly. lens:12 (7 characters) gets 13 blanks, and
    // abcdefghijklmno:123 (19 characters) gets one.
    QTest::newRow("twenty-character name") << u"abcdefghijklmnopqrst"_s << u"abcdefghijklmnopqrst"_s;
    QTest::newRow("suffix") << u"lens:12"_s << u"lens:12             "_s;
    QTest::newRow("name and suffix fill the column") << u"abcdefghijklmno:123"_s << u"abcdefghijklmno:123 "_s;
}

void TestCliGroup::fileKeepsNameAndCount()
{
    QFETCH(QString, group);
    QFETCH(QString, stored);
    QCOMPARE(Snipe(u"5500123452"_s, group).exitCode, 0);
    QFile raw(m_file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(raw.readAll().contains(stored.toLatin1()));
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        QVERIFY(list.Load(m_file));
        QCOMPARE(list.Item(u"5500123452"_s)->MyBidGroup(), stored);
        QVERIFY(list.Save());
    }
    Auctions again;
    again.SetSaveOnDiscard(false);
    QVERIFY(again.Load(m_file));
    QCOMPARE(again.Item(u"5500123452"_s)->MyBidGroup(), stored);
}

void TestCliGroup::pastMomentIsRefused_data()
{
    QTest::addColumn<QStringList>("moment");
    QTest::addColumn<QString>("message");
    // eBay time is 2004-02-09 12:00:00; the listing ends at 13:00:00.
    QTest::newRow("--at an hour ago")
        << QStringList{u"--at"_s, u"2004-02-09 11:00:00"_s}
        << u"the moment 2004-02-09 11:00:00 eBay time has passed already (eBay time is 2004-02-09 12:00:00)"_s;
    QTest::newRow("--at now") << QStringList{u"--at"_s, u"2004-02-09 12:00:00"_s}
                              << u"the moment 2004-02-09 12:00:00 eBay time has passed already"_s;
    // --before 7200 counted back from the 13:00:00 end gives 11:00:00, an hour before eBay's now.
    QTest::newRow("--before more than is left")
        << QStringList{u"--before"_s, u"7200"_s}
        << u"the moment 2004-02-09 11:00:00 eBay time has passed already"_s;
}

void TestCliGroup::pastMomentIsRefused()
{
    QFETCH(QStringList, moment);
    QFETCH(QString, message);
    Run r = Cli(QStringList{u"snipe"_s, m_file, u"5500123450"_s, u"--amount"_s, u"30.00"_s, u"--user"_s, kUser,
                            u"--hosts"_s, m_sim.BaseUrl(), u"--now"_s, u"2004-02-09 12:00:00"_s,
                            u"--time-differential"_s, u"0"_s} +
                moment);
    // Exit code 1, not 2: the arguments parse, and the moment is refused against eBay time.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Nothing stored: a snipe of the past would fire at once at the next watch.
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(!QFile::exists(m_file) || (list.Load(m_file) && !list.Contains(u"5500123450"_s)));
}

QTEST_GUILESS_MAIN(TestCliGroup)
#include "tst_cli_group.moc"
