/*
 * Tests the program's log file. Each line is a 52-column header of time stamp and context, then
 * the message, then CR LF, appended after whatever the file already holds in a single-byte code
 * page. Once the file passes 2,000,000 bytes it is trimmed to its newest whole lines. A failure to
 * write raises one alert per run, and an older log name is migrated. init gives each test a fresh
 * temporary program folder, a test clock and a cleared failure report. cleanup undoes permissions,
 * the alert callback, the report, the clock and the folder, so no test sees another's state.
 */
#include "core/Clock.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// kBak is the backup left or removed around a trim, and kOld is the earlier log name that
// MigrateOldLog renames.
const QString kLog = QStringLiteral("MorvaskLog.txt");
const QString kBak = QStringLiteral("MorvaskLog.txt.bak");
const QString kOld = QStringLiteral("Morvask.log");

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A log of 100-byte lines (98 characters and CR LF); the last line is longer by `extra` bytes.
QByteArray UniformLog(int lines, int extra)
{
    QByteArray out;
    out.reserve(qsizetype(lines) * 100 + extra);
    for (int i = 0; i < lines; ++i) {
        QByteArray line = QByteArray::number(i).rightJustified(7, '0');
        line = line.leftJustified(i == lines - 1 ? 98 + extra : 98, 'x');
        out += line;
        out += "\r\n";
    }
    return out;
}

} // namespace

class TestLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lineLayout_data();
    void lineLayout();
    void appendsInAnsi();
    void trimThreshold_data();
    void trimThreshold();
    void trimKeepsNewestWholeLines();
    void trimDeletesStaleBackup();
    void failureAlertedOncePerRun_data();
    void failureAlertedOncePerRun();
    void migration_data();
    void migration();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    // The expected bytes of one entry. LogHeader reads the current clock, so this must run at the
    // same clock time as the LogIt it is compared with; these tests never advance the clock in
    // between.
    QByteArray EntryLine(const QString& context, const QString& message) const
    {
        return (LogHeader(context) + message).toLatin1() + "\r\n";
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    TestClock m_clock;
};

void TestLog::initTestCase()
{
    // Set once for the whole run, so every test formats headers under the same locale that the
    // expected "9:05:03 PM" forms assume.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    m_clock.Set(DateTime::FromParts(2004, 3, 7, 21, 5, 3));
    SetCurrentClock(&m_clock);
    // Clears the flag from an earlier test's failure, so each case can expect its own single
    // alert.
    ResetLogFailureReport();
}

void TestLog::cleanup()
{
    // Give back write access a failing case took away, so the folder can be removed.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetLogFailureAlert({});
    ResetLogFailureReport();
    SetCurrentClock(nullptr);
    SetProgramFolder(QString());
    m_dir.reset();
}

// clang-format off
void TestLog::lineLayout_data()
{
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("header");

    const DateTime evening = DateTime::FromParts(2004, 3, 7, 21, 5, 3);
    const DateTime longStamp = DateTime::FromParts(2004, 12, 28, 23, 5, 3);
    // The date has no leading zeros and a two-digit year, and the time uses a 12-hour clock. The
    // header is padded with blanks to 52 characters.
    QTest::newRow("short context padded") << evening << "frmAuctions.Form_Load" << "Starting"
                                          << "3-7-04 9:05:03 PM | (frmAuctions.Form_Load)";
    QTest::newRow("empty message") << evening << "frmAuctions.Form_Load" << ""
                                   << "3-7-04 9:05:03 PM | (frmAuctions.Form_Load)";
    // The header is cut at 52 characters even when that drops the closing parenthesis.
    QTest::newRow("long context cut at 52") << longStamp << "frmAuctions.mnuToolsSynchronizeClock_Click"
                                            << "ERROR: 5 Invalid procedure call"
                                            << "12-28-04 11:05:03 PM | (frmAuctions.mnuToolsSynchron";
    // This context exactly fills the header: the ')' lands in column 52 and no padding is added.
    QTest::newRow("closing parenthesis in column 52") << longStamp << "frmAuctions.cmdRefreshClick" << "x"
        << "12-28-04 11:05:03 PM | (frmAuctions.cmdRefreshClick)";
    // Midnight shows as 12 AM and noon as 12 PM. Blanks at the start of a message are kept.
    QTest::newRow("midnight, year 2000") << DateTime::FromParts(2000, 1, 2, 0, 0, 9) << "modMain.Main"
                                         << "  indented" << "1-2-00 12:00:09 AM | (modMain.Main)";
    QTest::newRow("noon") << DateTime::FromParts(2010, 10, 10, 12, 30, 0) << "" << "m"
                          << "10-10-10 12:30:00 PM | ()";
}
// clang-format on

void TestLog::lineLayout()
{
    QFETCH(DateTime, now);
    QFETCH(QString, context);
    QFETCH(QString, message);
    QFETCH(QString, header);

    m_clock.Set(now);
    LogIt(context, message);

    const QByteArray line = ReadAll(Path(kLog));
    QVERIFY(line.endsWith("\r\n"));
    QCOMPARE(line.count('\n'), 1);
    const QByteArray expectedHeader = header.toLatin1().leftJustified(52, ' ');
    QCOMPARE(line.left(52), expectedHeader);
    // The message starts in column 53, with nothing in between.
    QCOMPARE(line.mid(52, line.size() - 54), message.toLatin1());
}

// Text already in the file is kept and entries go after it. The expected bytes show é as 0xE9 and
// € as 0x80.
void TestLog::appendsInAnsi()
{
    const QByteArray earlier = "written by the updater\r\n";
    QVERIFY(WriteAll(Path(kLog), earlier));
    LogIt(QStringLiteral("a.b"), QStringLiteral("price 5 \u20AC, caf\u00E9"));
    LogIt(QStringLiteral("a.b"), QStringLiteral("second"));

    const QByteArray header = LogHeader(QStringLiteral("a.b")).toLatin1();
    QCOMPARE(ReadAll(Path(kLog)), earlier + header + "price 5 \x80, caf\xE9\r\n" + header + "second\r\n");
}

// clang-format off
void TestLog::trimThreshold_data()
{
    QTest::addColumn<int>("extra");
    QTest::addColumn<bool>("trimmed");
    QTest::newRow("exactly 2,000,000 bytes") << 0 << false;
    QTest::newRow("2,000,001 bytes") << 1 << true;
}
// clang-format on

void TestLog::trimThreshold()
{
    QFETCH(int, extra);
    QFETCH(bool, trimmed);

    const QByteArray old = UniformLog(20000, extra);
    QCOMPARE(old.size(), 2000000 + extra);
    QVERIFY(WriteAll(Path(kLog), old));

    LogIt(QStringLiteral("t.t"), QStringLiteral("new"));

    const QByteArray now = ReadAll(Path(kLog));
    const QByteArray entry = EntryLine(QStringLiteral("t.t"), QStringLiteral("new"));
    QVERIFY(now.endsWith(entry));
    if (trimmed) {
        QVERIFY(now.size() < 1750000 + entry.size());
    } else {
        QCOMPARE(now, old + entry);
    }
    QVERIFY(!QFile::exists(Path(kBak)));
}

void TestLog::trimKeepsNewestWholeLines()
{
    // 2,000,001 bytes: 250,001 characters must go. Lines count 98 characters without their line ends, so
    // 2,551 lines (249,998) are not enough and the 2,552nd is the last discarded.
    const QByteArray old = UniformLog(20000, 1);
    QVERIFY(WriteAll(Path(kLog), old));

    LogIt(QStringLiteral("t.t"), QStringLiteral("after trim"));

    const QByteArray now = ReadAll(Path(kLog));
    QCOMPARE(now, old.mid(2552 * 100) + EntryLine(QStringLiteral("t.t"), QStringLiteral("after trim")));
    QVERIFY(now.startsWith("0002552x"));

    // Below the limit again: the next entry is simply appended.
    LogIt(QStringLiteral("t.t"), QStringLiteral("next"));
    QVERIFY(ReadAll(Path(kLog)).startsWith("0002552x"));
}

// The backup left behind is deleted, and the trimmed result is the same as when no backup existed.
void TestLog::trimDeletesStaleBackup()
{
    QVERIFY(WriteAll(Path(kBak), "left behind by an interrupted trim\r\n"));
    const QByteArray old = UniformLog(20000, 1);
    QVERIFY(WriteAll(Path(kLog), old));

    LogIt(QStringLiteral("t.t"), QStringLiteral("after trim"));

    QVERIFY(!QFile::exists(Path(kBak)));
    QCOMPARE(ReadAll(Path(kLog)),
             old.mid(2552 * 100) + EntryLine(QStringLiteral("t.t"), QStringLiteral("after trim")));
}

// clang-format off
void TestLog::failureAlertedOncePerRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("log name taken by a folder") << "log is folder";
    QTest::newRow("stale backup cannot be removed") << "bak is folder";
}
// clang-format on

void TestLog::failureAlertedOncePerRun()
{
    QFETCH(QString, how);

    QByteArray before;
    if (how == u"read-only") {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        // If the probe opens despite the read-only folder, permissions do not apply to this user,
        // and the case cannot fail as intended.
        QFile probe(Path(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("permissions do not bind this user (root)");
    } else if (how == u"log is folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(kLog));
    } else {
        QVERIFY(QDir(m_dir->path()).mkpath(kBak + QStringLiteral("/inside")));
        before = UniformLog(20000, 1);
        QVERIFY(WriteAll(Path(kLog), before));
    }

    QStringList alerts;
    // The main window's alert writes to the log itself; that must not report again or recurse.
    SetLogFailureAlert([&alerts](const QString& text) {
        alerts << text;
        LogIt(QStringLiteral("frmAuctions.RaiseAlert"), text);
    });

    // Three failing writes, plus the callback's own failing write, must still give exactly one
    // alert.
    LogIt(QStringLiteral("x.y"), QStringLiteral("first"));
    LogIt(QStringLiteral("x.y"), QStringLiteral("second"));
    LogIt(QStringLiteral("x.y"), QStringLiteral("third"));

    // ProgramFolder() already ends with a separator and uses native separators, as the check below
    // proves.
    const QString expected = QStringLiteral("Problem writing to log file at ") + ProgramFolder() + kLog;
    QCOMPARE(alerts, QStringList{expected});
    QVERIFY2(expected.startsWith(QStringLiteral("Problem writing to log file at ") +
                                 QDir::toNativeSeparators(m_dir->path())),
             qPrintable(expected));
    if (!before.isEmpty())
        QCOMPARE(ReadAll(Path(kLog)), before); // a failed trim loses nothing

    // Once the problem is gone, logging works again and the earlier report is not repeated.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(Path(kLog)).removeRecursively();
    QDir(Path(kBak)).removeRecursively();
    LogIt(QStringLiteral("x.y"), QStringLiteral("recovered"));
    QVERIFY(ReadAll(Path(kLog)).endsWith(EntryLine(QStringLiteral("x.y"), QStringLiteral("recovered"))));
    QCOMPARE(alerts.size(), 1);
}

// clang-format off
void TestLog::migration_data()
{
    QTest::addColumn<bool>("oldExists");
    QTest::addColumn<bool>("newExists");
    QTest::newRow("only the old log: renamed") << true << false;
    QTest::newRow("both: neither touched") << true << true;
    QTest::newRow("only the new log: untouched") << false << true;
    QTest::newRow("neither: nothing created") << false << false;
}
// clang-format on

void TestLog::migration()
{
    QFETCH(bool, oldExists);
    QFETCH(bool, newExists);
    const QByteArray oldText = "old log\r\n";
    const QByteArray newText = "new log\r\n";
    if (oldExists)
        QVERIFY(WriteAll(Path(kOld), oldText));
    if (newExists)
        QVERIFY(WriteAll(Path(kLog), newText));

    MigrateOldLog();

    // The old log is renamed only when the new name is free. With both present, neither file
    // changes. With neither present, no file is created.
    const bool renamed = oldExists && !newExists;
    QCOMPARE(QFile::exists(Path(kOld)), oldExists && !renamed);
    QCOMPARE(QFile::exists(Path(kLog)), oldExists || newExists);
    if (oldExists && !renamed)
        QCOMPARE(ReadAll(Path(kOld)), oldText);
    if (newExists)
        QCOMPARE(ReadAll(Path(kLog)), newText);
    if (renamed)
        QCOMPARE(ReadAll(Path(kLog)), oldText);
}

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
