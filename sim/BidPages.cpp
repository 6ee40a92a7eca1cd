/*
 * Builds the simulated HTML pages for a bid request and for a bid confirmation. BidRequestPage and
 * ConfirmPage compare an answer name against a fixed chain of names and return the matching page,
 * wrapped by Page and usually followed by the listing's line from ItemLine. A name with no branch
 * gets a generic fallback page, and "empty" gives an empty string. ReviewBody builds the review
 * form that submits MakeBid by GET; the caller supplies the key field, so the same form can carry
 * the key as a hidden input, as a bare marker element, or not at all. ConfirmPage hands two of its
 * answers to BidRequestPage and SignInPage.
 */
#include "SimPages.h"
#include "SimText.h"

#include <QUrl>

using namespace SimText;

namespace SimPages {

namespace {

// Holds every name BidRequestPage branches on, plus "unrecognised", which has no branch of its own
// and so gets the fallback page.
const char* const kRequestAnswers[] = {
    "review",      "reviewSubmit",  "reviewConfirm", "reviewNoKey", "amountProblem",   "listingEnded",
    "ended",       "endedBuyItNow", "invalidItem",   "blocked",     "unknownError",    "unavailable",
    "virtualHost", "empty",         "unrecognised",  "itemEnded",   "auctionEndedBold"};
// Holds every name ConfirmPage branches on, plus "unrecognised", which gets ConfirmPage's "Thank
// you for visiting" fallback.
const char* const kConfirmAnswers[] = {"high",          "high2",           "high3",
                                       "won",           "outbid",          "outbid2",
                                       "reserveNotMet", "reserveNotMet2",  "reserveNotMet3",
                                       "amountProblem", "badUser",         "badPassword",
                                       "badUserLink",   "notRegistered",   "notRegisteredMotors",
                                       "notConfirmed",  "closed",          "closed2",
                                       "blocked",       "unknownError",    "signInTitle",
                                       "signInPage",    "highBidderShown", "empty",
                                       "unrecognised",  "outbidAndHigh"};

// Scans the array in order with an exact, case-sensitive comparison, so "Review" is not found
// although "review" is. N is deduced from the array type, so only real arrays bind, not pointers.
template <size_t N> bool Contains(const char* const (&list)[N], const QString& s)
{
    for (const char* a : list)
        if (s == QLatin1String(a))
            return true;
    return false;
}

// Escapes neither title nor body, so body may carry markup and callers must escape any user text
// before passing it in.
QString Page(const QString& title, const QString& body)
{
    return QStringLiteral("<html><head><title>") + title + QStringLiteral("</title></head>\n<body>\n") +
           body + QStringLiteral("\n</body></html>\n");
}

// Gives an empty string for a null listing, so pages for an unknown item simply leave out this
// line. The title goes through Html; the item number is inserted as it stands.
QString ItemLine(const SimListing* l)
{
    if (!l)
        return QString();
    return QStringLiteral("<p><font size=\"2\">Item title: <b>") + Html(l->title) +
           QStringLiteral("</b> (Item #") + l->item + QStringLiteral(")</font></p>\n");
}

// Falls back to "USD" when there is no listing, so the review page can still price maxBid.
QString Currency(const SimListing* l)
{
    return l ? l->currency : QStringLiteral("USD");
}

// heading is raw HTML placed before the item line. keyField is inserted verbatim between the item
// and maxbid hidden fields, so an empty keyField gives a form with no key at all.
QString ReviewBody(const QString& heading, const SimListing* l, const QString& keyField, const Money& maxBid,
                   int quantity, const Context& ctx)
{
    QString b = heading + ItemLine(l);
    b += QStringLiteral(
             "<table><tr><td><font size=\"2\">Your maximum bid:</font></td><td><font size=\"2\"><b>") +
         Price(Currency(l), maxBid) +
         QStringLiteral(
             "</b></font></td></tr>\n<tr><td><font size=\"2\">Quantity:</font></td><td><font size=\"2\">") +
         QString::number(quantity) + QStringLiteral("</font></td></tr></table>\n");
    // The action is built on ctx.base, so the form posts back to whatever base the simulator was
    // given. The shown bid goes through Price, while the hidden maxbid is Rounded(2) and written
    // with ToPlainText(".") as a plain number. The fixed mode=1 field and the user and pass inputs
    // complete the submission.
    b += QStringLiteral("<form method=\"get\" action=\"") + ctx.base +
         QStringLiteral("/ws/eBayISAPI.dll\"><input type=hidden name=\"MfcISAPICommand\" value=\"MakeBid\">\n"
                        "<input type=hidden name=\"item\" value=\"") +
         (l ? l->item : QString()) + QStringLiteral("\">\n") + keyField +
         QStringLiteral("<input type=hidden name=\"maxbid\" value=\"") +
         maxBid.Rounded(2).ToPlainText(QStringLiteral(".")) +
         QStringLiteral(
             "\">\n<font size=\"2\">User ID:</font> <input type=text name=\"user\"> "
             "<font size=\"2\">Password:</font> <input type=password name=\"pass\">\n"
             "<input type=hidden name=\"mode\" value=\"1\"><input type=submit value=\"Confirm Bid\"></form>");
    return b;
}

} // namespace

// Membership test against kRequestAnswers, with the same case-sensitive rule as Contains.
bool IsKnownRequestAnswer(const QString& answer)
{
    return Contains(kRequestAnswers, answer);
}

// Membership test against kConfirmAnswers, with the same case-sensitive rule as Contains.
bool IsKnownConfirmAnswer(const QString& answer)
{
    return Contains(kConfirmAnswers, answer);
}

// Branches are tested top to bottom and the first match wins. l may be null; every branch that
// reads the listing checks it first or goes through ItemLine.
QString BidRequestPage(const QString& answer, const SimListing* l, const QString& key, const Money& maxBid,
                       int quantity, const Context& ctx)
{
    const QString title = QStringLiteral("eBay.com Review and Confirm Bid");
    // The four review answers differ only in heading and in how the key is spelled: unquoted
    // hidden-input attributes here, quoted ones for reviewSubmit, a <KEY> element for
    // reviewConfirm, and nothing for reviewNoKey.
    if (answer == QLatin1String("review"))
        return Page(
            title,
            ReviewBody(QStringLiteral("<p><font size=\"4\"><b>Review and confirm your bid:</b></font></p>\n"),
                       l,
                       QStringLiteral("<input type=hidden name=key value=\"") + key + QStringLiteral("\">\n"),
                       maxBid, quantity, ctx));
    if (answer == QLatin1String("reviewSubmit"))
        return Page(title,
                    ReviewBody(QStringLiteral("<p><font size=\"4\"><b>Submit your bid</b></font></p>\n"), l,
                               QStringLiteral("<input type=\"hidden\" name=\"key\" value=\"") + key +
                                   QStringLiteral("\">\n"),
                               maxBid, quantity, ctx));
    // The key appears as a <KEY>…</KEY> element rather than as a form field, so submitting this
    // form sends no key.
    if (answer == QLatin1String("reviewConfirm"))
        return Page(title, ReviewBody(QStringLiteral("<p><font size=\"3\">Confirm that your bid is correct "
                                                     "and then place your bid.</font></p>\n"),
                                      l, QStringLiteral("<KEY>") + key + QStringLiteral("</KEY>\n"), maxBid,
                                      quantity, ctx));
    if (answer == QLatin1String("reviewNoKey"))
        return Page(
            title,
            ReviewBody(QStringLiteral("<p><font size=\"4\"><b>Review and confirm your bid:</b></font></p>\n"),
                       l, QString(), maxBid, quantity, ctx));
    // The quoted minimum comes from MinimumBid of the listing in its own currency. Without a
    // listing it is the literal "US $0.01".
    if (answer == QLatin1String("amountProblem"))
        return Page(QStringLiteral("eBay - Problem with bid amount"),
                    QStringLiteral("<p><font size=\"3\"><b>Problem with bid amount</b></font></p>\n<p><font "
                                   "size=\"2\">Your bid must be at least ") +
                        (l ? Price(l->currency, MinimumBid(*l)) : QStringLiteral("US $0.01")) +
                        QStringLiteral(".</font></p>") + ItemLine(l));
    if (answer == QLatin1String("listingEnded"))
        return Page(
            QStringLiteral("eBay - Bid not accepted"),
            QStringLiteral(
                "<p><font size=\"3\">Your bid cannot be accepted because the listing has ended.</font></p>") +
                ItemLine(l));
    // The end date with its zone is added only when a listing is known; otherwise the sentence
    // just reads "This auction ended.".
    if (answer == QLatin1String("ended"))
        return Page(QStringLiteral("eBay - Bidding closed"),
                    QStringLiteral("<p><font size=\"3\"><b>This auction ended") +
                        (l ? QStringLiteral(" on ") + ItemDateWithZone(l->ends) : QString()) +
                        QStringLiteral(".</b></font></p>") + ItemLine(l));
    if (answer == QLatin1String("endedBuyItNow"))
        return Page(
            QStringLiteral("eBay - Bidding closed"),
            QStringLiteral(
                "<p><font size=\"3\"><b>This item ended early with a Buy It Now purchase.</b></font></p>") +
                ItemLine(l));
    if (answer == QLatin1String("itemEnded"))
        return Page(
            QStringLiteral("eBay - Bidding closed"),
            QStringLiteral("<p><font size=\"3\"><b>This item ended before your bid arrived.</b></font></p>") +
                ItemLine(l));
    if (answer == QLatin1String("auctionEndedBold"))
        return Page(QStringLiteral("eBay - Bidding closed"),
                    QStringLiteral("<p><font size=\"3\"><b>Auction ended</b></font></p>") + ItemLine(l));
    // Delegates to the shared invalid-item page, passing false.
    if (answer == QLatin1String("invalidItem"))
        return InvalidItemPage(false);
    if (answer == QLatin1String("blocked"))
        return Page(QStringLiteral("eBay - Bid not accepted"),
                    QStringLiteral("<p><font size=\"3\">The seller of this item has decided that you are not "
                                   "permitted to bid on their listings.</font></p>") +
                        ItemLine(l));
    if (answer == QLatin1String("unknownError"))
        return Page(QStringLiteral("eBay - Unknown Error"),
                    QStringLiteral("<p><font size=\"3\">An unknown or unspecified error has occured. Please "
                                   "try again later.</font></p>"));
    if (answer == QLatin1String("unavailable"))
        return Page(QStringLiteral("eBay - Error"),
                    QStringLiteral("<p><font size=\"3\">We were unable to process your request.</font></p>"));
    if (answer == QLatin1String("virtualHost"))
        return Page(QStringLiteral("Error"),
                    QStringLiteral("<h2>Virtual Host or Web Application Not Found</h2>"));
    // Returns a truly empty body, without even the html shell that Page adds.
    if (answer == QLatin1String("empty"))
        return QString();
    // Reached by "unrecognised" and by any name not matched above, including names in neither
    // table.
    return Page(
        QStringLiteral("eBay"),
        QStringLiteral("<p><font size=\"3\">Something happened that this page does not explain.</font></p>"));
}

// Almost every answer goes through the result lambda, so it shares one layout: a bold message, the
// item line, and the standing line.
QString ConfirmPage(const QString& answer, const SimListing* l, const QString& user, const Money& maxBid,
                    const Context& ctx)
{
    // Escaped once for display. highBidderShown separately percent-encodes the raw user for its
    // link.
    const QString id = Html(user);
    const QString title = QStringLiteral("eBay - Bid Result");
    // Shows the listing's current price and the submitted maximum in the listing's currency. It is
    // empty when there is no listing, so the result pages then end after the message.
    const QString standing = l ? QStringLiteral("<p><font size=\"2\">Current bid: ") +
                                     Price(l->currency, l->price) +
                                     QStringLiteral(" &nbsp; Your maximum bid: ") +
                                     Price(l->currency, maxBid) + QStringLiteral("</font></p>\n")
                               : QString();
    // Captures title, l and standing by reference; these outlive every call because the lambda is
    // only used inside this function.
    auto result = [&](const QString& text) {
        return Page(title, QStringLiteral("<p><font size=\"3\"><b>") + text +
                               QStringLiteral("</b></font></p>\n") + ItemLine(l) + standing);
    };
    if (answer == QLatin1String("high"))
        return result(QStringLiteral("You are the current high bidder"));
    if (answer == QLatin1String("high2"))
        return result(QStringLiteral("You are currently bidding on this item"));
    if (answer == QLatin1String("high3"))
        return result(QStringLiteral("Your bid is confirmed!"));
    if (answer == QLatin1String("won"))
        return result(QStringLiteral("Congratulations! You won this item."));
    if (answer == QLatin1String("outbid"))
        return result(QStringLiteral("You have been outbid by another bidder"));
    // The message closes result's bold paragraph itself and opens a second one, and result's own
    // closing tags then close that second paragraph. amountProblem below uses the same splice.
    if (answer == QLatin1String("outbidAndHigh"))
        return result(
            QStringLiteral("You were outbid by another bidder's earlier proxy bid</b></font></p>\n"
                           "<p><font size=\"2\"><b>You are the current high bidder on your other items"));
    if (answer == QLatin1String("outbid2"))
        return result(QStringLiteral("You were outbid by another bidder's earlier proxy bid"));
    if (answer == QLatin1String("reserveNotMet"))
        return result(QStringLiteral("Your bid was placed. But the reserve price has not yet been met."));
    if (answer == QLatin1String("reserveNotMet2"))
        return result(QStringLiteral("Your bid was placed, but the reserve price has not been met yet."));
    if (answer == QLatin1String("reserveNotMet3"))
        return result(
            QStringLiteral("Your bid is below the reserve price. Please go back and bid a higher price."));
    // Uses the same minimum rule as the request page, with "US $0.01" when there is no listing,
    // placed inside the second paragraph.
    if (answer == QLatin1String("amountProblem"))
        return result(
            QStringLiteral(
                "Problem with bid amount</b></font></p>\n<p><font size=\"2\"><b>Your bid must be at least ") +
            (l ? Price(l->currency, MinimumBid(*l)) : QStringLiteral("US $0.01")));
    if (answer == QLatin1String("badUser"))
        return result(QStringLiteral("Your User ID is not valid"));
    if (answer == QLatin1String("badPassword"))
        return result(QStringLiteral("Your password is not valid."));
    if (answer == QLatin1String("badUserLink"))
        return result(QStringLiteral("The <a href=\"") + ctx.base +
                      QStringLiteral("/aw-cgi/eBayISAPI.dll?SignIn\">User ID</a> or Password invalid"));
    // The escaped id is used here, so markup in a user name shows as text.
    if (answer == QLatin1String("notRegistered"))
        return result(id + QStringLiteral(" is not a registered eBay user"));
    if (answer == QLatin1String("notRegisteredMotors"))
        return result(id + QStringLiteral(" is not a registered eBayMotors user"));
    if (answer == QLatin1String("notConfirmed"))
        return result(QStringLiteral("Your registration is not yet confirmed"));
    if (answer == QLatin1String("closed"))
        return result(QStringLiteral("Sorry, bidding is closed for this item."));
    if (answer == QLatin1String("closed2"))
        return result(QStringLiteral("Your bid was not accepted because the auction has ended."));
    if (answer == QLatin1String("blocked"))
        return result(
            QStringLiteral("The seller has decided that you are not permitted to bid on their listings."));
    // Matches BidRequestPage's unknownError page, with no item line or standing.
    if (answer == QLatin1String("unknownError"))
        return Page(QStringLiteral("eBay - Unknown Error"),
                    QStringLiteral("<p><font size=\"3\">An unknown or unspecified error has occured. Please "
                                   "try again later.</font></p>"));
    // Answers a confirmation with the review request page again: key "XXX", quantity 1, and the
    // same listing and maximum.
    if (answer == QLatin1String("signInTitle"))
        return BidRequestPage(QStringLiteral("review"), l, QStringLiteral("XXX"), maxBid, 1, ctx);
    // Delegates to the shared sign-in page built from ctx.
    if (answer == QLatin1String("signInPage"))
        return SignInPage(ctx);
    // Has no bold heading. It lists the item and links the high bidder to ViewFeedback, with the
    // percent-encoded user in the URL and the escaped id as the link text.
    if (answer == QLatin1String("highBidderShown"))
        return Page(title, ItemLine(l) +
                               QStringLiteral("<table><tr><td><font size=\"2\">High "
                                              "bidder:</font></td><td><font size=\"2\"><a href=\"") +
                               ctx.base + QStringLiteral("/aw-cgi/eBayISAPI.dll?ViewFeedback&userid=") +
                               QString::fromLatin1(QUrl::toPercentEncoding(user)) + QStringLiteral("\">") +
                               id + QStringLiteral("</a></font></td></tr></table>"));
    if (answer == QLatin1String("empty"))
        return QString();
    // Reached by "unrecognised" and by any other unmatched name.
    return Page(title,
                QStringLiteral("<p><font size=\"3\">Thank you for visiting.</font></p>") + ItemLine(l));
}

} // namespace SimPages
