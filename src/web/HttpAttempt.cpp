// One attempt of the signed-in road: through the session's network manager, or on a connection of its own
// for a request that must reach eBay at most once.
#include "HttpTransportDetail.h"
#include "RequestDeadline.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

using namespace TransportText;
using namespace Qt::Literals::StringLiterals;

namespace TransportDetail {

// One GET through a network manager, waited in a local event loop. A redirect status hands its target over
// only after movedDelayMs, as the control's own timer did.
AttemptResult ManagerAttempt(QNetworkAccessManager* manager, const QUrl& url, const QString& cookie,
                             const TransportTimeouts& timeouts, const ReadBounds& bounds)
{
    // Redirects are handled by hand so that the redirect status and its Location reach the caller
    // as a Moved result. Every outcome goes through finish, which keeps only the first result.
    const QDeadlineTimer& deadline = bounds.deadline;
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
    // Later calls are ignored, so an abort that raises further signals cannot overwrite the reason
    // already given. Sent is also true once requestSent or a status has been seen.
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

    // When no time is left before the deadline, nothing is sent and the result stays unsent.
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

    // The reply is owned here and released with deleteLater after the wait.
    QNetworkReply* raw = manager->get(request);
    const auto headersOf = [raw] { return raw->rawHeaderPairs(); };
    const auto statusText = [raw] {
        const QVariant code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QString reason =
            QString::fromLatin1(raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        return code.isValid() ? QString::number(code.toInt()) + u' ' + reason : reason;
    };
    // Both metaDataChanged and finished can call this. A second call restarts the timer, so the
    // delay counts from the last one.
    const auto handToMoved = [&](const QString& target) {
        movedTarget = target;
        movedHeaders = headersOf();
        moved.start(timeouts.movedDelayMs);
    };

    QObject::connect(raw, &QNetworkReply::requestSent, &loop, [&sent] { sent = true; });
    // A status means the server answered, so the request counts as sent from then on.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &loop, [&] {
        if (!raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return;
        sent = true;
        if (IsRedirectStatus(statusText()))
            if (const auto location = LocationHeader(headersOf()))
                handToMoved(*location);
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        // An answer that outgrows what it can be is not waited for (nor kept in memory).
        if (bounds.maxBytes >= 0 && (received > bounds.maxBytes || total > bounds.maxBytes)) {
            // Disconnecting before abort keeps the finished signal that abort raises from
            // reporting an abort in place of "too large".
            raw->disconnect(&loop);
            raw->abort();
            error(T(kTooLarge));
            return;
        }
        // Thirty seconds without progress, not for the whole transfer; never past the read's deadline.
        timeOut.start(AttemptTimeoutMs(timeouts.inactivityTimeoutMs, deadline));
    });
    QObject::connect(raw, &QNetworkReply::finished, &loop, [&] {
        // Without any HTTP answer, the reason comes from the network error.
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
        // An answer shorter than it announced is reported with its headers and as sent, since the
        // request reached the server.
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
    // The wait is entered only when no result exists yet.
    timeOut.start(timeoutMs);
    if (!result)
        WaitWithEvents(loop);
    // Timers are stopped and the reply is disconnected before leaving, so nothing can fire into
    // the locals captured by reference.
    timeOut.stop();
    moved.stop();
    raw->disconnect(&loop);
    raw->abort();
    raw->deleteLater();
    // Leaving the wait without a result means a stop was requested or the program is closing.
    if (!result)
        error(StopRequested() ? u"stopped"_s : u"the program is closing"_s);
    return *result;
}

namespace {

// Room for a status line and headers before a one-shot answer counts as too large.
constexpr qint64 kHeaderAllowance = 64 * 1024;

// One GET written to its own connection, never sent again by anything below: Qt's HTTP client sends a
// request once more by itself when the server drops the line before answering, which a bid confirmation
// must not risk. Plain HTTP/1.1 with the same headers as the managed road; the answer is read by its
// Content-Length, its chunks, or up to the end of the connection.
class OneShotGet
{
public:
    // Through a proxy the request target is the full URL; directly, only the path and query are
    // sent, with "/" when both are empty. Identity encoding and Connection: close keep the body
    // plain and let the end of the connection mark its end.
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

    AttemptResult Run(const TransportTimeouts& timeouts, const ReadBounds& bounds)
    {
        const QDeadlineTimer& deadline = bounds.deadline;
        AttemptResult result;
        const int timeoutMs = AttemptTimeoutMs(timeouts.inactivityTimeoutMs, deadline);
        if (timeoutMs <= 0) {
            result.reason = u"time-out"_s;
            return result;
        }
        QTcpSocket socket;
        // The proxy, when there is one, is reached as an ordinary host, so the socket itself must
        // not route through an application proxy.
        socket.setProxy(QNetworkProxy::NoProxy);
        QEventLoop loop;
        QTimer timeOut;
        timeOut.setSingleShot(true);
        bool done = false;
        // The first reason wins. An empty reason means Parse found the whole answer.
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
        // The count of bytes written decides afterwards whether eBay may have the request.
        QObject::connect(&socket, &QTcpSocket::bytesWritten, &loop, [&](qint64 n) {
            m_written += n;
            progress();
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
            progress();
            m_buffer += socket.readAll();
            if (Parse(false)) {
                end(QString());
                return;
            }
            // What came so far, headers and all, already outgrows the answer this can be.
            if (bounds.maxBytes >= 0 && m_body.size() + m_buffer.size() > bounds.maxBytes + kHeaderAllowance)
                end(T(kTooLarge));
        });
        QObject::connect(&socket, &QTcpSocket::disconnected, &loop, [&] {
            m_buffer += socket.readAll();
            // Parse(true) lets an answer without a length end at the close.
            if (Parse(true))
                end(QString());
            else
                end(m_headersDone ? u"connection closed before the whole answer arrived"_s
                                  : u"connection closed"_s);
        });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
            // Other errors still read what arrived, because a complete answer can precede the
            // error.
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
        // Without a proxy the URL's port is used, or 80 when it names none; the connection is
        // plain TCP.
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
        // The status line is rebuilt from the parsed code and phrase and handed to FromAnswer like
        // a managed answer.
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
        // Headers are parsed only once the blank line has arrived, and then only once. Example:
        // "HTTP/1.1 200 OK" gives status 200 and phrase "OK", the phrase being cut after both
        // parts and their two spaces.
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
            // A missing or unreadable Content-Length gives -1, which means reading until the
            // connection ends.
            m_length = HeaderValue(m_headers, "Content-Length").trimmed().toLongLong(&ok);
            if (!ok)
                m_length = -1;
            m_chunked = HeaderValue(m_headers, "Transfer-Encoding").toLower().contains("chunked");
        }
        // Chunked encoding is checked before the length, so it takes precedence when both are
        // given.
        if (m_chunked)
            return ParseChunks();
        if (m_length >= 0) {
            if (m_buffer.size() < m_length)
                return false;
            // Bytes past the announced length are not kept.
            m_body = m_buffer.left(m_length);
            return true;
        }
        if (!atEnd)
            return false;
        m_body = m_buffer;
        return true;
    }

    // Each complete chunk is moved from the buffer to the body, so a later call resumes at the
    // next size line. Text after ";" in a size line is ignored. The zero chunk ends the answer
    // without waiting for trailers. Example: "5\r\nhello\r\n0\r\n" gives the body "hello".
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
            // The chunk counts as complete only with its size line, its data and its closing CRLF
            // all present.
            if (m_buffer.size() < lineEnd + 2 + size + 2)
                return false;
            m_body += m_buffer.mid(lineEnd + 2, size);
            m_buffer.remove(0, lineEnd + 2 + size + 2);
        }
    }

    QUrl m_url;
    std::optional<QNetworkProxy> m_proxy;
    QByteArray m_request;
    // Compared with the request's size to tell whether the whole request went out.
    qint64 m_written = 0;
    QByteArray m_buffer;
    bool m_headersDone = false;
    int m_status = 0;
    QByteArray m_reasonPhrase;
    HeaderList m_headers;
    // -1 while there is no usable Content-Length.
    qint64 m_length = -1;
    bool m_chunked = false;
    QByteArray m_body;
};

} // namespace

AttemptResult OneShotAttempt(const QUrl& url, const QString& cookie, const std::optional<QNetworkProxy>& proxy,
                             const TransportTimeouts& timeouts, const ReadBounds& bounds)
{
    return OneShotGet(url, cookie, proxy).Run(timeouts, bounds);
}

// The deadline is the earlier of readDeadlineMs from now and within, unless within never expires,
// and it is then passed through RequestDeadline::Within. Example: a 60000 ms read deadline with 10
// s left in within keeps within.
ReadBounds BoundsFor(AnswerKind kind, const TransportTimeouts& timeouts, const QDeadlineTimer& within)
{
    ReadBounds bounds;
    bounds.maxBytes = MaxAnswerBytes(kind);
    QDeadlineTimer deadline(qint64(timeouts.readDeadlineMs));
    if (!within.isForever() && within.deadline() < deadline.deadline())
        deadline = within;
    bounds.deadline = RequestDeadline::Within(deadline);
    return bounds;
}

} // namespace TransportDetail

qint64 MaxAnswerBytes(AnswerKind kind)
{
    // Caps per kind: pages 8 MiB, list pages 32 MiB, update files 1 MiB, sounds 5 MiB. Any other
    // value falls back to 8 MiB.
    switch (kind) {
    case AnswerKind::Page:
        return 8LL * 1024 * 1024;
    case AnswerKind::ListPage:
        return 32LL * 1024 * 1024;
    case AnswerKind::UpdateFile:
        return 1024 * 1024;
    case AnswerKind::Sound:
        return 5LL * 1024 * 1024;
    }
    return 8LL * 1024 * 1024;
}
