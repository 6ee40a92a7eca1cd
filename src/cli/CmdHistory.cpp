/*
 * Implements two price-history commands. history opens the store whose path HistoryStore::PathFor
 * derives from an auctions file, looks up one listing and prints its recorded points, either as
 * CSV or as a table under a line with the listing's title and status. sold runs
 * SimilarListings::Search over every kept history for the given words. It prints the ended
 * listings it finds as CSV or as a table, and in table form adds one price summary per currency.
 * Exit 2 marks bad usage or a store that cannot be opened, and exit 1 means nothing was found.
 */
#include "CliCommand.h"

#include "core/Formats.h"
#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"
#include "history/SimilarListings.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kHistoryUsage = u"history FILE ITEM [--csv]"_s;
const QString kSoldUsage = u"sold \"WORDS\" [--csv]"_s;

// Amounts are formatted the same way the similar-listings summaries format them, so both commands
// print money alike.
QString MoneyText(Money m, const QString& currency)
{
    return SimilarListings::AmountText(m, currency);
}

int RunHistory(CliContext& ctx)
{
    QStringList args = ctx.args;
    // The flag is taken out of the copy before counting, so it may stand anywhere; what remains
    // must be exactly FILE and ITEM.
    const bool csv = CliArgs::TakeFlag(args, u"--csv"_s);
    if (args.size() != 2 || args[0].startsWith(u"--") || args[1].startsWith(u"--")) {
        ctx.err << "usage: morvask-cli " << kHistoryUsage << '\n';
        return 2;
    }
    const QString item = args[1].trimmed();
    HistoryStore store(HistoryStore::PathFor(args[0]));
    // In this mode the store must already exist; a failure is reported with the store's own error
    // text and exit 2.
    if (!store.Open(HistoryStore::OpenMode::Existing)) {
        ctx.err << "morvask-cli: " << store.LastError() << '\n';
        return 2;
    }
    const auto listing = store.Listing(item);
    // A listing with no record gives exit 1, which is kept apart from the exit 2 of usage and open
    // errors.
    if (!listing) {
        ctx.err << "morvask-cli: the price history holds nothing of item " << item << '\n';
        return 1;
    }
    const QList<HistoryPoint> points = store.Points(item);
    // CSV output leaves out the title line, so the output holds only the points.
    if (csv) {
        ctx.out << HistoryCsv::Points(points);
        return 0;
    }
    ctx.out << "Item " << item << " - " << listing->Title << " (" << listing->Status << ")\n";
    QList<QStringList> rows;
    for (const HistoryPoint& p : points)
        rows << QStringList{p.EbayTime.ToText(), MoneyText(p.Price, p.Currency), QString::number(p.Bids),
                            p.HighBidder, QString::number(p.Quantity), p.Reserve, p.Status};
    PrintTable({{u"eBay time"_s}, {u"Price"_s, true}, {u"Bids"_s, true}, {u"High bidder"_s}, {u"Qty"_s, true},
                {u"Reserve"_s}, {u"Status"_s}},
               rows, ctx.out);
    return 0;
}

int RunSold(CliContext& ctx)
{
    QStringList args = ctx.args;
    const bool csv = CliArgs::TakeFlag(args, u"--csv"_s);
    if (args.size() != 1 || args[0].startsWith(u"--")) {
        ctx.err << "usage: morvask-cli " << kSoldUsage << '\n';
        return 2;
    }
    // AllHistories gathers every kept history, so sold is not tied to one auctions file; args[0]
    // is the whole quoted WORDS string.
    const QList<EndedListing> found = SimilarListings::Search(SimilarListings::AllHistories(), args[0]);
    if (found.isEmpty()) {
        ctx.err << "morvask-cli: no sold listing in the price histories is like \"" << args[0] << "\"\n";
        return 1;
    }
    if (csv) {
        // The header row comes first. Text fields go through TextCell and the price through
        // MoneyCell, while bids stay a bare number.
        QString text = HistoryCsv::Line({u"Item"_s, u"Title"_s, u"Ends"_s, u"Price"_s, u"Currency"_s, u"Bids"_s});
        for (const EndedListing& l : found)
            text += HistoryCsv::Line({HistoryCsv::TextCell(l.Number), HistoryCsv::TextCell(l.Title),
                                      HistoryCsv::TextCell(l.EndTime), HistoryCsv::MoneyCell(l.Price),
                                      HistoryCsv::TextCell(l.Currency), QString::number(l.Bids)});
        ctx.out << text;
        return 0;
    }
    QList<QStringList> rows;
    for (const EndedListing& l : found)
        rows << QStringList{l.Number, l.Title, l.EndTime, MoneyText(l.Price, l.Currency), QString::number(l.Bids)};
    PrintTable({{u"Item"_s}, {u"Title"_s, false, 40}, {u"Ends"_s}, {u"Price"_s, true}, {u"Bids"_s, true}}, rows,
               ctx.out);
    // Prices in different currencies are never mixed: each currency found gets its own summary,
    // and a currency for which Summarise yields nothing prints no line.
    for (const QString& currency : SimilarListings::Currencies(found)) {
        if (const auto summary = Summarise(SimilarListings::PricesIn(found, currency)))
            ctx.out << SimilarListings::SummaryText(*summary, currency) << '\n';
    }
    return 0;
}

const CliCommand kHistory(u"history"_s, kHistoryUsage,
                          u"the price history of one listing of an auctions file (exit 1: none kept)"_s,
                          RunHistory);
const CliCommand kSold(u"sold"_s, kSoldUsage,
                       u"what listings like WORDS sold for, in every price history kept (exit 1: none)"_s, RunSold);
} // namespace
