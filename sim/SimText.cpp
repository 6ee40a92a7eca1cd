/*
 * Formats the dates, durations, prices and currency names that the simulated pages and APIs print,
 * in fixed English forms, and decides US Pacific daylight saving time by rules that depend on the
 * year. NthSunday gives the switch dates, IsPacificDaylightTime compares a wall-clock time against
 * them, and PacificZoneWord, PacificNow and UtcFromPacific all rest on that test. The money
 * helpers chain the same way: Amount feeds Price and ApiAmount, and NormalizeCurrency feeds
 * IsoCurrency.
 */
#include "SimText.h"

#include <QDateTime>
#include <QTimeZone>

namespace SimText {

namespace {

// Indexed by month minus one, so every caller subtracts one from the 1-based month.
const char* const kMonthAbbrev[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthName[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
const char* const kDayName[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// The n-th (1-based) Sunday of a month, or the last one when n is 0.
QDate NthSunday(int year, int month, int n)
{
    // For the last Sunday, start from the month's final day and step back until QDate::dayOfWeek
    // gives 7, which is Sunday.
    if (n == 0) {
        QDate d(year, month, QDate(year, month, 1).daysInMonth());
        while (d.dayOfWeek() != 7)
            d = d.addDays(-1);
        return d;
    }
    // Finds the first Sunday, then adds whole weeks: if the 1st is a Thursday, the first Sunday is
    // the 4th and n = 2 gives the 11th. Only 0, 1 and 2 are passed in this file, so the result
    // stays inside the month.
    QDate d(year, month, 1);
    while (d.dayOfWeek() != 7)
        d = d.addDays(1);
    return d.addDays(7 * (n - 1));
}

QString Two(int n)
{
    // Zero-pads to two digits, so 7 becomes "07"; wider numbers such as 2004 are left whole.
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString HMS(const DateTime& t)
{
    return Two(t.Hour()) + QLatin1Char(':') + Two(t.Minute()) + QLatin1Char(':') + Two(t.Second());
}

} // namespace

bool IsPacificDaylightTime(const DateTime& pacific)
{
    const int y = pacific.Year();
    QDate start;
    QDate end;
    // Three rule sets by year. From 2007 the period runs from the second Sunday in March to the
    // first Sunday in November. From 1987 it runs from the first Sunday in April to the last
    // Sunday in October. Before 1987 it runs from the last Sunday in April to the last Sunday in
    // October.
    if (y >= 2007) {
        start = NthSunday(y, 3, 2);
        end = NthSunday(y, 11, 1);
    } else if (y >= 1987) {
        start = NthSunday(y, 4, 1);
        end = NthSunday(y, 10, 0);
    } else {
        start = NthSunday(y, 4, 0);
        end = NthSunday(y, 10, 0);
    }
    // Both switches happen at 02:00 wall-clock time, so on the end day 01:00–01:59 counts as
    // daylight time, and so does the skipped 02:00–02:59 on the start day.
    const DateTime from = DateTime::FromParts(start, QTime(2, 0));
    const DateTime to = DateTime::FromParts(end, QTime(2, 0));
    return pacific >= from && pacific < to;
}

QString PacificZoneWord(const DateTime& pacific)
{
    return IsPacificDaylightTime(pacific) ? QStringLiteral("PDT") : QStringLiteral("PST");
}

DateTime PacificNow()
{
    const QTimeZone tz("America/Los_Angeles");
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    if (tz.isValid())
        return DateTime::FromQDateTime(utc.toTimeZone(tz));
    // No zone data on this machine: apply the US rules to UTC-8 ourselves.
    const DateTime standard = DateTime::FromQDateTime(utc).AddHours(-8);
    return IsPacificDaylightTime(standard) ? standard.AddHours(1) : standard;
}

DateTime UtcFromPacific(const DateTime& pacific)
{
    // Pacific time is UTC−7 in daylight time and UTC−8 otherwise, so 17:30 PST becomes 01:30 UTC
    // on the next day.
    return pacific.AddHours(IsPacificDaylightTime(pacific) ? 7 : 8);
}

QByteArray HttpDate(const DateTime& utc)
{
    static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    // dayOfWeek is 1 for Monday, so the table index is one less; the pieces are joined as Latin-1
    // bytes.
    return QByteArray(days[utc.Date().dayOfWeek() - 1]) + ", " + Two(utc.Day()).toLatin1() + ' ' +
           kMonthAbbrev[utc.Month() - 1] + ' ' + QByteArray::number(utc.Year()) + ' ' + HMS(utc).toLatin1() +
           " GMT";
}

QString ApiDate(const DateTime& utc)
{
    return QString::number(utc.Year()) + QLatin1Char('-') + Two(utc.Month()) + QLatin1Char('-') +
           Two(utc.Day()) + QLatin1Char('T') + HMS(utc) + QLatin1Char('.') +
           QString::number(utc.Time().msec()).rightJustified(3, QLatin1Char('0')) + QLatin1Char('Z');
}

QString ItemDate(const DateTime& t)
{
    // The year is cut to its last two digits, so 2004 gives "04"; Two restores the leading zero
    // that % 100 drops.
    return QLatin1String(kMonthAbbrev[t.Month() - 1]) + QLatin1Char('-') + Two(t.Day()) + QLatin1Char('-') +
           Two(t.Year() % 100) + QLatin1Char(' ') + HMS(t);
}

QString ItemDateWithZone(const DateTime& t)
{
    return ItemDate(t) + QLatin1Char(' ') + PacificZoneWord(t);
}

QString TimePageDate(const DateTime& t)
{
    return QLatin1String(kDayName[t.DayOfWeek() - 1]) + QStringLiteral(", ") +
           QLatin1String(kMonthName[t.Month() - 1]) + QLatin1Char(' ') + Two(t.Day()) + QStringLiteral(", ") +
           QString::number(t.Year()) + QLatin1Char(' ') + HMS(t);
}

QString TimeLeft(qint64 secs)
{
    // Negative counts clamp to zero and give "0 mins 0 secs".
    if (secs < 0)
        secs = 0;
    const qint64 days = secs / 86400;
    const qint64 hours = secs % 86400 / 3600;
    const qint64 mins = secs % 3600 / 60;
    const qint64 s = secs % 60;
    // Only the two largest units are shown, and units are never made singular. For example, 93784
    // s is 1 day, 2 hours, 3 mins and 4 secs, written as "1 days 2 hours +".
    if (days > 0)
        return QStringLiteral("%1 days %2 hours +").arg(days).arg(hours);
    if (hours > 0)
        return QStringLiteral("%1 hours %2 mins").arg(hours).arg(mins);
    return QStringLiteral("%1 mins %2 secs").arg(mins).arg(s);
}

QString Amount(const Money& m)
{
    // Rounds to two decimals, then treats the raw value divided by 100 as cents; 123456 cents
    // gives whole 1234 and frac 56.
    const qint64 cents = m.Rounded(2).Raw() / 100;
    const qint64 whole = (cents < 0 ? -cents : cents) / 100;
    const qint64 frac = (cents < 0 ? -cents : cents) % 100;
    QString digits = QString::number(whole);
    // Inserts a comma every three digits from the right: "1234567" gets commas at 4 and then at 1,
    // giving "1,234,567"; three digits or fewer get none.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    // The sign is written once, in front of the grouped digits, as in "-1,234.56".
    return (cents < 0 ? QStringLiteral("-") : QString()) + digits + QLatin1Char('.') +
           Two(static_cast<int>(frac));
}

QString CurrencyPrefix(const QString& currency)
{
    if (currency == QLatin1String("USD"))
        return QStringLiteral("US $");
    // Names already ending in "$" ("C $", "AU $") are used as they are; others such as "GBP" get a
    // trailing space.
    if (currency.endsWith(QLatin1Char('$')))
        return currency;
    return currency + QLatin1Char(' ');
}

QString Price(const QString& currency, const Money& m)
{
    return CurrencyPrefix(currency) + Amount(m);
}

QString NormalizeCurrency(const QString& text)
{
    // Matching ignores case and surrounding spaces, so " cad " becomes "C $". An empty text counts
    // as US dollars, and any unlisted text gives an empty result.
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty() || t == QLatin1String("USD") || t == QLatin1String("US $") || t == QLatin1String("$"))
        return QStringLiteral("USD");
    if (t == QLatin1String("CAD") || t == QLatin1String("C $"))
        return QStringLiteral("C $");
    if (t == QLatin1String("AUD") || t == QLatin1String("AU $"))
        return QStringLiteral("AU $");
    static const char* const plain[] = {"GBP", "EUR", "CHF", "DM", "NLG", "ITL", "FRF", "JPY"};
    for (const char* c : plain)
        if (t == QLatin1String(c))
            return t;
    return QString();
}

QString IsoCurrency(const QString& currency)
{
    const QString c = NormalizeCurrency(currency);
    if (c == QLatin1String("C $"))
        return QStringLiteral("CAD");
    if (c == QLatin1String("AU $"))
        return QStringLiteral("AUD");
    if (c == QLatin1String("DM"))
        return QStringLiteral("DEM");
    return c.isEmpty() ? QStringLiteral("USD") : c;
}

QString ApiAmount(const Money& m)
{
    return Amount(m).remove(QLatin1Char(','));
}

Money BidIncrement(const Money& price)
{
    struct Step
    {
        int64_t below;
        int64_t incrementCents;
    };
    // Each step gives the increment for prices below its bound, checked in ascending order.
    // Reading raw/100 as cents, a price of 12.50 is 1250, which is below 2500, so the increment is
    // 50 cents. A price at or above the last bound gets FromUnits(100).
    static const Step steps[] = {{100, 5},     {500, 25},      {2500, 50},     {10000, 100},  {25000, 250},
                                 {50000, 500}, {100000, 1000}, {250000, 2500}, {500000, 5000}};
    const int64_t cents = price.Raw() / 100;
    for (const Step& s : steps)
        if (cents < s.below)
            return Money::FromRaw(s.incrementCents * 100);
    return Money::FromUnits(100);
}

QString Html(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&#34;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace SimText
