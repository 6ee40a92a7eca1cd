/*
 * Decides whether a country keeps daylight saving time at a local moment, and turns that into the
 * hours between local time and eBay time. Each country code maps through kCountries to a
 * DaylightRule. DatesOf gives the rule's start and end functions, DaylightPeriodFor picks the
 * years they apply to, and DayLightSavingsTime compares the moment with that period. ZoneBiasOf
 * reads a QTimeZone's offsets as minute biases, and TimeDifferential combines that bias, the
 * user's options and both countries' daylight state. EbayTimeFromUtc separately converts a UTC
 * moment to eBay time with the US rule.
 */
#include "TimeZone.h"

#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

const QString kDaylightContext = QStringLiteral("modMain.DayLightSavingsTime");
const QString kCountryContext = QStringLiteral("modMain.GetUserCountryCode");
const QString kDifferentialContext = QStringLiteral("modMain.TimeDifferential");

constexpr qint16 kUnitedStates = 1;

// Searched by Code in DaylightRuleOf. A code not listed here takes the US rule, so an entry with
// DaylightRule::US gives the same result as no entry.
const std::array<CountryEntry, 38> kCountries{{
    {61, u"Australia", DaylightRule::Australia},
    {43, u"Austria", DaylightRule::Europe},
    {32, u"Belgium", DaylightRule::Europe},
    {55, u"Brazil", DaylightRule::Brazil},
    {2, u"Canada", DaylightRule::US},
    {56, u"Chile", DaylightRule::US},
    {45, u"Denmark", DaylightRule::Europe},
    {20, u"Egypt", DaylightRule::US},
    {358, u"Finland", DaylightRule::Europe},
    {33, u"France", DaylightRule::Europe},
    {49, u"Germany", DaylightRule::Europe},
    {30, u"Greece", DaylightRule::Europe},
    {9999, u"Greenland", DaylightRule::Europe},
    {354, u"Iceland", DaylightRule::US},
    {981, u"Iran", DaylightRule::US},
    {964, u"Iraq", DaylightRule::US},
    {353, u"Ireland", DaylightRule::Europe},
    {972, u"Israel", DaylightRule::Israel},
    {39, u"Italy", DaylightRule::Europe},
    {81, u"Japan", DaylightRule::None},
    {352, u"Luxembourg", DaylightRule::Europe},
    {52, u"Mexico", DaylightRule::US},
    {976, u"Mongolia", DaylightRule::None},
    {31, u"Netherlands", DaylightRule::Europe},
    {64, u"New Zealand", DaylightRule::NewZealand},
    {47, u"Norway", DaylightRule::US},
    {595, u"Paraguay", DaylightRule::US},
    {351, u"Portugal", DaylightRule::Europe},
    {86, u"People's Republic of China", DaylightRule::US},
    {7, u"Russia", DaylightRule::Europe},
    {82, u"South Korea", DaylightRule::US},
    {34, u"Spain", DaylightRule::Europe},
    {46, u"Sweden", DaylightRule::Europe},
    {41, u"Switzerland", DaylightRule::Europe},
    {963, u"Syria", DaylightRule::US},
    {886, u"Taiwan", DaylightRule::US},
    {44, u"United Kingdom", DaylightRule::Europe},
    {1, u"United States", DaylightRule::US},
}};

constexpr int kSunday = 7; // QDate::dayOfWeek
constexpr int kLast = -1;

// The n-th (1 = first) or last (kLast) given weekday of a month, found by walking the month's days.
QDate WeekdayOfMonth(int year, int month, int weekday, int n)
{
    // Returns a null QDate when the month has fewer than n of that weekday. For the second Sunday
    // of March 2024, the walk from Friday 1 March finds Sundays on the 3rd and 10th and returns
    // the 10th.
    const QDate first(year, month, 1);
    if (n == kLast) {
        // The last one is found by walking back from the month's final day.
        for (QDate d = first.addDays(first.daysInMonth() - 1); d >= first; d = d.addDays(-1)) {
            if (d.dayOfWeek() == weekday)
                return d;
        }
        return {};
    }
    int found = 0;
    for (QDate d = first; d.month() == month; d = d.addDays(1)) {
        if (d.dayOfWeek() == weekday && ++found == n)
            return d;
    }
    return {};
}

DateTime At(const QDate& day, int hour)
{
    return DateTime::FromParts(day, QTime(hour, 0));
}

// One rule's moments, and for the rules whose period spans the turn of the year, the months that take
// the start from the previous year or the end from the next.
struct RuleDates
{
    // Each function takes the year its own moment falls in; for rules spanning the new year,
    // DaylightPeriodFor passes different years to Start and End.
    DateTime (*Start)(int year);
    DateTime (*End)(int year);
    bool SpansNewYear;
    int EndMonth;
    int StartMonth;
};

const RuleDates* DatesOf(DaylightRule rule)
{
    // US runs from the second Sunday of March to the first Sunday of November, both at 2:00.
    // Europe uses the last Sundays of March and October at 1:00, and the southern rules switch at
    // 0:00.
    static const RuleDates us{[](int y) { return At(WeekdayOfMonth(y, 3, kSunday, 2), 2); },
                              [](int y) { return At(WeekdayOfMonth(y, 11, kSunday, 1), 2); }, false, 0, 0};
    static const RuleDates europe{[](int y) { return At(WeekdayOfMonth(y, 3, kSunday, kLast), 1); },
                                  [](int y) { return At(WeekdayOfMonth(y, 10, kSunday, kLast), 1); }, false,
                                  0, 0};
    static const RuleDates australia{[](int y) { return At(WeekdayOfMonth(y, 10, kSunday, 1), 0); },
                                     [](int y) { return At(WeekdayOfMonth(y, 4, kSunday, 1), 0); }, true, 4,
                                     10};
    static const RuleDates newZealand{[](int y) { return At(WeekdayOfMonth(y, 9, kSunday, kLast), 0); },
                                      [](int y) { return At(WeekdayOfMonth(y, 4, kSunday, 1), 0); }, true, 4,
                                      9};
    // Israel starts on the Friday before the last Sunday of March.
    static const RuleDates israel{
        [](int y) { return At(WeekdayOfMonth(y, 3, kSunday, kLast).addDays(-2), 0); },
        [](int y) { return At(WeekdayOfMonth(y, 10, kSunday, kLast), 0); }, false, 0, 0};
    // Rules without dates yield nullptr, which DaylightPeriodFor turns into no period and
    // DayLightSavingsTime into false.
    switch (rule) {
    case DaylightRule::US:
        return &us;
    case DaylightRule::Europe:
        return &europe;
    case DaylightRule::Australia:
        return &australia;
    case DaylightRule::NewZealand:
        return &newZealand;
    case DaylightRule::Israel:
        return &israel;
    case DaylightRule::Brazil: // abolished in 2019
    case DaylightRule::None:
        break;
    }
    return nullptr;
}

} // namespace

std::span<const CountryEntry> CountryTable()
{
    return kCountries;
}

DaylightRule DaylightRuleOf(qint16 countryCode)
{
    // Linear search; the first entry with the code wins.
    const auto it = std::find_if(kCountries.begin(), kCountries.end(),
                                 [countryCode](const CountryEntry& c) { return c.Code == countryCode; });
    return it == kCountries.end() ? DaylightRule::US : it->Rule;
}

std::optional<DaylightPeriod> DaylightPeriodFor(DaylightRule rule, const DateTime& localTime)
{
    const RuleDates* dates = DatesOf(rule);
    if (!dates)
        return std::nullopt;
    const int year = localTime.Year();
    const int month = localTime.Month();
    int startYear = year;
    int endYear = year;
    // For Australia (EndMonth 4, StartMonth 10), a January 2024 moment gets the October 2023 start
    // and the April 2024 end. A June 2024 moment gets the October 2024 start and the April 2024
    // end, a period whose start follows its end, so no moment falls inside it.
    if (dates->SpansNewYear) {
        if (month <= dates->EndMonth)
            startYear = year - 1;
        else if (month >= dates->StartMonth)
            endYear = year + 1;
    }
    return DaylightPeriod{dates->Start(startYear), dates->End(endYear)};
}

bool DayLightSavingsTime(qint16 countryCode, const DateTime& localTime)
{
    try {
        // Compared to the second, as the clock shows it.
        const DateTime now = DateTime::FromMSecsSinceZero(
            localTime.MSecsSinceZero() - ((localTime.MSecsSinceZero() % 1000) + 1000) % 1000);
        // The floor to the whole second above also holds before the zero point: -1500 ms becomes
        // -2000, not -1000.
        const auto period = DaylightPeriodFor(DaylightRuleOf(countryCode), now);
        // Both bounds are inclusive here, unlike in EbayTimeFromUtc.
        return period && now >= period->Start && now <= period->End;
    } catch (const std::exception& e) {
        LogError(kDaylightContext, e);
        return false;
    }
}

bool DayLightSavingsTime(qint16 countryCode)
{
    // Uses the program's LocalNow() from the clock.
    return DayLightSavingsTime(countryCode, LocalNow());
}

DateTime EbayTimeFromUtc(const DateTime& utc)
{
    // eBay's standard time is taken as UTC minus eight hours.
    const DateTime standard = utc.AddHours(-8);
    // The period runs from 2:00 standard time to 2:00 daylight time, which is 1:00 standard time.
    const auto period = DaylightPeriodFor(DaylightRule::US, standard);
    // On 3 November 2024 the period's End is 2:00, so readings from 1:00 standard on count as
    // standard. 09:30 UTC gives 01:30, which is returned unchanged, while 08:30 UTC gives 00:30 in
    // daylight time, which is returned as 01:30.
    const bool daylight = period && standard >= period->Start && standard < period->End.AddHours(-1);
    return daylight ? standard.AddHours(1) : standard;
}

std::optional<DateTime> EbayTimeFromUtcText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // ISO 8601 with optional milliseconds is tried first, then RFC 2822; the parsed moment is
    // converted to UTC before the shift.
    QDateTime utc = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (!utc.isValid())
        utc = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (!utc.isValid())
        return std::nullopt;
    return EbayTimeFromUtc(DateTime::FromQDateTime(utc.toUTC()));
}

qint16 GetUserCountryCode(int ctry)
{
    // Out-of-range input is logged as an overflow and replaced by the US code; zero and negative
    // values also mean the US, but without a log entry.
    if (ctry < std::numeric_limits<qint16>::min() || ctry > std::numeric_limits<qint16>::max()) {
        LogError(kCountryContext, MorvaskError(6, kCountryContext, QStringLiteral("Overflow")));
        LogIt(kCountryContext, QStringLiteral("Defaulting to US"));
        return kUnitedStates;
    }
    return ctry <= 0 ? kUnitedStates : static_cast<qint16>(ctry);
}

ZoneBias ZoneBiasOf(const QTimeZone& zone, const DateTime& near)
{
    // An invalid zone gives a value-initialised ZoneBias.
    if (!zone.isValid())
        return {};
    // The local time read as UTC is within a day of the true moment: close enough to ask for offsets.
    const QDateTime at(near.Date(), near.Time(), Qt::UTC);
    // Offsets are in seconds east of UTC, while the result is in minutes with the sign reversed,
    // so a zone at UTC+1 gives a Bias of -60.
    const int standard = zone.standardTimeOffset(at);
    int lowest = zone.offsetFromUtc(at);
    int highest = lowest;
    bool keepsDaylight = zone.daylightTimeOffset(at) != 0;
    const auto note = [&](int offset, int daylight) {
        lowest = std::min(lowest, offset);
        highest = std::max(highest, offset);
        keepsDaylight = keepsDaylight || daylight != 0;
    };
    // The offsets seen within a year either side are gathered from the zone's transitions, or,
    // where it reports none, from weekly samples over 53 weeks either side.
    if (zone.hasTransitions()) {
        for (const auto& t : zone.transitions(at.addDays(-366), at.addDays(366)))
            note(t.offsetFromUtc, t.daylightTimeOffset);
    } else {
        for (int week = -53; week <= 53; ++week) {
            const QDateTime d = at.addDays(7 * week);
            note(zone.offsetFromUtc(d), zone.daylightTimeOffset(d));
        }
    }
    // Some zones name their winter time the daylight one (a negative shift); the classic figures always
    // have standard time the lower offset and daylight time the higher.
    if (!keepsDaylight || lowest == highest)
        return {-standard / 60, 0};
    // Offsets of 3600 and 7200 seconds over the year give a Bias of -60 and a DaylightBias of -60.
    // A zone with one offset all year, or none marked as daylight, gets its standard offset and no
    // daylight bias.
    return {-lowest / 60, -(highest - lowest) / 60};
}

ZoneBias SystemZoneBias()
{
    return ZoneBiasOf(QTimeZone::systemTimeZone(), LocalNow());
}

float TimeDifferential(const TimeZoneOptions& options, const ZoneBias& zone, const DateTime& localTime)
{
    float result = 0;
    try {
        // A manual offset bypasses everything else: 3 hours marked behind give 3, otherwise -3.
        if (options.UseUserTimeZoneOffset)
            return options.UserTimeZoneOffsetBehind ? options.UserTimeZoneOffset
                                                    : -options.UserTimeZoneOffset;
        // Local standard time against US Pacific standard time.
        result = static_cast<float>(zone.Bias) / 60.0f - 8.0f;
        // At this point, Bias 480 (UTC-8) has given 0 and Bias -60 (UTC+1) has given -9; the
        // daylight state of both sides adjusts that.
        const bool ebayInDaylight = DayLightSavingsTime(kUnitedStates, localTime);
        const bool userInDaylight = DayLightSavingsTime(GetUserCountryCode(options.Ctry), localTime);
        // When only the user is in daylight time, the negative daylight bias (such as -60) moves
        // the result an hour further back, if adjusting is on. When eBay is in daylight time, an
        // hour is added unless the user also moved. So a UTC+1 user in summer stays at -9, since
        // both sides moved by an hour.
        if (userInDaylight && !ebayInDaylight) {
            if (options.AdjustForDaylightSavingsTime)
                result += static_cast<float>(zone.DaylightBias) / 60.0f;
        } else if (ebayInDaylight) {
            const bool bothMoved =
                userInDaylight && zone.DaylightBias != 0 && options.AdjustForDaylightSavingsTime;
            if (!bothMoved)
                result += 1.0f;
        }
    } catch (const std::exception& e) {
        // After logging, the partly computed result is returned.
        LogError(kDifferentialContext, e);
    }
    return result;
}

float TimeDifferential(const TimeZoneOptions& options, const QTimeZone& zone)
{
    const DateTime now = LocalNow();
    // The zone is not read at all while a manual offset is in use.
    const ZoneBias bias = options.UseUserTimeZoneOffset ? ZoneBias{} : ZoneBiasOf(zone, now);
    return TimeDifferential(options, bias, now);
}
