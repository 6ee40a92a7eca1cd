/*
 * Runs the show command of morvask-cli on copies of fixture auction files, in a fresh temporary
 * home for each test. It checks the table and JSON output, exit codes 0, 1 and 2 for readable,
 * partly unreadable and missing input, and that looking never writes the file or a side copy. Show
 * builds the environment and hands the run to RunCli. CopyFixture places fixtures in the temporary
 * dir, and ReadAll supplies the bytes compared before and after a run.
 */
#include "CliRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = CliRun;

// Returns an empty array when the file cannot be opened, so a missing file compares as empty
// instead of stopping here.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCliShow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void table();
    void json();
    void missingOrUnreadableFile();
    void skippedRecordsAreReported();

private:
    Run Show(const QStringList& args);
    QString CopyFixture(const QString& name);
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test: replacing the pointer deletes the previous dir, so a log or copy left by
// one test is never seen by the next.
void TestCliShow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Home is the temporary dir, so the log file lands where table() reads it. The UTF-8 C locale
// keeps non-ASCII titles and the number format fixed. Each run is limited to 60 s.
Run TestCliShow::Show(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MORVASK_HOME"), m_dir->path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    return RunCli(QStringList{QStringLiteral("show")} + args, env, 60000);
}

// Returns the destination path whether or not the copy succeeded. QFile::copy does not overwrite,
// but the fresh dir from init holds no earlier copy.
QString TestCliShow::CopyFixture(const QString& name)
{
    const QString path = m_dir->filePath(name);
    QFile::copy(QStringLiteral(MORVASK_TEST_DATA "/auctions/") + name, path);
    return path;
}

void TestCliShow::table()
{
    const QString path = CopyFixture(QStringLiteral("full.dat"));
    const QByteArray before = ReadAll(path);
    const Run r = Show({path});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    // Columns are padded to fixed widths and joined by two spaces. The title column is 40 wide,
    // and the second title is exactly 40 characters though more bytes, so width counts characters.
    // The ended auction has no status, bid or group, so its line stops after the end time.
    const QString expected =
        QStringLiteral("Item        Title                                          "
                       "Price  Bids  High bidder   Time left      Ends  "
                       "               Status   My bid  Snipe at             Group\n"
                       "----------  ----------------------------------------  "
                       "----------  ----  ------------  -------------  ------"
                       "-------------  -------  ------  -------------------  ----------\n"
                       "3456789012  Antique brass telescope, 3 draw           123.45 "
                       "USD    12  stargazer_99  2d 4h 12m      2004-0"
                       "2-11 18:30:00  PENDING  150.00  2004-02-11 18:29:52  Telescopes\n"
                       "7700112233  Café racer – 1972 · £1,000 or near offer  999.99 "
                       "GBP     0                Auction Ended  2004-0"
                       "2-08 09:00:05\n");
    QCOMPARE(r.out, expected);
    // Looking changes nothing: the file is not rewritten, and the log tells what was read.
    QCOMPARE(ReadAll(path), before);
    // Read as Latin-1, which is enough because only ASCII fragments are searched.
    const QString log = QString::fromLatin1(ReadAll(m_dir->filePath(QStringLiteral("MorvaskLog.txt"))));
    QVERIFY(log.contains(QStringLiteral("(Auctions.Load)")));
    QVERIFY(log.contains(QStringLiteral("Opening Auctions File ") + path));
    // The absence of the save message shows the file was read but never written.
    QVERIFY(!log.contains(QStringLiteral("Saving auctions...")));
}

void TestCliShow::json()
{
    const Run r = Show({CopyFixture(QStringLiteral("full.dat")), QStringLiteral("--json")});
    QCOMPARE(r.exitCode, 0);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray array = doc.array();
    QCOMPARE(array.size(), 2);
    const QJsonObject a = array[0].toObject();
    const QJsonObject b = array[1].toObject();
    QCOMPARE(a.value(u"Number"), QJsonValue(QStringLiteral("3456789012")));
    QCOMPARE(b.value(u"Number"), QJsonValue(QStringLiteral("7700112233")));
    QCOMPARE(a.value(u"Bids"), QJsonValue(12));
    QCOMPARE(a.value(u"BidsChangeFlag"), QJsonValue(true));
    // Money comes out as a string, so the decimal digits are kept exactly.
    QCOMPARE(a.value(u"CurrentPrice"), QJsonValue(QStringLiteral("123.45")));
    QCOMPARE(b.value(u"CurrentProfit"), QJsonValue(QStringLiteral("1234.5678")));
    QCOMPARE(a.value(u"MyBidWhenToPlace"), QJsonValue(QStringLiteral("2004-02-11 18:29:52")));
    // The group keeps its trailing spaces, so values are passed through untrimmed.
    QCOMPARE(a.value(u"MyBidGroup"), QJsonValue(QStringLiteral("Telescopes          ")));
    QCOMPARE(b.value(u"Description"), QJsonValue(QStringLiteral("Café racer – 1972 · £1,000 or near offer")));
    // The password is never shown.
    QCOMPARE(a.value(u"MyBidPassword"), QJsonValue(QStringLiteral("********")));
    // An empty password stays empty instead of becoming stars, so stars mark only a password that
    // is set.
    QCOMPARE(b.value(u"MyBidPassword"), QJsonValue(QString()));
    QVERIFY(!r.out.contains(QStringLiteral("Secret")));
    // Only what the file keeps: nothing that lives for a run.
    QVERIFY(a.contains(u"EbayPicLayoutPicturePack") && a.contains(u"MyBidConfirmationReceived"));
    QVERIFY(!a.contains(u"LastRefreshSeconds") && !a.contains(u"AlertRaised"));
}

void TestCliShow::missingOrUnreadableFile()
{
    // Both a missing file and a directory must exit 2, write nothing to standard output and give
    // exactly one error line naming the path.
    for (const QString& path : {m_dir->filePath(QStringLiteral("none.dat")), m_dir->path()}) {
        const Run r = Show({path});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.out, QString());
        QCOMPARE(r.err.count(u'\n'), 1);
        QVERIFY(r.err.contains(path));
    }
    // No file argument at all is also a usage failure with code 2.
    QCOMPARE(Show({}).exitCode, 2);
}

void TestCliShow::skippedRecordsAreReported()
{
    const QString path = CopyFixture(QStringLiteral("bad.dat"));
    const Run r = Show({path});
    QCOMPARE(r.exitCode, 1);
    // Four lines: the header, the dash rule and the two records that could be read.
    QCOMPARE(r.out.count(u'\n'), 2 + 2);
    // Exit code 1 means output was produced but some records were left out, and the message gives
    // their count.
    QCOMPARE(r.err, QStringLiteral("morvask-cli: 7 records of ") + path +
                        QStringLiteral(" could not be read and were left out (see the log). The file is "
                                       "left as it is.\n"));
    // Looking only reads: no copy of the file is written beside it.
    QVERIFY(!QFile::exists(path + QStringLiteral(".unreadable")));

    // Lone CR line ends (a file through an old Mac tool) lose nothing and say nothing.
    const QString cr = m_dir->filePath(QStringLiteral("cr.dat"));
    QFile file(cr);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Every CRLF is turned into a lone CR. The result must read exactly like full.dat: exit 0, no
    // warning, four lines.
    file.write(ReadAll(QStringLiteral(MORVASK_TEST_DATA "/auctions/full.dat")).replace("\r\n", "\r"));
    file.close();
    const Run crRun = Show({cr});
    QCOMPARE(crRun.exitCode, 0);
    QCOMPARE(crRun.err, QString());
    QCOMPARE(crRun.out.count(u'\n'), 2 + 2);
}

QTEST_GUILESS_MAIN(TestCliShow)
#include "tst_cli_show.moc"
