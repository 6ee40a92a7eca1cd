#include "TextHelpers.h"

#include "Money.h"
#include "TextFile.h"

#include <QFileInfo>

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

QString CleanHTML(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral(" \r\n"), QStringLiteral(" "));
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    out.replace(QStringLiteral(" \n"), QStringLiteral(" "));
    out.replace(u'\n', u' ');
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
