#include "InstanceChannel.h"

#include "core/PrivateFiles.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString g_nameOverride;
InstanceChannel::PeerUidReader g_peerUidReader;

// A request line is short (a change to a file carries a listing's values); anything longer is not one of
// ours.
constexpr qint64 kMaxRequest = 64 * 1024;

std::optional<uid_t> KernelPeerUid(qintptr descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool PeerIsThisUser(const QLocalSocket& socket)
{
    const qintptr descriptor = socket.socketDescriptor();
    if (descriptor < 0)
        return false;
    const std::optional<uid_t> uid =
        g_peerUidReader ? g_peerUidReader(descriptor) : KernelPeerUid(descriptor);
    return uid && *uid == ::getuid();
}

// A folder only this user can enter: the runtime folder, else the settings folder.
QString PrivateFolder()
{
    const auto usable = [](const QString& folder) {
        const QFileInfo info(folder);
        return !folder.isEmpty() && info.isDir() && info.ownerId() == ::getuid() &&
               !(info.permissions() & PrivateFiles::kOthers);
    };
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (usable(runtime))
        return runtime;
    const QString settings = QFileInfo(SettingsStore::FilePath()).path();
    PrivateFiles::MakeFolder(settings);
    return settings;
}

} // namespace

bool IsInstanceCaption(const QString& caption)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(u"Morvask v.* - .*\\..*"_s),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(caption).hasMatch();
}

InstanceChannel::InstanceChannel(std::function<QString()> caption, QObject* parent) : QObject(parent)
{
    AddRequest(QByteArray(kAskCaption).trimmed(),
               [caption = std::move(caption)] { return caption ? caption() : QString(); });
}

InstanceChannel::InstanceChannel(const QString& name, QObject* parent) : QObject(parent), m_name(name)
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::NameForFile(const QString& auctionsFile)
{
    // The same file under any spelling of its path.
    const QFileInfo info(auctionsFile);
    const QString canonical = info.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    const QByteArray file =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(PrivateFolder()).filePath(u"morvask-file-"_s + QString::fromLatin1(file));
}

QString InstanceChannel::ChannelName() const
{
    return m_name.isEmpty() ? Name() : m_name;
}

QString InstanceChannel::DefaultName()
{
    // The settings file names the user's own store, so a test or portable set-up with a store of its own
    // gets a channel of its own.
    const QByteArray store =
        QCryptographicHash::hash(SettingsStore::FilePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QDir(PrivateFolder()).filePath(u"morvask-"_s + QString::fromLatin1(store));
}

void InstanceChannel::SetNameOverride(const QString& name)
{
    g_nameOverride = name;
}

QString InstanceChannel::Name()
{
    return g_nameOverride.isEmpty() ? DefaultName() : g_nameOverride;
}

void InstanceChannel::SetPeerUidReader(PeerUidReader reader)
{
    g_peerUidReader = std::move(reader);
}

std::optional<QString> InstanceChannel::Ask(const QByteArray& request, int timeoutMs)
{
    return Exchange(request, timeoutMs, timeoutMs, false);
}

std::optional<QString> InstanceChannel::Ask(const QByteArray& request, int connectMs, int answerMs, bool* reached)
{
    return Exchange(request, connectMs, answerMs, false, reached);
}

std::optional<QString> InstanceChannel::Exchange(const QByteArray& request, int connectMs, int answerMs,
                                                 bool runEvents, bool* reached)
{
    if (reached)
        *reached = false;
    if (IsListening())
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(ChannelName());
    if (!socket.waitForConnected(connectMs))
        return std::nullopt;
    // Whoever listens under the name must be this user's own copy to be believed.
    if (!PeerIsThisUser(socket))
        return std::nullopt;
    socket.write(request + '\n');
    if (!socket.waitForBytesWritten(connectMs) && socket.bytesToWrite() > 0)
        return std::nullopt;
    if (reached)
        *reached = true;
    QByteArray answer;
    QElapsedTimer waited;
    waited.start();
    while (!answer.contains('\n') && answer.size() <= kMaxRequest * 64 &&
           socket.state() == QLocalSocket::ConnectedState && !waited.hasExpired(answerMs)) {
        if (!runEvents) {
            if (!socket.waitForReadyRead(int(qMax<qint64>(0, answerMs - waited.elapsed()))))
                break;
            answer += socket.readAll();
            continue;
        }
        if (socket.waitForReadyRead(100))
            answer += socket.readAll();
        QCoreApplication::processEvents();
    }
    answer += socket.readAll();
    socket.abort();
    const qsizetype end = answer.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    return QString::fromUtf8(answer.left(end));
}

std::optional<bool> InstanceChannel::AskToClose(int timeoutMs)
{
    // The copy's close may ask the user first, so the answer can take a while.
    const std::optional<QString> answer = Exchange(QByteArray(kAskClose).trimmed(), 3000, timeoutMs, true);
    if (answer == QString::fromLatin1(QByteArray(kClosed).trimmed()))
        return true;
    if (answer == QString::fromLatin1(QByteArray(kKept).trimmed()))
        return false;
    return std::nullopt;
}

void InstanceChannel::SetCloseAction(std::function<bool()> close)
{
    AddRequest(QByteArray(kAskClose).trimmed(), [close = std::move(close)] {
        return QString::fromLatin1(QByteArray(close && close() ? kClosed : kKept).trimmed());
    });
}

QStringList InstanceChannel::RunningCaptions(int timeoutMs)
{
    const std::optional<QString> caption = Ask(QByteArray(kAskCaption).trimmed(), timeoutMs);
    return caption ? QStringList{*caption} : QStringList();
}

bool InstanceChannel::Listen()
{
    if (IsListening())
        return true;
    const QString name = ChannelName();
    {
        // A live owner of this user answers a connection; a file left behind by a copy that ended does not,
        // and a listener of another user is nobody to give way to.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            const bool ours = PeerIsThisUser(probe);
            probe.disconnectFromServer();
            if (ours)
                return false;
        }
    }
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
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

void InstanceChannel::AddRequest(const QByteArray& request, std::function<QString()> handler)
{
    m_requests.append({request, std::move(handler)});
}

void InstanceChannel::AddCommand(const QByteArray& verb,
                                 std::function<void(const QByteArray& argument, Reply reply)> handler)
{
    m_commands.append({verb, std::move(handler)});
}

void InstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Answer(socket); });
    }
}

void InstanceChannel::Answer(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequest)
            socket->abort();
        return;
    }
    const QByteArray request = socket->readLine(kMaxRequest + 1).trimmed();
    for (const auto& [verb, handler] : std::as_const(m_commands)) {
        if (!request.startsWith(verb + ' '))
            continue;
        // Answered when the handler is done, which may be after events have run; an asker gone by then is
        // not written to.
        const QPointer<QLocalSocket> asker(socket);
        handler(request.mid(verb.size() + 1), [asker](const QString& text) {
            if (!asker)
                return;
            QString answer = text;
            answer.replace(u'\n', u' ');
            asker->write(answer.toUtf8() + '\n');
            asker->waitForBytesWritten(1000);
        });
        return;
    }
    for (const auto& [line, handler] : std::as_const(m_requests)) {
        if (line != request)
            continue;
        // A handler may run events (the close asks the user), and the asker may be gone by its end.
        const QPointer<QLocalSocket> asker(socket);
        QString answer = handler ? handler() : QString();
        if (!asker)
            return;
        answer.replace(u'\n', u' ');
        socket->write(answer.toUtf8() + '\n');
        // The program may end right after this answer.
        socket->waitForBytesWritten(1000);
        break;
    }
    socket->flush();
}
