#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/UiHooks.h"
#include "web/HttpTransport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// A scripted HTTP server on a thread of its own (the blocking road stops the test's thread while it
// waits). Each request takes the next answer of the script; the last answer repeats.
class ScriptServer
{
public:
    struct Step
    {
        int delayMs = 0;
        QByteArray bytes;
    };
    struct Answer
    {
        QList<Step> steps;
        bool hangUp = true; // close after the last step; false leaves the connection silent
    };

    ScriptServer()
    {
        m_thread.start();
        m_server = new QTcpServer;
        m_server->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_server,
            [this] {
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { Accept(); });
            },
            Qt::BlockingQueuedConnection);
    }
    ~ScriptServer()
    {
        QMetaObject::invokeMethod(
            m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 Port() const { return m_port; }
    QString Url(const QString& path) const { return u"http://127.0.0.1:%1%2"_s.arg(m_port).arg(path); }
    void Script(const QList<Answer>& answers)
    {
        QMutexLocker lock(&m_mutex);
        m_script = answers;
    }
    QList<QByteArray> Requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    // The value of one header of request i, or a null array.
    QByteArray Header(int i, const QByteArray& name) const
    {
        const QList<QByteArray> lines = Requests().value(i).split('\n');
        for (const QByteArray& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    QByteArray RequestLine(int i) const { return Requests().value(i).split('\r').value(0); }

private:
    void Accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                if (buffer->contains("\r\n\r\n"))
                    return;
                *buffer += socket->readAll();
                if (buffer->contains("\r\n\r\n"))
                    Respond(socket, buffer->left(buffer->indexOf("\r\n\r\n") + 2));
            });
        }
    }
    void Respond(QTcpSocket* socket, const QByteArray& request)
    {
        Answer answer;
        {
            QMutexLocker lock(&m_mutex);
            m_requests << request;
            if (m_script.isEmpty())
                return;
            answer = m_script.size() > 1 ? m_script.takeFirst() : m_script.first();
        }
        int at = 0;
        for (const Step& step : answer.steps) {
            at += step.delayMs;
            QTimer::singleShot(at, socket, [socket, bytes = step.bytes] {
                socket->write(bytes);
                socket->flush();
            });
        }
        if (answer.hangUp)
            QTimer::singleShot(at, socket, [socket] { socket->disconnectFromHost(); });
    }

    QThread m_thread;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<Answer> m_script;
    QList<QByteArray> m_requests;
};

using Answer = ScriptServer::Answer;

QByteArray Head(const QByteArray& status, const QList<QByteArray>& headers, qsizetype length)
{
    QByteArray r = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray& h : headers)
        r += h + "\r\n";
    return r + "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

Answer Http(const QByteArray& status, const QByteArray& body, const QList<QByteArray>& headers = {},
            int delayMs = 0)
{
    return Answer{{{delayMs, Head(status, headers, body.size()) + body}}, true};
}
Answer Page(const QByteArray& body)
{
    return Http("200 OK", body, {"Content-Type: text/html"});
}
Answer Closed()
{
    return Answer{{}, true};
}
Answer Silent()
{
    return Answer{{}, false};
}
// Headers and the first part of the body, then nothing while the connection stays open.
Answer StallMidBody()
{
    return Answer{{{0, Head("200 OK", {}, 100) + "<html>part"}}, false};
}
// Headers and part of the body, then the connection closes.
Answer CutMidBody()
{
    return Answer{{{0, Head("200 OK", {}, 100) + "<html>part"}}, true};
}

class RecordingUi : public UiHooks
{
public:
    void SetStatusText(const QString& text) override { statusTexts << text; }
    QStringList statusTexts;
};

struct LogLine
{
    QString context;
    QString message;
};

QList<LogLine> ReadLog()
{
    QList<LogLine> lines;
    QFile f(ProgramFile(u"MorvaskLog.txt"_s));
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    const QList<QByteArray> raw = f.readAll().split('\n');
    for (QByteArray line : raw) {
        line = line.trimmed();
        if (line.size() < 52)
            continue;
        const QString header = QString::fromLatin1(line.left(52));
        const qsizetype open = header.indexOf(u"| (");
        const qsizetype close = header.lastIndexOf(u')');
        lines << LogLine{header.mid(open + 3, close - open - 3), QString::fromLatin1(line.mid(52))};
    }
    return lines;
}

int CountLog(const QString& context, const QString& message)
{
    int n = 0;
    const auto lines = ReadLog();
    for (const LogLine& l : lines)
        n += l.context == context && l.message == message;
    return n;
}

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
    void redirects_data();
    void redirects();
    void retryOn404Page_data();
    void retryOn404Page();
    void failedAttempts_data();
    void failedAttempts();
    void progressRestartsTimeOut();
    void pageIsNormalized();
    void secondRequestWhileOneWaits();

    void proxyRule_data();
    void proxyRule();

private:
    QTemporaryDir m_home;
    RecordingUi m_ui;
    std::unique_ptr<HttpTransport> m_transport;
    TransportTimeouts m_fast;
};

void TestTransport::initTestCase()
{
    QVERIFY(m_home.isValid());
    SetProgramFolder(m_home.path());
    SetUi(&m_ui);
    qunsetenv("http_proxy");
    m_fast.receiveTimeoutMs = 300;
    m_fast.inactivityTimeoutMs = 150;
    m_fast.movedDelayMs = 5;
}

void TestTransport::init()
{
    QFile::remove(ProgramFile(u"MorvaskLog.txt"_s));
    m_ui.statusTexts.clear();
    m_transport = std::make_unique<HttpTransport>();
    m_transport->SetTimeouts(m_fast);
}

void TestTransport::cleanup()
{
    m_transport.reset();
    qunsetenv("http_proxy");
}

// ---------------------------------------------------------------------------------------------------------
// GetHTML

void TestTransport::getHtmlPages_data()
{
    QTest::addColumn<QList<Answer>>("script");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>(
        "requests"); // negative: at least that many (Qt may send again on a closed connection)

    QTest::newRow("windows-1252 bytes")
        << QList<Answer>{Http("200 OK", "caf\xe9 \x80 \xa0%40", {"Content-Type: text/html"})}
        << u"caf\u00e9 \u20ac \u00a0%40"_s << 1;
    QTest::newRow("declared utf-8") << QList<Answer>{Http("200 OK", "caf\xc3\xa9",
                                                          {"Content-Type: text/html; charset=UTF-8"})}
                                    << u"caf\u00e9"_s << 1;
    QTest::newRow("404 answer is a page")
        << QList<Answer>{Http("404 Not Found", "<b>gone</b>")} << u"<b>gone</b>"_s << 1;
    QTest::newRow("500 answer is a page")
        << QList<Answer>{Http("500 Internal Server Error", "oops")} << u"oops"_s << 1;
    QTest::newRow("redirect followed")
        << QList<Answer>{Http("302 Found", "", {"Location: /next"}), Page("second")} << u"second"_s << 2;
    QTest::newRow("empty answer") << QList<Answer>{Page("")} << QString() << 1;
    QTest::newRow("body until close")
        << QList<Answer>{Answer{{{0, "HTTP/1.0 200 OK\r\n\r\nno length"}}, true}} << u"no length"_s << -1;
}

void TestTransport::getHtmlPages()
{
    QFETCH(QList<Answer>, script);
    QFETCH(QString, page);
    QFETCH(int, requests);
    ScriptServer server;
    server.Script(script);

    QCOMPARE(m_transport->GetHTML(server.Url(u"/item?id=1"_s)), page);
    if (requests < 0)
        QVERIFY(server.Requests().size() >= -requests);
    else
        QCOMPARE(server.Requests().size(), requests);
    QCOMPARE(server.RequestLine(0), "GET /item?id=1 HTTP/1.1");
    QCOMPARE(server.Header(0, "User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    QVERIFY(server.Header(0, "Cookie").isNull());
    QVERIFY(m_ui.statusTexts.isEmpty());
    QVERIFY(ReadLog().isEmpty());
}

void TestTransport::getHtmlFailures_data()
{
    QTest::addColumn<QList<Answer>>("script");
    QTest::addColumn<QString>("address"); // "" uses the scripted server
    QTest::addColumn<bool>("brokenProxy");
    QTest::addColumn<QString>("logged");

    const QString openFailed = u"Failed to open URL. Internet connection may be down."_s;
    QTest::newRow("connection refused") << QList<Answer>{} << u"refused"_s << false << openFailed;
    QTest::newRow("unknown host") << QList<Answer>{} << u"http://morvask.invalid/x"_s << false << openFailed;
    QTest::newRow("not a web address") << QList<Answer>{} << u"file:///etc/passwd"_s << false << openFailed;
    QTest::newRow("closed without answer") << QList<Answer>{Closed()} << QString() << false << openFailed;
    QTest::newRow("no answer in time") << QList<Answer>{Silent()} << QString() << false << openFailed;
    QTest::newRow("answer after the time-out")
        << QList<Answer>{Http("200 OK", "late", {}, 700)} << QString() << false << openFailed;
    QTest::newRow("cut mid-body") << QList<Answer>{CutMidBody()} << QString() << false
                                  << u"ERROR: 2 Connection closed"_s;
    QTest::newRow("stalled mid-body")
        << QList<Answer>{StallMidBody()} << QString() << false << u"ERROR: 4 The operation timed out"_s;
    QTest::newRow("proxy port not a number") << QList<Answer>{Page("never")} << QString() << true
                                             << u"An error occurred calling InternetOpen function"_s;
}

void TestTransport::getHtmlFailures()
{
    QFETCH(QList<Answer>, script);
    QFETCH(QString, address);
    QFETCH(bool, brokenProxy);
    QFETCH(QString, logged);
    ScriptServer server;
    server.Script(script);
    QString url = address.isEmpty() ? server.Url(u"/p"_s) : address;
    if (address == u"refused") {
        ScriptServer gone;
        url = gone.Url(u"/p"_s);
    }
    if (brokenProxy)
        m_transport->SetProxyConfig({true, u"127.0.0.1"_s, u"80a"_s});

    QCOMPARE(m_transport->GetHTML(url), QString());
    const auto log = ReadLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].context, u"modMain.GetHTML"_s);
    if (logged.startsWith(u"ERROR: "))
        QVERIFY2(log[0].message.startsWith(logged.left(9)), qPrintable(log[0].message));
    else
        QCOMPARE(log[0].message, logged);
    QCOMPARE(m_ui.statusTexts,
             QStringList{
                 u"There was a problem accessing the Internet. Check firewall or proxy server settings."_s});
}

void TestTransport::getHtmlRunsNoEventsWhileWaiting()
{
    ScriptServer server;
    server.Script({Http("200 OK", "slow", {}, 150)});
    bool ticked = false;
    QTimer tick;
    tick.setSingleShot(true);
    connect(&tick, &QTimer::timeout, this, [&ticked] { ticked = true; });
    tick.start(0);
    bool posted = false;
    QMetaObject::invokeMethod(
        this, [&posted] { posted = true; }, Qt::QueuedConnection);

    QCOMPARE(m_transport->GetHTML(server.Url(u"/"_s)), u"slow"_s);
    QVERIFY(!ticked);
    QVERIFY(!posted);
    QTRY_VERIFY(ticked && posted);
}

// ---------------------------------------------------------------------------------------------------------
// OpenURL

void TestTransport::captureCookie_data()
{
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    QTest::addColumn<QString>("held");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<QString>("kept");

    QTest::newRow("none held, none sent") << QString() << Headers{{"Content-Type", "text/html"}} << QString();
    QTest::newRow("whole text with attributes")
        << QString() << Headers{{"Set-Cookie", "s=ABC; path=/; domain=.ebay.com"}}
        << u"s=ABC; path=/; domain=.ebay.com"_s;
    QTest::newRow("longest of one answer")
        << QString() << Headers{{"Set-Cookie", "s=A; path=/\ns=LONGER; path=/\ns=MID; path=/"}}
        << u"s=LONGER; path=/"_s;
    QTest::newRow("later shorter ignored")
        << u"s=LONGER; path=/"_s << Headers{{"Set-Cookie", "s=B; path=/"}} << u"s=LONGER; path=/"_s;
    QTest::newRow("later longer replaces") << u"s=A"_s << Headers{{"set-cookie", "S=BBBB"}} << u"S=BBBB"_s;
    QTest::newRow("other cookies ignored")
        << u"s=A"_s
        << Headers{{"Set-Cookie", "nonsession=AVERYLONGVALUE; path=/"}, {"X-Set-Cookie", "s=LONGERTHAN"}}
        << u"s=A"_s;
}

void TestTransport::captureCookie()
{
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    QFETCH(QString, held);
    QFETCH(Headers, headers);
    QFETCH(QString, kept);
    QCOMPARE(HttpTransport::CaptureCookie(held, headers), kept);
}

void TestTransport::cookiesPerSession()
{
    ScriptServer server;
    server.Script({Http("200 OK", "signed in",
                        {"Set-Cookie: s=SHORT; path=/", "Set-Cookie: s=LONGSESSION; path=/; domain=.x",
                         "Set-Cookie: other=AVERYVERYLONGVALUE; path=/"}),
                   Http("200 OK", "next", {"Set-Cookie: s=TINY"}), Page("mature"), Page("after sign-out")});
    bool ordinary = false;
    bool mature = true;
    const QByteArray longest = "s=LONGSESSION; path=/; domain=.x";

    QCOMPARE(m_transport->OpenURL(server.Url(u"/signin"_s), ordinary), u"signed in"_s);
    QVERIFY(server.Header(0, "Cookie").isNull());
    QCOMPARE(m_transport->SessionCookie(), QString::fromLatin1(longest));
    QCOMPARE(m_transport->MatureSessionCookie(), QString());

    QCOMPARE(m_transport->OpenURL(server.Url(u"/next"_s), ordinary), u"next"_s);
    QCOMPARE(server.Header(1, "Cookie"), longest);
    QCOMPARE(m_transport->SessionCookie(), QString::fromLatin1(longest));

    QCOMPARE(m_transport->OpenURL(server.Url(u"/adult"_s), mature), u"mature"_s);
    QVERIFY(server.Header(2, "Cookie").isNull());

    m_transport->ClearCookie(false);
    QCOMPARE(m_transport->SessionCookie(), QString());
    QCOMPARE(m_transport->OpenURL(server.Url(u"/again"_s), ordinary), u"after sign-out"_s);
    QVERIFY(server.Header(3, "Cookie").isNull());
}

void TestTransport::controlRequestHeaders()
{
    ScriptServer server;
    server.Script({Page("x")});
    bool mature = false;
    QCOMPARE(m_transport->OpenURL(server.Url(u"/ws/eBayISAPI.dll?MfcISAPICommand"_s), mature), u"x"_s);
    QCOMPARE(server.RequestLine(0), "GET /ws/eBayISAPI.dll?MfcISAPICommand HTTP/1.1");
    QCOMPARE(server.Header(0, "User-Agent"), "Mozilla/4.0");
    QCOMPARE(server.Header(0, "Content-Type"), "application/x-www-form-urlencoded");
}

void TestTransport::redirects_data()
{
    QTest::addColumn<QList<Answer>>("script");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("lastRequest");

    QTest::newRow("302 with location")
        << QList<Answer>{Http("302 Found", "moved", {"Location: /b"}), Page("target")} << u"target"_s
        << QByteArray("GET /b HTTP/1.1");
    QTest::newRow("object moved with location")
        << QList<Answer>{Http("301 Object Moved", "moved", {"location: /c?x=1"}), Page("target")}
        << u"target"_s << QByteArray("GET /c?x=1 HTTP/1.1");
    QTest::newRow("OBJECT MOVED in capitals")
        << QList<Answer>{Http("200 OBJECT MOVED", "moved", {"Location: /d"}), Page("target")} << u"target"_s
        << QByteArray("GET /d HTTP/1.1");
    QTest::newRow("chain of two") << QList<Answer>{Http("302 Found", "", {"Location: /1"}),
                                                   Http("302 Found", "", {"Location: /2"}), Page("end")}
                                  << u"end"_s << QByteArray("GET /2 HTTP/1.1");
    QTest::newRow("object moved without location")
        << QList<Answer>{Http("302 Object moved", "<a>here</a>"), Page("not asked")} << u"<a>here</a>"_s
        << QByteArray("GET /a HTTP/1.1");
    QTest::newRow("other redirect status not followed")
        << QList<Answer>{Http("301 Moved Permanently", "perm", {"Location: /e"}), Page("not asked")}
        << u"perm"_s << QByteArray("GET /a HTTP/1.1");
    QTest::newRow("redirect to a file is refused")
        << QList<Answer>{Http("302 Found", "", {"Location: file:///etc/passwd"}), Page("not asked")}
        << QString() << QByteArray("GET /a HTTP/1.1");
    QTest::newRow("endless redirects end") << QList<Answer>{Http("302 Found", "", {"Location: /a"})}
                                           << QString() << QByteArray("GET /a HTTP/1.1");
}

void TestTransport::redirects()
{
    QFETCH(QList<Answer>, script);
    QFETCH(QString, page);
    QFETCH(QByteArray, lastRequest);
    ScriptServer server;
    server.Script(script);
    bool mature = false;
    QCOMPARE(m_transport->OpenURL(server.Url(u"/a"_s), mature), page);
    QCOMPARE(server.RequestLine(server.Requests().size() - 1), lastRequest);
    QVERIFY(!m_transport->RequestInProgress());
}

void TestTransport::retryOn404Page_data()
{
    QTest::addColumn<QList<Answer>>("script");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("requests");

    const Answer missing = Http("200 OK", "<h1>HTTP Error 404</h1>");
    QTest::newRow("twice in a row gives retry")
        << QList<Answer>{missing, missing, Page("never")} << u"retry"_s << 2;
    QTest::newRow("once then the page") << QList<Answer>{missing, Page("item")} << u"item"_s << 2;
    QTest::newRow("404 status without the marker is a page")
        << QList<Answer>{Http("404 Not Found", "Not here"), Page("never")} << u"Not here"_s << 1;
}

void TestTransport::retryOn404Page()
{
    QFETCH(QList<Answer>, script);
    QFETCH(QString, page);
    QFETCH(int, requests);
    ScriptServer server;
    server.Script(script);
    bool mature = true;
    QCOMPARE(m_transport->OpenURL(server.Url(u"/item"_s), mature), page);
    QCOMPARE(server.Requests().size(), requests);
    // The count starts afresh with each call.
    server.Script({Http("200 OK", "<h1>HTTP Error 404</h1>"), Page("item")});
    QCOMPARE(m_transport->OpenURL(server.Url(u"/item"_s), mature), u"item"_s);
}

void TestTransport::failedAttempts_data()
{
    QTest::addColumn<QList<Answer>>("script");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("requests"); // negative: at least that many
    QTest::addColumn<int>("bufferErrors");

    // Qt itself may send a request again once when a connection closes without any answer.
    QTest::newRow("closed five times") << QList<Answer>{Closed()} << QString() << -5 << 1;
    QTest::newRow("silent five times") << QList<Answer>{Silent()} << QString() << 5 << 1;
    QTest::newRow("stalled mid-body five times") << QList<Answer>{StallMidBody()} << QString() << 5 << 1;
    QTest::newRow("cut mid-body five times") << QList<Answer>{CutMidBody()} << QString() << 5 << 1;
    QTest::newRow("four failures then the page")
        << QList<Answer>{Silent(), CutMidBody(), StallMidBody(), CutMidBody(), Page("fifth")} << u"fifth"_s
        << 5 << 0;
    QTest::newRow("redirects count as attempts") << QList<Answer>{Http("302 Found", "", {"Location: /b"}),
                                                                  Http("302 Found", "", {"Location: /c"}),
                                                                  CutMidBody(),
                                                                  Silent(),
                                                                  CutMidBody(),
                                                                  Page("never")}
                                                 << QString() << 5 << 1;
    QTest::newRow("empty answer is an empty page")
        << QList<Answer>{Page(""), Page("never")} << QString() << 1 << 0;
}

void TestTransport::failedAttempts()
{
    QFETCH(QList<Answer>, script);
    QFETCH(QString, page);
    QFETCH(int, requests);
    QFETCH(int, bufferErrors);
    ScriptServer server;
    server.Script(script);
    bool mature = false;
    QCOMPARE(m_transport->OpenURL(server.Url(u"/a"_s), mature), page);
    if (requests < 0)
        QVERIFY(server.Requests().size() >= -requests);
    else
        QCOMPARE(server.Requests().size(), requests);
    QCOMPARE(CountLog(u"modMain.OpenURL"_s, u"Buffer Error"_s), bufferErrors);
    QCOMPARE(ReadLog().size(), bufferErrors);
    QVERIFY(m_ui.statusTexts.isEmpty());
}

void TestTransport::progressRestartsTimeOut()
{
    // Each part comes well inside the time-out, the whole answer well after it.
    TransportTimeouts timeouts = m_fast;
    timeouts.inactivityTimeoutMs = 400;
    m_transport->SetTimeouts(timeouts);
    const QByteArray body = "0123456789";
    Answer trickle{{{0, Head("200 OK", {}, body.size())}}, true};
    for (char c : body)
        trickle.steps << ScriptServer::Step{100, QByteArray(1, c)};
    ScriptServer server;
    server.Script({trickle});
    bool mature = false;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_transport->OpenURL(server.Url(u"/slow"_s), mature), u"0123456789"_s);
    QVERIFY(clock.elapsed() > 2 * timeouts.inactivityTimeoutMs);
    QCOMPARE(server.Requests().size(), 1);
}

void TestTransport::pageIsNormalized()
{
    ScriptServer server;
    server.Script({Http("200 OK", "a\xa0"
                                  "b me%40example.com")});
    bool mature = false;
    QCOMPARE(m_transport->OpenURL(server.Url(u"/"_s), mature), u"a b me@example.com"_s);
}

void TestTransport::secondRequestWhileOneWaits()
{
    TransportTimeouts timeouts = m_fast;
    timeouts.inactivityTimeoutMs = 5000;
    m_transport->SetTimeouts(timeouts);
    ScriptServer server;
    server.Script({Http("200 OK", "first", {"Set-Cookie: s=FIRST"}, 300), Page("second")});
    bool ordinary = false;
    bool mature = true;
    bool inProgress = false;
    QString nested = u"not run"_s;
    QTimer tick;
    tick.setSingleShot(true);
    connect(&tick, &QTimer::timeout, this, [&] {
        inProgress = m_transport->RequestInProgress();
        nested = m_transport->OpenURL(server.Url(u"/nested"_s), mature);
    });
    tick.start(20);

    QCOMPARE(m_transport->OpenURL(server.Url(u"/first"_s), ordinary), u"first"_s);
    QVERIFY(inProgress);
    QCOMPARE(nested, QString());
    QCOMPARE(server.Requests().size(), 1);
    QCOMPARE(m_transport->SessionCookie(), u"s=FIRST"_s);
    QCOMPARE(m_transport->MatureSessionCookie(), QString());
    QCOMPARE(ReadLog().size(), 1);
    QCOMPARE(ReadLog()[0].context, u"modMain.OpenURL"_s);
    QVERIFY(!m_transport->RequestInProgress());
    QCOMPARE(m_transport->OpenURL(server.Url(u"/second"_s), mature), u"second"_s);
}

// ---------------------------------------------------------------------------------------------------------
// Proxy

void TestTransport::proxyRule_data()
{
    QTest::addColumn<bool>("use");
    QTest::addColumn<QString>("address"); // "*" is the proxy server's address
    QTest::addColumn<QString>("port");    // "*" is the proxy server's port
    QTest::addColumn<bool>("systemProxy");
    QTest::addColumn<bool>("control");
    QTest::addColumn<bool>("viaProxy");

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
    QTest::newRow("GetHTML: http_proxy of the system")
        << false << QString() << QString() << true << false << true;
    QTest::newRow("OpenURL: http_proxy not used") << false << QString() << QString() << true << true << false;
}

void TestTransport::proxyRule()
{
    QFETCH(bool, use);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(bool, systemProxy);
    QFETCH(bool, control);
    QFETCH(bool, viaProxy);
    ScriptServer origin;
    ScriptServer proxy;
    origin.Script({Page("direct")});
    proxy.Script({Page("proxied")});
    if (address == u"*")
        address = u"127.0.0.1"_s;
    if (port == u"*")
        port = QString::number(proxy.Port());
    m_transport->SetProxyConfig({use, address, port});
    if (systemProxy)
        qputenv("http_proxy", u"http://127.0.0.1:%1/"_s.arg(proxy.Port()).toLatin1());

    const QString url = origin.Url(u"/page"_s);
    bool mature = false;
    const QString page = control ? m_transport->OpenURL(url, mature) : m_transport->GetHTML(url);
    QCOMPARE(page, viaProxy ? u"proxied"_s : u"direct"_s);
    QCOMPARE(origin.Requests().size(), viaProxy ? 0 : 1);
    QCOMPARE(proxy.Requests().size(), viaProxy ? 1 : 0);
    if (viaProxy)
        QCOMPARE(proxy.RequestLine(0), "GET " + url.toLatin1() + " HTTP/1.1");
}

QTEST_GUILESS_MAIN(TestTransport)
#include "tst_transport.moc"
