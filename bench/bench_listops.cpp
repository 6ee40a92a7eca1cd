// The list operations at scale.
//  1. UpdateAuctions over 1,000 listings against ebay-sim on 127.0.0.1 with no added delay: every listing
//     fetched through the real transport and read by the item refresh (goal: under 5 s in all).
//  2. Sort of 10,000 listings by each of the eight keys (goal: under 50 ms per key).
//  3. ExportToExcel of the same 10,000 listings, for reference.
// Usage: bench_listops [listings to refresh] (default 1000).
#include "BenchClock.h"
#include "EbaySim.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "profit/ProfitCalculation.h"
#include "web/AuctionListOps.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// A fixed moment that serves as now for the random end times, the refresh's test clock and the
// listings' start and end times; it matches the "now" in the simulator scenario below.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

Auction RandomListing(QRandomGenerator& rng, int i)
{
    Auction a;
    // Each random part is a ten-digit number from 3000000000 to 3899999999, so the index appended
    // after it keeps every number distinct, e.g. i = 7 gives eleven digits ending in 7.
    a.SetNumber(QString::number(3000000000LL + rng.bounded(900000000)) + QString::number(i));
    QString title;
    // Titles have 2 to 7 words of 3 to 9 lowercase letters, and about one word in three starts
    // with a capital, so the Description sort meets mixed case.
    const int words = 2 + static_cast<int>(rng.bounded(6));
    for (int w = 0; w < words; ++w) {
        QString word;
        const int letters = 3 + static_cast<int>(rng.bounded(7));
        for (int c = 0; c < letters; ++c)
            word += QChar(u'a' + static_cast<char16_t>(rng.bounded(26)));
        if (rng.bounded(3) == 0)
            word[0] = word[0].toUpper();
        title += (w ? QStringLiteral(" ") : QString()) + word;
    }
    a.SetDescription(title);
    a.SetCurrentPrice(Money::FromRaw(static_cast<int64_t>(rng.bounded(100000000))));
    // Bid counts run from -1 to 58, because bounded(60) gives 0 to 59 before the subtraction.
    a.SetBids(static_cast<qint16>(rng.bounded(60)) - 1);
    a.SetQuantity(1 + static_cast<int>(rng.bounded(20)));
    a.SetMyBidAmount(Money::FromRaw(static_cast<int64_t>(rng.bounded(5000000))));
    // End times fall anywhere in the 30 days after kNow and are stored as text, so the EndTime key
    // sorts values built from text.
    a.SetEndTime(kNow.AddSecs(static_cast<int64_t>(rng.bounded(30 * 86400))).ToText());
    // Profits run from -1000000 to 999999 raw, so both signs occur.
    a.SetCurrentProfit(Money::FromRaw(static_cast<int64_t>(rng.bounded(2000000)) - 1000000));
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // The optional first argument is the number of listings to refresh; text that is not a number
    // gives 0.
    const int refreshCount = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 1000;

    QTemporaryDir home;
    SetProgramFolder(home.path());
    SetTimeDifferentialSource([] { return 0.0f; });

    // 1. Full refresh against the simulator.
    {
        EbaySim sim;
        QByteArray scenario = "{\"now\": \"2004-02-09 12:00:00\"}";
        sim.LoadScenario(scenario);
        Auctions list;
        list.SetSaveOnDiscard(false);
        // Each listing goes into the simulator in full, but the list gets only its number and site
        // 1, so the refresh must fetch and read every other field.
        for (int i = 0; i < refreshCount; ++i) {
            SimListing l;
            l.item = QString::number(4000000000LL + i);
            l.title = QStringLiteral("Listing number ") + QString::number(i);
            l.seller = QStringLiteral("sam_seller");
            // Prices cycle through 10 to 99 units, e.g. i = 95 gives 15.
            l.price = Money::FromUnits(10 + i % 90);
            l.startPrice = Money::FromUnits(1);
            l.bids = i % 25;
            l.highBidder = l.bids ? QStringLiteral("joe_bidder") : QString();
            l.starts = kNow.AddDays(-3);
            // End times are one hour plus one minute per index after kNow, so every listing is
            // still running at the test clock's time.
            l.ends = kNow.AddSecs(3600 + i * 60);
            sim.SetListing(l);
            Auction a;
            a.SetNumber(l.item);
            a.SetAuctionSite(1);
            list.AddLoaded(a);
        }
        if (!sim.Start()) {
            out << "simulator did not start" << Qt::endl;
            return 1;
        }
        // The hosts override sends every request to the simulator's address. It and the test clock
        // are reset after the run, before the simulator stops.
        SetHostsOverride(sim.BaseUrl());
        TestClock clock(kNow);
        SetCurrentClock(&clock);
        QElapsedTimer t;
        // CPU time is taken on the calling thread beside wall time, so the two can be compared.
        const double cpu = ThreadCpuMs();
        t.start();
        const bool ok = AuctionListOps::UpdateAuctions(list);
        const double ms = t.nsecsElapsed() / 1e6;
        const double cpuMs = ThreadCpuMs() - cpu;
        int failed = 0;
        for (const Auction& a : list)
            failed += a.LastRefreshFailed() ? 1 : 0;
        out << "UpdateAuctions of " << refreshCount << " listings: " << QString::number(ms, 'f', 0)
            << " ms in all, " << QString::number(ms / refreshCount, 'f', 2) << " ms per listing; result "
            << (ok ? "true" : "false") << ", " << failed << " failed; " << QString::number(cpuMs, 'f', 0)
            << " ms CPU on the calling thread (goal: under 5000 ms for 1000)" << Qt::endl;
        SetCurrentClock(nullptr);
        SetHostsOverride(QString());
        sim.Stop();
    }

    // 2. Sorting 10,000 listings, with the profit calculation installed as in the program (the profit key
    // reads CurrentProfit, which recomputes it).
    InstallProfitCalculator();
    // A fixed seed gives the same 10,000 listings on every run.
    QRandomGenerator rng(20040209);
    Auctions big;
    big.SetSaveOnDiscard(false);
    for (int i = 0; i < 10000; ++i)
        big.AddLoaded(RandomListing(rng, i));
    const QStringList fields{QStringLiteral("Number"),       QStringLiteral("Description"),
                             QStringLiteral("CurrentPrice"), QStringLiteral("Bids"),
                             QStringLiteral("Quantity"),     QStringLiteral("Proxy"),
                             QStringLiteral("EndTime"),      QStringLiteral("CurrentProfit")};
    double worst = 0;
    double worstCpu = 0;
    for (const QString& field : fields) {
        std::vector<double> runs;
        std::vector<double> cpu;
        // Five runs alternate ascending and descending, so after the first run each sort starts
        // from the opposite order of the one before it.
        for (int r = 0; r < 5; ++r) {
            QElapsedTimer t;
            const double c = ThreadCpuMs();
            t.start();
            big.Sort(field, r % 2 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
            runs.push_back(t.nsecsElapsed() / 1e6);
            cpu.push_back(ThreadCpuMs() - c);
        }
        // After sorting, element 2 is the median of the five runs and the last element is the
        // slowest.
        std::sort(runs.begin(), runs.end());
        std::sort(cpu.begin(), cpu.end());
        // The summary keeps the largest median over all eight keys, which is the figure checked
        // against the 50 ms goal.
        worst = std::max(worst, runs[2]);
        worstCpu = std::max(worstCpu, cpu[2]);
        out << "Sort 10,000 by " << field.leftJustified(14) << " median " << QString::number(runs[2], 'f', 1)
            << " ms wall, " << QString::number(cpu[2], 'f', 1) << " ms CPU; slowest "
            << QString::number(runs.back(), 'f', 1) << " ms wall" << Qt::endl;
    }
    out << "slowest key median: " << QString::number(worst, 'f', 1) << " ms wall, "
        << QString::number(worstCpu, 'f', 1) << " ms CPU (goal: under 50 ms)" << Qt::endl;

    // 3. Export of the same list.
    {
        QElapsedTimer t;
        t.start();
        // The export file goes into the temporary folder, which is removed when home goes out of
        // scope.
        const bool ok = big.ExportToExcel(home.filePath(QStringLiteral("export.prn")));
        out << "ExportToExcel of 10,000 listings: " << QString::number(t.nsecsElapsed() / 1e6, 'f', 1)
            << " ms (" << (ok ? "ok" : "failed") << ")" << Qt::endl;
    }
    return 0;
}
