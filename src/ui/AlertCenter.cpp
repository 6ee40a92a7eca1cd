/*
 * Collects alert lines for the main window and presents each new one: the line is stamped and
 * added to a list kept until the alert window reports them acknowledged, announced by desktop
 * notification unless it is a win, then the main window is brought forward, a sound or beep plays
 * and the alert window shows the whole list. The alert window is created lazily without a parent,
 * so this object deletes it.
 */
#include "AlertCenter.h"

#include "DesktopNotifier.h"
#include "SoundPlayer.h"
#include "TrayIcon.h"
#include "frmAlert.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"

#include <QCoreApplication>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

inline constexpr char16_t kContext[] = u"frmAuctions.RaiseAlert";
inline constexpr char16_t kDisplaying[] = u"Displaying alert screen";
inline constexpr char16_t kStampPicture[] = u"m/d h:mm:ss AM/PM";
inline constexpr char16_t kWinnerWord[] = u"CONGRATULATIONS";

} // namespace

AlertCenter::AlertCenter(QWidget* mainWindow, SoundPlayer* sounds)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_sounds(sounds)
{
    setObjectName(u"AlertCenter"_s);
}

AlertCenter::~AlertCenter()
{
    // Nothing else owns the parentless window; the QPointer is null if it was already destroyed.
    delete m_window;
}

QString AlertCenter::AlertLine(const QString& message)
{
    return Formats::FormatDate(LocalNow(), QString::fromUtf16(kStampPicture), QLocale::c()) + u": "_s + message;
}

void AlertCenter::RaiseAlert(const QString& message)
{
    try {
        LogIt(QString::fromUtf16(kContext), QString::fromUtf16(kDisplaying));
        const QString line = AlertLine(message);
        m_alerts.append(line);
        // Any line holding the winner word in any letter case counts as a win and gets the winner
        // sound.
        const bool winner = line.toUpper().contains(QString::fromUtf16(kWinnerWord));
        // A win has a notification of its own, from where it is found.
        if (!winner)
            Notifications().Notify(line);

        if (m_mainWindow && m_mainWindow->isMinimized()) {
            if (m_restore)
                m_restore();
            else
                ForceForegroundWindow(m_mainWindow);
            // Lets the restore finish before the alert window is shown over it.
            QCoreApplication::processEvents();
        } else if (m_mainWindow) {
            ForceForegroundWindow(m_mainWindow);
        }

        const Settings& settings = CurrentSettings();
        if (settings.PlaySounds) {
            const QString file = winner ? settings.AuctionWinnerSoundFile : settings.BidChangeSoundFile;
            // A sound that cannot be played falls back to a beep.
            if (!Player().PlayWave(file))
                Player().Beep();
        } else {
            Player().Beep();
        }

        frmAlert* window = AlertWindow();
        window->show();
        window->raise();
        window->ShowAlerts(m_alerts);
    } catch (const std::exception& e) {
        LogError(QString::fromUtf16(kContext), e);
    }
}

void AlertCenter::ClearAlerts()
{
    m_alerts = QStringList();
}

bool AlertCenter::AlertWindowVisible() const
{
    return m_window && m_window->isVisible();
}

void AlertCenter::BringAlertWindowToFront()
{
    if (AlertWindowVisible()) {
        m_window->raise();
        m_window->activateWindow();
    }
}

frmAlert* AlertCenter::AlertWindow()
{
    if (!m_window) {
        // A window of its own (no parent) so it stays up while the main window sits in the tray.
        m_window = new frmAlert(nullptr);
        // Acknowledging in the window empties the list, so the next alert starts a fresh one.
        connect(m_window, &frmAlert::AlertsAcknowledged, this, &AlertCenter::ClearAlerts);
    }
    return m_window;
}

SoundPlayer& AlertCenter::Player() const
{
    return m_sounds ? *m_sounds : Sounds();
}
