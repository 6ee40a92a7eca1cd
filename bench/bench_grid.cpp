// The main window with 1,000 listings: one grid rebuild (PopulateGrid: rows, table, file save), one tick of
// the live countdown, start-up with fast start until the window is shown, and the resident memory afterwards.
//
//   bench_grid [listings] [rebuilds]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Goals: a rebuild under 100 ms, a
// countdown tick under 2 ms, start-up under 1 s.

#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "profit/ProfitCalculation.h"
#include "ui/AuctionGrid.h"
#include "engine/InstanceChannel.h"
#include "ui/SoundPlayer.h"
#include "ui/AuctionsDocument.h"
#include "ui/ClockController.h"
#include "ui/frmAuctions.h"
#include "web/Sites.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Sound player that makes no sound: PlayWave reports success and Beep does nothing, so alerts
// raised while the window runs produce no audio.
class SilentSounds : public SoundPlayer
{
public:
    bool PlayWave(const QString&) override { return true; }
    void Beep() override {}
};

// Finds the VmRSS line in /proc/self/status. It drops the six-character label and reads the first
// token as kilobytes, so "VmRSS:   123456 kB" gives 123456. It returns -1 when the file cannot be
// opened or has no such line.
long ResidentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Sorts a copy and returns the element at size/2, which is the upper of the two middle values for
// an even count. For example, {3, 1, 2, 5} sorts to 1, 2, 3, 5 and gives 3. An empty list gives 0.
double Median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// A file of n listings of every bid state, some with notes, some ended.
void WriteListings(const QString& path, int n)
{
    // The five statuses, one of them empty, are handed out in turn by i % 5, so every fifth
    // listing has the same status.
    const QStringList statuses = {QString(), u"PENDING"_s, u"OUTBID"_s, u"PLACED"_s, u"ERROR"_s};
    Auctions list;
    const DateTime now = LocalNow();
    for (int i = 0; i < n; ++i) {
        Auction a;
        a.SetNumber(QString::number(3000000000LL + i * 7919LL));
        a.SetAuctionSite(1);
        a.SetDescription(u"Listing number "_s + QString::number(i) + u" of a long enough description text"_s);
        // Every tenth listing is priced in GBP with its own USD price. The rest are in USD and
        // have a default Money as their USD price.
        a.SetAuctionCurrency(i % 10 == 0 ? u"GBP"_s : u"USD"_s);
        a.SetCurrentPrice(Money::FromRaw(125000 + i * 3711));
        a.SetPriceInUSD(i % 10 == 0 ? Money::FromRaw(210000 + i) : Money());
        a.SetBids(qint16(i % 17));
        a.SetQuantity(1);
        a.SetHighBidder(i % 3 == 0 ? u"me_buyer"_s : u"joe_bidder"_s);
        a.SetSeller(u"sam_seller"_s);
        // Every ninth listing shows the ended text, so the grid has ended rows as well as live
        // ones.
        a.SetTimeRemaining(i % 9 == 0 ? u"Auction Ended"_s : u"2 days 4 hours +"_s);
        a.SetEndTime(now.AddDays(2).ToText());
        a.SetMyBidStatus(statuses[i % statuses.size()]);
        a.SetMyBidAmount(i % 4 == 0 ? Money::FromRaw(500000) : Money());
        a.SetMyBidWhenToPlace(now.AddDays(2));
        a.SetNotes(i % 5 == 0 ? u"Ask about postage&!and packing"_s : QString());
        a.SetFlagged(i % 11 == 0);
        list.AddLoaded(a);
    }
    // The file is written here, before start-up reads it through the LastFile setting.
    list.Save(path);
    list.SetSaveOnDiscard(false);
}

} // namespace

int main(int argc, char** argv)
{
    // Defaults to the offscreen platform, so the benchmark needs no display; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    // Set before the QApplication is built, so configuration written under the XDG config location
    // goes into the temporary folder and not into the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(u"config"_s)));
    QApplication app(argc, argv);
    // Runs 0 to 3 close their windows, and this keeps closing the last visible window from
    // quitting the application.
    QApplication::setQuitOnLastWindowClosed(false);
    const int listings = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int rebuilds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 30;
    QTextStream out(stdout);

    SetProgramFolder(dir.path());
    // The instance channel is named inside the temporary folder, apart from any channel of a
    // running copy of the program.
    InstanceChannel::SetNameOverride(dir.filePath(u"channel"_s));
    SetHostsOverride(u"http://127.0.0.1:9"_s); // nothing is fetched with fast start; nothing could be
    SilentSounds sounds;
    SetSounds(&sounds);
    InstallProfitCalculator();
    // Timers are driven by hand: the countdown below calls tmrCountdown_Timer directly, one tick
    // per simulated second.
    frmAuctions::SetTimersManual(true);

    const QString path = ProgramFile(u"Auctions.dat"_s);
    WriteListings(path, listings);
    // These four settings are the ones start-up reads. They open the file just written with fast
    // load, skip the update check and skip the exit warning about snipes.
    SaveSetting(u"Files"_s, u"LastFile"_s, path);
    SaveSetting(u"Preference"_s, u"FastLoad"_s, u"True"_s);
    SaveSetting(u"Updates"_s, u"CheckUpdatesOnStartup"_s, u"False"_s);
    SaveSetting(u"Alerts"_s, u"WarnOfSnipesOnExit"_s, u"False"_s);
    // Taken before any window exists, so the difference printed at the end is what the window and
    // the loaded listings add.
    const long baseKb = ResidentKb();

    // Start-up with fast start, until the window has been shown and painted.
    QList<double> startups;
    // Five start-ups. The first four windows are closed, and the fifth stays open for the rebuild
    // and countdown measurements. The median of five is the third fastest.
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        auto w = std::make_unique<frmAuctions>();
        w->SetEndAction([] {});
        if (!w->FormLoad()) {
            out << "start-up failed\n";
            return 1;
        }
        w->ShowAsStored();
        // Lets the show and paint events run before the time is taken, so the figure includes the
        // first paint.
        QCoreApplication::processEvents();
        startups << t.nsecsElapsed() / 1e6;
        if (run < 4)
            w->close();
        else {
            const long shownKb = ResidentKb();
            // One rebuild whole, then its parts.
            QList<double> whole, rows, save;
            for (int i = 0; i < rebuilds; ++i) {
                t.restart();
                w->PopulateGrid();
                whole << t.nsecsElapsed() / 1e6;
            }
            // Grid events that do nothing, so building the rows alone raises no alert and plays no
            // sound.
            class NoEvents : public GridEvents
            {
            public:
                void RaiseAlert(const QString&) override {}
                bool PlayWave(const QString&) override { return true; }
                void Beep() override {}
                bool AlertWindowVisible() const override { return false; }
            } events;
            for (int i = 0; i < rebuilds; ++i) {
                t.restart();
                // Splits PopulateGrid's cost: building the rows of the document's list with the
                // All filter, and the file save, are each timed on their own. The built rows are
                // not used.
                const QList<GridRow> built = BuildGridRows(*w->Parts().Document->List(), CurrentSettings(),
                                                           DisplayFilter::All, GridColors(), false, events);
                rows << t.nsecsElapsed() / 1e6;
                t.restart();
                w->Parts().Document->List()->Save();
                save << t.nsecsElapsed() / 1e6;
                Q_UNUSED(built);
            }
            // The live countdown: every listing ends within the hour, so each tick changes the time left of
            // every row on screen; the tick and the repaint it causes, one eBay second apart.
            TestClock clock(LocalNow());
            SetCurrentClock(&clock);
            for (int i = 0; i < w->Parts().Document->List()->Count(); ++i) {
                Auction& a = w->Parts().Document->List()->Item(i);
                // Listing i ends 1800 + i seconds from now. With 1,000 listings the last ends
                // 2,799 s ahead, and after 300 one-second ticks it is still under 2,500 s away, so
                // every row stays within the hour for the whole run.
                a.SetEndTime(clock.LocalNow().AddSecs(1800 + i).ToText());
                a.SetTimeRemaining(u"30 mins 0 secs"_s);
            }
            // Rebuilds and paints once with the new end times, so the timed ticks measure only
            // changes to the time left.
            w->PopulateGrid();
            QCoreApplication::processEvents();
            QList<double> ticks, painted;
            // Each of the 300 ticks advances the clock one second. The tick is timed alone, and
            // then again after processEvents without restarting the timer, so the painted figure
            // is the tick plus its repaint.
            for (int i = 0; i < 300; ++i) {
                clock.AdvanceSecs(1);
                t.restart();
                w->Parts().Clock->tmrCountdown_Timer();
                ticks << t.nsecsElapsed() / 1e6;
                QCoreApplication::processEvents();
                painted << t.nsecsElapsed() / 1e6;
            }
            // Cleared before the TestClock goes out of scope at the end of this block.
            SetCurrentClock(nullptr);

            out << "listings: " << listings << "\n";
            out << "countdown tick, median of 300: " << Median(ticks) << " ms, slowest "
                << *std::max_element(ticks.cbegin(), ticks.cend())
                << " ms (goal < 2 ms); with the repaint of the changed cells " << Median(painted) << " ms\n";
            out << "PopulateGrid, median of " << rebuilds << ": " << Median(whole) << " ms (goal < 100 ms)\n";
            out << "  of which the rows (texts, colours, alerts): " << Median(rows) << " ms\n";
            out << "  of which the file save: " << Median(save) << " ms\n";
            out << "start-up to the window shown (fast start), median of 5: " << Median(startups)
                << " ms (goal < 1000 ms); first run " << startups.first() << " ms\n";
            // Kilobytes divided by 1024 give megabytes.
            out << "resident memory: " << shownKb / 1024.0 << " MB with the window and " << listings
                << " listings (" << (shownKb - baseKb) / 1024.0
                << " MB above the process before the window)\n";
            w->close();
        }
    }
    // Cleared before SilentSounds is destroyed at the end of main.
    SetSounds(nullptr);
    return 0;
}
