#pragma once

#include "core/Money.h"

#include <QList>
#include <optional>

// Figures of a set of final prices: how many, the range, the median and the quartiles. Quartiles and the
// median are interpolated between the two nearest prices (the usual "type 7" rule: the p-quantile of n
// sorted prices lies at position (n - 1) p), rounded to a ten-thousandth.
struct PriceSummary
{
    int Count = 0;
    Money Minimum;
    Money LowerQuartile;
    Money Median;
    Money UpperQuartile;
    Money Maximum;
};

// nullopt for no prices.
std::optional<PriceSummary> Summarise(QList<Money> prices);

// One bar of a histogram: the prices from From up to, not including, To; a single bar of equal prices has
// From and To both at that price.
struct HistogramBin
{
    Money From;
    Money To;
    int Count = 0;
};

// Equal-width bars over the prices, about as many as the square root of their count and at most maxBins,
// their width 1, 2 or 5 times a power of ten (one cent at least) and their edges its multiples; a single
// bar when every price is the same. Empty for no prices.
QList<HistogramBin> Histogram(const QList<Money>& prices, int maxBins = 20);
