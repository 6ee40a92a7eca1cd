#include "Auctions.h"

#include "Formats.h"
#include "Log.h"
#include "MorvaskError.h"

#include <QCollator>
#include <QHash>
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
    if (number.isEmpty() ||
        !std::all_of(number.begin(), number.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return number;
    qsizetype firstSignificant = 0;
    while (firstSignificant < number.size() - 1 && number[firstSignificant] == u'0')
        ++firstSignificant;
    return number.mid(firstSignificant).rightJustified(15, u'0');
}

// What the pictures "0000", "0000000000.00" and "00000000000.00" print, without reading the picture for
// every listing: a sort of ten thousand listings builds ten thousand keys.
QString ZeroPadded(qint64 value, int digits)
{
    const QString text = QString::number(value < 0 ? -value : value).rightJustified(digits, u'0');
    return value < 0 ? u'-' + text : text;
}

QString ZeroPadded(Money value, int intDigits, const QString& separator)
{
    const int64_t raw = value.Rounded(2).Raw();
    const uint64_t abs = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QString text = QString::number(abs / Money::Scale).rightJustified(intDigits, u'0');
    text += separator;
    text += QString::number((abs % Money::Scale) / 100).rightJustified(2, u'0');
    return raw < 0 ? u'-' + text : text;
}

bool IsDigits(const QString& text, qsizetype from, qsizetype count)
{
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    }
    return true;
}

// The end time as "yyyy-mm-dd hh:mm:ss" prints it. Listings hold it in that very form, which is then the
// key as it is; anything else goes through the date reader.
QString EndTimeKey(const QString& held)
{
    const QString text = held.trimmed();
    if (text.size() == 19 && IsDigits(text, 0, 4) && text[4] == u'-' && IsDigits(text, 5, 2) &&
        text[7] == u'-' && IsDigits(text, 8, 2) && text[10] == u' ' && IsDigits(text, 11, 2) &&
        text[13] == u':' && IsDigits(text, 14, 2) && text[16] == u':' && IsDigits(text, 17, 2)) {
        const auto number = [&](qsizetype at, qsizetype n) { return QStringView(text).mid(at, n).toInt(); };
        if (QDate(number(0, 4), number(5, 2), number(8, 2)).isValid() &&
            QTime(number(11, 2), number(14, 2), number(17, 2)).isValid())
            return text;
    }
    const auto end = DateTime::FromText(text);
    return end ? Formats::FormatDate(*end, QStringLiteral("yyyy-mm-dd hh:mm:ss")) : held;
}

enum class SortField {
    Number,
    Description,
    CurrentPrice,
    Bids,
    Quantity,
    Proxy,
    EndTime,
    CurrentProfit,
    Other
};

SortField FieldOf(const QString& name)
{
    static const QHash<QString, SortField> fields{
        {QStringLiteral("Number"), SortField::Number},
        {QStringLiteral("Description"), SortField::Description},
        {QStringLiteral("CurrentPrice"), SortField::CurrentPrice},
        {QStringLiteral("Bids"), SortField::Bids},
        {QStringLiteral("Quantity"), SortField::Quantity},
        {QStringLiteral("Proxy"), SortField::Proxy},
        {QStringLiteral("EndTime"), SortField::EndTime},
        {QStringLiteral("CurrentProfit"), SortField::CurrentProfit},
    };
    return fields.value(name, SortField::Other);
}

QString SortTextOf(Auction& a, SortField field, const QString& separator)
{
    QString key;
    switch (field) {
    case SortField::Number:
        key = NumberKey(a.Number());
        break;
    case SortField::Description:
        key = a.Description().trimmed().leftJustified(50, u' ', true);
        break;
    case SortField::CurrentPrice:
        key = ZeroPadded(a.CurrentPrice(), 10, separator);
        break;
    case SortField::Bids:
        key = ZeroPadded(qint64(a.Bids()), 4);
        break;
    case SortField::Quantity:
        key = ZeroPadded(qint64(a.Quantity()), 4);
        break;
    case SortField::Proxy:
        key = ZeroPadded(a.MyBidAmount(), 10, separator);
        break;
    case SortField::EndTime:
        key = EndTimeKey(a.EndTime());
        break;
    case SortField::CurrentProfit: {
        // Every loss before every gain, losses by their size: a gain's key starts with a literal "1".
        const Money profit = a.CurrentProfit();
        key =
            profit < Money() ? ZeroPadded(-profit, 11, separator) : u'1' + ZeroPadded(profit, 10, separator);
        break;
    }
    case SortField::Other:
        break;
    }
    return key + a.Number().rightJustified(15, u' ');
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
            throw MorvaskError(5, QStringLiteral("Auctions"),
                               QStringLiteral("Invalid procedure call or argument"));
        return true;
    } catch (const std::exception& e) {
        LogError(ctx, e, Text::kRemovingItem, Text::kCheckpointLead);
        return false;
    }
}

QString Auctions::SortText(Auction& a, const QString& field)
{
    return SortTextOf(a, FieldOf(field), LocaleDecimalSeparator());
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
        const SortField field = FieldOf(fieldName);
        const QString separator = LocaleDecimalSeparator();
        // The C locale's collation keys keep letter case whatever the collator is told: fold them first.
        const bool fold = QLocale().language() == QLocale::C;
        for (const auto& item : m_items) {
            const QString text = SortTextOf(*item, field, separator);
            keys.push_back(collator.sortKey(fold ? text.toCaseFolded() : text));
        }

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
