#pragma once

#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;
class SimCore;
struct SimResponse;

// A small HTTP/1.1 server on QTcpServer: one request per connection, answered as SimCore decides,
// with full control over status lines, delays, half-sent bodies and dropped connections.
// Lives on the simulator's own thread.
class SimServer : public QObject
{
    Q_OBJECT
public:
    explicit SimServer(SimCore* core, QObject* parent = nullptr);
    ~SimServer() override;

    bool Listen(quint16 port);
    quint16 Port() const;
    // Drops every open connection (stalled answers included) and stops listening.
    void CloseAll();

private:
    void OnNewConnection();

    SimCore* m_core;
    QTcpServer* m_server;
};

// One client connection: reads one request, sends one answer.
class SimConnection : public QObject
{
    Q_OBJECT
public:
    SimConnection(SimCore* core, QTcpSocket* socket, QObject* parent);
    void Abort();

private:
    void OnReadyRead();
    void Send(const SimResponse& response);
    // Endless: writes another block whenever the last one has gone out.
    void SendMore();
    // Trickle: the next byte of the body, then a pause.
    void SendNextByte();

    SimCore* m_core;
    QTcpSocket* m_socket;
    QByteArray m_buffer;
    bool m_answered = false;
    QByteArray m_rest; // Trickle: the body not sent yet
    int m_trickleMs = 0;
};
