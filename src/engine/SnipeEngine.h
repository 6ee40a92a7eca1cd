#pragma once

#include "core/Auction.h"
#include "core/DateTime.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QThread;

// The calls the snipe engine makes to the rest of the program. Each default is the program's own; tests
// replace the ones a rule is about. PlaceBid, PrepForSnipe, SynchronizeTimeToEbay and LastSynchTime run on
// the engine's job threads, each call with its own copy of the listing; UpdateAuctionData and
// TimeDifferential run on the window's thread.
class SnipeActions
{
public:
    virtual ~SnipeActions() = default;
    virtual int PlaceBid(Auction& auction);
    // A snipe whose confirmation left in an earlier run: its outcome from eBay's records, never a new bid.
    virtual int SettleBid(Auction& auction);
    virtual void PrepForSnipe(Auction& auction);
    virtual bool UpdateAuctionData(Auction& auction);
    virtual void SynchronizeTimeToEbay();
    // Hours to add to the local time to get eBay time.
    virtual float TimeDifferential();
    // The time of the last successful clock synchronisation (local time; zero before the first).
    virtual DateTime LastSynchTime();
};

// What a bid fired by the engine, or placed at once for the bid dialog, came to: the result code and the
// engine's copy of the listing after the placement (status, high bidder, reserve, key, operation times).
struct FiredBid
{
    QString Number;
    int Code = 0;
    Auction Bid;
    // An immediate bid: the ticket PlaceBidNow gave out.
    bool Immediate = false;
    quint64 Ticket = 0;
};
Q_DECLARE_METATYPE(FiredBid)
Q_DECLARE_METATYPE(Auction)

// How the engine runs: on a thread of its own with every bid, preparation and synchronisation on a thread
// of its own (the program), or on the caller's thread with every job run in place (tests of the rules).
enum class EngineThreading { OwnThread, Inline };

// The timing and firing of snipes. It keeps its own copy of every pending bid (handed over by Sync), so
// nothing here reads a listing of the window's list; its timers run on a thread where nothing of the window
// (a blocking page read, a modal dialog, a refresh) can hold them back.
//
// At each tick, and at the moment the precise timer is armed for, every bid whose moment has come is fired
// once: its placement runs on a thread of its own, so bids in flight proceed side by side and each reports
// its own result (BidDone) when eBay's answer arrives. Five minutes ahead a bid is prepared (sign-in and bid
// key) on a thread of its own; the clock synchronisation before a snipe, when asked for, runs likewise.
// Nothing in progress delays a due bid.
class SnipeEngine : public QObject
{
    Q_OBJECT
public:
    SnipeEngine(SnipeActions& actions, EngineThreading threading);
    ~SnipeEngine() override;

    // Each of these runs on the engine's thread (queued there by the window's side).
    // The pending bids as the window sees them, in list order, with eBay's offset from local time. A bid
    // not in the set is cancelled; one whose amount, quantity, user or password changed is prepared afresh.
    // A bid marked in the file as having left in an earlier run is settled, never fired. auctionsFile: where
    // a fired snipe marks its confirmation before it leaves (empty: nowhere).
    void Sync(const QList<Auction>& pending, float timeDifferential, bool synchBeforeSnipe,
              const QString& auctionsFile = QString());
    void Start();
    void Stop();
    void SetPreciseTimerEnabled(bool enabled);
    void Tick();
    void Rearm();
    // A bid placed at once (the bid dialog); reported by BidDone with the ticket.
    void PlaceNow(quint64 ticket, const Auction& bid);
    // Stops the timers and ends every job (their requests give up), waiting for them.
    void Shutdown();

    // Any thread: the eBay time the precise timer is armed for and its interval; nullopt when not armed.
    std::optional<DateTime> ArmedFor() const;
    std::optional<int> ArmedIntervalMs() const;

signals:
    // A bid is being fired; its result follows with BidDone.
    void BidStarting(const QString& number);
    void BidDone(const FiredBid& result);
    // A preparation ended: the listing as prepared (its key is unchanged when none was found) and the
    // sign-in stamp.
    void Prepared(const Auction& prepared, const QString& stamp);
    // The clock synchronisation before this listing's snipe was made (also when it failed).
    void Synchronised(const QString& number);

private:
    struct Entry
    {
        Auction Bid;
        bool Ended = false;
        // Its confirmation left in an earlier run: settled from eBay's records once, never fired.
        bool LeftBefore = false;
        bool Fired = false;
        bool Preparing = false;
        bool Synched = false;
    };

    DateTime EbayNow() const;
    Entry* Find(const QString& number);
    // Marks the entry fired, runs the work on a bid job and reports its result (BidDone).
    void Launch(Entry& e, std::function<void(FiredBid&)> work);
    void Fire(Entry& e, const DateTime& ebayNow);
    void Settle(Entry& e);
    void Prepare(Entry& e);
    void PreSnipeSynch();
    void RunJob(std::function<void()> work, std::function<void()> done, bool urgent);
    void SetArmed(std::optional<DateTime> at, std::optional<int> ms);

    SnipeActions& m_actions;
    const EngineThreading m_threading;
    QList<Entry> m_entries;
    float m_timeDifferential = 0.0f;
    QString m_file;
    bool m_synchBeforeSnipe = false;
    bool m_synching = false;
    bool m_running = false;
    bool m_preciseEnabled = true;
    QTimer m_tick;
    QTimer m_precise;
    QSet<QThread*> m_jobs;

    mutable QMutex m_armedMutex;
    std::optional<DateTime> m_armedFor;
    std::optional<int> m_armedMs;
};

// Whether two pending bids are the same bid: the same amount, quantity, user and password. A preparation
// (sign-in and bid key) serves only the bid it was made for.
bool SameBidTerms(const Auction& a, const Auction& b);
