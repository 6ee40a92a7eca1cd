/*
 * Carries out the main window's dialog commands and answers the OptionsHost and SaleOptionsHost
 * callbacks by forwarding to the window parts bundled in Parts. The menu handlers stop the refresh
 * countdown while a modal dialog is open and run their work through RunLogged under a named
 * context. Dialogs are opened through DialogSeam::Exec, so tests can answer them. The host methods
 * give the dialogs access to the row colours, the listing, the countdown, the scheduler and the
 * web shortcut menu without exposing those classes.
 */
#include "DialogCommands.h"

#include "AuctionGridView.h"
#include "AuctionsDocument.h"
#include "DialogSeam.h"
#include "GridController.h"
#include "MainWindowShell.h"
#include "NoteText.h"
#include "RefreshController.h"
#include "WebCommands.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/MyDictionary.h"
#include "core/Text.h"
#include "core/WebPages.h"
#include "engine/SnipeScheduler.h"
#include "frmAddURL.h"
#include "frmNotes.h"
#include "frmOptions.h"
#include "profit/ProfitInfo.h"
#include "web/HttpTransport.h"

#include <QMainWindow>

using namespace Qt::Literals::StringLiterals;

// Parts holds only references, so every part must outlive this object.
DialogCommands::DialogCommands(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts) {}

void DialogCommands::OpenOptions(int tab, const QString& focusControl)
{
    // The countdown waits while the options change under it (and stays stopped for a dialog that had
    // already stopped it).
    const bool wasRunning = m_parts.Shell.RefreshTimerEnabled();
    m_parts.Shell.SetRefreshTimerEnabled(false);
    RunLogged(u"frmAuctions.mnuToolsOptions_Click"_s,
              [&] { frmOptions::ShowOptions(*this, m_parts.Shell.Window(), tab, focusControl); });
    // Restores the state read before the dialog, so a countdown that was already stopped stays
    // stopped.
    m_parts.Shell.SetRefreshTimerEnabled(wasRunning);
}

void DialogCommands::mnuToolsOptions_Click()
{
    OpenOptions();
}

void DialogCommands::mnuActionNotes_Click()
{
    // Kept for the whole handler, so the refresh pause covers the dialog from opening to closing.
    RefreshPause pause(m_parts.Shell);
    RunLogged(Str(NotesText::kOpeningContext), [&] {
        LogIt(Str(NotesText::kOpeningContext), Str(NotesText::kOpening));
        const AuctionGridView* grid = m_parts.Grid.View();
        // The dialog gets the list, the item number of the grid's current row, and a callback that
        // rebuilds the grid through the shell.
        frmNotes notes(
            m_parts.Document.List(), grid->ItemNumberAt(grid->SelectedCurrentRow()),
            [this] { m_parts.Shell.PopulateGrid(); }, m_parts.Shell.Window());
        DialogSeam::Exec(notes);
    });
}

void DialogCommands::mnuActionProfitTracking_Click()
{
    RefreshPause pause(m_parts.Shell);
    RunLogged(Str(SaleOptionsText::kMenuContext), [&] {
        // Set before the dialog opens: it edits the selected listing.
        ProfitInfo.TrackingProfit = true;
        frmEbaySaleOptions::ShowSaleOptions(*this, m_parts.Shell.Window());
        // Runs only after the modal sale options dialog has returned.
        InitializeProfitInfo();
    });
}

const GridColors& DialogCommands::RowColors() const
{
    return m_parts.Grid.RowColors();
}

void DialogCommands::SetRowColor(RowColor which, quint32 color)
{
    m_parts.Grid.SetRowColor(which, color);
}

Auctions* DialogCommands::AuctionsList() const
{
    return m_parts.Document.List();
}

void DialogCommands::PopulateGrid()
{
    m_parts.Shell.PopulateGrid();
}

Auction* DialogCommands::SelectedListing() const
{
    return m_parts.Grid.SelectedListing();
}

void DialogCommands::RestartRefreshCountdown()
{
    // The tick count goes back to 0, so counting starts again from the beginning.
    m_parts.Refresh.Cycle().RefreshTicks = 0;
}

void DialogCommands::SetNextReSynchTime(const DateTime& when)
{
    m_parts.Refresh.Cycle().NextReSynchTime = when;
}

void DialogCommands::SetNextUpdateCheckTime(const DateTime& when)
{
    m_parts.Refresh.Cycle().NextUpdateCheckTime = when;
}

void DialogCommands::OptionsChanged()
{
    // Proxy settings are applied before the scheduler is rearmed, and both use the settings just
    // saved.
    ApplyProxySettings(CurrentSettings());
    // The time-zone settings move eBay time, and with it the moment of every pending bid.
    m_parts.Scheduler.Rearm();
}

MyDictionary& DialogCommands::WebShortcuts()
{
    return gdicURLS();
}

int DialogCommands::UrlMenuItemCount() const
{
    return gdicURLS().Count();
}

void DialogCommands::LoadURLMenuItems()
{
    m_parts.Web.LoadURLMenuItems();
}

bool DialogCommands::AddWebShortcut(QWidget* parent)
{
    // The dialog gets a callback that reloads the web shortcut menu. True only when it ends
    // Accepted, whether the user or a queued DialogSeam result accepted it.
    frmAddURL dialog([this] { m_parts.Web.LoadURLMenuItems(); }, parent);
    return DialogSeam::Exec(dialog) == QDialog::Accepted;
}

void DialogCommands::OpenWebShortcut(const QString& url, bool oneBrowserInstance)
{
    OpenWebPage(url, oneBrowserInstance);
}

bool DialogCommands::RefreshTimerEnabled() const
{
    return m_parts.Shell.RefreshTimerEnabled();
}

void DialogCommands::SetRefreshTimerEnabled(bool enabled)
{
    m_parts.Shell.SetRefreshTimerEnabled(enabled);
}
