#include "HttpTransport.h"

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
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace TransportText;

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

// Transport failures (connection, proxy, protocol) against answers that carry an HTTP status.
bool IsHttpStatusError(QNetworkReply::NetworkError e)
{
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

// An HTTP answer arrived, whatever its status: the control's error 21000 and WinINet both give its body.
bool HasHttpAnswer(const QNetworkReply* reply)
{
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    return reply->error() == QNetworkReply::NoError || IsHttpStatusError(reply->error());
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

// Status code and reason phrase, as the control's status text reads.
QString StatusText(const QNetworkReply* reply)
{
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString reason =
        QString::fromLatin1(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    return code.isValid() ? QString::number(code.toInt()) + u' ' + reason : reason;
}

bool IsRedirectStatus(const QString& statusText)
{
    const QString lower = statusText.toLower();
    return lower.contains(u"302") || lower.contains(u"object moved");
}

std::optional<QString> LocationHeader(const QNetworkReply* reply)
{
    const auto headers = reply->rawHeaderPairs();
    for (const auto& [name, value] : headers) {
        if (name.toLower() == "location")
            return QString::fromLatin1(value);
    }
    return std::nullopt;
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

// One anonymous read on a thread of its own, so the caller can wait without running its event loop.
class BlockingFetch : public QThread
{
public:
    QUrl url;
    QNetworkProxy proxy;
    int timeoutMs = 60001;
    qint64 maxBytes = -1; // a longer answer is dropped (-1: no limit)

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

        QEventLoop loop;
        QTimer idle;
        idle.setSingleShot(true);
        idle.setInterval(timeoutMs);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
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
        idle.start();
        if (!reply->isFinished())
            loop.exec();
        idle.stop();

        error = reply->error();
        errorText = reply->errorString();
        status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answered = !timedOut && !tooLarge && HasHttpAnswer(reply.get());
        if (answered) {
            body = reply->readAll();
            contentType = reply->rawHeader("Content-Type");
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
    fetch.wait();
    return FetchStart::Ran;
}

HttpTransport* g_installed = nullptr;

} // namespace

HttpTransport::HttpTransport(QObject* parent) : QObject(parent)
{
    for (Session& s : m_sessions) {
        s.manager = new QNetworkAccessManager(this);
        s.manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    m_timeOut = new QTimer(this);
    m_timeOut->setSingleShot(true);
    connect(m_timeOut, &QTimer::timeout, this, &HttpTransport::OnTimeOut);
    m_moved = new QTimer(this);
    m_moved->setSingleShot(true);
    connect(m_moved, &QTimer::timeout, this, &HttpTransport::OnMoved);
}

HttpTransport::~HttpTransport()
{
    AbortRequest();
    if (g_installed == this)
        g_installed = nullptr;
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
    switch (RunBlocking(fetch, m_proxy, url, m_timeouts.receiveTimeoutMs)) {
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
    switch (RunBlocking(fetch, m_proxy, url, m_timeouts.receiveTimeoutMs)) {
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

// ---------------------------------------------------------------------------------------------------------
// The signed-in road.

QString HttpTransport::OpenURL(const QString& url, bool& mature)
{
    const QString context = T(kOpenUrlContext);
    if (m_busy) {
        // The result slot and retry count belong to the request already waiting; leave them alone.
        LogIt(context, ErrorEntryText(0, QStringLiteral("Another web request is already in progress")));
        return QString();
    }
    m_busy = true;
    Session& session = m_sessions[mature ? 1 : 0];
    m_active = &session;
    const auto done = qScopeGuard([this] {
        m_timeOut->stop();
        m_moved->stop();
        m_result.reset();
        m_active = nullptr;
        m_busy = false;
    });
    auto giveUp = [this] {
        AbortRequest();
        QCoreApplication::processEvents();
        return QString();
    };

    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (ChooseProxy(m_proxy, &proxy) == ProxyChoice::Invalid) {
        LogIt(T(kProxyServerContext), ErrorEntryText(13, QStringLiteral("Type mismatch")));
        proxy = QNetworkProxy(QNetworkProxy::NoProxy);
    }
    session.manager->setProxy(proxy);

    m_retryCount = 0;
    int attempts = 0;
    int redirects = 0;
    QUrl current = ToUrl(url);
    QString page;
    for (;;) {
        if (!IsWebAddress(current)) {
            // Never a local file or another scheme, wherever the address came from.
            LogIt(context, ErrorEntryText(0, QStringLiteral("Not a web address")));
            return giveUp();
        }
        m_result.reset();
        m_moved->stop();
        StartRequest(session, current);
        if (!m_result) {
            QEventLoop loop;
            m_wait = &loop;
            loop.exec();
            m_wait = nullptr;
        }
        m_timeOut->stop();
        if (!m_result) // the application is closing
            return giveUp();
        ++attempts;
        const Result result = *m_result;
        if (result.kind == ResultKind::Error) {
            if (attempts >= kMaxAttempts) {
                LogIt(context, T(kBufferError));
                return giveUp();
            }
            continue;
        }
        if (result.kind == ResultKind::Moved) {
            if (++redirects > kMaxRedirects) {
                LogIt(context, ErrorEntryText(0, QStringLiteral("Too many redirects")));
                return giveUp();
            }
            current = current.resolved(ToUrl(result.text));
            continue;
        }
        if (result.kind == ResultKind::Retry) {
            if (++m_retryCount > kMaxRetryCount)
                return T(kRetry);
            AbortRequest();
            continue;
        }
        page = result.text;
        break;
    }
    return NormalizePageText(page);
}

void HttpTransport::ClearCookie(bool mature)
{
    m_sessions[mature ? 1 : 0].cookie.clear();
}

void HttpTransport::StartRequest(Session& session, const QUrl& url)
{
    AbortRequest();
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", QString::fromUtf16(kFormContentType).toLatin1());
    request.setRawHeader("User-Agent", QString::fromUtf16(kShortAgent).toLatin1());
    if (!session.cookie.isEmpty())
        request.setRawHeader("Cookie", session.cookie.toLatin1());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    FreshRequestAttributes(request);

    m_timeOut->start(m_timeouts.inactivityTimeoutMs);
    QNetworkReply* reply = session.manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { OnHeaders(reply); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply] { OnProgress(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { OnDone(reply); });
}

void HttpTransport::AbortRequest()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void HttpTransport::SetResult(ResultKind kind, const QString& text)
{
    m_result = Result{kind, text};
    if (m_wait)
        m_wait->quit();
}

void HttpTransport::HandToMoved(const QString& target)
{
    // Taken up only after the reply has finished its own signal handling.
    m_movedTag = T(kMoved) + target;
    m_moved->start(m_timeouts.movedDelayMs);
}

void HttpTransport::OnHeaders(QNetworkReply* reply)
{
    if (reply != m_reply)
        return;
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return;
    if (!IsRedirectStatus(StatusText(reply)))
        return;
    if (const auto location = LocationHeader(reply))
        HandToMoved(*location);
}

void HttpTransport::OnProgress(QNetworkReply* reply)
{
    if (reply != m_reply)
        return;
    // Thirty seconds without progress, not for the whole transfer.
    m_timeOut->start(m_timeouts.inactivityTimeoutMs);
}

void HttpTransport::OnDone(QNetworkReply* reply)
{
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    reply->deleteLater();
    if (!HasHttpAnswer(reply)) {
        SetResult(ResultKind::Error);
        return;
    }
    if (m_active)
        m_active->cookie = CaptureCookie(m_active->cookie, reply->rawHeaderPairs());
    if (IsRedirectStatus(StatusText(reply))) {
        if (const auto location = LocationHeader(reply)) {
            HandToMoved(*location);
            return;
        }
    }
    const QByteArray bytes = reply->readAll();
    if (IsCut(reply, bytes.size())) {
        SetResult(ResultKind::Error);
        return;
    }
    const QString body = DecodeBody(bytes, reply->rawHeader("Content-Type"));
    if (body.contains(T(k404Marker))) {
        ++m_retryCount;
        SetResult(ResultKind::Retry);
        return;
    }
    SetResult(ResultKind::Page, body);
}

void HttpTransport::OnTimeOut()
{
    AbortRequest();
    SetResult(ResultKind::Error);
}

void HttpTransport::OnMoved()
{
    SetResult(ResultKind::Moved, m_movedTag.mid(QStringView(kMoved).size()));
}

// ---------------------------------------------------------------------------------------------------------
// Helpers.

QString HttpTransport::CaptureCookie(const QString& current,
                                     const QList<QPair<QByteArray, QByteArray>>& headers)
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
