// The Browse calls the API road's default schedule spends in a day, for lists of listings ending evenly over
// the next week, against eBay's default limit of 5,000 calls a day. The program's own schedule decides
// (ListingSource::Plan of the API source at every refresh cycle); each read it asks for counts one call, a
// listing seen past its end three (the ended checks), and no call is made that the quota refuses.
//   goal: every list stays within the day's limit, and a listing in its last hour is read at every cycle.
// Usage: bench_api_schedule [listing counts, comma-separated] [cycle seconds] [days]
//        defaults: 50,200,1000 300 2
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "web/ApiQuota.h"
#include "web/ApiState.h"
#include "web/ItemRefresh.h"
#include "web/ListingSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const QStringList counts = (args.size() > 1 ? args.at(1) : QStringLiteral("50,200,1000")).split(u',');
    const int cycle = args.size() > 2 ? args.at(2).toInt() : 300;
    const int days = args.size() > 3 ? args.at(3).toInt() : 2;

    QTemporaryDir home;
    SetTimeDifferentialSource([] { return 0.0f; });
    const DateTime start = DateTime::FromParts(2004, 2, 9, 0, 0, 0);
    TestClock clock(start);
    SetCurrentClock(&clock);
    Settings& settings = CurrentSettings();
    settings.ListingSource = QStringLiteral("api");
    settings.ApiDailyLimit = SettingsText::kDefaultDailyLimit;
    ListingSource& source = ApiListingSource();

    out << "refresh cycle " << cycle << " s, daily limit " << settings.ApiDailyLimit << '\n';
    out << "listings  day  calls  reads in last hour  longest wait in last hour (s)\n";
    for (const QString& countText : counts) {
        const int count = countText.toInt();
        const QString folder = home.filePath(QStringLiteral("n%1").arg(count));
        QDir().mkpath(folder);
        SetProgramFolder(folder);
        ApiState::Current().Reload();
        clock.Set(start);

        Auctions list;
        list.SetSaveOnDiscard(false);
        QList<DateTime> ends;
        for (int i = 0; i < count; ++i) {
            Auction a;
            a.SetNumber(QString::number(4400000000LL + i));
            a.SetDescription(QStringLiteral("Listing %1").arg(i));
            const DateTime end = start.AddSecs(int64_t(i + 1) * 7 * 86400 / count);
            a.SetEndTime(end.ToText());
            a.SetTimeRemaining(QStringLiteral("1 days 0 hours +"));
            list.AddLoaded(a);
            ends << end;
        }
        QList<std::optional<DateTime>> lastRead(count);
        for (int day = 0; day < days; ++day) {
            int lastHourReads = 0;
            int64_t longestWait = 0;
            for (int t = 0; t < 86400; t += cycle) {
                const DateTime now = start.AddDays(day).AddSecs(t);
                clock.Set(now);
                const QList<bool> plan = source.Plan(list);
                for (int i = 0; i < count; ++i) {
                    Auction& a = list.Item(i);
                    if (!plan[i] || ListingRules::HasEnded(a) || !ApiQuota::MayCall(false, a.Number(), nullptr))
                        continue;
                    const bool ended = ends[i] <= now;
                    for (int c = 0; c < (ended ? 3 : 1); ++c)
                        ApiQuota::Counted();
                    if (ended) {
                        a.SetTimeRemaining(QStringLiteral("Item Ended"));
                        continue;
                    }
                    const int64_t left = now.SecsTo(ends[i]);
                    if (left <= 3600) {
                        ++lastHourReads;
                        if (lastRead[i])
                            longestWait = std::max(longestWait, lastRead[i]->SecsTo(now));
                    }
                    lastRead[i] = now;
                    ApiState::Item item{QStringLiteral("v1|%1|0").arg(a.Number()), QStringLiteral("r1"), now};
                    ApiState::Current().Set(a.Number(), item);
                }
            }
            out << QString::number(count).rightJustified(8) << QString::number(day + 1).rightJustified(5)
                << QString::number(ApiState::Current().Calls(start.AddDays(day).Date())).rightJustified(7)
                << QString::number(lastHourReads).rightJustified(20) << QString::number(longestWait).rightJustified(31)
                << '\n';
            out.flush();
        }
    }
    return 0;
}
