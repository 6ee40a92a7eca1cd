#pragma once

#include "PageSearch.h"

#include <QString>

// The readers of single fields of an eBay item page. Each is a pure function of the page text: it finds an
// anchor, then a value after it, by plain text search with eBay's own markers tried in a fixed order, and
// returns text, empty when it found nothing. Numbers come back as digits and the locale's decimal separator.
// `number` is the listing's item number; it only names the listing in log lines. None of them throws.
//
// `head` is the page before the item description with line breaks already flattened. Passing a QString
// upper-cases it once for the call; the refresh passes a PageText it keeps.

// "CHF", "C $", "GBP", "DM", "AU $", "NLG", "ITL", "FRF", "JPY", "EUR" or "USD"; empty after an error.
QString ParseEbayCurrency(const QString& number, const PageSearch::PageText& head);

// The approximate US-dollar figure of a page in another currency, digits only, or empty. Removes every
// non-breaking space from the caller's head first, whether or not a figure is found.
QString GetEbayPriceInUSD(const QString& number, PageSearch::PageText& head);
QString GetEbayPriceInUSD(const QString& number, QString& head);

// The current (or starting) price in the listing's currency, with the given decimal separator, or empty.
QString GetEbayPrice(const QString& number, const PageSearch::PageText& head, const QString& currency,
                     const QString& decimalSeparator, const QString& bidCount);

// The Buy It Now price, "N/A" when the listing offers none, or empty when its price cannot be found.
QString GetEbayBINPrice(const QString& number, const PageSearch::PageText& head, const QString& currency,
                        const QString& decimalSeparator);

// The seller's user ID from the seller box, or empty.
QString ParseEbaySeller(const QString& number, const QString& head);

// The high bidder's user ID, "PRIVATE AUCTION", or empty (also when the link names the seller).
QString GetEbayHighBidder(const QString& number, const PageSearch::PageText& head, const QString& sellerID);

// The smallest bid eBay accepts next, digits only; "0" for a fixed-price or ended listing; a text that is
// not a number when nothing was found. `page` is the whole page, `price` the current price text.
QString GetEbayMinimumBid(const QString& number, const QString& page, const QString& head, const QString& currency,
                          const QString& decimalSeparator, const QString& price, const QString& timeLeft,
                          bool nonAuction);

// Log contexts and lines of the readers.
namespace ItemReaderText {
inline constexpr char16_t kCurrencyContext[] = u"Auction.ParseEbayCurrency";
inline constexpr char16_t kPriceInUSDContext[] = u"Auction.GetEbayPriceInUSD";
inline constexpr char16_t kPriceContext[] = u"Auction.GetEbayPrice";
inline constexpr char16_t kBINPriceContext[] = u"Auction.GetEbayBINPrice";
inline constexpr char16_t kSellerErrorContext[] = u"Auction.ParseEbaySeller";
inline constexpr char16_t kSellerContext[] = u"ParseEbaySeller.ParseEbaySeller";
inline constexpr char16_t kHighBidderContext[] = u"Auction.GetEbayHighBidder";
inline constexpr char16_t kRefreshContext[] = u"Auction.GetEbayAuctionData";

inline constexpr char16_t kNoPrice[] = u"Unable to find price for eBay auction #";
inline constexpr char16_t kNoPriceOrStartingBid[] = u"Unable to find price or starting bid for eBay auction #";
inline constexpr char16_t kNoBINPrice[] = u"Unable to find Buy It Now price for item #";
inline constexpr char16_t kNoSeller[] = u"Unable to find seller for eBay auction #";
inline constexpr char16_t kNoHighBidder2[] = u"Unable to find high bidder (2) for eBay auction #";
inline constexpr char16_t kNoBidIncrement[] = u"Unable to find bid increment for item number ";

inline constexpr char16_t kUSD[] = u"USD";
inline constexpr char16_t kNA[] = u"N/A";
inline constexpr char16_t kPrivateAuction[] = u"PRIVATE AUCTION";
} // namespace ItemReaderText

// The text the price readers look for in the page for a currency: "$" for "USD", else the currency itself.
QString CurrencySearchText(const QString& currency);
