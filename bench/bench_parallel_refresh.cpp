// A full refresh of a long list against ebay-sim running as its own program on 127.0.0.1, the simulator
// answering every read of a listing after a delay (eBay's own answers take about that long), through the item
// pages and through the Browse API, reading one listing at a time and several at once.
//   goal: 1,000 listings answered after 200 ms each refreshed in under 30 s with parallel reads (one at a
//   time it takes over 200 s), for both sources.
// Usage: bench_parallel_refresh [listings] [delay ms] [parallel reads, comma-separated] [sources]
//        defaults: 1000 200 1,4,8,12 pages,api. Needs build/sim/ebay-sim beside build/bench.
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "web/ApiClient.h"
#include "web/ApiState.h"
#include "web/AuctionListOps.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int delayMs = args.size() > 2 ? args.at(2).toInt() : 200;
    const QStringList parallels = (args.size() > 3 ? args.at(3) : QStringLiteral("1,4,8,12")).split(u',');
    const QStringList sources = (args.size() > 4 ? args.at(4) : QStringLiteral("pages,api")).split(u',');

    QTemporaryDir home;
    SetTimeDifferentialSource([] { return 0.0f; });
    TestClock clock(DateTime::FromParts(2004, 2, 9, 12, 0, 0));
    SetCurrentClock(&clock);

    QStringList listings;
    for (int i = 0; i < count; ++i)
        listings << QStringLiteral(
                        R"({"item": "%1", "title": "Lot number %2 of the estate", "seller": "sam_seller",
            "price": "%3.00", "startPrice": "1.00", "bids": %4, "highBidder": "joe_bidder", "endsInSecs": %5})")
                        .arg(4300000000LL + i)
                        .arg(i)
                        .arg(10 + i % 90)
                        .arg(1 + i % 25)
                        .arg(86400 + i * 600);
    const QString scenario = QStringLiteral(
                                 R"({"now": "2004-02-09 12:00:00", "apiDailyLimit": 0, "listings": [%1],
        "faults": [{"path": "ViewItem", "kind": "delay", "count": -1, "delayMs": %2},
                   {"path": "/buy/browse", "kind": "delay", "count": -1, "delayMs": %2}]})")
                                 .arg(listings.join(u",\n"))
                                 .arg(delayMs);
    QFile file(home.filePath(QStringLiteral("scenario.json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(scenario.toUtf8()) < 0)
        return 1;
    file.close();

    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../sim/ebay-sim"),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--scenario"), file.fileName(),
               QStringLiteral("--frozen")});
    if (!sim.waitForReadyRead(30000)) {
        out << "ebay-sim did not start\n";
        return 1;
    }
    SetHostsOverride(QString::fromLatin1(sim.readLine()).trimmed());

    Settings& settings = CurrentSettings();
    settings.ApiClientID = QStringLiteral("sim-client");
    settings.ApiClientSecret = QStringLiteral("sim-secret");
    settings.ApiDailyLimit = 1000000;
    out << "listings " << count << ", each read answered after " << delayMs << " ms\n";
    out << "source  parallel  seconds  listings/s  failed\n";
    out.flush();
    int run = 0;
    for (const QString& source : sources) {
        for (const QString& parallel : parallels) {
            // A program folder of its own for every run: the API road starts without item ids.
            const QString folder = home.filePath(QStringLiteral("run%1").arg(++run));
            QDir().mkpath(folder);
            SetProgramFolder(folder);
            settings.ListingSource = source;
            settings.ParallelReads = qint16(parallel.toInt());
            Auctions list;
            list.SetSaveOnDiscard(false);
            for (int i = 0; i < count; ++i) {
                Auction a;
                a.SetAuctionSite(1);
                a.SetNumber(QString::number(4300000000LL + i));
                list.AddLoaded(a);
            }
            QElapsedTimer timer;
            timer.start();
            AuctionListOps::UpdateAuctions(list);
            const double secs = timer.elapsed() / 1000.0;
            int failed = 0;
            for (const Auction& a : list)
                failed += a.LastRefreshFailed() || a.Description().isEmpty() ? 1 : 0;
            out << source.leftJustified(8) << parallel.rightJustified(8) << QString::number(secs, 'f', 1).rightJustified(9)
                << QString::number(count / secs, 'f', 1).rightJustified(12) << QString::number(failed).rightJustified(8)
                << '\n';
            out.flush();
        }
    }
    sim.terminate();
    sim.waitForFinished(10000);
    return 0;
}
