#pragma once

#include "core/Clock.h"
#include "core/DateTime.h"

#include <QString>

// Setting the program's clock from eBay's official time page.
//
// The reading is corrected by how long eBay took to answer and turned into local time with the time
// differential; the result becomes the offset of the program's own clock (Clock::SetOffsetMSecs), through
// which every "local now" of the program is read. The PC's system clock is never touched.

// What one synchronisation reaches outside itself. The web layer supplies the program's own
// (web/EbayTimeSync.h); tests supply pages and durations of their own.
class ClockSyncHost
{
public:
    virtual ~ClockSyncHost() = default;
    // One blocking request of the official-time page; empty when nothing came back.
    virtual QString ReadTimePage() = 0;
    // Hours to add to the local time to get eBay time.
    virtual float TimeDifferential() = 0;
};

// One synchronisation: up to three requests while an answer takes 3 seconds or more, then the clock's
// offset is moved so that its local time matches eBay's. Never throws; a failure beeps, shows
// "Unable to synchronize clock with eBay!" in the status bar, is logged and leaves the clock and
// LastSynchTime alone. True on success.
bool SynchronizeTimeToEbay(ClockSyncHost& host, Clock& clock = CurrentClock());

// The local time right after the last successful synchronisation of this run; zero before the first.
DateTime LastSynchTime();
void SetLastSynchTime(const DateTime& value);

// The official time text of the page: after the first marker found, at most 50 characters, cut before the
// zone word ("PDT", else "PST"), without weekday names. Empty when the page has no marker or no zone word;
// *failure then says which.
QString OfficialTimeText(const QString& page, QString* failure = nullptr);

namespace ClockSyncText {
inline constexpr char16_t kContext[] = u"modMain.SynchronizeTimeToEbay";
inline constexpr char16_t kToneMarker[] = u"At the tone, the time will be... <b>";
inline constexpr char16_t kOfficialMarker[] = u"The official eBay Time is now:</p><p><b>";
inline constexpr char16_t kUnderOneSecond[] = u"  Response from eBay took less than one second. Requests: ";
inline constexpr char16_t kOneSecond[] = u"  Response from eBay took one second. Requests: ";
inline constexpr char16_t kTook[] = u" Response from eBay took ";
inline constexpr char16_t kSecondsRequests[] = u" seconds. Requests: ";
inline constexpr char16_t kNoAnswer[] = u"Unable to synchronize clock with eBay: eBay returned no answer";
inline constexpr char16_t kNoMarker[] = u"eBay's time page shows no official time";
inline constexpr char16_t kNoZone[] = u"eBay's official time names no time zone";
inline constexpr char16_t kBadDate[] = u"eBay's official time could not be read: ";
inline constexpr char16_t kAdjustedBack[] = u"  PC Clock was adjusted back ";
inline constexpr char16_t kAdjustedForward[] = u"  PC Clock was adjusted forward ";
inline constexpr char16_t kSecondsEnd[] = u" seconds.";
inline constexpr char16_t kUnable[] = u"Unable to synchronize clock with eBay!";
inline constexpr char16_t kUnableLog[] = u"Unable to synchronize clock with eBay! ";
} // namespace ClockSyncText
