// The proxy of both roads: the user's, else (on the anonymous road) the system's.
#include "HttpTransportDetail.h"

#include "core/Settings.h"
#include "core/SystemProxy.h"

#include <QMutexLocker>

namespace TransportDetail {

// The user's proxy is left out (None) when it is switched off or either text is empty. A port that
// is not a whole number from 1 to 65535 after trimming is Invalid: "80a", "0" and "70000" all
// fail. Otherwise `proxy` is set to an HTTP proxy at the trimmed address.
ProxyChoice ChooseProxy(const ProxyConfig& config, QNetworkProxy* proxy)
{
    if (!config.use || config.address.isEmpty() || config.port.isEmpty())
        return ProxyChoice::None;
    bool ok = false;
    const ushort port = config.port.trimmed().toUShort(&ok);
    if (!ok || port == 0)
        return ProxyChoice::Invalid;
    *proxy = QNetworkProxy(QNetworkProxy::HttpProxy, config.address.trimmed(), port);
    return ProxyChoice::Proxy;
}

// The system's own proxy setting for the anonymous road: the http_proxy variable, none when unset.
QNetworkProxy SystemNetworkProxy()
{
    // No system setting means a direct connection. A setting gives an HTTP proxy that carries its
    // user name and password along.
    const std::optional<SystemProxySetting> setting = SystemProxy();
    if (!setting)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, setting->Host, setting->Port, setting->User,
                         setting->Password);
}

} // namespace TransportDetail

using namespace TransportDetail;

void HttpTransport::SetProxyConfig(const ProxyConfig& config)
{
    QMutexLocker lock(&m_mutex);
    m_proxy = config;
}

ProxyConfig HttpTransport::GetProxyConfig() const
{
    QMutexLocker lock(&m_mutex);
    return m_proxy;
}

std::optional<QNetworkProxy> HttpTransport::ConfiguredProxy(const ProxyConfig& config)
{
    QNetworkProxy proxy;
    // Invalid and None both come out as nullopt, so a caller cannot tell a bad port from no proxy
    // here.
    if (ChooseProxy(config, &proxy) == ProxyChoice::Proxy)
        return proxy;
    return std::nullopt;
}

void ApplyProxySettings(const Settings& settings)
{
    // This takes the transport's mutex, so it may run while reads are under way. The next call of
    // either road picks the new setting up.
    Transport().SetProxyConfig({settings.UseProxyServer, settings.ProxyAddress, settings.ProxyPort});
}
