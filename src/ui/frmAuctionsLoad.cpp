// Start-up, shut-down and the single-instance rule of the main window.

#include "frmAuctions.h"

#include "AuctionGridView.h"
#include "DesktopBrowser.h"
#include "engine/InstanceChannel.h"
#include "Twips.h"
#include "core/BidStatus.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/ShutdownSignals.h"
#include "core/Text.h"
#include "core/Version.h"
#include "core/WebPages.h"
#include "engine/FileChanges.h"
#include "web/HttpTransport.h"
#include "web/Sites.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPointer>
#include <QGuiApplication>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace StartupText {
inline constexpr char16_t kLoadContext[] = u"frmAuctions.Form_Load";
inline constexpr char16_t kUnloadContext[] = u"frmAuctions.Form_Unload";
inline constexpr char16_t kActivateContext[] = u"frmSplash.Form_Activate";
inline constexpr char16_t kInstanceContext[] = u"modMain.ExistingInstanceRunning";
inline constexpr char16_t kExitContext[] = u"frmAuctions.mnuFileExit_Click";
inline constexpr char16_t kContinuing[] = u"Attempting to continue with form load at next line...:";
inline constexpr char16_t kStartingBanner[] = u"# MORVASK STARTING (version ";
inline constexpr char16_t kStartingBannerEnd[] = u") #";
inline constexpr char16_t kStarting[] = u"Starting...";
inline constexpr char16_t kOpenContext[] = u"frmAuctions.OpenAuctionsList";
inline constexpr char16_t kReadOnly[] = u" It is open read-only here, and its pending bids are not armed.";
inline constexpr char16_t kInUseTitle[] = u"Auctions file in use";
inline constexpr char16_t kCheckingUpdates[] = u"Checking For Updates...";
inline constexpr char16_t kUpdatingAll[] = u"Updating all auctions while loading...";
inline constexpr char16_t kSkipping[] = u"Skipping initial refresh during load due to user preference";
inline constexpr char16_t kTerminating[] = u"Terminating this instance of Morvask: ";
inline constexpr char16_t kAlreadyRunningTitle[] = u"Already Running";
inline constexpr char16_t kAlreadyRunning[] = u"An existing instance of Morvask is already running!\n\n"
                                              u"Click the OK button and then click on the eye icon at the\n"
                                              u"lower right hand corner of your screen to restore the\n"
                                              u"currently running instance of Morvask.";
inline constexpr char16_t kClosingRow[] = u"**************************";
inline constexpr char16_t kClosing[] = u"* MORVASK CLOSING *";
inline constexpr char16_t kClosingOnSignal[] = u"Closing at the system's request (signal {n})";
inline constexpr char16_t kPendingNotPlaced[] =
    u"  The pending bid on auction {N} at {when} eBay time will not be placed";
inline constexpr char16_t kPartialLoadTitle[] = u"Unreadable Listings";
inline constexpr char16_t kNoFileChannel[] =
    u"Changes from other programs cannot be taken: the channel of the file is in use: ";
} // namespace StartupText

using namespace StartupText;

bool frmAuctions::RunStartupStep(const std::function<void()>& step)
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

void frmAuctions::CentreWindow()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
}

void frmAuctions::ApplyStoredGeometry()
{
    const double h = SettingsConvert::ToSingle(GetSetting(u"Window"_s, u"Height"_s, u"6585"_s));
    const QString storedWidth = GetSetting(u"Window"_s, u"Width"_s);
    double w = SettingsConvert::ToSingle(storedWidth.isEmpty() ? u"11715"_s : storedWidth);
    if (storedWidth.isEmpty()) {
        // The first size is wide enough for every column heading in the desktop's font, within the screen
        // (and never below the design's).
        w = std::max(w, double(m_grid->WidthForHeadingsTwips() + 250));
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            w = std::min(w,
                         std::max(11715.0, double(Twips::FromPixels(screen->availableGeometry().width()))));
    }
    resize(Twips::ToPixels(w), Twips::ToPixels(h));
    CentreWindow();
    m_startState = SettingsConvert::ToInt16(GetSetting(u"Window"_s, u"State"_s, u"0"_s));
    if (m_startState != 2)
        CentreWindow();
}

void frmAuctions::ShowAsStored()
{
    switch (m_startState) {
    case 1:
        showMinimized();
        break;
    case 2:
        showMaximized();
        break;
    default:
        show();
        break;
    }
    ResizeControls();
}

bool frmAuctions::FormLoad()
{
    const QString ctx = Str(kLoadContext);
    SetUi(this);
    m_auctionsHost = std::make_unique<SettingsAuctionsHost>();
    SetAuctionsHost(m_auctionsHost.get());
    // Through the hooks: the log may fail on a bid's own thread.
    SetLogFailureAlert([](const QString& message) { Ui().RaiseAlert(message); });
    InstallKeyPreview();
    // Pages open in the desktop's browser unless something else (a test) shows them.
    if (!Browser()) {
        m_browser = std::make_unique<DesktopBrowser>();
        SetBrowserLauncher(m_browser.get());
    }
    m_channel = std::make_unique<InstanceChannel>([this] { return windowTitle(); }, this);
    m_shutdownSignals = std::make_unique<ShutdownSignals>();
    connect(m_shutdownSignals.get(), &ShutdownSignals::Requested, this, &frmAuctions::CloseOnSignal);
    // The updater closes this copy through the channel: the window's own close runs, questions included.
    m_channel->SetCloseAction([this] {
        close();
        return m_unloaded || m_closePending;
    });
    Settings& settings = CurrentSettings();
    bool fastLoad = false;

    const std::vector<std::function<void()>> steps = {
        // 1. The transport and its two sessions.
        [&] { Transport(); },
        // 2.
        [&] { ApplyStoredGeometry(); },
        // 3.
        [&] {
            m_snipeTimerEnabled = false;
            m_scheduler->Stop();
        },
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
            CreateSplash();
            SetSplashText(Str(kStarting));
            ShowSplash();
        },
        // 8.
        [&] {
            ProgramFlags::StartingUp = true;
            SetRefreshTimerEnabled(false);
            m_recentFiles.clear();
        },
        // 9.
        [&] {
            GetSettings(*this, SiteDefaultAddresses());
            ApplyProxySettings(settings);
        },
        // 10.
        [&] { m_cycle.ScheduleJobs(settings); },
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
            // An update to be installed now ends this copy before the auctions file is opened; without an
            // updater to start, this copy goes on.
            if (CheckForNewVersion() == UpdateResult::UpdateNow && UpdateCheck(UpdateHost()).StartUpdater()) {
                CloseSplash();
                close();
            }
        },
        // 13.
        [&] { CheckReadme(); },
        // 14.
        [&] {
            if (m_helpUrl.isEmpty())
                m_helpUrl = GetSetting(u"URLs"_s, u"HelpURL"_s, HelpUrl());
        },
        // 15.
        [&] { OpenAuctionsList(m_currentAuctionsFile); },
        // 16.
        [&] {
            ClearAlerts();
            m_loadingFilter = true;
            m_mainWindowReady = true;
        },
        // 17.
        [&] {
            SetUpGridColumns();
            ProgramFlags::LoadingAuctions = true;
        },
        // 18.
        [&] {
            m_filter = FilterFromSetting(GetSetting(u"Preference"_s, u"Filter"_s, u"1"_s));
            (m_filter == DisplayFilter::Open     ? m_optShowOpen
             : m_filter == DisplayFilter::Closed ? m_optShowClosed
                                                 : m_optShowAll)
                ->setChecked(true);
            m_loadingFilter = false;
        },
        // 19.
        [&] {
            m_snipeTimerEnabled = true;
            if (!TimersManual())
                m_scheduler->Start();
        },
        // 20.
        [&] {
            if (!fastLoad) {
                LogIt(ctx, Str(kUpdatingAll));
                cmdRefresh_Click();
            } else {
                LogIt(ctx, Str(kSkipping));
                PopulateGrid();
                EnableDisableRowOptions();
                m_cycle.RefreshTicks = 0;
                m_cycle.RefreshCountdownOn = true;
            }
        },
        // 21.
        [&] {
            SetPanel2Text(Str(CycleText::kCountdownLabel));
            ProgramFlags::LoadingAuctions = false;
        },
        // 22.
        [&] {
            if (m_grid->rowCount() == 0) {
                Action(Command::RowDelete)->setEnabled(false);
                Action(Command::RowUpdate)->setEnabled(false);
            }
        },
        // 23.
        [&] {
            m_cycle.RefreshTicks = 0;
            CloseSplash();
            ProgramFlags::StartingUp = false;
            SetRefreshTimerEnabled(true);
            tmrCountdown_Timer();
            if (!TimersManual())
                m_tmrCountdown->start();
        },
        // 24.
        [&] {
            CheckScrollBar();
            m_sortAscending = true;
            PopulateRecentlyUsedFiles();
        },
        // 25.
        [&] {
            RegisterTrayIcon();
            ResizeControls();
        },
    };
    for (const auto& step : steps) {
        const bool carryOn = RunStartupStep(step);
        if (m_ended)
            return false;
        if (!carryOn)
            break;
    }
    return !m_ended;
}

void frmAuctions::CheckSingleInstance()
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
        MessageBox(Str(kAlreadyRunningTitle), Str(kAlreadyRunning), Icon::Critical, Buttons::Ok);
        CloseSplash();
        EndProgram();
    } catch (const std::exception& e) {
        LogError(Str(kActivateContext), e);
    }
}

void frmAuctions::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    // A refresh, a rebuild or a snipe that lets window events run still uses the list, and so does a command
    // whose dialog is open (a close asked from outside, such as the updater's): close once it ends.
    const bool dialogOpen = QApplication::activeModalWidget() != nullptr;
    // A bid on its way is waited for up to its deadline: its outcome must reach the file.
    const bool bidInFlight = m_scheduler->TickRunning() && !m_scheduler->InFlightDeadline().hasExpired();
    if (m_busyDepth > 0 || bidInFlight || dialogOpen) {
        m_closePending = true;
        event->ignore();
        if (m_busyDepth == 0)
            QTimer::singleShot(250, this, [this] {
                if (m_closePending && !m_unloaded)
                    close();
            });
        return;
    }
    m_closePending = false;
    if (FormUnload())
        event->accept();
    else
        event->ignore();
}

void frmAuctions::LeaveBusy()
{
    if (--m_busyDepth == 0 && m_closePending && !m_unloaded)
        QTimer::singleShot(0, this, [this] {
            if (m_closePending && !m_unloaded)
                close();
        });
}

void frmAuctions::OpenAuctionsList(const QString& path)
{
    m_heldFile.reset();
    m_scheduler->SetAuctions(nullptr);
    m_auctions.reset();
    m_fileLock.reset();
    auto lock = std::make_unique<AuctionsFileLock>(path);
    const bool held = path.trimmed().isEmpty() || lock->TryLock();
    m_auctions = std::make_unique<Auctions>();
    m_auctions->Load(path);
    ReportPartialLoad();
    if (held) {
        m_fileLock = std::move(lock);
        m_scheduler->SetAuctions(m_auctions.get());
        ListenForFileChanges(path);
        return;
    }
    // Another program works on the file and fires its snipes: here it is only shown.
    m_auctions->SetReadOnly(true);
    const QString text = lock->InUseText() + Str(kReadOnly);
    LogIt(Str(kOpenContext), text);
    SetPanel1Text(text);
    MessageBox(Str(kInUseTitle), text, Icon::Warning, Buttons::Ok);
}

void frmAuctions::ListenForFileChanges(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    if (!m_heldFileHost) {
        m_heldFileHost = std::make_unique<HeldFileFunctions>();
        m_heldFileHost->List = [this] { return m_auctions && !m_auctions->ReadOnly() ? m_auctions.get() : nullptr; };
        // Not while a refresh, a rebuild or a dialog works on the list.
        m_heldFileHost->Free = [this] {
            return m_busyDepth == 0 && !ProgramFlags::LoadingAuctions && !m_unloaded &&
                   QApplication::activeModalWidget() == nullptr;
        };
        m_heldFileHost->Changed = [this] {
            m_scheduler->PendingChanged();
            ProgramFlags::LoadingAuctions = true;
            PopulateGrid();
            ProgramFlags::LoadingAuctions = false;
        };
        m_heldFileHost->Bid = [this](Auction& bid) { return m_scheduler->PlaceBidAndWait(bid); };
    }
    m_heldFile = std::make_unique<HeldFileChannel>(*m_heldFileHost, path);
    if (!m_heldFile->Listen())
        LogIt(Str(kOpenContext), Str(kNoFileChannel) + path);
}

bool frmAuctions::FormUnload()
{
    const QString ctx = Str(kUnloadContext);
    try {
        bool pending = false;
        // A list shown read-only leaves its snipes to the program that holds its file.
        if (m_auctions && !m_auctions->ReadOnly()) {
            for (const Auction& a : *m_auctions) {
                if (BidStatus::IsPending(a)) {
                    pending = true;
                    break;
                }
            }
        }
        if (pending && m_closeSignal == 0 && CurrentSettings().WarnOfSnipesOnExit && !m_anotherInstanceFound) {
            if (isMinimized() || isHidden())
                RestoreFromTray();
            // A logout that comes while the warning is open dismisses it and closes all the same.
            if (!ConfirmExitWithPendingSnipes() && m_closeSignal == 0)
                return false;
        }
        if (pending && m_closeSignal != 0) {
            // A logout does not wait for an answer: what will not happen is at least on record.
            for (const Auction& a : *m_auctions) {
                if (BidStatus::IsPending(a))
                    LogIt(ctx, Fill(kPendingNotPlaced,
                                    {{u"N"_s, a.Number()}, {u"when"_s, a.MyBidWhenToPlace().ToText()}}));
            }
        }
        m_unloaded = true;
        RemoveTrayIcon();
        SetRefreshTimerEnabled(false);
        m_snipeTimerEnabled = false;
        m_scheduler->Stop();
        m_heldFile.reset();
        m_scheduler->SetAuctions(nullptr);
        m_auctions.reset();
        m_fileLock.reset();
        const bool minimised = isMinimized();
        if (!minimised) {
            SaveSetting(u"Window"_s, u"Height"_s, QString::number(Twips::FromPixels(height())));
            SaveSetting(u"Window"_s, u"Width"_s, QString::number(Twips::FromPixels(width())));
        }
        SaveSetting(u"Window"_s, u"State"_s, QString::number(minimised ? 1 : isMaximized() ? 2 : 0));
        LogIt(ctx, Str(kClosingRow));
        LogIt(ctx, Str(kClosing));
        LogIt(ctx, Str(kClosingRow));
    } catch (const std::exception& e) {
        // The steps after the error are skipped, but the program still ends.
        m_unloaded = true;
        LogError(ctx, e);
    }
    EndProgram();
    return true;
}

void frmAuctions::CloseOnSignal(int signalNumber)
{
    if (m_unloaded)
        return;
    LogIt(Str(kUnloadContext), Fill(kClosingOnSignal, {{u"n"_s, QString::number(signalNumber)}}));
    m_closeSignal = signalNumber;
    // No new snipe leaves now; one already on its way is waited for by the close.
    m_scheduler->Stop();
    // Nobody is there to answer an open dialog (the close warning included): each is dismissed, and the close
    // runs once the commands that opened them have returned. A close already under way goes on by itself.
    QList<QPointer<QDialog>> dismissed;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog && dialog->isVisible() && dialog->isModal()) {
            dialog->reject();
            dismissed << dialog;
        }
    }
    CloseWhenDismissed(dismissed, 0);
}

void frmAuctions::CloseWhenDismissed(const QList<QPointer<QDialog>>& dialogs, int tries)
{
    if (m_unloaded)
        return;
    // A dialog lives until the command that opened it returns; one kept for later is waited for a while only.
    constexpr int kTries = 100;
    const bool waiting = std::any_of(dialogs.begin(), dialogs.end(), [](const QPointer<QDialog>& d) { return !d.isNull(); });
    if (!waiting || tries >= kTries) {
        close();
        return;
    }
    QTimer::singleShot(20, this, [this, dialogs, tries] { CloseWhenDismissed(dialogs, tries + 1); });
}

void frmAuctions::ReportPartialLoad()
{
    const QString report = m_auctions ? m_auctions->PartialLoadReport() : QString();
    if (!report.isEmpty())
        MessageBox(Str(kPartialLoadTitle), report, Icon::Warning, Buttons::Ok);
}

void frmAuctions::EndProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    SetRefreshTimerEnabled(false);
    m_tmrCountdown->stop();
    m_scheduler->Stop();
    CloseOtherWindows();
    if (m_endAction) {
        m_endAction();
        return;
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void frmAuctions::mnuFileExit_Click()
{
    try {
        close();
    } catch (const std::exception& e) {
        LogError(Str(kExitContext), e);
    }
}
