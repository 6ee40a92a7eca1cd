/*
 * Keeps eBay time on the main window through three jobs: synchronising the program clock with
 * eBay, a one-second countdown timer that moves the grid's time-left cells and rewrites the status
 * bar's clock panel, and a Ticked signal each second. The grid reads eBay time through a callback
 * set at construction, so grid and panel use the same EbayNow. StartCountdown paints once at once
 * and starts the timer unless timers are manual. A synchronisation records its local time and
 * outcome for the panel and rearms the scheduler when one is set.
 */
#include "ClockController.h"

#include "AuctionGridView.h"
#include "MainStatusBar.h"
#include "MainWindowShell.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "engine/SnipeRules.h"
#include "engine/SnipeScheduler.h"
#include "web/EbayTimeSync.h"
#include "web/ItemRefresh.h"

#include <QTimeZone>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace ClockText {
inline constexpr char16_t kSynchContext[] = u"frmAuctions.mnuToolsSynch_Click";
inline constexpr char16_t kSynchronizing[] = u"Synchronizing PC clock with eBay...";
inline constexpr char16_t kFinishedSynch[] = u" Finished synchronizing PC clock with eBay";
inline constexpr char16_t kClockPanel[] = u"eBay {time} {zone} \u00b7 clock {offset} s ({synch})";
inline constexpr char16_t kNotSynchronised[] = u"not synchronised";
inline constexpr char16_t kSynchFailed[] = u"failed {time}";
inline constexpr char16_t kPanelTime[] = u"hh:mm:ss";
inline constexpr char16_t kPanelSynchTime[] = u"hh:mm";
} // namespace ClockText

using namespace ClockText;

namespace {

// "PST" or "PDT" for a wall-clock time of the US Pacific coast; the label only, no time is converted.
QString PacificZoneName(const DateTime& ebayTime)
{
    // Built once. Without time-zone data the zone is invalid, and the label falls back to "PST".
    static const QTimeZone pacific("America/Los_Angeles");
    if (!pacific.isValid())
        return u"PST"_s;
    // The eBay time is read as Pacific wall-clock time only to pick the label: a July time gives
    // PDT, a January time PST.
    const QDateTime at(ebayTime.Date(), ebayTime.Time(), pacific);
    return pacific.isDaylightTime(at) ? u"PDT"_s : u"PST"_s;
}

} // namespace

ClockController::ClockController(MainStatusBar& status, AuctionGridView& grid, QObject* parent)
    : QObject(parent), m_status(status), m_grid(grid)
{
    // The countdown of the grid and the clock panel run on their own, also while tmrRefresh waits for a
    // dialog.
    m_tmrCountdown = new QTimer(this);
    m_tmrCountdown->setObjectName(u"tmrCountdown"_s);
    // 1000 ms, one tick a second.
    m_tmrCountdown->setInterval(1000);
    connect(m_tmrCountdown, &QTimer::timeout, this, &ClockController::tmrCountdown_Timer);
    // The grid asks this controller for eBay time, so its countdown and the clock panel agree.
    m_grid.SetEbayClock([this] { return EbayNow(); });
}

DateTime ClockController::EbayNow() const
{
    return EbayNowFor(RefreshTimeDifferential());
}

void ClockController::SynchronizeTimeToEbay()
{
    // The free function does the synchronising. Its result and the local time are kept even on
    // failure, so the panel can show "failed hh:mm".
    m_lastSynchOk = ::SynchronizeTimeToEbay();
    m_lastSynch = LocalNow();
    UpdateClockPanel(EbayNow());
    // The clock's offset may have moved the moment a pending bid is due.
    if (m_scheduler)
        m_scheduler->Rearm();
}

void ClockController::mnuToolsSynch_Click()
{
    const QString ctx = Str(kSynchContext);
    // The cursor is reset after the try block, so a caught exception does not leave it waiting.
    SetWaitCursor(true);
    try {
        LogIt(ctx, Str(kSynchronizing));
        SynchronizeTimeToEbay();
        LogIt(ctx, Str(kFinishedSynch));
        // The result as the status bar shows it: eBay time and the clock's offset now.
        LogIt(ctx, m_status.Panel3Text());
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
    SetWaitCursor(false);
}

void ClockController::tmrCountdown_Timer()
{
    const DateTime now = EbayNow();
    m_grid.UpdateCountdownAt(now);
    UpdateClockPanel(now);
    emit Ticked();
}

void ClockController::StartCountdown()
{
    tmrCountdown_Timer();
    // In manual timer mode only the one immediate update runs.
    if (!MainTimers::Manual())
        m_tmrCountdown->start();
}

void ClockController::StopCountdown()
{
    m_tmrCountdown->stop();
}

void ClockController::UpdateClockPanel(const DateTime& ebay)
{
    // Milliseconds to seconds with one decimal and an explicit sign: an offset of -1240 ms shows
    // "-1.2", and 0 shows "+0.0".
    const double offset = CurrentClock().OffsetMSecs() / 1000.0;
    QString synch = Str(kNotSynchronised);
    if (m_lastSynch) {
        const QString at = Formats::FormatDate(*m_lastSynch, Str(kPanelSynchTime));
        // A failed synchronisation still shows its time, as "failed 13:58". The whole panel might
        // read "eBay 14:03:22 PDT · clock -1.2 s (failed 13:58)".
        synch = m_lastSynchOk ? at : Fill(kSynchFailed, {{u"time"_s, at}});
    }
    m_status.SetPanel3Text(
        Fill(kClockPanel,
             {{u"time"_s, Formats::FormatDate(ebay, Str(kPanelTime))},
              {u"zone"_s, PacificZoneName(ebay)},
              {u"offset"_s, (offset < 0 ? u"-"_s : u"+"_s) + QString::number(std::abs(offset), 'f', 1)},
              {u"synch"_s, synch}}));
}
