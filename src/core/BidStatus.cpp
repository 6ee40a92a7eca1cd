/*
 * Implements the status and listing checks declared in BidStatus and ListingRules by comparing
 * trimmed text with the shared constants, and formats the time left in eBay's words.
 */
#include "BidStatus.h"

#include "Auction.h"
#include "Text.h"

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
    // Checked first, so a blank high bidder never matches a blank bid user or a blank eBay ID.
    if (high.isEmpty())
        return false;
    return high.compare(auction.MyBidUserID().trimmed(), cs) == 0 || high.compare(ebayId.trimmed(), cs) == 0;
}

bool ListingRules::IsPrivateAuction(const Auction& auction)
{
    // Uppercased but not trimmed, so surrounding blanks make the listing count as not private.
    return auction.HighBidder().toUpper() == QStringView(ListingText::kPrivateAuction);
}

bool ListingRules::CountsAsOutbid(const Auction& auction, const QString& ebayId, Qt::CaseSensitivity cs)
{
    using namespace BidStatus;
    if (Is(auction, kOutbid) || Is(auction, kBadPassword) || Is(auction, kBidderBlocked))
        return true;
    // A PLACED bid counts only while someone other than the user leads a listing that is not
    // private.
    return Is(auction, kPlaced) && !IsPrivateAuction(auction) && !IsUserHighBidder(auction, ebayId, cs);
}

QString ListingRules::TimeLeftText(int64_t secs)
{
    using namespace Qt::StringLiterals;
    // Zero and negative values both read as ended.
    if (secs <= 0)
        return Str(ListingText::kAuctionEnded);
    const auto n = [](int64_t v) { return QString::number(v); };
    // 90061 seconds gives 1 day, and 90061 % 86400 = 3661, 3661 / 3600 = 1 hour: "1 days 1 hours
    // +", with minutes dropped.
    if (secs >= 86400)
        return Fill(ListingText::kDaysLeft, {{u"d"_s, n(secs / 86400)}, {u"h"_s, n(secs % 86400 / 3600)}});
    if (secs >= 3600)
        return Fill(ListingText::kHoursLeft, {{u"h"_s, n(secs / 3600)}, {u"m"_s, n(secs % 3600 / 60)}});
    // Under an hour: 125 seconds gives "2 mins 5 secs".
    return Fill(ListingText::kMinsLeft, {{u"m"_s, n(secs / 60)}, {u"s"_s, n(secs % 60)}});
}
