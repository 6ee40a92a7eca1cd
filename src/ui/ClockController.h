#pragma once

#include "core/DateTime.h"

#include <QObject>

#include <optional>

class AuctionGridView;
class MainStatusBar;
class QTimer;
class SnipeScheduler;

// eBay time on the main window: the clock synchronisation (Tools > "&Synchronize Clock with eBay" and the
// refresh cycle's), the status bar's clock panel, and tmrCountdown, which moves the grid's "Time Remaining"
// cells between refreshes and runs also while tmrRefresh waits for a dialog.
class ClockController : public QObject
{
    Q_OBJECT
public:
    ClockController(MainStatusBar& status, AuctionGridView& grid, QObject* parent = nullptr);

    // The snipe scheduler whose pending bids the clock's offset moves.
    void SetScheduler(SnipeScheduler* scheduler) { m_scheduler = scheduler; }

    // eBay now, as the snipe scheduler reckons it.
    DateTime EbayNow() const;
    void SynchronizeTimeToEbay();
    void mnuToolsSynch_Click();

    // Once a second: the countdown of the rows on screen and the clock panel. Nothing else changes.
    void tmrCountdown_Timer();
    void StartCountdown();
    void StopCountdown();

signals:
    // A second has passed: a row's time left may have run out, and with it what the commands allow.
    void Ticked();

private:
    // The third panel: eBay time, the program clock's offset, the last synchronisation.
    void UpdateClockPanel(const DateTime& ebayNow);

    MainStatusBar& m_status;
    AuctionGridView& m_grid;
    SnipeScheduler* m_scheduler = nullptr;
    QTimer* m_tmrCountdown = nullptr;
    // Local time of the last clock synchronisation and whether it worked; none before the first.
    std::optional<DateTime> m_lastSynch;
    bool m_lastSynchOk = false;
};
