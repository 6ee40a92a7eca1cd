// Action > "P&rice History...": the Price History window on the selected listing.

#include "DialogCommands.h"

#include "AuctionsDocument.h"
#include "DialogSeam.h"
#include "MainWindowShell.h"
#include "core/Auction.h"
#include "core/BidStatus.h"
#include "engine/SnipeRules.h"
#include "frmPriceHistory.h"
#include "history/HistoryStore.h"
#include "web/ItemRefresh.h"

#include <QMainWindow>

void DialogCommands::mnuActionPriceHistory_Click()
{
    const Auction* listing = SelectedListing();
    if (!listing)
        return;
    // The pause lives until the function returns, so it spans the whole modal window.
    RefreshPause pause(m_parts.Shell);
    PriceHistoryInput input;
    input.Number = listing->Number().trimmed();
    input.Title = listing->Description().trimmed();
    input.Currency = listing->AuctionCurrency().trimmed();
    // The bid amount and time are passed only for a listing that BidStatus counts as pending.
    if (BidStatus::IsPending(*listing))
        input.Snipe = PendingSnipe{listing->MyBidAmount(), listing->MyBidWhenToPlace()};
    input.HistoryFile = HistoryStore::PathFor(m_parts.Document.CurrentAuctionsFile());
    input.Histories = SimilarListings::AllHistories();
    // The open file's history is appended when it is missing, so the window always offers it.
    if (!input.Histories.contains(input.HistoryFile))
        input.Histories << input.HistoryFile;
    input.EbayNow = EbayNowFor(RefreshTimeDifferential());
    frmPriceHistory window(std::move(input), m_parts.Shell.Window());
    DialogSeam::Exec(window);
}
