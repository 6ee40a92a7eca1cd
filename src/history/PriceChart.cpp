/*
 * Turns a listing's stored readings into the numbers and text a chart view draws: a step line of
 * prices, marks where the bid count rose, an optional snipe guide, axis bounds, time ticks and a
 * readable summary. Every x is seconds after the first reading's eBay time. The helpers only
 * convert times and format amounts and counts. BuildPriceChart does the rest in one pass over the
 * points, which must come oldest first.
 */
#include "PriceChart.h"

#include "core/Formats.h"
#include "core/Text.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace PriceChartText;

namespace {

constexpr int kTickCount = 5;

// Negative when t is before origin.
double Seconds(const DateTime& origin, const DateTime& t)
{
    return double(origin.MSecsTo(t)) / 1000.0;
}

QString Amount(Money m)
{
    return Formats::FormatMoney(m, u"###,###,##0.00"_s);
}

// One gives the singular text; zero gives the none text when one is passed; anything else fills
// {n} in the plural. For example, 3 gives "3 new bids", and zero without a none text gives "0
// readings".
QString Counted(int n, const char16_t* one, const char16_t* many, const char16_t* none = nullptr)
{
    if (n == 0 && none)
        return Str(none);
    return n == 1 ? Str(one) : Fill(many, {{u"n"_s, QString::number(n)}});
}

} // namespace

PriceChart BuildPriceChart(const QString& number, const QString& title, const QList<HistoryPoint>& points,
                           const std::optional<PendingSnipe>& snipe, const DateTime& ebayNow)
{
    PriceChart c;
    // With no readings only the summary is set; the lines stay empty and the axes keep their
    // defaults of 0 to 1.
    if (points.isEmpty()) {
        c.Summary = Fill(kNone, {{u"number"_s, number}, {u"title"_s, title}});
        return c;
    }
    c.Origin = points.first().EbayTime;
    c.Currency = points.last().Currency;
    // A listing counts as ended whenever its last status is anything other than the active one.
    const bool ended = points.last().Status != QStringView(ListingStatus::kActive);
    DateTime end = points.last().EbayTime;
    // A running listing's line reaches the latest of its last reading, eBay now and a pending
    // snipe's moment.
    if (!ended) {
        end = std::max(end, ebayNow);
        if (snipe)
            end = std::max(end, snipe->Moment);
    }
    Money low = points.first().Price;
    Money high = low;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const HistoryPoint& p = points[i];
        const double x = Seconds(c.Origin, p.EbayTime);
        const double y = p.Price.ToDouble();
        // After the first point, the old price is repeated at the new time before the new price,
        // which draws the step. For example, prices 10 then 12 at 0 s and 60 s give (0,10),
        // (60,10), (60,12).
        if (i > 0)
            c.Price << QPointF(x, points[i - 1].Price.ToDouble());
        c.Price << QPointF(x, y);
        // Only a rise counts, so the first reading never gets a mark.
        if (i > 0 && p.Bids > points[i - 1].Bids)
            c.NewBids << QPointF(x, y);
        low = std::min(low, p.Price);
        high = std::max(high, p.Price);
    }
    // At least one second wide, so a single reading still gives an axis with width.
    c.XMax = std::max(1.0, Seconds(c.Origin, end));
    // Carries the last price on to the end of the axis.
    c.Price << QPointF(c.XMax, points.last().Price.ToDouble());

    double yLow = low.ToDouble();
    double yHigh = high.ToDouble();
    // The snipe amount widens the price range only while the listing runs, which keeps its guide
    // inside the axis.
    if (snipe && !ended) {
        yLow = std::min(yLow, snipe->Amount.ToDouble());
        yHigh = std::max(yHigh, snipe->Amount.ToDouble());
    }
    // Room above and below the line, and a line of one price in the middle of its axis.
    const double pad = yHigh > yLow ? (yHigh - yLow) * 0.1 : std::max(1.0, yHigh * 0.1);
    // For example, prices 10 to 20 give a pad of 1 and an axis of 9 to 21, and a single price of
    // 50 gives 45 to 55. The floor of 0 stops the axis going below zero.
    c.YMin = std::max(0.0, yLow - pad);
    c.YMax = yHigh + pad;
    if (snipe && !ended) {
        // A snipe moment outside the axis is clamped to its edge. The three points run flat at the
        // amount from x = 0 to the moment, then drop to the bottom of the axis.
        const double x = std::clamp(Seconds(c.Origin, snipe->Moment), 0.0, c.XMax);
        const double amount = snipe->Amount.ToDouble();
        c.Snipe = {QPointF(0, amount), QPointF(x, amount), QPointF(x, c.YMin)};
    }
    // Six ticks, evenly spaced and including both ends; each label is the eBay time at that x,
    // rounded to the millisecond.
    for (int i = 0; i <= kTickCount; ++i) {
        const double x = c.XMax * i / kTickCount;
        const DateTime at = c.Origin.AddMSecs(std::llround(x * 1000.0));
        c.Ticks << std::pair{x, Formats::FormatDate(at, Str(kTickFormat))};
    }

    // Every reading is counted as a change, and the bids figure is the number of rises marked, not
    // the final bid count.
    c.Summary = Fill(kSummary, {{u"number"_s, number},
                                {u"title"_s, title},
                                {u"changes"_s, Counted(int(points.size()), kOneChange, kChanges)},
                                {u"first"_s, points.first().EbayTime.ToText()},
                                {u"last"_s, points.last().EbayTime.ToText()},
                                {u"from"_s, Amount(points.first().Price)},
                                {u"to"_s, Amount(points.last().Price)},
                                {u"currency"_s, c.Currency},
                                {u"low"_s, Amount(low)},
                                {u"high"_s, Amount(high)},
                                {u"bids"_s, Counted(int(c.NewBids.size()), kOneNewBid, kNewBids, kNoNewBid)}});
    // An ended listing's summary says so and ignores any snipe.
    if (ended)
        c.Summary += Str(kEnded);
    else if (snipe)
        c.Summary += Fill(kSnipe, {{u"amount"_s, Amount(snipe->Amount)},
                                   {u"currency"_s, c.Currency},
                                   {u"moment"_s, snipe->Moment.ToText()}});
    return c;
}
