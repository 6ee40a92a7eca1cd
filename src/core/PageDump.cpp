/*
 * Writes HTML dumps to owner-only files in the program folder, named from a sanitised item number
 * and a local timestamp; each write goes whole through a QSaveFile, so a failed write leaves any
 * earlier file in place.
 */
#include "PageDump.h"

#include "Clock.h"
#include "Formats.h"
#include "PrivateFiles.h"
#include "ProgramFolder.h"
#include "TextFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString Stamp(const QString& format)
{
    return Formats::FormatDate(LocalNow(), format);
}

bool WriteWhole(const QString& path, const QString& text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Permissions are set before any data is written to the file.
    file.setPermissions(PrivateFiles::kFile);
    const QByteArray bytes = TextFile::ToWindows1252(text);
    // A short write returns without commit, so the target file is not replaced.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace

namespace PageDump {

QString SafeNamePart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const bool plain = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           c == u'-' || c == u'_';
        // "12/3 4" becomes "12_3_4", so no path separator or dot survives into the file name.
        out += plain ? c : QChar(u'_');
    }
    return out;
}

QString PathFor(const QString& prefix, const QString& number, const QString& stampFormat)
{
    return ProgramFile(prefix + SafeNamePart(number) + u'_' + Stamp(stampFormat) + QStringLiteral(".htm"));
}

QString PathFor(const QString& prefix, const QString& stampFormat)
{
    return ProgramFile(prefix + Stamp(stampFormat) + QStringLiteral(".htm"));
}

bool Write(const QString& path, const QString& page)
{
    return WriteWhole(path, page + QStringLiteral("\r\n"));
}

bool Prepend(const QString& path, const QString& entry)
{
    QStringList old;
    // A missing file counts as no earlier entries; one that exists but cannot be read stops the
    // write.
    if (QFile::exists(path) && !TextFile::ReadLines(path, &old))
        return false;
    return WriteWhole(path, entry + old.join(QString()) + QStringLiteral("\r\n"));
}

} // namespace PageDump
