#include "AuctionRecord.h"

#include "MorvaskError.h"
#include "Scrambler.h"
#include "TextFile.h"

#include <QIODevice>

#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Column starts and widths of the record.
struct Column
{
    qsizetype start;
    qsizetype width;
};

namespace Col {
constexpr Column AuctionSite{0, 2};
constexpr Column Number{2, 15};
constexpr Column Description{17, 100};
constexpr Column EBayNonAuctionFinalRefreshDone{117, 1};
constexpr Column LastRefreshFailed{118, 1};
constexpr Column ScheduledListing{119, 1};
constexpr Column CurrentPrice{120, 10};
constexpr Column MinimumBid{130, 10};
constexpr Column CurrentProfit{140, 10};
constexpr Column Bids{150, 4};
constexpr Column BidsChangeFlag{154, 5};
constexpr Column ListingDesigner{159, 1};
// Earlier versions kept the high bidder here; it is written blank and still read.
constexpr Column OlderHighBidder{160, 19};
constexpr Column MyBidGroup{179, 20};
constexpr Column TimeRemaining{199, 20};
constexpr Column EndTime{219, 20};
constexpr Column Flagged{239, 5};
constexpr Column ReserveStatus{244, 20};
constexpr Column MyBidStatus{264, 20};
constexpr Column MyBidAmount{284, 10};
constexpr Column MyBidKey{294, 50};
constexpr Column MyBidPassword{344, 50};
constexpr Column MyBidWhenToPlace{394, 20};
constexpr Column TrackingProfit{414, 5};
constexpr Column EBayAuctionCategory{419, 1};
constexpr Column EbayGalleryPicturePreview{420, 5};
constexpr Column EbayGalleryFeatured{425, 5};
constexpr Column EbayPicsInsertCount{430, 2};
constexpr Column EbayPicLayoutStandard{432, 5};
constexpr Column EbayPicLayoutSlideShow{437, 5};
constexpr Column EbayPicLayoutSupersize{442, 5};
constexpr Column EbayPicLayoutPicturePack{447, 5};
constexpr Column EbayBuyItNow{452, 5};
constexpr Column EbayMultipleListings{457, 5};
constexpr Column EbayFeaturedOnHome{462, 5};
constexpr Column EbayFeaturedPlus{467, 5};
constexpr Column EbayItemHighlighted{472, 5};
constexpr Column EbayItemBoldFace{477, 5};
constexpr Column MyBidInitiated{482, 8};
constexpr Column MyBidInitiationResponse{490, 8};
constexpr Column MyBidConfirmationSent{498, 8};
constexpr Column ReservePrice{508, 10};
constexpr Column MinimumOpeningBid{518, 10};
constexpr Column Duration{528, 2};
constexpr Column SellerCost{530, 10};
constexpr Column UnitsSold{545, 3};
constexpr Column MyBidConfirmationReceived{548, 8};
constexpr Column EbayVehicleAuction{563, 5};
constexpr Column EbayMotorcycleAuction{568, 5};
constexpr Column MyBidQuantity{573, 3};
constexpr Column AuctionCurrency{576, 5};
constexpr Column PriceInUSD{581, 10};
constexpr Column Quantity{591, 7};
constexpr Column GiftIcon{598, 1};
constexpr Column SubTitle{599, 1};
constexpr Column Notes{600, 250};
constexpr Column EBayNonAuctionItem{850, 5};
constexpr Column InitialQuantity{855, 7};
constexpr Column HighBidder{862, 64};
constexpr Column Seller{926, 64};
constexpr Column MyBidUserID{990, 64};
constexpr Column BuyItNowPrice{1054, 10};
} // namespace Col

const QString kSource = QStringLiteral("Auctions.Load");

QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// Optional sign and decimal digits, nothing else.
std::optional<qint64> ParseInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size() || text.size() - i > 18)
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// The raw column text as it may appear in a log line: no control characters.
QString Printable(QStringView text)
{
    QString out = text.toString();
    for (QChar& c : out) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = u'?';
    }
    return out;
}

class Reader
{
public:
    Reader(QStringView line, QString separator) : m_line(line), m_sep(std::move(separator)) {}

    QStringView Raw(Column c) const { return m_line.mid(c.start, c.width); }
    QString Text(Column c) const { return TrimBlanks(Raw(c)).toString(); }
    QString All(Column c) const { return Raw(c).toString(); }
    bool YesNo(Column c) const { return m_line[c.start] == u'Y'; }
    bool Word(Column c) const { return m_line[c.start] == u'T'; }

    template <typename Int>
    Int Integer(Column c, const char* name) const
    {
        const QStringView t = TrimBlanks(Raw(c));
        const auto v = ParseInteger(t);
        if (!v)
            throw Mismatch(name, t);
        if (*v < std::numeric_limits<Int>::min() || *v > std::numeric_limits<Int>::max())
            throw MorvaskError(6, kSource, QStringLiteral("Overflow: ") + QLatin1String(name));
        return static_cast<Int>(*v);
    }

    // Columns added by later versions read as 0 when they hold no number.
    template <typename Int>
    Int GuardedInteger(Column c) const
    {
        const auto v = ParseInteger(TrimBlanks(Raw(c)));
        if (!v || *v < std::numeric_limits<Int>::min() || *v > std::numeric_limits<Int>::max())
            return 0;
        return static_cast<Int>(*v);
    }

    Money MoneyOf(Column c, const char* name) const
    {
        const QStringView t = TrimBlanks(Raw(c));
        const auto m = Money::Parse(t.toString(), m_sep);
        if (!m)
            throw Mismatch(name, t);
        return *m;
    }

    Money GuardedMoney(Column c) const { return Money::Parse(TrimBlanks(Raw(c)).toString(), m_sep).value_or(Money()); }

    DateTime DateTimeOf(Column c, const char* name) const
    {
        const QStringView t = TrimBlanks(Raw(c));
        const auto d = DateTime::FromText(t.toString());
        if (!d)
            throw Mismatch(name, t);
        return *d;
    }

private:
    static MorvaskError Mismatch(const char* name, QStringView text)
    {
        return MorvaskError(13, kSource,
                            QStringLiteral("Type mismatch: ") + QLatin1String(name) + QStringLiteral(" \"") +
                                Printable(text) + u'"');
    }

    QStringView m_line;
    QString m_sep;
};

class Writer
{
public:
    explicit Writer(QString separator) : m_rec(AuctionRecord::kLength, u' '), m_sep(std::move(separator)) {}

    // Left-aligned, cut to the column; a line break would split the record, so it becomes a blank.
    void Text(Column c, QStringView text)
    {
        QChar* d = m_rec.data() + c.start;
        const qsizetype n = std::min(c.width, text.size());
        for (qsizetype i = 0; i < n; ++i) {
            const QChar ch = text[i];
            d[i] = (ch == u'\r' || ch == u'\n') ? QChar(u' ') : ch;
        }
    }
    void YesNo(Column c, bool v) { m_rec[c.start] = v ? u'Y' : u'N'; }
    void Word(Column c, bool v) { Text(c, v ? u"True " : u"False"); }
    void Integer(Column c, qint64 v) { Text(c, QString::number(v)); }
    void MoneyOf(Column c, Money v) { Text(c, v.ToPlainText(m_sep)); }
    void DateTimeOf(Column c, DateTime v) { Text(c, v.ToText()); }

    QString Result() && { return std::move(m_rec); }

private:
    QString m_rec;
    QString m_sep;
};

QString Separator(const QString& given)
{
    return given.isEmpty() ? LocaleDecimalSeparator() : given;
}

// Notes keep their line breaks as "&!" so they stay on one line.
QString NotesForFile(const QString& notes)
{
    if (!notes.contains(u'\r') && !notes.contains(u'\n'))
        return notes;
    QString out = notes;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("&!"));
    out.replace(u'\r', QStringLiteral("&!"));
    out.replace(u'\n', QStringLiteral("&!"));
    return out;
}

} // namespace

QString EncodeAuctionRecord(const Auction& a, const QString& decimalSeparator)
{
    Writer w(Separator(decimalSeparator));
    w.Integer(Col::AuctionSite, a.AuctionSite());
    w.Text(Col::Number, a.Number());
    w.Text(Col::Description, a.Description());
    w.YesNo(Col::EBayNonAuctionFinalRefreshDone, a.EBayNonAuctionFinalRefreshDone());
    w.YesNo(Col::LastRefreshFailed, a.LastRefreshFailed());
    w.YesNo(Col::ScheduledListing, a.ScheduledListing());
    w.MoneyOf(Col::CurrentPrice, a.CurrentPrice());
    w.MoneyOf(Col::MinimumBid, a.MinimumBid());
    w.MoneyOf(Col::CurrentProfit, a.StoredCurrentProfit());
    w.Integer(Col::Bids, a.Bids());
    w.Word(Col::BidsChangeFlag, a.BidsChangeFlag());
    w.YesNo(Col::ListingDesigner, a.ListingDesigner());
    w.Text(Col::MyBidGroup, a.MyBidGroup());
    w.Text(Col::TimeRemaining, a.TimeRemaining());
    const QString endTime = a.EndTime();
    if (const auto end = DateTime::FromText(endTime))
        w.DateTimeOf(Col::EndTime, *end);
    else
        w.Text(Col::EndTime, endTime);
    w.Word(Col::Flagged, a.Flagged());
    w.Text(Col::ReserveStatus, a.ReserveStatus());
    w.Text(Col::MyBidStatus, a.MyBidStatus());
    w.MoneyOf(Col::MyBidAmount, a.MyBidAmount());
    w.Text(Col::MyBidKey, a.MyBidKey());
    w.Text(Col::MyBidPassword, Scramble(a.MyBidPassword()));
    w.DateTimeOf(Col::MyBidWhenToPlace, a.MyBidWhenToPlace());
    w.Word(Col::TrackingProfit, a.TrackingProfit());
    w.Text(Col::EBayAuctionCategory, a.EBayAuctionCategory());
    w.Word(Col::EbayGalleryPicturePreview, a.EbayGalleryPicturePreview());
    w.Word(Col::EbayGalleryFeatured, a.EbayGalleryFeatured());
    w.Integer(Col::EbayPicsInsertCount, a.EbayPicsInsertCount());
    w.Word(Col::EbayPicLayoutStandard, a.EbayPicLayoutStandard());
    w.Word(Col::EbayPicLayoutSlideShow, a.EbayPicLayoutSlideShow());
    w.Word(Col::EbayPicLayoutSupersize, a.EbayPicLayoutSupersize());
    w.Word(Col::EbayPicLayoutPicturePack, a.EbayPicLayoutPicturePack());
    w.Word(Col::EbayBuyItNow, a.EbayBuyItNow());
    w.Word(Col::EbayMultipleListings, a.EbayMultipleListings());
    w.Word(Col::EbayFeaturedOnHome, a.EbayFeaturedOnHome());
    w.Word(Col::EbayFeaturedPlus, a.EbayFeaturedPlus());
    w.Word(Col::EbayItemHighlighted, a.EbayItemHighlighted());
    w.Word(Col::EbayItemBoldFace, a.EbayItemBoldFace());
    w.Text(Col::MyBidInitiated, a.MyBidInitiated());
    w.Text(Col::MyBidInitiationResponse, a.MyBidInitiationResponse());
    w.Text(Col::MyBidConfirmationSent, a.MyBidConfirmationSent());
    w.MoneyOf(Col::ReservePrice, a.ReservePrice());
    w.MoneyOf(Col::MinimumOpeningBid, a.MinimumOpeningBid());
    w.Integer(Col::Duration, a.Duration());
    w.MoneyOf(Col::SellerCost, a.SellerCost());
    w.Integer(Col::UnitsSold, a.UnitsSold());
    w.Text(Col::MyBidConfirmationReceived, a.MyBidConfirmationReceived());
    w.Word(Col::EbayVehicleAuction, a.EbayVehicleAuction());
    w.Word(Col::EbayMotorcycleAuction, a.EbayMotorcycleAuction());
    w.Integer(Col::MyBidQuantity, a.MyBidQuantity());
    w.Text(Col::AuctionCurrency, a.AuctionCurrency());
    w.MoneyOf(Col::PriceInUSD, a.PriceInUSD());
    w.Integer(Col::Quantity, a.Quantity());
    w.YesNo(Col::GiftIcon, a.GiftIcon());
    w.YesNo(Col::SubTitle, a.SubTitle());
    w.Text(Col::Notes, NotesForFile(a.Notes()));
    w.Word(Col::EBayNonAuctionItem, a.EBayNonAuctionItem());
    w.Integer(Col::InitialQuantity, a.InitialQuantity());
    w.Text(Col::HighBidder, a.HighBidder());
    w.Text(Col::Seller, a.Seller());
    w.Text(Col::MyBidUserID, a.MyBidUserID());
    w.Text(Col::BuyItNowPrice, a.BuyItNowPrice());
    return std::move(w).Result();
}

Auction DecodeAuctionRecord(const QString& line, const QString& decimalSeparator)
{
    QString padded = line.size() == AuctionRecord::kLength ? line : line.left(AuctionRecord::kLength);
    if (padded.size() < AuctionRecord::kLength)
        padded = padded.leftJustified(AuctionRecord::kLength, u' ');
    const Reader r(padded, Separator(decimalSeparator));

    Auction a;
    a.SetAuctionSite(r.Integer<qint32>(Col::AuctionSite, "AuctionSite"));
    a.SetNumber(r.Text(Col::Number));
    a.SetDescription(r.Text(Col::Description));
    a.SetEBayNonAuctionFinalRefreshDone(r.YesNo(Col::EBayNonAuctionFinalRefreshDone));
    a.SetLastRefreshFailed(r.YesNo(Col::LastRefreshFailed));
    a.SetScheduledListing(r.YesNo(Col::ScheduledListing));
    a.SetCurrentPrice(r.MoneyOf(Col::CurrentPrice, "CurrentPrice"));
    a.SetMinimumBid(r.MoneyOf(Col::MinimumBid, "MinimumBid"));
    a.SetCurrentProfit(r.MoneyOf(Col::CurrentProfit, "CurrentProfit"));
    a.SetBids(r.Integer<qint16>(Col::Bids, "Bids"));
    a.SetBidsChangeFlag(r.Word(Col::BidsChangeFlag));
    a.SetListingDesigner(r.YesNo(Col::ListingDesigner));
    a.SetMyBidGroup(r.All(Col::MyBidGroup));
    a.SetTimeRemaining(r.Text(Col::TimeRemaining));
    a.SetEndTime(r.Text(Col::EndTime));
    a.SetFlagged(r.Word(Col::Flagged));
    a.SetReserveStatus(r.Text(Col::ReserveStatus));
    a.SetMyBidStatus(r.Text(Col::MyBidStatus));
    a.SetMyBidAmount(r.MoneyOf(Col::MyBidAmount, "MyBidAmount"));
    a.SetMyBidKey(r.Text(Col::MyBidKey));
    a.SetMyBidPassword(UnScramble(r.Text(Col::MyBidPassword)));
    a.SetMyBidWhenToPlace(r.DateTimeOf(Col::MyBidWhenToPlace, "MyBidWhenToPlace"));
    a.SetTrackingProfit(r.Word(Col::TrackingProfit));
    a.SetEBayAuctionCategory(r.Text(Col::EBayAuctionCategory));
    a.SetEbayGalleryPicturePreview(r.Word(Col::EbayGalleryPicturePreview));
    a.SetEbayGalleryFeatured(r.Word(Col::EbayGalleryFeatured));
    a.SetEbayPicsInsertCount(r.Integer<qint16>(Col::EbayPicsInsertCount, "EbayPicsInsertCount"));
    a.SetEbayPicLayoutStandard(r.Word(Col::EbayPicLayoutStandard));
    a.SetEbayPicLayoutSlideShow(r.Word(Col::EbayPicLayoutSlideShow));
    a.SetEbayPicLayoutSupersize(r.Word(Col::EbayPicLayoutSupersize));
    a.SetEbayPicLayoutPicturePack(r.Word(Col::EbayPicLayoutPicturePack));
    a.SetEbayBuyItNow(r.Word(Col::EbayBuyItNow));
    a.SetEbayMultipleListings(r.Word(Col::EbayMultipleListings));
    a.SetEbayFeaturedOnHome(r.Word(Col::EbayFeaturedOnHome));
    a.SetEbayFeaturedPlus(r.Word(Col::EbayFeaturedPlus));
    a.SetEbayItemHighlighted(r.Word(Col::EbayItemHighlighted));
    a.SetEbayItemBoldFace(r.Word(Col::EbayItemBoldFace));
    a.SetMyBidInitiated(r.All(Col::MyBidInitiated));
    a.SetMyBidInitiationResponse(r.All(Col::MyBidInitiationResponse));
    a.SetMyBidConfirmationSent(r.All(Col::MyBidConfirmationSent));
    a.SetReservePrice(r.MoneyOf(Col::ReservePrice, "ReservePrice"));
    a.SetMinimumOpeningBid(r.MoneyOf(Col::MinimumOpeningBid, "MinimumOpeningBid"));
    a.SetDuration(r.Integer<qint16>(Col::Duration, "Duration"));
    a.SetSellerCost(r.MoneyOf(Col::SellerCost, "SellerCost"));
    a.SetUnitsSold(r.GuardedInteger<qint16>(Col::UnitsSold));
    a.SetMyBidConfirmationReceived(r.All(Col::MyBidConfirmationReceived));
    a.SetEbayVehicleAuction(r.Word(Col::EbayVehicleAuction));
    a.SetEbayMotorcycleAuction(r.Word(Col::EbayMotorcycleAuction));
    a.SetMyBidQuantity(r.GuardedInteger<qint16>(Col::MyBidQuantity));
    const QString currency = r.Text(Col::AuctionCurrency);
    a.SetAuctionCurrency(currency.isEmpty() ? QStringLiteral("USD") : currency);
    a.SetPriceInUSD(r.GuardedMoney(Col::PriceInUSD));
    a.SetQuantity(r.Integer<qint32>(Col::Quantity, "Quantity"));
    a.SetGiftIcon(r.YesNo(Col::GiftIcon));
    a.SetSubTitle(r.YesNo(Col::SubTitle));
    a.SetNotes(r.Text(Col::Notes));
    a.SetEBayNonAuctionItem(r.Word(Col::EBayNonAuctionItem));
    a.SetInitialQuantity(r.GuardedInteger<qint32>(Col::InitialQuantity));
    const QString older = r.Text(Col::OlderHighBidder);
    a.SetHighBidder(older.isEmpty() ? r.Text(Col::HighBidder) : older);
    a.SetSeller(r.Text(Col::Seller));
    a.SetMyBidUserID(r.Text(Col::MyBidUserID));
    a.SetBuyItNowPrice(r.All(Col::BuyItNowPrice));
    return a;
}

bool ReadAuctionRecordLines(QIODevice& device,
                            const std::function<void(qsizetype lineNumber, const QString& line)>& onLine)
{
    // One byte more than a record, for the CR of its line end.
    constexpr qsizetype kKeep = AuctionRecord::kLength + 1;
    QByteArray line;
    line.reserve(kKeep);
    bool started = false;
    bool truncated = false;
    qsizetype lineNumber = 0;
    std::vector<char> buffer(1 << 20);

    const auto finish = [&] {
        if (truncated)
            line.truncate(AuctionRecord::kLength);
        else if (line.endsWith('\r'))
            line.chop(1);
        onLine(++lineNumber, TextFile::FromWindows1252(line));
        line.clear();
        started = false;
        truncated = false;
    };

    for (;;) {
        const qint64 n = device.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char* data = buffer.data();
        qint64 pos = 0;
        while (pos < n) {
            const void* hit = std::memchr(data + pos, '\n', static_cast<size_t>(n - pos));
            const qint64 end = hit ? static_cast<const char*>(hit) - data : n;
            const qint64 room = kKeep - line.size();
            const qint64 take = std::min(room, end - pos);
            if (take > 0)
                line.append(data + pos, take);
            if (end - pos > take)
                truncated = true;
            started = started || end > pos;
            if (!hit) {
                pos = n;
                break;
            }
            finish();
            pos = end + 1;
        }
    }
    if (started)
        finish();
    return true;
}
