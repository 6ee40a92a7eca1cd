// The single-instance channel: where it lives, whom it believes and what it does with a socket left behind.

#include "core/Settings.h"
#include "engine/InstanceChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// What a running copy answers when asked for its caption; the tests compare the captions they
// receive with it.
const QString kCaption = u"Morvask v1.0.0 - Auctions.dat"_s;

// A socket file with nobody listening behind it, as a copy killed with -9 leaves it.
bool MakeStaleSocket(const QString& path)
{
    // Binds a Unix socket to the path and closes it without listening. That leaves a socket file
    // on disk with nobody accepting on it, and the function reports true only if the bind worked
    // and the file exists.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // Copies the encoded path and its terminating zero byte into sun_path.
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()) + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

int Mode(const QString& path)
{
    struct stat st
    {
    };
    // Gives the lowest nine permission bits, or -1 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

std::optional<uid_t> OtherUser(qintptr)
{
    // Reports every peer as a different user (own uid plus one) and ignores the socket it is
    // given.
    return ::getuid() + 1;
}

} // namespace

class tst_InstanceChannel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ownCopyIsFound();
    void otherUsersListenerIsNotBelieved();
    void otherUsersCallerIsNotAnswered();
    void staleSocketIsReplaced();
    void nameIsInAPrivateFolder_data();
    void nameIsInAPrivateFolder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_InstanceChannel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Each test gets its own temporary folder and a channel name inside it, so it never meets
    // another test's socket or a copy the user is running.
    InstanceChannel::SetNameOverride(m_dir->filePath(u"channel"_s));
}

void tst_InstanceChannel::cleanup()
{
    // Restores the real peer check and the default name, so the next test starts from the normal
    // setup.
    InstanceChannel::SetPeerUidReader(nullptr);
    InstanceChannel::SetNameOverride(QString());
}

void tst_InstanceChannel::ownCopyIsFound()
{
    InstanceChannel running([] { return kCaption; });
    QVERIFY(running.Listen());
    InstanceChannel second([] { return u"Morvask"_s; });
    // The running copy answers from the event loop, which the asking side does not run: ask on a thread.
    QStringList captions;
    // RunningCaptions blocks for up to 3000 ms. Running it on a thread lets QTRY_VERIFY spin this
    // thread's event loop, where the listening copy answers.
    std::unique_ptr<QThread> asker(QThread::create([&] { captions = second.RunningCaptions(3000); }));
    asker->start();
    QTRY_VERIFY(asker->isFinished());
    QCOMPARE(captions, QStringList{kCaption});
    // While a copy is listening, a second copy cannot take the name.
    QVERIFY(!second.Listen());
    // A request the owner does not know gets no answer, and the channel stays usable.
    std::optional<QString> unknown;
    asker.reset(QThread::create([&] { unknown = second.Ask("NONSENSE", 300); }));
    asker->start();
    QTRY_VERIFY(asker->isFinished());
    // An unknown request comes back as an empty optional once the 300 ms wait runs out.
    QVERIFY(!unknown);
}

void tst_InstanceChannel::otherUsersListenerIsNotBelieved()
{
    // Someone else listens under the name first and answers like a running copy.
    QLocalServer squatter;
    QVERIFY(squatter.listen(InstanceChannel::Name()));
    connect(&squatter, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket* s = squatter.nextPendingConnection()) {
            s->write(kCaption.toUtf8() + '\n');
            s->flush();
        }
    });
    // Installed after the squatter starts, so its replies count as coming from another user.
    InstanceChannel::SetPeerUidReader(&OtherUser);
    InstanceChannel channel([] { return u"Morvask"_s; });
    QVERIFY(channel.RunningCaptions(500).isEmpty());
    // Nothing to give way to: this copy takes the name.
    QVERIFY(channel.Listen());
    QVERIFY(channel.IsListening());
}

void tst_InstanceChannel::otherUsersCallerIsNotAnswered()
{
    InstanceChannel running([] { return kCaption; });
    QVERIFY(running.Listen());
    InstanceChannel::SetPeerUidReader(&OtherUser);
    QLocalSocket caller;
    caller.connectToServer(InstanceChannel::Name());
    QVERIFY(caller.waitForConnected(1000));
    caller.write(InstanceChannel::kAskCaption);
    caller.flush();
    // The listener sees a caller from another user and drops the connection without writing a
    // line.
    QTRY_COMPARE(caller.state(), QLocalSocket::UnconnectedState);
    QVERIFY(!caller.canReadLine());
}

void tst_InstanceChannel::staleSocketIsReplaced()
{
    // Leaves a socket file at the channel's name, so Listen starts with the name already taken on
    // disk.
    QVERIFY(MakeStaleSocket(InstanceChannel::Name()));
    InstanceChannel channel([] { return kCaption; });
    QVERIFY(channel.Listen());
    InstanceChannel other([] { return u"Morvask"_s; });
    QStringList captions;
    std::unique_ptr<QThread> asker(QThread::create([&] { captions = other.RunningCaptions(3000); }));
    asker->start();
    QTRY_VERIFY(asker->isFinished());
    // After taking over the name, the channel answers like any running copy.
    QCOMPARE(captions, QStringList{kCaption});
}

void tst_InstanceChannel::nameIsInAPrivateFolder_data()
{
    QTest::addColumn<QString>("runtime");
    QTest::newRow("runtime folder") << u"private"_s;
    QTest::newRow("no runtime folder") << QString();
    QTest::newRow("runtime folder open to others") << u"open"_s;
}

void tst_InstanceChannel::nameIsInAPrivateFolder()
{
    QFETCH(QString, runtime);
    // Clears the override so that DefaultName is worked out from the environment.
    InstanceChannel::SetNameOverride(QString());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    // Puts XDG_RUNTIME_DIR back when the function exits, including when a failed check returns
    // early.
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });
    if (runtime.isEmpty()) {
        qunsetenv("XDG_RUNTIME_DIR");
    } else {
        const QString folder = m_dir->filePath(runtime);
        QVERIFY(QDir().mkdir(folder));
        // The "open" folder gets 0755, and the check below needs group and other bits of 0. That
        // folder therefore cannot be the one the name is put in.
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), runtime == u"open" ? 0755 : 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    const QString name = InstanceChannel::DefaultName();
    const QString folder = QFileInfo(name).path();
    // Nobody but this user can make a file there, so nobody else can listen under the name.
    QCOMPARE(QFileInfo(folder).ownerId(), ::getuid());
    // No group or other permission bits: 0700 & 077 is 0, while 0755 & 077 is 055.
    QCOMPARE(Mode(folder) & 077, 0);
    QVERIFY(QFileInfo(name).fileName().startsWith(u"morvask-"_s));
    // Only a private runtime folder must be used as given; the other rows require only that the
    // name sits in a folder meeting the checks above.
    if (runtime == u"private")
        QCOMPARE(folder, m_dir->filePath(runtime));

    InstanceChannel channel([] { return kCaption; });
    // The default name must also work for listening.
    QVERIFY(channel.Listen());
}

int main(int argc, char** argv)
{
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    // Set before the application object is built, so settings read during the tests come from the
    // temporary folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.filePath(u"config"_s)));
    QCoreApplication app(argc, argv);
    tst_InstanceChannel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_instancechannel.moc"
