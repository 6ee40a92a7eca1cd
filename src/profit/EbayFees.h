#pragma once

#include "core/Money.h"

#include <QString>
#include <cstdint>

// eBay's fee schedules and the profit of one listing, as pure functions of the listing's values.

enum class FeeSchedule { Old, New };

// The listing fields the calculation reads (named after the listing's properties).
struct ProfitInputs
{
    QString EndTime;
    int16_t Duration = 0;
    Money CurrentPrice;
    Money PriceInUSD;
    QString EBayAuctionCategory;
    bool EbayVehicleAuction = false;
    bool EbayMotorcycleAuction = false;
    Money ReservePrice;
    Money MinimumOpeningBid;
    int32_t Quantity = 0;
    int32_t InitialQuantity = 0;
    int16_t UnitsSold = 0;
    int16_t Bids = 0;
    QString Seller;
    Money SellerCost;
    bool EBayNonAuctionItem = false;
    bool EbayMultipleListings = false;
    bool EbayFeaturedPlus = false;
    bool EbayItemHighlighted = false;
    bool EbayItemBoldFace = false;
    bool EbayGalleryPicturePreview = false;
    bool EbayGalleryFeatured = false;
    bool ScheduledListing = false;
    bool GiftIcon = false;
    bool ListingDesigner = false;
    bool SubTitle = false;
    bool EbayFeaturedOnHome = false;
    int16_t EbayPicsInsertCount = 0;
    bool EbayPicLayoutSlideShow = false;
    bool EbayPicLayoutSupersize = false;
    bool EbayPicLayoutPicturePack = false;
    bool EbayBuyItNow = false;
};

// Every figure of one calculation. Fees are as charged, after doubling for a listing in two categories.
struct ProfitBreakdown
{
    FeeSchedule Schedule = FeeSchedule::Old;
    Money PriceInUSD; // after taking CurrentPrice when the page showed no US dollar price
    bool ReserveMet = true;
    bool SpecialSeller = false;
    Money InsertionFee;
    Money FeatureFees;
    Money HomePageFee;
    Money PictureFees;
    Money BuyItNowFee;
    Money ReserveFee;
    Money SaleAmount;
    Money FinalValueFee;
    Money TotalFees;
    Money Profit;
};

namespace EbayFees {

// The seller whose listings are reckoned on the current price whatever the reserve.
inline constexpr char16_t kSpecialSeller[] = u"MIRTHWELLTRADES";

// The new schedule applies to listings of 1, 3, 5, 7 or 10 days that end on or after that duration's switch
// date in February 2004; an end time that is not a date-time gives the old one.
FeeSchedule ScheduleFor(const QString& endTime, int duration);

// The insertion fee for a starting value (reserve, else opening bid, times the quantity).
Money InsertionFee(Money base, FeeSchedule schedule);
// The reserve fee for a reserve that was not met.
Money ReserveFee(Money reservePrice, bool vehicle);
// The final value fee on one sale amount.
Money FinalValueFee(Money amount);

// The whole calculation. Throws MorvaskError 6 "Overflow" when an amount leaves the money range.
ProfitBreakdown Compute(const ProfitInputs& in, const QString& configuredEbayId);

} // namespace EbayFees
