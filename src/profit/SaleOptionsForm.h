#pragma once

#include "ProfitInfo.h"

#include <QString>

class Auction;

// The sale options dialog's rules without its widgets: what its controls show (from a listing or from the
// saved defaults), the checks of OK, the record OK fills, the saved defaults and the copy onto a listing.

namespace SaleOptionsText {
inline constexpr char16_t kCaption[] = u"eBay Auction Sale Options";
inline constexpr char16_t kHeading[] =
    u"In order to accurately track the profit on this auction please fill out the following information:";
inline constexpr char16_t kLoadContext[] = u"frmEbaySaleOptions.Form_Load";
inline constexpr char16_t kUnloadContext[] = u"frmEbaySaleOptions.Form_Unload";
inline constexpr char16_t kOkContext[] = u"frmEbaySaleOptions.cmdOK_Click";
inline constexpr char16_t kCancelContext[] = u"frmEbaySaleOptions.cmdCancel_Click";
inline constexpr char16_t kDisplaying[] = u"Displaying Sales Options screen";
inline constexpr char16_t kStoring[] = u"Storing profit tracking information in global type.";
inline constexpr char16_t kClosing[] = u"Closing Sales Options screen";
inline constexpr char16_t kRequiredTitle[] = u"Value Required";
inline constexpr char16_t kDurationRequired[] = u"Auction Duration must be entered!";
inline constexpr char16_t kMinBidRequired[] = u"Minimum Bid Amount must be entered!";
inline constexpr char16_t kSection[] = u"eBaySaleOptions";

inline constexpr char16_t kAskCaption[] = u"For Sellers";
inline constexpr char16_t kAskQuestion[] =
    u"Would you like to enter profit tracking information for this auction?";
inline constexpr char16_t kAlwaysAsk[] = u"Always show this screen when adding an auction";
inline constexpr char16_t kAskContext[] = u"frmAskProfitTracking";
inline constexpr char16_t kMenuContext[] = u"frmAuctions.mnuActionProfitTracking_Click";
} // namespace SaleOptionsText

// The state of the dialog's controls.
struct SaleOptionsForm
{
    enum class Gallery { None, PicturePreview, Featured };
    enum class Layout { Standard, SlideShow, Supersize, PicturePack };

    bool Motors = false; // "eBay Motors Vehicle Auction", else "Standard eBay Auction"
    bool Vehicle = false;
    bool Motorcycle = false;
    Gallery GalleryChoice = Gallery::None;
    Layout LayoutChoice = Layout::Standard;
    bool HomePageFeatured = false;
    bool FeaturedPlus = false;
    bool HighLighted = false;
    bool Bold = false;
    bool ListedTwice = false;
    bool GiftIcon = false;
    bool BuyItNow = false;
    bool ScheduledListing = false;
    bool ListingDesigner = false;
    bool SubTitle = false;
    QString NumberOfPics = QStringLiteral("1");
    QString ReservePrice = QStringLiteral("0");
    QString MinBid = QStringLiteral("1.00");
    QString Duration = QStringLiteral("7");
    QString InitialQuantity;
    QString UnitsSold;
    QString SellerCost;
    bool SaveSettings = false;

    bool operator==(const SaleOptionsForm&) const = default;
};

namespace SaleOptionsRules {

// The controls from the section "eBaySaleOptions"; a missing key gives its default.
SaleOptionsForm FromSavedDefaults();
// The controls from a listing that already tracks its profit; "Save these settings" from the store.
SaleOptionsForm FromListing(const Auction& listing);

// What OK refuses: a duration below 1 day, then a minimum bid below 0.01.
enum class Refusal { None, Duration, MinimumBid };
Refusal Check(const SaleOptionsForm& form);

// The record OK fills: tracking on, the switches from the controls, each number only when its box holds one.
ProfitInfoType ToProfitInfo(const SaleOptionsForm& form);

// "Save these settings": every key of the section from the record; otherwise only "eBaySaveSettings".
void SaveDefaults(const ProfitInfoType& info, bool save);

// The listing takes every option of the record, the units sold included.
void CopyToListing(const ProfitInfoType& info, Auction& listing);

// The value a box takes when it is left empty, by the box's name; empty for a box without one.
QString BlankBoxValue(const QString& boxName);

} // namespace SaleOptionsRules
