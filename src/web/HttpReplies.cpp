// Reading the answers of both roads: what counts as a page, a cut answer, a redirect; the waits.
#include "HttpTransportDetail.h"

#include "core/TextFile.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <algorithm>

using namespace TransportText;
using namespace Qt::Literals::StringLiterals;

namespace TransportDetail {

QString T(const char16_t* text)
{
    return QString::fromUtf16(text);
}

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

} // namespace TransportDetail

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
