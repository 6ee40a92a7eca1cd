#pragma once

#include "core/DateTime.h"

#include <QLocale>
#include <QString>

class Auction;

// The small pieces around a pending bid outside the bid dialog: what its status box says, how the cancel
// command clears a bid, and the refusal of a fixed-price listing.
namespace PendingBid {

// The span from a moment to the end in words: "1 Day, 3 hours, 5 minutes and 0 seconds".
QString SpanText(qint64 seconds);
// The sentence of the status box for the listing's pending bid.
QString StatusText(const Auction& a, float timeDifferential, const QLocale& locale = QLocale());
// "Pending Bid Status: "{Description}""
QString StatusTitle(const Auction& a);

// Removes the bid information of the listing (whatever its status).
void ClearBid(Auction& a);

namespace Text {
inline constexpr char16_t kBidContext[] = u"frmAuctions.mnuActionBid_Click";
inline constexpr char16_t kCancelContext[] = u"mnuActionBidCancel.Click";
inline constexpr char16_t kViewContext[] = u"frmAuctions.mnuActionViewBid_Click";
inline constexpr char16_t kFixedPriceTitle[] = u"Fixed Price Listings Don't Accept \"Bids\"";
inline constexpr char16_t kFixedPrice[] = u"This item is a fixed price listing and does not accept \"bids\". "
                                          u"Morvask can not place bids on eBay \"Fixed Price\" items.";
inline constexpr char16_t kRemoving[] = u"Removing pending bid on item ";
inline constexpr char16_t kClearing[] = u"Clearing color coding on item ";
inline constexpr char16_t kRemoved[] = u"Successfully removed pending bid on item ";
inline constexpr char16_t kInfoRemoved[] = u"Successfully removed bid informaion on item ";
inline constexpr char16_t kCancelCaption[] = u"&Cancel Pending Bid";
} // namespace Text

} // namespace PendingBid
