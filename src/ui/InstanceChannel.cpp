#include "InstanceChannel.h"

#include "core/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
QString g_nameOverride;
} // namespace

bool IsInstanceCaption(const QString& caption)
{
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
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::tempPath();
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
    if (IsListening())
        return {};
    QLocalSocket socket;
    socket.connectToServer(Name());
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(kAskCaption);
    socket.waitForBytesWritten(timeoutMs);
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs))
        answer += socket.readAll();
    socket.disconnectFromServer();
    const qsizetype end = answer.indexOf('\n');
    if (end < 0)
        return {};
    return {QString::fromUtf8(answer.left(end))};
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
        if (probe.waitForConnected(500)) {
            probe.disconnectFromServer();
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

void InstanceChannel::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine();
            if (request == kAskCaption) {
                QString caption = m_caption ? m_caption() : QString();
                caption.replace(u'\n', u' ');
                socket->write(caption.toUtf8() + '\n');
            }
            socket->flush();
        });
    }
}
