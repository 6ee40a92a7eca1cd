/*
 * Implements the header lookup and the log line of a received request.
 */
#include "SimTypes.h"

QByteArray SimRequest::Header(const QByteArray& name) const
{
    // Header names match without regard to case; the first match wins, and an absent header gives
    // an empty array.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

QString SimRequest::Describe() const
{
    QString line = arrival.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QStringLiteral(" [eBay ") +
                   ebayTime.ToText() + QStringLiteral("] ") + QString::fromLatin1(method) + QLatin1Char(' ') +
                   target;
    if (!cookie.isEmpty())
        line += QStringLiteral(" Cookie: ") + QString::fromLatin1(cookie);
    return line;
}
