#include "PageSearch.h"

#include "core/Money.h"
#include "core/MorvaskError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace PageSearch {

namespace {
// A mapping that would leave the basic plane keeps the character as it is, so the length stays.
inline QChar OneUnit(char32_t mapped, char16_t original)
{
    return QChar(mapped > 0xFFFF ? original : char16_t(mapped));
}

// One character: ASCII by arithmetic, anything else through Qt's simple (one character to one) case mapping.
template <bool Upper>
char16_t MapOne(char16_t c)
{
    constexpr char16_t kFrom = Upper ? u'a' : u'A';
    if (c < 0x80) {
        // The difference is cut to char16_t, so characters below kFrom wrap to large values and
        // one comparison tests the range. When upper-casing, 'b' gives 1 and becomes 'B', while
        // '@' wraps to 0xFFDF and stays as it is.
        const bool letter = char16_t(c - kFrom) < 26;
        return Upper ? char16_t(c - (letter ? 0x20 : 0)) : char16_t(c + (letter ? 0x20 : 0));
    }
    // Beyond ASCII the simple mapping is used, and a result outside the basic plane keeps the
    // original unit through OneUnit.
    return OneUnit(Upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c)), c).unicode();
}

// Pages are almost all ASCII: eight characters at a time are mapped with plain arithmetic when none of them
// is anything else; the rest goes one by one.
template <bool Upper>
QString MapKeepLength(const QString& text)
{
    const qsizetype n = text.size();
    // Left uninitialized because every index is written by exactly one of the loops below.
    QString out(n, Qt::Uninitialized);
    const char16_t* src = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
#if defined(__SSE2__)
    // A lane ANDed with 0xFF80 is zero exactly when its value is below 0x80.
    const __m128i notAscii = _mm_set1_epi16(short(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    // The bounds lie one outside the letter range because only greater-than and less-than
    // comparisons are used: 'a'-1 < v < 'z'+1 selects 'a' to 'z'.
    const __m128i first = _mm_set1_epi16(short(Upper ? u'a' - 1 : u'A' - 1));
    const __m128i last = _mm_set1_epi16(short(Upper ? u'z' + 1 : u'Z' + 1));
    const __m128i caseBit = _mm_set1_epi16(0x20);
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // The byte mask has two bits per 16-bit lane, so 0xFFFF means all eight lanes are ASCII;
        // any other block is mapped one character at a time.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, notAscii), zero)) != 0xFFFF) {
            for (qsizetype k = i; k < i + 8; ++k)
                dst[k] = MapOne<Upper>(src[k]);
            continue;
        }
        // All below 0x80, so the signed comparisons hold.
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi16(v, first), _mm_cmplt_epi16(v, last));
        // Letter lanes are all ones, so the AND leaves 0x20 there and 0 elsewhere; subtracting it
        // turns 'q' (0x71) into 'Q' (0x51) and leaves other characters unchanged.
        const __m128i change = _mm_and_si128(letter, caseBit);
        const __m128i mapped = Upper ? _mm_sub_epi16(v, change) : _mm_add_epi16(v, change);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), mapped);
    }
#endif
    // The last fewer than eight characters, or the whole text when SSE2 is not available.
    for (; i < n; ++i)
        dst[i] = MapOne<Upper>(src[i]);
    return out;
}

} // namespace

namespace {

// The places from `i` on where the marker's first and last characters stand, compared sixteen at a time
// where the processor can; returns the first full match, or continues the search at *next.
#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) qsizetype WideScan(const char16_t* s, const char16_t* p, qsizetype m,
                                                     qsizetype i, qsizetype lastStart, qsizetype* next)
{
    // Each of the sixteen starts i to i+15 is tested by comparing its first character with p[0]
    // and the character m-1 further on with p[m-1]. The loop bound keeps start i+15 at or before
    // lastStart, so the second load ends at index n-1 at most.
    const __m256i firsts = _mm256_set1_epi16(short(p[0]));
    const __m256i lasts = _mm256_set1_epi16(short(p[m - 1]));
    for (; i + 15 <= lastStart; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + m - 1));
        // The mask has two bits per 16-bit lane, 32 in all; the lowest set bit divided by two
        // gives the lane, so bit 6 means start i+3.
        unsigned mask = unsigned(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi16(a, firsts), _mm256_cmpeq_epi16(b, lasts))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            const qsizetype at = i + bit / 2;
            // Only the m-2 inner characters remain to compare; for a two-character marker the size
            // is zero and the candidate matches.
            if (std::memcmp(s + at + 1, p + 1, size_t(m - 2) * sizeof(char16_t)) == 0)
                return at;
            // Both bits of the rejected lane are cleared so that the next candidate comes up.
            mask &= ~(3u << bit);
        }
    }
    *next = i;
    return -1;
}

bool HasWideScan()
{
    // The processor is asked only once, when the function-local static is first initialized.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

qsizetype IndexOf(QStringView text, QStringView marker, qsizetype from)
{
    const qsizetype n = text.size();
    const qsizetype m = marker.size();
    // Negative starts, markers shorter than two characters (the fast path needs separate first and
    // last positions) and starts where the marker cannot fit all go to Qt's own search, so the
    // results stay identical to it.
    if (from < 0 || m <= 1 || from + m > n)
        return text.indexOf(marker, from);
    const char16_t* s = text.utf16();
    const char16_t* p = marker.utf16();
    const char16_t first = p[0];
    const char16_t last = p[m - 1];
    // This is the last index at which a match can begin. With n=40 and m=6 it is 34: the AVX2 loop
    // tests starts 0 to 31 and leaves i=32, the SSE2 block needs i+7<=34 and is skipped, and the
    // scalar loop tests 32 to 34.
    const qsizetype lastStart = n - m;
    const auto rest = [&](qsizetype at) {
        return std::memcmp(s + at + 1, p + 1, size_t(m - 2) * sizeof(char16_t)) == 0;
    };
    qsizetype i = from;
#if defined(__GNUC__) && defined(__x86_64__)
    if (HasWideScan()) {
        if (const qsizetype at = WideScan(s, p, m, i, lastStart, &i); at >= 0)
            return at;
    }
#endif
#if defined(__SSE2__)
    const __m128i firsts = _mm_set1_epi16(short(first));
    const __m128i lasts = _mm_set1_epi16(short(last));
    // The same screen over eight starts with sixteen mask bits, continuing from where the AVX2
    // loop stopped, or from `from`.
    for (; i + 7 <= lastStart; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + m - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, firsts), _mm_cmpeq_epi16(b, lasts))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            const qsizetype at = i + bit / 2;
            if (rest(at))
                return at;
            mask &= ~(3u << bit);
        }
    }
#endif
    // The remaining starts, one by one; without vector support this loop is the whole search.
    for (; i <= lastStart; ++i) {
        if (s[i] == first && s[i + m - 1] == last && rest(i))
            return i;
    }
    return -1;
}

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

// Returns the given separator, or else the locale's separator stored in holder; the returned
// reference is only valid while the caller's holder lives.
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
    // Blanks around the text are ignored, and one leading sign is allowed.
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
    // The separator counts only directly after the whole digits, and only once: '1,000' with '.'
    // stops at the comma and is rejected.
    if (i < t.size() && !sep.isEmpty() && t.mid(i).startsWith(sep)) {
        i += sep.size();
        const qsizetype decStart = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        decimals = t.mid(decStart, i - decStart);
    }
    // All of the trimmed text must be consumed and at least one digit must be present: '-.5' and
    // '12.' pass, while '.', '+' and '' fail.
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
    // Eighteen digits stay below 10^18, so neither the accumulation nor a later increment from
    // rounding can overflow qint64.
    if (whole.size() > 18)
        Overflow();
    qint64 value = 0;
    for (const QChar c : whole)
        value = value * 10 + (c.unicode() - u'0');
    if (!decimals.isEmpty()) {
        // Rounds half to even on the magnitude: '2.5' stays 2, '3.5' becomes 4, and '2.51' becomes
        // 3, because any non-zero digit after a first 5 means more than half.
        const int first = decimals.front().unicode() - u'0';
        bool beyondHalf = false;
        for (qsizetype k = 1; k < decimals.size(); ++k)
            beyondHalf = beyondHalf || decimals[k] != u'0';
        if (first > 5 || (first == 5 && (beyondHalf || (value % 2) == 1)))
            ++value;
    }
    // The sign is applied after rounding, so '-2.5' gives -2, the mirror of '2.5'.
    if (negative)
        value = -value;
    // The range is checked on the rounded value: for qint16, '-32768' fits, but '32767.5' rounds
    // to 32768 and overflows.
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
    // A missing whole part becomes 0, so '.5' is read as '0.5'.
    plain += whole.isEmpty() ? QStringView(u"0") : whole;
    if (!decimals.isEmpty()) {
        plain += u'.';
        plain += decimals;
    }
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // A failed conversion and a result that is not finite both give nullopt, the same answer as
    // for text that is not a number.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace PageNumbers
