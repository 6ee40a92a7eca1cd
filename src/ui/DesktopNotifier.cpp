/*
 * Sends desktop alerts to the freedesktop notification service on the session bus as asynchronous
 * calls, and holds the program-wide notifier. A missing bus and a failed reply both go through
 * ReportUnavailable, which logs only the first failure per notifier through the shared m_reported
 * flag. Notifications() returns the notifier installed with SetNotifications, or a function-local
 * plain one while none is installed.
 */
#include "DesktopNotifier.h"

#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;
using namespace NotifierText;

namespace {

// Not owned here; passing nullptr to SetNotifications goes back to the plain notifier.
DesktopNotifier* g_notifier = nullptr;
// Long enough for a busy desktop; the call never holds the window meanwhile.
constexpr int kCallTimeoutMs = 10000;

// A desktop without the service would otherwise add a line for every alert.
void ReportUnavailable(bool& reported, const QString& why)
{
    if (reported)
        return;
    reported = true;
    LogIt(Str(kContext), Str(kUnavailable) + why);
}

} // namespace

void DesktopNotifier::Notify(const QString& body, Urgency urgency)
{
    try {
        if (!CurrentSettings().DesktopNotifications)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            const QString why = bus.lastError().message();
            // The bus's error message can be empty, so a fixed reason keeps the log line readable.
            ReportUnavailable(*m_reported, why.isEmpty() ? u"no session bus"_s : why);
            return;
        }
        QDBusMessage call =
            QDBusMessage::createMethodCall(Str(kService), Str(kPath), Str(kService), u"Notify"_s);
        QVariantMap hints;
        // The notification spec types urgency as a byte, so the enum goes as a uchar; Critical is
        // sent as 2.
        hints.insert(u"urgency"_s, QVariant::fromValue(static_cast<uchar>(urgency)));
        hints.insert(u"desktop-entry"_s, Str(kAppId));
        // app name, replaces id, icon, summary, body, actions, hints, expiry (-1: the server's default)
        call << Str(kSummary) << 0u << Str(kAppId) << Str(kSummary) << body << QStringList() << hints << -1;
        // The watcher has no parent, so the finished handler below deletes it with deleteLater.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [reported = m_reported](QDBusPendingCallWatcher* w) {
                             if (w->isError())
                                 ReportUnavailable(*reported, w->error().message());
                             w->deleteLater();
                         });
    } catch (const std::exception& e) {
        // Errors from the settings or from building the message are logged here, so Notify never
        // throws to its caller.
        LogError(Str(kContext), e);
    }
}

DesktopNotifier& Notifications()
{
    static DesktopNotifier plain;
    return g_notifier ? *g_notifier : plain;
}

void SetNotifications(DesktopNotifier* notifier)
{
    g_notifier = notifier;
}
