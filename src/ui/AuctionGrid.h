#pragma once

#include "core/DateTime.h"
#include "core/Money.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

class Auction;
class Auctions;
struct Settings;

// What the grid of the main window shows, decided without widgets: the rows a rebuild produces from the
// list, the change alerts it raises on the way, and the texts and colours of every row. The main window
// copies the rows into its table; tests read them directly.

// Which listings are shown: the values stored as Preference/Filter.
enum class DisplayFilter { All = 1, Open = 2, Closed = 3 };

// The four configurable row colours, 0x00BBGGRR.
struct GridColors
{
    quint32 Pending = 0x00FFFF;
    quint32 OutBid = 0x0000FF;
    quint32 BelowReserve = 0xFFFF00;
    quint32 HighBidder = 0x00FF00;
};

// The grid's columns.
namespace GridColumn {
enum : int {
    Number = 0,
    Hidden = 1,
    Description = 2,
    HighBid = 3,
    Bids = 4,
    Qty = 5,
    Profit = 6,
    MyProxy = 7,
    TimeRemaining = 8,
    Count = 9
};
}

// One shown listing. Formatting applies to columns 2 to 8; column 0 is drawn like a heading.
struct GridRow
{
    std::array<QString, GridColumn::Count> Text;
    bool Bold = false;
    std::optional<quint32> Background; // none: the grid's white
    quint32 TextColor = 0x000000;      // 0x00BBGGRR, or the application-workspace system colour
    bool NotesIcon = false;
    QString Notes; // trimmed, for the tooltip
    QString Group; // the snipe group ("name" or "name:N"), for the mark and the tooltip
    // The end in eBay time while the listing shows eBay's time left, for the countdown between refreshes.
    std::optional<DateTime> CountdownEnd;
    // The moment of a pending snipe in eBay time, for the "My Proxy" tooltip.
    std::optional<DateTime> SnipeAt;
};

// What a rebuild reaches outside the list. The main window passes its alert window and sounds.
class GridEvents
{
public:
    virtual ~GridEvents() = default;
    virtual void RaiseAlert(const QString& message) = 0;
    // True when the sound was played.
    virtual bool PlayWave(const QString& path) = 0;
    virtual void Beep() = 0;
    virtual bool AlertWindowVisible() const = 0;
    // A won listing, on the desktop at high urgency (whatever the alert level but None).
    virtual void NotifyWin(const QString& message);
};

namespace GridText {
inline constexpr char16_t kContext[] = u"frmAuctions.PopulateGrid";
inline constexpr char16_t kPopulating[] = u"Populating auctions grid entries";
inline constexpr char16_t kNA[] = u"N/A";
inline constexpr char16_t kNotesLead[] = u"     ";
inline constexpr char16_t kReserveNotMet[] = u"RESERVE NOT MET";
inline constexpr char16_t kReserveMet[] = u"RESERVE MET";
inline constexpr char16_t kReserveNotMetShown[] = u" (reserve not met)";
inline constexpr char16_t kReserveMetShown[] = u" (reserve met)";
inline constexpr char16_t kInvalidDescription[] = u"** ERROR: AUCTION INVALID OR CANCELLED **";
inline constexpr char16_t kDollarPicture[] = u"$###,###,###,##0.00";
inline constexpr char16_t kCurrencyPicture[] = u"###,###,###,##0.00";
inline constexpr char16_t kQuantityPicture[] = u"########0";
inline constexpr char16_t kWonDollarPicture[] = u"$###,###,###.00";
inline constexpr char16_t kWonCurrencyPicture[] = u" ###,###,###.00";
inline constexpr char16_t kCongratulations[] = u"*** CONGRATULATIONS!!! You won eBay auction ";
inline constexpr char16_t kBidChange[] = u"Bid change in eBay auction ";
inline constexpr char16_t kOutbidOn[] = u"You were outbid on item ";
inline constexpr char16_t kNoteBreak[] = u"&!";
inline constexpr char16_t kSnipeTip[] = u"Snipe fires at {ebay} eBay time ({local} here), in {left}";
inline constexpr char16_t kSnipeTipDue[] = u"Snipe fires at {ebay} eBay time ({local} here), due now";
inline constexpr char16_t kGroupTip[] = u"Snipe group: {G}";
inline constexpr char16_t kNotesTip[] = u"Item notes: {N}";
inline constexpr char16_t kEmptyHint[] =
    u"No auctions yet. To begin, type or paste an eBay item number into the box below and choose "
    u"\"Add eBay Auction\"; add many at once with Action > \"Mass Add eBay Auctions...\"; or open an "
    u"auctions file with File > \"Open...\".";
inline constexpr char16_t kSnipeTipPicture[] = u"m/d/yyyy h:mm:ss AMPM";
inline constexpr char16_t kDaysLeft[] = u"{d} days {h} hours +";
inline constexpr char16_t kHoursLeft[] = u"{h} hours {m} mins";
inline constexpr char16_t kMinsLeft[] = u"{m} mins {s} secs";
} // namespace GridText

// The time left as eBay words it: "1 days 23 hours +", "3 hours 5 mins", "3 mins 59 secs"; "Auction Ended"
// once nothing is left.
QString TimeLeftText(int64_t secondsLeft);
// The end to count down to: the listing's end time, while its time-remaining text is eBay's count of time
// left (not an end, not a date); nullopt otherwise.
std::optional<DateTime> CountdownEnd(const Auction& auction);
// The time left of a shown row at eBay time now, or nullopt when the row does not count down.
std::optional<QString> CountdownText(const GridRow& row, const DateTime& ebayNow);
// The tooltip of a pending snipe's "My Proxy" cell: when it fires in eBay and local time, and how long until.
QString SnipeTipText(const DateTime& snipeAt, const DateTime& ebayNow, const DateTime& localNow);

// The headings of row 0.
const std::array<QString, GridColumn::Count>& GridHeadings();

// A listing is closed when its time-remaining text contains "END" in any letter case.
bool IsClosedListing(const Auction& auction);
bool PassesFilter(const Auction& auction, DisplayFilter filter);
DisplayFilter FilterFromSetting(const QString& value);
QString FilterSettingText(DisplayFilter filter);

// A money value in the listing's currency: "$1,234.50" for USD, "GBP 1,234.50", "C $1,234.50".
QString GridMoneyText(Money value, const QString& currency);
// The description cell: the notes lead when shown, the description, the US-dollar figure, the reserve.
QString GridDescriptionText(const Auction& auction, bool showIcons);
// Whether the user holds the high bid: the trimmed high bidder, not empty, equals the eBay ID or the bid's
// user ID, letter case ignored.
bool UserIsHighBidder(const Auction& auction, const QString& ebayId);

// The texts of a shown row (before its formatting).
GridRow GridRowTexts(Auction& auction, const Settings& settings);
// The formatting of a row; may set the listing's MyBidStatus to "PLACED" and clear AlertRaised.
void FormatGridRow(GridRow& row, Auction& auction, const Settings& settings, const GridColors& colors,
                   bool alertWindowVisible);
// The change handling of a listing whose change flag is set (alerts, sounds; sets AlertRaised).
void HandleGridChange(Auction& auction, const Settings& settings, bool loadingAuctions, GridEvents& events);

// One rebuild of the rows: walks the list in order, handles every change flag (shown or not) and clears
// it, and returns the rows that pass the filter. Does not save.
QList<GridRow> BuildGridRows(Auctions& list, const Settings& settings, DisplayFilter filter,
                             const GridColors& colors, bool loadingAuctions, GridEvents& events);

// The column field names Auctions::Sort takes; empty for the hidden column.
QString SortFieldForColumn(int column);

// Column widths in twips for a grid W twips wide: columns 2 to 7 take their shares of the width beside the
// item-number column (at least 1000 twips), the others are left alone. With the widths the headings need
// (minimums), a narrower column is widened to its heading and the description gives the room (down to half
// its share); the last column's need is met the same way, reckoned with a scroll bar.
std::array<int, GridColumn::Count>
ResizedColumnWidths(int gridWidthTwips, const std::array<int, GridColumn::Count>& current,
                    const std::array<int, GridColumn::Count>& minimums = {});
// The width of column 8: W - S - 355 with a vertical scroll bar, W - S - 100 without; never below 0.
int LastColumnWidth(int gridWidthTwips, const std::array<int, GridColumn::Count>& widths, bool scrollBar);
// Whether the grid shows a vertical scroll bar: its height is below row 0's height times the rows plus 75.
bool GridNeedsScrollBar(int gridHeightTwips, int rowHeightTwips, int rows);
// Start-up widths in twips.
const std::array<int, GridColumn::Count>& StartupColumnWidths();
