#pragma once

#include "DateTime.h"
#include "Money.h"

#include <QString>

// What one successful refresh read of a listing, as the price history keeps it. No bid user, password or
// other secret of the user is part of it.
struct ListingObservation
{
    QString Number;
    QString Title;
    QString Seller;
    QString EndTime; // eBay time, as the listing stores it
    DateTime EbayTime; // the moment of the reading, eBay time
    Money Price;
    QString Currency;
    qint32 Bids = 0; // -1: not an auction
    QString HighBidder;
    qint32 Quantity = 0;
    QString Reserve;
    QString Status; // ListingStatus
};

namespace ListingStatus {
inline constexpr char16_t kActive[] = u"ACTIVE";
inline constexpr char16_t kEnded[] = u"ENDED";
inline constexpr char16_t kInvalid[] = u"INVALID";
} // namespace ListingStatus

// Hears of every listing a refresh has just read, whatever road its values came by. Called on the thread that
// refreshed (the window's, a bid's job thread); it must not throw, and whatever it fails at must not reach
// the refresh.
class ListingObserver
{
public:
    virtual ~ListingObserver() = default;
    virtual void ListingRefreshed(const ListingObservation& observation) = 0;
};

// Program-wide; nullptr: nobody listens. Set it while no refresh runs.
void SetListingObserver(ListingObserver* observer);
ListingObserver* TheListingObserver();
