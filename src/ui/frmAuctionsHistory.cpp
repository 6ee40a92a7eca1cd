// The main window's Price History command.

#include "frmAuctions.h"

#include "DialogSeam.h"
#include "core/Auction.h"
#include "core/BidStatus.h"
#include "engine/SnipeRules.h"
#include "frmPriceHistory.h"
#include "history/HistoryStore.h"
#include "web/ItemRefresh.h"

void frmAuctions::mnuActionPriceHistory_Click()
{
    // With no selected listing the command does nothing.
    const Auction* listing = SelectedListing();
    if (!listing)
        return;
    RefreshPause pause(*this);
    PriceHistoryInput input;
    input.Number = listing->Number().trimmed();
    input.Title = listing->Description().trimmed();
    input.Currency = listing->AuctionCurrency().trimmed();
    // A snipe is passed only for a pending bid, with its amount and planned time.
    if (BidStatus::IsPending(*listing))
        input.Snipe = PendingSnipe{listing->MyBidAmount(), listing->MyBidWhenToPlace()};
    input.HistoryFile = HistoryStore::PathFor(CurrentAuctionsFile());
    input.Histories = SimilarListings::AllHistories();
    // The current file's history is added if AllHistories lacks it, so its listings are always
    // searched.
    if (!input.Histories.contains(input.HistoryFile))
        input.Histories << input.HistoryFile;
    input.EbayNow = EbayNowFor(RefreshTimeDifferential());
    frmPriceHistory window(std::move(input), this);
    // The window is modal, and the pause is held until it closes.
    DialogSeam::Exec(window);
}
