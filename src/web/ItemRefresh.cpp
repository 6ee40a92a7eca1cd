#include "ItemRefresh.h"

#include "DutchWinners.h"
#include "HttpTransport.h"
#include "ItemPageMarkers.h"
#include "ItemReaders.h"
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

// Texts are stored with line breaks as blanks and trimmed.
QString Stored(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
}

Money ToMoney(const QString& text, const QString& separator)
{
    const auto m = Money::Parse(text, separator);
    if (!m)
        TypeMismatch();
    return *m;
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

// The values one page yields, on their way into the record.
struct ItemValues
{
    bool mature = false;     // the page came through the mature-audiences session
    bool nonAuction = false; // a fixed-price or store listing
    bool live = false;       // an eBay Live listing
    std::optional<DateTime> endTime;
    QString title;
    QString separator; // the locale's decimal separator
    QString currency;
    QString priceInUSD;
    QString bidCount;
    QString price;
    QString buyItNow;
    QString reserve;
    QString timeLeft;
    qint32 quantity = 0;
    qsizetype quantityValueAt = -1; // where the quantity's value starts in the head, -1 when none was read
    QString seller;
    QString highBidder;
    qint16 unitsSold = 0;
    QString minimumBid;
};

const QString& ItemEnded()
{
    static const QString text = QStringLiteral("Item Ended");
    return text;
}

void AlertEndTimeMoved(Auction& a, const DateTime& oldEnd, const DateTime& newEnd)
{
    const QString number = a.Number();
    LogIt(Str(kContext), Str(kAlertingUser));
    Ui().RaiseAlert(Str(kEndTimeAlert) + number + QStringLiteral(" has changed from ") + GeneralDateText(oldEnd) +
                    QStringLiteral(" to ") + GeneralDateText(newEnd) + u'!');
    const QString stamp = QStringLiteral("YYYYMMDDHHMMSS");
    const DateTime snipe = a.MyBidWhenToPlace();
    if (Formats::FormatDate(snipe, stamp) <= Formats::FormatDate(newEnd, stamp)) {
        if (snipe.SecsTo(newEnd) > 60)
            Ui().RaiseAlert(Str(kAdjustLater) + number + Str(kAdjustLaterEnd));
    } else {
        Ui().RaiseAlert(Str(kChangeEarlier) + number + Str(kChangeEarlierEnd));
    }
}

// Reads the item page into r.page, through the mature-audiences session for an adult listing; a page that
// claims the listing has ended is read up to three times before the claim is taken. True when the page came
// through the mature-audiences session.
bool FetchItemPage(Auction& a, Reading& r)
{
    const Settings& settings = CurrentSettings();
    const QString context = Str(kContext);
    r.url = ItemPageUrl(a.Number().trimmed());
    LogIt(context, Str(kGetting) + r.url + Str(kEllipsis));

    const QString userId = (a.MyBidUserID().trimmed().isEmpty() ? settings.EbayID : a.MyBidUserID()).trimmed();
    // A password goes to eBay as it was typed: blanks around it are part of it.
    const QString password = a.MyBidPassword().trimmed().isEmpty() ? settings.EbayPW : a.MyBidPassword();
    PageFetcher& fetcher = ThePageFetcher();
    AdultSignIn& adult = TheAdultSignIn();
    auto adultLogin = [&] {
        QString u = UrlEncode(userId);
        QString p = UrlEncode(password);
        adult.AdultLogin(u, p);
    };

    bool mature = false;
    if (a.EBayAuctionCategory() != u"X") {
        r.page = CleanHTML(fetcher.GetHTML(r.url));
    } else {
        if (!adult.HasMatureCredentials())
            adultLogin();
        mature = true;
        r.page = CleanHTML(fetcher.OpenURL(r.url, mature));
        mature = true;
    }

    if (Contains(r.page, M::AdultLogin1) || Contains(r.page, M::AdultLogin2)) {
        adult.ClearMatureCredentials();
        adultLogin();
        a.SetEBayAuctionCategory(QStringLiteral("X"));
        mature = true;
        r.page = CleanHTML(fetcher.OpenURL(r.url, mature));
        mature = true;
    }

    if (!mature && AnyEnded(r.page)) {
        LogIt(context, Str(kIndicatesEnded));
        LogIt(context, Str(kDoubleChecking));
        r.page = CleanHTML(fetcher.GetHTML(r.url));
        if (AnyEnded(r.page)) {
            LogIt(context, Str(kTripleChecking));
            r.page = CleanHTML(fetcher.GetHTML(r.url));
            LogIt(context, AnyEnded(r.page) ? Str(kGenuinelyOver) : Str(kNotOverThird));
        } else {
            LogIt(context, Str(kNotOverSecond));
        }
    }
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
    a.SetDescription(Str(kInvalidDescription));
    a.SetCurrentPrice(Money());
    a.SetPriceInUSD(Money());
    a.SetMinimumBid(Money());
    a.SetCurrentProfit(Money());
    a.SetBids(0);
    a.SetQuantity(0);
    a.SetTimeRemaining(Str(ItemReaderText::kNA));
    a.SetEndTime(LocalNow().ToText());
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
void ReadEndTime(const PageText& head, const QString& trimmedNumber, ItemValues& v, Reading& r)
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

void ReadTitle(const PageText& head, const QString& trimmedNumber, ItemValues& v, Reading& r)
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
void ReadCurrency(const QString& number, PageText& head, ItemValues& v)
{
    v.separator = LocaleDecimalSeparator();
    v.currency = ParseEbayCurrency(number, head);
    if (v.currency != QStringView(ItemReaderText::kUSD))
        v.priceInUSD = GetEbayPriceInUSD(number, head);
}

void ReadBidCount(const Auction& a, const PageText& head, ItemValues& v, Reading& r)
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
bool ReadPrices(const Auction& a, const QString& number, const PageText& head, ItemValues& v)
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

void ReadTimeLeft(const PageText& head, const QString& trimmedNumber, ItemValues& v, Reading& r)
{
    if (Contains(head.text, M::PurchasedWith)) {
        v.timeLeft = ItemEnded();
    } else if (const qsizetype p = Find(head.text, M::TimeLeft); p >= 0) {
        const qsizetype b = Find(head.upper, M::BoldUpper, p);
        bool read = false;
        if (b >= 0) {
            const QString near = Mid(head.text, b + 3, 100);
            if (near.contains(QStringView(M::AuctionEnded)) || near.contains(QStringView(M::ItemHasEnded)) ||
                near.contains(QStringView(M::AuctionHasEnded)) ||
                Contains(head.text, M::ThisAuctionHasEnded) || Contains(head.text, M::BiddingIsClosed)) {
                v.timeLeft = ItemEnded();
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
                         ? ItemEnded()
                         : Str(ItemReaderText::kNA);
    } else if (Contains(head.text, M::EndedColon)) {
        v.timeLeft = ItemEnded();
    } else {
        LogIt(Str(kContext), Str(kNoTimeLeft) + trimmedNumber);
        r.success = false;
    }
}

void ReadQuantity(const Auction& a, const PageText& head, ItemValues& v, Reading& r)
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
void SecondLookAtKind(const Auction& a, const PageText& head, ItemValues& v)
{
    if ((v.timeLeft == ItemEnded() && a.EBayNonAuctionItem()) ||
        (v.quantityValueAt >= 0 && Mid(head.text, v.quantityValueAt, 25).contains(QStringView(M::Available)) &&
         !Contains(head.text, M::PlaceBid))) {
        if (!Contains(head.text, M::WinningBidders))
            v.nonAuction = true;
    }
}

// Several winners: the multi-winner page may supply the bid count, the quantity, the high bidder and the
// units sold.
void ReadSeveralWinners(const Auction& a, const PageText& head, ItemValues& v)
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
void ReadPeople(const Auction& a, const PageText& head, ItemValues& v)
{
    v.seller = ParseEbaySeller(a.Number(), head.text);
    v.highBidder = v.nonAuction && v.quantity > 1 ? QString() : GetEbayHighBidder(a.Number(), head, v.seller);
    v.unitsSold = 0;
    ReadSeveralWinners(a, head, v);
    if (a.EBayNonAuctionItem() && !a.EBayNonAuctionFinalRefreshDone()) {
        const qint64 sold = qint64(a.InitialQuantity()) - v.quantity;
        if (sold < -32768 || sold > 32767)
            throw MorvaskError(6, Str(kContext), QStringLiteral("Overflow"));
        v.unitsSold = static_cast<qint16>(sold);
    }
    if (v.highBidder.isEmpty() && !v.seller.isEmpty()) {
        const QString previous = a.HighBidder().trimmed();
        if (!previous.isEmpty() && previous != QStringView(M::EbayPayments))
            v.highBidder = previous;
    }
}

// The refresh stays a success only with a minimum bid that is a number and a seller.
void ReadMinimumBid(const Auction& a, const PageText& page, const PageText& head, ItemValues& v, Reading& r)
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
void CleanUpValues(ItemValues& v)
{
    for (const auto& [entity, character] : M::kTitleEntities)
        v.title = v.title.replace(Str(entity), Str(character)).trimmed();
    v.price.replace(u'.', v.separator);
    v.priceInUSD.replace(u'.', v.separator);
    if (v.nonAuction)
        v.minimumBid = v.price;
    v.minimumBid.replace(u'.', v.separator);
}

// Sets the listing's change flag when bids, price or quantity changed or the user has just won.
void DetectChanges(Auction& a, ItemValues& v)
{
    if (!ProgramFlags::LoadingAuctions) {
        const qint16 bids = PageNumbers::IsNumber(v.bidCount) ? PageNumbers::ToInt16(v.bidCount) : qint16(0);
        const Money newPrice = Money::Parse(v.price, v.separator).value_or(Money());
        if (!a.CurrentPrice().IsZero() && !v.title.isEmpty() &&
            (bids != a.Bids() || newPrice != a.CurrentPrice() || v.quantity != a.Quantity()))
            a.SetBidsChangeFlag(true);
    }
    const QString crlf = QStringLiteral("\r\n");
    v.timeLeft.replace(crlf, QStringLiteral(" "));
    v.highBidder.replace(crlf, QStringLiteral(" "));
    v.reserve.replace(crlf, QStringLiteral(" "));
    const Settings& settings = CurrentSettings();
    if ((v.timeLeft == QStringView(M::AuctionEnded) || v.timeLeft == ItemEnded()) &&
        a.TimeRemaining().trimmed() != ItemEnded() && !v.highBidder.isEmpty() &&
        (v.highBidder == a.MyBidUserID().trimmed() || v.highBidder == settings.EbayID.trimmed()) &&
        v.reserve != u"RESERVE NOT MET")
        a.SetBidsChangeFlag(true);
}

// Stores the values, in this order: an error part-way leaves the fields stored so far with their new values.
void StoreValues(Auction& a, const PageText& page, const ItemValues& v, const DateTime& started)
{
    a.SetDescription(Stored(v.title));
    a.SetQuantity(v.quantity);
    a.SetCurrentPrice(ToMoney(Stored(v.price), v.separator));
    a.SetPriceInUSD(ToMoney(Stored(QString(v.priceInUSD).remove(u')')), v.separator));
    a.SetMinimumBid(ToMoney(Stored(v.minimumBid), v.separator));
    a.SetBids(PageNumbers::ToInt16(Stored(v.bidCount)));

    QString timeRemaining = v.timeLeft;
    if (timeRemaining.toUpper() == QStringView(M::SellerInformationUpper))
        timeRemaining = QStringLiteral("0 mins 0 secs");
    if (v.live) {
        if (Contains(page.text, M::BiddingHasEndedBold))
            timeRemaining = ItemEnded();
        else if (v.endTime)
            timeRemaining = Formats::FormatDate(*v.endTime, QStringLiteral("mm/d/yy hh:mm:ss")) + QStringLiteral(" PST");
    }
    a.SetTimeRemaining(Stored(timeRemaining));

    // Without an end time on the page the stored one stands: the zero date would be no end time at all.
    if (v.endTime) {
        const QString remaining = a.TimeRemaining().trimmed();
        if ((remaining.isEmpty() || remaining == u"N/A") &&
            LocalNow().AddHours(RefreshTimeDifferential()) > *v.endTime)
            a.SetTimeRemaining(ItemEnded());

        const QString stored = a.EndTime().trimmed();
        const auto oldEnd = DateTime::FromText(stored);
        if (oldEnd && oldEnd->ToText() != v.endTime->ToText()) {
            LogIt(Str(kContext), Str(kEndTimeChanged) + a.EndTime() + QStringLiteral(" to ") + v.endTime->ToText() + u'!');
            if (BidStatus::IsPending(a))
                AlertEndTimeMoved(a, *oldEnd, *v.endTime);
        }
        a.SetEndTime(v.endTime->ToText());
    }
    a.SetHighBidder(Stored(v.highBidder));
    a.SetSeller(Stored(QString(v.seller).replace(QStringLiteral("%24"), QStringLiteral("$"))));
    a.SetReserveStatus(Stored(v.reserve));
    if (a.TrackingProfit())
        a.CurrentProfit(); // reading it runs the profit calculation
    a.SetUnitsSold(v.unitsSold);
    a.SetAuctionCurrency(Stored(v.currency));
    if (!v.live)
        a.SetEBayNonAuctionItem(v.nonAuction);
    a.SetEBayNonAuctionFinalRefreshDone(false);
    a.SetBuyItNowPrice(Stored(v.buyItNow));
    a.SetLastRefreshSeconds(static_cast<qint32>(std::max<int64_t>(1, started.SecsTo(LocalNow()))));
}

// Reads the page and stores the listing, step by step in the order the page is read; `r` keeps what the end
// of the refresh needs even after an error.
void Refresh(Auction& a, Reading& r)
{
    const DateTime started = LocalNow();
    // An ended listing is not read again.
    if (a.TimeRemaining().toUpper().contains(u"END")) {
        r.success = true;
        return;
    }
    ItemValues v;
    v.mature = FetchItemPage(a, r);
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
    DetectChanges(a, v);
    StoreValues(a, page, v, started);
}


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

bool GetEbayAuctionData(Auction& auction)
{
    Reading r;
    try {
        Refresh(auction, r);
    } catch (const MorvaskError& e) {
        LogIt(Str(kContext), Str(kProblem) + r.url + QStringLiteral(": ") + e.Description());
        WriteRefreshProblem(auction.Number(), r.page);
        return false;
    } catch (const std::exception& e) {
        LogIt(Str(kContext), Str(kProblem) + r.url + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
        WriteRefreshProblem(auction.Number(), r.page);
        return false;
    }
    if (!r.success)
        WriteRefreshProblem(auction.Number(), r.page);
    LogIt(Str(kContext), Str(kRetrieved) + r.url + Str(kEllipsis));
    return r.success;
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
