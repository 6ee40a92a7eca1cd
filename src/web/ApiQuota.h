#pragma once

#include <QDate>
#include <QString>

// The day's Browse calls against the daily limit (a setting, 5,000 by default as eBay gives it). eBay's day
// is the calendar day of eBay time (US Pacific); the count is kept in ApiState and survives restarts.
//
// Calls a pending snipe will need are kept back: an ordinary refresh may not spend them, the refresh of a
// listing with a snipe (pending, or placed minutes ago) may. A warning alert comes once a day when the
// ordinary calls are nearly spent; once eBay itself refuses a call for the limit (429), no call is made
// until the day changes.
namespace ApiQuota {

// Calls kept back for each pending snipe: its preparation, the refresh after the bid, the ended checks.
inline constexpr int kCallsPerSnipe = 8;
// The warning comes when this share of the ordinary calls is spent.
inline constexpr double kWarnShare = 0.9;

QDate EbayDay();
int Limit();
int Used();
// The calls kept back for pending snipes.
void SetReserved(int calls);
int Reserved();

// Whether a call may be made now; false with the logged reason when not.
bool MayCall(bool forSnipe, const QString& number, QString* reason);
// One call was made; raises the day's warning when it crosses the line.
void Counted();
// eBay answered 429 for the limit: nothing more today.
void Refused();

// "API calls today: 1,234 of 5,000"
QString StatusText();

} // namespace ApiQuota

namespace ApiQuotaText {
inline constexpr char16_t kStatus[] = u"API calls today: {used} of {limit}";
inline constexpr char16_t kWarning[] =
    u"API calls today: {used} of {limit}. Listings are read less often now; once the limit is reached only "
    u"the listings of pending snipes are read, until eBay's day begins again at midnight US Pacific time.";
inline constexpr char16_t kSpent[] = u"The day's eBay API calls are spent ({used} of {limit}); listing {N} is not read";
inline constexpr char16_t kRefusedToday[] =
    u"eBay refused API calls for today's limit; listing {N} is not read until eBay's day begins again";
inline constexpr char16_t kKeptForSnipes[] =
    u"The API calls left today are kept for pending snipes ({reserved}); listing {N} is not read now";
} // namespace ApiQuotaText
