#include "AuctionListOps.h"

#include "ItemRefresh.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/PendingSaleOptions.h"
#include "core/ProgramFlags.h"
#include "core/UiHooks.h"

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

bool UpdateListed(Auctions& list, const QString& itemNumbers)
{
    bool result = true;
    for (const QString& part : itemNumbers.split(u',')) {
        const QString number = part.trimmed();
        Auction* a = list.Item(number); // a missing number is logged there
        if (!a)
            throw MorvaskError(91, QStringLiteral("Auctions"),
                               QStringLiteral("Object variable or With block variable not set"));
        Ui().SetStatusText(RefreshingText(*a));
        // A failed refresh is reported like one of a full refresh, not only marked on its row.
        if (!RefreshOne(*a))
            result = false;
    }
    return result;
}

bool UpdateAll(Auctions& list)
{
    const QString ctx = Str(kUpdateContext);
    const DateTime earliest = EarliestPendingSnipe(list);
    const bool snipePending = earliest.Date() != kNoSnipe.Date();

    // Window events run between listings and may remove or reorder them: walk the numbers as they were
    // and skip any that went meanwhile.
    QStringList numbers;
    numbers.reserve(list.Count());
    for (const Auction& a : list)
        numbers << a.Number();

    bool result = true;
    int dots = 0;
    for (const QString& number : numbers) {
        if (!list.Contains(number))
            continue;
        Auction& a = *list.Item(number);
        if (snipePending && EbayNow() >= earliest.AddSecs(-60)) {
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
        if (!RefreshOne(a))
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
