#pragma once

#include "DateTime.h"

#include <atomic>
#include <cstdint>

// Every "local now" of the program is read through a Clock, so tests control time and the program can
// keep its own offset from the system clock (set by the clock synchronisation) without touching the PC's.
// The snipe engine reads the clock from threads of its own, so a clock may be read and moved from any thread.
class Clock
{
public:
    virtual ~Clock() = default;
    // The time source plus the offset.
    virtual DateTime LocalNow() const = 0;
    // The program's own correction on top of its time source; the clock synchronisation sets it.
    void SetOffsetMSecs(int64_t ms) { m_offsetMs.store(ms); }
    int64_t OffsetMSecs() const { return m_offsetMs.load(); }

protected:
    std::atomic<int64_t> m_offsetMs{0};
};

// The system's local wall-clock time plus the program's own offset.
class SystemClock : public Clock
{
public:
    DateTime LocalNow() const override;
};

// A clock that tests set and advance. Set and Advance move its time source; the offset comes on top.
class TestClock : public Clock
{
public:
    explicit TestClock(DateTime now = DateTime::FromParts(2004, 2, 9, 12, 0, 0))
        : m_nowMs(now.MSecsSinceZero())
    {
    }
    DateTime LocalNow() const override
    {
        return DateTime::FromMSecsSinceZero(m_nowMs.load() + m_offsetMs.load());
    }
    void Set(DateTime now) { m_nowMs.store(now.MSecsSinceZero()); }
    void AdvanceSecs(int64_t s) { m_nowMs.fetch_add(s * 1000); }
    void AdvanceMSecs(int64_t ms) { m_nowMs.fetch_add(ms); }

private:
    std::atomic<int64_t> m_nowMs;
};

// The program-wide clock seam. Defaults to the one SystemClock; SetCurrentClock(nullptr) restores it.
Clock& CurrentClock();
SystemClock& TheSystemClock();
void SetCurrentClock(Clock* clock);
// Shorthand for CurrentClock().LocalNow().
DateTime LocalNow();
