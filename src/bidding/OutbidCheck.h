#pragma once

#include "core/DateTime.h"

class Auction;

// Whether the listing's public bid history shows a bid of the bidder (MyBidUserID) timed within half a
// minute of the present eBay time: the bid then went through and was out-bid at once. Every failure to read
// the page gives false. Never throws.
bool CheckBidHistoryForOutBid(const Auction& auction);

// What the bid history says of the bidder's latest bid.
enum class HistoryFinding {
    Found,      // the bidder's newest bid is timed at or after `since`
    NotFound,   // the page is a bid history without such a bid
    Unreadable, // no bid history came back
};
// Whether the listing's bid history holds a bid of the bidder (MyBidUserID) timed at or after `since` (eBay
// time): how a bid whose answer was lost is settled. Never throws.
HistoryFinding FindOwnBidOnHistory(const Auction& auction, const DateTime& since);

namespace OutbidText {
inline constexpr char16_t kContext[] = u"Auction.CheckBidHistoryForOutBid";
inline constexpr char16_t kBidTimeMarker[] = u"Display time of bid if it is provided **-->";
inline constexpr char16_t kIdLead[] = u"ID ";
inline constexpr char16_t kNotFound[] = u" not found on Bid History page";
inline constexpr char16_t kNoStart[] = u"Unable to determine start position of bid time on Bid History page";
inline constexpr char16_t kNoEnd[] = u"Unable to determine end position of bid time on Bid History page";
inline constexpr char16_t kBadTime[] = u"Problem determining bid time on Bid History page";
inline constexpr char16_t kFound[] = u"Bid found on Bid History page - it was out-bid";
inline constexpr char16_t kStamp[] = u"yyyymmddhhmmss";
inline constexpr char16_t kHistoryHeading[] = u"Bid History";
} // namespace OutbidText
