// The transport object, its sessions' network managers, and the signed-in road's request loop.
#include "HttpTransportDetail.h"
#include "RequestDeadline.h"

#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/TextHelpers.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <memory>

using namespace TransportText;
using namespace Qt::Literals::StringLiterals;
using namespace TransportDetail;

namespace {

// A redirect a following request must not take past this many hops in one call: a loop of redirects would
// otherwise keep the caller waiting for ever.
constexpr int kMaxRedirects = 20;
// An attempt counts toward this whatever its outcome: a redirect, a 404 retry or an error. The cap
// is checked only after an error, so four redirects followed by one failed read end the call
// without a retry.
constexpr int kMaxAttempts = 5;
// A 404 page counts twice (once where it arrives, once where the request loop reads it).
constexpr int kMaxRetryCount = 3;
// Pauses between failed attempts, doubling from the first: a server that just dropped a connection is
// given a moment, and a dead line is not hammered.
constexpr int kFirstBackoffMs = 100;
// The pause is kFirstBackoffMs shifted left by the number of failures so far less one, capped
// here. Failures 1 to 5 give 100, 200, 400, 800 and 1600 ms.
constexpr int kMaxBackoffMs = 2000;

// This is the innermost NetworkScope alive on this thread. Scopes nest, and each one restores the
// scope outside it, so they must end in the reverse order of their making.
thread_local NetworkScope* t_scope = nullptr;

// This is set by SetTransport and cleared when that transport is destroyed, so Transport() then
// falls back to its own.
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
    // Index 0 is the ordinary session and 1 the mature one, and both are children of the
    // transport. They start without a proxy: Open sets the proxy on the manager before each call.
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

// A QNetworkAccessManager must be used on the thread it lives on. The transport's own managers
// serve only the transport's thread. A thread with a NetworkScope gets the scope's, made on first
// use, and any other thread gets one held by `temporary` for this call alone.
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
// The signed-in road.

QString HttpTransport::OpenURL(const QString& url, bool& mature)
{
    // `mature` is only read, never written back.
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
    // On the signed-in road a bad port is logged and the call goes on without a proxy. The
    // anonymous road refuses the read instead.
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
    // Only resendable calls use a manager that keeps its connections. A one-shot attempt is handed
    // the proxy itself.
    if (call.resendAfterSending) {
        manager = ManagerFor(call.mature, temporary);
        manager->setProxy(proxy.value_or(QNetworkProxy(QNetworkProxy::NoProxy)));
    }

    // The whole call, retries and all, ends by its own deadline, the thread's and twice one read's.
    QDeadlineTimer deadline(2 * qint64(timeouts.readDeadlineMs));
    // The earlier of twice the read deadline and the caller's deadline wins. For example, with
    // readDeadlineMs at 60000 and no caller deadline, the call gets 120 s.
    if (!call.deadline.isForever() && call.deadline.deadline() < deadline.deadline())
        deadline = call.deadline;
    deadline = RequestDeadline::Within(deadline);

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
        // The cookie is read anew on each attempt, so one caught from a redirect's headers is sent
        // on the next hop.
        const QString cookie = CookieOf(call.mature);
        const ReadBounds bounds = BoundsFor(call.kind, timeouts, deadline);
        AttemptResult result = call.resendAfterSending
                                   ? ManagerAttempt(manager, current, cookie, timeouts, bounds)
                                   : OneShotAttempt(current, cookie, proxy, timeouts, bounds);
        // Headers are kept even from a failed attempt, so a Set-Cookie in them still counts.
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
            // A one-shot request that reached the connection may have been acted on, so it is
            // never repeated.
            if (!call.resendAfterSending && result.sent) {
                LogIt(context, lead + T(kNotSentAgain));
                return giveUp(true, result.reason);
            }
            // The same address gives the same oversized answer again.
            if (result.reason == T(kTooLarge)) {
                LogIt(context, lead + u")"_s);
                return giveUp(result.sent, result.reason);
            }
            if (attempts >= kMaxAttempts) {
                LogIt(context, T(kBufferError));
                return giveUp(result.sent, result.reason);
            }
            const int pauseMs = std::min(kMaxBackoffMs, kFirstBackoffMs << std::min(failures - 1, 5));
            // If the pause would outlive the deadline, the call gives up now rather than waking
            // with no time left.
            if (!deadline.isForever() && deadline.remainingTime() < pauseMs) {
                LogIt(context, lead + u"); no time left to try again"_s);
                return giveUp(result.sent, result.reason);
            }
            LogIt(context, lead + T(kTryingAgainIn) + QString::number(pauseMs) + u" ms"_s);
            // PauseMs is false when the thread was asked to stop during the pause.
            if (!PauseMs(pauseMs))
                return giveUp(result.sent, u"stopped"_s);
            continue;
        }
        case AttemptKind::Moved:
            // The 21st redirect in one call ends it. A relative Location is resolved against the
            // current address, and the loop's top checks the result is still a web address.
            if (++redirects > kMaxRedirects) {
                LogIt(context, ErrorEntryText(0, QStringLiteral("Too many redirects")));
                return giveUp(true, u"too many redirects"_s);
            }
            current = current.resolved(ToUrl(result.text));
            continue;
        case AttemptKind::Retry:
            // Counted where it arrived and again here.
            retryCount += 1;
            // With two steps per 404 page, the first page brings the count to 2 and is tried
            // again. The second brings it to 4, past 3, and the call ends with Retry.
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

HttpTransport& Transport()
{
    // An installed transport always wins. Otherwise a lazily made one, parented to the application
    // object, is used; the QPointer lets it be made again if that object was destroyed.
    if (g_installed)
        return *g_installed;
    static QPointer<HttpTransport> own;
    if (!own)
        own = new HttpTransport(QCoreApplication::instance());
    return *own;
}

void SetTransport(HttpTransport* transport)
{
    // The transport is not taken over. nullptr returns callers to the program's own transport.
    g_installed = transport;
}

// These free functions forward to whichever transport Transport() gives at the moment of the call.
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
