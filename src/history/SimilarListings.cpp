/*
 * Finds sold listings whose titles resemble a text across many history files, and turns their
 * final prices into short sentences. Words splits and folds the text. Search opens each history in
 * turn and asks it for ended listings that share enough words. It then drops repeats, the excluded
 * number and unsold listings before ordering the rest. The price helpers filter by currency, count
 * currencies and pass prices to Summarise for the texts. Callers' currency strings are trimmed;
 * listings' own currencies are compared as stored.
 */
#include "SimilarListings.h"

#include "HistoryRecorder.h"
#include "core/Formats.h"
#include "core/Text.h"

#include <QHash>
#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using namespace SimilarText;

namespace {

constexpr int kMostWords = 32;

QString Amount(Money m)
{
    return Formats::FormatMoney(m, u"###,###,##0.00"_s);
}

} // namespace

namespace SimilarListings {

QStringList Words(const QString& text)
{
    // As SQLite's own tokenizer takes titles apart: letters and digits, case and accents folded. Most titles
    // are plain ASCII, which has no accents to drop.
    bool ascii = true;
    // Only non-ASCII text gets compatibility decomposition, which splits an accented letter into
    // its base letter and a non-spacing mark that the loop below skips: "Café" gives "cafe".
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    const QString folded = (ascii ? text : text.normalized(QString::NormalizationForm_KD)).toLower();
    QStringList words;
    QString word;
    const auto flush = [&] {
        // Drops empty runs, repeated words and any word past the 32nd, keeping first-seen order.
        // For example, "USB-C usb cable" gives usb, c, cable.
        if (!word.isEmpty() && !words.contains(word) && words.size() < kMostWords)
            words << word;
        word.clear();
    };
    for (const QChar c : folded) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        if (c.isLetterOrNumber())
            word += c;
        else
            flush();
    }
    flush();
    return words;
}

int WordsNeeded(int wordCount)
{
    // One or two words need all of them; more words need half, rounded up: 3 and 4 need 2, and 5
    // needs 3.
    return wordCount <= 2 ? wordCount : (wordCount + 1) / 2;
}

bool Sold(const EndedListing& l)
{
    // A negative bid count counts as sold with no further check. Otherwise the listing needs a bid
    // and a reserve text other than "RESERVE NOT MET".
    if (l.Bids < 0)
        return true;
    return l.Bids > 0 && l.Reserve != u"RESERVE NOT MET";
}

QList<EndedListing> Search(const QStringList& historyFiles, const QString& text, const QString& exceptNumber)
{
    QList<EndedListing> found;
    const QStringList words = Words(text);
    if (words.isEmpty())
        return found;
    const int needed = WordsNeeded(int(words.size()));
    QSet<QString> seen;
    // The excluded number is put in seen first, so it is skipped like a repeat.
    if (!exceptNumber.trimmed().isEmpty())
        seen.insert(exceptNumber.trimmed());
    for (const QString& file : historyFiles) {
        // Each file gets its own store, destroyed at the end of its pass. A missing or unreadable
        // file is skipped.
        HistoryStore store(file);
        if (!store.Open(HistoryStore::OpenMode::Existing))
            continue;
        for (const EndedListing& e : store.FindEnded(words, needed)) {
            // The first history to give a sold listing wins, and later copies are skipped. An
            // unsold copy does not mark the number, so a later sold copy can still be taken.
            if (!seen.contains(e.Number) && Sold(e)) {
                seen.insert(e.Number);
                found << e;
            }
        }
    }
    // Each history ranks by its own figures, so across histories the words a title shares count first.
    std::stable_sort(found.begin(), found.end(), [](const EndedListing& a, const EndedListing& b) {
        // More shared words come first, then the lower bm25 rank. The stable sort keeps file order
        // for ties.
        return a.SharedWords != b.SharedWords ? a.SharedWords > b.SharedWords : a.Rank < b.Rank;
    });
    return found;
}

QStringList AllHistories()
{
    return HistoryFiles::Known();
}

QList<Money> PricesIn(const QList<EndedListing>& listings, const QString& currency)
{
    QList<Money> prices;
    for (const EndedListing& l : listings) {
        // Only the requested currency is trimmed; a listing's currency must match it exactly.
        if (l.Currency == currency.trimmed())
            prices << l.Price;
    }
    return prices;
}

QStringList Currencies(const QList<EndedListing>& listings)
{
    QStringList order;
    QHash<QString, int> counts;
    for (const EndedListing& l : listings) {
        // order keeps each currency's first appearance, and the stable sort by descending count
        // keeps that order for ties: USD, EUR, USD gives USD, EUR.
        if (!counts.contains(l.Currency))
            order << l.Currency;
        ++counts[l.Currency];
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](const QString& a, const QString& b) { return counts[a] > counts[b]; });
    return order;
}

QString BidDialogLine(const QList<EndedListing>& listings, const QString& currency)
{
    const auto summary = Summarise(PricesIn(listings, currency));
    // An empty string when no listing is in the currency.
    if (!summary)
        return QString();
    return Fill(kBidDialogLine, {{u"median"_s, Amount(summary->Median)},
                                 {u"currency"_s, currency.trimmed()},
                                 {u"n"_s, QString::number(summary->Count)}});
}

QString SummaryText(const PriceSummary& s, const QString& currency)
{
    // A single listing gets the shorter sentence, which shows only its price.
    return Fill(s.Count == 1 ? kSummaryOne : kSummary,
                {{u"n"_s, QString::number(s.Count)},
                 {u"currency"_s, currency.trimmed()},
                 {u"min"_s, Amount(s.Minimum)},
                 {u"q1"_s, Amount(s.LowerQuartile)},
                 {u"median"_s, Amount(s.Median)},
                 {u"q3"_s, Amount(s.UpperQuartile)},
                 {u"max"_s, Amount(s.Maximum)}});
}

QString AmountText(Money amount, const QString& currency)
{
    return Amount(amount) + u' ' + currency.trimmed();
}

} // namespace SimilarListings
