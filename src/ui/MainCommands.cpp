#include "MainCommands.h"

#include "AuctionGrid.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"

using namespace Qt::Literals::StringLiterals;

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
    s.Pending = BidStatus::IsPending(*current);
    // This menu compares the high bidder with letter case, unlike the grid's colours.
    s.OutBid = ListingRules::CountsAsOutbid(*current, ebayId, Qt::CaseSensitive);
    s.Ended = ListingRules::HasEnded(*current);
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
