/*
 * Checks how the pending sale options carry the global ProfitInfo record into listings and
 * profits. Each test writes ProfitInfo, then works through ThePendingSaleOptions(): CopyInto fills
 * an Auction, Reset clears the record, and CalcProfit stores a profit on an Auction. init calls
 * InitializeProfitInfo and then InstallProfitSaleOptions before each test, and cleanup removes the
 * options and initialises the record again, so no test sees another's values.
 */
#include "core/Auction.h"
#include "core/PendingSaleOptions.h"
#include "profit/EbayFees.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitInfo.h"
#include "profit/ProfitSaleOptions.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

} // namespace

// The pending sale options as adding a listing takes them from ProfitInfo.
class TestSaleOptions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copiesTheOptionsAddingNames();
    void resetAndDefault();
    void calculatesTheProfit();
};

void TestSaleOptions::init()
{
    InitializeProfitInfo();
    InstallProfitSaleOptions();
}

void TestSaleOptions::cleanup()
{
    // Dropping the installed options first makes ThePendingSaleOptions() return its no-options
    // record again, the state resetAndDefault compares against; reinitialising ProfitInfo keeps
    // values written by one test out of the next.
    SetPendingSaleOptions(nullptr);
    InitializeProfitInfo();
}

void TestSaleOptions::copiesTheOptionsAddingNames()
{
    // Every field gets a non-default value, so a field CopyInto skipped or sent to the wrong
    // setter makes the final equality fail.
    ProfitInfo.TrackingProfit = true;
    ProfitInfo.EBayAuctionCategory = u"M"_s;
    ProfitInfo.EbayGalleryPicturePreview = true;
    ProfitInfo.EbayGalleryFeatured = true;
    ProfitInfo.EbayPicsInsertCount = 4;
    ProfitInfo.EbayPicLayoutStandard = true;
    ProfitInfo.EbayPicLayoutSlideShow = true;
    ProfitInfo.EbayPicLayoutSupersize = true;
    ProfitInfo.EbayPicLayoutPicturePack = true;
    ProfitInfo.EbayBuyItNow = true;
    ProfitInfo.EbayMultipleListings = true;
    ProfitInfo.EbayFeaturedOnHome = true;
    ProfitInfo.EbayFeaturedPlus = true;
    ProfitInfo.EbayItemHighlighted = true;
    ProfitInfo.EbayItemBoldFace = true;
    ProfitInfo.ReservePrice = M("50");
    ProfitInfo.MinimumOpeningBid = M("9.99");
    ProfitInfo.Duration = 10;
    ProfitInfo.SellerCost = M("12.5");
    ProfitInfo.ScheduledListing = true;
    ProfitInfo.GiftIcon = true;
    ProfitInfo.ListingDesigner = true;
    ProfitInfo.SubTitle = true;
    ProfitInfo.EbayVehicleAuction = true;
    ProfitInfo.EbayMotorcycleAuction = true;
    ProfitInfo.InitialQuantity = 9;
    // The item page gives the units sold; the options leave them alone.
    ProfitInfo.UnitsSold = 4;

    // The options report the TrackingProfit value written to ProfitInfo just above.
    PendingSaleOptions& options = ThePendingSaleOptions();
    QVERIFY(options.TrackingProfit());
    Auction a;
    options.CopyInto(a);

    // Built from a default Auction, so any field CopyInto wrote beyond the ones set here would
    // also break the equality.
    Auction expected;
    expected.SetTrackingProfit(true);
    expected.SetEBayAuctionCategory(u"M"_s);
    expected.SetEbayVehicleAuction(true);
    expected.SetEbayMotorcycleAuction(true);
    expected.SetInitialQuantity(9);
    expected.SetEbayGalleryPicturePreview(true);
    expected.SetEbayGalleryFeatured(true);
    expected.SetEbayPicsInsertCount(4);
    expected.SetEbayPicLayoutStandard(true);
    expected.SetEbayPicLayoutSlideShow(true);
    expected.SetEbayPicLayoutSupersize(true);
    expected.SetEbayPicLayoutPicturePack(true);
    expected.SetEbayBuyItNow(true);
    expected.SetEbayMultipleListings(true);
    expected.SetEbayFeaturedOnHome(true);
    expected.SetEbayFeaturedPlus(true);
    expected.SetEbayItemHighlighted(true);
    expected.SetEbayItemBoldFace(true);
    expected.SetReservePrice(M("50"));
    expected.SetMinimumOpeningBid(M("9.99"));
    expected.SetDuration(10);
    expected.SetSellerCost(M("12.5"));
    expected.SetScheduledListing(true);
    expected.SetGiftIcon(true);
    expected.SetListingDesigner(true);
    expected.SetSubTitle(true);
    QVERIFY(a == expected);
}

// Reset empties ProfitInfo; the reset record copies the same values as having no options at all.
void TestSaleOptions::resetAndDefault()
{
    ProfitInfo.TrackingProfit = true;
    ProfitInfo.SellerCost = M("3");
    // Reset works on ProfitInfo itself: afterwards the record must equal a default-constructed
    // ProfitInfoType, and the options' TrackingProfit follows it.
    ThePendingSaleOptions().Reset();
    QCOMPARE(ProfitInfo, ProfitInfoType());
    QVERIFY(!ThePendingSaleOptions().TrackingProfit());

    // filled starts with non-default values, so both copies below must overwrite them rather than
    // leave them in place.
    Auction filled;
    filled.SetTrackingProfit(true);
    filled.SetEBayAuctionCategory(u"X"_s);
    filled.SetSellerCost(M("3"));
    filled.SetGiftIcon(true);
    filled.SetEbayVehicleAuction(true);
    filled.SetInitialQuantity(5);
    Auction fromReset = filled;
    ThePendingSaleOptions().CopyInto(fromReset);
    // With the options removed, ThePendingSaleOptions() still returns a record, the one that
    // stands for having no options.
    SetPendingSaleOptions(nullptr);
    Auction fromNone = filled;
    ThePendingSaleOptions().CopyInto(fromNone);
    QVERIFY(fromReset == fromNone);
    // The category of an empty record comes out as a single space, not an empty text.
    QCOMPARE(fromNone.EBayAuctionCategory(), u" "_s);
    QVERIFY(!fromNone.TrackingProfit());
    QCOMPARE(fromNone.SellerCost(), Money());
    QVERIFY(!fromNone.EbayVehicleAuction());
    QCOMPARE(fromNone.InitialQuantity(), 0);
}

void TestSaleOptions::calculatesTheProfit()
{
    // The current profit starts at -99999, a value the fee computation does not give for these
    // inputs, as the check below confirms; so the final compare proves CalcProfit wrote its
    // result.
    Auction a;
    a.SetTrackingProfit(true);
    a.SetCurrentPrice(M("100"));
    a.SetSellerCost(M("20"));
    a.SetDuration(7);
    a.SetEndTime(u"2004-02-09 10:00:00"_s);
    a.SetCurrentProfit(M("-99999"));
    // The expected profit comes from the same fee computation on this Auction's inputs and the
    // configured eBay id, so the test checks that CalcProfit stores that result, not the fee
    // arithmetic itself.
    const Money expected = EbayFees::Compute(ProfitInputsOf(a), ConfiguredEbayId()).Profit;
    QVERIFY(expected != M("-99999"));
    ThePendingSaleOptions().CalcProfit(a);
    QCOMPARE(a.StoredCurrentProfit(), expected);
}

QTEST_GUILESS_MAIN(TestSaleOptions)
#include "tst_saleoptions.moc"
