#include "ClockSync.h"

#include "DateText.h"

#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/UiHooks.h"

#include <atomic>
#include <cmath>
#include <optional>

using namespace ClockSyncText;

namespace {

// Read by the snipe engine's thread while a synchronisation on another thread may set it.
std::atomic<int64_t> g_lastSynchMs{0};

QString Str(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// A failure of one synchronisation; its text follows "Unable to synchronize clock with eBay! " in the log.
struct SyncFailure
{
    QString description;
};

QString DurationLine(int64_t secs, int requests)
{
    const QString count = QString::number(requests);
    if (secs <= 0)
        return Str(kUnderOneSecond) + count;
    if (secs == 1)
        return Str(kOneSecond) + count;
    return Str(kTook) + QString::number(secs) + Str(kSecondsRequests) + count;
}

} // namespace

DateTime LastSynchTime()
{
    return DateTime::FromMSecsSinceZero(g_lastSynchMs.load());
}

void SetLastSynchTime(const DateTime& value)
{
    g_lastSynchMs.store(value.MSecsSinceZero());
}

QString OfficialTimeText(const QString& page, QString* failure)
{
    const auto fail = [&](const char16_t* why) {
        if (failure)
            *failure = Str(why);
        return QString();
    };
    qsizetype start = -1;
    for (const char16_t* marker : {kToneMarker, kOfficialMarker}) {
        const QString m = Str(marker);
        if (const qsizetype at = page.indexOf(m); at >= 0) {
            start = at + m.size();
            break;
        }
    }
    if (start < 0)
        return fail(kNoMarker);
    QString text = page.mid(start, 50);
    qsizetype zone = text.indexOf(u"PDT");
    if (zone < 0)
        zone = text.indexOf(u"PST");
    if (zone < 0)
        return fail(kNoZone);
    text.truncate(zone);
    for (const char16_t* day :
         {u"Sunday, ", u"Monday, ", u"Tuesday, ", u"Wednesday, ", u"Thursday, ", u"Friday, ", u"Saturday, "})
        text.remove(Str(day));
    return text;
}

bool SynchronizeTimeToEbay(ClockSyncHost& host, Clock& clock)
{
    const QString context = Str(kContext);
    try {
        // A slow answer is stale by the time it arrives: ask again, at most three times in all.
        QString page;
        int64_t secs = 0;
        int requests = 0;
        do {
            const DateTime before = clock.LocalNow();
            page = host.ReadTimePage();
            secs = before.SecsTo(clock.LocalNow());
            ++requests;
        } while (secs >= 3 && requests < 3);
        LogIt(context, DurationLine(secs, requests));

        if (page.trimmed().isEmpty())
            throw SyncFailure{Str(kNoAnswer)};
        QString failure;
        const QString text = OfficialTimeText(page, &failure);
        if (text.isEmpty())
            throw SyncFailure{failure};

        const DateTime uncorrected = clock.LocalNow();
        std::optional<DateTime> ebay = ReadDateText(InternationalizeDate(text));
        if (!ebay)
            throw SyncFailure{Str(kBadDate) + text.trimmed()};
        // The page was written when the request arrived; the whole wait is added to it.
        if (secs >= 1)
            *ebay = ebay->AddSecs(secs);

        // The local time that corresponds to eBay's, one second on as the clock was always set. Date and
        // time go in together, so a setting just before midnight cannot leave the date a day behind.
        const float differential = host.TimeDifferential();
        const DateTime local =
            ebay->AddMinutes(-static_cast<int64_t>(std::lround(double(differential) * 60.0))).AddSecs(1);
        clock.SetOffsetMSecs(clock.OffsetMSecs() + clock.LocalNow().MSecsTo(local));

        // Read at whole seconds, as the clock shows them: a move of 0.9 s across a second is logged as the
        // second it is, not as the 0 s a cut difference would make of it.
        const auto wholeSecond = [](const DateTime& t) {
            return DateTime::FromMSecsSinceZero(t.MSecsSinceZero() - t.MSecsSinceZero() % 1000);
        };
        const int64_t adjusted = wholeSecond(uncorrected).SecsTo(wholeSecond(clock.LocalNow()));
        if (adjusted < 0)
            LogIt(context, Str(kAdjustedBack) + QString::number(-adjusted) + Str(kSecondsEnd));
        else
            LogIt(context, Str(kAdjustedForward) + QString::number(adjusted) + Str(kSecondsEnd));

        SetLastSynchTime(clock.LocalNow());
        if (Ui().StatusText() == Str(kUnable))
            Ui().SetStatusText(QString());
        return true;
    } catch (const SyncFailure& f) {
        Ui().Beep();
        Ui().SetStatusText(Str(kUnable));
        LogIt(context, Str(kUnableLog) + f.description);
    } catch (const MorvaskError& e) {
        Ui().Beep();
        Ui().SetStatusText(Str(kUnable));
        LogIt(context, Str(kUnableLog) + e.Description());
    } catch (const std::exception& e) {
        Ui().Beep();
        Ui().SetStatusText(Str(kUnable));
        LogIt(context, Str(kUnableLog) + QString::fromLocal8Bit(e.what()));
    }
    return false;
}
