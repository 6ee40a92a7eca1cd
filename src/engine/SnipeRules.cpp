/*
 * Maps a fired bid's result code to what it does to the listing: one table row holds the log line,
 * the status left behind and the alert and note texts, with a catch-all row for any code the table
 * lacks. Beside that sit the shared time rules: eBay time from the local clock and the offset, the
 * earliest moment a pending snipe is due, how long a refresh is held back before a snipe, and a
 * whole-minute floor. Each function reads only its arguments, the clock and the constant tables.
 */
#include "SnipeRules.h"

#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// clang-format off
const ResultRow kResults[] = {
    {1, u"Bid successfully placed as high bid!. Resetting bid status of auction {N} from {old} to PLACED", u"PLACED",
     u"Pending bid for auction {N} ({D}) successfully placed! You are currently the high bidder.",
     u"{now}: Pending bid for auction {N} successfully placed! You are currently the high bidder."},
    {2, u"Bid successfully placed but immediately outbid by another bidder's proxy. Resetting bid status of auction {N} from {old} to OUTBID", u"OUTBID",
     u"Pending bid for auction {N} ({D}) successfully placed but you were immediately out bid by another bidder's existing proxy bid!",
     u"{now}: Pending bid for auction {N} successfully placed but you were immediately out bid by another bidder's existing proxy bid!"},
    {3, u"Bid successfully placed but reserve not met. Resetting bid status of auction {N} from {old} to PLACED", u"PLACED",
     u"Pending bid for auction {N} ({D}) successfully placed but the auction's reserve price was not met.",
     u"{now}: Pending bid for auction {N} successfully placed but the auction's reserve price was not met."},
    {4, u"Bid failed due to either invalid user ID or incorrect password. Resetting bid status of auction {N} from {old} to BAD PASSWORD", u"BAD PASSWORD",
     u"Pending bid for auction {N} ({D}) could not be placed: Incorrect password or ID",
     u"{now}: Pending bid for auction {N} could not be placed: Incorrect password or ID"},
    {5, u"Bid failed because your bid amount was below minimum permitted bid. Changing auction status of auction {N} from {old} to OUTBID", u"OUTBID",
     u"Pending bid for auction {N} ({D}) not placed because your bid fell below the minimum bid amount (either below current bid or next bid increment).",
     u"{now}: Pending bid for auction {N} not placed because your bid fell below the minimum bid amount (either below current bid or next bid increment)."},
    {6, u"Bid failed because user not registered. Changing auction status of auction {N} from {old} to USER NOT REGISTERED", u"USER NOT REGISTERED",
     u"Pending bid for auction {N} ({D}) not placed because eBay reported user not registered.",
     u"{now}: Pending bid for auction {N} not placed because eBay reported user not registered."},
    {7, u"Bid failed because the auction was already over when attempt was made to place bid. Resetting bid status of auction {N} from {old} to OUTBID", u"OUTBID",
     nullptr, nullptr},
    {8, u"Bid failed because the auction ended early with a 'Buy It Now' purchase. Changing auction status of auction {N} from {old} to OUTBID", u"OUTBID",
     u"Pending bid for auction {N} ({D}) not placed because the auction ended early with  a \"Buy It Now\" purchase.",
     u"{now}: Pending bid for auction {N} not placed because the auction ended early with  a \"Buy It Now\" purchase."},
    {9, u"Bid failed because the internet connection appears to be down. Changing auction status of auction {N} from {old} to CONNECTION DOWN", u"CONNECTION DOWN",
     u"Pending bid for auction {N} ({D}) not placed because Internet connection appears to be down.",
     u"{now}: Pending bid for auction {N} not placed because Internet connection appeared to be down."},
    {11, u"Bid failed because the seller has blocked this bidder. Changing auction status of auction {N} from {old} to BIDDER BLOCKED", u"BIDDER BLOCKED",
     u"Pending bid for auction {N} ({D}) not placed because seller blocked this bidder.",
     u"{now}: Pending bid for auction {N} not placed because seller blocked this bidder."},
};
// Returned for every code not found in kResults, including -1 itself, because the lookup searches
// only the table. Its status is ERROR and it has alert and note texts, so ReportResult never takes
// its late-bid path for it.
const ResultRow kUnknownResult = {
    -1, u"Bid failed due to unknown error. Resetting bid status of auction {N} from {old} to ERROR", u"ERROR",
    u"Bid placement result for auction {N} ({D}) could not be confirmed due to an unexpected response from eBay. Check the auction's Bid History page.",
    u"{now}: Bid placement result auction {N} could not be confirmed due to an unexpected response from eBay. Check the auction's Bid History page."};
// clang-format on

} // namespace

// A linear search through a ten-row table. The first row with a matching code wins. The reference
// points into static storage, so callers may keep it.
const ResultRow& ResultRowFor(int code)
{
    for (const ResultRow& r : kResults) {
        if (r.code == code)
            return r;
    }
    return kUnknownResult;
}

DateTime EbayNowFor(float timeDifferential)
{
    // The offset is turned into whole minutes before it is added. 2.5 hours gives 150 minutes, and
    // -8.25 hours gives -495. lround rounds to the nearest minute, with halves going away from
    // zero.
    return LocalNow().AddMinutes(std::lround(double(timeDifferential) * 60.0));
}

std::optional<DateTime> EarliestPendingMoment(const Auctions& list)
{
    // Stays empty until a pending, not-ended listing is seen, so an empty list gives nullopt.
    std::optional<DateTime> earliest;
    for (const Auction& a : list) {
        // The end time, not the time remaining, marks an ended listing here.
        if (!BidStatus::IsPending(a) || ListingRules::IsEndedText(a.EndTime()))
            continue;
        // Strict less-than keeps the first of equal moments. The value returned is the same either
        // way, so list order does not matter.
        if (!earliest || a.MyBidWhenToPlace() < *earliest)
            earliest = a.MyBidWhenToPlace();
    }
    return earliest;
}

// Called by OnBidDone to decide whether a refresh right after a snipe could run into the next one.
int GetHoldRefresh(const Auctions& list)
{
    // Counts only listings that are still open, whether or not they are pending.
    int64_t open = 0;
    int64_t seconds = 0;
    for (const Auction& a : list) {
        // Only "Item Ended" leaves a listing out of the hold: one showing "Auction Ended" still counts.
        if (a.TimeRemaining().trimmed() == QStringView(ListingText::kItemEnded))
            continue;
        ++open;
        // The total of each counted listing's last refresh duration, in seconds.
        seconds += a.LastRefreshSeconds();
    }
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    const auto byDuration = static_cast<int64_t>(std::nearbyint(double(seconds) * 1.5));
    // With no open listings both terms are zero, so the hold is 0.
    return static_cast<int>(std::max(byDuration, 5 * open));
}

QString SnipeStatusFor(int resultCode)
{
    // Any unknown code yields the catch-all row's ERROR status.
    return Str(ResultRowFor(resultCode).status);
}

int64_t MinuteOf(const DateTime& t)
{
    const int64_t ms = t.MSecsSinceZero();
    // Floors toward negative infinity rather than truncating toward zero. 59999 ms gives 0, -1 ms
    // gives -1, -60000 gives -1 and -60001 gives -2.
    return ms >= 0 ? ms / 60000 : -((-ms + 59999) / 60000);
}
