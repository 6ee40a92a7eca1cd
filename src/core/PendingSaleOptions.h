#pragma once

class Auction;

// The sale options waiting for the next listing to be added (the profit layer keeps them in its ProfitInfo
// record, filled by the sale options dialog). Adding a listing lives in the web layer, which does not see
// the profit layer, so it reaches them through this seam; the profit layer installs the real one
// (InstallProfitSaleOptions). The default has nothing pending: tracking off and the reset values.
class PendingSaleOptions
{
public:
    virtual ~PendingSaleOptions() = default;
    virtual bool TrackingProfit() const { return false; }
    // Copies the options into the listing: TrackingProfit, EBayAuctionCategory, the vehicle and motorcycle
    // switches, the gallery, picture, layout and upgrade flags, EbayPicsInsertCount, ReservePrice,
    // MinimumOpeningBid, Duration, InitialQuantity, SellerCost, ScheduledListing, GiftIcon, ListingDesigner
    // and SubTitle. Not the units sold: the item page gives them.
    virtual void CopyInto(Auction& auction) const;
    // The fee and profit calculation of the listing.
    virtual void CalcProfit(Auction& auction);
    // Back to nothing pending.
    virtual void Reset() {}
};

// The program-wide options; nullptr restores the default.
PendingSaleOptions& ThePendingSaleOptions();
void SetPendingSaleOptions(PendingSaleOptions* options);
