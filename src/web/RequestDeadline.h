#pragma once

#include <QDeadlineTimer>

// The latest moment the calling thread's requests may take, for as long as the scope lives: every read, retry
// and pause of the transport on this thread ends by then, whatever the request's own time-outs say. A bid
// holds one over its sign-ins and requests, a bulk add over reading its lists. Scopes nest: the earlier
// deadline holds, unless a scope replaces the one around it (reading eBay's records after a bid's deadline).
class RequestDeadline
{
public:
    enum class Nesting { Earlier, Replace };
    explicit RequestDeadline(QDeadlineTimer deadline, Nesting nesting = Nesting::Earlier);
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline&) = delete;
    RequestDeadline& operator=(const RequestDeadline&) = delete;

    // The calling thread's deadline; Forever outside every scope.
    static QDeadlineTimer Current();
    // The earlier of the thread's deadline and `other`.
    static QDeadlineTimer Within(QDeadlineTimer other);

private:
    QDeadlineTimer m_previous;
};
