// The main window's side of the options, notes and sale options dialogs: the commands that open them and
// what the dialogs reach of the window.

#include "frmAuctions.h"

#include "AuctionGridView.h"
#include "DialogSeam.h"
#include "NoteText.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "core/WebPages.h"
#include "frmAddURL.h"
#include "frmNotes.h"
#include "frmOptions.h"
#include "profit/ProfitInfo.h"
#include "web/HttpTransport.h"

using namespace Qt::Literals::StringLiterals;

void frmAuctions::OpenOptions(int tab, const QString& focusControl)
{
    // The countdown waits while the options change under it (and stays stopped for a dialog that had
    // already stopped it).
    const bool wasRunning = RefreshTimerEnabled();
    SetRefreshTimerEnabled(false);
    RunLogged(u"frmAuctions.mnuToolsOptions_Click"_s,
              [&] { frmOptions::ShowOptions(*this, this, tab, focusControl); });
    SetRefreshTimerEnabled(wasRunning);
}

void frmAuctions::mnuToolsOptions_Click()
{
    OpenOptions();
}

void frmAuctions::mnuActionNotes_Click()
{
    RefreshPause pause(*this);
    RunLogged(Str(NotesText::kOpeningContext), [&] {
        LogIt(Str(NotesText::kOpeningContext), Str(NotesText::kOpening));
        frmNotes notes(
            m_auctions.get(), m_grid->ItemNumberAt(m_grid->SelectedCurrentRow()), [this] { PopulateGrid(); },
            this);
        DialogSeam::Exec(notes);
    });
}

void frmAuctions::mnuActionProfitTracking_Click()
{
    RefreshPause pause(*this);
    RunLogged(Str(SaleOptionsText::kMenuContext), [&] {
        // Set before the dialog opens: it edits the selected listing.
        ProfitInfo.TrackingProfit = true;
        frmEbaySaleOptions::ShowSaleOptions(*this, this);
        InitializeProfitInfo();
    });
}

Auction* frmAuctions::SelectedListing() const
{
    const QString number = m_grid->ItemNumberAt(m_grid->SelectedCurrentRow());
    if (!m_auctions || number.isEmpty() || !m_auctions->Contains(number))
        return nullptr;
    return m_auctions->Item(number);
}

void frmAuctions::RestartRefreshCountdown()
{
    m_cycle.RefreshTicks = 0;
}

void frmAuctions::SetNextReSynchTime(const DateTime& when)
{
    m_cycle.NextReSynchTime = when;
}

void frmAuctions::SetNextUpdateCheckTime(const DateTime& when)
{
    m_cycle.NextUpdateCheckTime = when;
}

void frmAuctions::OptionsChanged()
{
    ApplyProxySettings(CurrentSettings());
    // The time-zone settings move eBay time, and with it the moment of every pending bid.
    m_scheduler->Rearm();
}

MyDictionary& frmAuctions::WebShortcuts()
{
    return gdicURLS();
}

int frmAuctions::UrlMenuItemCount() const
{
    return gdicURLS().Count();
}

bool frmAuctions::AddWebShortcut(QWidget* parent)
{
    frmAddURL dialog([this] { LoadURLMenuItems(); }, parent);
    return DialogSeam::Exec(dialog) == QDialog::Accepted;
}

void frmAuctions::OpenWebShortcut(const QString& url, bool oneBrowserInstance)
{
    OpenWebPage(url, oneBrowserInstance);
}
