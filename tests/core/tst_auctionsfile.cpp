/*
 * Tests the auctions file through Auctions and the record codec. Each record is 1064 characters
 * followed by a line end, 1066 bytes with CR LF; records are read from fixtures or written into a
 * temporary folder that init() also makes the program folder, so the log file and the free-name
 * search land there. Most lists turn saving on discard off, so destroying them writes nothing;
 * savesWhenDiscarded and notARegularFile check the default. A CaptureHost records captions,
 * last-file notices and save failures, and LogEntries() parses the log so messages can be checked
 * by context.
 */
#include "core/AuctionJson.h"
#include "core/AuctionRecord.h"
#include "core/Auctions.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "core/SecretStore.h"
#include "support/MemoryKeyring.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString Fixture(const QString& name)
{
    // Fixtures live under the auctions folder of the test data path given at build time.
    return QStringLiteral(MORVASK_TEST_DATA "/auctions/") + name;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // An unopenable file gives empty bytes, the same as an empty file, so a comparison then fails
    // rather than throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The two records of full.dat, and a third with its own number.
struct ThreeRecords
{
    QByteArray r1, r2, r3;
};

// full.dat holds two records, each followed by CR LF, so r2 starts at 1064 + 2 = 1066. r3 copies
// r1 and overwrites the 15-character number column at offset 2 with 1122334455 padded with blanks,
// giving a third distinct number.
ThreeRecords FullRecords()
{
    const QByteArray full = ReadAll(Fixture(QStringLiteral("full.dat")));
    ThreeRecords t{full.left(1064), full.mid(1066, 1064), {}};
    t.r3 = t.r1;
    t.r3.replace(2, 15, QByteArray("1122334455").leftJustified(15, ' '));
    return t;
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when the file was truncated and every byte written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Only the owner may read or write: group and others get nothing.
bool OwnerOnly(const QString& path)
{
    struct stat st
    {
    };
    // The mask 0777 keeps just the permission bits, so the file type and special bits don't
    // matter; a failed stat gives false.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0777) == 0600;
}

struct LogEntry
{
    QString context;
    QString message;
};

// Reads the log in the program folder line by line, dropping CRs. The first 52 characters are a
// header whose context sits between "| (" and the last ')'; the message is everything from column
// 52 on.
QList<LogEntry> LogEntries()
{
    QList<LogEntry> entries;
    const QByteArray data = ReadAll(ProgramFile(QString::fromUtf16(LogFiles::kName)));
    for (const QByteArray& raw : data.split('\n')) {
        const QString line = QString::fromLatin1(raw).remove(u'\r');
        if (line.isEmpty())
            continue;
        const QString header = line.left(52);
        const qsizetype open = header.indexOf(QStringLiteral("| ("));
        entries.append({header.mid(open + 3, header.lastIndexOf(u')') - open - 3), line.mid(52)});
    }
    return entries;
}

QStringList LogMessages(const QString& context)
{
    QStringList out;
    for (const LogEntry& e : LogEntries()) {
        if (e.context == context)
            out << e.message;
    }
    return out;
}

// Appends every host call in order. Tests reset it by assigning a fresh CaptureHost; the
// registered address stays the same, so only later calls are counted.
class CaptureHost : public AuctionsFileHost
{
public:
    void SetCaption(const QString& caption) override { captions << caption; }
    void RecordLastFile(const QString& path, bool deluxe) override
    {
        lastFiles << path;
        deluxes << deluxe;
    }
    void SaveFailed(const QString& message, bool again) override
    {
        failures << message;
        failedAgain << again;
    }
    QStringList captions;
    QStringList failures;
    QList<bool> failedAgain;
    QStringList lastFiles;
    QList<bool> deluxes;
};

QString Caption(const QString& fileName)
{
    return QStringLiteral("Morvask v%1.%2.%3 - %4")
        .arg(MORVASK_VERSION_MAJOR)
        .arg(MORVASK_VERSION_MINOR)
        .arg(MORVASK_VERSION_REVISION)
        .arg(fileName);
}

// A listing with a distinct value in every field, each short enough for its column.
Auction EveryFieldSet()
{
    Auction a;
    a.SetAuctionSite(1);
    a.SetNumber(QStringLiteral("123456789012345"));
    a.SetDescription(QStringLiteral("Every field set"));
    a.SetQuantity(1234567);
    a.SetCurrentPrice(Money::FromRaw(12345678));
    a.SetPriceInUSD(Money::FromRaw(22222));
    a.SetMinimumBid(Money::FromRaw(33333));
    a.SetAuctionCurrency(QStringLiteral("AUD"));
    a.SetBuyItNowPrice(QStringLiteral("AU $99.50 "));
    a.SetBids(9999);
    a.SetBidsChangeFlag(true);
    a.SetHighBidder(QStringLiteral("the_high_bidder"));
    a.SetSeller(QStringLiteral("the$seller"));
    a.SetTimeRemaining(QStringLiteral("12 mins 5 secs"));
    a.SetEndTime(QStringLiteral("2004-03-01 23:59:58"));
    a.SetReserveStatus(QStringLiteral("RESERVE NOT MET"));
    a.SetEBayAuctionCategory(QStringLiteral("X"));
    a.SetEBayNonAuctionItem(true);
    a.SetEBayNonAuctionFinalRefreshDone(true);
    a.SetUnitsSold(999);
    a.SetLastRefreshFailed(true);
    a.SetLastRefreshSeconds(17);
    a.SetMyBidStatus(QStringLiteral("PENDING"));
    a.SetMyBidAmount(Money::FromRaw(-44444));
    a.SetMyBidQuantity(999);
    a.SetMyBidWhenToPlace(DateTime::FromParts(2004, 3, 1, 23, 59, 50));
    a.SetMyBidUserID(QStringLiteral("bidder_id"));
    // Blanks and symbols inside the password; everyFieldSurvivesSaveAndLoad checks they never
    // appear in clear in the file.
    a.SetMyBidPassword(QStringLiteral("pa ss~!"));
    a.SetMyBidKey(QStringLiteral("KEY-0123456789"));
    // Padded to 20 because the group column is read back whole, trailing blanks included.
    a.SetMyBidGroup(QStringLiteral("group one           "));
    a.SetMyBidInitiated(QStringLiteral("23:59:50"));
    a.SetMyBidInitiationResponse(QStringLiteral("23:59:51"));
    a.SetMyBidConfirmationSent(QStringLiteral("23:59:52"));
    a.SetMyBidConfirmationReceived(QStringLiteral("23:59:53"));
    a.SetMyBidOperationStart(DateTime::FromParts(2004, 3, 1, 1, 0, 0));
    a.SetMyBidOperationEnd(DateTime::FromParts(2004, 3, 1, 1, 0, 5));
    a.SetMyBidPreSnipeLoginTime(QStringLiteral("2004-03-01 23:55:00"));
    a.SetPreSnipeSynchPerformed(true);
    a.SetTrackingProfit(true);
    a.SetCurrentProfit(Money::FromRaw(-55555));
    a.SetSellerCost(Money::FromRaw(66666));
    a.SetReservePrice(Money::FromRaw(77777));
    a.SetMinimumOpeningBid(Money::FromRaw(88888));
    a.SetDuration(10);
    a.SetInitialQuantity(7654321);
    a.SetEbayVehicleAuction(true);
    a.SetEbayMotorcycleAuction(true);
    a.SetEbayGalleryPicturePreview(true);
    a.SetEbayGalleryFeatured(true);
    a.SetEbayPicsInsertCount(42);
    a.SetEbayPicLayoutStandard(true);
    a.SetEbayPicLayoutSlideShow(true);
    a.SetEbayPicLayoutSupersize(true);
    a.SetEbayPicLayoutPicturePack(true);
    a.SetEbayBuyItNow(true);
    a.SetEbayMultipleListings(true);
    a.SetEbayFeaturedOnHome(true);
    a.SetEbayFeaturedPlus(true);
    a.SetEbayItemHighlighted(true);
    a.SetEbayItemBoldFace(true);
    a.SetScheduledListing(true);
    a.SetGiftIcon(true);
    a.SetListingDesigner(true);
    a.SetSubTitle(true);
    a.SetFlagged(true);
    a.SetAlertRaised(true);
    // "&!" is how notes keep line breaks; columnEdgeCases shows CR LF and LF both becoming it.
    a.SetNotes(QStringLiteral("first&!second"));
    return a;
}

// What survives a reload: the fields that live only for a run start again at their defaults.
Auction WithoutRunState(Auction a)
{
    // Takes its copy by value, so the caller's listing keeps its run-only fields.
    a.SetLastRefreshSeconds(0);
    a.SetMyBidOperationStart(DateTime());
    a.SetMyBidOperationEnd(DateTime());
    a.SetMyBidPreSnipeLoginTime(QString());
    a.SetPreSnipeSynchPerformed(false);
    a.SetAlertRaised(false);
    return a;
}

// Names every property that differs, for a readable failure.
QString Differences(const Auction& got, const Auction& want)
{
    // Compares the JSON forms key by key over want's keys, so a key present only in got is not
    // listed.
    const QJsonObject g = AuctionToJson(got, true);
    const QJsonObject w = AuctionToJson(want, true);
    QStringList diff;
    for (auto it = w.begin(); it != w.end(); ++it) {
        if (g.value(it.key()) != it.value())
            diff << it.key() + QStringLiteral(": got ") + g.value(it.key()).toVariant().toString() +
                        QStringLiteral(", want ") + it.value().toVariant().toString();
    }
    // The password is compared separately and named only, so its value never shows in a failure
    // message.
    if (got.MyBidPassword() != want.MyBidPassword())
        diff << QStringLiteral("MyBidPassword");
    return diff.join(QStringLiteral("; "));
}

} // namespace

class TestAuctionsFile : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsEveryColumn();
    void writesTheSameBytesItRead();
    void flagColumns();
    void everyFieldSurvivesSaveAndLoad();
    void lineFeedEndsRead();
    void recordLines_data();
    void recordLines();
    void lineEndsAndDamagedLines_data();
    void lineEndsAndDamagedLines();
    void manyBadRecordsMakeABoundedLog();
    void strayCarriageReturnIsABlank();
    void manyRecordsAcrossReadBlocks();
    void olderAndCutRecords();
    void columnEdgeCases();
    void moneyColumn_data();
    void moneyColumn();
    void moneyFollowsTheRegionalSeparator();
    void savingRecomputesProfit();

    void unreadableRecordsAreSkippedAndKept();
    void cleanLoadMakesNoCopy();
    void hostileFiles_data();
    void hostileFiles();
    void missingFileGivesEmptyList();
    void emptyListAndEmptyFile();
    void notARegularFile();

    void damagedLoadsKeepEveryRescueCopy();
    void readOnlyListKeepsNoCopy();

    void failedSaveLeavesOldFile();
    void readOnlyFolderLeavesOldFile();
    void listKeepsItsFileUntilWritten_data();
    void listKeepsItsFileUntilWritten();
    void snipePasswordKeptExactly_data();
    void snipePasswordKeptExactly();
    void filesAreOwnerOnly();
    void appendAddsOneRecord();
    void backupBeforeRemoval();
    void nextFreeFileName();
    void captionAndLastFile();
    void savesWhenDiscarded();
    void listAccess();

private:
    QString Copy(const QString& fixture);
    QString TempPath(const QString& name) const { return m_dir->filePath(name); }

    // A fresh temporary folder for each test; cleanup() gives it owner permissions back before
    // removal.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Registered with SetAuctionsHost in init() and unregistered in cleanup(), so no code calls
    // into it between tests.
    CaptureHost m_host;
};

void TestAuctionsFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Log files and NextFreeAuctionsFileName() work inside the temporary folder rather than the
    // real program folder.
    SetProgramFolder(m_dir->path());
    // The C locale makes money columns use '.', unless a test sets another default.
    QLocale::setDefault(QLocale::c());
    m_host = CaptureHost();
    SetAuctionsHost(&m_host);
}

void TestAuctionsFile::cleanup()
{
    SetAuctionsHost(nullptr);
    Auction::SetProfitCalculator(nullptr);
    // Undoes the German default set by moneyFollowsTheRegionalSeparator, whatever the test's
    // outcome.
    QLocale::setDefault(QLocale::c());
    // Leave nothing read-only behind for the folder's removal.
    QFile::setPermissions(m_dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_dir.reset();
}

QString TestAuctionsFile::Copy(const QString& fixture)
{
    const QString path = TempPath(fixture);
    // QFile::copy does not overwrite, so any earlier copy is removed first.
    QFile::remove(path);
    if (!QFile::copy(Fixture(fixture), path))
        return QString();
    // The copy takes the fixture's permissions, so owner read and write are set for tests that
    // save back.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

void TestAuctionsFile::readsEveryColumn()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    // Read straight from the fixture, and with saving on discard off the fixture is never written.
    QVERIFY(list.Load(Fixture(QStringLiteral("full.dat"))));
    QCOMPARE(list.Count(), 2);

    const Auction& a = list.Item(0);
    QCOMPARE(a.AuctionSite(), 1);
    QCOMPARE(a.Number(), QStringLiteral("3456789012"));
    QCOMPARE(a.Description(), QStringLiteral("Antique brass telescope, 3 draw"));
    QVERIFY(a.EBayNonAuctionFinalRefreshDone());
    QVERIFY(!a.LastRefreshFailed());
    QVERIFY(a.ScheduledListing());
    // Money is held raw in ten-thousandths: FromRaw(1234500) is 123.45, and FromUnits(150) equals
    // FromRaw(1500000).
    QCOMPARE(a.CurrentPrice(), Money::FromRaw(1234500));
    QCOMPARE(a.MinimumBid(), Money::FromRaw(1259500));
    QCOMPARE(a.StoredCurrentProfit(), Money::FromRaw(-75000));
    QCOMPARE(a.Bids(), qint16(12));
    QVERIFY(a.BidsChangeFlag());
    QVERIFY(!a.ListingDesigner());
    // The 20-character group column is read whole, trailing blanks included; BuyItNowPrice keeps
    // its 10 columns the same way.
    QCOMPARE(a.MyBidGroup(), QStringLiteral("Telescopes          "));
    QCOMPARE(a.TimeRemaining(), QStringLiteral("2d 4h 12m"));
    QCOMPARE(a.EndTime(), QStringLiteral("2004-02-11 18:30:00"));
    QVERIFY(!a.Flagged());
    QCOMPARE(a.ReserveStatus(), QStringLiteral("RESERVE MET"));
    QCOMPARE(a.MyBidStatus(), QStringLiteral("PENDING"));
    QCOMPARE(a.MyBidAmount(), Money::FromUnits(150));
    QCOMPARE(a.MyBidKey(), QStringLiteral("XXX"));
    QCOMPARE(a.MyBidPassword(), QStringLiteral("Secret pw1"));
    QCOMPARE(a.MyBidWhenToPlace(), DateTime::FromParts(2004, 2, 11, 18, 29, 52));
    QVERIFY(a.TrackingProfit());
    QCOMPARE(a.EBayAuctionCategory(), QStringLiteral("S"));
    QVERIFY(a.EbayGalleryPicturePreview());
    QVERIFY(!a.EbayGalleryFeatured());
    QCOMPARE(a.EbayPicsInsertCount(), qint16(3));
    QVERIFY(a.EbayPicLayoutStandard());
    QVERIFY(!a.EbayPicLayoutSlideShow());
    QVERIFY(a.EbayBuyItNow());
    QVERIFY(a.EbayItemHighlighted());
    QVERIFY(!a.EbayItemBoldFace());
    QCOMPARE(a.MyBidInitiated(), QStringLiteral("18:29:52"));
    QCOMPARE(a.MyBidInitiationResponse(), QStringLiteral("18:29:53"));
    QCOMPARE(a.MyBidConfirmationSent(), QStringLiteral("18:29:54"));
    QCOMPARE(a.ReservePrice(), Money::FromUnits(100));
    QCOMPARE(a.MinimumOpeningBid(), Money::FromRaw(99900));
    QCOMPARE(a.Duration(), qint16(7));
    QCOMPARE(a.SellerCost(), Money::FromRaw(405000));
    QCOMPARE(a.UnitsSold(), qint16(0));
    QCOMPARE(a.MyBidConfirmationReceived(), QStringLiteral("18:29:55"));
    QCOMPARE(a.MyBidQuantity(), qint16(1));
    QCOMPARE(a.AuctionCurrency(), QStringLiteral("USD"));
    QCOMPARE(a.PriceInUSD(), Money::FromRaw(1234500));
    QCOMPARE(a.Quantity(), 1);
    QVERIFY(!a.GiftIcon());
    QVERIFY(a.SubTitle());
    QCOMPARE(a.Notes(), QStringLiteral("Ask about shipping&!Pay by cheque"));
    QVERIFY(!a.EBayNonAuctionItem());
    QCOMPARE(a.InitialQuantity(), 1);
    QCOMPARE(a.HighBidder(), QStringLiteral("stargazer_99"));
    QCOMPARE(a.Seller(), QStringLiteral("brass$collector"));
    QCOMPARE(a.MyBidUserID(), QStringLiteral("my_ebay_id"));
    QCOMPARE(a.BuyItNowPrice(), QStringLiteral("$250.00   "));

    const Auction& b = list.Item(1);
    QCOMPARE(b.Number(), QStringLiteral("7700112233"));
    // Windows-1252 text, including a byte the code page leaves unassigned.
    QCOMPARE(b.Description(), QStringLiteral("Café racer – 1972 · £1,000 or near offer"));
    QCOMPARE(b.Notes(), QStringLiteral("odd byte \u0081 here"));
    QVERIFY(b.LastRefreshFailed());
    QVERIFY(b.ListingDesigner());
    QVERIFY(b.Flagged());
    QCOMPARE(b.StoredCurrentProfit(), Money::FromRaw(12345678));
    // Empty text columns read back as their full width of blanks, and an empty when-to-place reads
    // as a default DateTime.
    QCOMPARE(b.MyBidGroup(), QString(20, u' '));
    QVERIFY(b.MyBidPassword().isEmpty());
    QCOMPARE(b.MyBidWhenToPlace(), DateTime());
    QCOMPARE(b.EBayAuctionCategory(), QStringLiteral("M"));
    QVERIFY(b.EbayGalleryFeatured());
    QCOMPARE(b.EbayPicsInsertCount(), qint16(12));
    QVERIFY(b.EbayPicLayoutSlideShow() && b.EbayPicLayoutSupersize() && b.EbayPicLayoutPicturePack());
    QVERIFY(b.EbayMultipleListings() && b.EbayFeaturedOnHome() && b.EbayFeaturedPlus() &&
            b.EbayItemBoldFace());
    QCOMPARE(b.Duration(), qint16(10));
    QCOMPARE(b.UnitsSold(), qint16(5));
    QCOMPARE(b.MyBidInitiated(), QString(8, u' '));
    QVERIFY(b.EbayVehicleAuction() && b.EbayMotorcycleAuction());
    QCOMPARE(b.AuctionCurrency(), QStringLiteral("GBP"));
    QCOMPARE(b.PriceInUSD(), Money::FromRaw(18302000));
    QCOMPARE(b.Quantity(), 5);
    QVERIFY(b.GiftIcon());
    QVERIFY(b.EBayNonAuctionItem());
    QCOMPARE(b.InitialQuantity(), 10);
    QVERIFY(b.HighBidder().isEmpty());
    QCOMPARE(b.BuyItNowPrice(), QString(10, u' '));
}

void TestAuctionsFile::writesTheSameBytesItRead()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(Fixture(QStringLiteral("full.dat"))));
    const QString out = TempPath(QStringLiteral("out.dat"));
    QVERIFY(list.Save(out));
    // A byte-for-byte round trip; Save(out) also makes out the list's file name.
    QCOMPARE(ReadAll(out), ReadAll(Fixture(QStringLiteral("full.dat"))));
    QCOMPARE(list.AuctionsFileName(), out);
}

void TestAuctionsFile::flagColumns()
{
    // The flag columns in file order; in record r, flag k is set when bit r of k + 1 is.
    const QStringList names = {QStringLiteral("EBayNonAuctionFinalRefreshDone"),
                               QStringLiteral("LastRefreshFailed"),
                               QStringLiteral("ScheduledListing"),
                               QStringLiteral("BidsChangeFlag"),
                               QStringLiteral("ListingDesigner"),
                               QStringLiteral("Flagged"),
                               QStringLiteral("TrackingProfit"),
                               QStringLiteral("EbayGalleryPicturePreview"),
                               QStringLiteral("EbayGalleryFeatured"),
                               QStringLiteral("EbayPicLayoutStandard"),
                               QStringLiteral("EbayPicLayoutSlideShow"),
                               QStringLiteral("EbayPicLayoutSupersize"),
                               QStringLiteral("EbayPicLayoutPicturePack"),
                               QStringLiteral("EbayBuyItNow"),
                               QStringLiteral("EbayMultipleListings"),
                               QStringLiteral("EbayFeaturedOnHome"),
                               QStringLiteral("EbayFeaturedPlus"),
                               QStringLiteral("EbayItemHighlighted"),
                               QStringLiteral("EbayItemBoldFace"),
                               QStringLiteral("EbayVehicleAuction"),
                               QStringLiteral("EbayMotorcycleAuction"),
                               QStringLiteral("GiftIcon"),
                               QStringLiteral("SubTitle"),
                               QStringLiteral("EBayNonAuctionItem")};
    const QString path = Copy(QStringLiteral("flags.dat"));
    const QByteArray before = ReadAll(path);
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QCOMPARE(list.Count(), 5);
    // Worked: in record r = 1, flag k = 2 (ScheduledListing) has k + 1 = 3 = binary 11, bit 1 set,
    // so it is true. Five records cover k + 1 up to 24, so every flag gets its own pattern.
    for (int r = 0; r < 5; ++r) {
        const QJsonObject o = AuctionToJson(list.Item(r));
        for (qsizetype k = 0; k < names.size(); ++k) {
            // Every name must appear as a bool in the JSON, so a renamed or missing property fails
            // here first.
            QVERIFY2(o.value(names[k]).isBool(), qPrintable(names[k]));
            QVERIFY2(o.value(names[k]).toBool() == bool(((k + 1) >> r) & 1),
                     qPrintable(QStringLiteral("%1 in record %2").arg(names[k]).arg(r + 1)));
        }
    }
    // Save() with no name writes back to the loaded path, which must come out unchanged.
    QVERIFY(list.Save());
    QCOMPARE(ReadAll(path), before);
}

void TestAuctionsFile::everyFieldSurvivesSaveAndLoad()
{
    const QString path = TempPath(QStringLiteral("all.dat"));
    const Auction original = EveryFieldSet();
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        list.AddLoaded(original);
        Auction second;
        second.SetNumber(QStringLiteral("2"));
        list.AddLoaded(second);
        QVERIFY(list.Save(path));
    }
    const QByteArray bytes = ReadAll(path);
    // Two records of 1064 characters, each with CR LF: 2 × 1066 bytes.
    QCOMPARE(bytes.size(), 2 * (1064 + 2));
    QVERIFY(!bytes.contains("pa ss~!")); // the password is not stored in clear

    Auctions loaded;
    loaded.SetSaveOnDiscard(false);
    QVERIFY(loaded.Load(path));
    QCOMPARE(loaded.SkippedOnLoad(), 0);
    QCOMPARE(loaded.Count(), 2);
    // The run-only fields are compared at their defaults, since saving doesn't keep them.
    const Auction want = WithoutRunState(original);
    QVERIFY2(loaded.Item(0) == want, qPrintable(Differences(loaded.Item(0), want)));
    // An empty listing reads back as one, apart from the currency an empty code stands for and the
    // columns read whole, blanks included.
    Auction emptyWant;
    emptyWant.SetNumber(QStringLiteral("2"));
    emptyWant.SetAuctionCurrency(QStringLiteral("USD"));
    emptyWant.SetMyBidGroup(QString(20, u' '));
    emptyWant.SetMyBidInitiated(QString(8, u' '));
    emptyWant.SetMyBidInitiationResponse(QString(8, u' '));
    emptyWant.SetMyBidConfirmationSent(QString(8, u' '));
    emptyWant.SetMyBidConfirmationReceived(QString(8, u' '));
    emptyWant.SetBuyItNowPrice(QString(10, u' '));
    QVERIFY2(loaded.Item(1) == emptyWant, qPrintable(Differences(loaded.Item(1), emptyWant)));
}

void TestAuctionsFile::lineFeedEndsRead()
{
    Auctions crlf;
    Auctions lf;
    crlf.SetSaveOnDiscard(false);
    lf.SetSaveOnDiscard(false);
    QVERIFY(crlf.Load(Fixture(QStringLiteral("full.dat"))));
    // LF line ends, and no end at all after the last line.
    QVERIFY(lf.Load(Fixture(QStringLiteral("lf.dat"))));
    // Neither record may be skipped, and both must equal the CR LF copies field for field.
    QCOMPARE(lf.Count(), 2);
    QCOMPARE(lf.SkippedOnLoad(), 0);
    QVERIFY(lf.Item(0) == crlf.Item(0));
    QVERIFY(lf.Item(1) == crlf.Item(1));
}

void TestAuctionsFile::recordLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<bool>>("tooLong");
    const QString record(1064, u'x');
    // Rows show the splitting rules. CR LF, LF and a lone CR each end a line, and an empty piece
    // after the last end is not a line, while an empty line between ends is. A line over 1064
    // characters is cut to 1064 and flagged, unless only blanks follow the record.
    QTest::newRow("nothing") << QByteArray() << QStringList() << QList<bool>();
    QTest::newRow("CR LF, LF and no end") << QByteArray("a\r\nb\nc") << QStringList({u"a"_s, u"b"_s, u"c"_s})
                                          << QList<bool>({false, false, false});
    QTest::newRow("empty line kept, empty tail not")
        << QByteArray("a\n\n") << QStringList({u"a"_s, QString()}) << QList<bool>({false, false});
    QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r\nc\r") << QStringList({u"a"_s, u"b"_s, u"c"_s})
                                         << QList<bool>{false, false, false};
    QTest::newRow("CR CR LF is an empty line")
        << QByteArray("a\r\r\nb") << QStringList({u"a"_s, QString(), u"b"_s})
        << QList<bool>{false, false, false};
    {
        // A CR LF split between two reads of the file is still one line end.
        QByteArray bytes;
        QStringList lines;
        QList<bool> flags;
        // Worked: "a\r\n" is repeated while three more bytes still leave room, then 'b's fill the
        // size to 65535. The CR is then the last of the first 65536 bytes and the LF the first of
        // the next; taking that CR alone as a line end would add an empty line.
        while (bytes.size() + 3 < 64 * 1024 - 1) {
            bytes += "a\r\n";
            lines << u"a"_s;
            flags << false;
        }
        const qsizetype fill = 64 * 1024 - 1 - bytes.size();
        bytes += QByteArray(fill, 'b') + "\r\nc";
        lines << QString(fill, u'b') << u"c"_s;
        flags << false << false;
        QTest::newRow("CR LF across reads") << bytes << lines << flags;
    }
    QTest::newRow("record with CR LF") << QByteArray(1064, 'x') + "\r\n"
                                       << QStringList{record} << QList<bool>{false};
    QTest::newRow("one character too long")
        << QByteArray(1065, 'x') << QStringList{record} << QList<bool>{true};
    QTest::newRow("two records joined") << QByteArray(2128, 'x') + "\n"
                                        << QStringList{record} << QList<bool>{true};
    QTest::newRow("blanks beyond the record") << QByteArray(1064, 'x') + QByteArray(300, ' ') + "\r\nb"
                                              << QStringList({record, u"b"_s}) << QList<bool>({false, false});
    QTest::newRow("long line cut") << QByteArray(5000, 'x') + "\r\nb" << QStringList({record, u"b"_s})
                                   << QList<bool>({true, false});
    // The expected text shows the code page: 0x80 reads as the euro sign, 0xE9 as é, and
    // unassigned 0x81 as U+0081.
    QTest::newRow("code page") << QByteArray("\x80\xE9\x81") << QStringList{QStringLiteral("€é\u0081")}
                               << QList<bool>{false};
}

void TestAuctionsFile::recordLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(QList<bool>, tooLong);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QStringList got;
    QList<bool> gotTooLong;
    QVERIFY(ReadAuctionRecordLines(buffer, [&](qsizetype number, const QString& line, bool overlong) {
        // Line numbers start at 1 and rise by one per line, with no gaps for empty lines.
        QCOMPARE(number, got.size() + 1);
        got << line;
        gotTooLong << overlong;
    }));
    QCOMPARE(got, lines);
    QCOMPARE(gotTooLong, tooLong);
}

void TestAuctionsFile::lineEndsAndDamagedLines_data()
{
    // Each row's skipped count counts lines, not records, so two records joined on one overlong
    // line count as one.
    const auto [r1, r2, r3] = FullRecords();

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("skipped");
    QTest::newRow("CR only") << r1 + "\r" + r2 + "\r" + r3 + "\r"
                             << QStringList{u"3456789012"_s, u"7700112233"_s, u"1122334455"_s} << 0;
    QTest::newRow("mixed") << r1 + "\r\n" + r2 + "\n" + r3
                           << QStringList{u"3456789012"_s, u"7700112233"_s, u"1122334455"_s} << 0;
    // Two records joined make a line over 1064 characters, which is skipped whole rather than read
    // as the first record.
    QTest::newRow("two joined") << r1 + r2 + "\r\n" + r3 + "\r\n" << QStringList{u"1122334455"_s} << 1;
    QTest::newRow("one cut short") << r1 + "\r\n" + r2.left(500) + "\r\n" + r3 + "\r\n"
                                   << QStringList{u"3456789012"_s, u"1122334455"_s} << 1;
    QTest::newRow("joined and CR only") << r1 + r2 + "\r" + r3 << QStringList{u"1122334455"_s} << 1;
}

void TestAuctionsFile::lineEndsAndDamagedLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, numbers);
    QFETCH(int, skipped);
    const QString path = TempPath(QStringLiteral("ends.dat"));
    QVERIFY(WriteAll(path, bytes));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QStringList got;
    for (const Auction& a : list)
        got << a.Number();
    QCOMPARE(got, numbers);
    QCOMPARE(list.SkippedOnLoad(), skipped);

    // Nothing is left out without the user being told how much and where the file as found is kept.
    const QString copy = path + QStringLiteral(".unreadable");
    // A clean load leaves no report, no copy name and no copy file.
    if (skipped == 0) {
        QVERIFY(list.PartialLoadReport().isEmpty());
        QVERIFY(list.UnreadableCopy().isEmpty());
        QVERIFY(!QFile::exists(copy));
        return;
    }
    QCOMPARE(list.UnreadableCopy(), copy);
    // The copy holds the bytes as they were found, and the report uses the singular for one
    // record.
    QCOMPARE(ReadAll(copy), bytes);
    QCOMPARE(list.PartialLoadReport(),
             QStringLiteral("1 record of ") + path +
                 QStringLiteral(" could not be read and was left out (see the log). The file as it was found "
                                "is kept as ") +
                 copy + u'.');
}

void TestAuctionsFile::manyBadRecordsMakeABoundedLog()
{
    const QString path = TempPath(QStringLiteral("garbage.dat"));
    QByteArray bytes;
    // 1000 short lines plus one 5000-character line make 1001 skipped records.
    for (int i = 0; i < 1000; ++i)
        bytes += "not a record " + QByteArray::number(i) + "\r\n";
    bytes += QByteArray(5000, 'z') + "\n";
    QVERIFY(WriteAll(path, bytes));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.SkippedOnLoad(), 1001);
    QVERIFY(list.PartialLoadReport().startsWith(QStringLiteral("1001 records of ") + path));

    const QStringList messages = LogMessages(QStringLiteral("Auctions.Load"));
    QCOMPARE(messages.filter(QRegularExpression(QStringLiteral("^ERROR: "))).size(), 10);
    QCOMPARE(messages.filter(QStringLiteral("  Checkpoint = reading the record on line ")).last(),
             QStringLiteral("  Checkpoint = reading the record on line 10"));
    QVERIFY(messages.contains(
        QStringLiteral("  1001 unreadable record(s) left out; only the first 10 are logged")));
    QVERIFY2(messages.size() < 30, qPrintable(QString::number(messages.size())));
}

void TestAuctionsFile::strayCarriageReturnIsABlank()
{
    // A CR inside a line is written back as a blank; read like one, the text keeps its place over saves.
    QString line = QString::fromLatin1(ReadAll(Fixture(QStringLiteral("full.dat"))).left(1064));
    // The high bidder column gets a CR before the name, and reads back as the name alone once its
    // blank is trimmed.
    line.replace(862, 13, QStringLiteral("\rstargazer_99"));
    // Worked: the description starts at 17, so "Ant" becomes "A\rt" and is written back as "A
    // tique ".
    line.replace(17, 3, QStringLiteral("A\rt"));
    const Auction first = DecodeAuctionRecord(line, QStringLiteral("."));
    QCOMPARE(first.HighBidder(), QStringLiteral("stargazer_99"));
    const QString written = EncodeAuctionRecord(first, QStringLiteral("."));
    QCOMPARE(written.mid(17, 8), QStringLiteral("A tique "));
    // A second round trip gives the same text, so the CR's place is kept over repeated saves.
    QCOMPARE(EncodeAuctionRecord(DecodeAuctionRecord(written, QStringLiteral(".")), QStringLiteral(".")),
             written);
}

void TestAuctionsFile::manyRecordsAcrossReadBlocks()
{
    // More than a megabyte, so records straddle the reader's block boundaries.
    const QString path = TempPath(QStringLiteral("many.dat"));
    Auction a = EveryFieldSet();
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        // 1500 records × 1066 bytes is 1,599,000 bytes.
        for (int i = 0; i < 1500; ++i) {
            a.SetNumber(QString::number(100000 + i));
            list.AddLoaded(a);
        }
        QVERIFY(list.Save(path));
    }
    Auctions loaded;
    loaded.SetSaveOnDiscard(false);
    QVERIFY(loaded.Load(path));
    QCOMPARE(loaded.SkippedOnLoad(), 0);
    QCOMPARE(loaded.Count(), 1500);
    // Index 1234 was written with number 100000 + 1234 = 101234.
    a.SetNumber(QStringLiteral("101234"));
    QVERIFY(loaded.Item(1234) == WithoutRunState(a));
}

void TestAuctionsFile::olderAndCutRecords()
{
    const QString path = Copy(QStringLiteral("older.dat"));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    // Line 2 ends before the quantity column: its quantity is no number, so that record alone is skipped.
    QCOMPARE(list.SkippedOnLoad(), 1);
    QCOMPARE(list.Count(), 3);
    QVERIFY(!list.Contains(QStringLiteral("5550002")));

    // 598 characters, as an earlier version wrote: guarded columns read as 0, the currency as USD.
    const Auction* older = list.Item(QStringLiteral("5550001"));
    QVERIFY(older);
    QCOMPARE(older->HighBidder(), QStringLiteral("old_high_bidder"));
    QCOMPARE(older->UnitsSold(), qint16(0));
    QCOMPARE(older->MyBidQuantity(), qint16(0));
    QCOMPARE(older->PriceInUSD(), Money());
    QCOMPARE(older->AuctionCurrency(), QStringLiteral("USD"));
    QCOMPARE(older->Quantity(), 1);
    QCOMPARE(older->InitialQuantity(), 0);
    QVERIFY(!older->EBayNonAuctionItem());
    QVERIFY(older->Seller().isEmpty());
    QCOMPARE(older->BuyItNowPrice(), QString(10, u' '));

    QVERIFY(list.Item(QStringLiteral("5550003"))->HighBidder().isEmpty());
    // The older high bidder column wins over the newer one.
    QCOMPARE(list.Item(QStringLiteral("5550004"))->HighBidder(), QStringLiteral("from_older_col"));

    const QStringList log = LogMessages(QStringLiteral("Auctions.Load"));
    // The log names error 13 with the column and the empty value it could not read.
    QVERIFY2(log.contains(QStringLiteral("ERROR: 13 Type mismatch: Quantity \"\"")),
             qPrintable(log.join(u'\n')));
    QVERIFY(log.contains(QStringLiteral("  Checkpoint = reading the record on line 2")));
}

void TestAuctionsFile::columnEdgeCases()
{
    Auction a;
    a.SetNumber(QStringLiteral("42"));
    a.SetDescription(QStringLiteral("  blanks around  "));
    a.SetNotes(QStringLiteral(" note\r\nsecond line\nthird "));
    a.SetMyBidStatus(QStringLiteral("PENDING"));
    a.SetMyBidPassword(QStringLiteral(" pw "));
    a.SetMyBidGroup(QStringLiteral("grp  "));
    a.SetBuyItNowPrice(QStringLiteral("$5  "));
    // Worked: cut to the 10-character column at 140, it is written "-12345.678" and reads back as
    // raw -123456780.
    a.SetCurrentProfit(Money::FromRaw(-123456789)); // -12345.6789: 11 characters
    a.SetSeller(QStringLiteral("a\r\nb"));
    a.SetTimeRemaining(QString(30, u'x'));
    // An end-time text that is not a date is kept as written in its 20-character column.
    a.SetEndTime(QStringLiteral("Auction Ended"));

    Auction b;
    b.SetNumber(QStringLiteral("43"));
    // A short date-time text is written in full, with padded parts and seconds.
    b.SetEndTime(QStringLiteral("2004-2-9 8:05"));

    const QString path = TempPath(QStringLiteral("edges.dat"));
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        list.AddLoaded(a);
        list.AddLoaded(b);
        QVERIFY(list.Save(path));
    }
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    // Splitting on LF gives three pieces: two records and the empty piece after the last line end.
    QCOMPARE(lines.size(), 3); // two records, each ended, despite the line breaks inside texts
    QCOMPARE(lines[0].mid(140, 10), QByteArray("-12345.678"));
    QCOMPARE(lines[0].mid(219, 20), QByteArray("Auction Ended       "));
    QCOMPARE(lines[0].mid(394, 20), QByteArray("1899-12-30 00:00:00 "));
    QCOMPARE(lines[1].mid(219, 20), QByteArray("2004-02-09 08:05:00 "));

    Auctions loaded;
    loaded.SetSaveOnDiscard(false);
    QVERIFY(loaded.Load(path));
    const Auction& r = loaded.Item(0);
    // Text columns lose outer blanks, notes turn each line break into "&!", seller CR LF becomes
    // two blanks, and text beyond a column's width is cut.
    QCOMPARE(r.Description(), QStringLiteral("blanks around"));
    QCOMPARE(r.Notes(), QStringLiteral("note&!second line&!third"));
    QCOMPARE(r.MyBidPassword(), QStringLiteral("pw"));
    QCOMPARE(r.MyBidGroup(), QStringLiteral("grp                 "));
    QCOMPARE(r.BuyItNowPrice(), QStringLiteral("$5        "));
    QCOMPARE(r.StoredCurrentProfit(), Money::FromRaw(-123456780));
    QCOMPARE(r.Seller(), QStringLiteral("a  b"));
    QCOMPARE(r.TimeRemaining(), QString(20, u'x'));
    QCOMPARE(loaded.Item(1).EndTime(), QStringLiteral("2004-02-09 08:05:00"));
}

void TestAuctionsFile::moneyColumn_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QByteArray>("column");
    // The price column at 120 is 10 characters, left-aligned and blank-padded, with trailing zeros
    // and a bare point dropped. Worked: raw 1234560 is 123.4560, written "123.456".
    QTest::newRow("zero") << qint64(0) << QByteArray("0         ");
    QTest::newRow("whole") << qint64(10000) << QByteArray("1         ");
    QTest::newRow("smallest negative") << qint64(-1) << QByteArray("-0.0001   ");
    QTest::newRow("trailing zeros dropped") << qint64(1234560) << QByteArray("123.456   ");
    QTest::newRow("ten characters") << qint64(123456789) << QByteArray("12345.6789");
    QTest::newRow("cut") << qint64(-123456789) << QByteArray("-12345.678");
    // Longer texts are cut from the right, so the largest qint64, 922337203685477.5807, keeps only
    // its first ten characters.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QByteArray("9223372036");
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << QByteArray("-922337203");
}

void TestAuctionsFile::moneyColumn()
{
    QFETCH(qint64, raw);
    QFETCH(QByteArray, column);
    Auction a;
    a.SetCurrentPrice(Money::FromRaw(raw));
    const QByteArray record = EncodeAuctionRecord(a, QStringLiteral(".")).toLatin1();
    QCOMPARE(record.mid(120, 10), column);
    // What fits reads back exactly.
    if (Money::FromRaw(raw).ToPlainText(QStringLiteral(".")).size() <= 10)
        QCOMPARE(DecodeAuctionRecord(QString::fromLatin1(record), QStringLiteral(".")).CurrentPrice(),
                 Money::FromRaw(raw));
}

void TestAuctionsFile::moneyFollowsTheRegionalSeparator()
{
    // With a German default, money is written with a decimal comma: raw 125000 is 12.5, written
    // "12,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Auction a;
    a.SetNumber(QStringLiteral("7"));
    a.SetCurrentPrice(Money::FromRaw(125000));
    a.SetMyBidAmount(Money::FromRaw(1234567));
    const QString path = TempPath(QStringLiteral("de.dat"));
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        list.AddLoaded(a);
        QVERIFY(list.Save(path));
    }
    const QByteArray line = ReadAll(path);
    QCOMPARE(line.mid(120, 10), QByteArray("12,5      "));
    // The bid amount column at 284 follows the same separator.
    QCOMPARE(line.mid(284, 10), QByteArray("123,4567  "));
    Auctions loaded;
    loaded.SetSaveOnDiscard(false);
    QVERIFY(loaded.Load(path));
    QCOMPARE(loaded.Count(), 1);
    // Reading uses the same default, so both amounts come back exactly.
    QCOMPARE(loaded.Item(0).CurrentPrice(), Money::FromRaw(125000));
    QCOMPARE(loaded.Item(0).MyBidAmount(), Money::FromRaw(1234567));
}

void TestAuctionsFile::savingRecomputesProfit()
{
    // Save and AppendRecord both run the calculator, so profit column 140 holds 42 in each record,
    // the second starting at 1066.
    Auction::SetProfitCalculator([](Auction& x) { x.SetCurrentProfit(Money::FromUnits(42)); });
    const QString path = TempPath(QStringLiteral("p.dat"));
    Auctions list;
    list.SetSaveOnDiscard(false);
    Auction a;
    a.SetNumber(QStringLiteral("1"));
    list.AddLoaded(a);
    QVERIFY(list.Save(path));
    QCOMPARE(ReadAll(path).mid(140, 10), QByteArray("42        "));
    Auction b;
    b.SetNumber(QStringLiteral("2"));
    QVERIFY(list.AppendRecord(b));
    QCOMPARE(ReadAll(path).mid(1066 + 140, 10), QByteArray("42        "));
}

void TestAuctionsFile::unreadableRecordsAreSkippedAndKept()
{
    const QString path = Copy(QStringLiteral("bad.dat"));
    const QString copy = path + QStringLiteral(".unreadable");
    // An existing rescue copy makes the new one go to the next free name.
    QVERIFY(WriteAll(copy, "an older copy"));
    const QByteArray original = ReadAll(path);

    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QStringList keys;
    for (const Auction& a : list)
        keys << a.Number();
    QCOMPARE(keys, QStringList({QStringLiteral("1001"), QStringLiteral("1007")}));
    QCOMPARE(list.Item(0).Description(), QStringLiteral("Plain listing 1001"));
    QCOMPARE(list.SkippedOnLoad(), 7);

    // Each skipped record is logged with its number and line; the blank line 9 is not a record, and line 10
    // holds more than one record's length.
    QStringList errors;
    QStringList checkpoints;
    for (const QString& m : LogMessages(QStringLiteral("Auctions.Load"))) {
        if (m.startsWith(QStringLiteral("ERROR: ")))
            errors << m.section(u' ', 1, 1);
        if (m.startsWith(QStringLiteral("  Checkpoint = reading the record on line ")))
            checkpoints << m.section(u' ', -1);
    }
    // 457 is the number listAccess sees for a duplicate key, and 4096 the category setter's error.
    QCOMPARE(errors, QStringList({QStringLiteral("13"), QStringLiteral("13"), QStringLiteral("457"),
                                  QStringLiteral("4096"), QStringLiteral("13"), QStringLiteral("13")}));
    QCOMPARE(checkpoints, QStringList({QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                       QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("8")}));
    const QStringList messages = LogMessages(QStringLiteral("Auctions.Load"));
    QVERIFY(messages.contains(QStringLiteral("  Line 10 is longer than a record and was not read")));
    QVERIFY(messages.contains(QStringLiteral("  7 unreadable record(s) left out")));

    // The file as found is kept beside the older copy, which stays as it was.
    QCOMPARE(ReadAll(copy), QByteArray("an older copy"));
    QCOMPARE(list.UnreadableCopy(), copy + u"-2"_s);
    QCOMPARE(ReadAll(copy + u"-2"_s), original);
    // The rescue copy is owner-only like the auctions file.
    QVERIFY(OwnerOnly(copy + u"-2"_s));
    // A partly read file is still opened: caption and last file as after a clean load.
    QCOMPARE(m_host.captions, QStringList{Caption(QStringLiteral("bad.dat"))});
    QCOMPARE(m_host.lastFiles, QStringList{path});

    // The save writes only the two readable records, so a reload skips nothing, while the rescue
    // copy stays untouched.
    QVERIFY(list.Save());
    Auctions again;
    again.SetSaveOnDiscard(false);
    QVERIFY(again.Load(path));
    QCOMPARE(again.Count(), 2);
    QCOMPARE(again.SkippedOnLoad(), 0);
    QCOMPARE(ReadAll(copy + u"-2"_s), original);
}

void TestAuctionsFile::damagedLoadsKeepEveryRescueCopy()
{
    const auto [r1, r2, r3] = FullRecords();
    const QString path = TempPath(QStringLiteral("twice.dat"));

    // Two records joined: both are left out, and the first copy keeps them.
    const QByteArray joined = r1 + r2 + "\r\n" + r3 + "\r\n";
    QVERIFY(WriteAll(path, joined));
    {
        // Saving on discard stays on here; the explicit Save already writes just r3.
        Auctions list;
        QVERIFY(list.Load(path));
        QCOMPARE(list.UnreadableCopy(), path + u".unreadable"_s);
        QVERIFY(list.Save());
    }
    // Another record cut short, and a second damaged load: its copy gets a name of its own, and the
    // message names that one.
    QByteArray now = ReadAll(path);
    // Inserts a cut-short record after r3, which now ends at 1066.
    now.insert(1066, r2.left(500) + "\r\n");
    QVERIFY(WriteAll(path, now));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QCOMPARE(list.SkippedOnLoad(), 1);
    QCOMPARE(list.UnreadableCopy(), path + u".unreadable-2"_s);
    QCOMPARE(ReadAll(path + u".unreadable"_s), joined);
    QCOMPARE(ReadAll(path + u".unreadable-2"_s), now);
    QVERIFY(list.PartialLoadReport().endsWith(u" The file as it was found is kept as "_s + path +
                                              u".unreadable-2."_s));
}

void TestAuctionsFile::readOnlyListKeepsNoCopy()
{
    const QString path = Copy(QStringLiteral("bad.dat"));
    const QByteArray original = ReadAll(path);
    Auctions list;
    // A read-only list writes nothing, so no rescue copy is made and the report says the file is
    // left as is.
    list.SetReadOnly(true);
    QVERIFY(list.Load(path));
    QCOMPARE(list.SkippedOnLoad(), 7);
    QVERIFY(list.UnreadableCopy().isEmpty());
    // Only bad.dat matches the pattern, so no copy of any name was made beside it.
    QCOMPARE(QDir(m_dir->path()).entryList({u"bad.dat*"_s}, QDir::Files), QStringList{u"bad.dat"_s});
    QCOMPARE(list.PartialLoadReport(),
             u"7 records of "_s + path +
                 u" could not be read and were left out (see the log). The file is left as it is."_s);
    QCOMPARE(ReadAll(path), original);
}

void TestAuctionsFile::cleanLoadMakesNoCopy()
{
    const QString path = Copy(QStringLiteral("full.dat"));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QVERIFY(!QFile::exists(path + QStringLiteral(".unreadable")));
}

void TestAuctionsFile::hostileFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");

    // A fixed seed gives the same random bytes on every run, and count -1 accepts any record count
    // for that row.
    QByteArray binary(256 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(20040209);
    for (char& c : binary)
        c = static_cast<char>(rng.bounded(256));
    QTest::newRow("random bytes") << binary << -1;
    QTest::newRow("empty") << QByteArray() << 0;
    // Lines of only line ends or blanks are not records.
    QTest::newRow("only line ends") << QByteArray("\r\n\n\r\n   \r\n") << 0;
    QTest::newRow("one 8 MB line") << QByteArray(8 * 1024 * 1024, 'A') << 0;
    QTest::newRow("many empty records") << QByteArray(200000, '\n') << 0;
    QTest::newRow("nul bytes") << QByteArray(3000, '\0') << 0;

    // A good record with each byte the code page leaves unassigned in its description.
    QByteArray good = ReadAll(Fixture(QStringLiteral("full.dat"))).left(1066);
    good.replace(20, 5, QByteArray("\x81\x8D\x8F\x90\x9D"));
    QTest::newRow("unassigned code page bytes") << good << 1;
}

void TestAuctionsFile::hostileFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    const QString path = TempPath(QStringLiteral("hostile.dat"));
    QVERIFY(WriteAll(path, content));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    if (count >= 0)
        QCOMPARE(list.Count(), count);
    // Whatever was read can be written and read again unchanged.
    const QString out = TempPath(QStringLiteral("rewritten.dat"));
    QVERIFY(list.Save(out));
    Auctions again;
    again.SetSaveOnDiscard(false);
    QVERIFY(again.Load(out));
    QCOMPARE(again.Count(), list.Count());
    QCOMPARE(again.SkippedOnLoad(), 0);
    for (qsizetype i = 0; i < list.Count(); ++i)
        QVERIFY(again.Item(i) == list.Item(i));
    // For this row the rewritten file must match byte for byte, so the unassigned bytes survive
    // both decoding and encoding.
    if (QTest::currentDataTag() == QByteArray("unassigned code page bytes"))
        QCOMPARE(ReadAll(out), content);
}

void TestAuctionsFile::missingFileGivesEmptyList()
{
    const QString path = TempPath(QStringLiteral("none.dat"));
    Auctions list;
    list.SetSaveOnDiscard(false);
    // A missing file loads as an empty list and becomes the list's file name.
    QVERIFY(list.Load(path));
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.AuctionsFileName(), path);
    QCOMPARE(m_host.captions, QStringList{Caption(QStringLiteral("none.dat"))});
    // Nothing was opened, so no last-file notice is sent and only the first log message appears.
    QVERIFY(m_host.lastFiles.isEmpty());
    QCOMPARE(LogMessages(QStringLiteral("Auctions.Load")),
             QStringList{QStringLiteral("Loading auctions...")});
}

void TestAuctionsFile::emptyListAndEmptyFile()
{
    const QString path = TempPath(QStringLiteral("empty.dat"));
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        // Saving an empty list still creates the file, with zero bytes.
        QVERIFY(list.Save(path));
    }
    QVERIFY(QFile::exists(path));
    QCOMPARE(QFileInfo(path).size(), 0);
    m_host = CaptureHost();
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    QCOMPARE(list.Count(), 0);
    QCOMPARE(m_host.captions, QStringList{Caption(QStringLiteral("empty.dat"))});
    // An empty file counts as opened: caption, last-file notice and the opening message, as for
    // any file.
    QCOMPARE(m_host.lastFiles, QStringList{path});
    QCOMPARE(LogMessages(QStringLiteral("Auctions.Load")),
             QStringList(
                 {QStringLiteral("Loading auctions..."), QStringLiteral("Opening Auctions File ") + path}));
}

void TestAuctionsFile::notARegularFile()
{
    const QString fifo = TempPath(QStringLiteral("pipe.dat"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = TempPath(QStringLiteral("folder.dat"));
    QVERIFY(QDir().mkdir(folder));
    // A FIFO and a folder each make Load return false with no caption or notice. The list then
    // leaves scope without saving, as the caption list stays empty.
    for (const QString& path : {fifo, folder}) {
        m_host = CaptureHost();
        {
            Auctions list; // saves itself when discarded, except after a failed load
            QVERIFY(!list.Load(path));
            QCOMPARE(list.Count(), 0);
            QVERIFY(m_host.captions.isEmpty());
            QVERIFY(m_host.lastFiles.isEmpty());
        }
        QVERIFY(m_host.captions.isEmpty());
    }
    // Both paths are still there and unchanged after the failed loads.
    QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    QVERIFY(QFileInfo(folder).isDir());
    // The last load failure is logged as error 75.
    QVERIFY(LogMessages(QStringLiteral("Auctions.Load")).last().startsWith(QStringLiteral("ERROR: 75 ")));
}

void TestAuctionsFile::failedSaveLeavesOldFile()
{
    const QString path = Copy(QStringLiteral("full.dat"));
    const QByteArray before = ReadAll(path);
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    list.Item(0).SetDescription(QStringLiteral("changed"));
    m_host = CaptureHost();
    // The profit calculation runs for each listing while the file is being written; make it fail on the
    // second one, after the first record has gone out.
    int calls = 0;
    Auction::SetProfitCalculator([&calls](Auction&) {
        if (++calls == 2)
            throw MorvaskError(6, QStringLiteral("Auction.CalcProfit"), QStringLiteral("Overflow"));
    });
    QVERIFY(!list.Save());
    QCOMPARE(ReadAll(path), before);
    // No half-written file is left beside it.
    QStringList files = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    QCOMPARE(files, QStringList({QString::fromUtf16(LogFiles::kName), QStringLiteral("full.dat")}));
    // A failed save sends no caption or last-file notice.
    QVERIFY(m_host.captions.isEmpty());
    QVERIFY(m_host.lastFiles.isEmpty());
    QCOMPARE(LogMessages(QStringLiteral("Auctions.Save")),
             QStringList({QStringLiteral("Saving auctions..."), QStringLiteral("ERROR: 6 Overflow")}));
}

void TestAuctionsFile::readOnlyFolderLeavesOldFile()
{
    const QString folder = TempPath(QStringLiteral("ro"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/Auctions.dat");
    QVERIFY(QFile::copy(Fixture(QStringLiteral("full.dat")), path));
    const QByteArray before = ReadAll(path);
    // The subfolder becomes read and search only for the owner, so no file can be created in it.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        QFile probe(folder + QStringLiteral("/probe"));
        // A user who can still write there skips the test, after giving the folder its write
        // permission back.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(folder,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QSKIP("this user writes into read-only folders (root)");
        }
    }
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    list.Item(0).SetDescription(QStringLiteral("changed"));
    QVERIFY(!list.Save());
    QCOMPARE(ReadAll(path), before);
    QVERIFY(LogMessages(QStringLiteral("Auctions.Save")).last().startsWith(QStringLiteral("ERROR: 75 ")));
    // Write permission is restored here, since cleanup() resets only the top folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestAuctionsFile::listKeepsItsFileUntilWritten_data()
{
    // {dir} is replaced by the test folder when the test runs, and /proc/self takes no new files.
    QTest::addColumn<QString>("other"); // {dir} stands for the test folder
    QTest::addColumn<bool>("written");
    QTest::newRow("missing folder") << u"{dir}/missing/folder/x.dat"_s << false;
    QTest::newRow("a file where the folder should be") << u"{dir}/full.dat/x.dat"_s << false;
    QTest::newRow("unwritable folder") << u"/proc/self/x.dat"_s << false;
    QTest::newRow("written") << u"{dir}/other.dat"_s << true;
}

void TestAuctionsFile::listKeepsItsFileUntilWritten()
{
    QFETCH(QString, other);
    QFETCH(bool, written);
    other.replace(u"{dir}"_s, m_dir->path());
    const QString path = Copy(QStringLiteral("full.dat"));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    m_host = CaptureHost();

    QCOMPARE(list.Save(other), written);
    // After a failed save the list keeps the file it was loaded from; after a successful one it
    // takes the new name.
    const QString file = written ? other : path;
    QCOMPARE(list.AuctionsFileName(), file);
    if (!written) {
        QCOMPARE(m_host.failures.size(), 1);
        QVERIFY2(m_host.failures.first().startsWith(u"The auctions file "_s + other + u" could not be saved ("_s),
                 qPrintable(m_host.failures.first()));
        // The first failure is reported with again false; a repeated one with true.
        QCOMPARE(m_host.failedAgain, QList<bool>{false});
        // A failure that goes on is told as going on.
        QVERIFY(!list.Save(other));
        QCOMPARE(m_host.failedAgain, (QList<bool>{false, true}));
    }
    // An edit afterwards reaches the list's file.
    list.Item(0).SetDescription(QStringLiteral("edited afterwards"));
    // Save() with no name writes to whichever file the list now holds.
    QVERIFY(list.Save());
    Auctions reread;
    reread.SetSaveOnDiscard(false);
    QVERIFY(reread.Load(file));
    QCOMPARE(reread.Item(0).Description(), QStringLiteral("edited afterwards"));
}

void TestAuctionsFile::snipePasswordKeptExactly_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("fits");
    // A password fits when it has at most 50 characters, no outer blank, since the column is read
    // trimmed, and only code-page characters.
    QTest::newRow("plain") << u"s3cret!pw"_s << true;
    QTest::newRow("blanks inside") << u"open sesame"_s << true;
    QTest::newRow("50 characters") << QString(50, u'x') << true;
    QTest::newRow("code page letters") << u"p\u00e4ssw\u00f6rd\u20ac"_s << true;
    QTest::newRow("blank at the end") << u"secret "_s << false;
    QTest::newRow("blank at the start") << u" secret"_s << false;
    QTest::newRow("51 characters") << QString(50, u'x') + u'y' << false;
    QTest::newRow("beyond the code page") << u"pass\u5bc6\u7801"_s << false;
}

void TestAuctionsFile::snipePasswordKeptExactly()
{
    QFETCH(QString, password);
    QFETCH(bool, fits);
    QCOMPARE(BidPasswordFitsColumn(password), fits);
    MemoryKeyring keyring;
    SetSecretStore(&keyring);
    // The keyring is local, so it is unregistered on every exit, including a failed check that
    // returns early.
    const auto restore = qScopeGuard([] { SetSecretStore(nullptr); });
    const QString path = TempPath(QStringLiteral("snipes.dat"));
    const QString key = Auctions::SnipePasswordKey(u"3011111111"_s);
    const auto pending = [&password] {
        Auction a;
        a.SetNumber(u"3011111111"_s);
        a.SetMyBidStatus(u"PENDING"_s);
        a.SetMyBidUserID(u"me_buyer"_s);
        a.SetMyBidPassword(password);
        return a;
    };

    // Without a keyring only a password the file keeps exactly may be set.
    keyring.answers = false;
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        QCOMPARE(list.KeepSnipePassword(u"3011111111"_s, password), fits);
    }
    keyring.answers = true;
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        QVERIFY(list.KeepSnipePassword(u"3011111111"_s, password));
        list.AddLoaded(pending());
        QVERIFY(list.Save(path));
    }
    // Only a password the column can't keep exactly goes to the keyring, under the key for that
    // listing number.
    QCOMPARE(keyring.secrets.contains(key), !fits);
    // Not in the file in any form when the keyring holds it.
    if (!fits) {
        const QByteArray bytes = ReadAll(path);
        // For such a password the 50-character column at 344 is all blanks, and not even its first
        // 20 trimmed characters appear anywhere.
        QCOMPARE(bytes.mid(344, 50), QByteArray(50, ' '));
        QVERIFY(!bytes.contains(password.trimmed().left(20).toLatin1()));
    }
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    // Either way, the reloaded password is exactly the one set.
    QCOMPARE(list.Item(0).MyBidPassword(), password);

    // The snipe ends: its password leaves the keyring with the next save.
    list.Item(0).SetMyBidStatus(u"PLACED"_s);
    QVERIFY(list.Save());
    QVERIFY(keyring.secrets.isEmpty());
}

void TestAuctionsFile::filesAreOwnerOnly()
{
    ::umask(0022);
    const QString saved = TempPath(QStringLiteral("saved.dat"));
    const QString appended = TempPath(QStringLiteral("appended.dat"));
    const QString widened = Copy(QStringLiteral("full.dat"));
    QFile::setPermissions(widened, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                       QFileDevice::ReadOther);
    Auction a;
    a.SetNumber(QStringLiteral("1"));
    a.SetMyBidPassword(QStringLiteral("secret"));

    Auctions list;
    list.SetSaveOnDiscard(false);
    list.AddLoaded(a);
    QVERIFY(list.Save(saved));
    QVERIFY(OwnerOnly(saved));
    QVERIFY(list.Save(widened)); // an existing file readable by others is narrowed
    QVERIFY(OwnerOnly(widened));
    list.SetAuctionsFileName(appended);
    QVERIFY(list.AppendRecord(a));
    QVERIFY(OwnerOnly(appended));
    list.SetAuctionsFileName(widened);
    // The backup must be owner-only even when the file being backed up is readable by others.
    QFile::setPermissions(widened, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QVERIFY(list.BackupBeforeRemoval());
    QVERIFY(OwnerOnly(widened + QStringLiteral(".bak")));
}

void TestAuctionsFile::appendAddsOneRecord()
{
    // A hand-edited file whose last line lost its end.
    const QString path = TempPath(QStringLiteral("edited.dat"));
    QByteArray full = ReadAll(Fixture(QStringLiteral("full.dat")));
    // Dropping the last CR LF leaves the final record without a line end.
    full.chop(2);
    QVERIFY(WriteAll(path, full));

    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    Auction added;
    added.SetNumber(QStringLiteral("999"));
    added.SetDescription(QStringLiteral("appended"));
    QVERIFY(list.AppendRecord(added));
    const QByteArray after = ReadAll(path);
    QVERIFY(after.startsWith(full + "\r\n"));
    // The missing line end is added before the new record: 3 × 1066 = 3198 bytes.
    QCOMPARE(after.size(), 3 * 1066);
    QVERIFY(after.endsWith("\r\n"));

    Auctions again;
    again.SetSaveOnDiscard(false);
    QVERIFY(again.Load(path));
    QCOMPARE(again.Count(), 3);
    QCOMPARE(again.Item(2).Description(), QStringLiteral("appended"));

    // A missing file is created.
    const QString fresh = TempPath(QStringLiteral("fresh.dat"));
    list.SetAuctionsFileName(fresh);
    QVERIFY(list.AppendRecord(added));
    // A missing file is created holding just the one record of 1066 bytes.
    QCOMPARE(QFileInfo(fresh).size(), 1066);
}

void TestAuctionsFile::backupBeforeRemoval()
{
    const QString path = Copy(QStringLiteral("full.dat"));
    const QString backup = path + QStringLiteral(".bak");
    const QByteArray original = ReadAll(path);
    QVERIFY(WriteAll(backup, "stale backup"));
    Auctions list;
    list.SetSaveOnDiscard(false);
    list.SetAuctionsFileName(path);

    QVERIFY(list.BackupBeforeRemoval());
    // The stale backup is deleted and the file renamed to it, so the file itself is gone.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(ReadAll(backup), original);
    QCOMPARE(LogMessages(QStringLiteral("Auctions.Remove")),
             QStringList({QStringLiteral("Backing up auctions file to ") + backup + QStringLiteral("..."),
                          QStringLiteral("  Deleting old back up file"),
                          QStringLiteral("  Renaming existing auctions file from ") + path +
                              QStringLiteral(" to ") + backup}));

    // A second removal before the next save keeps the only copy there is.
    QVERIFY(list.BackupBeforeRemoval());
    QCOMPARE(ReadAll(backup), original);
}

void TestAuctionsFile::nextFreeFileName()
{
    const QString folder = ProgramFolder();
    // The lowest number N from 1 whose AuctionsN.dat is missing or empty; ProgramFolder() ends
    // with a separator.
    QCOMPARE(Auctions::NextFreeAuctionsFileName(), folder + QStringLiteral("Auctions1.dat"));
    QVERIFY(WriteAll(folder + QStringLiteral("Auctions1.dat"), "x"));
    QVERIFY(WriteAll(folder + QStringLiteral("Auctions3.dat"), "x"));
    QCOMPARE(Auctions::NextFreeAuctionsFileName(), folder + QStringLiteral("Auctions2.dat"));
    QVERIFY(WriteAll(folder + QStringLiteral("Auctions2.dat"), ""));
    QCOMPARE(Auctions::NextFreeAuctionsFileName(),
             folder + QStringLiteral("Auctions2.dat")); // empty counts as free
    QVERIFY(WriteAll(folder + QStringLiteral("Auctions2.dat"), "x"));
    // With 1, 2 and 3 all non-empty, the next free number is 4.
    QCOMPARE(Auctions::NextFreeAuctionsFileName(), folder + QStringLiteral("Auctions4.dat"));
}

void TestAuctionsFile::captionAndLastFile()
{
    const QString path = Copy(QStringLiteral("full.dat"));
    Auctions list;
    list.SetSaveOnDiscard(false);
    QVERIFY(list.Load(path));
    const QString other = TempPath(QStringLiteral("Other Name.dat"));
    QVERIFY(list.Save(other));
    // Load and Save(other) each set a caption and send a last-file notice.
    QCOMPARE(m_host.captions,
             QStringList({Caption(QStringLiteral("full.dat")), Caption(QStringLiteral("Other Name.dat"))}));
    QCOMPARE(m_host.lastFiles, QStringList({path, other}));
    QCOMPARE(m_host.deluxes, QList<bool>({false, false})); // this test program is not "MorvaskDeluxe"
    QCOMPARE(AuctionsCaption(QStringLiteral("/x/y/Auctions.dat")), Caption(QStringLiteral("Auctions.dat")));
    // An empty path still gives the caption's prefix.
    QVERIFY(AuctionsCaption(QString()).startsWith(QStringLiteral("Morvask v")));
}

void TestAuctionsFile::savesWhenDiscarded()
{
    const QString path = Copy(QStringLiteral("full.dat"));
    {
        Auctions list;
        // Saving on discard is on, so destroying the list writes the removal: one record, 1066
        // bytes.
        QVERIFY(list.Load(path));
        list.RemoveKey(QStringLiteral("3456789012"));
    }
    QCOMPARE(QFileInfo(path).size(), 1066);
    {
        Auctions list;
        QVERIFY(list.Load(path));
        list.SetSaveOnDiscard(false);
        // With saving on discard off, the Clear never reaches the file.
        list.Clear();
    }
    QCOMPARE(QFileInfo(path).size(), 1066);
    {
        Auctions unnamed; // no file name: nothing to save to
        Auction a;
        unnamed.AddLoaded(a);
    }
    // The unnamed list has nothing to save to, so only the first block's save left a message under
    // Auctions.Save.
    QVERIFY(LogMessages(QStringLiteral("Auctions.Save")).count() == 1);
}

void TestAuctionsFile::listAccess()
{
    Auctions list;
    list.SetSaveOnDiscard(false);
    for (const char* n : {"100", "ab7", "300"}) {
        Auction a;
        a.SetNumber(QString::fromLatin1(n));
        list.AddLoaded(a);
    }
    QCOMPARE(list.Count(), 3);
    // Contains, Item(key), IndexOf and RemoveKey match numbers trimmed and regardless of case,
    // while Exists matches exactly.
    QVERIFY(list.Contains(QStringLiteral(" AB7 ")));
    QCOMPARE(list.Item(QStringLiteral("AB7")), &list.Item(1));
    QVERIFY(list.Exists(QStringLiteral("ab7")));
    QVERIFY(!list.Exists(QStringLiteral("AB7")));
    QVERIFY(!list.Exists(QStringLiteral(" ab7")));
    QCOMPARE(list.IndexOf(QStringLiteral("300")), 2);

    Auction dup;
    dup.SetNumber(QStringLiteral("AB7"));
    try {
        // AB7 is taken by ab7, so adding it raises error 457 and leaves the list as it was.
        list.AddLoaded(dup);
        QFAIL("a second listing under a taken number was added");
    } catch (const MorvaskError& e) {
        QCOMPARE(e.Number(), 457L);
    }
    QCOMPARE(list.Count(), 3);

    // New position i takes the item at old position order[i]: {2, 0, 1} gives 300, 100, ab7.
    list.Reorder({2, 0, 1});
    QCOMPARE(list.Item(0).Number(), QStringLiteral("300"));
    QCOMPARE(list.Item(QStringLiteral("100")), &list.Item(1));
    // A repeated index, a wrong length or an index past the end throws.
    QVERIFY_THROWS_EXCEPTION(MorvaskError, list.Reorder({0, 0, 1}));
    QVERIFY_THROWS_EXCEPTION(MorvaskError, list.Reorder({0, 1}));
    QVERIFY_THROWS_EXCEPTION(MorvaskError, list.Item(3));

    QVERIFY(list.RemoveKey(QStringLiteral(" Ab7")));
    QVERIFY(!list.RemoveKey(QStringLiteral("ab7")));
    QCOMPARE(list.Count(), 2);
    QVERIFY(!list.Contains(QStringLiteral("ab7")));
    QCOMPARE(list.Item(1).Number(), QStringLiteral("100"));
    // The key is free again.
    list.AddLoaded(dup);
    QCOMPARE(list.IndexOf(QStringLiteral("ab7")), 2);
}

QTEST_GUILESS_MAIN(TestAuctionsFile)
#include "tst_auctionsfile.moc"
