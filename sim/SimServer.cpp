/*
 * Runs a local HTTP server that reads one request per connection, passes it to SimCore::Handle,
 * and sends the answer in the delivery style the response names. SimServer accepts sockets and
 * makes each SimConnection its direct child, which is how CloseAll finds and aborts them. A
 * connection buffers bytes until the header block and the declared body are in, answers once, then
 * writes the response whole, half and held, byte by byte, without end, or not at all. Connections
 * delete themselves on disconnect or abort.
 */
#include "SimServer.h"
#include "SimCore.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {
// Limit for both the buffered header block and Content-Length; a request over either is aborted.
constexpr qsizetype kMaxRequest = 1024 * 1024;
}

SimServer::SimServer(SimCore* core, QObject* parent)
    : QObject(parent), m_core(core), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &SimServer::OnNewConnection);
}

SimServer::~SimServer()
{
    CloseAll();
}

bool SimServer::Listen(quint16 port)
{
    // Binds to the loopback address only, so only clients on this machine can connect.
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 SimServer::Port() const
{
    return m_server->serverPort();
}

void SimServer::CloseAll()
{
    m_server->close();
    const auto connections = findChildren<SimConnection*>(Qt::FindDirectChildrenOnly);
    for (SimConnection* c : connections)
        c->Abort();
}

void SimServer::OnNewConnection()
{
    // Drains every pending socket, since one newConnection signal may stand for several.
    while (QTcpSocket* socket = m_server->nextPendingConnection())
        new SimConnection(m_core, socket, this);
}

SimConnection::SimConnection(SimCore* core, QTcpSocket* socket, QObject* parent)
    : QObject(parent), m_core(core), m_socket(socket)
{
    // Reparenting ties the socket's lifetime to the connection, so deleteLater frees both.
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Bytes that arrived before readyRead was connected would raise no signal; the zero timer
    // reads them once construction is done.
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &SimConnection::OnReadyRead);
}

void SimConnection::Abort()
{
    m_socket->abort();
    deleteLater();
}

void SimConnection::OnReadyRead()
{
    m_buffer += m_socket->readAll();
    // Later data is still drained but ignored: each connection answers one request only.
    if (m_answered)
        return;
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (m_buffer.size() > kMaxRequest)
            Abort();
        return;
    }
    // Each line is trimmed afterwards, which strips the '\r' of the CRLF endings.
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() < 2) {
        Abort();
        return;
    }
    SimRequest req;
    req.method = requestLine[0];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines with no colon, or starting with one, are skipped.
        if (colon <= 0)
            continue;
        req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    // A missing or non-numeric Content-Length gives 0, meaning no body.
    const qsizetype bodyLength = req.Header("Content-Length").toLongLong();
    if (bodyLength < 0 || bodyLength > kMaxRequest) {
        Abort();
        return;
    }
    // Waits for the whole body; with the blank line at 100 and length 20, 124 bytes are needed.
    if (m_buffer.size() < end + 4 + bodyLength)
        return;
    req.body = m_buffer.mid(end + 4, bodyLength);

    QString target = QString::fromLatin1(requestLine[1]);
    // A request through a proxy names the whole address.
    if (target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        const qsizetype slash = target.indexOf(QLatin1Char('/'), 7);
        target = slash < 0 ? QStringLiteral("/") : target.mid(slash);
    }
    req.target = target;
    const qsizetype q = target.indexOf(QLatin1Char('?'));
    req.path = q < 0 ? target : target.left(q);
    req.query = q < 0 ? QString() : target.mid(q + 1);
    req.cookie = req.Header("Cookie");
    req.arrival = QDateTime::currentDateTime();
    // Set before answering so that further readyRead calls return early.
    m_answered = true;

    const SimResponse response = m_core->Handle(req, true, true);
    // Called after Handle, which takes the request by reference and may fill in more of its
    // fields.
    if (const auto logger = m_core->RequestLogger())
        logger(req);
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, this, [this, response] { Send(response); });
    else
        Send(response);
}

void SimConnection::Send(const SimResponse& r)
{
    if (r.delivery == SimResponse::Delivery::Close) {
        Abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    head += "Server: Microsoft-IIS/5.0\r\n";
    for (const auto& h : r.headers)
        head += h.first + ": " + h.second + "\r\n";
    if (r.delivery == SimResponse::Delivery::Endless) {
        // No length: the answer runs until the connection ends, which it never does.
        m_socket->write(head + "Connection: close\r\n\r\n" + r.body);
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_socket->bytesToWrite() == 0)
                SendMore();
        });
        return;
    }
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (r.delivery == SimResponse::Delivery::Trickle) {
        m_socket->write(head);
        m_rest = r.body;
        m_trickleMs = r.stallMs;
        QTimer::singleShot(m_trickleMs, this, &SimConnection::SendNextByte);
        return;
    }
    if (r.delivery == SimResponse::Delivery::Stall) {
        // Sends the full Content-Length but only the first half of the body (11 bytes sends 5), so
        // the client keeps waiting; with stallMs 0 this lasts until CloseAll.
        m_socket->write(head + r.body.left(r.body.size() / 2));
        m_socket->flush();
        if (r.stallMs > 0)
            QTimer::singleShot(r.stallMs, this, &SimConnection::Abort);
        return;
    }
    m_socket->write(head + r.body);
    m_socket->disconnectFromHost();
}

void SimConnection::SendMore()
{
    static const QByteArray block(64 * 1024, 'x');
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(block);
}

void SimConnection::SendNextByte()
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // Once every body byte has been written, the connection is closed.
    if (m_rest.isEmpty()) {
        m_socket->disconnectFromHost();
        return;
    }
    m_socket->write(m_rest.left(1));
    m_rest.remove(0, 1);
    QTimer::singleShot(m_trickleMs, this, &SimConnection::SendNextByte);
}
