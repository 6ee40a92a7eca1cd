// How late a snipe reaches eBay: the time from a pending bid's moment to the arrival of its confirmation
// request at the simulator, over many snipes whose bid keys were prepared ahead, with the scheduler's precise
// timer on and off. Uses the real system clock: eBay time is set equal to local time (a differential of 0)
// and the simulator's eBay clock runs from the local time.
//
//   bench_snipe_timing [SNIPES] [GAP_MS]

#include "EbaySim.h"
#include "bidding/SnipeScheduler.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

class BenchWindow : public SnipeWindow
{
public:
    bool MainWindowReady() const override { return true; }
    bool RefreshTimerEnabled() const override { return m_on; }
    void SetRefreshTimerEnabled(bool enabled) override { m_on = enabled; }
    void EnableRefreshCommands() override {}
    void PopulateGrid() override {}

private:
    bool m_on = true;
};

DateTime LocalSystemNow()
{
    return DateTime::FromQDateTime(QDateTime::currentDateTime());
}

struct Figures
{
    std::vector<double> delaysMs;
    int missing = 0;
};

Figures Run(EbaySim& sim, bool precise, int snipes, int gapMs, int round)
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    const DateTime start = LocalSystemNow();
    sim.SetNow(start);
    sim.SetClockRunning(true);
    sim.ClearRequests();
    ResetSignInState();

    // Moments a few seconds ahead, so every listing is prepared (sign-in and bid key) before the first.
    const DateTime first = start.AddSecs(4);
    QStringList items;
    for (int i = 0; i < snipes; ++i) {
        SimListing l;
        l.item = QString::number(8000000000LL + round * 1000 + i);
        l.title = u"Bench listing "_s + QString::number(i);
        l.seller = u"sam_seller"_s;
        l.price = *Money::Parse(u"5.00"_s, u"."_s);
        l.startPrice = *Money::Parse(u"1.00"_s, u"."_s);
        l.bids = 1;
        l.highBidder = u"joe_bidder"_s;
        l.starts = start.AddDays(-2);
        l.ends = start.AddSecs(3600);
        sim.SetListing(l);
        items << l.item;

        Auction a;
        a.SetNumber(l.item);
        a.SetDescription(l.title);
        a.SetMyBidStatus(u"PENDING"_s);
        a.SetMyBidAmount(*Money::Parse(u"25.00"_s, u"."_s));
        a.SetMyBidQuantity(1);
        a.SetMyBidUserID(u"bench_bidder"_s);
        a.SetMyBidPassword(u"sesame"_s);
        a.SetMyBidWhenToPlace(first.AddMSecs(qint64(i) * gapMs));
        a.SetTimeRemaining(u"1 hours 0 mins"_s);
        a.SetEndTime(l.ends.ToText());
        a.SetHighBidder(u"joe_bidder"_s);
        a.SetBids(1);
        a.SetMinimumBid(*Money::Parse(u"5.50"_s, u"."_s));
        a.SetLastRefreshSeconds(1);
        list.AddLoaded(std::move(a));
    }

    BenchWindow window;
    SnipeScheduler scheduler(window);
    scheduler.SetPreciseTimerEnabled(precise);
    scheduler.SetAuctions(&list);
    scheduler.Start();
    scheduler.Tick(); // prepares every listing now

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        for (const Auction& a : list) {
            if (a.MyBidStatus().trimmed() == u"PENDING")
                return;
        }
        if (!scheduler.TickRunning())
            loop.quit();
    });
    poll.start();
    loop.exec();
    scheduler.Stop();

    Figures f;
    const QList<SimRequest> requests = sim.Requests();
    for (const Auction& a : list) {
        bool found = false;
        for (const SimRequest& r : requests) {
            if (r.query.contains(u"mode=1"_s) && r.query.contains(u"item="_s + a.Number() + u'&')) {
                f.delaysMs.push_back(
                    double(a.MyBidWhenToPlace().MSecsTo(DateTime::FromQDateTime(r.arrival))));
                found = true;
                break;
            }
        }
        if (!found)
            ++f.missing;
        if (a.MyBidStatus() != u"PLACED")
            std::fprintf(stderr, "  listing %s ended %s\n", qPrintable(a.Number()),
                         qPrintable(a.MyBidStatus()));
    }
    std::sort(f.delaysMs.begin(), f.delaysMs.end());
    return f;
}

void Print(const char* name, const Figures& f)
{
    if (f.delaysMs.empty()) {
        std::printf("%-22s no confirmations arrived (%d missing)\n", name, f.missing);
        return;
    }
    const auto at = [&](double q) { return f.delaysMs[size_t(q * double(f.delaysMs.size() - 1) + 0.5)]; };
    std::printf("%-22s n=%zu  min %6.1f  median %6.1f  p90 %6.1f  max %6.1f ms  (missing %d)\n", name,
                f.delaysMs.size(), f.delaysMs.front(), at(0.5), at(0.9), f.delaysMs.back(), f.missing);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int snipes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int gapMs = argc > 2 ? std::max(50, std::atoi(argv[2])) : 250;

    QTemporaryDir home;
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetProgramFolder(home.path());
    ResetSettings();
    SetCurrentClock(nullptr);
    TheSystemClock().SetOffsetMSecs(0);
    SetTimeDifferentialSource([] { return 0.0f; });

    EbaySim sim;
    if (!sim.Start()) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    SetHostsOverride(sim.BaseUrl());
    sim.SetUser(u"bench_bidder"_s, u"sesame"_s);

    std::printf("Delay from a snipe's moment to its confirmation's arrival at the simulator, %d snipes %d ms "
                "apart, keys prepared:\n",
                snipes, gapMs);
    const Figures precise = Run(sim, true, snipes, gapMs, 1);
    Print("precise timer on", precise);
    const Figures coarse = Run(sim, false, snipes, gapMs, 2);
    Print("one-second tick only", coarse);
    sim.Stop();
    SetHostsOverride(QString());
    return 0;
}
