// Load and Save of an auctions file of 10,000 listings (goal: each under 100 ms), the cost of one
// record's encoding and decoding, and the Load of a file of garbage lines with what it leaves in the log.
// Usage: bench_auctionsfile [listings] [garbage lines] (defaults 10000 and 200000).
#include "core/AuctionRecord.h"
#include "core/Auctions.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

// Builds listing i from i alone, so each run saves the same file: the price, number, end time, bid
// count and names step with i, so no two records are the same. For example, i = 10 gives number
// 3000079190, raw price 101370 and quantity 2.
Auction Listing(int i)
{
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(QString::number(3000000000LL + i * 7919LL));
    a.SetDescription(QStringLiteral("Vintage brass telescope with tripod and case, lot %1").arg(i));
    a.SetQuantity(1 + i % 3);
    a.SetInitialQuantity(3);
    a.SetCurrentPrice(Money::FromRaw(100000 + i * 137));
    a.SetPriceInUSD(a.CurrentPrice());
    a.SetMinimumBid(Money::FromRaw(105000 + i * 137));
    a.SetAuctionCurrency(QStringLiteral("USD"));
    a.SetBids(static_cast<qint16>(i % 40));
    a.SetHighBidder(QStringLiteral("bidder_%1").arg(i % 500));
    a.SetSeller(QStringLiteral("seller_%1").arg(i % 50));
    a.SetTimeRemaining(QStringLiteral("2d 4h 12m"));
    // End times are 61 seconds apart from one fixed moment, so listing 10 ends 610 seconds after
    // listing 0.
    a.SetEndTime(DateTime::FromParts(2004, 2, 11, 18, 30, 0).AddSecs(i * 61).ToText());
    a.SetEBayAuctionCategory(QStringLiteral("S"));
    a.SetNotes(QStringLiteral("Ask about shipping&!Pay by cheque"));
    // Every tenth listing also carries a pending bid with its amount, time, user and password, so
    // the file holds records with and without the bid fields.
    if (i % 10 == 0) {
        a.SetMyBidStatus(QStringLiteral("PENDING"));
        a.SetMyBidAmount(Money::FromRaw(250000 + i));
        a.SetMyBidQuantity(1);
        a.SetMyBidWhenToPlace(DateTime::FromParts(2004, 2, 11, 18, 29, 52).AddSecs(i * 61));
        a.SetMyBidUserID(QStringLiteral("my_ebay_id"));
        a.SetMyBidPassword(QStringLiteral("Secret-pw1"));
    }
    // Every seventh listing tracks profit, so i = 0, 70, 140 and so on carry both the bid and the
    // profit fields.
    if (i % 7 == 0) {
        a.SetTrackingProfit(true);
        a.SetSellerCost(Money::FromRaw(405000));
        a.SetCurrentProfit(Money::FromRaw(-75000));
        a.SetDuration(7);
    }
    return a;
}

// CPU time of this process, so that figures taken on a busy machine still compare.
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Takes a copy and sorts it, then returns the middle element; with the nine runs used here that is
// index 4.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int n = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 10000;

    QTemporaryDir temp;
    // The log whose size is reported below is looked for in this temporary folder, so the program
    // folder is set there before anything is loaded.
    SetProgramFolder(temp.path());
    const QString path = temp.filePath(QStringLiteral("Auctions.dat"));

    Auctions list;
    list.SetSaveOnDiscard(false);
    for (int i = 0; i < n; ++i)
        list.AddLoaded(Listing(i));

    // An odd count, so the median is one real run and not an average of two.
    constexpr int kRuns = 9;
    std::vector<double> saveMs;
    std::vector<double> loadMs;
    std::vector<double> saveCpu;
    std::vector<double> loadCpu;
    // Each run saves the whole list and then loads the file just written into a fresh list. Wall
    // time and process CPU time are kept separately for both.
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        double cpu = CpuMs();
        if (!list.Save(path)) {
            out << "save failed" << Qt::endl;
            return 1;
        }
        saveMs.push_back(t.nsecsElapsed() / 1e6);
        saveCpu.push_back(CpuMs() - cpu);

        Auctions loaded;
        loaded.SetSaveOnDiscard(false);
        t.restart();
        cpu = CpuMs();
        // A load only counts if it succeeds, gives back all n listings and skips none. A round
        // trip that loses records stops the benchmark with exit code 1, so a fast but wrong load
        // is never reported.
        if (!loaded.Load(path) || loaded.Count() != n || loaded.SkippedOnLoad() != 0) {
            out << "load failed" << Qt::endl;
            return 1;
        }
        loadMs.push_back(t.nsecsElapsed() / 1e6);
        loadCpu.push_back(CpuMs() - cpu);
    }

    // One record, many times.
    const Auction one = Listing(10);
    // Encode and decode get the same separator, so the decode loop reads back exactly the record
    // that was encoded.
    const QString sep = QStringLiteral(".");
    constexpr int kRecords = 20000;
    QElapsedTimer t;
    t.start();
    QString record;
    for (int i = 0; i < kRecords; ++i)
        record = EncodeAuctionRecord(one, sep);
    // Microseconds per record: total nanoseconds / 1000 / 20000. For example, 40 ms in all gives
    // 2.00 us.
    const double encodeUs = t.nsecsElapsed() / 1e3 / kRecords;
    t.restart();
    for (int i = 0; i < kRecords; ++i)
        DecodeAuctionRecord(record, sep);
    const double decodeUs = t.nsecsElapsed() / 1e3 / kRecords;

    // A file of nothing but unreadable lines: the time it takes and the log it leaves.
    const int garbage = app.arguments().size() > 2 ? app.arguments().at(2).toInt() : 200000;
    const QString junk = temp.filePath(QStringLiteral("Garbage.dat"));
    {
        QFile f(junk);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        // Each garbage line differs by its number and ends in CR LF.
        for (int i = 0; i < garbage; ++i)
            f.write("this line is no auction record, number " + QByteArray::number(i) + "\r\n");
    }
    const QString logPath = temp.filePath(QStringLiteral("MorvaskLog.txt"));
    // The log is removed before the garbage load, so the size reported afterwards counts only what
    // was written from here on.
    QFile::remove(logPath);
    Auctions bad;
    bad.SetSaveOnDiscard(false);
    t.restart();
    double cpu = CpuMs();
    // The result of this load is not checked. What is reported is the time, the SkippedOnLoad
    // count and the log size.
    bad.Load(junk);
    const double junkMs = t.nsecsElapsed() / 1e6;
    const double junkCpu = CpuMs() - cpu;

    out << n << " listings, file of " << QFileInfo(path).size() << " bytes, median of " << kRuns << " runs\n";
    // Prints the median wall time, the fastest wall time and the median CPU time for one
    // operation.
    const auto line = [&out](const char* what, const std::vector<double>& wall,
                             const std::vector<double>& cpu) {
        out << "  " << what << ": " << QString::number(Median(wall), 'f', 1) << " ms (min "
            << QString::number(*std::min_element(wall.begin(), wall.end()), 'f', 1) << "), CPU "
            << QString::number(Median(cpu), 'f', 1) << " ms\n";
    };
    line("Save", saveMs, saveCpu);
    line("Load", loadMs, loadCpu);
    out << "  one record: encode " << QString::number(encodeUs, 'f', 2) << " us, decode "
        << QString::number(decodeUs, 'f', 2) << " us\n";
    out << garbage << " garbage lines: Load " << QString::number(junkMs, 'f', 1) << " ms, CPU "
        << QString::number(junkCpu, 'f', 1) << " ms, " << bad.SkippedOnLoad() << " skipped, log "
        << QFileInfo(logPath).size() << " bytes" << Qt::endl;
    return 0;
}
