#pragma once

// What the transport's sources share among themselves; not for use outside the transport.

#include "HttpTransport.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkRequest;

namespace TransportDetail {

QString T(const char16_t* text);

// How often a wait looks whether its thread was asked to stop.
inline constexpr int kInterruptPollMs = 100;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

bool OnApplicationThread();
bool StopRequested();

// Failures of the line itself, as against answers that carry an HTTP status.
bool IsLineFailure(QNetworkReply::NetworkError e);
// An HTTP answer arrived, whatever its status.
bool HasHttpAnswer(const QNetworkReply* reply);
// The answer ended before its declared length had arrived.
bool IsCut(const QNetworkReply* reply, qint64 received);
bool IsWebAddress(const QUrl& url);
QUrl ToUrl(const QString& text);
bool IsRedirectStatus(const QString& statusText);
std::optional<QString> LocationHeader(const HeaderList& headers);
QByteArray HeaderValue(const HeaderList& headers, const QByteArray& name);
void FreshRequestAttributes(QNetworkRequest& request);
QString ReasonOf(QNetworkReply::NetworkError e, const QString& errorString);

// Waits on the calling thread with its events running until the loop is quit or the thread is asked to stop.
void WaitWithEvents(QEventLoop& loop);
// A pause with the calling thread's events running; false when the thread was asked to stop.
bool PauseMs(int ms);
// The inactivity time-out of one attempt, never past the call's deadline (0: the deadline has passed).
int AttemptTimeoutMs(int inactivityMs, const QDeadlineTimer& deadline);

enum class ProxyChoice { None, Proxy, Invalid };
ProxyChoice ChooseProxy(const ProxyConfig& config, QNetworkProxy* proxy);
// The system's own proxy setting for the anonymous road: the http_proxy variable, none when unset.
QNetworkProxy SystemNetworkProxy();

// What ended one attempt of the signed-in road. Kept apart from the page text, so no page can pass for a
// signal.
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
                         const QByteArray& contentType);

// What bounds one read: the moment it must be over, and the longest answer taken (-1: none).
struct ReadBounds
{
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    qint64 maxBytes = -1;
};
// The bounds of one read of the kind started now: the read deadline, never past the calling thread's
// RequestDeadline nor `within`.
ReadBounds BoundsFor(AnswerKind kind, const TransportTimeouts& timeouts,
                     const QDeadlineTimer& within = QDeadlineTimer(QDeadlineTimer::Forever));
// The reason a read gives up when its answer grows past its kind's cap.
inline constexpr char16_t kTooLarge[] = u"answer too large";

// One GET through a network manager, waited in a local event loop.
AttemptResult ManagerAttempt(QNetworkAccessManager* manager, const QUrl& url, const QString& cookie,
                             const TransportTimeouts& timeouts, const ReadBounds& bounds);
// One GET written to a connection of its own and never sent again.
AttemptResult OneShotAttempt(const QUrl& url, const QString& cookie, const std::optional<QNetworkProxy>& proxy,
                             const TransportTimeouts& timeouts, const ReadBounds& bounds);

} // namespace TransportDetail
