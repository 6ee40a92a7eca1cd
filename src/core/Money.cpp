/*
 * Fixed-point currency conversions: text is parsed digit by digit into whole units and four
 * decimals with no floating point, while doubles are scaled by Scale and rounded half away from
 * zero; Rounded and ToPlainText work on the raw ten-thousandths directly.
 */
#include "Money.h"

#include <QLocale>
#include <cmath>
#include <cstdlib>

namespace {

// Ties move away from zero: 2.5 gives 3 and -2.5 gives ceil(-3.0) = -3.
int64_t RoundHalfAway(double v)
{
    return static_cast<int64_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

} // namespace

QString LocaleDecimalSeparator()
{
    return QLocale().decimalPoint();
}

Money Money::FromDouble(double value)
{
    if (!std::isfinite(value))
        return Money();
    const double scaled = value * Scale;
    // Clamp instead of overflowing: such values come only from hostile input.
    if (scaled >= 9.2e18)
        return FromRaw(INT64_MAX);
    // The negative limit is INT64_MIN + 1 so that negating the result stays in range.
    if (scaled <= -9.2e18)
        return FromRaw(INT64_MIN + 1);
    return FromRaw(RoundHalfAway(scaled));
}

std::optional<Money> Money::Parse(const QString& text, const QLocale& locale)
{
    return Parse(text, locale.decimalPoint());
}

std::optional<Money> Money::Parse(const QString& text, const QString& decimalSeparator)
{
    const QString sep = decimalSeparator.isEmpty() ? LocaleDecimalSeparator() : decimalSeparator;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (t[i] == u'-' || t[i] == u'+') {
        negative = t[i] == u'-';
        ++i;
    }
    int64_t whole = 0;
    int wholeDigits = 0;
    // Only ASCII digits count, since isDigit also accepts other scripts' digits; the check before
    // each step keeps whole * Scale from overflowing.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        if (whole > (INT64_MAX / Scale) / 10)
            return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - u'0');
        ++wholeDigits;
        ++i;
    }
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && QStringView(t).mid(i).startsWith(sep)) {
        i += sep.size();
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            const int d = t[i].unicode() - u'0';
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = d >= 5;
                ++fracDigits;
            }
            ++i;
        }
        // A separator alone is malformed, while ".5" and "5." are both accepted.
        if (wholeDigits == 0 && fracDigits == 0)
            return std::nullopt;
    } else if (wholeDigits == 0) {
        return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    // Rounding is applied to the magnitude before the sign, so halves go away from zero; a carry
    // such as 0.99995 gives frac 9999 + 1, so raw 10000.
    int64_t raw = whole * Scale + frac + (roundUp ? 1 : 0);
    return FromRaw(negative ? -raw : raw);
}

QString Money::ToPlainText(const QString& decimalSeparator) const
{
    const QString sep = decimalSeparator.isEmpty() ? LocaleDecimalSeparator() : decimalSeparator;
    const bool negative = m_raw < 0;
    // Negating in unsigned arithmetic keeps the magnitude of INT64_MIN representable.
    const uint64_t abs = negative ? uint64_t(0) - uint64_t(m_raw) : uint64_t(m_raw);
    QString out = QString::number(abs / Scale);
    uint64_t frac = abs % Scale;
    if (frac != 0) {
        // Pads to four places before dropping trailing zeros: raw -12500 gives frac "2500", then
        // "25", and the text "-1.25".
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        out += sep + f;
    }
    return negative ? u'-' + out : out;
}

Money Money::Rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    int64_t unit = 1;
    for (int k = decimals; k < 4; ++k)
        unit *= 10;
    // Division truncates toward zero, so r has the sign of m_raw: raw -12350 to two decimals gives
    // unit 100, q -123, r -50, and rounds to -12400.
    const int64_t q = m_raw / unit;
    const int64_t r = m_raw % unit;
    int64_t result = q;
    if (std::llabs(r) * 2 >= unit)
        result += (m_raw < 0 ? -1 : 1);
    return FromRaw(result * unit);
}

Money Money::operator*(double factor) const
{
    return FromDouble(ToDouble() * factor);
}
