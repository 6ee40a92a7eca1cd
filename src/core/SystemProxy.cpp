/*
 * Reads the system proxy from http_proxy into host, port, user and password.
 */
#include "SystemProxy.h"

#include <QUrl>

std::optional<SystemProxySetting> SystemProxy()
{
    const QString value = qEnvironmentVariable("http_proxy").trimmed();
    if (value.isEmpty())
        return std::nullopt;
    const QUrl url(value.contains(u"://") ? value : QStringLiteral("http://") + value, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return SystemProxySetting{url.host(), static_cast<quint16>(url.port(80)), url.userName(), url.password()};
}
