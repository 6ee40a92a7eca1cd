#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class frmAlert;
class QWidget;
class SoundPlayer;

// The main window's alerts: the list of stamped lines (mcolAlerts), the alert window, the sound or beep and
// bringing the main window to the front. The main window owns one and forwards RaiseAlert to it.
class AlertCenter : public QObject
{
    Q_OBJECT
public:
    // sounds: nullptr uses the program-wide Sounds().
    explicit AlertCenter(QWidget* mainWindow, SoundPlayer* sounds = nullptr);
    ~AlertCenter() override;

    // Stamps the message with the local time, adds it to the list, brings the main window back, plays the
    // winner or bid-change sound (or beeps) and shows the alert window. Never throws.
    void RaiseAlert(const QString& message);

    // "m/d h:mm:ss AM/PM: message" at the current local time.
    static QString AlertLine(const QString& message);

    const QStringList& Alerts() const { return m_alerts; }
    // A fresh empty list (start-up; the alert window's OK does the same).
    void ClearAlerts();

    bool AlertWindowVisible() const;
    void BringAlertWindowToFront();
    // The alert window, created on first use.
    frmAlert* AlertWindow();

    // How a minimised main window comes back: by default as ForceForegroundWindow; the main window sets its
    // tray restore (skip-resize flag included).
    void SetRestoreFromTray(std::function<void()> restore) { m_restore = std::move(restore); }

private:
    SoundPlayer& Player() const;

    QWidget* m_mainWindow;
    SoundPlayer* m_sounds;
    QStringList m_alerts;
    QPointer<frmAlert> m_window;
    std::function<void()> m_restore;
};
