#pragma once

#include "core/ListingObserver.h"

class Auction;

// What the listing holds after a successful refresh, as the listing observer hears of it.
ListingObservation ObservationOf(const Auction& auction, const DateTime& ebayNow);

// Tells the program's listing observer, if any, that the listing was just read; the moment is eBay now.
// Never throws.
void ReportRefreshed(const Auction& auction);
