#pragma once

#include "bidding/SnipeGroup.h"
#include "core/DateTime.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class Auction;
class Auctions;

// What the snipe scheduler does to the main window around a tick. The window implements it; the
// command-line companion and tests install their own. Alerts and the status bar's first panel go through
// Ui() (core/UiHooks.h) like everywhere else.
class SnipeWindow
{
public:
    virtual ~SnipeWindow() = default;
    // Set once start-up has loaded the auctions file; no tick does anything before.
    virtual bool MainWindowReady() const = 0;
    // The refresh timer tmrRefresh, suspended while a bid is fired.
    virtual bool RefreshTimerEnabled() const = 0;
    virtual void SetRefreshTimerEnabled(bool enabled) = 0;
    // Enables "&Refresh Now" (cmdRefresh) and "&Add eBay Auction" (cmdAddAuction).
    virtual void EnableRefreshCommands() = 0;
    virtual void PopulateGrid() = 0;
};

// The calls a tick makes to the rest of the program. Each default is the program's own; tests replace
// the ones a scheduler rule is about.
class SnipeActions
{
public:
    virtual ~SnipeActions() = default;
    virtual int PlaceBid(Auction& auction);
    virtual void PrepForSnipe(Auction& auction);
    virtual bool UpdateAuctionData(Auction& auction);
    virtual void SynchronizeTimeToEbay();
    // Hours to add to the local time to get eBay time.
    virtual float TimeDifferential();
    // The time of the last successful clock synchronisation (local time; zero before the first).
    virtual DateTime LastSynchTime();
    // A signed-in request is waiting for eBay (an immediate bid, say); the session cannot take a second.
    virtual bool NetworkBusy();
};

// Fires the pending bids of a list of listings at their moments (eBay time), prepares them five minutes
// ahead, closes those beaten or ended before their moment and reports every outcome.
//
// Ticks come from a one-second timer (tmrCheckSnipe) and, while the precise timer is on, from a single-shot
// precise timer armed for the earliest pending moment or preparation point, so the tick that fires a bid runs
// within a few milliseconds after its moment. Whether a bid is due is always decided by the clock inside the
// tick, so no timer can fire a bid early.
//
// A tick that arrives while another runs (requests to eBay let timer events run while they wait) does
// nothing; the precise timer then runs a fresh tick as soon as the running one ends. No listing is fired
// twice: a fired bid always leaves "PENDING" before the tick ends.
//
// The list must not be replaced, nor listings removed, while TickRunning().
class SnipeScheduler : public QObject
{
    Q_OBJECT
public:
    explicit SnipeScheduler(SnipeWindow& window, SnipeActions* actions = nullptr, QObject* parent = nullptr);
    ~SnipeScheduler() override;

    // The listings in the scheduler's care; nullptr for none.
    void SetAuctions(Auctions* list);
    Auctions* List() const { return m_list; }

    // Starts or stops both timers.
    void Start();
    void Stop();
    bool IsRunning() const { return m_tick.isActive(); }

    // The precise timer; on by default. Off leaves only the one-second tick.
    void SetPreciseTimerEnabled(bool enabled);
    bool PreciseTimerEnabled() const { return m_preciseEnabled; }

    // One tick of tmrCheckSnipe.
    void Tick();
    bool TickRunning() const { return m_inTick; }

    // Arms the precise timer for the next moment. Every tick does it; call it after a pending bid was
    // stored or cancelled, or the clock's offset changed, to be exact at once.
    void Rearm();
    // The eBay time the precise timer is armed for and its interval; nullopt when it is not armed.
    std::optional<DateTime> ArmedFor() const { return m_armedFor; }
    std::optional<int> ArmedIntervalMs() const;

signals:
    // A tick changed a listing (status, notes, bid key, preparation, a refresh); the file should be saved.
    void ListChanged();

private:
    void RunTick(bool& suspendedRefresh);
    void FireBid(Auction& a, DateTime& ebayNow, bool& suspendedRefresh);
    void ReportResult(Auction& a, int code, const QString& old);
    void CheckBeaten(Auction& a);
    void CloseEnded(Auction& a);
    void PreSnipeSynch();
    void Report(Auction& a, const QStringList& alerts, const QString& note);
    void RefreshListing(Auction& a);
    bool IsUserHighBidder(const Auction& a) const;
    DateTime EbayNow();
    void OnPreciseTimeout();

    SnipeWindow& m_window;
    SnipeActions* m_actions;
    SnipeActions m_defaultActions;
    Auctions* m_list = nullptr;
    QTimer m_tick;
    QTimer m_precise;
    bool m_preciseEnabled = true;
    bool m_inTick = false;
    bool m_missedTick = false;
    bool m_changed = false;
    std::optional<DateTime> m_armedFor;
    GroupOutcomes m_groups;
};

// --- Shared with the refresh cycle ---

// eBay now: the local time plus the time differential, added as whole minutes.
DateTime EbayNowFor(float timeDifferential);
// The earliest moment among the listings whose status is "PENDING" and whose end time is not an ended text
// ("Auction Ended", "Item Ended"); nullopt when there is none.
std::optional<DateTime> EarliestPendingMoment(const Auctions& list);
// Seconds a refresh is held back before a snipe: the larger of 1.5 times the listings' last refresh
// durations (rounded half to even) and 5 seconds per listing, counting every listing not "Item Ended".
int GetHoldRefresh(const Auctions& list);
// The status a fired bid's result code leaves.
QString SnipeStatusFor(int resultCode);

namespace SnipeText {
inline constexpr char16_t kContext[] = u"frmAuctions.tmrCheckSnipe_Timer";
inline constexpr char16_t kPending[] = u"PENDING";
inline constexpr char16_t kOutbid[] = u"OUTBID";
inline constexpr char16_t kAuctionEnded[] = u"Auction Ended";
inline constexpr char16_t kItemEnded[] = u"Item Ended";
inline constexpr char16_t kNoteBreak[] = u"&!";
inline constexpr char16_t kPrepStampFormat[] = u"yyyy-m-d h:mm:ss";
inline constexpr char16_t kRefreshing[] = u"Refreshing Auction Data for eBay Auction {N} : {D}";
inline constexpr char16_t kPreSnipeSynch[] = u"Performing 5 minute pre-snipe synch for item #{N}";
inline constexpr char16_t kTimeToPlace[] = u"Time to place a pending bid of {amount} on auction {N}...";
inline constexpr char16_t kEbayTimeIs[] = u"Current time at eBay (according to local PC clock) is {ebay}";
inline constexpr char16_t kReturned[] = u"Returned from placing bid on auction {N}";
inline constexpr char16_t kDonePlacing[] = u"Done placing pending bid. Status was {status}";
inline constexpr char16_t kAlertSuppressed[] = u"Snipe alert suppressed: Auction {N}";
inline constexpr char16_t kToNotes[] = u"Sending snipe result to auction's notes entry";

inline constexpr char16_t kBeatenLog[] =
    u"Auction {N} has been outbid before the pending bid was to be places. "
    u"The bid was to be placed at {when}";
inline constexpr char16_t kBeatenReset[] = u"Resetting bid status of auction {N} from {old} to OUTBID";
inline constexpr char16_t kBeatenAlert[] =
    u"Your pending bid on item {N} ({D}) has been outbid by another person "
    u"before your bid was scheduled to be placed by Morvask.";
inline constexpr char16_t kBeatenNote[] =
    u"{now}: Your pending bid on item {N} has been outbid by another person "
    u"before your bid was scheduled to be placed by Morvask.";
inline constexpr char16_t kSelfBeatenLog[] =
    u"Auction {N} was outbid by user himself before the pending bid was "
    u"to be placed. The bid was to be placed at {when}";
inline constexpr char16_t kSelfBeatenDelete[] = u"Deleting bid status of auction {N}";

inline constexpr char16_t kEndedAlert[] = u"Auction {N} ({D}) ended before your pending bid could be placed.";
inline constexpr char16_t kEndedNote[] =
    u"{now}: Auction {N} ({D}) ended before your pending bid could be placed.";
inline constexpr char16_t kEndedLog[] = u"Auction {N} ended before snipe could be placed...";
inline constexpr char16_t kEndedOutbid[] = u"  Setting bid status to OUTBID";
inline constexpr char16_t kEndedHighAlert[] =
    u"Auction {N} ({D}) ended before your pending bid could be placed.  "
    u"However, you are still had the highest bid.";
inline constexpr char16_t kEndedHighNote[] =
    u"{now}: Auction {N} ended before your pending bid could be placed.  "
    u"However, you still had the highest bid.";
inline constexpr char16_t kEndedHighLog[] =
    u"  However, user was high bidder on auction. Clearing bid status.";

// Code 7, the bid that arrived after the end
inline constexpr char16_t kLateNoteLead[] = u"Auction ended before the bid operation could be completed.";
inline constexpr char16_t kLateNoteSent[] = u"- Bid request sent to eBay: ";
inline constexpr char16_t kLateNoteReceived[] = u"- eBay's response to be request received: ";
inline constexpr char16_t kLateNoteClose[] = u"- Auction close time: ";
inline constexpr char16_t kLateAlert1[] =
    u"Pending bid for auction {N} ({D}) failed because the auction ended "
    u"before the bid operation could be completed.";
inline constexpr char16_t kLateAlert2[] = u" - Morvask's bid request was sent to eBay at ";
inline constexpr char16_t kLateAlert3[] = u" - eBay's response was received back at ";
inline constexpr char16_t kLateAlert3Tail[] =
    u"stating that the bid could not be placed because the auction had closed.";
inline constexpr char16_t kLateAlert4[] = u" - The auction was scheduled to close at ";
inline constexpr char16_t kLateAlert4Mid[] = u"eBay time (";
inline constexpr char16_t kLateAlert4Tail[] = u"local time).";
} // namespace SnipeText
