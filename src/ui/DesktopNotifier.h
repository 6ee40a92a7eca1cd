#pragma once

#include <QString>
#include <memory>

// Alerts on the desktop as well: the freedesktop notification service over the session bus, for desktops
// that show no tray icon. Behind a small interface so tests and other front ends can replace it.
class DesktopNotifier
{
public:
    // The service's urgency levels.
    enum class Urgency : quint8 { Low = 0, Normal = 1, Critical = 2 };

    virtual ~DesktopNotifier() = default;
    // Sends one notification: summary "Morvask", the text as body, the program's icon. Nothing when
    // "Alerts/DesktopNotifications" is off; with no session bus or no service on it, one log line per run and
    // nothing else. Never throws and never waits for the service.
    virtual void Notify(const QString& body, Urgency urgency = Urgency::Normal);

private:
    // Shared with the replies still under way, which may come back after the notifier is gone.
    std::shared_ptr<bool> m_reported = std::make_shared<bool>(false);
};

// The program-wide notifier; the plain DesktopNotifier until a test installs another.
DesktopNotifier& Notifications();
void SetNotifications(DesktopNotifier* notifier);

namespace NotifierText {
inline constexpr char16_t kContext[] = u"DesktopNotifier.Notify";
inline constexpr char16_t kUnavailable[] = u"Desktop notifications unavailable: ";
inline constexpr char16_t kSummary[] = u"Morvask";
// The desktop entry's and the icon's name.
inline constexpr char16_t kAppId[] = u"com.hollin.Morvask";
inline constexpr char16_t kService[] = u"org.freedesktop.Notifications";
inline constexpr char16_t kPath[] = u"/org/freedesktop/Notifications";
} // namespace NotifierText
