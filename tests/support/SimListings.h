#pragma once

// Listings of the simulator as the tests of several layers set them up (header only: the support library
// itself does not link the simulator).

#include "SimTypes.h"

// A running auction: sold by sam_seller, started five days before now, three bids with joe_bidder ahead.
inline SimListing SimRunningAuction(const QString& item, const QString& title, Money price, const DateTime& now,
                                    const DateTime& ends)
{
    SimListing l;
    l.item = item;
    l.title = title;
    l.seller = QStringLiteral("sam_seller");
    l.price = price;
    l.startPrice = Money::FromUnits(1);
    l.bids = 3;
    l.highBidder = QStringLiteral("joe_bidder");
    l.starts = now.AddDays(-5);
    l.ends = ends;
    return l;
}
