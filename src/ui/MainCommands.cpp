#include "MainCommands.h"

#include "AuctionGrid.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"

RowState RowStateOf(const Auctions* list, const Auction* current, const QString& ebayId)
{
    RowState s;
    s.AnyListing = list && list->Count() > 0;
    if (!current)
        return s;
    s.ListingRow = true;
    s.Pending = BidStatus::IsPending(*current);
    // This menu compares the high bidder with letter case, unlike the grid's colours.
    s.OutBid = ListingRules::CountsAsOutbid(*current, ebayId, Qt::CaseSensitive);
    s.Ended = ListingRules::HasEnded(*current);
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
