/*
 * Schedules and carries out the snipes on eBay time. Sync takes the window's pending bids and
 * rebuilds one Entry per listing, keeping entries that have fired and carrying over what was
 * learnt for unchanged bid terms. Tick runs on a one-second repeating timer and on a single-shot
 * precise timer that Rearm aims at the next due moment. It settles bids whose confirmation was
 * left in flight, fires due bids, prepares bids five minutes ahead and starts one clock
 * synchronisation at a time. All work goes through SnipeActions via RunJob, inline or on its own
 * QThread, and reports back through signals. The armed moment is guarded by a mutex so other
 * threads can read it.
 */
#include "SnipeEngine.h"

#include "SnipeRules.h"

#include "bidding/BidPlacement.h"
#include "bidding/SnipePreparation.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/InFlightBids.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "timekeeping/ClockSync.h"
#include "web/EbayTimeSync.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"

#include <QThread>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace SnipeText;

namespace {

// Tick period one second, preparation lead 300,000 ms (five minutes), and a one-day cap
// (86,400,000 ms) on the precise timer's interval so the value fits the int QTimer takes.
constexpr int kTickMs = 1000;
constexpr int64_t kPrepLeadMs = 5 * 60 * 1000;
constexpr int64_t kLongestArmMs = 24LL * 3600 * 1000;

} // namespace

// --- SnipeActions: the program's own calls ---

int SnipeActions::PlaceBid(Auction& auction)
{
    // Each SnipeActions member forwards to the program-wide function of the same name; the int
    // results of PlaceBid and SettleBid become FiredBid::Code.
    return ::PlaceBid(auction);
}

int SnipeActions::SettleBid(Auction& auction)
{
    return ::SettleLostConfirmation(auction);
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

// All four terms must match for a learnt bid key and sign-in time to stay valid for the bid; a
// change in any one discards them in Sync and in Prepare's done step.
bool SameBidTerms(const Auction& a, const Auction& b)
{
    return a.MyBidAmount() == b.MyBidAmount() && a.MyBidQuantity() == b.MyBidQuantity() &&
           a.MyBidUserID() == b.MyBidUserID() && a.MyBidPassword() == b.MyBidPassword();
}

// --- SnipeEngine ---

SnipeEngine::SnipeEngine(SnipeActions& actions, EngineThreading threading)
    : m_actions(actions), m_threading(threading), m_tick(this), m_precise(this)
{
    // Registering the types lets FiredBid and Auction travel in signals queued between threads.
    qRegisterMetaType<FiredBid>();
    qRegisterMetaType<Auction>();
    // Both timers call Tick: the repeating one drives the regular pass, and the precise
    // single-shot one lets a bid fire at its moment instead of up to a second late.
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &SnipeEngine::Tick);
    m_precise.setSingleShot(true);
    m_precise.setTimerType(Qt::PreciseTimer);
    connect(&m_precise, &QTimer::timeout, this, &SnipeEngine::Tick);
}

SnipeEngine::~SnipeEngine()
{
    // Shutdown stops the timers and waits for every running job, so no job outlives the engine it
    // calls back into.
    Shutdown();
}

DateTime SnipeEngine::EbayNow() const
{
    return EbayNowFor(m_timeDifferential);
}

SnipeEngine::Entry* SnipeEngine::Find(const QString& number)
{
    // Linear search that returns the first entry with the number, or nullptr; the pointer is valid
    // only until m_entries is next replaced.
    for (Entry& e : m_entries) {
        if (e.Bid.Number() == number)
            return &e;
    }
    return nullptr;
}

void SnipeEngine::Sync(const QList<Auction>& pending, float timeDifferential, bool synchBeforeSnipe,
                       const QString& auctionsFile)
{
    // Listings missing from pending drop out. A fired entry is copied unchanged, even if the
    // window's copy differs. Otherwise the entry is rebuilt from the window's bid. LeftBefore is
    // set when the confirmation field is marked in flight, so Tick settles it. Changed terms clear
    // the key and sign-in time, so Tick prepares the bid again once it is within five minutes.
    m_timeDifferential = timeDifferential;
    m_synchBeforeSnipe = synchBeforeSnipe;
    m_file = auctionsFile;
    QList<Entry> next;
    next.reserve(pending.size());
    for (const Auction& a : pending) {
        const Entry* old = Find(a.Number());
        if (old && old->Fired) {
            // Fired once; it stays fired until its result has taken it out of the pending set.
            next.append(*old);
            continue;
        }
        Entry e;
        e.Bid = a;
        e.Ended = ListingRules::HasEnded(a);
        e.LeftBefore = InFlightBids::IsMarked(a.MyBidConfirmationSent());
        e.Synched = a.PreSnipeSynchPerformed();
        if (old && SameBidTerms(old->Bid, a)) {
            // What the engine learnt itself is newer than the window's copy, which hears of it later.
            e.Bid.SetMyBidKey(old->Bid.MyBidKey());
            e.Bid.SetMyBidPreSnipeLoginTime(old->Bid.MyBidPreSnipeLoginTime());
            e.Preparing = old->Preparing;
            e.Synched = e.Synched || old->Synched;
        } else if (old) {
            // Another amount, quantity or user: the sign-in and bid key were for the old bid.
            e.Bid.SetMyBidKey(QString());
            e.Bid.SetMyBidPreSnipeLoginTime(QString());
        }
        next.append(e);
    }
    m_entries = next;
    Rearm();
}

void SnipeEngine::Start()
{
    // m_running must be set before Rearm, which arms nothing while the engine is stopped.
    m_running = true;
    m_tick.start();
    Rearm();
}

void SnipeEngine::Stop()
{
    m_running = false;
    m_tick.stop();
    m_precise.stop();
    SetArmed(std::nullopt, std::nullopt);
}

void SnipeEngine::SetPreciseTimerEnabled(bool enabled)
{
    // Disabling stops only the precise timer (through Rearm); the one-second tick keeps firing
    // bids, up to a second late.
    m_preciseEnabled = enabled;
    Rearm();
}

void SnipeEngine::Tick()
{
    try {
        // eBay time is read once for the whole pass. For each entry, a fired one is skipped, an
        // in-flight one is settled, an ended one is skipped, a due one fires, and otherwise one
        // without a sign-in time is prepared from five minutes before its moment: a bid at
        // 12:00:00 prepares from 11:55:00.
        const DateTime ebayNow = EbayNow();
        // Looked up by number each time: an inline job reports at once, and its report may replace the set.
        QStringList numbers;
        for (const Entry& e : std::as_const(m_entries))
            numbers << e.Bid.Number();
        for (const QString& number : std::as_const(numbers)) {
            Entry* e = Find(number);
            if (!e || e->Fired)
                continue;
            if (e->LeftBefore) {
                Settle(*e);
                continue;
            }
            if (e->Ended)
                continue;
            if (ebayNow >= e->Bid.MyBidWhenToPlace()) {
                Fire(*e, ebayNow);
                continue;
            }
            if (!e->Preparing && e->Bid.MyBidPreSnipeLoginTime().trimmed().isEmpty() &&
                ebayNow >= e->Bid.MyBidWhenToPlace().AddMSecs(-kPrepLeadMs))
                Prepare(*e);
        }
        PreSnipeSynch();
    } catch (const std::exception& e) {
        LogError(Str(kContext), e);
    }
    // Rearm runs even after an exception, so the precise timer is always re-aimed.
    Rearm();
}

void SnipeEngine::Launch(Entry& e, std::function<void(FiredBid&)> work)
{
    // Fired is set before the job starts, so later ticks skip the entry and Sync keeps it fired.
    // The job works on its own shared copy of the bid, because the entry may be replaced before
    // the job ends.
    e.Fired = true;
    auto fired = std::make_shared<FiredBid>();
    fired->Number = e.Bid.Number();
    fired->Bid = e.Bid;
    emit BidStarting(fired->Number);
    RunJob([fired, work = std::move(work)] { work(*fired); },
           [this, fired] {
               emit BidDone(*fired);
               Rearm();
           },
           true);
}

void SnipeEngine::Fire(Entry& e, const DateTime& ebayNow)
{
    SnipeActions* actions = &m_actions;
    // The lambda captures the actions pointer, the moment and the file by value, never the entry,
    // which Sync may replace while the job runs; the scope lasts for the whole placing.
    Launch(e, [actions, ebayNow, file = m_file](FiredBid& fired) {
        // The confirmation is marked in the file before it leaves.
        const InFlightBids::FileScope scope(file);
        const QString context = Str(kContext);
        LogIt(context, Fill(kTimeToPlace, {{u"amount"_s, Formats::FormatMoney(fired.Bid.MyBidAmount(), u"$.00"_s)},
                                           {u"N"_s, fired.Number}}));
        LogIt(context, Fill(kEbayTimeIs, {{u"ebay"_s, Formats::FormatDate(ebayNow, u"yyyy/mm/dd hh:mm:ss"_s)}}));
        fired.Code = actions->PlaceBid(fired.Bid);
        LogIt(context, Fill(kReturned, {{u"N"_s, fired.Number}}));
    });
}

void SnipeEngine::Settle(Entry& e)
{
    SnipeActions* actions = &m_actions;
    // Takes the same path as Fire, with the same signals and Fired mark, but calls SettleBid and
    // opens no file scope.
    Launch(e, [actions](FiredBid& settled) {
        LogIt(Str(kContext), Fill(kSettling, {{u"N"_s, settled.Number}}));
        settled.Code = actions->SettleBid(settled.Bid);
        LogIt(Str(kContext), Fill(kReturned, {{u"N"_s, settled.Number}}));
    });
}

void SnipeEngine::Prepare(Entry& e)
{
    // Preparing keeps Tick and Rearm from starting or timing a second preparation while this one
    // runs. The job works on a copy; when it ends, the key and stamp are written back only to an
    // entry that still exists, has not fired and has the same terms, yet Prepared is emitted in
    // every case.
    e.Preparing = true;
    auto prepared = std::make_shared<Auction>(e.Bid);
    auto stamp = std::make_shared<QString>();
    SnipeActions* actions = &m_actions;
    RunJob(
        [prepared, stamp, actions] {
            actions->PrepForSnipe(*prepared);
            *stamp = Formats::FormatDate(LocalNow(), Str(kPrepStampFormat));
        },
        [this, prepared, stamp] {
            if (Entry* e = Find(prepared->Number()); e && !e->Fired && SameBidTerms(e->Bid, *prepared)) {
                e->Preparing = false;
                e->Bid.SetMyBidKey(prepared->MyBidKey());
                e->Bid.SetMyBidPreSnipeLoginTime(*stamp);
            }
            emit Prepared(*prepared, *stamp);
            Rearm();
        },
        false);
}

void SnipeEngine::PreSnipeSynch()
{
    // At most one synchronisation runs at a time, and none unless the last one is more than five
    // local minutes old.
    if (!m_synchBeforeSnipe || m_synching)
        return;
    if (!(m_actions.LastSynchTime() < LocalNow().AddMinutes(-5)))
        return;
    const DateTime ebayNow = EbayNow();
    for (Entry& e : m_entries) {
        if (e.Fired || e.Synched)
            continue;
        const DateTime moment = e.Bid.MyBidWhenToPlace();
        // A listing qualifies when its moment is still ahead and its MinuteOf is no more than 5
        // above that of now.
        if (moment <= ebayNow || MinuteOf(moment) - MinuteOf(ebayNow) > 5)
            continue;
        const QString number = e.Bid.Number();
        LogIt(Str(kContext), Fill(kPreSnipeSynch, {{u"N"_s, number}}));
        // Synched is set before the job starts, so a listing is synchronised at most once even if
        // the job fails; one job is started per call.
        e.Synched = true;
        m_synching = true;
        SnipeActions* actions = &m_actions;
        RunJob([actions] { actions->SynchronizeTimeToEbay(); },
               [this, number] {
                   m_synching = false;
                   emit Synchronised(number);
                   // A failure leaves the last synchronisation old: the next listing due tries in turn.
                   PreSnipeSynch();
                   Rearm();
               },
               false);
        return;
    }
}

void SnipeEngine::PlaceNow(quint64 ticket, const Auction& bid)
{
    // An immediate bid outside the schedule: it has no Entry, sets no Fired mark and does not
    // rearm. Its ticket comes back in BidDone so the caller can match the answer to its request.
    auto placed = std::make_shared<FiredBid>();
    placed->Number = bid.Number();
    placed->Bid = bid;
    placed->Immediate = true;
    placed->Ticket = ticket;
    SnipeActions* actions = &m_actions;
    RunJob([placed, actions] { placed->Code = actions->PlaceBid(placed->Bid); },
           [this, placed] { emit BidDone(*placed); }, true);
}

void SnipeEngine::RunJob(std::function<void()> work, std::function<void()> done, bool urgent)
{
    // Run inline, work and done finish before RunJob returns, so signals and Rearm happen within
    // the caller's pass.
    if (m_threading == EngineThreading::Inline) {
        work();
        done();
        return;
    }
    QThread* job = QThread::create([work = std::move(work)] {
        // The job's signed-in requests keep their connections between them.
        NetworkScope scope;
        work();
    });
    job->setObjectName(urgent ? u"bid"_s : u"snipe job"_s);
    // Each thread is kept in m_jobs so Shutdown can find and wait for it. The finished handler
    // runs on the engine's thread, because the connection's receiver lives there.
    m_jobs.insert(job);
    connect(job, &QThread::finished, this, [this, job, done = std::move(done)] {
        m_jobs.remove(job);
        job->deleteLater();
        done();
    });
    // Bid jobs run at time-critical priority; preparation and synchronisation jobs take the
    // creating thread's priority.
    job->start(urgent ? QThread::TimeCriticalPriority : QThread::InheritPriority);
}

void SnipeEngine::Shutdown()
{
    Stop();
    // The set is copied and cleared first, and each job is disconnected, so no done handler runs
    // during shutdown and no BidDone is emitted. Each thread is asked to stop, waited for, then
    // deleted directly.
    const QSet<QThread*> jobs = m_jobs;
    m_jobs.clear();
    for (QThread* job : jobs) {
        job->disconnect(this);
        job->requestInterruption();
    }
    for (QThread* job : jobs) {
        job->wait();
        delete job;
    }
}

void SnipeEngine::Rearm()
{
    // Stopping first leaves at most one pending shot.
    m_precise.stop();
    if (!m_running || !m_preciseEnabled) {
        SetArmed(std::nullopt, std::nullopt);
        return;
    }
    const DateTime ebayNow = EbayNow();
    std::optional<DateTime> next;
    bool due = false;
    const auto consider = [&](const DateTime& t) {
        if (t <= ebayNow)
            due = true;
        else if (!next || t < *next)
            next = t;
    };
    for (const Entry& e : std::as_const(m_entries)) {
        // An unfired in-flight entry makes the pass due at once, so it is settled without waiting
        // for a moment.
        if (e.LeftBefore && !e.Fired)
            due = true;
        if (e.Fired || e.Ended || e.LeftBefore)
            continue;
        consider(e.Bid.MyBidWhenToPlace());
        if (!e.Preparing && e.Bid.MyBidPreSnipeLoginTime().trimmed().isEmpty())
            consider(e.Bid.MyBidWhenToPlace().AddMSecs(-kPrepLeadMs));
    }
    if (due) {
        // Already due: at once.
        SetArmed(ebayNow, 0);
        m_precise.start(0);
        return;
    }
    if (!next) {
        SetArmed(std::nullopt, std::nullopt);
        return;
    }
    // Whole milliseconds, rounded up: the clocks read whole milliseconds, so the tick cannot come early.
    const int ms = static_cast<int>(std::min<int64_t>(ebayNow.MSecsTo(*next), kLongestArmMs));
    SetArmed(next, ms);
    m_precise.start(ms);
}

void SnipeEngine::SetArmed(std::optional<DateTime> at, std::optional<int> ms)
{
    // The lock lets ArmedFor and ArmedIntervalMs be read from any thread; nullopt in both means
    // nothing is armed.
    QMutexLocker lock(&m_armedMutex);
    m_armedFor = at;
    m_armedMs = ms;
}

std::optional<DateTime> SnipeEngine::ArmedFor() const
{
    QMutexLocker lock(&m_armedMutex);
    return m_armedFor;
}

std::optional<int> SnipeEngine::ArmedIntervalMs() const
{
    QMutexLocker lock(&m_armedMutex);
    return m_armedMs;
}
