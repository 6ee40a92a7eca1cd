#pragma once

#include "core/DateTime.h"

#include <QString>
#include <optional>

// The values one reading of a listing yields (an item page, or an item of eBay's Browse API), on their way
// into the record. Amounts are texts as the page readers give them: digits and the locale's decimal
// separator.
struct ListingValues
{
    bool mature = false;     // the page came through the mature-audiences session
    bool nonAuction = false; // a fixed-price or store listing
    bool live = false;       // an eBay Live listing
    bool liveEnded = false;  // an eBay Live listing whose bidding has ended
    std::optional<DateTime> endTime;
    QString title;
    QString separator; // the locale's decimal separator
    QString currency;
    QString priceInUSD;
    QString bidCount;
    QString price;
    QString buyItNow;
    QString reserve;
    QString timeLeft;
    qint32 quantity = 0;
    qsizetype quantityValueAt = -1; // where the quantity's value starts in the page head, -1 when none was read
    QString seller;
    QString highBidder;
    qint16 unitsSold = 0;
    QString minimumBid;
};
