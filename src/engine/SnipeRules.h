#pragma once

#include "core/DateTime.h"

#include <QHash>
#include <QString>
#include <optional>

class Auctions;

// The rules and texts the snipe engine, its window side and the refresh cycle share.

// eBay now: the local time plus the time differential, added as whole minutes.
DateTime EbayNowFor(float timeDifferential);
// The earliest moment among the listings whose status is "PENDING" and whose end time is not an ended text
// ("Auction Ended", "Item Ended"); nullopt when there is none.
std::optional<DateTime> EarliestPendingMoment(const Auctions& list);
// Seconds a refresh is held back before a snipe: the larger of 1.5 times the listings' last refresh
// durations (rounded half to even) and 5 seconds per listing, counting every listing not "Item Ended".
int GetHoldRefresh(const Auctions& list);
// What a fired bid's result code means for the listing: the log line, the status, and the report (no
// alert or note texts for code 7, whose report tells the bid's timing).
struct ResultRow
{
    int code;
    const char16_t* log;
    const char16_t* status;
    const char16_t* alert;
    const char16_t* note;
};
const ResultRow& ResultRowFor(int code);
// The status a fired bid's result code leaves.
QString SnipeStatusFor(int resultCode);
// Whole minutes since the zero point, rounded down (minute boundaries crossed are counted with it).
int64_t MinuteOf(const DateTime& t);

namespace SnipeText {
inline constexpr char16_t kContext[] = u"frmAuctions.tmrCheckSnipe_Timer";
inline constexpr char16_t kNoteBreak[] = u"&!";
inline constexpr char16_t kPrepStampFormat[] = u"yyyy-m-d h:mm:ss";
inline constexpr char16_t kRefreshing[] = u"Refreshing Auction Data for eBay Auction {N} : {D}";
inline constexpr char16_t kPreSnipeSynch[] = u"Performing 5 minute pre-snipe synch for item #{N}";
inline constexpr char16_t kTimeToPlace[] = u"Time to place a pending bid of {amount} on auction {N}...";
inline constexpr char16_t kEbayTimeIs[] = u"Current time at eBay (according to local PC clock) is {ebay}";
inline constexpr char16_t kReturned[] = u"Returned from placing bid on auction {N}";
// A confirmation marked in the file as having left in an earlier run.
inline constexpr char16_t kSettling[] =
    u"The bid on auction {N} was sent in an earlier run; reading its outcome from eBay's records...";
// The program is closing while bids wait for eBay's answer.
inline constexpr char16_t kWaitingForBid[] = u"Waiting for eBay's answer to the bid on auction {N}...";
inline constexpr char16_t kDonePlacing[] = u"Done placing pending bid. Status was {status}";
inline constexpr char16_t kAlertSuppressed[] = u"Snipe alert suppressed: Auction {N}";
inline constexpr char16_t kToNotes[] = u"Sending snipe result to auction's notes entry";

inline constexpr char16_t kBeatenLog[] =
    u"Auction {N} has been outbid before the pending bid was to be places. "
    u"The bid was to be placed at {when}";
inline constexpr char16_t kBeatenReset[] = u"Resetting bid status of auction {N} from {old} to OUTBID";
inline constexpr char16_t kBeatenAlert[] =
    u"Your pending bid on item {N} ({D}) has been outbid by another person "
    u"before your bid was scheduled to be placed by Morvask.";
inline constexpr char16_t kBeatenNote[] =
    u"{now}: Your pending bid on item {N} has been outbid by another person "
    u"before your bid was scheduled to be placed by Morvask.";
inline constexpr char16_t kSelfBeatenLog[] =
    u"Auction {N} was outbid by user himself before the pending bid was "
    u"to be placed. The bid was to be placed at {when}";
inline constexpr char16_t kSelfBeatenDelete[] = u"Deleting bid status of auction {N}";

inline constexpr char16_t kEndedAlert[] = u"Auction {N} ({D}) ended before your pending bid could be placed.";
inline constexpr char16_t kEndedNote[] =
    u"{now}: Auction {N} ({D}) ended before your pending bid could be placed.";
inline constexpr char16_t kEndedLog[] = u"Auction {N} ended before snipe could be placed...";
inline constexpr char16_t kEndedOutbid[] = u"  Setting bid status to OUTBID";
inline constexpr char16_t kEndedHighAlert[] =
    u"Auction {N} ({D}) ended before your pending bid could be placed.  "
    u"However, you are still had the highest bid.";
inline constexpr char16_t kEndedHighNote[] =
    u"{now}: Auction {N} ended before your pending bid could be placed.  "
    u"However, you still had the highest bid.";
inline constexpr char16_t kEndedHighLog[] =
    u"  However, user was high bidder on auction. Clearing bid status.";

// Code 7, the bid that arrived after the end
inline constexpr char16_t kLateNoteLead[] = u"Auction ended before the bid operation could be completed.";
inline constexpr char16_t kLateNoteSent[] = u"- Bid request sent to eBay: ";
inline constexpr char16_t kLateNoteReceived[] = u"- eBay's response to be request received: ";
inline constexpr char16_t kLateNoteClose[] = u"- Auction close time: ";
inline constexpr char16_t kLateAlert1[] =
    u"Pending bid for auction {N} ({D}) failed because the auction ended "
    u"before the bid operation could be completed.";
inline constexpr char16_t kLateAlert2[] = u" - Morvask's bid request was sent to eBay at ";
inline constexpr char16_t kLateAlert3[] = u" - eBay's response was received back at ";
inline constexpr char16_t kLateAlert3Tail[] =
    u"stating that the bid could not be placed because the auction had closed.";
inline constexpr char16_t kLateAlert4[] = u" - The auction was scheduled to close at ";
inline constexpr char16_t kLateAlert4Mid[] = u"eBay time (";
inline constexpr char16_t kLateAlert4Tail[] = u"local time).";
} // namespace SnipeText
