#include "CliCommand.h"

#include "core/Auctions.h"
#include "core/AuctionsFileLock.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"
#include "engine/FileChanges.h"
#include "engine/RefreshCycle.h"
#include "engine/SnipeRules.h"
#include "engine/SnipeScheduler.h"
#include "web/AuctionListOps.h"
#include "web/EbayTimeSync.h"
#include "web/ItemRefresh.h"
#include "web/SignIn.h"
#include "web/Sites.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>

#include <csignal>

using namespace Qt::Literals::StringLiterals;

namespace {

volatile std::sig_atomic_t g_stop = 0;

extern "C" void OnStopSignal(int)
{
    g_stop = 1;
}

class QuietHost : public AuctionsFileHost
{
public:
    void SetCaption(const QString&) override {}
    void RecordLastFile(const QString&, bool) override {}
};

// Settings as at start-up, with the start-up synchronisation when the user asked for it.
class WatchSettingsWindow : public SettingsWindow
{
public:
    void SynchronizeTimeToEbay() override { ::SynchronizeTimeToEbay(); }
};

// Alerts and status lines on standard output, each stamped with the program's local time.
class PrintingUi : public UiHooks
{
public:
    explicit PrintingUi(QTextStream& out) : m_out(out) {}
    void SetStatusText(const QString& text) override
    {
        m_status = text;
        if (!text.isEmpty())
            Print(u"status: "_s + text);
    }
    QString StatusText() const override { return m_status; }
    void RaiseAlert(const QString& message) override { Print(u"ALERT: "_s + message); }

    void Print(const QString& line)
    {
        m_out << LocalNow().ToText() << "  " << line << '\n';
        m_out.flush();
    }

private:
    QTextStream& m_out;
    QString m_status;
};

// The window around the scheduler, without a window: the refresh countdown stands in for tmrRefresh and the
// file is saved where the window would rebuild its grid.
class WatchWindow : public SnipeWindow
{
public:
    WatchWindow(Auctions& list, PrintingUi& ui) : m_list(list), m_ui(ui) {}
    bool MainWindowReady() const override { return true; }
    bool RefreshTimerEnabled() const override { return refreshOn; }
    void SetRefreshTimerEnabled(bool enabled) override { refreshOn = enabled; }
    void EnableRefreshCommands() override {}
    void PopulateGrid() override { Save(); }
    void Save()
    {
        if (!m_list.Save())
            m_ui.Print(u"could not save "_s + m_list.AuctionsFileName());
    }

    bool refreshOn = true;

private:
    Auctions& m_list;
    PrintingUi& m_ui;
};

bool AnyPending(const Auctions& list)
{
    for (const Auction& a : list) {
        if (BidStatus::IsPending(a))
            return true;
    }
    return false;
}

// The refresh cycle of the window, without a window: the status bar's first panel is the printed status line,
// the countdown panel is not shown, and the grid's rebuild is the save.
class WatchRefreshHost : public RefreshCycleHost
{
public:
    WatchRefreshHost(Auctions& list, WatchWindow& window, PrintingUi& ui)
        : m_list(list), m_window(window), m_ui(ui)
    {
    }
    Auctions* RefreshList() override { return &m_list; }
    QString Panel1Text() const override { return m_ui.StatusText(); }
    void SetPanel1Text(const QString& text) override { m_ui.SetStatusText(text); }
    void SetPanel2Text(const QString&) override {}
    void SetRefreshBusy(bool busy) override { refreshing = busy; }
    void SetWaitCursor(bool) override {}
    bool UpdateAuctions(const QString& itemNumbers) override
    {
        return AuctionListOps::UpdateAuctions(m_list, itemNumbers);
    }
    void PopulateGrid() override { m_window.Save(); }
    void EnableDisableRowOptions() override {}
    void Beep() override {}
    void SynchronizeTimeToEbay() override { ::SynchronizeTimeToEbay(); }
    void PerformScheduledUpdatesCheck() override {}
    float TimeDifferential() override { return RefreshTimeDifferential(); }

    bool refreshing = false;

private:
    Auctions& m_list;
    WatchWindow& m_window;
    PrintingUi& m_ui;
};

// The watch as the holder of its file: other commands send their changes here (snipe, add, bid, cancel),
// which are made on the watched list, armed at once and saved.
class WatchHeldFile : public HeldFileHost
{
public:
    WatchHeldFile(Auctions& list, WatchWindow& window, WatchRefreshHost& refresh, SnipeScheduler& scheduler,
                  PrintingUi& ui)
        : m_list(list), m_window(window), m_refresh(refresh), m_scheduler(scheduler), m_ui(ui)
    {
    }
    Auctions* HeldList() override { return &m_list; }
    bool ListFree() const override { return !m_refresh.refreshing; }
    void ListChanged() override
    {
        m_window.Save();
        m_scheduler.PendingChanged();
        for (const Auction& a : m_list) {
            if (BidStatus::IsPending(a) && !m_shown.contains(a.Number() + a.MyBidWhenToPlace().ToText())) {
                m_shown.insert(a.Number() + a.MyBidWhenToPlace().ToText());
                m_ui.Print(u"pending: "_s + a.Number() + u" at "_s + a.MyBidWhenToPlace().ToText() +
                           u" eBay time"_s);
            }
        }
    }
    int PlaceBidNow(Auction& bid) override { return m_scheduler.PlaceBidAndWait(bid); }
    // The pending bids already listed.
    void Shown(const QString& key) { m_shown.insert(key); }

private:
    Auctions& m_list;
    WatchWindow& m_window;
    WatchRefreshHost& m_refresh;
    SnipeScheduler& m_scheduler;
    PrintingUi& m_ui;
    QSet<QString> m_shown;
};

int Watch(CliContext& ctx)
{
    QStringList args = ctx.args;
    bool hasHosts = false;
    const QString hosts = CliArgs::TakeOption(args, u"--hosts"_s, &hasHosts);
    const bool synch = CliArgs::TakeFlag(args, u"--synch"_s);
    const bool coarse = CliArgs::TakeFlag(args, u"--no-precise-timer"_s);
    // The user service names a file of the program folder, wherever that is on this machine.
    const bool inProgramFolder = CliArgs::TakeFlag(args, u"--in-program-folder"_s);
    const bool keepRunning = CliArgs::TakeFlag(args, u"--keep-running"_s);
    CliSourceOption source;
    if (!source.Take(args, ctx.err))
        return 2;
    if (args.size() != 1 || args.first().startsWith(u"--")) {
        ctx.err
            << "usage: morvask-cli watch FILE [--synch] [--hosts URL] [--in-program-folder] [--keep-running] "
               "[--source pages|api]\n"
               "  Fires the file's pending bids at their moments until none is pending or it is stopped.\n"
               "  --synch sets the program's clock from eBay's official time first.\n"
               "  --in-program-folder takes FILE as a file name in the program folder.\n"
               "  --keep-running goes on watching when no bid is pending (the always-on service).\n"
               "  While it runs, snipe, add, bid and cancel on FILE are made by it.\n";
        return 2;
    }
    const QString path = inProgramFolder ? ProgramFile(args.first()) : args.first();
    if (hasHosts)
        SetHostsOverride(hosts);

    PrintingUi ui(ctx.out);
    SetUi(&ui);
    QuietHost host;
    SetAuctionsHost(&host);
    const auto restoreHooks = qScopeGuard([] {
        SetUi(nullptr);
        SetAuctionsHost(nullptr);
    });
    WatchSettingsWindow settingsWindow;
    GetSettings(settingsWindow, SiteDefaultAddresses());
    InstallAdultSignIn();
    if (synch && !CurrentSettings().SynchTimeAtIntervals)
        ::SynchronizeTimeToEbay();

    // The one engine on this file: a window or another watch holding it fires its snipes already.
    AuctionsFileLock lock(path);
    if (!LockAuctionsFile(lock, ctx.err))
        return 1;
    Auctions list;
    if (!list.Load(path) && list.SkippedOnLoad() == 0) {
        list.SetSaveOnDiscard(false);
        ctx.err << "morvask-cli: cannot read " << path << '\n';
        return 1;
    }
    list.SetSaveOnDiscard(false);
    const bool partial = ReportPartialLoad(list, ctx.err);
    if (!AnyPending(list) && !keepRunning) {
        ui.Print(u"No pending bid in "_s + path);
        return partial ? 1 : 0;
    }

    WatchWindow window(list, ui);
    SnipeScheduler scheduler(window);
    scheduler.SetPreciseTimerEnabled(!coarse);
    scheduler.SetAuctions(&list);
    WatchRefreshHost refreshHost(list, window, ui);
    RefreshCycle refresh(refreshHost);
    // As at the window's start-up: the countdown runs from now and the periodic jobs are scheduled.
    refresh.ScheduleJobs(CurrentSettings());
    refresh.RefreshCountdownOn = true;

    // Changes of other commands to the file come to this watch, which holds it.
    WatchHeldFile held(list, window, refreshHost, scheduler, ui);
    HeldFileChannel changes(held, path);
    if (!changes.Listen())
        ui.Print(u"Changes from other commands cannot be taken: the file's channel is in use"_s);

    QEventLoop loop;
    bool stopped = false;
    // The file's channel may bring a bid while none is pending; watching ends only between changes.
    const auto done = [&] { return !keepRunning && !AnyPending(list); };
    QObject::connect(&scheduler, &SnipeScheduler::ListChanged, &loop, [&] {
        window.Save();
        if (done())
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    QTimer refreshTimer;
    refreshTimer.setInterval(1000);
    QObject::connect(&refreshTimer, &QTimer::timeout, &loop, [&] {
        // tmrRefresh stays still while a fired bid waits for eBay.
        if (window.refreshOn)
            refresh.Tick(CurrentSettings());
    });
    QTimer stopPoll;
    stopPoll.setInterval(100);
    QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
        if (g_stop && !stopped) {
            stopped = true;
            // No new bid leaves; one already on its way is waited for, up to its deadline, so that its outcome
            // reaches the file and the next run never sends it again.
            scheduler.Stop();
            refreshTimer.stop();
            changes.Close();
            for (const QString& number : scheduler.InFlight())
                ui.Print(Fill(SnipeText::kWaitingForBid, {{u"N"_s, number}}));
        }
        if (stopped) {
            if (!scheduler.TickRunning() || scheduler.InFlightDeadline().hasExpired())
                loop.quit();
        } else if (!scheduler.TickRunning() && done()) {
            loop.quit();
        }
    });

    g_stop = 0;
    const auto oldInt = std::signal(SIGINT, OnStopSignal);
    const auto oldTerm = std::signal(SIGTERM, OnStopSignal);
    const auto restoreSignals = qScopeGuard([&] {
        std::signal(SIGINT, oldInt);
        std::signal(SIGTERM, oldTerm);
    });

    ui.Print(u"Watching "_s + path + u" (eBay now "_s + EbayNowFor(RefreshTimeDifferential()).ToText() +
             u")"_s);
    for (const Auction& a : list) {
        if (BidStatus::IsPending(a)) {
            ui.Print(u"pending: "_s + a.Number() + u" at "_s + a.MyBidWhenToPlace().ToText() +
                     u" eBay time"_s);
            held.Shown(a.Number() + a.MyBidWhenToPlace().ToText());
        }
    }
    scheduler.Start();
    scheduler.Tick();
    refreshTimer.start();
    stopPoll.start();
    loop.exec();
    scheduler.Stop();
    refreshTimer.stop();
    stopPoll.stop();
    window.Save();
    ui.Print(stopped ? u"Stopped."_s : u"No bid pending any more."_s);
    // What a stopped watch leaves behind is said, so the user knows what will not fire now.
    for (const Auction& a : list) {
        if (BidStatus::IsPending(a))
            ui.Print(u"still pending, not watched: "_s + a.Number() + u" at "_s + a.MyBidWhenToPlace().ToText() +
                     u" eBay time"_s);
    }
    return partial ? 1 : 0;
}

const CliCommand kWatch(u"watch"_s, u"watch FILE [--synch] [--hosts URL] [--in-program-folder] [--keep-running] [--source pages|api]"_s,
                        u"fire the file's pending bids at their moments, refreshing the listings meanwhile"_s,
                        Watch);

} // namespace
