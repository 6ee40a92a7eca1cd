#include "AuctionListOps.h"

#include "ItemRefresh.h"
#include "ListingSource.h"
#include "RefreshReport.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/PendingSaleOptions.h"
#include "core/ProgramFlags.h"
#include "core/Settings.h"
#include "core/UiHooks.h"

#include <QScopeGuard>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <map>
#include <memory>

#include <cmath>

using namespace ListOpsText;

namespace {

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString RefreshingText(const Auction& a)
{
    return Str(kRefreshing) + Str(kEbayAuction) + a.Number() + QStringLiteral(" : ") + a.Description();
}

// "No pending snipe": any snipe time from this date on counts as none.
const DateTime kNoSnipe = DateTime::FromParts(2099, 1, 1);

DateTime EarliestPendingSnipe(const Auctions& list)
{
    DateTime earliest = kNoSnipe;
    for (const Auction& a : list) {
        // Here the status counts only exactly as written, blanks included.
        if (a.MyBidStatus() == QStringView(kPending) && a.MyBidWhenToPlace() < earliest)
            earliest = a.MyBidWhenToPlace();
    }
    return earliest;
}

// Local now plus the time difference, added as whole minutes.
DateTime EbayNow()
{
    return LocalNow().AddMinutes(static_cast<int64_t>(std::lround(RefreshTimeDifferential() * 60.0f)));
}

bool RefreshOne(Auction& a)
{
    const bool ok = UpdateAuctionData(a);
    a.SetLastRefreshFailed(!ok);
    return ok;
}

// Listings read ahead of their turn, up to a number at once, each on a copy and on a thread of the pool.
// Their results are applied on the list's thread in list order, so the listings, the alerts and the grid
// change as with one read after another.
class ReadsAhead
{
public:
    ReadsAhead(ListingSource& source, int parallel) : m_source(source)
    {
        m_pool.setMaxThreadCount(parallel);
    }
    ~ReadsAhead() { m_pool.waitForDone(); }

    void Start(const QString& number, const Auction& listing)
    {
        auto promise = std::make_shared<std::promise<std::unique_ptr<ListingRead>>>();
        m_reads.emplace(number, promise->get_future());
        m_pool.start([this, promise, copy = listing]() {
            QStringList held;
            std::unique_ptr<ListingRead> read;
            {
                LogHold hold(&held);
                read = m_source.Read(copy);
            }
            read->heldLog = held + read->heldLog;
            promise->set_value(std::move(read));
        });
    }
    bool Started(const QString& number) const { return m_reads.count(number) > 0; }
    // Waits for the listing's read (without running the caller's events, as a page read does) and applies it.
    bool Apply(const QString& number, Auction& a)
    {
        const auto it = m_reads.find(number);
        std::unique_ptr<ListingRead> read = it->second.get();
        m_reads.erase(it);
        WriteHeldLog(read->heldLog);
        const bool ok = m_source.Apply(a, *read);
        // As UpdateAuctionData reports a listing it has read.
        if (ok)
            ReportRefreshed(a);
        a.SetLastRefreshFailed(!ok);
        return ok;
    }

private:
    ListingSource& m_source;
    QThreadPool m_pool;
    std::map<QString, std::future<std::unique_ptr<ListingRead>>> m_reads;
};

int ParallelReads()
{
    return std::clamp<int>(CurrentSettings().ParallelReads, 1, SettingsText::kMaxParallelReads);
}

[[noreturn]] void NotInList()
{
    throw MorvaskError(91, QStringLiteral("Auctions"), QStringLiteral("Object variable or With block variable not set"));
}

bool UpdateListed(Auctions& list, const QString& itemNumbers)
{
    ListingSource& source = TheListingSource();
    const auto finish = qScopeGuard([&] { source.Finish(); });
    QStringList numbers;
    for (const QString& part : itemNumbers.split(u','))
        numbers << part.trimmed();
    const int parallel = ParallelReads();
    ReadsAhead ahead(source, parallel);
    qsizetype next = 0;
    bool result = true;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // Reads ahead stop at a number that is not in the list: the refresh ends there, as it always did.
        for (; parallel > 1 && next < numbers.size() && next < i + parallel; ++next) {
            const Auction* a = list.Item(numbers[next]);
            if (!a)
                break;
            if (NeedsRead(*a) && !ahead.Started(a->Number()))
                ahead.Start(a->Number(), *a);
        }
        Auction* a = list.Item(numbers[i]); // a missing number is logged there
        if (!a)
            NotInList();
        Ui().SetStatusText(RefreshingText(*a));
        // A failed refresh is reported like one of a full refresh, not only marked on its row.
        const bool ok = ahead.Started(a->Number()) ? ahead.Apply(a->Number(), *a) : RefreshOne(*a);
        if (!ok)
            result = false;
    }
    return result;
}

bool UpdateAll(Auctions& list)
{
    const QString ctx = Str(kUpdateContext);
    const DateTime earliest = EarliestPendingSnipe(list);
    const bool snipePending = earliest.Date() != kNoSnipe.Date();
    const auto snipeDue = [&] { return snipePending && EbayNow() >= earliest.AddSecs(-60); };

    ListingSource& source = TheListingSource();
    const auto finish = qScopeGuard([&] { source.Finish(); });
    const QList<bool> plan = source.Plan(list);

    // Window events run between listings and may remove or reorder them: walk the numbers as they were
    // and skip any that went meanwhile.
    QStringList numbers;
    numbers.reserve(list.Count());
    for (const Auction& a : list)
        numbers << a.Number();

    const int parallel = ParallelReads();
    ReadsAhead ahead(source, parallel);
    qsizetype next = 0;
    qsizetype stopAt = -1; // the listing before whose read a due snipe stopped the refresh
    bool result = true;
    int dots = 0;
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        for (; parallel > 1 && stopAt < 0 && next < numbers.size() && next < i + parallel; ++next) {
            const Auction* a = list.Item(numbers[next]);
            if (!plan.value(next, true) || !a || !NeedsRead(*a))
                continue;
            if (snipeDue()) {
                stopAt = next;
                break;
            }
            ahead.Start(a->Number(), *a);
        }
        if (!plan.value(i, true) || !list.Contains(numbers[i]))
            continue;
        Auction& a = *list.Item(numbers[i]);
        const bool started = ahead.Started(a.Number());
        if (i == stopAt || (!started && snipeDue())) {
            const QString text = Str(kCancelling) + a.Number() + Str(kCancellingTail);
            LogIt(ctx, text);
            Ui().SetStatusText(text);
            Ui().Beep();
            return true;
        }
        if (ProgramFlags::StartingUp) {
            dots = dots % 12 + 1;
            Ui().SetSplashText(Str(kLoadingAuctions) + QString(dots, u'.'));
        }
        Ui().SetStatusText(RefreshingText(a));
        const bool ok = started ? ahead.Apply(a.Number(), a) : RefreshOne(a);
        if (!ok)
            result = false;
        Ui().ProcessEvents();
    }
    return result;
}

} // namespace

namespace AuctionListOps {

void Add(Auctions& list, const QString& itemNumber, qint32 auctionSite)
{
    const QString ctx = Str(kAddContext);
    try {
        LogIt(ctx, Str(kAdding) + itemNumber);
        PendingSaleOptions& options = ThePendingSaleOptions();
        Auction fresh;
        fresh.SetNumber(itemNumber);
        fresh.SetAuctionSite(auctionSite);
        if (options.TrackingProfit())
            options.CopyInto(fresh);
        if (!UpdateAuctionData(fresh)) {
            LogIt(ctx, Str(kUnableToAdd));
            return;
        }
        Auction& a = list.AddLoaded(std::move(fresh));
        // Without profit tracking the options hold no category of their own: the "M" or "X" the page has
        // just shown stays.
        const QString category = a.EBayAuctionCategory();
        options.CopyInto(a);
        if (!options.TrackingProfit())
            a.SetEBayAuctionCategory(category);
        if (a.SellerCost() > Money() && options.TrackingProfit())
            options.CalcProfit(a);
        else
            a.SetCurrentProfit(Money());
        options.Reset();
        list.AppendRecord(a);
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
}

bool UpdateAuctions(Auctions& list, const QString& itemNumbers)
{
    const QString ctx = Str(kUpdateContext);
    try {
        const QString trimmed = itemNumbers.trimmed();
        LogIt(ctx, trimmed.isEmpty() ? Str(kUpdatingAll) : Str(kUpdatingSome) + trimmed);
        return trimmed.isEmpty() ? UpdateAll(list) : UpdateListed(list, trimmed);
    } catch (const std::exception& e) {
        LogError(ctx, e);
        return false;
    }
}

} // namespace AuctionListOps
