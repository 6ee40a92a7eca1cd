/*
 * Turns one reading of a listing into the record's fields, for either source. Helpers adjust the
 * read values: they keep the previous high bidder, count units sold and switch amounts to the
 * locale's separator. DetectChanges sets the change flag, and StoreValues writes the fields one by
 * one. StoreInvalid marks a listing as invalid or cancelled instead. A text that cannot be
 * converted throws MorvaskError with the context Auction.GetEbayAuctionData, which stops the store
 * part-way.
 */
#include "ListingStore.h"

#include "ItemReaders.h"
#include "ItemRefresh.h"
#include "PageSearch.h"
#include "core/Auction.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/Money.h"
#include "core/MorvaskError.h"
#include "core/ProgramFlags.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/UiHooks.h"

#include <algorithm>

using namespace RefreshText;

namespace {

constexpr char16_t kEbayPayments[] = u"eBay Payments";
constexpr char16_t kSellerInformationUpper[] = u"SELLER INFORMATION";

QString Context()
{
    return Str(kContext);
}

const QString& ItemEnded()
{
    static const QString text = Str(ListingText::kItemEnded);
    return text;
}

[[noreturn]] void TypeMismatch()
{
    throw MorvaskError(13, Context(), QStringLiteral("Type mismatch"));
}

// An amount Money::Parse cannot read throws error 13 instead of storing a zero.
Money ToMoney(const QString& text, const QString& separator)
{
    const auto m = Money::Parse(text, separator);
    if (!m)
        TypeMismatch();
    return *m;
}

void AlertEndTimeMoved(Auction& a, const DateTime& oldEnd, const DateTime& newEnd)
{
    const QString number = a.Number();
    LogIt(Context(), Str(kAlertingUser));
    Ui().RaiseAlert(Str(kEndTimeAlert) + number + QStringLiteral(" has changed from ") + GeneralDateText(oldEnd) +
                    QStringLiteral(" to ") + GeneralDateText(newEnd) + u'!');
    const QString stamp = QStringLiteral("YYYYMMDDHHMMSS");
    const DateTime snipe = a.MyBidWhenToPlace();
    // The snipe and the new end are compared as texts in the stamp's form. A snipe at or before
    // the new end is alerted only when it falls more than 60 seconds before it. For example, a
    // snipe at 10:00:00 and a new end at 10:01:30 are 90 seconds apart, so that snipe gets the
    // alert. A snipe after the new end always gets the earlier-date alert.
    if (Formats::FormatDate(snipe, stamp) <= Formats::FormatDate(newEnd, stamp)) {
        if (snipe.SecsTo(newEnd) > 60)
            Ui().RaiseAlert(Str(kAdjustLater) + number + Str(kAdjustLaterEnd));
    } else {
        Ui().RaiseAlert(Str(kChangeEarlier) + number + Str(kChangeEarlierEnd));
    }
}

} // namespace

namespace ListingStore {

void LogEndedClaim()
{
    LogIt(Context(), Str(kIndicatesEnded));
    LogIt(Context(), Str(kDoubleChecking));
}

void LogThirdRead()
{
    LogIt(Context(), Str(kTripleChecking));
}

// After the second read only its "not over" line is logged here; with third set, the line tells
// whether the third read still claims the end.
void LogEndedOutcome(bool stillEnded, bool third)
{
    if (!third)
        LogIt(Context(), Str(kNotOverSecond));
    else
        LogIt(Context(), stillEnded ? Str(kGenuinelyOver) : Str(kNotOverThird));
}

QString Stored(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
}

void KeepPreviousHighBidder(const Auction& a, ListingValues& v)
{
    // Acts only when the reading found no high bidder but did find a seller. The stored bidder is
    // then kept, trimmed, unless it is empty or eBay Payments.
    if (!v.highBidder.isEmpty() || v.seller.isEmpty())
        return;
    const QString previous = a.HighBidder().trimmed();
    if (!previous.isEmpty() && previous != QStringView(kEbayPayments))
        v.highBidder = previous;
}

void CountUnitsSold(const Auction& a, ListingValues& v)
{
    if (!a.EBayNonAuctionItem() || a.EBayNonAuctionFinalRefreshDone())
        return;
    // Counted only for a fixed-price listing before its final refresh. For example, an initial
    // quantity of 10 with 7 left gives 3 sold. A difference outside the qint16 range throws error
    // 6 instead of wrapping.
    const qint64 sold = qint64(a.InitialQuantity()) - v.quantity;
    if (sold < -32768 || sold > 32767)
        throw MorvaskError(6, Context(), QStringLiteral("Overflow"));
    v.unitsSold = static_cast<qint16>(sold);
}

void LocaliseAmounts(ListingValues& v)
{
    v.price.replace(u'.', v.separator);
    v.priceInUSD.replace(u'.', v.separator);
    // A fixed-price listing's minimum bid is copied from the already localised price, so the
    // replace below changes nothing more in it.
    if (v.nonAuction)
        v.minimumBid = v.price;
    v.minimumBid.replace(u'.', v.separator);
}

void DetectChanges(Auction& a, ListingValues& v)
{
    // While auctions load, bids, price and quantity set no flag. Otherwise the flag is set only
    // for a listing that already had a price and a reading with a title. A bid count that is not a
    // number counts as 0, and an unreadable price counts as a zero Money.
    if (!ProgramFlags::LoadingAuctions) {
        const qint16 bids = PageNumbers::IsNumber(v.bidCount) ? PageNumbers::ToInt16(v.bidCount) : qint16(0);
        const Money newPrice = Money::Parse(v.price, v.separator).value_or(Money());
        if (!a.CurrentPrice().IsZero() && !v.title.isEmpty() &&
            (bids != a.Bids() || newPrice != a.CurrentPrice() || v.quantity != a.Quantity()))
            a.SetBidsChangeFlag(true);
    }
    const QString crlf = QStringLiteral("\r\n");
    v.timeLeft.replace(crlf, QStringLiteral(" "));
    v.highBidder.replace(crlf, QStringLiteral(" "));
    v.reserve.replace(crlf, QStringLiteral(" "));
    const Settings& settings = CurrentSettings();
    // The user has just won. The reading says the listing ended while the stored time remaining
    // did not. The high bidder is either the listing's bid user ID or the settings' eBay ID. The
    // reserve is not reported as unmet.
    if ((v.timeLeft == QStringView(ListingText::kAuctionEnded) || v.timeLeft == ItemEnded()) &&
        a.TimeRemaining().trimmed() != ItemEnded() && !v.highBidder.isEmpty() &&
        (v.highBidder == a.MyBidUserID().trimmed() || v.highBidder == settings.EbayID.trimmed()) &&
        v.reserve != QStringView(ListingText::kReserveNotMet))
        a.SetBidsChangeFlag(true);
}

void StoreValues(Auction& a, const ListingValues& v, const DateTime& started)
{
    a.SetDescription(Stored(v.title));
    a.SetQuantity(v.quantity);
    a.SetCurrentPrice(ToMoney(Stored(v.price), v.separator));
    a.SetPriceInUSD(ToMoney(Stored(QString(v.priceInUSD).remove(u')')), v.separator));
    a.SetMinimumBid(ToMoney(Stored(v.minimumBid), v.separator));
    a.SetBids(PageNumbers::ToInt16(Stored(v.bidCount)));

    QString timeRemaining = v.timeLeft;
    // A time left that reads as the seller-information heading, in any case, is stored as zero
    // time left.
    if (timeRemaining.toUpper() == QStringView(kSellerInformationUpper))
        timeRemaining = QStringLiteral("0 mins 0 secs");
    // For an eBay Live listing the page's time left gives way to the ended text, or else to the
    // end time formatted with a PST suffix.
    if (v.live) {
        if (v.liveEnded)
            timeRemaining = ItemEnded();
        else if (v.endTime)
            timeRemaining =
                Formats::FormatDate(*v.endTime, QStringLiteral("mm/d/yy hh:mm:ss")) + QStringLiteral(" PST");
    }
    a.SetTimeRemaining(Stored(timeRemaining));

    // Without an end time on the page the stored one stands: the zero date would be no end time at all.
    if (v.endTime) {
        const QString remaining = a.TimeRemaining().trimmed();
        // A listing stored with no time remaining, or N/A, is marked ended once its end time has
        // passed in eBay time. eBay time is local time plus RefreshTimeDifferential hours.
        if ((remaining.isEmpty() || remaining == u"N/A") &&
            LocalNow().AddHours(RefreshTimeDifferential()) > *v.endTime)
            a.SetTimeRemaining(ItemEnded());

        const QString stored = a.EndTime().trimmed();
        const auto oldEnd = DateTime::FromText(stored);
        // Only a stored end time that parses is compared. A change is logged, and alerted when a
        // snipe is pending. The new end is stored either way.
        if (oldEnd && oldEnd->ToText() != v.endTime->ToText()) {
            LogIt(Context(), Str(kEndTimeChanged) + a.EndTime() + QStringLiteral(" to ") + v.endTime->ToText() + u'!');
            if (BidStatus::IsPending(a))
                AlertEndTimeMoved(a, *oldEnd, *v.endTime);
        }
        a.SetEndTime(v.endTime->ToText());
    }
    a.SetHighBidder(Stored(v.highBidder));
    a.SetSeller(Stored(QString(v.seller).replace(QStringLiteral("%24"), QStringLiteral("$"))));
    a.SetReserveStatus(Stored(v.reserve));
    if (a.TrackingProfit())
        a.CurrentProfit(); // reading it runs the profit calculation
    a.SetUnitsSold(v.unitsSold);
    a.SetAuctionCurrency(Stored(v.currency));
    if (!v.live)
        a.SetEBayNonAuctionItem(v.nonAuction);
    a.SetEBayNonAuctionFinalRefreshDone(false);
    a.SetBuyItNowPrice(Stored(v.buyItNow));
    // The refresh's duration in whole seconds, never less than 1. For example, a refresh that
    // starts and ends within the same second stores 1.
    a.SetLastRefreshSeconds(static_cast<qint32>(std::max<int64_t>(1, started.SecsTo(LocalNow()))));
}

void StoreInvalid(Auction& a)
{
    // Amounts, bids and quantity are zeroed, the time remaining becomes N/A and the end time
    // becomes now. The seller, high bidder, reserve and currency keep their stored values.
    a.SetDescription(Str(kInvalidDescription));
    a.SetCurrentPrice(Money());
    a.SetPriceInUSD(Money());
    a.SetMinimumBid(Money());
    a.SetCurrentProfit(Money());
    a.SetBids(0);
    a.SetQuantity(0);
    a.SetTimeRemaining(Str(ItemReaderText::kNA));
    a.SetEndTime(LocalNow().ToText());
}

} // namespace ListingStore
