// Opening pages through the browser seam: which road each choice takes, the fallbacks, what is logged, and
// the address the browser gets.

#include "core/ProgramFolder.h"
#include "core/WebPages.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Replaces the browser launcher: each desktop open and each program start is recorded as text in
// calls, and the three flags script whether the desktop open succeeds, whether a default browser
// command is known and whether starting it succeeds.
class FakeLauncher : public BrowserLauncher
{
public:
    bool OpenWithDesktop(const QString& url) override
    {
        calls << u"desktop "_s + url;
        return desktopWorks;
    }
    QStringList DefaultBrowserCommand(const QString& url) override
    {
        // An empty list stands for no known browser; otherwise the address is the last argument,
        // after the new-window option.
        return browserKnown ? QStringList{u"/usr/bin/webbrowser"_s, u"--new-window"_s, url} : QStringList();
    }
    bool StartProgram(const QString& program, const QStringList& arguments, QString* error) override
    {
        calls << u"start "_s + program + u' ' + arguments.join(u' ');
        // On failure the error text goes out through the pointer, and roads expects it inside the
        // logged return-code line.
        if (!startWorks)
            *error = u"No such file or directory"_s;
        return startWorks;
    }
    QStringList calls;
    bool desktopWorks = true;
    bool browserKnown = true;
    bool startWorks = true;
};

} // namespace

class TestWebPages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void roads_data();
    void roads();
    void noLauncher();

private:
    // Temporary folder used as the program folder, so the log file is written there.
    QTemporaryDir m_dir;
    FakeLauncher m_launcher;
};

void TestWebPages::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The program folder points at the temporary directory for the whole test case.
    SetProgramFolder(m_dir.path());
}

void TestWebPages::init()
{
    // The log file is removed before each test so LogMessages reads only lines written by that
    // test.
    QFile::remove(ProgramFile(u"MorvaskLog.txt"_s));
    // Assigning a fresh fake clears the recorded calls and sets all three flags back to success.
    m_launcher = FakeLauncher();
    SetBrowserLauncher(&m_launcher);
}

void TestWebPages::cleanupTestCase()
{
    // The global launcher pointer is cleared before the test object, which owns the fake, goes
    // away.
    SetBrowserLauncher(nullptr);
}

void TestWebPages::roads_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("oneInstance");
    QTest::addColumn<bool>("desktopWorks");
    QTest::addColumn<bool>("browserKnown");
    QTest::addColumn<bool>("startWorks");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("logged");

    // A long address with a query checks that the text reaches the launcher unchanged.
    const QString page = u"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=3011111111"_s;
    const QString existing = u"Opening URL in existing browser instance"_s;
    const QString fresh = u"Opening URL in new browser instance"_s;
    // One instance: the address goes to the desktop's handler, and the log says it opens in the
    // existing instance.
    QTest::newRow("one browser") << page << true << true << true << true << QStringList{u"desktop "_s + page}
                                 << QStringList{existing};
    // When the desktop open fails, the log adds a failure line with a return code of 0.
    QTest::newRow("one browser, failed")
        << page << true << false << true << true << QStringList{u"desktop "_s + page}
        << QStringList{existing, u"URL Failed (one browser option). RC = 0"_s};
    // A new instance starts the default browser command directly, with no desktop call.
    QTest::newRow("new browser") << page << false << true << true << true
                                 << QStringList{u"start /usr/bin/webbrowser --new-window "_s + page}
                                 << QStringList{fresh};
    // Without a known browser the desktop's handler is used instead, after a log line saying none
    // was found.
    QTest::newRow("no browser known: the desktop's handler")
        << page << false << true << false << true << QStringList{u"desktop "_s + page}
        << QStringList{fresh, u"Could not find associated Browser"_s};
    // A start failure logs the launcher's error text and then falls back to the desktop's handler.
    QTest::newRow("browser does not start: the desktop's handler")
        << page << false << true << true << false
        << QStringList{u"start /usr/bin/webbrowser --new-window "_s + page, u"desktop "_s + page}
        << QStringList{fresh, u"URL Failed (separate browser option). RC = No such file or directory"_s};
    // Whatever the text, the browser gets a full address, never something that reads as an option.
    QTest::newRow("without a scheme")
        << u" www.example.com/page "_s << false << true << true << true
        << QStringList{u"start /usr/bin/webbrowser --new-window http://www.example.com/page"_s}
        << QStringList{fresh};
    // Text that begins with dashes is refused before any launcher call, and the reason is logged.
    QTest::newRow("like an option")
        << u"--remote-debugging-port=9"_s << false << true << true << true << QStringList()
        << QStringList{fresh, u"URL Failed (separate browser option). RC = not a web address"_s};
}

void TestWebPages::roads()
{
    QFETCH(QString, address);
    QFETCH(bool, oneInstance);
    QFETCH(bool, desktopWorks);
    QFETCH(bool, browserKnown);
    QFETCH(bool, startWorks);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, logged);
    m_launcher.desktopWorks = desktopWorks;
    m_launcher.browserKnown = browserKnown;
    m_launcher.startWorks = startWorks;
    // One call per row; the flags were set on the fake just before, so it follows the row's road.
    OpenWebPage(address, oneInstance);
    // Both the launcher calls and the full log are compared, so any extra, missing or reordered
    // step fails.
    QCOMPARE(m_launcher.calls, calls);
    QCOMPARE(LogMessages(), logged);
}

void TestWebPages::noLauncher()
{
    // With no launcher both calls fall through: the first logs the one-instance failure, the
    // second logs that no browser was found and then the same one-instance failure line.
    SetBrowserLauncher(nullptr);
    OpenWebPage(u"http://www.ebay.com/"_s, true);
    OpenWebPage(u"http://www.ebay.com/"_s, false);
    QCOMPARE(
        LogMessages(),
        (QStringList{u"Opening URL in existing browser instance"_s,
                     u"URL Failed (one browser option). RC = 0"_s, u"Opening URL in new browser instance"_s,
                     u"Could not find associated Browser"_s, u"URL Failed (one browser option). RC = 0"_s}));
}

QTEST_GUILESS_MAIN(TestWebPages)
#include "tst_webpages.moc"
