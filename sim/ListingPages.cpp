/*
 * Renders the two bid listing pages: the per-winner table for listings with several items and the
 * bid history of a single auction. Both escape titles and user IDs with Html, percent-encode IDs
 * inside links, and date rows with ItemDateWithZone. The winner table takes its rows from
 * WinnersOf, and variant tags on the listing change the cell widths, the first column heading, a
 * seller line and how the ampersand in each row's first link is written.
 */
#include "SimPages.h"
#include "SimText.h"

#include <QUrl>

using namespace SimText;

namespace SimPages {

namespace {

QString Enc(const QString& id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Explicit winners from the scenario take priority. Otherwise a listing with at least one bid and
// a named highBidder yields one winner of quantity 1 at the current price, and anything else
// yields an empty list.
QList<SimWinner> WinnersOf(const SimListing& l)
{
    if (!l.winners.isEmpty())
        return l.winners;
    QList<SimWinner> out;
    if (!l.highBidder.isEmpty() && l.bids > 0)
        out.append(SimWinner{l.highBidder, 1, l.price});
    return out;
}

} // namespace

QString MultiWinnerPage(const SimListing& l, const Context& ctx)
{
    const QString isapi = ctx.base + QStringLiteral("/aw-cgi/eBayISAPI.dll");
    const bool cells14 = l.HasVariant(QStringLiteral("dutchCells14"));
    const bool noUserId = l.HasVariant(QStringLiteral("dutchNoUserId"));
    const bool plainAmp = l.HasVariant(QStringLiteral("dutchPlainAmp"));
    const QList<SimWinner> winners = WinnersOf(l);
    const bool fixed = l.kind == QLatin1String("fixed");

    QString p;
    p += QStringLiteral("<html><head><title>eBay View Bids: ") + Html(l.title) +
         QStringLiteral("</title></head>\n<body>\n");
    p += QStringLiteral("<table border=\"0\" cellpadding=\"2\">\n");
    p += QStringLiteral("<tr><td><font size=\"2\">Item title:</font></td><td><font size=\"2\"><b>") +
         Html(l.title) + QStringLiteral("</b></font> (Item #") + l.item + QStringLiteral(")</td></tr>\n");
    p += QStringLiteral("<tr><td><font size=\"2\">Quantity</font></td><td><font size=\"2\"><b>") +
         QString::number(l.quantity) + QStringLiteral("</b></font></td></tr>\n");
    // Fixed listings hold bids of -1, so the count shown is the number of winners; other kinds
    // clamp a negative count to 0.
    p += QStringLiteral("<tr><td><font size=\"2\"># of bids</font></td><td><font size=\"2\"><b>") +
         QString::number(fixed ? winners.size() : qMax(0, l.bids)) +
         QStringLiteral("</b></font></td></tr>\n");
    p += QStringLiteral("<tr><td><font size=\"2\">Ends</font></td><td><font size=\"2\">") +
         ItemDateWithZone(l.ends) + QStringLiteral("</font></td></tr>\n</table>\n");

    // The seller line appears only under dutchNoUserId, and only when at least one winner row
    // follows.
    if (noUserId && !winners.isEmpty())
        p += QStringLiteral("<p><font size=\"2\">Seller: <a href=\"") + isapi +
             QStringLiteral("?ViewFeedback&amp;userid=") + Enc(l.seller) + QStringLiteral("\">") +
             Html(l.seller) + QStringLiteral("</a></font></p>\n");

    p += QStringLiteral("<table border=\"1\" cellpadding=\"2\" width=\"100%\">\n<tr><td><b>") +
         (noUserId ? QStringLiteral("Bidder") : QStringLiteral("User ID")) +
         QStringLiteral("</b></td><td align=\"middle\" width=\"12%\"><b>Price</b></td>"
                        "<td align=\"middle\" width=\"12%\"><b>Qty</b></td><td align=\"middle\" "
                        "width=\"20%\"><b>Date</b></td></tr>\n");
    bool first = true;
    for (const SimWinner& w : winners) {
        // With dutchPlainAmp the first row keeps the escaped &amp; and every later row uses a bare
        // &; without it every row is escaped. Example: three winners give escaped, bare, bare.
        const QString marker = (first || !plainAmp) ? QStringLiteral("ReturnUserEmail&amp;requested=")
                                                    : QStringLiteral("ReturnUserEmail&requested=");
        first = false;
        p += QStringLiteral("<tr><td><font size=\"2\"><a href=\"") + isapi + QLatin1Char('?') + marker +
             Enc(w.id) + QStringLiteral("&amp;frm=284\">") + Html(w.id) + QStringLiteral("</a> (<a href=\"") +
             isapi + QStringLiteral("?ViewFeedback&amp;userid=") + Enc(w.id) +
             QStringLiteral("\">12</a>)</font></td>");
        // dutchCells14 switches to wider cells with upper-case tags around the quantity. Every row
        // ends with the listing's end time, not a time of its own.
        if (cells14) {
            p += QStringLiteral("<td align=\"middle\" width=\"15%\">") + Price(l.currency, w.bid) +
                 QStringLiteral("</td><TD ALIGN=MIDDLE WIDTH=\"14%\"><FONT SIZE=3>") +
                 QString::number(w.quantity) + QStringLiteral("</FONT></TD>");
        } else {
            p += QStringLiteral("<td align=\"middle\" width=\"10%\">") + Price(l.currency, w.bid) +
                 QStringLiteral("</td><td align=\"middle\" width=\"10%\">") + QString::number(w.quantity) +
                 QStringLiteral("</td>");
        }
        p += QStringLiteral("<td align=\"middle\" width=\"20%\">") + ItemDateWithZone(l.ends) +
             QStringLiteral("</td></tr>\n");
    }
    p += QStringLiteral("</table>\n</body></html>\n");
    return p;
}

QString BidHistoryPage(const SimListing& l, const Context& ctx)
{
    const QString isapi = ctx.base + QStringLiteral("/aw-cgi/eBayISAPI.dll");
    QString p;
    p += QStringLiteral("<html><head><title>eBay View Bids: ") + Html(l.title) +
         QStringLiteral("</title></head>\n<body>\n");
    p += QStringLiteral("<table width=\"100%\"><tr><td><font size=\"4\"><b>Bid History</b></font></td></tr>\n"
                        "<tr><td><font size=\"2\">Item title: <b>") +
         Html(l.title) + QStringLiteral("</b> (Item #") + l.item + QStringLiteral(")</font></td></tr>\n");
    p += QStringLiteral("<tr><td><font size=\"2\">Ends ") + ItemDateWithZone(l.ends) +
         QStringLiteral("</font></td></tr></table>\n");
    // FillHistory supplies entries whenever bids is positive, so after reading this branch is
    // reached only by listings without bids and without an explicit history.
    if (l.history.isEmpty()) {
        p += QStringLiteral("<p><font size=\"2\">No bids have been placed.</font></p>\n</body></html>\n");
        return p;
    }
    p += QStringLiteral(
        "<table border=\"1\" cellpadding=\"2\" width=\"100%\">\n"
        "<tr><td><b>Bidder</b></td><td><b>Bid Amount</b></td><td><b>Date of bid</b></td></tr>\n");
    // Newest first, as eBay lists them.
    for (auto it = l.history.crbegin(); it != l.history.crend(); ++it) {
        // FillHistory appends oldest first, so the reverse walk puts generated bids newest first.
        // The feedback figure (12) is fixed text.
        p += QStringLiteral("<tr><td><font size=\"2\"><a href=\"") + isapi +
             QStringLiteral("?ViewFeedback&userid=") + Enc(it->user) + QStringLiteral("\">") +
             Html(it->user) + QStringLiteral("</a> (12)</font></td><td><font size=\"2\">") +
             Price(l.currency, it->amount) +
             QStringLiteral("</font></td><td><font size=\"2\">"
                            "<!-- Display time of bid if it is provided **-->") +
             ItemDateWithZone(it->time) + QStringLiteral("</font></td></tr>\n");
    }
    p += QStringLiteral("</table>\n</body></html>\n");
    return p;
}

} // namespace SimPages
