/*
 * Counts the day's eBay API calls and decides whether another may be made. Each function works out
 * eBay's day from local time plus the refresh time differential, then reads or updates the
 * counters ApiState keeps for that day. MayCall is asked before a call, Counted after one, and
 * Refused when eBay turns a call down. The calls held back for snipes live in one process-wide
 * atomic value set through SetReserved.
 */
#include "ApiQuota.h"

#include "ApiState.h"
#include "ItemRefresh.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"

#include <atomic>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

std::atomic<int> g_reserved{0};

QString Count(qint64 n)
{
    return Formats::FormatNumber(n, u"###,###,##0"_s);
}

int WarnAt(int limit, int reserved)
{
    // The line is a share of what remains after the reserve: limit 5000 and reserved 800 give
    // floor(4200 × 0.9) = 3780. A reserve at or above the limit gives 0, so the first counted call
    // reaches it.
    return int(std::floor(std::max(0, limit - reserved) * ApiQuota::kWarnShare));
}

} // namespace

namespace ApiQuota {

QDate EbayDay()
{
    // The differential is scaled by 60 and rounded to whole minutes, so 1.5 becomes 90 minutes.
    return LocalNow().AddMinutes(std::lround(RefreshTimeDifferential() * 60.0f)).Date();
}

int Limit()
{
    const int limit = CurrentSettings().ApiDailyLimit;
    // A zero or negative setting falls back to the default limit.
    return limit > 0 ? limit : SettingsText::kDefaultDailyLimit;
}

int Used()
{
    return ApiState::Current().Calls(EbayDay());
}

void SetReserved(int calls)
{
    g_reserved = std::max(0, calls);
}

int Reserved()
{
    return g_reserved;
}

bool MayCall(bool forSnipe, const QString& number, QString* reason)
{
    const QDate day = EbayDay();
    ApiState& state = ApiState::Current();
    const int used = state.Calls(day);
    const int limit = Limit();
    QString why;
    // The checks run in order, and the first that matches gives the reason. With limit 5000, 4300
    // used and 800 reserved, 5100 ≥ 5000 refuses an ordinary read, while a snipe's read still
    // passes.
    if (state.Spent(day))
        why = Fill(ApiQuotaText::kRefusedToday, {{u"N"_s, number}});
    else if (used >= limit)
        why = Fill(ApiQuotaText::kSpent, {{u"used"_s, Count(used)}, {u"limit"_s, Count(limit)}, {u"N"_s, number}});
    else if (!forSnipe && used + Reserved() >= limit)
        why = Fill(ApiQuotaText::kKeptForSnipes, {{u"reserved"_s, Count(Reserved())}, {u"N"_s, number}});
    if (why.isEmpty())
        return true;
    if (reason)
        *reason = why;
    return false;
}

void Counted()
{
    const QDate day = EbayDay();
    ApiState& state = ApiState::Current();
    const int used = state.AddCall(day);
    const int limit = Limit();
    // MarkWarned is true only the first time on a day, so the alert comes once a day.
    if (used >= WarnAt(limit, Reserved()) && state.MarkWarned(day))
        Ui().RaiseAlert(Fill(ApiQuotaText::kWarning, {{u"used"_s, Count(used)}, {u"limit"_s, Count(limit)}}));
}

void Refused()
{
    ApiState::Current().SetSpent(EbayDay());
}

QString StatusText()
{
    return Fill(ApiQuotaText::kStatus, {{u"used"_s, Count(Used())}, {u"limit"_s, Count(Limit())}});
}

} // namespace ApiQuota
