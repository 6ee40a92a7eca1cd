#include "BidStatus.h"

#include "Auction.h"

bool BidStatus::Is(const Auction& auction, const char16_t* status)
{
    return auction.MyBidStatus().trimmed() == QStringView(status);
}

bool BidStatus::IsPending(const Auction& auction)
{
    return Is(auction, kPending);
}

bool BidStatus::IsBidError(const Auction& auction)
{
    return Is(auction, kError) || Is(auction, kConnectionDown);
}

bool ListingRules::IsEndedText(const QString& text)
{
    const QString t = text.trimmed();
    return t == QStringView(ListingText::kAuctionEnded) || t == QStringView(ListingText::kItemEnded);
}

bool ListingRules::HasEnded(const Auction& auction)
{
    return IsEndedText(auction.TimeRemaining());
}

bool ListingRules::IsUserHighBidder(const Auction& auction, const QString& ebayId, Qt::CaseSensitivity cs)
{
    const QString high = auction.HighBidder().trimmed();
    if (high.isEmpty())
        return false;
    return high.compare(auction.MyBidUserID().trimmed(), cs) == 0 || high.compare(ebayId.trimmed(), cs) == 0;
}

bool ListingRules::IsPrivateAuction(const Auction& auction)
{
    return auction.HighBidder().toUpper() == QStringView(ListingText::kPrivateAuction);
}

bool ListingRules::CountsAsOutbid(const Auction& auction, const QString& ebayId, Qt::CaseSensitivity cs)
{
    using namespace BidStatus;
    if (Is(auction, kOutbid) || Is(auction, kBadPassword) || Is(auction, kBidderBlocked))
        return true;
    return Is(auction, kPlaced) && !IsPrivateAuction(auction) && !IsUserHighBidder(auction, ebayId, cs);
}
