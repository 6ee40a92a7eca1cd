/*
 * The main window. It builds the collaborating parts, which share one busy counter (m_busy),
 * connects them, and binds each menu or toolbar command to the part that does its job. It answers
 * the UiHooks calls by passing them to the status bar, the alert centre, the dialogs and the
 * startup sequence. On each resize it lays out its controls in twips. When minimised it hides to
 * the notification area if one is available. An application-wide filter gives F5 and Ctrl+A to the
 * window before its controls. The constructor must run BuildParts, then WireCommands, then
 * EnableDisableRowOptions; the destructor stops the scheduler and detaches the global hooks.
 */
#include "frmAuctions.h"

#include "AddAuctionBox.h"
#include "AlertCenter.h"
#include "AuctionGridView.h"
#include "AuctionsDocument.h"
#include "BidCommands.h"
#include "ClockController.h"
#include "DialogCommands.h"
#include "DialogSeam.h"
#include "GridController.h"
#include "ListCommands.h"
#include "MainCommandTable.h"
#include "MainStatusBar.h"
#include "RefreshController.h"
#include "ShutdownSequence.h"
#include "SoundPlayer.h"
#include "StartupSequence.h"
#include "TrayIcon.h"
#include "Twips.h"
#include "UpdateCommands.h"
#include "WebCommands.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "engine/SnipeScheduler.h"
#include "frmOptions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

using namespace Qt::Literals::StringLiterals;

namespace {

// A process-wide flag that only MainTimers::SetManual changes and MainTimers::Manual reads; it
// starts false.
bool g_timersManual = false;
inline constexpr char16_t kAlertContext[] = u"frmAuctions.RaiseAlert";

} // namespace

void MainTimers::SetManual(bool manual)
{
    g_timersManual = manual;
}

bool MainTimers::Manual()
{
    return g_timersManual;
}

// Qt stacks override cursors, so each call with true must be matched by exactly one call with
// false.
void SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmAuctions::SetTimersManual(bool manual)
{
    MainTimers::SetManual(manual);
}

frmAuctions::frmAuctions(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(u"frmAuctions"_s);
    setWindowTitle(u"Morvask"_s);
    // 9605 × 2430 twips is the same floor that ResizeControls enforces.
    setMinimumSize(Twips::ToPixels(9605), Twips::ToPixels(2430));
    // The icon the tray shows too.
    setWindowIcon(QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_DesktopIcon)
                                                      : QApplication::windowIcon());
    // The parts must exist before WireCommands binds their handlers, and the first enable pass
    // needs both the command table and the grid.
    BuildParts();
    WireCommands();
    EnableDisableRowOptions();
}

frmAuctions::~frmAuctions()
{
    // The destructor body runs before QObject deletes the child parts, so the scheduler is stopped
    // and detached from its list while everything it uses still exists.
    m_parts.Scheduler->Stop();
    m_parts.Scheduler->SetAuctions(nullptr);
    // The global UI hook is cleared only if it still points at this window; a hook since set to
    // another object is left alone.
    if (&Ui() == static_cast<UiHooks*>(this))
        SetUi(nullptr);
    SetLogFailureAlert(nullptr);
}

// Makes the collaborators, in the order the widgets are to take the focus, and connects them.
void frmAuctions::BuildParts()
{
    MainWindowParts& p = m_parts;
    // Each part receives the same m_busy by reference, so one busy scope anywhere shows up in
    // ListInUse.
    p.Busy = &m_busy;
    p.Commands = new MainCommandTable(*this);
    p.Alerts = new AlertCenter(this);
    // Restoring from the tray sets m_skipResize, so the next ResizeControls call skips one layout
    // pass.
    p.Alerts->SetRestoreFromTray([this] {
        m_skipResize = true;
        ForceForegroundWindow(this);
    });
    p.Tray = new TrayIcon(this);

    auto* central = new QWidget(this);
    central->setObjectName(u"frmAuctionsClient"_s);
    setCentralWidget(central);
    m_line1 = new QFrame(central);
    m_line1->setObjectName(u"Line1"_s);
    m_line1->setFrameShape(QFrame::HLine);
    m_line1->setFrameShadow(QFrame::Sunken);
    m_line2 = new QFrame(central);
    m_line2->setObjectName(u"Line2"_s);
    m_line2->setFrameShape(QFrame::HLine);
    m_line2->setFrameShadow(QFrame::Plain);

    // The document is created before the grid, refresh and command parts, because they take it by
    // reference.
    p.Document = new AuctionsDocument(*this, *this, this);
    p.Grid = new GridController({*this, *this, *p.Document, *p.Commands, *p.Alerts, m_busy}, central);
    p.Status = new MainStatusBar(statusBar());
    p.Clock = new ClockController(*p.Status, *p.Grid->View(), this);
    p.Refresh = new RefreshController({*this, *this, *p.Status, *p.Document, *p.Clock, m_busy}, this);
    // The scheduler starts without a list (nullptr) and receives one through ArmedListChanged. It
    // needs Refresh to be built, so Refresh and Clock are given it afterwards.
    p.Scheduler = new SnipeScheduler(*p.Refresh, nullptr, this);
    p.Scheduler->setObjectName(u"tmrCheckSnipe"_s);
    p.Refresh->SetScheduler(p.Scheduler);
    p.Clock->SetScheduler(p.Scheduler);
    p.Updates = new UpdateCommands(*this, *this, *p.Alerts, this);
    p.Web = new WebCommands({*this, *this, *p.Document, *p.Grid, *p.Updates}, p.Commands->UrlMenu(), this);
    p.Dialogs = new DialogCommands({*this, *p.Document, *p.Grid, *p.Refresh, *p.Scheduler, *p.Web}, this);
    p.AddBox = new AddAuctionBox({*this, *this, *p.Document, *p.Grid, *p.Commands, *p.Dialogs, m_busy}, central);
    // Called after AddAuctionBox is built, so the controls below the grid take the focus after the
    // add box.
    p.Grid->BuildBelowGrid(central);
    p.Lists = new ListCommands({*this, *this, *p.Document, *p.Grid, *p.Commands, m_busy}, this);
    p.Bids = new BidCommands(*this);
    // Startup and Shutdown receive the whole m_parts, so they are created last, once every pointer
    // in it is set.
    p.Startup = new StartupSequence(*this, m_parts);
    p.Shutdown = new ShutdownSequence(*this, m_parts);

    // The list the scheduler watches follows the open file.
    connect(p.Document, &AuctionsDocument::ArmedListChanged, p.Scheduler, &SnipeScheduler::SetAuctions);
    p.Document->SetScheduler(p.Scheduler);
    p.Document->SetRecentFilesMenu(p.Commands->RecentFilesSeparator(), p.Commands->RecentFileItems());
    connect(p.Scheduler, &SnipeScheduler::ListChanged, this, [this] { PopulateGrid(); });
    // The selection is read by a function each time it is needed, so Refresh always sees the
    // grid's current rows.
    p.Refresh->SetSelection([this] { return m_parts.Grid->SelectedItemNumbers(); });
    p.Refresh->SetScheduledUpdateCheck([this] { m_parts.Updates->PerformScheduledUpdatesCheck(); });
    connect(p.Refresh, &RefreshController::RefreshBusyChanged, p.AddBox, &AddAuctionBox::SetRefreshBusy);
    connect(p.Refresh, &RefreshController::RefreshCommandsEnabled, p.AddBox,
            &AddAuctionBox::EnableRefreshCommands);
    connect(p.AddBox, &AddAuctionBox::RefreshRequested, p.Refresh, &RefreshController::cmdRefresh_Click);
    connect(p.Commands, &MainCommandTable::ActionMenuOpening, this,
            [this] { RunLogged(u"frmAuctions.mnuAction_Click"_s, [this] { EnableDisableRowOptions(); }); });
    connect(p.Tray, &TrayIcon::RestoringFromClick, this, [this] { m_skipResize = true; });
    connect(p.Tray, &TrayIcon::RefreshRequested, p.Refresh, &RefreshController::mnuSysTrayPopRefresh_Click);
    // Exit may ask about pending snipes; the tray menu's click is answered first.
    connect(p.Tray, &TrayIcon::ExitRequested, p.Shutdown, &ShutdownSequence::mnuSysTrayPopExit_Click,
            Qt::QueuedConnection);
    // "&Yes" to the bid dialog's clock question.
    connect(p.Bids, &BidCommands::ClockSettingsRequested, this,
            [this] { m_parts.Dialogs->OpenOptions(frmOptions::TimeSynchronization, u"chkReSynch"_s); });
    // Every clock tick runs the enable pass again, so commands follow changes that happen without
    // user input.
    connect(p.Clock, &ClockController::Ticked, this, &frmAuctions::EnableDisableRowOptions);
    // Gives m_busy the shutdown sequence's OnIdle to run as its idle action.
    m_busy.SetIdleAction([this] { m_parts.Shutdown->OnIdle(); });
}

// Each command of the table to the part that does its job.
void frmAuctions::WireCommands()
{
    const MainWindowParts& p = m_parts;
    // Each handler captures only the part's pointer, not the window. BidCancel and CancelBidButton
    // share one handler.
    const std::pair<Command, std::function<void()>> handlers[] = {
        {Command::FileNew, [d = p.Document] { d->mnuFileNew_Click(); }},
        {Command::FileOpen, [d = p.Document] { d->mnuFileOpen_Click(); }},
        {Command::FileSaveAs, [d = p.Document] { d->mnuFileSaveAs_Click(); }},
        {Command::FileExport, [d = p.Document] { d->mnuFileExport_Click(); }},
        {Command::FilePrint, [l = p.Lists] { l->mnuFilePrint_Click(); }},
        {Command::FilePrintPdf, [l = p.Lists] { l->mnuFilePrintPdf_Click(); }},
        {Command::FileExit, [s = p.Shutdown] { s->mnuFileExit_Click(); }},
        {Command::OpenAuctionPage, [w = p.Web] { w->mnuActionOpenAuctionPage_Click(); }},
        {Command::RowDelete, [l = p.Lists] { l->mnuActionRowDelete_Click(); }},
        {Command::RowUpdate, [r = p.Refresh] { r->mnuActionRowUpdate_Click(); }},
        {Command::Bid, [b = p.Bids] { b->mnuActionBid_Click(); }},
        {Command::BidCancel, [b = p.Bids] { b->mnuActionBidCancel_Click(); }},
        {Command::CancelBidButton, [b = p.Bids] { b->mnuActionBidCancel_Click(); }},
        {Command::ViewBid, [b = p.Bids] { b->mnuActionViewBid_Click(); }},
        {Command::BidHistory, [w = p.Web] { w->mnuActionBidHistory_Click(); }},
        {Command::ProfitTracking, [d = p.Dialogs] { d->mnuActionProfitTracking_Click(); }},
        {Command::Notes, [d = p.Dialogs] { d->mnuActionNotes_Click(); }},
        {Command::PriceHistory, [d = p.Dialogs] { d->mnuActionPriceHistory_Click(); }},
        {Command::MassAddEbay, [l = p.Lists] { l->mnuActionMassAddEbay_Click(); }},
        {Command::ToolsSynch, [c = p.Clock] { c->mnuToolsSynch_Click(); }},
        {Command::ToolsCheckUpdates, [u = p.Updates] { u->mnuToolsCheckUpdates_Click(); }},
        {Command::ToolsOptions, [d = p.Dialogs] { d->mnuToolsOptions_Click(); }},
        {Command::HelpContents, [w = p.Web] { w->mnuHelpContents_Click(); }},
        {Command::HelpIndex, [w = p.Web] { w->mnuHelpIndex_Click(); }},
        {Command::HelpWeb, [w = p.Web] { w->mnuHelpWeb_Click(); }},
        {Command::HelpAbout, [w = p.Web] { w->mnuHelpAbout_Click(); }},
    };
    // Every command in the table is handed to MainCommandTable::Bind with its handler.
    for (const auto& [command, handler] : handlers)
        p.Commands->Bind(command, handler);
}

bool frmAuctions::FormLoad()
{
    return m_parts.Startup->FormLoad();
}

void frmAuctions::ShowAsStored()
{
    m_parts.Startup->ShowAsStored();
}

void frmAuctions::SetEndAction(std::function<void()> action)
{
    m_parts.Shutdown->SetEndAction(std::move(action));
}

// --- What the parts ask of the window ---------------------------------------------------------------------

void frmAuctions::PopulateGrid()
{
    m_parts.Grid->PopulateGrid();
}

void frmAuctions::EnableDisableRowOptions()
{
    RunLogged(u"frmAuctions.EnableDisableRowOptions"_s,
              [this] { m_parts.Commands->EnableFor(m_parts.Grid->CurrentRowState()); });
}

bool frmAuctions::RefreshTimerEnabled() const
{
    return m_parts.Refresh->RefreshTimerEnabled();
}

void frmAuctions::SetRefreshTimerEnabled(bool enabled)
{
    m_parts.Refresh->SetRefreshTimerEnabled(enabled);
}

bool frmAuctions::ListInUse() const
{
    // The list is in use while any busy scope is open or while a scheduler tick is running.
    return m_busy.Depth() > 0 || m_parts.Scheduler->TickRunning();
}

void frmAuctions::ResizeControls()
{
    try {
        if (m_skipResize) {
            // The skip applies to one pass only and is cleared here.
            m_skipResize = false;
            return;
        }
        int w = Twips::FromPixels(width());
        int h = Twips::FromPixels(height());
        // A window below the floor is enlarged: for example, 9000 × 3000 twips becomes 9605 ×
        // 3000.
        if (w < 9605 || h < 2430) {
            w = std::max(w, 9605);
            h = std::max(h, 2430);
            resize(Twips::ToPixels(w), Twips::ToPixels(h));
        }
        const QWidget* client = centralWidget();
        const int clientHeight = Twips::FromPixels(client->height());
        AuctionGridView* grid = m_parts.Grid->View();
        QLineEdit* box = m_parts.AddBox->ItemNumberBox();
        QPushButton* add = m_parts.AddBox->AddButton();
        QPushButton* refresh = m_parts.AddBox->RefreshButton();

        // The separator lines under the toolbar, then the grid below them.
        m_line1->setGeometry(0, 0, Twips::ToPixels(w - 140), 2);
        m_line2->setGeometry(0, 2, Twips::ToPixels(w - 140), 1);
        const int gridLeft = 120;
        const int gridTop = 60;
        const int addHeight = Twips::FromPixels(add->sizeHint().height());
        // Below the grid: the add box and the buttons 65 twips under it, and as much again to the status bar.
        const int gridHeight = std::max(300, clientHeight - gridTop - 65 - addHeight - 65);
        grid->setGeometry(Twips::ToPixels(gridLeft), Twips::ToPixels(gridTop), Twips::ToPixels(w - 250),
                          Twips::ToPixels(gridHeight));
        m_parts.Commands->Toolbar()->setFixedWidth(Twips::ToPixels(w - 15));

        // In the same example, the row below the grid starts at 60 + 4435 + 65 = 4560 twips.
        const int below = gridTop + gridHeight + 65;
        const QSize boxHint = box->sizeHint();
        const int boxWidth = 1500;
        box->setGeometry(Twips::ToPixels(gridLeft), Twips::ToPixels(below), Twips::ToPixels(boxWidth),
                         std::max(boxHint.height(), Twips::ToPixels(addHeight)));
        const int addLeft = gridLeft + boxWidth + 60;
        const int addWidth = Twips::FromPixels(add->sizeHint().width());
        add->setGeometry(Twips::ToPixels(addLeft), Twips::ToPixels(below), Twips::ToPixels(addWidth),
                         Twips::ToPixels(addHeight));
        m_parts.Grid->DisplayFrame()->move(Twips::ToPixels(addLeft + addWidth + 240),
                                           Twips::ToPixels(gridTop + gridHeight + 80));
        // The refresh button sits 1425 twips from the right edge, or further left when its text needs it.
        const int refreshWidth = std::max(1305, Twips::FromPixels(refresh->sizeHint().width()));
        // For w = 12000 and a refresh button hint of 1000, the width is 1305 and the left edge is
        // min(10575, 10575) = 10575. With a hint of 1500 it becomes min(10575, 10380) = 10380.
        const int refreshLeft = std::min(w - 1425, w - 120 - refreshWidth);
        refresh->setGeometry(Twips::ToPixels(refreshLeft), Twips::ToPixels(below), Twips::ToPixels(refreshWidth),
                             Twips::ToPixels(addHeight));

        m_parts.Status->Layout(w, isMaximized());
        // The columns are resized after the grid's new geometry is set, because they depend on its
        // width.
        grid->ResizeColumns();
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.ResizeControls"_s, e);
    }
}

// --- UiHooks ----------------------------------------------------------------------------------------------

void frmAuctions::SetStatusText(const QString& text)
{
    m_parts.Status->SetPanel1Text(text);
}

QString frmAuctions::StatusText() const
{
    return m_parts.Status->Panel1Text();
}

void frmAuctions::Beep()
{
    Sounds().Beep();
}

void frmAuctions::RaiseAlert(const QString& message)
{
    try {
        emit AlertRaised(message);
        m_parts.Alerts->RaiseAlert(message);
    } catch (const std::exception& e) {
        LogError(Str(kAlertContext), e);
    }
}

UiHooks::Answer frmAuctions::MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons)
{
    // The window is the parent only while it is visible, so boxes shown before it appears are not
    // tied to a hidden window.
    return DialogSeam::MessageBox(isVisible() ? this : nullptr, title, text, icon, buttons);
}

void frmAuctions::SetCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void frmAuctions::SetSplashText(const QString& text)
{
    m_parts.Startup->SetSplashText(text);
}

void frmAuctions::ProcessEvents()
{
    QCoreApplication::processEvents();
}

// --- Window events and keys -------------------------------------------------------------------------------

void frmAuctions::closeEvent(QCloseEvent* event)
{
    m_parts.Shutdown->OnClose(event);
}

void frmAuctions::changeEvent(QEvent* event)
{
    // The base class handles the event first; only window-state changes go further.
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    try {
        // A minimised window lives in the notification area, when the desktop has one; without it the
        // window stays on the task bar, or it could not be reached again.
        const auto trayAvailable = [this] { return TrayIcon::Available() && m_parts.Tray->IsRegistered(); };
        // Hiding is deferred until after the state change has been handled, and availability is
        // checked again in case the tray went away in the meantime.
        if (isMinimized() && trayAvailable())
            QTimer::singleShot(0, this, [this, trayAvailable] {
                if (trayAvailable())
                    TrayIcon::HideOnMinimise(this);
            });
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.Form_Resize"_s, e);
    }
}

void frmAuctions::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A minimised window's size is meaningless, so layout is skipped until the window comes back.
    if (!isMinimized())
        ResizeControls();
}

// The window sees keys before its controls: F5 refreshes everything, Ctrl+A adds the clipboard's item.
class frmAuctions::KeyPreview : public QObject
{
public:
    explicit KeyPreview(frmAuctions& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only key presses aimed at widgets inside this window are checked; dialogs and other
        // windows get their keys as usual.
        if (!widget || widget->window() != &m_window)
            return false;
        // Returning true consumes the key, so the focused control never sees it.
        return m_window.Form_KeyDown(widget, static_cast<QKeyEvent*>(event));
    }

private:
    frmAuctions& m_window;
};

void frmAuctions::InstallKeyPreview()
{
    if (!m_keyPreview) {
        m_keyPreview = new KeyPreview(*this);
        // Installed on the application so it sees every object's events, and only once, however
        // often this is called.
        qApp->installEventFilter(m_keyPreview);
    }
}

bool frmAuctions::Form_KeyDown(QWidget* focus, QKeyEvent* key)
{
    try {
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (key->key() == Qt::Key_F5 && mods == Qt::NoModifier) {
            m_parts.Refresh->cmdRefresh_Click();
            return true;
        }
        // Inside a text box Ctrl+A selects its text, as everywhere else.
        const bool textBox = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                             qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
        if (key->key() == Qt::Key_A && mods == Qt::ControlModifier && !textBox) {
            m_parts.AddBox->PasteAndAdd();
            return true;
        }
    } catch (const std::exception& e) {
        LogError(u"frmAuctions.Form_KeyDown"_s, e);
        // After an exception the key is still treated as consumed.
        return true;
    }
    // Any other key goes on to the focused control.
    return false;
}
