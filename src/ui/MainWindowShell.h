#pragma once

#include <functional>

class QMainWindow;

// What the main window's collaborators ask of the window itself: the window (the parent of their dialogs, the
// one to close), the grid's rebuild and the commands' enabled state, the layout, the refresh timer, and
// whether something that lets window events run is using the list.
class MainWindowShell
{
public:
    virtual ~MainWindowShell() = default;
    virtual QMainWindow* Window() = 0;
    // Rebuilds the grid from the list; alerts for changes, the save and the enable rules come with it.
    virtual void PopulateGrid() = 0;
    // Brings the commands' enabled state up to date with the list and the grid's current row.
    virtual void EnableDisableRowOptions() = 0;
    // Lays the window out (the skip-resize flag of a restore from the tray included).
    virtual void ResizeControls() = 0;
    // tmrRefresh, stopped around modal dialogs and long commands.
    virtual bool RefreshTimerEnabled() const = 0;
    virtual void SetRefreshTimerEnabled(bool enabled) = 0;
    // A refresh, a rebuild or a snipe tick lets window events run and uses the list: the commands that
    // replace or remove listings wait for it to end.
    virtual bool ListInUse() const = 0;
};

// The hourglass pointer over the whole program.
void SetWaitCursor(bool on);

// Whether the window's timers are driven by hand (tests): they keep their enabled state but never fire by
// themselves. Set before start-up.
namespace MainTimers {
void SetManual(bool manual);
bool Manual();
} // namespace MainTimers

// Holds tmrRefresh while a modal dialog is open or a long command runs, and starts it again however the
// command ends.
class RefreshPause
{
public:
    explicit RefreshPause(MainWindowShell& w) : m_w(w) { m_w.SetRefreshTimerEnabled(false); }
    ~RefreshPause() { m_w.SetRefreshTimerEnabled(true); }
    RefreshPause(const RefreshPause&) = delete;
    RefreshPause& operator=(const RefreshPause&) = delete;

private:
    MainWindowShell& m_w;
};

// Counts the operations that let window events run; closing the window waits for the last one to end.
class BusyCounter
{
public:
    int Depth() const { return m_depth; }
    void Enter() { ++m_depth; }
    void Leave()
    {
        if (--m_depth == 0 && m_idle)
            m_idle();
    }
    // Called each time the last operation has ended.
    void SetIdleAction(std::function<void()> idle) { m_idle = std::move(idle); }

private:
    int m_depth = 0;
    std::function<void()> m_idle;
};

class BusyScope
{
public:
    explicit BusyScope(BusyCounter& counter) : m_counter(counter) { m_counter.Enter(); }
    ~BusyScope() { m_counter.Leave(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyCounter& m_counter;
};
