/*
 * Turns price-history points into comma-separated text. Points writes a heading line and then one
 * line per point: text passes through TextCell, money through MoneyCell in the C locale, and
 * counts are plain digits, each line ended with CR LF by Line.
 */
#include "HistoryCsv.h"

#include "core/Formats.h"

#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace HistoryCsv {

QString TextCell(const QString& text)
{
    QString cell = text;
    // The apostrophe goes in before quoting, so it lands inside the quotes: "-5" becomes "'-5",
    // and a"b becomes "a""b".
    if (!cell.isEmpty() && QStringView(u"=+-@").contains(cell.front()))
        cell.prepend(u'\'');
    if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r'))
        cell = u'"' + cell.replace(u'"', u"\"\""_s) + u'"';
    return cell;
}

QString Line(const QStringList& cells)
{
    return cells.join(u',') + u"\r\n"_s;
}

QString MoneyCell(Money value)
{
    return Formats::FormatMoney(value, u"0.00"_s, QLocale::c());
}

QString Points(const QList<HistoryPoint>& points)
{
    QString csv = Line({u"eBay time"_s, u"Price"_s, u"Currency"_s, u"Bids"_s, u"High bidder"_s, u"Quantity"_s,
                        u"Reserve"_s, u"Status"_s});
    for (const HistoryPoint& p : points)
        csv += Line({p.EbayTime.ToText(), MoneyCell(p.Price), TextCell(p.Currency), QString::number(p.Bids),
                     TextCell(p.HighBidder), QString::number(p.Quantity), TextCell(p.Reserve), TextCell(p.Status)});
    return csv;
}

} // namespace HistoryCsv
