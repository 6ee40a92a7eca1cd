#include "ApiSchedule.h"

#include <algorithm>
#include <cmath>

namespace ApiSchedule {

namespace {

constexpr double kDaySecs = 86400;
// A little of the day's calls is left for what the schedule cannot foresee (ended checks, added listings).
constexpr double kSpendShare = 0.9;

// Reads while the time left runs down from b to a (a < b), at a pace.
double ReadsBetween(double a, double b, double pace)
{
    const double fast = kMinIntervalSecs * pace; // below it: one read a minute
    const double slow = kMaxIntervalSecs * pace; // above it: one read every half day
    double reads = 0;
    if (a < fast)
        reads += (std::min(b, fast) - a) / kMinIntervalSecs;
    const double lo = std::max(a, fast);
    const double hi = std::min(b, slow);
    if (hi > lo)
        reads += pace * std::log(hi / lo);
    if (b > slow)
        reads += (b - std::max(a, slow)) / kMaxIntervalSecs;
    return reads;
}

} // namespace

int64_t IntervalSecs(int64_t secsLeft, double pace)
{
    if (secsLeft <= 0 || pace <= 0)
        return kMinIntervalSecs;
    const double interval = double(secsLeft) / pace;
    return std::clamp<int64_t>(int64_t(interval), kMinIntervalSecs, kMaxIntervalSecs);
}

double DailyCalls(const QList<int64_t>& secsLeft, double pace)
{
    double calls = 0;
    for (const int64_t left : secsLeft) {
        if (left <= 0)
            continue;
        calls += ReadsBetween(std::max(0.0, double(left) - kDaySecs), double(left), pace);
    }
    return calls;
}

double PaceFor(const QList<int64_t>& secsLeft, double callsPerDay)
{
    if (DailyCalls(secsLeft, kMaxPace) <= callsPerDay)
        return kMaxPace;
    if (DailyCalls(secsLeft, kMinPace) >= callsPerDay)
        return kMinPace;
    double lo = kMinPace;
    double hi = kMaxPace;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        (DailyCalls(secsLeft, mid) <= callsPerDay ? lo : hi) = mid;
    }
    return lo;
}

double CallsPerDay(int limit, int used, int reserved, int64_t secsLeftInDay)
{
    const double left = std::max(0, limit - used - reserved);
    const double share = std::clamp(double(secsLeftInDay), 60.0, kDaySecs) / kDaySecs;
    return std::min(double(limit), left / share) * kSpendShare;
}

bool IsDue(const std::optional<DateTime>& lastRead, const DateTime& now, int64_t secsLeft, double pace)
{
    if (!lastRead)
        return true;
    return lastRead->SecsTo(now) >= IntervalSecs(secsLeft, pace);
}

} // namespace ApiSchedule
