#pragma once

#include "core/Money.h"

#include <QString>
#include <cstdint>

// The sale options on their way from the sale options dialog to a listing. Each field is named after the
// listing property it is copied to.
struct ProfitInfoType
{
    bool TrackingProfit = false;
    QString EBayAuctionCategory = QStringLiteral(" ");
    bool EbayVehicleAuction = false;
    bool EbayMotorcycleAuction = false;
    bool EbayGalleryPicturePreview = false;
    bool EbayGalleryFeatured = false;
    int16_t EbayPicsInsertCount = 0;
    bool EbayPicLayoutStandard = false;
    bool EbayPicLayoutSlideShow = false;
    bool EbayPicLayoutSupersize = false;
    bool EbayPicLayoutPicturePack = false;
    bool EbayBuyItNow = false;
    bool EbayMultipleListings = false;
    bool EbayFeaturedOnHome = false;
    bool EbayFeaturedPlus = false;
    bool EbayItemHighlighted = false;
    bool EbayItemBoldFace = false;
    Money ReservePrice;
    Money MinimumOpeningBid;
    int16_t Duration = 0;
    Money SellerCost;
    int32_t InitialQuantity = 0;
    int32_t UnitsSold = 0;
    bool ScheduledListing = false;
    bool GiftIcon = false;
    bool ListingDesigner = false;
    bool SubTitle = false;

    bool operator==(const ProfitInfoType&) const = default;
};

// The one program-wide record of pending sale options; empty except while a dialog and the operation that
// opened it pass options along.
extern ProfitInfoType ProfitInfo;

// Empties ProfitInfo.
void InitializeProfitInfo();
