#pragma once

#include "core/DateTime.h"

#include <QString>
#include <QTimeZone>
#include <QtGlobal>
#include <optional>
#include <span>

// eBay's times are US Pacific time; the program reckons eBay time as local time + TimeDifferential hours.
// Daylight saving is decided by the program's own rules per country, always on the local wall clock;
// the system time zone is only asked for its standard bias and the size of its daylight shift.

enum class DaylightRule { US, Europe, Brazil, Australia, NewZealand, Israel, None };

struct CountryEntry
{
    qint16 Code;          // the country's telephone code as the settings store it ("Ctry")
    const char16_t* Name; // as the options dialog lists it
    DaylightRule Rule;
};

// Every country the options dialog offers, in its listing order (United States last).
std::span<const CountryEntry> CountryTable();

// The rule of a country code; a code not in the table follows the US rule.
DaylightRule DaylightRuleOf(qint16 countryCode);

// Start and end moments of a rule's daylight period on the local clock, both inclusive.
struct DaylightPeriod
{
    DateTime Start;
    DateTime End;
};

// The period of the rule as reckoned for the local time given: dates of that year, and for the southern
// rules the start of the previous year up to the month of the end, the end of the next year from the month
// of the start on. In the months between, the start lies after the end and no moment is inside.
// nullopt for a rule that never keeps daylight time.
std::optional<DaylightPeriod> DaylightPeriodFor(DaylightRule rule, const DateTime& localTime);

// Whether the local time lies within the daylight period of the country code's rule.
bool DayLightSavingsTime(qint16 countryCode, const DateTime& localTime);
// The same for the current local time (LocalNow()).
bool DayLightSavingsTime(qint16 countryCode);

// eBay time (US Pacific wall clock) of a UTC moment, by the US daylight rule.
DateTime EbayTimeFromUtc(const DateTime& utc);
// A UTC time of eBay's REST APIs ("2004-02-10T01:30:00.000Z") or of an HTTP Date header ("Tue, 10 Feb 2004
// 01:30:00 GMT") as eBay time; nullopt when the text is neither.
std::optional<DateTime> EbayTimeFromUtcText(const QString& text);

// The user's country code: ctry itself, 1 (United States) when it is 0 or negative. A value that does not fit
// a country code is logged with "Defaulting to US" and gives 1.
qint16 GetUserCountryCode(int ctry);

// The two figures of a time zone the offset needs, in the sense of the classic time-zone information.
struct ZoneBias
{
    int Bias = 0; // minutes to add to local standard time to get UTC (US Eastern: 300)
    int DaylightBias =
        0; // minutes added to Bias during daylight time (normally -60); 0 when the zone keeps none
};

// The zone's figures around the given local time: its standard offset and the size of its daylight shift in
// the year either side. A zone that keeps no daylight time in that span has a daylight bias of 0.
ZoneBias ZoneBiasOf(const QTimeZone& zone, const DateTime& near);
// The system time zone's figures around the current local time.
ZoneBias SystemZoneBias();

// The user's options that the offset reads (mirrors of the settings of the same names).
struct TimeZoneOptions
{
    bool UseUserTimeZoneOffset = false;
    float UserTimeZoneOffset = 1;
    bool UserTimeZoneOffsetBehind = false;
    bool AdjustForDaylightSavingsTime = true;
    int Ctry = 1;
};

// Hours to add to the local time to get eBay time, reckoned for the given local time.
float TimeDifferential(const TimeZoneOptions& options, const ZoneBias& zone, const DateTime& localTime);
// The same with the zone's figures read from a time zone (the system's by default) at the current local time.
float TimeDifferential(const TimeZoneOptions& options, const QTimeZone& zone = QTimeZone::systemTimeZone());
