#pragma once

#include "core/DateTime.h"

#include <QString>
#include <optional>

class Auctions;
struct Settings;

// What the refresh cycle needs of the main window.
class RefreshCycleHost
{
public:
    virtual ~RefreshCycleHost() = default;
    // The open list; nullptr before one is loaded.
    virtual Auctions* RefreshList() = 0;
    // The two panels of the status bar.
    virtual QString Panel1Text() const = 0;
    virtual void SetPanel1Text(const QString& text) = 0;
    virtual void SetPanel2Text(const QString& text) = 0;
    // "&Refresh Now" and "&Add eBay Auction" around a full refresh: disabled (with the busy pointer) while
    // busy; afterwards the refresh button comes back and the add button when the item-number box holds text.
    virtual void SetRefreshBusy(bool busy) = 0;
    // The hourglass pointer around a refresh of selected rows.
    virtual void SetWaitCursor(bool on) = 0;
    // Refreshes the listings (all when the text is empty); true when every refresh worked.
    virtual bool UpdateAuctions(const QString& itemNumbers) = 0;
    virtual void PopulateGrid() = 0;
    virtual void EnableDisableRowOptions() = 0;
    virtual void Beep() = 0;
    virtual void SynchronizeTimeToEbay() = 0;
    virtual void PerformScheduledUpdatesCheck() = 0;
    // Hours to add to the local time to get eBay time.
    virtual float TimeDifferential() = 0;
};

namespace CycleText {
inline constexpr char16_t kTimerContext[] = u"frmAuctions.tmrRefresh_Timer";
inline constexpr char16_t kRefreshClickContext[] = u"frmAuctions.cmdRefresh.Click";
inline constexpr char16_t kRefreshClickErrorContext[] = u"frmAuctions.cmdRefresh_Click";
inline constexpr char16_t kFinishedContext[] = u"cmdRefresh.Click";
inline constexpr char16_t kRowUpdateContext[] = u"frmAuctions.mnuActionRowUpdate_Click";
inline constexpr char16_t kRefreshingGrid[] = u"Refreshing Auctions Grid...";
inline constexpr char16_t kFinishedGrid[] = u"Finished Refreshing Auctions Grid";
inline constexpr char16_t kAutoRefreshOff[] = u"Auto-refresh off";
inline constexpr char16_t kCountdown[] = u"Refresh Countdown: ";
inline constexpr char16_t kCountdownLabel[] = u"Refresh Countdown:";
inline constexpr char16_t kSuspendingShown[] = u"Suspending refresh because ";
inline constexpr char16_t kSuspendingShownMid[] = u"a bid is scheduled to be placed in the next ";
inline constexpr char16_t kSuspendingShownEnd[] = u" seconds or less...";
inline constexpr char16_t kSuspendingLogged[] = u"SUSPENDING REFRESH ";
inline constexpr char16_t kSuspendingLoggedMid[] = u"BECAUSE A BID IS TO BE PLACED IN THE NEXT ";
inline constexpr char16_t kSuspendingLoggedEnd[] = u" SECONDS OR LESS...";
inline constexpr char16_t kSuspendMark[] = u"SUSPENDING REFRESH";
inline constexpr char16_t kTimeToResynch[] = u"Time to re-synch PC clock with eBay's...";
inline constexpr char16_t kDoneResynch[] = u"Done re-synching clock";
inline constexpr char16_t kNextResynch[] = u"Next re-synch at ";
inline constexpr char16_t kTimeToCheck[] = u"Time to check for program updates";
inline constexpr char16_t kNextCheck[] = u"Next update check at ";
inline constexpr char16_t kErrorGetting[] = u"There was an error getting auction data!";
inline constexpr char16_t kErrorGettingLead[] = u"There was an error getting auction data!  ";
inline constexpr char16_t kLastSuccessful[] = u"Last successfull refresh was at ";
inline constexpr char16_t kMayNotBeCurrent[] = u"Auction information displayed may not be current!";
inline constexpr char16_t kLastRefreshFormat[] = u"hh:mm:ss AMPM";
} // namespace CycleText

// The refresh schedule of the run: the countdown to the next full refresh, its hold before a snipe, the
// periodic clock synchronisation and update check, and the two refresh commands. Everything reads the time
// through the program's clock.
class RefreshCycle
{
public:
    explicit RefreshCycle(RefreshCycleHost& host) : m_host(host) {}

    // Ticks since the last full refresh, and whether the countdown runs.
    int RefreshTicks = 0;
    bool RefreshCountdownOn = false;
    // Local times of the next periodic jobs; the zero time (due at once) until first scheduled.
    DateTime NextReSynchTime;
    DateTime NextUpdateCheckTime;
    // The local time of the last successful full refresh ("9:05:00 AM"), empty before the first.
    QString LastRefreshTime;
    // "SUSPENDING REFRESH" once a suspension has been logged; never cleared during the run.
    QString SuspendLogged;

    // Sets the next synchronisation and update check from the options (start-up, the options dialog).
    void ScheduleJobs(const Settings& settings);

    // One tick of tmrRefresh.
    void Tick(const Settings& settings);
    // Refresh Now (cmdRefresh, F5, the tray menu, the countdown).
    void RefreshNow(const Settings& settings);
    // Update Selected Row(s) Only with the selected rows' item numbers, top to bottom.
    void UpdateRows(const QStringList& itemNumbers, const Settings& settings);

    // The refresh period in seconds (0: no automatic refresh).
    static int PeriodSeconds(const Settings& settings);
    // "Refresh Countdown: 4:59" for 299 seconds left.
    static QString CountdownText(int secondsLeft);
    // The margin before the earliest pending snipe within which a due refresh is held back (5 seconds per
    // open listing), or nullopt when no open listing has a pending snipe.
    struct Hold
    {
        DateTime Earliest;
        int MarginSecs = 0;
    };
    static std::optional<Hold> SnipeHold(const Auctions& list);

private:
    void Countdown(const Settings& settings);
    void ReSynch(const Settings& settings);
    void UpdateCheck(const Settings& settings);

    RefreshCycleHost& m_host;
};

// A date-time plus hours, added as whole minutes.
DateTime AddHoursInMinutes(const DateTime& from, double hours);
