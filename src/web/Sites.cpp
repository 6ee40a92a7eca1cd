/*
 * Builds the table of the thirteen eBay sites once, from kRows paired with EbaySiteCodes, and
 * derives every address the program requests or searches for from a host role, a site code and a
 * fixed path. HostUrl is the one place where a host becomes a base. A non-empty override, set in
 * code or else read from MORVASK_HOSTS on each call, replaces the scheme and host of every role,
 * so every address builder follows it. A site code that is not in the table falls back to the
 * table's first site. Only the item-page templates can come from the settings.
 */
#include "Sites.h"

#include "core/TextHelpers.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// The one override of every host; empty leaves MORVASK_HOSTS or the built-in hosts in force.
QString g_override;

// All sites share the item path. The bid-history path has two forms, and only the two Belgian rows
// use the /ws/ form.
constexpr char16_t kItemPath[] = u"/ws/eBayISAPI.dll?ViewItem&item=";
constexpr char16_t kBidsAwCgi[] = u"/aw-cgi/eBayISAPI.dll?ViewBids&item=";
constexpr char16_t kBidsWs[] = u"/ws/eBayISAPI.dll?ViewBids&item=";

// A row holds pointers to static UTF-16 literals, which BuildSites turns into QStrings. The
// language is empty except in the two rows that share the EBAY_BE marketplace.
struct SiteRow
{
    const char16_t* name;
    const char16_t* bidHistoryPath;
    const char16_t* domain; // the item host is "cgi." + domain, the bid-history host "cgi6." + domain
    const char16_t* marketplace;
    const char16_t* language;
};

// In the order of EbaySiteCodes().
constexpr SiteRow kRows[] = {
    {u"eBay US", kBidsAwCgi, u"ebay.com", u"EBAY_US", u""},
    {u"eBay UK & Ireland", kBidsAwCgi, u"ebay.co.uk", u"EBAY_GB", u""},
    {u"eBay Canada", kBidsAwCgi, u"ebay.ca", u"EBAY_CA", u""},
    {u"eBay Australia", kBidsAwCgi, u"ebay.com.au", u"EBAY_AU", u""},
    {u"eBay Germany", kBidsAwCgi, u"ebay.de", u"EBAY_DE", u""},
    {u"eBay Italy", kBidsAwCgi, u"ebay.it", u"EBAY_IT", u""},
    {u"eBay Austria", kBidsAwCgi, u"ebay.at", u"EBAY_AT", u""},
    {u"eBay France", kBidsAwCgi, u"ebay.fr", u"EBAY_FR", u""},
    {u"eBay Belgium - Dutch", kBidsWs, u"benl.ebay.be", u"EBAY_BE", u"nl-BE"},
    {u"eBay Belgium - French", kBidsWs, u"befr.ebay.be", u"EBAY_BE", u"fr-BE"},
    {u"eBay Netherlands", kBidsAwCgi, u"ebay.nl", u"EBAY_NL", u""},
    {u"eBay Spain", kBidsAwCgi, u"ebay.es", u"EBAY_ES", u""},
    {u"eBay Switzerland", kBidsAwCgi, u"ebay.ch", u"EBAY_CH", u""},
};
// This pins the row count at compile time. The count of codes is checked against it only by the
// Q_ASSERT in BuildSites, which runs in debug builds.
static_assert(std::size(kRows) == 13);

// Row i is paired with code i, so kRows must stay in the order of EbaySiteCodes. For example, code
// "US" with domain ebay.com gives TemplateKey "eBayUSSite", item host "cgi.ebay.com" and
// bid-history host "cgi6.ebay.com". Position is the row index.
QList<EbaySite> BuildSites()
{
    const QStringList& codes = EbaySiteCodes();
    Q_ASSERT(codes.size() == qsizetype(std::size(kRows)));
    QList<EbaySite> sites;
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const SiteRow& row = kRows[i];
        const QString domain = QString::fromUtf16(row.domain);
        sites.append(EbaySite{i, codes[i], QString::fromUtf16(row.name), u"eBay"_s + codes[i] + u"Site"_s,
                              QString::fromUtf16(kItemPath), QString::fromUtf16(row.bidHistoryPath),
                              u"cgi."_s + domain, u"cgi6."_s + domain, QString::fromUtf16(row.marketplace),
                              QString::fromUtf16(row.language)});
    }
    return sites;
}

QString NormalizedBase(QString base)
{
    base = base.trimmed();
    if (base.isEmpty())
        return base;
    if (!base.contains(u"://"_s))
        base.prepend(u"http://"_s);
    while (base.endsWith(u'/'))
        base.chop(1);
    return base;
}

// Gives the US site's base for a role, for the addresses that are always read from the US hosts.
QString Us(HostRole role)
{
    return HostUrl(role, u"US"_s);
}

} // namespace

const QList<EbaySite>& EbaySites()
{
    // The table is built on the first call. The returned reference, and the site references taken
    // from it, stay valid for the rest of the program.
    static const QList<EbaySite> sites = BuildSites();
    return sites;
}

const EbaySite& SiteForCode(const QString& code)
{
    // The match is exact and case-sensitive after trimming, so "us" falls back to the first site.
    const QString wanted = code.trimmed();
    for (const EbaySite& site : EbaySites()) {
        if (site.Code == wanted)
            return site;
    }
    return EbaySites().front();
}

QString HostName(HostRole role, const QString& siteCode)
{
    // Only the Item and BidHistory roles depend on siteCode. The Api role reads the settings on
    // every call, so switching the sandbox option takes effect at once.
    switch (role) {
    case HostRole::Item:
        return SiteForCode(siteCode).ItemHost;
    case HostRole::BidHistory:
        return SiteForCode(siteCode).BidHistoryHost;
    case HostRole::Time:
        return u"cgi3.ebay.com"_s;
    case HostRole::SignIn:
        return u"signin.ebay.com"_s;
    case HostRole::Offer:
        return u"offer.ebay.com"_s;
    case HostRole::MyEbay:
        return u"my.ebay.com"_s;
    case HostRole::Feedback:
        return u"feedback.ebay.com"_s;
    case HostRole::Home:
        return u"www.ebay.com"_s;
    case HostRole::Pages:
        return u"pages.ebay.com"_s;
    case HostRole::Update:
        // The maker's update site; a reserved name until a real one is configured.
        return u"www.morvask.example"_s;
    case HostRole::Api:
        return CurrentSettings().ApiSandbox ? u"api.sandbox.ebay.com"_s : u"api.ebay.com"_s;
    }
    // This is reached only for a value outside the enumerators.
    return QString();
}

QString HostUrl(HostRole role, const QString& siteCode)
{
    const QString base = HostsOverride();
    if (!base.isEmpty())
        return base;
    // eBay's REST APIs answer over TLS only.
    return (role == HostRole::Api ? u"https://"_s : u"http://"_s) + HostName(role, siteCode);
}

void SetHostsOverride(const QString& base)
{
    // An empty or blank base clears the override, and MORVASK_HOSTS applies again.
    g_override = NormalizedBase(base);
}

QString HostsOverride()
{
    if (!g_override.isEmpty())
        return g_override;
    // The environment variable is read and normalized on every call while no override is set, so a
    // value set later still takes effect.
    return NormalizedBase(qEnvironmentVariable("MORVASK_HOSTS"));
}

QString BuiltInItemPageTemplate(const QString& siteCode)
{
    const EbaySite& site = SiteForCode(siteCode);
    // The site's own Code is used, so an unknown code yields the first site's template.
    return HostUrl(HostRole::Item, site.Code) + site.ItemPath;
}

QString ItemPageTemplate(const QString& siteCode)
{
    // The lookup uses the site's own Code as the key. A missing or empty entry falls back to the
    // built-in template.
    const QString value = CurrentSettings().ItemPageTemplates.value(SiteForCode(siteCode).Code);
    return value.isEmpty() ? BuiltInItemPageTemplate(siteCode) : value;
}

QString SiteItemPageUrl(const QString& siteCode, const QString& itemNumber)
{
    return ItemPageTemplate(siteCode) + itemNumber;
}

QString BidHistoryUrl(const QString& siteCode, const QString& itemNumber)
{
    const EbaySite& site = SiteForCode(siteCode);
    return HostUrl(HostRole::BidHistory, site.Code) + site.BidHistoryPath + itemNumber;
}

QString ItemPageUrl(const QString& itemNumber)
{
    // This ignores the per-site templates from the settings.
    return Us(HostRole::Item) + QString::fromUtf16(kItemPath) + itemNumber;
}

QString EbayMotorsItemMarker()
{
    return Us(HostRole::Item) + u"/ebaymotors/aw-cgi/eBayISAPI.dll"_s;
}

QString SellerListUrl(const QString& userId)
{
    // These builders form-encode the user ID themselves. The sign-in and adult-area addresses
    // insert their values exactly as passed.
    return Us(HostRole::BidHistory) + u"/ws/eBayISAPI.dll?MfcISAPICommand=ViewListedItems&userid="_s +
           UrlEncode(userId) + u"&include=0&since=-1&sort=3&rows=0"_s;
}

QString BidderListUrl(const QString& userId)
{
    return Us(HostRole::BidHistory) + u"/ws1/eBayISAPI.dll?MfcISAPICommand=ViewBidItems&userid="_s +
           UrlEncode(userId) + u"&completed=0&sort=3&all=1&rows=0"_s;
}

QString TimePageUrl()
{
    return HostUrl(HostRole::Time) + u"/aw-cgi/eBayISAPI.dll?TimeShow"_s;
}

QString DutchHighBidderUrl(const QString& itemNumber)
{
    return HostUrl(HostRole::Time) + u"/aw-cgi/eBayISAPI.dll?ViewBidsDutchHighBidder&item="_s + itemNumber +
           u"&ed="_s;
}

QString AdultSignInUrl(const QString& userId, const QString& password)
{
    // The values go in exactly as passed, so callers pass them form-encoded.
    return HostUrl(HostRole::Time) + u"/aw-cgi/eBayISAPI.dll?"_s + u"SignInWelcome&siteid=0"_s +
           u"&co_partnerId=2"_s + u"&UsingSSL=0"_s + u"&userid="_s + userId + u"&pass="_s + password +
           u"&keepMeSignInOption=1"_s + u"&pNextPage=AdultLoginShow&PageType=94"_s;
}

QString AdultLoginUrl(const QString& userId, const QString& password)
{
    return HostUrl(HostRole::Time) + u"/aw-cgi/eBayISAPI.dll?"_s + u"AdultLogin&userid="_s + userId +
           u"&password="_s + password;
}

QString SignOutUrl()
{
    return HostUrl(HostRole::SignIn) + u"/aw-cgi/eBayISAPI.dll?SignIn&ssPageName=h:h:sout:US"_s;
}

QString SignInPageUrl()
{
    return HostUrl(HostRole::SignIn) + u"/aw-cgi/eBayISAPI.dll?SignIn"_s;
}

QString SignInUrl(const QString& userId, const QString& password)
{
    return HostUrl(HostRole::SignIn) +
           u"/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SignInWelcome&siteid=0&co_partnerId=2&UsingSSL=0&userid="_s +
           userId + u"&pass="_s + password + u"&keepMeSignInOption=1&pageType=-1&i1=-1"_s;
}

QString MakeBidUrlPrefix(bool motors)
{
    return HostUrl(HostRole::Offer) + (motors ? u"/ebaymotors"_s : QString()) +
           u"/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item="_s;
}

QString ConfirmBidUrlPrefix()
{
    return HostUrl(HostRole::Offer) + u"/ws/eBayISAPI.dll?"_s;
}

QString MyEbayAccountUrl(const QString& userId)
{
    return HostUrl(HostRole::MyEbay) + u"/ws/ebayISAPI.dll?MyEbayAccount&userid="_s + UrlEncode(userId);
}

QString MyEbayBiddingOnMarker()
{
    return HostUrl(HostRole::MyEbay) + u"/aw-cgi/ebayISAPI.dll?MyeBayItemsBiddingOn"_s;
}

QString MyEbayLoginUrl()
{
    return HostUrl(HostRole::MyEbay) + u"/ws/eBayISAPI.dll?MyEbayLogin"_s;
}

QString FeedbackMarker()
{
    // The marker contains "&amp;" because it is searched for in page markup.
    return HostUrl(HostRole::Feedback) + u"/aw-cgi/eBayISAPI.dll?ViewFeedback&amp;userid="_s;
}

QString HomePageUrl()
{
    return HostUrl(HostRole::Home) + u"/"_s;
}

QString SearchPageUrl()
{
    return HostUrl(HostRole::Pages) + u"/search/items/basicsearch.html"_s;
}

QString ApiTokenUrl()
{
    return HostUrl(HostRole::Api) + u"/identity/v1/oauth2/token"_s;
}

QString BrowseItemByLegacyIdUrl(const QString& itemNumber)
{
    // The legacy item number is trimmed and then percent-encoded. BrowseItemUrl encodes its id
    // without trimming it.
    return HostUrl(HostRole::Api) + u"/buy/browse/v1/item/get_item_by_legacy_id?legacy_item_id="_s +
           QString::fromLatin1(QUrl::toPercentEncoding(itemNumber.trimmed()));
}

QString BrowseItemUrl(const QString& itemId, bool compact)
{
    return HostUrl(HostRole::Api) + u"/buy/browse/v1/item/"_s + QString::fromLatin1(QUrl::toPercentEncoding(itemId)) +
           (compact ? u"?fieldgroups=COMPACT"_s : QString());
}

QString IniFileUrl()
{
    return HostUrl(HostRole::Update) + u"/Morvask.ini"_s;
}

QString HelpUrl()
{
    return HostUrl(HostRole::Update) + u"/help"_s;
}

QString DownloadUrl()
{
    return HostUrl(HostRole::Update) + u"/Download"_s;
}

BuiltInAddresses SiteDefaultAddresses()
{
    // There is one template per site, keyed by code, plus four single addresses. Each is built
    // with the override in force at the time of the call, so the defaults carry the override's
    // base.
    BuiltInAddresses addresses;
    for (const EbaySite& site : EbaySites())
        addresses.ItemPageTemplates.insert(site.Code, BuiltInItemPageTemplate(site.Code));
    addresses.IniFile = IniFileUrl();
    addresses.HomePage = HomePageUrl();
    addresses.SearchPage = SearchPageUrl();
    addresses.MyEbayLogin = MyEbayLoginUrl();
    return addresses;
}
