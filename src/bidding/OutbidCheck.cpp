/*
 * Reads the listing's public bid history page to find the time of the bidder's own bid, then
 * answers one of two questions: whether that bid lies within half a minute of the present eBay
 * time (an immediate outbid), or whether it lies at or after a given moment (settling an answer
 * that was lost). Both share FetchHistory and ReadOwnBidTime. Every exception from the fetch or
 * the parse is logged and turned into the negative answer.
 */
#include "OutbidCheck.h"

#include "core/Auction.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "timekeeping/DateText.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"

using namespace OutbidText;
using namespace Qt::StringLiterals;

namespace {

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Equals the length of kBidTimeMarker, so timeAt lands on the first character after the marker.
constexpr qsizetype kMarkerLength = 43;
// Half the width, in seconds, of the window around the bid time in which the present eBay time
// must fall.
constexpr int kWindowSecs = 30;

} // namespace

namespace {

// The bid time after the first mention of the user ID, as the history page shows it.
enum class TimeRead { Ok, NoId, NoStart, NoEnd, BadTime };
struct BidTime
{
    TimeRead read = TimeRead::NoId;
    DateTime time;
};

BidTime ReadOwnBidTime(const QString& page, const QString& userId)
{
    const qsizetype idAt = page.indexOf(userId);
    // The search runs before this check, and an empty ID would match at 0, so an empty ID is
    // rejected here explicitly.
    if (userId.isEmpty() || idAt < 0)
        return {TimeRead::NoId, {}};
    // The marker is searched only from the ID onward, so the time read is the one following the
    // first mention of the ID.
    const qsizetype markerAt = page.indexOf(QStringView(kBidTimeMarker), idAt);
    if (markerAt < 0)
        return {TimeRead::NoStart, {}};
    const qsizetype timeAt = markerAt + kMarkerLength;
    const qsizetype endAt = page.indexOf(u'<', timeAt);
    if (endAt < 0)
        return {TimeRead::NoEnd, {}};
    QString text = page.mid(timeAt, endAt - timeAt);
    // Zone names are stripped so that EbayDateToDateTime receives only the date and time text.
    text = text.remove(u"PST"_s).trimmed();
    text = text.remove(u"PDT"_s).trimmed();
    const std::optional<DateTime> bidTime = EbayDateToDateTime(text);
    if (!bidTime)
        return {TimeRead::BadTime, {}};
    return {TimeRead::Ok, *bidTime};
}

QString FetchHistory(const Auction& auction)
{
    return ThePageFetcher().GetHTML(BidHistoryUrl(u"US"_s, auction.Number()));
}

} // namespace

bool CheckBidHistoryForOutBid(const Auction& auction)
{
    const QString context = Str(kContext);
    try {
        const QString stamp = Str(kStamp);
        // eBay's present time is local now shifted by RefreshTimeDifferential hours. It uses the
        // same stamp as the window ends, so the three strings can be compared as text.
        const QString ebayNow = Formats::FormatDate(LocalNow().AddHours(RefreshTimeDifferential()), stamp);
        const QString page = FetchHistory(auction);
        const QString userId = auction.MyBidUserID();
        const BidTime bid = ReadOwnBidTime(page, userId);
        switch (bid.read) {
        case TimeRead::NoId:
            LogIt(context, Str(kIdLead) + userId + Str(kNotFound));
            return false;
        case TimeRead::NoStart:
            LogIt(context, Str(kNoStart));
            return false;
        case TimeRead::NoEnd:
            LogIt(context, Str(kNoEnd));
            return false;
        case TimeRead::BadTime:
            LogIt(context, Str(kBadTime));
            return false;
        case TimeRead::Ok:
            break;
        }
        // Texts of this form order like the times themselves.
        const QString from = Formats::FormatDate(bid.time.AddSecs(-kWindowSecs), stamp);
        const QString to = Formats::FormatDate(bid.time.AddSecs(kWindowSecs), stamp);
        // Example: a bid at 14:02:11 gives a window from 14:01:41 to 14:02:41, and an eBay now of
        // 14:02:30 falls inside it and counts as outbid.
        if (ebayNow >= from && ebayNow <= to) {
            LogIt(context, Str(kFound));
            return true;
        }
        return false;
    } catch (const MorvaskError& e) {
        LogError(context, e);
    } catch (const std::exception& e) {
        LogError(context, e);
    }
    return false;
}

HistoryFinding FindOwnBidOnHistory(const Auction& auction, const DateTime& since)
{
    try {
        const QString page = FetchHistory(auction);
        // Without the heading the answer is taken to be some other page, and no conclusion about
        // the bid is drawn.
        if (!page.contains(QStringView(kHistoryHeading), Qt::CaseInsensitive))
            return HistoryFinding::Unreadable;
        const BidTime bid = ReadOwnBidTime(page, auction.MyBidUserID());
        // NoId means a real history page without this user's ID. Every other read failure gives
        // Unreadable instead of NotFound, so a malformed page never declares the bid absent.
        if (bid.read == TimeRead::NoId)
            return HistoryFinding::NotFound;
        if (bid.read != TimeRead::Ok)
            return HistoryFinding::Unreadable;
        return bid.time >= since ? HistoryFinding::Found : HistoryFinding::NotFound;
    } catch (const MorvaskError& e) {
        LogError(Str(kContext), e);
    } catch (const std::exception& e) {
        LogError(Str(kContext), e);
    }
    return HistoryFinding::Unreadable;
}
