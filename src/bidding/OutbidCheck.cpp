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

constexpr qsizetype kMarkerLength = 43;
constexpr int kWindowSecs = 30;

} // namespace

bool CheckBidHistoryForOutBid(const Auction& auction)
{
    const QString context = Str(kContext);
    try {
        const QString stamp = Str(kStamp);
        const QString ebayNow = Formats::FormatDate(LocalNow().AddHours(RefreshTimeDifferential()), stamp);
        const QString page = ThePageFetcher().GetHTML(BidHistoryUrl(u"US"_s, auction.Number()));

        const QString userId = auction.MyBidUserID();
        const qsizetype idAt = page.indexOf(userId);
        if (userId.isEmpty() || idAt < 0) {
            LogIt(context, Str(kIdLead) + userId + Str(kNotFound));
            return false;
        }
        const qsizetype markerAt = page.indexOf(QStringView(kBidTimeMarker), idAt);
        if (markerAt < 0) {
            LogIt(context, Str(kNoStart));
            return false;
        }
        const qsizetype timeAt = markerAt + kMarkerLength;
        const qsizetype endAt = page.indexOf(u'<', timeAt);
        if (endAt < 0) {
            LogIt(context, Str(kNoEnd));
            return false;
        }
        QString text = page.mid(timeAt, endAt - timeAt);
        text = text.remove(u"PST"_s).trimmed();
        text = text.remove(u"PDT"_s).trimmed();
        const std::optional<DateTime> bidTime = EbayDateToDateTime(text);
        if (!bidTime) {
            LogIt(context, Str(kBadTime));
            return false;
        }
        // Texts of this form order like the times themselves.
        const QString from = Formats::FormatDate(bidTime->AddSecs(-kWindowSecs), stamp);
        const QString to = Formats::FormatDate(bidTime->AddSecs(kWindowSecs), stamp);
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
