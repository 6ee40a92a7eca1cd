/*
 * Reads one item of eBay's Browse API into the values of a listing. Read first checks whether the
 * answer is whole, meaning it carries buyingOptions. For a compact answer it keeps the title, the
 * seller and the fixed-price flag as the stored Auction has them. It then picks the amounts
 * through ReadAmount and derives Buy It Now, reserve, quantity, time left and minimum bid. It
 * reports the first part a listing cannot do without. EndTime and ClaimsEnded apply the same end
 * rule that Read uses for its time left.
 */
#include "BrowseItem.h"

#include "ItemReaders.h"
#include "core/Money.h"
#include "core/Auction.h"
#include "core/BidStatus.h"
#include "timekeeping/TimeZone.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace BrowseItem {

namespace {

// An amount of the API: its own figure in the listing's currency (before eBay converted it) and, where eBay
// converted it to US dollars, the dollar figure.
struct Amount
{
    // Set only when the API gave a non-empty "value"; an absent amount leaves every field empty.
    bool present = false;
    QString value;    // "12.50", in the listing's currency
    QString currency; // ISO code of the listing's currency
    QString usd;      // the US-dollar figure, when there is one
};

// When eBay converted the amount, the figure before conversion becomes the listing's own. Example:
// value "13.60" USD converted from "10.00" GBP gives value "10.00", currency "GBP", usd "13.60".
// An unconverted "EUR" amount leaves usd empty.
Amount ReadAmount(const QJsonValue& v)
{
    Amount a;
    const QJsonObject o = v.toObject();
    const QString value = o.value(u"value"_s).toString();
    const QString currency = o.value(u"currency"_s).toString();
    // A currency without a value still counts as no amount.
    if (value.isEmpty())
        return a;
    a.present = true;
    const QString fromValue = o.value(u"convertedFromValue"_s).toString();
    const QString fromCurrency = o.value(u"convertedFromCurrency"_s).toString();
    // Both converted-from fields are needed; one alone is read as no conversion.
    if (!fromValue.isEmpty() && !fromCurrency.isEmpty()) {
        a.value = fromValue;
        a.currency = fromCurrency;
        if (currency == u"USD")
            a.usd = value;
    } else {
        a.value = value;
        a.currency = currency;
        if (currency == u"USD")
            a.usd = value;
    }
    return a;
}

// Nothing more to buy: the auction was won, the last item sold. A compact answer shows an end only this way.
bool SoldOut(const QJsonObject& item)
{
    // Only the first availability entry is looked at. When the array is missing, at(0) gives an
    // empty object, so the item is not sold out.
    return item.value(u"estimatedAvailabilities"_s).toArray().at(0).toObject().value(u"estimatedAvailabilityStatus"_s) ==
           u"OUT_OF_STOCK"_s;
}

// An exact match in the buyingOptions array; a compact answer without the array has no option at
// all.
bool HasOption(const QJsonObject& item, const QString& option)
{
    return item.value(u"buyingOptions"_s).toArray().contains(option);
}

} // namespace

// Trimmed and upper-cased first, so " cad" gives "C $". An empty code gives the US-dollar text,
// and any other code such as "EUR" is returned as it stands.
QString PageCurrency(const QString& iso)
{
    const QString code = iso.trimmed().toUpper();
    if (code == u"CAD")
        return u"C $"_s;
    if (code == u"AUD")
        return u"AU $"_s;
    if (code == u"DEM")
        return u"DM"_s;
    return code.isEmpty() ? QString::fromUtf16(ItemReaderText::kUSD) : code;
}

std::optional<DateTime> EndTime(const QJsonObject& item, const Auction& stored)
{
    // Whenever the key is present, its text is parsed as eBay time; only a compact answer without
    // it falls back to the stored end text.
    if (item.contains(u"itemEndDate"_s))
        return EbayTimeFromUtcText(item.value(u"itemEndDate"_s).toString());
    return DateTime::FromText(stored.EndTime().trimmed());
}

bool ClaimsEnded(const QJsonObject& item, const Auction& stored, const DateTime& ebayNow)
{
    const std::optional<DateTime> end = EndTime(item, stored);
    // An end equal to eBay's now already counts as ended.
    return (end && *end <= ebayNow) || SoldOut(item);
}

QString Category(const QJsonObject& item)
{
    // Adult-only is tested first, so an adult listing under eBay Motors gives "X".
    if (item.value(u"adultOnly"_s).toBool())
        return u"X"_s;
    if (item.value(u"categoryPath"_s).toString().startsWith(u"eBay Motors"_s))
        return u"M"_s;
    return QString();
}

bool Read(const QJsonObject& item, const Auction& stored, const DateTime& ebayNow, ListingValues& v,
          QString* missing)
{
    // Whole or compact is decided by the presence of buyingOptions alone.
    const bool whole = item.contains(u"buyingOptions"_s);
    v.nonAuction = whole ? !HasOption(item, u"AUCTION"_s) : stored.EBayNonAuctionItem();
    v.separator = LocaleDecimalSeparator();
    v.title = whole ? item.value(u"title"_s).toString().trimmed() : stored.Description();
    v.seller = whole ? item.value(u"seller"_s).toObject().value(u"username"_s).toString().trimmed()
                     : stored.Seller();
    v.endTime = EndTime(item, stored);

    // A fixed-price listing reads its price from "price" and an auction from "currentBidPrice".
    // The offer is always read from "price", which is compared against the current bid below.
    const Amount current = ReadAmount(item.value(v.nonAuction ? u"price"_s : u"currentBidPrice"_s));
    const Amount offered = ReadAmount(item.value(u"price"_s));
    v.currency = PageCurrency(current.currency);
    v.price = current.value;
    // "0" stands for "no dollar figure" whenever eBay gave no USD amount.
    v.priceInUSD = current.usd.isEmpty() ? u"0"_s : current.usd;
    // "-1" marks a listing without bidding; an auction with no bidCount gives "0".
    v.bidCount = v.nonAuction ? u"-1"_s : QString::number(item.value(u"bidCount"_s).toInt(0));

    // Buy It Now beside an auction: offered while eBay lists the fixed-price option (a compact answer lacks
    // the options: a price apart from the current bid is the offer).
    if (v.nonAuction || stored.EBayNonAuctionItem())
        v.buyItNow = v.price;
    else if (offered.present && (whole ? HasOption(item, u"FIXED_PRICE"_s) : offered.value != current.value))
        v.buyItNow = offered.value;
    else
        v.buyItNow = QString::fromUtf16(ItemReaderText::kNA);

    // With no reservePriceMet field, the reserve keeps whatever value v already held.
    if (item.contains(u"reservePriceMet"_s))
        v.reserve = item.value(u"reservePriceMet"_s).toBool() ? u"RESERVE MET"_s
                                                              : QString::fromUtf16(ListingText::kReserveNotMet);

    const QJsonObject availability = item.value(u"estimatedAvailabilities"_s).toArray().at(0).toObject();
    // Without a quantity in the answer, a fixed-price listing keeps its stored quantity and an
    // auction counts as 1.
    if (availability.contains(u"estimatedAvailableQuantity"_s))
        v.quantity = availability.value(u"estimatedAvailableQuantity"_s).toInt();
    else
        v.quantity = stored.EBayNonAuctionItem() ? stored.Quantity() : 1;

    // Same rule as ClaimsEnded. When the item has not ended and has no end, timeLeft is left as it
    // was.
    const bool ended = (v.endTime && *v.endTime <= ebayNow) || SoldOut(item);
    if (ended)
        v.timeLeft = QString::fromUtf16(ListingText::kItemEnded);
    else if (v.endTime)
        v.timeLeft = ListingRules::TimeLeftText(ebayNow.SecsTo(*v.endTime));

    // An ended listing takes "0". Otherwise the listing-currency figure of minimumPriceToBid is
    // used, or the price when the API gave none.
    const Amount minimum = ReadAmount(item.value(u"minimumPriceToBid"_s));
    if (ended)
        v.minimumBid = u"0"_s;
    else
        v.minimumBid = minimum.present ? minimum.value : v.price;

    // Only the first gap is named, in the order title, end, price, seller. An item lacking both
    // title and seller reports "title".
    QString lacking;
    if (v.title.isEmpty())
        lacking = u"title"_s;
    else if (!v.endTime)
        lacking = u"itemEndDate"_s;
    else if (v.price.isEmpty())
        lacking = v.nonAuction ? u"price"_s : u"currentBidPrice"_s;
    else if (v.seller.isEmpty())
        lacking = u"seller"_s;
    // A null pointer is allowed when the caller only needs the result.
    if (missing)
        *missing = lacking;
    return lacking.isEmpty();
}

} // namespace BrowseItem
