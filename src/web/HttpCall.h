#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A request of any verb with its own headers and body, on the anonymous road (the REST APIs), and what came
// back. Nothing of it is logged by the road: headers may carry secrets.
struct HttpCall
{
    QByteArray verb = "GET";
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    qint64 maxBytes = 1024 * 1024; // a longer answer is dropped
};

struct HttpCallReply
{
    bool answered = false; // an HTTP answer arrived whole (any status)
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString reason; // not answered: what went wrong ("connection refused", "time-out", ...)

    QByteArray Header(const QByteArray& name) const
    {
        for (const auto& [n, v] : headers)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return v;
        return QByteArray();
    }
};
