/*
 * Turns one Auction into a flat QJsonObject, copying each property under its own name with no
 * nesting. Money goes through MoneyText and DateTime values through ToText. Texts, integers and
 * flags go in as the getters return them, and the bid password is replaced by a mask. The run-only
 * block at the end is added only when withRunState is set.
 */
#include "AuctionJson.h"

namespace {

// Always uses "." as the separator. The record file instead takes its separator from the caller or
// the locale, so only the JSON text is the same on every locale.
QString MoneyText(Money m)
{
    return m.ToPlainText(QStringLiteral("."));
}

} // namespace

QJsonObject AuctionToJson(const Auction& a, bool withRunState)
{
    QJsonObject o;
    o[u"AuctionSite"] = a.AuctionSite();
    o[u"Number"] = a.Number();
    o[u"Description"] = a.Description();
    o[u"Quantity"] = a.Quantity();
    o[u"CurrentPrice"] = MoneyText(a.CurrentPrice());
    o[u"PriceInUSD"] = MoneyText(a.PriceInUSD());
    o[u"MinimumBid"] = MoneyText(a.MinimumBid());
    o[u"AuctionCurrency"] = a.AuctionCurrency();
    o[u"BuyItNowPrice"] = a.BuyItNowPrice();
    o[u"Bids"] = a.Bids();
    o[u"BidsChangeFlag"] = a.BidsChangeFlag();
    o[u"HighBidder"] = a.HighBidder();
    o[u"Seller"] = a.Seller();
    o[u"TimeRemaining"] = a.TimeRemaining();
    // EndTime is held as text and copied as it is, so it keeps whatever form it was read in. Only
    // MyBidWhenToPlace and the run-state times are DateTime values formatted by ToText.
    o[u"EndTime"] = a.EndTime();
    o[u"ReserveStatus"] = a.ReserveStatus();
    o[u"EBayAuctionCategory"] = a.EBayAuctionCategory();
    o[u"EBayNonAuctionItem"] = a.EBayNonAuctionItem();
    o[u"EBayNonAuctionFinalRefreshDone"] = a.EBayNonAuctionFinalRefreshDone();
    o[u"UnitsSold"] = a.UnitsSold();
    o[u"LastRefreshFailed"] = a.LastRefreshFailed();

    o[u"MyBidStatus"] = a.MyBidStatus();
    o[u"MyBidAmount"] = MoneyText(a.MyBidAmount());
    o[u"MyBidQuantity"] = a.MyBidQuantity();
    o[u"MyBidWhenToPlace"] = a.MyBidWhenToPlace().ToText();
    o[u"MyBidUserID"] = a.MyBidUserID();
    // Every non-empty password gets the same eight asterisks, so the mask does not reveal its
    // length either.
    o[u"MyBidPassword"] = a.MyBidPassword().isEmpty() ? QString() : QStringLiteral("********");
    o[u"MyBidKey"] = a.MyBidKey();
    o[u"MyBidGroup"] = a.MyBidGroup();
    o[u"MyBidInitiated"] = a.MyBidInitiated();
    o[u"MyBidInitiationResponse"] = a.MyBidInitiationResponse();
    o[u"MyBidConfirmationSent"] = a.MyBidConfirmationSent();
    o[u"MyBidConfirmationReceived"] = a.MyBidConfirmationReceived();

    o[u"TrackingProfit"] = a.TrackingProfit();
    // This is the same stored value that EncodeAuctionRecord writes to the CurrentProfit column.
    o[u"CurrentProfit"] = MoneyText(a.StoredCurrentProfit());
    o[u"SellerCost"] = MoneyText(a.SellerCost());
    o[u"ReservePrice"] = MoneyText(a.ReservePrice());
    o[u"MinimumOpeningBid"] = MoneyText(a.MinimumOpeningBid());
    o[u"Duration"] = a.Duration();
    o[u"InitialQuantity"] = a.InitialQuantity();
    o[u"EbayVehicleAuction"] = a.EbayVehicleAuction();
    o[u"EbayMotorcycleAuction"] = a.EbayMotorcycleAuction();
    o[u"EbayGalleryPicturePreview"] = a.EbayGalleryPicturePreview();
    o[u"EbayGalleryFeatured"] = a.EbayGalleryFeatured();
    o[u"EbayPicsInsertCount"] = a.EbayPicsInsertCount();
    o[u"EbayPicLayoutStandard"] = a.EbayPicLayoutStandard();
    o[u"EbayPicLayoutSlideShow"] = a.EbayPicLayoutSlideShow();
    o[u"EbayPicLayoutSupersize"] = a.EbayPicLayoutSupersize();
    o[u"EbayPicLayoutPicturePack"] = a.EbayPicLayoutPicturePack();
    o[u"EbayBuyItNow"] = a.EbayBuyItNow();
    o[u"EbayMultipleListings"] = a.EbayMultipleListings();
    o[u"EbayFeaturedOnHome"] = a.EbayFeaturedOnHome();
    o[u"EbayFeaturedPlus"] = a.EbayFeaturedPlus();
    o[u"EbayItemHighlighted"] = a.EbayItemHighlighted();
    o[u"EbayItemBoldFace"] = a.EbayItemBoldFace();
    o[u"ScheduledListing"] = a.ScheduledListing();
    o[u"GiftIcon"] = a.GiftIcon();
    o[u"ListingDesigner"] = a.ListingDesigner();
    o[u"SubTitle"] = a.SubTitle();

    o[u"Flagged"] = a.Flagged();
    // Notes keep their real line breaks here; only the record file turns them into "&!".
    o[u"Notes"] = a.Notes();

    // EncodeAuctionRecord writes none of these properties, so they last only for the current run
    // and are left out unless asked for.
    if (withRunState) {
        o[u"LastRefreshSeconds"] = a.LastRefreshSeconds();
        o[u"MyBidOperationStart"] = a.MyBidOperationStart().ToText();
        o[u"MyBidOperationEnd"] = a.MyBidOperationEnd().ToText();
        o[u"MyBidPreSnipeLoginTime"] = a.MyBidPreSnipeLoginTime();
        o[u"PreSnipeSynchPerformed"] = a.PreSnipeSynchPerformed();
        o[u"AlertRaised"] = a.AlertRaised();
    }
    return o;
}
