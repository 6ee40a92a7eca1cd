#pragma once

#include "SimPages.h"
#include "SimTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <optional>

// Which listings a seller's listed-items page, a bidder's bid-items page and a user's watch list hold.
// Scenario keys:
//   "sellerLists": {"sam_seller": ["4100000001", ...]}   without an entry: the listings the user sells
//   "bidderLists": {"joe_bidder": [...]}                  without an entry: the listings the user bid on
//   "watchLists":  {"demo_buyer": [...]}                  without an entry: the page has no watch list
//   "watchHeading": "font" | "span"                       how the watch-list heading is closed
// Numbers that are no listing of the simulator are listed all the same (eBay lists items it no longer
// shows), with an empty title.
struct SimUserLists
{
    QHash<QString, QStringList> sellers; // keyed by the lower-cased user ID
    QHash<QString, QStringList> bidders;
    QHash<QString, QStringList> watching;
    bool watchHeadingSpan = false;

    QStringList SellerItems(const QString& id, const QList<SimListing>& listings) const;
    QStringList BidderItems(const QString& id, const QList<SimListing>& listings) const;
    // nullopt when the user watches nothing the scenario names: the page then has no watch-list section.
    std::optional<QStringList> WatchItems(const QString& id) const;
};

// Reads the keys above from a scenario's root object. False with a message when one is malformed.
bool ParseUserLists(const QJsonObject& root, SimUserLists& out, QString* error);

namespace SimPages {

// A seller's listed items (ViewListedItems): a table row per item whose number is linked twice (the second
// time with a "#" anchor), the seller's feedback link, and after the table a featured item of another
// seller, which is no part of the list.
QString SellerListPage(const QString& sellerId, const QStringList& items, const QList<SimListing>& listings,
                       const Context& ctx);
// The items a bidder has bid on (ViewBidItems): the same table form, each row also linking the seller.
QString BidderListPage(const QString& bidderId, const QStringList& items, const QList<SimListing>& listings,
                       const Context& ctx);
// The My eBay account page of a signed-in user, linking the bidding-on page.
QString MyEbayAccountPage(const QString& userId, const Context& ctx);
// The bidding-on page: the items bid on, the watch list (when there is one) ending at the "Delete selected
// items" button, then the items won.
QString BiddingOnPage(const QString& userId, const QStringList& bidOn,
                      const std::optional<QStringList>& watching, const QStringList& won, bool headingSpan,
                      const QList<SimListing>& listings, const Context& ctx);

} // namespace SimPages
