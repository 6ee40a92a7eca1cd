/*
 * Renders numbers and dates from picture strings. FormatMoney splits a number picture into a
 * literal prefix, a run of digit places and a literal suffix, then rounds the value to the
 * decimals asked for and rebuilds the text with the locale's marks; both FormatNumber overloads
 * convert to Money and go through it. FormatDate walks a date picture left to right, turning each
 * run of one field letter into a field and copying everything else.
 */
#include "Formats.h"

#include <cstdlib>

namespace Formats {

namespace {

bool IsPlace(QChar c)
{
    return c == u'#' || c == u'0';
}

} // namespace

QString FormatMoney(Money value, const QString& picture, const QLocale& locale)
{
    // Split the picture: literal prefix, integer places, decimal places, literal suffix.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        // The digit run starts at the first '#' or '0'; commas and points join it only after that,
        // so a comma before any place stays in the prefix.
        if (IsPlace(picture[i]) || (picture[i] == u'.' && first >= 0) || (picture[i] == u',' && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        } else if (picture[i] == u'.' && first < 0) {
            // A picture such as ".00" starts with its decimal point.
            first = i;
            last = i;
        } else if (first >= 0 && last == i - 1 && picture[i] != u' ') {
            // A literal right after the digits ends them.
            break;
        } else if (first >= 0) {
            // Any other character after the run ends it, and the suffix is everything from there
            // on, even later '#' or '0'.
            break;
        }
    }
    if (first < 0)
        return picture;
    const QString prefix = picture.left(first);
    const QString suffix = picture.mid(last + 1);
    const QString places = picture.mid(first, last - first + 1);
    const qsizetype dot = places.indexOf(u'.');
    const QString intPart = dot < 0 ? places : places.left(dot);
    const QString fracPart = dot < 0 ? QString() : places.mid(dot + 1);

    const int minInt = int(intPart.count(u'0'));
    const bool grouping = intPart.contains(u',');
    int maxFrac = 0, minFrac = 0;
    for (QChar c : fracPart) {
        if (c == u'0') {
            ++maxFrac;
            // Required decimals run up to the last '0': "0#" keeps one or two decimals, "#0"
            // always two.
            minFrac = maxFrac;
        } else if (c == u'#') {
            ++maxFrac;
        }
    }
    // At most four decimals are kept, matching the four digits the fraction is padded to below.
    const Money rounded = value.Rounded(std::min(maxFrac, 4));
    const bool negative = rounded.Raw() < 0;
    // Taking the magnitude in unsigned arithmetic keeps the most negative raw value from
    // overflowing.
    const uint64_t abs = negative ? uint64_t(0) - uint64_t(rounded.Raw()) : uint64_t(rounded.Raw());
    QString whole = QString::number(abs / Money::Scale);
    QString frac = QString::number(abs % Money::Scale).rightJustified(4, u'0').left(std::min(maxFrac, 4));
    // Trailing zeros beyond the required places go: under "#.##", 2.50 prints as 2.5.
    while (frac.size() > minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    while (frac.size() < minFrac)
        frac += u'0';
    // With no required integer digit a zero whole part is dropped, so 0.5 under "#.##" gives ".5".
    if (whole == u"0" && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(u'0');
    if (grouping && whole.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const qsizetype n = whole.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A separator goes before each digit whose distance from the end is a multiple of
            // three: 1234567 becomes 1,234,567.
            if (i > 0 && (n - i) % 3 == 0)
                grouped += sep;
            grouped += whole[i];
        }
        whole = grouped;
    }
    QString out = whole;
    if (dot >= 0)
        out += locale.decimalPoint() + frac;
    // The minus sign precedes the prefix: -1234.5 under "$###,##0.00" gives "-$1,234.50" in a
    // locale using ',' and '.'.
    return (negative ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

QString FormatNumber(double value, const QString& picture, const QLocale& locale)
{
    return FormatMoney(Money::FromDouble(value), picture, locale);
}

QString FormatNumber(qint64 value, const QString& picture, const QLocale& locale)
{
    return FormatMoney(Money::FromUnits(value), picture, locale);
}

QString FormatDate(const DateTime& value, const QString& picture, const QLocale& locale)
{
    const QDate d = value.Date();
    const QTime t = value.Time();

    // First pass: does the picture use a 12-hour designator?
    const QString lower = picture.toLower();
    // The whole picture is checked first, so an hour field written before the designator already
    // uses the 12-hour clock.
    const bool twelve = lower.contains(u"ampm") || lower.contains(u"am/pm") || lower.contains(u"a/p");
    // Hour 0 shows as 12 and hour 13 as 1.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    const bool pm = t.hour() >= 12;

    auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };

    QString out;
    bool lastWasHour = false;
    qsizetype i = 0;
    const qsizetype n = picture.size();
    auto run = [&](QChar c) {
        qsizetype k = i;
        while (k < n && picture[k].toLower() == c)
            ++k;
        return k - i;
    };
    // Whether a minute/second field follows (ignoring literals), to read "m" as minutes before seconds.
    auto secondsFollow = [&](qsizetype from) {
        for (qsizetype k = from; k < n; ++k) {
            const QChar c = picture[k].toLower();
            if (c == u's')
                return true;
            if (c == u'y' || c == u'd' || c == u'h' || c == u'm' || c == u'n')
                return false;
        }
        return false;
    };
    while (i < n) {
        const QChar c = picture[i].toLower();
        // Designators are matched before field letters, so the 'm' inside them never becomes a
        // month or minute.
        if (lower.mid(i, 4) == u"ampm") {
            out += pm ? locale.pmText() : locale.amText();
            i += 4;
            continue;
        }
        if (lower.mid(i, 5) == u"am/pm") {
            const QString s = pm ? QStringLiteral("PM") : QStringLiteral("AM");
            // The case of the designator's first letter in the picture sets the case of the fixed
            // letters.
            out += picture[i].isUpper() ? s : s.toLower();
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == u"a/p") {
            const QString s = pm ? QStringLiteral("P") : QStringLiteral("A");
            out += picture[i].isUpper() ? s : s.toLower();
            i += 3;
            continue;
        }
        const qsizetype len = run(c);
        if (c == u'y') {
            // Three or more y give the four-digit year; one or two give its last two digits.
            out += len >= 3 ? QString::number(d.year()).rightJustified(4, u'0') : two(d.year() % 100);
            lastWasHour = false;
        } else if (c == u'd') {
            if (len >= 4)
                out += locale.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (len == 3)
                out += locale.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += len == 2 ? two(d.day()) : QString::number(d.day());
            lastWasHour = false;
        } else if (c == u'h') {
            const int h = twelve ? hour12 : t.hour();
            out += len >= 2 ? two(h) : QString::number(h);
            lastWasHour = true;
        } else if (c == u'n' || (c == u'm' && len <= 2 && (lastWasHour || secondsFollow(i + len)))) {
            out += len >= 2 ? two(t.minute()) : QString::number(t.minute());
            lastWasHour = false;
        } else if (c == u'm') {
            if (len >= 4)
                out += locale.monthName(d.month(), QLocale::LongFormat);
            else if (len == 3)
                out += locale.monthName(d.month(), QLocale::ShortFormat);
            else
                out += len == 2 ? two(d.month()) : QString::number(d.month());
            lastWasHour = false;
        } else if (c == u's') {
            out += len >= 2 ? two(t.second()) : QString::number(t.second());
            lastWasHour = false;
        } else {
            // Unrecognised characters are copied one at a time with their original case.
            out += picture[i];
            i += 1;
            continue;
        }
        i += len;
    }
    return out;
}

QString TimeFormatWithSeconds(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype mm = format.indexOf(QStringLiteral("mm"));
    // ":ss" goes right after the first "mm" unless the format holds an 's' anywhere: "h:mm AP"
    // becomes "h:mm:ss AP".
    if (mm >= 0 && !format.contains(u's'))
        format.insert(mm + 2, QStringLiteral(":ss"));
    return format;
}

} // namespace Formats
