/*
 * Holds the bid entry dialog's logic as free functions over plain values, so the dialog only moves
 * text between its controls and these calls. Typed numbers pass through NormalisedNumber and then
 * into ReadNumber or ReadAmount; ReadDelay and ReadWhole build on ReadNumber, and EvaluateOk and
 * MomentOf combine those readers with the listing's end. Two constant tables drive the rest:
 * currency codes map to warnings, and result codes of an immediate bid map to messages, focus and
 * closing status. ImmediateOutcomeFor derives the dialog's flags from a table row, and
 * SettleImmediateBid then copies the placed bid back onto the listing.
 */
#include "BidEntry.h"

#include "BidPlacement.h"

#include "core/Auction.h"
#include "core/BidStatus.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/Text.h"
#include "web/ItemRefresh.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace BidEntry {

namespace {

// The text with the locale's grouping dropped and its decimal separator made a point; empty when the text
// is no plain number (no exponents, no words such as "inf").
QString NormalisedNumber(const QString& text, const QLocale& locale)
{
    // Under a locale with "." for grouping and "," for decimals, "1.234,5" loses its grouping to
    // become "1234,5", then its separator is swapped to give "1234.5". The grouping step is
    // skipped when both separators are the same character, so the decimal separator is never
    // removed.
    QString t = text.trimmed();
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    if (!group.isEmpty() && group != decimal)
        t.remove(group);
    if (decimal != u"."_s)
        t.replace(decimal, u"."_s);
    // Allows an optional sign and the forms "5", "5.", "5.25" and ".5". An exponent, a word, an
    // empty string or any leftover separator makes the text count as no number.
    static const QRegularExpression plain(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    return plain.match(t).hasMatch() ? t : QString();
}

struct CurrencyRow
{
    const char16_t* Currency;
    const char16_t* Warning;
};

// First match wins.
constexpr CurrencyRow kCurrencyWarnings[] = {
    {u"USD", u""},
    {u"CHF", u"You are bidding in Swiss Francs"},
    {u"C $", u"You are bidding in Canadian Dollars"},
    {u"CAD", u"You are bidding in Canadian Dollars"},
    {u"GBP", u"You are bidding in British Pounds"},
    {u"DM", u"You are bidding in German Marks"},
    {u"AU $", u"You are bidding in Australian Dollars"},
    {u"AUD", u"You are bidding in Australian Dollars"},
    {u"NLG", u"You are bidding in Dutch Guilders"},
    {u"ITL", u"You are bidding in Italian Lira"},
    {u"FRF", u"You are bidding in French Francs"},
    {u"JPY", u"You are bidding in Japanese Yen"},
    {u"EUR", u"You are bidding in European Euros"},
    {u"ERO", u"You are bidding in European Euros"},
    {u"SGD", u"You are bidding in Singapore Dollars"},
    {u"IEP", u"You are bidding in Irish Punts"},
};

// A row with a null Status keeps the dialog open. ImmediateOutcomeFor reads a non-null Status as a
// closing code.
struct OutcomeRow
{
    int Code;
    const char16_t* Message;
    Focus FocusOn;
    const char16_t* Status; // closing codes only
};

// What an immediate bid's result code means for the dialog.
// clang-format off
constexpr OutcomeRow kOutcomes[] = {
    {1, u"Bid successfully placed - You are the high bidder!", Focus::None, BidStatus::kPlaced},
    {2, u"Bid successfully placed but you were immediately outbid.", Focus::Amount, nullptr},
    {3, u"Bid successfully place but the reserve was not met.", Focus::Amount, nullptr},
    {4, u"Bid placement failed due to unknown user or incorrect password", Focus::UserId, nullptr},
    {5, u"Bid placement failed due to invalid bid amount.  This is usually due to a bid below next bid increment.", Focus::Amount, nullptr},
    {6, u"Bid placement failed due to passed userid is not registered.", Focus::UserId, nullptr},
    {7, u"Bid placement failed because the auction has already ended.", Focus::None, BidStatus::kOutbid},
    {8, u"Bid placement failed because the auction has ended early with a \"Buy It Now\" purchase.", Focus::None, BidStatus::kOutbid},
    {9, u"", Focus::None, nullptr},
    {10, u"Bid placement could not be confirmed due to an unexpected response from eBay. Please check the auction's Bid History page to see if your bid was placed.", Focus::None, nullptr},
    {11, u"Bid placement failed because the seller has blocked this bidder from bidding on their auctions.", Focus::UserId, BidStatus::kBidderBlocked},
};
// clang-format on

} // namespace

QString AuctionText(const Auction& a)
{
    return u"Item "_s + a.Number() + u" - "_s + a.Description().trimmed();
}

QString EndTimeSentence(const DateTime& end, const QLocale& locale)
{
    return u"This Listing Ends on "_s + Formats::FormatDate(end, u"dddd"_s, locale) + u", "_s +
           Formats::FormatDate(end, u"m/d/yy"_s, locale) + u" at "_s +
           Formats::FormatDate(end, u"h:mm:ss AMPM"_s, locale) + u" US Pacific Coast Time"_s;
}

// The currency is glued straight onto the amount when it ends in "$", as with "AU $". Otherwise,
// as with "GBP", the leading blank in the format string separates code and amount. Only "USD" uses
// the "$" inside the format.
QString MinimumBidText(Money minimumBid, const QString& currency, const QLocale& locale)
{
    QString amount;
    if (currency == u"USD")
        amount = Formats::FormatMoney(minimumBid, u"$0.00"_s, locale);
    else if (currency.endsWith(u'$'))
        amount = currency + Formats::FormatMoney(minimumBid, u"0.00"_s, locale);
    else
        amount = currency + Formats::FormatMoney(minimumBid, u" 0.00"_s, locale);
    return u"(Minimum Bid: "_s + amount + u')';
}

// The code must equal a row exactly. The "USD" row gives the empty warning, and a code in no row,
// such as "SEK", gives "You are bidding in SEK".
QString CurrencyWarning(const QString& currency)
{
    for (const CurrencyRow& row : kCurrencyWarnings) {
        if (currency == QStringView(row.Currency))
            return Str(row.Warning);
    }
    return u"You are bidding in "_s + currency;
}

QString AmountText(Money amount, const QLocale& locale)
{
    return Formats::FormatMoney(amount, u"###,###,##0.00"_s, locale);
}

QString AmountProposal(Money myBidAmount, Money minimumBid, const QLocale& locale)
{
    return AmountText(myBidAmount >= minimumBid ? myBidAmount : minimumBid, locale);
}

QString QuantityProposal(qint16 myBidQuantity)
{
    // Any stored quantity below 2, including zero and negative values, is proposed as "1".
    return myBidQuantity < 2 ? u"1"_s : QString::number(myBidQuantity);
}

bool QuantityEditable(qint32 listingQuantity)
{
    return listingQuantity >= 2;
}

// With the end at 12:00:00 and eBay now at 11:59:50, the end minus 30 s is 11:59:30, so the start
// value is clamped to 11:59:50.
PickerRange PickersFor(const DateTime& ebayNow, const DateTime& end)
{
    PickerRange r;
    r.Earliest = ebayNow;
    r.Latest = end;
    r.Value = std::max(end.AddSecs(-30), ebayNow);
    return r;
}

QString PickerDateFormat()
{
    // A two-digit year would make a typed "30" the year 1930.
    return u"M/d/yyyy"_s;
}

QString PickerTimeFormat()
{
    return u"h:mm:ss AP"_s;
}

QTime EarliestTimeOn(const QDate& day, const DateTime& ebayNow)
{
    // On eBay's today, the earliest time is now's time with its milliseconds dropped. Any other
    // day starts at midnight.
    return day == ebayNow.Date() ? QTime(ebayNow.Hour(), ebayNow.Minute(), ebayNow.Second()) : QTime(0, 0);
}

std::optional<double> ReadNumber(const QString& text, const QLocale& locale)
{
    const QString plain = NormalisedNumber(text, locale);
    if (plain.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Money> ReadAmount(const QString& text, const QLocale& locale)
{
    const QString plain = NormalisedNumber(text, locale);
    if (plain.isEmpty())
        return std::nullopt;
    // The text is already normalised here, so the point is always the decimal separator
    // Money::Parse is given.
    return Money::Parse(plain, u"."_s);
}

std::optional<double> ReadDelay(const QString& text, const QLocale& locale)
{
    // A blank box counts as zero, so an empty hours box does not block a delay given in minutes.
    if (text.trimmed().isEmpty())
        return 0.0;
    return ReadNumber(text, locale);
}

std::optional<qint64> ReadWhole(const QString& text, const QLocale& locale)
{
    const std::optional<double> value = ReadNumber(text, locale);
    // The 9e15 bound stays below 2^53, where doubles still hold every whole number, and inside
    // qint64. nearbyint in the default rounding mode sends 2.5 to 2 and 3.5 to 4.
    if (!value || std::fabs(*value) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(std::nearbyint(*value));
}

DateTime ExactMoment(const QDate& day, const QTime& time)
{
    // Milliseconds of the picked time are dropped, so the moment lands on a whole second.
    return DateTime::FromParts(day, QTime(time.hour(), time.minute(), time.second()));
}

bool ExactTimeValid(const QDate& day, const QTime& time, const DateTime& end)
{
    return day.isValid() && time.isValid() && ExactMoment(day, time) < end;
}

OkDecision EvaluateOk(const Entry& e, Money minimumBid, const DateTime& end, const QLocale& locale)
{
    OkDecision d;
    // TimeValid is worked out only for a snipe by exact time. Otherwise it keeps its default of
    // true and does not block OK.
    if (!e.BidNow && e.ExactTime)
        d.TimeValid = ExactTimeValid(e.Day, e.Time, end);

    const std::optional<Money> amount = ReadAmount(e.Amount, locale);
    const std::optional<qint64> quantity = ReadWhole(e.Quantity, locale);
    // An amount of nothing would reach eBay as "Bid amount not supplied" and end the dialog without a word.
    const bool amountOk = amount && *amount >= minimumBid && *amount > Money();
    const bool quantityOk = quantity && *quantity > 0;
    const bool identityOk = !e.UserId.trimmed().isEmpty() && !e.Password1.trimmed().isEmpty() &&
                            !e.Password2.trimmed().isEmpty() && e.Password1 == e.Password2;
    // For a delay, one box above zero is enough. Hours "", Minutes "0" and Seconds "5" pass
    // because of the seconds box. A box that is no number is ignored here, but it makes MomentOf
    // return nullopt.
    bool momentOk = e.BidNow || e.ExactTime;
    if (!momentOk) {
        for (const QString* box : {&e.Hours, &e.Minutes, &e.Seconds}) {
            const std::optional<double> v = ReadDelay(*box, locale);
            if (v && *v > 0)
                momentOk = true;
        }
    }
    d.Enabled = d.TimeValid && amountOk && quantityOk && identityOk && momentOk;
    return d;
}

DateTime MomentByDelay(const DateTime& end, double hours, double minutes, double seconds)
{
    // With 0 hours, 1.5 minutes and 10 seconds, the lead is 100 s. llround sends a half second
    // away from zero before the lead is taken off the end.
    const double lead = hours * 3600.0 + minutes * 60.0 + seconds;
    return end.AddSecs(-static_cast<int64_t>(std::llround(lead)));
}

std::optional<DateTime> MomentOf(const Entry& e, const DateTime& end, const QLocale& locale)
{
    if (e.BidNow)
        return std::nullopt;
    if (e.ExactTime)
        return ExactMoment(e.Day, e.Time);
    const std::optional<double> h = ReadDelay(e.Hours, locale);
    const std::optional<double> m = ReadDelay(e.Minutes, locale);
    const std::optional<double> s = ReadDelay(e.Seconds, locale);
    if (!h || !m || !s)
        return std::nullopt;
    return MomentByDelay(end, *h, *m, *s);
}

// 90061 s gives "fires in 1 d 1 h 01 min 01 s" and 65 s gives "fires in 1 min 05 s". Minutes are
// padded only when days or hours are shown, and seconds whenever any larger unit is shown.
QString FiresInText(qint64 secondsLeft)
{
    if (secondsLeft <= 0)
        return u"fires at once"_s;
    const qint64 days = secondsLeft / 86400;
    const qint64 hours = secondsLeft % 86400 / 3600;
    const qint64 minutes = secondsLeft % 3600 / 60;
    const qint64 seconds = secondsLeft % 60;
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, u'0'); };
    QString out = u"fires in "_s;
    if (days > 0)
        out += QString::number(days) + u" d "_s;
    if (days > 0 || hours > 0)
        out += QString::number(hours) + u" h "_s;
    if (days > 0 || hours > 0 || minutes > 0)
        out += (days > 0 || hours > 0 ? two(minutes) : QString::number(minutes)) + u" min "_s;
    out += (days > 0 || hours > 0 || minutes > 0 ? two(seconds) : QString::number(seconds)) + u" s"_s;
    return out;
}

DateTime LocalMomentOf(const DateTime& ebayMoment, float timeDifferential)
{
    // The differential is in hours and is rounded to whole minutes. A differential of 2.5 puts
    // local time 150 minutes before the eBay moment.
    return ebayMoment.AddMinutes(-std::lround(double(timeDifferential) * 60.0));
}

QString FiresLine(const DateTime& moment, const DateTime& ebayNow, float timeDifferential,
                  const QLocale& locale)
{
    // Whole seconds, rounded up: a moment 0.4 s away has not come yet.
    const int64_t ms = ebayNow.MSecsTo(moment);
    // With 400 ms left this shows 1 s, with 1000 ms it shows 1 s, and with 1001 ms it shows 2 s. A
    // moment already passed shows 0, which reads "fires at once".
    const qint64 left = ms <= 0 ? 0 : (ms + 999) / 1000;
    // Local time in the same form as eBay time, whatever the user's own date format.
    const QString form = u"m/d/yy h:mm:ss AMPM"_s;
    return u"Bid goes out "_s + Formats::FormatDate(moment, u"dddd, "_s + form, locale) + u" eBay time ("_s +
           Formats::FormatDate(LocalMomentOf(moment, timeDifferential), form, locale) +
           u" local time): "_s + FiresInText(left);
}

std::optional<SnipeDefault> NewDefaultSnipeTime(const QString& minutes, const QString& seconds,
                                                qint16 storedMinutes, qint16 storedSeconds,
                                                const QLocale& locale)
{
    const std::optional<double> m = ReadDelay(minutes, locale);
    const std::optional<double> s = ReadDelay(seconds, locale);
    if (!m || !s)
        return std::nullopt;
    // The unrounded entries are compared, so "5.0" with a stored 5 counts as unchanged. "5.4"
    // counts as a change, yet it rounds back to 5.
    if (*m == storedMinutes && *s == storedSeconds)
        return std::nullopt;
    const double wholeM = std::nearbyint(*m);
    const double wholeS = std::nearbyint(*s);
    constexpr double top = std::numeric_limits<qint16>::max();
    // Refuses values that are negative or above 32767, so the qint16 casts below cannot wrap.
    if (wholeM < 0 || wholeS < 0 || wholeM > top || wholeS > top)
        return std::nullopt;
    return SnipeDefault{static_cast<qint16>(wholeM), static_cast<qint16>(wholeS)};
}

void StoreBid(Auction& a, Money amount, const QString& userId, const QString& password, qint16 quantity)
{
    a.SetMyBidAmount(amount);
    a.SetMyBidUserID(userId.trimmed());
    a.SetMyBidPassword(password);
    a.SetMyBidQuantity(quantity);
    a.SetMyBidKey(QString());
    a.SetMyBidPreSnipeLoginTime(QString());
    a.SetPreSnipeSynchPerformed(false);
}

void StorePendingBid(Auction& a, const DateTime& moment, float timeDifferential, const QString& context)
{
    // The moment is set before the log lines and the status last, so the status turns pending only
    // once the listing's moment and logged terms are in place.
    a.SetMyBidWhenToPlace(moment);
    LogIt(context, u" This will be a PENDING bid to be placed at "_s + GeneralDateText(moment) +
                       u" eBay time on item "_s + a.Number());
    LogIt(context, u" ("_s + GeneralDateText(LocalMomentOf(moment, timeDifferential)) +
                       u" local time) in the amount of "_s +
                       Formats::FormatMoney(a.MyBidAmount(), u"###,###,###.00"_s) + u" for a quantity of "_s +
                       QString::number(a.MyBidQuantity()));
    LogIt(context, u" Auction is scheduled to end at "_s + a.EndTime() + u" eBay time."_s);
    a.SetMyBidStatus(Str(BidStatus::kPending));
}

ImmediateOutcome ImmediateOutcomeFor(int code)
{
    ImmediateOutcome o;
    for (const OutcomeRow& row : kOutcomes) {
        // A code in no row returns the default outcome: Known is false, and every flag is false or
        // empty.
        if (row.Code != code)
            continue;
        o.Known = true;
        o.Message = Str(row.Message);
        o.FocusOn = row.FocusOn;
        o.ConnectionBox = code == BidResult::ConnectionDown;
        o.RefreshRowFirst = code == BidResult::HighBid;
        // Every flag below comes from the row's Status and the code. SaveAndClose is true only
        // when the code neither closes the dialog nor asks for a re-bid.
        o.ClosesDialog = row.Status != nullptr;
        o.Status = o.ClosesDialog ? Str(row.Status) : QString();
        o.RefreshForNewMinimum =
            code == BidResult::Outbid || code == BidResult::ReserveNotMet || code == BidResult::InvalidAmount;
        o.ReBid = o.RefreshForNewMinimum || code == BidResult::BadPassword;
        o.SaveAndClose = !o.ClosesDialog && !o.ReBid;
        return o;
    }
    return o;
}

bool SettleImmediateBid(Auction& listing, const Auction& placed, const ImmediateOutcome& outcome)
{
    const bool snipe = BidStatus::IsPending(listing);
    // A pending snipe with an outcome that keeps the dialog open returns before any write, so the
    // listing is left completely untouched.
    if (snipe && !outcome.ClosesDialog)
        return false;
    listing.SetMyBidAmount(placed.MyBidAmount());
    listing.SetMyBidUserID(placed.MyBidUserID());
    listing.SetMyBidQuantity(placed.MyBidQuantity());
    listing.SetMyBidPreSnipeLoginTime(placed.MyBidPreSnipeLoginTime());
    listing.SetPreSnipeSynchPerformed(placed.PreSnipeSynchPerformed());
    TakeBidOutcome(placed, listing);
    if (outcome.ClosesDialog)
        listing.SetMyBidStatus(outcome.Status);
    // Runs on both the plain path and the replaced-snipe path. The password is never copied from
    // the placed copy.
    listing.SetMyBidPassword(QString());
    return snipe;
}

QString DurationLine(const DateTime& start, const DateTime& end)
{
    const int64_t seconds = start.SecsTo(end);
    // Also covers an end before the start, whose difference is negative.
    if (seconds < 1)
        return u"The bid operation took less than one second."_s;
    return u"The bid operation took "_s + QString::number(seconds) + u" seconds."_s;
}

} // namespace BidEntry
