/*
 * Renders the user list pages: a seller's listed items, a bidder's bid items and two My eBay pages
 * for the signed-in user. The pages are built from the simulator's listings and the per-user lists
 * a scenario may give. ParseUserLists reads those lists into SimUserLists, whose lookups prefer a
 * given list and otherwise derive one from the listings. SimCore::UserListPage picks the page by
 * command and finds the user from a parameter or from the session cookie. It then hands item
 * numbers to the SimPages builders, which look each number up again to fill its row.
 */
#include "UserListPages.h"
#include "SimCore.h"
#include "SimText.h"

#include <QJsonArray>
#include <QUrl>

using namespace SimText;
using namespace Qt::Literals::StringLiterals;

namespace {

QString Key(const QString& id)
{
    // Lookup key for user IDs: trimmed and lower-cased, so the lists ignore case and stray spaces.
    return id.trimmed().toLower();
}

bool Same(const QString& a, const QString& b)
{
    // A blank ID on either side never matches: a blank a is refused outright, and a blank b cannot
    // equal a non-blank a.
    return !a.trimmed().isEmpty() && a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString Enc(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Returns the first listing with exactly this item number, or null. The pointer points into the
// list and stays valid only while that list is unchanged.
const SimListing* Find(const QList<SimListing>& listings, const QString& item)
{
    for (const SimListing& l : listings)
        if (l.item == item)
            return &l;
    return nullptr;
}

QString ItemLink(const SimPages::Context& ctx, const QString& item, const QString& tail = QString())
{
    // The separator is written as &amp; because the link is placed inside an href attribute.
    return ctx.base + u"/ws/eBayISAPI.dll?ViewItem&amp;item="_s + item + tail;
}

QString Feedback(const SimPages::Context& ctx, const QString& id)
{
    // The ID is percent-encoded in the address and HTML-escaped in the visible text.
    return u"<a href=\""_s + ctx.base + u"/aw-cgi/eBayISAPI.dll?ViewFeedback&amp;userid="_s + Enc(id) +
           u"\">"_s + Html(id) + u"</a>"_s;
}

// One table row of a listed-items or bid-items page. The number is linked from its own cell and again,
// with the picture anchor, from the title.
QString ListRow(const SimPages::Context& ctx, const QString& item, const SimListing* l, bool withSeller)
{
    QString row = u"<tr bgcolor=\"#EFEFEF\"><td><font size=\"2\"><a href=\""_s + ItemLink(ctx, item) +
                  u"\">"_s + item + u"</a></font></td>"_s;
    // An item number without a listing still gets its linked number and an empty title link, with
    // blank date and price cells, so the columns stay aligned.
    if (l) {
        row += u"<td><font size=\"2\">"_s + ItemDate(l->starts) + u"</font></td><td><font size=\"2\">"_s +
               ItemDate(l->ends) + u"</font></td><td align=\"right\"><font size=\"2\">"_s +
               Price(l->currency, l->price) + u"</font></td>"_s;
    } else {
        row += u"<td></td><td></td><td></td>"_s;
    }
    row += u"<td><font size=\"2\"><a href=\""_s + ItemLink(ctx, item, u"#ebayphotohosting"_s) + u"\">"_s +
           (l ? Html(l->title) : QString()) + u"</a></font></td>"_s;
    if (withSeller)
        row += u"<td><font size=\"2\">"_s + (l ? Feedback(ctx, l->seller) : QString()) + u"</font></td>"_s;
    return row + u"</tr>\n"_s;
}

QString ListPage(const QString& title, const QString& userId, const QStringList& items,
                 const QList<SimListing>& listings, bool withSeller, const SimPages::Context& ctx)
{
    // The title prefix goes in unescaped while the user ID is escaped; the callers in this file
    // pass fixed English prefixes.
    QString p = u"<html><head><title>eBay "_s + title + Html(userId) + u"</title></head>\n<body>\n"_s;
    p += u"<p><font size=\"3\"><b>"_s + title + u"</b>"_s + Feedback(ctx, userId) + u"</font></p>\n"_s;
    p +=
        u"<table border=\"0\" cellpadding=\"2\" width=\"100%\">\n<tr><th>Item#</th><th>Start</th><th>End</th>"
        u"<th>Price</th><th>Title</th>"_s +
        (withSeller ? u"<th>Seller</th>"_s : QString()) + u"</tr>\n"_s;
    for (const QString& item : items)
        p += ListRow(ctx, item, Find(listings, item), withSeller);
    p += u"</table>\n"_s;
    // Another seller's featured listing below the table: linked like the rows, but not part of the list.
    for (const SimListing& l : listings) {
        if (items.contains(l.item))
            continue;
        p += u"<p><font size=\"2\">Featured: <a href=\""_s + ItemLink(ctx, l.item) + u"\">"_s +
             Html(l.title) + u"</a></font></p>\n"_s;
        // Only the first listing outside the list is featured; when every listing is in the list,
        // no featured line appears.
        break;
    }
    return p + u"</body></html>\n"_s;
}

// A row of the bidding-on page; every link carries further parameters after the number. The remove link
// repeats the number.
QString MyEbayRow(const SimPages::Context& ctx, const QString& item, const SimListing* l, bool watch)
{
    QString row = u"<tr>"_s;
    // Watching rows gain a checkbox named after the item number and a Remove link, giving four
    // cells.
    if (watch)
        row += u"<td><input type=\"checkbox\" name=\"item"_s + item + u"\"></td>"_s;
    row += u"<td><font size=\"2\"><a href=\""_s + ItemLink(ctx, item, u"&amp;rd=1"_s) + u"\">"_s +
           (l ? Html(l->title) : item) + u"</a></font></td><td><font size=\"2\">"_s +
           (l ? Price(l->currency, l->price) : QString()) + u"</font></td>"_s;
    if (watch)
        row += u"<td><font size=\"2\"><a href=\""_s + ctx.base + u"/ws/eBayISAPI.dll?MakeTrack&amp;item="_s +
               item + u"&amp;remove=1\">Remove</a></font></td>"_s;
    return row + u"</tr>\n"_s;
}

QString Section(const QString& heading, bool span)
{
    // Two heading styles for the same row; the scenario's watchHeading chooses between them.
    return span ? u"<tr><td colspan=\"4\" bgcolor=\"#99CCFF\"><span class=\"title\">"_s + heading +
                      u"</span></td></tr>\n"_s
                : u"<tr><td colspan=\"4\" bgcolor=\"#99CCFF\"><b><font size=\"3\">"_s + heading +
                      u"</font></b></td></tr>\n"_s;
}

QStringList ReadItems(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& e : v.toArray()) {
        // JSON numbers become integer text (123 gives "123") and strings are trimmed. Other values
        // turn into empty text and are dropped along with blanks.
        const QString item = e.isDouble() ? QString::number(qint64(e.toDouble())) : e.toString().trimmed();
        if (!item.isEmpty())
            out << item;
    }
    return out;
}

bool ReadLists(const QJsonObject& root, const QString& key, QHash<QString, QStringList>& out, QString* error)
{
    const QJsonValue v = root.value(key);
    // An absent key leaves the map untouched and is not an error.
    if (v.isUndefined())
        return true;
    if (!v.isObject()) {
        if (error)
            *error = key + u": not an object of user IDs"_s;
        return false;
    }
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isArray()) {
            if (error)
                *error = key + u": "_s + it.key() + u": not a list of item numbers"_s;
            return false;
        }
        // Keys go through Key, so two IDs that differ only in case or spacing collide, and the
        // later one replaces the earlier.
        out.insert(Key(it.key()), ReadItems(it.value()));
    }
    return true;
}

} // namespace

QStringList SimUserLists::SellerItems(const QString& id, const QList<SimListing>& listings) const
{
    // A scenario's list, even an empty one, replaces the derived list; otherwise the user's own
    // listings are collected in listing order.
    if (const auto it = sellers.constFind(Key(id)); it != sellers.cend())
        return *it;
    QStringList out;
    for (const SimListing& l : listings)
        if (Same(l.seller, id))
            out << l.item;
    return out;
}

QStringList SimUserLists::BidderItems(const QString& id, const QList<SimListing>& listings) const
{
    if (const auto it = bidders.constFind(Key(id)); it != bidders.cend())
        return *it;
    QStringList out;
    // A listing counts when the user is its high bidder or appears anywhere in its bid history.
    for (const SimListing& l : listings) {
        bool bid = Same(l.highBidder, id);
        for (const SimBid& b : l.history)
            bid = bid || Same(b.user, id);
        if (bid)
            out << l.item;
    }
    return out;
}

// nullopt means no list was given, and BiddingOnPage then leaves out the watching section
// entirely; an empty list shows the "not watching" line instead.
std::optional<QStringList> SimUserLists::WatchItems(const QString& id) const
{
    if (const auto it = watching.constFind(Key(id)); it != watching.cend())
        return *it;
    return std::nullopt;
}

bool ParseUserLists(const QJsonObject& root, SimUserLists& out, QString* error)
{
    // Parses into a local copy and assigns out only at the end, so out is left as it was on any
    // error.
    SimUserLists lists;
    if (!ReadLists(root, u"sellerLists"_s, lists.sellers, error) ||
        !ReadLists(root, u"bidderLists"_s, lists.bidders, error) ||
        !ReadLists(root, u"watchLists"_s, lists.watching, error))
        return false;
    // A missing or non-string watchHeading means "font"; the check ignores case.
    const QString heading = root.value(u"watchHeading"_s).toString(u"font"_s).toLower();
    if (heading != u"font" && heading != u"span") {
        if (error)
            *error = u"watchHeading: \"font\" or \"span\", not \""_s + heading + u'"';
        return false;
    }
    lists.watchHeadingSpan = heading == u"span";
    out = lists;
    return true;
}

namespace SimPages {

QString SellerListPage(const QString& sellerId, const QStringList& items, const QList<SimListing>& listings,
                       const Context& ctx)
{
    return ListPage(u"Items for sale by "_s, sellerId, items, listings, false, ctx);
}

QString BidderListPage(const QString& bidderId, const QStringList& items, const QList<SimListing>& listings,
                       const Context& ctx)
{
    return ListPage(u"Items bid on by "_s, bidderId, items, listings, true, ctx);
}

// The user ID is percent-encoded once and reused in the query of every link.
QString MyEbayAccountPage(const QString& userId, const Context& ctx)
{
    const QString id = Enc(userId);
    const QString isapi = ctx.base + u"/aw-cgi/ebayISAPI.dll?"_s;
    return u"<html><head><title>My eBay - Account</title></head>\n<body>\n"
           u"<p><font size=\"4\"><b>My eBay</b></font> <font size=\"2\">for "_s +
           Html(userId) +
           u"</font></p>\n<table border=\"0\" cellpadding=\"4\"><tr>\n"
           u"<td><a href=\""_s +
           ctx.base + u"/ws/ebayISAPI.dll?MyEbayAccount&amp;userid="_s + id +
           u"\"><b>Account</b></a></td>\n<td><a href=\""_s + isapi + u"MyeBayItemsBiddingOn&amp;userid="_s +
           id +
           u"&amp;first=N&amp;sellerSort=3&amp;bidderSort=3&amp;watchSort=3&amp;dayssince=2\">Bidding / "
           u"Watching</a></td>\n<td><a href=\""_s +
           isapi + u"MyeBayItemsSelling&amp;userid="_s + id +
           u"\">Selling</a></td>\n</tr></table>\n"
           u"<p><font size=\"2\">Your account balance is US $0.00.</font></p>\n</body></html>\n"_s;
}

QString BiddingOnPage(const QString& userId, const QStringList& bidOn,
                      const std::optional<QStringList>& watching, const QStringList& won, bool headingSpan,
                      const QList<SimListing>& listings, const Context& ctx)
{
    QString p = u"<html><head><title>My eBay - Bidding / Watching</title></head>\n<body>\n"
                u"<p><font size=\"4\"><b>My eBay</b></font> <font size=\"2\">for "_s +
                Html(userId) + u"</font></p>\n<table border=\"1\" cellpadding=\"2\" width=\"100%\">\n"_s;
    // Sections come in a fixed order: bidding, then watching when a list exists, then won; the
    // watching part also gets a delete-button row.
    p += Section(u"Items I'm Bidding On"_s, headingSpan);
    for (const QString& item : bidOn)
        p += MyEbayRow(ctx, item, Find(listings, item), false);
    if (watching) {
        p += Section(u"Items I'm Watching"_s, headingSpan);
        if (watching->isEmpty())
            p +=
                u"<tr><td colspan=\"4\"><font size=\"2\">You are not watching any items.</font></td></tr>\n"_s;
        for (const QString& item : *watching)
            p += MyEbayRow(ctx, item, Find(listings, item), true);
        p += u"<tr><td colspan=\"4\"><input type=\"submit\" value=\"Delete selected items\"></td></tr>\n"_s;
    }
    p += Section(u"Items I've Won"_s, headingSpan);
    for (const QString& item : won)
        p += MyEbayRow(ctx, item, Find(listings, item), false);
    return p + u"</table>\n</body></html>\n"_s;
}

} // namespace SimPages

std::optional<QString> SimCore::UserListPage(const QString& command, const SimRequest& request,
                                             const Params& params)
{
    const SimPages::Context ctx = ContextLocked();
    // command is compared against lower-case names. When userid appears several times the last one
    // wins, and a missing one gives an empty ID.
    if (command == u"viewlisteditems" || command == u"viewbiditems") {
        QString id;
        for (const auto& p : params)
            if (p.first.compare(u"userid"_s, Qt::CaseInsensitive) == 0)
                id = p.second.trimmed();
        return command == u"viewlisteditems"
                   ? SimPages::SellerListPage(id, m_userLists.SellerItems(id, m_listings), m_listings, ctx)
                   : SimPages::BidderListPage(id, m_userLists.BidderItems(id, m_listings), m_listings, ctx);
    }
    if (command != u"myebayaccount" && command != u"myebayitemsbiddingon")
        return std::nullopt;
    // My eBay shows the signed-in user's own pages, whatever the address names; others get the sign-in page.
    const Session* s = FindSession(request.cookie);
    if (!s || !s->signedIn)
        return SimPages::SignInPage(ctx);
    if (command == u"myebayaccount")
        return SimPages::MyEbayAccountPage(s->user, ctx);
    // Won items are ended listings whose high bidder is the user. They are removed from the
    // bidding list, so each item appears in only one section.
    QStringList won;
    for (const SimListing& l : m_listings)
        if (l.IsEnded(ctx.now) && Same(l.highBidder, s->user))
            won << l.item;
    QStringList bidOn = m_userLists.BidderItems(s->user, m_listings);
    for (const QString& item : won)
        bidOn.removeAll(item);
    return SimPages::BiddingOnPage(s->user, bidOn, m_userLists.WatchItems(s->user), won,
                                   m_userLists.watchHeadingSpan, m_listings, ctx);
}
