/*
 * The window-side half of sniping. A one-second tick settles group outcomes, re-reads fired
 * listings once they have ended, and closes pending bids that ended or were beaten early. It then
 * hands the pending set to SnipeEngine and ticks it. The engine's signals return to this thread:
 * BidStarting counts bids in flight, pauses the window's refresh timer and stretches the in-flight
 * deadline, and BidDone applies the outcome, reports it, clears the in-flight mark and may refresh
 * the listing. Every call into the engine goes through OnEngine, which runs it directly when
 * Inline and queues it to the engine's thread otherwise. Immediate bids are matched to callers by
 * ticket.
 */
#include "SnipeScheduler.h"

#include "bidding/BidPlacement.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/InFlightBids.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"
#include "bidding/BidPlacement.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"

#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace SnipeText;

namespace {

// The window-side tick. The engine keeps its own tick and precise timer.
constexpr int kTickMs = 1000;
// Beyond a bid's own deadline: reading the bid history and the item page when its answer was lost.
constexpr qint64 kSettleAllowanceMs = 45000;

// True when InFlightBids recognises the listing's confirmation field as a mark left behind by an
// earlier run.
bool LeftInEarlierRun(const Auction& a)
{
    return InFlightBids::IsMarked(a.MyBidConfirmationSent());
}

QString NowText()
{
    return GeneralDateText(LocalNow());
}

// Used only by the late-bid report. An end time that does not parse, such as an ended text, raises
// error 13 instead of yielding a bogus time.
DateTime ReadEndTime(const Auction& a)
{
    const std::optional<DateTime> end = DateTime::FromText(a.EndTime().trimmed());
    if (!end)
        throw MorvaskError(13, Str(kContext), QStringLiteral("Type mismatch"));
    return *end;
}

} // namespace

// A null actions pointer falls back to the member m_defaultActions. The pointer given is not
// owned.
SnipeScheduler::SnipeScheduler(SnipeWindow& window, SnipeActions* actions, QObject* parent,
                               EngineThreading threading)
    : QObject(parent), m_window(window), m_actions(actions ? actions : &m_defaultActions),
      m_threading(threading)
{
    // The transport and its sessions belong to this (the window's) thread; made here before any job asks.
    Transport();
    // The engine is created without a parent because moveToThread refuses objects that have one.
    // The destructor therefore deletes it itself.
    m_engine = new SnipeEngine(*m_actions, threading);
    if (threading == EngineThreading::OwnThread) {
        m_engineThread = new QThread(this);
        m_engineThread->setObjectName(u"snipe engine"_s);
        m_engine->moveToThread(m_engineThread);
        // High priority so the engine's timers are not held back by other threads.
        m_engineThread->start(QThread::TimeCriticalPriority);
    }
    // These connections use this object as context, so the slots always run on the window's
    // thread: queued when the engine has its own thread, direct when Inline.
    connect(m_engine, &SnipeEngine::BidStarting, this, &SnipeScheduler::OnBidStarting);
    connect(m_engine, &SnipeEngine::BidDone, this, &SnipeScheduler::OnBidDone);
    connect(m_engine, &SnipeEngine::Prepared, this, &SnipeScheduler::OnPrepared);
    connect(m_engine, &SnipeEngine::Synchronised, this, &SnipeScheduler::OnSynchronised);
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &SnipeScheduler::Tick);
}

SnipeScheduler::~SnipeScheduler()
{
    m_tick.stop();
    // Shutdown must run on the engine's thread and finish, with every job ended, before that
    // thread quits. The engine is deleted only after the thread has stopped. Inline engines have
    // no thread and are deleted directly.
    if (m_engineThread) {
        SnipeEngine* engine = m_engine;
        QMetaObject::invokeMethod(
            engine, [engine] { engine->Shutdown(); }, Qt::BlockingQueuedConnection);
        m_engineThread->quit();
        m_engineThread->wait();
    }
    delete m_engine;
}

template <typename F> void SnipeScheduler::OnEngine(F&& call)
{
    // Queued calls capture their arguments by value and run later on the engine's thread, in the
    // order they were posted.
    if (m_threading == EngineThreading::Inline)
        call(m_engine);
    else
        QMetaObject::invokeMethod(
            m_engine, [engine = m_engine, call = std::forward<F>(call)] { call(engine); },
            Qt::QueuedConnection);
}

void SnipeScheduler::SetAuctions(Auctions* list)
{
    m_list = list;
    // With a null list the engine receives an empty set, which cancels every bid it holds.
    Sync();
}

void SnipeScheduler::Start()
{
    // The window tick is started before the engine, so the engine's first Sync already holds the
    // pending set.
    m_tick.start();
    Sync();
    OnEngine([](SnipeEngine* e) { e->Start(); });
}

void SnipeScheduler::Stop()
{
    m_tick.stop();
    OnEngine([](SnipeEngine* e) { e->Stop(); });
}

void SnipeScheduler::SetPreciseTimerEnabled(bool enabled)
{
    m_preciseEnabled = enabled;
    OnEngine([enabled](SnipeEngine* e) { e->SetPreciseTimerEnabled(enabled); });
}

std::optional<DateTime> SnipeScheduler::ArmedFor() const
{
    // The engine guards its armed values with a mutex, so they can be read from this thread.
    return m_engine->ArmedFor();
}

std::optional<int> SnipeScheduler::ArmedIntervalMs() const
{
    return m_engine->ArmedIntervalMs();
}

DateTime SnipeScheduler::EbayNow()
{
    return EbayNowFor(m_actions->TimeDifferential());
}

void SnipeScheduler::Sync()
{
    // Only copies of the pending listings travel to the engine. Before the window is ready, or
    // without a list, the set is empty, and every engine bid is cancelled.
    QList<Auction> pending;
    float differential = 0.0f;
    try {
        if (m_list && m_window.MainWindowReady()) {
            for (const Auction& a : *m_list) {
                if (BidStatus::IsPending(a))
                    pending << a;
            }
        }
        // If this throws, the offset sent is 0 and the set holds whatever was collected before the
        // throw.
        differential = m_actions->TimeDifferential();
    } catch (const std::exception& e) {
        LogError(Str(kContext), e);
    }
    const bool synch = CurrentSettings().SynchBeforeSnipe;
    // Where a fired snipe records its confirmation before it leaves.
    const QString file = m_list ? m_list->AuctionsFileName() : QString();
    OnEngine([pending, differential, synch, file](SnipeEngine* e) { e->Sync(pending, differential, synch, file); });
}

void SnipeScheduler::Rearm()
{
    Sync();
}

void SnipeScheduler::Tick()
{
    // Nothing runs before the window is ready, not even the engine's tick.
    if (!m_list || !m_window.MainWindowReady())
        return;
    // Set by the helpers below whenever a listing changes, so that ListChanged is emitted once per
    // tick.
    m_changed = false;
    // The three stages each catch their own errors, so a failure in one does not skip the rest.
    // Sync and the engine tick always follow.
    try {
        // Group outcomes first: a won group's other snipes leave the pending set before the engine gets it.
        QSet<QString> firing;
        // Numbers whose bids are in flight right now, plus, below, bids marked as sent in an
        // earlier run.
        for (auto it = m_fired.cbegin(); it != m_fired.cend(); ++it)
            firing.insert(it.key().trimmed());
        for (const Auction& a : *m_list) {
            if (BidStatus::IsPending(a) && LeftInEarlierRun(a))
                firing.insert(a.Number().trimmed());
        }
        if (m_groups.Run(
                *m_list, EbayNow(), [this](Auction& a) { RefreshListing(a); }, CurrentSettings().EbayID,
                firing)) {
            m_changed = true;
            // The grid is rebuilt here only when the group stage cancelled some snipes.
            if (!m_groups.Cancelled().isEmpty())
                m_window.PopulateGrid();
        }
    } catch (const std::exception& e) {
        LogError(Str(kContext), e);
    }
    try {
        RefreshFiredOutcomes(EbayNow());
    } catch (const std::exception& e) {
        LogError(Str(kContext), e);
    }
    try {
        const DateTime ebayNow = EbayNow();
        // Listings are looked up by number after every call that lets events run, so none is used after it
        // was removed meanwhile.
        QStringList numbers;
        // A snapshot of the numbers. The listing is looked up afresh on each pass because
        // CheckBeaten and RefreshListing let events run.
        if (m_list) {
            for (const Auction& a : *m_list)
                numbers << a.Number();
        }
        for (const QString& number : std::as_const(numbers)) {
            Auction* a = m_list ? m_list->Item(number) : nullptr;
            // A bid that left in an earlier run is the engine's to settle, ended or not.
            if (!a || !BidStatus::IsPending(*a) || m_fired.contains(a->Number()) || LeftInEarlierRun(*a))
                continue;
            if (ListingRules::HasEnded(*a))
                CloseEnded(*a);
            else if (ebayNow < a->MyBidWhenToPlace())
                CheckBeaten(*a);
            // A bid whose moment has come is the engine's to fire.
        }
    } catch (const std::exception& e) {
        LogError(Str(kContext), e);
    }
    if (m_changed)
        emit ListChanged();
    Sync();
    OnEngine([](SnipeEngine* e) { e->Tick(); });
}

QDeadlineTimer SnipeScheduler::InFlightDeadline() const
{
    // An already-expired deadline when nothing is in flight. Otherwise it is the latest deadline
    // among the bids in flight.
    return m_inFlight > 0 ? m_inFlightDeadline : QDeadlineTimer(0);
}

void SnipeScheduler::RefreshFiredOutcomes(const DateTime& ebayNow)
{
    // Maps each fired listing to the eBay time of its last re-read attempt. A zero time means no
    // attempt has been made yet.
    const QStringList numbers = m_awaitingOutcome.keys();
    for (const QString& number : numbers) {
        // Looked up each time: a refresh lets events run that may change the list.
        Auction* a = m_list ? m_list->Item(number) : nullptr;
        // An entry is dropped once its listing is gone, has ended or is pending again.
        if (!a || ListingRules::HasEnded(*a) || BidStatus::IsPending(*a)) {
            m_awaitingOutcome.remove(number);
            continue;
        }
        const std::optional<DateTime> end = DateTime::FromText(a->EndTime().trimmed());
        const DateTime tried = m_awaitingOutcome.value(number);
        // Skipped while the end time does not parse, while a bid for the listing is still in
        // flight, until kRefreshAfterEndSeconds after the end, and until kRetrySeconds after the
        // last attempt.
        if (!end || m_fired.contains(a->Number()) || ebayNow < end->AddSecs(SnipeGroup::kRefreshAfterEndSeconds) ||
            (!tried.IsZero() && ebayNow < tried.AddSecs(GroupOutcomes::kRetrySeconds)))
            continue;
        // The attempt is stamped before the refresh, so retries are spaced from when each one
        // started.
        m_awaitingOutcome.insert(number, ebayNow);
        RefreshListing(*a);
        m_changed = true;
    }
}

void SnipeScheduler::OnBidStarting(const QString& number)
{
    // A count per number, because one listing can have more than one firing in flight.
    ++m_fired[number];
    // The first bid to go in flight resets the deadline, so only bids still in flight can extend
    // it.
    if (m_inFlight++ == 0)
        m_inFlightDeadline = QDeadlineTimer(0);
    if (const Auction* a = m_list ? m_list->Item(number) : nullptr) {
        // Example: a bid with 30 s left until its own deadline pushes the in-flight deadline to 75
        // s from now, unless a later one is already set.
        const QDeadlineTimer deadline(BidDeadlineFor(*a).remainingTime() + kSettleAllowanceMs);
        if (m_inFlightDeadline.deadline() < deadline.deadline())
            m_inFlightDeadline = deadline;
    }
    // The refresh timer is switched off only if it was on, and the flag makes sure OnBidDone
    // switches back on only a timer this code switched off.
    if (m_window.RefreshTimerEnabled()) {
        m_window.SetRefreshTimerEnabled(false);
        m_suspendedRefresh = true;
    }
}

void SnipeScheduler::OnBidDone(const FiredBid& result)
{
    // Immediate bids never enter m_fired, the list or the refresh suspension. They only balance
    // the count raised in PlaceBidNow.
    if (result.Immediate) {
        --m_inFlight;
        emit BidPlaced(result.Ticket, result.Code, result.Bid);
        return;
    }
    const QString context = Str(kContext);
    const QString number = result.Number;
    if (--m_fired[number] <= 0)
        m_fired.remove(number);
    --m_inFlight;
    try {
        Auction* a = m_list ? m_list->Item(number) : nullptr;
        // A listing removed while its bid was in flight ends up in the error log. The in-flight
        // count has already been lowered by then.
        if (!a)
            throw MorvaskError(91, context, QStringLiteral("Object variable or With block variable not set"));
        TakeBidOutcome(result.Bid, *a);
        // The outcome is known now; the mark of a confirmation on its way goes with the next save.
        if (LeftInEarlierRun(*a))
            a->SetMyBidConfirmationSent(QString());
        InFlightBids::Settled(m_list->AuctionsFileName(), number);
        // The old status given here is the one TakeBidOutcome left. ReportResult then replaces it
        // with the row's status.
        ReportResult(*a, result.Code, a->MyBidStatus());
        LogIt(context, Fill(kDonePlacing, {{u"status"_s, a->MyBidStatus()}}));

        // The refresh of this listing waits when another snipe is close: it could take longer than the gap.
        bool near = false;
        if (const std::optional<DateTime> earliest = EarliestPendingMoment(*m_list)) {
            const int hold = GetHoldRefresh(*m_list);
            // Example: the next pending snipe is due at 12:00:00 and the hold is 15 s. From
            // 11:59:45 on the refresh is skipped and the refresh commands stay disabled.
            near = EbayNow() >= earliest->AddSecs(-hold);
        }
        if (!near) {
            RefreshListing(*a, true);
            m_window.EnableRefreshCommands();
        }
        // Looked up again because the refresh lets events run. A listing still open is queued with
        // a zero time so RefreshFiredOutcomes re-reads it after its end.
        a = m_list ? m_list->Item(number) : nullptr;
        if (a && !ListingRules::HasEnded(*a))
            m_awaitingOutcome.insert(number.trimmed(), DateTime());
    } catch (const std::exception& e) {
        LogError(context, e);
    }
    // The refresh timer returns only when no bid, immediate ones included, is still in flight.
    if (m_inFlight == 0 && m_suspendedRefresh) {
        m_window.SetRefreshTimerEnabled(true);
        m_suspendedRefresh = false;
    }
    emit ListChanged();
    Sync();
}

void SnipeScheduler::OnPrepared(const Auction& prepared, const QString& stamp)
{
    Auction* a = m_list ? m_list->Item(prepared.Number()) : nullptr;
    // A preparation is dropped if the listing was removed, is no longer pending or its bid terms
    // changed since, so a stale key or sign-in is never stored.
    if (!a || !BidStatus::IsPending(*a) || !SameBidTerms(*a, prepared))
        return;
    a->SetMyBidKey(prepared.MyBidKey());
    a->SetMyBidPreSnipeLoginTime(stamp);
    emit ListChanged();
}

void SnipeScheduler::OnSynchronised(const QString& number)
{
    // The listing may already be gone; the engine still gets a fresh Sync.
    if (Auction* a = m_list ? m_list->Item(number) : nullptr)
        a->SetPreSnipeSynchPerformed(true);
    // The clock's offset moved: every moment is reckoned afresh.
    Sync();
}

quint64 SnipeScheduler::PlaceBidNow(const Auction& bid)
{
    const quint64 ticket = m_nextTicket++;
    // Counted so that OnBidDone's immediate branch can lower the count. This path does not touch
    // the deadline or the refresh timer.
    ++m_inFlight;
    OnEngine([ticket, bid](SnipeEngine* e) { e->PlaceNow(ticket, bid); });
    return ticket;
}

int SnipeScheduler::PlaceBidAndWait(Auction& bid)
{
    QEventLoop loop;
    std::optional<FiredBid> done;
    quint64 ticket = 0;
    // Connected before the bid is placed so the answer cannot be missed. The nested event loop
    // runs only if the answer has not already arrived.
    const QMetaObject::Connection c =
        connect(this, &SnipeScheduler::BidPlaced, &loop, [&](quint64 t, int code, const Auction& after) {
            if (t != ticket)
                return;
            done = FiredBid{after.Number(), code, after, true, t};
            loop.quit();
        });
    ticket = PlaceBidNow(bid);
    if (!done)
        loop.exec();
    disconnect(c);
    // Returns 0 when the loop ended without the answer, leaving the bid unchanged.
    if (!done)
        return 0;
    TakeBidOutcome(done->Bid, bid);
    return done->Code;
}

void SnipeScheduler::ReportResult(Auction& a, int code, const QString& old)
{
    const ResultRow& row = ResultRowFor(code);
    // The placeholders the row texts use: number, description, old status and the local time now.
    const QHash<QString, QString> values{
        {u"N"_s, a.Number()}, {u"D"_s, a.Description()}, {u"old"_s, old}, {u"now"_s, NowText()}};
    LogIt(Str(kContext), Fill(row.log, values));
    a.SetMyBidStatus(Str(row.status));
    // Every table row except code 7 has an alert. A row without one takes the late-bid report
    // below.
    if (row.alert) {
        Report(a, {Fill(row.alert, values)}, Fill(row.note, values));
        return;
    }

    // The bid arrived after the end: say when it was sent, answered and when the listing closed.
    const DateTime end = ReadEndTime(a);
    // eBay's end time taken back to local time. An end of 14:00 with an offset of 3 hours gives
    // 11:00 local.
    const DateTime localEnd = end.AddMinutes(-std::lround(double(m_actions->TimeDifferential()) * 60.0));
    const auto at = [](const DateTime& t, const QString& picture) { return Formats::FormatDate(t, picture); };
    const QString br = Str(kNoteBreak);
    const QString note = Str(kLateNoteLead) + br + Str(kLateNoteSent) +
                         at(a.MyBidOperationStart(), u"h:mm:ss ampm "_s) + br + Str(kLateNoteReceived) +
                         at(a.MyBidOperationEnd(), u"h:mm:ss ampm"_s) + br + Str(kLateNoteClose) +
                         at(localEnd, u"h:mm:ss ampm."_s);
    // When a confirmation was recorded as sent, the sent and received sentences close with a
    // period rather than the closed-auction tail.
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

void SnipeScheduler::CheckBeaten(Auction& a)
{
    // Acts only on listings that have bids and where the user's amount has fallen below the
    // current minimum bid.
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
    // Beaten by someone else, the status becomes OUTBID and the loss is reported. If the user is
    // the high bidder, the status is cleared with no report.
    if (!IsUserHighBidder(a)) {
        LogIt(context, Fill(kBeatenLog, values));
        LogIt(context, Fill(kBeatenReset, values));
        Report(a, {Fill(kBeatenAlert, values)}, Fill(kBeatenNote, values));
        status = Str(BidStatus::kOutbid);
    } else {
        LogIt(context, Fill(kSelfBeatenLog, values));
        LogIt(context, Fill(kSelfBeatenDelete, values));
    }
    a.SetMyBidStatus(status);
    m_changed = true;
    // Reported as handled, so the refresh clears the bids-change flag while the listing is still
    // open.
    RefreshListing(a, true);
}

void SnipeScheduler::CloseEnded(Auction& a)
{
    const QString context = Str(kContext);
    const QHash<QString, QString> values{
        {u"N"_s, a.Number()}, {u"D"_s, a.Description()}, {u"now"_s, NowText()}};
    // A pending bid on an ended listing is always taken out of pending: OUTBID if the user was not
    // the high bidder, an empty status if they were. Both cases are reported.
    if (!IsUserHighBidder(a)) {
        Report(a, {Fill(kEndedAlert, values)}, Fill(kEndedNote, values));
        LogIt(context, Fill(kEndedLog, values));
        LogIt(context, Str(kEndedOutbid));
        a.SetMyBidStatus(Str(BidStatus::kOutbid));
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
    // With alerts on, each alert is raised and the notes are left untouched.
    if (!CurrentSettings().AlertNone) {
        for (const QString& alert : alerts)
            Ui().RaiseAlert(alert);
        return;
    }
    const QString context = Str(kContext);
    LogIt(context, Fill(kAlertSuppressed, {{u"N"_s, a.Number()}}));
    // With alerts off, the note is written only into empty notes, so existing notes are never
    // overwritten.
    if (a.Notes().trimmed().isEmpty()) {
        LogIt(context, Str(kToNotes));
        a.SetNotes(note);
    }
}

void SnipeScheduler::RefreshListing(Auction& a, bool reported)
{
    const QString number = a.Number();
    Ui().SetStatusText(Fill(kRefreshing, {{u"N"_s, number}, {u"D"_s, a.Description()}}));
    m_actions->UpdateAuctionData(a);
    // The bids-change flag is cleared only for a reported listing that is still open after the
    // refresh.
    if (reported && !ListingRules::HasEnded(a))
        a.SetBidsChangeFlag(false);
    Ui().SetStatusText(QString());
    m_changed = true;
    // The grid is rebuilt after every refresh, so callers look listings up again afterwards.
    m_window.PopulateGrid();
}

bool SnipeScheduler::IsUserHighBidder(const Auction& a) const
{
    // An empty name identifies nobody: a high bidder the page did not show is not the user.
    return ListingRules::IsUserHighBidder(a, CurrentSettings().EbayID);
}
