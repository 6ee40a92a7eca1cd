/*
 * Renders the simulated item page, the adult sign-in, invalid-item and firewall pages, and works
 * out the minimum next bid. ItemPage returns one of the short pages for the firewall variant or
 * the invalid kind. Otherwise it assembles one long string in a fixed order: title with end time,
 * navigation, price row, quantity and history, time left, bidder, seller box, bid or buy form,
 * then the description. Most wording comes from the listing's kind and its variant tags checked
 * through HasVariant, so one scenario tag can switch a label that page readers key on. The helpers
 * in the anonymous namespace only format strings and share no state.
 */
#include "SimPages.h"
#include "SimText.h"

#include <QUrl>

using namespace SimText;

namespace SimPages {

namespace {

// Every link to the ISAPI endpoint starts at ctx.base, so the pages point back at whatever host
// the context names.
QString Isapi(const Context& ctx)
{
    return ctx.base + QStringLiteral("/aw-cgi/eBayISAPI.dll");
}

// The user ID is percent-encoded for the query string; callers escape the visible link text
// separately with Html.
QString FeedbackLink(const Context& ctx, const QString& user)
{
    return Isapi(ctx) + QStringLiteral("?ViewFeedback&userid=") +
           QString::fromLatin1(QUrl::toPercentEncoding(user));
}

// One label cell and one value cell of the item table.
QString Row(const QString& label, const QString& value)
{
    return QStringLiteral("<tr><td width=\"20%\"><font size=\"2\">") + label +
           QStringLiteral("</font></td><td width=\"80%\"><font size=\"2\">") + value +
           QStringLiteral("</font></td></tr>\n");
}

// The pound variant applies only to GBP listings, and writes the pound sign before the bare amount
// instead of the currency code; every other listing goes through Price.
QString PriceText(const SimListing& l, const Money& m)
{
    if (l.HasVariant(QStringLiteral("pound")) && l.currency == QLatin1String("GBP"))
        return QString(QChar(0xA3)) + Amount(m);
    return Price(l.currency, m);
}

// Precedence runs: an explicit endedWording, then a Buy It Now purchase, then the live variant,
// then fixed-price, then the auction default. ItemPage compares the result with exact strings, so
// changing a wording here changes which banner and time-left row it emits.
QString EndedWording(const SimListing& l)
{
    if (!l.endedWording.isEmpty())
        return l.endedWording;
    if (l.boughtNow)
        return QStringLiteral("Item has been purchased with");
    if (l.HasVariant(QStringLiteral("live")))
        return QStringLiteral("Bidding has ended for this item");
    if (l.kind == QLatin1String("fixed"))
        return QStringLiteral("Item has ended");
    return QStringLiteral("Auction has ended");
}

// Returns empty when there is no reserve and no explicit reserveMet, so no note is shown. An
// explicit reserveMet wins; without one the reserve counts as met only with at least one bid and
// price at or above reserve. Example: price 10.00, reserve 10.00, bids 1 gives met; the same with
// bids 0 gives not met.
QString ReserveText(const SimListing& l)
{
    if (l.reserve.IsZero() && !l.reserveMet.has_value())
        return QString();
    const bool met = l.reserveMet.value_or(l.bids > 0 && l.price >= l.reserve);
    if (met)
        return QStringLiteral(" <font size=\"2\">(Reserve met)</font>");
    if (l.HasVariant(QStringLiteral("reserveNotMetAlt")))
        return QStringLiteral(" <font size=\"2\" color=\"#ff0000\">Reserve not met</font>");
    return QStringLiteral(" <font size=\"2\" color=\"#ff0000\">(reserve not yet met)</font>");
}

// Motors is checked before the desc variants, which are checked in the order shown. descNone
// replaces the heading with the responsibility line, which is why ItemPage skips its own copy of
// that line for descNone.
QString DescriptionStart(const SimListing& l)
{
    if (l.kind == QLatin1String("motors"))
        return QStringLiteral("<table width=\"100%\"><tr><td bgcolor=\"#99ccff\"><font size=\"3\"><b>Vehicle "
                              "Description</b></font></td></tr></table>\n");
    if (l.HasVariant(QStringLiteral("descDesc")))
        return QStringLiteral("<A NAME=\"DESC\"></A><table width=\"100%\"><tr><td bgcolor=\"#99ccff\"><font "
                              "size=\"3\"><b>Item Description</b></font></td></tr></table>\n");
    if (l.HasVariant(QStringLiteral("descBold")))
        return QStringLiteral("<table width=\"100%\"><tr><td bgcolor=\"#99ccff\"><font "
                              "size=\"3\"><b>Description</b></font></td></tr></table>\n");
    if (l.HasVariant(QStringLiteral("descNone")))
        return QStringLiteral(
            "<p><font size=\"1\">Seller assumes all responsibility for listing this item.</font></p>\n");
    return QStringLiteral(
        "<a name=\"description\"></a><table width=\"100%\"><tr><td bgcolor=\"#99ccff\"><font "
        "size=\"3\"><b>Description</b></font></td></tr></table>\n");
}

QString DefaultDescription()
{
    // Words the readers look for, kept where a reader that cut the page at the description never sees them.
    return QStringLiteral(
        "Currently in its original box. Reserve not met? Ask the seller. "
        "Winning bidders list on request. High bidder pays shipping. Quantity: 7 available.");
}

} // namespace

// An explicit minimumBid always wins. With no bids the answer is startPrice, or price when
// startPrice is zero; with bids it is price plus BidIncrement(price). Fixed listings hold bids of
// -1 after reading, so they take the no-bid branch.
Money MinimumBid(const SimListing& l)
{
    if (l.minimumBid)
        return *l.minimumBid;
    if (l.bids <= 0)
        return l.startPrice.IsZero() ? l.price : l.startPrice;
    return l.price + BidIncrement(l.price);
}

QString MinimumBidText(const SimListing& l)
{
    return Amount(MinimumBid(l));
}

// The form sends MfcISAPICommand=AdultLogin with userid and password as GET parameters to the
// ISAPI endpoint.
QString AdultLoginPage(const Context& ctx)
{
    return QStringLiteral("<html><head><title>eBay Adult Login</title></head>\n<body>\n"
                          "<h2>Mature Audiences</h2>\n"
                          "<p>To view this item you must sign in to the Adult Login area.</p>\n"
                          "<form method=\"get\" action=\"") +
           Isapi(ctx) +
           QStringLiteral("\"><input type=hidden name=\"MfcISAPICommand\" value=\"AdultLogin\">\n"
                          "<p>Enter your User ID and Password</p>\n"
                          "User ID: <input type=text name=\"userid\"> Password: <input type=password "
                          "name=\"password\">\n"
                          "<input type=submit value=\"Continue\"></form>\n</body></html>\n");
}

// half swaps only the middle sentence; the title and the closing sentence are the same in both
// forms.
QString InvalidItemPage(bool half)
{
    QString page = QStringLiteral(
        "<html><head><title>eBay - Invalid Item</title></head>\n<body>\n"
        "<table><tr><td><font size=\"4\"><b>Invalid Item</b></font></td></tr>\n<tr><td><font size=\"2\">");
    if (half)
        page += QStringLiteral("The item you requested could not be shown.");
    else
        page += QStringLiteral("The item you requested is invalid or no longer in our database.");
    page += QStringLiteral(
        " Please check the item number and try again.</font></td></tr></table>\n</body></html>\n");
    return page;
}

QString FirewallPage()
{
    return QStringLiteral("<html><head><title>Firewall Error</title></head>\n<body>\n"
                          "<h2>Firewall Error: Forbidden</h2>\n"
                          "<p>The request was refused by the firewall.</p>\n</body></html>\n");
}

// claimEnded forces the ended layout even while l.ends is still after ctx.now. The firewall and
// invalid checks come first, so those listings never reach the full page.
QString ItemPage(const SimListing& l, const Context& ctx, bool claimEnded)
{
    if (l.HasVariant(QStringLiteral("firewall")))
        return FirewallPage();
    if (l.kind == QLatin1String("invalid"))
        return InvalidItemPage(l.HasVariant(QStringLiteral("invalidHalf")));

    const bool fixed = l.kind == QLatin1String("fixed");
    const bool multi = l.kind == QLatin1String("multi");
    const bool motors = l.kind == QLatin1String("motors");
    const bool privateAuction = l.kind == QLatin1String("private");
    const bool live = l.HasVariant(QStringLiteral("live"));
    const bool ended = claimEnded || l.IsEnded(ctx.now);
    const QString wording = EndedWording(l);
    const QString title = Html(l.title);
    const QString isapi = Isapi(ctx);

    QString p;
    // Reserving up front spares repeated reallocation while the page is appended piece by piece.
    p.reserve(8192);

    // The page title carries the end time in parentheses after "Ends", then a dash and the listing title.
    p += QStringLiteral("<html><head><title>");
    // Either motors variant drops the Motors prefix from the title, and each adds its own marker
    // below instead.
    const bool motorsOtherMarker =
        l.HasVariant(QStringLiteral("motorsUrl")) || l.HasVariant(QStringLiteral("motorsAlt"));
    p += motors && !motorsOtherMarker ? QStringLiteral("eBay Motors item ") : QStringLiteral("eBay item ");
    p += l.item + QStringLiteral(" (Ends ") + ItemDateWithZone(l.ends) + QStringLiteral(") - ") + title;
    p += QStringLiteral(
        "</title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\"></head>\n"
        "<body bgcolor=\"#ffffff\">\n");
    p += QStringLiteral("<table width=\"100%\"><tr><td><a href=\"") + ctx.base +
         QStringLiteral("/\">home</a> | <a href=\"") + ctx.base +
         QStringLiteral("/ws/eBayISAPI.dll?MyEbayLogin\">my eBay</a> | <a href=\"") + isapi +
         QStringLiteral("?SignIn\">sign in</a></td></tr></table>\n");
    if (motors && l.HasVariant(QStringLiteral("motorsAlt")))
        p += QStringLiteral("<img src=\"http://pics.ebaystatic.com/aw/pics/motors/logo.gif\" "
                            "border=\"0\"ALT=\"eBay Motors\">\n");
    if (motors && l.HasVariant(QStringLiteral("motorsUrl")))
        p += QStringLiteral("<a href=\"") + ctx.base +
             QStringLiteral("/ebaymotors/aw-cgi/eBayISAPI.dll?ViewItem&item=") + l.item +
             QStringLiteral("\">Motors home</a>\n");
    if (live)
        p += QStringLiteral("<p><font size=\"2\"><b>eBay Live Auctions</b> - bidding takes place on the "
                            "auction floor.</font></p>\n");
    // Tested by text rather than boughtNow, so an endedWording set to this exact string also shows
    // the banner.
    if (ended && wording == QLatin1String("Item has been purchased with"))
        p += QStringLiteral("<p><font size=\"2\" color=\"#ff0000\"><b>Item has been purchased with Buy It "
                            "Now.</b></font></p>\n");

    p += QStringLiteral("<table width=\"100%\"><tr><td><font face=\"Arial\" size=\"4\"><b>") + title +
         QStringLiteral("</b></font></td><td align=\"right\"><font size=\"2\">Item #") + l.item +
         QStringLiteral("</font></td></tr></table>\n");

    p += QStringLiteral("<table border=\"0\" cellpadding=\"2\" cellspacing=\"0\" width=\"100%\">\n");

    // Price row: the label decides which anchor the price and currency readers find.
    QString priceValue =
        QStringLiteral("<b>") +
        PriceText(l, fixed ? l.buyItNow.value_or(l.price)
                           : (l.bids > 0 ? l.price : (l.startPrice.IsZero() ? l.price : l.startPrice))) +
        QStringLiteral("</b>");
    // The amount above is buyItNow for fixed listings (reading fills it from price when absent);
    // for auctions it is price once bidding has started, else startPrice unless that is zero. Only
    // auctions get the reserve note.
    if (!fixed)
        priceValue += ReserveText(l);
    // The approximate USD figure is added only to non-USD listings that carry usdPrice.
    if (l.currency != QLatin1String("USD") && l.usdPrice)
        priceValue += QStringLiteral(" (approximately ") + Price(QStringLiteral("USD"), *l.usdPrice) +
                      QStringLiteral(")");
    QString priceLabel;
    // Label precedence: fixed, then no bids, then ended, then the currently variant, else Current
    // bid. Example: an ended auction with 0 bids still reads Starting bid:.
    if (fixed)
        priceLabel = QStringLiteral("Buy It Now price:");
    else if (l.bids <= 0)
        priceLabel = QStringLiteral("Starting bid:");
    else if (ended)
        priceLabel = QStringLiteral("Winning bid:");
    else if (l.HasVariant(QStringLiteral("currently")))
        priceLabel = QStringLiteral("Currently:");
    else
        priceLabel = QStringLiteral("Current bid:");
    p += Row(priceLabel, priceValue);

    // Buy It Now beside an auction, while nobody has bid.
    if (!fixed && l.buyItNow && l.bids <= 0 && !ended)
        p += QStringLiteral("<tr><td><img src=\"http://pics.ebaystatic.com/aw/pics/bin_15x54.gif\" "
                            "border=\"0\" alt=\"Buy It Now\"></td>"
                            "<td><font size=\"2\">Buy It Now price:</font> <font size=\"2\"><b>") +
             PriceText(l, *l.buyItNow) + QStringLiteral("</b></font></td></tr>\n");

    // Quantity and history.
    if (!l.HasVariant(QStringLiteral("noQuantityRow")) || fixed) {
        // Fixed listings always get the row, with the count followed by available; noQuantityRow
        // hides it only for other kinds.
        const QString q =
            fixed ? QString::number(l.quantity) + QStringLiteral(" available") : QString::number(l.quantity);
        p += Row(QStringLiteral("Quantity:"), q);
    }
    // history stays empty for an auction without bids; that case is written as a literal row
    // below.
    QString history;
    const QString bidsLink = isapi + QStringLiteral("?ViewBids&item=") + l.item;
    // ed= is left without a value; the same link serves fixed-price sales and the winners row of
    // multi listings.
    const QString winnersLink =
        isapi + QStringLiteral("?ViewBidsDutchHighBidder&item=") + l.item + QStringLiteral("&ed=");
    // A fixed listing with sold 0 reads none; exactly one bid gets the singular wording.
    if (fixed) {
        if (l.sold > 0)
            history = QString::number(l.sold) + QStringLiteral(" sold <a href=\"") + winnersLink +
                      QStringLiteral("\">Purchases</a>");
        else
            history = QStringLiteral("none");
    } else if (l.bids == 1) {
        history = QStringLiteral("<a href=\"") + bidsLink + QStringLiteral("\">1 bid</a>");
    } else if (l.bids > 1) {
        history = QStringLiteral("<a href=\"") + bidsLink + QStringLiteral("\">") + QString::number(l.bids) +
                  QStringLiteral(" bids</a>");
    }
    if (fixed || l.bids > 0) {
        // Reading fills a zero startPrice from price, so this note is skipped only when both are
        // zero.
        if (!fixed && !(l.startPrice.IsZero()))
            history += QStringLiteral(" (") + PriceText(l, l.startPrice) + QStringLiteral(" starting bid)");
        p += Row(QStringLiteral("History:"), history);
    } else {
        // No bids: the count stands in its own font tag, long enough that the reader's look-back stays inside
        // it.
        p += QStringLiteral("<tr><td width=\"20%\"><font size=\"2\">History:</font></td><td "
                            "width=\"80%\"><font face=\"Arial\" size=\"2\">0 bids</font></td></tr>\n");
    }

    // Time left, or the ended wording.
    if (ended && wording == QLatin1String("Ended:")) {
        // Only an endedWording of exactly Ended: produces an Ended: row with the end date; every
        // other ended wording goes under Time left:.
        p += Row(QStringLiteral("Ended:"), ItemDateWithZone(l.ends));
    } else if (ended && wording == QLatin1String("Item has been purchased with")) {
        p += Row(QStringLiteral("Time left:"),
                 QStringLiteral("<b>Item has been purchased with Buy It Now</b>"));
    } else if (ended) {
        p += Row(QStringLiteral("Time left:"), QStringLiteral("<b>") + wording + QStringLiteral("</b>"));
    } else {
        // Seconds remaining are counted from ctx.now to l.ends and formatted by TimeLeft.
        p += Row(QStringLiteral("Time left:"),
                 QStringLiteral("<b>") + TimeLeft(ctx.now.SecsTo(l.ends)) + QStringLiteral("</b>"));
    }
    p += Row(QStringLiteral("Start time:"), ItemDateWithZone(l.starts));

    // High bidder, winner or the link to the winners of a listing with several items.
    if (!fixed) {
        // This line is written in addition to any bidder row, so an auction bought outright can
        // show both it and a High bidder: row.
        if (ended && l.boughtNow)
            p += QStringLiteral("<tr><td colspan=\"2\"><font size=\"2\">High bidder used Buy It Now to "
                                "purchase this item.</font></td></tr>\n");
        // Bidder rows need at least one bid. Multi and private listings hide the single ID; the
        // plain case also needs a highBidder name, otherwise no bidder row is written.
        if (multi && l.bids > 0) {
            if (ended)
                p += Row(QStringLiteral("Winning bidders:"),
                         QStringLiteral("<a href=\"") + winnersLink +
                             QStringLiteral("\">See Winning bidders list</a>"));
            else
                p += Row(QStringLiteral("High bidder:"), QStringLiteral("<a href=\"") + winnersLink +
                                                             QStringLiteral("\">See high bidders</a>"));
        } else if (privateAuction && l.bids > 0) {
            p += Row(ended ? QStringLiteral("Winning bidder:") : QStringLiteral("High bidder:"),
                     QStringLiteral("User ID kept private"));
        } else if (l.bids > 0 && !l.highBidder.isEmpty()) {
            // A Buy It Now purchase keeps the High bidder: label after the end. The bracketed 12
            // is fixed text, not taken from the listing.
            p += Row(ended && !l.boughtNow ? QStringLiteral("Winning bidder:")
                                           : QStringLiteral("High bidder:"),
                     QStringLiteral("<a href=\"") + FeedbackLink(ctx, l.highBidder) + QStringLiteral("\">") +
                         Html(l.highBidder) + QStringLiteral("</a> (<a href=\"") +
                         FeedbackLink(ctx, l.highBidder) + QStringLiteral("\">12</a>)"));
        }
    }
    p += QStringLiteral("</table>\n");

    // Seller box.
    p += QStringLiteral("<table border=\"1\" cellpadding=\"2\" width=\"100%\"><tr><td "
                        "bgcolor=\"#ccccff\"><font size=\"2\"><b>Seller information</b></font></td></tr>\n"
                        "<tr><td><font size=\"2\"><a href=\"") +
         FeedbackLink(ctx, l.seller) + QStringLiteral("\">") + Html(l.seller) + QStringLiteral("</a> (") +
         QString::number(l.sellerFeedback) + QStringLiteral(")</font></td></tr></table>\n");

    // The bid box of a running auction, or the purchase button of a fixed-price listing.
    if (!ended && !fixed) {
        // Computed once and reused in both the Minimum bid row and the hint beside the input
        // field.
        const QString minimum = PriceText(l, MinimumBid(l));
        p += QStringLiteral("<a name=\"BidBox\"></a><table border=\"1\" cellpadding=\"2\" width=\"100%\">\n"
                            "<tr><td colspan=\"2\"><font size=\"3\"><b>Ready to bid?</b></font></td></tr>\n");
        // readyToBid hides the increment and minimum rows but keeps the hint; increment keeps only
        // the increment row and drops the hint; noMinimum drops all three.
        const bool readyOnly = l.HasVariant(QStringLiteral("readyToBid"));
        const bool incrementOnly = l.HasVariant(QStringLiteral("increment"));
        const bool none = l.HasVariant(QStringLiteral("noMinimum"));
        if (!readyOnly && !none)
            p += QStringLiteral("<tr><td><font size=\"2\">Bid increment:</font></td><td><font size=\"2\">") +
                 PriceText(l, BidIncrement(l.price)) + QStringLiteral("</font></td></tr>\n");
        if (!readyOnly && !incrementOnly && !none)
            p += QStringLiteral("<tr><td><font size=\"2\">Minimum bid:</font></td><td><b>") + minimum +
                 QStringLiteral("</b> (or more)</td></tr>\n");
        // Motors listings post to the motors path; both paths send MfcISAPICommand=MakeBid, item
        // and maxbid as GET parameters.
        p += QStringLiteral("<tr><td colspan=\"2\"><form method=\"get\" action=\"") + ctx.base +
             (motors ? QStringLiteral("/ebaymotors/ws/eBayISAPI.dll") : QStringLiteral("/ws/eBayISAPI.dll")) +
             QStringLiteral("\"><input type=hidden name=\"MfcISAPICommand\" value=\"MakeBid\">"
                            "<input type=hidden name=\"item\" value=\"") +
             l.item +
             QStringLiteral("\"><font size=\"2\">Your maximum bid:</font> <input type=text name=\"maxbid\" "
                            "size=\"10\"> ");
        if (!incrementOnly && !none)
            p += QStringLiteral("<font size=\"1\">(Enter <b>") + minimum +
                 QStringLiteral("</b> or more)</font>");
        p += QStringLiteral(" <input type=submit value=\"Place Bid &gt;\"></form></td></tr></table>\n");
    } else if (!ended && fixed) {
        // A running fixed-price listing gets a Buy It Now form with MfcISAPICommand=BinConfirm; an
        // ended listing of any kind gets neither form.
        p += QStringLiteral(
                 "<table border=\"1\" cellpadding=\"2\" width=\"100%\"><tr><td><img "
                 "src=\"http://pics.ebaystatic.com/aw/pics/bin_15x54.gif\" border=\"0\" alt=\"Buy It Now\"> "
                 "<form method=\"get\" action=\"") +
             ctx.base +
             QStringLiteral(
                 "/ws/eBayISAPI.dll\"><input type=hidden name=\"MfcISAPICommand\" value=\"BinConfirm\">"
                 "<input type=hidden name=\"item\" value=\"") +
             l.item +
             QStringLiteral("\"><input type=submit value=\"Buy It Now &gt;\"></form></td></tr></table>\n");
    }

    // Everything after this point is the seller's own text.
    p += DescriptionStart(l);
    // The description is inserted without escaping, so HTML from the scenario renders as markup;
    // an empty one is replaced by DefaultDescription.
    p += QStringLiteral("<table width=\"100%\"><tr><td><font size=\"3\">") +
         (l.description.isEmpty() ? DefaultDescription() : l.description) +
         QStringLiteral("</font></td></tr></table>\n");
    // descNone already placed this line before the description, so it is not repeated.
    if (!l.HasVariant(QStringLiteral("descNone")))
        p += QStringLiteral(
            "<p><font size=\"1\">Seller assumes all responsibility for listing this item.</font></p>\n");
    p += QStringLiteral("<p><font size=\"1\">Copyright &copy; 1995-2004 eBay Inc. All Rights "
                        "Reserved.</font></p>\n</body></html>\n");
    return p;
}

} // namespace SimPages
