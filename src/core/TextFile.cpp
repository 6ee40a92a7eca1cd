/*
 * Converts between Windows-1252 bytes and QString one character per byte, and builds on that to
 * split and join CR LF lines. It also reads or appends whole files through those conversions.
 * ReadUserFile is the guarded reader for paths a user supplies.
 */
#include "TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the five unassigned codes, which read as their Latin-1 control.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

namespace TextFile {

QString FromWindows1252(const QByteArray& bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = b;
        // Bytes outside 0x80..0x9F, and the table's zero entries, keep their own value as the code
        // point.
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            c = kHigh[b - 0x80];
        d[i] = QChar(c);
    }
    return out;
}

QByteArray ToWindows1252(const QString& text)
{
    // One output byte per UTF-16 unit, so a character outside the Basic Multilingual Plane becomes
    // two "?".
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            d[i] = static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k) {
            if (kHigh[k] == c && c != 0) {
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        }
        // A code point in 0x80..0x9F with no table entry is written as the same byte, which brings
        // back the bytes FromWindows1252 left unchanged.
        if (mapped == '?' && c >= 0x80 && c <= 0x9F)
            mapped = static_cast<char>(c);
        d[i] = mapped;
    }
    return out;
}

QStringList SplitLines(const QByteArray& bytes)
{
    QStringList lines;
    const char* data = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != '\n' && data[end] != '\r')
            ++end;
        // Worked case: "a\r\nb\n\nc\r" gives "a", "b", "", "c"; the CR LF counts as one break and
        // the final CR adds no empty line.
        lines << FromWindows1252(bytes.mid(start, end - start));
        if (end == n)
            break;
        start = end + 1;
        if (data[end] == '\r' && start < n && data[start] == '\n')
            ++start;
    }
    return lines;
}

QByteArray JoinLines(const QStringList& lines)
{
    QByteArray out;
    qsizetype total = 0;
    for (const QString& l : lines)
        total += l.size() + 2;
    out.reserve(total);
    for (const QString& l : lines) {
        out += ToWindows1252(l);
        out += "\r\n";
    }
    return out;
}

bool ReadLines(const QString& path, QStringList* lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *lines = SplitLines(f.readAll());
    // A failed readAll shows only in the device error, checked after the split.
    return f.error() == QFileDevice::NoError;
}

bool AppendLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    // Append creates a missing file and writes after any existing content.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray data = JoinLines(lines);
    return f.write(data) == data.size() && f.flush();
}

bool ReadUserFile(const QString& path, QByteArray* bytes, QString* error, qint64 limit)
{
    // Whole megabytes, rounded down: the default limit reads "32 MB".
    const QString limitText = QString::number(limit / (1024 * 1024)) + QStringLiteral(" MB");
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("no such file");
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    if (info.size() > limit) {
        *error = QStringLiteral("larger than the limit of ") + limitText;
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    // The file may have grown since it was measured.
    *bytes = f.read(limit + 1);
    if (f.error() != QFileDevice::NoError) {
        *error = f.errorString();
        return false;
    }
    // Reading one byte past the limit tells a file that grew beyond it apart from one exactly at
    // it; the partial data is cleared.
    if (bytes->size() > limit) {
        bytes->clear();
        *error = QStringLiteral("larger than the limit of ") + limitText;
        return false;
    }
    return true;
}

} // namespace TextFile
