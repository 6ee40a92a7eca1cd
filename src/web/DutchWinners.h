#pragma once

#include <QString>

// The reading of eBay's high-bidder page of a listing with several winners (a multiple-item auction or a
// fixed-price listing with several purchases). Pure: the page is fetched by the refresh.

struct DutchWinnersQuery
{
    QString Number;         // the item number, for log lines
    QString SellerID;       // the seller's user ID; the seller is never taken as a winner
    QString EbayID;         // the user's own IDs to look for among the winners
    QString MyBidUserID;
    bool CountUnitsSold = false;
    QString FeedbackLink;   // the full feedback-page address that starts the scan on pages without "User ID"
};

struct DutchWinners
{
    QString BidCount;   // replaced only when empty or "0"
    qint32 Quantity = 0; // replaced only when below 1
    QString HighBidder; // set only when the user is among the winners, as the page spells the ID
    qint16 UnitsSold = 0;
};

// Completes `result` from the page as the refresh uses it. An empty page changes nothing and gives 0 units.
// Units sold are a 16-bit sum: a page whose units do not fit raises MorvaskError 6 "Overflow", which ends
// the refresh like any error inside it.
void ReadDutchWinnersPage(const QString& page, const DutchWinnersQuery& query, DutchWinners& result);

namespace DutchWinnersText {
inline constexpr char16_t kPath[] = u"/aw-cgi/eBayISAPI.dll?ViewBidsDutchHighBidder&item=";
inline constexpr char16_t kPathEnd[] = u"&ed=";
inline constexpr char16_t kFeedbackPath[] = u"/aw-cgi/eBayISAPI.dll?ViewFeedback&amp;userid=";
inline constexpr char16_t kContext[] = u"Auction.GetEbayAuctionData";
inline constexpr char16_t kNoEndPosition[] = u"Unable to find high bidder end position for eBay dutch auction #";
} // namespace DutchWinnersText
