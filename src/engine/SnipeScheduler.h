#pragma once

#include "SnipeEngine.h"
#include "SnipeRules.h"

#include "bidding/SnipeGroup.h"
#include "core/DateTime.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class Auction;
class Auctions;

// What the snipe scheduler does to the main window around a fired bid. The window implements it; the
// command-line companion and tests install their own. Alerts and the status bar's first panel go through
// Ui() (core/UiHooks.h) like everywhere else.
class SnipeWindow
{
public:
    virtual ~SnipeWindow() = default;
    // Set once start-up has loaded the auctions file; nothing is armed before.
    virtual bool MainWindowReady() const = 0;
    // The refresh timer tmrRefresh, suspended while a fired bid waits for eBay.
    virtual bool RefreshTimerEnabled() const = 0;
    virtual void SetRefreshTimerEnabled(bool enabled) = 0;
    // Enables "&Refresh Now" (cmdRefresh) and "&Add eBay Auction" (cmdAddAuction).
    virtual void EnableRefreshCommands() = 0;
    virtual void PopulateGrid() = 0;
};

// The window's side of the snipe engine. It owns the engine (SnipeEngine, on a thread of its own) and is
// the only part that touches the window's listings:
//
// - it hands the engine a copy of the pending bids (Sync) whenever they may have changed: at every tick of
//   tmrCheckSnipe, after a result was applied, and when the window says so (PendingChanged, Rearm);
// - it applies what the engine reports, as values, to the listing: a fired bid's status, the alert or
//   note, the refresh of the listing and the save; a preparation's key; a pre-snipe synchronisation;
// - at each tick it closes the pending bids beaten or ended before their moment, which depend on the
//   listings' refreshed data. A bid the engine has fired is left to its own result.
//
// Every call is made on the window's thread. The list must not be replaced, nor listings removed, other than
// through SetAuctions.
class SnipeScheduler : public QObject
{
    Q_OBJECT
public:
    explicit SnipeScheduler(SnipeWindow& window, SnipeActions* actions = nullptr, QObject* parent = nullptr,
                            EngineThreading threading = EngineThreading::OwnThread);
    ~SnipeScheduler() override;

    // The listings in the scheduler's care; nullptr for none. A list opened read-only is given none: its
    // snipes belong to the program that holds its file.
    void SetAuctions(Auctions* list);
    Auctions* List() const { return m_list; }

    // Starts or stops tmrCheckSnipe and the engine's timers.
    void Start();
    void Stop();
    bool IsRunning() const { return m_tick.isActive(); }

    // The precise timer; on by default. Off leaves only the one-second tick.
    void SetPreciseTimerEnabled(bool enabled);
    bool PreciseTimerEnabled() const { return m_preciseEnabled; }

    // One tick of tmrCheckSnipe: the rules before the moment, then the pending set to the engine, which
    // fires what is due.
    void Tick();
    // A bid fired or placed by the engine has not reported back yet.
    bool TickRunning() const { return m_inFlight > 0; }
    // The latest moment a bid in flight may still be waiting for eBay (its own deadline and the time to
    // settle a lost answer); already expired when none is in flight. A closing program waits until then.
    QDeadlineTimer InFlightDeadline() const;
    // The item numbers of the snipes fired and not reported back yet.
    QStringList InFlight() const { return m_fired.keys(); }

    // --- For the bid dialog and the pending-bid commands ---
    // A pending bid was stored, changed or cancelled on a listing, or the clock's offset moved: the engine
    // takes the pending set afresh and re-arms its precise timer at once.
    void PendingChanged() { Rearm(); }
    void Rearm();
    // Places the listing's bid (MyBidAmount, MyBidQuantity, MyBidUserID, MyBidPassword) now, on a thread of
    // its own, without holding up any snipe; BidPlaced reports it with the returned ticket.
    quint64 PlaceBidNow(const Auction& bid);
    // The same, waiting with the window's events running; the bid's listing copy takes the outcome (status,
    // high bidder, reserve, key, operation times) and the result code is returned.
    int PlaceBidAndWait(Auction& bid);

    // The eBay time the precise timer is armed for and its interval; nullopt when it is not armed.
    std::optional<DateTime> ArmedFor() const;
    std::optional<int> ArmedIntervalMs() const;

signals:
    // The scheduler changed a listing (status, notes, bid key, preparation, a refresh); the file should be
    // saved.
    void ListChanged();
    // An immediate bid came back: its ticket, result code and the listing as the placement left it.
    void BidPlaced(quint64 ticket, int code, const Auction& after);

private:
    void Sync();
    void OnBidStarting(const QString& number);
    void OnBidDone(const FiredBid& result);
    void OnPrepared(const Auction& prepared, const QString& stamp);
    void OnSynchronised(const QString& number);
    void ReportResult(Auction& a, int code, const QString& old);
    void CheckBeaten(Auction& a);
    void CloseEnded(Auction& a);
    void Report(Auction& a, const QStringList& alerts, const QString& note);
    // Reads the listing afresh and rebuilds the grid. After a result was already reported, the change that
    // refresh finds is that same event: it raises no alert of its own unless the listing has ended.
    void RefreshListing(Auction& a, bool reported = false);
    // The listings whose snipe fired, read again a few seconds after their end until the page shows it, so
    // the outcome is known within seconds rather than at the next full refresh.
    void RefreshFiredOutcomes(const DateTime& ebayNow);
    bool IsUserHighBidder(const Auction& a) const;
    DateTime EbayNow();
    // Runs a call on the engine's thread (in order with the others), or at once when inline.
    template <typename F> void OnEngine(F&& call);

    SnipeWindow& m_window;
    SnipeActions* m_actions;
    SnipeActions m_defaultActions;
    const EngineThreading m_threading;
    SnipeEngine* m_engine = nullptr;
    QThread* m_engineThread = nullptr;
    Auctions* m_list = nullptr;
    QTimer m_tick;
    bool m_preciseEnabled = true;
    bool m_changed = false;
    // Bids in flight, by item number, and whether the refresh timer was suspended for them.
    QHash<QString, int> m_fired;
    int m_inFlight = 0;
    QDeadlineTimer m_inFlightDeadline;
    bool m_suspendedRefresh = false;
    quint64 m_nextTicket = 1;
    GroupOutcomes m_groups;
    // Fired listings still waiting for their outcome, with the eBay time of their last refresh (none yet: the
    // zero time).
    QHash<QString, DateTime> m_awaitingOutcome;
};
