#pragma once

#include <QString>

class Auctions;

// The list operations that refresh listings from eBay. They belong to the Auctions list but need the item
// page refresh of this layer, so they take the list.
namespace AuctionListOps {

// Adds a listing by item number: copies the pending sale options in (when they track profit), refreshes it
// from its item page at once, and only when that worked puts it in the list, copies the options in again,
// computes its profit, resets the options and appends its record to the list's file. A listing that could
// not be read leaves the list and the file as they were. The caller tests Exists afterwards. Never throws.
void Add(Auctions& list, const QString& itemNumber, qint32 auctionSite);

// Refreshes the listings whose numbers are given, separated by "," (all when the text is blank), marking
// each one's LastRefreshFailed. False when a refresh failed or a number is not in the list (that ends the
// operation). A full refresh lets window events run after each listing, animates the splash text while
// the program is starting up, and stops before a listing's fetch once a pending snipe is due within 60
// seconds of eBay time (logged, shown, beeped; the result is then true). Never throws.
bool UpdateAuctions(Auctions& list, const QString& itemNumbers = QString());

} // namespace AuctionListOps

namespace ListOpsText {
inline constexpr char16_t kAddContext[] = u"Auctions.Add";
inline constexpr char16_t kUpdateContext[] = u"Auctions.UpdateAuctions";
inline constexpr char16_t kAdding[] = u"Adding eBay auction #";
inline constexpr char16_t kUnableToAdd[] = u"Unable to add auction.";
inline constexpr char16_t kUpdatingAll[] = u"Updating all auctions...";
inline constexpr char16_t kUpdatingSome[] = u"Updating auction(s) #";
inline constexpr char16_t kRefreshing[] = u"Refreshing Auction Data for ";
inline constexpr char16_t kEbayAuction[] = u"eBay Auction ";
inline constexpr char16_t kCancelling[] = u"Cancelling refresh operation at item number ";
inline constexpr char16_t kCancellingTail[] = u" because a pending snipe is due in 60 seconds or less!";
inline constexpr char16_t kLoadingAuctions[] = u"Loading Auctions";
inline constexpr char16_t kPending[] = u"PENDING";
} // namespace ListOpsText
