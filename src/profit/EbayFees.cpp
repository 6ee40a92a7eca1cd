#include "EbayFees.h"

#include "core/DateTime.h"
#include "core/MorvaskError.h"

#include <algorithm>
#include <array>

namespace EbayFees {

namespace {

constexpr Money Cents(int64_t cents)
{
    return Money::FromRaw(cents * 100);
}

[[noreturn]] void Overflow()
{
    // The number and text a currency overflow has always carried in this program's error entries.
    throw MorvaskError(6, QStringLiteral("Auction.CalcEbayProfit"), QStringLiteral("Overflow"));
}

Money Add(Money a, Money b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a.Raw(), b.Raw(), &r))
        Overflow();
    return Money::FromRaw(r);
}

Money Sub(Money a, Money b)
{
    int64_t r = 0;
    if (__builtin_sub_overflow(a.Raw(), b.Raw(), &r))
        Overflow();
    return Money::FromRaw(r);
}

Money Times(Money a, int64_t n)
{
    int64_t r = 0;
    if (__builtin_mul_overflow(a.Raw(), n, &r))
        Overflow();
    return Money::FromRaw(r);
}

// amount x (basisPoints / 10000), rounded half away from zero to four decimals. Done on integers so a
// product that lands exactly on half a ten-thousandth always rounds the same way.
Money AtRate(Money amount, int64_t basisPoints)
{
    const __int128 p = static_cast<__int128>(amount.Raw()) * basisPoints;
    __int128 q = p / 10000;
    const __int128 r = p % 10000;
    if (r >= 5000)
        ++q;
    else if (r <= -5000)
        --q;
    if (q > INT64_MAX || q < INT64_MIN)
        Overflow();
    return Money::FromRaw(static_cast<int64_t>(q));
}

struct Band
{
    Money below; // the band holds amounts under this bound (and at or above the previous band's)
    Money fee;
};

// Each band runs up to the next one's lower bound, so an amount with more than two decimals (9.995) stays in
// the band below instead of falling through to the top fee. The top row starts at 500.00 for the new
// insertion fee, 200.00 for the old one, 100.00 for the reserve fee and 200.00 for the reserve fee of a
// vehicle.
constexpr std::array kNewInsertion{
    Band{Cents(100), Cents(30)},   Band{Cents(1000), Cents(35)},   Band{Cents(2500), Cents(60)},
    Band{Cents(5000), Cents(120)}, Band{Cents(20000), Cents(240)}, Band{Cents(50000), Cents(360)},
};
constexpr Money kNewInsertionTop = Cents(480);
constexpr std::array kOldInsertion{
    Band{Cents(1000), Cents(30)},
    Band{Cents(2500), Cents(55)},
    Band{Cents(5000), Cents(110)},
    Band{Cents(20000), Cents(220)},
};
constexpr Money kOldInsertionTop = Cents(330);

struct SwitchDate
{
    int duration;
    const char16_t* date;
};
constexpr std::array kSwitchDates{
    SwitchDate{1, u"20040203"}, SwitchDate{3, u"20040205"},  SwitchDate{5, u"20040207"},
    SwitchDate{7, u"20040209"}, SwitchDate{10, u"20040212"},
};

} // namespace

FeeSchedule ScheduleFor(const QString& endTime, int duration)
{
    const auto sw = std::find_if(kSwitchDates.begin(), kSwitchDates.end(),
                                 [duration](const SwitchDate& s) { return s.duration == duration; });
    if (sw == kSwitchDates.end())
        return FeeSchedule::Old;
    const std::optional<DateTime> end = DateTime::FromText(endTime);
    if (!end)
        return FeeSchedule::Old;
    const QString endDate = end->Date().toString(QStringLiteral("yyyyMMdd"));
    return endDate >= QStringView(sw->date) ? FeeSchedule::New : FeeSchedule::Old;
}

Money InsertionFee(Money base, FeeSchedule schedule)
{
    const bool isNew = schedule == FeeSchedule::New;
    const Money top = isNew ? kNewInsertionTop : kOldInsertionTop;
    // A negative base is no amount at all and has always been charged the top fee.
    if (base < Money())
        return top;
    if (isNew) {
        for (const Band& b : kNewInsertion)
            if (base < b.below)
                return b.fee;
    } else {
        for (const Band& b : kOldInsertion)
            if (base < b.below)
                return b.fee;
    }
    return top;
}

Money ReserveFee(Money reservePrice, bool vehicle)
{
    // The first band starts at one cent: a smaller reserve takes the last row.
    if (reservePrice >= Cents(1) && reservePrice < Cents(2500))
        return Cents(50);
    if (vehicle)
        return reservePrice >= Cents(2500) && reservePrice < Cents(20000) ? Cents(100) : Cents(200);
    if (reservePrice >= Cents(2500) && reservePrice < Cents(10000))
        return Cents(100);
    return std::min(AtRate(reservePrice, 100), Cents(10000));
}

Money FinalValueFee(Money amount)
{
    // 5.25 % of the first 25.00, 2.75 % of the part up to 1000.00, 1.5 % of the rest.
    const Money first = Cents(2500);
    const Money second = Cents(100000);
    Money fee = amount >= first ? Cents(131) : AtRate(amount, 525);
    if (amount > first) {
        if (amount <= second) {
            fee = Add(fee, AtRate(Sub(amount, first), 275));
        } else {
            fee = Add(fee, AtRate(Sub(second, first), 275));
            fee = Add(fee, AtRate(Sub(amount, second), 150));
        }
    }
    return fee;
}

ProfitBreakdown Compute(const ProfitInputs& in, const QString& configuredEbayId)
{
    ProfitBreakdown out;
    out.Schedule = ScheduleFor(in.EndTime, in.Duration);
    const bool isNew = out.Schedule == FeeSchedule::New;

    out.PriceInUSD = in.PriceInUSD;
    if (out.PriceInUSD.IsZero() && in.CurrentPrice > Money())
        out.PriceInUSD = in.CurrentPrice;
    const Money price = out.PriceInUSD;

    const QString category = in.EBayAuctionCategory.trimmed();
    const bool vehicleFlag = in.EbayVehicleAuction || in.EbayMotorcycleAuction;
    const bool motorsVehicle = category == u"M" && vehicleFlag;
    const bool twoCategories = in.EbayMultipleListings;
    const bool multiQuantity = in.Quantity > 1 || in.InitialQuantity > 1;
    const int32_t largerQuantity = std::max(in.Quantity, in.InitialQuantity);
    out.ReserveMet = !(price < in.ReservePrice);
    const QString special = QString::fromUtf16(kSpecialSeller);
    out.SpecialSeller =
        configuredEbayId.trimmed().toUpper() == special || in.Seller.trimmed().toUpper() == special;
    const int doubling = twoCategories ? 2 : 1;

    // Insertion.
    Money insertion;
    if (motorsVehicle) {
        insertion = in.EbayVehicleAuction ? Cents(4000) : (isNew ? Cents(3000) : Cents(2500));
    } else {
        Money base = in.ReservePrice > Money() ? in.ReservePrice : in.MinimumOpeningBid;
        if (multiQuantity)
            base = Times(base, largerQuantity);
        insertion = InsertionFee(base, out.Schedule);
    }
    out.InsertionFee = Times(insertion, doubling);

    // Listing upgrades.
    Money features;
    if (in.Duration >= 8)
        features += motorsVehicle ? (isNew ? Cents(500) : Money()) : (isNew ? Cents(20) : Cents(10));
    if (in.EbayFeaturedPlus)
        features += Cents(1995);
    if (in.EbayItemHighlighted)
        features += Cents(500);
    if (in.EbayItemBoldFace)
        features += vehicleFlag ? Cents(200) : Cents(100);
    if (in.EbayGalleryPicturePreview)
        features += Cents(25);
    if (in.EbayGalleryFeatured)
        features += Cents(1995);
    if (in.ScheduledListing)
        features += motorsVehicle ? (isNew ? Cents(100) : Money()) : Cents(10);
    if (in.GiftIcon)
        features += Cents(25);
    if (in.ListingDesigner)
        features += Cents(10);
    if (in.SubTitle)
        features += Cents(50);
    out.FeatureFees = Times(features, doubling);

    // The home page fee is charged once, however many categories.
    if (in.EbayFeaturedOnHome) {
        if (in.Quantity < 2)
            out.HomePageFee = isNew ? Cents(3995) : Cents(9995);
        else
            out.HomePageFee = isNew ? Cents(7995) : Cents(19995);
    }

    Money pictures;
    if (in.EbayPicsInsertCount >= 2 && !in.EbayPicLayoutPicturePack)
        pictures = Times(Cents(15), in.EbayPicsInsertCount - 1);
    if (in.EbayPicLayoutSlideShow || in.EbayPicLayoutSupersize)
        pictures += Cents(75);
    else if (in.EbayPicLayoutPicturePack)
        pictures += Cents(100);
    out.PictureFees = Times(pictures, doubling);

    if (in.EbayBuyItNow && !in.EBayNonAuctionItem) {
        Money bin = Cents(5);
        if (category == u"M" && in.EbayVehicleAuction)
            bin = in.EbayMotorcycleAuction && !isNew ? Cents(50) : Cents(100);
        out.BuyItNowFee = Times(bin, doubling);
    }

    if (!out.ReserveMet)
        out.ReserveFee = Times(ReserveFee(in.ReservePrice, vehicleFlag), doubling);

    // What the buyers pay. A negative count of units sold (a file or page gone wrong) sells nothing.
    const int32_t unitsSold = std::max<int32_t>(in.UnitsSold, 0);
    if (out.ReserveMet) {
        if (multiQuantity) {
            const int32_t units =
                unitsSold > in.Quantity && unitsSold > in.InitialQuantity ? largerQuantity : unitsSold;
            out.SaleAmount = Times(price, units);
        } else {
            out.SaleAmount = price;
        }
    }

    if (in.Bids > 0 || in.UnitsSold > 0) {
        if (multiQuantity)
            out.FinalValueFee = Times(FinalValueFee(price), unitsSold);
        else
            out.FinalValueFee = FinalValueFee(out.SaleAmount);
    }

    Money total = Add(out.InsertionFee, out.FeatureFees);
    total = Add(total, out.HomePageFee);
    total = Add(total, out.PictureFees);
    total = Add(total, out.BuyItNowFee);
    total = Add(total, out.ReserveFee);
    total = Add(total, out.FinalValueFee);
    out.TotalFees = total;

    const bool nothingSold = in.Bids < 1 && in.UnitsSold < 1;
    Money profit;
    if (!out.SpecialSeller) {
        if (nothingSold || !out.ReserveMet)
            profit = -total;
        else
            profit = Sub(Sub(out.SaleAmount, total), in.SellerCost);
    } else if (nothingSold) {
        profit = Sub(-total, in.SellerCost);
    } else {
        profit = Sub(Sub(in.CurrentPrice, total), in.SellerCost);
    }
    if (profit > Money() && !out.ReserveMet)
        profit = Money();
    out.Profit = profit;
    return out;
}

} // namespace EbayFees
