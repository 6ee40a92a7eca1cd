/*
 * Checks the site table and the address builders of web/Sites.h: the order and fields of the
 * thirteen site records, how each host role resolves for a site code, the fallback of unknown
 * codes to the US record, the fixed addresses, where user ids are form-encoded, how an ini file
 * replaces one item-page template, and how hosts are redirected. Every test starts in a fresh
 * temporary program folder with reset settings. Both host sources, the MORVASK_HOSTS environment
 * variable and the hosts override, are cleared before and after each test, so a redirect set by
 * one test cannot reach the next.
 */
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "support/TestSupport.h"
#include "web/Sites.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The host roles that hostsFromEnvironment walks; it expects each of them, for every site, to
// resolve to the single redirected host.
const QList<HostRole> kRoles = {HostRole::Item,  HostRole::BidHistory, HostRole::Time,     HostRole::SignIn,
                                HostRole::Offer, HostRole::MyEbay,     HostRole::Feedback, HostRole::Home,
                                HostRole::Pages, HostRole::Update};

} // namespace

class TestSites : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void siteTable();
    void hostsOfEachSiteDiffer();
    void bidHistoryPerSite_data();
    void bidHistoryPerSite();
    void unknownCodeCountsAsUs();
    void ownReadsUseUsHost();
    void addresses_data();
    void addresses();
    void userIdsEncodedWhereSaid();
    void iniFileReplacesOneTemplate();
    void hostsFromEnvironment();
    void hostsOptionBeatsEnvironment();

private:
    // Recreated in init, so each test's settings and ini file start in an empty folder; replacing
    // the pointer destroys the old directory, and with it its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSites::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The program folder is set before the settings are reset, and ProgramFile paths such as the
    // ini file in iniFileReplacesOneTemplate resolve inside it.
    SetProgramFolder(m_dir->path());
    ResetSettings();
    // Both host sources are cleared so the built-in hosts apply; only the two host tests set them
    // again.
    qunsetenv("MORVASK_HOSTS");
    SetHostsOverride(QString());
}

void TestSites::cleanup()
{
    // Cleared again here because a failed QCOMPARE returns from the test early, which would skip
    // the unset at the end of hostsOptionBeatsEnvironment.
    qunsetenv("MORVASK_HOSTS");
    SetHostsOverride(QString());
    // Once the folder is cleared, nothing points at the temporary directory that the next init
    // replaces.
    SetProgramFolder(QString());
}

// Position must equal the index, every site shares one item path, and EbaySiteCodes must return
// the codes in table order; template keys are spot-checked by position, so index 9 must be BEFR
// with key eBayBEFRSite.
void TestSites::siteTable()
{
    const QList<EbaySite>& sites = EbaySites();
    QCOMPARE(sites.size(), 13);
    QStringList codes, names, keys;
    for (int i = 0; i < sites.size(); ++i) {
        QCOMPARE(sites[i].Position, i);
        QCOMPARE(sites[i].ItemPath, u"/ws/eBayISAPI.dll?ViewItem&item="_s);
        codes << sites[i].Code;
        names << sites[i].NameShown;
        keys << sites[i].TemplateKey;
    }
    QCOMPARE(codes, EbaySiteCodes());
    QCOMPARE(codes, (QStringList{u"US"_s, u"UK"_s, u"CA"_s, u"AU"_s, u"DE"_s, u"IT"_s, u"AT"_s, u"FR"_s,
                                 u"BENL"_s, u"BEFR"_s, u"NL"_s, u"ES"_s, u"CH"_s}));
    QCOMPARE(names, (QStringList{u"eBay US"_s, u"eBay UK & Ireland"_s, u"eBay Canada"_s, u"eBay Australia"_s,
                                 u"eBay Germany"_s, u"eBay Italy"_s, u"eBay Austria"_s, u"eBay France"_s,
                                 u"eBay Belgium - Dutch"_s, u"eBay Belgium - French"_s, u"eBay Netherlands"_s,
                                 u"eBay Spain"_s, u"eBay Switzerland"_s}));
    QCOMPARE(keys[0], u"eBayUSSite"_s);
    QCOMPARE(keys[9], u"eBayBEFRSite"_s);
}

// 26 is 13 sites times 2 roles. The set reaches that size only if no two sites share an item host,
// no two share a bid-history host, and no item host equals any bid-history host.
void TestSites::hostsOfEachSiteDiffer()
{
    QSet<QString> hosts;
    for (const EbaySite& site : EbaySites()) {
        QVERIFY(!site.ItemHost.isEmpty());
        hosts.insert(HostName(HostRole::Item, site.Code));
        hosts.insert(HostName(HostRole::BidHistory, site.Code));
    }
    QCOMPARE(hosts.size(), 26);
}

// Rows cover both bid-history paths: BENL and BEFR expect /ws/, while US, NL and CH expect
// /aw-cgi/.
void TestSites::bidHistoryPerSite_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("path");
    QTest::newRow("US") << u"US"_s << u"/aw-cgi/eBayISAPI.dll?ViewBids&item="_s;
    QTest::newRow("BENL") << u"BENL"_s << u"/ws/eBayISAPI.dll?ViewBids&item="_s;
    QTest::newRow("BEFR") << u"BEFR"_s << u"/ws/eBayISAPI.dll?ViewBids&item="_s;
    QTest::newRow("NL") << u"NL"_s << u"/aw-cgi/eBayISAPI.dll?ViewBids&item="_s;
    QTest::newRow("CH") << u"CH"_s << u"/aw-cgi/eBayISAPI.dll?ViewBids&item="_s;
}

void TestSites::bidHistoryPerSite()
{
    QFETCH(QString, code);
    QFETCH(QString, path);
    // Expected form: plain http, the bid-history host for that code, the path, then the item
    // number as given.
    QCOMPARE(BidHistoryUrl(code, u"3141592653"_s),
             u"http://"_s + HostName(HostRole::BidHistory, code) + path + u"3141592653"_s);
}

void TestSites::unknownCodeCountsAsUs()
{
    // An unknown code, an empty one and BE, which is only a prefix of BENL and BEFR, must all
    // behave as US in every builder; the last check expects a code padded with spaces to be
    // trimmed before lookup.
    for (const QString& code : {u"XX"_s, QString(), u"BE"_s}) {
        QCOMPARE(SiteForCode(code).Code, u"US"_s);
        QCOMPARE(SiteItemPageUrl(code, u"42"_s), SiteItemPageUrl(u"US"_s, u"42"_s));
        QCOMPARE(BidHistoryUrl(code, u"42"_s), BidHistoryUrl(u"US"_s, u"42"_s));
        QCOMPARE(HostName(HostRole::Item, code), HostName(HostRole::Item, u"US"_s));
    }
    QCOMPARE(SiteForCode(u" UK "_s).Code, u"UK"_s);
}

// ItemPageUrl must ignore both the preferred site (DE) and the stored US template and give the
// built-in US host, while SiteItemPageUrl must use the stored US template; DE, which has no stored
// template, keeps its built-in host.
void TestSites::ownReadsUseUsHost()
{
    CurrentSettings().PreferredEbaySite = u"DE"_s;
    CurrentSettings().ItemPageTemplates.insert(u"US"_s, u"http://elsewhere.test/?item="_s);
    QCOMPARE(ItemPageUrl(u"777"_s), u"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item=777"_s);
    QCOMPARE(SiteItemPageUrl(u"US"_s, u"777"_s), u"http://elsewhere.test/?item=777"_s);
    QCOMPARE(SiteItemPageUrl(u"DE"_s, u"777"_s), u"http://cgi.ebay.de/ws/eBayISAPI.dll?ViewItem&item=777"_s);
}

// Each row pairs a builder's result with its full expected text, so a changed host or query string
// fails under the row's name. User and password are expected verbatim in the sign-in queries.
void TestSites::addresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");

    QTest::newRow("motors marker") << EbayMotorsItemMarker()
                                   << u"http://cgi.ebay.com/ebaymotors/aw-cgi/eBayISAPI.dll"_s;
    QTest::newRow("time page") << TimePageUrl() << u"http://cgi3.ebay.com/aw-cgi/eBayISAPI.dll?TimeShow"_s;
    QTest::newRow("multi-winner page")
        << DutchHighBidderUrl(u"9"_s)
        << u"http://cgi3.ebay.com/aw-cgi/eBayISAPI.dll?ViewBidsDutchHighBidder&item=9&ed="_s;
    QTest::newRow("adult sign-in")
        << AdultSignInUrl(u"me"_s, u"pw"_s)
        << u"http://cgi3.ebay.com/aw-cgi/"
           u"eBayISAPI.dll?SignInWelcome&siteid=0&co_partnerId=2&UsingSSL=0&userid=me"
           "&pass=pw&keepMeSignInOption=1&pNextPage=AdultLoginShow&PageType=94"_s;
    QTest::newRow("adult login")
        << AdultLoginUrl(u"me"_s, u"pw"_s)
        << u"http://cgi3.ebay.com/aw-cgi/eBayISAPI.dll?AdultLogin&userid=me&password=pw"_s;
    QTest::newRow("sign-out")
        << SignOutUrl() << u"http://signin.ebay.com/aw-cgi/eBayISAPI.dll?SignIn&ssPageName=h:h:sout:US"_s;
    QTest::newRow("sign-in page") << SignInPageUrl()
                                  << u"http://signin.ebay.com/aw-cgi/eBayISAPI.dll?SignIn"_s;
    QTest::newRow("sign-in")
        << SignInUrl(u"me"_s, u"pw"_s)
        << u"http://signin.ebay.com/aw-cgi/eBayISAPI.dll?MfcISAPICommand=SignInWelcome&siteid=0"
           "&co_partnerId=2&UsingSSL=0&userid=me&pass=pw&keepMeSignInOption=1&pageType=-1&i1=-1"_s;
    QTest::newRow("bid") << MakeBidUrlPrefix(false)
                         << u"http://offer.ebay.com/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item="_s;
    QTest::newRow("motors bid")
        << MakeBidUrlPrefix(true)
        << u"http://offer.ebay.com/ebaymotors/ws/eBayISAPI.dll?MfcISAPICommand=MakeBid&item="_s;
    QTest::newRow("bid confirmation")
        << ConfirmBidUrlPrefix() << u"http://offer.ebay.com/ws/eBayISAPI.dll?"_s;
    QTest::newRow("bidding-on marker")
        << MyEbayBiddingOnMarker() << u"http://my.ebay.com/aw-cgi/ebayISAPI.dll?MyeBayItemsBiddingOn"_s;
    QTest::newRow("my eBay login") << MyEbayLoginUrl()
                                   << u"http://my.ebay.com/ws/eBayISAPI.dll?MyEbayLogin"_s;
    // The expected text holds the entity &amp; literally, not a bare ampersand.
    QTest::newRow("feedback marker")
        << FeedbackMarker() << u"http://feedback.ebay.com/aw-cgi/eBayISAPI.dll?ViewFeedback&amp;userid="_s;
    QTest::newRow("home") << HomePageUrl() << u"http://www.ebay.com/"_s;
    QTest::newRow("search") << SearchPageUrl() << u"http://pages.ebay.com/search/items/basicsearch.html"_s;
    QTest::newRow("ini file") << IniFileUrl() << u"http://www.morvask.example/Morvask.ini"_s;
    QTest::newRow("help") << HelpUrl() << u"http://www.morvask.example/help"_s;
    QTest::newRow("download") << DownloadUrl() << u"http://www.morvask.example/Download"_s;
}

void TestSites::addresses()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(address, expected);
}

// For the id "a b&c", the seller list, bidder list and account builders must form-encode it as
// a+b%26c (space to +, & to %26), while SignInUrl inserts it raw.
void TestSites::userIdsEncodedWhereSaid()
{
    const QString id = u"a b&c"_s;
    QCOMPARE(SellerListUrl(id), u"http://cgi6.ebay.com/ws/eBayISAPI.dll?MfcISAPICommand=ViewListedItems"
                                "&userid=a+b%26c&include=0&since=-1&sort=3&rows=0"_s);
    QCOMPARE(BidderListUrl(id), u"http://cgi6.ebay.com/ws1/eBayISAPI.dll?MfcISAPICommand=ViewBidItems"
                                "&userid=a+b%26c&completed=0&sort=3&all=1&rows=0"_s);
    QCOMPARE(MyEbayAccountUrl(id), u"http://my.ebay.com/ws/ebayISAPI.dll?MyEbayAccount&userid=a+b%26c"_s);
    // The sign-in steps take their values as the caller encoded them.
    QVERIFY(SignInUrl(id, u"x"_s).contains(u"&userid=a b&c&pass=x&"_s));
}

void TestSites::iniFileReplacesOneTemplate()
{
    QFile ini(ProgramFile(u"Morvask.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Written with CRLF line ends. Only the eBayUKSite key, which has the same form as the
    // template keys in siteTable, appears under [URLs].
    ini.write("[Application]\r\nVersion=9\r\n[URLs]\r\neBayUKSite=http://uk.mirror.test/view?item=\r\n");
    ini.close();

    SettingsWindow window;
    // After GetSettings reads the folder's ini against the built-in addresses, only UK takes the
    // file's template; CA and US keep the built-in ones, and the IniFile address stays the
    // default.
    GetSettings(window, SiteDefaultAddresses());
    QCOMPARE(SiteItemPageUrl(u"UK"_s, u"5"_s), u"http://uk.mirror.test/view?item=5"_s);
    QCOMPARE(SiteItemPageUrl(u"CA"_s, u"5"_s), u"http://cgi.ebay.ca/ws/eBayISAPI.dll?ViewItem&item=5"_s);
    QCOMPARE(CurrentSettings().ItemPageTemplates.value(u"US"_s),
             u"http://cgi.ebay.com/ws/eBayISAPI.dll?ViewItem&item="_s);
    QCOMPARE(CurrentSettings().IniFile, u"http://www.morvask.example/Morvask.ini"_s);
}

void TestSites::hostsFromEnvironment()
{
    // The trailing slash is dropped: HostUrl must give the host without it, and ItemPageUrl must
    // join the path without a double slash. The variable stays set until cleanup removes it.
    qputenv("MORVASK_HOSTS", "http://127.0.0.1:45678/");
    for (HostRole role : kRoles) {
        for (const EbaySite& site : EbaySites())
            QCOMPARE(HostUrl(role, site.Code), u"http://127.0.0.1:45678"_s);
    }
    QCOMPARE(ItemPageUrl(u"1"_s), u"http://127.0.0.1:45678/ws/eBayISAPI.dll?ViewItem&item=1"_s);
    QCOMPARE(BidHistoryUrl(u"BEFR"_s, u"1"_s), u"http://127.0.0.1:45678/ws/eBayISAPI.dll?ViewBids&item=1"_s);
    QCOMPARE(EbayMotorsItemMarker(), u"http://127.0.0.1:45678/ebaymotors/aw-cgi/eBayISAPI.dll"_s);
    QCOMPARE(FeedbackMarker(), u"http://127.0.0.1:45678/aw-cgi/eBayISAPI.dll?ViewFeedback&amp;userid="_s);
    // The built-in addresses are expected to follow the redirect too, down to the ini file's own
    // address.
    const BuiltInAddresses defaults = SiteDefaultAddresses();
    QCOMPARE(defaults.ItemPageTemplates.value(u"AU"_s),
             u"http://127.0.0.1:45678/ws/eBayISAPI.dll?ViewItem&item="_s);
    QCOMPARE(defaults.MyEbayLogin, u"http://127.0.0.1:45678/ws/eBayISAPI.dll?MyEbayLogin"_s);
    QCOMPARE(defaults.IniFile, u"http://127.0.0.1:45678/Morvask.ini"_s);
}

void TestSites::hostsOptionBeatsEnvironment()
{
    qputenv("MORVASK_HOSTS", "http://127.0.0.1:1111");
    SetHostsOverride(u"127.0.0.1:2222"_s);
    QCOMPARE(HostsOverride(), u"http://127.0.0.1:2222"_s);
    QCOMPARE(TimePageUrl(), u"http://127.0.0.1:2222/aw-cgi/eBayISAPI.dll?TimeShow"_s);
    // Clearing the override falls back to the variable; with both gone HostsOverride is empty and
    // the built-in time host returns.
    SetHostsOverride(QString());
    QCOMPARE(TimePageUrl(), u"http://127.0.0.1:1111/aw-cgi/eBayISAPI.dll?TimeShow"_s);
    qunsetenv("MORVASK_HOSTS");
    QCOMPARE(HostsOverride(), QString());
    QCOMPARE(TimePageUrl(), u"http://cgi3.ebay.com/aw-cgi/eBayISAPI.dll?TimeShow"_s);
}

QTEST_GUILESS_MAIN_OWN_STORE(TestSites)

#include "tst_sites.moc"
