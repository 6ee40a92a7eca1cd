#include "Clock.h"

#include <QDateTime>

namespace {
Clock* g_current = nullptr;
}

DateTime SystemClock::LocalNow() const
{
    return DateTime::FromQDateTime(QDateTime::currentDateTime()).AddMSecs(m_offsetMs);
}

SystemClock& TheSystemClock()
{
    static SystemClock clock;
    return clock;
}

Clock& CurrentClock()
{
    return g_current ? *g_current : TheSystemClock();
}

void SetCurrentClock(Clock* clock)
{
    g_current = clock;
}

DateTime LocalNow()
{
    return CurrentClock().LocalNow();
}
