/*
 * Checks the profit calculator: which fee schedule applies, each EbayFees table, the full
 * ProfitBreakdown from EbayFees::Compute, the Auction-level CalcProfit and CalcEbayProfit paths
 * with their error reporting, the ProfitInfo reset and the morvask-cli profit command. Listings
 * are written as short word strings that Inputs turns into ProfitInputs. Figure then picks one
 * named field from the resulting breakdown, so data rows can name both in text. Money is compared
 * as the strings Plain produces, so expected values carry no trailing zeros. Before each test,
 * init installs a RecordingUi and the profit calculator and resets settings, and cleanup undoes
 * all three.
 */
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/MorvaskError.h"
#include "core/Settings.h"
#include "core/UiHooks.h"
#include "profit/EbayFees.h"
#include "profit/ProfitCalculation.h"
#include "profit/ProfitInfo.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Listing values written as "Field=value" words, a bare field name meaning true. "new" and "old" pick a
// 7-day listing on either side of its fee switch date.
ProfitInputs Inputs(const QString& words)
{
    using Setter = std::function<void(ProfitInputs&, const QString&)>;
    // Each factory binds one ProfitInputs member pointer and returns a Setter that writes the
    // word's value into that member; the factories differ only in how they convert the text after
    // '='.
    auto money = [](Money ProfitInputs::*f) {
        return Setter(
            [f](ProfitInputs& in, const QString& v) { in.*f = *Money::Parse(v, QStringLiteral(".")); });
    };
    // Flags ignore the value, so "Vehicle" and "Vehicle=0" both set the member to true; no word
    // can clear a flag.
    auto flag = [](bool ProfitInputs::*f) {
        return Setter([f](ProfitInputs& in, const QString&) { in.*f = true; });
    };
    // toInt gives 0 for text that is not a number, so a malformed count quietly becomes 0 rather
    // than failing the row.
    auto i16 = [](int16_t ProfitInputs::*f) {
        return Setter([f](ProfitInputs& in, const QString& v) { in.*f = int16_t(v.toInt()); });
    };
    auto i32 = [](int32_t ProfitInputs::*f) {
        return Setter([f](ProfitInputs& in, const QString& v) { in.*f = v.toInt(); });
    };
    auto text = [](QString ProfitInputs::*f) {
        return Setter([f](ProfitInputs& in, const QString& v) { in.*f = v; });
    };
    // Built on the first call and shared by all later calls; keys are case-sensitive and are
    // matched against the text before the first '='.
    static const std::map<QString, Setter> setters{
        {u"new"_s,
         [](ProfitInputs& in, const QString&) {
             // With a 7-day duration this end time comes later on the same day as the "7 days on
             // switch date" row of feeSchedule_data, so ScheduleFor picks New.
             in.Duration = 7;
             in.EndTime = u"2004-02-09 10:00:00"_s;
         }},
        {u"old"_s,
         [](ProfitInputs& in, const QString&) {
             // One second before that switch-day midnight, matching the "7 days day before" row,
             // so ScheduleFor picks Old.
             in.Duration = 7;
             in.EndTime = u"2004-02-08 23:59:59"_s;
         }},
        {u"EndTime"_s, text(&ProfitInputs::EndTime)},
        {u"Duration"_s, i16(&ProfitInputs::Duration)},
        {u"CurrentPrice"_s, money(&ProfitInputs::CurrentPrice)},
        {u"PriceInUSD"_s, money(&ProfitInputs::PriceInUSD)},
        {u"Category"_s, text(&ProfitInputs::EBayAuctionCategory)},
        {u"Vehicle"_s, flag(&ProfitInputs::EbayVehicleAuction)},
        {u"Motorcycle"_s, flag(&ProfitInputs::EbayMotorcycleAuction)},
        {u"ReservePrice"_s, money(&ProfitInputs::ReservePrice)},
        {u"MinimumOpeningBid"_s, money(&ProfitInputs::MinimumOpeningBid)},
        {u"Quantity"_s, i32(&ProfitInputs::Quantity)},
        {u"InitialQuantity"_s, i32(&ProfitInputs::InitialQuantity)},
        {u"UnitsSold"_s, i16(&ProfitInputs::UnitsSold)},
        {u"Bids"_s, i16(&ProfitInputs::Bids)},
        {u"Seller"_s, text(&ProfitInputs::Seller)},
        {u"SellerCost"_s, money(&ProfitInputs::SellerCost)},
        {u"NonAuction"_s, flag(&ProfitInputs::EBayNonAuctionItem)},
        {u"TwoCategories"_s, flag(&ProfitInputs::EbayMultipleListings)},
        {u"FeaturedPlus"_s, flag(&ProfitInputs::EbayFeaturedPlus)},
        {u"Highlighted"_s, flag(&ProfitInputs::EbayItemHighlighted)},
        {u"BoldFace"_s, flag(&ProfitInputs::EbayItemBoldFace)},
        {u"GalleryPreview"_s, flag(&ProfitInputs::EbayGalleryPicturePreview)},
        {u"GalleryFeatured"_s, flag(&ProfitInputs::EbayGalleryFeatured)},
        {u"Scheduled"_s, flag(&ProfitInputs::ScheduledListing)},
        {u"GiftIcon"_s, flag(&ProfitInputs::GiftIcon)},
        {u"ListingDesigner"_s, flag(&ProfitInputs::ListingDesigner)},
        {u"SubTitle"_s, flag(&ProfitInputs::SubTitle)},
        {u"FeaturedOnHome"_s, flag(&ProfitInputs::EbayFeaturedOnHome)},
        {u"Pics"_s, i16(&ProfitInputs::EbayPicsInsertCount)},
        {u"SlideShow"_s, flag(&ProfitInputs::EbayPicLayoutSlideShow)},
        {u"Supersize"_s, flag(&ProfitInputs::EbayPicLayoutSupersize)},
        {u"PicturePack"_s, flag(&ProfitInputs::EbayPicLayoutPicturePack)},
        {u"BuyItNow"_s, flag(&ProfitInputs::EbayBuyItNow)},
    };
    // Starts from a default-constructed ProfitInputs, so any field no word names keeps its
    // default.
    ProfitInputs in;
    // Words apply left to right, so a later word for the same field overwrites an earlier one;
    // specialSeller_data relies on this when it appends "SellerCost=10" after "SellerCost=1".
    // Because words are split on spaces, no value can contain a space, which is why EndTime words
    // give a date without a time.
    for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
        // Only the first '=' splits key from value; anything after it, further '=' signs included,
        // goes to the setter.
        const qsizetype eq = word.indexOf(u'=');
        const QString key = eq < 0 ? word : word.left(eq);
        const auto it = setters.find(key);
        // An unknown field name aborts the whole run through qFatal instead of failing one row, so
        // a misspelt word cannot be silently skipped.
        if (it == setters.end())
            qFatal("unknown field %s", qPrintable(key));
        // A bare word passes an empty string: flags and the new/old setters ignore it, text
        // setters store it, and the number setters turn it into 0.
        it->second(in, eq < 0 ? QString() : word.mid(eq + 1));
    }
    return in;
}

// Maps a figure name used in the data rows to the matching ProfitBreakdown member and returns its
// value; an unknown name aborts through qFatal.
Money Figure(const ProfitBreakdown& b, const QString& name)
{
    static const std::map<QString, Money ProfitBreakdown::*> figures{
        {u"InsertionFee"_s, &ProfitBreakdown::InsertionFee},
        {u"FeatureFees"_s, &ProfitBreakdown::FeatureFees},
        {u"HomePageFee"_s, &ProfitBreakdown::HomePageFee},
        {u"PictureFees"_s, &ProfitBreakdown::PictureFees},
        {u"BuyItNowFee"_s, &ProfitBreakdown::BuyItNowFee},
        {u"ReserveFee"_s, &ProfitBreakdown::ReserveFee},
        {u"SaleAmount"_s, &ProfitBreakdown::SaleAmount},
        {u"FinalValueFee"_s, &ProfitBreakdown::FinalValueFee},
        {u"TotalFees"_s, &ProfitBreakdown::TotalFees},
        {u"Profit"_s, &ProfitBreakdown::Profit},
    };
    const auto it = figures.find(name);
    if (it == figures.end())
        qFatal("unknown figure %s", qPrintable(name));
    return b.*(it->second);
}

// Formats money with '.' as the decimal separator; expected strings such as "0.3" and "1.2345"
// show the form it produces.
QString Plain(Money m)
{
    return m.ToPlainText(QStringLiteral("."));
}

// Records message boxes; can be told to fail the first one.
class RecordingUi : public UiHooks
{
public:
    // One recorded call: the title, text and icon that MessageBox received; the buttons are not
    // kept.
    struct Box
    {
        QString title, text;
        Icon icon;
    };
    // Filled in call order; init clears it before every test and data row, so size checks count
    // only the current test's boxes.
    QList<Box> boxes;
    // When set, the next MessageBox throws instead of recording, then clears itself so only that
    // one call fails.
    bool failFirst = false;

    Answer MessageBox(const QString& title, const QString& text, Icon icon, Buttons buttons) override
    {
        if (failFirst) {
            // Cleared before the throw so the caller's own attempt to report the error reaches the
            // recorder; errorEscapingCalcEbayProfitIsShownByCalcProfit depends on that second call
            // succeeding.
            failFirst = false;
            throw MorvaskError(5, QStringLiteral("test"), QStringLiteral("the box would not open"));
        }
        // Reached only when no throw happened, so a box that failed never shows up in boxes.
        boxes.append({title, text, icon});
        // After recording, defers to the base hook for the answer.
        return UiHooks::MessageBox(title, text, icon, buttons);
    }
};

} // namespace

// Qt Test runs each private slot as a test; each foo_data slot fills rows that QFETCH reads in the
// slot of the same name, and init and cleanup run around every test function and every data row.
class TestProfit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void feeSchedule_data();
    void feeSchedule();
    void insertionFeeBands_data();
    void insertionFeeBands();
    void reserveFeeBands_data();
    void reserveFeeBands();
    void finalValueFee_data();
    void finalValueFee();
    void finalValueFeeNeverFallsAsPriceRises();
    void listingFees_data();
    void listingFees();
    void twoCategoriesDoubleAllButHomePageAndFinalValue();
    void workedExamples_data();
    void workedExamples();
    void specialSeller_data();
    void specialSeller();

    void calcProfitStoresProfitAndTakesOverPrice();
    void readingCurrentProfitRecomputesEvenWithoutTracking();
    void overflowShowsErrorAndKeepsOldProfit();
    void errorEscapingCalcEbayProfitIsShownByCalcProfit();
    void initializeProfitInfoEmptiesRecord();
    void cliProfitCommand();

private:
    // Installed as the global UI in init, so message boxes raised by the code under test are
    // captured here instead of shown.
    RecordingUi m_ui;
};

void TestProfit::init()
{
    // Cleared so boxes from an earlier test or row cannot satisfy a later count check.
    m_ui.boxes.clear();
    m_ui.failFirst = false;
    SetUi(&m_ui);
    ResetSettings();
    InstallProfitCalculator();
}

void TestProfit::cleanup()
{
    // Removes the global hook so no later code reaches into this recorder after the test ends.
    SetUi(nullptr);
    // An empty calculator undoes InstallProfitCalculator from init, so every test starts from the
    // same state.
    Auction::SetProfitCalculator({});
    ResetSettings();
}

// Each "on switch date" row ends exactly its duration in days after one common start day. Each
// "day before" row ends one day earlier, or one second earlier for the 7-day pair. Together they
// pin the switch to the listing's start day for every duration that can be New.
void TestProfit::feeSchedule_data()
{
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<int>("duration");
    QTest::addColumn<bool>("isNew");
    QTest::newRow("7 days on switch date") << "2004-02-09 00:00:00" << 7 << true;
    QTest::newRow("7 days day before") << "2004-02-08 23:59:59" << 7 << false;
    QTest::newRow("1 day on switch date") << "2004-02-03 12:00:00" << 1 << true;
    QTest::newRow("1 day day before") << "2004-02-02 12:00:00" << 1 << false;
    QTest::newRow("3 days on switch date") << "2004-02-05 08:00:00" << 3 << true;
    QTest::newRow("3 days day before") << "2004-02-04 08:00:00" << 3 << false;
    QTest::newRow("5 days on switch date") << "2004-02-07 08:00:00" << 5 << true;
    QTest::newRow("5 days day before") << "2004-02-06 08:00:00" << 5 << false;
    QTest::newRow("10 days on switch date") << "2004-02-12 08:00:00" << 10 << true;
    // Ending on the 7-day switch date, a 10-day listing started three days before the common start
    // day, so it stays Old.
    QTest::newRow("10 days with 7-day switch date") << "2004-02-09 08:00:00" << 10 << false;
    QTest::newRow("years later") << "2009-06-01 08:00:00" << 7 << true;
    // Durations 2 and 0 never take the New schedule, however late the listing ends.
    QTest::newRow("2 days never new") << "2009-06-01 08:00:00" << 2 << false;
    QTest::newRow("0 days never new") << "2009-06-01 08:00:00" << 0 << false;
    // An end time that is not a date, or is empty, falls back to Old.
    QTest::newRow("end time not a date") << "Auction Ended" << 7 << false;
    QTest::newRow("end time empty") << "" << 7 << false;
}

void TestProfit::feeSchedule()
{
    QFETCH(QString, endTime);
    QFETCH(int, duration);
    QFETCH(bool, isNew);
    // Only New versus anything else is checked, so the test does not depend on which other
    // FeeSchedule value an old listing gets.
    QCOMPARE(EbayFees::ScheduleFor(endTime, duration) == FeeSchedule::New, isNew);
}

// Rows sit on the lower and upper edge of each band for both schedules. The new table has one more
// band below 1 and a top band from 500; negative bases get each schedule's top fee, 4.8 new and
// 3.3 old.
void TestProfit::insertionFeeBands_data()
{
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("fee");
    const struct
    {
        bool isNew;
        const char* base;
        const char* fee;
    } rows[] = {
        {true, "0", "0.3"},
        {true, "0.99", "0.3"},
        {true, "1", "0.35"},
        {true, "9.99", "0.35"},
        {true, "10", "0.6"},
        {true, "24.99", "0.6"},
        {true, "25", "1.2"},
        {true, "49.99", "1.2"},
        {true, "50", "2.4"},
        {true, "199.99", "2.4"},
        {true, "200", "3.6"},
        {true, "499.99", "3.6"},
        {true, "500", "4.8"},
        {true, "100000", "4.8"},
        {true, "-0.01", "4.8"},
        {false, "0", "0.3"},
        {false, "9.99", "0.3"},
        {false, "10", "0.55"},
        {false, "24.99", "0.55"},
        {false, "25", "1.1"},
        {false, "49.99", "1.1"},
        {false, "50", "2.2"},
        {false, "199.99", "2.2"},
        {false, "200", "3.3"},
        {false, "499.99", "3.3"},
        {false, "-5", "3.3"},
        // Amounts between two cents stay in the band below rather than taking the top fee.
        {true, "0.995", "0.3"},
        {true, "9.9999", "0.35"},
        {true, "499.995", "3.6"},
        {false, "9.995", "0.3"},
        {false, "199.9999", "2.2"},
    };
    // Row names join the schedule and the base text, for example "new 9.99".
    for (const auto& r : rows)
        QTest::addRow("%s %s", r.isNew ? "new" : "old", r.base)
            << r.isNew << QString::fromLatin1(r.base) << QString::fromLatin1(r.fee);
}

void TestProfit::insertionFeeBands()
{
    QFETCH(bool, isNew);
    QFETCH(QString, base);
    QFETCH(QString, fee);
    // Parse's result is dereferenced without a check, so every base in the table must be a valid
    // number with '.' decimals.
    const Money b = *Money::Parse(base, QStringLiteral("."));
    QCOMPARE(Plain(EbayFees::InsertionFee(b, isNew ? FeeSchedule::New : FeeSchedule::Old)), fee);
}

// Non-vehicle reserves pay 0.5 below 25 and 1 up to 100. The higher rows equal 1% of the reserve
// (150 gives 1.5, 123.45 gives 1.2345), held at 100 for 10000 and 25000. Vehicle reserves step
// from 0.5 to 1 to a flat 2 from 200. At 0.005, 1% is 0.00005, which shows as 0.0001.
void TestProfit::reserveFeeBands_data()
{
    QTest::addColumn<bool>("vehicle");
    QTest::addColumn<QString>("reserve");
    QTest::addColumn<QString>("fee");
    const struct
    {
        bool vehicle;
        const char* reserve;
        const char* fee;
    } rows[] = {
        {false, "0.01", "0.5"},
        {false, "24.99", "0.5"},
        {false, "25", "1"},
        {false, "99.99", "1"},
        {false, "100", "1"},
        {false, "150", "1.5"},
        {false, "123.45", "1.2345"},
        {false, "10000", "100"},
        {false, "25000", "100"},
        {true, "0.01", "0.5"},
        {true, "24.99", "0.5"},
        {true, "25", "1"},
        {true, "199.99", "1"},
        {true, "200", "2"},
        {true, "50000", "2"},
        // Between two cents: the band below, not the percentage (which would charge 0.25).
        {false, "24.995", "0.5"},
        {false, "99.995", "1"},
        {true, "24.995", "0.5"},
        {true, "199.995", "1"},
        // Under one cent is below the first band: the last row.
        {false, "0.005", "0.0001"},
        {true, "0.005", "2"},
    };
    for (const auto& r : rows)
        QTest::addRow("%s %s", r.vehicle ? "vehicle" : "other", r.reserve)
            << r.vehicle << QString::fromLatin1(r.reserve) << QString::fromLatin1(r.fee);
}

// Compares the fee as formatted text, so 1 and 1.0000 count as the same value.
void TestProfit::reserveFeeBands()
{
    QFETCH(bool, vehicle);
    QFETCH(QString, reserve);
    QFETCH(QString, fee);
    QCOMPARE(Plain(EbayFees::ReserveFee(*Money::Parse(reserve, QStringLiteral(".")), vehicle)), fee);
}

// The expected values fit 5.25% up to 25, 2.75% from 25 to 1000 and 1.5% above 1000, each rounded
// half up to four decimals.
void TestProfit::finalValueFee_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("fee");
    QTest::newRow("nothing") << "0"
                             << "0";
    QTest::newRow("10") << "10"
                        << "0.525";
    // 24.99 × 0.0525 = 1.311975, which rounds to 1.3120 and shows as 1.312.
    QTest::newRow("24.99 rounds to four decimals") << "24.99"
                                                   << "1.312";
    // 0.02 × 0.0525 = 0.00105, exactly half a ten-thousandth above 0.0010, and rounds up to
    // 0.0011.
    QTest::newRow("half a ten-thousandth rounds up") << "0.02"
                                                     << "0.0011";
    // 25 expects 1.31, not 25 × 0.0525 = 1.3125; higher rows build on that 1.31: 30 gives 1.31 + 5
    // × 0.0275 = 1.4475 and 1000 gives 1.31 + 975 × 0.0275 = 28.1225.
    QTest::newRow("25") << "25"
                        << "1.31";
    QTest::newRow("30") << "30"
                        << "1.4475";
    QTest::newRow("1000") << "1000"
                          << "28.1225";
    // 28.1225 + 0.01 × 0.015 = 28.12265, which rounds up to 28.1227; 2000 gives 28.1225 + 1000 ×
    // 0.015 = 43.1225.
    QTest::newRow("1000.01") << "1000.01"
                             << "28.1227";
    QTest::newRow("2000") << "2000"
                          << "43.1225";
}

void TestProfit::finalValueFee()
{
    QFETCH(QString, amount);
    QFETCH(QString, fee);
    QCOMPARE(Plain(EbayFees::FinalValueFee(*Money::Parse(amount, QStringLiteral(".")))), fee);
}

// Walks 990 to 1010 in 0.5 steps, 41 prices crossing the 1000 band edge, and fails at the first
// fee lower than the one before; previous starts at a default Money.
void TestProfit::finalValueFeeNeverFallsAsPriceRises()
{
    Money previous;
    for (Money v = M("990"); v <= M("1010"); v += M("0.5")) {
        const Money fee = EbayFees::FinalValueFee(v);
        QVERIFY2(fee >= previous, qPrintable(u"fee falls at "_s + Plain(v)));
        previous = fee;
    }
}

// Each row names one listing, the single ProfitBreakdown figure to check and its expected plain
// text; rows are grouped by the fee they exercise.
void TestProfit::listingFees_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("expected");

    // Insertion.
    QTest::newRow("reserve is the base") << "new ReservePrice=60 MinimumOpeningBid=5"
                                         << "InsertionFee"
                                         << "2.4";
    // Without a reserve the opening bid is the base: 5 falls in the new 1 to 9.99 band.
    QTest::newRow("opening bid without reserve") << "new MinimumOpeningBid=5"
                                                 << "InsertionFee"
                                                 << "0.35";
    // The base is the opening bid times the larger of Quantity and InitialQuantity: 5 × 6 = 30, in
    // the new 25 to 49.99 band, gives 1.2.
    QTest::newRow("multi-quantity base times larger quantity")
        << "new MinimumOpeningBid=5 Quantity=2 InitialQuantity=6"
        << "InsertionFee"
        << "1.2";
    // 100 × 10 = 1000 lands past the last band, so the fee stops at the schedule's top fee, as the
    // next row shows for the old table.
    QTest::newRow("multi-quantity capped at top fee new") << "new MinimumOpeningBid=100 Quantity=10"
                                                          << "InsertionFee"
                                                          << "4.8";
    QTest::newRow("multi-quantity capped at top fee old") << "old MinimumOpeningBid=100 InitialQuantity=10"
                                                          << "InsertionFee"
                                                          << "3.3";
    // In category M with the Vehicle flag the insertion fee is flat and ignores the opening bid;
    // adding Motorcycle, in the next row, keeps the vehicle fee.
    QTest::newRow("motors vehicle") << "new Category=M Vehicle MinimumOpeningBid=5"
                                    << "InsertionFee"
                                    << "40";
    QTest::newRow("motors vehicle and motorcycle") << "old Category=M Vehicle Motorcycle"
                                                   << "InsertionFee"
                                                   << "40";
    // A motorcycle alone in category M pays 30 on the new schedule and 25 on the old.
    QTest::newRow("motors motorcycle new") << "new Category=M Motorcycle"
                                           << "InsertionFee"
                                           << "30";
    QTest::newRow("motors motorcycle old") << "old Category=M Motorcycle"
                                           << "InsertionFee"
                                           << "25";
    // Category M alone, or the Vehicle flag outside it, leaves the fee to the band table: 30 gives
    // 1.2.
    QTest::newRow("motors without vehicle uses the table") << "new Category=M MinimumOpeningBid=30"
                                                           << "InsertionFee"
                                                           << "1.2";
    QTest::newRow("vehicle outside motors uses the table") << "new Vehicle MinimumOpeningBid=30"
                                                           << "InsertionFee"
                                                           << "1.2";

    // Upgrades.
    QTest::newRow("long duration new") << "EndTime=2004-03-01 Duration=10"
                                       << "FeatureFees"
                                       << "0.2";
    // The duration rows set EndTime and Duration directly, because "new" and "old" fix the
    // duration at 7.
    QTest::newRow("long duration old") << "EndTime=2004-03-01 Duration=8"
                                       << "FeatureFees"
                                       << "0.1";
    // Category M with Vehicle turns the long-duration fee into 5 in the new case and 0 in the old.
    QTest::newRow("long duration motors new") << "EndTime=2004-03-01 Duration=10 Category=M Vehicle"
                                              << "FeatureFees"
                                              << "5";
    QTest::newRow("long duration motors old") << "EndTime=2004-03-01 Duration=8 Category=M Vehicle"
                                              << "FeatureFees"
                                              << "0";
    // A 7-day listing pays no duration fee.
    QTest::newRow("7 days no duration fee") << "new"
                                            << "FeatureFees"
                                            << "0";
    QTest::newRow("featured plus") << "old FeaturedPlus"
                                   << "FeatureFees"
                                   << "19.95";
    QTest::newRow("highlighted") << "new Highlighted"
                                 << "FeatureFees"
                                 << "5";
    QTest::newRow("bold") << "new BoldFace"
                          << "FeatureFees"
                          << "1";
    // The Motorcycle flag raises the bold fee from 1 to 2 even without category M.
    QTest::newRow("bold with vehicle flag") << "new BoldFace Motorcycle"
                                            << "FeatureFees"
                                            << "2";
    QTest::newRow("gallery preview") << "new GalleryPreview"
                                     << "FeatureFees"
                                     << "0.25";
    QTest::newRow("gallery featured") << "new GalleryFeatured"
                                      << "FeatureFees"
                                      << "19.95";
    QTest::newRow("scheduled") << "old Scheduled"
                               << "FeatureFees"
                               << "0.1";
    // Scheduling a motors vehicle costs 1 on the new schedule and nothing on the old, against 0.1
    // for an ordinary listing.
    QTest::newRow("scheduled motors new") << "new Scheduled Category=M Vehicle"
                                          << "FeatureFees"
                                          << "1";
    QTest::newRow("scheduled motors old") << "old Scheduled Category=M Vehicle"
                                          << "FeatureFees"
                                          << "0";
    QTest::newRow("gift icon") << "new GiftIcon"
                               << "FeatureFees"
                               << "0.25";
    QTest::newRow("listing designer") << "new ListingDesigner"
                                      << "FeatureFees"
                                      << "0.1";
    QTest::newRow("subtitle") << "new SubTitle"
                              << "FeatureFees"
                              << "0.5";
    // Equals the sum of the single-upgrade rows: 19.95 + 5 + 1 + 0.25 + 0.25 + 0.5 = 26.95.
    QTest::newRow("all upgrades summed")
        << "new FeaturedPlus Highlighted BoldFace GalleryPreview GiftIcon SubTitle"
        << "FeatureFees"
        << "26.95";

    // Home page.
    QTest::newRow("home page single new") << "new FeaturedOnHome Quantity=1"
                                          << "HomePageFee"
                                          << "39.95";
    // On the new schedule the home page fee grows with quantity, 39.95 for one and 79.95 for
    // three.
    QTest::newRow("home page quantity 3 new") << "new FeaturedOnHome Quantity=3"
                                              << "HomePageFee"
                                              << "79.95";
    // The old schedule charges 99.95 for one and 199.95 for two, per the next row.
    QTest::newRow("home page single old") << "old FeaturedOnHome"
                                          << "HomePageFee"
                                          << "99.95";
    QTest::newRow("home page quantity 2 old") << "old FeaturedOnHome Quantity=2"
                                              << "HomePageFee"
                                              << "199.95";

    // Pictures.
    QTest::newRow("one picture free") << "new Pics=1"
                                      << "PictureFees"
                                      << "0";
    // Five pictures cost 0.6 with no layout, 1 as a picture pack and 1.35 as a slide show, while
    // one picture alone is free.
    QTest::newRow("5 pictures standard") << "new Pics=5"
                                         << "PictureFees"
                                         << "0.6";
    QTest::newRow("5 pictures picture pack") << "new Pics=5 PicturePack"
                                             << "PictureFees"
                                             << "1";
    QTest::newRow("5 pictures slide show") << "new Pics=5 SlideShow"
                                           << "PictureFees"
                                           << "1.35";
    // Supersize is charged even for a single picture.
    QTest::newRow("supersize") << "new Pics=1 Supersize"
                               << "PictureFees"
                               << "0.75";

    // Buy It Now.
    QTest::newRow("buy it now") << "new BuyItNow"
                                << "BuyItNowFee"
                                << "0.05";
    // A fixed-price (NonAuction) listing pays no Buy It Now fee.
    QTest::newRow("buy it now fixed price") << "new BuyItNow NonAuction"
                                            << "BuyItNowFee"
                                            << "0";
    // A motors vehicle pays 1 for Buy It Now instead of 0.05.
    QTest::newRow("buy it now motors vehicle") << "old BuyItNow Category=M Vehicle"
                                               << "BuyItNowFee"
                                               << "1";
    // With Motorcycle as well, the old schedule charges 0.5 while the new keeps the vehicle's 1,
    // as the next row shows.
    QTest::newRow("buy it now motors motorcycle old") << "old BuyItNow Category=M Vehicle Motorcycle"
                                                      << "BuyItNowFee"
                                                      << "0.5";
    QTest::newRow("buy it now motors motorcycle new") << "new BuyItNow Category=M Vehicle Motorcycle"
                                                      << "BuyItNowFee"
                                                      << "1";
    // Category M without a vehicle flag pays the ordinary 0.05.
    QTest::newRow("buy it now motors no vehicle") << "new BuyItNow Category=M"
                                                  << "BuyItNowFee"
                                                  << "0.05";

    // Reserve.
    QTest::newRow("reserve not met") << "new ReservePrice=50 PriceInUSD=49.99 Bids=2"
                                     << "ReserveFee"
                                     << "1";
    // A price equal to the reserve counts as met and pays no reserve fee; 49.99 in the row before
    // does not and pays 1.
    QTest::newRow("reserve met exactly") << "new ReservePrice=50 PriceInUSD=50 Bids=2"
                                         << "ReserveFee"
                                         << "0";
    // The reserve is unmet with no bids at all; a vehicle reserve of 150 pays 1 from the vehicle
    // band, where a non-vehicle one would pay 1.5.
    QTest::newRow("reserve not met vehicle") << "new ReservePrice=150 PriceInUSD=10 Vehicle"
                                             << "ReserveFee"
                                             << "1";

    // Sale amount and final value fee of multi-quantity listings.
    QTest::newRow("multi sale amount") << "new PriceInUSD=10 Quantity=5 UnitsSold=3"
                                       << "SaleAmount"
                                       << "30";
    // The sale counts 4 units (InitialQuantity here), not the 6 sold: 4 × 10 = 40.
    QTest::newRow("multi sold more than offered")
        << "new PriceInUSD=10 Quantity=2 InitialQuantity=4 UnitsSold=6"
        << "SaleAmount"
        << "40";
    // Negative UnitsSold means no sale even with a bid, so the sale amount here and the final
    // value fee in the next row are both 0.
    QTest::newRow("multi negative units sold: no sale") << "new PriceInUSD=30 Quantity=5 UnitsSold=-2 Bids=1"
                                                        << "SaleAmount"
                                                        << "0";
    QTest::newRow("multi negative units sold: no final value fee")
        << "new PriceInUSD=30 Quantity=5 UnitsSold=-2 Bids=1"
        << "FinalValueFee"
        << "0";
    // The final value fee is taken on one unit's price and multiplied: 1.4475 on 30, times 3 sold,
    // is 4.3425.
    QTest::newRow("multi final value per unit") << "new PriceInUSD=30 Quantity=5 UnitsSold=3"
                                                << "FinalValueFee"
                                                << "4.3425";
    // With neither bids nor units sold there is no final value fee.
    QTest::newRow("no final value fee without bids or sales") << "new PriceInUSD=30"
                                                              << "FinalValueFee"
                                                              << "0";
    // A fixed-price item with a unit sold pays the final value fee without any bids.
    QTest::newRow("fixed price sale without bids") << "new PriceInUSD=30 UnitsSold=1 NonAuction"
                                                   << "FinalValueFee"
                                                   << "1.4475";
    // PriceInUSD is left unset, and the sale amount still comes out at the current price.
    QTest::newRow("price taken from current price") << "new CurrentPrice=30 Bids=1"
                                                    << "SaleAmount"
                                                    << "30";
}

void TestProfit::listingFees()
{
    QFETCH(QString, listing);
    QFETCH(QString, figure);
    QFETCH(QString, expected);
    // Compute gets an empty configured seller ID, so none of these rows can trigger the
    // special-seller rule.
    QCOMPARE(Plain(Figure(EbayFees::Compute(Inputs(listing), QString()), figure)), expected);
}

// The first listing leaves its reserve unmet, so a reserve fee is charged; the second has no
// reserve and sells, so a final value fee is charged. Between them every doubled figure is
// non-zero in at least one case.
void TestProfit::twoCategoriesDoubleAllButHomePageAndFinalValue()
{
    // Once with the reserve unmet (reserve fee charged), once sold (final value fee charged).
    for (
        const char* base :
        {"new MinimumOpeningBid=30 ReservePrice=40 PriceInUSD=35 Bids=1 FeaturedPlus SubTitle FeaturedOnHome "
         "Pics=3 BuyItNow",
         "new MinimumOpeningBid=30 PriceInUSD=35 Bids=1 BoldFace FeaturedOnHome Pics=3 SlideShow BuyItNow"}) {
        // The same listing is computed once as written and once with TwoCategories appended, so
        // the flag is the only difference.
        const ProfitBreakdown once = EbayFees::Compute(Inputs(QString::fromLatin1(base)), QString());
        const ProfitBreakdown twice =
            EbayFees::Compute(Inputs(QString::fromLatin1(base) + u" TwoCategories"_s), QString());
        for (const char* doubled :
             {"InsertionFee", "FeatureFees", "PictureFees", "BuyItNowFee", "ReserveFee"}) {
            const QString name = QString::fromLatin1(doubled);
            // Each listed figure must be exactly twice its single-category value.
            QCOMPARE(Figure(twice, name), Figure(once, name) * int64_t(2));
        }
        // Guards the next check: with a zero home page fee, equality would hold trivially and
        // prove nothing.
        QVERIFY(once.HomePageFee > Money());
        QCOMPARE(twice.HomePageFee, once.HomePageFee);
        // Neither the home page fee nor the final value fee changes with a second category.
        QCOMPARE(twice.FinalValueFee, once.FinalValueFee);
    }
}

// Each row checks TotalFees and Profit together; the traces below use the bands and rates from the
// earlier tables.
void TestProfit::workedExamples_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("fees");
    QTest::addColumn<QString>("profit");
    // 0.35 insertion for 9.99 plus 1.4475 final value on 30 is 1.7975, leaving 30 − 1.7975 =
    // 28.2025 with no seller cost.
    QTest::newRow("sold for 30 on a 9.99 opening bid")
        << "new MinimumOpeningBid=9.99 PriceInUSD=30 CurrentPrice=30 Bids=3"
        << "1.7975"
        << "28.2025";
    // 0.35 + 43.1225 = 43.4725 in fees; 2000 − 43.4725 − 1500 = 456.5275.
    QTest::newRow("sold for 2000") << "new MinimumOpeningBid=9.99 PriceInUSD=2000 Bids=3 SellerCost=1500"
                                   << "43.4725"
                                   << "456.5275";
    // The reserve of 100 is the insertion base (2.4), plus the reserve fee 1 and the gift icon
    // 0.25, giving 3.65; with the reserve unmet only the fees are lost, not the 50 cost.
    QTest::newRow("reserve not met: cost not subtracted")
        << "new ReservePrice=100 PriceInUSD=80 Bids=4 SellerCost=50 GiftIcon"
        << "3.65"
        << "-3.65";
    // 2.4 insertion plus 3.3725 final value on 100 (1.31 + 75 × 0.0275) is 5.7725; 100 − 5.7725 −
    // 40 = 54.2275.
    QTest::newRow("reserve met exactly: sale less fees and cost")
        << "new ReservePrice=100 PriceInUSD=100 Bids=4 SellerCost=40"
        << "5.7725"
        << "54.2275";
    // 0.35 insertion plus 0.5 subtitle; without bids the cost of 5 is not subtracted.
    QTest::newRow("no bids: fees only") << "new MinimumOpeningBid=9.99 PriceInUSD=9.99 SellerCost=5 SubTitle"
                                        << "0.85"
                                        << "-0.85";
    // Insertion base 5 × 5 = 25 gives 1.2, final value 3 × 1.4475 = 4.3425, fees 5.5425; the sale
    // 3 × 30 = 90, less fees and the 20 cost, leaves 64.4575.
    QTest::newRow("multi-quantity sale")
        << "new MinimumOpeningBid=5 PriceInUSD=30 Quantity=2 InitialQuantity=5 "
           "UnitsSold=3 SellerCost=20"
        << "5.5425"
        << "64.4575";
    // Fees are only the 1.2 insertion on base 5 × 5, yet unlike the no-bid rows the cost of 3 is
    // subtracted, giving −4.2.
    QTest::newRow("negative units sold: fees and cost only")
        << "new MinimumOpeningBid=5 PriceInUSD=30 Quantity=5 UnitsSold=-2 Bids=2 SellerCost=3"
        << "1.2"
        << "-4.2";
    // 0.35 + 0.525 = 0.875 in fees; 10 − 0.875 − 20 = −10.875.
    QTest::newRow("loss") << "new MinimumOpeningBid=9.99 PriceInUSD=10 Bids=1 SellerCost=20"
                          << "0.875"
                          << "-10.875";
}

void TestProfit::workedExamples()
{
    QFETCH(QString, listing);
    QFETCH(QString, fees);
    QFETCH(QString, profit);
    const ProfitBreakdown b = EbayFees::Compute(Inputs(listing), QString());
    QCOMPARE(Plain(b.TotalFees), fees);
    QCOMPARE(Plain(b.Profit), profit);
}

// Covers the seller rule: a seller matching the configured ID, or the listing's own Seller, has
// the cost subtracted even without a sale, and a gain with an unmet reserve is held at 0.
void TestProfit::specialSeller_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("configuredId");
    QTest::addColumn<QString>("profit");
    // Fees 0.35 in every row.
    const QString unsold = u"new MinimumOpeningBid=5 PriceInUSD=5 SellerCost=2"_s;
    QTest::newRow("ordinary seller, nothing sold") << unsold << "someone"
                                                   << "-0.35";
    // The configured ID matches despite surrounding spaces and different letter case, and the cost
    // of 2 is then subtracted although nothing sold.
    QTest::newRow("configured ID, nothing sold: cost subtracted") << unsold << "  mirthwellTrades "
                                                                  << "-2.35";
    // With no configured ID, the listing's own Seller can trigger the same rule.
    QTest::newRow("listing's seller, nothing sold") << unsold + u" Seller=MirthwellTrades"_s << ""
                                                    << "-2.35";
    // Reserve not met with bids: reckoned on the current price, then held at 0 because the reserve is unmet.
    const QString unmet =
        u"new MinimumOpeningBid=5 ReservePrice=5 CurrentPrice=4 PriceInUSD=4 Bids=1 SellerCost=1"_s;
    // Fees are 0.35 insertion plus a 0.5 reserve fee; 4 − 0.85 − 1 = 2.15 is a gain, so the profit
    // is held at 0.
    QTest::newRow("special seller, reserve unmet, gain held at 0") << unmet << "MIRTHWELLTRADES"
                                                                   << "0";
    // An ordinary seller with an unmet reserve loses just the fees.
    QTest::newRow("ordinary seller, reserve unmet") << unmet << ""
                                                    << "-0.85";
    // The appended SellerCost overrides the first one: 4 − 0.85 − 10 = −6.85 is a loss and is
    // kept.
    QTest::newRow("special seller, reserve unmet, loss kept")
        << unmet + u" SellerCost=10"_s << "MIRTHWELLTRADES"
        << "-6.85";
}

void TestProfit::specialSeller()
{
    QFETCH(QString, listing);
    QFETCH(QString, configuredId);
    QFETCH(QString, profit);
    QCOMPARE(Plain(EbayFees::Compute(Inputs(listing), configuredId).Profit), profit);
}

void TestProfit::calcProfitStoresProfitAndTakesOverPrice()
{
    Auction a;
    a.SetEndTime(u"2004-02-09 10:00:00"_s);
    a.SetDuration(7);
    a.SetMinimumOpeningBid(M("9.99"));
    a.SetCurrentPrice(M("30"));
    a.SetBids(3);
    a.SetSeller(u"mirthwelltrades"_s);
    a.SetSellerCost(M("2"));
    // CalcProfit copies the current price into PriceInUSD and, since the seller matches, subtracts
    // the cost: 30 − 1.7975 − 2 = 26.2025.
    CalcProfit(a);
    QCOMPARE(a.PriceInUSD(), M("30"));
    QCOMPARE(a.StoredCurrentProfit(), M("26.2025"));

    // The user's own eBay ID from the settings makes the same seller.
    a.SetSeller(u"another"_s);
    // CurrentSettings().EbayID serves as the configured ID: with no bids the result is −0.35 in
    // fees − 2 in cost = −2.35.
    CurrentSettings().EbayID = u"MirthwellTrades"_s;
    a.SetBids(0);
    CalcProfit(a);
    QCOMPARE(a.StoredCurrentProfit(), M("-2.35"));
    // Neither calculation raised a message box.
    QVERIFY(m_ui.boxes.isEmpty());
}

void TestProfit::readingCurrentProfitRecomputesEvenWithoutTracking()
{
    Auction a;
    a.SetMinimumOpeningBid(M("9.99"));
    a.SetCurrentProfit(M("123"));
    QVERIFY(!a.TrackingProfit());
    // With no end time the Old schedule applies and 9.99 pays 0.3, so reading the profit
    // recalculates it instead of returning the stored 123.
    QCOMPARE(a.CurrentProfit(), M("-0.3"));
}

void TestProfit::overflowShowsErrorAndKeepsOldProfit()
{
    Auction a;
    a.SetQuantity(5);
    a.SetUnitsSold(3);
    a.SetBids(3);
    // Half the largest raw value times 3 units sold cannot fit in 64 bits, which drives
    // CalcEbayProfit into its overflow error.
    a.SetPriceInUSD(Money::FromRaw(INT64_MAX / 2));
    a.SetCurrentProfit(M("7"));
    CalcEbayProfit(a);
    // The earlier stored profit of 7 is kept after the error.
    QCOMPARE(a.StoredCurrentProfit(), M("7"));
    QCOMPARE(m_ui.boxes.size(), 1);
    // The recorded text is compared exactly, so the check breaks if the overflow message changes.
    QCOMPARE(m_ui.boxes[0].text, u"Auction.CalcEbayProfitOverflow"_s);
    QCOMPARE(m_ui.boxes[0].icon, UiHooks::Icon::Critical);
}

void TestProfit::errorEscapingCalcEbayProfitIsShownByCalcProfit()
{
    Auction a;
    a.SetPriceInUSD(Money::FromRaw(INT64_MAX));
    a.SetQuantity(2);
    a.SetBids(1);
    a.SetUnitsSold(2);
    a.SetCurrentProfit(M("7"));
    m_ui.failFirst = true; // the inner error box fails, so its error escapes to CalcProfit
    // The first error box throws; CalcProfit then reports that thrown MorvaskError in a second
    // box, and only that one is recorded.
    CalcProfit(a);
    QCOMPARE(a.StoredCurrentProfit(), M("7"));
    QCOMPARE(m_ui.boxes.size(), 1);
    // The expected text is "Auction.CalcProfit" followed directly by the thrown message, with no
    // separator.
    QCOMPARE(m_ui.boxes[0].text, u"Auction.CalcProfitthe box would not open"_s);
    QCOMPARE(m_ui.boxes[0].icon, UiHooks::Icon::Critical);
}

void TestProfit::initializeProfitInfoEmptiesRecord()
{
    ProfitInfo.TrackingProfit = true;
    ProfitInfo.EBayAuctionCategory = u"M"_s;
    ProfitInfo.EbayMotorcycleAuction = true;
    ProfitInfo.EbayPicsInsertCount = 4;
    ProfitInfo.ReservePrice = M("10");
    ProfitInfo.Duration = 7;
    ProfitInfo.UnitsSold = 2;
    ProfitInfo.SubTitle = true;
    InitializeProfitInfo();
    // The category resets to a single space, not an empty string.
    QCOMPARE(ProfitInfo.EBayAuctionCategory, u" "_s);
    QVERIFY(!ProfitInfo.TrackingProfit);
    QVERIFY(!ProfitInfo.EbayMotorcycleAuction);
    QCOMPARE(ProfitInfo.EbayPicsInsertCount, int16_t(0));
    QCOMPARE(ProfitInfo.ReservePrice, Money());
    QCOMPARE(ProfitInfo.Duration, int16_t(0));
    QCOMPARE(ProfitInfo.UnitsSold, 0);
    QVERIFY(!ProfitInfo.SubTitle);
}

void TestProfit::cliProfitCommand()
{
#ifndef MORVASK_CLI
    // Without the MORVASK_CLI path defined at build time there is nothing to run, so the test is
    // skipped.
    QSKIP("morvask-cli is not built");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(u"Sales.dat"_s);
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        // This auction repeats the "sold for 2000" worked example, so its CLI figures match that
        // row.
        Auction sold;
        sold.SetNumber(u"3001"_s);
        sold.SetEndTime(u"2004-02-09 10:00:00"_s);
        sold.SetDuration(7);
        sold.SetMinimumOpeningBid(M("9.99"));
        sold.SetCurrentPrice(M("2000"));
        sold.SetPriceInUSD(M("2000"));
        sold.SetBids(3);
        sold.SetSeller(u"somebody"_s);
        sold.SetSellerCost(M("1500"));
        sold.SetTrackingProfit(true);
        list.AddLoaded(sold);
        // The second auction has no end time, no bids and two categories.
        Auction unsold;
        unsold.SetNumber(u"3002"_s);
        unsold.SetMinimumOpeningBid(M("5"));
        unsold.SetSeller(u"somebody"_s);
        unsold.SetSellerCost(M("2"));
        unsold.SetEbayMultipleListings(true);
        list.AddLoaded(unsold);
        QVERIFY(list.Save(file));
    }
    // The bytes are captured before any CLI run so the end of the test can check the file was not
    // rewritten.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // Runs the CLI with MORVASK_HOME and XDG_CONFIG_HOME pointed inside the temporary directory
    // and returns its exit code, or −1 if it does not finish within 60 seconds, in which case out
    // keeps its previous content.
    auto run = [&](const QStringList& args, QByteArray* out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"MORVASK_HOME"_s, dir.path());
        env.insert(u"XDG_CONFIG_HOME"_s, dir.filePath(u"config"_s));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(MORVASK_CLI), QStringList{u"profit"_s} + args);
        if (!p.waitForFinished(60000))
            return -1;
        *out = p.readAllStandardOutput();
        return p.exitCode();
    };

    QByteArray out;
    // JSON output must be one array with one object per auction, in file order.
    QCOMPARE(run({file, u"--json"_s, u"--now"_s, u"2004-03-01 12:00:00"_s}, &out), 0);
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    QCOMPARE(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    QCOMPARE(first[u"item"_s].toString(), u"3001"_s);
    QCOMPARE(first[u"Schedule"_s].toString(), u"new"_s);
    QCOMPARE(first[u"InsertionFee"_s].toString(), u"0.35"_s);
    QCOMPARE(first[u"FinalValueFee"_s].toString(), u"43.1225"_s);
    QCOMPARE(first[u"TotalFees"_s].toString(), u"43.4725"_s);
    QCOMPARE(first[u"Profit"_s].toString(), u"456.5275"_s);
    const QJsonObject second = rows[1].toObject();
    // The old schedule fee of 0.3 for an opening bid of 5, doubled to 0.6 for two categories.
    QCOMPARE(second[u"InsertionFee"_s].toString(), u"0.6"_s); // doubled: two categories
    // Unsold, so the profit is just minus the fees.
    QCOMPARE(second[u"Profit"_s].toString(), u"-0.6"_s);

    // The user's own eBay ID turns the special-seller rule on.
    QCOMPARE(run({file, u"--json"_s, u"--ebay-id"_s, u"mirthwelltrades"_s}, &out), 0);
    // With the special-seller rule on, the unsold auction also loses its cost: −0.6 − 2 = −2.6.
    QCOMPARE(QJsonDocument::fromJson(out).array()[1].toObject()[u"Profit"_s].toString(), u"-2.6"_s);

    // Without --json the output is text that still names the item and its final value fee.
    QCOMPARE(run({file}, &out), 0);
    QVERIFY(out.contains("Item 3001"));
    QVERIFY(out.contains("43.1225"));

    // A --now value that is not a date exits with 2, and a missing file exits with 1.
    QCOMPARE(run({file, u"--now"_s, u"yesterday"_s}, &out), 2);
    QCOMPARE(run({dir.filePath(u"missing.dat"_s)}, &out), 1);

    // Looking at a file leaves it as it was.
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file must be byte-for-byte unchanged after every run.
    QCOMPARE(f.readAll(), before);
#endif
}

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestProfit)
#include "tst_profit.moc"
