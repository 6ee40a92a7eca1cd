/*
 * Keeps the sale options dialog's rules apart from its widgets. FromSavedDefaults fills a form
 * from the saved defaults in one settings section, and FromListing fills one from an existing
 * listing. Check refuses a form whose duration or minimum bid is too small. ToProfitInfo turns the
 * form's text boxes into a ProfitInfoType, keeping a field's default when its text is not numeric.
 * SaveDefaults writes that record back to the settings when asked, and CopyToListing puts it onto
 * a listing together with the units sold. BlankBoxValue maps a box name to a fixed text.
 */
#include "SaleOptionsForm.h"

#include "ProfitSaleOptions.h"
#include "core/Auction.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TextHelpers.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Section()
{
    return Str(SaleOptionsText::kSection);
}

// Saved text and the fallback are both trimmed, so a stored " 5 " reaches the form as "5".
QString Text(const QString& key, const QString& fallback)
{
    return GetSetting(Section(), key, fallback).trimmed();
}

// Any std::exception from reading or converting the setting gives the fallback instead of an
// error. The fallback is passed through SettingText, so a missing key goes through the same
// conversion as a stored one.
bool Flag(const QString& key, bool fallback = false)
{
    try {
        return SettingsConvert::ToBool(GetSetting(Section(), key, SettingText(fallback)));
    } catch (const std::exception&) {
        return fallback;
    }
}

template <class Int> std::optional<Int> WholeIn(const QString& text)
{
    if (!IsNumericText(text))
        return std::nullopt;
    const double value = std::nearbyint(LeadingNumber(text));
    return static_cast<Int>(
        std::clamp<double>(value, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()));
}

std::optional<Money> MoneyIn(const QString& text)
{
    if (!IsNumericText(text))
        return std::nullopt;
    return Money::Parse(text);
}

} // namespace

namespace SaleOptionsRules {

SaleOptionsForm FromSavedDefaults()
{
    using G = SaleOptionsForm::Gallery;
    using L = SaleOptionsForm::Layout;
    SaleOptionsForm f;
    // Any saved category other than "S", with case ignored, counts as Motors; "m" and "X" both do.
    f.Motors = Text(u"eBayAuctionCategory"_s, u"S"_s).compare(u"S"_s, Qt::CaseInsensitive) != 0;
    // Vehicle and motorcycle are read only for Motors, so a non-Motors form keeps
    // SaleOptionsForm's own values for them.
    if (f.Motors) {
        f.Vehicle = Flag(u"eBayVehicleAuction"_s);
        f.Motorcycle = Flag(u"eBayMotorcycleAuction"_s);
    }
    // When both gallery flags are saved, picture preview wins, so the chain yields exactly one
    // choice.
    f.GalleryChoice = Flag(u"eBayGalleryPicturePreview"_s) ? G::PicturePreview
                      : Flag(u"eBayGalleryFeatured"_s)     ? G::Featured
                                                           : G::None;
    f.NumberOfPics = Text(u"eBayPicsInsertCount"_s, u"1"_s);
    // Priority is slide show, supersize, picture pack, then standard. The saved Standard flag
    // itself is never read; it is only the fall-through.
    f.LayoutChoice = Flag(u"eBayPicLayoutSlideShow"_s)     ? L::SlideShow
                     : Flag(u"eBayPicLayoutSupersize"_s)   ? L::Supersize
                     : Flag(u"eBayPicLayoutPicturePack"_s) ? L::PicturePack
                                                           : L::Standard;
    f.BuyItNow = Flag(u"eBayBuyItNow"_s);
    f.ListedTwice = Flag(u"eBayMultipleListings"_s);
    f.HomePageFeatured = Flag(u"eBayFeaturedOnHome"_s);
    f.FeaturedPlus = Flag(u"eBayFeaturedPlus"_s);
    f.HighLighted = Flag(u"eBayItemHighlighted"_s);
    f.Bold = Flag(u"eBayItemBoldFace"_s);
    f.ReservePrice = Text(u"eBayReservePrice"_s, u"0"_s);
    f.MinBid = Text(u"eBayMinimumOpeningBid"_s, u"0.00"_s);
    f.Duration = Text(u"eBayDuration"_s, u"7"_s);
    f.InitialQuantity = Text(u"eBayInitialQuantity"_s, u"1"_s);
    f.SellerCost = Text(u"eBaySellerCost"_s, u"0"_s);
    f.ScheduledListing = Flag(u"eBayScheduledListing"_s);
    f.GiftIcon = Flag(u"eBayGiftIcon"_s);
    f.ListingDesigner = Flag(u"eBayListingDesigner"_s);
    f.SubTitle = Flag(u"eBaySubTitle"_s);
    f.SaveSettings = Flag(u"eBaySaveSettings"_s);
    return f;
}

SaleOptionsForm FromListing(const Auction& a)
{
    using G = SaleOptionsForm::Gallery;
    using L = SaleOptionsForm::Layout;
    SaleOptionsForm f;
    // Unlike the saved default, a listing counts as Motors only on an exact "M", so a padded or
    // lower-case category reads as not Motors.
    f.Motors = a.EBayAuctionCategory() == u"M"_s;
    if (f.Motors) {
        f.Vehicle = a.EbayVehicleAuction();
        f.Motorcycle = a.EbayMotorcycleAuction();
    }
    f.GalleryChoice = a.EbayGalleryPicturePreview() ? G::PicturePreview
                      : a.EbayGalleryFeatured()     ? G::Featured
                                                    : G::None;
    f.NumberOfPics = QString::number(a.EbayPicsInsertCount());
    f.LayoutChoice = a.EbayPicLayoutSlideShow()     ? L::SlideShow
                     : a.EbayPicLayoutSupersize()   ? L::Supersize
                     : a.EbayPicLayoutPicturePack() ? L::PicturePack
                                                    : L::Standard;
    f.HomePageFeatured = a.EbayFeaturedOnHome();
    f.FeaturedPlus = a.EbayFeaturedPlus();
    f.HighLighted = a.EbayItemHighlighted();
    f.Bold = a.EbayItemBoldFace();
    f.ListedTwice = a.EbayMultipleListings();
    f.GiftIcon = a.GiftIcon();
    f.BuyItNow = a.EbayBuyItNow();
    f.ScheduledListing = a.ScheduledListing();
    f.ListingDesigner = a.ListingDesigner();
    f.SubTitle = a.SubTitle();
    f.ReservePrice = a.ReservePrice().ToPlainText();
    f.MinBid = a.MinimumOpeningBid().ToPlainText();
    f.SellerCost = a.SellerCost().ToPlainText();
    // A duration of 0 is shown as 7, the same value the saved defaults fall back to.
    f.Duration = a.Duration() == 0 ? u"7"_s : QString::number(a.Duration());
    // Prefers the initial quantity, then the current quantity, then 1. With initial 0 and quantity
    // 3 this gives "3"; with both at 0 it gives "1".
    f.InitialQuantity = a.InitialQuantity() >= 1 ? QString::number(a.InitialQuantity())
                        : a.Quantity() < 1       ? u"1"_s
                                                 : QString::number(a.Quantity());
    // Only a form built from a listing fills UnitsSold; FromSavedDefaults leaves it at the form's
    // own value.
    f.UnitsSold = QString::number(a.UnitsSold());
    // The save checkbox comes from settings even here, not from the listing.
    f.SaveSettings = Flag(u"eBaySaveSettings"_s);
    return f;
}

Refusal Check(const SaleOptionsForm& form)
{
    // The duration is checked first, so only the first failure is reported. A minimum bid of 0.009
    // is refused and 0.01 passes.
    if (LeadingNumber(form.Duration) < 1)
        return Refusal::Duration;
    if (LeadingNumber(form.MinBid) < 0.01)
        return Refusal::MinimumBid;
    return Refusal::None;
}

ProfitInfoType ToProfitInfo(const SaleOptionsForm& f)
{
    using G = SaleOptionsForm::Gallery;
    using L = SaleOptionsForm::Layout;
    ProfitInfoType p;
    // Every record built from the form turns profit tracking on.
    p.TrackingProfit = true;
    // The category is normalised to exactly "M" or "S", whatever text the form was filled from.
    p.EBayAuctionCategory = f.Motors ? u"M"_s : u"S"_s;
    // Vehicle and motorcycle stay false unless Motors is set, whatever the form holds.
    if (f.Motors) {
        p.EbayVehicleAuction = f.Vehicle;
        p.EbayMotorcycleAuction = f.Motorcycle;
    }
    // The enum choices become flags, exactly one of them true for layout and at most one for
    // gallery.
    p.EbayGalleryPicturePreview = f.GalleryChoice == G::PicturePreview;
    p.EbayGalleryFeatured = f.GalleryChoice == G::Featured;
    p.EbayPicLayoutStandard = f.LayoutChoice == L::Standard;
    p.EbayPicLayoutSlideShow = f.LayoutChoice == L::SlideShow;
    p.EbayPicLayoutSupersize = f.LayoutChoice == L::Supersize;
    p.EbayPicLayoutPicturePack = f.LayoutChoice == L::PicturePack;
    p.EbayFeaturedOnHome = f.HomePageFeatured;
    p.EbayFeaturedPlus = f.FeaturedPlus;
    p.EbayItemHighlighted = f.HighLighted;
    p.EbayItemBoldFace = f.Bold;
    p.EbayMultipleListings = f.ListedTwice;
    p.GiftIcon = f.GiftIcon;
    p.EbayBuyItNow = f.BuyItNow;
    p.ScheduledListing = f.ScheduledListing;
    p.ListingDesigner = f.ListingDesigner;
    p.SubTitle = f.SubTitle;
    // Non-numeric text leaves the field at ProfitInfoType's default rather than refusing. A
    // minimum bid that passed Check can still be dropped here if IsNumericText rejects its text.
    if (const auto v = WholeIn<int16_t>(f.NumberOfPics))
        p.EbayPicsInsertCount = *v;
    if (const auto v = MoneyIn(f.ReservePrice))
        p.ReservePrice = *v;
    if (const auto v = MoneyIn(f.MinBid))
        p.MinimumOpeningBid = *v;
    if (const auto v = WholeIn<int16_t>(f.Duration))
        p.Duration = *v;
    if (const auto v = WholeIn<int32_t>(f.InitialQuantity))
        p.InitialQuantity = *v;
    // UnitsSold is kept as int32 here, though the listing stores a 16-bit value; CopyToListing
    // narrows it.
    if (const auto v = WholeIn<int32_t>(f.UnitsSold))
        p.UnitsSold = *v;
    if (const auto v = MoneyIn(f.SellerCost))
        p.SellerCost = *v;
    return p;
}

void SaveDefaults(const ProfitInfoType& p, bool save)
{
    const QString section = Section();
    // The save choice is written before the early return. Unticking it is therefore remembered,
    // while the previously saved defaults stay as they were.
    SaveSetting(section, u"eBaySaveSettings"_s, SettingText(save));
    if (!save)
        return;
    const auto flag = [&](const QString& key, bool value) { SaveSetting(section, key, SettingText(value)); };
    const auto text = [&](const QString& key, const QString& value) { SaveSetting(section, key, value); };
    // UnitsSold is not among the saved keys, so a form built from defaults never carries one.
    text(u"eBayAuctionCategory"_s, p.EBayAuctionCategory);
    flag(u"eBayVehicleAuction"_s, p.EbayVehicleAuction);
    flag(u"eBayMotorcycleAuction"_s, p.EbayMotorcycleAuction);
    flag(u"eBayGalleryPicturePreview"_s, p.EbayGalleryPicturePreview);
    flag(u"eBayGalleryFeatured"_s, p.EbayGalleryFeatured);
    // Counts are written as plain integers and money through ToPlainText, the forms
    // FromSavedDefaults reads back as text.
    text(u"eBayPicsInsertCount"_s, QString::number(p.EbayPicsInsertCount));
    flag(u"eBayPicLayoutStandard"_s, p.EbayPicLayoutStandard);
    flag(u"eBayPicLayoutSlideShow"_s, p.EbayPicLayoutSlideShow);
    flag(u"eBayPicLayoutSupersize"_s, p.EbayPicLayoutSupersize);
    flag(u"eBayPicLayoutPicturePack"_s, p.EbayPicLayoutPicturePack);
    flag(u"eBayBuyItNow"_s, p.EbayBuyItNow);
    flag(u"eBayMultipleListings"_s, p.EbayMultipleListings);
    flag(u"eBayFeaturedOnHome"_s, p.EbayFeaturedOnHome);
    flag(u"eBayFeaturedPlus"_s, p.EbayFeaturedPlus);
    flag(u"eBayItemHighlighted"_s, p.EbayItemHighlighted);
    flag(u"eBayItemBoldFace"_s, p.EbayItemBoldFace);
    text(u"eBayReservePrice"_s, p.ReservePrice.ToPlainText());
    text(u"eBayMinimumOpeningBid"_s, p.MinimumOpeningBid.ToPlainText());
    text(u"eBayDuration"_s, QString::number(p.Duration));
    text(u"eBayInitialQuantity"_s, QString::number(p.InitialQuantity));
    text(u"eBaySellerCost"_s, p.SellerCost.ToPlainText());
    flag(u"eBayScheduledListing"_s, p.ScheduledListing);
    flag(u"eBayGiftIcon"_s, p.GiftIcon);
    flag(u"eBayListingDesigner"_s, p.ListingDesigner);
    flag(u"eBaySubTitle"_s, p.SubTitle);
}

void CopyToListing(const ProfitInfoType& info, Auction& listing)
{
    // CopySaleOptions leaves units sold alone, so it is set separately after.
    CopySaleOptions(info, listing);
    // Clamped into 0..32767 before narrowing, so -4 becomes 0 and 40000 becomes 32767.
    listing.SetUnitsSold(
        static_cast<qint16>(std::clamp<int32_t>(info.UnitsSold, 0, std::numeric_limits<qint16>::max())));
}

QString BlankBoxValue(const QString& boxName)
{
    // Built once on the first call. An unknown box name yields an empty string through
    // QHash::value.
    static const QHash<QString, QString> values = {
        {u"txtSellerCost"_s, u"0"_s},      {u"txtUnitsSold"_s, u"1"_s}, {u"txtReservePrice"_s, u"0"_s},
        {u"txtNumberOfPics"_s, u"0"_s},    {u"txtMinBid"_s, u"0"_s},    {u"txtDuration"_s, u"7"_s},
        {u"txtInitialQuantity"_s, u"1"_s},
    };
    return values.value(boxName);
}

} // namespace SaleOptionsRules
