#pragma once

#include "ListingValues.h"
#include "core/DateTime.h"

#include <QString>
#include <functional>

class Auction;

// What follows the reading of a listing, whichever source read it (an item page or eBay's Browse API): the
// ended claim read again before it is taken, the change flags, the stored fields with their rules, and the
// end of a refresh. One piece of code for both sources, so both store the same fields the same way.
namespace ListingStore {

// A reading that claims the listing has ended is read again, up to three reads in all, with the log lines of
// the checks; the last reading is the one used.
template <class Reading>
Reading ConfirmEnded(Reading first, const std::function<Reading()>& again,
                     const std::function<bool(const Reading&)>& claimsEnded);

// The log lines of the ended checks (context "Auction.GetEbayAuctionData").
void LogEndedClaim();
void LogThirdRead();
void LogEndedOutcome(bool stillEnded, bool third);

// The high bidder the reading left empty stays as stored (unless it was eBay Payments), when a seller was
// read.
void KeepPreviousHighBidder(const Auction& a, ListingValues& v);
// The units sold of a fixed-price listing still owed its final refresh: the initial quantity less the
// quantity left.
void CountUnitsSold(const Auction& a, ListingValues& v);
// Amounts with the locale's decimal separator; a fixed-price listing's minimum bid is its price.
void LocaliseAmounts(ListingValues& v);

// Sets the listing's change flag when bids, price or quantity changed or the user has just won.
void DetectChanges(Auction& a, ListingValues& v);
// Stores the values, in this order: an error part-way leaves the fields stored so far with their new values.
void StoreValues(Auction& a, const ListingValues& v, const DateTime& started);
// An invalid or cancelled listing, stored as such.
void StoreInvalid(Auction& a);

// Texts are stored with line breaks as blanks and trimmed.
QString Stored(QString text);

} // namespace ListingStore

template <class Reading>
Reading ListingStore::ConfirmEnded(Reading first, const std::function<Reading()>& again,
                                   const std::function<bool(const Reading&)>& claimsEnded)
{
    if (!claimsEnded(first))
        return first;
    LogEndedClaim();
    Reading second = again();
    if (!claimsEnded(second)) {
        LogEndedOutcome(false, false);
        return second;
    }
    LogThirdRead();
    Reading third = again();
    LogEndedOutcome(claimsEnded(third), true);
    return third;
}
