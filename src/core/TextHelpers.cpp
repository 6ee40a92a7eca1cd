#include "TextHelpers.h"

#include "Money.h"
#include "TextFile.h"

#include <QFileInfo>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A number as the numeric boxes hold it: optional sign, digits and at most one separator, blanks around.
// Grouping marks are refused because the box would then hold a text its readers cannot take back.
bool IsPlainNumber(const QString& text, const QString& separator)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    bool digit = false;
    bool sep = false;
    while (i < t.size()) {
        if (IsAsciiDigit(t[i])) {
            digit = true;
            ++i;
        } else if (!sep && QStringView(t).mid(i).startsWith(separator)) {
            sep = true;
            i += separator.size();
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

namespace {

// The next line feed at or after `from`, or -1. Lines are short, so this is looked for inline, eight
// characters at a time, rather than with a call per line.
qsizetype NextLineFeed(const char16_t* s, qsizetype n, qsizetype from)
{
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi16(u'\n');
    for (; i + 8 <= n; i += 8) {
        const int mask = _mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), lf));
        if (mask != 0)
            return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; i < n; ++i) {
        if (s[i] == u'\n')
            return i;
    }
    return -1;
}

} // namespace

// One pass with the effect of four replacements in turn: " \r\n" by " ", "\r\n" by " ", " \n" by " ", and
// every "\n" by " ". The lines between the breaks are copied whole; a page without a line feed is returned
// as it is.
QString CleanHTML(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype lf = NextLineFeed(s, n, 0);
    if (lf < 0)
        return text;
    QString out(n, Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    qsizetype o = 0;
    qsizetype i = 0;
    // The character before the current one as the first two replacements left the text: a blank after a
    // CR LF, else the character itself. A lone LF goes when it follows a blank there.
    char16_t before = 0;
    while (lf >= 0) {
        const bool crlf = lf > i && s[lf - 1] == u'\r';
        const qsizetype lineEnd = crlf ? lf - 1 : lf;
        if (lineEnd > i) {
            std::memcpy(d + o, s + i, size_t(lineEnd - i) * sizeof(char16_t));
            o += lineEnd - i;
            before = s[lineEnd - 1];
        }
        if (crlf) {
            // Dropped after a blank of the text as it came, a blank otherwise.
            if (!(lineEnd > 0 && s[lineEnd - 1] == u' '))
                d[o++] = u' ';
            before = u' ';
        } else {
            if (before != u' ')
                d[o++] = u' ';
            before = u'\n';
        }
        i = lf + 1;
        lf = NextLineFeed(s, n, i);
    }
    std::memcpy(d + o, s + i, size_t(n - i) * sizeof(char16_t));
    o += n - i;
    out.truncate(o);
    return out;
}

QString NormalizePageText(const QString& text)
{
    QString out = text;
    out.replace(QChar(0xA0), u' ');
    out.replace(QStringLiteral("%40"), QStringLiteral("@"));
    return out;
}

QString RemoveNonNumeric(QString& text)
{
    const QString sep = LocaleDecimalSeparator();
    if (sep.isEmpty())
        return QString();
    text.replace(u'.', sep);

    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (IsAsciiDigit(text[i])) {
            result += text[i];
            ++i;
        } else if (QStringView(text).mid(i).startsWith(sep)) {
            result += sep;
            i += sep.size();
        } else {
            ++i;
        }
    }

    if (sep != QStringLiteral(".") && result.size() > 2) {
        const qsizetype last = result.size() - 2 - sep.size();
        if (last >= 0 && QStringView(result).mid(last, sep.size()) == sep) {
            QString whole = result.left(last);
            whole.remove(sep);
            result = whole + sep + result.right(2);
        }
    }
    return result;
}

QString UrlEncode(const QString& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = TextFile::ToWindows1252(text);
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '*' || b == '@' || b == '_' || b == '.') {
            out += QLatin1Char(ch);
        } else if (b == ' ') {
            out += u'+';
        } else {
            out += u'%';
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 0xF]);
        }
    }
    return out;
}

void FilterOutNonNumeric(int& keyCode, const QString& text, int selectionLength, const QString& clipboardText)
{
    const QString sep = LocaleDecimalSeparator();
    const bool isSeparator = sep.size() == 1 && keyCode == sep[0].unicode();

    if (selectionLength == 0 && isSeparator && text.contains(sep)) {
        keyCode = 0;
        return;
    }
    if ((keyCode >= '0' && keyCode <= '9') || isSeparator)
        return;
    switch (keyCode) {
    case 3:  // copy
    case 8:  // backspace
    case 24: // cut
    case 26: // undo
        return;
    case 22: // paste
        if (!IsPlainNumber(clipboardText, sep))
            keyCode = 0;
        return;
    default:
        keyCode = 0;
    }
}

double LeadingNumber(const QString& text)
{
    const QString sep = LocaleDecimalSeparator();
    QString t = text.trimmed();
    QString number;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        number += t[i++];
    bool separator = false;
    for (; i < t.size(); ++i) {
        if (IsAsciiDigit(t[i])) {
            number += t[i];
        } else if (!separator && (t[i] == u'.' || QStringView(t).mid(i).startsWith(sep))) {
            separator = true;
            number += u'.';
            if (t[i] != u'.')
                i += sep.size() - 1;
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0.0;
}

bool IsNumericText(const QString& text)
{
    return IsPlainNumber(text, LocaleDecimalSeparator());
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isFile();
}
