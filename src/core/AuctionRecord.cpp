/*
 * Converts an Auction to and from one fixed-width text line of AuctionRecord::kLength characters,
 * and splits a device's bytes into such lines. Col gives each property's offset and width. Writer
 * fills an all-blank line column by column, while Reader cuts the columns back out of a line
 * padded or cut to kLength and parses them. Bad required fields throw MorvaskError, while columns
 * read through the Guarded helpers fall back to zero. ReadAuctionRecordLines handles CR, LF and
 * CRLF breaks and flags lines whose cut-off part was not blank.
 */
#include "AuctionRecord.h"

#include "MorvaskError.h"
#include "Scrambler.h"
#include "TextFile.h"

#include <QIODevice>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

// Column starts and widths of the record.
struct Column
{
    // Zero-based offset of the column's first character in the record, and its fixed number of
    // characters; a value is left-aligned and padded with blanks.
    qsizetype start;
    qsizetype width;
};

namespace Col {
// Every column must end within AuctionRecord::kLength, because Writer and Reader index the record
// directly at these offsets. Gaps such as 540 to 545 and 556 to 563 belong to no column and stay
// blank, since Writer starts from an all-blank record.
constexpr Column AuctionSite{0, 2};
constexpr Column Number{AuctionRecord::kNumberStart, AuctionRecord::kNumberWidth};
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
constexpr Column MyBidConfirmationSent{AuctionRecord::kConfirmationSentStart,
                                      AuctionRecord::kConfirmationSentWidth};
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

// Source name put into every MorvaskError raised while decoding a record.
const QString kSource = QStringLiteral("Auctions.Load");

// A stray CR inside a line is written back as a blank, so it is trimmed like one; otherwise a text that
// began with it would move by one place at every save.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\r';
}

// Removes blanks and CRs from both ends only and returns a view into the same text, so the result
// is valid only while that text lives; " ab \r" gives "ab".
QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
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
    // A lone sign or empty text is rejected, so a blank column is not a number. At most 18 digits
    // keeps value * 10 + digit far below the qint64 maximum.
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
        // C0 controls, DEL and the C1 range 0x7F to 0x9F become '?', so a broken record cannot put
        // line breaks into a message.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            c = u'?';
    }
    return out;
}

// The form the file holds date-times in, "yyyy-mm-dd hh:mm:ss", read without the general parser;
// nullopt when the text is in another form or not a real date-time.
std::optional<DateTime> CanonicalDateTime(QStringView t)
{
    // Separators must sit at offsets 4, 7, 10, 13 and 16; every other place must be a digit, which
    // the loop below checks field by field.
    if (t.size() != 19 || t[4] != u'-' || t[7] != u'-' || t[10] != u' ' || t[13] != u':' || t[16] != u':')
        return std::nullopt;
    int v[6] = {};
    constexpr int kStart[6] = {0, 5, 8, 11, 14, 17};
    constexpr int kLen[6] = {4, 2, 2, 2, 2, 2};
    for (int k = 0; k < 6; ++k) {
        for (int i = kStart[k]; i < kStart[k] + kLen[k]; ++i) {
            const char16_t ch = t[i].unicode();
            if (ch < u'0' || ch > u'9')
                return std::nullopt;
            v[k] = v[k] * 10 + (ch - u'0');
        }
    }
    // QDate rejects impossible dates such as month 13 or day 31 of a 30-day month. The time fields
    // only need upper bounds, because two digits already keep them non-negative.
    const QDate date(v[0], v[1], v[2]);
    if (!date.isValid() || v[3] > 23 || v[4] > 59 || v[5] > 59)
        return std::nullopt;
    return DateTime::FromParts(date, QTime(v[3], v[4], v[5]));
}

// Plain money text: optional "-", digits, optionally the separator and up to four digits. Other forms
// (a "+", more decimals, odd separators) go to Money::Parse; both give the same value for this form.
std::optional<Money> ParseMoney(QStringView t, const QString& sep)
{
    qsizetype i = 0;
    const bool negative = !t.isEmpty() && t[0] == u'-';
    if (negative)
        ++i;
    qint64 whole = 0;
    int wholeDigits = 0;
    // The 14-digit cap stops the loop early on a longer number. That leaves i short of the end, so
    // the text goes to Money::Parse.
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && wholeDigits < 14) {
        whole = whole * 10 + (t[i].unicode() - u'0');
        ++wholeDigits;
        ++i;
    }
    qint64 frac = 0;
    int fracDigits = 0;
    // Only a one-character separator is matched here; with a longer one, any text holding a
    // fraction falls through to Money::Parse.
    if (i < t.size() && sep.size() == 1 && t[i] == sep[0]) {
        ++i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9' && fracDigits < 4) {
            frac = frac * 10 + (t[i].unicode() - u'0');
            ++fracDigits;
            ++i;
        }
    }
    // Trailing text, a fifth decimal digit, a missing whole part such as ".5" or "-", and an empty
    // column are all left to Money::Parse.
    if (i != t.size() || wholeDigits == 0)
        return Money::Parse(t.toString(), sep);
    // The fraction is padded to four digits. With "." as the separator, "12.5" gives whole 12 and
    // frac 5, which pads to 5000, so raw is 12 * Money::Scale + 5000.
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;
    const qint64 raw = whole * Money::Scale + frac;
    return Money::FromRaw(negative ? -raw : raw);
}

// Reads typed values out of one record line by column. It holds only a view of the line, so that
// string must outlive the Reader and be at least AuctionRecord::kLength long, as
// DecodeAuctionRecord ensures.
class Reader
{
public:
    Reader(QStringView line, QString separator) : m_line(line), m_sep(std::move(separator)) {}

    QStringView Raw(Column c) const { return m_line.mid(c.start, c.width); }
    QString Text(Column c) const { return TrimBlanks(Raw(c)).toString(); }
    // All keeps the blanks, so a value written shorter than its column comes back padded to full
    // width; a group "abc" reads as "abc" followed by 17 blanks.
    QString All(Column c) const { return Raw(c).toString(); }
    // Only the first character counts: 'Y' for YesNo and 'T' for Word. A blank column therefore
    // reads false, and "True " or "T" both read true.
    bool YesNo(Column c) const { return m_line[c.start] == u'Y'; }
    bool Word(Column c) const { return m_line[c.start] == u'T'; }

    template <typename Int> Int Integer(Column c, const char* name) const
    {
        const QStringView t = TrimBlanks(Raw(c));
        const auto v = ParseInteger(t);
        if (!v)
            throw Mismatch(name, t);
        // With the present widths no value can reach these limits, since the widest, Quantity,
        // holds seven digits for a qint32. The check matters if a column is widened or a type
        // narrowed.
        if (*v < std::numeric_limits<Int>::min() || *v > std::numeric_limits<Int>::max())
            throw MorvaskError(6, kSource, QStringLiteral("Overflow: ") + QLatin1String(name));
        return static_cast<Int>(*v);
    }

    // Columns added by later versions read as 0 when they hold no number.
    template <typename Int> Int GuardedInteger(Column c) const
    {
        const auto v = ParseInteger(TrimBlanks(Raw(c)));
        // Blank, non-numeric or out-of-range text all give 0 without an error; blanks in
        // UnitsSold, for example, read as 0.
        if (!v || *v < std::numeric_limits<Int>::min() || *v > std::numeric_limits<Int>::max())
            return 0;
        return static_cast<Int>(*v);
    }

    Money MoneyOf(Column c, const char* name) const
    {
        const QStringView t = TrimBlanks(Raw(c));
        const auto m = ParseMoney(t, m_sep);
        if (!m)
            throw Mismatch(name, t);
        return *m;
    }

    // Any text ParseMoney cannot read gives a default Money instead of an error.
    Money GuardedMoney(Column c) const { return ParseMoney(TrimBlanks(Raw(c)), m_sep).value_or(Money()); }

    DateTime DateTimeOf(Column c, const char* name) const
    {
        const QStringView t = TrimBlanks(Raw(c));
        // The fixed form is tried first and other forms go to DateTime::FromText, so such texts
        // still load; the next save writes them through Writer::DateTimeOf.
        auto d = CanonicalDateTime(t);
        if (!d)
            d = DateTime::FromText(t.toString());
        if (!d)
            throw Mismatch(name, t);
        return *d;
    }

private:
    // Builds the error for the caller to throw; the message names the field and quotes the trimmed
    // text after Printable.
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
    // Starts from AuctionRecord::kLength blanks, so gaps, unset columns and the tails of short
    // values stay blank. Writes only overwrite and never clear, so each column must be written
    // once, as EncodeAuctionRecord does.
    explicit Writer(QString separator) : m_rec(AuctionRecord::kLength, u' '), m_sep(std::move(separator)) {}

    // Left-aligned, cut to the column; a line break would split the record, so it becomes a blank.
    void Text(Column c, QStringView text)
    {
        QChar* d = m_rec.data() + c.start;
        // Text longer than the column is cut to its width; a 120-character description keeps its
        // first 100 characters.
        const qsizetype n = std::min(c.width, text.size());
        for (qsizetype i = 0; i < n; ++i) {
            const QChar ch = text[i];
            d[i] = (ch == u'\r' || ch == u'\n') ? QChar(u' ') : ch;
        }
    }
    void YesNo(Column c, bool v) { m_rec[c.start] = v ? u'Y' : u'N'; }
    // "True " is padded to five characters like "False", so both fill a five-wide column;
    // Reader::Word looks only at the first letter.
    void Word(Column c, bool v) { Text(c, v ? u"True " : u"False"); }
    void Integer(Column c, qint64 v)
    {
        char16_t buf[24];
        qsizetype n = 0;
        AppendSigned(buf, n, v);
        Text(c, QStringView(buf, n));
    }
    // As Money::ToPlainText, without its temporary strings.
    void MoneyOf(Column c, Money v)
    {
        char16_t buf[48];
        qsizetype n = 0;
        const bool negative = v.Raw() < 0;
        // The magnitude is taken in unsigned arithmetic, so even the most negative raw value
        // negates without overflow.
        const quint64 abs = negative ? quint64(0) - quint64(v.Raw()) : quint64(v.Raw());
        if (negative)
            buf[n++] = u'-';
        AppendUnsigned(buf, n, abs / Money::Scale);
        quint64 frac = abs % Money::Scale;
        // A zero fraction writes no separator at all, so a whole 12 comes out as "12".
        if (frac != 0) {
            for (const QChar ch : m_sep)
                if (n < 40)
                    buf[n++] = ch.unicode();
            int digits = 4;
            // Trailing zeros are dropped and the rest is printed zero-padded to the remaining
            // digits. Frac 50 becomes 5 with three digits and prints "005", so the text ends
            // ".005".
            while (frac % 10 == 0) {
                frac /= 10;
                --digits;
            }
            for (int k = digits - 1; k >= 0; --k) {
                quint64 d = frac;
                for (int j = 0; j < k; ++j)
                    d /= 10;
                buf[n++] = static_cast<char16_t>(u'0' + d % 10);
            }
        }
        Text(c, QStringView(buf, n));
    }
    // "yyyy-mm-dd hh:mm:ss", as DateTime::ToText.
    void DateTimeOf(Column c, DateTime v)
    {
        const QDate d = v.Date();
        const QTime t = v.Time();
        // The fixed form holds only four-digit years, so any other year keeps the form
        // DateTime::ToText gives.
        if (d.year() < 0 || d.year() > 9999) {
            Text(c, v.ToText());
            return;
        }
        char16_t buf[19];
        // Writes the value right to left, zero-padded to the width; month 3 at width 2 gives "03".
        const auto put = [&buf](int at, int value, int width) {
            for (int k = width - 1; k >= 0; --k) {
                buf[at + k] = static_cast<char16_t>(u'0' + value % 10);
                value /= 10;
            }
        };
        put(0, d.year(), 4);
        buf[4] = u'-';
        put(5, d.month(), 2);
        buf[7] = u'-';
        put(8, d.day(), 2);
        buf[10] = u' ';
        put(11, t.hour(), 2);
        buf[13] = u':';
        put(14, t.minute(), 2);
        buf[16] = u':';
        put(17, t.second(), 2);
        Text(c, QStringView(buf, 19));
    }

    QString Result() && { return std::move(m_rec); }

private:
    static void AppendUnsigned(char16_t* buf, qsizetype& n, quint64 v)
    {
        char16_t digits[24];
        int k = 0;
        // The do-while writes "0" for zero; digits are gathered backwards and then copied in
        // order.
        do {
            digits[k++] = static_cast<char16_t>(u'0' + v % 10);
            v /= 10;
        } while (v != 0);
        while (k > 0)
            buf[n++] = digits[--k];
    }
    static void AppendSigned(char16_t* buf, qsizetype& n, qint64 v)
    {
        if (v < 0)
            buf[n++] = u'-';
        AppendUnsigned(buf, n, v < 0 ? quint64(0) - quint64(v) : quint64(v));
    }

    QString m_rec;
    QString m_sep;
};

QString Separator(const QString& given)
{
    // An empty separator means the locale's. Encoding and decoding both resolve it here, so a
    // record reads back correctly only when both sides resolve to the same separator.
    return given.isEmpty() ? LocaleDecimalSeparator() : given;
}

// Notes keep their line breaks as "&!" so they stay on one line.
QString NotesForFile(const QString& notes)
{
    if (!notes.contains(u'\r') && !notes.contains(u'\n'))
        return notes;
    QString out = notes;
    // CRLF is replaced first so that it becomes one "&!" rather than two. A lone CR or LF then
    // becomes one each, so "a\r\nb" gives "a&!b".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("&!"));
    out.replace(u'\r', QStringLiteral("&!"));
    out.replace(u'\n', QStringLiteral("&!"));
    return out;
}

} // namespace

// True when the password would read back from the record unchanged. It must fit the 50-character
// column and have no edge blanks, which Reader::Text trims. It must also have no line breaks,
// which Writer turns into blanks, and must survive the TextFile ToWindows1252 and FromWindows1252
// round trip.
bool BidPasswordFitsColumn(const QString& password)
{
    if (password.size() > Col::MyBidPassword.width)
        return false;
    if (password.startsWith(u' ') || password.endsWith(u' '))
        return false;
    if (password.contains(u'\r') || password.contains(u'\n'))
        return false;
    // Scrambling leaves every character outside its table as it is, so the plain text decides.
    return TextFile::FromWindows1252(TextFile::ToWindows1252(password)) == password;
}

// Columns are filled in Col order. Since they do not overlap the order is free, but each property
// must go through its own Col entry or it lands on another field.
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
    // EndTime is stored as text. The fixed form is kept as it is, text DateTime::FromText
    // understands is rewritten in the fixed form, and anything else is written raw, cut to 20
    // characters.
    if (CanonicalDateTime(endTime))
        w.Text(Col::EndTime, endTime); // already in the written form
    else if (const auto end = DateTime::FromText(endTime))
        w.DateTimeOf(Col::EndTime, *end);
    else
        w.Text(Col::EndTime, endTime);
    w.Word(Col::Flagged, a.Flagged());
    w.Text(Col::ReserveStatus, a.ReserveStatus());
    w.Text(Col::MyBidStatus, a.MyBidStatus());
    w.MoneyOf(Col::MyBidAmount, a.MyBidAmount());
    w.Text(Col::MyBidKey, a.MyBidKey());
    // The password is scrambled on write; DecodeAuctionRecord unscrambles it only when a bid is
    // pending.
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
    // Only the 64-wide HighBidder column is written; OlderHighBidder stays blank, which tells
    // DecodeAuctionRecord to read this one.
    w.Text(Col::HighBidder, a.HighBidder());
    w.Text(Col::Seller, a.Seller());
    w.Text(Col::MyBidUserID, a.MyBidUserID());
    // BuyItNowPrice is a text property, so it is written as text rather than through MoneyOf.
    w.Text(Col::BuyItNowPrice, a.BuyItNowPrice());
    return std::move(w).Result();
}

Auction DecodeAuctionRecord(const QString& line, const QString& decimalSeparator)
{
    // Longer lines are cut and shorter ones padded with blanks to exactly AuctionRecord::kLength,
    // so every column read stays inside the line. padded must live as long as r, which only views
    // it.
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
    // BidPending is asked below on the auction as filled so far, so whatever it depends on has to
    // be set before that step.
    a.SetMyBidKey(r.Text(Col::MyBidKey));
    // Only a pending snipe needs its password; one left by an earlier version or by a bid cut short is
    // dropped.
    if (a.BidPending())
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
    // A blank currency column reads as "USD".
    a.SetAuctionCurrency(currency.isEmpty() ? QStringLiteral("USD") : currency);
    a.SetPriceInUSD(r.GuardedMoney(Col::PriceInUSD));
    a.SetQuantity(r.Integer<qint32>(Col::Quantity, "Quantity"));
    a.SetGiftIcon(r.YesNo(Col::GiftIcon));
    a.SetSubTitle(r.YesNo(Col::SubTitle));
    a.SetNotes(r.Text(Col::Notes));
    a.SetEBayNonAuctionItem(r.Word(Col::EBayNonAuctionItem));
    a.SetInitialQuantity(r.GuardedInteger<qint32>(Col::InitialQuantity));
    // A non-empty older column wins. Otherwise the 64-wide column is used, which is the only one
    // EncodeAuctionRecord fills.
    const QString older = r.Text(Col::OlderHighBidder);
    a.SetHighBidder(older.isEmpty() ? r.Text(Col::HighBidder) : older);
    a.SetSeller(r.Text(Col::Seller));
    a.SetMyBidUserID(r.Text(Col::MyBidUserID));
    a.SetBuyItNowPrice(r.All(Col::BuyItNowPrice));
    return a;
}

// Calls onLine with a 1-based line number, the text from TextFile::FromWindows1252 and the tooLong
// flag, once per line ended by CR, LF or CRLF. An empty line between two breaks still produces a
// call. Returns false on a read error, after any lines already handed on.
bool ReadAuctionRecordLines(QIODevice& device, const RecordLineHandler& onLine)
{
    constexpr qsizetype kKeep = AuctionRecord::kLength;
    QByteArray line;
    line.reserve(kKeep);
    bool started = false; // bytes of a line without its end yet
    bool tooLong = false; // something other than blanks lay beyond the record
    bool afterCr = false; // the last line ended with a CR whose LF may open the next chunk
    qsizetype lineNumber = 0;
    // Reads in 64 KiB chunks. A line may span several chunks, so line, started and afterCr carry
    // across reads.
    std::vector<char> buffer(64 * 1024);

    const auto finish = [&] {
        onLine(++lineNumber, TextFile::FromWindows1252(line), tooLong);
        line.clear();
        started = false;
        tooLong = false;
    };

    for (;;) {
        const qint64 n = device.read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char* data = buffer.data();
        qint64 pos = 0;
        // An LF opening this chunk belongs to the CR that ended the last one, so it is skipped
        // instead of making an empty line.
        if (afterCr && data[0] == '\n')
            pos = 1;
        afterCr = false;
        while (pos < n) {
            qint64 end = pos;
            while (end < n && data[end] != '\n' && data[end] != '\r')
                ++end;
            // Only the room left up to kKeep is copied, so a line spread over chunks still keeps
            // at most kKeep bytes.
            const qint64 take = std::min<qint64>(kKeep - line.size(), end - pos);
            line.append(data + pos, take);
            // Bytes beyond kKeep are only checked. Trailing blanks are allowed, while any other
            // byte sets tooLong and ends the scan.
            for (qint64 i = pos + take; i < end && !tooLong; ++i)
                tooLong = data[i] != ' ';
            started = started || end > pos;
            // No break remains in this chunk, so the partial line waits for the next read.
            if (end == n)
                break;
            finish();
            pos = end + 1;
            if (data[end] == '\r') {
                // A CR that is the chunk's last byte may be followed by an LF at the start of the
                // next chunk.
                if (pos == n)
                    afterCr = true;
                else if (data[pos] == '\n')
                    ++pos;
            }
        }
    }
    // A last line with no break is still delivered when it has bytes; data ending in a break gives
    // no extra empty line.
    if (started)
        finish();
    return true;
}
