#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

class QEventLoop;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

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
};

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
} // namespace TransportText

// The two roads to the web.
//
// GetHTML is the anonymous, blocking read: the request runs on a thread of its own and the caller's thread
// waits without running its event loop, so no timer tick or user event runs meanwhile.
//
// OpenURL is the signed-in road with two sessions (ordinary and mature-audiences), each keeping eBay's
// "s=" cookie as the whole Set-Cookie text and sending it back. It waits in a local event loop, so window
// events run during the wait; only one such request can be in progress at a time.
//
// Lives on, and is used from, the thread that created it (the user-interface thread).
class HttpTransport : public QObject
{
    Q_OBJECT
public:
    explicit HttpTransport(QObject* parent = nullptr);
    ~HttpTransport() override;

    // The whole body of the answer (any HTTP status), or empty on failure, which is logged and shown in the
    // status bar.
    QString GetHTML(const QString& url);

    // A file read on the same road as GetHTML, as bytes and with its status, nothing logged. An answer
    // longer than maxBytes (-1: no limit) is dropped.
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
    };
    BinaryAnswer GetBinary(const QString& url, qint64 maxBytes = -1);

    // The page after redirects and retries, passed through NormalizePageText; "retry" when a 404 page came
    // twice in a row; empty when the request could not be completed.
    QString OpenURL(const QString& url, bool& mature);

    QString SessionCookie() const { return m_sessions[0].cookie; }
    QString MatureSessionCookie() const { return m_sessions[1].cookie; }
    // Sign-out empties the session's cookie.
    void ClearCookie(bool mature);

    void SetProxyConfig(const ProxyConfig& config) { m_proxy = config; }
    ProxyConfig GetProxyConfig() const { return m_proxy; }
    void SetTimeouts(const TransportTimeouts& timeouts) { m_timeouts = timeouts; }
    TransportTimeouts Timeouts() const { return m_timeouts; }

    // True while an OpenURL request waits; timer-driven callers must not start another one then.
    bool RequestInProgress() const { return m_busy; }

    // The proxy both roads would use for the current configuration, or nullopt for none.
    static std::optional<QNetworkProxy> ConfiguredProxy(const ProxyConfig& config);
    // The text of an answer body: Windows-1252 unless the content type says charset=utf-8.
    static QString DecodeBody(const QByteArray& body, const QByteArray& contentType);
    // The longest "s=" Set-Cookie value among the headers, if longer than `current`; otherwise `current`.
    static QString CaptureCookie(const QString& current, const QList<QPair<QByteArray, QByteArray>>& headers);

private:
    struct Session
    {
        QNetworkAccessManager* manager = nullptr;
        QString cookie;
    };
    // What ended one attempt. Kept apart from the page text, so no page can pass for a signal.
    enum class ResultKind { Page, Error, Retry, Moved };
    struct Result
    {
        ResultKind kind = ResultKind::Page;
        QString text;
    };

    void StartRequest(Session& session, const QUrl& url);
    void AbortRequest();
    void SetResult(ResultKind kind, const QString& text = QString());
    void HandToMoved(const QString& target);
    void OnHeaders(QNetworkReply* reply);
    void OnProgress(QNetworkReply* reply);
    void OnDone(QNetworkReply* reply);
    void OnTimeOut();
    void OnMoved();

    Session m_sessions[2];
    Session* m_active = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer* m_timeOut = nullptr;
    QTimer* m_moved = nullptr;
    QString m_movedTag;
    QEventLoop* m_wait = nullptr;
    std::optional<Result> m_result; // the shared result slot; nullopt while pending (an empty page is a page)
    int m_retryCount = 0;
    bool m_busy = false;
    ProxyConfig m_proxy;
    TransportTimeouts m_timeouts;
};

// The program-wide transport, created on first use on the calling (user-interface) thread and owned by the
// application object, unless the program or a test installs its own.
HttpTransport& Transport();
void SetTransport(HttpTransport* transport);

QString GetHTML(const QString& url);
QString OpenURL(const QString& url, bool& mature);
