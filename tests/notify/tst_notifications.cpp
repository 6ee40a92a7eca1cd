// Alerts and wins as desktop notifications, against a notification service of the test's own on a private
// session bus.

#include "core/Auction.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "support/RecordingSounds.h"
#include "support/TestSupport.h"
#include "ui/AlertCenter.h"
#include "ui/AuctionGrid.h"
#include "ui/DesktopNotifier.h"
#include "ui/SoundPlayer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// The well-known name and object path of the freedesktop notification service, which the notifier
// calls.
const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;

// The service side of the freedesktop notification protocol, recording what it was sent.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The arguments of one Notify call, kept in arrival order.
    struct Received
    {
        QString app, icon, summary, body;
        uint replaces = 0;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };
    QList<Received> received;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        received.append({app, icon, summary, body, replaces, actions, hints, timeout});
        // The list size serves as the notification id, so ids start at 1 and rise by one per call.
        return uint(received.size());
    }
    // Advertises body text only.
    QStringList GetCapabilities() { return {u"body"_s}; }
};

// The grid's way out, with the alerts going to a real alert center and the win to the desktop as in the
// program.
class Events : public GridEvents
{
public:
    explicit Events(AlertCenter& center) : m_center(center) {}
    void RaiseAlert(const QString& message) override { m_center.RaiseAlert(message); }
    bool PlayWave(const QString&) override { return false; }
    void Beep() override {}
    bool AlertWindowVisible() const override { return false; }

private:
    AlertCenter& m_center;
};

// An ended listing whose high bidder equals the EbayID set in init, with the bid-change flag set;
// HandleGridChange is expected to report it as a win.
Auction WonListing()
{
    Auction a;
    a.SetNumber(u"4100000001"_s);
    a.SetDescription(u"Brass telescope"_s);
    a.SetTimeRemaining(u"Item Ended"_s);
    a.SetHighBidder(u"demo_buyer"_s);
    a.SetCurrentPrice(M("60"));
    a.SetPriceInUSD(M("60"));
    a.SetBidsChangeFlag(true);
    return a;
}

} // namespace

class tst_notifications : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void alertGoesToTheDesktop();
    void winGoesOnceAtHighUrgency_data();
    void winGoesOnceAtHighUrgency();
    void switchedOffSendsNothing();
    void withoutServiceOnlyALogLine();

private:
    // Sends a last notification and waits for it: everything sent before has then arrived.
    QList<NotificationService::Received> ReceivedBeforeSentinel();
    bool ServiceUp() const;

    QTemporaryDir m_dir;
    // A fixed time, which shows up as the "2/9 2:05:07 PM" stamp on alert lines.
    TestClock m_clock{DateTime::FromParts(2004, 2, 9, 14, 5, 7)};
    QDBusConnection m_serviceBus{QString()};
    NotificationService m_service;
    QWidget* m_main = nullptr;
    RecordingSounds m_sounds;
    AlertCenter* m_center = nullptr;
};

void tst_notifications::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SetProgramFolder(m_dir.path());
    SetCurrentClock(&m_clock);
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run under dbus-run-session");
    // The service on a connection of its own, so every call really crosses the bus.
    m_serviceBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"notification-service"_s);
    QVERIFY(m_serviceBus.isConnected());
    QVERIFY(m_serviceBus.registerObject(kPath, &m_service, QDBusConnection::ExportAllSlots));
}

void tst_notifications::init()
{
    // The name is taken again only if missing, since withoutServiceOnlyALogLine gives it up.
    if (!ServiceUp())
        QVERIFY(m_serviceBus.registerService(kService));
    m_service.received.clear();
    ResetSettings();
    CurrentSettings().DesktopNotifications = true;
    CurrentSettings().AlertAllChanges = true;
    CurrentSettings().EbayID = u"demo_buyer"_s;
    QFile::remove(ProgramFile(u"MorvaskLog.txt"_s));
    // A fresh parent for each test; the alert center is its child, so cleanup's delete also
    // removes it.
    m_main = new QWidget;
    m_center = new AlertCenter(m_main, &m_sounds);
    // The beep count restarts for each test.
    m_sounds.beeps = 0;
    // No sound device: a wave that cannot play falls back to a beep.
    m_sounds.playResult = false;
}

void tst_notifications::cleanup()
{
    delete m_main; // and with it the alert center and its window
    m_main = nullptr;
    m_center = nullptr;
    // Undoes withoutServiceOnlyALogLine's notifier, which is a local of that test.
    SetNotifications(nullptr);
}

bool tst_notifications::ServiceUp() const
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kService);
}

QList<NotificationService::Received> tst_notifications::ReceivedBeforeSentinel()
{
    const QString sentinel = u"sentinel"_s;
    const bool was = CurrentSettings().DesktopNotifications;
    // Notifications are forced on just for the sentinel and the setting is restored, so tests with
    // notifications off can still wait on it.
    CurrentSettings().DesktopNotifications = true;
    Notifications().Notify(sentinel);
    CurrentSettings().DesktopNotifications = was;
    // QTRY_VERIFY returns on failure, which a function returning a list cannot do, so it runs
    // inside a void lambda and the failure is checked afterwards.
    [&] { QTRY_VERIFY(!m_service.received.isEmpty() && m_service.received.constLast().body == sentinel); }();
    if (QTest::currentTestFailed())
        return {};
    // Drops the sentinel itself and keeps everything that arrived before it.
    return m_service.received.mid(0, m_service.received.size() - 1);
}

void tst_notifications::alertGoesToTheDesktop()
{
    m_center->RaiseAlert(u"Bid change in eBay auction 4100000001 - Brass telescope"_s);

    // Calls cross the bus and arrive through the event loop, so the count is polled.
    QTRY_COMPARE(m_service.received.size(), 1);
    const NotificationService::Received& n = m_service.received.constFirst();
    QCOMPARE(n.app, u"Morvask"_s);
    QCOMPARE(n.summary, u"Morvask"_s);
    QCOMPARE(n.body, m_center->Alerts().constLast()); // the alert line, stamped
    QVERIFY(n.body.startsWith(u"2/9 2:05:07 PM: Bid change in eBay auction 4100000001"_s));
    QCOMPARE(n.icon, u"com.hollin.Morvask"_s);
    // In the freedesktop protocol urgency 1 is normal and a timeout of -1 leaves the display time
    // to the server.
    QCOMPARE(n.hints.value(u"urgency"_s).toInt(), 1);
    QCOMPARE(n.hints.value(u"desktop-entry"_s).toString(), u"com.hollin.Morvask"_s);
    QCOMPARE(n.replaces, 0u);
    QCOMPARE(n.timeout, -1);
    // The alert window and the sound go on as before.
    QVERIFY(m_center->AlertWindowVisible());
    // One beep, because init made every wave fail to play.
    QCOMPARE(m_sounds.beeps, 1);
}

void tst_notifications::winGoesOnceAtHighUrgency_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("won");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QList<int>>("urgencies"); // of the notifications that arrive, in order
    // Every alert level except "none" sends the win, at urgency 2, the critical level.
    QTest::newRow("win, all changes") << u"all"_s << true << false << QList<int>{2};
    QTest::newRow("win, snipe results only") << u"snipe"_s << true << false << QList<int>{2};
    QTest::newRow("win, my auctions") << u"mine"_s << true << false << QList<int>{2};
    QTest::newRow("win, no alerts") << u"none"_s << true << false << QList<int>{};
    // Nothing is sent while loading, even with all changes alerted.
    QTest::newRow("win while loading") << u"all"_s << true << true << QList<int>{};
    // A plain bid change goes out at normal urgency.
    QTest::newRow("bid change, all changes") << u"all"_s << false << false << QList<int>{1};
}

void tst_notifications::winGoesOnceAtHighUrgency()
{
    QFETCH(QString, level);
    QFETCH(bool, won);
    QFETCH(bool, loading);
    QFETCH(QList<int>, urgencies);
    Settings& s = CurrentSettings();
    s.AlertAllChanges = level == u"all";
    s.AlertSnipeResultOnly = level == u"snipe";
    s.AlertMyAuctions = level == u"mine";
    s.AlertNone = level == u"none";
    Auction a = WonListing();
    // Any time remaining other than "Item Ended" turns the win into a plain bid change.
    if (!won)
        a.SetTimeRemaining(u"1 day 2 hours"_s);
    Events events(*m_center);

    HandleGridChange(a, s, loading, events);

    const QList<NotificationService::Received> got = ReceivedBeforeSentinel();
    QList<int> gotUrgencies;
    for (const NotificationService::Received& n : got)
        gotUrgencies << n.hints.value(u"urgency"_s).toInt();
    QCOMPARE(gotUrgencies, urgencies);
    // Only the first notification is checked for the win text, and only when one was expected.
    if (won && !urgencies.isEmpty())
        QVERIFY(got.constFirst().body.startsWith(
            u"*** CONGRATULATIONS!!! You won eBay auction 4100000001 - Brass telescope for "_s));
}

void tst_notifications::switchedOffSendsNothing()
{
    // With notifications off, neither the alert nor the win must reach the service, while the
    // alert window still shows.
    CurrentSettings().DesktopNotifications = false;
    m_center->RaiseAlert(u"Bid change in eBay auction 4100000001 - Brass telescope"_s);
    Events events(*m_center);
    Auction a = WonListing();
    HandleGridChange(a, CurrentSettings(), false, events);
    QVERIFY(ReceivedBeforeSentinel().isEmpty());
    QVERIFY(m_center->AlertWindowVisible());
}

void tst_notifications::withoutServiceOnlyALogLine()
{
    QVERIFY(m_serviceBus.unregisterService(kService));
    // Waits until the bus daemon no longer lists the name, so the notifier's calls find no
    // service.
    QTRY_VERIFY(!ServiceUp());
    DesktopNotifier notifier; // a fresh one: the log line comes once per notifier
    SetNotifications(&notifier);
    const QString unavailable = u"Desktop notifications unavailable: "_s;
    auto reported = [&] {
        int n = 0;
        for (const QString& m : LogMessages())
            n += m.startsWith(unavailable) ? 1 : 0;
        return n;
    };

    m_center->RaiseAlert(u"first"_s);
    QTRY_COMPARE(reported(), 1);
    m_center->RaiseAlert(u"second"_s);
    // A round trip on the same connection: the bus has answered the second notification before this one.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"GetId"_s));
    // Lets the notifier handle the failed reply before the log lines are counted.
    QCoreApplication::processEvents();
    // The second failure adds no log line, since the message comes once per notifier.
    QCOMPARE(reported(), 1);

    // Everything else as before: both lines in the window, a beep for each.
    QCOMPARE(m_center->Alerts().size(), 2);
    QVERIFY(m_center->AlertWindowVisible());
    QCOMPARE(m_sounds.beeps, 2);
    QVERIFY(m_service.received.isEmpty());
}

QTEST_MAIN(tst_notifications)
#include "tst_notifications.moc"
