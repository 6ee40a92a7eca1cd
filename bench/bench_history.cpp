// The price history: recording what a refresh read, the similar-listings search over a large history, and
// the Price History window opening on a long history.
//
//   bench_history [listings] [rows]
//
// MORVASK_BENCH_HISTORY=FILE keeps the large history in FILE between runs.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Goals: recording under 0.2 ms per
// listing, a similar-listings search over 100,000 rows under 50 ms, the window open on 1,000 readings under
// 100 ms.

#include "BenchClock.h"
#include "core/Auction.h"
#include "core/Clock.h"
#include "core/ListingObserver.h"
#include "core/Text.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/SimilarListings.h"
#include "ui/frmPriceHistory.h"
#include "web/ItemRefresh.h"
#include "web/RefreshReport.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every reading and clock time in this benchmark is an offset from this fixed moment.
const DateTime kStart = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Titles made of a small vocabulary, so that searches find many listings, as a collector's history would.
const QStringList kBrands = {u"Nikon"_s, u"Canon"_s, u"Pentax"_s, u"Leica"_s, u"Olympus"_s, u"Minolta"_s,
                             u"Sony"_s, u"Fujifilm"_s};
// Titles draw from 8 brands, 10 things and 12 words, so the search words below match many
// listings.
const QStringList kThings = {u"camera"_s, u"lens"_s, u"body"_s, u"flash"_s, u"tripod"_s, u"strap"_s,
                             u"battery"_s, u"grip"_s, u"filter"_s, u"bag"_s};
const QStringList kWords = {u"boxed"_s, u"mint"_s, u"used"_s, u"black"_s, u"silver"_s, u"vintage"_s,
                            u"digital"_s, u"film"_s, u"50mm"_s, u"35mm"_s, u"zoom"_s, u"kit"_s};

// A title is a brand, then "D" with a number from 100 to 998 (the upper bound of bounded is
// exclusive), then a thing, then three words that may repeat. An example is "Canon D512 lens mint
// used mint". The generator's fixed seed makes the titles the same on every run.
QString Title(QRandomGenerator& random)
{
    QStringList words{kBrands[random.bounded(kBrands.size())], u"D"_s + QString::number(random.bounded(100, 999)),
                      kThings[random.bounded(kThings.size())]};
    for (int i = 0; i < 3; ++i)
        words << kWords[random.bounded(kWords.size())];
    return words.join(u' ');
}

// Reading number step is taken step × 600 s after the start, at raw price 100000 + step × 12500,
// with step + 1 bids. The high bidder alternates by step, and the status is ended only for the
// last reading. For example, step 4 is 40 minutes in, at raw 150000, with 5 bids.
ListingObservation Reading(const QString& number, const QString& title, int step, bool last)
{
    ListingObservation o;
    o.Number = number;
    o.Title = title;
    o.Seller = u"sam_seller"_s;
    o.EndTime = kStart.AddDays(7).ToText();
    o.EbayTime = kStart.AddSecs(step * 600);
    o.Price = Money::FromRaw(100000 + step * 12500);
    o.Currency = u"USD"_s;
    o.Bids = step + 1;
    o.HighBidder = step % 2 ? u"ann_bidder"_s : u"joe_bidder"_s;
    o.Quantity = 1;
    o.Status = Str(last ? ListingStatus::kEnded : ListingStatus::kActive);
    return o;
}

// One refresh of every listing through the program's own report, as UpdateAuctionData makes it.
double RecordRound(QList<Auction>& listings, int changeEvery)
{
    for (int i = 0; i < listings.size(); ++i) {
        if (changeEvery > 0 && i % changeEvery == 0) {
            listings[i].SetCurrentPrice(listings[i].CurrentPrice() + Money::FromUnits(1));
            listings[i].SetBids(qint16(listings[i].Bids() + 1));
        }
    }
    QElapsedTimer t;
    t.start();
    for (const Auction& a : listings)
        ReportRefreshed(a);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(u"config"_s)));
    QApplication app(argc, argv);
    // A missing or unreadable count turns into 0 from atoi, and the max then raises it to 1
    // listing or 1,000 rows.
    const int listingCount = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int rowCount = argc > 2 ? std::max(1000, atoi(argv[2])) : 100000;
    TestClock clock(kStart);
    SetCurrentClock(&clock);
    SetTimeDifferentialSource([] { return 0.0f; });
    // A fixed seed, so the titles and the written history repeat from run to run.
    QRandomGenerator random(29);

    // 1. Recording: every listing read, the first time (a row each), unchanged, and with one in ten changed.
    {
        const QString file = dir.filePath(u"Auctions.dat"_s);
        // Recording is pointed at this file before the four rounds and pointed away again once
        // they finish.
        History::RecordFor(file);
        QList<Auction> listings;
        for (int i = 0; i < listingCount; ++i) {
            Auction a;
            a.SetNumber(QString::number(3000000000LL + i));
            a.SetDescription(Title(random));
            a.SetSeller(u"sam_seller"_s);
            a.SetAuctionCurrency(u"USD"_s);
            a.SetCurrentPrice(Money::FromUnits(10 + i % 90));
            a.SetBids(qint16(i % 7));
            a.SetHighBidder(u"joe_bidder"_s);
            a.SetQuantity(1);
            a.SetTimeRemaining(u"2 days 4 hours"_s);
            a.SetEndTime(kStart.AddDays(2).ToText());
            listings << a;
        }
        const double cpu0 = ThreadCpuMs();
        const double first = RecordRound(listings, 0);
        const double cpu1 = ThreadCpuMs();
        // The clock moves 300 s between rounds, so each round's readings carry a later time than
        // the one before.
        clock.AdvanceSecs(300);
        const double unchanged = RecordRound(listings, 0);
        const double cpu2 = ThreadCpuMs();
        clock.AdvanceSecs(300);
        const double tenth = RecordRound(listings, 10);
        const double cpu3 = ThreadCpuMs();
        clock.AdvanceSecs(300);
        const double all = RecordRound(listings, 1);
        const double cpu4 = ThreadCpuMs();
        History::RecordFor(QString());
        const double n = listingCount;
        std::printf("recording %d listings, ms per listing (wall / cpu):\n", listingCount);
        std::printf("  first reading (a row each)   %.4f / %.4f\n", first / n, (cpu1 - cpu0) / n);
        std::printf("  nothing changed              %.4f / %.4f\n", unchanged / n, (cpu2 - cpu1) / n);
        std::printf("  one in ten changed           %.4f / %.4f\n", tenth / n, (cpu3 - cpu2) / n);
        std::printf("  every listing changed        %.4f / %.4f   (goal < 0.2)\n", all / n, (cpu4 - cpu3) / n);
    }

    // 2. The similar-listings search over a history of rowCount rows: listings of five readings, all ended.
    // MORVASK_BENCH_HISTORY names a history of such rows to keep between runs (written when missing).
    const QString kept = qEnvironmentVariable("MORVASK_BENCH_HISTORY");
    // Without the variable, the history lives in the temporary folder and is rebuilt on each run.
    // With it, the named file is reused and is only written when it does not exist yet.
    const QString big = kept.isEmpty() ? HistoryStore::PathFor(dir.filePath(u"Big.dat"_s)) : kept;
    if (!QFileInfo::exists(big)) {
        HistoryStore store(big);
        if (!store.Open())
            return 2;
        const int readings = 5;
        QElapsedTimer t;
        t.start();
        // rowCount / 5 listings of five readings each. For example, 100,000 rows give 20,000
        // listings. Integer division drops any remainder, so 1,002 rows write 1,000.
        for (int i = 0; i < rowCount / readings; ++i) {
            const QString number = QString::number(5000000000LL + i);
            const QString title = Title(random);
            for (int step = 0; step < readings; ++step)
                store.Record(Reading(number, title, step, step == readings - 1));
        }
        std::printf("\nhistory of %d rows (%d listings) written in %.1f s\n", rowCount, rowCount / readings,
                    t.elapsed() / 1000.0);
    }
    // Two of these searches use model numbers inside the range Title produces (D750 and D512); the
    // others use brand, thing and word terms alone.
    const QStringList searches = {u"Nikon D750 camera body"_s, u"Canon lens 50mm boxed"_s, u"vintage film camera"_s,
                                  u"leica"_s, u"Pentax D512 tripod silver mint"_s};
    std::printf("similar-listings search over %d rows, ms (median of 9 / cpu), listings found:\n", rowCount);
    for (const QString& words : searches) {
        QList<double> times;
        qsizetype found = 0;
        double cpu = 0;
        // Nine runs per search. The wall figure is the median, the CPU figure is the mean (cpu /
        // 9), and the count found comes from the last run.
        for (int run = 0; run < 9; ++run) {
            QElapsedTimer t;
            t.start();
            const double c0 = ThreadCpuMs();
            found = SimilarListings::Search({big}, words).size();
            cpu += ThreadCpuMs() - c0;
            times << double(t.nsecsElapsed()) / 1e6;
        }
        std::printf("  %-32s %7.2f / %7.2f  %6lld   (goal < 50)\n", qPrintable(u'"' + words + u'"'), Median(times),
                    cpu / 9, qlonglong(found));
    }

    // 3. The window on one listing of 1,000 readings, with the similar listings of the big history.
    {
        const QString file = HistoryStore::PathFor(dir.filePath(u"Long.dat"_s));
        HistoryStore store(file);
        if (!store.Open())
            return 3;
        // One listing with 1,000 readings spaced 600 s apart, none of them ended, so the last
        // reading is at 599,400 s.
        for (int step = 0; step < 1000; ++step)
            store.Record(Reading(u"3999999999"_s, u"Nikon D750 camera body"_s, step, false));
        QList<double> times;
        QList<double> cpus;
        for (int run = 0; run < 7; ++run) {
            PriceHistoryInput input;
            input.Number = u"3999999999"_s;
            input.Title = u"Nikon D750 camera body"_s;
            input.Currency = u"USD"_s;
            // EbayNow is 600,000 s after the start, 600 s after the last reading, and the snipe is
            // due 60 s after that.
            input.Snipe = PendingSnipe{Money::FromUnits(15000), kStart.AddSecs(1000 * 600 + 60)};
            input.HistoryFile = file;
            // Both histories are passed, so the similar-listings view searches the large history
            // as well as the long one.
            input.Histories = {file, big};
            input.EbayNow = kStart.AddSecs(1000 * 600);
            QElapsedTimer t;
            t.start();
            const double c0 = ThreadCpuMs();
            frmPriceHistory window(input);
            window.show();
            // Waits until the window is really on screen; if it never is, the benchmark exits with
            // code 4.
            if (!QTest::qWaitForWindowExposed(&window))
                return 4;
            // Forces both chart views to draw now, so the time taken includes the drawing of the
            // price and similar-listings charts.
            window.PriceView()->viewport()->repaint();
            window.SimilarView()->viewport()->repaint();
            times << double(t.nsecsElapsed()) / 1e6;
            cpus << ThreadCpuMs() - c0;
        }
        std::printf("\nPrice History window on 1,000 readings, open and drawn: %.1f ms (median of 7; cpu %.1f ms)"
                    "   (goal < 100)\n",
                    Median(times), Median(cpus));
    }
    // Cleared before the TestClock is destroyed at the end of main.
    SetCurrentClock(nullptr);
    return 0;
}
