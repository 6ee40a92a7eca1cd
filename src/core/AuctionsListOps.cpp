#include "Auctions.h"

#include "Formats.h"
#include "Log.h"
#include "MorvaskError.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace {

namespace Text {
const QString kRemoveContext = QStringLiteral("Auctions.Remove");
const QString kSortContext = QStringLiteral("Auctions.Sort");
const QString kRemoving = QStringLiteral("Removing auction# ");
const QString kSorting = QStringLiteral("Sorting Auctions by ");
const QString kCheckpointLead = QStringLiteral("  Check point before error was ");
const QString kRemovingItem = QStringLiteral("removing item");
const QString kAscending = QStringLiteral("ASC");
} // namespace Text

// The item number as the number picture "000000000000000" prints it; a text that is no number stays as it is.
QString NumberKey(const QString& number)
{
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return number;
    qsizetype firstSignificant = 0;
    while (firstSignificant < number.size() - 1 && number[firstSignificant] == u'0')
        ++firstSignificant;
    return number.mid(firstSignificant).rightJustified(15, u'0');
}

} // namespace

bool Auctions::Remove(const QString& number)
{
    const QString& ctx = Text::kRemoveContext;
    try {
        LogIt(ctx, Text::kRemoving + number);
        // A backup that failed has logged itself; the listing stays so nothing is lost.
        if (!BackupBeforeRemoval())
            return false;
        if (!RemoveKey(number))
            throw MorvaskError(5, QStringLiteral("Auctions"), QStringLiteral("Invalid procedure call or argument"));
        return true;
    } catch (const std::exception& e) {
        LogError(ctx, e, Text::kRemovingItem, Text::kCheckpointLead);
        return false;
    }
}

QString Auctions::SortText(Auction& a, const QString& field)
{
    QString key;
    if (field == u"Number") {
        key = NumberKey(a.Number());
    } else if (field == u"Description") {
        key = a.Description().trimmed().leftJustified(50, u' ', true);
    } else if (field == u"CurrentPrice") {
        key = Formats::FormatMoney(a.CurrentPrice(), QStringLiteral("0000000000.00"));
    } else if (field == u"Bids") {
        key = Formats::FormatNumber(qint64(a.Bids()), QStringLiteral("0000"));
    } else if (field == u"Quantity") {
        key = Formats::FormatNumber(qint64(a.Quantity()), QStringLiteral("0000"));
    } else if (field == u"Proxy") {
        key = Formats::FormatMoney(a.MyBidAmount(), QStringLiteral("0000000000.00"));
    } else if (field == u"EndTime") {
        const auto end = DateTime::FromText(a.EndTime().trimmed());
        key = end ? Formats::FormatDate(*end, QStringLiteral("yyyy-mm-dd hh:mm:ss")) : a.EndTime();
    } else if (field == u"CurrentProfit") {
        // Every loss before every gain, losses by their size: the gain's leading "1" is a literal.
        const Money profit = a.CurrentProfit();
        key = profit < Money() ? Formats::FormatMoney(-profit, QStringLiteral("00000000000.00"))
                               : Formats::FormatMoney(profit, QStringLiteral("10000000000.00"));
    }
    return key + a.Number().rightJustified(15, u' ');
}

void Auctions::Sort(const QString& fieldName, const QString& direction)
{
    try {
        LogIt(Text::kSortContext, Text::kSorting + direction);
        const qsizetype n = Count();
        QCollator collator{QLocale()};
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(static_cast<size_t>(n));
        // Folded first: the C locale's collation keys keep letter case whatever the collator is told.
        for (const auto& item : m_items)
            keys.push_back(collator.sortKey(SortText(*item, fieldName).toCaseFolded()));

        QList<qsizetype> order(n);
        std::iota(order.begin(), order.end(), 0);
        // Texts that the collation finds equal (they differ only in letter case) keep a fixed order.
        std::sort(order.begin(), order.end(), [&](qsizetype x, qsizetype y) {
            const int c = keys[static_cast<size_t>(x)].compare(keys[static_cast<size_t>(y)]);
            if (c != 0)
                return c < 0;
            return m_items[static_cast<size_t>(x)]->Number() < m_items[static_cast<size_t>(y)]->Number();
        });
        if (direction != Text::kAscending)
            std::reverse(order.begin(), order.end());
        Reorder(order);
    } catch (const std::exception& e) {
        LogError(Text::kSortContext, e);
    }
}
