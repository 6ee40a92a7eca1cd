/*
 * Turns a listing into the record the listing observer receives, and delivers it after a refresh.
 * ObservationOf copies the listing's fields, trimming the texts, and chooses a status;
 * ReportRefreshed stamps the record with eBay's time and hands it over.
 */
#include "RefreshReport.h"

#include "ItemRefresh.h"
#include "core/Auction.h"
#include "core/BidStatus.h"
#include "core/Clock.h"

#include <cmath>

ListingObservation ObservationOf(const Auction& a, const DateTime& ebayNow)
{
    ListingObservation o;
    o.Number = a.Number().trimmed();
    o.Title = a.Description().trimmed();
    o.Seller = a.Seller().trimmed();
    o.EndTime = a.EndTime().trimmed();
    o.EbayTime = ebayNow;
    o.Price = a.CurrentPrice();
    o.Currency = a.AuctionCurrency().trimmed();
    o.Bids = a.Bids();
    o.HighBidder = a.HighBidder().trimmed();
    o.Quantity = a.Quantity();
    o.Reserve = a.ReserveStatus().trimmed();
    // The invalid-description marker is checked before the end, so a listing with that title is
    // reported invalid even when it has ended.
    if (o.Title == QStringView(RefreshText::kInvalidDescription))
        o.Status = QString::fromUtf16(ListingStatus::kInvalid);
    else if (ListingRules::HasEnded(a))
        o.Status = QString::fromUtf16(ListingStatus::kEnded);
    else
        o.Status = QString::fromUtf16(ListingStatus::kActive);
    return o;
}

void ReportRefreshed(const Auction& auction)
{
    ListingObserver* observer = TheListingObserver();
    if (!observer)
        return;
    try {
        // eBay now as the refresh reckons it: local now plus the time difference in whole minutes.
        const DateTime ebayNow =
            LocalNow().AddMinutes(static_cast<int64_t>(std::lround(RefreshTimeDifferential() * 60.0f)));
        observer->ListingRefreshed(ObservationOf(auction, ebayNow));
    } catch (...) {
        // Whatever the observer fails at stays there: the refresh has succeeded.
    }
}
