#pragma once

#include "ListingValues.h"

#include <QJsonObject>
#include <QString>

class Auction;

// An item of eBay's Browse API read into the values of a listing, as the page readers would give them for
// the same listing. A compact answer (fieldgroups=COMPACT) lacks the title, the end, the seller and the
// buying options: those stay as the listing has them. The API never names the high bidder.
namespace BrowseItem {

// The page currency text of an ISO 4217 code ("CAD" is "C $", "DEM" is "DM"); an unknown code as it is.
QString PageCurrency(const QString& isoCurrency);

// The end of the listing the item gives (itemEndDate, eBay time), else the one stored.
std::optional<DateTime> EndTime(const QJsonObject& item, const Auction& stored);

// Whether the item shows the listing ended by eBay's clock.
bool ClaimsEnded(const QJsonObject& item, const Auction& stored, const DateTime& ebayNow);

// Fills the values; false with the missing part named when the item lacks what a listing needs (a title, an
// end, a price, a seller).
bool Read(const QJsonObject& item, const Auction& stored, const DateTime& ebayNow, ListingValues& v,
          QString* missing);

// The category the item shows: "X" adult only, "M" eBay Motors, else empty.
QString Category(const QJsonObject& item);

} // namespace BrowseItem
