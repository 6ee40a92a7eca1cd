#pragma once

#include <QString>
#include <optional>

// The system's own proxy: the http_proxy environment variable ("host:port" or an address with a scheme and
// optional user and password); none when it is unset or unreadable. Both the program's anonymous reads and
// the updater go through it.
struct SystemProxySetting
{
    QString Host;
    quint16 Port = 80;
    QString User;
    QString Password;
};

std::optional<SystemProxySetting> SystemProxy();
