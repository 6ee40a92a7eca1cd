/*
 * Lists the listings of an auctions file for the show command, as a table or as a JSON array of
 * each listing's fields. The file is loaded read-only, with a quiet host installed only for the
 * load. A load that fails but skipped some records still prints what was read. The exit is 1
 * whenever the partial-load report says records were skipped.
 */
#include "CliCommand.h"
#include "bidding/SnipeGroup.h"

#include "core/AuctionJson.h"
#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Formats.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Looking at a file must not change the program's remembered last file.
class QuietHost : public AuctionsFileHost
{
public:
    void SetCaption(const QString&) override {}
    void RecordLastFile(const QString&, bool) override {}
};

QString MoneyCell(Money m)
{
    return Formats::FormatMoney(m, QStringLiteral("###,###,##0.00"));
}

void PrintListings(const Auctions& list, QTextStream& out)
{
    // The eleven columns here match, in order, the eleven cells built for each row below; a column
    // added on one side needs its cell on the other.
    const QList<CliColumn> columns = {
        {QStringLiteral("Item")},         {QStringLiteral("Title"), false, 40},
        {QStringLiteral("Price"), true},  {QStringLiteral("Bids"), true},
        {QStringLiteral("High bidder")},  {QStringLiteral("Time left")},
        {QStringLiteral("Ends")},         {QStringLiteral("Status")},
        {QStringLiteral("My bid"), true}, {QStringLiteral("Snipe at")},
        {QStringLiteral("Group")},
    };
    QList<QStringList> rows;
    for (const Auction& a : list) {
        const bool pending = BidStatus::IsPending(a);
        const auto group = SnipeGroup::Of(a);
        // Own-bid cells stay blank when they do not apply: there is no amount when it is zero, no
        // snipe time unless the bid is pending, and no group when SnipeGroup::Of finds none.
        rows << QStringList{
            a.Number(),
            a.Description(),
            MoneyCell(a.CurrentPrice()) + u' ' + a.AuctionCurrency(),
            QString::number(a.Bids()),
            a.HighBidder(),
            a.TimeRemaining(),
            a.EndTime(),
            a.MyBidStatus(),
            a.MyBidAmount().IsZero() ? QString() : MoneyCell(a.MyBidAmount()),
            pending ? a.MyBidWhenToPlace().ToText() : QString(),
            group ? SnipeGroup::Format(*group) : QString(),
        };
    }
    ::PrintTable(columns, rows, out);
}

int RunShow(CliContext& ctx)
{
    QStringList args = ctx.args;
    const bool json = CliArgs::TakeFlag(args, QStringLiteral("--json"));
    if (args.size() != 1 || args.first().startsWith(u"--")) {
        ctx.err << "usage: morvask-cli show FILE [--json]\n";
        return 2;
    }
    const QString path = args.first();
    if (!QFileInfo::exists(path)) {
        ctx.err << "morvask-cli: no such auctions file: " << path << '\n';
        return 2;
    }
    QuietHost host;
    SetAuctionsHost(&host);
    Auctions list;
    // Looking only reads: nothing is written, not even a copy of a file read in part.
    list.SetReadOnly(true);
    const bool loaded = list.Load(path);
    // The host is cleared right after the load and before any return, so no early exit leaves it
    // installed.
    SetAuctionsHost(nullptr);
    // A failed load still goes on when records were skipped, so a file read in part shows what
    // survived; only a failure with nothing skipped gives exit 2.
    if (!loaded && list.SkippedOnLoad() == 0) {
        ctx.err << "morvask-cli: cannot read auctions file: " << path << " (see the log)\n";
        return 2;
    }
    if (json) {
        QJsonArray array;
        for (const Auction& a : list)
            array.append(AuctionToJson(a));
        ctx.out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    } else {
        PrintListings(list, ctx.out);
    }
    // ReportPartialLoad runs after the output, so its note on the error stream follows the
    // listing, and its result decides between exit 1 and 0.
    return ReportPartialLoad(list, ctx.err) ? 1 : 0;
}

const CliCommand kShow(QStringLiteral("show"), QStringLiteral("show FILE [--json]"),
                       QStringLiteral("list the listings of an auctions file (exit 1: records skipped)"),
                       RunShow);

} // namespace
