#include "MainCommands.h"

#include "AuctionGrid.h"
#include "core/Auctions.h"

RowState RowStateOf(const Auctions* list, const Auction* current, const QString& ebayId)
{
    RowState s;
    s.AnyListing = list && list->Count() > 0;
    if (!current)
        return s;
    s.ListingRow = true;
    const QString status = current->MyBidStatus().trimmed();
    s.Pending = status == u"PENDING";
    const QString high = current->HighBidder().trimmed();
    s.OutBid =
        status == u"OUTBID" || status == u"BAD PASSWORD" || status == u"BIDDER BLOCKED" ||
        (status == u"PLACED" && current->HighBidder().toUpper() != QStringView(GridText::kPrivateAuction) &&
         high != current->MyBidUserID().trimmed() && high != ebayId.trimmed());
    const QString left = current->TimeRemaining().trimmed();
    s.Ended = left == QStringView(GridText::kAuctionEnded) || left == QStringView(GridText::kItemEnded);
    return s;
}

namespace EnableRule {

bool AnyListing(const RowState& s)
{
    return s.AnyListing;
}

bool ListingRow(const RowState& s)
{
    return s.ListingRow;
}

bool OpenListingRow(const RowState& s)
{
    return s.ListingRow && !s.Ended;
}

bool RowUpdate(const RowState& s)
{
    return s.ListingRow ? !s.Ended : s.AnyListing;
}

bool PendingRow(const RowState& s)
{
    return s.ListingRow && s.Pending;
}

bool CancelOrClear(const RowState& s)
{
    return s.ListingRow && (s.Pending || s.OutBid);
}

} // namespace EnableRule
