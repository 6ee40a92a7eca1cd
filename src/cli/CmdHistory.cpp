#include "CliCommand.h"

#include "core/Formats.h"
#include "history/HistoryCsv.h"
#include "history/HistoryStore.h"

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kHistoryUsage = u"history FILE ITEM [--csv]"_s;

QString MoneyText(Money m, const QString& currency)
{
    return Formats::FormatMoney(m, u"###,###,##0.00"_s) + u' ' + currency;
}

int RunHistory(CliContext& ctx)
{
    QStringList args = ctx.args;
    const bool csv = CliArgs::TakeFlag(args, u"--csv"_s);
    if (args.size() != 2 || args[0].startsWith(u"--") || args[1].startsWith(u"--")) {
        ctx.err << "usage: morvask-cli " << kHistoryUsage << '\n';
        return 2;
    }
    const QString item = args[1].trimmed();
    HistoryStore store(HistoryStore::PathFor(args[0]));
    if (!store.Open(HistoryStore::OpenMode::Existing)) {
        ctx.err << "morvask-cli: " << store.LastError() << '\n';
        return 2;
    }
    const auto listing = store.Listing(item);
    if (!listing) {
        ctx.err << "morvask-cli: the price history holds nothing of item " << item << '\n';
        return 1;
    }
    const QList<HistoryPoint> points = store.Points(item);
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

const CliCommand kHistory(u"history"_s, kHistoryUsage,
                          u"the price history of one listing of an auctions file (exit 1: none kept)"_s,
                          RunHistory);

} // namespace
