/*
 * Builds the program's version text from three build-time numbers and turns "major.minor.revision"
 * text into one comparable integer.
 */
#include "Version.h"

#include <QStringList>

QString ProgramVersion()
{
    return QString::number(MORVASK_VERSION_MAJOR) + u'.' + QString::number(MORVASK_VERSION_MINOR) + u'.' +
           QString::number(MORVASK_VERSION_REVISION);
}

std::optional<qint64> VersionNumber(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
    }
    // The digits of the three parts joined, minor and revision with at least four digits each.
    bool ok = false;
    // Only the major part loses leading zeros and grows freely: "03.1.2" gives 300010002, and
    // "10.12345.7" gives 10123450007. A total too long for qint64 (each part may have nine digits)
    // fails toLongLong and yields nullopt.
    const qint64 number = (QString::number(parts[0].toLongLong()) + parts[1].rightJustified(4, u'0') +
                           parts[2].rightJustified(4, u'0'))
                              .toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}
