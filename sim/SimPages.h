#pragma once

#include "SimTypes.h"

#include <QString>

// The page writers of the simulator, one family per file. Each writes a page from the markers the
// program's readers search, in the order and forms they expect. Pure functions of their inputs.
//
// Item page variants (SimListing::variants):
//   "currently"        price label "Currently:" instead of "Current bid:"
//   "noQuantityRow"    no quantity row (the "History:" label then marks an auction)
//   "pound"            pound prices written "£12.50" instead of "GBP 12.50"
//   "reserveNotMetAlt" "Reserve not met" instead of "(reserve not yet met)"
//   "descDesc", "descBold", "descNone"  the item description starts at <A NAME="DESC">, at
//                      <b>Description</b> only, or is found only by "Seller assumes all responsibility"
//   "readyToBid"       no "Minimum bid:"; the minimum is read from the "Ready to bid?" box
//   "increment"        neither: only "Bid increment:" (minimum = price + increment)
//   "noMinimum"        none of the three
//   "motorsUrl", "motorsAlt"  eBay Motors marked by the motors script address or an ALT text
//                      (default: "eBay Motors item" in the title)
//   "live"             an eBay Live auction
//   "firewall"         the page is the firewall's refusal
//   "invalidHalf"      an invalid item page with "Invalid Item" but not the database sentence
//   "dutchCells14", "dutchNoUserId", "dutchPlainAmp"  multi-winner page forms (see MultiWinnerPage)
//
// Ended wordings (SimListing::endedWording): "Auction has ended" (auction default), "Item has ended"
// (fixed-price default), "Auction Ended", "This auction has ended", "Bidding is closed for this item",
// "Bidding has ended for this item" (eBay Live default), "Ended:" (an "Ended:" label instead of the time
// left), "Item has been purchased with" (a Buy It Now purchase; default when boughtNow).
namespace SimPages {

struct Context
{
    QString base; // "http://127.0.0.1:PORT", the host every role is served from
    DateTime now; // the simulator's eBay time
};

// Item pages (ItemPage.cpp)
QString ItemPage(const SimListing& listing, const Context& ctx, bool claimEnded = false);
QString AdultLoginPage(const Context& ctx);
QString InvalidItemPage(bool half);
QString FirewallPage();
QString MinimumBidText(const SimListing& listing); // the amount only, "13.00"
Money MinimumBid(const SimListing& listing);

// The multi-winner bidder page and the bid history (ListingPages.cpp)
QString MultiWinnerPage(const SimListing& listing, const Context& ctx);
QString BidHistoryPage(const SimListing& listing, const Context& ctx);

// The official-time page (TimePage.cpp). shown = the eBay time to show.
QString TimePage(const DateTime& shown, SimTimePage::Form form, SimTimePage::Zone zone);

// Sign-in pages (SignInPages.cpp). Answers: "welcome", "inputError", "wrongPassword", "tryAgain".
QString SignInPage(const Context& ctx);
QString SignInAnswerPage(const QString& answer, const QString& userId, const Context& ctx);
QString SignOutPage(const Context& ctx);
// Adult-area answers: "authorized", "askAgain", "refused".
QString AdultLoginAnswerPage(const QString& answer, const Context& ctx);

// Bid pages (BidPages.cpp). Request answers: "review", "reviewSubmit", "reviewConfirm", "reviewNoKey",
// "amountProblem", "listingEnded", "ended", "endedBuyItNow", "invalidItem", "blocked", "unknownError",
// "unavailable", "virtualHost", "empty", "unrecognised", "itemEnded", "auctionEndedBold".
QString BidRequestPage(const QString& answer, const SimListing* listing, const QString& key,
                       const Money& maxBid, int quantity, const Context& ctx);
// Confirmation answers: "high", "high2", "high3", "won", "outbid", "outbid2", "reserveNotMet",
// "reserveNotMet2", "reserveNotMet3", "amountProblem", "badUser", "badPassword", "badUserLink",
// "notRegistered", "notRegisteredMotors", "notConfirmed", "closed", "closed2", "blocked", "unknownError",
// "signInTitle", "signInPage", "highBidderShown", "empty", "unrecognised", "outbidAndHigh" (both wordings).
QString ConfirmPage(const QString& answer, const SimListing* listing, const QString& user,
                    const Money& maxBid, const Context& ctx);
bool IsKnownRequestAnswer(const QString& answer);
bool IsKnownConfirmAnswer(const QString& answer);

// Error pages (ErrorPages.cpp)
QString NotFoundPage();
QString ServerErrorPage();
QString RedirectPage(const QString& location);
QString HomePage(const Context& ctx);

} // namespace SimPages
