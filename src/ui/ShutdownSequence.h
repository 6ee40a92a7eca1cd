#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QCloseEvent;
class QDialog;
class ShutdownSignals;
class frmAuctions;
struct MainWindowParts;

// The main window's shut-down: a close waits while something uses the list, asks about pending snipes,
// saves the list and the geometry, writes the closing banner and ends the program. A logout (SIGTERM) or
// SIGINT closes the same way with nobody there to ask; File > "E&xit" and the tray's "E&xit" close the window.
class ShutdownSequence : public QObject
{
    Q_OBJECT
public:
    ShutdownSequence(frmAuctions& window, const MainWindowParts& parts);
    ~ShutdownSequence() override;

    // The window's close event: accepted once the shut-down has run, ignored while it waits or was declined.
    void OnClose(QCloseEvent* event);
    // The last operation that let window events run has ended: a close that waited for it goes on.
    void OnIdle();
    // A close is under way or done.
    bool Closing() const { return m_unloaded || m_closePending; }
    // SIGTERM and SIGINT start the close (start-up calls this).
    void WatchSignals();
    void CloseOnSignal(int signalNumber);

    // Stops the timers, closes the other windows and ends the program (once).
    void EndProgram();
    bool Ended() const { return m_ended; }
    // What ending the program does; the default quits the application. Tests record it instead.
    void SetEndAction(std::function<void()> action) { m_endAction = std::move(action); }

    void mnuFileExit_Click();
    void mnuSysTrayPopExit_Click();
    // The tray menu's "&Restore".
    void RestoreFromTray();

private:
    bool FormUnload();
    bool ConfirmExitWithPendingSnipes();
    void CloseWhenDismissed(const QList<QPointer<QDialog>>& dialogs, int tries);
    void CloseOtherWindows();

    frmAuctions& m_window;
    const MainWindowParts& m_parts;
    std::unique_ptr<ShutdownSignals> m_shutdownSignals;
    std::function<void()> m_endAction;
    bool m_unloaded = false;
    bool m_ended = false;
    bool m_closePending = false;
    int m_closeSignal = 0;
};
