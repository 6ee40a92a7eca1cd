#include "PageSearch.h"

#include "core/Money.h"
#include "core/MorvaskError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PageSearch {

namespace {
// A mapping that would leave the basic plane keeps the character as it is, so the length stays.
inline QChar OneUnit(char32_t mapped, char16_t original)
{
    return QChar(mapped > 0xFFFF ? original : char16_t(mapped));
}

// Pages are almost all ASCII: blocks without any other character are mapped with plain arithmetic, which
// the compiler can vectorise; the rest goes through Qt's simple (one character to one) case mapping.
template <bool Upper>
QString MapKeepLength(const QString& text)
{
    constexpr qsizetype kBlock = 32;
    constexpr char16_t kFrom = Upper ? u'a' : u'A';
    QString out(text.size(), Qt::Uninitialized);
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = std::min(n, i + kBlock);
        char16_t any = 0;
        for (qsizetype k = i; k < end; ++k)
            any |= src[k];
        if (any < 0x80) {
            for (qsizetype k = i; k < end; ++k) {
                const char16_t c = src[k];
                const bool letter = char16_t(c - kFrom) < 26;
                dst[k] = Upper ? char16_t(c - (letter ? 0x20 : 0)) : char16_t(c + (letter ? 0x20 : 0));
            }
        } else {
            for (qsizetype k = i; k < end; ++k) {
                const char16_t c = src[k];
                if (c < 0x80) {
                    const bool letter = char16_t(c - kFrom) < 26;
                    dst[k] = Upper ? char16_t(c - (letter ? 0x20 : 0)) : char16_t(c + (letter ? 0x20 : 0));
                } else {
                    dst[k] = OneUnit(Upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c)), c).unicode();
                }
            }
        }
        i = end;
    }
    return out;
}

} // namespace

QString UpperKeepLength(const QString& text)
{
    return MapKeepLength<true>(text);
}

QString LowerKeepLength(const QString& text)
{
    return MapKeepLength<false>(text);
}

} // namespace PageSearch

namespace PageNumbers {

namespace {

const QString& Separator(const QString& given, QString& holder)
{
    if (!given.isEmpty())
        return given;
    holder = LocaleDecimalSeparator();
    return holder;
}

// Sign, whole digits and decimals of a plain number text; false when it is not one.
bool Split(const QString& text, const QString& sep, bool& negative, QStringView& whole, QStringView& decimals)
{
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = 0;
    negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
        ++i;
    whole = t.mid(wholeStart, i - wholeStart);
    decimals = QStringView();
    if (i < t.size() && !sep.isEmpty() && t.mid(i).startsWith(sep)) {
        i += sep.size();
        const qsizetype decStart = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        decimals = t.mid(decStart, i - decStart);
    }
    return i == t.size() && (!whole.isEmpty() || !decimals.isEmpty());
}

[[noreturn]] void TypeMismatch()
{
    throw MorvaskError(13, QString(), QStringLiteral("Type mismatch"));
}

[[noreturn]] void Overflow()
{
    throw MorvaskError(6, QString(), QStringLiteral("Overflow"));
}

// Rounded half to even, within [low, high]; throws as ToInt16 describes.
qint64 ToRoundedInteger(const QString& text, const QString& givenSep, qint64 low, qint64 high)
{
    QString holder;
    const QString& sep = Separator(givenSep, holder);
    bool negative = false;
    QStringView whole, decimals;
    if (!Split(text, sep, negative, whole, decimals))
        TypeMismatch();
    // Leading zeros do not count towards the size; more than 18 significant digits cannot fit anyway.
    while (whole.size() > 1 && whole.front() == u'0')
        whole = whole.mid(1);
    if (whole.size() > 18)
        Overflow();
    qint64 value = 0;
    for (const QChar c : whole)
        value = value * 10 + (c.unicode() - u'0');
    if (!decimals.isEmpty()) {
        const int first = decimals.front().unicode() - u'0';
        bool beyondHalf = false;
        for (qsizetype k = 1; k < decimals.size(); ++k)
            beyondHalf = beyondHalf || decimals[k] != u'0';
        if (first > 5 || (first == 5 && (beyondHalf || (value % 2) == 1)))
            ++value;
    }
    if (negative)
        value = -value;
    if (value < low || value > high)
        Overflow();
    return value;
}

} // namespace

bool IsNumber(const QString& text, const QString& decimalSeparator)
{
    QString holder;
    bool negative = false;
    QStringView whole, decimals;
    return Split(text, Separator(decimalSeparator, holder), negative, whole, decimals);
}

qint16 ToInt16(const QString& text, const QString& decimalSeparator)
{
    return static_cast<qint16>(ToRoundedInteger(text, decimalSeparator, std::numeric_limits<qint16>::min(),
                                                std::numeric_limits<qint16>::max()));
}

qint32 ToInt32(const QString& text, const QString& decimalSeparator)
{
    return static_cast<qint32>(ToRoundedInteger(text, decimalSeparator, std::numeric_limits<qint32>::min(),
                                                std::numeric_limits<qint32>::max()));
}

std::optional<double> ToDouble(const QString& text, const QString& decimalSeparator)
{
    QString holder;
    const QString& sep = Separator(decimalSeparator, holder);
    bool negative = false;
    QStringView whole, decimals;
    if (!Split(text, sep, negative, whole, decimals))
        return std::nullopt;
    QString plain;
    plain.reserve(whole.size() + decimals.size() + 3);
    if (negative)
        plain += u'-';
    plain += whole.isEmpty() ? QStringView(u"0") : whole;
    if (!decimals.isEmpty()) {
        plain += u'.';
        plain += decimals;
    }
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace PageNumbers
