// The two sessions' cookies: eBay's "s=" cookie kept as the whole Set-Cookie text, the longest one winning.
#include "HttpTransportDetail.h"

#include <QMutexLocker>

using TransportDetail::HeaderList;

QString HttpTransport::CookieOf(bool mature) const
{
    QMutexLocker lock(&m_mutex);
    return m_cookies[mature ? 1 : 0];
}

void HttpTransport::KeepCookie(bool mature, const HeaderList& headers)
{
    QMutexLocker lock(&m_mutex);
    QString& cookie = m_cookies[mature ? 1 : 0];
    cookie = CaptureCookie(cookie, headers);
}

QString HttpTransport::SessionCookie() const
{
    return CookieOf(false);
}

QString HttpTransport::MatureSessionCookie() const
{
    return CookieOf(true);
}

void HttpTransport::ClearCookie(bool mature)
{
    QMutexLocker lock(&m_mutex);
    m_cookies[mature ? 1 : 0].clear();
}

QString HttpTransport::CaptureCookie(const QString& current, const HeaderList& headers)
{
    QString cookie = current;
    for (const auto& [name, joined] : headers) {
        if (name.toUpper() != "SET-COOKIE")
            continue;
        // Several Set-Cookie headers reach us as one value, one header per line.
        const QList<QByteArray> values = joined.split('\n');
        for (const QByteArray& raw : values) {
            const QString value = QString::fromLatin1(raw);
            if (value.toLower().startsWith(u"s=") && value.size() > cookie.size())
                cookie = value;
        }
    }
    return cookie;
}
