#pragma once

#include "core/DateTime.h"

#include <QList>
#include <cstdint>
#include <optional>

// When the API road reads a listing. eBay allows a number of Browse calls a day, so listings are read by
// their time left: a listing days away every few hours, one in its last hour every few minutes. The pace
// says how many reads a listing gets per factor e of its time left: the interval is the time left divided
// by the pace, kept between a minute and half a day. The pace is chosen so that the day's reads fit the
// calls the day has left.
namespace ApiSchedule {

inline constexpr int64_t kMinIntervalSecs = 60;
inline constexpr int64_t kMaxIntervalSecs = 12 * 3600;
inline constexpr double kMaxPace = 30; // plenty of calls: a day left, read every 48 minutes
inline constexpr double kMinPace = 0.25;

// Seconds between two reads of a listing that ends in secsLeft seconds.
int64_t IntervalSecs(int64_t secsLeft, double pace);

// The reads the listings would take over the next day at a pace (a listing stops being read at its end).
double DailyCalls(const QList<int64_t>& secsLeft, double pace);

// The fastest pace whose day of reads fits callsPerDay; kMinPace when even that does not fit.
double PaceFor(const QList<int64_t>& secsLeft, double callsPerDay);

// The calls a day may still spend at an even rate: what is left of the limit after the calls made and the
// calls kept back, spread over the rest of eBay's day and scaled up to a whole day.
double CallsPerDay(int limit, int used, int reserved, int64_t secsLeftInDay);

// Whether a listing read last at lastRead (never: nullopt) is due now.
bool IsDue(const std::optional<DateTime>& lastRead, const DateTime& now, int64_t secsLeft, double pace);

} // namespace ApiSchedule
