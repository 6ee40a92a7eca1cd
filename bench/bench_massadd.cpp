// Adding listings in bulk from a seller's page against ebay-sim running as its own program on 127.0.0.1, as
// the window's command does it: the list page read and searched, then every listing fetched, read, added and
// appended to the auctions file.
//   goal: 200 listings under 5 s in all, and the program's own time (the CPU time of this process, which
//   holds everything but the simulator) under 5 ms per listing.
// Usage: bench_massadd [listings] (default 200). Needs build/sim/ebay-sim beside build/bench.
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "web/HttpTransport.h"
#include "web/ItemRefresh.h"
#include "web/MassAddEbay.h"
#include "web/Sites.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// User and system CPU time of this process in milliseconds.
double ProcessCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 200;

    QTemporaryDir home;
    SetProgramFolder(home.path());
    SetTimeDifferentialSource([] { return 0.0f; });
    TestClock clock(DateTime::FromParts(2004, 2, 9, 12, 0, 0));
    SetCurrentClock(&clock);

    QStringList listings, items;
    for (int i = 0; i < count; ++i) {
        const QString item = QString::number(4200000000LL + i);
        items << u'"' + item + u'"';
        listings << QStringLiteral(
                        R"({"item": "%1", "title": "Lot number %2 of the estate", "seller": "sam_seller",
            "price": "%3.00", "startPrice": "1.00", "bids": %4, "highBidder": "joe_bidder", "endsInSecs": %5})")
                        .arg(item)
                        .arg(i)
                        .arg(10 + i % 90)
                        .arg(1 + i % 25)
                        .arg(3600 + i * 60);
    }
    const QString scenario = home.filePath(QStringLiteral("scenario.json"));
    QFile f(scenario);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(QStringLiteral(
                R"({"now": "2004-02-09 12:00:00", "listings": [%1], "sellerLists": {"sam_seller": [%2]}})")
                .arg(listings.join(u','), items.join(u','))
                .toUtf8());
    f.close();

    QProcess sim;
    sim.start(QDir(app.applicationDirPath()).filePath(QStringLiteral("../sim/ebay-sim")),
              {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--scenario"), scenario,
               QStringLiteral("--frozen")});
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) {
        out << "ebay-sim did not start" << Qt::endl;
        return 1;
    }
    SetHostsOverride(QString::fromLatin1(sim.readLine()).trimmed());

    // The program-wide hooks' default answers every question Yes and shows nothing.
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.SetAuctionsFileName(home.filePath(QStringLiteral("Auctions1.dat")));
    MassAddHost host;
    MassAddEbay command(list, host);

    const double cpu = ProcessCpuMs();
    QElapsedTimer t;
    t.start();
    const MassAddOutcome outcome =
        command.Run(MassAddSource::Seller, QStringLiteral("sam_seller"), QString(), 10000);
    const double ms = t.nsecsElapsed() / 1e6;
    const double cpuMs = ProcessCpuMs() - cpu;

    out << "Mass add of " << command.Found().size()
        << " listings from a seller page: " << QString::number(ms, 'f', 0)
        << " ms in all (goal: under 5000 ms for 200), " << QString::number(ms / count, 'f', 2)
        << " ms per listing; the program's own CPU time " << QString::number(cpuMs, 'f', 0) << " ms, "
        << QString::number(cpuMs / count, 'f', 2) << " ms per listing (goal: under 5 ms); "
        << command.Added().size() << " added, " << command.NotAdded().size() << " not added, outcome "
        << int(outcome) << Qt::endl;

    SetHostsOverride(QString());
    SetCurrentClock(nullptr);
    sim.terminate();
    sim.waitForFinished(5000);
    return command.Added().size() == count ? 0 : 1;
}
