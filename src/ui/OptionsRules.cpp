/*
 * Holds the options dialog's logic that needs no widgets: the site and country lists with their
 * position mappings, the corrections applied to the boxes and the button rule. It also holds the
 * comparisons that find affected pending snipes and that decide a grid rebuild. Country positions
 * count from 1 in the list's order, so index i is position i + 1. The interval and offset
 * corrections use "1" as their fallback for values out of range. NeedToRefresh is the only part
 * here that reads stored settings.
 */
#include "OptionsRules.h"

#include "core/Auctions.h"
#include "core/BidStatus.h"
#include "core/Formats.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/Text.h"
#include "core/TextHelpers.h"

#include <QLocale>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

// The entries are looked up by position and by code in this display order, not sorted.
constexpr std::array<OptionsRules::Country, 38> kCountries = {{
    {u"Australia", 61},
    {u"Austria", 43},
    {u"Belgium", 32},
    {u"Brazil", 55},
    {u"Canada", 2},
    {u"Chile", 56},
    {u"Denmark", 45},
    {u"Egypt", 20},
    {u"Finland", 358},
    {u"France", 33},
    {u"Germany", 49},
    {u"Greece", 30},
    {u"Greenland", 9999},
    {u"Iceland", 354},
    {u"Iran", 981},
    {u"Iraq", 964},
    {u"Ireland", 353},
    {u"Israel", 972},
    {u"Italy", 39},
    {u"Japan", 81},
    {u"Luxembourg", 352},
    {u"Mexico", 52},
    {u"Mongolia", 976},
    {u"Netherlands", 31},
    {u"New Zealand", 64},
    {u"Norway", 47},
    {u"Paraguay", 595},
    {u"Portugal", 351},
    {u"People's Republic of China", 86},
    {u"Russia", 7},
    {u"South Korea", 82},
    {u"Spain", 34},
    {u"Sweden", 46},
    {u"Switzerland", 41},
    {u"Syria", 963},
    {u"Taiwan", 886},
    {u"United Kingdom", 44},
    {u"United States", 1},
}};

// The last entry's 1-based position, so adding entries after United States would need this
// changed.
constexpr int kUnitedStatesPosition = 38;
// The lowest and highest hour values the corrections accept.
constexpr double kMinInterval = 0.08;
constexpr double kMaxHours = 546;

// A box's number for the corrections: the locale's or the C form; nullopt when it is none.
std::optional<double> NumberIn(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The user's locale is tried first, so "1,5" reads as 1.5 under a comma-decimal locale; the C
    // form still accepts "1.5" afterwards.
    double value = QLocale().toDouble(t, &ok);
    if (!ok)
        value = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

namespace OptionsRules {

const QStringList& SiteCaptions()
{
    static const QStringList captions = {
        u"eBay US"_s,
        u"eBay UK & Ireland"_s,
        u"eBay Canada"_s,
        u"eBay Australia"_s,
        u"eBay Germany"_s,
        u"eBay Italy"_s,
        u"eBay Austria"_s,
        u"eBay France"_s,
        u"eBay Belgium - Dutch"_s,
        u"eBay Belgium - French"_s,
        u"eBay Netherlands"_s,
        u"eBay Spain"_s,
        u"eBay Switzerland"_s,
    };
    return captions;
}

int SiteListPosition(const QString& code)
{
    // An unknown or empty code falls back to position 0.
    const qsizetype at = EbaySiteCodes().indexOf(code.trimmed());
    return at < 0 ? 0 : int(at);
}

const std::array<Country, 38>& Countries()
{
    return kCountries;
}

int CountryCodeToListPosition(int code)
{
    // A linear scan where the first match wins. For example, code 44 sits at index 36, giving
    // position 37.
    for (size_t i = 0; i < kCountries.size(); ++i) {
        if (kCountries[i].Code == code)
            return int(i) + 1;
    }
    return kUnitedStatesPosition;
}

int ListPositionToCountryCode(int position)
{
    // A position outside 1..38 gives code 1, the United States entry's code, mirroring the
    // fallback of the mapping in the other direction.
    if (position < 1 || position > int(kCountries.size()))
        return 1;
    return kCountries[size_t(position) - 1].Code;
}

QString IntervalText(double hours)
{
    // Shown as stored: "#.##" for a fraction (0.08 as ".08"), "##0" for a whole number.
    const double rounded = std::round(hours * 100) / 100;
    // Rounding to hundredths first makes 2.999 show as "3" rather than as a fraction.
    if (rounded == std::floor(rounded))
        return Formats::FormatNumber(rounded, u"##0"_s);
    return Formats::FormatNumber(rounded, u"#.##"_s);
}

QString CorrectedInterval(const QString& text)
{
    if (text.trimmed().isEmpty())
        return u"1"_s;
    // Unreadable text counts as 0, so it ends at the minimum. For example, "abc" and "-5" both
    // become the formatted 0.08.
    double value = NumberIn(text).value_or(0);
    QString corrected = text;
    if (value < kMinInterval) {
        corrected = Formats::FormatNumber(kMinInterval, u"#.##"_s);
        value = kMinInterval;
    }
    // After the raise the value is positive, so only values above 546 fall to "1" here. For
    // example, "600" gives "1", while "2.5" is kept exactly as typed.
    if (value > kMaxHours || value <= 0)
        return u"1"_s;
    return corrected;
}

QString CorrectedOffset(const QString& text)
{
    if (text.trimmed().isEmpty())
        return u"1"_s;
    const double value = NumberIn(text).value_or(0);
    // Unlike the interval, there is no minimum here: unreadable, zero or negative text and
    // anything above 546 all become "1". For example, "0.01" is kept.
    if (value > kMaxHours || value <= 0)
        return u"1"_s;
    return text;
}

QString CorrectedWhole(const QString& text)
{
    // Only an empty box changes; whitespace and any other text are kept as they are.
    return text.isEmpty() ? u"0"_s : text;
}

qint16 WholeNumberOf(const QString& text)
{
    // nearbyint rounds by the current rounding mode, ties to even by default, so 2.5 gives 2.
    // Values beyond 16 bits are clamped, so 40000 gives 32767.
    const double value = std::nearbyint(LeadingNumber(text));
    if (value > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (value < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return static_cast<qint16>(value);
}

ButtonStates EnableDisableButtons(const ButtonInputs& in)
{
    ButtonStates out;
    // Remove needs at least one row and a click on a row. Add stops at 25 menu entries.
    out.Remove = in.ShortcutRows > 0 && in.RowClicked;
    out.Add = in.UrlMenuItems < kMaxShortcuts;
    // Matching passwords gate OK, the mismatch label and the sign-in test together, and only then
    // does an active proxy also require a non-blank address and port. Two empty password boxes
    // count as a match.
    const bool match = in.Password == in.PasswordVerify;
    if (!match)
        out.Ok = false;
    else if (in.ProxyOn)
        out.Ok = !in.ProxyAddress.trimmed().isEmpty() && !in.ProxyPort.trimmed().isEmpty();
    else
        out.Ok = true;
    out.PasswordError = !match;
    out.TestLogin = match;
    return out;
}

GridColors DefaultRowColors()
{
    return GridColors{};
}

bool HoldsDefaultColors(const GridColors& c)
{
    const GridColors d = DefaultRowColors();
    return c.HighBidder == d.HighBidder && c.BelowReserve == d.BelowReserve && c.OutBid == d.OutBid &&
           c.Pending == d.Pending;
}

QString CleanProxyAddress(const QString& text)
{
    QString address = text.trimmed();
    // Each prefix is removed wherever it occurs in the text, not only at the start. The search is
    // case-sensitive, so a mixed spelling such as "Http=" stays.
    for (const char16_t* lead : {u"http=", u"HTTP=", u"https=", u"HTTPS="})
        address.remove(QString::fromUtf16(lead), Qt::CaseSensitive);
    return address;
}

QString AffectedSnipes(const Auctions* list, const QString& oldId, const QString& oldPassword,
                       const QString& newId, const QString& newPassword)
{
    // The comparison trims and upper-cases both sides, so " bob " and "BOB" count as the same ID.
    const auto same = [](const QString& a, const QString& b) {
        return a.trimmed().toUpper() == b.trimmed().toUpper();
    };
    // With no list, or when neither the ID nor the password changed, the result is empty, and so
    // is the message built from it.
    if (!list || (same(oldId, newId) && same(oldPassword, newPassword)))
        return QString();
    QStringList numbers;
    // Only snipes whose bidder ID matches the old ID are listed; snipes under another ID are not
    // affected by the change.
    for (const Auction& a : *list) {
        // Here the status is compared upper-cased, like the IDs, unlike the other pending checks.
        if (same(a.MyBidStatus(), QString::fromUtf16(BidStatus::kPending)) && same(a.MyBidUserID(), oldId))
            numbers << a.Number();
    }
    return numbers.join(u", "_s);
}

QString AffectedSnipesMessage(const QString& list)
{
    using namespace OptionsText;
    if (list.isEmpty())
        return QString();
    const QString crlf = u"\r\n"_s;
    // A single number has no comma, so the one-snipe wording is used. For example, "123, 456"
    // takes the many-snipes form, with the list set between blank lines.
    if (!list.contains(u','))
        return Str(kAffectedOneLead) + list + u'.' + crlf + Str(kAffectedOneTail);
    return Str(kAffectedManyLead) + crlf + crlf + list + crlf + crlf + Str(kAffectedManyTail);
}

bool NeedToRefresh(const GridColors& colors, bool showIcons, const QString& ebayId)
{
    try {
        // A colour never stored is compared as the default the grid shows for it: compared with nothing,
        // every OK of a fresh installation would rebuild the grid although no colour changed.
        const GridColors d = DefaultRowColors();
        const auto stored = [](const QString& key, quint32 fallback) {
            return SettingsConvert::ToColor(GetSetting(u"BackColors"_s, key, QString::number(fallback)));
        };
        if (colors.Pending != stored(u"Pending"_s, d.Pending) ||
            colors.OutBid != stored(u"OutBid"_s, d.OutBid) ||
            colors.BelowReserve != stored(u"BelowReserve"_s, d.BelowReserve) ||
            colors.HighBidder != stored(u"HighBidder"_s, d.HighBidder))
            return true;
        if (showIcons != SettingsConvert::ToBool(GetSetting(u"ShowIcons"_s, u"Value"_s, SettingText(true))))
            return true;
        // The ID is compared exactly, letter case and spaces included, unlike the comparison in
        // AffectedSnipes.
        return ebayId != GetSetting(u"Identities"_s, u"EbayID"_s);
    } catch (const std::exception& e) {
        LogError(Str(OptionsText::kNeedToRefreshContext), e);
        return false;
    }
}

QString FileNamePart(const QString& path)
{
    // Both separators are checked and the later one is taken. For example, "C:\sounds\ding.wav"
    // gives "ding.wav", while a bare name with no separator gives an empty result.
    const qsizetype at = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return at < 0 ? QString() : path.mid(at + 1);
}

} // namespace OptionsRules
