#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Plain, bounded text search over fetched pages. Pages are outside input: markers may come in any order, at
// the very end, or without their closing marker, so every position here is 0-based, -1 means "not found",
// and starts and lengths out of range are clamped rather than read past.
namespace PageSearch {

// Case mapping one character at a time, so the result has the length of the input and a position found in
// it indexes the original text (full case mapping would turn "ß" into "SS" and shift every later position).
QString UpperKeepLength(const QString& text);
QString LowerKeepLength(const QString& text);

// Where the marker first stands in the text at or after `from`, exactly as QStringView::indexOf finds it,
// or -1. A page is searched for dozens of markers that mostly stand late or not at all, so this compares the
// marker's first and last characters at many places at once before it compares the rest.
qsizetype IndexOf(QStringView text, QStringView marker, qsizetype from = 0);

// Exact-case search from `from` on; a negative start searches from the beginning (never from the end).
inline qsizetype Find(const QString& text, QStringView marker, qsizetype from = 0)
{
    if (from < 0)
        from = 0;
    if (from > text.size())
        return -1;
    return IndexOf(text, marker, from);
}

inline bool Contains(const QString& text, QStringView marker)
{
    return IndexOf(text, marker) >= 0;
}

// Up to `length` characters from `pos` (all the rest when length is negative), cut to what the text has.
inline QString Mid(const QString& text, qsizetype pos, qsizetype length = -1)
{
    if (pos < 0)
        pos = 0;
    if (pos >= text.size())
        return QString();
    const qsizetype rest = text.size() - pos;
    return text.mid(pos, length < 0 || length > rest ? rest : length);
}

// The text from `start` up to the next `end` marker; nullopt when no end marker follows.
inline std::optional<QString> UpTo(const QString& text, qsizetype start, QStringView end)
{
    if (start < 0 || start > text.size())
        return std::nullopt;
    const qsizetype e = IndexOf(text, end, start);
    if (e < 0)
        return std::nullopt;
    return text.mid(start, e - start);
}

// A page together with its upper-cased copy, made once, for the searches that upper-case the page.
struct PageText
{
    PageText() = default;
    PageText(const QString& page) : text(page), upper(UpperKeepLength(page)) {} // NOLINT: implicit on purpose
    void Set(const QString& page)
    {
        text = page;
        upper = UpperKeepLength(page);
    }
    QString text;
    QString upper;
};

} // namespace PageSearch

// Numbers as the readers take them out of page text (the digits and the locale's decimal separator).
namespace PageNumbers {

// Optional sign, digits and at most one decimal separator (the locale's when none is given), blanks around;
// at least one digit.
bool IsNumber(const QString& text, const QString& decimalSeparator = QString());

// The number rounded half to even into a 16-bit integer. Throws MorvaskError 13 "Type mismatch" when the
// text is not a number and 6 "Overflow" when it does not fit.
qint16 ToInt16(const QString& text, const QString& decimalSeparator = QString());
// The same into a 32-bit integer.
qint32 ToInt32(const QString& text, const QString& decimalSeparator = QString());
// The number as a double; nullopt when the text is not a number.
std::optional<double> ToDouble(const QString& text, const QString& decimalSeparator = QString());

} // namespace PageNumbers
