/*
 * Runs morvask-cli as a child process against an auctions file that this test holds locked. Each
 * command that may save must exit 1 with a message naming this process, leave the file's bytes
 * unchanged and send no request to the simulated site. A second test checks that a finished
 * command frees the lock. initTestCase starts the simulator and seeds it once for all cases. Each
 * case rewrites the list with WriteList and then calls Cli, so all rows share the same simulator
 * and temporary folder.
 */
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/AuctionsFileLock.h"
#include "core/ProgramFolder.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// One program per auctions file: every command that may save the file is refused while another program
// (here this test, standing in for the window or a watch) holds it, and the file stays as it was.
class TestCliLock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandsOnAHeldFileAreRefused_data();
    void commandsOnAHeldFileAreRefused();
    void lockEndsWithTheCommand();

private:
    int Cli(const QStringList& args, QString* err = nullptr);
    QString WriteList();

    EbaySim m_sim;
    QTemporaryDir m_dir;
};

// The program folder points at the temporary dir, so the in-process Auctions save lands beside the
// child's files. The fixed scenario time and a listing with the same item number as the pending
// bid in WriteList give refresh, snipe and bid an item to act on.
void TestCliLock::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SetProgramFolder(m_dir.path());
    QVERIFY(m_sim.Start());
    QVERIFY(m_sim.LoadScenario("{\"now\": \"2004-02-09 12:00:00\"}"));
    SimListing l;
    l.item = u"1001"_s;
    l.title = u"Brass telescope"_s;
    l.seller = u"sam_seller"_s;
    l.price = M("12.50");
    l.startPrice = M("1.00");
    l.starts = DateTime::FromParts(2004, 2, 4);
    l.ends = DateTime::FromParts(2004, 2, 11, 15, 30, 0);
    m_sim.SetListing(l);
}

void TestCliLock::cleanupTestCase()
{
    m_sim.Stop();
}

// The child gets the temporary dir as home and config folder and a password in the environment, so
// no prompt can block it. A UTF-8 C locale keeps the matched messages in a fixed form. Standard
// error is read only when err is given.
int TestCliLock::Cli(const QStringList& args, QString* err)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MORVASK_HOME"_s, m_dir.path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
    env.insert(u"MORVASK_PASSWORD"_s, u"sesame"_s);
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVASK_CLI), args);
    // A timeout or crash returns -1, so it can never pass for the expected exit code 1.
    if (!p.waitForFinished(60000))
        return -1;
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Writes one auction with a pending bid on item 1001, overwriting Held.dat on each call so every
// data row starts from the same bytes. It returns an empty string when Save fails, and callers
// check for that.
QString TestCliLock::WriteList()
{
    const QString path = m_dir.filePath(u"Held.dat"_s);
    Auctions list;
    Auction a;
    a.SetNumber(u"1001"_s);
    a.SetDescription(u"Brass telescope"_s);
    a.SetMyBidStatus(u"PENDING"_s);
    a.SetMyBidAmount(M("30.00"));
    a.SetMyBidQuantity(1);
    a.SetMyBidUserID(u"me_myself"_s);
    a.SetMyBidPassword(u"sesame"_s);
    a.SetMyBidWhenToPlace(DateTime::FromParts(2004, 2, 11, 15, 29, 50));
    list.AddLoaded(a);
    list.SetSaveOnDiscard(false);
    return list.Save(path) ? path : QString();
}

void TestCliLock::commandsOnAHeldFileAreRefused_data()
{
    QTest::addColumn<QStringList>("args"); // FILE stands for the auctions file

    // Simulator address, fixed "now" and zero time differential, so the add and refresh rows do
    // not depend on the real clock; the other rows pass only the address.
    const QStringList eBay{
        u"--hosts"_s, m_sim.BaseUrl(), u"--now"_s, u"2004-02-09 12:00:00"_s, u"--time-differential"_s,
        u"0"_s};
    QTest::newRow("add") << (QStringList{u"add"_s, u"FILE"_s, u"1003"_s} + eBay);
    QTest::newRow("refresh") << (QStringList{u"refresh"_s, u"FILE"_s} + eBay);
    QTest::newRow("snipe") << (QStringList{u"snipe"_s, u"FILE"_s, u"1001"_s, u"--amount"_s, u"40"_s,
                                           u"--user"_s, u"me_myself"_s, u"--before"_s, u"5"_s, u"--hosts"_s,
                                           m_sim.BaseUrl()});
    QTest::newRow("bid") << (QStringList{u"bid"_s, u"FILE"_s, u"1001"_s, u"--amount"_s, u"40"_s, u"--user"_s,
                                         u"me_myself"_s, u"--hosts"_s, m_sim.BaseUrl()});
    QTest::newRow("watch") << QStringList{u"watch"_s, u"FILE"_s, u"--hosts"_s, m_sim.BaseUrl()};
}

void TestCliLock::commandsOnAHeldFileAreRefused()
{
    QFETCH(QStringList, args);
    const QString path = WriteList();
    QVERIFY(!path.isEmpty());
    // The real path exists only after WriteList, so the FILE placeholder in the row is filled in
    // here.
    args.replaceInStrings(u"FILE"_s, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Cleared before the command runs, so the final emptiness check sees only requests made by
    // this run.
    m_sim.ClearRequests();

    // The lock lasts until held goes out of scope at the end of the function, which lets the next
    // row lock the rewritten file again.
    AuctionsFileLock held(path);
    QVERIFY(held.TryLock());
    QString err;
    QCOMPARE(Cli(args, &err), 1);
    // The message must name this process's id and program name.
    QVERIFY2(err.contains(u" is in use by process "_s + QString::number(QCoreApplication::applicationPid()) +
                          u" (tst_cli_lock). Nothing was changed."_s),
             qPrintable(err));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // Refused before any request: no bid can go out twice.
    QVERIFY(m_sim.Requests().isEmpty());
}

// A refresh on an unheld file exits 0, and a fresh lock on the same path then succeeds, so the
// child's lock does not outlive the command.
void TestCliLock::lockEndsWithTheCommand()
{
    const QString path = WriteList();
    QCOMPARE(Cli({u"refresh"_s, path, u"--hosts"_s, m_sim.BaseUrl(), u"--now"_s, u"2004-02-09 12:00:00"_s,
                  u"--time-differential"_s, u"0"_s}),
             0);
    AuctionsFileLock after(path);
    QVERIFY(after.TryLock());
}

QTEST_GUILESS_MAIN(TestCliLock)
#include "tst_cli_lock.moc"
