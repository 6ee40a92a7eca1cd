#pragma once

#include "core/TextHelpers.h"

#include <QString>

class Auction;
class Auctions;

// The commands of the main window. Each is one QAction that the menu, the toolbar and the Action menu's
// pop-up share; MainCommandTable::Table() gives each its menu item, caption, toolbar button, context and
// enable rule.
enum class Command {
    FileNew,
    FileOpen,
    FileSaveAs,
    FileExport,
    FilePrint,
    FilePrintPdf,
    FileExit,
    OpenAuctionPage,
    RowDelete,
    RowUpdate,
    Bid,
    BidCancel,
    // The toolbar's "CancelBid": it runs the cancel command but has an enable rule of its own.
    CancelBidButton,
    ViewBid,
    BidHistory,
    ProfitTracking,
    Notes,
    PriceHistory,
    MassAddEbay,
    ToolsSynch,
    ToolsCheckUpdates,
    ToolsOptions,
    HelpContents,
    HelpIndex,
    HelpWeb,
    HelpAbout,
    Count
};

// What the enable rules look at: the list and the grid's current row.
struct RowState
{
    // The list holds at least one listing.
    bool AnyListing = false;
    // The current row is selected and shows a listing of the list (not the header, not an empty grid).
    bool ListingRow = false;
    // Its bid status is "PENDING".
    bool Pending = false;
    // It counts as out-bid: the cancel command then clears the row's out-bid colour.
    bool OutBid = false;
    // Its page said the listing has ended ("Auction Ended", "Item Ended").
    bool Ended = false;
};

// The state of a row: current is the listing of the selected current row, or nullptr for none.
RowState RowStateOf(const Auctions* list, const Auction* current, const QString& ebayId);

// What the add box keeps of a text typed or pasted into it: an item page's address becomes its item number
// ("item=<digits>", ".../itm/<digits>", ".../itm/<title>/<digits>", over http or https), and a number stays;
// anything else empties the box.
QString AddBoxText(const QString& text);

// The enable rules of the table.
namespace EnableRule {
bool AnyListing(const RowState& s);
bool ListingRow(const RowState& s);
bool OpenListingRow(const RowState& s);
// Update Selected Row(s) Only: an open listing, or any listing while no listing row is current.
bool RowUpdate(const RowState& s);
bool PendingRow(const RowState& s);
// The cancel item: cancels a pending bid or clears the out-bid colour.
bool CancelOrClear(const RowState& s);
} // namespace EnableRule

namespace CommandText {
inline constexpr char16_t kCancelPendingBid[] = u"Cancel pending bid";
inline constexpr char16_t kClearOutbidColor[] = u"&Clear out-bid color coding";
} // namespace CommandText
