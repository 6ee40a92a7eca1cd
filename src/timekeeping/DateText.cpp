/*
 * Rewrites eBay's English date texts into the user's language and reads date texts in any locale
 * into DateTime values. InternationalizeDate swaps the month abbreviation and widens a two-digit
 * year, keeping the widening only when ReadDateText accepts the result. ReadDateText runs a
 * Scanner over the trimmed text. ReadDatePart picks one of three layouts by whether a digit or a
 * word comes first and second, and ReadTimePart reads an optional time that must end the text.
 * Month words are matched through MonthNamesOf, which caches each thread's lowered month names for
 * the last locale it was asked for.
 */
#include "DateText.h"

#include "core/Log.h"
#include "core/MorvaskError.h"

#include <QStringView>
#include <array>
#include <optional>

namespace {

const QString kContext = QStringLiteral("modMain.InternationalizeDate");

// Far longer than any date text; anything bigger is not one and is refused before it is looked at.
constexpr qsizetype kLongestDateText = 256;

// Compared against the upper-cased first three characters of the input, so "Feb", "FEB", "feb" and
// "February" all give month 2.
const std::array<QStringView, 12> kEnglishMonths{u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                                 u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};

// Strips every trailing dot, not just one; a name made only of dots becomes empty.
QString WithoutTrailingDot(QString name)
{
    while (name.endsWith(u'.'))
        name.chop(1);
    return name;
}

// Counts the matching leading characters: "juillet" and "juil" share 4, while "juin" and "juil"
// share 3.
qsizetype CommonPrefix(QStringView a, QStringView b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

// The locale's four names of each month, without trailing dots and in lower case. Every refreshed page has a
// date, so they are made once per locale and thread rather than for each date.
const std::array<std::array<QString, 4>, 12>& MonthNamesOf(const QLocale& locale)
{
    struct Names
    {
        QLocale locale;
        std::array<std::array<QString, 4>, 12> lowered;
    };
    // One locale per thread is held. Asking for another overwrites the contents, so the returned
    // reference must not be relied on across a call with a different locale on the same thread.
    thread_local std::optional<Names> cache;
    if (!cache || cache->locale != locale) {
        Names names{locale, {}};
        for (int m = 1; m <= 12; ++m) {
            const std::array<QString, 4> raw{locale.monthName(m, QLocale::LongFormat),
                                             locale.monthName(m, QLocale::ShortFormat),
                                             locale.standaloneMonthName(m, QLocale::LongFormat),
                                             locale.standaloneMonthName(m, QLocale::ShortFormat)};
            for (size_t k = 0; k < raw.size(); ++k)
                names.lowered[size_t(m - 1)][k] = WithoutTrailingDot(raw[k]).toLower();
        }
        cache = std::move(names);
    }
    return cache->lowered;
}

// The month a word names in the locale's language: the names whose first three letters begin the word,
// and of those the one sharing most letters with it (the earlier month when equal).
int MonthOfWord(QStringView word, const QLocale& locale)
{
    // A word shorter than three letters once its dots are dropped is refused outright, because the
    // first three letters are the key.
    const QString w = WithoutTrailingDot(word.toString()).toLower();
    if (w.size() < 3)
        return 0;
    int best = 0;
    qsizetype bestShared = 0;
    const auto& months = MonthNamesOf(locale);
    for (int m = 1; m <= 12; ++m) {
        for (const QString& name : months[size_t(m - 1)]) {
            // A name only counts when the word begins with the name's first three letters; the
            // longest shared prefix then decides. For "juil" against "juin" (3 shared) and
            // "juillet" (4 shared), July wins. For "jui", both share 3, and the strict comparison
            // keeps the earlier June.
            if (name.size() < 3 || !w.startsWith(QStringView(name).left(3)))
                continue;
            const qsizetype shared = CommonPrefix(w, name);
            if (shared > bestShared) {
                best = m;
                bestShared = shared;
            }
        }
    }
    return best;
}

// A left-to-right reader over one date text.
class Scanner
{
public:
    explicit Scanner(QStringView text) : m_s(text) {}

    bool AtEnd() const { return m_i >= m_s.size(); }
    QStringView Rest() const { return m_s.mid(m_i); }

    // One to four ASCII digits; digits holds how many.
    bool Number(int* value, int* digits)
    {
        // Up to five digits are looked at, so a run longer than four is refused whole instead of
        // being split into a number and a leftover digit. On refusal the position does not move.
        qsizetype j = m_i;
        int v = 0;
        while (j < m_s.size() && j - m_i < 5 && m_s[j] >= u'0' && m_s[j] <= u'9')
            v = v * 10 + (m_s[j++].unicode() - u'0');
        const qsizetype n = j - m_i;
        if (n == 0 || n > 4)
            return false;
        m_i = j;
        *value = v;
        *digits = static_cast<int>(n);
        return true;
    }

    // Letters, with an abbreviation's dot.
    QStringView Word()
    {
        const qsizetype start = m_i;
        while (m_i < m_s.size() && m_s[m_i].isLetter())
            ++m_i;
        // A dot is only taken right after letters, so a bare "." separator after a number is left
        // for Separators.
        if (m_i > start && m_i < m_s.size() && m_s[m_i] == u'.')
            ++m_i;
        return m_s.mid(start, m_i - start);
    }

    // A run of the given separator characters (blanks of every kind count as one).
    qsizetype Separators(QStringView allowed)
    {
        const qsizetype start = m_i;
        // When a space is among the allowed characters, tabs and other Unicode blanks are accepted
        // as well.
        while (m_i < m_s.size() &&
               (allowed.contains(m_s[m_i]) || (allowed.contains(u' ') && m_s[m_i].isSpace())))
            ++m_i;
        return m_i - start;
    }

    bool Char(QChar c)
    {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }

    QChar Peek() const { return AtEnd() ? QChar() : m_s[m_i]; }
    bool PeekDigit() const { return !AtEnd() && m_s[m_i] >= u'0' && m_s[m_i] <= u'9'; }

private:
    QStringView m_s;
    qsizetype m_i = 0;
};

// Two digits pivot at 30: 29 gives 2029 and 30 gives 1930. Four digits must be at least 100. One
// or three digits, or a four-digit run such as 0099, give no year.
std::optional<int> YearOf(int value, int digits)
{
    if (digits == 2)
        return value < 30 ? 2000 + value : 1900 + value;
    if (digits == 4 && value >= 100)
        return value;
    return std::nullopt;
}

enum class Order { MDY, DMY, YMD };

// The order of day, month and year in the locale's short date format.
Order NumericOrder(const QLocale& locale)
{
    // Uses the positions of the first 'd', 'M' and 'y'; without all three the order falls back to
    // month first. "dd.MM.yyyy" gives DMY, "yyyy-MM-dd" gives YMD and "M/d/yy" gives MDY.
    const QString f = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype d = f.indexOf(u'd');
    const qsizetype m = f.indexOf(u'M');
    const qsizetype y = f.indexOf(u'y');
    if (d < 0 || m < 0 || y < 0)
        return Order::MDY;
    if (y < m && m < d)
        return Order::YMD;
    if (d < m)
        return Order::DMY;
    return Order::MDY;
}

std::optional<QDate> ReadDatePart(Scanner& s, const QLocale& locale)
{
    static const QString kWordSeparators = QStringLiteral(" -/.,");
    int a = 0, b = 0, c = 0, da = 0, db = 0, dc = 0;
    int year = 0, month = 0, day = 0;

    // Here the month word comes first, followed by a day of at most two digits and then the year.
    // Each pair is joined by at least one blank, dash, slash, dot or comma. "February 9, 2004"
    // gives month 2, day 9, year 2004.
    if (!s.PeekDigit()) {
        // Month word, day, year.
        month = MonthOfWord(s.Word(), locale);
        if (month == 0 || s.Separators(kWordSeparators) == 0 || !s.Number(&b, &db) || db > 2 ||
            s.Separators(kWordSeparators) == 0 || !s.Number(&c, &dc))
            return std::nullopt;
        const auto y = YearOf(c, dc);
        if (!y)
            return std::nullopt;
        year = *y;
        day = b;
    } else {
        if (!s.Number(&a, &da))
            return std::nullopt;
        // The first separator's character is kept before the run is consumed, so the numeric
        // layout can demand that same character again later.
        const QChar sep = s.Peek();
        const qsizetype sepLength = s.Separators(kWordSeparators);
        if (sepLength == 0)
            return std::nullopt;
        // Example: "09-Feb-04" gives day 9, month 2 (February) and year 2004.
        if (!s.PeekDigit()) {
            // Day, month word, year.
            month = MonthOfWord(s.Word(), locale);
            if (da > 2 || month == 0 || s.Separators(kWordSeparators) == 0 || !s.Number(&c, &dc))
                return std::nullopt;
            const auto y = YearOf(c, dc);
            if (!y)
                return std::nullopt;
            year = *y;
            day = a;
        } else {
            // Three numbers with one separator, which must be a date separator and the same twice.
            if (sepLength != 1 || (sep != u'-' && sep != u'/' && sep != u'.'))
                return std::nullopt;
            // The second and third numbers must be joined by the very same single '-', '/' or '.'
            // that followed the first. So "2/9-2004" and "2 / 9 / 2004" are refused.
            if (!s.Number(&b, &db) || !s.Char(sep) || !s.Number(&c, &dc) || db > 2)
                return std::nullopt;
            Order order = NumericOrder(locale);
            // A four-digit first number means year first whatever the locale, so "2004-02-09"
            // reads as 9 February even where the locale writes the day first.
            if (da == 4)
                order = Order::YMD;
            std::optional<int> y;
            // In every order, the day and the month take at most two digits; YearOf checks the
            // year's digit count.
            switch (order) {
            case Order::YMD:
                y = YearOf(a, da);
                month = b;
                day = c;
                if (dc > 2)
                    return std::nullopt;
                break;
            case Order::DMY:
                y = YearOf(c, dc);
                day = a;
                month = b;
                if (da > 2)
                    return std::nullopt;
                break;
            case Order::MDY:
                y = YearOf(c, dc);
                month = a;
                day = b;
                if (da > 2)
                    return std::nullopt;
                break;
            }
            if (!y)
                return std::nullopt;
            year = *y;
        }
    }
    // QDate rejects impossible combinations, so "2/30/2004", or a month of 13, gives nullopt here.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The English designator is always accepted beside the locale's own, and case is ignored.
bool IsDesignator(QStringView text, const QString& english, const QString& local)
{
    return text.compare(english, Qt::CaseInsensitive) == 0 ||
           (!local.isEmpty() && text.compare(local, Qt::CaseInsensitive) == 0);
}

std::optional<QTime> ReadTimePart(Scanner& s, const QLocale& locale)
{
    int h = 0, m = 0, sec = 0, dh = 0, dm = 0, ds = 0;
    // Hours take one or two digits, minutes exactly two and optional seconds exactly two, so "5:3"
    // and "17:30:0" are refused.
    if (!s.Number(&h, &dh) || dh > 2 || !s.Char(u':') || !s.Number(&m, &dm) || dm != 2)
        return std::nullopt;
    if (s.Char(u':') && (!s.Number(&sec, &ds) || ds != 2))
        return std::nullopt;
    // Whatever follows the time must be a designator alone; any other trailing text refuses the
    // whole date.
    const QStringView rest = s.Rest().trimmed();
    if (!rest.isEmpty()) {
        const bool am = IsDesignator(rest, QStringLiteral("AM"), locale.amText());
        const bool pm = !am && IsDesignator(rest, QStringLiteral("PM"), locale.pmText());
        if ((!am && !pm) || h < 1 || h > 12)
            return std::nullopt;
        // With a designator the hour must be 1 to 12: "12:30 AM" becomes 0:30, "12:30 PM" stays
        // 12:30 and "5:30 PM" becomes 17:30.
        h = (h % 12) + (pm ? 12 : 0);
    }
    const QTime time(h, m, sec);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

QString InternationalizeDate(const QString& input, const QLocale& locale)
{
    try {
        QString text = input;
        // Only three characters are replaced and the rest is kept. In an English locale, "February
        // 9, 2004" becomes "FEBruary 9, 2004", which MonthOfWord still reads through its first
        // three letters.
        const QString lead = text.left(3).toUpper();
        int month = 0;
        for (int m = 0; m < 12 && month == 0; ++m) {
            if (lead == kEnglishMonths[m])
                month = m + 1;
        }
        if (month != 0) {
            const QString own = locale.monthName(month, QLocale::ShortFormat).toUpper();
            // In French the first three letters of July are those of June; that language keeps four.
            if (month == 7 && WithoutTrailingDot(own) == u"JUIL")
                text = QStringLiteral("JUIL") + text.mid(3);
            else
                text = own.left(3) + text.mid(3);
        } else {
            LogIt(kContext, QStringLiteral("Unable to match month in \"") + text + QStringLiteral("\". "));
        }

        // The literal "20" is inserted after the second dash and kept only if the widened text
        // still reads. "FEB-09-04 17:30:00" becomes "FEB-09-2004 17:30:00". "FEB-09-2004" would
        // become "FEB-09-202004", whose six-digit year Number refuses, so it stays as it was.
        const qsizetype firstDash = text.indexOf(u'-');
        if (firstDash >= 0) {
            const qsizetype secondDash = text.indexOf(u'-', firstDash + 1);
            if (secondDash >= 0) {
                const QString widened =
                    text.left(secondDash + 1) + QStringLiteral("20") + text.mid(secondDash + 1);
                if (ReadDateText(widened, locale))
                    text = widened;
            }
        }
        return text;
    } catch (const std::exception& e) {
        LogError(kContext, e);
        return QString();
    }
}

std::optional<DateTime> ReadDateText(const QString& text, const QLocale& locale)
{
    // The length is checked on the untrimmed text, before any scanning.
    if (text.size() > kLongestDateText)
        return std::nullopt;
    Scanner s(QStringView(text).trimmed());
    const auto date = ReadDatePart(s, locale);
    if (!date)
        return std::nullopt;
    if (s.AtEnd())
        return DateTime::FromParts(*date);
    // A time must be set off from the date by at least one blank or comma; text that follows the
    // date directly is refused.
    if (s.Separators(u" ,") == 0)
        return std::nullopt;
    const auto time = ReadTimePart(s, locale);
    if (!time)
        return std::nullopt;
    return DateTime::FromParts(*date, *time);
}

std::optional<DateTime> EbayDateToDateTime(const QString& ebayText)
{
    if (ebayText.size() > kLongestDateText)
        return std::nullopt;
    // Only a zone word after a blank at the very end is removed; the remaining text goes through
    // the same rewriting as any eBay date.
    QString text = ebayText.trimmed();
    // eBay's own zone; the time is eBay time whichever half of the year it names.
    if (text.endsWith(QStringLiteral(" PST")) || text.endsWith(QStringLiteral(" PDT")))
        text = text.chopped(4).trimmed();
    return ReadDateText(InternationalizeDate(text));
}
