#include "ItemRefresh.h"

#include "DutchWinners.h"
#include "HttpTransport.h"
#include "ItemReaders.h"
#include "PageSearch.h"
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

namespace M {
// Ended listings, searched in the whole page.
constexpr std::array<const char16_t*, 6> kEnded{u"Auction Ended",  u"Item has ended",
                                                u"Auction has ended", u"This auction has ended",
                                                u"Bidding is closed for this item", u"Bidding has ended for this item"};
inline constexpr char16_t AdultLogin1[] = u"Adult Login";
inline constexpr char16_t AdultLogin2[] = u"AdultLogin";
// Where the seller's description begins.
inline constexpr char16_t DescriptionAnchor[] = u"<A NAME=\"DESCRIPTION";
inline constexpr char16_t DescAnchor[] = u"<A NAME=\"DESC\">";
inline constexpr char16_t VehicleDescription[] = u"<b>Vehicle Description</b>";
inline constexpr char16_t BoldDescription[] = u"<B>DESCRIPTION</B>";
inline constexpr char16_t SellerAssumes[] = u"Seller assumes all responsibility";
// Kind of listing.
inline constexpr char16_t QuantityFont1[] = u"Quantity </font>";
inline constexpr char16_t QuantityFont2[] = u"Quantity:</font>";
inline constexpr char16_t HistoryFont[] = u"History:</font></td>";
inline constexpr char16_t QuantityFont3[] = u"Quantity</font>";
inline constexpr char16_t NumberOfBids[] = u"# of bids";
inline constexpr char16_t CurrentBidUpper[] = u"CURRENT BID";
inline constexpr char16_t StartingBidUpper[] = u"STARTING BID";
inline constexpr char16_t WinningBidders[] = u"Winning bidders";
inline constexpr char16_t CurrentBidColon[] = u"Current bid:";
inline constexpr char16_t BidsFont[] = u"bids</font>";
inline constexpr char16_t StartingBidColon[] = u"Starting bid:";
inline constexpr char16_t AvailableUpper[] = u"AVAILABLE";
inline constexpr char16_t InvalidItem[] = u"Invalid Item";
inline constexpr char16_t NotInDatabase[] = u"is invalid or no longer in our database";
inline constexpr char16_t FirewallError[] = u"Firewall Error: Forbidden";
inline constexpr char16_t EbayLive[] = u"eBay Live Auctions";
inline constexpr char16_t MotorsItem[] = u"eBay Motors item";
inline constexpr char16_t MotorsAlt[] = u"\"ALT=\"eBay Motors";
// Title and end time.
inline constexpr char16_t Ends[] = u"(Ends ";
inline constexpr char16_t EndsClose[] = u") - ";
inline constexpr char16_t TitleDash[] = u" - ";
inline constexpr char16_t TagStart[] = u"<";
// Bids.
inline constexpr char16_t BidsLink[] = u" bids</a>";
inline constexpr char16_t BidLink[] = u" bid</a>";
inline constexpr char16_t TagEnd[] = u">";
inline constexpr char16_t QuoteTagEnd[] = u"\">";
// Reserve.
inline constexpr char16_t ReserveNotYetMet[] = u"(reserve not yet met)";
inline constexpr char16_t ReserveNotMet[] = u"Reserve not met";
inline constexpr char16_t ReserveMetUpper[] = u"RESERVE MET";
// Time left.
inline constexpr char16_t PurchasedWith[] = u"Item has been purchased with";
inline constexpr char16_t TimeLeft[] = u"Time left";
inline constexpr char16_t BoldUpper[] = u"<B>";
inline constexpr char16_t AuctionEnded[] = u"Auction Ended";
inline constexpr char16_t ItemHasEnded[] = u"Item has ended";
inline constexpr char16_t AuctionHasEnded[] = u"Auction has ended";
inline constexpr char16_t ThisAuctionHasEnded[] = u"This auction has ended";
inline constexpr char16_t BiddingIsClosed[] = u"Bidding is closed for this item";
inline constexpr char16_t EndedColon[] = u"Ended:";
inline constexpr char16_t BoldItemHasEnded[] = u"<b>Item has ended </b>";
inline constexpr char16_t BiddingHasEndedBold[] = u"<b>Bidding has ended for this item</b>";
// Quantity.
inline constexpr char16_t QuantityLabel1[] = u"Quantity </";
inline constexpr char16_t QuantityLabel2[] = u"Quantity:</";
inline constexpr char16_t QuantityLabel3[] = u">Quantity</";
inline constexpr char16_t SizeTwo[] = u"size=\"2\">";
inline constexpr char16_t FontEnd[] = u"</font>";
inline constexpr char16_t Available[] = u"available";
inline constexpr char16_t PlaceBid[] = u"Place Bid";
// Several winners.
inline constexpr char16_t SeeHighBidders[] = u"SEE HIGH BIDDERS";
inline constexpr char16_t SeeWinningBiddersList[] = u"SEE WINNING BIDDERS LIST";
inline constexpr char16_t WinningBiddersList[] = u"Winning bidders list";
inline constexpr char16_t Purchases[] = u">Purchases</a>";
inline constexpr char16_t EbayPayments[] = u"eBay Payments";
inline constexpr char16_t SellerInformationUpper[] = u"SELLER INFORMATION";
} // namespace M

// Entities of listing titles, replaced in this order.
constexpr std::array<std::pair<const char16_t*, const char16_t*>, 24> kTitleEntities{{
    {u"&#39;", u"'"},       {u"&#34;", u"\""},      {u"&#38;", u"&"},       {u"&#60;", u"<"},
    {u"&#62;", u">"},       {u"&#160;", u" "},      {u"&#161;", u"\u00A1"}, {u"&#162;", u"\u00A2"},
    {u"&#163;", u"\u00A3"}, {u"&#165;", u"\u00A5"}, {u"&#166;", u"\u00A6"}, {u"&#167;", u"\u00A7"},
    {u"&#169;", u"\u00A9"}, {u"&#174;", u"\u00AE"}, {u"&#176;", u"\u00B0"}, {u"&#188;", u"\u00BC"},
    {u"&#189;", u"\u00BD"}, {u"&#190;", u"\u00BE"}, {u"&#191;", u"\u00BF"}, {u"&#248;", u"\u00F8"},
    {u"&#37;", u"%"},       {u"&amp;", u"&"},       {u"&gt;", u">"},        {u"&lt;", u"<"},
}};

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

// Reads the page and stores the listing; `r` keeps what the end of the refresh needs even after an error.
void Refresh(Auction& a, Reading& r)
{
    const DateTime started = LocalNow();
    const Settings& settings = CurrentSettings();
    const QString context = Str(kContext);
    const QString number = a.Number();
    const QString trimmedNumber = number.trimmed();

    // An ended listing is not read again.
    if (a.TimeRemaining().toUpper().contains(u"END")) {
        r.success = true;
        return;
    }

    r.url = ItemPageUrl(trimmedNumber);
    LogIt(context, Str(kGetting) + r.url + Str(kEllipsis));

    const QString userId = (a.MyBidUserID().trimmed().isEmpty() ? settings.EbayID : a.MyBidUserID()).trimmed();
    const QString password = (a.MyBidPassword().trimmed().isEmpty() ? settings.EbayPW : a.MyBidPassword()).trimmed();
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

    // A page that claims the listing has ended is read up to three times before the claim is taken.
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

    // The page head: everything before the seller's own description.
    const PageText page(r.page);
    const qsizetype descriptionAt = DescriptionStart(page);
    PageText head;
    if (descriptionAt >= 0) {
        // The head keeps the marker's first character: a title that runs straight into the description
        // anchor still finds its closing "<".
        const qsizetype headSize = descriptionAt + 1;
        // Views of the page's own buffers, which stay unchanged for the rest of the refresh: a 60 KB page
        // is not copied twice more. A reader that changes the head makes its own copy.
        head.text = QString::fromRawData(page.text.constData(), headSize);
        head.upper = QString::fromRawData(page.upper.constData(), headSize);
    } else {
        head = page;
    }

    // Kind of listing.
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

    if (Contains(head.text, M::InvalidItem) && Contains(head.text, M::NotInDatabase)) {
        a.SetDescription(Str(kInvalidDescription));
        a.SetCurrentPrice(Money());
        a.SetPriceInUSD(Money());
        a.SetMinimumBid(Money());
        a.SetCurrentProfit(Money());
        a.SetBids(0);
        a.SetQuantity(0);
        a.SetTimeRemaining(Str(ItemReaderText::kNA));
        a.SetEndTime(LocalNow().ToText());
        r.success = false;
        return;
    }
    if (Contains(head.text, M::FirewallError)) {
        LogIt(context, Str(kProblem) + r.url + Str(kFirewall));
        r.success = false;
        return;
    }

    const bool live = Contains(head.text, M::EbayLive);
    if (Contains(head.text, M::MotorsItem) || Contains(head.text, EbayMotorsItemMarker()) ||
        Contains(head.text, M::MotorsAlt))
        a.SetEBayAuctionCategory(QStringLiteral("M"));

    // End time, from the page title: "(Ends Feb-09-04 17:30:00 PST) - Title".
    // A marker that is missing fails the refresh, and reading goes on: what was read is stored.
    std::optional<DateTime> endTime;
    const qsizetype endsAt = Find(head.text, M::Ends);
    const qsizetype endsClose = endsAt < 0 ? -1 : Find(head.text, M::EndsClose, endsAt + 6);
    if (const qsizetype p = endsAt, close = endsClose; close >= 0 && close - p - 10 >= 0) {
        const QString text = head.text.mid(p + 6, close - p - 10).trimmed();
        endTime = EbayDateToDateTime(text);
        if (!endTime)
            TypeMismatch();
        r.success = true;
    } else {
        LogIt(context, Str(kNoCloseTime) + trimmedNumber);
        r.success = false;
    }

    QString title;
    const qsizetype titleAt = Find(head.text, M::TitleDash);
    const std::optional<QString> titleText =
        titleAt < 0 ? std::nullopt : UpTo(head.text, titleAt + 3, M::TagStart);
    if (titleText) {
        title = titleText->trimmed();
    } else {
        LogIt(context, Str(kNoDescription) + trimmedNumber);
        r.success = false;
    }

    // Money and bids.
    const QString separator = LocaleDecimalSeparator();
    const QString currency = ParseEbayCurrency(number, head);
    QString priceInUSD;
    if (currency != QStringView(ItemReaderText::kUSD))
        priceInUSD = GetEbayPriceInUSD(number, head);

    std::optional<QString> bidCountRead;
    if (nonAuction) {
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
    QString bidCount = bidCountRead.value_or(QString::number(a.Bids()));

    QString price = GetEbayPrice(number, head, currency, separator, bidCount);
    if (price.isEmpty()) {
        r.success = false;
        return;
    }
    const QString buyItNow = nonAuction || a.EBayNonAuctionItem()
                                 ? price
                                 : GetEbayBINPrice(number, head, currency, separator);
    if (currency == QStringView(ItemReaderText::kUSD))
        priceInUSD = Numeric(price);

    QString reserve;
    if (Contains(head.text, M::ReserveNotYetMet) || Contains(head.text, M::ReserveNotMet))
        reserve = QStringLiteral("RESERVE NOT MET");
    else if (Contains(head.upper, M::ReserveMetUpper))
        reserve = QStringLiteral("RESERVE MET");

    // Time left and quantity.
    const QString itemEnded = QStringLiteral("Item Ended");
    QString timeLeft;
    if (Contains(head.text, M::PurchasedWith)) {
        timeLeft = itemEnded;
    } else if (const qsizetype p = Find(head.text, M::TimeLeft); p >= 0) {
        const qsizetype b = Find(head.upper, M::BoldUpper, p);
        bool read = false;
        if (b >= 0) {
            const QString near = Mid(head.text, b + 3, 100);
            if (near.contains(QStringView(M::AuctionEnded)) || near.contains(QStringView(M::ItemHasEnded)) ||
                near.contains(QStringView(M::AuctionHasEnded)) ||
                Contains(head.text, M::ThisAuctionHasEnded) || Contains(head.text, M::BiddingIsClosed)) {
                timeLeft = itemEnded;
                read = true;
            } else if (const std::optional<QString> text = UpTo(head.text, b + 3, M::TagStart)) {
                timeLeft = text->trimmed();
                read = true;
            }
        }
        if (!read) {
            LogIt(context, Str(kNoTimeLeft) + trimmedNumber);
            r.success = false;
        }
    } else if (nonAuction) {
        timeLeft = Contains(head.text, M::EndedColon) || Contains(head.text, M::BoldItemHasEnded)
                       ? itemEnded
                       : Str(ItemReaderText::kNA);
    } else if (Contains(head.text, M::EndedColon)) {
        timeLeft = itemEnded;
    } else {
        LogIt(context, Str(kNoTimeLeft) + trimmedNumber);
        r.success = false;
    }

    qint32 quantity = 0;
    qsizetype quantityValueAt = -1;
    qsizetype f = Find(head.text, M::QuantityLabel1);
    if (f < 0)
        f = Find(head.text, M::QuantityLabel2);
    if (f < 0)
        f = Find(head.text, M::QuantityLabel3);
    if (f >= 0) {
        const qsizetype s = Find(head.text, M::SizeTwo, f);
        const std::optional<QString> text = s < 0 ? std::nullopt : UpTo(head.text, s + 9, M::FontEnd);
        if (text) {
            quantityValueAt = s + 9;
            quantity = PageNumbers::ToInt32(Numeric(*text));
        } else {
            // The label without its value: the stored quantity stands.
            quantity = a.Quantity();
            r.success = false;
        }
    } else {
        quantity = a.EBayNonAuctionItem() ? a.Quantity() : 1;
    }

    if ((timeLeft == itemEnded && a.EBayNonAuctionItem()) ||
        (quantityValueAt >= 0 && Mid(head.text, quantityValueAt, 25).contains(QStringView(M::Available)) &&
         !Contains(head.text, M::PlaceBid))) {
        if (!Contains(head.text, M::WinningBidders))
            nonAuction = true;
    }

    // People.
    const QString seller = ParseEbaySeller(number, head.text);
    QString highBidder = nonAuction && quantity > 1 ? QString() : GetEbayHighBidder(number, head, seller);

    qint16 unitsSold = 0;
    const QString highUpper = highBidder.trimmed().toUpper();
    if ((!nonAuction && a.Quantity() >= 2) || highUpper == QStringView(M::SeeHighBidders) ||
        highUpper == QStringView(M::SeeWinningBiddersList) || (!nonAuction && quantity >= 2) ||
        Contains(head.text, M::WinningBiddersList) || Contains(head.text, M::Purchases)) {
        const QString winnersUrl = DutchHighBidderUrl(trimmedNumber);
        bool winnersMature = mature;
        const QString winnersPage =
            mature ? fetcher.OpenURL(winnersUrl, winnersMature) : fetcher.GetHTML(winnersUrl);
        DutchWinnersQuery query;
        query.Number = number;
        query.SellerID = seller;
        query.EbayID = settings.EbayID;
        query.MyBidUserID = a.MyBidUserID();
        query.CountUnitsSold = a.TrackingProfit() && !a.EBayNonAuctionItem();
        query.FeedbackLink = FeedbackMarker();
        DutchWinners winners;
        winners.BidCount = bidCount;
        winners.Quantity = quantity;
        winners.HighBidder = highBidder;
        ReadDutchWinnersPage(winnersPage, query, winners);
        bidCount = winners.BidCount;
        quantity = winners.Quantity;
        highBidder = winners.HighBidder;
        unitsSold = winners.UnitsSold;
    }
    if (a.EBayNonAuctionItem() && !a.EBayNonAuctionFinalRefreshDone()) {
        const qint64 sold = qint64(a.InitialQuantity()) - quantity;
        if (sold < -32768 || sold > 32767)
            throw MorvaskError(6, context, QStringLiteral("Overflow"));
        unitsSold = static_cast<qint16>(sold);
    }
    if (highBidder.isEmpty() && !seller.isEmpty()) {
        const QString previous = a.HighBidder().trimmed();
        if (!previous.isEmpty() && previous != QStringView(M::EbayPayments))
            highBidder = previous;
    }

    QString minimumBid =
        GetEbayMinimumBid(number, page.text, head.text, currency, separator, price, timeLeft, nonAuction);
    if (!PageNumbers::IsNumber(minimumBid)) {
        LogIt(context, Str(kNoMinBid) + trimmedNumber);
        r.success = false;
    } else if (seller.isEmpty()) {
        r.success = false;
    }

    // Clean-up of the values.
    for (const auto& [entity, character] : kTitleEntities)
        title = title.replace(Str(entity), Str(character)).trimmed();
    price.replace(u'.', separator);
    priceInUSD.replace(u'.', separator);
    if (nonAuction)
        minimumBid = price;
    minimumBid.replace(u'.', separator);

    // Change detection.
    if (!ProgramFlags::LoadingAuctions) {
        const qint16 bids = PageNumbers::IsNumber(bidCount) ? PageNumbers::ToInt16(bidCount) : qint16(0);
        const Money newPrice = Money::Parse(price, separator).value_or(Money());
        if (!a.CurrentPrice().IsZero() && !title.isEmpty() &&
            (bids != a.Bids() || newPrice != a.CurrentPrice() || quantity != a.Quantity()))
            a.SetBidsChangeFlag(true);
    }
    const QString crlf = QStringLiteral("\r\n");
    timeLeft.replace(crlf, QStringLiteral(" "));
    highBidder.replace(crlf, QStringLiteral(" "));
    reserve.replace(crlf, QStringLiteral(" "));
    if ((timeLeft == QStringView(M::AuctionEnded) || timeLeft == itemEnded) &&
        a.TimeRemaining().trimmed() != itemEnded && !highBidder.isEmpty() &&
        (highBidder == a.MyBidUserID().trimmed() || highBidder == settings.EbayID.trimmed()) &&
        reserve != u"RESERVE NOT MET")
        a.SetBidsChangeFlag(true);

    // Storing, in this order: an error part-way leaves the fields stored so far with their new values.
    a.SetDescription(Stored(title));
    a.SetQuantity(quantity);
    a.SetCurrentPrice(ToMoney(Stored(price), separator));
    a.SetPriceInUSD(ToMoney(Stored(QString(priceInUSD).remove(u')')), separator));
    a.SetMinimumBid(ToMoney(Stored(minimumBid), separator));
    a.SetBids(PageNumbers::ToInt16(Stored(bidCount)));

    QString timeRemaining = timeLeft;
    if (timeRemaining.toUpper() == QStringView(M::SellerInformationUpper))
        timeRemaining = QStringLiteral("0 mins 0 secs");
    if (live) {
        if (Contains(page.text, M::BiddingHasEndedBold))
            timeRemaining = itemEnded;
        else if (endTime)
            timeRemaining = Formats::FormatDate(*endTime, QStringLiteral("mm/d/yy hh:mm:ss")) + QStringLiteral(" PST");
    }
    a.SetTimeRemaining(Stored(timeRemaining));

    // Without an end time on the page the stored one stands: the zero date would be no end time at all.
    if (endTime) {
        const QString remaining = a.TimeRemaining().trimmed();
        if ((remaining.isEmpty() || remaining == u"N/A") &&
            LocalNow().AddHours(RefreshTimeDifferential()) > *endTime)
            a.SetTimeRemaining(itemEnded);

        const QString stored = a.EndTime().trimmed();
        const auto oldEnd = DateTime::FromText(stored);
        if (oldEnd && oldEnd->ToText() != endTime->ToText()) {
            LogIt(context, Str(kEndTimeChanged) + a.EndTime() + QStringLiteral(" to ") + endTime->ToText() + u'!');
            if (BidStatus::IsPending(a))
                AlertEndTimeMoved(a, *oldEnd, *endTime);
        }
        a.SetEndTime(endTime->ToText());
    }
    a.SetHighBidder(Stored(highBidder));
    a.SetSeller(Stored(QString(seller).replace(QStringLiteral("%24"), QStringLiteral("$"))));
    a.SetReserveStatus(Stored(reserve));
    if (a.TrackingProfit())
        a.CurrentProfit(); // reading it runs the profit calculation
    a.SetUnitsSold(unitsSold);
    a.SetAuctionCurrency(Stored(currency));
    if (!live)
        a.SetEBayNonAuctionItem(nonAuction);
    a.SetEBayNonAuctionFinalRefreshDone(false);
    a.SetBuyItNowPrice(Stored(buyItNow));
    a.SetLastRefreshSeconds(static_cast<qint32>(std::max<int64_t>(1, started.SecsTo(LocalNow()))));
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
        if (ListingRules::HasEnded(auction)) {
            // An ended fixed-price listing still owed its final refresh is handed on; it is not fetched either.
            if (auction.EBayNonAuctionItem() && !auction.EBayNonAuctionFinalRefreshDone())
                return GetEbayAuctionData(auction);
            return true;
        }
        return GetEbayAuctionData(auction);
    } catch (const MorvaskError& e) {
        LogError(Str(kUpdateContext), e);
    } catch (const std::exception& e) {
        LogError(Str(kUpdateContext), e);
    }
    return false;
}
