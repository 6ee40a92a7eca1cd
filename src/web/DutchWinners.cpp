/*
 * Reads eBay's high-bidder page of a listing with several winners by plain text search. The bid
 * count and quantity are taken from the bold text after their labels, and only where the result
 * lacks them. FindWinner scans the bidder links after "User ID", or else after the feedback link,
 * for either of the user's IDs, passing over the seller. CountUnitsSold searches an upper-cased
 * copy of the page but cuts the values from the original, so it relies on both having the same
 * length. The units are summed across two table layouts in a 32-bit counter and checked against
 * the 16-bit range.
 */
#include "DutchWinners.h"

#include "PageSearch.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/TextHelpers.h"

using namespace PageSearch;

namespace {

namespace M {
inline constexpr char16_t NumberOfBids[] = u"# of bids";
inline constexpr char16_t Quantity[] = u"Quantity";
inline constexpr char16_t Bold[] = u"<b>";
inline constexpr char16_t BoldEnd[] = u"</b>";
inline constexpr char16_t UserId[] = u"User ID";
inline constexpr char16_t BidderAmp[] = u"ReturnUserEmail&amp;requested=";
inline constexpr char16_t Bidder[] = u"ReturnUserEmail&requested=";
inline constexpr char16_t Ampersand[] = u"&";
// The two forms of the cell that holds the units of a winner, searched in the upper-cased page.
inline constexpr char16_t UnitsCell[] = u"<TD ALIGN=MIDDLE WIDTH=\"14%\"><FONT SIZE=3>";
inline constexpr char16_t UnitsCellEnd[] = u"</FONT>";
inline constexpr char16_t UnitsCell2[] = u"<TD ALIGN=\"MIDDLE\" WIDTH=\"10%\">";
inline constexpr char16_t UnitsCell2End[] = u"</TD";
} // namespace M

// Counts the UTF-16 units before the terminating zero; the marker lengths are used to step past a
// match.
constexpr qsizetype Len(const char16_t* s)
{
    qsizetype n = 0;
    while (s[n])
        ++n;
    return n;
}

// The short text between the first "<b>" and "</b>" after a label; nullopt when it is missing or too long.
std::optional<QString> BoldAfter(const QString& page, const char16_t* label)
{
    // Each step searches only once the previous one was found, and any miss gives -1. The offset 3
    // is the length of "<b>". Example: "# of bids</td><b>12</b>" gives "12". A value of ten or
    // more characters is rejected as not being the short figure sought.
    const qsizetype l = Find(page, label);
    const qsizetype b = l < 0 ? -1 : Find(page, M::Bold, l);
    const qsizetype e = b < 0 ? -1 : Find(page, M::BoldEnd, b + 3);
    if (e < 0)
        return std::nullopt;
    const QString value = page.mid(b + 3, e - b - 3);
    if (value.size() >= 10)
        return std::nullopt;
    return value;
}

QString DigitsOnly(const QString& text)
{
    QString t = text.trimmed();
    return RemoveNonNumeric(t);
}

// Text that is not a number adds nothing. The sum is kept in 32 bits so that leaving the 16-bit
// range can be seen. Example: 30000 already counted plus 5000 gives 35000 and raises error 6.
void AddUnits(const QString& value, qint32& sum)
{
    if (!PageNumbers::IsNumber(value))
        return;
    sum += PageNumbers::ToInt16(value);
    if (sum > 32767 || sum < -32768)
        throw MorvaskError(6, QString(), QStringLiteral("Overflow"));
}

void FindWinner(const QString& page, const DutchWinnersQuery& query, DutchWinners& result)
{
    // The scan starts after "User ID", or else after the feedback link. When the page has neither,
    // HighBidder stays as it was.
    qsizetype start = Find(page, M::UserId);
    if (start >= 0) {
        start += Len(M::UserId);
    } else {
        start = query.FeedbackLink.isEmpty() ? -1 : Find(page, query.FeedbackLink);
        if (start < 0)
            return;
        start += query.FeedbackLink.size();
    }

    // IDs are compared upper-cased, so case differences on the page do not matter.
    const QString ebayId = query.EbayID.trimmed().toUpper();
    const QString myBidId = query.MyBidUserID.trimmed().toUpper();
    // The first link is sought in its "&amp;" form. Later ones prefer the plain "&" form and fall
    // back to "&amp;".
    qsizetype m = Find(page, M::BidderAmp, start);
    qsizetype markerLength = Len(M::BidderAmp);
    while (m >= 0) {
        const qsizetype idStart = m + markerLength;
        // The ID runs up to the next "&". Without one the page cannot be read further, so the item
        // number is logged and the scan stops.
        const qsizetype amp = Find(page, M::Ampersand, idStart);
        if (amp < 0) {
            LogIt(QString::fromUtf16(DutchWinnersText::kContext),
                  QString::fromUtf16(DutchWinnersText::kNoEndPosition) + query.Number.trimmed());
            return;
        }
        const QString id = page.mid(idStart, amp - idStart).trimmed();
        // The seller is compared exactly as given, with no trimming or case folding.
        if (id != query.SellerID) {
            // An empty ID names nobody; without this an unset bid ID would "find" the user in every blank link.
            const QString upper = id.toUpper();
            if (!id.isEmpty() && (upper == ebayId || upper == myBidId)) {
                // The first matching link wins, and the ID is kept as the page spells it.
                result.HighBidder = id;
                return;
            }
        }
        m = Find(page, M::Bidder, amp);
        markerLength = Len(M::Bidder);
        if (m < 0) {
            m = Find(page, M::BidderAmp, amp);
            markerLength = Len(M::BidderAmp);
        }
    }
}

qint16 CountUnitsSold(const QString& page)
{
    const QString up = UpperKeepLength(page);
    qint32 sum = 0;
    qsizetype pos = 0;
    for (;;) {
        // The first layout is tried from the current position in every round, and the second
        // layout only when the first no longer appears.
        const qsizetype o = Find(up, M::UnitsCell, pos);
        if (o >= 0) {
            const qsizetype valueStart = o + Len(M::UnitsCell);
            const qsizetype end = Find(up, M::UnitsCellEnd, valueStart);
            if (end < 0)
                break;
            AddUnits(DigitsOnly(page.mid(valueStart, end - valueStart)), sum);
            pos = end + Len(M::UnitsCellEnd);
            continue;
        }
        // The second form: the units stand in every second cell of it.
        const qsizetype first = Find(up, M::UnitsCell2, pos);
        // The first matching cell is skipped and the value is taken from the next one. Example:
        // cells A B C D give B, then a new round from after B gives D.
        const qsizetype cell = first < 0 ? -1 : Find(up, M::UnitsCell2, first + Len(M::UnitsCell2));
        if (cell < 0)
            break;
        const qsizetype valueStart = cell + Len(M::UnitsCell2);
        const qsizetype end = Find(up, M::UnitsCell2End, valueStart);
        if (end < 0)
            break;
        AddUnits(DigitsOnly(page.mid(valueStart, end - valueStart)), sum);
        pos = end + Len(M::UnitsCell2End);
    }
    // The narrowing keeps the value, since AddUnits has already thrown for any sum outside the
    // 16-bit range.
    return static_cast<qint16>(sum);
}

} // namespace

void ReadDutchWinnersPage(const QString& page, const DutchWinnersQuery& query, DutchWinners& result)
{
    const QString bids = result.BidCount;
    if (bids.isEmpty() || bids == u"0") {
        if (const auto v = BoldAfter(page, M::NumberOfBids))
            result.BidCount = *v;
    }
    if (result.Quantity < 1) {
        // The quantity is taken only when the bold text is a number; otherwise it stays below 1.
        if (const auto v = BoldAfter(page, M::Quantity); v && PageNumbers::IsNumber(*v))
            result.Quantity = PageNumbers::ToInt32(*v);
    }
    FindWinner(page, query, result);
    // When the query does not ask for units sold, the page is not scanned and the count is 0.
    result.UnitsSold = query.CountUnitsSold ? CountUnitsSold(page) : qint16(0);
}
