// Fuzzes the item page readers: any text, of any size, with markers in any order must give clean results.
// Run: build with -DMORVASK_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++, then
//   fuzz_item_readers -dict=fuzz/item_readers.dict -max_len=20000 CORPUS_DIR tests/data/pages

#include "core/Auction.h"
#include "core/Clock.h"
#include "core/MorvaskError.h"
#include "core/ProgramFolder.h"
#include "web/DutchWinners.h"
#include "web/ItemReaders.h"
#include "web/ItemRefresh.h"

#include <QLocale>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QStringList& Currencies()
{
    static const QStringList list{QStringLiteral("USD"), QStringLiteral("C $"), QStringLiteral("GBP"),
                                  QStringLiteral("EUR"), QString()};
    return list;
}

// Every fetch of the refresh is answered with the fuzzed page.
class OnePage : public PageFetcher
{
public:
    QString GetHTML(const QString&) override { return page; }
    QString OpenURL(const QString&, bool&) override { return page; }
    QString page;
};

OnePage g_fetcher;
TestClock g_clock;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The readers log what they miss; keep that out of the working folder.
    static QTemporaryDir home;
    SetProgramFolder(home.path());
    QLocale::setDefault(QLocale::c());
    SetPageFetcher(&g_fetcher);
    SetCurrentClock(&g_clock);
    SetTimeDifferentialSource([] { return 3.0f; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the decoding, a locale and the readers' other arguments; the rest is the page.
    const uint8_t flags = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString page = (flags & 1) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    QLocale::setDefault((flags & 2) ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    const QString sep = (flags & 2) ? QStringLiteral(",") : QStringLiteral(".");
    const QString number = QStringLiteral("3012345678");

    PageSearch::PageText head(page);
    QString currency = ParseEbayCurrency(number, head);
    if (flags & 4)
        currency = Currencies().at((flags >> 3) % Currencies().size());
    const QString bids = (flags & 0x40) ? QStringLiteral("0") : QStringLiteral("3");
    GetEbayPriceInUSD(number, head);
    const QString price = GetEbayPrice(number, head, currency, sep, bids);
    GetEbayBINPrice(number, head, currency, sep);
    const QString seller = ParseEbaySeller(number, head.text);
    GetEbayHighBidder(number, head, seller);
    GetEbayMinimumBid(number, page, head.text, currency, sep, price, QString(), (flags & 0x80) != 0);

    DutchWinnersQuery query;
    query.Number = number;
    query.SellerID = seller;
    query.EbayID = QStringLiteral("me");
    query.CountUnitsSold = true;
    query.FeedbackLink = QStringLiteral("http://feedback/aw-cgi/eBayISAPI.dll?ViewFeedback&amp;userid=");
    DutchWinners winners;
    winners.BidCount = bids;
    try {
        ReadDutchWinnersPage(page, query, winners);
    } catch (const MorvaskError& e) {
        if (e.Number() != 6) // units that do not fit are the one error the page reader raises
            std::abort();
    }

    // The whole refresh over the page, with a record that has something to compare and to keep.
    g_fetcher.page = page;
    Auction a;
    a.SetNumber(number);
    a.SetCurrentPrice(Money::FromUnits(5));
    a.SetHighBidder(QStringLiteral("previous"));
    a.SetEndTime(QStringLiteral("2004-02-11 15:30:00"));
    a.SetMyBidStatus(QStringLiteral("PENDING"));
    a.SetMyBidWhenToPlace(DateTime::FromParts(2004, 2, 11, 15, 29, 50));
    a.SetEBayNonAuctionItem((flags & 0x10) != 0);
    a.SetTrackingProfit((flags & 0x20) != 0);
    a.SetInitialQuantity(10);
    if (flags & 0x08)
        a.SetEBayAuctionCategory(QStringLiteral("X"));
    UpdateAuctionData(a);
    return 0;
}
