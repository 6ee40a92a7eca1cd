#pragma once

#include "HttpCall.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// The proxy the user configured. It is used only when `use` is set and both texts are non-empty.
struct ProxyConfig
{
    bool use = false;
    QString address;
    QString port;
};

// How long the two roads wait. Defaults are the program's; tests shorten them.
struct TransportTimeouts
{
    int receiveTimeoutMs = 60001;    // GetHTML: longest wait without any data
    int inactivityTimeoutMs = 30000; // OpenURL: longest wait without progress, per attempt
    int movedDelayMs = 250;          // OpenURL: delay before a redirect target is taken up
    // Every read, whatever its road or kind: the longest it may take in all, however steadily the answer
    // trickles in. A call of the signed-in road with its retries ends by twice this.
    int readDeadlineMs = 60000;
};

// What is read, which bounds how long its answer may be: a server that sends without end is cut off there,
// not left to fill the memory.
enum class AnswerKind {
    Page,       // an item page, a bid history, the time page, a sign-in or bid answer: 8 MB
    ListPage,   // a seller's or a bidder's list page, the watch list: 32 MB
    UpdateFile, // the version description file: 1 MB
    Sound,      // an alert sound: 5 MB
};
qint64 MaxAnswerBytes(AnswerKind kind);

namespace TransportText {
inline constexpr char16_t kAgent[] = u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";
inline constexpr char16_t kShortAgent[] = u"Mozilla/4.0";
inline constexpr char16_t kFormContentType[] = u"application/x-www-form-urlencoded";
inline constexpr char16_t kGetHtmlContext[] = u"modMain.GetHTML";
inline constexpr char16_t kOpenUrlContext[] = u"modMain.OpenURL";
inline constexpr char16_t kCheckCookiesContext[] = u"modMain.CheckCookies";
inline constexpr char16_t kProxyServerContext[] = u"modMain.ProxyServer";
inline constexpr char16_t kInternetOpenFailed[] = u"An error occurred calling InternetOpen function";
inline constexpr char16_t kOpenUrlFailed[] = u"Failed to open URL. Internet connection may be down.";
inline constexpr char16_t kNoInternetStatus[] =
    u"There was a problem accessing the Internet. Check firewall or proxy server settings.";
inline constexpr char16_t kBufferError[] = u"Buffer Error";
inline constexpr char16_t kError[] = u"ERROR";
inline constexpr char16_t kRetry[] = u"retry";
inline constexpr char16_t kMoved[] = u"moved:";
inline constexpr char16_t k404Marker[] = u">HTTP Error 404<";
inline constexpr char16_t kAttemptFailed[] = u"  Attempt #";
inline constexpr char16_t kFailedBecause[] = u" failed (";
inline constexpr char16_t kTryingAgainIn[] = u"); trying again in ";
inline constexpr char16_t kNotFoundPage[] = u"eBay's 404 page";
inline constexpr char16_t kTryingAgainNow[] = u"); trying again at once";
inline constexpr char16_t kNotSentAgain[] = u"); the request had been sent, so it is not sent again";
} // namespace TransportText

// One call of the signed-in road.
struct OpenRequest
{
    QString url;
    bool mature = false;
    // False for a request that must reach eBay at most once (a bid confirmation): once it was written to the
    // connection it is never sent again, whatever becomes of the answer. It is sent again only when it is
    // known not to have left: the connection was refused or broke before the whole request was written.
    bool resendAfterSending = true;
    // The latest moment the call may wait or try again; Forever: its attempts and time-outs alone bound it.
    // The calling thread's RequestDeadline, and twice the read deadline, bound it too.
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);
    AnswerKind kind = AnswerKind::Page;
};

// What one call of the signed-in road came to.
struct OpenResult
{
    enum class Kind {
        Page,   // eBay answered with a page (any HTTP status that carries a body)
        Retry,  // eBay's 404 page came twice in a row
        Failed, // no usable answer
    };
    Kind kind = Kind::Failed;
    QString page; // the page passed through NormalizePageText (Page only)
    // Failed: whether the last request was written to the connection, so eBay may have acted on it, and what
    // went wrong ("connection refused", "time-out", ...).
    bool sent = false;
    QString reason;
};

// The two roads to the web.
//
// GetHTML is the anonymous, blocking read: the request runs on a thread of its own and the caller's thread
// waits without running its event loop, so no timer tick or user event runs meanwhile.
//
// OpenURL is the signed-in road with two sessions (ordinary and mature-audiences), each keeping eBay's
// "s=" cookie as the whole Set-Cookie text and sending it back. It waits in a local event loop, so the
// calling thread's events run during the wait.
//
// Both are re-entrant and may be called from any thread: every call has its own request, time-outs and
// result. The two cookies are shared by every thread (one per session, guarded); each thread sends its
// requests through network managers of its own (the transport's own thread through the transport's, a
// thread with a NetworkScope through the scope's, any other through ones made for the call).
class HttpTransport : public QObject
{
    Q_OBJECT
public:
    explicit HttpTransport(QObject* parent = nullptr);
    ~HttpTransport() override;

    // The whole body of the answer (any HTTP status), or empty on failure, which is logged and shown in the
    // status bar. An answer longer than the kind allows is a failure.
    QString GetHTML(const QString& url, AnswerKind kind = AnswerKind::Page);

    // A file read on the same road as GetHTML, as bytes and with its status, nothing logged. An answer
    // longer than the kind allows is dropped.
    struct BinaryAnswer
    {
        enum class Outcome {
            Answered,  // an HTTP answer arrived whole (any status)
            NoSession, // the configured proxy cannot be used
            NotOpened, // no answer: a bad address, no connection, no headers
            Broken,    // the answer broke off or timed out
            TooLarge,  // longer than maxBytes
        };
        Outcome outcome = Outcome::NotOpened;
        int status = 0;
        QByteArray body;
        QByteArray contentType; // of an answered request

        // Why this is no whole, successful answer with a body (2xx); empty when it is one. Nothing else
        // should replace a file or pass for a list.
        QString Problem() const;
        // No answer came at all (no session, no connection).
        bool Unreached() const { return outcome == Outcome::NoSession || outcome == Outcome::NotOpened; }
    };
    BinaryAnswer GetBinary(const QString& url, AnswerKind kind);

    // A call of any verb with its own headers and body on the same road as GetHTML (the REST APIs): the whole
    // answer, or why none came. Nothing of it is logged.
    HttpCallReply Call(const HttpCall& call);

    // The page after redirects and retries, passed through NormalizePageText; "retry" when a 404 page came
    // twice in a row; empty when the request could not be completed.
    QString OpenURL(const QString& url, bool& mature);
    // The same call with its options and a result that tells a failure before sending from one after.
    OpenResult Open(const OpenRequest& request);

    QString SessionCookie() const;
    QString MatureSessionCookie() const;
    // Sign-out empties the session's cookie.
    void ClearCookie(bool mature);

    void SetProxyConfig(const ProxyConfig& config);
    ProxyConfig GetProxyConfig() const;
    void SetTimeouts(const TransportTimeouts& timeouts);
    TransportTimeouts Timeouts() const;

    // The proxy both roads would use for the current configuration, or nullopt for none.
    static std::optional<QNetworkProxy> ConfiguredProxy(const ProxyConfig& config);
    // The text of an answer body: Windows-1252 unless the content type says charset=utf-8.
    static QString DecodeBody(const QByteArray& body, const QByteArray& contentType);
    // The longest "s=" Set-Cookie value among the headers, if longer than `current`; otherwise `current`.
    static QString CaptureCookie(const QString& current, const QList<QPair<QByteArray, QByteArray>>& headers);

private:
    friend class NetworkScope;
    QNetworkAccessManager* ManagerFor(bool mature, std::unique_ptr<QNetworkAccessManager>& temporary);
    void KeepCookie(bool mature, const QList<QPair<QByteArray, QByteArray>>& headers);
    QString CookieOf(bool mature) const;

    QNetworkAccessManager* m_managers[2] = {nullptr, nullptr};
    mutable QMutex m_mutex; // the cookies, the proxy and the time-outs
    QString m_cookies[2];
    ProxyConfig m_proxy;
    TransportTimeouts m_timeouts;
};

// Network managers of the calling thread for as long as the scope lives: a thread that makes several
// signed-in requests (a bid, a preparation) keeps its connections between them.
class NetworkScope
{
public:
    NetworkScope();
    ~NetworkScope();
    NetworkScope(const NetworkScope&) = delete;
    NetworkScope& operator=(const NetworkScope&) = delete;

private:
    std::unique_ptr<QNetworkAccessManager> m_managers[2];
    NetworkScope* m_outer = nullptr;
    friend class HttpTransport;
};

// The program-wide transport, created on first use on the calling (user-interface) thread and owned by the
// application object, unless the program or a test installs its own.
HttpTransport& Transport();
void SetTransport(HttpTransport* transport);

QString GetHTML(const QString& url);
QString OpenURL(const QString& url, bool& mature);
OpenResult OpenURL(const OpenRequest& request);

struct Settings;
// The proxy of the options (UseProxyServer, ProxyAddress, ProxyPort) for the program-wide transport.
void ApplyProxySettings(const Settings& settings);
