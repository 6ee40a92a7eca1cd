/*
 * Checks the functions that read an item page's HTML for its currency, price, Buy It Now price,
 * approximate US price, seller, high bidder, minimum bid and Dutch-auction winners. Before each
 * test and data row, init() makes a temporary folder the program folder, installs a fixed clock
 * and deletes the old log, so LogText() sees only the lines the readers under test just wrote.
 * Most checks pair a _data() table of page fragments with a slot that compares the returned text
 * and whether a given log message appeared. Other slots check that the case-mapping and search
 * helpers keep positions and agree with QString::indexOf, and that every prefix of a sample page
 * reads without throwing.
 */
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "web/DutchWinners.h"
#include "web/ItemReaders.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QTest>

using PageSearch::PageText;

// QTest calls init() before and cleanup() after each slot, and once per row for data-driven slots,
// so every row starts with no log file and the C locale.
class TestItemReaders : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void currency_data();
    void currency();
    void priceInUSD_data();
    void priceInUSD();
    void priceInUSDStripsNonBreakingSpacesFromCallersHead();
    void price_data();
    void price();
    void priceWithCommaSeparator();
    void binPrice_data();
    void binPrice();
    void seller_data();
    void seller();
    void highBidder_data();
    void highBidder();
    void minimumBid_data();
    void minimumBid();
    void caseMappingKeepsPositions();
    void searchFindsWhatIndexOfFinds();
    void readersSurviveEveryCutOfAPage();

    void dutchWinners_data();
    void dutchWinners();
    void dutchUnitsSoldOverflowIsAnError();

private:
    // Reads back what the readers under test logged since the last init().
    QString LogText() const;
    // Shared by every slot; only its log file is reset between runs, by init().
    QTemporaryDir m_home;
    // Log lines carry the time: a fixed one keeps their headers, which cut long contexts, the same.
    TestClock m_clock{DateTime::FromParts(2004, 2, 9, 12, 0, 0)};
};

namespace {

// Item number passed to every reader. It reappears in the expected log messages ("#3012345678"),
// so changing it means changing those strings too.
const QString kNumber = QStringLiteral("3012345678");

// Pads text to an exact length, to push a marker past a search window or past a large character
// position.
QString Filler(int n)
{
    return QString(n, u'x');
}

// A small item page of the old layout: price area, seller box, high bidder, minimum bid.
QString SamplePage()
{
    // The fields come in page order: current bid 12.50, minimum bid 13.00, Buy It Now 40.00, then
    // the seller box. Cutting the page therefore loses later fields first, and the full-page
    // checks at the end of readersSurviveEveryCutOfAPage rely on these exact values.
    return QStringLiteral(
        "<html><head><title>eBay item 3012345678 (Ends Feb-09-04 17:30:00 PST) - Brass telescope</title></head>"
        "<body><table><tr><td><font size=\"2\">Current bid:</font></td><td><font size=\"2\"><b>US $12.50</b>"
        "</font></td></tr><tr><td><font size=\"2\">Quantity </font></td><td><font size=\"2\">1</font></td></tr>"
        "<tr><td>Time left:</td><td><b>2 days 3 hours</b></td></tr>"
        "<tr><td>High bid</td><td><a href=\"http://x/ViewFeedback&userid=joe\">joe_bidder</a></td></tr>"
        "<tr><td>Bid increment:</td><td><font size=\"2\">US $0.50</font></td></tr>"
        "<tr><td><font size=\"2\">Minimum bid:</font></td><td><font size=\"2\">US $13.00</font></td></tr></table>"
        "<img src=\"bin_15x54.gif\"> Buy It Now Price: US $40.00</td>"
        "<b>Seller information</b><a href=\"http://x/ViewFeedback&userid=sam_seller\">sam_seller</a>"
        "</body></html>");
}

} // namespace

void TestItemReaders::init()
{
    // QTemporaryDir can fail to create its folder; every later step writes into it.
    QVERIFY(m_home.isValid());
    // The log file lives in the program folder, as LogText() assumes.
    SetProgramFolder(m_home.path());
    // The clock is a member, so cleanup() must detach it before the test object goes away.
    SetCurrentClock(&m_clock);
    // Without this, lines from an earlier row would make the "nothing logged" checks fail.
    QFile::remove(m_home.filePath(QStringLiteral("MorvaskLog.txt")));
    // priceWithCommaSeparator switches to a German locale; this keeps every other run on the C
    // locale.
    QLocale::setDefault(QLocale::c());
}

void TestItemReaders::cleanup()
{
    // Undoes any locale change a slot made, even when that slot failed part way.
    QLocale::setDefault(QLocale::c());
    // Stops later code from reaching a clock that belongs to this object.
    SetCurrentClock(nullptr);
}

QString TestItemReaders::LogText() const
{
    QFile f(m_home.filePath(QStringLiteral("MorvaskLog.txt")));
    // A missing file means nothing was logged, which the callers treat as an empty log.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

// Each row gives a page head and the currency label ParseEbayCurrency must return; USD is the
// answer whenever no label is found. The search starts 9 characters after the start of an anchor
// such as "Currently" and covers 300 characters. For example, in "Currently: " followed by 300
// fillers, the window runs from index 9 to 308, but "EUR" sits at 311. Currency codes are tried in
// a fixed order, so DM wins over an earlier EUR.
void TestItemReaders::currency_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("currency");

    QTest::newRow("no anchor") << "<b>Brass telescope</b> GBP" << "USD";
    QTest::newRow("C $ beats the US $ next to it")
        << "Currently: <b>C $15.00</b> (approximately US $11.00)" << "C $";
    QTest::newRow("GBP") << "Current bid: <b>GBP 7.20</b>" << "GBP";
    QTest::newRow("pound sign alone") << "Current bid: <b>\u00A37.20</b>" << "GBP";
    QTest::newRow("US $") << "Current bid: <b>US $7.20</b>" << "USD";
    QTest::newRow("each code") << "Currently: <b>JPY 700</b>" << "JPY";
    QTest::newRow("first in the fixed order wins") << "Currently: <b>EUR 7,00</b> (about 13 DM)" << "DM";
    // "Price" starts at 1, so the window starts at 10, which is past "DM" (7 to 8).
    QTest::newRow("search starts nine characters after the anchor") << " Price:DM 5" << "USD";
    QTest::newRow("right after Currently") << "CurrentlyEUR 5" << "EUR";
    QTest::newRow("only 300 characters are looked at")
        << QStringLiteral("Currently: ") + Filler(300) + QStringLiteral("EUR 5") << "USD";
    // Anchors are tried in a fixed order: "Currently" is used even though "Current bid" comes
    // first in the text.
    QTest::newRow("Currently before CURRENT BID")
        << QStringLiteral("Current bid: JPY 100 ") + Filler(400) + QStringLiteral(" Currently: EUR 5") << "EUR";
    QTest::newRow("winning bidders list is not a winning bid")
        << QStringLiteral("Winning bidders list JPY ") + Filler(400) + QStringLiteral(" Price: <b>EUR 5</b>") << "EUR";
    QTest::newRow("winning bid") << "Winning bid: <b>AU $5.00</b>" << "AU $";
    // With " 0 bids " in the text, the Starting bid anchor is used before the later Price anchor.
    // With any other bid count it is tried last, as in the next row.
    QTest::newRow("starting bid counts first when there are no bids")
        << QStringLiteral("Starting bid: AU $ 10 ") + Filler(20) + QStringLiteral(" 0 bids ") + Filler(400) + QStringLiteral(" Price: <b>NLG 5</b>") << "AU $";
    QTest::newRow("starting bid comes last when there are bids")
        << QStringLiteral("Starting bid: AU $ 10 ") + Filler(20) + QStringLiteral(" 3 bids ") + Filler(400) + QStringLiteral(" Price: <b>NLG 5</b>") << "NLG";
    QTest::newRow("sold for") << "Sold for: FRF 120" << "FRF";
    QTest::newRow("anchor at the very end") << "Current bid" << "USD";
    // The anchor's position was once held in 16 bits; today's pages have it past character 32,767.
    QTest::newRow("anchor past 32,767")
        << Filler(40000) + QStringLiteral("Current bid: <b>EUR 12.00</b>") << "EUR";
    // Also covers positions beyond any unsigned 16-bit range.
    QTest::newRow("anchor past 65,535") << Filler(70000) + QStringLiteral("Currently: <b>CHF 3</b>") << "CHF";
}

void TestItemReaders::currency()
{
    QFETCH(QString, head);
    QFETCH(QString, currency);
    QCOMPARE(ParseEbayCurrency(kNumber, head), currency);
    // No row may make the reader log an error, including the fallback to USD.
    QVERIFY(!LogText().contains(QStringLiteral("ERROR")));
}

// The figure is taken after a dollar that follows an "approx" marker (matched in any case), runs
// up to a closing tag, and has its grouping commas dropped. A missing anchor, a missing marker, a
// dollar only before the marker, no '<', or a marker more than 4,500 characters from the anchor
// each give an empty result and an error log.
void TestItemReaders::priceInUSD_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("errorLogged");

    QTest::newRow("approximate figure")
        << "Currently: <b>EUR 10.00</b> (Approximately US $12.34)</font>" << "12.34" << false;
    QTest::newRow("approximately US anchor first")
        << "Current bid GBP 5 approximately US <b>$8.10</b>" << "8.10" << false;
    QTest::newRow("grouping marks dropped") << "Currently: JPY 150,000 (approx. US $1,234.50)<" << "1234.50" << false;
    QTest::newRow("no anchor") << "<b>EUR 10.00</b> approx $12<" << "" << true;
    QTest::newRow("no APPROX") << "Currently: <b>EUR 10.00</b> $12<" << "" << true;
    QTest::newRow("dollar only before APPROX") << "Currently: $5 approx 12 EUR<" << "" << true;
    QTest::newRow("no closing tag") << "Currently: EUR 10 approx US $12" << "" << true;
    QTest::newRow("beyond 4,500 characters")
        << QStringLiteral("Currently: EUR 10 ") + Filler(4500) + QStringLiteral(" approx US $12<") << "" << true;
}

void TestItemReaders::priceInUSD()
{
    QFETCH(QString, head);
    QFETCH(QString, expected);
    QFETCH(bool, errorLogged);
    QCOMPARE(GetEbayPriceInUSD(kNumber, head), expected);
    // The error line names its source in parentheses, so the check cannot be confused with another
    // reader's line.
    QCOMPARE(LogText().contains(QStringLiteral("(Auction.GetEbayPriceInUSD)")), errorLogged);
}

// The reader removes U+00A0 from the caller's own string, whether or not it finds a figure. When
// given a PageText, it removes it from both the text and its upper-case copy, so positions found
// in one still index the other.
void TestItemReaders::priceInUSDStripsNonBreakingSpacesFromCallersHead()
{
    QString found = QStringLiteral("Currently: EUR\u00A010 (approx.\u00A0US $12.00)<");
    QCOMPARE(GetEbayPriceInUSD(kNumber, found), QStringLiteral("12.00"));
    QCOMPARE(found, QStringLiteral("Currently: EUR10 (approx.US $12.00)<"));

    QString notFound = QStringLiteral("no\u00A0figure\u00A0here");
    QCOMPARE(GetEbayPriceInUSD(kNumber, notFound), QString());
    QCOMPARE(notFound, QStringLiteral("nofigurehere"));

    // A lower-case "eur" and a lower-case "approx" are still found, because the search runs on the
    // upper-case copy.
    PageText text(QStringLiteral("Currently:\u00A0eur 1 approx $2<"));
    QCOMPARE(GetEbayPriceInUSD(kNumber, text), QStringLiteral("2"));
    QCOMPARE(text.text, QStringLiteral("Currently:eur 1 approx $2<"));
    QCOMPARE(text.upper, QStringLiteral("CURRENTLY:EUR 1 APPROX $2<"));
}

// Columns: the head, the currency label as ParseEbayCurrency would return it, the bid count as
// text, the expected price, and a fragment that must appear in the log (empty means no line from
// GetEbayPrice). A bid count of "0" makes the starting bid win, "-1" still reads a Price cell, and
// an empty count makes the reader log a type-mismatch error.
void TestItemReaders::price_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("bids");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("log");

    const QString noPrice = QStringLiteral("Unable to find price for eBay auction #3012345678");
    QTest::newRow("current bid") << "Current bid: <b>US $12.50</b>" << "USD" << "3" << "12.50" << "";
    QTest::newRow("grouping") << "Current bid: <b>US $1,212.50</b>" << "USD" << "3" << "1212.50" << "";
    QTest::newRow("other currency") << "Currently: <b>GBP 7.20</b>" << "GBP" << "1" << "7.20" << "";
    QTest::newRow("currency text searched from the anchor")
        << "EUR 1.00 Currently: <b>EUR 7.20</b>" << "EUR" << "1" << "7.20" << "";
    QTest::newRow("no bids: starting bid wins over current bid")
        << "Current bid: <b>US $1.00</b> Starting bid: <b>US $5.00</b>" << "USD" << "0" << "5.00" << "";
    QTest::newRow("with bids: current bid")
        << "Current bid: <b>US $1.00</b> Starting bid: <b>US $5.00</b>" << "USD" << "2" << "1.00" << "";
    QTest::newRow("winning bid") << "Winning bid: US $9.99<" << "USD" << "4" << "9.99" << "";
    QTest::newRow(">PRICE<") << "<td>Price</td><td>US $3.25</td>" << "USD" << "-1" << "3.25" << "";
    QTest::newRow("sold for") << "Sold for: US $4.00<" << "USD" << "1" << "4.00" << "";
    QTest::newRow("title fallback") << "<title>Lamp</title> $8.00<" << "USD" << "1" << "8.00" << "";
    QTest::newRow("starts at fallback") << "Starts at $2.00<" << "USD" << "1" << "2.00" << "";
    QTest::newRow("no anchor") << "<b>nothing</b> $2.00<" << "USD" << "1" << "" << noPrice;
    // With bids and no currency text, nothing is read. The next row shows that with no bids, a
    // bold starting bid is still taken.
    QTest::newRow("currency missing with bids") << "Current bid: <b>5.00</b>" << "EUR" << "2" << "" << noPrice;
    QTest::newRow("currency missing, starting bid in bold")
        << "Starting bid: <b>10.00</b>" << "EUR" << "0" << "10.00" << "";
    QTest::newRow("currency missing, starting bid without bold")
        << "Starting bid: 10.00" << "EUR" << "0" << ""
        << "Unable to find price or starting bid for eBay auction #3012345678";
    QTest::newRow("bid count not a number") << "Current bid: US $5<" << "USD" << "" << "" << "ERROR: 13 Type mismatch";
    // A price with no '<' after it, or a dollar at the very end, logs error 5 instead of reading
    // past the text.
    QTest::newRow("no closing tag") << "Current bid: US $5.00" << "USD" << "1" << ""
                                    << "ERROR: 5 Invalid procedure call or argument";
    QTest::newRow("dollar at the very end") << "Current bid: US $" << "USD" << "1" << ""
                                            << "ERROR: 5 Invalid procedure call or argument";
}

void TestItemReaders::price()
{
    QFETCH(QString, head);
    QFETCH(QString, currency);
    QFETCH(QString, bids);
    QFETCH(QString, expected);
    QFETCH(QString, log);
    QCOMPARE(GetEbayPrice(kNumber, head, currency, QStringLiteral("."), bids), expected);
    // Without parentheses, this check also catches lines from any source whose name starts with
    // Auction.GetEbayPrice.
    if (log.isEmpty())
        QVERIFY2(!LogText().contains(QStringLiteral("Auction.GetEbayPrice")), qPrintable(LogText()));
    else
        QVERIFY2(LogText().contains(QStringLiteral("(Auction.GetEbayPrice)")) && LogText().contains(log),
                 qPrintable(LogText()));
}

// Grouping marks in the page are dropped and the decimal mark becomes the given separator. For
// example, "US $1,234.56" becomes "1234,56", and "EUR 1.234,50" becomes "1234,50", so the page's
// own convention follows the currency, not the locale.
void TestItemReaders::priceWithCommaSeparator()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString sep = QStringLiteral(",");
    QCOMPARE(GetEbayPrice(kNumber, QStringLiteral("Current bid: <b>US $1,234.56</b>"), QStringLiteral("USD"), sep,
                          QStringLiteral("1")),
             QStringLiteral("1234,56"));
    QCOMPARE(GetEbayBINPrice(kNumber, QStringLiteral("bin_15x54.gif Price: EUR 1.234,50</td>"), QStringLiteral("EUR"),
                             sep),
             QStringLiteral("1234,50"));
}

// "N/A" means no Buy It Now button image, or a button with no price after it. The price label is
// matched in any case, with or without a colon, or as a Price cell. An empty result means the
// currency text was not found.
void TestItemReaders::binPrice_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no Buy It Now button") << "Price: US $40.00</td>" << "USD" << "N/A";
    QTest::newRow("button without a price") << "<img src=\"bin_15x54.gif\"> Buy now" << "USD" << "N/A";
    QTest::newRow("price cell") << "bin_15x54.gif <td>Price</td><td>US $40.00</td>" << "USD" << "40.00";
    QTest::newRow("lower-case price:") << "bin_15x54.gif Buy It Now PRICE: US $41.00</td>" << "USD" << "41.00";
    QTest::newRow("blank price") << "bin_15x54.gif Buy It Now price US $42.00</td>" << "USD" << "42.00";
    QTest::newRow("other currency") << "bin_15x54.gif Price: GBP 9.00</td>" << "GBP" << "9.00";
    QTest::newRow("currency not found") << "bin_15x54.gif Price: 9.00</td>" << "GBP" << "";
}

void TestItemReaders::binPrice()
{
    QFETCH(QString, head);
    QFETCH(QString, currency);
    QFETCH(QString, expected);
    QCOMPARE(GetEbayBINPrice(kNumber, head, currency, QStringLiteral(".")), expected);
    // Only an empty result is logged; "N/A" is a normal answer, not an error.
    QCOMPARE(LogText().contains(QStringLiteral("Unable to find Buy It Now price for item #3012345678")),
             expected.isEmpty());
}

// The seller is the trimmed userid value after the "Seller information" box; a userid earlier on
// the page is ignored. The "no box" row matches the whole log line, including the time header that
// the fixed clock keeps constant.
void TestItemReaders::seller_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<QString>("log");

    QTest::newRow("seller box")
        << "<b>Seller information</b><a href=\"/ViewFeedback&userid= sam_seller \">sam</a>" << "sam_seller" << "";
    QTest::newRow("userid before the box is not the seller")
        << "<a href=\"/x?userid=joe\"></a><b>Seller information</b><a href=\"/x?userid=sam\">" << "sam" << "";
    QTest::newRow("no box") << "<a href=\"/x?userid=sam\">" << ""
                            << "2-9-04 12:00:00 PM | (ParseEbaySeller.ParseEbaySelleUnable to find seller for eBay auction #3012345678";
    QTest::newRow("no userid") << "<b>Seller information</b> sam" << ""
                               << "Unable to find seller for eBay auction #3012345678";
    // A userid with no closing quote logs error 5 instead of returning text.
    QTest::newRow("no closing quote") << "<b>Seller information</b><a href=\"/x?userid=sam" << ""
                                      << "ERROR: 5 Invalid procedure call or argument";
}

void TestItemReaders::seller()
{
    QFETCH(QString, head);
    QFETCH(QString, seller);
    QFETCH(QString, log);
    QCOMPARE(ParseEbaySeller(kNumber, head), seller);
    if (log.isEmpty())
        QVERIFY(LogText().isEmpty());
    else
        QVERIFY2(LogText().contains(log), qPrintable(LogText()));
}

// The high bidder is the trimmed link text after a "High bid", "Winning bidder" or "Buyer" label.
// "Kept Private" in any case gives "PRIVATE AUCTION", and the seller's own ID or known non-bidder
// link texts give an empty result. The "High bidder used Buy It Now" note's own link is used only
// when no later label follows it.
void TestItemReaders::highBidder_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("notFoundLogged");

    QTest::newRow("high bid link") << "High bid</td><td><a href=\"/f?u=joe\"> joe_bidder </a>" << "joe_bidder" << false;
    QTest::newRow("kept private, any case") << "High bid ... &gt;<b>>user id Kept Private<" << "PRIVATE AUCTION"
                                            << false;
    QTest::newRow("winning bidder") << "Winning bidder: <a href=\"/f\">ann</a>" << "ann" << false;
    QTest::newRow("buyer") << "Buyer <a href=\"/f\">ann</a>" << "ann" << false;
    QTest::newRow("the seller's own ID is no bidder") << "High bid <a href=\"/f\">sam_seller</a>" << "" << false;
    QTest::newRow("coverage link") << "High bid <a href=\"/f\">See Coverage and Eligibility</a>" << "" << false;
    QTest::newRow("eBay Payments") << "High bid <a href=\"/f\">eBay Payments</a>" << "" << false;
    QTest::newRow("several winners passed on") << "High bid <a href=\"/f\">SEE HIGH BIDDERS</a>" << "SEE HIGH BIDDERS"
                                               << false;
    QTest::newRow("buy it now note skipped")
        << "High bidder used Buy It Now <a href=\"/x\">note</a> High bid <a href=\"/f\">kim</a>" << "kim" << false;
    QTest::newRow("buy it now note alone") << "High bidder used Buy It Now <a href=\"/x\">kim</a>" << "kim" << false;
    QTest::newRow("no label") << "<a href=\"/f\">kim</a>" << "" << false;
    // Only a label with no link after it is logged; no label at all, or a cut-off link, gives an
    // empty result silently.
    QTest::newRow("no link after the label") << "<a href=\"/f\">kim</a> High bid: --" << "" << true;
    QTest::newRow("link cut off") << "High bid <a href=\"/f\"" << "" << false;
}

void TestItemReaders::highBidder()
{
    QFETCH(QString, head);
    QFETCH(QString, expected);
    QFETCH(bool, notFoundLogged);
    QCOMPARE(GetEbayHighBidder(kNumber, head, QStringLiteral("sam_seller")), expected);
    const QString log = LogText();
    QCOMPARE(log.contains(QStringLiteral("Unable to find high bidder (2) for eBay auction #3012345678")),
             notFoundLogged);
    if (notFoundLogged)
        QVERIFY(log.contains(QStringLiteral("(Auction.GetEbayAuctionData)")));
}

// page holds the minimum-bid box and head holds the text searched for end markers and the bid
// increment. A fixed-price item, "Item Ended" in the time left, or "Bidding has ended" in the head
// each give "0". Otherwise the box is read, then the "Ready to bid?" box, then price plus
// increment: 12.5 plus 0.50 gives "13". Last come the head fallbacks.
void TestItemReaders::minimumBid_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("timeLeft");
    QTest::addColumn<bool>("nonAuction");
    QTest::addColumn<QString>("expected");

    const QString usdBox = QStringLiteral("Minimum bid:</font></td><td><font size=\"2\">US $13.00</font>");
    QTest::newRow("fixed price") << usdBox << usdBox << "USD" << "12" << "1 day" << true << "0";
    QTest::newRow("time left says ended") << usdBox << usdBox << "USD" << "12" << "Item Ended" << false << "0";
    QTest::newRow("head says bidding has ended") << usdBox << QString(usdBox + QStringLiteral(" Bidding has ended")) << "USD" << "12"
                                                 << "1 day" << false << "0";
    QTest::newRow("dollar after font>") << usdBox << usdBox << "USD" << "12" << "1 day" << false << "13.00";
    // A dollar before "font>" is skipped, and the dollar after it is used.
    QTest::newRow("dollar before font> is skipped")
        << "Minimum bid: $1 <font>US $13.50)" << "" << "USD" << "12" << "1 day" << false << "13.50";
    // A dollar followed by a blank is passed over for the next dollar.
    QTest::newRow("dollar then blank: next dollar")
        << "Minimum bid: <font>$ see $14.00)" << "" << "USD" << "12" << "1 day" << false << "14.00";
    QTest::newRow("no dollar: first digit") << "Minimum bid: 15.00 (" << "" << "USD" << "12" << "1 day" << false
                                            << "15.00";
    QTest::newRow("other currency") << "Minimum bid: EUR 7.50)" << "" << "EUR" << "7" << "1 day" << false << "7.50";
    QTest::newRow("ready to bid box")
        << "<b>Ready to bid?</b> Enter <b>US $13.00</b> or more)<" << "" << "USD" << "12" << "1 day" << false
        << "13.00";
    QTest::newRow("increment rule")
        << "no box" << "Bid increment: <font size=\"2\">US $0.50</font>" << "USD" << "12.5" << "1 day" << false
        << "13";
    QTest::newRow("head fallback for a blank after the dollar")
        << "Minimum bid: <font>US $ 9.75)" << "Minimum bid: <font>US $ 9.75)" << "USD" << "9" << "1 day" << false
        << "9.75";
    QTest::newRow("head fallback at the 13th character without dollar")
        << "Minimum bid: <font>US $ n/a)" << "Minimum bid:  8.25)" << "USD" << "8" << "1 day" << false << "8.25";
    QTest::newRow("nothing found") << "no box" << "no box" << "USD" << "12" << "1 day" << false << "";
    QTest::newRow("box cut off") << "<b>Ready to bid?</b> Enter <b>US $13" << "" << "USD" << "12" << "1 day" << false
                                 << "";
    // The cut-off increment row returns empty without the "bid increment" log line, which
    // minimumBid() allows because the head contains the label.
    QTest::newRow("increment cut off") << "" << "Bid increment: <font size=\"2\">US $0.50" << "USD" << "12"
                                       << "1 day" << false << "";
}

void TestItemReaders::minimumBid()
{
    QFETCH(QString, page);
    QFETCH(QString, head);
    QFETCH(QString, currency);
    QFETCH(QString, price);
    QFETCH(QString, timeLeft);
    QFETCH(bool, nonAuction);
    QFETCH(QString, expected);
    QCOMPARE(GetEbayMinimumBid(kNumber, page, head, currency, QStringLiteral("."), price, timeLeft, nonAuction),
             expected);
    const bool logged = LogText().contains(QStringLiteral("Unable to find bid increment for item number 3012345678"));
    // The log is expected exactly when nothing was found and the head has no increment label at
    // all.
    QCOMPARE(logged, expected.isEmpty() && !head.contains(QStringLiteral("Bid increment:")));
}

// Positions are found in the upper-case copy and then used on the original text, so both must have
// the same length.
void TestItemReaders::caseMappingKeepsPositions()
{
    // "ß" upper-cases to "SS" in full case mapping; positions found in the upper-cased page must still fit.
    const QString head = QStringLiteral("Stra\u00DFe \u00DF\u00DF\u00DF Current bid: <b>EUR 7.00</b>");
    // Full case mapping would turn each "ß" into "SS" and shift every later position by one per
    // "ß".
    QCOMPARE(PageSearch::UpperKeepLength(head).size(), head.size());
    QCOMPARE(ParseEbayCurrency(kNumber, head), QStringLiteral("EUR"));
    QCOMPARE(GetEbayPrice(kNumber, head, QStringLiteral("EUR"), QStringLiteral("."), QStringLiteral("1")),
             QStringLiteral("7.00"));

    // Every character of the basic plane, alone among ASCII and in runs of it, maps as Qt maps it alone.
    QString text;
    // Takes every UTF-16 unit, lone surrogates included, and puts an ASCII run before every 97th
    // one, so characters are tested both next to ASCII and inside it.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        if (c % 97 == 0)
            text += QStringLiteral("Run of Ascii text, mixed Case: 0123456789 <b>");
        text += QChar(char16_t(c));
    }
    const QString upper = PageSearch::UpperKeepLength(text);
    const QString lower = PageSearch::LowerKeepLength(text);
    QCOMPARE(upper.size(), text.size());
    QCOMPARE(lower.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].unicode();
        const char32_t up = QChar::toUpper(c);
        const char32_t low = QChar::toLower(c);
        // When the single-character upper or lower form of a character lies outside the basic
        // plane, it cannot fit in one unit, so the character must stay as it is.
        QCOMPARE(upper[i].unicode(), char16_t(up > 0xFFFF ? c : up));
        QCOMPARE(lower[i].unicode(), char16_t(low > 0xFFFF ? c : low));
    }
}

// A fixed seed makes every run, and any failure, repeat exactly.
void TestItemReaders::searchFindsWhatIndexOfFinds()
{
    // Texts of few letters, so markers turn up often, at every start, near every end and across the places
    // the search compares at once; markers of every length, and some that are not there at all.
    QRandomGenerator random(20040209);
    const QString letters = QStringLiteral("ab<>\u00e9 ");
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // The first 2000 rounds use texts under 70 characters; the last 1000 use texts under 700,
        // for longer scans.
        const int length = int(random.bounded(round < 2000 ? 70 : 700));
        for (int k = 0; k < length; ++k)
            text += letters[random.bounded(int(letters.size()))];
        QString marker;
        // Gives marker lengths from 1 to 11.
        const int markerLength = int(random.bounded(1, 12));
        // In three rounds out of four, the marker is cut from the text, so it is usually present;
        // otherwise it is random and often absent.
        if (length > 0 && random.bounded(4) != 0) {
            const int at = int(random.bounded(length));
            // Near the end of the text, mid() returns fewer than markerLength characters.
            marker = text.mid(at, markerLength);
        } else {
            for (int k = 0; k < markerLength; ++k)
                marker += letters[random.bounded(int(letters.size()))];
        }
        // The start ranges from 0 to length + 2, so starts at and past the end are compared too.
        const qsizetype from = random.bounded(length + 3);
        // Both results must match exactly, including -1 when nothing is found.
        QCOMPARE(PageSearch::IndexOf(text, marker, from), QStringView(text).indexOf(marker, from));
        QCOMPARE(PageSearch::Find(text, marker, from), text.indexOf(marker, from));
    }
}

// Readers are chained as a caller would chain them: currency feeds price and Buy It Now, seller
// feeds high bidder, and price feeds minimum bid. Each prefix must give an empty result, a known
// value or a number. The minimum-bid and US-price readers only have to return without throwing.
void TestItemReaders::readersSurviveEveryCutOfAPage()
{
    // A page may end anywhere: every reader gives a clean result for every prefix of a sample page.
    const QString page = SamplePage();
    // Every label ParseEbayCurrency may return, including its USD default.
    const QStringList currencies{QStringLiteral("CHF"), QStringLiteral("C $"), QStringLiteral("GBP"),
                                 QStringLiteral("DM"),  QStringLiteral("AU $"), QStringLiteral("NLG"),
                                 QStringLiteral("ITL"), QStringLiteral("FRF"), QStringLiteral("JPY"),
                                 QStringLiteral("EUR"), QStringLiteral("USD")};
    for (qsizetype n = 0; n <= page.size(); ++n) {
        QString cut = page.left(n);
        const QString currency = ParseEbayCurrency(kNumber, cut);
        QVERIFY2(currencies.contains(currency), qPrintable(QString::number(n)));
        // A bid count of "0" sends the price reader down its starting-bid path on every prefix.
        const QString price = GetEbayPrice(kNumber, cut, currency, QStringLiteral("."), QStringLiteral("0"));
        QVERIFY2(price.isEmpty() || PageNumbers::IsNumber(price), qPrintable(price));
        const QString bin = GetEbayBINPrice(kNumber, cut, currency, QStringLiteral("."));
        QVERIFY2(bin.isEmpty() || bin == u"N/A" || PageNumbers::IsNumber(bin), qPrintable(bin));
        const QString seller = ParseEbaySeller(kNumber, cut);
        QVERIFY(seller.isEmpty() || seller == u"sam_seller");
        const QString bidder = GetEbayHighBidder(kNumber, cut, seller);
        QVERIFY2(bidder.isEmpty() || bidder == u"joe_bidder", qPrintable(bidder));
        // An empty time left and a false fixed-price flag make the reader go on past its early "0"
        // answers.
        GetEbayMinimumBid(kNumber, cut, cut, currency, QStringLiteral("."), price, QString(), false);
        GetEbayPriceInUSD(kNumber, cut);
    }
    // And the whole page reads as it should.
    QCOMPARE(ParseEbayCurrency(kNumber, page), QStringLiteral("USD"));
    QCOMPARE(GetEbayPrice(kNumber, page, QStringLiteral("USD"), QStringLiteral("."), QStringLiteral("3")),
             QStringLiteral("12.50"));
    QCOMPARE(GetEbayBINPrice(kNumber, page, QStringLiteral("USD"), QStringLiteral(".")), QStringLiteral("40.00"));
    QCOMPARE(ParseEbaySeller(kNumber, page), QStringLiteral("sam_seller"));
    QCOMPARE(GetEbayHighBidder(kNumber, page, QStringLiteral("sam_seller")), QStringLiteral("joe_bidder"));
    // The 13.00 comes from the minimum-bid box, not from 12.50 plus the 0.50 increment.
    QCOMPARE(GetEbayMinimumBid(kNumber, page, page, QStringLiteral("USD"), QStringLiteral("."),
                               QStringLiteral("12.50"), QStringLiteral("2 days"), false),
             QStringLiteral("13.00"));
}

namespace {

// The page has bid count 7 and quantity 4 in bold after their labels. Next comes a "User ID"
// header row, where the winner scan starts, then the bidder rows and any unit cells.
QString DutchPage(const QString& bidders, const QString& cells = QString())
{
    return QStringLiteral("<html><b>Item 3012345678</b> # of bids <b>7</b> Quantity <b>4</b><table>"
                          "<tr><td>User ID</td><td>Quantity</td></tr>") +
           bidders + cells + QStringLiteral("</table></html>");
}

// The ID appears both as the requested= parameter and as the link text. amp picks "&amp;" or a
// plain "&" before requested=.
QString Bidder(const QString& id, bool amp = true)
{
    return QStringLiteral("<tr><td><a href=\"/aw-cgi/eBayISAPI.dll?ReturnUserEmail") +
           (amp ? QStringLiteral("&amp;") : QStringLiteral("&")) + QStringLiteral("requested=") + id +
           QStringLiteral("&amp;item=1\">") + id + QStringLiteral("</a></td></tr>");
}

// The first of the two unit-cell layouts; its units are read from every cell.
QString Cell14(const QString& v)
{
    return QStringLiteral("<td align=middle width=\"14%\"><font size=3>") + v + QStringLiteral("</font></td>");
}

// The second layout; as the data rows show, only every second cell holds units.
QString Cell10(const QString& v)
{
    return QStringLiteral("<td align=\"middle\" width=\"10%\">") + v + QStringLiteral("</td>");
}

} // namespace

// A winner matches when it equals the query's own ID (given as " ME_MYSELF "), compared trimmed
// and in any case, or equals MyBidUserID. HighBidder is then spelled as on the page. It is never
// the seller. A BidCount of "" or "0" and a Quantity of 0 are filled from the page; the other
// preset values in these rows are kept.
void TestItemReaders::dutchWinners_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("bidsIn");
    QTest::addColumn<int>("quantityIn");
    QTest::addColumn<QString>("myBidUserID");
    QTest::addColumn<QString>("seller");
    QTest::addColumn<bool>("countUnits");
    QTest::addColumn<QString>("bidsOut");
    QTest::addColumn<int>("quantityOut");
    QTest::addColumn<QString>("highBidder");
    QTest::addColumn<int>("unitsSold");

    const QString three = Bidder(QStringLiteral("sam_seller")) + Bidder(QStringLiteral("ann"), false) +
                          Bidder(QStringLiteral("Me_Myself"), false);
    QTest::newRow("user among winners, spelled as on the page")
        << DutchPage(three) << "" << 0 << "" << "sam_seller" << false << "7" << 4 << "Me_Myself" << 0;
    QTest::newRow("bid ID matches too") << DutchPage(three) << "0" << 0 << "ann" << "sam_seller" << false << "7" << 4 << "ann" << 0;
    QTest::newRow("read values are kept") << DutchPage(three) << "5" << 2 << "" << "sam_seller" << false << "5" << 2 << "Me_Myself"
                                          << 0;
    QTest::newRow("user not among winners") << DutchPage(Bidder(QStringLiteral("ann"))) << "" << 0 << "" << "sam_seller" << false
                                            << "7" << 4 << "" << 0;
    QTest::newRow("the seller is never the winner")
        << DutchPage(Bidder(QStringLiteral("me_myself"))) << "" << 0 << "" << "me_myself" << false << "7" << 4 << "" << 0;
    QTest::newRow("bidders before User ID are not scanned")
        << Bidder(QStringLiteral("me_myself")) + DutchPage(QString()) << "" << 0 << "" << "sam_seller" << false << "7" << 4 << ""
        << 0;
    QTest::newRow("an empty ID is nobody") << DutchPage(Bidder(QString())) << "" << 0 << "" << "sam_seller" << false << "7" << 4 << ""
                                           << 0;
    // A ten-character bid count is not taken, and a non-numeric quantity leaves 0.
    QTest::newRow("ten characters are too long")
        << QStringLiteral("User ID # of bids <b>1234567890</b> Quantity <b>many</b>") << "" << 0 << "" << "sam_seller" << false << ""
        << 0 << "" << 0;
    // Trimmed numbers are summed and the non-number is skipped: 2 + 3 = 5.
    QTest::newRow("units in the first cell form")
        << DutchPage(three, Cell14(QStringLiteral("2")) + Cell14(QStringLiteral(" 3 ")) + Cell14(QStringLiteral("x")))
        << "" << 0 << "" << "sam_seller" << true << "7" << 4 << "Me_Myself" << 5;
    // Only the 2nd and 4th cells count: 2 + 4 = 6, so the 1 and the 30 are ignored.
    QTest::newRow("units in every second cell of the other form")
        << DutchPage(three, Cell10(QStringLiteral("1")) + Cell10(QStringLiteral("2")) + Cell10(QStringLiteral("30")) +
                                Cell10(QStringLiteral("4")))
        << "" << 0 << "" << "sam_seller" << true << "7" << 4 << "Me_Myself" << 6;
    QTest::newRow("units not asked for") << DutchPage(three, Cell14(QStringLiteral("2"))) << "" << 0 << "" << "sam_seller" << false
                                         << "7" << 4 << "Me_Myself" << 0;
    QTest::newRow("unit cell without its end") << DutchPage(three, QStringLiteral("<td align=middle width=\"14%\"><font size=3>9"))
                                               << "" << 0 << "" << "sam_seller" << true << "7" << 4 << "Me_Myself" << 0;
    QTest::newRow("empty page") << "" << "" << 0 << "" << "sam_seller" << true << "" << 0 << "" << 0;
    QTest::newRow("bidder marker at the very end")
        << QStringLiteral("User ID ReturnUserEmail&amp;requested=") << "" << 0 << "" << "sam_seller" << false << "" << 0 << "" << 0;
}

void TestItemReaders::dutchWinners()
{
    QFETCH(QString, page);
    QFETCH(QString, bidsIn);
    QFETCH(int, quantityIn);
    QFETCH(QString, myBidUserID);
    QFETCH(QString, seller);
    QFETCH(bool, countUnits);
    QFETCH(QString, bidsOut);
    QFETCH(int, quantityOut);
    QFETCH(QString, highBidder);
    QFETCH(int, unitsSold);

    DutchWinnersQuery query;
    query.Number = kNumber;
    query.SellerID = seller;
    // The blanks and upper case here test the trimmed, any-case comparison against the page's
    // "Me_Myself".
    query.EbayID = QStringLiteral(" ME_MYSELF ");
    query.MyBidUserID = myBidUserID;
    query.CountUnitsSold = countUnits;
    DutchWinners result;
    result.BidCount = bidsIn;
    result.Quantity = quantityIn;
    ReadDutchWinnersPage(page, query, result);
    QCOMPARE(result.BidCount, bidsOut);
    QCOMPARE(result.Quantity, quantityOut);
    QCOMPARE(result.HighBidder, highBidder);
    QCOMPARE(int(result.UnitsSold), unitsSold);
    // The error is expected only in the row with this exact data tag, so renaming that row changes
    // what this check expects.
    QCOMPARE(LogText().contains(QStringLiteral("Unable to find high bidder end position for eBay dutch auction #")),
             QTest::currentDataTag() == QByteArrayView("bidder marker at the very end"));
}

void TestItemReaders::dutchUnitsSoldOverflowIsAnError()
{
    DutchWinnersQuery query;
    query.CountUnitsSold = true;
    DutchWinners result;
    // The two cells sum to 33000, which must raise an error rather than be stored.
    const QString page = DutchPage(QString(), Cell14(QStringLiteral("30000")) + Cell14(QStringLiteral("3000")));
    try {
        ReadDutchWinnersPage(page, query, result);
        QFAIL("no overflow raised");
    } catch (const MorvaskError& e) {
        // Must be error number 6; any other error number fails the test.
        QCOMPARE(e.Number(), 6L);
    }
    // The feedback link starts the scan on pages without "User ID".
    query.EbayID = QStringLiteral("ann");
    // With no "User ID" on the page, the scan starts at this link, so a bidder row before it is
    // not a candidate.
    query.FeedbackLink = QStringLiteral("http://feedback.example/aw-cgi/eBayISAPI.dll?ViewFeedback&amp;userid=");
    const QString noUserId = Bidder(QStringLiteral("ann")) + query.FeedbackLink + Bidder(QStringLiteral("ann"));
    query.CountUnitsSold = false;
    DutchWinners found;
    // The cut removes the final '>', and the bidder after the link is still found.
    ReadDutchWinnersPage(noUserId.left(noUserId.size() - 1), query, found);
    QCOMPARE(found.HighBidder, QStringLiteral("ann"));
    DutchWinners none;
    // With neither "User ID" nor the feedback link on the page, no scan takes place and no winner
    // is set.
    ReadDutchWinnersPage(Bidder(QStringLiteral("ann")), query, none);
    QCOMPARE(none.HighBidder, QString());
}

// Runs the slots under a QCoreApplication, with no GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestItemReaders)
#include "tst_itemreaders.moc"
