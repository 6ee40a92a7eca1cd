/*
 * Joins a listing to the fee calculation. ProfitInputsOf copies the listing's values into a
 * ProfitInputs record. CalcEbayProfit passes that record, with the configured eBay ID, to
 * EbayFees::Compute and stores the resulting profit on the listing. CalcProfit wraps that call,
 * and InstallProfitCalculator hands CalcProfit to Auction. An error at either level ends in a
 * critical message box whose text is the procedure name followed by the error's description.
 */
#include "ProfitCalculation.h"

#include "core/Auction.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/UiHooks.h"

namespace {

void ShowError(const QString& procedure, const QString& description)
{
    // The procedure name and description are joined with no separator, so the description follows
    // the name directly.
    Ui().MessageBox(QStringLiteral("Morvask"), procedure + description, UiHooks::Icon::Critical,
                    UiHooks::Buttons::Ok);
}

QString DescriptionOf(const std::exception& e)
{
    // A MorvaskError supplies its own description; any other exception falls back to what(),
    // decoded from the local 8-bit encoding.
    if (const auto* me = dynamic_cast<const MorvaskError*>(&e))
        return me->Description();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QString ConfiguredEbayId()
{
    return CurrentSettings().EbayID;
}

ProfitInputs ProfitInputsOf(const Auction& a)
{
    ProfitInputs in;
    in.EndTime = a.EndTime();
    in.Duration = a.Duration();
    in.CurrentPrice = a.CurrentPrice();
    in.PriceInUSD = a.PriceInUSD();
    in.EBayAuctionCategory = a.EBayAuctionCategory();
    in.EbayVehicleAuction = a.EbayVehicleAuction();
    in.EbayMotorcycleAuction = a.EbayMotorcycleAuction();
    in.ReservePrice = a.ReservePrice();
    in.MinimumOpeningBid = a.MinimumOpeningBid();
    in.Quantity = a.Quantity();
    in.InitialQuantity = a.InitialQuantity();
    in.UnitsSold = a.UnitsSold();
    in.Bids = a.Bids();
    in.Seller = a.Seller();
    in.SellerCost = a.SellerCost();
    in.EBayNonAuctionItem = a.EBayNonAuctionItem();
    in.EbayMultipleListings = a.EbayMultipleListings();
    in.EbayFeaturedPlus = a.EbayFeaturedPlus();
    in.EbayItemHighlighted = a.EbayItemHighlighted();
    in.EbayItemBoldFace = a.EbayItemBoldFace();
    in.EbayGalleryPicturePreview = a.EbayGalleryPicturePreview();
    in.EbayGalleryFeatured = a.EbayGalleryFeatured();
    in.ScheduledListing = a.ScheduledListing();
    in.GiftIcon = a.GiftIcon();
    in.ListingDesigner = a.ListingDesigner();
    in.SubTitle = a.SubTitle();
    in.EbayFeaturedOnHome = a.EbayFeaturedOnHome();
    in.EbayPicsInsertCount = a.EbayPicsInsertCount();
    in.EbayPicLayoutSlideShow = a.EbayPicLayoutSlideShow();
    in.EbayPicLayoutSupersize = a.EbayPicLayoutSupersize();
    in.EbayPicLayoutPicturePack = a.EbayPicLayoutPicturePack();
    in.EbayBuyItNow = a.EbayBuyItNow();
    return in;
}

void CalcEbayProfit(Auction& auction)
{
    try {
        const ProfitInputs in = ProfitInputsOf(auction);
        // The price is taken over before the fees are reckoned, so it stays even when they fail.
        if (in.PriceInUSD.IsZero() && in.CurrentPrice > Money())
            auction.SetPriceInUSD(in.CurrentPrice);
        // Compute makes the same price substitution internally, so the fees are reckoned on the
        // price just stored.
        const ProfitBreakdown result = EbayFees::Compute(in, ConfiguredEbayId());
        // Only the profit is kept from the breakdown; a throw from Compute skips this line, so
        // CurrentProfit keeps its old value.
        auction.SetCurrentProfit(result.Profit);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Auction.CalcEbayProfit"), DescriptionOf(e));
    }
}

void CalcProfit(Auction& auction)
{
    try {
        // CalcEbayProfit catches std::exception itself, so this handler only sees what is thrown
        // from inside that handler, such as from ShowError or DescriptionOf.
        CalcEbayProfit(auction);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Auction.CalcProfit"), DescriptionOf(e));
    }
}

void InstallProfitCalculator()
{
    Auction::SetProfitCalculator([](Auction& a) { CalcProfit(a); });
}
