// The API source of listings: eBay's Browse API, with the application token, the daily quota and the
// schedule by time left.

#include "ApiClient.h"
#include "ApiQuota.h"
#include "ApiSchedule.h"
#include "ApiState.h"
#include "BrowseItem.h"
#include "ItemRefresh.h"
#include "ListingSource.h"
#include "ListingStore.h"
#include "Sites.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"

#include <QMutex>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace RefreshText;

namespace {

// A listing whose snipe is pending, or whose bid left minutes ago, may spend the calls kept for snipes.
constexpr qint64 kRecentBidSecs = 15 * 60;

// Carries the reply from Read to Apply for the same listing, together with the first address,
// which names the refresh in the log.
class ApiRead : public ListingRead
{
public:
    QString url; // the first address called, as the log names the refresh
    BrowseResult result;
};

DateTime EbayNow()
{
    // RefreshTimeDifferential is multiplied by 60 to give minutes, so it holds hours. For example,
    // 1.5 shifts the local clock by 90 minutes, and lround makes fractional minutes whole.
    return LocalNow().AddMinutes(std::lround(RefreshTimeDifferential() * 60.0f));
}

bool ForSnipe(const Auction& a)
{
    // A listing counts as a snipe listing when its snipe is pending, or when a bid started less
    // than 15 minutes ago. A start time in the future gives a negative age, which does not count.
    if (BidStatus::IsPending(a))
        return true;
    const DateTime started = a.MyBidOperationStart();
    if (started.IsZero())
        return false;
    const qint64 ago = started.SecsTo(LocalNow());
    return ago >= 0 && ago < kRecentBidSecs;
}

bool WholeItem(const QJsonObject& item)
{
    // Only the fuller answer carries "buyingOptions". Read uses this to store a revision only from
    // such an answer.
    return item.contains(u"buyingOptions"_s);
}

class ApiSource : public ListingSource
{
public:
    std::unique_ptr<ListingRead> Read(const Auction& listing) override;
    bool Apply(Auction& listing, ListingRead& read) override;
    QList<bool> Plan(const Auctions& list) override;
    void Finish() override { ApiState::Current().Flush(); }

private:
    // Problems the user must act on (keys, the day's limit) come as one alert each, not one per listing.
    void AlertOnce(const QString& reason);

    // Guards m_alerted. Only a reason that differs from the last alert raises a new alert, so the
    // reasons A, A, B, A raise three alerts.
    QMutex m_mutex;
    QString m_alerted;
};

std::unique_ptr<ListingRead> ApiSource::Read(const Auction& a)
{
    // Stamped before any call and later handed to StoreValues, so the listing's values are dated
    // from when the read began.
    auto read = std::make_unique<ApiRead>();
    read->started = LocalNow();
    const QString number = a.Number().trimmed();
    const bool forSnipe = ForSnipe(a);
    const EbaySite& site = SiteForCode(CurrentSettings().PreferredEbaySite);
    ApiState& state = ApiState::Current();

    const auto call = [&](const QString& url) {
        // Only the first address is logged and kept, although Read may make several calls.
        if (read->url.isEmpty()) {
            read->url = url;
            LogIt(Str(kContext), Str(kGetting) + url + Str(kEllipsis));
        }
        BrowseResult result;
        // Every call asks the quota first. A refusal returns a Failed result with the quota's
        // reason and sends nothing.
        if (!ApiQuota::MayCall(forSnipe, number, &result.reason))
            return result;
        return BrowseGet(url, site.MarketplaceId, site.ContentLanguage);
    };

    // The item id and revision known from an earlier read, if any.
    ApiState::Item known = state.Find(number).value_or(ApiState::Item());
    const auto whole = [&] {
        // With no item id known yet, the listing is looked up by its number.
        return known.itemId.isEmpty() ? call(BrowseItemByLegacyIdUrl(number))
                                      : call(BrowseItemUrl(known.itemId, false));
    };
    BrowseResult first;
    if (known.itemId.isEmpty()) {
        first = whole();
    } else {
        first = call(BrowseItemUrl(known.itemId, true));
        // The stored item id no longer resolves. Forgetting it and reading by number costs a
        // second call against the quota.
        if (first.kind == BrowseResult::Kind::NotFound) {
            // The item id no longer names the listing: found again by its number.
            state.Forget(number);
            known = ApiState::Item();
            first = whole();
        } else if (first.kind == BrowseResult::Kind::Item &&
                   (first.item.value(u"sellerItemRevision"_s).toString() != known.revision ||
                    known.revision.isEmpty() || a.Description().trimmed().isEmpty() ||
                    !DateTime::FromText(a.EndTime().trimmed()))) {
            // The seller changed what a compact answer leaves out, or the listing lacks it.
            first = whole();
        }
    }

    // An ended claim is either an unavailable reply or an item answer that BrowseItem reads as
    // ended at eBay's time.
    const auto claimsEnded = [&](const BrowseResult& r) {
        if (r.kind == BrowseResult::Kind::Unavailable)
            return true;
        return r.kind == BrowseResult::Kind::Item &&
               BrowseItem::ClaimsEnded(r.item, a, r.ebayNow.value_or(EbayNow()));
    };
    // The first result, the whole read and the ended test all go to ListingStore::ConfirmEnded,
    // whose return value is the result kept.
    read->result = ListingStore::ConfirmEnded<BrowseResult>(first, whole, claimsEnded);

    const BrowseResult& r = read->result;
    // The item id is updated only when the answer has one, and the revision only from a whole
    // answer. lastRead is stamped for Plan's schedule.
    if (r.kind == BrowseResult::Kind::Item) {
        ApiState::Item item = known;
        const QString itemId = r.item.value(u"itemId"_s).toString();
        if (!itemId.isEmpty())
            item.itemId = itemId;
        if (WholeItem(r.item))
            item.revision = r.item.value(u"sellerItemRevision"_s).toString();
        item.lastRead = r.ebayNow.value_or(EbayNow());
        state.Set(number, item);
    } else if (r.kind == BrowseResult::Kind::Unavailable && !known.itemId.isEmpty()) {
        known.lastRead = r.ebayNow.value_or(EbayNow());
        state.Set(number, known);
    }
    return read;
}

void ApiSource::AlertOnce(const QString& reason)
{
    QMutexLocker lock(&m_mutex);
    if (reason == m_alerted)
        return;
    m_alerted = reason;
    Ui().RaiseAlert(reason);
}

bool ApiSource::Apply(Auction& a, ListingRead& base)
{
    // The read must come from this source's Read, or the cast is invalid.
    auto& read = static_cast<ApiRead&>(base);
    const QString context = Str(kContext);
    const BrowseResult& r = read.result;
    bool success = false;
    try {
        switch (r.kind) {
        case BrowseResult::Kind::Failed:
            LogIt(context, Str(kProblem) + read.url + u": "_s + r.reason);
            Ui().SetStatusText(r.reason);
            // Only problems the user must fix raise an alert. Other failures show in the status
            // bar and the log.
            if (r.userMustAct)
                AlertOnce(r.reason);
            return false;
        case BrowseResult::Kind::NotFound:
            LogIt(context, Str(kProblem) + read.url + u": "_s + r.reason);
            // ListingStore::StoreInvalid records the missing listing, and Apply reports false.
            ListingStore::StoreInvalid(a);
            return false;
        case BrowseResult::Kind::Unavailable: {
            // eBay no longer offers the item: the listing has ended, as last read. One never read is not added.
            if (a.Description().trimmed().isEmpty()) {
                LogIt(context, Str(kProblem) + read.url + u": "_s + r.reason);
                return false;
            }
            // The listing's own last-read values are stored again, with a minimum bid of 0 and the
            // time left set to ended.
            ListingValues v;
            v.separator = LocaleDecimalSeparator();
            v.title = a.Description();
            v.currency = a.AuctionCurrency();
            v.price = a.CurrentPrice().ToPlainText(v.separator);
            v.priceInUSD = a.PriceInUSD().ToPlainText(v.separator);
            v.minimumBid = u"0"_s;
            v.bidCount = QString::number(a.Bids());
            v.quantity = a.Quantity();
            v.nonAuction = a.EBayNonAuctionItem();
            v.buyItNow = a.BuyItNowPrice();
            v.reserve = a.ReserveStatus();
            v.seller = a.Seller();
            v.highBidder = a.HighBidder();
            v.endTime = DateTime::FromText(a.EndTime().trimmed());
            v.timeLeft = Str(ListingText::kItemEnded);
            v.unitsSold = a.UnitsSold();
            ListingStore::DetectChanges(a, v);
            ListingStore::StoreValues(a, v, read.started);
            success = true;
            break;
        }
        case BrowseResult::Kind::Item: {
            ListingValues v;
            QString missing;
            const bool complete = BrowseItem::Read(r.item, a, r.ebayNow.value_or(EbayNow()), v, &missing);
            // Without a price nothing is stored. Missing fields other than the price are logged,
            // the values are still stored, and Apply returns false.
            if (v.price.isEmpty()) {
                LogIt(context, Str(kProblem) + read.url + u": no "_s + missing);
                return false;
            }
            if (!complete)
                LogIt(context, Str(kProblem) + read.url + u": no "_s + missing);
            if (const QString category = BrowseItem::Category(r.item); !category.isEmpty())
                a.SetEBayAuctionCategory(category);
            ListingStore::KeepPreviousHighBidder(a, v);
            ListingStore::CountUnitsSold(a, v);
            ListingStore::LocaliseAmounts(v);
            // DetectChanges sees the listing before StoreValues overwrites it with v.
            ListingStore::DetectChanges(a, v);
            ListingStore::StoreValues(a, v, read.started);
            success = complete;
            break;
        }
        }
    } catch (const std::exception& e) {
        LogIt(context, Str(kProblem) + read.url + u": "_s + QString::fromLocal8Bit(e.what()));
        return false;
    }
    LogIt(context, Str(kRetrieved) + read.url + Str(kEllipsis));
    return success;
}

QList<bool> ApiSource::Plan(const Auctions& list)
{
    const DateTime now = EbayNow();
    QList<int64_t> secsLeft;
    int pending = 0;
    for (const Auction& a : list) {
        if (BidStatus::IsPending(a))
            ++pending;
        // Ended listings are left out of the end-time list the pace is computed from, but they
        // still count as pending snipes.
        if (ListingRules::HasEnded(a))
            continue;
        if (const auto end = DateTime::FromText(a.EndTime().trimmed()))
            secsLeft.append(now.SecsTo(*end));
    }
    // Pending snipes reserve their calls first, so the pace is set from the calls left after them.
    ApiQuota::SetReserved(pending * ApiQuota::kCallsPerSnipe);
    const QDateTime midnight(now.Date().addDays(1), QTime(0, 0));
    // The seconds from eBay's now until its next midnight. For example, at 18:00 this is 21600.
    const qint64 leftInDay = now.SecsTo(DateTime::FromParts(midnight.date()));
    const double pace = ApiSchedule::PaceFor(
        secsLeft, ApiSchedule::CallsPerDay(ApiQuota::Limit(), ApiQuota::Used(), ApiQuota::Reserved(), leftInDay));

    QList<bool> plan;
    plan.reserve(list.Count());
    ApiState& state = ApiState::Current();
    for (const Auction& a : list) {
        // A listing the day's calls cannot pay for is left for later, not failed.
        if (!ListingRules::HasEnded(a) && !ApiQuota::MayCall(ForSnipe(a), a.Number(), nullptr)) {
            plan.append(false);
            continue;
        }
        const auto end = DateTime::FromText(a.EndTime().trimmed());
        const std::optional<ApiState::Item> known = state.Find(a.Number());
        // Ended listings, listings without a parseable end time and listings never read are always
        // read.
        if (ListingRules::HasEnded(a) || !end || !known || !known->lastRead) {
            plan.append(true);
            continue;
        }
        // Snipe listings are scheduled at the maximum pace and the rest at the computed pace, both
        // from how long ago they were last read.
        plan.append(ApiSchedule::IsDue(known->lastRead, now, now.SecsTo(*end),
                                       ForSnipe(a) ? ApiSchedule::kMaxPace : pace));
    }
    return plan;
}

} // namespace

ListingSource& ApiListingSource()
{
    // One source for the whole program, built on first use.
    static ApiSource source;
    return source;
}
