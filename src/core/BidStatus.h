#pragma once

#include <QString>
#include <cstdint>

class Auction;

// The user's bid on a listing as the auctions file stores it (MyBidStatus), and the rules every part of
// the program asks of a listing: whether a snipe is pending, whether the listing has ended, whether the
// user holds the high bid, whether the row counts as out-bid. Statuses are compared on the trimmed text.

namespace BidStatus {
inline constexpr char16_t kPending[] = u"PENDING";
inline constexpr char16_t kPlaced[] = u"PLACED";
inline constexpr char16_t kOutbid[] = u"OUTBID";
inline constexpr char16_t kBadPassword[] = u"BAD PASSWORD";               // set by the snipe scheduler
inline constexpr char16_t kWrongPasswordOrId[] = u"WRONG PASSWORD OR ID"; // set by the bid placement itself
inline constexpr char16_t kUserNotRegistered[] = u"USER NOT REGISTERED";
inline constexpr char16_t kConnectionDown[] = u"CONNECTION DOWN";
inline constexpr char16_t kBidderBlocked[] = u"BIDDER BLOCKED";
inline constexpr char16_t kAuctionEnded[] = u"AUCTION ENDED";
inline constexpr char16_t kInvalidBidAmount[] = u"INVALID BID AMOUNT";
inline constexpr char16_t kError[] = u"ERROR";

// The trimmed status equals the text.
bool Is(const Auction& auction, const char16_t* status);
// A snipe is scheduled and not yet placed.
bool IsPending(const Auction& auction);
// The bid went wrong in a way the row shows in red: undetermined, or the connection was down.
bool IsBidError(const Auction& auction);
} // namespace BidStatus

namespace ListingText {
// Special texts of TimeRemaining (and of EndTime once a listing is seen to end).
inline constexpr char16_t kAuctionEnded[] = u"Auction Ended";
inline constexpr char16_t kItemEnded[] = u"Item Ended";
// The high bidder of a private auction.
inline constexpr char16_t kPrivateAuction[] = u"PRIVATE AUCTION";
inline constexpr char16_t kReserveNotMet[] = u"RESERVE NOT MET";
// eBay's words for the time left.
inline constexpr char16_t kDaysLeft[] = u"{d} days {h} hours +";
inline constexpr char16_t kHoursLeft[] = u"{h} hours {m} mins";
inline constexpr char16_t kMinsLeft[] = u"{m} mins {s} secs";
} // namespace ListingText

namespace ListingRules {
// The time left as eBay words it: "1 days 23 hours +", "3 hours 5 mins", "3 mins 59 secs"; "Auction Ended"
// once nothing is left.
QString TimeLeftText(int64_t secondsLeft);
// "Auction Ended" or "Item Ended", blanks around ignored.
bool IsEndedText(const QString& text);
// The listing's time-remaining text says it has ended.
bool HasEnded(const Auction& auction);
// The user holds the high bid: the trimmed high bidder equals the trimmed bid user or the trimmed configured
// eBay ID. An empty high bidder is nobody, never the user, even when no eBay ID is configured.
bool IsUserHighBidder(const Auction& auction, const QString& ebayId,
                      Qt::CaseSensitivity cs = Qt::CaseInsensitive);
// The high bidder is eBay's "PRIVATE AUCTION" (any letter case).
bool IsPrivateAuction(const Auction& auction);
// The bid was lost or refused: "OUTBID", "BAD PASSWORD" or "BIDDER BLOCKED", or "PLACED" while someone else
// holds the high bid of a listing that is not private. The out-bid colour and "Clear out-bid color coding"
// go by it.
bool CountsAsOutbid(const Auction& auction, const QString& ebayId,
                    Qt::CaseSensitivity cs = Qt::CaseInsensitive);
} // namespace ListingRules
