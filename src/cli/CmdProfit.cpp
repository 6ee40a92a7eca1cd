/*
 * Prints each listing's eBay fee and profit breakdown for an auctions file, as labelled lines or
 * as a JSON array. --now fixes the current time through a test clock, and --ebay-id sets the
 * user's eBay ID; both are applied before the file is loaded read-only. For each listing,
 * EbayFees::Compute works from the listing's profit inputs, and a MorvaskError is reported and
 * counted while the loop moves on. A missing or unreadable file, any such error or a partial load
 * gives exit 1.
 */
#include "CliCommand.h"

#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "profit/EbayFees.h"
#include "profit/ProfitCalculation.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kDot = QStringLiteral(".");

// The figures in the order they are printed, with their labels.
const std::vector<std::pair<QString, Money ProfitBreakdown::*>>& Figures()
{
    // Member pointers let one table drive both outputs. SellerCost holds nullptr because it is
    // read from the Auction, not from the breakdown, and both loops below test for that null.
    static const std::vector<std::pair<QString, Money ProfitBreakdown::*>> figures{
        {QStringLiteral("PriceInUSD"), &ProfitBreakdown::PriceInUSD},
        {QStringLiteral("InsertionFee"), &ProfitBreakdown::InsertionFee},
        {QStringLiteral("FeatureFees"), &ProfitBreakdown::FeatureFees},
        {QStringLiteral("HomePageFee"), &ProfitBreakdown::HomePageFee},
        {QStringLiteral("PictureFees"), &ProfitBreakdown::PictureFees},
        {QStringLiteral("BuyItNowFee"), &ProfitBreakdown::BuyItNowFee},
        {QStringLiteral("ReserveFee"), &ProfitBreakdown::ReserveFee},
        {QStringLiteral("FinalValueFee"), &ProfitBreakdown::FinalValueFee},
        {QStringLiteral("TotalFees"), &ProfitBreakdown::TotalFees},
        {QStringLiteral("SaleAmount"), &ProfitBreakdown::SaleAmount},
        {QStringLiteral("SellerCost"), nullptr},
        {QStringLiteral("Profit"), &ProfitBreakdown::Profit},
    };
    return figures;
}

QString ScheduleName(FeeSchedule s)
{
    // Any schedule other than New prints as old.
    return s == FeeSchedule::New ? QStringLiteral("new") : QStringLiteral("old");
}

int RunProfit(CliContext& ctx)
{
    QStringList args = ctx.args;
    const bool json = CliArgs::TakeFlag(args, QStringLiteral("--json"));
    bool hasNow = false;
    const QString nowText = CliArgs::TakeOption(args, QStringLiteral("--now"), &hasNow);
    bool hasId = false;
    const QString ebayId = CliArgs::TakeOption(args, QStringLiteral("--ebay-id"), &hasId);
    if (args.size() != 1 || args.first().startsWith(u"--")) {
        ctx.err << "usage: morvask-cli profit FILE [--json] [--now \"yyyy-mm-dd hh:mm:ss\"] [--ebay-id ID]\n";
        return 2;
    }
    const QString path = args.first();

    // The TestClock sits in an optional, so it is built only with --now and stays alive while the
    // global clock points at it. clockReset is declared after it, so it is destroyed first and
    // clears the pointer on every return.
    std::optional<TestClock> clock;
    if (hasNow) {
        // An unreadable --now stops the command with exit 2 before the clock is set.
        const auto now = DateTime::FromText(nowText);
        if (!now) {
            ctx.err << "morvask-cli: --now wants \"yyyy-mm-dd hh:mm:ss\", not \"" << nowText << "\"\n";
            return 2;
        }
        clock.emplace(*now);
        SetCurrentClock(&*clock);
    }
    struct ClockReset
    {
        bool active;
        ~ClockReset()
        {
            if (active)
                SetCurrentClock(nullptr);
        }
    } clockReset{hasNow};

    // The special-seller rule looks at the user's own eBay ID: the option, else the stored one.
    CurrentSettings().EbayID =
        hasId ? ebayId : GetSetting(QStringLiteral("Identities"), QStringLiteral("EbayID"));

    // isFile also rejects a directory. This command gives exit 1 here, where show gives exit 2.
    if (!QFileInfo(path).isFile()) {
        ctx.err << "morvask-cli: no auctions file \"" << path << "\"\n";
        return 1;
    }
    Auctions list;
    // Looking must not rewrite the user's file, nor copy one read in part.
    list.SetReadOnly(true);
    if (!list.Load(path)) {
        ctx.err << "morvask-cli: could not read \"" << path << "\"\n";
        return 1;
    }
    const bool partial = ReportPartialLoad(list, ctx.err);

    int failures = 0;
    QJsonArray rows;
    // std::as_const gives the loop a const view, so iterating cannot change the list.
    for (const Auction& a : std::as_const(list)) {
        ProfitBreakdown b;
        try {
            b = EbayFees::Compute(ProfitInputsOf(a), ConfiguredEbayId());
        } catch (const MorvaskError& e) {
            // In JSON mode the failing listing still gets a row, holding an error field in place
            // of the figures, so the array has one entry per listing.
            ++failures;
            ctx.err << "Auction.CalcEbayProfit" << e.Description() << " (item " << a.Number() << ")\n";
            if (json)
                rows.append(QJsonObject{{QStringLiteral("item"), a.Number()},
                                        {QStringLiteral("error"), e.Description()}});
            continue;
        }
        if (json) {
            QJsonObject o{{QStringLiteral("item"), a.Number()},
                          {QStringLiteral("TrackingProfit"), a.TrackingProfit()},
                          {QStringLiteral("Schedule"), ScheduleName(b.Schedule)},
                          {QStringLiteral("ReserveMet"), b.ReserveMet}};
            // Every figure goes through ToPlainText with a dot as the decimal separator, so the
            // JSON holds the amounts as strings.
            for (const auto& [name, field] : Figures())
                o.insert(name, (field ? b.*field : a.SellerCost()).ToPlainText(kDot));
            rows.append(o);
            continue;
        }
        ctx.out << "Item " << a.Number() << (a.TrackingProfit() ? "" : " (profit not tracked)") << ", "
                << ScheduleName(b.Schedule) << " fee schedule" << (b.ReserveMet ? "" : ", reserve not met")
                << '\n';
        for (const auto& [name, field] : Figures())
            ctx.out << "  " << name.leftJustified(14) << ' '
                    << (field ? b.*field : a.SellerCost()).ToPlainText(kDot) << '\n';
    }
    // JSON mode prints the array even when it is empty; text mode with no listings prints a line
    // saying so instead of nothing.
    if (json)
        ctx.out << QJsonDocument(rows).toJson(QJsonDocument::Indented);
    else if (list.Count() == 0)
        ctx.out << "No listings in " << path << '\n';
    // A fee error on any listing or a partial load gives exit 1, yet every listing that computed
    // is still printed.
    return failures || partial ? 1 : 0;
}

const CliCommand
    kProfit(QStringLiteral("profit"),
            QStringLiteral("profit FILE [--json] [--now \"yyyy-mm-dd hh:mm:ss\"] [--ebay-id ID]"),
            QStringLiteral("each listing's eBay fees and profit"), RunProfit);

} // namespace
