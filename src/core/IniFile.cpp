/*
 * Reads INI values by scanning lines, taking the first section of the wanted name and its first
 * matching key. A value is written by rebuilding the file's line list and saving it whole through
 * QSaveFile.
 */
#include "IniFile.h"

#include "ProgramFolder.h"
#include "TextFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

QString Unquoted(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        // Only a matching pair goes: 'x' reads as x, but a mismatched pair or a lone quote stays
        // as it is.
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

QString ReadIniValueFrom(const QString& path, const QString& section, const QString& key)
{
    if (section.isEmpty() || key.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return ReadIniValueFromBytes(file.readAll(), section, key);
}

QString ReadIniValueFromBytes(QByteArray bytes, const QString& section, const QString& key)
{
    if (section.isEmpty() || key.isEmpty())
        return QString();
    // A file saved by an editor that adds a UTF-8 mark must not hide its first section.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& raw : TextFile::SplitLines(bytes)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // Only the first section of that name counts, as with the system's reader.
            if (sectionSeen)
                break;
            qsizetype end = line.indexOf(u']');
            // A header without ']' takes the rest of the line as its name.
            if (end < 0)
                end = line.size();
            inSection = line.mid(1, end - 1).trimmed().compare(wantedSection, Qt::CaseInsensitive) == 0;
            sectionSeen = inSection;
            continue;
        }
        // Lines before the first header, and lines of other sections, are skipped.
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(wantedKey, Qt::CaseInsensitive) != 0)
            continue;
        // The first key of that name wins; the value is trimmed, loses one pair of quotes, then is
        // cut to 127 characters.
        return Unquoted(line.mid(eq + 1).trimmed()).left(kIniValueMax);
    }
    return QString();
}

bool WriteIniValueTo(const QString& path, const QString& section, const QString& key, const QString& value)
{
    QStringList lines;
    // An existing file that cannot be read fails here, rather than being replaced by a file
    // holding only this entry.
    if (QFile::exists(path) && !TextFile::ReadLines(path, &lines))
        return false;
    const QString entry = key + u'=' + value;
    qsizetype sectionLine = -1;
    qsizetype lastInSection = -1;
    bool written = false;
    for (qsizetype i = 0; i < lines.size() && !written; ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(u'[')) {
            // Reaching the next header ends the wanted section.
            if (sectionLine >= 0)
                break;
            qsizetype end = line.indexOf(u']');
            if (end < 0)
                end = line.size();
            if (line.mid(1, end - 1).trimmed().compare(section, Qt::CaseInsensitive) == 0)
                sectionLine = lastInSection = i;
            continue;
        }
        if (sectionLine < 0)
            continue;
        // Blank lines are not counted, so a new key lands after the section's last filled line:
        // with "[A]", "x=1", "", "[B]" it goes right after x=1.
        if (!line.isEmpty())
            lastInSection = i;
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            // Only the first matching line is replaced, since written stops the loop.
            lines[i] = entry;
            written = true;
        }
    }
    if (!written) {
        if (sectionLine >= 0) {
            lines.insert(lastInSection + 1, entry);
        } else {
            // A blank line separates the new section from filled text above it.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines.append(QString());
            lines << u'[' + section + u']' << entry;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = TextFile::JoinLines(lines);
    // The file on disk changes only when commit succeeds.
    return file.write(bytes) == bytes.size() && file.commit();
}

QString ReadIniValue(const QString& section, const QString& key)
{
    return ReadIniValueFrom(ProgramFile(QStringLiteral("Morvask.ini")), section, key);
}
