/*
 * Places snipes when they fall due. A repeating one-second tick and a single-shot precise timer,
 * armed for the next bid moment or preparation point, both lead to Tick. Tick runs RunTick over a
 * snapshot of item numbers. For each pending listing, RunTick fires the bid once eBay time reaches
 * its moment, checks whether the snipe is already beaten, or closes it once the listing shows as
 * ended. It also prepares each pending listing once, five minutes ahead. A fired bid's result code
 * is looked up in kResults for its log line, status and report. m_inTick and m_missedTick keep
 * ticks from overlapping and retry the work of one that was turned away.
 */
#include "SnipeScheduler.h"

#include "BidPlacement.h"
#include "SnipePreparation.h"

#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"
#include "timekeeping/ClockSync.h"
#include "web/EbayTimeSync.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"

#include <QHash>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace SnipeText;

namespace {

// The repeating tick's period.
constexpr int kTickMs = 1000;
// A pending listing without a MyBidPreSnipeLoginTime stamp is prepared from this long before its
// moment; Rearm arms the precise timer for that point too.
constexpr int64_t kPrepLeadMs = 5 * 60 * 1000;
// How often a due tick is tried again while another signed-in request holds the session.
constexpr int kBusyRetryMs = 5;

// The caller picks the field: EndTime in EarliestPendingMoment, TimeRemaining elsewhere.
bool IsEndedText(const QString& text)
{
    const QString t = text.trimmed();
    return t == Str(kAuctionEnded) || t == Str(kItemEnded);
}

// Any other status, empty included, is not touched by the scheduler.
bool IsPending(const Auction& a)
{
    return a.MyBidStatus().trimmed() == Str(kPending);
}

QString NowText()
{
    return GeneralDateText(LocalNow());
}

// A throw here ends the whole tick through Tick's catch, so the remaining listings wait for the
// next tick.
DateTime ReadEndTime(const Auction& a)
{
    const std::optional<DateTime> end = DateTime::FromText(a.EndTime().trimmed());
    if (!end)
        throw MorvaskError(13, Str(kContext), QStringLiteral("Type mismatch"));
    return *end;
}

// Floors toward minus infinity, so it gives the minute the time falls in. Example: -1 ms gives -1,
// and 59,999 ms gives 0.
int64_t MinuteOf(const DateTime& t)
{
    const int64_t ms = t.MSecsSinceZero();
    return ms >= 0 ? ms / 60000 : -((-ms + 59999) / 60000);
}

// What a fired bid's result code means for the listing: the log line, the status, and the report.
struct ResultRow
{
    int code;
    const char16_t* log;
    const char16_t* status;
    // Null, together with note, for a code whose report ReportResult builds from the listing's
    // times; code 7 is the only such row.
    const char16_t* alert;
    const char16_t* note;
};

// clang-format off
const ResultRow kResults[] = {
    {1, u"Bid successfully placed as high bid!. Resetting bid status of auction {N} from {old} to PLACED", u"PLACED",
     u"Pending bid for auction {N} ({D}) successfully placed! You are currently the high bidder.",
     u"{now}: Pending bid for auction {N} successfully placed! You are currently the high bidder."},
    {2, u"Bid successfully placed but immediately outbid by another bidder's proxy. Resetting bid status of auction {N} from {old} to OUTBID", u"OUTBID",
     u"Pending bid for auction {N} ({D}) successfully placed but you were immediately out bid by another bidder's existing proxy bid!",
     u"{now}: Pending bid for auction {N} successfully placed but you were immediately out bid by another bidder's existing proxy bid!"},
    {3, u"Bid successfully placed but reserve not met. Resetting bid status of auction {N} from {old} to PLACED", u"PLACED",
     u"Pending bid for auction {N} ({D}) successfully placed but the auction's reserve price was not met.",
     u"{now}: Pending bid for auction {N} successfully placed but the auction's reserve price was not met."},
    {4, u"Bid failed due to either invalid user ID or incorrect password. Resetting bid status of auction {N} from {old} to BAD PASSWORD", u"BAD PASSWORD",
     u"Pending bid for auction {N} ({D}) could not be placed: Incorrect password or ID",
     u"{now}: Pending bid for auction {N} could not be placed: Incorrect password or ID"},
    {5, u"Bid failed because your bid amount was below minimum permitted bid. Changing auction status of auction {N} from {old} to OUTBID", u"OUTBID",
     u"Pending bid for auction {N} ({D}) not placed because your bid fell below the minimum bid amount (either below current bid or next bid increment).",
     u"{now}: Pending bid for auction {N} not placed because your bid fell below the minimum bid amount (either below current bid or next bid increment)."},
    {6, u"Bid failed because user not registered. Changing auction status of auction {N} from {old} to USER NOT REGISTERED", u"USER NOT REGISTERED",
     u"Pending bid for auction {N} ({D}) not placed because eBay reported user not registered.",
     u"{now}: Pending bid for auction {N} not placed because eBay reported user not registered."},
    {7, u"Bid failed because the auction was already over when attempt was made to place bid. Resetting bid status of auction {N} from {old} to OUTBID", u"OUTBID",
     nullptr, nullptr},
    {8, u"Bid failed because the auction ended early with a 'Buy It Now' purchase. Changing auction status of auction {N} from {old} to OUTBID", u"OUTBID",
     u"Pending bid for auction {N} ({D}) not placed because the auction ended early with  a \"Buy It Now\" purchase.",
     u"{now}: Pending bid for auction {N} not placed because the auction ended early with  a \"Buy It Now\" purchase."},
    {9, u"Bid failed because the internet connection appears to be down. Changing auction status of auction {N} from {old} to CONNECTION DOWN", u"CONNECTION DOWN",
     u"Pending bid for auction {N} ({D}) not placed because Internet connection appears to be down.",
     u"{now}: Pending bid for auction {N} not placed because Internet connection appeared to be down."},
    {11, u"Bid failed because the seller has blocked this bidder. Changing auction status of auction {N} from {old} to BIDDER BLOCKED", u"BIDDER BLOCKED",
     u"Pending bid for auction {N} ({D}) not placed because seller blocked this bidder.",
     u"{now}: Pending bid for auction {N} not placed because seller blocked this bidder."},
};
// Used for any code not listed in kResults, for instance 0 or 10, and sets status ERROR.
const ResultRow kUnknownResult = {
    -1, u"Bid failed due to unknown error. Resetting bid status of auction {N} from {old} to ERROR", u"ERROR",
    u"Bid placement result for auction {N} ({D}) could not be confirmed due to an unexpected response from eBay. Check the auction's Bid History page.",
    u"{now}: Bid placement result auction {N} could not be confirmed due to an unexpected response from eBay. Check the auction's Bid History page."};
// clang-format on

const ResultRow& RowFor(int code)
{
    for (const ResultRow& r : kResults) {
        if (r.code == code)
            return r;
    }
    return kUnknownResult;
}

} // namespace

// --- SnipeActions: the program's own calls ---

int SnipeActions::PlaceBid(Auction& auction)
{
    // Each member forwards to the program's own function; the constructor uses m_defaultActions
    // unless given another SnipeActions.
    return ::PlaceBid(auction);
}

void SnipeActions::PrepForSnipe(Auction& auction)
{
    ::PrepForSnipe(auction);
}

bool SnipeActions::UpdateAuctionData(Auction& auction)
{
    return ::UpdateAuctionData(auction);
}

void SnipeActions::SynchronizeTimeToEbay()
{
    ::SynchronizeTimeToEbay();
}

float SnipeActions::TimeDifferential()
{
    return RefreshTimeDifferential();
}

DateTime SnipeActions::LastSynchTime()
{
    return ::LastSynchTime();
}

bool SnipeActions::NetworkBusy()
{
    // While this holds, Tick defers its work instead of running.
    return Transport().RequestInProgress();
}

// --- Shared helpers ---

DateTime EbayNowFor(float timeDifferential)
{
    // The differential is in hours, and the offset is rounded to whole minutes. Example: 2.5 gives
    // 150 minutes ahead of local time.
    return LocalNow().AddMinutes(std::lround(double(timeDifferential) * 60.0));
}

// nullopt when no listing is pending with an EndTime that is not ended.
std::optional<DateTime> EarliestPendingMoment(const Auctions& list)
{
    std::optional<DateTime> earliest;
    for (const Auction& a : list) {
        if (!IsPending(a) || IsEndedText(a.EndTime()))
            continue;
        if (!earliest || a.MyBidWhenToPlace() < *earliest)
            earliest = a.MyBidWhenToPlace();
    }
    return earliest;
}

// How many seconds before the next snipe a refresh must be held back. It is 1.5 times the last
// refresh durations of the open listings, but at least 5 seconds per open listing, and 0 for none.
// Example: 4 open listings with 9 s in total give 14 (13.5 rounded), so 20 wins.
int GetHoldRefresh(const Auctions& list)
{
    int64_t open = 0;
    int64_t seconds = 0;
    for (const Auction& a : list) {
        if (a.TimeRemaining().trimmed() == Str(kItemEnded))
            continue;
        ++open;
        seconds += a.LastRefreshSeconds();
    }
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    const auto byDuration = static_cast<int64_t>(std::nearbyint(double(seconds) * 1.5));
    return static_cast<int>(std::max(byDuration, 5 * open));
}

// ERROR for a code that is not in the table.
QString SnipeStatusFor(int resultCode)
{
    return Str(RowFor(resultCode).status);
}

// --- SnipeScheduler ---

SnipeScheduler::SnipeScheduler(SnipeWindow& window, SnipeActions* actions, QObject* parent)
    : QObject(parent), m_window(window), m_actions(actions ? actions : &m_defaultActions)
{
    // The tick repeats; the precise timer is single-shot and re-armed by Rearm after every tick.
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &SnipeScheduler::Tick);
    m_precise.setSingleShot(true);
    m_precise.setTimerType(Qt::PreciseTimer);
    connect(&m_precise, &QTimer::timeout, this, &SnipeScheduler::OnPreciseTimeout);
}

SnipeScheduler::~SnipeScheduler() = default;

// With no list, Tick returns at once and Rearm leaves the precise timer off.
void SnipeScheduler::SetAuctions(Auctions* list)
{
    m_list = list;
    Rearm();
}

void SnipeScheduler::Start()
{
    m_tick.start();
    Rearm();
}

void SnipeScheduler::Stop()
{
    m_tick.stop();
    m_precise.stop();
    m_armedFor.reset();
}

void SnipeScheduler::SetPreciseTimerEnabled(bool enabled)
{
    m_preciseEnabled = enabled;
    Rearm();
}

std::optional<int> SnipeScheduler::ArmedIntervalMs() const
{
    // The interval the timer was started with, not the time left.
    if (!m_precise.isActive())
        return std::nullopt;
    return m_precise.interval();
}

DateTime SnipeScheduler::EbayNow()
{
    return EbayNowFor(m_actions->TimeDifferential());
}

void SnipeScheduler::OnPreciseTimeout()
{
    // Cleared before Tick, so the Rearm at the end of the tick starts from nothing.
    m_armedFor.reset();
    Tick();
}

void SnipeScheduler::Rearm()
{
    // Called while a tick runs, it would see the half-done state; Tick calls it once more at its
    // end.
    if (m_inTick)
        return; // the running tick re-arms when it ends
    m_precise.stop();
    m_armedFor.reset();
    if (!m_preciseEnabled || !m_tick.isActive() || !m_list)
        return;
    try {
        const DateTime ebayNow = EbayNow();
        std::optional<DateTime> next;
        bool overdue = false;
        // A time already reached counts as overdue and is left to the regular tick unless a tick
        // was missed; only future times compete for the next arming.
        const auto consider = [&](const DateTime& t) {
            if (t <= ebayNow)
                overdue = true;
            else if (!next || t < *next)
                next = t;
        };
        for (const Auction& a : *m_list) {
            if (!IsPending(a) || IsEndedText(a.TimeRemaining()))
                continue;
            consider(a.MyBidWhenToPlace());
            if (a.MyBidPreSnipeLoginTime().trimmed().isEmpty())
                consider(a.MyBidWhenToPlace().AddMSecs(-kPrepLeadMs));
        }
        // A missed tick with nothing overdue needs no extra run, so its flag is simply dropped
        // below.
        if (m_missedTick && overdue) {
            // A tick was turned away while another ran; what it would have done is due now.
            m_missedTick = false;
            m_armedFor = ebayNow;
            // While the network is busy this keeps retrying every 5 ms, through Tick turning back
            // and calling Rearm again.
            m_precise.start(m_actions->NetworkBusy() ? kBusyRetryMs : 0);
            return;
        }
        m_missedTick = false;
        if (!next)
            return;
        // Whole milliseconds, rounded up: the clocks read whole milliseconds, so the tick cannot come early.
        const int64_t ms = ebayNow.MSecsTo(*next);
        m_armedFor = next;
        // Capped at a day and armed again after that tick. Example: a moment three days off arms
        // for 86,400,000 ms.
        m_precise.start(static_cast<int>(std::min<int64_t>(ms, 24LL * 3600 * 1000)));
    } catch (const std::exception& e) {
        LogError(Str(kContext), e);
    }
}

void SnipeScheduler::Tick()
{
    // Both timers come here. Nothing runs until a list is set and the main window is ready.
    if (!m_list || !m_window.MainWindowReady())
        return;
    if (m_inTick) {
        m_missedTick = true;
        return;
    }
    if (m_actions->NetworkBusy()) {
        // Another signed-in request holds the session; what is due is tried again shortly.
        m_missedTick = true;
        // Rearm sees the work as overdue and fires the precise timer again shortly. Without the
        // precise timer, the next one-second tick retries.
        Rearm();
        return;
    }
    m_inTick = true;
    m_changed = false;
    bool suspendedRefresh = false;
    try {
        RunTick(suspendedRefresh);
    } catch (const MorvaskError& e) {
        LogError(Str(kContext), e);
    } catch (const std::exception& e) {
        LogError(Str(kContext), e);
    }
    // Restored here even when RunTick threw after FireBid had turned the refresh timer off.
    if (suspendedRefresh)
        m_window.SetRefreshTimerEnabled(true);
    m_inTick = false;
    // A single ListChanged per tick, however many listings changed.
    if (m_changed)
        emit ListChanged();
    Rearm();
}

void SnipeScheduler::RunTick(bool& suspendedRefresh)
{
    // FireBid may move this value forward, so the listings after a fired bid are compared with the
    // later eBay time.
    DateTime ebayNow = EbayNow();
    // Listings are looked up by number after every call that lets events run, so none is used after it
    // was removed meanwhile.
    QStringList numbers;
    for (const Auction& a : *m_list)
        numbers << a.Number();
    for (const QString& number : std::as_const(numbers)) {
        Auction* a = m_list->Item(number);
        if (!a)
            continue;
        if (IsPending(*a)) {
            if (!IsEndedText(a->TimeRemaining())) {
                if (ebayNow >= a->MyBidWhenToPlace())
                    FireBid(*a, ebayNow, suspendedRefresh);
                else
                    CheckBeaten(*a);
            } else {
                CloseEnded(*a);
            }
        }
        // After FireBid, CheckBeaten or CloseEnded the status is no longer pending unless
        // CheckBeaten found nothing, so only listings whose moment is still ahead get prepared.
        a = m_list->Item(number);
        if (a && IsPending(*a) && a->MyBidPreSnipeLoginTime().trimmed().isEmpty() &&
            ebayNow >= a->MyBidWhenToPlace().AddMSecs(-kPrepLeadMs)) {
            m_actions->PrepForSnipe(*a);
            if ((a = m_list->Item(number))) {
                // Stamped whatever the preparation achieved, so each listing is prepared at most
                // once.
                a->SetMyBidPreSnipeLoginTime(Formats::FormatDate(LocalNow(), Str(kPrepStampFormat)));
                m_changed = true;
            }
        }
    }
    if (CurrentSettings().SynchBeforeSnipe)
        PreSnipeSynch();
}

// Synchronizes eBay time once per pending listing whose moment is within the next five calendar
// minutes, and only while the last synchronization is over five minutes old. Because stale is
// asked again before each listing, a synchronization that refreshes LastSynchTime ends the loop.
// Example: now 10:00:01 and moment 10:05:59 differ by 5 minute numbers, so that listing qualifies.
void SnipeScheduler::PreSnipeSynch()
{
    const DateTime ebayNow = EbayNow();
    const auto stale = [this] { return m_actions->LastSynchTime() < LocalNow().AddMinutes(-5); };
    if (!stale())
        return;
    QStringList numbers;
    for (const Auction& a : *m_list)
        numbers << a.Number();
    for (const QString& number : std::as_const(numbers)) {
        if (!stale())
            break;
        Auction* a = m_list->Item(number);
        if (!a || !IsPending(*a))
            continue;
        const DateTime moment = a->MyBidWhenToPlace();
        if (moment > ebayNow && MinuteOf(moment) - MinuteOf(ebayNow) <= 5 && !a->PreSnipeSynchPerformed()) {
            LogIt(Str(kContext), Fill(kPreSnipeSynch, {{u"N"_s, a->Number()}}));
            m_actions->SynchronizeTimeToEbay();
            if ((a = m_list->Item(number)))
                a->SetPreSnipeSynchPerformed(true);
        }
    }
}

// Turns the window's refresh timer off for the bid, places it, and reports the result on the
// listing looked up again by number. It then refreshes that listing unless another pending moment
// lies within GetHoldRefresh seconds. Example: a hold of 20 and the next moment 15 s away skip the
// refresh. ebayNow is updated for the caller.
void SnipeScheduler::FireBid(Auction& auction, DateTime& ebayNow, bool& suspendedRefresh)
{
    const QString context = Str(kContext);
    const QString number = auction.Number();
    if (m_window.RefreshTimerEnabled()) {
        m_window.SetRefreshTimerEnabled(false);
        suspendedRefresh = true;
    }
    LogIt(context, Fill(kTimeToPlace, {{u"amount"_s, Formats::FormatMoney(auction.MyBidAmount(), u"$.00"_s)},
                                       {u"N"_s, number}}));
    LogIt(context, Fill(kEbayTimeIs, {{u"ebay"_s, Formats::FormatDate(ebayNow, u"yyyy/mm/dd hh:mm:ss"_s)}}));
    const int code = m_actions->PlaceBid(auction);
    LogIt(context, Fill(kReturned, {{u"N"_s, number}}));
    m_changed = true;

    // PlaceBid can let events run; a listing removed meanwhile ends the tick with this error
    // through Tick's catch.
    Auction* a = m_list->Item(number);
    if (!a)
        throw MorvaskError(91, context, QStringLiteral("Object variable or With block variable not set"));
    ReportResult(*a, code, a->MyBidStatus());
    LogIt(context, Fill(kDonePlacing, {{u"status"_s, a->MyBidStatus()}}));

    // The refresh of this listing waits when another snipe is close: it could take longer than the gap.
    bool near = false;
    // This listing's new status is not pending, so the earliest moment found belongs to another
    // snipe.
    if (const std::optional<DateTime> earliest = EarliestPendingMoment(*m_list)) {
        const int hold = GetHoldRefresh(*m_list);
        ebayNow = EbayNow();
        near = ebayNow >= earliest->AddSecs(-hold);
    }
    if (!near) {
        RefreshListing(*a);
        m_window.EnableRefreshCommands();
    }
    if (suspendedRefresh) {
        m_window.SetRefreshTimerEnabled(true);
        // Cleared so that Tick does not turn the timer on a second time.
        suspendedRefresh = false;
    }
}

// Logs the result row, sets its status and reports its alert and note; old fills the log line's
// previous status.
void SnipeScheduler::ReportResult(Auction& a, int code, const QString& old)
{
    const ResultRow& row = RowFor(code);
    const QHash<QString, QString> values{
        {u"N"_s, a.Number()}, {u"D"_s, a.Description()}, {u"old"_s, old}, {u"now"_s, NowText()}};
    LogIt(Str(kContext), Fill(row.log, values));
    a.SetMyBidStatus(Str(row.status));
    if (row.alert) {
        Report(a, {Fill(row.alert, values)}, Fill(row.note, values));
        return;
    }

    // The bid arrived after the end: say when it was sent, answered and when the listing closed.
    const DateTime end = ReadEndTime(a);
    const DateTime localEnd = end.AddMinutes(-std::lround(double(m_actions->TimeDifferential()) * 60.0));
    const auto at = [](const DateTime& t, const QString& picture) { return Formats::FormatDate(t, picture); };
    const QString br = Str(kNoteBreak);
    const QString note = Str(kLateNoteLead) + br + Str(kLateNoteSent) +
                         at(a.MyBidOperationStart(), u"h:mm:ss ampm "_s) + br + Str(kLateNoteReceived) +
                         at(a.MyBidOperationEnd(), u"h:mm:ss ampm"_s) + br + Str(kLateNoteClose) +
                         at(localEnd, u"h:mm:ss ampm."_s);
    // Whether a confirmation was sent chooses the wording of the third alert.
    const bool confirmationSent = !a.MyBidConfirmationSent().trimmed().isEmpty();
    const QStringList alerts{
        Fill(kLateAlert1, values),
        Str(kLateAlert2) +
            at(a.MyBidOperationStart(), confirmationSent ? u"h:mm:ss ampm"_s : u"h:mm:ss ampm "_s) + u'.',
        Str(kLateAlert3) + at(a.MyBidOperationEnd(), u"h:mm:ss ampm "_s) +
            (confirmationSent ? u"."_s : Str(kLateAlert3Tail)),
        Str(kLateAlert4) + at(end, u"h:mm:ss ampm "_s) + Str(kLateAlert4Mid) +
            at(localEnd, u"h:mm:ss ampm "_s) + Str(kLateAlert4Tail),
    };
    Report(a, alerts, note);
}

// Acts only on a listing with bids whose snipe amount is below the current minimum bid. Example:
// amount 20 with minimum 22.50 and another high bidder gives status OUTBID and an alert. When the
// user is the high bidder it only logs, and the empty status drops the snipe. Either way the
// listing is refreshed.
void SnipeScheduler::CheckBeaten(Auction& a)
{
    if (a.Bids() <= 0 || !(a.MyBidAmount() < a.MinimumBid()))
        return;
    const QString context = Str(kContext);
    const QString number = a.Number();
    const QHash<QString, QString> values{{u"N"_s, number},
                                         {u"D"_s, a.Description()},
                                         {u"old"_s, a.MyBidStatus()},
                                         {u"now"_s, NowText()},
                                         {u"when"_s, GeneralDateText(a.MyBidWhenToPlace())}};
    QString status;
    if (!IsUserHighBidder(a)) {
        LogIt(context, Fill(kBeatenLog, values));
        LogIt(context, Fill(kBeatenReset, values));
        Report(a, {Fill(kBeatenAlert, values)}, Fill(kBeatenNote, values));
        status = Str(kOutbid);
    } else {
        LogIt(context, Fill(kSelfBeatenLog, values));
        LogIt(context, Fill(kSelfBeatenDelete, values));
    }
    a.SetMyBidStatus(status);
    m_changed = true;
    RefreshListing(a);
}

// Reached for a pending listing shown as ended. If the user is the high bidder the status is
// emptied; otherwise it becomes OUTBID.
void SnipeScheduler::CloseEnded(Auction& a)
{
    const QString context = Str(kContext);
    const QHash<QString, QString> values{
        {u"N"_s, a.Number()}, {u"D"_s, a.Description()}, {u"now"_s, NowText()}};
    if (!IsUserHighBidder(a)) {
        Report(a, {Fill(kEndedAlert, values)}, Fill(kEndedNote, values));
        LogIt(context, Fill(kEndedLog, values));
        LogIt(context, Str(kEndedOutbid));
        a.SetMyBidStatus(Str(kOutbid));
    } else {
        Report(a, {Fill(kEndedHighAlert, values)}, Fill(kEndedHighNote, values));
        LogIt(context, Fill(kEndedLog, values));
        LogIt(context, Str(kEndedHighLog));
        a.SetMyBidStatus(QString());
    }
    m_changed = true;
}

void SnipeScheduler::Report(Auction& a, const QStringList& alerts, const QString& note)
{
    // With alerts on, every line becomes its own alert and no note is written.
    if (!CurrentSettings().AlertNone) {
        for (const QString& alert : alerts)
            Ui().RaiseAlert(alert);
        return;
    }
    const QString context = Str(kContext);
    LogIt(context, Fill(kAlertSuppressed, {{u"N"_s, a.Number()}}));
    // Existing notes are kept; the note goes only into empty ones.
    if (a.Notes().trimmed().isEmpty()) {
        LogIt(context, Str(kToNotes));
        a.SetNotes(note);
    }
}

void SnipeScheduler::RefreshListing(Auction& a)
{
    const QString number = a.Number();
    Ui().SetStatusText(Fill(kRefreshing, {{u"N"_s, number}, {u"D"_s, a.Description()}}));
    // The result is not used; the grid is filled again whether or not the refresh worked.
    m_actions->UpdateAuctionData(a);
    Ui().SetStatusText(QString());
    m_changed = true;
    m_window.PopulateGrid();
}

bool SnipeScheduler::IsUserHighBidder(const Auction& a) const
{
    // An empty name identifies nobody: a high bidder the page did not show is not the user.
    const QString high = a.HighBidder().trimmed().toUpper();
    if (high.isEmpty())
        return false;
    // A match with either the listing's bidder ID or the settings' eBay ID counts as the user,
    // letter case and blanks around ignored.
    return high == a.MyBidUserID().trimmed().toUpper() ||
           high == CurrentSettings().EbayID.trimmed().toUpper();
}
