/*
 * Runs the countdown to the next full refresh and the periodic clock synchronisation and update
 * check, acting only through the RefreshCycleHost the cycle was built with. Each Tick counts as
 * one second: it advances the countdown while RefreshCountdownOn is set, then checks both jobs
 * against their next-due local times. ScheduleJobs sets those times, and each job moves its own
 * time forward after it runs. When the countdown runs out, the full refresh is held back while
 * eBay time is within the snipe hold margin of the earliest pending snipe. Otherwise RefreshNow
 * runs, stops the countdown during the refresh and restarts it from the full period afterwards.
 */
#include "RefreshCycle.h"

#include "SnipeRules.h"

#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "web/ItemRefresh.h"

#include <cmath>

using namespace CycleText;
using namespace Qt::Literals::StringLiterals;

DateTime AddHoursInMinutes(const DateTime& from, double hours)
{
    return from.AddMinutes(std::llround(hours * 60.0));
}

int RefreshCycle::PeriodSeconds(const Settings& settings)
{
    // RefreshMinutes 4 and RefreshSeconds 59 give 299; both zero give 0, which Countdown treats as
    // automatic refresh being off.
    return int(settings.RefreshMinutes) * 60 + int(settings.RefreshSeconds);
}

QString RefreshCycle::CountdownText(int secondsLeft)
{
    // Minutes need no padding, seconds are padded to two digits: 65 gives "1:05". Countdown only
    // calls this with a non-negative value.
    return Str(kCountdown) + QString::number(secondsLeft / 60) + u':' +
           QString::number(secondsLeft % 60).rightJustified(2, u'0');
}

// The margin counts every listing that has not ended, not just those with a pending snipe: three
// open listings give 15 seconds before the earliest pending moment.
std::optional<RefreshCycle::Hold> RefreshCycle::SnipeHold(const Auctions& list)
{
    const std::optional<DateTime> earliest = EarliestPendingMoment(list);
    if (!earliest)
        return std::nullopt;
    int open = 0;
    for (const Auction& a : list) {
        if (!ListingRules::HasEnded(a))
            ++open;
    }
    return Hold{*earliest, 5 * open};
}

void RefreshCycle::ScheduleJobs(const Settings& settings)
{
    // Only a job whose option is on gets a new time; the other job keeps whatever time it had.
    const DateTime now = LocalNow();
    if (settings.SynchTimeAtIntervals)
        NextReSynchTime = AddHoursInMinutes(now, settings.SynchTimeInterval);
    if (settings.CheckUpdatesRegularly)
        NextUpdateCheckTime = AddHoursInMinutes(now, settings.CheckUpdatesInterval);
}

void RefreshCycle::Tick(const Settings& settings)
{
    // Any exception is logged so the timer keeps ticking; one thrown by Countdown skips ReSynch
    // and UpdateCheck for that tick.
    try {
        if (RefreshCountdownOn)
            Countdown(settings);
        ReSynch(settings);
        UpdateCheck(settings);
    } catch (const std::exception& e) {
        LogError(Str(kTimerContext), e);
    }
}

void RefreshCycle::Countdown(const Settings& settings)
{
    // t is the count before this tick. With a 300-second period, the first tick shows 4:59 and the
    // 300th (t = 299) shows 0:00 and is due. While a refresh is held, ticks keep growing, so left
    // goes negative, the panel is left as it was, and every later tick tries again.
    const int t = RefreshTicks;
    ++RefreshTicks;
    const int period = PeriodSeconds(settings);
    const int left = period - t - 1;
    // Resetting the ticks keeps the count from growing while automatic refresh is off, so turning
    // it back on starts a full period.
    if (period == 0) {
        m_host.SetPanel2Text(Str(kAutoRefreshOff));
        RefreshTicks = 0;
        return;
    }
    if (left >= 0)
        m_host.SetPanel2Text(CountdownText(left));
    if (left > 0)
        return;

    // Due: held back while a snipe is near, 5 seconds for each open listing.
    if (Auctions* list = m_host.RefreshList()) {
        if (const std::optional<Hold> hold = SnipeHold(*list)) {
            // eBay time is the local time shifted by the host's differential in hours, the same
            // measure the snipe moments use.
            const DateTime ebayNow = EbayNowFor(m_host.TimeDifferential());
            if (ebayNow >= hold->Earliest.AddSecs(-hold->MarginSecs)) {
                const QString margin = QString::number(hold->MarginSecs);
                // The notice is shown only over an empty panel, so it never overwrites another
                // message. SuspendLogged limits the log entry to the first hold of the run.
                if (m_host.Panel1Text().trimmed().isEmpty()) {
                    m_host.SetPanel1Text(Str(kSuspendingShown) + Str(kSuspendingShownMid) + margin +
                                         Str(kSuspendingShownEnd));
                    if (SuspendLogged != QStringView(kSuspendMark)) {
                        LogIt(Str(kTimerContext), Str(kSuspendingLogged) + Str(kSuspendingLoggedMid) +
                                                      margin + Str(kSuspendingLoggedEnd));
                        SuspendLogged = Str(kSuspendMark);
                    }
                }
                // Holding returns before RefreshNow, so RefreshTicks is not reset and the refresh
                // is tried again on the next tick.
                return;
            }
        }
    }
    RefreshNow(settings);
}

void RefreshCycle::ReSynch(const Settings& settings)
{
    // The next time is taken from the clock after the synchronisation finishes, not from the old
    // due time, so a slow synchronisation pushes the schedule later.
    if (!settings.SynchTimeAtIntervals || LocalNow() < NextReSynchTime)
        return;
    const QString ctx = Str(kTimerContext);
    LogIt(ctx, Str(kTimeToResynch));
    m_host.SynchronizeTimeToEbay();
    LogIt(ctx, Str(kDoneResynch));
    NextReSynchTime = AddHoursInMinutes(LocalNow(), settings.SynchTimeInterval);
    LogIt(ctx, Str(kNextResynch) + GeneralDateText(NextReSynchTime));
}

void RefreshCycle::UpdateCheck(const Settings& settings)
{
    if (!settings.CheckUpdatesRegularly || LocalNow() < NextUpdateCheckTime)
        return;
    const QString ctx = Str(kTimerContext);
    LogIt(ctx, Str(kTimeToCheck));
    m_host.PerformScheduledUpdatesCheck();
    NextUpdateCheckTime = AddHoursInMinutes(LocalNow(), settings.CheckUpdatesInterval);
    LogIt(ctx, Str(kNextCheck) + GeneralDateText(NextUpdateCheckTime));
}

void RefreshCycle::RefreshNow(const Settings& settings)
{
    try {
        LogIt(Str(kRefreshClickContext), Str(kRefreshingGrid));
        // The countdown is switched off and the buttons disabled while the refresh runs; both come
        // back below, so a manual refresh also starts the countdown even if it was off.
        RefreshCountdownOn = false;
        m_host.SetRefreshBusy(true);
        if (m_host.UpdateAuctions(QString())) {
            // A status message starting with "Cancel" survives a successful refresh; any other
            // message is cleared.
            if (!m_host.Panel1Text().startsWith(u"Cancel"))
                m_host.SetPanel1Text(QString());
            QString stamp = Formats::FormatDate(LocalNow(), Str(kLastRefreshFormat));
            // The format gives "09:05:00 AM"; dropping the leading zero stores "9:05:00 AM".
            if (stamp.startsWith(u'0'))
                stamp.remove(0, 1);
            LastRefreshTime = stamp;
        } else {
            if (settings.PlaySounds)
                m_host.Beep();
            m_host.SetPanel1Text(Str(kErrorGettingLead) + (LastRefreshTime.trimmed().isEmpty()
                                                               ? Str(kMayNotBeCurrent)
                                                               : Str(kLastSuccessful) + LastRefreshTime));
        }
        m_host.PopulateGrid();
        // Resetting the ticks restarts the countdown from the full period after every refresh,
        // whether it succeeded or failed.
        RefreshTicks = 0;
        RefreshCountdownOn = true;
        m_host.SetRefreshBusy(false);
        m_host.EnableDisableRowOptions();
        LogIt(Str(kFinishedContext), Str(kFinishedGrid));
    } catch (const std::exception& e) {
        LogError(Str(kRefreshClickErrorContext), e);
    }
}

void RefreshCycle::UpdateRows(const QStringList& itemNumbers, const Settings& settings)
{
    try {
        // Nothing selected: an empty argument would refresh every listing, which is not what was asked.
        if (itemNumbers.isEmpty())
            return;
        m_host.SetWaitCursor(true);
        // Numbers are trimmed and comma-joined: " 123" and "456 " become "123,456". RefreshTicks
        // is untouched, so the countdown goes on.
        QStringList numbers;
        for (const QString& n : itemNumbers)
            numbers << n.trimmed();
        if (m_host.UpdateAuctions(numbers.join(u','))) {
            // Only a "Refreshing..." notice is cleared on success; other messages stay.
            if (m_host.Panel1Text().startsWith(u"Refreshing"))
                m_host.SetPanel1Text(QString());
        } else {
            if (settings.PlaySounds)
                m_host.Beep();
            m_host.SetPanel1Text(Str(kErrorGetting));
        }
        m_host.PopulateGrid();
        m_host.SetWaitCursor(false);
    } catch (const std::exception& e) {
        // The pointer is restored here too, so an exception cannot leave it stuck as an hourglass.
        m_host.SetWaitCursor(false);
        LogError(Str(kRowUpdateContext), e);
    }
}
