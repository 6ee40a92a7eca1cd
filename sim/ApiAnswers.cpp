/*
 * Builds the JSON bodies of the simulator's REST answers: one listing as the Browse API gives it,
 * eBay's error envelope, and the OAuth token or OAuth error. ItemJson does most of the work. It
 * takes the price the item page would show from ShownPrice and OffersBuyItNow, passes every amount
 * through an Amounts built for the requested marketplace's currency, and adds the item id, a
 * Revision hash and the availability. Compact answers stop before the descriptive fields. The only
 * shared data are constant tables, so each call depends on nothing but its arguments.
 */
#include "ApiAnswers.h"
#include "SimText.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace SimText;

namespace SimApi {

namespace {

// A marketplace id and the ISO currency that MarketplaceCurrency reports for it.
struct Market
{
    const char* id;
    const char* currency;
};
// The marketplaces of the sites the program knows, and where a listing of a currency is listed.
constexpr Market kMarkets[] = {
    {"EBAY_US", "USD"}, {"EBAY_GB", "GBP"}, {"EBAY_CA", "CAD"}, {"EBAY_AU", "AUD"}, {"EBAY_DE", "EUR"},
    {"EBAY_IT", "EUR"}, {"EBAY_AT", "EUR"}, {"EBAY_FR", "EUR"}, {"EBAY_BE", "EUR"}, {"EBAY_NL", "EUR"},
    {"EBAY_ES", "EUR"}, {"EBAY_CH", "CHF"}, {"EBAY_IE", "EUR"},
};

// Searches the table in order and falls back to EBAY_US for any currency it lacks, USD included.
// All euro listings go to EBAY_DE, while older codes keep their home sites: "NLG" gives "EBAY_NL".
QString ListingMarketplace(const QString& isoCurrency)
{
    static const QList<QPair<QString, QString>> home = {
        {QStringLiteral("GBP"), QStringLiteral("EBAY_GB")}, {QStringLiteral("CAD"), QStringLiteral("EBAY_CA")},
        {QStringLiteral("AUD"), QStringLiteral("EBAY_AU")}, {QStringLiteral("EUR"), QStringLiteral("EBAY_DE")},
        {QStringLiteral("DEM"), QStringLiteral("EBAY_DE")}, {QStringLiteral("CHF"), QStringLiteral("EBAY_CH")},
        {QStringLiteral("NLG"), QStringLiteral("EBAY_NL")}, {QStringLiteral("ITL"), QStringLiteral("EBAY_IT")},
        {QStringLiteral("FRF"), QStringLiteral("EBAY_FR")},
    };
    for (const auto& [currency, market] : home)
        if (currency == isoCurrency)
            return market;
    return QStringLiteral("EBAY_US");
}

bool IsFixed(const SimListing& l)
{
    // The comparison is exact and case-sensitive, so "Fixed" counts as an auction.
    return l.kind == QLatin1String("fixed");
}

// What the item page shows as the price: the fixed price, else the current bid or the starting bid.
Money ShownPrice(const SimListing& l)
{
    if (IsFixed(l))
        return l.buyItNow.value_or(l.price);
    if (l.bids > 0)
        return l.price;
    // With no bids and a zero starting bid the current price is shown: start 0 and price 12 show
    // 12.
    return l.startPrice.IsZero() ? l.price : l.startPrice;
}

// Buy It Now beside an auction is offered while nobody has bid, as the page shows it.
bool OffersBuyItNow(const SimListing& l)
{
    // Testing bids <= 0 treats a negative count the same as no bids.
    return !IsFixed(l) && l.buyItNow && l.bids <= 0;
}

// An amount in the listing's currency, converted to the marketplace's where the listing shows a US-dollar
// figure; without one eBay's figure stays in the listing's own currency.
class Amounts
{
public:
    // Conversion is switched on only if four things hold: the listing's currency differs from the
    // marketplace's, the marketplace's is USD, the listing has a US-dollar figure, and the shown
    // price is non-zero. The last check keeps operator() from dividing by zero. In every other
    // case amounts stay in the listing's currency.
    Amounts(const SimListing& l, const QString& marketCurrency)
        : m_currency(IsoCurrency(l.currency)), m_market(marketCurrency)
    {
        const Money shown = ShownPrice(l);
        if (m_currency != m_market && m_market == QLatin1String("USD") && l.usdPrice && !shown.IsZero()) {
            m_shown = shown;
            m_usd = *l.usdPrice;
            m_convert = true;
        }
    }

    QJsonObject operator()(const Money& amount) const
    {
        QJsonObject o;
        if (!m_convert) {
            o.insert(QStringLiteral("value"), ApiAmount(amount));
            o.insert(QStringLiteral("currency"), m_currency);
            return o;
        }
        // The shown price maps exactly to the US-dollar figure, and any other amount is scaled by
        // the same ratio and rounded to cents. With 10.00 GBP shown as 13.00 USD, a minimum bid of
        // 10.50 becomes 10.50 × 13 / 10 = 13.65 USD.
        const Money converted = amount == m_shown
                                    ? m_usd
                                    : Money::FromDouble(amount.ToDouble() * m_usd.ToDouble() / m_shown.ToDouble())
                                          .Rounded(2);
        o.insert(QStringLiteral("value"), ApiAmount(converted));
        o.insert(QStringLiteral("currency"), m_market);
        o.insert(QStringLiteral("convertedFromValue"), ApiAmount(amount));
        o.insert(QStringLiteral("convertedFromCurrency"), m_currency);
        return o;
    }

private:
    QString m_currency;
    QString m_market;
    bool m_convert = false;
    // m_shown and m_usd hold meaningful values only when m_convert is set.
    Money m_shown;
    Money m_usd;
};

} // namespace

bool IsApiPath(const QString& path)
{
    // Any path under these prefixes counts as the API, so ApiRoute answers an unknown one with a
    // 404 envelope instead of handing it on.
    return path.startsWith(QLatin1String("/identity/")) || path.startsWith(QLatin1String("/buy/"));
}

QString ItemId(const QString& number)
{
    // For example, "123" gives "v1|123|0".
    return QStringLiteral("v1|") + number + QStringLiteral("|0");
}

QString NumberOfItemId(const QString& itemId)
{
    const QStringList parts = itemId.split(QLatin1Char('|'));
    // Only the part count, the "v1" and a non-empty number are checked, and the third part is
    // ignored, so "v1|123|5" still gives "123".
    if (parts.size() != 3 || parts[0] != QLatin1String("v1") || parts[1].isEmpty())
        return QString();
    return parts[1];
}

QString MarketplaceCurrency(const QString& marketplaceId)
{
    // The id is trimmed and upper-cased first, so " ebay_gb " gives GBP. An empty or unknown id
    // gives USD.
    const QString wanted = marketplaceId.trimmed().toUpper();
    for (const Market& m : kMarkets)
        if (wanted == QLatin1String(m.id))
            return QLatin1String(m.currency);
    return QStringLiteral("USD");
}

QString Revision(const SimListing& l)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Price and bids are left out of the hash, so bidding alone keeps the revision. The first bid
    // still changes it, because that bid ends the Buy It Now offer.
    for (const QString& part : {l.title, l.ends.ToText(), l.seller, l.kind, l.currency,
                                OffersBuyItNow(l) ? QStringLiteral("bin") : QString()})
        hash.addData((part + QLatin1Char('\n')).toUtf8());
    // The revision is the first 12 hex digits of the SHA-1 of the newline-terminated fields.
    return QString::fromLatin1(hash.result().toHex().left(12));
}

QByteArray ItemJson(const SimListing& l, const SimPages::Context& ctx, const QString& marketplaceId,
                    bool compact, bool claimEnded)
{
    const bool fixed = IsFixed(l);
    // claimEnded marks even a running listing as ended, which removes the Buy It Now offer and the
    // minimum bid and reports the item as out of stock.
    const bool ended = claimEnded || l.IsEnded(ctx.now);
    const Amounts amount(l, MarketplaceCurrency(marketplaceId));

    QJsonObject o;
    o.insert(QStringLiteral("itemId"), ItemId(l.item));
    o.insert(QStringLiteral("legacyItemId"), l.item);
    o.insert(QStringLiteral("sellerItemRevision"), Revision(l));
    o.insert(QStringLiteral("itemWebUrl"), ctx.base + QStringLiteral("/ws/eBayISAPI.dll?ViewItem&item=") + l.item);
    o.insert(QStringLiteral("itemCreationDate"), ApiDate(UtcFromPacific(l.starts)));

    const bool binOffered = OffersBuyItNow(l) && !ended;
    // An auction that still offers Buy It Now reports the Buy It Now price as "price" and the
    // page's figure as currentBidPrice. With Buy It Now at 50, a start of 10 and no bids, these
    // are 50 and 10.
    o.insert(QStringLiteral("price"), amount(fixed || binOffered ? l.buyItNow.value_or(l.price) : ShownPrice(l)));
    if (!fixed) {
        o.insert(QStringLiteral("currentBidPrice"), amount(ShownPrice(l)));
        // A negative bid count is reported as 0.
        o.insert(QStringLiteral("bidCount"), qMax(0, l.bids));
        // Bidders are counted from the history without regard to case, so "Bob" and "bob" count
        // once.
        QSet<QString> bidders;
        for (const SimBid& b : l.history)
            bidders.insert(b.user.toLower());
        o.insert(QStringLiteral("uniqueBidderCount"), int(bidders.size()));
        if (!ended)
            o.insert(QStringLiteral("minimumPriceToBid"), amount(SimPages::MinimumBid(l)));
        // reservePriceMet appears only when the listing has a reserve or an explicit override.
        // Without the override, the reserve counts as met only once there is a bid and the price
        // has reached the reserve.
        if (!l.reserve.IsZero() || l.reserveMet.has_value())
            o.insert(QStringLiteral("reservePriceMet"), l.reserveMet.value_or(l.bids > 0 && l.price >= l.reserve));
    }
    QJsonObject availability;
    availability.insert(QStringLiteral("estimatedAvailabilityStatus"),
                        ended ? QStringLiteral("OUT_OF_STOCK") : QStringLiteral("IN_STOCK"));
    availability.insert(QStringLiteral("estimatedAvailableQuantity"), l.quantity);
    if (fixed)
        availability.insert(QStringLiteral("estimatedSoldQuantity"), l.sold);
    o.insert(QStringLiteral("estimatedAvailabilities"), QJsonArray{availability});

    if (!compact) {
        o.insert(QStringLiteral("title"), l.title);
        // A claimed end is moved to at most a minute before now, which keeps the end date
        // consistent with OUT_OF_STOCK.
        const DateTime end = claimEnded ? qMin(l.ends, ctx.now.AddSecs(-60)) : l.ends;
        o.insert(QStringLiteral("itemEndDate"), ApiDate(UtcFromPacific(end)));
        // The listing marketplace comes from the listing's own currency, not from the marketplace
        // the caller asked for.
        o.insert(QStringLiteral("listingMarketplaceId"), ListingMarketplace(IsoCurrency(l.currency)));
        QJsonArray options;
        if (!fixed)
            options.append(QStringLiteral("AUCTION"));
        if (fixed || binOffered)
            options.append(QStringLiteral("FIXED_PRICE"));
        o.insert(QStringLiteral("buyingOptions"), options);
        QJsonObject seller;
        seller.insert(QStringLiteral("username"), l.seller);
        seller.insert(QStringLiteral("feedbackScore"), l.sellerFeedback);
        seller.insert(QStringLiteral("feedbackPercentage"), QStringLiteral("100.0"));
        o.insert(QStringLiteral("seller"), seller);
        o.insert(QStringLiteral("categoryPath"), l.kind == QLatin1String("motors")
                                                     ? QStringLiteral("eBay Motors|Cars & Trucks")
                                                     : QStringLiteral("Collectibles|Decorative Collectibles"));
        o.insert(QStringLiteral("adultOnly"), l.kind == QLatin1String("adult"));
        o.insert(QStringLiteral("condition"), QStringLiteral("Used"));
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray ErrorEnvelope(int errorId, const QString& domain, const QString& category, const QString& message,
                         const QString& longMessage, const QList<QPair<QString, QString>>& parameters)
{
    QJsonObject e;
    e.insert(QStringLiteral("errorId"), errorId);
    e.insert(QStringLiteral("domain"), domain);
    e.insert(QStringLiteral("category"), category);
    e.insert(QStringLiteral("message"), message);
    // longMessage and parameters are left out of the JSON when they are empty.
    if (!longMessage.isEmpty())
        e.insert(QStringLiteral("longMessage"), longMessage);
    if (!parameters.isEmpty()) {
        QJsonArray list;
        for (const auto& [name, value] : parameters)
            list.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
        e.insert(QStringLiteral("parameters"), list);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("errors"), QJsonArray{e}}}).toJson(QJsonDocument::Compact);
}

QByteArray TokenJson(const QByteArray& token, qint64 expiresInSecs)
{
    QJsonObject o;
    // The token bytes are written out as Latin-1 text, and expires_in counts seconds.
    o.insert(QStringLiteral("access_token"), QString::fromLatin1(token));
    o.insert(QStringLiteral("expires_in"), expiresInSecs);
    o.insert(QStringLiteral("token_type"), QStringLiteral("Application Access Token"));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray OAuthError(const QString& error, const QString& description)
{
    QJsonObject o;
    o.insert(QStringLiteral("error"), error);
    o.insert(QStringLiteral("error_description"), description);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace SimApi
