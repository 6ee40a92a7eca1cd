/*
 * Holds the fixed texts that the item page refresh searches for, grouped by what they locate:
 * ended listings, adult-login pages, description starts, listing kind, title and end time, bids,
 * reserve, time left, quantity and pages with several winners, plus the entity table that cleans
 * listing titles. Each entry is plain data; the searching code decides case and position.
 * kTitleEntities is applied entry by entry in array order, so "&#38;#60;" becomes "&#60;" at the
 * "&#38;" step and then "<" at the "&#60;" step. "&amp;" comes last, so with one pass per entry
 * "&amp;#39;" ends as the literal "&#39;".
 */
#pragma once

// The markers the item page refresh searches, from eBay's item pages. Their texts and the order they are
// tried in are part of the behaviour.

#include <array>
#include <utility>

namespace ItemPageMarkers {
// Ended listings, searched in the whole page.
constexpr std::array<const char16_t*, 6> kEnded{u"Auction Ended",  u"Item has ended",
                                                u"Auction has ended", u"This auction has ended",
                                                u"Bidding is closed for this item", u"Bidding has ended for this item"};
// Two spellings, with and without the space, because a substring search for one never finds the
// other.
inline constexpr char16_t AdultLogin1[] = u"Adult Login";
inline constexpr char16_t AdultLogin2[] = u"AdultLogin";
// Where the seller's description begins.
inline constexpr char16_t DescriptionAnchor[] = u"<A NAME=\"DESCRIPTION";
// DescriptionAnchor stops before the closing quote, so it also matches longer names that begin
// with DESCRIPTION, but it is not contained in this shorter tag; both entries are needed.
inline constexpr char16_t DescAnchor[] = u"<A NAME=\"DESC\">";
inline constexpr char16_t VehicleDescription[] = u"<b>Vehicle Description</b>";
inline constexpr char16_t BoldDescription[] = u"<B>DESCRIPTION</B>";
inline constexpr char16_t SellerAssumes[] = u"Seller assumes all responsibility";
// Kind of listing.
inline constexpr char16_t QuantityFont1[] = u"Quantity </font>";
inline constexpr char16_t QuantityFont2[] = u"Quantity:</font>";
inline constexpr char16_t HistoryFont[] = u"History:</font></td>";
inline constexpr char16_t QuantityFont3[] = u"Quantity</font>";
inline constexpr char16_t NumberOfBids[] = u"# of bids";
inline constexpr char16_t CurrentBidUpper[] = u"CURRENT BID";
inline constexpr char16_t StartingBidUpper[] = u"STARTING BID";
inline constexpr char16_t WinningBidders[] = u"Winning bidders";
inline constexpr char16_t CurrentBidColon[] = u"Current bid:";
inline constexpr char16_t BidsFont[] = u"bids</font>";
inline constexpr char16_t StartingBidColon[] = u"Starting bid:";
inline constexpr char16_t AvailableUpper[] = u"AVAILABLE";
inline constexpr char16_t InvalidItem[] = u"Invalid Item";
inline constexpr char16_t NotInDatabase[] = u"is invalid or no longer in our database";
inline constexpr char16_t FirewallError[] = u"Firewall Error: Forbidden";
inline constexpr char16_t EbayLive[] = u"eBay Live Auctions";
inline constexpr char16_t MotorsItem[] = u"eBay Motors item";
inline constexpr char16_t MotorsAlt[] = u"\"ALT=\"eBay Motors";
// Title and end time.
inline constexpr char16_t Ends[] = u"(Ends ";
inline constexpr char16_t EndsClose[] = u") - ";
inline constexpr char16_t TitleDash[] = u" - ";
inline constexpr char16_t TagStart[] = u"<";
// Bids.
inline constexpr char16_t BidsLink[] = u" bids</a>";
// " bids</a>" does not contain " bid</a>" because the s sits between "bid" and "</a>", so the
// singular link needs its own entry.
inline constexpr char16_t BidLink[] = u" bid</a>";
inline constexpr char16_t TagEnd[] = u">";
inline constexpr char16_t QuoteTagEnd[] = u"\">";
// Reserve.
inline constexpr char16_t ReserveNotYetMet[] = u"(reserve not yet met)";
inline constexpr char16_t ReserveNotMet[] = u"Reserve not met";
inline constexpr char16_t ReserveMetUpper[] = u"RESERVE MET";
// Time left.
inline constexpr char16_t PurchasedWith[] = u"Item has been purchased with";
inline constexpr char16_t TimeLeft[] = u"Time left";
inline constexpr char16_t BoldUpper[] = u"<B>";
// These repeat texts from kEnded under single names; "Bidding has ended for this item" appears
// here only inside the bold markup of BiddingHasEndedBold.
inline constexpr char16_t AuctionEnded[] = u"Auction Ended";
inline constexpr char16_t ItemHasEnded[] = u"Item has ended";
inline constexpr char16_t AuctionHasEnded[] = u"Auction has ended";
inline constexpr char16_t ThisAuctionHasEnded[] = u"This auction has ended";
inline constexpr char16_t BiddingIsClosed[] = u"Bidding is closed for this item";
inline constexpr char16_t EndedColon[] = u"Ended:";
// The space before the closing tag is part of the text, so "<b>Item has ended</b>" without it does
// not match.
inline constexpr char16_t BoldItemHasEnded[] = u"<b>Item has ended </b>";
inline constexpr char16_t BiddingHasEndedBold[] = u"<b>Bidding has ended for this item</b>";
// Quantity.
inline constexpr char16_t QuantityLabel1[] = u"Quantity </";
inline constexpr char16_t QuantityLabel2[] = u"Quantity:</";
// Unlike the other two labels, this one begins with ">", so it matches only where a tag closes
// right before the word.
inline constexpr char16_t QuantityLabel3[] = u">Quantity</";
inline constexpr char16_t SizeTwo[] = u"size=\"2\">";
inline constexpr char16_t FontEnd[] = u"</font>";
inline constexpr char16_t Available[] = u"available";
inline constexpr char16_t PlaceBid[] = u"Place Bid";
// Several winners.
inline constexpr char16_t SeeHighBidders[] = u"SEE HIGH BIDDERS";
inline constexpr char16_t SeeWinningBiddersList[] = u"SEE WINNING BIDDERS LIST";
inline constexpr char16_t WinningBiddersList[] = u"Winning bidders list";
// The leading ">" and the trailing "</a>" tie the match to a link whose whole text is "Purchases".
inline constexpr char16_t Purchases[] = u">Purchases</a>";
inline constexpr char16_t EbayPayments[] = u"eBay Payments";
inline constexpr char16_t SellerInformationUpper[] = u"SELLER INFORMATION";

// Entities of listing titles, replaced in this order.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 24> kTitleEntities{{
    {u"&#39;", u"'"},       {u"&#34;", u"\""},      {u"&#38;", u"&"},       {u"&#60;", u"<"},
    {u"&#62;", u">"},       {u"&#160;", u" "},      {u"&#161;", u"\u00A1"}, {u"&#162;", u"\u00A2"},
    {u"&#163;", u"\u00A3"}, {u"&#165;", u"\u00A5"}, {u"&#166;", u"\u00A6"}, {u"&#167;", u"\u00A7"},
    {u"&#169;", u"\u00A9"}, {u"&#174;", u"\u00AE"}, {u"&#176;", u"\u00B0"}, {u"&#188;", u"\u00BC"},
    {u"&#189;", u"\u00BD"}, {u"&#190;", u"\u00BE"}, {u"&#191;", u"\u00BF"}, {u"&#248;", u"\u00F8"},
    {u"&#37;", u"%"},       {u"&amp;", u"&"},       {u"&gt;", u">"},        {u"&lt;", u"<"},
}};

} // namespace ItemPageMarkers
