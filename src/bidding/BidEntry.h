#pragma once

#include "core/DateTime.h"
#include "core/Money.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

class Auction;

// The decisions of the bid entry dialog, kept apart from its widgets: what it proposes, when its OK button
// may be pressed, when a snipe fires, what an immediate bid's result means for the dialog, and what a
// pending bid stores. The dialog (ui/frmBidEntry) only wires these to its controls.
namespace BidEntry {

// --- What the dialog shows at load ---

// "Item {number} - {description}"
QString AuctionText(const Auction& a);
// "This Listing Ends on {dddd}, {m/d/yy} at {h:mm:ss AMPM} US Pacific Coast Time"
QString EndTimeSentence(const DateTime& end, const QLocale& locale = QLocale());
// "(Minimum Bid: ...)" in the listing's currency.
QString MinimumBidText(Money minimumBid, const QString& currency, const QLocale& locale = QLocale());
// The warning shown when the listing is not in US dollars; empty for "USD".
QString CurrencyWarning(const QString& currency);
// The amount proposed: the user's earlier maximum when it still reaches the minimum bid, else the minimum.
QString AmountProposal(Money myBidAmount, Money minimumBid, const QLocale& locale = QLocale());
// An amount in the dialog's form "###,###,##0.00".
QString AmountText(Money amount, const QLocale& locale = QLocale());
// The quantity proposed: "1" unless an earlier bid was for more.
QString QuantityProposal(qint16 myBidQuantity);
// Whether the listing offers more than one item, so the quantity may be changed.
bool QuantityEditable(qint32 listingQuantity);

// The range and start value of the two pickers, in eBay time.
struct PickerRange
{
    DateTime Earliest; // eBay now
    DateTime Latest;   // the listing's end
    DateTime Value;    // the end minus 30 seconds, never before Earliest
};
PickerRange PickersFor(const DateTime& ebayNow, const DateTime& end);
// The pickers' display formats: the dialog's one way of writing a date and time ("m/d/yy h:mm:ss AMPM", the
// end sentence's), with a four-digit year in the date a user types.
QString PickerDateFormat();
QString PickerTimeFormat();
// The earliest time of day the time picker accepts on a given day: eBay now's time on eBay's today.
QTime EarliestTimeOn(const QDate& day, const DateTime& ebayNow);

// --- Reading the boxes ---

// A number as the user may type or be offered it: blanks around it, the locale's decimal separator and
// grouping, or the plain C form. nullopt when it is no number.
std::optional<double> ReadNumber(const QString& text, const QLocale& locale = QLocale());
// The same as money (grouping allowed).
std::optional<Money> ReadAmount(const QString& text, const QLocale& locale = QLocale());
// A delay box: an empty box counts 0; nullopt when the text is no number.
std::optional<double> ReadDelay(const QString& text, const QLocale& locale = QLocale());
// A whole number as the boxes' numbers are rounded (a half to the even neighbour).
std::optional<qint64> ReadWhole(const QString& text, const QLocale& locale = QLocale());

// --- The OK button ---

struct Entry
{
    bool BidNow = false;
    bool ExactTime = false;
    QDate Day;
    QTime Time;
    QString Hours, Minutes, Seconds;
    QString Amount, Quantity;
    QString UserId, Password1, Password2;
};

struct OkDecision
{
    bool Enabled = false;
    // False when the exact date and time is not before the listing's end.
    bool TimeValid = true;
};

// When OK may be pressed: a plausible amount of at least the minimum bid (and above nothing), a quantity
// above 0, the identity with two equal passwords, and a moment: bid now, an exact time before the end, or
// a delay above zero.
OkDecision EvaluateOk(const Entry& entry, Money minimumBid, const DateTime& end,
                      const QLocale& locale = QLocale());

// The exact date and time of the pickers as one eBay-time moment (whole seconds).
DateTime ExactMoment(const QDate& day, const QTime& time);
// Whether an exact moment is before the listing's end.
bool ExactTimeValid(const QDate& day, const QTime& time, const DateTime& end);

// --- The moment of a snipe ---

// The end minus the delay, rounded to whole seconds; fractions of hours, minutes and seconds count.
DateTime MomentByDelay(const DateTime& end, double hours, double minutes, double seconds);
// The moment of the entry in eBay time; nullopt for bid now or a delay box that is no number.
std::optional<DateTime> MomentOf(const Entry& entry, const DateTime& end, const QLocale& locale = QLocale());

// The live line under the moment: when it fires in eBay and local time and how long until then.
// "fires in 2 h 13 min 05 s"; "fires at once" when the moment has come.
QString FiresInText(qint64 secondsLeft);
QString FiresLine(const DateTime& moment, const DateTime& ebayNow, float timeDifferential,
                  const QLocale& locale = QLocale());

// The local time of an eBay moment: the time differential taken off as whole minutes.
DateTime LocalMomentOf(const DateTime& ebayMoment, float timeDifferential);

// --- The default snipe time ---

// The new default to save when the user keeps the delay as default: the whole minutes and seconds entered,
// or nullopt when they equal the stored default or do not fit. Hours never count.
struct SnipeDefault
{
    qint16 Minutes = 0;
    qint16 Seconds = 0;
};
std::optional<SnipeDefault> NewDefaultSnipeTime(const QString& minutes, const QString& seconds,
                                                qint16 storedMinutes, qint16 storedSeconds,
                                                const QLocale& locale = QLocale());

// --- Storing the bid ---

// The amount, identity and quantity of the bid. A bid key, sign-in stamp or clock synchronisation left
// from an earlier bid on the listing belongs to that bid and is dropped. The password is kept as typed:
// blanks around it are part of it.
void StoreBid(Auction& a, Money amount, const QString& userId, const QString& password, qint16 quantity);

// Makes the listing's bid a pending one at the moment and writes the three log lines.
void StorePendingBid(Auction& a, const DateTime& moment, float timeDifferential, const QString& context);

// --- The immediate bid ---

// Which control gets the focus after a result that keeps the dialog open.
enum class Focus { None, Amount, UserId };

struct ImmediateOutcome
{
    bool Known = false;           // a code of the table; any other ends the dialog with an error entry
    QString Message;              // the first line of the result box
    bool ConnectionBox = false;   // "Connection Problem" comes first
    bool RefreshRowFirst = false; // the listing's row is refreshed (alerts held back) before the box
    Focus FocusOn = Focus::None;
    bool ClosesDialog = false;         // codes 1, 7, 8, 11
    QString Status;                    // the status a closing code leaves
    bool ReBid = false;                // OK becomes "&Re-Bid", the amount is proposed afresh
    bool RefreshForNewMinimum = false; // codes 2, 3, 5: the listing is read again for its new minimum
    bool SaveAndClose = false;         // codes 6, 9, 10
};
ImmediateOutcome ImmediateOutcomeFor(int code);

// What an immediate bid leaves on its listing. The bid goes out on a copy of the listing (placed, eBay's
// outcome on it), so a snipe pending on the listing stays armed with its own terms while eBay answers.
// Without a snipe the listing takes the bid as placed. A pending snipe stays exactly as it was, unless
// the outcome ends the bidding with a status of its own (codes 1, 7, 8, 11): the bid then replaces it,
// and the result is true so that the user is told. The password never stays with a bid placed at once.
bool SettleImmediateBid(Auction& listing, const Auction& placed, const ImmediateOutcome& outcome);

// "The bid operation took N seconds." or "... less than one second."
QString DurationLine(const DateTime& start, const DateTime& end);

// --- Texts ---
namespace Text {
inline constexpr char16_t kLoadContext[] = u"frmBidEntry.Form_Load";
inline constexpr char16_t kOkContext[] = u"frmBidEntry.cmdOK_Click";
inline constexpr char16_t kUnloadContext[] = u"frmBidEntry.Unload";
inline constexpr char16_t kDisplaying[] = u"Displaying Bid Entry screen";
inline constexpr char16_t kClosing[] = u"Closing Bid Entry screen";
inline constexpr char16_t kAboutToCreate[] = u"About to create bid";
inline constexpr char16_t kAboutToCreateImmediate[] = u"About to create an immediate bid";

inline constexpr char16_t kCaption[] = u"Place eBay Bid";
inline constexpr char16_t kHeading[] = u"Placing Bid for the Following eBay Item:";
inline constexpr char16_t kBidNow[] = u"Place Bid Now";
inline constexpr char16_t kBidLater[] = u"Place Time Delayed Bid (Snipe!) - Enter Time to place bid below:";
inline constexpr char16_t kUseTime[] = u"Specify by Exact Date && Time (use US Pacific Coast time)";
inline constexpr char16_t kUseTimeName[] = u"Specify by Exact Date & Time (use US Pacific Coast time)";
inline constexpr char16_t kUseDelay[] = u"Specify by hours, minutes and seconds before auction ends";
inline constexpr char16_t kHours[] = u"Hours,";
inline constexpr char16_t kMinutes[] = u"Minutes, ";
inline constexpr char16_t kSeconds[] = u"Seconds";
inline constexpr char16_t kSaveDefault[] = u"Keep this as my default snipe time.";
inline constexpr char16_t kMaxBid[] = u"Max Bid:";
inline constexpr char16_t kMinimumBidDesign[] = u"(Minimum Bid:)";
inline constexpr char16_t kQuantity[] = u"Quantity:";
inline constexpr char16_t kUserId[] = u"User ID:";
inline constexpr char16_t kGroup[] = u"&Group:";
inline constexpr char16_t kGroupTip[] =
    u"Snipes of one group stop once the group is won: \"camera\" wins one listing, \"lens:2\" two.";
inline constexpr char16_t kPassword[] = u"Password:";
inline constexpr char16_t kPasswordAgain[] = u"Re-enter Password:";
inline constexpr char16_t kOk[] = u"&OK";
inline constexpr char16_t kReBid[] = u"&Re-Bid";
inline constexpr char16_t kCancel[] = u"&Cancel";
inline constexpr char16_t kDay[] = u"Date:";
inline constexpr char16_t kTime[] = u"Time:";

inline constexpr char16_t kEndedTitle[] = u"Item Ended";
inline constexpr char16_t kEnded[] = u"Sorry, this item has closed and is no longer taking bids.";
inline constexpr char16_t kPendingTitle[] = u"Pending Bid Already Set Up";
inline constexpr char16_t kPending[] = u"You already have a pending bid set up for this item.\n"
                                       u"If you set up a new pending bid it will replace the \n"
                                       u"existing pending bid.";
inline constexpr char16_t kPrivateTitle[] = u"Private Auction";
inline constexpr char16_t kPrivate[] =
    u"This is a \"private auction\" listing.  As such Morvask will not be able to tell who the winning "
    u"bidder "
    u"is and may color code the item as a \"won\" auction after placing the snipe even though another bidder "
    u"may still get in a last second bid that tops yours.";
inline constexpr char16_t kTimeInvalid[] = u"Bid time must be before auction ends (US Pacific Coast Time)";
inline constexpr char16_t kQuantityTitle[] = u"Invalid Quantity";
inline constexpr char16_t kQuantityExceeds[] = u"Quantity specified exceeds quantity available";
inline constexpr char16_t kTooHighTitle[] = u"Bid may be too high!";
inline constexpr char16_t kTooHigh[] =
    u"For bids of $15,000 or higher eBay requires the ID being used to have already provided eBay with "
    u"extra validation information.  If you have already done this then the bid should go through.  If you  "
    u"have not then the bid will fail.  Do you wish to go forward with this bid amount?";
inline constexpr char16_t kConnectionTitle[] = u"Connection Problem";
inline constexpr char16_t kConnection[] =
    u"Unable to place bid. Your computer does not appear to be connected to the Internet.";
inline constexpr char16_t kResultTitle[] = u"Morvask";
inline constexpr char16_t kSnipeReplaced[] = u"The pending snipe on this item was cancelled.";
inline constexpr char16_t kPasswordNotKeptTitle[] = u"Password Cannot Be Kept";
inline constexpr char16_t kPasswordNotKept[] =
    u"This password cannot be kept for a snipe: the auctions file holds at most 50 characters without "
    u"blanks at either end, and no keyring is available to keep it exactly. Place the bid now, or make the "
    u"desktop's keyring available.";
inline constexpr char16_t kUnknownSource[] = u"Bid Entry Form";
inline constexpr char16_t kUnknownDescription[] = u"Unknown Error";
inline constexpr long kUnknownNumber = 4096;
} // namespace Text

} // namespace BidEntry
