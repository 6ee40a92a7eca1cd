/*
 * Runs the main window's three bid commands on the listing in the grid's selected row, and answers
 * the bid dialog's calls through BidEntryHost. Each command looks up the selected item number in
 * the open list and stops when there is no list or no such listing. Each command catches only
 * std::exception, and only logs it. Bids and rearming go to the window's snipe scheduler, and row
 * updates go to the refresh cycle or to a full repopulate of the grid.
 */
#include "BidCommands.h"

#include "AuctionGridView.h"
#include "DialogSeam.h"
#include "MainCommands.h"
#include "bidding/PendingBid.h"
#include "bidding/SnipeGroup.h"
#include "core/Auctions.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "GridController.h"
#include "AuctionsDocument.h"
#include "MainCommandTable.h"
#include "RefreshController.h"
#include "engine/SnipeScheduler.h"
#include "frmAuctions.h"

#include <QAction>

using namespace Qt::Literals::StringLiterals;
using namespace PendingBid;

BidCommands::BidCommands(frmAuctions& window) : QObject(&window), m_window(window)
{
    setObjectName(u"BidCommands"_s);
}

QString BidCommands::SelectedNumber() const
{
    // Both the grid part and its view may be missing; then the number is empty.
    const AuctionGridView* grid = m_window.Parts().Grid ? m_window.Parts().Grid->View() : nullptr;
    return grid ? grid->ItemNumberAt(grid->SelectedCurrentRow()) : QString();
}

Auctions* BidCommands::BidList()
{
    // nullptr while no auctions file is open, which every command checks before using the list.
    return m_window.Parts().Document->List();
}

int BidCommands::PlaceBidNow(Auction& auction)
{
    // Through the engine: the bid waits for eBay on a thread of its own, and a snipe due meanwhile fires.
    return m_window.Parts().Scheduler->PlaceBidAndWait(auction);
}

void BidCommands::RefreshGridRow(const QString& number)
{
    // Only the one row is redrawn, with the settings as they are now, rather than the whole grid.
    m_window.Parts().Refresh->Cycle().UpdateRows({number}, CurrentSettings());
}

void BidCommands::PendingBidStored(const QString& number)
{
    Q_UNUSED(number);
    // The number is not used: any stored bid makes the scheduler rearm from the list as a whole.
    m_window.Parts().Scheduler->Rearm();
}

void BidCommands::ShowClockSettings()
{
    // Only emits; whatever is connected to ClockSettingsRequested opens the options dialog.
    emit ClockSettingsRequested();
}

void BidCommands::mnuActionBid_Click()
{
    // While the dialog is open the list is not refreshed under it; the snipe timer runs on.
    RefreshPause pause(m_window);
    try {
        const QString number = SelectedNumber();
        Auctions* list = BidList();
        const Auction* a = list ? list->Item(number) : nullptr;
        // A fixed-price listing gets an information box instead of the bid dialog.
        if (a && a->EBayNonAuctionItem()) {
            DialogSeam::MessageBox(&m_window, Str(Text::kFixedPriceTitle), Str(Text::kFixedPrice),
                                   UiHooks::Icon::Information, UiHooks::Buttons::Ok);
        } else if (a) {
            // The dialog gets this object as its host, so its calls into the list and the engine
            // come back here.
            frmBidEntry::ShowFor(*this, number, &m_window);
            // The status the dialog left shows at once.
            m_window.PopulateGrid();
        }
    } catch (const std::exception& e) {
        LogError(Str(Text::kBidContext), e);
    }
}

void BidCommands::mnuActionBidCancel_Click()
{
    const QString ctx = Str(Text::kCancelContext);
    try {
        const QString number = SelectedNumber();
        Auctions* list = BidList();
        Auction* a = list ? list->Item(number) : nullptr;
        if (!a)
            return;
        QAction* item = m_window.Parts().Commands->Action(Command::BidCancel);
        // The command's caption tells which of its two meanings is in effect. When it reads
        // kClearOutbidColor, an outbid mark is being cleared; otherwise a pending bid is removed.
        // Both go through ClearBid, and only the log words differ.
        const bool clearing = item && item->text() == QStringView(CommandText::kClearOutbidColor);
        LogIt(ctx, Str(clearing ? Text::kClearing : Text::kRemoving) + a->Number() + u"..."_s);
        ClearBid(*a);
        m_window.PopulateGrid();
        LogIt(ctx, Str(clearing ? Text::kInfoRemoved : Text::kRemoved) + number);
        // The caption goes back to the cancel wording after either case.
        if (item)
            item->setText(Str(Text::kCancelCaption));
        // Rearmed after the bid is cleared, so the scheduler works from the changed listing.
        m_window.Parts().Scheduler->Rearm();
    } catch (const std::exception& e) {
        LogError(ctx, e);
    }
}

void BidCommands::mnuActionViewBid_Click()
{
    try {
        const QString number = SelectedNumber();
        Auctions* list = BidList();
        const Auction* a = list ? list->Item(number) : nullptr;
        if (!a)
            return;
        // The title comes from the listing's status. The text is its status at the current time
        // differential, followed by the snipe group's sentence for the user's eBay ID.
        DialogSeam::MessageBox(&m_window, StatusTitle(*a),
                               StatusText(*a, TimeDifferential()) +
                                   SnipeGroup::StatusSentence(*a, *list, CurrentSettings().EbayID),
                               UiHooks::Icon::Information, UiHooks::Buttons::Ok);
    } catch (const std::exception& e) {
        LogError(Str(Text::kViewContext), e);
    }
}
