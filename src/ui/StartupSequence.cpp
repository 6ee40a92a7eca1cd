// Start-up and the single-instance rule of the main window.

#include "StartupSequence.h"

#include "AlertCenter.h"
#include "AuctionGridView.h"
#include "AuctionsDocument.h"
#include "ClockController.h"
#include "DesktopBrowser.h"
#include "GridController.h"
#include "engine/InstanceChannel.h"
#include "MainCommandTable.h"
#include "MainStatusBar.h"
#include "MainWindowParts.h"
#include "RefreshController.h"
#include "ShutdownSequence.h"
#include "TrayIcon.h"
#include "Twips.h"
#include "UpdateCommands.h"
#include "WebCommands.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/Version.h"
#include "core/WebPages.h"
#include "engine/SnipeScheduler.h"
#include "frmAuctions.h"
#include "frmSplash.h"
#include "web/HttpTransport.h"
#include "web/Sites.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;

namespace StartupText {
inline constexpr char16_t kLoadContext[] = u"frmAuctions.Form_Load";
inline constexpr char16_t kActivateContext[] = u"frmSplash.Form_Activate";
inline constexpr char16_t kInstanceContext[] = u"modMain.ExistingInstanceRunning";
inline constexpr char16_t kContinuing[] = u"Attempting to continue with form load at next line...:";
inline constexpr char16_t kStartingBanner[] = u"# MORVASK STARTING (version ";
inline constexpr char16_t kStartingBannerEnd[] = u") #";
inline constexpr char16_t kStarting[] = u"Starting...";
inline constexpr char16_t kCheckingUpdates[] = u"Checking For Updates...";
inline constexpr char16_t kUpdatingAll[] = u"Updating all auctions while loading...";
inline constexpr char16_t kSkipping[] = u"Skipping initial refresh during load due to user preference";
inline constexpr char16_t kTerminating[] = u"Terminating this instance of Morvask: ";
inline constexpr char16_t kAlreadyRunningTitle[] = u"Already Running";
inline constexpr char16_t kAlreadyRunning[] = u"An existing instance of Morvask is already running!\n\n"
                                              u"Click the OK button and then click on the eye icon at the\n"
                                              u"lower right hand corner of your screen to restore the\n"
                                              u"currently running instance of Morvask.";
// Asked by a second copy of the owner of the channel: its window comes to the front.
inline constexpr char kAskShow[] = "SHOW";
inline constexpr char16_t kShown[] = u"SHOWN";
} // namespace StartupText

using namespace StartupText;

namespace {

// What the settings hand to the window at start-up, each to the part that keeps it.
class SettingsHandOver : public SettingsWindow
{
public:
    explicit SettingsHandOver(const MainWindowParts& parts) : m_parts(parts) {}
    void SetRowColor(RowColor which, quint32 color) override { m_parts.Grid->SetRowColor(which, color); }
    void SynchronizeTimeToEbay() override { m_parts.Clock->SynchronizeTimeToEbay(); }
    void SetCurrentAuctionsFile(const QString& path) override { m_parts.Document->SetCurrentAuctionsFile(path); }
    void SetWebShortcuts(const MyDictionary& shortcuts) override { m_parts.Web->SetWebShortcuts(shortcuts); }
    void LoadURLMenuItems() override { m_parts.Web->LoadURLMenuItems(); }
    void SetRecentFiles(const QStringList& paths) override { m_parts.Document->SetRecentFiles(paths); }

private:
    const MainWindowParts& m_parts;
};

} // namespace

StartupSequence::StartupSequence(frmAuctions& window, const MainWindowParts& parts)
    : QObject(&window), m_window(window), m_parts(parts)
{
    setObjectName(u"StartupSequence"_s);
}

StartupSequence::~StartupSequence()
{
    if (m_browser && Browser() == m_browser.get())
        SetBrowserLauncher(nullptr);
}

bool StartupSequence::RunStartupStep(const std::function<void()>& step)
{
    const QString ctx = Str(kLoadContext);
    try {
        step();
        return true;
    } catch (const MorvaskError& e) {
        LogError(ctx, e);
        if (e.Number() == ErrorNumber::kContinueLoad) {
            LogIt(ctx, Str(kContinuing));
            return true;
        }
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
    return false;
}

void StartupSequence::CentreWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    m_window.move(area.x() + area.width() / 2 - m_window.width() / 2,
                  area.y() + area.height() / 2 - m_window.height() / 2);
}

void StartupSequence::ApplyStoredGeometry()
{
    const double h = SettingsConvert::ToSingle(GetSetting(u"Window"_s, u"Height"_s, u"6585"_s));
    const QString storedWidth = GetSetting(u"Window"_s, u"Width"_s);
    double w = SettingsConvert::ToSingle(storedWidth.isEmpty() ? u"11715"_s : storedWidth);
    if (storedWidth.isEmpty()) {
        // The first size is wide enough for every column heading in the desktop's font, within the screen
        // (and never below the design's).
        w = std::max(w, double(m_parts.Grid->View()->WidthForHeadingsTwips() + 250));
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            w = std::min(w,
                         std::max(11715.0, double(Twips::FromPixels(screen->availableGeometry().width()))));
    }
    m_window.resize(Twips::ToPixels(w), Twips::ToPixels(h));
    CentreWindow();
    m_startState = SettingsConvert::ToInt16(GetSetting(u"Window"_s, u"State"_s, u"0"_s));
    if (m_startState != 2)
        CentreWindow();
    FitOnScreen();
}

void StartupSequence::FitOnScreen()
{
    // A size stored under another screen or another scale never leaves the window partly off the screen it
    // lands on: it shrinks to the screen's free area (its frame included, once known) and moves into it.
    const QScreen* screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = m_window.frameGeometry().size() - m_window.size();
    const QSize fitted = m_window.size().boundedTo(area.size() - frame);
    if (fitted != m_window.size())
        m_window.resize(fitted);
    const QRect outer = m_window.frameGeometry();
    const int x = std::clamp(outer.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
    const int y = std::clamp(outer.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
    if (x != outer.x() || y != outer.y())
        m_window.move(x, y);
}

void StartupSequence::ShowAsStored()
{
    switch (m_startState) {
    case 1:
        m_window.showMinimized();
        break;
    case 2:
        m_window.showMaximized();
        break;
    default:
        m_window.show();
        // Its frame is known once shown.
        FitOnScreen();
        break;
    }
    m_window.ResizeControls();
}

// The program-wide seams the window stands behind while it runs: the user-interface hooks, the list's host,
// the log's failure alert, the keys the window sees first, the browser, the channel and the signals.
void StartupSequence::InstallProgramWide()
{
    SetUi(&m_window);
    m_parts.Document->InstallAuctionsHost();
    // Through the hooks: the log may fail on a bid's own thread.
    SetLogFailureAlert([](const QString& message) { Ui().RaiseAlert(message); });
    m_window.InstallKeyPreview();
    // Pages open in the desktop's browser unless something else (a test) shows them.
    if (!Browser()) {
        m_browser = std::make_unique<DesktopBrowser>();
        SetBrowserLauncher(m_browser.get());
    }
    m_channel = std::make_unique<InstanceChannel>([this] { return m_window.windowTitle(); }, &m_window);
    // The updater closes this copy through the channel: the window's own close runs, questions included.
    m_channel->SetCloseAction([this] {
        m_window.close();
        return m_parts.Shutdown->Closing();
    });
    // A second copy that ends brings this one to the front, from the notification area too.
    m_channel->AddRequest(QByteArray(kAskShow), [this] {
        ForceForegroundWindow(&m_window);
        return Str(kShown);
    });
    m_parts.Shutdown->WatchSignals();
}

bool StartupSequence::FormLoad()
{
    const QString ctx = Str(kLoadContext);
    InstallProgramWide();
    Settings& settings = CurrentSettings();
    const MainWindowParts& p = m_parts;
    bool fastLoad = false;

    const std::vector<std::function<void()>> steps = {
        // 1. The transport and its two sessions.
        [&] { Transport(); },
        // 2.
        [&] { ApplyStoredGeometry(); },
        // 3.
        [&] { p.Refresh->SetSnipeTimerEnabled(false); },
        // 4. The help pages are looked up where they were installed when one is opened.
        [] {},
        // 5.
        [&] { MigrateOldLog(); },
        // 6.
        [&] {
            const QString banner = Str(kStartingBanner) + ProgramVersion() + Str(kStartingBannerEnd);
            LogIt(ctx, QString());
            LogIt(ctx, QString(banner.size(), u'#'));
            LogIt(ctx, banner);
            LogIt(ctx, QString(banner.size(), u'#'));
        },
        // 7. The splash window; its activation runs the single-instance check.
        [&] {
            m_channel->Listen();
            ShowSplash();
        },
        // 8.
        [&] {
            ProgramFlags::StartingUp = true;
            p.Refresh->SetRefreshTimerEnabled(false);
            p.Document->SetRecentFiles({});
        },
        // 9.
        [&] {
            SettingsHandOver handOver(p);
            GetSettings(handOver, SiteDefaultAddresses());
            ApplyProxySettings(settings);
        },
        // 10.
        [&] { p.Refresh->Cycle().ScheduleJobs(settings); },
        // 11.
        [&] {
            fastLoad = SettingsConvert::ToBool(GetSetting(u"Preference"_s, u"FastLoad"_s, u"False"_s));
            if (fastLoad) {
                CheckSingleInstance();
                CheckSingleInstance();
            }
        },
        // 12.
        [&] {
            if (!settings.CheckUpdatesOnStartup)
                return;
            SetSplashText(Str(kCheckingUpdates));
            // An update to be installed now ends this copy before the auctions file is opened.
            if (p.Updates->UpdateStartedAtStartup()) {
                CloseSplash();
                m_window.close();
            }
        },
        // 13.
        [&] { p.Updates->CheckReadme(); },
        // 14.
        [&] { p.Updates->ReadHelpAddress(); },
        // 15.
        [&] { p.Document->OpenAuctionsList(p.Document->CurrentAuctionsFile()); },
        // 16.
        [&] {
            p.Alerts->ClearAlerts();
            p.Refresh->SetMainWindowReady(true);
        },
        // 17.
        [&] {
            p.Grid->SetUpColumns();
            ProgramFlags::LoadingAuctions = true;
        },
        // 18.
        [&] { p.Grid->RestoreFilter(); },
        // 19.
        [&] { p.Refresh->SetSnipeTimerEnabled(true); },
        // 20.
        [&] {
            if (!fastLoad) {
                LogIt(ctx, Str(kUpdatingAll));
                p.Refresh->cmdRefresh_Click();
            } else {
                LogIt(ctx, Str(kSkipping));
                m_window.PopulateGrid();
                m_window.EnableDisableRowOptions();
                p.Refresh->Cycle().RefreshTicks = 0;
                p.Refresh->Cycle().RefreshCountdownOn = true;
            }
        },
        // 21.
        [&] {
            p.Status->SetPanel2Text(Str(CycleText::kCountdownLabel));
            ProgramFlags::LoadingAuctions = false;
        },
        // 22.
        [&] {
            if (p.Grid->View()->rowCount() == 0) {
                p.Commands->Action(Command::RowDelete)->setEnabled(false);
                p.Commands->Action(Command::RowUpdate)->setEnabled(false);
            }
        },
        // 23.
        [&] {
            p.Refresh->Cycle().RefreshTicks = 0;
            CloseSplash();
            ProgramFlags::StartingUp = false;
            p.Refresh->SetRefreshTimerEnabled(true);
            p.Clock->StartCountdown();
        },
        // 24.
        [&] {
            p.Grid->CheckScrollBar();
            p.Grid->SetSortAscending(true);
            p.Document->PopulateRecentlyUsedFiles();
        },
        // 25.
        [&] {
            p.Tray->Register();
            m_window.ResizeControls();
        },
    };
    for (const auto& step : steps) {
        const bool carryOn = RunStartupStep(step);
        if (p.Shutdown->Ended())
            return false;
        if (!carryOn)
            break;
    }
    return !p.Shutdown->Ended();
}

void StartupSequence::CheckSingleInstance()
{
    try {
        if (m_anotherInstanceFound)
            return;
        if (!SettingsConvert::ToBool(GetSetting(u"Preference"_s, u"OneInstanceOnly"_s, u"True"_s)))
            return;
        // The channel reaches only the other copies (the running one answers for itself), so a single
        // matching answer means this copy is the second.
        bool found = false;
        const QStringList captions = m_channel ? m_channel->RunningCaptions() : QStringList();
        for (const QString& caption : captions) {
            try {
                if (!IsInstanceCaption(caption))
                    continue;
                ++m_instanceWindowCount;
                found = true;
                LogIt(Str(kInstanceContext), Str(kTerminating) + caption);
            } catch (const std::exception& e) {
                LogError(Str(kInstanceContext), e);
            }
        }
        if (!found && m_instanceWindowCount < 2)
            return;
        m_anotherInstanceFound = true;
        // The splash never covers a message; once the user has read why this copy ends, the running one
        // comes to the front.
        CloseSplash();
        m_window.MessageBox(Str(kAlreadyRunningTitle), Str(kAlreadyRunning), UiHooks::Icon::Critical,
                            UiHooks::Buttons::Ok);
        if (m_channel)
            m_channel->Ask(QByteArray(kAskShow));
        m_parts.Shutdown->EndProgram();
    } catch (const std::exception& e) {
        LogError(Str(kActivateContext), e);
    }
}

// --- The splash window ------------------------------------------------------------------------------------

void StartupSequence::ShowSplash()
{
    if (!m_splash) {
        m_splash = new frmSplash;
        // Its activation runs the single-instance check.
        connect(m_splash, &frmSplash::Activated, this, &StartupSequence::CheckSingleInstance);
    }
    m_splash->SetLoadingText(Str(kStarting));
    m_splash->Load();
}

void StartupSequence::SetSplashText(const QString& text)
{
    if (m_splash)
        m_splash->SetLoadingText(text);
}

void StartupSequence::CloseSplash()
{
    if (m_splash) {
        m_splash->Unload();
        m_splash->deleteLater();
        m_splash = nullptr;
    }
}

frmSplash* StartupSequence::Splash() const
{
    return m_splash;
}
