/*
 * Works out the figures and histogram bars of a set of prices in Money's raw units, using integer
 * arithmetic so results are exact. Summarise sorts its own copy and reads the quartiles off it.
 * Histogram picks a round bar width from the spread and count, then widens it until the bars fit
 * maxBins.
 */
#include "PriceStatistics.h"

#include <algorithm>
#include <cmath>

namespace {

// The p-quantile, p = k / 4, of sorted prices.
Money Quartile(const QList<Money>& sorted, int k)
{
    const qint64 n = sorted.size();
    // The position (n - 1)·k/4 is kept in quarters. For example, n = 6 and k = 1 give scaled 5:
    // lower index 1, fraction 1, so a quarter of the way from the second price to the third.
    const qint64 scaled = (n - 1) * k; // the position times four
    const qint64 lower = scaled / 4;
    const qint64 fraction = scaled % 4;
    if (fraction == 0)
        return sorted[lower];
    // A nonzero fraction means scaled < (n - 1)·4, so lower + 1 is still a valid index.
    const qint64 a = sorted[lower].Raw();
    const qint64 b = sorted[lower + 1].Raw();
    // a + (b - a) * fraction / 4, rounded half away from zero.
    const qint64 step = (b - a) * fraction;
    // For example, a = 100, b = 103 and fraction 1 give step 3 and (3 + 2) / 4 = 1, so the result
    // is 101 (100.75 rounded).
    const qint64 rounded = step >= 0 ? (step + 2) / 4 : -((-step + 2) / 4);
    return Money::FromRaw(a + rounded);
}

// The smallest of 1, 2 and 5 times a power of ten, one cent at least, that is not below width (all in
// ten-thousandths): bars with round edges.
qint64 NiceStep(qint64 width)
{
    // Starts at 100 raw units, one cent. For example, a width of 130 gives 200 and a width of 600
    // gives 1000.
    for (qint64 power = 100;; power *= 10) {
        for (const qint64 m : {1, 2, 5}) {
            if (m * power >= width)
                return m * power;
        }
    }
}

// Rounds toward negative infinity, unlike integer division: FloorTo(-150, 100) is -200 and
// FloorTo(150, 100) is 100.
qint64 FloorTo(qint64 value, qint64 step)
{
    const qint64 q = value / step;
    return (value % step != 0 && value < 0 ? q - 1 : q) * step;
}

} // namespace

std::optional<PriceSummary> Summarise(QList<Money> prices)
{
    if (prices.isEmpty())
        return std::nullopt;
    std::sort(prices.begin(), prices.end());
    PriceSummary s;
    s.Count = int(prices.size());
    s.Minimum = prices.front();
    s.LowerQuartile = Quartile(prices, 1);
    s.Median = Quartile(prices, 2);
    s.UpperQuartile = Quartile(prices, 3);
    s.Maximum = prices.back();
    return s;
}

QList<HistogramBin> Histogram(const QList<Money>& prices, int maxBins)
{
    QList<HistogramBin> bins;
    if (prices.isEmpty())
        return bins;
    const auto [lowest, highest] = std::minmax_element(prices.begin(), prices.end());
    if (*lowest == *highest) {
        bins << HistogramBin{*lowest, *highest, int(prices.size())};
        return bins;
    }
    maxBins = std::max(1, maxBins);
    const qint64 span = highest->Raw() - lowest->Raw();
    // About the square root of the count: 17 prices give ceil(4.12) = 5 bars, and the width is the
    // span divided by 5, rounded up, then raised to a nice step.
    const qint64 wanted = std::clamp<qint64>(qint64(std::ceil(std::sqrt(double(prices.size())))), 1, maxBins);
    qint64 step = NiceStep((span + wanted - 1) / wanted);
    qint64 from = 0;
    qint64 count = 0;
    // Aligning the start down to a multiple of the step can add a bar, so the step grows to the
    // next nice value until the count fits maxBins.
    for (;;) {
        from = FloorTo(lowest->Raw(), step);
        count = (highest->Raw() - from) / step + 1;
        if (count <= maxBins)
            break;
        step = NiceStep(step + 1);
    }
    for (qint64 i = 0; i < count; ++i)
        bins << HistogramBin{Money::FromRaw(from + i * step), Money::FromRaw(from + (i + 1) * step), 0};
    for (const Money& p : prices)
        ++bins[(p.Raw() - from) / step].Count;
    return bins;
}
