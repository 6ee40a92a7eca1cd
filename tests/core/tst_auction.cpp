/*
 * Unit tests of Auction on its own: defaults, trimming of number and user ID, which category codes
 * the setter takes and the error it raises otherwise, how reading CurrentProfit runs an installed
 * profit calculator first, and when a status change drops the bid password. The calculator is set
 * through a static function shared by all Auction objects, so cleanup() removes it after every
 * test. The password test also passes a record through EncodeAuctionRecord and DecodeAuctionRecord
 * to show the file keeps the same rule.
 */
#include "core/Auction.h"
#include "core/AuctionRecord.h"
#include "core/MorvaskError.h"

#include <QTest>

class TestAuction : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void newListingStartsEmpty();
    void numberAndUserIdAreTrimmed();
    void categoryCodes_data();
    void categoryCodes();
    void readingProfitRecomputesFirst();
    void profitCalculatorMayReadCurrentProfit();
    void passwordLivesWhileBidIsPending_data();
    void passwordLivesWhileBidIsPending();
};

void TestAuction::cleanup()
{
    // The calculator is shared by every Auction, so one left installed would change CurrentProfit
    // in later tests.
    Auction::SetProfitCalculator(nullptr);
}

void TestAuction::newListingStartsEmpty()
{
    Auction a;
    QVERIFY(a.Number().isEmpty());
    QVERIFY(a.EBayAuctionCategory().isEmpty());
    QCOMPARE(a.Bids(), qint16(0));
    QVERIFY(a.CurrentPrice().IsZero());
    QVERIFY(!a.TrackingProfit());
    QCOMPARE(a.MyBidWhenToPlace().ToText(), QStringLiteral("1899-12-30 00:00:00"));
    // A new Auction compares equal to another default one, so equality finds no per-object state.
    QCOMPARE(a, Auction());
}

void TestAuction::numberAndUserIdAreTrimmed()
{
    Auction a;
    a.SetNumber(QStringLiteral("  3456789012 "));
    // Only the number and the user ID lose their outer blanks.
    QCOMPARE(a.Number(), QStringLiteral("3456789012"));
    a.SetMyBidUserID(QStringLiteral(" my_id  "));
    QCOMPARE(a.MyBidUserID(), QStringLiteral("my_id"));
    // Other texts are held exactly as given.
    a.SetDescription(QStringLiteral("  padded  "));
    QCOMPARE(a.Description(), QStringLiteral("  padded  "));
}

void TestAuction::categoryCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("accepted");
    // Upper-case S, M and X, an empty code and a single blank are accepted, and lower-case s alone
    // is stored as given. Lower-case m and x, other letters and two-letter codes are refused.
    QTest::newRow("S") << "S" << true;
    QTest::newRow("s kept as s") << "s" << true;
    QTest::newRow("M") << "M" << true;
    QTest::newRow("X") << "X" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("one blank") << " " << true;
    QTest::newRow("m") << "m" << false;
    QTest::newRow("x") << "x" << false;
    QTest::newRow("Q") << "Q" << false;
    QTest::newRow("SM") << "SM" << false;
}

void TestAuction::categoryCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, accepted);
    Auction a;
    // Starting from the accepted X lets the catch branch check that a refused code leaves the
    // stored value unchanged.
    a.SetEBayAuctionCategory(QStringLiteral("X"));
    try {
        a.SetEBayAuctionCategory(code);
        QVERIFY2(accepted, "a refused code was stored");
        QCOMPARE(a.EBayAuctionCategory(), code);
    } catch (const MorvaskError& e) {
        QVERIFY2(!accepted, "an accepted code raised an error");
        QCOMPARE(e.Number(), 4096L);
        QCOMPARE(e.Source(), QStringLiteral("Auction.EbayAuctionCategory"));
        QCOMPARE(e.Description(), QStringLiteral("Invalid Category Code. Must be S or M"));
        QCOMPARE(a.EBayAuctionCategory(), QStringLiteral("X"));
    }
}

// Worked: with no calculator, the stored 5 is read. After one is installed, StoredCurrentProfit
// still reads 5 without calling it, and each CurrentProfit runs it once, 5 to 6 and then 6 to 7,
// for two calls.
void TestAuction::readingProfitRecomputesFirst()
{
    Auction a;
    a.SetTrackingProfit(false);
    a.SetCurrentProfit(Money::FromUnits(5));
    QCOMPARE(a.CurrentProfit(), Money::FromUnits(5)); // no calculation installed: the stored value

    int calls = 0;
    Auction::SetProfitCalculator([&calls](Auction& x) {
        ++calls;
        x.SetCurrentProfit(x.StoredCurrentProfit() + Money::FromUnits(1));
    });
    QCOMPARE(a.StoredCurrentProfit(), Money::FromUnits(5));
    QCOMPARE(calls, 0);
    // Profit tracking off does not skip the calculation.
    QCOMPARE(a.CurrentProfit(), Money::FromUnits(6));
    QCOMPARE(a.CurrentProfit(), Money::FromUnits(7));
    QCOMPARE(calls, 2);
}

// The calculator reads CurrentProfit itself. A result of 2 with depth 1 means that inner read
// returns the stored 0 without starting the calculator again.
void TestAuction::profitCalculatorMayReadCurrentProfit()
{
    Auction a;
    int depth = 0;
    Auction::SetProfitCalculator([&depth](Auction& x) {
        ++depth;
        x.SetCurrentProfit(x.CurrentProfit() + Money::FromUnits(2));
    });
    QCOMPARE(a.CurrentProfit(), Money::FromUnits(2));
    QCOMPARE(depth, 1);
    // A calculation that fails leaves later reads working.
    Auction::SetProfitCalculator([](Auction&) {
        throw MorvaskError(11, QStringLiteral("CalcProfit"), QStringLiteral("Division by zero"));
    });
    // The calculator's exception passes out of CurrentProfit unchanged to the caller.
    QVERIFY_THROWS_EXCEPTION(MorvaskError, a.CurrentProfit());
    Auction::SetProfitCalculator([](Auction& x) { x.SetCurrentProfit(Money::FromUnits(9)); });
    // After that throw, a newly installed calculator must run on the next read and give 9.
    QCOMPARE(a.CurrentProfit(), Money::FromUnits(9));
}

// Only PENDING, with or without surrounding blanks, keeps the password. Every other status,
// including an empty one, drops it, while the user ID stays in all rows.
void TestAuction::passwordLivesWhileBidIsPending_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("kept");
    QTest::newRow("still pending") << QStringLiteral("PENDING") << true;
    QTest::newRow("pending with blanks") << QStringLiteral(" PENDING ") << true;
    QTest::newRow("placed") << QStringLiteral("PLACED") << false;
    QTest::newRow("out-bid") << QStringLiteral("OUTBID") << false;
    QTest::newRow("bad password") << QStringLiteral("BAD PASSWORD") << false;
    QTest::newRow("connection down") << QStringLiteral("CONNECTION DOWN") << false;
    QTest::newRow("error") << QStringLiteral("ERROR") << false;
    QTest::newRow("cancelled") << QString() << false;
}

void TestAuction::passwordLivesWhileBidIsPending()
{
    QFETCH(QString, status);
    QFETCH(bool, kept);
    Auction a;
    a.SetNumber(QStringLiteral("3456789012"));
    // The password is set while the status is PENDING, so each row's status is a change away from
    // pending, or to it again.
    a.SetMyBidStatus(QStringLiteral("PENDING"));
    a.SetMyBidUserID(QStringLiteral("buyer"));
    a.SetMyBidPassword(QStringLiteral("sesame"));
    a.SetMyBidStatus(status);
    QCOMPARE(a.MyBidPassword(), kept ? QStringLiteral("sesame") : QString());
    QCOMPARE(a.MyBidUserID(), QStringLiteral("buyer"));

    // What the file keeps follows, also for a record an earlier version or a bid cut short left with one.
    Auction stored = a;
    // The copy gets the password back even in rows that just dropped it, so the decoded result
    // shows that decoding alone applies the same status rule.
    stored.SetMyBidPassword(QStringLiteral("sesame"));
    const QString record = EncodeAuctionRecord(stored, QStringLiteral("."));
    QCOMPARE(DecodeAuctionRecord(record, QStringLiteral(".")).MyBidPassword(),
             kept ? QStringLiteral("sesame") : QString());

    // A bid placed at once was never pending: its status leaves the password to the caller, which needs it
    // for the bid itself.
    Auction now;
    now.SetMyBidPassword(QStringLiteral("sesame"));
    // With no earlier status, the password is expected to survive every row's status, so only a
    // change from PENDING drops it.
    now.SetMyBidStatus(status);
    QCOMPARE(now.MyBidPassword(), QStringLiteral("sesame"));
}

QTEST_GUILESS_MAIN(TestAuction)
#include "tst_auction.moc"
