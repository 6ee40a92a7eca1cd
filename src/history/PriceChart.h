#pragma once

#include "HistoryStore.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

// The user's pending snipe on the listing a chart shows.
struct PendingSnipe
{
    Money Amount;
    DateTime Moment; // eBay time
};

// What the Price History window draws, decided without widgets: x is seconds of eBay time after the first
// reading, y the price in the listing's currency.
struct PriceChart
{
    DateTime Origin; // eBay time of x = 0
    QString Currency;
    QList<QPointF> Price;   // the price as a step line: it holds until the next change
    QList<QPointF> NewBids; // a mark at each reading whose bid count rose
    QList<QPointF> Snipe;   // the snipe's amount up to its moment, then down to the axis: empty without one
    double XMax = 1;
    double YMin = 0;
    double YMax = 1;
    // The time axis: positions and their labels ("Feb 9 12:00"), eBay time.
    QList<std::pair<double, QString>> Ticks;
    // What the chart shows, in words, for a screen reader and for anyone who would rather read.
    QString Summary;
};

// Builds the chart of a listing's readings (oldest first). A running listing's line goes on to eBay now, or
// to a pending snipe's moment when that is later.
PriceChart BuildPriceChart(const QString& number, const QString& title, const QList<HistoryPoint>& points,
                           const std::optional<PendingSnipe>& snipe, const DateTime& ebayNow);

namespace PriceChartText {
inline constexpr char16_t kTickFormat[] = u"mmm d hh:mm";
inline constexpr char16_t kNone[] = u"Item {number} ({title}): no price history has been kept for this listing yet.";
inline constexpr char16_t kSummary[] =
    u"Item {number} ({title}): {changes} from {first} to {last} eBay time; the price went from {from} to {to} "
    u"{currency}, lowest {low}, highest {high}; {bids}.";
inline constexpr char16_t kEnded[] = u" The listing has ended.";
inline constexpr char16_t kSnipe[] = u" Your pending snipe: {amount} {currency} at {moment} eBay time.";
inline constexpr char16_t kOneChange[] = u"1 reading";
inline constexpr char16_t kChanges[] = u"{n} readings";
inline constexpr char16_t kNoNewBid[] = u"no new bid";
inline constexpr char16_t kOneNewBid[] = u"1 new bid";
inline constexpr char16_t kNewBids[] = u"{n} new bids";
} // namespace PriceChartText
