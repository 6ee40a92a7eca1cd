/*
 * Exercises HttpTransport against a local EbaySim server on a free port: the anonymous GetHTML
 * road, the signed-in OpenURL road with its two session cookies, retries and redirects, the
 * lower-level Open with one-shot requests and deadlines, GetBinary's size limit, and the proxy
 * rule. Each test gets a new simulator serving three small pages and a new transport with short
 * time-outs, so failure rows finish in about a second. Results are checked three ways: the text
 * returned, the requests the simulator recorded, and the lines of the log file in the temporary
 * program folder, which init deletes first. A RecordingUi installed once for the run collects the
 * status texts each test compares.
 */
#include "EbaySim.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/UiHooks.h"
#include "support/TestSupport.h"
#include "web/HttpTransport.h"
#include "web/RequestDeadline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using Setup = std::function<void(EbaySim&)>;
using Headers = QList<QPair<QByteArray, QByteArray>>;

// The single status text the anonymous road must show after a failure; the signed-in road must
// show none, as failedAttempts checks.
const QString kNoInternet =
    u"There was a problem accessing the Internet. Check firewall or proxy server settings."_s;

// Keeps every status text in arrival order so a test can compare the exact list; init empties it
// before each test.
class RecordingUi : public UiHooks
{
public:
    void SetStatusText(const QString& text) override { statusTexts << text; }
    QStringList statusTexts;
};

// One log entry, split into the context named inside the header's parentheses and the message
// after the header.
struct LogLine
{
    QString context;
    QString message;
};

// Parses the log as fixed-width lines: the first 52 characters are the header and the rest is the
// message. A missing log file yields an empty list, which the tests read as nothing logged.
QList<LogLine> ReadLog()
{
    QList<LogLine> lines;
    QFile f(ProgramFile(u"MorvaskLog.txt"_s));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    const QList<QByteArray> raw = f.readAll().split('\n');
    for (QByteArray line : raw) {
        line = line.trimmed();
        // Blank lines, including the empty piece after the final newline, are skipped.
        if (line.size() < 52)
            continue;
        const QString header = QString::fromLatin1(line.left(52));
        const qsizetype open = header.indexOf(u"| (");
        const qsizetype close = header.lastIndexOf(u')');
        // open + 3 steps past the three characters of "| (", and the context ends before the last
        // ")". Only the whole line was trimmed, so a message keeps its own leading spaces, as in "
        // Attempt #1 failed".
        lines << LogLine{header.mid(open + 3, close - open - 3), QString::fromLatin1(line.mid(52))};
    }
    return lines;
}

// Counts entries whose context and message both match exactly; each comparison adds as 0 or 1.
int CountLog(const QString& context, const QString& message)
{
    int n = 0;
    const auto lines = ReadLog();
    for (const LogLine& l : lines)
        n += l.context == context && l.message == message;
    return n;
}

// Sends the headers at once and then the body one byte at a time, `gapMs` apart: an answer that keeps
// making progress but takes longer than any one time-out. Lives on the test's thread, so only the road
// that runs events while it waits can use it.
class TrickleServer : public QTcpServer
{
public:
    // Port 0 lets the system pick a free local port, which tests read back through serverPort().
    TrickleServer(QByteArray body, int gapMs) : m_body(std::move(body)), m_gapMs(gapMs)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection, since more than one can queue before the signal is
            // handled; each is answered on its readyRead.
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [this, s] { Answer(s); });
        });
    }
    // Answers given, so a test can prove the transport did not ask twice.
    int requests = 0;

private:
    // Discards the request, then schedules byte i at (i + 1) * gap ms and the close one gap after
    // the last byte. For ten bytes 100 ms apart, the body is done at 1000 ms and the close at 1100
    // ms. Each timer uses the socket as context, so none fires after the socket is gone.
    void Answer(QTcpSocket* s)
    {
        s->readAll();
        ++requests;
        // The stated length tells the client how many body bytes to wait for.
        s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_body.size()) +
                 "\r\nConnection: close\r\n\r\n");
        for (qsizetype i = 0; i < m_body.size(); ++i)
            QTimer::singleShot(int(i + 1) * m_gapMs, s, [s, c = m_body.mid(i, 1)] { s->write(c); });
        QTimer::singleShot(int(m_body.size() + 1) * m_gapMs, s, [s] { s->disconnectFromHost(); });
    }
    QByteArray m_body;
    int m_gapMs;
};

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void getHtmlPages_data();
    void getHtmlPages();
    void getHtmlFailures_data();
    void getHtmlFailures();
    void getHtmlRunsNoEventsWhileWaiting();

    void captureCookie_data();
    void captureCookie();
    void cookiesPerSession();
    void controlRequestHeaders();
    void controlPages_data();
    void controlPages();
    void redirects_data();
    void redirects();
    void failedAttempts_data();
    void failedAttempts();
    void progressRestartsTimeOut();
    void secondRequestWhileOneWaits();
    void concurrentCallsGetTheirOwnPages();
    void oneShotRequestIsNeverSentTwice_data();
    void oneShotRequestIsNeverSentTwice();
    void oneShotRequestNotSentIsTriedAgain();
    void answersAreBoundedBySizeAndTime_data();
    void answersAreBoundedBySizeAndTime();
    void requestDeadlineOfTheThreadHolds();

    void proxyRule_data();
    void proxyRule();

private:
    // The simulator's base address with the given path appended.
    QString Url(const QString& path) const { return m_sim->BaseUrl() + path; }

    // The program folder for the whole run, holding the log file that ReadLog parses.
    QTemporaryDir m_home;
    RecordingUi m_ui;
    std::unique_ptr<EbaySim> m_sim;
    std::unique_ptr<HttpTransport> m_transport;
    // Short time-outs set once in initTestCase; tests that change one field copy it and pass the
    // copy to SetTimeouts.
    TransportTimeouts m_fast;
};

void TestTransport::initTestCase()
{
    QVERIFY(m_home.isValid());
    SetProgramFolder(m_home.path());
    SetUi(&m_ui);
    // Cleared so GetHTML connects directly; proxyRule sets it and cleanup removes it.
    qunsetenv("http_proxy");
    // Short limits keep the time-out rows brief: a 1200 ms delay outlasts the 400 ms receive
    // limit, and a stalled body is given up after 250 ms without data.
    m_fast.receiveTimeoutMs = 400;
    m_fast.inactivityTimeoutMs = 250;
    m_fast.movedDelayMs = 5;
}

void TestTransport::init()
{
    // Removed so ReadLog sees only the lines of the current test.
    QFile::remove(ProgramFile(u"MorvaskLog.txt"_s));
    m_ui.statusTexts.clear();
    m_sim = std::make_unique<EbaySim>();
    QVERIFY(m_sim->Start(0));
    // Three pages that most rows fetch; faults and redirects are added per row on top of them.
    m_sim->SetFile(u"/a.htm"_s, "page a", "text/html");
    m_sim->SetFile(u"/b.htm"_s, "page b", "text/html");
    m_sim->SetFile(u"/c.htm"_s, "page c", "text/html");
    m_transport = std::make_unique<HttpTransport>();
    m_transport->SetTimeouts(m_fast);
}

void TestTransport::cleanup()
{
    // The transport goes first, then the simulator.
    m_transport.reset();
    m_sim.reset();
    qunsetenv("http_proxy");
}

// ---------------------------------------------------------------------------------------------------------
// GetHTML

void TestTransport::getHtmlPages_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("requests");

    // Bytes without a charset are expected as Windows-1252: 0xE9 becomes é, 0x80 €, 0xA0 a
    // no-break space, and %40 stays as is because this road does not normalise.
    QTest::newRow("windows-1252 bytes, not normalized")
        << Setup([](EbaySim& s) { s.SetFile(u"/w.htm"_s, "caf\xe9 \x80 \xa0%40", "text/html"); })
        << u"/w.htm"_s << u"caf\u00e9 \u20ac \u00a0%40"_s << 1;
    QTest::newRow("declared utf-8") << Setup([](EbaySim& s) {
        s.SetFile(u"/u.htm"_s, "caf\xc3\xa9", "text/html; charset=UTF-8");
    }) << u"/u.htm"_s << u"caf\u00e9"_s
                                    << 1;
    // Error statuses that carry a body come back as pages containing the error text, not as
    // failures, and nothing is logged.
    QTest::newRow("404 answer is a page")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::NotFound); }) << u"/a.htm"_s
        << u"*HTTP Error 404"_s << 1;
    QTest::newRow("500 answer is a page")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::ServerError); }) << u"/a.htm"_s
        << u"*HTTP Error 500"_s << 1;
    // Two requests: the first recorded is the original path, the second the redirect target.
    QTest::newRow("redirect followed") << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, u"/b.htm"_s); })
                                       << u"/a.htm"_s << u"page b"_s << 2;
    // An empty body returns the same empty string as a failure, but with no log line and no status
    // text.
    QTest::newRow("empty answer") << Setup([](EbaySim& s) {
        s.AddFault(u"/a.htm"_s, SimFaultKind::EmptyBody);
    }) << u"/a.htm"_s << QString() << 1;
}

// Besides the page, the first request must be a GET for the exact path with the browser User-Agent
// and no cookie, and a successful fetch must leave no status text and no log line.
void TestTransport::getHtmlPages()
{
    QFETCH(Setup, setup);
    QFETCH(QString, path);
    QFETCH(QString, page); // "*" first: the page contains the rest
    QFETCH(int, requests);
    setup(*m_sim);

    const QString got = m_transport->GetHTML(Url(path));
    if (page.startsWith(u'*'))
        QVERIFY2(got.contains(page.mid(1)), qPrintable(got));
    else
        QCOMPARE(got, page);
    const QList<SimRequest> sent = m_sim->Requests();
    QCOMPARE(sent.size(), requests);
    QCOMPARE(sent[0].method, "GET");
    QCOMPARE(sent[0].target, path);
    QCOMPARE(sent[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    QVERIFY(sent[0].cookie.isEmpty());
    QVERIFY(m_ui.statusTexts.isEmpty());
    QVERIFY(ReadLog().isEmpty());
}

void TestTransport::getHtmlFailures_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("address"); // empty: "/a.htm" on the simulator
    QTest::addColumn<bool>("brokenProxy");
    QTest::addColumn<QString>("logged"); // "ERROR: n " lines are compared up to the number

    const Setup none = [](EbaySim&) {};
    const QString openFailed = u"Failed to open URL. Internet connection may be down."_s;
    // The refused address is built inside getHtmlFailures from a simulator that is already
    // stopped.
    QTest::newRow("connection refused") << none << u"refused"_s << false << openFailed;
    QTest::newRow("unknown host") << none << u"http://morvask.invalid/x"_s << false << openFailed;
    // A non-web address must fail like a network error.
    QTest::newRow("not a web address") << none << u"file:///etc/passwd"_s << false << openFailed;
    QTest::newRow("closed without answer")
        << Setup([](EbaySim& s) { s.AddFault(QString(), SimFaultKind::Close, -1); }) << QString() << false
        << openFailed;
    // A 1200 ms delay is past the 400 ms receive limit.
    QTest::newRow("answer after the time-out")
        << Setup([](EbaySim& s) { s.AddFault(QString(), SimFaultKind::Delay, -1, 1200); }) << QString()
        << false << openFailed;
    // The two stall rows differ only by the fault's number, and the log text tells them apart: the
    // row with 30 expects an "ERROR: 2 " line, the one without it a timed-out line.
    QTest::newRow("cut mid-body") << Setup([](EbaySim& s) {
        s.AddFault(QString(), SimFaultKind::Stall, -1, 30);
    }) << QString() << false << u"ERROR: 2 "_s;
    QTest::newRow("stalled mid-body")
        << Setup([](EbaySim& s) { s.AddFault(QString(), SimFaultKind::Stall, -1); }) << QString() << false
        << u"ERROR: 4 The operation timed out"_s;
    // A port that is not a number must fail before anything is sent, checked at the end of
    // getHtmlFailures.
    QTest::newRow("proxy port not a number")
        << none << QString() << true << u"An error occurred calling InternetOpen function"_s;
}

// Every failure must return an empty string, log exactly one line under modMain.GetHTML and show
// kNoInternet once. Rows starting with "ERROR: " are matched by prefix because the rest of the
// message varies.
void TestTransport::getHtmlFailures()
{
    QFETCH(Setup, setup);
    QFETCH(QString, address);
    QFETCH(bool, brokenProxy);
    QFETCH(QString, logged);
    setup(*m_sim);
    QString url = address.isEmpty() ? Url(u"/a.htm"_s) : address;
    if (address == u"refused") {
        // Starting and then stopping a simulator leaves a port nobody listens on, so the
        // connection is refused.
        EbaySim gone;
        QVERIFY(gone.Start(0));
        url = gone.BaseUrl() + u"/a.htm"_s;
        gone.Stop();
    }
    if (brokenProxy)
        m_transport->SetProxyConfig({true, u"127.0.0.1"_s, u"80a"_s});

    QCOMPARE(m_transport->GetHTML(url), QString());
    const auto log = ReadLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].context, u"modMain.GetHTML"_s);
    if (logged.startsWith(u"ERROR: "))
        QVERIFY2(log[0].message.startsWith(logged), qPrintable(log[0].message));
    else
        QCOMPARE(log[0].message, logged);
    QCOMPARE(m_ui.statusTexts, QStringList{kNoInternet});
    if (brokenProxy)
        QVERIFY(m_sim->Requests().isEmpty());
}

// A zero-delay timer and a queued call are both pending before GetHTML starts; neither may run
// during its 150 ms wait, which shows this road waits without running this thread's events.
// QTRY_VERIFY then processes events, and both must fire.
void TestTransport::getHtmlRunsNoEventsWhileWaiting()
{
    m_sim->AddFault(u"/a.htm"_s, SimFaultKind::Delay, 1, 150);
    bool ticked = false;
    QTimer tick;
    tick.setSingleShot(true);
    connect(&tick, &QTimer::timeout, this, [&ticked] { ticked = true; });
    tick.start(0);
    bool posted = false;
    QMetaObject::invokeMethod(
        this, [&posted] { posted = true; }, Qt::QueuedConnection);

    QCOMPARE(m_transport->GetHTML(Url(u"/a.htm"_s)), u"page a"_s);
    QVERIFY(!ticked);
    QVERIFY(!posted);
    QTRY_VERIFY(ticked && posted);
}

// ---------------------------------------------------------------------------------------------------------
// OpenURL

void TestTransport::captureCookie_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("kept");

    QTest::newRow("none held, none sent") << QString() << Headers{{"Content-Type", "text/html"}} << QString();
    QTest::newRow("whole text with attributes")
        << QString() << Headers{{"Set-Cookie", "s=ABC; path=/; domain=.ebay.com"}}
        << u"s=ABC; path=/; domain=.ebay.com"_s;
    // Several Set-Cookie values in one header, separated by newlines: the longest is kept with its
    // attributes.
    QTest::newRow("longest of one answer")
        << QString() << Headers{{"Set-Cookie", "s=A; path=/\ns=LONGER; path=/\ns=MID; path=/"}}
        << u"s=LONGER; path=/"_s;
    // A held cookie is replaced only by a longer one: "s=B; path=/" is shorter than the held
    // value.
    QTest::newRow("later shorter ignored")
        << u"s=LONGER; path=/"_s << Headers{{"Set-Cookie", "s=B; path=/"}} << u"s=LONGER; path=/"_s;
    // Header name and cookie name are matched without regard to case, and "S=BBBB" (6 characters)
    // beats the held "s=A" (3).
    QTest::newRow("later longer replaces") << u"s=A"_s << Headers{{"set-cookie", "S=BBBB"}} << u"S=BBBB"_s;
    // Only cookies named s from a Set-Cookie header count; a longer cookie under another name and
    // a lookalike header are both ignored.
    QTest::newRow("other cookies ignored")
        << u"s=A"_s
        << Headers{{"Set-Cookie", "nonsession=AVERYLONGVALUE; path=/"}, {"X-Set-Cookie", "s=LONGERTHAN"}}
        << u"s=A"_s;
}

void TestTransport::captureCookie()
{
    QFETCH(QString, held);
    QFETCH(Headers, headers);
    QFETCH(QString, kept);
    QCOMPARE(HttpTransport::CaptureCookie(held, headers), kept);
}

void TestTransport::cookiesPerSession()
{
    m_sim->SetUser(u"alice"_s, u"pw"_s);
    const QString signIn = Url(u"/ws/eBayISAPI.dll?SignIn"_s);
    const QString welcome = Url(u"/ws/eBayISAPI.dll?MfcISAPICommand=SignInWelcome&userid=alice&pass=pw"_s);
    // The bool chooses whose cookie is sent and kept: false for the ordinary session, true for the
    // mature one.
    bool ordinary = false;
    bool mature = true;

    // The sign-in form sets a short session cookie, the welcome answer a longer one, a shorter
    // "s=deleted" and another cookie.
    QVERIFY(!m_transport->OpenURL(signIn, ordinary).isEmpty());
    const QString first = m_transport->SessionCookie();
    QVERIFY2(first.startsWith(u"s=") && first.endsWith(u"; path=/"), qPrintable(first));
    QVERIFY(!m_transport->OpenURL(welcome, ordinary).isEmpty());
    // The welcome request must carry the first cookie whole, attributes included.
    QCOMPARE(m_sim->Requests().last().cookie, first.toLatin1());
    const QString session = m_transport->SessionCookie();
    QVERIFY2(session.size() > first.size() && session.endsWith(u"; path=/; domain=127.0.0.1"),
             qPrintable(session));
    // The simulator ties the kept cookie to alice, so the signed-in cookie is the one retained.
    QCOMPARE(m_sim->SessionUser(session.toLatin1()), u"alice"_s);
    QCOMPARE(m_transport->MatureSessionCookie(), QString());

    // A later, shorter "s=" cookie does not replace it; the cookie goes back whole.
    QVERIFY(!m_transport->OpenURL(signIn, ordinary).isEmpty());
    QCOMPARE(m_sim->Requests().last().cookie, session.toLatin1());
    QCOMPARE(m_transport->SessionCookie(), session);

    // The mature session has a cookie of its own.
    QCOMPARE(m_transport->OpenURL(Url(u"/a.htm"_s), mature), u"page a"_s);
    QVERIFY(m_sim->Requests().last().cookie.isEmpty());
    QVERIFY(!m_transport->OpenURL(signIn, mature).isEmpty());
    QVERIFY(m_transport->MatureSessionCookie().startsWith(u"s="));
    QVERIFY(m_transport->MatureSessionCookie() != session);
    QCOMPARE(m_transport->SessionCookie(), session);

    // Sign-out empties one session only.
    m_transport->ClearCookie(false);
    QCOMPARE(m_transport->SessionCookie(), QString());
    QVERIFY(!m_transport->MatureSessionCookie().isEmpty());
    QCOMPARE(m_transport->OpenURL(Url(u"/a.htm"_s), ordinary), u"page a"_s);
    QVERIFY(m_sim->Requests().last().cookie.isEmpty());
}

// The signed-in road must send the target verbatim, %40 included, with a shorter User-Agent than
// GetHTML's and a form content type even on a GET.
void TestTransport::controlRequestHeaders()
{
    bool mature = false;
    QCOMPARE(m_transport->OpenURL(Url(u"/a.htm?x=1&y=%40"_s), mature), u"page a"_s);
    const SimRequest sent = m_sim->Requests().value(0);
    QCOMPARE(sent.method, "GET");
    QCOMPARE(sent.target, u"/a.htm?x=1&y=%40"_s);
    QCOMPARE(sent.Header("User-Agent"), "Mozilla/4.0");
    QCOMPARE(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
}

void TestTransport::controlPages_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("page"); // "*" first: the page contains the rest
    QTest::addColumn<int>("requests");

    // Two 404s in a row give the text "retry" after exactly one request sent again.
    QTest::newRow("404 page twice in a row gives retry")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::NotFound, 2); }) << u"retry"_s << 2;
    QTest::newRow("404 page once, then the page")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::NotFound, 1); }) << u"page a"_s << 2;
    // The 404 marker inside a 200 body triggers the same retry as a 404 status.
    QTest::newRow("404 marker in a 200 answer counts")
        << Setup([](EbaySim& s) { s.SetFile(u"/a.htm"_s, "<h3>HTTP Error 404</h3>", "text/html"); })
        << u"retry"_s << 2;
    // A 403 body comes back as a page, with no retry.
    QTest::newRow("403 answer is a page")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::Firewall); }) << u"*<"_s << 1;
    QTest::newRow("500 answer is a page")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::ServerError); })
        << u"*HTTP Error 500"_s << 1;
    // Any status that carries a body is a page, not a failure to try again.
    for (const auto& [status, reason] :
         {std::pair{400, "Bad Request"}, std::pair{407, "Proxy Authentication Required"},
          std::pair{418, "I'm a teapot"}})
        QTest::newRow(qPrintable(u"%1 answer is a page"_s.arg(status)))
            << Setup([status, reason](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, QString(), status, reason); })
            << u"*This object has moved."_s << 1;
    QTest::newRow("empty answer is an empty page at once")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::EmptyBody); }) << QString() << 1;
    // This road normalises: the no-break space becomes a plain space and %40 becomes @.
    QTest::newRow("normalized") << Setup([](EbaySim& s) {
        s.SetFile(u"/a.htm"_s, "a\xa0z me%40example.com", "text/html");
    }) << u"a z me@example.com"_s
                                << 1;
}

// The mature session is used here; each request sent again must log exactly one line, so the log
// holds requests minus one entries.
void TestTransport::controlPages()
{
    QFETCH(Setup, setup);
    QFETCH(QString, page);
    QFETCH(int, requests);
    setup(*m_sim);
    bool mature = true;
    const QString got = m_transport->OpenURL(Url(u"/a.htm"_s), mature);
    if (page.startsWith(u'*'))
        QVERIFY2(got.contains(page.mid(1)), qPrintable(got));
    else
        QCOMPARE(got, page);
    QCOMPARE(m_sim->Requests().size(), requests);
    // A request sent again for eBay's 404 page says so; nothing else is logged.
    const QList<LogLine> log = ReadLog();
    QCOMPARE(log.size(), requests - 1);
    for (const LogLine& l : log)
        QCOMPARE(l.message, u"  Attempt #1 failed (eBay's 404 page); trying again at once"_s);
    // The retry count starts afresh with each call.
    m_sim->ClearFaults();
    m_sim->SetFile(u"/a.htm"_s, "page a", "text/html");
    m_sim->AddFault(u"/a.htm"_s, SimFaultKind::NotFound, 1);
    QCOMPARE(m_transport->OpenURL(Url(u"/a.htm"_s), mature), u"page a"_s);
}

void TestTransport::redirects_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("page"); // "*" first: the page contains the rest
    QTest::addColumn<QString>("lastTarget");

    QTest::newRow("302 with location")
        << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, u"/b.htm?q=1"_s); }) << u"page b"_s
        << u"/b.htm?q=1"_s;
    QTest::newRow("object moved with location")
        << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, u"/b.htm"_s, 301, "Object Moved"); })
        << u"page b"_s << u"/b.htm"_s;
    // The reason text is matched without regard to case, and it is followed even on a 200 status.
    QTest::newRow("OBJECT MOVED in capitals")
        << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, u"/b.htm"_s, 200, "OBJECT MOVED"); })
        << u"page b"_s << u"/b.htm"_s;
    QTest::newRow("absolute location")
        << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, s.BaseUrl() + u"/c.htm"_s); }) << u"page c"_s
        << u"/c.htm"_s;
    QTest::newRow("chain of two") << Setup([](EbaySim& s) {
        s.AddRedirect(u"/a.htm"_s, u"/b.htm"_s);
        s.AddRedirect(u"/b.htm"_s, u"/c.htm"_s);
    }) << u"page c"_s << u"/c.htm"_s;
    // Without a Location the moved body is returned as the page, and no second request is made.
    QTest::newRow("object moved without location")
        << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, QString(), 302, "Object moved"); })
        << u"*This object has moved."_s << u"/a.htm"_s;
    // A 301 whose reason is Moved Permanently is not followed, while the earlier 301 whose reason
    // is Object Moved is, so the reason text decides.
    QTest::newRow("other redirect status not followed")
        << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, u"/b.htm"_s, 301, "Moved Permanently"); })
        << u"*This object may be found"_s << u"/a.htm"_s;
    // A redirect to a file address must give an empty result and one log line, with no request for
    // the target.
    QTest::newRow("redirect to a local file refused")
        << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, u"file:///etc/passwd"_s); }) << QString()
        << u"/a.htm"_s;
    // A count of -1 repeats the redirect without end; the call must still finish, empty, with one
    // log line.
    QTest::newRow("endless redirects end")
        << Setup([](EbaySim& s) { s.AddRedirect(u"/a.htm"_s, u"/a.htm"_s, 302, "Found", -1); }) << QString()
        << u"/a.htm"_s;
}

void TestTransport::redirects()
{
    QFETCH(Setup, setup);
    QFETCH(QString, page);
    QFETCH(QString, lastTarget);
    setup(*m_sim);
    bool mature = false;
    const QString got = m_transport->OpenURL(Url(u"/a.htm"_s), mature);
    if (page.startsWith(u'*'))
        QVERIFY2(got.contains(page.mid(1)), qPrintable(got));
    else
        QCOMPARE(got, page);
    // The last request the simulator saw shows whether, and how far, redirects were followed.
    QCOMPARE(m_sim->Requests().last().target, lastTarget);
    if (page.isEmpty()) {
        QCOMPARE(ReadLog().size(), 1);
        QCOMPARE(ReadLog()[0].context, u"modMain.OpenURL"_s);
    }
}

void TestTransport::failedAttempts_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>(
        "requests"); // negative: at least that many (Qt may send once more on a dropped line)
    QTest::addColumn<int>("bufferErrors");
    // Failed attempts followed by another; negative: at most that many (a line dropped early may be taken
    // up by Qt's own second sending, which then meets the next fault).
    QTest::addColumn<int>("retries");

    // Five attempts in all: four failures that are each followed by another, logged with their
    // pause, and one Buffer Error after the last.
    QTest::newRow("closed every time")
        << Setup([](EbaySim& s) { s.AddFault(QString(), SimFaultKind::Close, -1); }) << QString() << -5 << 1
        << 4;
    QTest::newRow("no answer in time every time")
        << Setup([](EbaySim& s) { s.AddFault(QString(), SimFaultKind::Delay, -1, 1000); }) << QString() << 5
        << 1 << 4;
    QTest::newRow("stalled mid-body every time")
        << Setup([](EbaySim& s) { s.AddFault(QString(), SimFaultKind::Stall, -1); }) << QString() << 5 << 1
        << 4;
    QTest::newRow("cut mid-body every time")
        << Setup([](EbaySim& s) { s.AddFault(QString(), SimFaultKind::Stall, -1, 20); }) << QString() << -5
        << 1 << 4;
    // Four different failures, then success: no Buffer Error, and between one and four retry
    // lines.
    QTest::newRow("four failures, then the page") << Setup([](EbaySim& s) {
        s.AddFault(QString(), SimFaultKind::Delay, 1, 1000);
        s.AddFault(QString(), SimFaultKind::Stall, 1, 20);
        s.AddFault(QString(), SimFaultKind::Stall, 1);
        s.AddFault(QString(), SimFaultKind::Delay, 1, 1000);
    }) << u"page a"_s << 5 << 0 << -4;
    // Two redirects and three stalls make five requests; only the two stalls followed by another
    // attempt log a retry line, and the third ends in a Buffer Error.
    QTest::newRow("redirects count as attempts") << Setup([](EbaySim& s) {
        s.AddRedirect(u"/a.htm"_s, u"/b.htm"_s);
        s.AddRedirect(u"/b.htm"_s, u"/c.htm"_s);
        s.AddFault(u"/c.htm"_s, SimFaultKind::Stall, 3);
    }) << QString() << 5 << 1 << 2;
}

void TestTransport::failedAttempts()
{
    QFETCH(Setup, setup);
    QFETCH(QString, page);
    QFETCH(int, requests);
    QFETCH(int, bufferErrors);
    QFETCH(int, retries);
    setup(*m_sim);
    bool mature = false;
    QCOMPARE(m_transport->OpenURL(Url(u"/a.htm"_s), mature), page);
    if (requests < 0)
        QVERIFY(m_sim->Requests().size() >= -requests);
    else
        QCOMPARE(m_sim->Requests().size(), requests);
    QCOMPARE(CountLog(u"modMain.OpenURL"_s, u"Buffer Error"_s), bufferErrors);
    // Every attempt that failed before the last is logged with its reason and the pause that followed.
    int logged = 0;
    for (const LogLine& l : ReadLog())
        logged += l.message.contains(u"); trying again in "_s);
    if (retries < 0)
        QVERIFY(logged >= 1 && logged <= -retries);
    else
        QCOMPARE(logged, retries);
    // Nothing beyond Buffer Errors and retry lines may be logged, and this road must set no status
    // text.
    QCOMPARE(ReadLog().size(), bufferErrors + logged);
    QVERIFY(m_ui.statusTexts.isEmpty());
}

void TestTransport::progressRestartsTimeOut()
{
    TransportTimeouts timeouts = m_fast;
    // Each byte arrives 100 ms after the last, well inside 400 ms, yet the whole body takes about
    // 1100 ms; finishing after more than twice the limit with one request shows progress restarts
    // the time-out.
    timeouts.inactivityTimeoutMs = 400;
    m_transport->SetTimeouts(timeouts);
    TrickleServer server("0123456789", 100);
    bool mature = false;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_transport->OpenURL(u"http://127.0.0.1:%1/slow"_s.arg(server.serverPort()), mature),
             u"0123456789"_s);
    QVERIFY(clock.elapsed() > 2 * timeouts.inactivityTimeoutMs);
    QCOMPARE(server.requests, 1);
}

void TestTransport::secondRequestWhileOneWaits()
{
    // A call made while another waits (a timer event during the wait) has its own request and result.
    TransportTimeouts timeouts = m_fast;
    // 5000 ms without progress keeps the 300 ms delay from counting as a failure.
    timeouts.inactivityTimeoutMs = 5000;
    m_transport->SetTimeouts(timeouts);
    m_sim->AddFault(u"/a.htm"_s, SimFaultKind::Delay, 1, 300);
    bool ordinary = false;
    bool mature = true;
    QString nested = u"not run"_s;
    QTimer tick;
    tick.setSingleShot(true);
    // Fires 20 ms into the 300 ms wait, so the nested call runs only if OpenURL's wait processes
    // events; it uses the mature session.
    connect(&tick, &QTimer::timeout, this, [&] { nested = m_transport->OpenURL(Url(u"/b.htm"_s), mature); });
    tick.start(20);

    QCOMPARE(m_transport->OpenURL(Url(u"/a.htm"_s), ordinary), u"page a"_s);
    QCOMPARE(nested, u"page b"_s);
    QCOMPARE(m_sim->Requests().size(), 2);
    QVERIFY(ReadLog().isEmpty());
}

void TestTransport::concurrentCallsGetTheirOwnPages()
{
    // Calls from several threads at once, each answered late and out of order, share the session's cookie.
    TransportTimeouts timeouts = m_fast;
    timeouts.inactivityTimeoutMs = 5000;
    m_transport->SetTimeouts(timeouts);
    // The delays are 300 - 40 * i ms, so page 0 waits 300 ms and page 5 waits 100 ms: calls
    // started later are answered first.
    constexpr int kCalls = 6;
    for (int i = 0; i < kCalls; ++i) {
        m_sim->SetFile(u"/p%1.htm"_s.arg(i), "page " + QByteArray::number(i), "text/html");
        m_sim->AddFault(u"/p%1.htm"_s.arg(i), SimFaultKind::Delay, 1, 300 - 40 * i);
    }
    m_sim->SetFile(u"/cookie.htm"_s, "cookie page", "text/html");
    QVector<QString> pages(kCalls);
    QList<QThread*> threads;
    for (int i = 1; i < kCalls; ++i) {
        // Each thread writes only its own slot of pages, and the main thread takes slot 0.
        threads << QThread::create([this, &pages, i] {
            NetworkScope scope;
            bool mature = false;
            pages[i] = m_transport->OpenURL(Url(u"/p%1.htm"_s.arg(i)), mature);
        });
        threads.last()->start();
    }
    bool mature = false;
    pages[0] = m_transport->OpenURL(Url(u"/p0.htm"_s), mature);
    for (QThread* t : threads) {
        QVERIFY(t->wait(10000));
        delete t;
    }
    for (int i = 0; i < kCalls; ++i)
        QCOMPARE(pages[i], u"page %1"_s.arg(i));
    QCOMPARE(m_sim->Requests().size(), kCalls);
}

void TestTransport::oneShotRequestIsNeverSentTwice_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("reason");

    QTest::newRow("closed without answer")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::Close, -1); })
        << u"connection closed"_s;
    QTest::newRow("stalled mid-body")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::Stall, -1); }) << u"time-out"_s;
    QTest::newRow("cut mid-body") << Setup([](EbaySim& s) {
        s.AddFault(u"/a.htm"_s, SimFaultKind::Stall, -1, 30);
    }) << u"connection closed before the whole answer arrived"_s;
    QTest::newRow("answer after the time-out")
        << Setup([](EbaySim& s) { s.AddFault(u"/a.htm"_s, SimFaultKind::Delay, -1, 1200); }) << u"time-out"_s;
}

void TestTransport::oneShotRequestIsNeverSentTwice()
{
    QFETCH(Setup, setup);
    QFETCH(QString, reason);
    setup(*m_sim);
    OpenRequest request;
    request.url = Url(u"/a.htm"_s);
    // A one-shot request: once sent, a failure must not send it again.
    request.resendAfterSending = false;
    const OpenResult result = m_transport->Open(request);
    QCOMPARE(result.kind, OpenResult::Kind::Failed);
    // sent must be true, one request recorded, and one log line explaining why no second attempt
    // followed.
    QVERIFY(result.sent);
    QCOMPARE(result.reason, reason);
    QCOMPARE(m_sim->Requests().size(), 1);
    const auto log = ReadLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].message, u"  Attempt #1 failed ("_s + reason +
                                 u"); the request had been sent, so it is not sent again"_s);

    // Answered, it reads as the managed road does: the cookie kept, the page normalised, a redirect followed.
    m_sim->ClearFaults();
    m_sim->AddRedirect(u"/a.htm"_s, u"/b.htm"_s);
    const OpenResult page = m_transport->Open(request);
    QCOMPARE(page.kind, OpenResult::Kind::Page);
    QCOMPARE(page.page, u"page b"_s);
}

void TestTransport::answersAreBoundedBySizeAndTime_data()
{
    QTest::addColumn<QString>("road"); // GetHTML, GetBinary, OpenURL, one-shot
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason"); // the signed-in road's; the anonymous one logs its own line
    const int endless = int(SimFaultKind::Endless);
    const int trickle = int(SimFaultKind::Trickle);
    // A server that sends without end is cut off at what the answer can be, whatever its road.
    QTest::newRow("endless page, anonymous") << u"GetHTML"_s << endless << QString();
    QTest::newRow("endless update file") << u"GetBinary"_s << endless << QString();
    QTest::newRow("endless page, signed in") << u"OpenURL"_s << endless << u"answer too large"_s;
    QTest::newRow("endless confirmation") << u"one-shot"_s << endless << u"answer too large"_s;
    // One that trickles a byte at a time never trips the time-out without progress: the read's own
    // deadline ends it.
    QTest::newRow("trickling page, anonymous") << u"GetHTML"_s << trickle << QString();
    QTest::newRow("trickling page, signed in") << u"OpenURL"_s << trickle << u"time-out"_s;
    QTest::newRow("trickling confirmation") << u"one-shot"_s << trickle << u"time-out"_s;
}

void TestTransport::answersAreBoundedBySizeAndTime()
{
    QFETCH(QString, road);
    QFETCH(int, fault);
    QFETCH(QString, reason);
    TransportTimeouts timeouts = m_fast;
    // A 1500 ms read deadline bounds the whole answer even while bytes keep arriving.
    timeouts.readDeadlineMs = 1500;
    m_transport->SetTimeouts(timeouts);
    m_sim->SetFile(u"/big.htm"_s, QByteArray(4000, 'x'), "text/html");
    // A byte every 50 ms: the page would take over three minutes.
    m_sim->AddFault(u"/big.htm"_s, SimFaultKind(fault), -1, 50);
    const QString url = Url(u"/big.htm"_s);

    if (road == u"GetHTML") {
        QCOMPARE(m_transport->GetHTML(url), QString());
        const auto log = ReadLog();
        QCOMPARE(log.size(), 1);
        // The anonymous road logs its own text: a size message for the endless answer, a time-out
        // for the trickle.
        QCOMPARE(log[0].message, SimFaultKind(fault) == SimFaultKind::Endless
                                     ? u"ERROR: 0 The answer is larger than 8 MB: it was not read"_s
                                     : u"ERROR: 4 The operation timed out"_s);
        QCOMPARE(m_ui.statusTexts, QStringList{kNoInternet});
    } else if (road == u"GetBinary") {
        QCOMPARE(m_transport->GetBinary(url, AnswerKind::UpdateFile).outcome,
                 HttpTransport::BinaryAnswer::Outcome::TooLarge);
    } else {
        OpenRequest request;
        request.url = url;
        // The OpenURL row goes through Open with resending allowed; the one-shot row forbids it.
        request.resendAfterSending = road == u"OpenURL";
        const OpenResult result = m_transport->Open(request);
        QCOMPARE(result.kind, OpenResult::Kind::Failed);
        QCOMPARE(result.reason, reason);
        // Oversized: not asked again. A one-shot request is never sent twice anyway.
        if (reason == u"answer too large" || road == u"one-shot")
            QCOMPARE(m_sim->Requests().size(), 1);
    }
}

void TestTransport::requestDeadlineOfTheThreadHolds()
{
    // A bid's deadline holds over every request of its thread, retries and pauses included: an answer that
    // never comes is given up at the deadline, not after the attempts' own time-outs.
    TransportTimeouts timeouts = m_fast;
    // The attempts' own limit is a full minute, so only the 800 ms scope deadline can end the
    // stall.
    timeouts.inactivityTimeoutMs = 60000;
    m_transport->SetTimeouts(timeouts);
    m_sim->AddFault(u"/a.htm"_s, SimFaultKind::Stall, -1);
    {
        const RequestDeadline scope(QDeadlineTimer(800));
        OpenRequest request;
        request.url = Url(u"/a.htm"_s);
        const OpenResult result = m_transport->Open(request);
        QCOMPARE(result.kind, OpenResult::Kind::Failed);
        QCOMPARE(result.reason, u"time-out"_s);
        // GetHTML inside the same scope must give up too.
        QCOMPARE(m_transport->GetHTML(Url(u"/a.htm"_s)), QString());
        // Past the deadline, nothing more is sent.
        m_sim->ClearRequests();
        QCOMPARE(m_transport->Open(request).kind, OpenResult::Kind::Failed);
        QVERIFY(m_sim->Requests().isEmpty());
    }
    VERIFY_LOG((QStringList{u"  Attempt #1 failed (time-out); no time left to try again"_s}));
}

void TestTransport::oneShotRequestNotSentIsTriedAgain()
{
    // Refused connections never carried the request: it is sent again, after growing pauses, until the
    // attempts or the deadline run out.
    EbaySim gone;
    QVERIFY(gone.Start(0));
    const QString url = gone.BaseUrl() + u"/a.htm"_s;
    gone.Stop();
    OpenRequest request;
    request.url = url;
    request.resendAfterSending = false;
    OpenResult result = m_transport->Open(request);
    QCOMPARE(result.kind, OpenResult::Kind::Failed);
    QVERIFY(!result.sent);
    QCOMPARE(result.reason, u"connection refused"_s);
    const auto log = ReadLog();
    // Four logged retries with pauses doubling from 100 ms (100, 200, 400, 800), then one Buffer
    // Error: five lines.
    QCOMPARE(log.size(), 5);
    QCOMPARE(log[0].message, u"  Attempt #1 failed (connection refused); trying again in 100 ms"_s);
    QCOMPARE(log[3].message, u"  Attempt #4 failed (connection refused); trying again in 800 ms"_s);
    QCOMPARE(log[4].message, u"Buffer Error"_s);

    QFile::remove(ProgramFile(u"MorvaskLog.txt"_s));
    // With 250 ms in all, the 100 ms pause fits but the 200 ms one does not, so the call must end
    // well under a second with a "no time left" line.
    request.deadline = QDeadlineTimer(250);
    QElapsedTimer clock;
    clock.start();
    result = m_transport->Open(request);
    QVERIFY(!result.sent);
    QVERIFY(clock.elapsed() < 1000);
    QVERIFY(ReadLog().last().message.endsWith(u"); no time left to try again"_s));
}

// ---------------------------------------------------------------------------------------------------------
// Proxy

void TestTransport::proxyRule_data()
{
    QTest::addColumn<bool>("use");
    QTest::addColumn<QString>("address"); // "*": the proxy's address
    QTest::addColumn<QString>("port");    // "*": the proxy's port
    QTest::addColumn<bool>("systemProxy");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("viaProxy");

    // Each configuration row is run on both roads; the proxy must be used only when it is switched
    // on and both address and port are filled.
    for (const bool control : {false, true}) {
        const char* road = control ? "OpenURL: " : "GetHTML: ";
        auto row = [road](const char* name) -> QTestData& {
            return QTest::newRow((QByteArray(road) + name).constData());
        };
        row("not in use") << false << u"*"_s << u"*"_s << false << control << false;
        row("in use, empty port") << true << u"*"_s << QString() << false << control << false;
        row("in use, empty address") << true << QString() << u"*"_s << false << control << false;
        row("in use with both") << true << u"*"_s << u"*"_s << false << control << true;
    }
    // GetHTML must follow the system's http_proxy variable, OpenURL must not.
    QTest::newRow("GetHTML: the system's http_proxy")
        << false << QString() << QString() << true << false << true;
    QTest::newRow("OpenURL: not the system's http_proxy")
        << false << QString() << QString() << true << true << false;
}

void TestTransport::proxyRule()
{
    QFETCH(bool, use);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, systemProxy);
    QFETCH(bool, control);
    QFETCH(bool, viaProxy);
    // A second simulator stands in for the proxy: it takes requests that name the whole address.
    EbaySim proxy;
    QVERIFY(proxy.Start(0));
    proxy.SetFile(u"/a.htm"_s, "through the proxy", "text/html");
    // "*" stands for the proxy simulator's own address and port.
    if (address == u"*")
        address = u"127.0.0.1"_s;
    if (port == u"*")
        port = QString::number(proxy.Port());
    m_transport->SetProxyConfig({use, address, port});
    if (systemProxy)
        qputenv("http_proxy", u"http://127.0.0.1:%1/"_s.arg(proxy.Port()).toLatin1());

    bool mature = false;
    const QString url = Url(u"/a.htm"_s);
    const QString page = control ? m_transport->OpenURL(url, mature) : m_transport->GetHTML(url);
    QCOMPARE(page, viaProxy ? u"through the proxy"_s : u"page a"_s);
    QCOMPARE(m_sim->Requests().size(), viaProxy ? 0 : 1);
    QCOMPARE(proxy.Requests().size(), viaProxy ? 1 : 0);
    // Through the proxy, the Host header must still name the target simulator's host and port.
    if (viaProxy)
        QCOMPARE(proxy.Requests()[0].Header("Host"), QUrl(url).authority().toLatin1());
}

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
