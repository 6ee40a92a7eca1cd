// Cost of reading one item page of about 60 KB into a listing: everything the refresh does after the page
// has arrived (line-break clean-up, the ended check, the head cut, every reader, change detection, storing,
// the two log lines). The page is answered from memory, so no network time is counted.
// Usage: bench_itemrefresh [runs] (default 2000).
#include "SimPages.h"
#include "core/Auction.h"
#include "core/Clock.h"
#include "core/ProgramFolder.h"
#include "web/ItemReaders.h"
#include "web/ItemRefresh.h"
#include "web/Sites.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

class MemoryPage : public PageFetcher
{
public:
    QString GetHTML(const QString&) override { return page; }
    QString OpenURL(const QString&, bool&) override { return page; }
    QString page;
};

// A page shaped like today's: a long run of navigation before the price area (which so lies past
// character 32,767), then the listing, then a long description.
QString SixtyKilobytePage()
{
    SimListing l;
    l.item = QStringLiteral("3012345678");
    l.title = QStringLiteral("Brass telescope & tripod");
    l.seller = QStringLiteral("sam_seller");
    l.currency = QStringLiteral("EUR");
    l.usdPrice = Money::FromUnits(15);
    l.price = Money::FromUnits(12);
    l.startPrice = Money::FromUnits(1);
    l.bids = 7;
    l.highBidder = QStringLiteral("joe_bidder");
    l.reserve = Money::FromUnits(10);
    const DateTime now = DateTime::FromParts(2004, 2, 9, 12, 0, 0);
    l.starts = now.AddDays(-5);
    l.ends = now.AddDays(2);
    QString description;
    while (description.size() < 20000)
        description += QStringLiteral("<p>Fine brass telescope with its original case, lens caps and tripod. "
                                      "Shipped insured; see the photos below.</p>\n");
    l.description = description;
    QString page = SimPages::ItemPage(l, {QStringLiteral("http://cgi.ebay.com"), now});

    QString navigation;
    while (navigation.size() < 36000)
        navigation += QStringLiteral("<td class=\"nav\"><a href=\"http://pages.ebay.com/category/antiques/index.html\">"
                                     "Antiques &amp; Art</a></td>\n");
    page.insert(page.indexOf(QStringLiteral("<body")), navigation);
    return page;
}

// CPU time of this thread in microseconds: on a loaded machine wall time also counts the waits for a core.
double ThreadCpuMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 2000;

    QTemporaryDir home;
    SetProgramFolder(home.path());
    TestClock clock(DateTime::FromParts(2004, 2, 9, 12, 0, 0));
    SetCurrentClock(&clock);
    SetTimeDifferentialSource([] { return 3.0f; });
    MemoryPage fetcher;
    fetcher.page = SixtyKilobytePage();
    SetPageFetcher(&fetcher);

    const qsizetype priceAt = fetcher.page.indexOf(QStringLiteral("Current bid"));
    out << "page: " << fetcher.page.size() << " characters, price area at " << priceAt << Qt::endl;

    std::vector<double> whole, wholeCpu, readers;
    whole.reserve(runs);
    wholeCpu.reserve(runs);
    readers.reserve(runs);
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        Auction a;
        a.SetNumber(QStringLiteral("3012345678"));
        QElapsedTimer t;
        const double cpu = ThreadCpuMicros();
        t.start();
        ok = GetEbayAuctionData(a) && ok;
        whole.push_back(t.nsecsElapsed() / 1000.0);
        wholeCpu.push_back(ThreadCpuMicros() - cpu);

        // The seven readers alone over the same head, for comparison.
        t.restart();
        PageSearch::PageText head(fetcher.page.left(fetcher.page.indexOf(QStringLiteral("<a name=\"description"))));
        const QString number = a.Number();
        const QString currency = ParseEbayCurrency(number, head);
        GetEbayPriceInUSD(number, head);
        const QString price = GetEbayPrice(number, head, currency, QStringLiteral("."), QStringLiteral("7"));
        GetEbayBINPrice(number, head, currency, QStringLiteral("."));
        const QString seller = ParseEbaySeller(number, head.text);
        GetEbayHighBidder(number, head, seller);
        GetEbayMinimumBid(number, fetcher.page, head.text, currency, QStringLiteral("."), price, QString(), false);
        readers.push_back(t.nsecsElapsed() / 1000.0);
        if (i == 0 && (a.AuctionCurrency() != QStringLiteral("EUR") || a.Bids() != 7)) {
            out << "page not read as expected" << Qt::endl;
            return 1;
        }
    }
    out << "refreshes: " << runs << (ok ? ", all successful" : ", SOME FAILED") << Qt::endl;
    out << "whole refresh after the fetch: median " << Median(whole) << " us, 90th percentile "
        << Percentile(whole, 0.9) << " us" << Qt::endl;
    out << "  the same in CPU time:        median " << Median(wholeCpu) << " us, 90th percentile "
        << Percentile(wholeCpu, 0.9) << " us" << Qt::endl;
    out << "the seven readers alone:       median " << Median(readers) << " us, 90th percentile "
        << Percentile(readers, 0.9) << " us" << Qt::endl;
    SetPageFetcher(nullptr);
    SetCurrentClock(nullptr);
    return ok ? 0 : 1;
}
