/*
 * Turns the auction list into grid rows and works out the grid's column widths. BuildGridRows
 * walks the list once: a listing whose bids changed is first handed to HandleGridChange, which
 * sends a win notice, a sound or an alert through GridEvents; then its change flag is cleared, the
 * display filter applied, its texts built by GridRowTexts and its colours and weight set by
 * FormatGridRow. Countdown and snipe-tip texts are reckoned later from a row's stored times
 * against the current eBay time.
 */
#include "AuctionGrid.h"

#include "Colors.h"
#include "DesktopNotifier.h"
#include "bidding/SnipeGroup.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Formats.h"
#include "core/Settings.h"
#include "core/Text.h"

#include <QRegularExpression>
#include <cmath>

using namespace GridText;
using namespace Qt::Literals::StringLiterals;

namespace {

// The price of a won listing: the won format has no leading-zero digit, so a price under 1 shows as $.50.
QString WonPriceText(const Auction& a)
{
    if (a.AuctionCurrency() == u"USD")
        return Formats::FormatMoney(a.CurrentPrice(), Str(kWonDollarPicture));
    return a.AuctionCurrency() + Formats::FormatMoney(a.CurrentPrice(), Str(kWonCurrencyPicture));
}

bool ListingWon(const Auction& a, const QString& ebayId)
{
    // A listing still running, or ended below reserve, is never a win.
    if (!ListingRules::HasEnded(a) || a.ReserveStatus() == QStringView(kReserveNotMet))
        return false;
    // The win is told with letter case, unlike the row's colour.
    return ListingRules::IsUserHighBidder(a, ebayId, Qt::CaseSensitive);
}

} // namespace

std::optional<DateTime> CountdownEnd(const Auction& a)
{
    // eBay's own count: "2 days 4 hours +", "5 hours 3 mins", "3 mins 59 secs".
    static const QRegularExpression counting(u"^\\d+ (days?|hours?|mins?|secs?)\\b"_s);
    // Only a remaining time in eBay's counting form gives a countdown; the end is whatever
    // DateTime::FromText makes of the end time.
    if (!counting.match(a.TimeRemaining().trimmed()).hasMatch())
        return std::nullopt;
    return DateTime::FromText(a.EndTime().trimmed());
}

std::optional<QString> CountdownText(const GridRow& row, const DateTime& ebayNow)
{
    if (!row.CountdownEnd)
        return std::nullopt;
    // Whole seconds left, rounded up, so the last second reads "0 mins 1 secs" and not the end.
    const int64_t ms = ebayNow.MSecsTo(*row.CountdownEnd);
    // 1500 ms left gives 2 seconds, 1000 gives 1, 1 gives 1; zero or past gives 0.
    return TimeLeftText(ms <= 0 ? 0 : (ms + 999) / 1000);
}

QString SnipeTipText(const DateTime& snipeAt, const DateTime& ebayNow, const DateTime& localNow)
{
    // The snipe time moved by the gap between the clocks: eBay 10:00, local 13:00 and a snipe at
    // 10:30 give 13:30 local.
    const DateTime local = snipeAt.AddMSecs(ebayNow.MSecsTo(localNow));
    const QString picture = Str(kSnipeTipPicture);
    const int64_t ms = ebayNow.MSecsTo(snipeAt);
    QHash<QString, QString> values = {{u"ebay"_s, Formats::FormatDate(snipeAt, picture)},
                                      {u"local"_s, Formats::FormatDate(local, picture)}};
    // A snipe time already reached uses the due text, with no time left.
    if (ms <= 0)
        return Fill(kSnipeTipDue, values);
    values.insert(u"left"_s, TimeLeftText((ms + 999) / 1000).remove(u" +"_s));
    return Fill(kSnipeTip, values);
}

const std::array<QString, GridColumn::Count>& GridHeadings()
{
    static const std::array<QString, GridColumn::Count> headings = {
        u"Item #"_s,   QString(),     u"Brief Description of Item"_s,
        u"High Bid"_s, u"Bids"_s,     u"Qty"_s,
        u"Profit"_s,   u"My Proxy"_s, u"Time Remaining"_s};
    return headings;
}

bool IsClosedListing(const Auction& auction)
{
    // Any remaining-time text holding "END" in any case counts as closed.
    return auction.TimeRemaining().toUpper().contains(u"END"_s);
}

bool PassesFilter(const Auction& auction, DisplayFilter filter)
{
    switch (filter) {
    case DisplayFilter::Open:
        return !IsClosedListing(auction);
    case DisplayFilter::Closed:
        return IsClosedListing(auction);
    case DisplayFilter::All:
        break;
    }
    return true;
}

DisplayFilter FilterFromSetting(const QString& value)
{
    if (value == u"2")
        return DisplayFilter::Open;
    if (value == u"3")
        return DisplayFilter::Closed;
    return DisplayFilter::All;
}

QString FilterSettingText(DisplayFilter filter)
{
    return QString::number(static_cast<int>(filter));
}

QString GridMoneyText(Money value, const QString& currency)
{
    if (currency == u"USD")
        return Formats::FormatMoney(value, Str(kDollarPicture));
    // Other currency codes go before the amount, with a space unless the code ends in '$'.
    if (!currency.endsWith(u'$'))
        return currency + Formats::FormatMoney(value, u' ' + Str(kCurrencyPicture));
    return currency + Formats::FormatMoney(value, Str(kCurrencyPicture));
}

QString GridDescriptionText(const Auction& a, bool showIcons)
{
    QString text;
    // The notes lead is what GridRowTexts later checks to set NotesIcon.
    if (showIcons && !a.Notes().trimmed().isEmpty())
        text = Str(kNotesLead);
    text += a.Description().trimmed();
    if (a.AuctionCurrency() != u"USD" && !a.PriceInUSD().IsZero())
        text += u" ("_s + Formats::FormatMoney(a.PriceInUSD(), Str(kDollarPicture)) + u')';
    if (a.ReserveStatus() == QStringView(kReserveNotMet))
        text += Str(kReserveNotMetShown);
    else if (a.ReserveStatus() == QStringView(kReserveMet))
        text += Str(kReserveMetShown);
    return text;
}

bool UserIsHighBidder(const Auction& a, const QString& ebayId)
{
    return ListingRules::IsUserHighBidder(a, ebayId);
}

GridRow GridRowTexts(Auction& a, const Settings& settings)
{
    GridRow row;
    auto& t = row.Text;
    const QString currency = a.AuctionCurrency();
    t[GridColumn::Number] = a.Number().trimmed();
    t[GridColumn::Description] = GridDescriptionText(a, settings.ShowIcons);
    t[GridColumn::HighBid] = GridMoneyText(a.CurrentPrice(), currency);
    t[GridColumn::Bids] = a.Bids() == -1 ? Str(kNA) : QString::number(a.Bids());
    t[GridColumn::Qty] = Formats::FormatNumber(qint64(a.Quantity()), Str(kQuantityPicture));
    t[GridColumn::Profit] =
        a.TrackingProfit() ? Formats::FormatMoney(a.CurrentProfit(), Str(kDollarPicture)) : Str(kNA);
    // A proxy of zero or less means no bid of the user's and shows as not available.
    t[GridColumn::MyProxy] = a.MyBidAmount() > Money() ? GridMoneyText(a.MyBidAmount(), currency) : Str(kNA);
    t[GridColumn::TimeRemaining] = a.TimeRemaining().trimmed();
    row.NotesIcon = t[GridColumn::Description].startsWith(Str(kNotesLead));
    row.Notes = a.Notes().trimmed().replace(Str(kNoteBreak), u"  "_s);
    row.CountdownEnd = CountdownEnd(a);
    if (const auto group = SnipeGroup::Of(a))
        row.Group = SnipeGroup::Format(*group);
    // A snipe time is kept only for a pending bid; a zero time means none.
    if (BidStatus::IsPending(a) && !a.MyBidWhenToPlace().IsZero())
        row.SnipeAt = a.MyBidWhenToPlace();
    return row;
}

// Steps run in order, later ones overriding colour and weight; the text colour arrives preset by
// the caller.
void FormatGridRow(GridRow& row, Auction& a, const Settings& settings, const GridColors& colors,
                   bool alertWindowVisible)
{
    // 1. Bold for a marked row or a listing eBay no longer knows.
    row.Bold = a.Flagged() || a.Description() == QStringView(kInvalidDescription);

    // 2. Background from the bid status.
    const bool high = UserIsHighBidder(a, settings.EbayID);
    row.Background.reset();
    if (BidStatus::IsPending(a)) {
        row.Background = colors.Pending;
    } else if (high && a.ReserveStatus().trimmed() == QStringView(kReserveNotMet)) {
        row.Background = colors.BelowReserve;
    } else if (high) {
        row.Background = colors.HighBidder;
        // Being high bidder also records the bid as placed on the auction itself, so formatting
        // changes the data.
        a.SetMyBidStatus(QString::fromUtf16(BidStatus::kPlaced));
    } else if (ListingRules::CountsAsOutbid(a, settings.EbayID)) {
        row.Background = colors.OutBid;
    } else if (BidStatus::Is(a, BidStatus::kPlaced)) {
        // Placed in a private auction, whose high bidder nobody can see.
        row.Background = colors.HighBidder;
    }
    // A white background is dropped so the grid's default shows.
    if (row.Background && *row.Background == Colors::kWhite)
        row.Background.reset();

    // 3. A bid that failed.
    const bool bidError = BidStatus::IsBidError(a);
    if (bidError) {
        row.TextColor = Colors::kRed;
        row.Bold = true;
    }

    // 4. Changed rows stay blue while their alert is on the screen.
    if (a.AlertRaised()) {
        // Blue stays while the alert window is up; once it is gone the blue turns black and the
        // alert mark is cleared.
        if (alertWindowVisible) {
            row.TextColor = Colors::kBlue;
        } else {
            if (row.TextColor == Colors::kBlue)
                row.TextColor = Colors::kBlack;
            a.SetAlertRaised(false);
        }
    }

    // 5. A listing whose last refresh failed is greyed.
    if (a.LastRefreshFailed() && !bidError) {
        row.TextColor = Colors::kAppWorkspace;
        row.Bold = true;
    }
}

void GridEvents::NotifyWin(const QString& message)
{
    Notifications().Notify(message, DesktopNotifier::Urgency::Critical);
}

void HandleGridChange(Auction& a, const Settings& settings, bool loadingAuctions, GridEvents& events)
{
    const bool won = ListingWon(a, settings.EbayID);
    const QString congratulations = Str(kCongratulations) + a.Number() + u" - "_s +
                                    a.Description().trimmed() + u" for "_s + WonPriceText(a);
    // The win notice skips loading and alerts-off, but otherwise ignores the alert level.
    if (won && !loadingAuctions && !settings.AlertNone)
        events.NotifyWin(congratulations);
    // Quiet modes raise no alert; with sounds on the bid-change sound plays, falling back to a
    // beep.
    if (settings.AlertNone || settings.AlertSnipeResultOnly || loadingAuctions) {
        if (settings.PlaySounds && !events.PlayWave(settings.BidChangeSoundFile))
            events.Beep();
        return;
    }
    const QString message =
        won ? congratulations : Str(kBidChange) + a.Number() + u" - "_s + a.Description().trimmed();
    // The level decides: every change; only listings the user bid on, sells or last bid as; or
    // only an outbid one. Each raised alert marks the auction so its row stays blue.
    if (settings.AlertAllChanges) {
        events.RaiseAlert(message);
        a.SetAlertRaised(true);
    } else if (settings.AlertMyAuctions) {
        const QString id = settings.EbayID.trimmed();
        if (a.MyBidAmount() > Money() || id == a.Seller().trimmed() || id == a.MyBidUserID().trimmed()) {
            events.RaiseAlert(message);
            a.SetAlertRaised(true);
        }
    } else if (BidStatus::Is(a, BidStatus::kOutbid)) {
        events.RaiseAlert(Str(kOutbidOn) + a.Number() + u" ("_s + a.Description() + u')');
        a.SetAlertRaised(true);
    }
}

QList<GridRow> BuildGridRows(Auctions& list, const Settings& settings, DisplayFilter filter,
                             const GridColors& colors, bool loadingAuctions, GridEvents& events)
{
    // An alert lets window events run, and they may change the list: walk the numbers as they were and
    // skip any listing that went meanwhile.
    QStringList numbers;
    numbers.reserve(list.Count());
    for (const Auction& a : list)
        numbers << a.Number();

    QList<GridRow> rows;
    rows.reserve(numbers.size());
    for (const QString& number : numbers) {
        if (!list.Contains(number))
            continue;
        Auction& a = *list.Item(number);
        const bool changed = a.BidsChangeFlag();
        if (changed)
            HandleGridChange(a, settings, loadingAuctions, events);
        // Cleared even when the filter hides the listing, so each change is handled once.
        a.SetBidsChangeFlag(false);
        if (!PassesFilter(a, filter))
            continue;
        GridRow row = GridRowTexts(a, settings);
        row.TextColor = changed ? Colors::kBlue : Colors::kBlack;
        FormatGridRow(row, a, settings, colors, events.AlertWindowVisible());
        rows << std::move(row);
    }
    return rows;
}

QString SortFieldForColumn(int column)
{
    switch (column) {
    case GridColumn::Number:
        return u"Number"_s;
    case GridColumn::Description:
        return u"Description"_s;
    case GridColumn::HighBid:
        return u"CurrentPrice"_s;
    case GridColumn::Bids:
        return u"Bids"_s;
    case GridColumn::Qty:
        return u"Quantity"_s;
    case GridColumn::Profit:
        return u"CurrentProfit"_s;
    case GridColumn::MyProxy:
        return u"Proxy"_s;
    case GridColumn::TimeRemaining:
        return u"EndTime"_s;
    default:
        return QString();
    }
}

std::array<int, GridColumn::Count> ResizedColumnWidths(int w,
                                                       const std::array<int, GridColumn::Count>& current,
                                                       const std::array<int, GridColumn::Count>& minimums)
{
    // Shares of the width beside the item-number column, in 8380ths. The item-number column was 1000 twips
    // in the design; it is wider where the font needs it, and the shares are of what it leaves.
    static constexpr std::array<int, 6> kShares = {3768, 828, 444, 444, 684, 720};
    std::array<int, GridColumn::Count> widths = current;
    widths[GridColumn::Hidden] = 0;
    // The item-number column counts as at least 1000, plus 5. With w 10000 and number 1000 the
    // rest is 8995, and the description gets lround(8995 × 3768 / 8380) = 4045.
    const int beside = std::max(1000, current[GridColumn::Number]) + 5;
    // The shares cover Description to My Proxy; Time Remaining keeps its current width and is
    // checked through LastColumnWidth.
    for (int i = 0; i < 6; ++i)
        widths[GridColumn::Description + i] =
            static_cast<int>(std::lround(double(w - beside) * kShares[i] / 8380.0));

    // Headings the font makes wider than their share take the room from the description.
    int deficit = 0;
    for (int c = GridColumn::HighBid; c < GridColumn::TimeRemaining; ++c) {
        if (widths[c] < minimums[c]) {
            deficit += minimums[c] - widths[c];
            widths[c] = minimums[c];
        }
    }
    deficit += std::max(0, minimums[GridColumn::TimeRemaining] - LastColumnWidth(w, widths, true));
    const int description = widths[GridColumn::Description];
    // The description gives up the deficit but keeps at least half: 4045 with a deficit of 300
    // becomes 3745, with 2500 becomes 2022.
    widths[GridColumn::Description] = std::max(description - deficit, description / 2);
    return widths;
}

int LastColumnWidth(int w, const std::array<int, GridColumn::Count>& widths, bool scrollBar)
{
    int sum = 0;
    for (int i = 0; i < GridColumn::TimeRemaining; ++i)
        sum += widths[i];
    // What the earlier columns leave, less 355 with a scroll bar or 100 without, never below 0.
    return std::max(0, w - sum - (scrollBar ? 355 : 100));
}

bool GridNeedsScrollBar(int gridHeight, int rowHeight, int rows)
{
    // 20 rows of 240 need a scroll bar in a grid lower than 4875.
    return gridHeight < rowHeight * rows + 75;
}

const std::array<int, GridColumn::Count>& StartupColumnWidths()
{
    static const std::array<int, GridColumn::Count> widths = {1000, 0, 4710, 1040, 550, 550, 850, 900, 1775};
    return widths;
}
