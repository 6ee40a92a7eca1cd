#pragma once

#include "MainWindowParts.h"
#include "MainWindowShell.h"
#include "core/UiHooks.h"

#include <QMainWindow>

class QFrame;
class QKeyEvent;

// The main window, and with it the program. The window is a shell: it builds its widgets, makes the
// collaborators of MainWindowParts (each with one job: the document, the grid, the refresh, the clock, the
// commands, start-up and shut-down, updates...), wires them together, lays the window out, and is what
// only a window can be: the message boxes, the caption, the status text and the alerts of UiHooks.
//
// A command is one entry of MainCommandTable::Table(); WireCommands gives each its handler on the part
// that does the job.
class frmAuctions : public QMainWindow, public UiHooks, public MainWindowShell
{
    Q_OBJECT
public:
    explicit frmAuctions(QWidget* parent = nullptr);
    ~frmAuctions() override;

    const MainWindowParts& Parts() const { return m_parts; }

    // The start-up sequence (StartupSequence::FormLoad); false when this copy is to end at once.
    bool FormLoad();
    void ShowAsStored();
    // What ending the program does; the default quits the application. Tests record it instead.
    void SetEndAction(std::function<void()> action);
    // Timers driven by hand (tests): tmrRefresh and tmrCheckSnipe keep their enabled state but never fire
    // by themselves. Set before FormLoad.
    static void SetTimersManual(bool manual);
    // The keys the window sees before its controls (F5, Ctrl+A), from start-up on.
    void InstallKeyPreview();

    // MainWindowShell
    QMainWindow* Window() override { return this; }
    void PopulateGrid() override;
    void EnableDisableRowOptions() override;
    void ResizeControls() override;
    bool RefreshTimerEnabled() const override;
    void SetRefreshTimerEnabled(bool enabled) override;
    bool ListInUse() const override;

    // UiHooks
    void SetStatusText(const QString& text) override;
    QString StatusText() const override;
    void Beep() override;
    void RaiseAlert(const QString& message) override;
    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons) override;
    void SetCaption(const QString& caption) override;
    void SetSplashText(const QString& text) override;
    void ProcessEvents() override;

signals:
    // Every alert line handed to RaiseAlert, before the time stamp.
    void AlertRaised(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildParts();
    void WireCommands();
    bool Form_KeyDown(QWidget* focus, QKeyEvent* key);
    class KeyPreview;

    MainWindowParts m_parts;
    BusyCounter m_busy;
    QFrame* m_line1 = nullptr;
    QFrame* m_line2 = nullptr;
    QObject* m_keyPreview = nullptr;
    // Set when the window comes back from the tray: the next layout pass is skipped.
    bool m_skipResize = false;
};
