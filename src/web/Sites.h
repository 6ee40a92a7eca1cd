#pragma once

#include "core/Settings.h"

#include <QList>
#include <QString>

// The eBay sites the program knows and every address it uses, by host role and path.
//
// Each role has one built-in host. The environment variable MORVASK_HOSTS, or SetHostsOverride (the
// programs' "--hosts URL" option), maps every role to one base address such as "http://127.0.0.1:8080",
// so the whole program can run against the simulator. Markers that are searched for in pages are built
// from the same hosts, so they always match the pages of whatever answers.

enum class HostRole { Item, BidHistory, Time, SignIn, Offer, MyEbay, Feedback, Home, Pages, Update, Api };

struct EbaySite
{
    int Position;           // in the options dialog's site list
    QString Code;           // "US", "UK", ...
    QString NameShown;      // "eBay US", ...
    QString TemplateKey;    // key of the item-page template in section "URLs" of "Morvask.ini"
    QString ItemPath;       // appended to the item host, then the item number
    QString BidHistoryPath; // appended to the bid-history host, then the item number
    QString ItemHost;
    QString BidHistoryHost;
    QString MarketplaceId;  // the REST APIs' name of the site: "EBAY_US", "EBAY_GB", ...
    QString ContentLanguage; // the language a site of a shared marketplace asks for ("nl-BE"), else empty
};

// The thirteen sites in list order.
const QList<EbaySite>& EbaySites();
// The site of a code; a code that is not in the table counts as "US". Blanks around the code are ignored.
const EbaySite& SiteForCode(const QString& code);

// The built-in host of a role ("cgi.ebay.com"); siteCode matters for the item and bid-history roles only.
// The API role is eBay's production or sandbox API host, by the settings' choice.
QString HostName(HostRole role, const QString& siteCode = QStringLiteral("US"));
// "http://" + the host ("https://" for the API role), or the override base; never a trailing "/".
QString HostUrl(HostRole role, const QString& siteCode = QStringLiteral("US"));

// Every role to one base address; an empty text goes back to MORVASK_HOSTS or the built-in hosts.
void SetHostsOverride(const QString& base);
// The base in force (the override, else MORVASK_HOSTS), without a trailing "/"; empty when none.
QString HostsOverride();

// --- Item pages and bid history ---
// The template the built-in hosts give a site: "http://" + item host + item path.
QString BuiltInItemPageTemplate(const QString& siteCode);
// The site's template as loaded into the settings at start-up, else the built-in one.
QString ItemPageTemplate(const QString& siteCode);
// A listing's page on a site, for the browser: the site's template + the item number.
QString SiteItemPageUrl(const QString& siteCode, const QString& itemNumber);
// A listing's bid history on a site (built in; nothing overrides it).
QString BidHistoryUrl(const QString& siteCode, const QString& itemNumber);
// The page the program reads itself: always the US item host.
QString ItemPageUrl(const QString& itemNumber);
// The motors item script, searched for in item pages.
QString EbayMotorsItemMarker();

// --- Bulk discovery (the US bid-history host); user IDs are form-encoded here ---
QString SellerListUrl(const QString& userId);
QString BidderListUrl(const QString& userId);

// --- Time host ---
QString TimePageUrl();
QString DutchHighBidderUrl(const QString& itemNumber);
// Mature-audiences sign-in steps; the caller encodes the values as it needs.
QString AdultSignInUrl(const QString& userId, const QString& password);
QString AdultLoginUrl(const QString& userId, const QString& password);

// --- Sign-in host ---
QString SignOutUrl();
QString SignInPageUrl();
QString SignInUrl(const QString& userId, const QString& password);

// --- Offer host: the bid request up to and including "item=", and the confirmation up to "?" ---
QString MakeBidUrlPrefix(bool motors);
QString ConfirmBidUrlPrefix();

// --- My eBay host ---
QString MyEbayAccountUrl(const QString& userId); // the user ID is form-encoded here
QString MyEbayBiddingOnMarker();
QString MyEbayLoginUrl();

// --- Feedback, home and pages hosts ---
QString FeedbackMarker();
QString HomePageUrl();
QString SearchPageUrl();

// --- API host (the REST APIs; the item id is percent-encoded here) ---
QString ApiTokenUrl();
QString BrowseItemByLegacyIdUrl(const QString& itemNumber);
QString BrowseItemUrl(const QString& itemId, bool compact);

// --- Update host ---
QString IniFileUrl();
QString HelpUrl();
QString DownloadUrl();

// The addresses the settings fall back on, for GetSettings.
BuiltInAddresses SiteDefaultAddresses();
