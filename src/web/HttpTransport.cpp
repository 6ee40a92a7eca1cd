#include "HttpTransport.h"

#include "core/Settings.h"

#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/SystemProxy.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "core/UiHooks.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace TransportText;
using namespace Qt::Literals::StringLiterals;

namespace {

QString T(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// A redirect a following request must not take past this many hops in one call: a loop of redirects would
// otherwise keep the caller waiting for ever.
constexpr int kMaxRedirects = 20;
constexpr int kMaxAttempts = 5;
// A 404 page counts twice (once where it arrives, once where the request loop reads it).
constexpr int kMaxRetryCount = 3;
// Pauses between failed attempts, doubling from the first: a server that just dropped a connection is
// given a moment, and a dead line is not hammered.
constexpr int kFirstBackoffMs = 100;
constexpr int kMaxBackoffMs = 2000;
// How often a wait looks whether its thread was asked to stop.
constexpr int kInterruptPollMs = 100;

thread_local NetworkScope* t_scope = nullptr;

bool OnApplicationThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool StopRequested()
{
    return !OnApplicationThread() && QThread::currentThread()->isInterruptionRequested();
}

// Failures of the line itself, as against answers that carry an HTTP status: any status with a body is a
// page (a proxy's 407 and a server's 400 or 418 included), as the control and WinINet both give it.
bool IsLineFailure(QNetworkReply::NetworkError e)
{
    if (e == QNetworkReply::NoError || e == QNetworkReply::ProxyAuthenticationRequiredError)
        return false;
    return int(e) < int(QNetworkReply::ContentAccessDenied) || e == QNetworkReply::ProtocolFailure;
}

// An HTTP answer arrived, whatever its status.
bool HasHttpAnswer(const QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
           !IsLineFailure(reply->error());
}

// Qt may end a reply without an error when the server drops the line before the declared length has
// arrived; a cut page must not pass for the page.
bool IsCut(const QNetworkReply* reply, qint64 received)
{
    const QByteArray declared = reply->rawHeader("Content-Length");
    if (declared.isEmpty() || !reply->rawHeader("Content-Encoding").isEmpty())
        return false;
    bool ok = false;
    const qint64 length = declared.trimmed().toLongLong(&ok);
    return ok && received < length;
}

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

QUrl ToUrl(const QString& text)
{
    return QUrl(text.trimmed(), QUrl::TolerantMode);
}

bool IsRedirectStatus(const QString& statusText)
{
    const QString lower = statusText.toLower();
    return lower.contains(u"302") || lower.contains(u"object moved");
}

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

std::optional<QString> LocationHeader(const HeaderList& headers)
{
    for (const auto& [name, value] : headers) {
        if (name.toLower() == "location")
            return QString::fromLatin1(value);
    }
    return std::nullopt;
}

QByteArray HeaderValue(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& [n, value] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

enum class ProxyChoice { None, Proxy, Invalid };

ProxyChoice ChooseProxy(const ProxyConfig& config, QNetworkProxy* proxy)
{
    if (!config.use || config.address.isEmpty() || config.port.isEmpty())
        return ProxyChoice::None;
    bool ok = false;
    const ushort port = config.port.trimmed().toUShort(&ok);
    if (!ok || port == 0)
        return ProxyChoice::Invalid;
    *proxy = QNetworkProxy(QNetworkProxy::HttpProxy, config.address.trimmed(), port);
    return ProxyChoice::Proxy;
}

// The system's own proxy setting for the anonymous road: the http_proxy variable, none when unset.
QNetworkProxy SystemNetworkProxy()
{
    const std::optional<SystemProxySetting> setting = SystemProxy();
    if (!setting)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, setting->Host, setting->Port, setting->User,
                         setting->Password);
}

void FreshRequestAttributes(QNetworkRequest& request)
{
    // Plain bytes, as the program always read them; this also lets a cut answer be told by its length.
    request.setRawHeader("Accept-Encoding", "identity");
    // The roads carry only the cookie text they are given: Qt's own cookie jar stays out of it.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
}

QString ReasonOf(QNetworkReply::NetworkError e, const QString& errorString)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
        return u"connection refused"_s;
    case QNetworkReply::RemoteHostClosedError:
        return u"connection closed"_s;
    case QNetworkReply::HostNotFoundError:
        return u"host not found"_s;
    case QNetworkReply::TimeoutError:
        return u"time-out"_s;
    default:
        return errorString;
    }
}

// Waits on the calling thread with its events running until `done` says so, the loop is quit, or the thread
// is asked to stop.
void WaitWithEvents(QEventLoop& loop)
{
    QTimer poll;
    if (!OnApplicationThread()) {
        poll.setInterval(kInterruptPollMs);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
            if (StopRequested())
                loop.quit();
        });
        poll.start();
    }
    loop.exec();
}

// A pause with the calling thread's events running; false when the thread was asked to stop.
bool PauseMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    WaitWithEvents(loop);
    return !StopRequested();
}

// The inactivity time-out of one attempt, never past the call's deadline (0: the deadline has passed).
int AttemptTimeoutMs(int inactivityMs, const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return inactivityMs;
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, inactivityMs));
}

// What ended one attempt. Kept apart from the page text, so no page can pass for a signal.
enum class AttemptKind { Page, Error, Retry, Moved };
struct AttemptResult
{
    AttemptKind kind = AttemptKind::Error;
    QString text;       // the page, or the redirect target
    HeaderList headers; // of the answer, for its cookie
    bool sent = false;  // the request was written to the connection
    QString reason;     // Error: what went wrong
};

// Decides on an answer as the control's completion events do.
AttemptResult FromAnswer(const QString& statusText, const HeaderList& headers, const QByteArray& bytes,
                         const QByteArray& contentType)
{
    AttemptResult r;
    r.sent = true;
    r.headers = headers;
    if (IsRedirectStatus(statusText)) {
        if (const auto location = LocationHeader(headers)) {
            r.kind = AttemptKind::Moved;
            r.text = *location;
            return r;
        }
    }
    const QString body = HttpTransport::DecodeBody(bytes, contentType);
    if (body.contains(T(k404Marker))) {
        r.kind = AttemptKind::Retry;
        return r;
    }
    r.kind = AttemptKind::Page;
    r.text = body;
    return r;
}

// One GET through a network manager, waited in a local event loop. A redirect status hands its target over
// only after movedDelayMs, as the control's own timer did.
AttemptResult ManagerAttempt(QNetworkAccessManager* manager, const QUrl& url, const QString& cookie,
                             const TransportTimeouts& timeouts, const QDeadlineTimer& deadline)
{
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", T(kFormContentType).toLatin1());
    request.setRawHeader("User-Agent", T(kShortAgent).toLatin1());
    if (!cookie.isEmpty())
        request.setRawHeader("Cookie", cookie.toLatin1());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    FreshRequestAttributes(request);

    QEventLoop loop;
    std::optional<AttemptResult> result;
    bool sent = false;
    const auto finish = [&](AttemptResult r) {
        if (result)
            return;
        r.sent = r.sent || sent;
        result = std::move(r);
        loop.quit();
    };
    const auto error = [&](const QString& reason) {
        AttemptResult r;
        r.reason = reason;
        finish(r);
    };

    const int timeoutMs = AttemptTimeoutMs(timeouts.inactivityTimeoutMs, deadline);
    if (timeoutMs <= 0) {
        AttemptResult r;
        r.reason = u"time-out"_s;
        return r;
    }
    QTimer timeOut;
    timeOut.setSingleShot(true);
    QTimer moved;
    moved.setSingleShot(true);
    QString movedTarget;
    HeaderList movedHeaders;

    QNetworkReply* raw = manager->get(request);
    const auto headersOf = [raw] { return raw->rawHeaderPairs(); };
    const auto statusText = [raw] {
        const QVariant code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QString reason =
            QString::fromLatin1(raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        return code.isValid() ? QString::number(code.toInt()) + u' ' + reason : reason;
    };
    const auto handToMoved = [&](const QString& target) {
        movedTarget = target;
        movedHeaders = headersOf();
        moved.start(timeouts.movedDelayMs);
    };

    QObject::connect(raw, &QNetworkReply::requestSent, &loop, [&sent] { sent = true; });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (!raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        sent = true;
        if (IsRedirectStatus(statusText()))
            if (const auto location = LocationHeader(headersOf()))
                handToMoved(*location);
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, &loop, [&] {
        // Thirty seconds without progress, not for the whole transfer.
        timeOut.start(AttemptTimeoutMs(timeouts.inactivityTimeoutMs, deadline));
    });
    QObject::connect(raw, &QNetworkReply::finished, &loop, [&] {
        if (!HasHttpAnswer(raw)) {
            error(ReasonOf(raw->error(), raw->errorString()));
            return;
        }
        const HeaderList headers = headersOf();
        if (IsRedirectStatus(statusText())) {
            if (const auto location = LocationHeader(headers)) {
                handToMoved(*location);
                return;
            }
        }
        const QByteArray bytes = raw->readAll();
        if (IsCut(raw, bytes.size())) {
            AttemptResult r;
            r.sent = true;
            r.headers = headers;
            r.reason = u"answer cut short"_s;
            finish(r);
            return;
        }
        finish(FromAnswer(statusText(), headers, bytes, raw->rawHeader("Content-Type")));
    });
    QObject::connect(&timeOut, &QTimer::timeout, &loop, [&] {
        raw->disconnect(&loop);
        raw->abort();
        error(u"time-out"_s);
    });
    QObject::connect(&moved, &QTimer::timeout, &loop, [&] {
        AttemptResult r;
        r.kind = AttemptKind::Moved;
        r.text = movedTarget;
        r.headers = movedHeaders;
        r.sent = true;
        finish(r);
    });
    timeOut.start(timeoutMs);
    if (!result)
        WaitWithEvents(loop);
    timeOut.stop();
    moved.stop();
    raw->disconnect(&loop);
    raw->abort();
    raw->deleteLater();
    if (!result)
        error(StopRequested() ? u"stopped"_s : u"the program is closing"_s);
    return *result;
}

// One GET written to its own connection, never sent again by anything below: Qt's HTTP client sends a
// request once more by itself when the server drops the line before answering, which a bid confirmation
// must not risk. Plain HTTP/1.1 with the same headers as the managed road; the answer is read by its
// Content-Length, its chunks, or up to the end of the connection.
class OneShotGet
{
public:
    OneShotGet(const QUrl& url, const QString& cookie, const std::optional<QNetworkProxy>& proxy)
        : m_url(url), m_proxy(proxy)
    {
        const QByteArray target =
            proxy ? url.toEncoded(QUrl::RemoveFragment)
                  : url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        m_request = "GET " + (target.isEmpty() ? QByteArray("/") : target) + " HTTP/1.1\r\n";
        m_request += "Host: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
        m_request += "Content-Type: " + T(kFormContentType).toLatin1() + "\r\n";
        m_request += "User-Agent: " + T(kShortAgent).toLatin1() + "\r\n";
        if (!cookie.isEmpty())
            m_request += "Cookie: " + cookie.toLatin1() + "\r\n";
        m_request += "Accept-Encoding: identity\r\nConnection: close\r\n\r\n";
    }

    AttemptResult Run(const TransportTimeouts& timeouts, const QDeadlineTimer& deadline)
    {
        AttemptResult result;
        const int timeoutMs = AttemptTimeoutMs(timeouts.inactivityTimeoutMs, deadline);
        if (timeoutMs <= 0) {
            result.reason = u"time-out"_s;
            return result;
        }
        QTcpSocket socket;
        socket.setProxy(QNetworkProxy::NoProxy);
        QEventLoop loop;
        QTimer timeOut;
        timeOut.setSingleShot(true);
        bool done = false;
        const auto end = [&](const QString& reason) {
            if (done)
                return;
            done = true;
            result.reason = reason;
            loop.quit();
        };
        const auto progress = [&] {
            timeOut.start(AttemptTimeoutMs(timeouts.inactivityTimeoutMs, deadline));
        };

        QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
            progress();
            socket.write(m_request);
        });
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &loop, [&](qint64 n) {
            m_written += n;
            progress();
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            progress();
            m_buffer += socket.readAll();
            if (Parse(false))
                end(QString());
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
            m_buffer += socket.readAll();
            if (Parse(true))
                end(QString());
            else
                end(m_headersDone ? u"connection closed before the whole answer arrived"_s
                                  : u"connection closed"_s);
        });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
            if (e == QAbstractSocket::RemoteHostClosedError)
                return; // the disconnected signal reads what came
            m_buffer += socket.readAll();
            if (Parse(true)) {
                end(QString());
                return;
            }
            end(e == QAbstractSocket::ConnectionRefusedError ? u"connection refused"_s
                : e == QAbstractSocket::HostNotFoundError    ? u"host not found"_s
                                                             : socket.errorString());
        });
        QObject::connect(&timeOut, &QTimer::timeout, &loop, [&] { end(u"time-out"_s); });

        timeOut.start(timeoutMs);
        if (m_proxy)
            socket.connectToHost(m_proxy->hostName(), m_proxy->port());
        else
            socket.connectToHost(m_url.host(), quint16(m_url.port(80)));
        if (!done)
            WaitWithEvents(loop);
        if (!done)
            end(StopRequested() ? u"stopped"_s : u"the program is closing"_s);
        timeOut.stop();
        socket.disconnect(&loop);
        socket.abort();

        // Written whole to the connection: eBay may have it, whatever came back.
        result.sent = m_written >= m_request.size();
        if (!result.reason.isEmpty())
            return result;
        AttemptResult answer =
            FromAnswer(QString::number(m_status) + u' ' + QString::fromLatin1(m_reasonPhrase), m_headers,
                       m_body, HeaderValue(m_headers, "Content-Type"));
        answer.sent = true;
        return answer;
    }

private:
    // Reads what arrived; true once the whole answer is there (atEnd: the connection has ended).
    bool Parse(bool atEnd)
    {
        if (!m_headersDone) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return false;
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            const QByteArray statusLine = lines.value(0).trimmed();
            const QList<QByteArray> parts = statusLine.split(' ');
            if (parts.size() < 2 || !parts[0].startsWith("HTTP/"))
                return false;
            m_status = parts[1].toInt();
            m_reasonPhrase = statusLine.mid(parts[0].size() + parts[1].size() + 2);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            m_buffer.remove(0, end + 4);
            m_headersDone = true;
            bool ok = false;
            m_length = HeaderValue(m_headers, "Content-Length").trimmed().toLongLong(&ok);
            if (!ok)
                m_length = -1;
            m_chunked = HeaderValue(m_headers, "Transfer-Encoding").toLower().contains("chunked");
        }
        if (m_chunked)
            return ParseChunks();
        if (m_length >= 0) {
            if (m_buffer.size() < m_length)
                return false;
            m_body = m_buffer.left(m_length);
            return true;
        }
        if (!atEnd)
            return false;
        m_body = m_buffer;
        return true;
    }

    bool ParseChunks()
    {
        for (;;) {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0)
                return false;
            bool ok = false;
            const qint64 size = m_buffer.left(lineEnd).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return false;
            if (size == 0)
                return true;
            if (m_buffer.size() < lineEnd + 2 + size + 2)
                return false;
            m_body += m_buffer.mid(lineEnd + 2, size);
            m_buffer.remove(0, lineEnd + 2 + size + 2);
        }
    }

    QUrl m_url;
    std::optional<QNetworkProxy> m_proxy;
    QByteArray m_request;
    qint64 m_written = 0;
    QByteArray m_buffer;
    bool m_headersDone = false;
    int m_status = 0;
    QByteArray m_reasonPhrase;
    HeaderList m_headers;
    qint64 m_length = -1;
    bool m_chunked = false;
    QByteArray m_body;
};

// One anonymous read on a thread of its own, so the caller can wait without running its event loop.
class BlockingFetch : public QThread
{
public:
    QUrl url;
    QNetworkProxy proxy;
    int timeoutMs = 60001;
    qint64 maxBytes = -1; // a longer answer is dropped (-1: no limit)
    // A call of the REST APIs: its verb, headers and body (a page read is a plain GET).
    QByteArray verb = "GET";
    HeaderList headers;
    QByteArray payload;

    bool answered = false; // an HTTP answer arrived (any status)
    bool headersSeen = false;
    bool timedOut = false;
    bool cut = false;
    bool tooLarge = false;
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    QByteArray body;
    QByteArray contentType;
    HeaderList answerHeaders;

protected:
    void run() override
    {
        QNetworkAccessManager manager;
        manager.setProxy(proxy);
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::UserAgentHeader, T(kAgent));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        FreshRequestAttributes(request);
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);

        QEventLoop loop;
        QTimer idle;
        idle.setSingleShot(true);
        idle.setInterval(timeoutMs);
        std::unique_ptr<QNetworkReply> reply(verb == "GET" ? manager.get(request)
                                                           : manager.sendCustomRequest(request, verb, payload));
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, [this, &idle, &reply] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                headersSeen = true;
            idle.start();
        });
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &idle,
                         [this, &idle, &reply](qint64 received, qint64 total) {
                             if (maxBytes >= 0 && (received > maxBytes || total > maxBytes)) {
                                 tooLarge = true;
                                 reply->abort();
                                 return;
                             }
                             idle.start();
                         });
        QObject::connect(reply.get(), &QNetworkReply::redirected, &idle, [&idle] { idle.start(); });
        QObject::connect(&idle, &QTimer::timeout, reply.get(), [this, &reply] {
            timedOut = true;
            reply->abort();
        });
        // The caller's thread was asked to stop: give up the read.
        QTimer poll;
        poll.setInterval(kInterruptPollMs);
        QObject::connect(&poll, &QTimer::timeout, reply.get(), [this, &reply] {
            if (isInterruptionRequested())
                reply->abort();
        });
        idle.start();
        poll.start();
        if (!reply->isFinished())
            loop.exec();
        idle.stop();
        poll.stop();

        error = reply->error();
        errorText = reply->errorString();
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answered = !timedOut && !tooLarge && HasHttpAnswer(reply.get());
        if (answered) {
            body = reply->readAll();
            contentType = reply->rawHeader("Content-Type");
            answerHeaders = reply->rawHeaderPairs();
            if (IsCut(reply.get(), body.size())) {
                answered = false;
                cut = true;
            }
        }
    }
};

enum class FetchStart { Ran, NoSession, NotOpened };

// Runs one anonymous read through the configured proxy, else the system's, and waits for it.
FetchStart RunBlocking(BlockingFetch& fetch, const ProxyConfig& config, const QString& url, int timeoutMs)
{
    QNetworkProxy proxy;
    switch (ChooseProxy(config, &proxy)) {
    case ProxyChoice::Invalid:
        return FetchStart::NoSession;
    case ProxyChoice::None:
        proxy = SystemNetworkProxy();
        break;
    case ProxyChoice::Proxy:
        break;
    }
    const QUrl target = ToUrl(url);
    if (!IsWebAddress(target))
        return FetchStart::NotOpened;
    fetch.url = target;
    fetch.proxy = proxy;
    fetch.timeoutMs = timeoutMs;
    fetch.start();
    // A job thread asked to stop (the program is closing) gives its read up.
    while (!fetch.wait(kInterruptPollMs)) {
        if (StopRequested())
            fetch.requestInterruption();
    }
    return FetchStart::Ran;
}

HttpTransport* g_installed = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------------------------

NetworkScope::NetworkScope() : m_outer(t_scope)
{
    t_scope = this;
}

NetworkScope::~NetworkScope()
{
    t_scope = m_outer;
}

HttpTransport::HttpTransport(QObject* parent) : QObject(parent)
{
    for (QNetworkAccessManager*& m : m_managers) {
        m = new QNetworkAccessManager(this);
        m->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
}

HttpTransport::~HttpTransport()
{
    if (g_installed == this)
        g_installed = nullptr;
}

QNetworkAccessManager* HttpTransport::ManagerFor(bool mature,
                                                 std::unique_ptr<QNetworkAccessManager>& temporary)
{
    const int i = mature ? 1 : 0;
    if (QThread::currentThread() == thread())
        return m_managers[i];
    if (t_scope) {
        if (!t_scope->m_managers[i])
            t_scope->m_managers[i] = std::make_unique<QNetworkAccessManager>();
        return t_scope->m_managers[i].get();
    }
    temporary = std::make_unique<QNetworkAccessManager>();
    return temporary.get();
}

QString HttpTransport::CookieOf(bool mature) const
{
    QMutexLocker lock(&m_mutex);
    return m_cookies[mature ? 1 : 0];
}

void HttpTransport::KeepCookie(bool mature, const HeaderList& headers)
{
    QMutexLocker lock(&m_mutex);
    QString& cookie = m_cookies[mature ? 1 : 0];
    cookie = CaptureCookie(cookie, headers);
}

QString HttpTransport::SessionCookie() const
{
    return CookieOf(false);
}

QString HttpTransport::MatureSessionCookie() const
{
    return CookieOf(true);
}

void HttpTransport::ClearCookie(bool mature)
{
    QMutexLocker lock(&m_mutex);
    m_cookies[mature ? 1 : 0].clear();
}

void HttpTransport::SetProxyConfig(const ProxyConfig& config)
{
    QMutexLocker lock(&m_mutex);
    m_proxy = config;
}

ProxyConfig HttpTransport::GetProxyConfig() const
{
    QMutexLocker lock(&m_mutex);
    return m_proxy;
}

void HttpTransport::SetTimeouts(const TransportTimeouts& timeouts)
{
    QMutexLocker lock(&m_mutex);
    m_timeouts = timeouts;
}

TransportTimeouts HttpTransport::Timeouts() const
{
    QMutexLocker lock(&m_mutex);
    return m_timeouts;
}

// ---------------------------------------------------------------------------------------------------------
// The anonymous, blocking road.

QString HttpTransport::GetHTML(const QString& url)
{
    const QString context = T(kGetHtmlContext);
    auto fail = [&context](const QString& message) {
        LogIt(context, message);
        Ui().SetStatusText(T(kNoInternetStatus));
        return QString();
    };

    BlockingFetch fetch;
    switch (RunBlocking(fetch, GetProxyConfig(), url, Timeouts().receiveTimeoutMs)) {
    case FetchStart::NoSession:
        return fail(T(kInternetOpenFailed));
    case FetchStart::NotOpened:
        return fail(T(kOpenUrlFailed));
    case FetchStart::Ran:
        break;
    }
    if (fetch.answered)
        return DecodeBody(fetch.body, fetch.contentType);
    if (!fetch.headersSeen)
        return fail(T(kOpenUrlFailed));
    // The answer broke off after it had begun: a cut page is no page.
    if (fetch.timedOut)
        return fail(ErrorEntryText(QNetworkReply::TimeoutError, QStringLiteral("The operation timed out")));
    if (fetch.cut)
        return fail(ErrorEntryText(QNetworkReply::RemoteHostClosedError,
                                   QStringLiteral("Connection closed before the whole answer arrived")));
    return fail(ErrorEntryText(fetch.error, fetch.errorText));
}

HttpTransport::BinaryAnswer HttpTransport::GetBinary(const QString& url, qint64 maxBytes)
{
    using Outcome = BinaryAnswer::Outcome;
    BinaryAnswer answer;
    BlockingFetch fetch;
    fetch.maxBytes = maxBytes;
    switch (RunBlocking(fetch, GetProxyConfig(), url, Timeouts().receiveTimeoutMs)) {
    case FetchStart::NoSession:
        answer.outcome = Outcome::NoSession;
        return answer;
    case FetchStart::NotOpened:
        answer.outcome = Outcome::NotOpened;
        return answer;
    case FetchStart::Ran:
        break;
    }
    answer.status = fetch.status;
    if (fetch.tooLarge) {
        answer.outcome = Outcome::TooLarge;
    } else if (fetch.answered) {
        answer.outcome = Outcome::Answered;
        answer.body = fetch.body;
    } else {
        answer.outcome = fetch.headersSeen ? Outcome::Broken : Outcome::NotOpened;
    }
    return answer;
}

HttpCallReply HttpTransport::Call(const HttpCall& call)
{
    HttpCallReply reply;
    BlockingFetch fetch;
    fetch.maxBytes = call.maxBytes;
    fetch.verb = call.verb;
    fetch.headers = call.headers;
    fetch.payload = call.body;
    switch (RunBlocking(fetch, GetProxyConfig(), call.url, Timeouts().receiveTimeoutMs)) {
    case FetchStart::NoSession:
        reply.reason = u"the proxy server setting cannot be used"_s;
        return reply;
    case FetchStart::NotOpened:
        reply.reason = u"not a web address"_s;
        return reply;
    case FetchStart::Ran:
        break;
    }
    reply.status = fetch.status;
    if (fetch.answered) {
        reply.answered = true;
        reply.headers = fetch.answerHeaders;
        reply.body = fetch.body;
    } else if (fetch.tooLarge) {
        reply.reason = u"answer too large"_s;
    } else if (fetch.timedOut) {
        reply.reason = u"time-out"_s;
    } else if (fetch.cut) {
        reply.reason = u"answer cut short"_s;
    } else {
        reply.reason = ReasonOf(fetch.error, fetch.errorText);
    }
    return reply;
}

// ---------------------------------------------------------------------------------------------------------
// The signed-in road.

QString HttpTransport::OpenURL(const QString& url, bool& mature)
{
    OpenRequest request;
    request.url = url;
    request.mature = mature;
    const OpenResult result = Open(request);
    switch (result.kind) {
    case OpenResult::Kind::Page:
        return result.page;
    case OpenResult::Kind::Retry:
        return T(kRetry);
    case OpenResult::Kind::Failed:
        break;
    }
    return QString();
}

OpenResult HttpTransport::Open(const OpenRequest& call)
{
    const QString context = T(kOpenUrlContext);
    const TransportTimeouts timeouts = Timeouts();
    OpenResult out;
    const auto giveUp = [&out](bool sent, const QString& reason) {
        out.kind = OpenResult::Kind::Failed;
        out.sent = sent;
        out.reason = reason;
        return out;
    };

    std::optional<QNetworkProxy> proxy;
    QNetworkProxy chosen(QNetworkProxy::NoProxy);
    switch (ChooseProxy(GetProxyConfig(), &chosen)) {
    case ProxyChoice::Invalid:
        LogIt(T(kProxyServerContext), ErrorEntryText(13, QStringLiteral("Type mismatch")));
        break;
    case ProxyChoice::Proxy:
        proxy = chosen;
        break;
    case ProxyChoice::None:
        break;
    }
    std::unique_ptr<QNetworkAccessManager> temporary;
    QNetworkAccessManager* manager = nullptr;
    if (call.resendAfterSending) {
        manager = ManagerFor(call.mature, temporary);
        manager->setProxy(proxy.value_or(QNetworkProxy(QNetworkProxy::NoProxy)));
    }

    int retryCount = 0;
    int attempts = 0;
    int failures = 0;
    int redirects = 0;
    QUrl current = ToUrl(call.url);
    for (;;) {
        if (!IsWebAddress(current)) {
            // Never a local file or another scheme, wherever the address came from.
            LogIt(context, ErrorEntryText(0, QStringLiteral("Not a web address")));
            return giveUp(false, u"not a web address"_s);
        }
        const QString cookie = CookieOf(call.mature);
        AttemptResult result = call.resendAfterSending
                                   ? ManagerAttempt(manager, current, cookie, timeouts, call.deadline)
                                   : OneShotGet(current, cookie, proxy).Run(timeouts, call.deadline);
        if (!result.headers.isEmpty())
            KeepCookie(call.mature, result.headers);
        ++attempts;
        switch (result.kind) {
        case AttemptKind::Error: {
            ++failures;
            const QString lead =
                T(kAttemptFailed) + QString::number(attempts) + T(kFailedBecause) + result.reason;
            if (result.reason == u"stopped" || result.reason == u"the program is closing")
                return giveUp(result.sent, result.reason);
            if (!call.resendAfterSending && result.sent) {
                LogIt(context, lead + T(kNotSentAgain));
                return giveUp(true, result.reason);
            }
            if (attempts >= kMaxAttempts) {
                LogIt(context, T(kBufferError));
                return giveUp(result.sent, result.reason);
            }
            const int pauseMs = std::min(kMaxBackoffMs, kFirstBackoffMs << std::min(failures - 1, 5));
            if (!call.deadline.isForever() && call.deadline.remainingTime() < pauseMs) {
                LogIt(context, lead + u"); no time left to try again"_s);
                return giveUp(result.sent, result.reason);
            }
            LogIt(context, lead + T(kTryingAgainIn) + QString::number(pauseMs) + u" ms"_s);
            if (!PauseMs(pauseMs))
                return giveUp(result.sent, u"stopped"_s);
            continue;
        }
        case AttemptKind::Moved:
            if (++redirects > kMaxRedirects) {
                LogIt(context, ErrorEntryText(0, QStringLiteral("Too many redirects")));
                return giveUp(true, u"too many redirects"_s);
            }
            current = current.resolved(ToUrl(result.text));
            continue;
        case AttemptKind::Retry:
            // Counted where it arrived and again here.
            retryCount += 1;
            if (++retryCount > kMaxRetryCount) {
                out.kind = OpenResult::Kind::Retry;
                out.page = T(kRetry);
                return out;
            }
            LogIt(context, T(kAttemptFailed) + QString::number(attempts) + T(kFailedBecause) +
                               T(kNotFoundPage) + T(kTryingAgainNow));
            continue;
        case AttemptKind::Page:
            out.kind = OpenResult::Kind::Page;
            out.page = NormalizePageText(result.text);
            return out;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Helpers.

QString HttpTransport::CaptureCookie(const QString& current, const HeaderList& headers)
{
    QString cookie = current;
    for (const auto& [name, joined] : headers) {
        if (name.toUpper() != "SET-COOKIE")
            continue;
        // Several Set-Cookie headers reach us as one value, one header per line.
        const QList<QByteArray> values = joined.split('\n');
        for (const QByteArray& raw : values) {
            const QString value = QString::fromLatin1(raw);
            if (value.toLower().startsWith(u"s=") && value.size() > cookie.size())
                cookie = value;
        }
    }
    return cookie;
}

QString HttpTransport::DecodeBody(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray lower = contentType.toLower();
    const qsizetype at = lower.indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = lower.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') || charset.startsWith('\''))
            charset = charset.mid(1, charset.size() - 2);
        if (charset == "utf-8" || charset == "utf8")
            return QString::fromUtf8(body);
    }
    return TextFile::FromWindows1252(body);
}

std::optional<QNetworkProxy> HttpTransport::ConfiguredProxy(const ProxyConfig& config)
{
    QNetworkProxy proxy;
    if (ChooseProxy(config, &proxy) == ProxyChoice::Proxy)
        return proxy;
    return std::nullopt;
}

HttpTransport& Transport()
{
    if (g_installed)
        return *g_installed;
    static QPointer<HttpTransport> own;
    if (!own)
        own = new HttpTransport(QCoreApplication::instance());
    return *own;
}

void SetTransport(HttpTransport* transport)
{
    g_installed = transport;
}

QString GetHTML(const QString& url)
{
    return Transport().GetHTML(url);
}

QString OpenURL(const QString& url, bool& mature)
{
    return Transport().OpenURL(url, mature);
}

OpenResult OpenURL(const OpenRequest& request)
{
    return Transport().Open(request);
}

void ApplyProxySettings(const Settings& settings)
{
    Transport().SetProxyConfig({settings.UseProxyServer, settings.ProxyAddress, settings.ProxyPort});
}
