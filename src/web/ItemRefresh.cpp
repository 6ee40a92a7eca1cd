#include "ItemRefresh.h"

#include "DutchWinners.h"
#include "HttpTransport.h"
#include "ItemPageMarkers.h"
#include "ItemReaders.h"
#include "ListingSource.h"
#include "ListingStore.h"
#include "PageSearch.h"
#include "RefreshReport.h"
#include "Sites.h"
#include "core/Auction.h"
#include "core/BidStatus.h"
#include "core/Clock.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/Money.h"
#include "core/MorvaskError.h"
#include "core/PageDump.h"
#include "core/ProgramFlags.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextHelpers.h"
#include "core/UiHooks.h"
#include "timekeeping/DateText.h"
#include "timekeeping/TimeZone.h"

#include <QLocale>
#include <QMutex>
#include <algorithm>
#include <array>
#include <optional>

using namespace PageSearch;
using namespace RefreshText;

namespace {

namespace M = ItemPageMarkers;

// The two IDs whose failed refreshes leave the page behind for inspection.
constexpr std::array<const char16_t*, 2> kDiagnosticIds{u"zanqivorpelut", u"muskelotraviandequoryx"};

QString Str(const char16_t* s)
{
    return QString::fromUtf16(s);
}

class TransportFetcher : public PageFetcher
{
public:
    QString GetHTML(const QString& url) override { return ::GetHTML(url); }
    QString OpenURL(const QString& url, bool& mature) override { return ::OpenURL(url, mature); }
};

PageFetcher* g_fetcher = nullptr;
AdultSignIn* g_adult = nullptr;
std::function<float()> g_timeDifferential;

float SettingsTimeDifferential()
{
    const Settings& s = CurrentSettings();
    TimeZoneOptions options;
    options.UseUserTimeZoneOffset = s.UseUserTimeZoneOffset;
    options.UserTimeZoneOffset = s.UserTimeZoneOffset;
    options.UserTimeZoneOffsetBehind = s.UserTimeZoneOffsetBehind;
    options.AdjustForDaylightSavingsTime = s.AdjustForDaylightSavingsTime;
    options.Ctry = s.Ctry;
    return TimeDifferential(options);
}

[[noreturn]] void TypeMismatch()
{
    throw MorvaskError(13, Str(kContext), QStringLiteral("Type mismatch"));
}

QString Numeric(QString text)
{
    return RemoveNonNumeric(text);
}

// Whether the page holds any of the ended wordings. All but one share "nded": the page is read once for that
// and once for the other, each wording tried where it would stand, instead of once per wording.
bool AnyEnded(const QString& page)
{
    const QStringView shared(u"nded");
    for (qsizetype p = IndexOf(page, shared); p >= 0; p = IndexOf(page, shared, p + 1)) {
        for (const char16_t* m : M::kEnded) {
            const QStringView wording(m);
            const qsizetype at = wording.indexOf(shared);
            if (at >= 0 && p >= at && QStringView(page).sliced(p - at).startsWith(wording))
                return true;
        }
    }
    for (const char16_t* m : M::kEnded) {
        if (!QStringView(m).contains(shared) && Contains(page, m))
            return true;
    }
    return false;
}

qsizetype DescriptionStart(const PageText& page)
{
    qsizetype p = Find(page.upper, M::DescriptionAnchor);
    if (p < 0)
        p = Find(page.upper, M::DescAnchor);
    if (p < 0)
        p = Find(page.text, M::VehicleDescription);
    if (p < 0)
        p = Find(page.upper, M::BoldDescription);
    if (p < 0)
        p = Find(page.text, M::SellerAssumes);
    return p;
}

// The bid count text before a marker: the text after the first ">" at or after `lookBack` characters
// before it; nullopt when no such ">" stands before the marker.
std::optional<QString> BidCountBefore(const QString& head, qsizetype p, qsizetype lookBack,
                                      const char16_t* open, qsizetype skip)
{
    const qsizetype g = Find(head, open, p - lookBack);
    if (g < 0 || g + skip > p)
        return std::nullopt;
    return Numeric(head.mid(g + skip, p - g - skip));
}

void WriteRefreshProblem(const QString& number, const QString& page)
{
    const QString id = CurrentSettings().EbayID.trimmed().toLower();
    bool diagnostic = false;
    for (const char16_t* d : kDiagnosticIds)
        diagnostic = diagnostic || id == QStringView(d);
    if (!diagnostic)
        return;
    PageDump::Write(PageDump::PathFor(Str(kDumpPrefix), number, Str(kDumpStampFormat)), page);
}

// What the end of a refresh needs, kept even when an error cut the refresh short.
struct Reading
{
    QString url;
    QString page; // the cleaned page
    bool success = false;
};

// The mature-audiences session is one for the whole program: its login and its reads go one at a time, also
// when listings are read in parallel.
QMutex g_matureSession;

// Reads the item page into r.page, through the mature-audiences session for an adult listing; a page that
// claims the listing has ended is read up to three times before the claim is taken. True when the page came
// through the mature-audiences session; *adult when eBay asked for the adult login (the listing is in the
// adult category from now on).
bool FetchItemPage(const Auction& a, Reading& r, bool* adult)
{
    const Settings& settings = CurrentSettings();
    const QString context = Str(kContext);
    r.url = ItemPageUrl(a.Number().trimmed());
    LogIt(context, Str(kGetting) + r.url + Str(kEllipsis));

    const QString userId = (a.MyBidUserID().trimmed().isEmpty() ? settings.EbayID : a.MyBidUserID()).trimmed();
    // A password goes to eBay as it was typed: blanks around it are part of it.
    const QString password = a.MyBidPassword().trimmed().isEmpty() ? settings.EbayPW : a.MyBidPassword();
    PageFetcher& fetcher = ThePageFetcher();
    AdultSignIn& signIn = TheAdultSignIn();
    auto adultLogin = [&] {
        QString u = UrlEncode(userId);
        QString p = UrlEncode(password);
        signIn.AdultLogin(u, p);
    };

    bool mature = false;
    if (a.EBayAuctionCategory() != u"X") {
        r.page = CleanHTML(fetcher.GetHTML(r.url));
    } else {
        QMutexLocker session(&g_matureSession);
        if (!signIn.HasMatureCredentials())
            adultLogin();
        mature = true;
        r.page = CleanHTML(fetcher.OpenURL(r.url, mature));
        mature = true;
    }

    if (Contains(r.page, M::AdultLogin1) || Contains(r.page, M::AdultLogin2)) {
        QMutexLocker session(&g_matureSession);
        signIn.ClearMatureCredentials();
        adultLogin();
        *adult = true;
        mature = true;
        r.page = CleanHTML(fetcher.OpenURL(r.url, mature));
        mature = true;
    }

    if (!mature)
        r.page = ListingStore::ConfirmEnded<QString>(
            r.page, [&] { return CleanHTML(fetcher.GetHTML(r.url)); }, &AnyEnded);
    return mature;
}

// The page head: everything before the seller's own description, where almost every marker is searched.
// The head views the page's buffers, so the page must outlive it.
PageText PageHead(const PageText& page)
{
    const qsizetype descriptionAt = DescriptionStart(page);
    if (descriptionAt < 0)
        return page;
    PageText head;
    // The head keeps the marker's first character: a title that runs straight into the description anchor
    // still finds its closing "<".
    const qsizetype headSize = descriptionAt + 1;
    // Views of the page's own buffers, which stay unchanged for the rest of the refresh: a 60 KB page is not
    // copied twice more. A reader that changes the head makes its own copy.
    head.text = QString::fromRawData(page.text.constData(), headSize);
    head.upper = QString::fromRawData(page.upper.constData(), headSize);
    return head;
}

// The first verdict on the kind of listing: true for a fixed-price or store listing.
bool ReadListingKind(const PageText& page, const PageText& head)
{
    qsizetype quantityAt = Find(head.text, M::QuantityFont1);
    if (quantityAt < 0)
        quantityAt = Find(head.text, M::QuantityFont2);
    if (quantityAt < 0)
        quantityAt = Find(head.text, M::HistoryFont);
    bool nonAuction = false;
    if (quantityAt < 0) {
        quantityAt = Find(head.text, M::QuantityFont3);
        if (quantityAt >= 0 || Contains(head.text, M::NumberOfBids))
            nonAuction = false;
        else if (Contains(head.upper, M::CurrentBidUpper) || Contains(head.upper, M::StartingBidUpper))
            nonAuction = false;
        else
            nonAuction = !Contains(head.text, M::WinningBidders);
    }
    const qsizetype q = quantityAt < 0 ? 0 : quantityAt + 1;
    if (!Contains(page.text, M::CurrentBidColon) && !Contains(head.text, M::BidsFont) &&
        !Contains(head.text, M::StartingBidColon) && Mid(head.upper, q, 200).contains(QStringView(M::AvailableUpper))) {
        if (!Contains(head.text, M::WinningBidders))
            nonAuction = true;
    }
    return nonAuction;
}

// An invalid or cancelled listing is stored as such; true when the page says so.
bool StoreIfInvalid(Auction& a, const PageText& head)
{
    if (!Contains(head.text, M::InvalidItem) || !Contains(head.text, M::NotInDatabase))
        return false;
    ListingStore::StoreInvalid(a);
    return true;
}

// eBay refused the request; true (and logged) when the page says so.
bool IsBlocked(const PageText& head, const Reading& r)
{
    if (!Contains(head.text, M::FirewallError))
        return false;
    LogIt(Str(kContext), Str(kProblem) + r.url + Str(kFirewall));
    return true;
}

void MarkMotorsListing(Auction& a, const PageText& head)
{
    if (Contains(head.text, M::MotorsItem) || Contains(head.text, EbayMotorsItemMarker()) ||
        Contains(head.text, M::MotorsAlt))
        a.SetEBayAuctionCategory(QStringLiteral("M"));
}

// End time, from the page title: "(Ends Feb-09-04 17:30:00 PST) - Title". Finding it makes the refresh a
// success so far; a marker that is missing fails the refresh, and reading goes on: what was read is stored.
void ReadEndTime(const PageText& head, const QString& trimmedNumber, ListingValues& v, Reading& r)
{
    const qsizetype endsAt = Find(head.text, M::Ends);
    const qsizetype endsClose = endsAt < 0 ? -1 : Find(head.text, M::EndsClose, endsAt + 6);
    if (const qsizetype p = endsAt, close = endsClose; close >= 0 && close - p - 10 >= 0) {
        const QString text = head.text.mid(p + 6, close - p - 10).trimmed();
        v.endTime = EbayDateToDateTime(text);
        if (!v.endTime)
            TypeMismatch();
        r.success = true;
    } else {
        LogIt(Str(kContext), Str(kNoCloseTime) + trimmedNumber);
        r.success = false;
    }
}

void ReadTitle(const PageText& head, const QString& trimmedNumber, ListingValues& v, Reading& r)
{
    const qsizetype titleAt = Find(head.text, M::TitleDash);
    const std::optional<QString> titleText =
        titleAt < 0 ? std::nullopt : UpTo(head.text, titleAt + 3, M::TagStart);
    if (titleText) {
        v.title = titleText->trimmed();
    } else {
        LogIt(Str(kContext), Str(kNoDescription) + trimmedNumber);
        r.success = false;
    }
}

// The reading of the price in US dollars takes the non-breaking spaces out of the head for the steps after it.
void ReadCurrency(const QString& number, PageText& head, ListingValues& v)
{
    v.separator = LocaleDecimalSeparator();
    v.currency = ParseEbayCurrency(number, head);
    if (v.currency != QStringView(ItemReaderText::kUSD))
        v.priceInUSD = GetEbayPriceInUSD(number, head);
}

void ReadBidCount(const Auction& a, const PageText& head, ListingValues& v, Reading& r)
{
    std::optional<QString> bidCountRead;
    if (v.nonAuction) {
        bidCountRead = QStringLiteral("-1");
    } else if (const qsizetype p = Find(head.text, M::BidsLink); p >= 0) {
        bidCountRead = BidCountBefore(head.text, p, 10, M::TagEnd, 1);
    } else if (const qsizetype p2 = Find(head.text, M::BidsFont); p2 >= 0) {
        bidCountRead = BidCountBefore(head.text, p2, 25, M::TagEnd, 1);
    } else if (const qsizetype p3 = Find(head.text, M::BidLink); p3 >= 0) {
        bidCountRead = BidCountBefore(head.text, p3, 10, M::QuoteTagEnd, 1);
    } else {
        bidCountRead = QStringLiteral("0");
    }
    // A count that cannot be cut out keeps the stored one, so the failed read flags no change of bids.
    if (!bidCountRead)
        r.success = false;
    v.bidCount = bidCountRead.value_or(QString::number(a.Bids()));
}

// The price, the Buy It Now price and the price in US dollars; false when the page gives no price, which
// ends the refresh with nothing stored.
bool ReadPrices(const Auction& a, const QString& number, const PageText& head, ListingValues& v)
{
    v.price = GetEbayPrice(number, head, v.currency, v.separator, v.bidCount);
    if (v.price.isEmpty())
        return false;
    v.buyItNow = v.nonAuction || a.EBayNonAuctionItem() ? v.price
                                                        : GetEbayBINPrice(number, head, v.currency, v.separator);
    if (v.currency == QStringView(ItemReaderText::kUSD))
        v.priceInUSD = Numeric(v.price);
    return true;
}

QString ReadReserve(const PageText& head)
{
    if (Contains(head.text, M::ReserveNotYetMet) || Contains(head.text, M::ReserveNotMet))
        return QStringLiteral("RESERVE NOT MET");
    if (Contains(head.upper, M::ReserveMetUpper))
        return QStringLiteral("RESERVE MET");
    return QString();
}

void ReadTimeLeft(const PageText& head, const QString& trimmedNumber, ListingValues& v, Reading& r)
{
    if (Contains(head.text, M::PurchasedWith)) {
        v.timeLeft = Str(ListingText::kItemEnded);
    } else if (const qsizetype p = Find(head.text, M::TimeLeft); p >= 0) {
        const qsizetype b = Find(head.upper, M::BoldUpper, p);
        bool read = false;
        if (b >= 0) {
            const QString near = Mid(head.text, b + 3, 100);
            if (near.contains(QStringView(M::AuctionEnded)) || near.contains(QStringView(M::ItemHasEnded)) ||
                near.contains(QStringView(M::AuctionHasEnded)) ||
                Contains(head.text, M::ThisAuctionHasEnded) || Contains(head.text, M::BiddingIsClosed)) {
                v.timeLeft = Str(ListingText::kItemEnded);
                read = true;
            } else if (const std::optional<QString> text = UpTo(head.text, b + 3, M::TagStart)) {
                v.timeLeft = text->trimmed();
                read = true;
            }
        }
        if (!read) {
            LogIt(Str(kContext), Str(kNoTimeLeft) + trimmedNumber);
            r.success = false;
        }
    } else if (v.nonAuction) {
        v.timeLeft = Contains(head.text, M::EndedColon) || Contains(head.text, M::BoldItemHasEnded)
                         ? Str(ListingText::kItemEnded)
                         : Str(ItemReaderText::kNA);
    } else if (Contains(head.text, M::EndedColon)) {
        v.timeLeft = Str(ListingText::kItemEnded);
    } else {
        LogIt(Str(kContext), Str(kNoTimeLeft) + trimmedNumber);
        r.success = false;
    }
}

void ReadQuantity(const Auction& a, const PageText& head, ListingValues& v, Reading& r)
{
    qsizetype f = Find(head.text, M::QuantityLabel1);
    if (f < 0)
        f = Find(head.text, M::QuantityLabel2);
    if (f < 0)
        f = Find(head.text, M::QuantityLabel3);
    if (f >= 0) {
        const qsizetype s = Find(head.text, M::SizeTwo, f);
        const std::optional<QString> text = s < 0 ? std::nullopt : UpTo(head.text, s + 9, M::FontEnd);
        if (text) {
            v.quantityValueAt = s + 9;
            v.quantity = PageNumbers::ToInt32(Numeric(*text));
        } else {
            // The label without its value: the stored quantity stands.
            v.quantity = a.Quantity();
            r.success = false;
        }
    } else {
        v.quantity = a.EBayNonAuctionItem() ? a.Quantity() : 1;
    }
}

// The verdict on the kind of listing once more, from the time left and the quantity.
void SecondLookAtKind(const Auction& a, const PageText& head, ListingValues& v)
{
    if ((v.timeLeft == Str(ListingText::kItemEnded) && a.EBayNonAuctionItem()) ||
        (v.quantityValueAt >= 0 && Mid(head.text, v.quantityValueAt, 25).contains(QStringView(M::Available)) &&
         !Contains(head.text, M::PlaceBid))) {
        if (!Contains(head.text, M::WinningBidders))
            v.nonAuction = true;
    }
}

// Several winners: the multi-winner page may supply the bid count, the quantity, the high bidder and the
// units sold.
void ReadSeveralWinners(const Auction& a, const PageText& head, ListingValues& v)
{
    const QString highUpper = v.highBidder.trimmed().toUpper();
    if (!((!v.nonAuction && a.Quantity() >= 2) || highUpper == QStringView(M::SeeHighBidders) ||
          highUpper == QStringView(M::SeeWinningBiddersList) || (!v.nonAuction && v.quantity >= 2) ||
          Contains(head.text, M::WinningBiddersList) || Contains(head.text, M::Purchases)))
        return;
    PageFetcher& fetcher = ThePageFetcher();
    const QString winnersUrl = DutchHighBidderUrl(a.Number().trimmed());
    bool winnersMature = v.mature;
    const QString winnersPage =
        v.mature ? fetcher.OpenURL(winnersUrl, winnersMature) : fetcher.GetHTML(winnersUrl);
    DutchWinnersQuery query;
    query.Number = a.Number();
    query.SellerID = v.seller;
    query.EbayID = CurrentSettings().EbayID;
    query.MyBidUserID = a.MyBidUserID();
    query.CountUnitsSold = a.TrackingProfit() && !a.EBayNonAuctionItem();
    query.FeedbackLink = FeedbackMarker();
    DutchWinners winners;
    winners.BidCount = v.bidCount;
    winners.Quantity = v.quantity;
    winners.HighBidder = v.highBidder;
    ReadDutchWinnersPage(winnersPage, query, winners);
    v.bidCount = winners.BidCount;
    v.quantity = winners.Quantity;
    v.highBidder = winners.HighBidder;
    v.unitsSold = winners.UnitsSold;
}

// The seller and the high bidder, with what the multi-winner page adds, and the units sold.
void ReadPeople(const Auction& a, const PageText& head, ListingValues& v)
{
    v.seller = ParseEbaySeller(a.Number(), head.text);
    v.highBidder = v.nonAuction && v.quantity > 1 ? QString() : GetEbayHighBidder(a.Number(), head, v.seller);
    v.unitsSold = 0;
    ReadSeveralWinners(a, head, v);
    ListingStore::CountUnitsSold(a, v);
    ListingStore::KeepPreviousHighBidder(a, v);
}

// The refresh stays a success only with a minimum bid that is a number and a seller.
void ReadMinimumBid(const Auction& a, const PageText& page, const PageText& head, ListingValues& v, Reading& r)
{
    v.minimumBid = GetEbayMinimumBid(a.Number(), page.text, head.text, v.currency, v.separator, v.price,
                                     v.timeLeft, v.nonAuction);
    if (!PageNumbers::IsNumber(v.minimumBid)) {
        LogIt(Str(kContext), Str(kNoMinBid) + a.Number().trimmed());
        r.success = false;
    } else if (v.seller.isEmpty()) {
        r.success = false;
    }
}

// Title entities, and the locale's decimal separator in the amounts.
void CleanUpValues(ListingValues& v)
{
    for (const auto& [entity, character] : M::kTitleEntities)
        v.title = v.title.replace(Str(entity), Str(character)).trimmed();
    ListingStore::LocaliseAmounts(v);
}

// What the page source reads of a listing: its page, and how it came.
class PageRead : public ListingRead
{
public:
    Reading r;
    bool mature = false;      // through the mature-audiences session
    bool becameAdult = false; // eBay asked for the adult login
};

// Stores what the page shows, step by step in the order the page is read; `r` keeps what the end of the
// refresh needs even after an error.
void StorePage(Auction& a, PageRead& read)
{
    Reading& r = read.r;
    ListingValues v;
    v.mature = read.mature;
    if (read.becameAdult)
        a.SetEBayAuctionCategory(QStringLiteral("X"));
    const PageText page(r.page);
    PageText head = PageHead(page);
    const QString number = a.Number();
    const QString trimmedNumber = number.trimmed();

    v.nonAuction = ReadListingKind(page, head);
    if (StoreIfInvalid(a, head) || IsBlocked(head, r)) {
        r.success = false;
        return;
    }
    v.live = Contains(head.text, M::EbayLive);
    v.liveEnded = v.live && Contains(page.text, M::BiddingHasEndedBold);
    MarkMotorsListing(a, head);
    ReadEndTime(head, trimmedNumber, v, r);
    ReadTitle(head, trimmedNumber, v, r);

    ReadCurrency(number, head, v);
    ReadBidCount(a, head, v, r);
    if (!ReadPrices(a, number, head, v)) {
        r.success = false;
        return;
    }
    v.reserve = ReadReserve(head);

    ReadTimeLeft(head, trimmedNumber, v, r);
    ReadQuantity(a, head, v, r);
    SecondLookAtKind(a, head, v);

    ReadPeople(a, head, v);
    ReadMinimumBid(a, page, head, v, r);

    CleanUpValues(v);
    ListingStore::DetectChanges(a, v);
    ListingStore::StoreValues(a, v, read.started);
}

// The item pages as a source of listings.
class PageSource : public ListingSource
{
public:
    std::unique_ptr<ListingRead> Read(const Auction& a) override
    {
        auto read = std::make_unique<PageRead>();
        read->started = LocalNow();
        try {
            read->mature = FetchItemPage(a, read->r, &read->becameAdult);
        } catch (const std::exception& e) {
            LogIt(Str(kContext), Str(kProblem) + read->r.url + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
        }
        return read;
    }

    bool Apply(Auction& a, ListingRead& base) override
    {
        auto& read = static_cast<PageRead&>(base);
        Reading& r = read.r;
        try {
            StorePage(a, read);
        } catch (const MorvaskError& e) {
            LogIt(Str(kContext), Str(kProblem) + r.url + QStringLiteral(": ") + e.Description());
            WriteRefreshProblem(a.Number(), r.page);
            return false;
        } catch (const std::exception& e) {
            LogIt(Str(kContext), Str(kProblem) + r.url + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
            WriteRefreshProblem(a.Number(), r.page);
            return false;
        }
        if (!r.success)
            WriteRefreshProblem(a.Number(), r.page);
        LogIt(Str(kContext), Str(kRetrieved) + r.url + Str(kEllipsis));
        return r.success;
    }
};

} // namespace

PageFetcher& ThePageFetcher()
{
    static TransportFetcher transport;
    return g_fetcher ? *g_fetcher : transport;
}

void SetPageFetcher(PageFetcher* fetcher)
{
    g_fetcher = fetcher;
}

AdultSignIn& TheAdultSignIn()
{
    static AdultSignIn none;
    return g_adult ? *g_adult : none;
}

void SetAdultSignIn(AdultSignIn* signIn)
{
    g_adult = signIn;
}

float RefreshTimeDifferential()
{
    return g_timeDifferential ? g_timeDifferential() : SettingsTimeDifferential();
}

void SetTimeDifferentialSource(std::function<float()> source)
{
    g_timeDifferential = std::move(source);
}

QString GeneralDateText(const DateTime& value)
{
    const QLocale locale;
    QString text = locale.toString(value.Date(), QLocale::ShortFormat);
    if (value.Time() == QTime(0, 0))
        return text;
    return text + u' ' + locale.toString(value.Time(), Formats::TimeFormatWithSeconds(locale));
}

ListingSource& PageListingSource()
{
    static PageSource source;
    return source;
}

bool GetEbayAuctionData(Auction& auction)
{
    return RefreshThrough(TheListingSource(), auction);
}

bool UpdateAuctionData(Auction& auction)
{
    try {
        bool read = true;
        // An ended fixed-price listing still owed its final refresh is handed on; it is not fetched either.
        if (!ListingRules::HasEnded(auction) ||
            (auction.EBayNonAuctionItem() && !auction.EBayNonAuctionFinalRefreshDone()))
            read = GetEbayAuctionData(auction);
        // An ended listing's final state is reported too: one that ended before its file had a price history
        // joins it so.
        if (read)
            ReportRefreshed(auction);
        return read;
    } catch (const MorvaskError& e) {
        LogError(Str(kUpdateContext), e);
    } catch (const std::exception& e) {
        LogError(Str(kUpdateContext), e);
    }
    return false;
}
