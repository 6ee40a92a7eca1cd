/*
 * Lets copies of the program on one machine find each other through a per-user local socket, using
 * newline-terminated text requests. The first copy to call Listen owns the server and answers
 * CAPTION with its window caption and CLOSE with the result of its close action. Any other copy
 * connects as a client and sends one request with a timeout. The channel name is shared state for
 * the whole process: SetNameOverride changes what Name returns for every later call.
 * RunningCaptions and AskToClose return nothing on the owner.
 */
#include "InstanceChannel.h"

#include "core/Settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// Read by Name on every call; while it is empty, Name falls back to DefaultName.
QString g_nameOverride;
} // namespace

bool IsInstanceCaption(const QString& caption)
{
    // Static, so the pattern is compiled once. The anchored pattern must match the whole caption,
    // and DotMatchesEverythingOption lets each wildcard run cross newlines too.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"Morvask v.* - .*\\..*"_s),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(caption).hasMatch();
}

InstanceChannel::InstanceChannel(std::function<QString()> caption, QObject* parent)
    : QObject(parent), m_caption(std::move(caption))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::DefaultName()
{
    // The settings file names the user's own store, so a test or portable set-up with a store of its own
    // gets a channel of its own.
    const QByteArray store =
        QCryptographicHash::hash(SettingsStore::FilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    // An unset or missing runtime folder falls back to the temp folder, which all users share; the
    // uid in the name keeps their channels apart there.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
    // For example, with uid 1000 the name is the folder path, then the fixed prefix, "1000-" and
    // the 16 hex characters.
    return QDir(folder).filePath(u"morvask-"_s + QString::number(::getuid()) + u'-' +
                                 QString::fromLatin1(store));
}

void InstanceChannel::SetNameOverride(const QString& name)
{
    g_nameOverride = name;
}

QString InstanceChannel::Name()
{
    return g_nameOverride.isEmpty() ? DefaultName() : g_nameOverride;
}

QStringList InstanceChannel::RunningCaptions(int timeoutMs)
{
    // Only a copy that does not own the channel asks; the owner gets an empty list straight away.
    if (IsListening())
        return {};
    QLocalSocket socket;
    socket.connectToServer(Name());
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(kAskCaption);
    socket.waitForBytesWritten(timeoutMs);
    QByteArray answer;
    // Reads until a newline arrives or one wait passes timeoutMs with no data. Each read starts a
    // new wait, so the total time can exceed timeoutMs.
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    socket.disconnectFromServer();
    const qsizetype end = answer.indexOf('\n');
    if (end < 0)
        return {};
    // Only the text before the first newline is kept, so the list holds at most one caption. A
    // reply with no newline counts as no answer.
    return {QString::fromUtf8(answer.left(end))};
}

std::optional<bool> InstanceChannel::AskToClose(int timeoutMs)
{
    if (IsListening())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(Name());
    if (!socket.waitForConnected(3000))
        return std::nullopt;
    socket.write(kAskClose);
    socket.waitForBytesWritten(3000);
    // The copy's close may ask the user first, so the answer can take a while.
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    // Stops on a whole line, a dropped connection or timeoutMs overall. The 100 ms waits plus
    // processEvents keep this copy responsive while the owner may be asking its user.
    while (!answer.contains('\n') && socket.state() == QLocalSocket::ConnectedState &&
           !waited.hasExpired(timeoutMs)) {
        if (socket.waitForReadyRead(100))
            answer += socket.readAll();
        QCoreApplication::processEvents();
    }
    // Collects anything that arrived after the last wait, for example when the owner wrote its
    // reply and then disconnected.
    answer += socket.readAll();
    socket.abort();
    // The prefix check includes the newline, so only the exact reply line matches.
    if (answer.startsWith(kClosed))
        return true;
    if (answer.startsWith(kKept))
        return false;
    return std::nullopt;
}

bool InstanceChannel::Listen()
{
    if (IsListening())
        return true;
    const QString name = Name();
    {
        // A live owner answers a connection; a file left behind by a copy that crashed does not.
        QLocalSocket probe;
        probe.connectToServer(name);
        // A 500 ms probe. If an owner answers, this copy does not take over.
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    // Reached only when nobody answered, so the leftover socket file is removed to let listen bind
    // the name.
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // On failure m_server stays null, so IsListening stays false and a later Listen can try again.
    if (!server->listen(name)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::OnNewConnection);
    return true;
}

bool InstanceChannel::IsListening() const
{
    return m_server && m_server->isListening();
}

void InstanceChannel::OnNewConnection()
{
    // Drains every pending connection, since one newConnection signal can stand for several.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line stays buffered until a later readyRead completes it.
            if (!socket->canReadLine())
                return;
            // readLine keeps the newline, so the request must equal a newline-terminated constant
            // exactly. Any other request gets no reply.
            const QByteArray request = socket->readLine();
            if (request == kAskCaption) {
                QString caption = m_caption ? m_caption() : QString();
                // Keeps the reply to one line, since the asker reads only up to the first newline.
                caption.replace(u'\n', u' ');
                socket->write(caption.toUtf8() + '\n');
            } else if (request == kAskClose) {
                // The close action can run a nested event loop, for example a question to the
                // user. During that loop the asker may disconnect and its socket be deleted; the
                // QPointer catches that before the write.
                const QPointer<QLocalSocket> asker(socket);
                // With no close action set, the reply is the "kept" answer.
                const bool closed = m_close && m_close();
                if (!asker)
                    return;
                socket->write(closed ? kClosed : kKept);
                // The program may end right after this answer.
                socket->waitForBytesWritten(1000);
            }
            socket->flush();
        });
    }
}
