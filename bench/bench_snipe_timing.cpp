// How late a snipe reaches eBay: the time from a pending bid's moment to the arrival of its confirmation
// request at the simulator. Uses the real system clock: eBay time is set equal to local time (a differential
// of 0) and the simulator's eBay clock runs from the local time. Every bid is prepared (signed in, bid key)
// before the first moment, so each sends only its confirmation.
//
// Runs:
//   single      SNIPES snipes GAP_MS apart, eBay answering at once, precise timer on and off;
//   crowded     ten snipes 250 ms apart, eBay answering every confirmation after 1.5 s, while another
//               listing's preparation, whose bid request eBay answers after 2.5 s, overlaps the first
//               moments; precise timer on and off.
//
//   bench_snipe_timing [SNIPES] [GAP_MS]

#include "EbaySim.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "engine/SnipeScheduler.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QCoreApplication>
#include <QDateTime>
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

Money Amount(const char* text)
{
    return *Money::Parse(QString::fromLatin1(text), u"."_s);
}

struct Figures
{
    std::vector<double> delaysMs;
    int missing = 0;
    int notPlaced = 0;
};

struct RunOptions
{
    int snipes = 10;
    int gapMs = 250;
    bool precise = true;
    int confirmationDelayMs = 0; // eBay's answer to every confirmation comes this late
    int overlappingPrepMs = 0;   // another listing is prepared across the first moments, its bid request
                                 // answered this late (0: none)
};

SimListing BenchListing(const QString& item, const DateTime& start)
{
    SimListing l;
    l.item = item;
    l.title = u"Bench listing "_s + item;
    l.seller = u"sam_seller"_s;
    l.price = Amount("5.00");
    l.startPrice = Amount("1.00");
    l.bids = 1;
    l.highBidder = u"joe_bidder"_s;
    l.starts = start.AddDays(-2);
    l.ends = start.AddSecs(3600);
    return l;
}

Auction BenchBid(const SimListing& l, const DateTime& moment)
{
    Auction a;
    a.SetNumber(l.item);
    a.SetDescription(l.title);
    a.SetMyBidStatus(QString::fromUtf16(BidStatus::kPending));
    a.SetMyBidAmount(Amount("25.00"));
    a.SetMyBidQuantity(1);
    a.SetMyBidUserID(u"bench_bidder"_s);
    a.SetMyBidPassword(u"sesame"_s);
    a.SetMyBidWhenToPlace(moment);
    a.SetTimeRemaining(u"1 hours 0 mins"_s);
    a.SetEndTime(l.ends.ToText());
    a.SetHighBidder(u"joe_bidder"_s);
    a.SetBids(1);
    a.SetMinimumBid(Amount("5.50"));
    a.SetLastRefreshSeconds(1);
    return a;
}

// Runs the event loop until done() holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

Figures Run(EbaySim& sim, const RunOptions& o, int round)
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    DateTime start = LocalSystemNow();
    sim.SetNow(start);
    sim.SetClockRunning(true);
    sim.ClearFaults();
    ResetSignInState();
    Transport().ClearCookie(false);

    // First every listing is prepared: moments a minute ahead, inside the preparation's five minutes.
    QStringList items;
    for (int i = 0; i < o.snipes; ++i) {
        const SimListing l = BenchListing(QString::number(8000000000LL + round * 1000 + i), start);
        sim.SetListing(l);
        items << l.item;
        list.AddLoaded(BenchBid(l, start.AddSecs(60)));
    }
    BenchWindow window;
    SnipeScheduler scheduler(window);
    scheduler.SetPreciseTimerEnabled(o.precise);
    scheduler.SetAuctions(&list);
    scheduler.Start();
    const bool prepared = WaitFor(
        [&] {
            for (const Auction& a : list) {
                if (a.MyBidPreSnipeLoginTime().isEmpty())
                    return false;
            }
            return true;
        },
        30000);
    if (!prepared)
        std::fprintf(stderr, "  not every listing was prepared in time\n");

    // Then the moments, two seconds on, GAP_MS apart.
    const DateTime first = LocalSystemNow().AddMSecs(2000);
    for (int i = 0; i < o.snipes; ++i)
        list.Item(i).SetMyBidWhenToPlace(first.AddMSecs(qint64(i) * o.gapMs));
    if (o.confirmationDelayMs > 0)
        sim.AddFault(u"&mode=1"_s, SimFaultKind::Delay, -1, o.confirmationDelayMs);
    QTimer overlap;
    overlap.setSingleShot(true);
    if (o.overlappingPrepMs > 0) {
        // Another listing whose snipe is four minutes off is stored a second before the first moment: its
        // preparation signs in at once and then waits for its bid request across the first moments.
        const SimListing other = BenchListing(QString::number(8000000000LL + round * 1000 + 999), start);
        sim.SetListing(other);
        sim.AddFault(u"MakeBid&item="_s + other.item + u"&quant"_s, SimFaultKind::Delay, 1,
                     o.overlappingPrepMs);
        QObject::connect(&overlap, &QTimer::timeout, &scheduler, [&, other] {
            list.AddLoaded(BenchBid(other, LocalSystemNow().AddSecs(240)));
            scheduler.PendingChanged();
        });
        overlap.start(int(LocalSystemNow().MSecsTo(first)) - 1000);
    }
    scheduler.PendingChanged();

    WaitFor(
        [&] {
            for (const QString& item : std::as_const(items)) {
                if (BidStatus::IsPending(*list.Item(item)))
                    return false;
            }
            return !scheduler.TickRunning();
        },
        60000);
    scheduler.Stop();

    Figures f;
    const QList<SimRequest> requests = sim.Requests();
    for (const QString& item : std::as_const(items)) {
        const Auction& a = *list.Item(item);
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
        if (!BidStatus::Is(a, BidStatus::kPlaced)) {
            ++f.notPlaced;
            std::fprintf(stderr, "  listing %s ended %s\n", qPrintable(a.Number()),
                         qPrintable(a.MyBidStatus()));
        }
    }
    std::sort(f.delaysMs.begin(), f.delaysMs.end());
    sim.ClearFaults();
    return f;
}

void Print(const char* name, const Figures& f)
{
    if (f.delaysMs.empty()) {
        std::printf("%-34s no confirmations arrived (%d missing)\n", name, f.missing);
        return;
    }
    const auto at = [&](double q) { return f.delaysMs[size_t(q * double(f.delaysMs.size() - 1) + 0.5)]; };
    std::printf(
        "%-34s n=%zu  min %6.1f  median %6.1f  p90 %6.1f  max %6.1f ms  (missing %d, not placed %d)\n", name,
        f.delaysMs.size(), f.delaysMs.front(), at(0.5), at(0.9), f.delaysMs.back(), f.missing, f.notPlaced);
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

    std::printf("Delay from a snipe's moment to its confirmation's arrival at the simulator:\n");
    RunOptions single;
    single.snipes = snipes;
    single.gapMs = gapMs;
    std::printf("single: %d snipes %d ms apart, eBay answering at once\n", snipes, gapMs);
    Print("  precise timer on", Run(sim, single, 1));
    single.precise = false;
    Print("  one-second tick only", Run(sim, single, 2));

    RunOptions crowded;
    crowded.confirmationDelayMs = 1500;
    crowded.overlappingPrepMs = 2500;
    std::printf("crowded: 10 snipes 250 ms apart, confirmations answered after 1.5 s, another listing's\n"
                "preparation (bid request answered after 2.5 s) overlapping the first moments\n");
    Print("  precise timer on", Run(sim, crowded, 3));
    crowded.precise = false;
    Print("  one-second tick only", Run(sim, crowded, 4));
    sim.Stop();
    SetHostsOverride(QString());
    return 0;
}
