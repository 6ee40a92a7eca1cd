/*
 * Reads single values out of a listing page's text: the currency, the price, the price in US
 * dollars, the Buy It Now price, the seller, the high bidder and the minimum bid. Each reader
 * tries a fixed list of anchor texts in order and then cuts the value from a short stretch after
 * the first anchor found, using Find, UpTo and Mid. Positions found in PageText::upper are used to
 * index PageText::text, so the two must line up character for character. All readers except
 * GetEbayMinimumBid run inside Guarded. In those readers a missing value position or a
 * std::exception is logged under the reader's context and yields an empty string.
 * GetEbayPriceInUSD also strips non-breaking spaces from the head it is given.
 */
#include "ItemReaders.h"

#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/TextHelpers.h"

#include <array>
#include <utility>

using namespace PageSearch;
using PageNumbers::IsNumber;

namespace {

namespace M {
// Anchors of the price area.
inline constexpr char16_t Currently[] = u"Currently";
inline constexpr char16_t WinningBid[] = u"WINNING BID";
// This label starts with WINNING BID, so ParseEbayCurrency checks for it and rejects a WINNING BID
// match that is really this list label.
inline constexpr char16_t WinningBiddersList[] = u"WINNING BIDDERS LIST";
inline constexpr char16_t CurrentBid[] = u"CURRENT BID";
inline constexpr char16_t CurrentBidColon[] = u"CURRENT BID:";
inline constexpr char16_t ZeroBids[] = u"0 BIDS";
inline constexpr char16_t StartingBid[] = u"STARTING BID";
inline constexpr char16_t SpacePrice[] = u" PRICE";
inline constexpr char16_t WinningBidColon[] = u"WINNING BID:";
inline constexpr char16_t SoldFor[] = u"SOLD FOR";
inline constexpr char16_t SoldForColon[] = u"SOLD FOR:";
inline constexpr char16_t PriceColonUpper[] = u"PRICE:";
inline constexpr char16_t PriceCell[] = u">PRICE<";
inline constexpr char16_t PriceColon[] = u"Price:";
inline constexpr char16_t UsDollar[] = u"US $";
inline constexpr char16_t TitleEnd[] = u"</title>";
inline constexpr char16_t StartsAt[] = u"Starts at";
inline constexpr char16_t ApproximatelyUs[] = u"APPROXIMATELY US";
inline constexpr char16_t Approx[] = u"APPROX";
inline constexpr char16_t Dollar[] = u"$";
inline constexpr char16_t Bold[] = u"<b>";
inline constexpr char16_t BoldEnd[] = u"</b>";
inline constexpr char16_t TagStart[] = u"<";
// Buy It Now
inline constexpr char16_t BinButton[] = u"bin_15x54.gif";
// Seller and high bidder
inline constexpr char16_t SellerBox[] = u"<b>Seller information</b>";
inline constexpr char16_t UserId[] = u"userid=";
inline constexpr char16_t Quote[] = u"\"";
inline constexpr char16_t KeptPrivate[] = u">USER ID KEPT PRIVATE<";
inline constexpr char16_t HighBid[] = u"High bid";
inline constexpr char16_t WinningBidder[] = u"Winning bidder:";
inline constexpr char16_t Buyer[] = u"Buyer";
// This note is twenty characters long, the same width as the window GetEbayHighBidder reads at a
// label.
inline constexpr char16_t UsedBuyItNow[] = u"High bidder used Buy";
inline constexpr char16_t Href[] = u"href=";
inline constexpr char16_t TagEnd[] = u">";
inline constexpr char16_t SeeCoverage[] = u"SEE COVERAGE AND ELIGIBILITY";
inline constexpr char16_t EbayPayments[] = u"eBay Payments";
// Minimum bid
inline constexpr char16_t AuctionEnded[] = u"Auction Ended";
inline constexpr char16_t ItemEnded[] = u"Item Ended";
inline constexpr char16_t AuctionHasEnded[] = u"Auction has ended";
inline constexpr char16_t ItemHasEnded[] = u"Item has ended";
inline constexpr char16_t BiddingHasEnded[] = u"Bidding has ended";
// This label is twelve characters long; the head branch of GetEbayMinimumBid starts at 12 to skip
// past it when no "$" follows.
inline constexpr char16_t MinimumBid[] = u"Minimum bid:";
inline constexpr char16_t FontEnd[] = u"font>";
inline constexpr char16_t CloseParen[] = u")";
inline constexpr char16_t ReadyToBid[] = u"<b>Ready to bid?</b>";
inline constexpr char16_t OrMore[] = u"</b> or more)<";
// This text is nine characters long, which is why GetEbayMinimumBid reads the amount from e + 9.
inline constexpr char16_t EnterBold[] = u"Enter <b>";
inline constexpr char16_t BidIncrement[] = u"Bid increment:";
inline constexpr char16_t Size[] = u"size=";
inline constexpr char16_t EndTagStart[] = u"</";
} // namespace M

// The currencies, in the order they are tried after the price anchor, with the code each one gives.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 12> kCurrencies{{
    {u"CHF", u"CHF"},
    {u"C $", u"C $"},
    {u"GBP", u"GBP"},
    {u"\u00A3", u"GBP"},
    {u"DM", u"DM"},
    {u"AU $", u"AU $"},
    {u"NLG", u"NLG"},
    {u"ITL", u"ITL"},
    {u"FRF", u"FRF"},
    {u"JPY", u"JPY"},
    {u"EUR", u"EUR"},
    {u"US $", u"USD"},
}};

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

QString Trimmed(const QString& number)
{
    return number.trimmed();
}

// A value position the page does not supply, as the readers' error handlers report it.
[[noreturn]] void BadPosition(const char16_t* context)
{
    // Guarded catches this MorvaskError. Inside a reader, the throw therefore ends the body with a
    // logged, empty result instead of reaching the caller.
    throw MorvaskError(5, QString::fromUtf16(context), QStringLiteral("Invalid procedure call or argument"));
}

QString Required(const std::optional<QString>& value, const char16_t* context)
{
    if (!value)
        BadPosition(context);
    return *value;
}

// "Digits only": trimmed, then the digits and the locale's decimal separator.
QString DigitsOnly(const QString& text)
{
    QString t = text.trimmed();
    return RemoveNonNumeric(t);
}

QString WithSeparator(QString text, const QString& separator)
{
    // Every '.' becomes the separator, so with "," the text "12.50" becomes "12,50". The text
    // arrives by value, so the caller's string is untouched.
    return text.replace(u'.', separator);
}

// Runs a reader body; an unexpected error is logged under the reader's context and gives an empty text.
template <typename Body>
QString Guarded(const char16_t* context, Body&& body)
{
    // Only MorvaskError and std::exception are caught; anything else the body throws still leaves
    // the reader.
    try {
        return body();
    } catch (const MorvaskError& e) {
        LogError(Str(context), e);
    } catch (const std::exception& e) {
        LogError(Str(context), e);
    }
    return QString();
}

// The first of the given markers that the text holds, in the order given.
template <size_t N>
qsizetype FirstOf(const QString& text, const std::array<const char16_t*, N>& markers)
{
    // The list order decides, not the page order: with {A, B} and a text where B comes before A,
    // A's position is returned.
    for (const char16_t* m : markers) {
        const qsizetype p = IndexOf(text, m);
        if (p >= 0)
            return p;
    }
    return -1;
}

// Increment rule of the minimum bid: the price plus the bid increment the head shows.
QString PricePlusIncrement(const QString& head, const QString& price, const QString& separator)
{
    // A missing increment label, or no size attribute after it, gives an empty result rather than
    // an error.
    const qsizetype i = Find(head, M::BidIncrement);
    const qsizetype s = Find(head, M::Size, i);
    if (i < 0 || s < 0)
        return QString();
    // 'size="2">' is nine characters, so s + 9 lands just past that attribute and its tag end; the
    // increment is read up to the next closing tag.
    const auto incText = UpTo(head, s + 9, M::EndTagStart);
    if (!incText)
        return QString();
    const QString increment = WithSeparator(DigitsOnly(*incText), separator);
    const auto p = PageNumbers::ToDouble(price);
    const auto inc = PageNumbers::ToDouble(increment);
    if (!p || !inc)
        return QString();
    // This prints fifteen significant digits in 'g' form: 12.5 plus 0.5 prints as "13", while a
    // sum of 1e16 prints as "1e+16" and is refused by the next check.
    QString sum = QString::number(*p + *inc, 'g', 15);
    if (sum.contains(u'e') || sum.contains(u'n') || sum.contains(u'i')) // exponent, nan or inf: no amount
        return QString();
    return RemoveNonNumeric(sum);
}

} // namespace

QString CurrencySearchText(const QString& currency)
{
    // For USD the search text is "$" alone, so the first dollar sign after the anchor is taken
    // whatever precedes it. Any other code is searched as given.
    return currency == QStringView(ItemReaderText::kUSD) ? Str(M::Dollar) : currency;
}

QString ParseEbayCurrency(const QString& number, const PageText& head)
{
    Q_UNUSED(number);
    return Guarded(ItemReaderText::kCurrencyContext, [&] {
        const QString& up = head.upper;
        // A position, not a 16-bit count: today's pages put the price area well past character 32,767.
        qsizetype p = Find(head.text, M::Currently);
        if (p < 0) {
            // Only the first WINNING BID is checked. If it begins WINNING BIDDERS LIST, the anchor
            // is dropped and later occurrences are never looked at.
            p = Find(up, M::WinningBid);
            if (p >= 0 && QStringView(up).mid(p).startsWith(QStringView(M::WinningBiddersList)))
                p = -1;
        }
        if (p < 0)
            p = Find(up, M::CurrentBid);
        // STARTING BID is taken this early only when the page shows "0 BIDS". Otherwise it comes
        // fourth in the FirstOf list below.
        if (p < 0 && Contains(up, M::ZeroBids))
            p = Find(up, M::StartingBid);
        if (p < 0)
            p = FirstOf<5>(up, {M::SpacePrice, M::WinningBidColon, M::SoldFor, M::StartingBid, M::PriceColonUpper});
        if (p < 0)
            return Str(ItemReaderText::kUSD);

        // "Currently" is nine characters, so p + 9 starts the 300-character window just past it.
        // For the longer upper-case anchors the window starts inside the label, for example at
        // "ID" of "CURRENT BID".
        const QString window = Mid(head.text, p + 9, 300);
        // The table order decides, not the position in the window: a window holding "US $" before
        // "EUR" still gives EUR, and the pound sign gives GBP.
        for (const auto& [mark, code] : kCurrencies) {
            if (window.contains(QStringView(mark)))
                return Str(code);
        }
        return Str(ItemReaderText::kUSD);
    });
}

QString GetEbayPriceInUSD(const QString& number, PageText& head)
{
    Q_UNUSED(number);
    // The caller goes on with the head without non-breaking spaces, found or not.
    if (head.text.contains(QChar(0xA0)))
        head.Set(QString(head.text).remove(QChar(0xA0)));
    return Guarded(ItemReaderText::kPriceInUSDContext, [&] {
        qsizetype p = Find(head.upper, M::ApproximatelyUs);
        if (p < 0)
            p = Find(head.text, M::Currently);
        if (p < 0)
            p = FirstOf<3>(head.upper, {M::CurrentBid, M::SpacePrice, M::WinningBidColon});
        // Having no anchor throws; Guarded logs it and returns an empty string.
        if (p < 0)
            BadPosition(ItemReaderText::kPriceInUSDContext);

        // The area is up to 4,500 characters from the anchor, trimmed. The searches below use
        // positions inside this area, not inside the head.
        const QString area = Mid(head.text, p, 4500).trimmed();
        const qsizetype a = Find(UpperKeepLength(area), M::Approx);
        // The value runs from a dollar sign at or after "APPROX" to the next "<", and DigitsOnly
        // drops the sign. Unlike GetEbayPrice, this reader changes no decimal separator.
        const qsizetype d = Find(area, M::Dollar, a);
        if (a < 0 || d < 0)
            BadPosition(ItemReaderText::kPriceInUSDContext);
        return DigitsOnly(Required(UpTo(area, d, M::TagStart), ItemReaderText::kPriceInUSDContext));
    });
}

QString GetEbayPriceInUSD(const QString& number, QString& head)
{
    PageText text(head);
    const QString result = GetEbayPriceInUSD(number, text);
    // The cleaned text is written back, so the caller's string loses its non-breaking spaces just
    // as a PageText argument would.
    head = text.text;
    return result;
}

QString GetEbayPrice(const QString& number, const PageText& head, const QString& currency,
                     const QString& decimalSeparator, const QString& bidCount)
{
    return Guarded(ItemReaderText::kPriceContext, [&]() -> QString {
        const QString& up = head.upper;
        // This reader tries CURRENT BID: with its colon first, whereas ParseEbayCurrency starts
        // with "Currently".
        qsizetype p = Find(up, M::CurrentBidColon);
        if (p < 0)
            p = Find(up, M::WinningBid);
        if (p < 0)
            p = Find(head.text, M::Currently);
        if (p < 0)
            p = FirstOf<5>(up, {M::CurrentBid, M::PriceCell, M::SpacePrice, M::WinningBidColon, M::SoldForColon});

        // The bid count is converted whether or not an anchor was found: a count that is not a number fails.
        const bool noBids = PageNumbers::ToInt16(bidCount) == 0;
        // With no bids, STARTING BID replaces any anchor found above whenever the page holds it.
        if (p < 0 || (noBids && Contains(up, M::StartingBid)))
            p = Find(up, M::StartingBid);
        if (p < 0)
            p = FirstOf<4>(head.text, {M::PriceColon, M::UsDollar, M::TitleEnd, M::StartsAt});
        if (p < 0) {
            LogIt(Str(ItemReaderText::kPriceContext), Str(ItemReaderText::kNoPrice) + Trimmed(number));
            return QString();
        }

        const QString mark = CurrencySearchText(currency);
        const qsizetype c = Find(head.text, mark, p);
        if (c >= 0) {
            // The value is whatever follows the currency text up to the next "<": from "US
            // $12.50</b>" with USD it is "12.50".
            const QString value = Required(UpTo(head.text, c + mark.size(), M::TagStart), ItemReaderText::kPriceContext);
            return WithSeparator(DigitsOnly(value), decimalSeparator);
        }

        // Unless the bid count is the text "0" after trimming, a missing currency text is logged
        // and nothing is read from the starting bid.
        if (bidCount.trimmed() != u"0") {
            LogIt(Str(ItemReaderText::kPriceContext), Str(ItemReaderText::kNoPrice) + Trimmed(number));
            return QString();
        }
        const qsizetype s = Find(up, M::StartingBid);
        // The starting bid is the bold text after STARTING BID. The slice starts at "<b>" itself,
        // whose letters DigitsOnly drops.
        const qsizetype b = s < 0 ? -1 : Find(head.text, M::Bold, s);
        const qsizetype e = b < 0 ? -1 : Find(head.text, M::BoldEnd, b);
        if (e < 0) {
            LogIt(Str(ItemReaderText::kPriceContext), Str(ItemReaderText::kNoPriceOrStartingBid) + Trimmed(number));
            return QString();
        }
        return WithSeparator(DigitsOnly(head.text.mid(b, e - b)), decimalSeparator);
    });
}

QString GetEbayBINPrice(const QString& number, const PageText& head, const QString& currency,
                        const QString& decimalSeparator)
{
    return Guarded(ItemReaderText::kBINPriceContext, [&]() -> QString {
        // No Buy It Now button image means no such price. The result is the kNA text, not an empty
        // string.
        if (!Contains(head.text, M::BinButton))
            return Str(ItemReaderText::kNA);
        qsizetype p = Find(head.upper, M::PriceCell);
        // "price:" in the lower-cased text is "PRICE:" in the upper-cased one for every character a
        // Windows-1252 page can hold, without lower-casing the whole head for one search.
        if (p < 0)
            p = Find(head.upper, M::PriceColonUpper);
        if (p < 0)
            p = Find(head.upper, M::SpacePrice);
        // A button with no price label also gives kNA and logs nothing. Only a label without the
        // currency text is logged, and it gives an empty result.
        if (p < 0)
            return Str(ItemReaderText::kNA);

        const QString mark = CurrencySearchText(currency);
        const qsizetype c = Find(head.text, mark, p);
        if (c < 0) {
            LogIt(Str(ItemReaderText::kBINPriceContext), Str(ItemReaderText::kNoBINPrice) + Trimmed(number));
            return QString();
        }
        const QString value = Required(UpTo(head.text, c + mark.size(), M::TagStart), ItemReaderText::kBINPriceContext);
        return WithSeparator(DigitsOnly(value), decimalSeparator).trimmed();
    });
}

QString ParseEbaySeller(const QString& number, const QString& head)
{
    // This flag is set just before the throw, so the "no seller" log below is skipped when Guarded
    // has already logged the failure.
    bool failed = false;
    const QString seller = Guarded(ItemReaderText::kSellerErrorContext, [&]() -> QString {
        const qsizetype box = Find(head, M::SellerBox);
        const qsizetype u = box < 0 ? -1 : Find(head, M::UserId, box + QStringView(M::SellerBox).size());
        if (u < 0)
            return QString();
        // The id runs from just after "userid=" to the next double quote, so userid=abc" gives
        // "abc".
        const auto id = UpTo(head, u + QStringView(M::UserId).size(), M::Quote);
        if (!id) {
            failed = true;
            BadPosition(ItemReaderText::kSellerErrorContext);
        }
        return id->trimmed();
    });
    if (seller.isEmpty() && !failed)
        LogIt(Str(ItemReaderText::kSellerContext), Str(ItemReaderText::kNoSeller) + Trimmed(number));
    return seller;
}

QString GetEbayHighBidder(const QString& number, const PageText& head, const QString& sellerID)
{
    return Guarded(ItemReaderText::kHighBidderContext, [&]() -> QString {
        if (Contains(head.upper, M::KeptPrivate))
            return Str(ItemReaderText::kPrivateAuction);

        QStringView label;
        qsizetype p = -1;
        // The labels are tried in this order, case-sensitively, and the first one present wins
        // even if another appears earlier in the page. The variable label keeps the match for the
        // search below.
        for (const char16_t* m : {M::HighBid, M::WinningBidder, M::Buyer}) {
            p = Find(head.text, m);
            if (p >= 0) {
                label = QStringView(m);
                break;
            }
        }
        if (p < 0)
            return QString();
        // "High bidder used Buy It Now" is a note, not the label: take the label's next occurrence if any.
        if (Mid(head.text, p, 20).contains(QStringView(M::UsedBuyItNow))) {
            // The note is as wide as the window read above, so it is seen only when it starts
            // exactly at the label. The label's next occurrence is then used; if there is none, p
            // stays on the note.
            const qsizetype next = Find(head.text, label, p + 20);
            if (next >= 0)
                p = next;
        }

        // The bidder is the text of the first link after the label: from href= to its ">", then up
        // to the next "<", trimmed.
        const qsizetype h = Find(head.text, M::Href, p);
        if (h < 0) {
            LogIt(Str(ItemReaderText::kRefreshContext), Str(ItemReaderText::kNoHighBidder2) + Trimmed(number));
            return QString();
        }
        const qsizetype g = Find(head.text, M::TagEnd, h);
        if (g < 0)
            BadPosition(ItemReaderText::kHighBidderContext);
        const QString id = Required(UpTo(head.text, g + 1, M::TagStart), ItemReaderText::kHighBidderContext).trimmed();
        // A link naming the seller, or the coverage or payments link text, is not a bidder and
        // gives an empty result.
        if (id == sellerID || UpperKeepLength(id) == QStringView(M::SeeCoverage) || id == QStringView(M::EbayPayments))
            return QString();
        return id;
    });
}

QString GetEbayMinimumBid(const QString& number, const QString& page, const QString& head, const QString& currency,
                          const QString& decimalSeparator, const QString& price, const QString& timeLeft,
                          bool nonAuction)
{
    if (nonAuction)
        return QStringLiteral("0");
    // timeLeft is compared as a whole string and case-sensitively, while the head is searched for
    // the three ended texts as substrings.
    if (timeLeft == QStringView(M::AuctionEnded) || timeLeft == QStringView(M::ItemEnded) ||
        Contains(head, M::AuctionHasEnded) || Contains(head, M::ItemHasEnded) || Contains(head, M::BiddingHasEnded))
        return QStringLiteral("0");

    const bool usd = currency == QStringView(ItemReaderText::kUSD);
    QString result;
    // This first search covers the whole page, not just the head; the head serves only as the
    // fallback below.
    const qsizetype m = Find(page, M::MinimumBid);
    if (m >= 0) {
        const QString extract = Mid(page, m, 200).trimmed();
        qsizetype start = -1;
        // For other currencies the amount starts right after the currency code. An empty code
        // means nothing is read here.
        if (!usd) {
            const qsizetype c = currency.isEmpty() ? -1 : Find(extract, currency);
            start = c < 0 ? -1 : c + currency.size();
        } else if (Contains(extract, M::Dollar)) {
            const qsizetype f = Find(extract, M::FontEnd);
            const qsizetype d = Find(extract, M::Dollar, f < 0 ? 0 : f);
            if (d >= 0) {
                // An ASCII digit right after the sign starts the amount there. Otherwise the next
                // "$" is taken; start then points at that sign, which DigitsOnly later drops, and
                // without a second sign start stays -1.
                if (d + 1 < extract.size() && extract[d + 1].isDigit() && extract[d + 1].unicode() < 0x80)
                    start = d + 1;
                else
                    start = Find(extract, M::Dollar, d + 1);
            }
        } else {
            for (qsizetype i = 0; i < extract.size() && start < 0; ++i) {
                if (extract[i] >= u'0' && extract[i] <= u'9')
                    start = i;
            }
        }
        if (start >= 0) {
            // The amount ends at ")" or, failing that, at "<". With neither, it runs to the end of
            // the 200-character extract.
            qsizetype end = Find(extract, M::CloseParen, start);
            if (end < 0)
                end = Find(extract, M::TagStart, start);
            result = DigitsOnly(end < 0 ? Mid(extract, start) : extract.mid(start, end - start));
        }
    } else {
        const qsizetype r = Find(page, M::ReadyToBid);
        const qsizetype q = r < 0 ? -1 : Find(page, M::OrMore, r + QStringView(M::ReadyToBid).size());
        // "Enter <b>" is searched from 49 characters before the "or more" text, and the check
        // below rejects a match that lies after it.
        const qsizetype e = q < 0 ? -1 : Find(page, M::EnterBold, q - 49);
        // With "Enter <b>US $5.50</b> or more)<" and e = 0, q is 17 and the slice is mid(9, 9),
        // "US $5.50<", whose digits give the amount. This check keeps the length q - e - 8 from
        // going negative.
        if (e >= 0 && e + 9 <= q + 1)
            result = DigitsOnly(page.mid(e + 9, q - e - 8));
    }

    if (!IsNumber(result)) {
        const qsizetype h = Find(head, M::MinimumBid);
        if (h < 0) {
            // Without a minimum-bid label in the head, price plus increment is the fallback; if it
            // gives no number, it runs once more below.
            if (Contains(head, M::BidIncrement))
                result = PricePlusIncrement(head, price, decimalSeparator);
        } else {
            const QString extract = Mid(head, h, 50).trimmed();
            qsizetype start = -1;
            if (!usd) {
                const qsizetype c = currency.isEmpty() ? -1 : Find(extract, currency);
                start = c < 0 ? -1 : c + currency.size();
            } else {
                // When no "$" is found, 12 starts the amount just past "Minimum bid:". A "$" that
                // is found stays in the slice and is dropped by DigitsOnly.
                start = Find(extract, M::Dollar);
                if (start < 0)
                    start = 12;
            }
            if (start >= 0) {
                const qsizetype end = Find(extract, M::CloseParen, start);
                result = DigitsOnly(end < 0 ? Mid(extract, start) : extract.mid(start, end - start));
            } else {
                result.clear();
            }
        }
    }

    // This is a last try with the increment. If the head has no increment label, the failure is
    // only logged and the non-number result is returned as it is.
    if (!IsNumber(result)) {
        if (Contains(head, M::BidIncrement))
            result = PricePlusIncrement(head, price, decimalSeparator);
        else
            LogIt(Str(ItemReaderText::kRefreshContext), Str(ItemReaderText::kNoBidIncrement) + number);
    }
    return result;
}
