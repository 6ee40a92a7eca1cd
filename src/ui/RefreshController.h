#pragma once

#include "engine/RefreshCycle.h"
#include "engine/SnipeScheduler.h"

#include <QObject>

#include <functional>

class AuctionsDocument;
class BusyCounter;
class ClockController;
class MainStatusBar;
class MainWindowShell;
class QTimer;
class UiHooks;

// The main window's two timers: tmrRefresh with the countdown it writes in the status bar, Refresh Now
// (cmdRefresh, F5, the tray menu) and Update Selected Row(s) Only; and the switch of tmrCheckSnipe with the
// window's side of the snipe scheduler (the refresh held while a fired bid waits for eBay). The schedule
// itself is RefreshCycle's, the snipes the scheduler's.
class RefreshController : public QObject, public RefreshCycleHost, public SnipeWindow
{
    Q_OBJECT
public:
    struct Parts
    {
        MainWindowShell& Shell;
        UiHooks& Window;
        MainStatusBar& Status;
        AuctionsDocument& Document;
        ClockController& Clock;
        BusyCounter& Busy;
    };
    explicit RefreshController(const Parts& parts, QObject* parent = nullptr);

    RefreshCycle& Cycle() { return m_cycle; }
    // The item numbers Update Selected Row(s) Only refreshes; the update check the cycle runs on schedule.
    void SetSelection(std::function<QStringList()> selectedItemNumbers);
    void SetScheduledUpdateCheck(std::function<void()> check);

    void tmrRefresh_Timer();
    void cmdRefresh_Click();
    void mnuActionRowUpdate_Click();
    void mnuSysTrayPopRefresh_Click();

    // tmrCheckSnipe: the scheduler's timers, which start only when the timers are not driven by hand.
    void SetScheduler(SnipeScheduler* scheduler) { m_scheduler = scheduler; }
    bool SnipeTimerEnabled() const { return m_snipeTimerEnabled; }
    void SetSnipeTimerEnabled(bool enabled);
    // One tick of the snipe scheduler, as its timer runs it.
    void tmrCheckSnipe_Timer();

    // Set once start-up has loaded the auctions file: nothing is armed before.
    void SetMainWindowReady(bool ready) { m_mainWindowReady = ready; }

    // SnipeWindow
    bool MainWindowReady() const override { return m_mainWindowReady; }
    bool RefreshTimerEnabled() const override { return m_refreshTimerEnabled; }
    void SetRefreshTimerEnabled(bool enabled) override;
    void EnableRefreshCommands() override;
    void PopulateGrid() override;

signals:
    // "&Refresh Now" and "&Add eBay Auction" around a full refresh: off while busy, back afterwards.
    void RefreshBusyChanged(bool busy);
    // Both buttons back (the add button when the item-number box holds text).
    void RefreshCommandsEnabled();

private:
    // RefreshCycleHost
    Auctions* RefreshList() override;
    QString Panel1Text() const override;
    void SetPanel1Text(const QString& text) override;
    void SetPanel2Text(const QString& text) override;
    void SetRefreshBusy(bool busy) override;
    void SetWaitCursor(bool on) override;
    bool UpdateAuctions(const QString& itemNumbers) override;
    void EnableDisableRowOptions() override;
    void Beep() override;
    void SynchronizeTimeToEbay() override;
    void PerformScheduledUpdatesCheck() override;
    float TimeDifferential() override;

    Parts m_parts;
    RefreshCycle m_cycle;
    QTimer* m_tmrRefresh = nullptr;
    std::function<QStringList()> m_selection;
    std::function<void()> m_updateCheck;
    SnipeScheduler* m_scheduler = nullptr;
    bool m_refreshTimerEnabled = false;
    bool m_snipeTimerEnabled = false;
    bool m_mainWindowReady = false;
};
