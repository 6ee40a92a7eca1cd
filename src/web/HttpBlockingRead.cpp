// The anonymous, blocking road: the read runs on a thread of its own while the caller waits without its
// event loop.
#include "HttpTransportDetail.h"

#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/UiHooks.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace TransportText;
using namespace Qt::Literals::StringLiterals;
using namespace TransportDetail;

namespace {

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
    // The read is over by then, however steadily the answer trickles in (taken on the caller's thread).
    QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever);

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
        // A redirect followed by Qt carries every header along: the API's keys and tokens must not reach
        // another host, so a call follows redirects on its own origin only.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             headers.isEmpty() ? QNetworkRequest::NoLessSafeRedirectPolicy
                                               : QNetworkRequest::SameOriginRedirectPolicy);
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
        QTimer overall;
        overall.setSingleShot(true);
        QObject::connect(&overall, &QTimer::timeout, reply.get(), [this, &reply] {
            timedOut = true;
            reply->abort();
        });
        if (!deadline.isForever())
            overall.start(int(std::max<qint64>(0, deadline.remainingTime())));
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
        overall.stop();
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
FetchStart RunBlocking(BlockingFetch& fetch, const ProxyConfig& config, const QString& url,
                       const TransportTimeouts& timeouts, AnswerKind kind)
{
    const ReadBounds bounds = BoundsFor(kind, timeouts);
    // A caller's own cap (a REST call's) only narrows the kind's.
    fetch.maxBytes = fetch.maxBytes >= 0 ? std::min(fetch.maxBytes, bounds.maxBytes) : bounds.maxBytes;
    fetch.deadline = bounds.deadline;
    const int timeoutMs = timeouts.receiveTimeoutMs;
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
    // Past the deadline nothing more is sent.
    if (fetch.deadline.hasExpired())
        return FetchStart::NotOpened;
    fetch.start();
    // A job thread asked to stop (the program is closing) gives its read up.
    while (!fetch.wait(kInterruptPollMs)) {
        if (StopRequested())
            fetch.requestInterruption();
    }
    return FetchStart::Ran;
}

} // namespace

QString HttpTransport::GetHTML(const QString& url, AnswerKind kind)
{
    const QString context = T(kGetHtmlContext);
    auto fail = [&context](const QString& message) {
        LogIt(context, message);
        Ui().SetStatusText(T(kNoInternetStatus));
        return QString();
    };

    BlockingFetch fetch;
    switch (RunBlocking(fetch, GetProxyConfig(), url, Timeouts(), kind)) {
    case FetchStart::NoSession:
        return fail(T(kInternetOpenFailed));
    case FetchStart::NotOpened:
        return fail(T(kOpenUrlFailed));
    case FetchStart::Ran:
        break;
    }
    if (fetch.answered)
        return DecodeBody(fetch.body, fetch.contentType);
    if (fetch.tooLarge)
        return fail(ErrorEntryText(0, QStringLiteral("The answer is larger than ") +
                                          QString::number(fetch.maxBytes / (1024 * 1024)) +
                                          QStringLiteral(" MB: it was not read")));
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

HttpTransport::BinaryAnswer HttpTransport::GetBinary(const QString& url, AnswerKind kind)
{
    using Outcome = BinaryAnswer::Outcome;
    BinaryAnswer answer;
    BlockingFetch fetch;
    switch (RunBlocking(fetch, GetProxyConfig(), url, Timeouts(), kind)) {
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
        answer.contentType = fetch.contentType;
    } else {
        answer.outcome = fetch.headersSeen ? Outcome::Broken : Outcome::NotOpened;
    }
    return answer;
}

QString HttpTransport::BinaryAnswer::Problem() const
{
    switch (outcome) {
    case Outcome::Answered:
        if (status >= 200 && status <= 299 && !body.isEmpty())
            return QString();
        return body.isEmpty() ? u"The answer was empty"_s : u"HTTP status "_s + QString::number(status);
    case Outcome::NoSession:
    case Outcome::NotOpened:
        return T(kOpenUrlFailed);
    case Outcome::Broken:
        return u"The answer broke off"_s;
    case Outcome::TooLarge:
        return u"The answer is too large"_s;
    }
    return u"No answer"_s;
}

HttpCallReply HttpTransport::Call(const HttpCall& call)
{
    HttpCallReply reply;
    BlockingFetch fetch;
    fetch.maxBytes = call.maxBytes;
    fetch.verb = call.verb;
    fetch.headers = call.headers;
    fetch.payload = call.body;
    switch (RunBlocking(fetch, GetProxyConfig(), call.url, Timeouts(), AnswerKind::Page)) {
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
