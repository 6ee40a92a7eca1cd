#include "MainCommands.h"

#include "AuctionGrid.h"
#include "core/Auctions.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

bool IsNumericText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    t.toDouble(&ok);
    if (!ok)
        QLocale().toDouble(t, &ok);
    return ok;
}

namespace {

bool AllDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The item number of an item page's address, or empty.
QString ItemNumberOfAddress(const QString& address)
{
    const QString upper = address.toUpper();
    // The classic address: the run of digits right after the first "item=".
    const qsizetype at = upper.indexOf(u"ITEM="_s);
    if (at >= 0) {
        QString digits;
        for (qsizetype i = at + 5; i < address.size() && address[i].isDigit(); ++i)
            digits += address[i];
        return digits;
    }
    // Today's: ".../itm/<digits>" or ".../itm/<title>/<digits>", the number the last part of the path.
    const qsizetype itm = upper.indexOf(u"/ITM/"_s);
    if (itm < 0)
        return QString();
    QStringView path = QStringView(address).mid(itm + 5);
    for (const QChar end : {u'?', u'#'}) {
        const qsizetype cut = path.indexOf(end);
        if (cut >= 0)
            path = path.left(cut);
    }
    QString number;
    for (const QStringView part : path.split(u'/')) {
        if (AllDigits(part))
            number = part.toString();
    }
    return number;
}

} // namespace

QString AddBoxText(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    if (upper.startsWith(u"HTTP://"_s) || upper.startsWith(u"HTTPS://"_s))
        return ItemNumberOfAddress(text.trimmed());
    return IsNumericText(text) ? text : QString();
}

RowState RowStateOf(const Auctions* list, const Auction* current, const QString& ebayId)
{
    RowState s;
    s.AnyListing = list && list->Count() > 0;
    if (!current)
        return s;
    s.ListingRow = true;
    const QString status = current->MyBidStatus().trimmed();
    s.Pending = status == u"PENDING";
    const QString high = current->HighBidder().trimmed();
    s.OutBid =
        status == u"OUTBID" || status == u"BAD PASSWORD" || status == u"BIDDER BLOCKED" ||
        (status == u"PLACED" && current->HighBidder().toUpper() != QStringView(GridText::kPrivateAuction) &&
         high != current->MyBidUserID().trimmed() && high != ebayId.trimmed());
    const QString left = current->TimeRemaining().trimmed();
    s.Ended = left == QStringView(GridText::kAuctionEnded) || left == QStringView(GridText::kItemEnded);
    return s;
}

namespace EnableRule {

bool AnyListing(const RowState& s)
{
    return s.AnyListing;
}

bool ListingRow(const RowState& s)
{
    return s.ListingRow;
}

bool OpenListingRow(const RowState& s)
{
    return s.ListingRow && !s.Ended;
}

bool RowUpdate(const RowState& s)
{
    return s.ListingRow ? !s.Ended : s.AnyListing;
}

bool PendingRow(const RowState& s)
{
    return s.ListingRow && s.Pending;
}

bool CancelOrClear(const RowState& s)
{
    return s.ListingRow && (s.Pending || s.OutBid);
}

} // namespace EnableRule
