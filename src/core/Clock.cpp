/*
 * Routes every local-time read through one atomic clock pointer, falling back to the single
 * function-local SystemClock while it is null.
 */
#include "Clock.h"

#include <QDateTime>

#include <atomic>

namespace {
std::atomic<Clock*> g_current{nullptr};
}

DateTime SystemClock::LocalNow() const
{
    return DateTime::FromQDateTime(QDateTime::currentDateTime()).AddMSecs(m_offsetMs.load());
}

SystemClock& TheSystemClock()
{
    static SystemClock clock;
    return clock;
}

Clock& CurrentClock()
{
    Clock* current = g_current.load();
    return current ? *current : TheSystemClock();
}

void SetCurrentClock(Clock* clock)
{
    // Only the pointer is kept, so the caller owns the clock.
    g_current = clock;
}

DateTime LocalNow()
{
    return CurrentClock().LocalNow();
}
