#pragma once

#include "AuctionGrid.h"
#include "MainCommands.h"
#include "OptionsRules.h"
#include "core/Auctions.h"
#include "core/AuctionsFileLock.h"
#include "core/MyDictionary.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "engine/RefreshCycle.h"
#include "engine/SnipeScheduler.h"
#include "frmEbaySaleOptions.h"
#include "frmSplash.h"
#include "web/UpdateCheck.h"

#include <QMainWindow>
#include <QPointer>
#include <QStyle>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class AlertCenter;
class BidCommands;
class AuctionGridView;
class DesktopBrowser;
class HeldFileChannel;
class HeldFileFunctions;
class InstanceChannel;
class ShutdownSignals;
class TrayIcon;
class QAction;
class QDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolBar;
class QWidget;

// The main window, and with it the program: start-up and shut-down, the commands, the refresh cycle, the
// snipe timer and the window's part of alerts. The decisions live in plain classes (the grid rows of
// AuctionGrid.h, the enable rules of MainCommands.h, the schedule of RefreshCycle.h, the snipe scheduler),
// the grid is its own view (AuctionGridView); this class wires them together and is what the rest of the
// program reaches through UiHooks.
//
// A command is one entry of CommandTable() (frmAuctionsCommands.cpp): its menu item, caption, toolbar
// button, error context, handler and enable rule. Its QAction is shared by the menu, the toolbar and the
// Action menu's pop-up.
class frmAuctions : public QMainWindow,
                    public UiHooks,
                    public SettingsWindow,
                    public SnipeWindow,
                    public RefreshCycleHost,
                    public GridEvents,
                    public OptionsHost,
                    public SaleOptionsHost
{
    Q_OBJECT
public:
    explicit frmAuctions(QWidget* parent = nullptr);
    ~frmAuctions() override;

    // --- Start-up and shut-down ---
    // The start-up sequence. False when this copy is to end at once (another copy runs, or an update is
    // being installed); the window is then not to be shown.
    bool FormLoad();
    frmSplash* Splash() const { return m_splash; }
    // Shows the window in the state start-up restored (normal, minimised or maximised).
    void ShowAsStored();
    // Closing ends the program (or is refused at the pending-snipe warning).
    bool Ended() const { return m_ended; }
    // What ending the program does; the default quits the application. Tests record it instead.
    void SetEndAction(std::function<void()> action) { m_endAction = std::move(action); }
    // Timers driven by hand (tests): tmrRefresh and tmrCheckSnipe keep their enabled state but never fire
    // by themselves; call tmrRefresh_Timer and tmrCheckSnipe_Timer instead. Set before FormLoad.
    static void SetTimersManual(bool manual);

    bool MainWindowReady() const override { return m_mainWindowReady; }
    bool AnotherInstanceFound() const { return m_anotherInstanceFound; }
    int InstanceWindowCount() const { return m_instanceWindowCount; }
    // The single-instance check (the splash window's activation; start-up runs it directly with fast start).
    void CheckSingleInstance();

    // --- The list and its grid ---
    Auctions* AuctionsList() const override { return m_auctions.get(); }
    QString CurrentAuctionsFile() const { return m_currentAuctionsFile; }
    void PopulateGrid() override;
    void SetColumnHeadings();
    void CheckScrollBar();
    void ResizeControls();
    void EnableDisableRowOptions() override;
    // The rows of the last rebuild, as shown.
    const QList<GridRow>& ShownRows() const;
    AuctionGridView* Grid() const { return m_grid; }
    DisplayFilter Filter() const { return m_filter; }
    const GridColors& RowColors() const override { return m_colors; }
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }
    // A click on a column heading.
    void SortByColumn(int column);
    // The selected rows (0-based table rows, top to bottom) and their item numbers.
    QList<int> SelectedRows() const;
    QStringList SelectedItemNumbers() const;

    // Holds tmrRefresh while a modal dialog is open or a long command runs, and starts it again however the
    // command ends.
    class RefreshPause
    {
    public:
        explicit RefreshPause(frmAuctions& w) : m_w(w) { m_w.SetRefreshTimerEnabled(false); }
        ~RefreshPause() { m_w.SetRefreshTimerEnabled(true); }
        RefreshPause(const RefreshPause&) = delete;
        RefreshPause& operator=(const RefreshPause&) = delete;

    private:
        frmAuctions& m_w;
    };

    // --- Refresh cycle ---
    RefreshCycle& Cycle() { return m_cycle; }
    void tmrRefresh_Timer();
    void cmdRefresh_Click();
    void mnuActionRowUpdate_Click();
    void mnuSysTrayPopRefresh_Click();
    bool RefreshTimerEnabled() const override { return m_refreshTimerEnabled; }
    void SetRefreshTimerEnabled(bool enabled) override;
    void EnableRefreshCommands() override;

    // --- Snipes ---
    SnipeScheduler& Scheduler() { return *m_scheduler; }
    void tmrCheckSnipe_Timer();
    bool SnipeTimerEnabled() const { return m_snipeTimerEnabled; }

    // --- Commands ---
    // A command's action (the menu item; for CancelBidButton the toolbar's own).
    QAction* Action(Command command) const { return m_actions[size_t(command)]; }
    // Runs a command as its menu item does (nothing when it is disabled).
    void Run(Command command);
    // The state the enable rules look at: the list and the grid's current row.
    RowState CurrentRowState() const;
    void cmdAddAuction_Click();
    // Opens a listing's item page on the preferred eBay site; without oneBrowser, UseOneBrowserInstance
    // decides.
    void OpenAuction(const Auction& auction, std::optional<bool> oneBrowser = std::nullopt);
    void mnuFileExit_Click();
    void mnuSysTrayPopExit_Click();
    void mnuToolsSynch_Click();
    // Tools > "Check For Program &Updates" (also the toolbar's "Update").
    void mnuToolsCheckUpdates_Click();
    // The update check of the refresh cycle: a newer version is told through the alerts.
    void PerformScheduledUpdatesCheck() override;
    // Where the help commands open the help pages.
    QString HelpAddress() const { return m_helpUrl; }
    // File > Print, File > Print to PDF and Action > Mass Add eBay Auctions (frmAuctionsBulk.cpp).
    void mnuFilePrint_Click();
    void mnuFilePrintPdf_Click();
    void mnuActionMassAddEbay_Click();
    // The pending-bid commands (BidCommands.h).
    void mnuActionBid_Click();
    void mnuActionBidCancel_Click();
    void mnuActionViewBid_Click();
    BidCommands& Bidding() { return *m_bidCommands; }

    void mnuToolsOptions_Click();
    void mnuActionNotes_Click();
    void mnuActionProfitTracking_Click();
    // The options dialog on a tab, with the focus on the named control when one is given (the bid dialog's
    // clock question opens it on the time synchronisation tab).
    void OpenOptions(int tab = 0, const QString& focusControl = QString());

    // --- What the dialogs reach (frmAuctionsDialogs.cpp) ---
    void RestartRefreshCountdown() override;
    void SetNextReSynchTime(const DateTime& when) override;
    void SetNextUpdateCheckTime(const DateTime& when) override;
    void OptionsChanged() override;
    MyDictionary& WebShortcuts() override;
    int UrlMenuItemCount() const override;
    bool AddWebShortcut(QWidget* parent) override;
    void OpenWebShortcut(const QString& url, bool oneBrowserInstance) override;
    // The listing of the grid's selected current row; nullptr for none.
    Auction* SelectedListing() const override;

    // --- UiHooks ---
    void SetStatusText(const QString& text) override { SetPanel1Text(text); }
    QString StatusText() const override { return Panel1Text(); }
    void Beep() override;
    void RaiseAlert(const QString& message) override;
    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons) override;
    void SetCaption(const QString& caption) override;
    void SetSplashText(const QString& text) override;
    void ProcessEvents() override;

    // --- The status bar ---
    QString Panel1Text() const override;
    void SetPanel1Text(const QString& text) override;
    QString Panel2Text() const;
    void SetPanel2Text(const QString& text) override;

    // --- Settings handed over at start-up ---
    void SetRowColor(RowColor which, quint32 color) override;
    void SynchronizeTimeToEbay() override;
    void SetCurrentAuctionsFile(const QString& path) override { m_currentAuctionsFile = path; }
    void SetWebShortcuts(const MyDictionary& shortcuts) override;
    // Rebuilds Tools > "&Open URL" from gdicURLS().
    void LoadURLMenuItems() override;
    void SetRecentFiles(const QStringList& paths) override { m_recentFiles = paths; }
    // Oldest first.
    const QStringList& RecentFiles() const { return m_recentFiles; }
    void AddRecentlyUsedFile(const QString& path);
    void RemoveRecentlyUsedFile(const QString& path);
    void PopulateRecentlyUsedFiles();

    // --- The live grid and the clock ---
    // Once a second: the countdown of the rows on screen and the clock panel. Nothing else changes.
    void tmrCountdown_Timer();
    // The third panel of the status bar: eBay time, the program clock's offset, the last synchronisation.
    QString Panel3Text() const;
    // eBay now, as the snipe scheduler reckons it.
    DateTime EbayNow();

    AlertCenter& Alerts() { return *m_alertCenter; }
    TrayIcon& Tray() { return *m_tray; }

    // --- Alerts and sounds the grid reaches ---
    bool PlayWave(const QString& path) override;
    bool AlertWindowVisible() const override;
    void BringAlertWindowToFront();

signals:
    // Every alert line handed to RaiseAlert, before the time stamp.
    void AlertRaised(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One command of the window.
    enum class Menu { File, Action, Tools, Help, ToolbarOnly };
    enum Place : unsigned {
        Plain = 0,
        MenuGroupEnd = 1,     // a separator follows in the menu
        ToolbarGroupEnd = 2,  // a separator follows on the toolbar
        RecentFilesAfter = 4, // the recent-files list follows in the menu
        Modal = 8             // opens a modal window: runs once the click that chose it has been answered
    };
    struct CommandSpec
    {
        Command Id;
        Menu Where;
        const char16_t* Name;     // objectName of the menu item (of the button for a toolbar-only command)
        const char16_t* Caption;  // as the menu shows it
        const char16_t* Shortcut; // or nullptr
        const char16_t* Key;      // the toolbar button's key, or nullptr when it has none
        const char16_t* ToolTip;  // the toolbar button's
        QStyle::StandardPixmap Icon;
        unsigned Placing;
        const char16_t* Context;          // the handler's error context
        void (frmAuctions::*Handler)();   // nullptr: built later, the command stays disabled
        bool (*Enabled)(const RowState&); // nullptr: always enabled
    };
    static const std::array<CommandSpec, size_t(Command::Count)>& CommandTable();
    static const CommandSpec& Spec(Command command) { return CommandTable()[size_t(command)]; }

    // The commands' handlers.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSaveAs_Click();
    void mnuFileExport_Click();
    void mnuRecentFiles_Click(int index);
    void mnuActionOpenAuctionPage_Click();
    void mnuActionRowDelete_Click();
    void mnuActionBidHistory_Click();
    void mnuToolsURL_Click(int index);
    void mnuHelpContents_Click();
    void mnuHelpIndex_Click();
    void mnuHelpWeb_Click();
    void mnuHelpAbout_Click();
    // Runs a file command; an error is logged under context and its description shown in a message box.
    void RunReported(const QString& context, const std::function<void()>& handler);
    // Replaces the list by the listings of the file and shows them.
    void OpenAuctionsFile(const QString& path);
    void StoreRecentFiles();
    // An operation that lets window events run is using the list (a refresh, a rebuild, a snipe): the
    // commands that remove or replace listings wait for it to end.
    bool ListInUse() const;
    bool RefuseWhileInUse();
    void ShowHelpPage(const QString& page);
    void UpdateClockPanel(const DateTime& ebayNow);

    // Building the window.
    void BuildMenus();
    void BuildToolbar();
    void BuildControls();
    void SetUpGridColumns();
    void ConnectGrid();

    // Start-up and shut-down.
    bool RunStartupStep(const std::function<void()>& step);
    // Opens an auctions file into a fresh list, locked for this program. A file another program holds is
    // opened read-only, with its snipes not armed, and the user is told so.
    void OpenAuctionsList(const QString& path);
    // Takes the held file's channel: morvask-cli's changes to the file are then made here.
    void ListenForFileChanges(const QString& path);
    void ApplyStoredGeometry();
    void CentreWindow();
    bool FormUnload();
    void EndProgram();
    bool ConfirmExitWithPendingSnipes();
    // SIGTERM or SIGINT: the ordinary close, with nobody there to ask about pending snipes.
    void CloseOnSignal(int signalNumber);
    void CloseWhenDismissed(const QList<QPointer<QDialog>>& dialogs, int tries);
    // Tells the user that the list just loaded left records out, before anything saves over the file.
    void ReportPartialLoad();
    // The update check at start-up and the read-me check.
    UpdateResult CheckForNewVersion();
    void CheckReadme();
    UpdateCheckHost& UpdateHost();
    static bool TimersManual();

    // The splash window, the alert window, the tray icon and the close warning.
    void CreateSplash();
    void ShowSplash();
    void CloseSplash();
    void ClearAlerts();
    void RegisterTrayIcon();
    void RemoveTrayIcon();
    void RestoreFromTray();
    void CloseOtherWindows();
    // Whether the window can hide in the notification area: the desktop has one and the icon is shown.
    bool TrayAvailable() const;

    // The grid's events.
    void OnFilterClicked(DisplayFilter filter, const QString& context);
    void mfgAuctions_Click(int row, int column);
    void mfgAuctions_DblClick(int row, int column);
    void ShowActionPopup(const QPoint& globalPos);
    Auction* ListingOfRow(int tableRow) const;

    // The refresh cycle's reach into the window.
    Auctions* RefreshList() override { return m_auctions.get(); }
    void SetRefreshBusy(bool busy) override;
    void SetWaitCursor(bool on) override;
    bool UpdateAuctions(const QString& itemNumbers) override;
    float TimeDifferential() override;

    // The add box.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void txtItemNumber_Change();
    void UpdateDefaultButton();
    void PasteAndAdd();

    // Operations that let events run; the window is closed only once none runs.
    void EnterBusy() { ++m_busyDepth; }
    void LeaveBusy();
    class KeyPreview;
    void InstallKeyPreview();
    QObject* m_keyPreview = nullptr;
    bool Form_KeyDown(QKeyEvent* key);

    // Counts an operation that lets window events run; closing the window waits for the last one.
    class BusyScope
    {
    public:
        explicit BusyScope(frmAuctions& w) : m_w(w) { m_w.EnterBusy(); }
        ~BusyScope() { m_w.LeaveBusy(); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        frmAuctions& m_w;
    };

    // Widgets
    AuctionGridView* m_grid = nullptr;
    std::array<QAction*, size_t(Command::Count)> m_actions{};
    QLineEdit* m_txtItemNumber = nullptr;
    QPushButton* m_cmdAddAuction = nullptr;
    QPushButton* m_cmdRefresh = nullptr;
    QFrame* m_fraDisplay = nullptr;
    QRadioButton* m_optShowAll = nullptr;
    QRadioButton* m_optShowOpen = nullptr;
    QRadioButton* m_optShowClosed = nullptr;
    QLabel* m_panel1 = nullptr;
    QLabel* m_panel2 = nullptr;
    QLabel* m_panel3 = nullptr;
    QFrame* m_line1 = nullptr;
    QFrame* m_line2 = nullptr;
    QToolBar* m_toolbar = nullptr;
    QMenu* m_mnuFile = nullptr;
    QMenu* m_mnuAction = nullptr;
    QMenu* m_mnuTools = nullptr;
    QMenu* m_mnuToolsURLs = nullptr;
    QMenu* m_mnuHelp = nullptr;
    QList<QAction*> m_mnuRecentFiles;
    QList<QAction*> m_mnuToolsURL;
    QAction* m_mnuRecentFilesSep = nullptr;
    QLabel* m_lblPendingColor = nullptr;
    QLabel* m_lblOutBidColor = nullptr;
    QLabel* m_lblBelowReserveColor = nullptr;
    QLabel* m_lblHighBidderColor = nullptr;
    QLabel* m_imgNotes = nullptr;
    QTimer* m_tmrRefresh = nullptr;
    QTimer* m_tmrCountdown = nullptr;

    // State
    std::unique_ptr<Auctions> m_auctions;
    std::unique_ptr<AuctionsFileLock> m_fileLock;
    // Changes other programs send to the held file (morvask-cli snipe, add, bid, cancel).
    std::unique_ptr<HeldFileFunctions> m_heldFileHost;
    std::unique_ptr<HeldFileChannel> m_heldFile;
    std::unique_ptr<AuctionsFileHost> m_auctionsHost;
    std::unique_ptr<InstanceChannel> m_channel;
    std::unique_ptr<ShutdownSignals> m_shutdownSignals;
    std::unique_ptr<UpdateCheckHost> m_updateHost;
    SnipeScheduler* m_scheduler = nullptr;
    AlertCenter* m_alertCenter = nullptr;
    TrayIcon* m_tray = nullptr;
    BidCommands* m_bidCommands = nullptr;
    QPointer<frmSplash> m_splash;
    RefreshCycle m_cycle;
    GridColors m_colors;
    QStringList m_recentFiles;
    std::unique_ptr<DesktopBrowser> m_browser;
    // Local time of the last clock synchronisation and whether it worked; none before the first.
    std::optional<DateTime> m_lastSynch;
    bool m_lastSynchOk = false;
    QString m_currentAuctionsFile;
    QString m_helpUrl;
    DisplayFilter m_filter = DisplayFilter::All;
    int m_sortColumn = 0;
    bool m_sortAscending = true;
    bool m_loadingFilter = false;
    bool m_skipResize = false;
    bool m_mainWindowReady = false;
    bool m_anotherInstanceFound = false;
    int m_instanceWindowCount = 0;
    int m_startState = 0;
    bool m_refreshTimerEnabled = false;
    bool m_snipeTimerEnabled = false;
    bool m_unloaded = false;
    bool m_ended = false;
    bool m_closePending = false;
    int m_closeSignal = 0;
    int m_busyDepth = 0;
    std::function<void()> m_endAction;
};
