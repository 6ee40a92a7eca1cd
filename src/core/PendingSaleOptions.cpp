/*
 * Holds the program-wide pending sale options behind a pointer that the profit layer may set;
 * while none is set, a default object with nothing pending answers.
 */
#include "PendingSaleOptions.h"

#include "Auction.h"

namespace {
PendingSaleOptions g_none;
PendingSaleOptions* g_current = nullptr;
} // namespace

void PendingSaleOptions::CopyInto(Auction& a) const
{
    // The default fills the listing with the reset values: every flag off, money and counts zero,
    // and a category of one blank.
    a.SetTrackingProfit(false);
    a.SetEBayAuctionCategory(QStringLiteral(" "));
    a.SetEbayVehicleAuction(false);
    a.SetEbayMotorcycleAuction(false);
    a.SetEbayGalleryPicturePreview(false);
    a.SetEbayGalleryFeatured(false);
    a.SetEbayPicsInsertCount(0);
    a.SetEbayPicLayoutStandard(false);
    a.SetEbayPicLayoutSlideShow(false);
    a.SetEbayPicLayoutSupersize(false);
    a.SetEbayPicLayoutPicturePack(false);
    a.SetEbayBuyItNow(false);
    a.SetEbayMultipleListings(false);
    a.SetEbayFeaturedOnHome(false);
    a.SetEbayFeaturedPlus(false);
    a.SetEbayItemHighlighted(false);
    a.SetEbayItemBoldFace(false);
    a.SetReservePrice(Money());
    a.SetMinimumOpeningBid(Money());
    a.SetDuration(0);
    a.SetInitialQuantity(0);
    a.SetSellerCost(Money());
    a.SetScheduledListing(false);
    a.SetGiftIcon(false);
    a.SetListingDesigner(false);
    a.SetSubTitle(false);
}

void PendingSaleOptions::CalcProfit(Auction& auction)
{
    auction.CurrentProfit(); // reading it runs whatever calculation is installed
}

PendingSaleOptions& ThePendingSaleOptions()
{
    // The installed object is not owned here; it must outlive its use or be replaced by passing
    // nullptr.
    return g_current ? *g_current : g_none;
}

void SetPendingSaleOptions(PendingSaleOptions* options)
{
    g_current = options;
}
