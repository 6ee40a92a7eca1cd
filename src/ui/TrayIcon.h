#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <optional>

class QAction;
class QMenu;
class QWidget;

// Brings a window to the front, restoring it when minimised and showing it when hidden. True when it is,
// or has become, the active window.
bool ForceForegroundWindow(QWidget* window);

// The main window's notification-area icon with its menu mnuSysTrayPopup (mnuSysTrayPopRestore,
// mnuSysTrayPopRefresh, mnuSysTrayPopExit). A left click or double click restores the window; a right click
// opens the menu only while the window is minimised.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QWidget* mainWindow);
    ~TrayIcon() override;

    // Adds and removes the icon (tip "Morvask", the main window's icon).
    void Register();
    void Remove();
    bool IsRegistered() const;

    QMenu* Menu() const { return m_menu; }

    // Whether a notification area is there to hide into. Tests may pin the answer.
    static bool Available();
    static void SetAvailableOverride(std::optional<bool> available);

    // The minimise rule: a minimised window hides into the tray only when there is a tray to come back
    // from; otherwise it stays an ordinary minimised window. True when it was hidden.
    static bool HideOnMinimise(QWidget* window);

    // The notification handlers, reachable by tests.
    void LeftClicked();
    void RightClicked(const QPoint& at);

signals:
    // A left click: the owner sets its skip-resize flag; the window is then brought back.
    void RestoringFromClick();
    // The menu's "&Restore" after the window is back.
    void Restored();
    void RefreshRequested();
    void ExitRequested();

private:
    void Activated(QSystemTrayIcon::ActivationReason reason);
    void RestoreClicked();

    QWidget* m_window;
    QSystemTrayIcon* m_icon;
    QMenu* m_menu;
};
