#pragma once

#include "HistoryStore.h"
#include "PriceStatistics.h"

#include <QStringList>

// What listings like this one sold for, among the ended listings of every history the user has kept. A
// title is searched by its words in each history's full-text index (SQLite FTS5, ranked by bm25); a
// listing counts as similar when its title holds at least half of the words (every word of a search of one
// or two words), and as sold when it ended with a bid, its reserve not unmet, or was a fixed-price listing.
// An auction that ended without a buyer tells nothing of a price and is left out.
namespace SimilarListings {

// The words of a text as the search takes them: runs of letters and digits, lower case, accents dropped,
// each once, in order, at most 32.
QStringList Words(const QString& text);
// How many of a search's words a similar title must hold.
int WordsNeeded(int wordCount);
bool Sold(const EndedListing& listing);

// The sold listings of these histories similar to the text, best first (the most words shared, then SQLite's
// rank); a listing kept in several histories counts once, and the listing exceptNumber (the one the user looks
// at) not at all. A history that cannot be read is passed over.
QList<EndedListing> Search(const QStringList& historyFiles, const QString& text, const QString& exceptNumber = {});

// Every history this user's programs have kept (HistoryFiles::Known).
QStringList AllHistories();

// The final prices of the listings in one currency.
QList<Money> PricesIn(const QList<EndedListing>& listings, const QString& currency);
// The currencies of the listings, the most frequent first.
QStringList Currencies(const QList<EndedListing>& listings);

// The bid dialog's line, "Similar listings you tracked ended at: median 42.00 USD (n = 17)", over the
// listings in the listing's currency; empty when there are none.
QString BidDialogLine(const QList<EndedListing>& listings, const QString& currency);
// One sentence of the figures for a summary in a currency, as the window and morvask-cli show them.
QString SummaryText(const PriceSummary& summary, const QString& currency);
// An amount with its currency as these texts show it: "1,234.50 USD".
QString AmountText(Money amount, const QString& currency);

} // namespace SimilarListings

namespace SimilarText {
inline constexpr char16_t kBidDialogLine[] = u"Similar listings you tracked ended at: median {median} {currency} (n = {n})";
inline constexpr char16_t kSummary[] =
    u"{n} similar listings sold for {currency}: lowest {min}, lower quartile {q1}, median {median}, "
    u"upper quartile {q3}, highest {max}.";
inline constexpr char16_t kSummaryOne[] = u"1 similar listing sold for {currency}: {min}.";
} // namespace SimilarText
