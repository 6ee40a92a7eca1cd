/*
 * Runs the program's list commands (add, refresh, parse-item, export and mass-add) against the
 * simulated eBay. It checks exit codes, printed lines, the auctions file read back through
 * Auctions and the simulator's request log. Each test gets a fresh temporary home with a settings
 * file that allows one read at a time, so ItemRequests lists item pages in the order the program
 * read them. WriteList builds input files in-process, Fixed pins the eBay host and clock, and Cli
 * clears inherited passwords, hosts and API keys before adding the test's own through m_password
 * and m_extra. Exit code 2 marks refused arguments, 1 a command that ran but failed in part or in
 * whole, and 0 full success.
 */
#include "CliRun.h"
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/ProgramFolder.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QDirIterator>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

using Result = CliRun;

// Returns an empty array when the file cannot be opened.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when every byte was written.
bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// A running listing with three bids at 12.50, ending at 15:30:00 two days after the test's now.
SimListing SimAuction(const QString& item, const QString& title)
{
    SimListing l;
    l.item = item;
    l.title = title;
    l.seller = u"sam_seller"_s;
    l.price = M("12.50");
    l.startPrice = M("1.00");
    l.bids = 3;
    l.highBidder = u"joe_bidder"_s;
    l.starts = kNow.AddDays(-5);
    l.ends = DateTime::FromParts(2004, 2, 11, 15, 30, 0);
    return l;
}

// A bare file record; its description is the old text that a refresh replaces.
Auction Stored(const QString& number, const QString& description)
{
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(number);
    a.SetDescription(description);
    return a;
}

} // namespace

class TestCliListOps : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void addByItemNumber();
    void refreshAllAndSave();
    void refreshSelected();
    void refreshStopsForSnipeAtGivenTime();
    void parseItemFromSavedPage_data();
    void parseItemFromSavedPage();
    void parseItemOfUnreadablePage();
    void parseItemRefusesOddFiles_data();
    void parseItemRefusesOddFiles();
    void partlyReadFileIsReported_data();
    void partlyReadFileIsReported();
    void exportWithItsChecks();
    void massAdd();
    void badArguments_data();
    void badArguments();
    void throughTheApi();

private:
    Result Cli(const QStringList& args, const QString& locale = u"C.UTF-8"_s);
    // The eBay options every run gets, so results do not depend on the machine or the hour.
    QStringList Fixed() const;
    QString WriteList(const QList<Auction>& listings);
    QStringList ItemRequests() const;

    EbaySim m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_password; // MORVASK_PASSWORD of the next runs, when not empty
    QProcessEnvironment m_extra; // more environment of the next runs
};

void TestCliListOps::initTestCase()
{
    QVERIFY(m_sim.Start());
}

void TestCliListOps::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    // Only 1001 and 1003 exist on the simulator, so 1002 and 9999 fail to read.
    m_sim.SetListing(SimAuction(u"1001"_s, u"Brass telescope"_s));
    m_sim.SetListing(SimAuction(u"1003"_s, u"Pocket watch"_s));
    m_sim.ClearRequests();
    // The password and extra environment start empty in every test.
    m_password.clear();
    m_extra.clear();
    // One listing read at a time, so the order of the requests is the list's (reading several at once is
    // tested with the list operations).
    QDir().mkpath(m_dir->filePath(u"config/Morvask"_s));
    QFile settings(m_dir->filePath(u"config/Morvask/Hollin.ini"_s));
    QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("[Preference]\nParallelReads=1\n") > 0);
}

void TestCliListOps::cleanupTestCase()
{
    m_sim.Stop();
}

Result TestCliListOps::Cli(const QStringList& args, const QString& locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_dir->path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir->filePath(u"config"_s));
    env.insert(u"LC_ALL"_s, locale);
    env.remove(u"MORVASK_HOSTS"_s);
    // The inherited password and API keys are removed so the machine's own cannot take part; the
    // test's values are added afterwards.
    env.remove(u"MORVASK_PASSWORD"_s);
    if (!m_password.isEmpty())
        env.insert(u"MORVASK_PASSWORD"_s, m_password);
    env.remove(u"MORVASK_EBAY_CLIENT_ID"_s);
    env.remove(u"MORVASK_EBAY_CLIENT_SECRET"_s);
    // Inserted last, so m_extra overrides anything set above.
    env.insert(m_extra);
    return RunCli(args, env);
}

QStringList TestCliListOps::Fixed() const
{
    return {u"--hosts"_s, m_sim.BaseUrl(), u"--now"_s, u"2004-02-09 12:00:00"_s, u"--time-differential"_s,
            u"0"_s};
}

QString TestCliListOps::WriteList(const QList<Auction>& listings)
{
    // Always the same file name in the test's folder, so each call replaces the previous list.
    const QString path = m_dir->filePath(u"Auctions.dat"_s);
    Auctions list;
    list.SetSaveOnDiscard(false);
    for (const Auction& a : listings)
        list.AddLoaded(a);
    return list.Save(path) ? path : QString();
}

QStringList TestCliListOps::ItemRequests() const
{
    QStringList items;
    for (const SimRequest& r : m_sim.Requests()) {
        // "ViewItem&item=" is 14 characters, so mid(p + 14) keeps what follows: a target ending in
        // ViewItem&item=1001 gives 1001.
        const qsizetype p = r.target.indexOf(u"ViewItem&item="_s);
        if (p >= 0)
            items << r.target.mid(p + 14);
    }
    return items;
}

void TestCliListOps::addByItemNumber()
{
    const QString path = m_dir->filePath(u"New.dat"_s);
    Result r = Cli(QStringList{u"add"_s, path, u"1001"_s, u"9999"_s} + Fixed());
    // Exit 1 because 9999 could not be added, though 1001 was written.
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, u"1001\tadded\tBrass telescope\n9999\tnot added\n"_s);
    const QByteArray first = ReadAll(path);
    // The size pins the bytes written for one record, so the next check can show that the second
    // add leaves them as they were.
    QCOMPARE(first.size(), 1064 + 2);

    r = Cli(QStringList{u"add"_s, path, u"1003"_s} + Fixed());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, u"1003\tadded\tPocket watch\n"_s);
    // The second add appends: the file still starts with the first run's bytes.
    QVERIFY(ReadAll(path).startsWith(first));

    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Item(0).Description(), u"Brass telescope"_s);
    QCOMPARE(list.Item(1).Description(), u"Pocket watch"_s);
    // One page read per number, in the order given, the failed 9999 included.
    QCOMPARE(ItemRequests(), (QStringList{u"1001"_s, u"9999"_s, u"1003"_s}));
}

void TestCliListOps::refreshAllAndSave()
{
    const QString path =
        WriteList({Stored(u"1001"_s, u"old"_s), Stored(u"1002"_s, u"gone"_s), Stored(u"1003"_s, u"watch"_s)});
    // 1002 is not on the simulator, so the run exits 1, yet the other readings are still saved.
    const Result r = Cli(QStringList{u"refresh"_s, path} + Fixed());
    QCOMPARE(r.exitCode, 1);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    // Tab-separated fields: number, result, price with currency, bids, and the title last.
    QVERIFY2(lines[0].startsWith(u"1001\tok\t12.50 USD\t3\t"_s), qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith(u"\tBrass telescope"_s));
    QVERIFY2(lines[1].startsWith(u"1002\tfailed\t"_s), qPrintable(lines[1]));
    QVERIFY(lines[2].startsWith(u"1003\tok\t"_s));

    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QCOMPARE(list.Item(u"1001"_s)->Description(), u"Brass telescope"_s);
    // The failure is kept for each item in the file; 1003 read fine and is not flagged.
    QVERIFY(list.Item(u"1002"_s)->LastRefreshFailed());
    QVERIFY(!list.Item(u"1003"_s)->LastRefreshFailed());
}

void TestCliListOps::refreshSelected()
{
    const QString path =
        WriteList({Stored(u"1001"_s, u"old"_s), Stored(u"1002"_s, u"gone"_s), Stored(u"1003"_s, u"watch"_s)});
    // A comma-separated selection is read in the order given, not the file's order, and nothing
    // else is read.
    Result r = Cli(QStringList{u"refresh"_s, path, u"1003,1001"_s} + Fixed());
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(u"1003\tok\t"_s));
    QVERIFY(lines[1].startsWith(u"1001\tok\t"_s));
    QCOMPARE(ItemRequests(), (QStringList{u"1003"_s, u"1001"_s}));

    // A failure among the selected listings is reported.
    r = Cli(QStringList{u"refresh"_s, path, u"1002"_s} + Fixed());
    // A selection holding only a failing item also exits 1.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.startsWith(u"1002\tfailed\t"_s));
}

void TestCliListOps::refreshStopsForSnipeAtGivenTime()
{
    Auction sniped = Stored(u"1003"_s, u"watch"_s);
    sniped.SetMyBidStatus(u"PENDING"_s);
    sniped.SetMyBidWhenToPlace(DateTime::FromParts(2004, 2, 9, 15, 0, 30)); // eBay time
    const QString path = WriteList({Stored(u"1001"_s, u"old"_s), sniped});
    // Local noon is eBay 15:00 three hours ahead: the snipe is 30 seconds away.
    QStringList args{u"refresh"_s,
                     path,
                     u"--hosts"_s,
                     m_sim.BaseUrl(),
                     u"--now"_s,
                     u"2004-02-09 12:00:00"_s,
                     u"--time-differential"_s,
                     u"3"_s};
    // --time-differential 3 adds three hours, so local noon is eBay 15:00:00. The snipe at
    // 15:00:30 is then 30 s away, inside the 60 s limit, so refresh stops before its first item
    // and exits 0.
    Result r = Cli(args);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains(
                 u"Cancelling refresh operation at item number 1001 because a pending snipe is due in 60 "
                 u"seconds or less!"_s),
             qPrintable(r.err));
    QVERIFY(ItemRequests().isEmpty());

    // An hour earlier it refreshes.
    args[5] = u"2004-02-09 11:00:00"_s;
    // args[5] is the --now value. At local 11:00:00, eBay time is 14:00:00 and the snipe is 60 min
    // 30 s away, so both items are read in file order.
    r = Cli(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(ItemRequests(), (QStringList{u"1001"_s, u"1003"_s}));
}

void TestCliListOps::parseItemFromSavedPage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << u"C.UTF-8"_s;
    QTest::newRow("German separators") << u"de_DE.UTF-8"_s;
}

void TestCliListOps::parseItemFromSavedPage()
{
    QFETCH(QString, locale);
    const QString page = m_dir->filePath(u"item.htm"_s);
    // The page is the simulator's own item page. The request made to fetch it is cleared, so the
    // final check covers only the program.
    QVERIFY(WriteAll(page, m_sim.Page(u"/ws/eBayISAPI.dll?ViewItem&item=1001"_s)));
    m_sim.ClearRequests();

    const Result r = Cli(QStringList{u"parse-item"_s, u"--item"_s, u"1001"_s, page, u"--json"_s, u"--now"_s,
                                     u"2004-02-09 12:00:00"_s},
                         locale);
    QCOMPARE(r.exitCode, 0);
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    QCOMPARE(o.value(u"RefreshResult"_s).toBool(false), true);
    QCOMPARE(o.value(u"Number"_s).toString(), u"1001"_s);
    QCOMPARE(o.value(u"Description"_s).toString(), u"Brass telescope"_s);
    // The price comes as a JSON string with a decimal point, whatever the locale.
    QCOMPARE(o.value(u"CurrentPrice"_s).toString(), u"12.5"_s);
    QCOMPARE(o.value(u"Bids"_s).toInt(), 3);
    QCOMPARE(o.value(u"HighBidder"_s).toString(), u"joe_bidder"_s);
    QCOMPARE(o.value(u"Seller"_s).toString(), u"sam_seller"_s);
    QCOMPARE(o.value(u"EndTime"_s).toString(), u"2004-02-11 15:30:00"_s);
    // Nothing went to the network.
    QVERIFY(m_sim.Requests().isEmpty());
}

void TestCliListOps::parseItemOfUnreadablePage()
{
    const QString page = m_dir->filePath(u"other.htm"_s);
    QVERIFY(WriteAll(page, "<html><head><title>Something else</title></head><body>no listing</body></html>"));
    Result r = Cli({u"parse-item"_s, u"--item"_s, u"1001"_s, page, u"--json"_s});
    QCOMPARE(r.exitCode, 1);
    // The default of true means a missing key also fails the check.
    QCOMPARE(QJsonDocument::fromJson(r.out.toUtf8()).object().value(u"RefreshResult"_s).toBool(true), false);

    // Without --json the same fields print as Key: value lines, and the number is still given.
    r = Cli({u"parse-item"_s, u"--item"_s, u"1001"_s, page});
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.contains(u"RefreshResult: false\n"_s));
    QVERIFY(r.out.contains(u"Number: 1001\n"_s));
}

void TestCliListOps::parseItemRefusesOddFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    QTest::newRow("pipe") << u"fifo"_s << u"not a regular file"_s;
    QTest::newRow("folder") << u"folder"_s << u"not a regular file"_s;
    // One byte over 32 MB is enough to be refused.
    QTest::newRow("over the limit") << u"big"_s << u"larger than the limit of 32 MB"_s;
    QTest::newRow("missing") << u"missing"_s << u"no such file"_s;
}

void TestCliListOps::parseItemRefusesOddFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    // For the missing row, nothing is created at this path.
    const QString page = m_dir->filePath(u"page"_s);
    if (kind == u"fifo") {
        // Reading a pipe nobody writes to would wait for ever.
        QCOMPARE(::mkfifo(QFile::encodeName(page).constData(), 0600), 0);
    } else if (kind == u"folder") {
        QVERIFY(QDir().mkdir(page));
    } else if (kind == u"big") {
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(32 * 1024 * 1024 + 1)); // sparse: no time, no disk
    }
    const Result r = Cli({u"parse-item"_s, u"--item"_s, u"1001"_s, page});
    // Each odd file is refused as an argument error, with one exact message and no output.
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err, u"morvask-cli: cannot read "_s + page + u": "_s + why + u'\n');
    QCOMPARE(r.out, QString());
}

void TestCliListOps::partlyReadFileIsReported_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::newRow("refresh") << QStringList{u"refresh"_s} << u"1001\tok\t"_s;
    QTest::newRow("add") << QStringList{u"add"_s, u"@"_s, u"1003"_s} << u"1003\tadded\tPocket watch\n"_s;
    QTest::newRow("export") << QStringList{u"export"_s, u"@"_s, u"out.prn"_s} << QString();
    QTest::newRow("mass-add") << QStringList{u"mass-add"_s, u"@"_s, u"--seller"_s, u"sam_seller"_s}
                              << u"1003\tadded\tPocket watch\n"_s;
}

void TestCliListOps::partlyReadFileIsReported()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    const QString path = WriteList({Stored(u"1001"_s, u"old"_s)});
    QFile file(path);
    // A trailing line that is not a record makes the file only partly readable.
    QVERIFY(file.open(QIODevice::Append));
    file.write("a line that is no record\r\n");
    file.close();
    // The bytes as found, to compare with the copy the program keeps.
    const QByteArray found = ReadAll(path);

    // The refresh row gets the path as its file argument; the other rows hold @ in that place, and
    // it is replaced.
    if (args.size() == 1)
        args << path;
    else
        args[1] = path;
    // Export gets no Fixed options; its output name is turned into a path in the test's folder.
    if (args[0] != u"export")
        args += Fixed();
    else
        args[2] = m_dir->filePath(args[2]);
    const Result r = Cli(args);
    // Each command does its work, yet exits 1 because of the left-out record.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
    QVERIFY2(r.err.contains(u"morvask-cli: 1 record of "_s + path +
                            u" could not be read and was left out (see the log). The file as it was found is "
                            u"kept as "_s +
                            path + u".unreadable.\n"_s),
             qPrintable(r.err));
    // The kept copy matches the file byte for byte as it was before the run.
    QCOMPARE(ReadAll(path + u".unreadable"_s), found);
}

void TestCliListOps::exportWithItsChecks()
{
    Auction a = Stored(u"1001"_s, u"Brass telescope"_s);
    a.SetCurrentPrice(M("1234.5"));
    a.SetAuctionCurrency(u"USD"_s);
    a.SetEndTime(u"2004-02-11 15:30:00"_s);
    const QString path = WriteList({a});
    // The file's bytes, to show later that the refused export to itself leaves them alone.
    const QByteArray file = ReadAll(path);
    const QString out = m_dir->filePath(u"out.prn"_s);

    Result r = Cli({u"export"_s, path, out});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.contains(u"File Exported: "_s));
    // Lines end in CRLF, so splitting at LF gives the header, the record with a trailing CR, and
    // an empty rest.
    const QList<QByteArray> lines = ReadAll(out).split('\n');
    QCOMPARE(lines.size(), 3);
    // The record's price, 1234.5 in USD, is written as $1,234.50.
    QVERIFY(lines[0].startsWith("Item Number\tDescription\t"));
    // The Buy It Now column comes back from the file with its blanks, and is written as held.
    QCOMPARE(lines[1],
             QByteArray("1001\tBrass telescope\tno reserve\t$1,234.50\t          \t0\t0\t\t\tN/A\tN/A\t"
                        "2004-02-11 15:30:00\r"));

    // An existing file is kept unless the user said beforehand to replace it.
    QVERIFY(WriteAll(out, "keep\r\n"));
    r = Cli({u"export"_s, path, out});
    // Without --force an existing target is kept: exit 1, the question on stderr and the old bytes
    // unchanged.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"Overwrite File?: The file "_s + out +
                           u" already exists. Do you wish to replace it?"_s));
    QCOMPARE(ReadAll(out), QByteArray("keep\r\n"));
    r = Cli({u"export"_s, path, out, u"--force"_s});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(ReadAll(out).startsWith("Item Number"));

    // The open auctions file is never the export's target.
    r = Cli({u"export"_s, path, path, u"--force"_s});
    // Naming the auctions file itself as the target is refused even with --force, and the file
    // stays unchanged.
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains(u"File Error: You can not save an export file"_s));
    QCOMPARE(ReadAll(path), file);
}

void TestCliListOps::massAdd()
{
    // sam_seller sells both listings, one of them tracked already; demo_buyer watches the other and a
    // number eBay no longer shows.
    QVERIFY(m_sim.LoadScenario(
        R"({"now": "2004-02-09 12:00:00", "users": [{"id": "demo_buyer", "password": "pw"}],
                                   "watchLists": {"demo_buyer": ["1003", "9999"]}})"));
    m_sim.SetListing(SimAuction(u"1001"_s, u"Brass telescope"_s));
    m_sim.SetListing(SimAuction(u"1003"_s, u"Pocket watch"_s));
    const QString path = WriteList({Stored(u"1001"_s, u"telescope"_s)});

    Result r = Cli(QStringList{u"mass-add"_s, path, u"--seller"_s, u"sam_seller"_s} + Fixed());
    // The seller's two listings are found. 1001 is already in the file, so only 1003 is added and
    // the run exits 0.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, u"1003\tadded\tPocket watch\n"_s);
    // The confirmation question shows on stderr, and the run still goes on to add the listing.
    QVERIFY2(r.err.contains(u"One auction found (eBay Item 1003). Do you wish to add this auction?"_s),
             qPrintable(r.err));
    QVERIFY(r.err.contains(u"Finished loading auctions!"_s));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QCOMPARE(list.Count(), 2);

    // The watch list: what is left is a number that cannot be added.
    m_password = u"pw"_s;
    // The watch list needs the buyer to sign in, with the password passed through the environment.
    // 1003 is now in the file, so only 9999 remains, and it cannot be added.
    r = Cli(QStringList{u"mass-add"_s, path, u"--watch-list"_s, u"demo_buyer"_s, u"--limit"_s, u"5"_s} +
            Fixed());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, u"9999\tnot added\n"_s);
    QVERIFY(r.err.contains(u"Unable to add 1 item(s)."_s));

    m_password = u"not it"_s;
    // The simulator's sign-in is made to fail as for a wrong password.
    m_sim.AddFault(u"SignInWelcome"_s, SimFaultKind::WrongPassword, -1);
    r = Cli(QStringList{u"mass-add"_s, path, u"--watch-list"_s, u"demo_buyer"_s} + Fixed());
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(u"Incorrect user ID and/or password"_s), qPrintable(r.err));
    // The refused password never appears in the messages.
    QVERIFY(!r.err.contains(u"not it"_s));
    // Faults are cleared so they do not reach later runs on this simulator, which lives for the
    // whole test case.
    m_sim.ClearFaults();
}

void TestCliListOps::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("add without items") << QStringList{u"add"_s, u"x.dat"_s};
    QTest::newRow("refresh of a missing file") << QStringList{u"refresh"_s, u"missing.dat"_s};
    QTest::newRow("bad --now") << QStringList{u"refresh"_s, u"x.dat"_s, u"--now"_s, u"noon"_s};
    QTest::newRow("--hosts without value") << QStringList{u"add"_s, u"x.dat"_s, u"1"_s, u"--hosts"_s};
    QTest::newRow("parse-item without --item") << QStringList{u"parse-item"_s, u"page.htm"_s};
    QTest::newRow("export with one file") << QStringList{u"export"_s, u"x.dat"_s};
    QTest::newRow("mass-add without a source") << QStringList{u"mass-add"_s, u"x.dat"_s};
    QTest::newRow("mass-add with two sources")
        << QStringList{u"mass-add"_s, u"x.dat"_s, u"--seller"_s, u"a"_s, u"--bidder"_s, u"b"_s};
    QTest::newRow("mass-add with limit 0")
        << QStringList{u"mass-add"_s, u"x.dat"_s, u"--seller"_s, u"a"_s, u"--limit"_s, u"0"_s};
    QTest::newRow("an unknown source") << QStringList{u"refresh"_s, u"x.dat"_s, u"--source"_s, u"feed"_s};
    QTest::newRow("--source without value") << QStringList{u"add"_s, u"x.dat"_s, u"1"_s, u"--source"_s};
    // A password given as an argument is refused; runs pass it through the environment instead.
    QTest::newRow("mass-add with a password argument")
        << QStringList{u"mass-add"_s, u"x.dat"_s, u"--watch-list"_s, u"a"_s, u"--password"_s, u"pw"_s};
}

void TestCliListOps::badArguments()
{
    QFETCH(QStringList, args);
    const Result r = Cli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(!r.err.isEmpty());
    // No item page was requested, so each refusal comes before any reading.
    QVERIFY(ItemRequests().isEmpty());
}

void TestCliListOps::throughTheApi()
{
    // Keys of the scenario's own, so the simulator's defaults cannot pass for them.
    m_sim.SetApi(SimApiConfig{{{u"cli-app"_s, u"Zq7-recognisable-secret"_s}}, 5000, 7200});
    m_extra.insert(u"MORVASK_EBAY_CLIENT_ID"_s, u"cli-app"_s);
    m_extra.insert(u"MORVASK_EBAY_CLIENT_SECRET"_s, u"Zq7-recognisable-secret"_s);
    const QString path = m_dir->filePath(u"Api.dat"_s);
    // --source api reads through the API, so no item page is requested.
    Result r = Cli(QStringList{u"add"_s, path, u"1001"_s, u"9999"_s, u"--source"_s, u"api"_s} + Fixed());
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.out, u"1001\tadded\tBrass telescope\n9999\tnot added\n"_s);
    QVERIFY(ItemRequests().isEmpty());
    QStringList browse;
    for (const SimRequest& q : m_sim.Requests())
        if (q.path.startsWith(u"/buy/browse/"_s))
            browse << q.target;
    // One lookup by the item number per item, in the order given.
    QCOMPARE(browse, (QStringList{u"/buy/browse/v1/item/get_item_by_legacy_id?legacy_item_id=1001"_s,
                                  u"/buy/browse/v1/item/get_item_by_legacy_id?legacy_item_id=9999"_s}));

    // A full refresh follows the schedule: read a moment ago, two days from its end, the listing waits.
    m_sim.ClearRequests();
    r = Cli(QStringList{u"refresh"_s, path, u"--source"_s, u"api"_s} + Fixed());
    QCOMPARE(r.exitCode, 0);
    QVERIFY(m_sim.Requests().isEmpty());
    // Asked for by number, it is read: compact, by the item id the first run kept beside the file.
    r = Cli(QStringList{u"refresh"_s, path, u"1001"_s, u"--source"_s, u"api"_s} + Fixed());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith(u"1001\tok\t12.50 USD\t3\t"_s), qPrintable(r.out));
    QVERIFY(!m_sim.Requests().isEmpty());
    // The item id kept from the first run, v1|1001|0, is sent with its bars percent-encoded as
    // %7C, asking for the compact field group.
    QCOMPARE(m_sim.Requests().last().target, u"/buy/browse/v1/item/v1%7C1001%7C0?fieldgroups=COMPACT"_s);

    // Wrong keys: a clear message, and the file as it was.
    const QByteArray before = ReadAll(path);
    // Replacing the secret in m_extra overrides the right one for the next run.
    m_extra.insert(u"MORVASK_EBAY_CLIENT_SECRET"_s, u"wrong"_s);
    r = Cli(QStringList{u"refresh"_s, path, u"1001"_s, u"--source"_s, u"api"_s} + Fixed());
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(u"eBay refused the API keys (invalid_client)"_s), qPrintable(r.err));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QCOMPARE(list.Item(u"1001"_s)->Description(), u"Brass telescope"_s);
    // Same description and same size: the failed run left the file as it was.
    QVERIFY(ReadAll(path).size() == before.size());

    // The secret is nowhere in what the runs wrote or said.
    QDirIterator files(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Every file under the home, hidden ones and subfolders included, is scanned for the secret,
    // and then both outputs of the last run.
    while (files.hasNext()) {
        const QString file = files.next();
        QVERIFY2(!ReadAll(file).contains("Zq7-recognisable-secret"), qPrintable(file));
    }
    QVERIFY(!r.out.contains(u"Zq7"_s) && !r.err.contains(u"Zq7"_s));
}

QTEST_GUILESS_MAIN(TestCliListOps)
#include "tst_cli_listops.moc"
