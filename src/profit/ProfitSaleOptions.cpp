/*
 * Adapts the one global ProfitInfo record to the PendingSaleOptions interface. Each override
 * reads, copies, recalculates from or resets that same record. CopySaleOptions does the
 * field-by-field copy onto a listing. InstallProfitSaleOptions registers a single static instance,
 * so every caller of the pending options works on ProfitInfo.
 */
#include "ProfitSaleOptions.h"

#include "ProfitCalculation.h"
#include "ProfitInfo.h"
#include "core/Auction.h"

bool ProfitSaleOptions::TrackingProfit() const
{
    return ProfitInfo.TrackingProfit;
}

void ProfitSaleOptions::CopyInto(Auction& a) const
{
    CopySaleOptions(ProfitInfo, a);
}

// Values are copied as they stand with no check on combinations, so a record with several layout
// flags set writes them all, and false vehicle flags overwrite the listing's own.
void CopySaleOptions(const ProfitInfoType& p, Auction& a)
{
    a.SetTrackingProfit(p.TrackingProfit);
    a.SetEBayAuctionCategory(p.EBayAuctionCategory);
    a.SetEbayVehicleAuction(p.EbayVehicleAuction);
    a.SetEbayMotorcycleAuction(p.EbayMotorcycleAuction);
    a.SetEbayGalleryPicturePreview(p.EbayGalleryPicturePreview);
    a.SetEbayGalleryFeatured(p.EbayGalleryFeatured);
    a.SetEbayPicsInsertCount(p.EbayPicsInsertCount);
    a.SetEbayPicLayoutStandard(p.EbayPicLayoutStandard);
    a.SetEbayPicLayoutSlideShow(p.EbayPicLayoutSlideShow);
    a.SetEbayPicLayoutSupersize(p.EbayPicLayoutSupersize);
    a.SetEbayPicLayoutPicturePack(p.EbayPicLayoutPicturePack);
    a.SetEbayBuyItNow(p.EbayBuyItNow);
    a.SetEbayMultipleListings(p.EbayMultipleListings);
    a.SetEbayFeaturedOnHome(p.EbayFeaturedOnHome);
    a.SetEbayFeaturedPlus(p.EbayFeaturedPlus);
    a.SetEbayItemHighlighted(p.EbayItemHighlighted);
    a.SetEbayItemBoldFace(p.EbayItemBoldFace);
    a.SetReservePrice(p.ReservePrice);
    a.SetMinimumOpeningBid(p.MinimumOpeningBid);
    a.SetDuration(p.Duration);
    a.SetInitialQuantity(p.InitialQuantity);
    a.SetSellerCost(p.SellerCost);
    a.SetScheduledListing(p.ScheduledListing);
    a.SetGiftIcon(p.GiftIcon);
    a.SetListingDesigner(p.ListingDesigner);
    a.SetSubTitle(p.SubTitle);
}

// The call is qualified with :: so it reaches the free CalcProfit instead of recursing into this
// member.
void ProfitSaleOptions::CalcProfit(Auction& auction)
{
    ::CalcProfit(auction);
}

void ProfitSaleOptions::Reset()
{
    InitializeProfitInfo();
}

void InstallProfitSaleOptions()
{
    // A function-local static, so the pointer handed to SetPendingSaleOptions stays valid for the
    // rest of the run, and repeated calls register the same object.
    static ProfitSaleOptions options;
    SetPendingSaleOptions(&options);
}
