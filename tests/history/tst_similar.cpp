/*
 * Exercises the search for similar ended listings across history store files, and the price
 * figures built from its results. initTestCase runs once and records eleven observations into one
 * store and two into a second, both in a temporary folder. The title searches then run over both
 * paths through Histories(), so the listing numbers and prices in their expected values come from
 * that data. The data-driven rows check Summarise's five figures and Histogram's bars against
 * hand-worked values. Other tests check result order and currencies, the bid dialog line, and that
 * an old layout-1 database is brought up to date and stays usable.
 */
#include "core/Formats.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/PriceStatistics.h"
#include "history/SimilarListings.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// One end time for every kept observation; it fills both the EbayTime and the EndTime text.
const DateTime kEnded = DateTime::FromParts(2004, 2, 1, 18, 0, 0);

// One observation in short form. The defaults make an ended USD listing with empty reserve text,
// so each row only spells out the fields that differ.
struct Kept
{
    const char* number;
    const char* title;
    const char* price;
    int bids;
    const char* currency = "USD";
    const char* reserve = "";
    const char* status = "ENDED";
};

// Builds a ListingObservation with quantity 1 and kEnded, and requires that the store records it.
// A failed QCOMPARE here returns only from Keep, so initTestCase goes on with the next row.
void Keep(HistoryStore& store, const Kept& k)
{
    ListingObservation o;
    o.Number = QString::fromLatin1(k.number);
    o.Title = QString::fromUtf8(k.title);
    o.EbayTime = kEnded;
    o.EndTime = kEnded.ToText();
    o.Price = M(k.price);
    o.Currency = QString::fromLatin1(k.currency);
    o.Bids = k.bids;
    o.Quantity = 1;
    o.Reserve = QString::fromLatin1(k.reserve);
    o.Status = QString::fromLatin1(k.status);
    QCOMPARE(store.Record(o), HistoryStore::Outcome::Recorded);
}

// Keeps the order the search returned, so bestMatchFirst can rely on it; tests that only care
// which listings were found sort the result.
QStringList Numbers(const QList<EndedListing>& listings)
{
    QStringList numbers;
    for (const EndedListing& l : listings)
        numbers << l.Number;
    return numbers;
}

// Test prices are plain ASCII text, so Latin-1 bytes are enough for M.
QList<Money> Prices(const QStringList& texts)
{
    QList<Money> prices;
    for (const QString& t : texts)
        prices << M(t.toLatin1().constData());
    return prices;
}

// Two decimals, so histogram bars can be compared as "from-to:count" strings.
QString Text(Money m)
{
    return Formats::FormatMoney(m, u"0.00"_s);
}

} // namespace

class TestSimilar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void summaryFigures_data();
    void summaryFigures();
    void histogramBars_data();
    void histogramBars();
    void titleSearches_data();
    void titleSearches();
    void bestMatchFirst();
    void bidDialogLine();
    void layoutOneIsBroughtUpToDate();

private:
    // Both store paths; every title search in this class covers the two files together.
    QStringList Histories() const { return {m_first, m_second}; }

    QTemporaryDir m_dir;
    QString m_first;
    QString m_second;
};

void TestSimilar::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Makes locale-dependent text follow the C conventions whatever the machine's setting, so the
    // expected strings hold everywhere.
    QLocale::setDefault(QLocale::c());
    // Only the paths returned by PathFor are kept; every later search and store uses them.
    m_first = HistoryStore::PathFor(m_dir.filePath(u"Auctions.dat"_s));
    m_second = HistoryStore::PathFor(m_dir.filePath(u"Cameras.dat"_s));
    HistoryStore first(m_first);
    QVERIFY(first.Open());
    // Several rows exist to be left out or kept by the search. 3005 did not meet its reserve, 3006
    // has no bids, 3007 is still active and 3008 is priced in pounds. 3009's -1 bids must still
    // count as a sale. 3010 and 3011 serve the operator and accent rows.
    const Kept kept[] = {
        {"3001", "Nikon D750 camera body", "450.00", 12},
        {"3002", "Nikon D750 DSLR body only", "520.00", 9},
        {"3003", "Nikon D750 with 24-120 lens", "780.00", 15},
        {"3004", "Canon EOS 5D camera body", "600.00", 5},
        {"3005", "Nikon D750 body, reserve not met", "300.00", 3, "USD", "RESERVE NOT MET"},
        {"3006", "Nikon D750 camera body", "199.00", 0},
        {"3007", "Nikon D750 body", "400.00", 2, "USD", "", "ACTIVE"},
        {"3008", "Nikon D750 body", "380.00", 4, "GBP"},
        {"3009", "Brass ship telescope", "120.00", -1},
        {"3010", "NOT OR NEAR title", "10.00", 1},
        {"3011", "CAFE table, oak", "75.00", 2},
    };
    for (const Kept& k : kept)
        Keep(first, k);
    HistoryStore second(m_second);
    QVERIFY(second.Open());
    // The same listing tracked in another file, and one of its own.
    Keep(second, {"3001", "Nikon D750 camera body", "450.00", 12});
    Keep(second, {"4001", "Nikon D750 camera body boxed", "500.00", 8});
}

void TestSimilar::summaryFigures_data()
{
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QStringList>("figures"); // lowest, lower quartile, median, upper quartile, highest
    // A single price gives all five figures equal to it.
    QTest::newRow("one") << QStringList{u"42.00"_s} << QStringList{u"42.00"_s, u"42.00"_s, u"42.00"_s, u"42.00"_s, u"42.00"_s};
    // Quartiles are interpolated between sorted prices. For 10 and 20 the lower quartile sits a
    // quarter of the way along: 10 + 0.25 × 10 = 12.50.
    QTest::newRow("two") << QStringList{u"10.00"_s, u"20.00"_s}
                         << QStringList{u"10.00"_s, u"12.50"_s, u"15.00"_s, u"17.50"_s, u"20.00"_s};
    QTest::newRow("five, unsorted") << QStringList{u"9.00"_s, u"1.00"_s, u"5.00"_s, u"3.00"_s, u"7.00"_s}
                                    << QStringList{u"1.00"_s, u"3.00"_s, u"5.00"_s, u"7.00"_s, u"9.00"_s};
    // Sorted 450, 500, 520, 780. Lower quartile 450 + 0.75 × 50 = 487.50. Median halfway between
    // 500 and 520 = 510. Upper quartile 520 + 0.25 × 260 = 585.
    QTest::newRow("four, interpolated") << QStringList{u"450.00"_s, u"500.00"_s, u"520.00"_s, u"780.00"_s}
                                        << QStringList{u"450.00"_s, u"487.50"_s, u"510.00"_s, u"585.00"_s, u"780.00"_s};
    // The figures must keep fractions of a cent, for example 0.01 + 0.25 × 0.01 = 0.0125.
    QTest::newRow("cents that split") << QStringList{u"0.01"_s, u"0.02"_s}
                                      << QStringList{u"0.01"_s, u"0.0125"_s, u"0.015"_s, u"0.0175"_s, u"0.02"_s};
}

void TestSimilar::summaryFigures()
{
    QFETCH(QStringList, prices);
    QFETCH(QStringList, figures);
    const auto s = Summarise(Prices(prices));
    QVERIFY(s);
    QCOMPARE(s->Count, prices.size());
    const QList<Money> expected = Prices(figures);
    QCOMPARE(s->Minimum, expected[0]);
    QCOMPARE(s->LowerQuartile, expected[1]);
    QCOMPARE(s->Median, expected[2]);
    QCOMPARE(s->UpperQuartile, expected[3]);
    QCOMPARE(s->Maximum, expected[4]);
    // An empty price list yields no summary at all.
    QVERIFY(!Summarise({}));
}

void TestSimilar::histogramBars_data()
{
    QTest::addColumn<QStringList>("prices");
    QTest::addColumn<QStringList>("bars"); // "from-to:count"
    QTest::newRow("none") << QStringList{} << QStringList{};
    // Equal prices give one bar of zero width holding both.
    QTest::newRow("all equal") << QStringList{u"42.00"_s, u"42.00"_s} << QStringList{u"42.00-42.00:2"_s};
    // The bars are 200 wide and start at 400, a round value below the lowest price. Three prices
    // fall below 600 and 780 falls in the next bar.
    QTest::newRow("four over a wide range")
        << QStringList{u"450.00"_s, u"500.00"_s, u"520.00"_s, u"780.00"_s}
        << QStringList{u"400.00-600.00:3"_s, u"600.00-800.00:1"_s};
    // Bars include their start and exclude their end. 19.99 counts in 10-20, 20.00 opens 20-30,
    // and 30.00 needs a third bar.
    QTest::newRow("nine, edge on a bar's start")
        << QStringList{u"10.00"_s, u"12.00"_s, u"15.00"_s, u"15.00"_s, u"19.99"_s, u"20.00"_s, u"21.00"_s, u"29.00"_s,
                       u"30.00"_s}
        << QStringList{u"10.00-20.00:5"_s, u"20.00-30.00:3"_s, u"30.00-40.00:1"_s};
    // With 0.02-wide bars, 0.02 and 0.03 share the middle bar and 0.04 starts the last.
    QTest::newRow("cents") << QStringList{u"0.01"_s, u"0.02"_s, u"0.03"_s, u"0.04"_s}
                           << QStringList{u"0.00-0.02:1"_s, u"0.02-0.04:2"_s, u"0.04-0.06:1"_s};
}

void TestSimilar::histogramBars()
{
    QFETCH(QStringList, prices);
    QFETCH(QStringList, bars);
    QStringList got;
    for (const HistogramBin& b : Histogram(Prices(prices)))
        got << Text(b.From) + u'-' + Text(b.To) + u':' + QString::number(b.Count);
    QCOMPARE(got, bars);
    // The second argument caps the number of bars. A far outlier (500.00) must not push the result
    // past three.
    QVERIFY(Histogram(Prices({u"1.00"_s, u"2.00"_s, u"3.00"_s, u"500.00"_s}), 3).size() <= 3);
}

void TestSimilar::titleSearches_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("except");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("figures"); // of the US dollar listings
    // 3004 shares only "body" with the three words and is not found. The figures cover the four US
    // dollar listings 3001, 3002, 3003 and 4001; 3008 is found but priced in pounds.
    QTest::newRow("half of three words; unsold, running and pound listings apart")
        << u"nikon d750 body"_s << QString() << QStringList{u"3001"_s, u"3002"_s, u"3003"_s, u"3008"_s, u"4001"_s}
        << u"4 similar listings sold for USD: lowest 450.00, lower quartile 487.50, median 510.00, upper quartile "
           u"585.00, highest 780.00."_s;
    QTest::newRow("a fixed-price listing is a sale") << u"Telescope"_s << QString() << QStringList{u"3009"_s}
                                                     << u"1 similar listing sold for USD: 120.00."_s;
    QTest::newRow("operators are words") << u"NOT OR"_s << QString() << QStringList{u"3010"_s}
                                         << u"1 similar listing sold for USD: 10.00."_s;
    // The quote and star are dropped and OR counts as a word. 3001, 3004 and 4001 hold both
    // "camera" and "body", while 3002 holds only "body". Figures for 450, 500 and 600: lower
    // quartile 475, upper quartile 550.
    QTest::newRow("quotes and stars are no syntax")
        << u"camera\" OR body*"_s << QString() << QStringList{u"3001"_s, u"3004"_s, u"4001"_s}
        << u"3 similar listings sold for USD: lowest 450.00, lower quartile 475.00, median 500.00, upper quartile "
           u"550.00, highest 600.00."_s;
    // "title:nikon" stays one word, which no title holds, so nothing is found.
    QTest::newRow("a column filter is a word") << u"title:nikon"_s << QString() << QStringList{} << QString();
    QTest::newRow("accents and case folded") << u"Café Table"_s << QString() << QStringList{u"3011"_s}
                                             << u"1 similar listing sold for USD: 75.00."_s;
    // The excluded number 3001 is left out of both files' results, leaving only 4001.
    QTest::newRow("the listing looked at left out")
        << u"nikon camera"_s << u"3001"_s << QStringList{u"4001"_s} << u"1 similar listing sold for USD: 500.00."_s;
    // Punctuation alone leaves no words, so the search finds nothing and no summary is built.
    QTest::newRow("nothing to search") << u" -- "_s << QString() << QStringList{} << QString();
}

void TestSimilar::titleSearches()
{
    QFETCH(QString, words);
    QFETCH(QString, except);
    QFETCH(QStringList, found);
    QFETCH(QString, figures);
    const QList<EndedListing> listings = SimilarListings::Search(Histories(), words, except);
    QStringList numbers = Numbers(listings);
    numbers.sort();
    QCOMPARE(numbers, found);
    const auto summary = Summarise(SimilarListings::PricesIn(listings, u"USD"_s));
    // With no summary the expected text is empty, which covers the rows where nothing was found.
    QCOMPARE(summary ? SimilarListings::SummaryText(*summary, u"USD"_s) : QString(), figures);
}

void TestSimilar::bestMatchFirst()
{
    // 4001 is the only title holding all five words, and its first place is checked together with
    // the price stored for it.
    const QList<EndedListing> listings = SimilarListings::Search(Histories(), u"Nikon D750 camera body boxed"_s);
    QVERIFY(!listings.isEmpty());
    QCOMPARE(listings.first().Number, u"4001"_s);
    QCOMPARE(listings.first().Price, M("500.00"));
    // The Nikon search returns both US dollar and pound listings, and Currencies is expected to
    // name USD before GBP.
    QCOMPARE(SimilarListings::Currencies(SimilarListings::Search(Histories(), u"nikon d750 body"_s)),
             (QStringList{u"USD"_s, u"GBP"_s}));
}

void TestSimilar::bidDialogLine()
{
    QList<EndedListing> listings;
    // Prices run from 34 to 50 USD, one per listing.
    for (int i = 0; i < 17; ++i) {
        EndedListing l;
        l.Number = QString::number(5000 + i);
        l.Price = Money::FromUnits(34 + i);
        l.Currency = u"USD"_s;
        listings << l;
    }
    listings[3].Currency = u"GBP"_s; // 37.00 in pounds does not count
    EndedListing extra;
    extra.Price = Money::FromUnits(37);
    extra.Currency = u"USD"_s;
    // The extra 37 USD listing has no number and still counts. It takes the place of the 37 moved
    // to pounds, so the 17 USD prices are again 34 to 50 and the ninth, the median, is 42.
    listings << extra;
    QCOMPARE(SimilarListings::BidDialogLine(listings, u"USD"_s),
             u"Similar listings you tracked ended at: median 42.00 USD (n = 17)"_s);
    // No listing in the asked currency gives an empty line.
    QCOMPARE(SimilarListings::BidDialogLine(listings, u"EUR"_s), QString());
}

void TestSimilar::layoutOneIsBroughtUpToDate()
{
    const QString path = HistoryStore::PathFor(m_dir.filePath(u"Old.dat"_s));
    {
        // The script is split on lines. Lines starting with "--" are skipped, and a statement runs
        // once a line ends with ';', so a statement may span lines.
        QFile sql(QStringLiteral(MORVASK_TEST_DATA "/history/layout1.sql"));
        QVERIFY(sql.open(QIODevice::ReadOnly));
        // A named connection of its own, so it can be removed once the handle in this scope is
        // gone and does not touch any default connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"layout1"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QString statement;
        for (const QString& line : QString::fromUtf8(sql.readAll()).split(u'\n')) {
            if (line.startsWith(u"--"))
                continue;
            statement += line + u'\n';
            if (line.endsWith(u';')) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
                statement.clear();
            }
        }
        db.close();
    }
    // Runs after the block closes, because QSqlDatabase warns if a connection is removed while a
    // handle to it is still alive.
    QSqlDatabase::removeDatabase(u"layout1"_s);

    HistoryStore store(path);
    // Existing mode, with the store's error text shown on failure; the schema must then report the
    // current version.
    QVERIFY2(store.Open(HistoryStore::OpenMode::Existing), qPrintable(store.LastError()));
    QCOMPARE(store.SchemaVersion(), HistoryStore::kSchemaVersion);
    const QList<HistoryPoint> points = store.Points(u"2001"_s);
    QCOMPARE(points.size(), 3);
    // Data from the old layout must read back with its times, prices and status intact.
    QCOMPARE(points[1].EbayTime, DateTime::FromParts(2004, 2, 1, 17, 59, 0));
    QCOMPARE(points[2].Price, M("45.50"));
    QCOMPARE(points[2].Status, u"ENDED"_s);
    // The titles kept before are searchable, and listings go on being kept.
    QCOMPARE(Numbers(SimilarListings::Search({path}, u"ship telescope"_s)), QStringList{u"2001"_s});
    ListingObservation o;
    o.Number = u"2002"_s;
    o.Title = u"Pocket watch, silver"_s;
    o.Seller = u"sam_seller"_s;
    o.EndTime = u"2004-03-01 18:00:00"_s;
    o.EbayTime = DateTime::FromParts(2004, 3, 1, 18, 2, 0);
    o.Price = M("30.00");
    o.Currency = u"USD"_s;
    o.Bids = 4;
    o.Quantity = 1;
    o.Status = u"ENDED"_s;
    // Recording into the upgraded store must work just as in a new one, and the new title must be
    // searchable at once.
    QCOMPARE(store.Record(o), HistoryStore::Outcome::Recorded);
    const QList<EndedListing> watches = SimilarListings::Search({path}, u"silver watch"_s);
    QCOMPARE(Numbers(watches), QStringList{u"2002"_s});
    QCOMPARE(watches[0].Price, M("30.00"));
    QCOMPARE(store.Points(u"2002"_s).size(), 2);
}

QTEST_GUILESS_MAIN(TestSimilar)
#include "tst_similar.moc"
