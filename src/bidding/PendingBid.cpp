/*
 * Builds the sentence of the pending-bid status box from the bid stored on the listing, and clears
 * that bid when it is cancelled. StatusText relies on SpanText to put the gap between the bid
 * moment and the listing's end into words.
 */
#include "PendingBid.h"

#include "BidEntry.h"

#include "core/Auction.h"
#include "core/Formats.h"
#include "web/ItemRefresh.h"

using namespace Qt::Literals::StringLiterals;

namespace PendingBid {

QString SpanText(qint64 seconds)
{
    // Example: 97505 seconds gives 1 day, 3 hours, 5 minutes and 5 seconds, written "1 Day, 3
    // hours, 5 minutes and 5 seconds". Units that come to zero are left out, but seconds are
    // always written.
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QString out;
    if (days == 1)
        out += u"1 Day, "_s;
    else if (days > 1)
        out += QString::number(days) + u" Days, "_s;
    if (hours == 1)
        out += u"1 hour, "_s;
    else if (hours > 1)
        out += QString::number(hours) + u" hours, "_s;
    if (minutes == 1)
        out += u"1 minute and "_s;
    else if (minutes > 1)
        out += QString::number(minutes) + u" minutes and "_s;
    return out + QString::number(rest) + u" seconds"_s;
}

QString StatusText(const Auction& a, float timeDifferential, const QLocale& locale)
{
    const DateTime moment = a.MyBidWhenToPlace();
    const std::optional<DateTime> end = DateTime::FromText(a.EndTime().trimmed());
    // An end time that does not parse gives a span of 0, so the sentence then reads "0 seconds"
    // before the end.
    const qint64 span = end ? moment.SecsTo(*end) : 0;

    const QString currency = a.AuctionCurrency();
    QString amount;
    // USD gets its "$" from the pattern. Other codes ending in "$" are joined directly to the
    // amount, and any other code is followed by the space that begins the pattern.
    if (currency == u"USD")
        amount = Formats::FormatMoney(a.MyBidAmount(), u"$###,###,###,##0.00"_s, locale);
    else if (currency.endsWith(u'$'))
        amount = currency + Formats::FormatMoney(a.MyBidAmount(), u"###,###,###,##0.00"_s, locale);
    else
        amount = currency + Formats::FormatMoney(a.MyBidAmount(), u" ###,###,###,##0.00"_s, locale);

    QString text = u"A maximum bid of "_s + amount + u" will be placed on this auction on "_s +
                   Formats::FormatDate(moment, u"dddd, mmmm d"_s, locale) + u" at "_s +
                   Formats::FormatDate(moment, u"h:mm:ss AMPM"_s, locale) + u" US West Coast Time ("_s +
                   GeneralDateText(BidEntry::LocalMomentOf(moment, timeDifferential)) +
                   u" local time) exactly "_s + SpanText(span) + u" before the auction ends"_s;
    // The quantity is mentioned only for listings offering more than one item.
    if (a.Quantity() > 1)
        text +=
            u" for a quantity of "_s + Formats::FormatNumber(qint64(a.MyBidQuantity()), u"#,##0"_s, locale);
    return text + u" using eBay user ID "_s + a.MyBidUserID() + u'.';
}

QString StatusTitle(const Auction& a)
{
    return u"Pending Bid Status: \""_s + a.Description() + u'"';
}

void ClearBid(Auction& a)
{
    a.SetMyBidStatus(QString());
    a.SetMyBidAmount(Money());
    a.SetMyBidPassword(QString());
    a.SetMyBidUserID(QString());
    // The moment is set to 1 January 3000 rather than left empty, so the listing still holds a
    // valid moment, one that lies after any real end.
    a.SetMyBidWhenToPlace(DateTime::FromParts(3000, 1, 1));
    a.SetMyBidQuantity(0);
}

} // namespace PendingBid
