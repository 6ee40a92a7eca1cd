#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>

class QLocale;

// Fixed-point currency: a signed count of ten-thousandths. Never passes through floating point
// when read from or written to text, so stored files round-trip exactly.
class Money
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    static constexpr Money FromRaw(int64_t tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    static constexpr Money FromUnits(int64_t units) { return FromRaw(units * Scale); }
    // Rounds half away from zero to four decimals.
    static Money FromDouble(double value);

    // Reads plain decimal text with the given separator ("" = the default locale's): optional sign,
    // digits, one separator, up to any number of decimals (rounded to four). Surrounding blanks allowed.
    // Grouping marks are not accepted. Empty or malformed text gives nullopt.
    static std::optional<Money> Parse(const QString& text, const QString& decimalSeparator = QString());
    static std::optional<Money> Parse(const QString& text, const QLocale& locale);

    constexpr int64_t Raw() const { return m_raw; }
    double ToDouble() const { return static_cast<double>(m_raw) / Scale; }
    bool IsZero() const { return m_raw == 0; }

    // Shortest plain decimal text: no grouping, up to four decimals, no trailing zeros, "0" for zero.
    QString ToPlainText(const QString& decimalSeparator = QString()) const;

    // Rounds half away from zero to the given number of decimals (0..4).
    Money Rounded(int decimals) const;

    constexpr auto operator<=>(const Money&) const = default;
    constexpr Money operator+(Money o) const { return FromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return FromRaw(m_raw - o.m_raw); }
    constexpr Money operator-() const { return FromRaw(-m_raw); }
    Money& operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money& operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    // Scaling by a rate (a fee percentage) rounds the product to four decimals, as currency arithmetic does.
    Money operator*(double factor) const;
    Money operator*(int64_t factor) const { return FromRaw(m_raw * factor); }

private:
    int64_t m_raw = 0;
};

// The decimal separator of the user's regional settings (the default QLocale).
QString LocaleDecimalSeparator();
