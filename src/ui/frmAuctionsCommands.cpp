// The main window's commands: the refresh cycle's handlers, adding a listing, the clock synchronisation,
// and what the rest of the program reaches through UiHooks.

#include "frmAuctions.h"

#include "AlertCenter.h"
#include "BidCommands.h"
#include "DialogSeam.h"
#include "SoundPlayer.h"
#include "TrayIcon.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/PendingSaleOptions.h"
#include "core/ProgramFlags.h"
#include "core/Text.h"
#include "core/WebPages.h"
#include "frmCloseWarning.h"
#include "frmSplash.h"
#include "web/AuctionListOps.h"
#include "web/EbayTimeSync.h"
#include "web/ItemRefresh.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace CommandText {
// Log contexts and message texts for the handlers below; each is turned into a QString through Str
// where it is used, and the contexts name the handler a log line or error report comes from.
inline constexpr char16_t kAddContext[] = u"cmdAddAuction.Click";
inline constexpr char16_t kAddErrorContext[] = u"frmAuctions.cmdAddAuction_Click";
inline constexpr char16_t kAdding[] = u"Adding auction...";
inline constexpr char16_t kFinishedAdding[] = u"Finished adding auction";
inline constexpr char16_t kInvalidTitle[] = u"Invalid";
// Appended after "Auction " and the trimmed number, so a duplicate 12345 gives the warning
// "Auction 12345 is already loaded".
inline constexpr char16_t kAlreadyLoaded[] = u" is already loaded";
inline constexpr char16_t kErrorTitle[] = u"Error";
// Shown when AuctionListOps::Add returns and the list still does not contain the number.
inline constexpr char16_t kUnableToAdd[] =
    u"Unable to add auction.  Possible reasons are an invalid auction number "
    u"or a problem with the auction site.";
inline constexpr char16_t kSynchContext[] = u"frmAuctions.mnuToolsSynch_Click";
inline constexpr char16_t kSynchronizing[] = u"Synchronizing PC clock with eBay...";
inline constexpr char16_t kFinishedSynch[] = u" Finished synchronizing PC clock with eBay";
// Used only by the tray menu's refresh, whose errors are logged here instead of leaving the tray
// handler.
inline constexpr char16_t kTrayRefreshContext[] = u"frmAuctions.mnuSysTrayPopRefresh_Click";
inline constexpr char16_t kChangeContext[] = u"frmAuctions.txtItemNumber_Change";
inline constexpr char16_t kAlertContext[] = u"frmAuctions.RaiseAlert";
} // namespace CommandText

using namespace CommandText;

namespace {

} // namespace

// --- The table of commands ----------------------------------------------------------------------------

// To add a command: an entry here (in menu order; its Command in MainCommands.h), a handler on frmAuctions,
// and its enable rule (nullptr when it is always available). A command without a handler stays disabled.
const std::array<frmAuctions::CommandSpec, size_t(Command::Count)>& frmAuctions::CommandTable()
{
    using S = QStyle;
    namespace R = EnableRule;
    // clang-format off
    static const std::array<CommandSpec, size_t(Command::Count)> table = {{
        // Command, menu, objectName, caption, shortcut, toolbar key, toolbar tooltip, icon, placing,
        // error context, handler, enable rule
        {Command::FileNew, Menu::File, u"mnuFileNew", u"&New", u"Ctrl+N",
         u"New", u"Create new empty auctions file", S::SP_FileIcon, Plain,
         u"frmAuctions.mnuFileNew_Click", &frmAuctions::mnuFileNew_Click, nullptr},
        {Command::FileOpen, Menu::File, u"mnuFileOpen", u"&Open...", u"Ctrl+O",
         u"Open", u"Open auctions file...", S::SP_DialogOpenButton, Modal,
         u"frmAuctions.mnuFileOpen_Click", &frmAuctions::mnuFileOpen_Click, nullptr},
        {Command::FileSaveAs, Menu::File, u"mnuFileSaveAs", u"Save &As...", nullptr,
         u"Save", u"Save as...", S::SP_DialogSaveButton, MenuGroupEnd | ToolbarGroupEnd | Modal,
         u"frmAuctions.mnuFileSaveAs_Click", &frmAuctions::mnuFileSaveAs_Click, nullptr},
        {Command::FileExport, Menu::File, u"mnuFileExport", u"&Export for Excel...", nullptr,
         nullptr, nullptr, S::SP_FileIcon, Modal,
         u"frmAuctions.mnuFileExport_Click", &frmAuctions::mnuFileExport_Click, nullptr},
        {Command::FilePrint, Menu::File, u"mnuFilePrint", u"&Print", nullptr,
         nullptr, nullptr, S::SP_FileIcon, Modal,
         u"frmAuctions.mnuFilePrint_Click", &frmAuctions::mnuFilePrint_Click, nullptr},
        {Command::FilePrintPdf, Menu::File, u"mnuFilePrintPdf", u"Print to &PDF...", nullptr,
         nullptr, nullptr, S::SP_FileIcon, RecentFilesAfter | MenuGroupEnd | Modal,
         u"frmAuctions.mnuFilePrintPdf_Click", &frmAuctions::mnuFilePrintPdf_Click, nullptr},
        {Command::FileExit, Menu::File, u"mnuFileExit", u"E&xit", nullptr,
         nullptr, nullptr, S::SP_DialogCloseButton, Modal,
         u"frmAuctions.mnuFileExit_Click", &frmAuctions::mnuFileExit_Click, nullptr},

        {Command::OpenAuctionPage, Menu::Action, u"mnuActionOpenAuctionPage", u"&Open Auction Page(s)", nullptr,
         u"OpenAuction", u"Open auction page(s)", S::SP_DirLinkIcon, Plain,
         u"frmAuctions.mnuActionOpenAuctionPage_Click", &frmAuctions::mnuActionOpenAuctionPage_Click,
         R::AnyListing},
        {Command::RowDelete, Menu::Action, u"mnuActionRowDelete", u"&Delete Row(s)", nullptr,
         u"Delete", u"Delete selected row(s)", S::SP_TrashIcon, Modal,
         u"frmAuctions.mnuActionRowDelete_Click", &frmAuctions::mnuActionRowDelete_Click, R::AnyListing},
        {Command::RowUpdate, Menu::Action, u"mnuActionRowUpdate", u"&Update Selected Row(s) Only", u"Shift+F5",
         u"UpdateRow", u"Update selected row(s) only", S::SP_BrowserReload, MenuGroupEnd | ToolbarGroupEnd,
         u"frmAuctions.mnuActionRowUpdate_Click", &frmAuctions::mnuActionRowUpdate_Click, R::RowUpdate},
        {Command::Bid, Menu::Action, u"mnuActionBid", u"&Bid on This Auction!", nullptr,
         u"Bid", u"Bid on this auction", S::SP_ArrowUp, Modal,
         u"frmAuctions.mnuActionBid_Click", &frmAuctions::mnuActionBid_Click, R::OpenListingRow},
        {Command::BidCancel, Menu::Action, u"mnuActionBidCancel", u"&Cancel Pending Bid", nullptr,
         nullptr, nullptr, S::SP_DialogCancelButton, Plain,
         u"frmAuctions.mnuActionBidCancel_Click", &frmAuctions::mnuActionBidCancel_Click, R::CancelOrClear},
        {Command::CancelBidButton, Menu::ToolbarOnly, u"CancelBid", u"Cancel pending bid", nullptr,
         u"CancelBid", u"Cancel pending bid", S::SP_DialogCancelButton, Plain,
         u"frmAuctions.Toolbar1_ButtonClick", &frmAuctions::mnuActionBidCancel_Click, R::PendingRow},
        {Command::ViewBid, Menu::Action, u"mnuActionViewBid", u"&View Bid Status", nullptr,
         u"BidStatus", u"View selected auction's pending bid status...", S::SP_FileDialogInfoView, ToolbarGroupEnd | Modal,
         u"frmAuctions.mnuActionViewBid_Click", &frmAuctions::mnuActionViewBid_Click, R::PendingRow},
        {Command::BidHistory, Menu::Action, u"mnuActionBidHistory", u"View Auction's Bid &History Page", nullptr,
         nullptr, nullptr, S::SP_FileDialogListView, MenuGroupEnd,
         u"frmAuctions.mnuActionBidHistory_Click", &frmAuctions::mnuActionBidHistory_Click, R::ListingRow},
        {Command::ProfitTracking, Menu::Action, u"mnuActionProfitTracking",
         u"Update &Profit Tracking on Selected Row...", nullptr,
         u"ProfitTracking", u"Update profit tracking on selected row...", S::SP_FileDialogDetailedView, Modal,
         u"frmAuctions.mnuActionProfitTracking_Click", &frmAuctions::mnuActionProfitTracking_Click,
         R::ListingRow},
        {Command::Notes, Menu::Action, u"mnuActionNotes", u"&Item Notes...", nullptr,
         u"Notes", u"Create/Edit Item Notes...", S::SP_FileDialogContentsView, MenuGroupEnd | Modal,
         u"frmAuctions.mnuActionNotes_Click", &frmAuctions::mnuActionNotes_Click, R::ListingRow},
        {Command::PriceHistory, Menu::Action, u"mnuActionPriceHistory", u"P&rice History...", nullptr,
         u"PriceHistory", u"Price history of the selected auction...", S::SP_FileDialogInfoView, MenuGroupEnd | Modal,
         u"frmAuctions.mnuActionPriceHistory_Click", &frmAuctions::mnuActionPriceHistory_Click, R::ListingRow},
        {Command::MassAddEbay, Menu::Action, u"mnuActionMassAddEbay", u"Mass Add &eBay Auctions...", nullptr,
         u"MassAddEbay", u"Mass add eBay auctions...", S::SP_FileDialogNewFolder, ToolbarGroupEnd | Modal,
         u"frmAuctions.mnuActionMassAddEbay_Click", &frmAuctions::mnuActionMassAddEbay_Click, nullptr},

        {Command::ToolsSynch, Menu::Tools, u"mnuToolsSynch", u"&Synchronize Clock with eBay", nullptr,
         u"Synch", u"Synchronize PC's clock with eBay's", S::SP_MediaSeekForward, Plain,
         u"frmAuctions.mnuToolsSynch_Click", &frmAuctions::mnuToolsSynch_Click, nullptr},
        {Command::ToolsCheckUpdates, Menu::Tools, u"mnuToolsCheckUpdates", u"Check For Program &Updates", nullptr,
         u"Update", u"Check for program updates", S::SP_ArrowDown, MenuGroupEnd | Modal,
         u"frmAuctions.mnuToolsCheckUpdates_Click", &frmAuctions::mnuToolsCheckUpdates_Click, nullptr},
        {Command::ToolsOptions, Menu::Tools, u"mnuToolsOptions", u"&Options...", nullptr,
         u"Options", u"Change program option settings...", S::SP_ComputerIcon, ToolbarGroupEnd | Modal,
         u"frmAuctions.mnuToolsOptions_Click", &frmAuctions::mnuToolsOptions_Click, nullptr},

        {Command::HelpContents, Menu::Help, u"mnuHelpContents", u"&Contents...", nullptr,
         u"Help", u"View help file", S::SP_DialogHelpButton, Plain,
         u"frmAuctions.mnuHelpContents_Click", &frmAuctions::mnuHelpContents_Click, nullptr},
        {Command::HelpIndex, Menu::Help, u"mnuHelpIndex", u"&Index...", nullptr,
         nullptr, nullptr, S::SP_DialogHelpButton, Plain,
         u"frmAuctions.mnuHelpIndex_Click", &frmAuctions::mnuHelpIndex_Click, nullptr},
        {Command::HelpWeb, Menu::Help, u"mnuHelpWeb", u"Morvask Help on the &Web...", nullptr,
         nullptr, nullptr, S::SP_DialogHelpButton, MenuGroupEnd,
         u"frmAuctions.mnuHelpWeb", &frmAuctions::mnuHelpWeb_Click, nullptr},
        {Command::HelpAbout, Menu::Help, u"mnuHelpAbout", u"&About Morvask...", nullptr,
         nullptr, nullptr, S::SP_MessageBoxInformation, Modal,
         u"frmAuctions.mnuHelpAbout_Click", &frmAuctions::mnuHelpAbout_Click, nullptr},
    }};
    // clang-format on
    return table;
}

// Runs one entry of the command table by its Command, the same way for every caller.
void frmAuctions::Run(Command command)
{
    const CommandSpec& spec = Spec(command);
    QAction* action = Action(command);
    // A command with no handler, no action, or a disabled action is ignored, so the enable rules
    // also hold for commands run through here and not only for a clicked menu item.
    if (!spec.Handler || !action || !action->isEnabled())
        return;
    // The handler is a pointer to a member of frmAuctions, called on this window inside RunLogged
    // with the spec's error context, e.g. "frmAuctions.mnuFileNew_Click" for Command::FileNew.
    RunLogged(Str(spec.Context), [&] { (this->*spec.Handler)(); });
}

// --- Refresh cycle --------------------------------------------------------------------------------------

void frmAuctions::tmrRefresh_Timer()
{
    // The settings are read again on every tick, so a change made in the options reaches the cycle
    // at its next tick.
    m_cycle.Tick(CurrentSettings());
}

void frmAuctions::cmdRefresh_Click()
{
    // The busy scope is held for the whole refresh and is released when the method leaves, a
    // thrown error included.
    BusyScope busy(*this);
    m_cycle.RefreshNow(CurrentSettings());
}

void frmAuctions::mnuActionRowUpdate_Click()
{
    BusyScope busy(*this);
    // Only the item numbers of the selected rows are handed to the cycle; the other listings are
    // left as they are.
    m_cycle.UpdateRows(SelectedItemNumbers(), CurrentSettings());
}

void frmAuctions::mnuSysTrayPopRefresh_Click()
{
    // The tray menu has no caller to pass an error to, so a failure of the refresh is logged and
    // goes no further.
    try {
        cmdRefresh_Click();
    } catch (const std::exception& e) {
        LogError(Str(kTrayRefreshContext), e);
    }
}

// The requested state is kept apart from the timer, so RefreshTimerEnabled still reports true in
// manual timer mode, where the timer itself is never started.
void frmAuctions::SetRefreshTimerEnabled(bool enabled)
{
    m_refreshTimerEnabled = enabled;
    if (enabled && !TimersManual())
        m_tmrRefresh->start();
    else
        m_tmrRefresh->stop();
}

void frmAuctions::EnableRefreshCommands()
{
    m_cmdRefresh->setEnabled(true);
    // Add is only offered while the item number box holds text.
    m_cmdAddAuction->setEnabled(!m_txtItemNumber->text().isEmpty());
}

// Each call with true pushes a wait cursor and each call with false pops one, so calls must come
// in true/false pairs or the cursor stack of QApplication stays off balance.
void frmAuctions::SetRefreshBusy(bool busy)
{
    m_cmdRefresh->setEnabled(!busy);
    // While busy both Refresh and Add are off; afterwards Add comes back only if the box still
    // holds text.
    if (busy) {
        m_cmdAddAuction->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        m_cmdAddAuction->setEnabled(!m_txtItemNumber->text().isEmpty());
        QApplication::restoreOverrideCursor();
    }
}

// The same stack rule as SetRefreshBusy: every true needs one matching false.
void frmAuctions::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool frmAuctions::UpdateAuctions(const QString& itemNumbers)
{
    BusyScope busy(*this);
    // With no list loaded there is nothing to update, so the answer is false and no error is
    // raised.
    if (!m_auctions)
        return false;
    return AuctionListOps::UpdateAuctions(*m_auctions, itemNumbers);
}

float frmAuctions::TimeDifferential()
{
    return RefreshTimeDifferential();
}

// --- Snipes and the clock ---------------------------------------------------------------------------------

void frmAuctions::tmrCheckSnipe_Timer()
{
    // The scheduler's tick runs under the busy scope like the other commands that touch the
    // listings.
    BusyScope busy(*this);
    m_scheduler->Tick();
}

void frmAuctions::SynchronizeTimeToEbay()
{
    // Whether the synchronisation succeeded and when it ran are both kept, and the clock panel
    // then shows eBay time with the new offset.
    m_lastSynchOk = ::SynchronizeTimeToEbay();
    m_lastSynch = LocalNow();
    UpdateClockPanel(EbayNow());
    // The clock's offset may have moved the moment a pending bid is due.
    m_scheduler->Rearm();
}

void frmAuctions::mnuToolsSynch_Click()
{
    // The wait cursor is turned off after the try block, so it comes back both when synchronising
    // succeeds and when it throws a std::exception, which is logged.
    const QString ctx = Str(kSynchContext);
    SetWaitCursor(true);
    try {
        LogIt(ctx, Str(kSynchronizing));
        SynchronizeTimeToEbay();
        LogIt(ctx, Str(kFinishedSynch));
        // The result as the status bar shows it: eBay time and the clock's offset now.
        LogIt(ctx, Panel3Text());
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
    SetWaitCursor(false);
}

// --- Pending bids: their own class, one place for every call into the snipe engine -----------------------

void frmAuctions::mnuActionBid_Click()
{
    // The bid commands live in their own object; these three handlers only forward to it.
    m_bidCommands->mnuActionBid_Click();
}

void frmAuctions::mnuActionBidCancel_Click()
{
    m_bidCommands->mnuActionBidCancel_Click();
}

void frmAuctions::mnuActionViewBid_Click()
{
    m_bidCommands->mnuActionViewBid_Click();
}

// --- Adding a listing -----------------------------------------------------------------------------------

void frmAuctions::cmdAddAuction_Click()
{
    // Busy scope and wait cursor cover the whole add; the cursor is restored at the end whether
    // the add succeeds, is refused or throws.
    BusyScope busy(*this);
    SetWaitCursor(true);
    try {
        LogIt(Str(kAddContext), Str(kAdding));
        // The number is trimmed once and used both for the duplicate check and for the add, so "
        // 12345 " and "12345" count as the same listing.
        const QString number = m_txtItemNumber->text().trimmed();
        if (!m_auctions)
            throw StandardError(ErrorNumber::kObjectNotSet, u"frmAuctions"_s);
        // A duplicate adds nothing: the user is warned and the box is emptied and focused for the
        // next number.
        if (m_auctions->Contains(number)) {
            MessageBox(Str(kInvalidTitle), u"Auction "_s + number + Str(kAlreadyLoaded), Icon::Warning,
                       Buttons::Ok);
            m_txtItemNumber->clear();
            m_txtItemNumber->setFocus();
        } else {
            // Nothing pending from an earlier add; the seller may give the new listing's sale options.
            ThePendingSaleOptions().Reset();
            // The profit question comes before the add, so what it records in the pending sale
            // options is ready when Add runs.
            if (CurrentSettings().AskToTrackProfit)
                frmAskProfitTracking::Ask(*this, this);
            AuctionListOps::Add(*m_auctions, number, 1);
            // Success is judged by whether the list now contains the number, not by a result from
            // Add.
            if (m_auctions && m_auctions->Contains(number)) {
                // LoadingAuctions is set by hand here; if CheckScrollBar or PopulateGrid throws,
                // the catch below clears it.
                ProgramFlags::LoadingAuctions = true;
                CheckScrollBar();
                PopulateGrid();
                ProgramFlags::LoadingAuctions = false;
                m_txtItemNumber->clear();
                // There is now at least one listing, so the row commands are switched on.
                Action(Command::RowDelete)->setEnabled(true);
                Action(Command::RowUpdate)->setEnabled(true);
                LogIt(Str(kAddContext), Str(kFinishedAdding));
            } else {
                // On failure the text stays in the box, focused and selected, so the user can
                // correct it or type over it.
                MessageBox(Str(kErrorTitle), Str(kUnableToAdd), Icon::Warning, Buttons::Ok);
                m_txtItemNumber->setFocus();
                m_txtItemNumber->selectAll();
            }
        }
    } catch (const std::exception& e) {
        // Clears the flag in case the error came while the grid was being rebuilt.
        ProgramFlags::LoadingAuctions = false;
        LogError(Str(kAddErrorContext), e);
    }
    SetWaitCursor(false);
}

void frmAuctions::txtItemNumber_Change()
{
    // The box text is run through AddBoxText; only when that changes it is the box rewritten.
    RunLogged(Str(kChangeContext), [this] {
        const QString text = m_txtItemNumber->text();
        const QString cleaned = AddBoxText(text);
        if (cleaned != text) {
            // The box's signals are blocked while it is rewritten, so the rewrite itself raises
            // none of them.
            const QSignalBlocker blocker(m_txtItemNumber);
            m_txtItemNumber->setText(cleaned);
        }
        UpdateDefaultButton();
    });
}

// Add is enabled only with text in the box and Refresh enabled, so it stays off during a refresh;
// Enter presses Add when there is text and Refresh when the box is empty.
void frmAuctions::UpdateDefaultButton()
{
    const bool any = !m_txtItemNumber->text().isEmpty();
    m_cmdAddAuction->setEnabled(any && m_cmdRefresh->isEnabled());
    m_cmdAddAuction->setDefault(any);
    m_cmdRefresh->setDefault(!any);
}

// The clipboard text replaces the box's text and pending events are processed; the add only runs
// when the box text is then numeric.
void frmAuctions::PasteAndAdd()
{
    m_txtItemNumber->setText(QApplication::clipboard()->text());
    ProcessEvents();
    if (IsNumericText(m_txtItemNumber->text()))
        cmdAddAuction_Click();
}

// --- Settings handed over ---------------------------------------------------------------------------------

void frmAuctions::SetWebShortcuts(const MyDictionary& shortcuts)
{
    // The whole set of web shortcuts is replaced, not merged.
    gdicURLS() = shortcuts;
}

// --- UiHooks ----------------------------------------------------------------------------------------------

void frmAuctions::Beep()
{
    Sounds().Beep();
}

// The signal gets the message first, then the alert center; an error from either is logged here,
// so raising an alert never throws into its caller.
void frmAuctions::RaiseAlert(const QString& message)
{
    try {
        emit AlertRaised(message);
        m_alertCenter->RaiseAlert(message);
    } catch (const std::exception& e) {
        LogError(Str(kAlertContext), e);
    }
}

UiHooks::Answer frmAuctions::MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons)
{
    // The box has the window as parent only once the window is visible; before that, e.g. during
    // start-up, it has none.
    return DialogSeam::MessageBox(isVisible() ? this : nullptr, title, text, icon, buttons);
}

void frmAuctions::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void frmAuctions::SetSplashText(const QString& text)
{
    // Does nothing when no splash exists, e.g. after CloseSplash.
    if (m_splash)
        m_splash->SetLoadingText(text);
}

void frmAuctions::ProcessEvents()
{
    QCoreApplication::processEvents();
}

// --- Alerts, sounds, splash, tray and close warning
// ---------------------------------------------------------

bool frmAuctions::PlayWave(const QString& path)
{
    return Sounds().PlayWave(path);
}

bool frmAuctions::AlertWindowVisible() const
{
    return m_alertCenter->AlertWindowVisible();
}

void frmAuctions::BringAlertWindowToFront()
{
    m_alertCenter->BringAlertWindowToFront();
}

void frmAuctions::ClearAlerts()
{
    m_alertCenter->ClearAlerts();
}

void frmAuctions::CreateSplash()
{
    // Creating the splash only once also keeps the Activated connection from being made twice.
    if (!m_splash) {
        m_splash = new frmSplash;
        // Its activation runs the single-instance check.
        connect(m_splash, &frmSplash::Activated, this, &frmAuctions::CheckSingleInstance);
    }
}

void frmAuctions::ShowSplash()
{
    CreateSplash();
    m_splash->Load();
}

// The splash is unloaded, scheduled for deletion and forgotten, so later splash text is dropped
// and ShowSplash would build a new one.
void frmAuctions::CloseSplash()
{
    if (m_splash) {
        m_splash->Unload();
        m_splash->deleteLater();
        m_splash = nullptr;
    }
}

void frmAuctions::RegisterTrayIcon()
{
    m_tray->Register();
}

void frmAuctions::RemoveTrayIcon()
{
    m_tray->Remove();
}

bool frmAuctions::TrayAvailable() const
{
    // True only when a system tray exists and the icon has been registered in it.
    return TrayIcon::Available() && m_tray->IsRegistered();
}

void frmAuctions::RestoreFromTray()
{
    // The tray menu's "&Restore".
    ForceForegroundWindow(this);
    // Only the minimized and maximized bits are cleared, other state bits are kept, so the window
    // comes back at its normal size.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    show();
}

void frmAuctions::mnuSysTrayPopExit_Click()
{
    // As with the tray refresh, an error from exiting is logged, not passed on.
    try {
        mnuFileExit_Click();
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.mnuSysTrayPopExit_Click"_s, e);
    }
}

// Every other visible top-level window is closed; hidden ones and this window are left alone.
void frmAuctions::CloseOtherWindows()
{
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w != this && w->isVisible())
            w->close();
    }
}

bool frmAuctions::ConfirmExitWithPendingSnipes()
{
    // The answer of the close warning dialog is returned as it stands.
    return frmCloseWarning::Ask(this);
}
