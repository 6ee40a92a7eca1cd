/*
 * Declares Auction together with the hook through which a higher layer installs the profit
 * calculation. Only the members defined in Auction.cpp do more than store or return a field. The
 * defaulted equality compares every field.
 */
#pragma once

#include "DateTime.h"
#include "Money.h"

#include <QString>
#include <functional>

// One tracked eBay listing: a flat record whose fields are read and written unchanged through getter and
// setter pairs named after them, except Number, MyBidUserID (trimmed), EBayAuctionCategory (checked) and
// CurrentProfit (recomputed when read). A new Auction has empty texts, zero numbers and money, false
// booleans and date-times at the zero point. Texts are unbounded here; the auctions file cuts them.
class Auction
{
public:
    // The fee and profit calculation lives in a higher layer; it installs itself here so that reading
    // CurrentProfit recomputes the profit. It reads and writes through StoredCurrentProfit/SetCurrentProfit.
    using ProfitCalculator = std::function<void(Auction&)>;
    // Replaces any calculator installed before; the one stored is shared by every Auction in the
    // process. An empty function turns recomputing off, because CurrentProfit calls it only when
    // it is set.
    static void SetProfitCalculator(ProfitCalculator calculator);

    // Listing identity and the state read by the last refresh
    qint32 AuctionSite() const { return m_AuctionSite; }
    void SetAuctionSite(qint32 value) { m_AuctionSite = value; }
    // Stored without leading and trailing blanks.
    QString Number() const { return m_Number; }
    // Only space characters are cut: "  123 " is stored as "123", while a tab stays.
    void SetNumber(const QString& value);
    QString Description() const { return m_Description; }
    void SetDescription(const QString& value) { m_Description = value; }
    qint32 Quantity() const { return m_Quantity; }
    // Quantity is 32-bit while MyBidQuantity is 16-bit and holds at most 32767; the snipe command
    // caps its quantity at 9999, which fits.
    void SetQuantity(qint32 value) { m_Quantity = value; }
    Money CurrentPrice() const { return m_CurrentPrice; }
    void SetCurrentPrice(Money value) { m_CurrentPrice = value; }
    Money PriceInUSD() const { return m_PriceInUSD; }
    void SetPriceInUSD(Money value) { m_PriceInUSD = value; }
    Money MinimumBid() const { return m_MinimumBid; }
    void SetMinimumBid(Money value) { m_MinimumBid = value; }
    QString AuctionCurrency() const { return m_AuctionCurrency; }
    void SetAuctionCurrency(const QString& value) { m_AuctionCurrency = value; }
    // Kept as text, not Money, so nothing here parses or checks it.
    QString BuyItNowPrice() const { return m_BuyItNowPrice; }
    void SetBuyItNowPrice(const QString& value) { m_BuyItNowPrice = value; }
    qint16 Bids() const { return m_Bids; }
    // A 16-bit count, so it holds at most 32767.
    void SetBids(qint16 value) { m_Bids = value; }
    bool BidsChangeFlag() const { return m_BidsChangeFlag; }
    void SetBidsChangeFlag(bool value) { m_BidsChangeFlag = value; }
    QString HighBidder() const { return m_HighBidder; }
    void SetHighBidder(const QString& value) { m_HighBidder = value; }
    QString Seller() const { return m_Seller; }
    void SetSeller(const QString& value) { m_Seller = value; }
    QString TimeRemaining() const { return m_TimeRemaining; }
    // TimeRemaining and EndTime are kept as the text given; nothing in this class reads them as
    // times.
    void SetTimeRemaining(const QString& value) { m_TimeRemaining = value; }
    QString EndTime() const { return m_EndTime; }
    void SetEndTime(const QString& value) { m_EndTime = value; }
    QString ReserveStatus() const { return m_ReserveStatus; }
    void SetReserveStatus(const QString& value) { m_ReserveStatus = value; }
    // "", "S"/"s" ordinary, "M" eBay Motors, "X" mature audiences. Anything else raises error 4096 and
    // leaves the old code in place.
    QString EBayAuctionCategory() const { return m_EBayAuctionCategory; }
    // Matching is case-sensitive, so "m" and "x" raise error 4096 just as any unknown code does;
    // an all-blank value is stored as given, blanks kept.
    void SetEBayAuctionCategory(const QString& value);
    bool EBayNonAuctionItem() const { return m_EBayNonAuctionItem; }
    void SetEBayNonAuctionItem(bool value) { m_EBayNonAuctionItem = value; }
    bool EBayNonAuctionFinalRefreshDone() const { return m_EBayNonAuctionFinalRefreshDone; }
    void SetEBayNonAuctionFinalRefreshDone(bool value) { m_EBayNonAuctionFinalRefreshDone = value; }
    qint16 UnitsSold() const { return m_UnitsSold; }
    void SetUnitsSold(qint16 value) { m_UnitsSold = value; }
    bool LastRefreshFailed() const { return m_LastRefreshFailed; }
    void SetLastRefreshFailed(bool value) { m_LastRefreshFailed = value; }
    qint32 LastRefreshSeconds() const { return m_LastRefreshSeconds; }
    void SetLastRefreshSeconds(qint32 value) { m_LastRefreshSeconds = value; }

    // The user's bid
    QString MyBidStatus() const { return m_MyBidStatus; }
    // A snipe's password is needed only while the snipe is pending: when the status leaves "PENDING" (placed,
    // out-bid, an error, cancelled) MyBidPassword is cleared, so it is not kept in the file after the bid. A
    // bid placed at once is never pending; its caller clears the password once the outcome is known.
    void SetMyBidStatus(const QString& value);
    // Answers through BidStatus::IsPending, the same test SetMyBidStatus makes before and after
    // its change to decide whether to clear the password.
    bool BidPending() const;
    Money MyBidAmount() const { return m_MyBidAmount; }
    void SetMyBidAmount(Money value) { m_MyBidAmount = value; }
    qint16 MyBidQuantity() const { return m_MyBidQuantity; }
    void SetMyBidQuantity(qint16 value) { m_MyBidQuantity = value; }
    DateTime MyBidWhenToPlace() const { return m_MyBidWhenToPlace; }
    // The watch command prints this value as eBay time and joins its text to Number as the key of
    // a pending bid it has already listed, so changing the time of a pending bid makes the watch
    // list it again.
    void SetMyBidWhenToPlace(DateTime value) { m_MyBidWhenToPlace = value; }
    // Stored and returned without leading and trailing blanks.
    QString MyBidUserID() const { return m_MyBidUserID; }
    // Trimmed of spaces only, as Number is.
    void SetMyBidUserID(const QString& value);
    // Held in clear in memory only; files keep it scrambled.
    QString MyBidPassword() const { return m_MyBidPassword; }
    // A plain store that looks at no status; a password set while the bid is not pending stays
    // until the caller clears it, or until the status becomes pending and later leaves pending.
    void SetMyBidPassword(const QString& value) { m_MyBidPassword = value; }
    QString MyBidKey() const { return m_MyBidKey; }
    void SetMyBidKey(const QString& value) { m_MyBidKey = value; }
    QString MyBidGroup() const { return m_MyBidGroup; }
    void SetMyBidGroup(const QString& value) { m_MyBidGroup = value; }
    QString MyBidInitiated() const { return m_MyBidInitiated; }
    void SetMyBidInitiated(const QString& value) { m_MyBidInitiated = value; }
    QString MyBidInitiationResponse() const { return m_MyBidInitiationResponse; }
    void SetMyBidInitiationResponse(const QString& value) { m_MyBidInitiationResponse = value; }
    QString MyBidConfirmationSent() const { return m_MyBidConfirmationSent; }
    void SetMyBidConfirmationSent(const QString& value) { m_MyBidConfirmationSent = value; }
    QString MyBidConfirmationReceived() const { return m_MyBidConfirmationReceived; }
    void SetMyBidConfirmationReceived(const QString& value) { m_MyBidConfirmationReceived = value; }
    DateTime MyBidOperationStart() const { return m_MyBidOperationStart; }
    void SetMyBidOperationStart(DateTime value) { m_MyBidOperationStart = value; }
    DateTime MyBidOperationEnd() const { return m_MyBidOperationEnd; }
    void SetMyBidOperationEnd(DateTime value) { m_MyBidOperationEnd = value; }
    QString MyBidPreSnipeLoginTime() const { return m_MyBidPreSnipeLoginTime; }
    void SetMyBidPreSnipeLoginTime(const QString& value) { m_MyBidPreSnipeLoginTime = value; }
    bool PreSnipeSynchPerformed() const { return m_PreSnipeSynchPerformed; }
    void SetPreSnipeSynchPerformed(bool value) { m_PreSnipeSynchPerformed = value; }

    // Profit tracking and sale options
    bool TrackingProfit() const { return m_TrackingProfit; }
    void SetTrackingProfit(bool value) { m_TrackingProfit = value; }
    // Runs the profit calculation first (when one is installed), then returns the stored value.
    Money CurrentProfit();
    // The value as last stored, without recomputing; what the profit calculation itself reads and writes.
    Money StoredCurrentProfit() const { return m_CurrentProfit; }
    // A plain store; the next CurrentProfit read may overwrite it when a calculator is installed.
    void SetCurrentProfit(Money value) { m_CurrentProfit = value; }
    Money SellerCost() const { return m_SellerCost; }
    void SetSellerCost(Money value) { m_SellerCost = value; }
    Money ReservePrice() const { return m_ReservePrice; }
    void SetReservePrice(Money value) { m_ReservePrice = value; }
    Money MinimumOpeningBid() const { return m_MinimumOpeningBid; }
    void SetMinimumOpeningBid(Money value) { m_MinimumOpeningBid = value; }
    qint16 Duration() const { return m_Duration; }
    void SetDuration(qint16 value) { m_Duration = value; }
    qint32 InitialQuantity() const { return m_InitialQuantity; }
    // 32-bit, while UnitsSold is 16-bit, so a sold count above 32767 cannot be held even when the
    // initial quantity is larger.
    void SetInitialQuantity(qint32 value) { m_InitialQuantity = value; }
    bool EbayVehicleAuction() const { return m_EbayVehicleAuction; }
    void SetEbayVehicleAuction(bool value) { m_EbayVehicleAuction = value; }
    bool EbayMotorcycleAuction() const { return m_EbayMotorcycleAuction; }
    void SetEbayMotorcycleAuction(bool value) { m_EbayMotorcycleAuction = value; }
    bool EbayGalleryPicturePreview() const { return m_EbayGalleryPicturePreview; }
    void SetEbayGalleryPicturePreview(bool value) { m_EbayGalleryPicturePreview = value; }
    bool EbayGalleryFeatured() const { return m_EbayGalleryFeatured; }
    void SetEbayGalleryFeatured(bool value) { m_EbayGalleryFeatured = value; }
    qint16 EbayPicsInsertCount() const { return m_EbayPicsInsertCount; }
    void SetEbayPicsInsertCount(qint16 value) { m_EbayPicsInsertCount = value; }
    bool EbayPicLayoutStandard() const { return m_EbayPicLayoutStandard; }
    // The four layout flags are independent booleans; nothing here keeps just one of them set.
    void SetEbayPicLayoutStandard(bool value) { m_EbayPicLayoutStandard = value; }
    bool EbayPicLayoutSlideShow() const { return m_EbayPicLayoutSlideShow; }
    void SetEbayPicLayoutSlideShow(bool value) { m_EbayPicLayoutSlideShow = value; }
    bool EbayPicLayoutSupersize() const { return m_EbayPicLayoutSupersize; }
    void SetEbayPicLayoutSupersize(bool value) { m_EbayPicLayoutSupersize = value; }
    bool EbayPicLayoutPicturePack() const { return m_EbayPicLayoutPicturePack; }
    void SetEbayPicLayoutPicturePack(bool value) { m_EbayPicLayoutPicturePack = value; }
    bool EbayBuyItNow() const { return m_EbayBuyItNow; }
    void SetEbayBuyItNow(bool value) { m_EbayBuyItNow = value; }
    bool EbayMultipleListings() const { return m_EbayMultipleListings; }
    void SetEbayMultipleListings(bool value) { m_EbayMultipleListings = value; }
    bool EbayFeaturedOnHome() const { return m_EbayFeaturedOnHome; }
    void SetEbayFeaturedOnHome(bool value) { m_EbayFeaturedOnHome = value; }
    bool EbayFeaturedPlus() const { return m_EbayFeaturedPlus; }
    void SetEbayFeaturedPlus(bool value) { m_EbayFeaturedPlus = value; }
    bool EbayItemHighlighted() const { return m_EbayItemHighlighted; }
    void SetEbayItemHighlighted(bool value) { m_EbayItemHighlighted = value; }
    bool EbayItemBoldFace() const { return m_EbayItemBoldFace; }
    void SetEbayItemBoldFace(bool value) { m_EbayItemBoldFace = value; }
    bool ScheduledListing() const { return m_ScheduledListing; }
    void SetScheduledListing(bool value) { m_ScheduledListing = value; }
    bool GiftIcon() const { return m_GiftIcon; }
    void SetGiftIcon(bool value) { m_GiftIcon = value; }
    bool ListingDesigner() const { return m_ListingDesigner; }
    void SetListingDesigner(bool value) { m_ListingDesigner = value; }
    bool SubTitle() const { return m_SubTitle; }
    void SetSubTitle(bool value) { m_SubTitle = value; }

    // Display state
    bool Flagged() const { return m_Flagged; }
    // Display state lives in the record itself, so operator== tells apart two records that differ
    // only in a flag, an alert or their notes.
    void SetFlagged(bool value) { m_Flagged = value; }
    bool AlertRaised() const { return m_AlertRaised; }
    void SetAlertRaised(bool value) { m_AlertRaised = value; }
    QString Notes() const { return m_Notes; }
    void SetNotes(const QString& value) { m_Notes = value; }

    // Compares every field, including the password and the stored profit, without running the
    // calculator; two auctions that differ only in their password are unequal.
    bool operator==(const Auction&) const = default;

private:
    qint32 m_AuctionSite = 0;
    // Always free of leading and trailing spaces, since SetNumber is the only member that writes
    // it.
    QString m_Number;
    QString m_Description;
    qint32 m_Quantity = 0;
    Money m_CurrentPrice;
    Money m_PriceInUSD;
    Money m_MinimumBid;
    QString m_AuctionCurrency;
    QString m_BuyItNowPrice;
    qint16 m_Bids = 0;
    bool m_BidsChangeFlag = false;
    QString m_HighBidder;
    QString m_Seller;
    QString m_TimeRemaining;
    QString m_EndTime;
    QString m_ReserveStatus;
    // Holds only a value SetEBayAuctionCategory accepted or the empty default, since no other
    // member writes it.
    QString m_EBayAuctionCategory;
    bool m_EBayNonAuctionItem = false;
    bool m_EBayNonAuctionFinalRefreshDone = false;
    qint16 m_UnitsSold = 0;
    bool m_LastRefreshFailed = false;
    qint32 m_LastRefreshSeconds = 0;
    // Written only through SetMyBidStatus, which applies the rule that clears the password.
    QString m_MyBidStatus;
    Money m_MyBidAmount;
    qint16 m_MyBidQuantity = 0;
    DateTime m_MyBidWhenToPlace;
    // Free of leading and trailing spaces, as SetMyBidUserID is its only writer.
    QString m_MyBidUserID;
    // Plain text in memory; emptied by SetMyBidStatus when a pending bid stops being pending.
    QString m_MyBidPassword;
    QString m_MyBidKey;
    QString m_MyBidGroup;
    QString m_MyBidInitiated;
    QString m_MyBidInitiationResponse;
    QString m_MyBidConfirmationSent;
    QString m_MyBidConfirmationReceived;
    DateTime m_MyBidOperationStart;
    DateTime m_MyBidOperationEnd;
    QString m_MyBidPreSnipeLoginTime;
    bool m_PreSnipeSynchPerformed = false;
    bool m_TrackingProfit = false;
    // Stale between reads of CurrentProfit; it changes through SetCurrentProfit, which the
    // calculator uses.
    Money m_CurrentProfit;
    Money m_SellerCost;
    Money m_ReservePrice;
    Money m_MinimumOpeningBid;
    qint16 m_Duration = 0;
    qint32 m_InitialQuantity = 0;
    bool m_EbayVehicleAuction = false;
    bool m_EbayMotorcycleAuction = false;
    bool m_EbayGalleryPicturePreview = false;
    bool m_EbayGalleryFeatured = false;
    qint16 m_EbayPicsInsertCount = 0;
    bool m_EbayPicLayoutStandard = false;
    bool m_EbayPicLayoutSlideShow = false;
    bool m_EbayPicLayoutSupersize = false;
    bool m_EbayPicLayoutPicturePack = false;
    bool m_EbayBuyItNow = false;
    bool m_EbayMultipleListings = false;
    bool m_EbayFeaturedOnHome = false;
    bool m_EbayFeaturedPlus = false;
    bool m_EbayItemHighlighted = false;
    bool m_EbayItemBoldFace = false;
    bool m_ScheduledListing = false;
    bool m_GiftIcon = false;
    bool m_ListingDesigner = false;
    bool m_SubTitle = false;
    bool m_Flagged = false;
    bool m_AlertRaised = false;
    QString m_Notes;
};
