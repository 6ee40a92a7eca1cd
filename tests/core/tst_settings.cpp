#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/MorvaskError.h"
#include "core/MyDictionary.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "core/TextFile.h"
#include "core/Scrambler.h"
#include "core/SecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct LogEntry
{
    QString context;
    QString message;
};

// The entries of the log in the program folder.
QList<LogEntry> ReadLog()
{
    QStringList lines;
    TextFile::ReadLines(ProgramFile(u"MorvaskLog.txt"_s), &lines);
    QList<LogEntry> entries;
    for (const QString& line : std::as_const(lines)) {
        const QString header = line.left(52);
        const qsizetype open = header.indexOf(u" | ("_s);
        const qsizetype close = header.lastIndexOf(u')');
        entries.append({header.mid(open + 4, close - open - 4), line.mid(52)});
    }
    return entries;
}

QStringList LogMessages()
{
    QStringList out;
    for (const LogEntry& e : ReadLog())
        out.append(e.message);
    return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString Stored(const QString& section, const QString& key, const QString& app = SettingsStore::Hollin())
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope,
                    QString::fromUtf16(SettingsStore::kOrganisation), app);
    return store.value(section + u'/' + key, u"<missing>"_s).toString();
}

void ClearStore(const QString& app)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope,
                    QString::fromUtf16(SettingsStore::kOrganisation), app);
    store.clear();
    store.sync();
}

// Records what GetSettings hands to the window, in order.
class RecordingWindow : public SettingsWindow
{
public:
    void SetRowColor(RowColor which, quint32 color) override
    {
        calls << u"color"_s;
        if (which == failColor)
            throw MorvaskError(380, u"frmOptions"_s, u"Invalid property value"_s);
        colors[int(which)] = color;
    }
    void SynchronizeTimeToEbay() override
    {
        calls << u"sync"_s;
        atSync = CurrentSettings();
    }
    void SetCurrentAuctionsFile(const QString& path) override
    {
        calls << u"file"_s;
        file = path;
    }
    void SetWebShortcuts(const MyDictionary& d) override
    {
        calls << u"shortcuts"_s;
        shortcuts = d;
    }
    void LoadURLMenuItems() override { calls << u"menu"_s; }
    void SetRecentFiles(const QStringList& paths) override
    {
        calls << u"recent"_s;
        recent = paths;
    }

    std::optional<RowColor> failColor;
    QHash<int, quint32> colors;
    Settings atSync;
    QString file;
    MyDictionary shortcuts;
    QStringList recent;
    QStringList calls;
};

BuiltInAddresses TestAddresses()
{
    BuiltInAddresses a;
    for (const QString& code : EbaySiteCodes())
        a.ItemPageTemplates.insert(code, u"http://item."_s + code + u"/view?item="_s);
    a.IniFile = u"http://update.test/Morvask.ini"_s;
    a.HomePage = u"http://home.test/"_s;
    a.SearchPage = u"http://pages.test/search/items/basicsearch.html"_s;
    a.MyEbayLogin = u"http://my.test/ws/eBayISAPI.dll?MyEbayLogin"_s;
    return a;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStartGivesDefaults();
    void readingOrder();
    void failedStepIsLoggedAndLoadingGoesOn_data();
    void failedStepIsLoggedAndLoadingGoesOn();
    void shortIntervalIsRaised();
    void auctionsFileChoice_data();
    void auctionsFileChoice();
    void lastFileApplications();
    void auctionsListRecordsLastFile();
    void shortcutsAndRecentFiles();
    void saveAndReadBack();
    void forgettingIdentityKeepsItForTheRun();
    void apiKeysKeptLikeThePassword();
    void failedSaveIsLogged();
    void siteListPosition_data();
    void siteListPosition();
    void numbersUseRegionalSeparator();
    void templatesFromIniFile();
    void proxyDetection_data();
    void proxyDetection();
    void storedProxyIsNotDetected();
    void iniValue_data();
    void iniValue();
    void iniValueMissingFile();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    ClearStore(SettingsStore::Hollin());
    ClearStore(QString::fromUtf16(SettingsStore::kDeluxeApplication));
    ResetSettings();
    qunsetenv("http_proxy");
    QLocale::setDefault(QLocale::c());
}

void TestSettings::cleanup()
{
    SetProgramFolder(QString());
    QLocale::setDefault(QLocale::c());
    qunsetenv("http_proxy");
}

void TestSettings::firstStartGivesDefaults()
{
    RecordingWindow window;
    GetSettings(window, TestAddresses());
    const Settings& s = CurrentSettings();

    QCOMPARE(s.UseProxyServer, false);
    QCOMPARE(s.RefreshMinutes, qint16(5));
    QCOMPARE(s.RefreshSeconds, qint16(0));
    QCOMPARE(s.DefaultSnipeMinutes, qint16(0));
    QCOMPARE(s.DefaultSnipeSeconds, qint16(30));
    QCOMPARE(s.UseWindowsTimeZoneOffset, true);
    QCOMPARE(s.AdjustForDaylightSavingsTime, true);
    QCOMPARE(s.UseUserTimeZoneOffset, false);
    QCOMPARE(s.UserTimeZoneOffset, 1.0f);
    QCOMPARE(s.UserTimeZoneOffsetAhead, true);
    QCOMPARE(s.UserTimeZoneOffsetBehind, false);
    QCOMPARE(s.SynchTimeAtIntervals, false);
    QCOMPARE(s.SynchTimeInterval, 1.0f);
    QCOMPARE(s.Ctry, qint16(1));
    QCOMPARE(s.SynchBeforeSnipe, false);
    QCOMPARE(s.ShowIcons, true);
    QCOMPARE(s.AskToTrackProfit, true);
    QCOMPARE(s.OneInstanceOnly, true);
    QCOMPARE(s.MassAdd, quint8(0));
    QCOMPARE(s.EbayID, QString());
    QCOMPARE(s.EbayPW, QString());
    QCOMPARE(s.RememberEbay, false);
    QCOMPARE(s.AlertSnipeResultOnly, false);
    QCOMPARE(s.AlertMyAuctions, false);
    QCOMPARE(s.AlertOutBid, false);
    QCOMPARE(s.AlertAllChanges, true);
    QCOMPARE(s.AlertNone, false);
    QCOMPARE(s.WarnOfSnipesOnExit, true);
    QCOMPARE(s.PlaySounds, true);
    QCOMPARE(s.DesktopNotifications, true);
    QCOMPARE(s.BidChangeSoundFile, ProgramFile(u"alert.wav"_s));
    QCOMPARE(s.AuctionWinnerSoundFile, ProgramFile(u"woohoo.wav"_s));
    QCOMPARE(s.CheckUpdatesOnStartup, true);
    QCOMPARE(s.CheckUpdatesRegularly, true);
    QCOMPARE(s.CheckUpdatesInterval, 1.0f);
    QCOMPARE(s.IniFile, u"http://update.test/Morvask.ini"_s);
    QCOMPARE(s.PreferredEbaySite, u"US"_s);
    QCOMPARE(s.ConfirmDelete, true);
    QCOMPARE(s.UseOneBrowserInstance, false);
    QCOMPARE(s.WarnAboutSynchSetting, true);
    QCOMPARE(s.ItemPageTemplates.size(), 13);
    QCOMPARE(s.ItemPageTemplates.value(u"BEFR"_s), u"http://item.BEFR/view?item="_s);
    QCOMPARE(s.ListingSource, u"pages"_s);
    QCOMPARE(s.ParallelReads, qint16(4));
    QCOMPARE(s.ApiClientID, QString());
    QCOMPARE(s.ApiClientSecret, QString());
    QCOMPARE(s.ApiSandbox, false);
    QCOMPARE(s.ApiDailyLimit, 5000);

    QCOMPARE(window.colors.value(int(RowColor::Pending)), 65535u);
    QCOMPARE(window.colors.value(int(RowColor::OutBid)), 255u);
    QCOMPARE(window.colors.value(int(RowColor::BelowReserve)), 16776960u);
    QCOMPARE(window.colors.value(int(RowColor::HighBidder)), 65280u);
    QCOMPARE(window.file, ProgramFile(u"Auctions1.dat"_s));
    QCOMPARE(window.shortcuts.Keys(), (QStringList{u"eBay Home"_s, u"eBay Search"_s, u"My eBay"_s}));
    QCOMPARE(window.shortcuts.Items(),
             (QStringList{u"http://home.test/"_s, u"http://pages.test/search/items/basicsearch.html"_s,
                          u"http://my.test/ws/eBayISAPI.dll?MyEbayLogin"_s}));
    QVERIFY(window.recent.isEmpty());
    QVERIFY(!window.calls.contains(u"sync"_s));

    // Nothing failed, and the proxy answer was stored so the next start skips detection.
    for (const LogEntry& e : ReadLog())
        QVERIFY2(!e.message.startsWith(u"ERROR"_s), qPrintable(e.message));
    QCOMPARE(LogMessages(), (QStringList{u"Attempting to detect proxy server settings..."_s,
                                         u"  No proxy server in use"_s}));
    QCOMPARE(Stored(u"Preference"_s, u"UseProxyServer"_s), u"False"_s);
}

void TestSettings::readingOrder()
{
    SaveSetting(u"SynchTimeAtIntervals"_s, u"Value"_s, u"True"_s);
    SaveSetting(u"Preference"_s, u"Ctry"_s, u"44"_s);
    SaveSetting(u"ShowIcons"_s, u"Value"_s, u"False"_s);
    SaveSetting(u"Preference"_s, u"UseProxyServer"_s, u"False"_s);
    RecordingWindow window;
    window.atSync.ShowIcons = true;
    GetSettings(window, TestAddresses());

    QCOMPARE(window.calls, (QStringList{u"color"_s, u"color"_s, u"color"_s, u"color"_s, u"sync"_s, u"file"_s,
                                        u"shortcuts"_s, u"menu"_s, u"recent"_s}));
    // The clock is synchronised right after the country code is read and before the rest.
    QCOMPARE(window.atSync.Ctry, qint16(44));
    QCOMPARE(window.atSync.SynchTimeAtIntervals, true);
    QCOMPARE(window.atSync.ShowIcons, false); // still the empty record's value
    QCOMPARE(window.atSync.EbayID, QString());
    QCOMPARE(CurrentSettings().ShowIcons, false);
    const QList<LogEntry> log = ReadLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].context, u"frmAuctions"_s);
    QCOMPARE(log[0].message, u"Synchronizing PC clock to eBay..."_s);
}

void TestSettings::failedStepIsLoggedAndLoadingGoesOn_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("checkpoint");

    QTest::newRow("integer from letters")
        << u"RefreshRate"_s << u"Minutes"_s << u"abc"_s << u"ERROR: 13 Type mismatch"_s
        << u"Getting and setting refresh minutes"_s;
    QTest::newRow("integer overflow") << u"Preference"_s << u"Ctry"_s << u"70000"_s << u"ERROR: 6 Overflow"_s
                                      << u"Getting and setting country code"_s;
    QTest::newRow("byte overflow") << u"Preference"_s << u"MassAdd"_s << u"300"_s << u"ERROR: 6 Overflow"_s
                                   << u"Getting and setting default mass option"_s;
    QTest::newRow("boolean from text")
        << u"Alerts"_s << u"AlertOutBid"_s << u"maybe"_s << u"ERROR: 13 Type mismatch"_s
        << u"Getting and setting alert out bid"_s;
    QTest::newRow("stored empty number")
        << u"Updates"_s << u"CheckUpdatesInterval"_s << QString() << u"ERROR: 13 Type mismatch"_s
        << u"Getting and setting check updates interval"_s;
    QTest::newRow("colour") << u"BackColors"_s << u"OutBid"_s << u"red"_s << u"ERROR: 13 Type mismatch"_s
                            << u"Getting outbid color"_s;
    QTest::newRow("url count") << u"URLs"_s << u"Count"_s << u"many"_s << u"ERROR: 13 Type mismatch"_s
                               << u"Getting number or URLs"_s;
    // No checkpoint of its own: the one of the statement before it stays in force.
    QTest::newRow("synch warning flag")
        << u"Preference"_s << u"WarnAboutSynchSetting"_s << u"x"_s << u"ERROR: 13 Type mismatch"_s
        << u"Getting and setting use one browser instance true or false"_s;
}

void TestSettings::failedStepIsLoggedAndLoadingGoesOn()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, error);
    QFETCH(QString, checkpoint);

    SaveSetting(u"Preference"_s, u"UseProxyServer"_s, u"False"_s);
    SaveSetting(section, key, value);
    SaveSetting(u"Files"_s, u"RecentFile1"_s, u"/data/last.dat"_s);
    CurrentSettings().RefreshMinutes = 7;
    CurrentSettings().Ctry = 3;
    CurrentSettings().AlertOutBid = true;
    RecordingWindow window;
    GetSettings(window, TestAddresses());

    const QList<LogEntry> log = ReadLog();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0].context, u"frmAuctions.GetSettings"_s);
    QCOMPARE(log[0].message, error);
    QCOMPARE(log[1].context, u"frmAuctions.GetSettings"_s);
    QCOMPARE(log[1].message, u"  Checkpoint = "_s + checkpoint);

    // The failed field kept its value; the others were read and the steps after it ran.
    const Settings& s = CurrentSettings();
    QCOMPARE(s.RefreshMinutes, key == u"Minutes"_s ? qint16(7) : qint16(5));
    QCOMPARE(s.Ctry, key == u"Ctry"_s ? qint16(3) : qint16(1));
    QCOMPARE(s.AlertOutBid, key == u"AlertOutBid"_s);
    QCOMPARE(s.DefaultSnipeSeconds, qint16(30));
    QCOMPARE(window.recent, QStringList{u"/data/last.dat"_s});
    QCOMPARE(window.colors.contains(int(RowColor::OutBid)), key != u"OutBid"_s);
    QCOMPARE(window.colors.value(int(RowColor::HighBidder)), 65280u);
    // A count that does not read leaves no shortcut at all.
    QCOMPARE(window.shortcuts.Count(), key == u"Count"_s ? 0 : 3);
}

void TestSettings::shortIntervalIsRaised()
{
    SaveSetting(u"SynchTimeInterval"_s, u"Value"_s, u"0.05"_s);
    SaveSetting(u"Preference"_s, u"UseProxyServer"_s, u"False"_s);
    RecordingWindow window;
    window.failColor = RowColor::BelowReserve;
    GetSettings(window, TestAddresses());
    QCOMPARE(CurrentSettings().SynchTimeInterval, 0.08f);
    // A window that refuses a colour is logged under the applying step.
    QCOMPARE(LogMessages(), (QStringList{u"ERROR: 380 Invalid property value"_s,
                                         u"  Checkpoint = Applying reserve color"_s}));
    QVERIFY(!window.colors.contains(int(RowColor::BelowReserve)));
    QVERIFY(window.colors.contains(int(RowColor::HighBidder)));
}

void TestSettings::auctionsFileChoice_data()
{
    QTest::addColumn<QString>("lastFile"); // stored Files/LastFile, relative to the program folder; "-" none
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("empty");
    QTest::addColumn<QString>("expected");

    QTest::newRow("default file exists")
        << u"-"_s << QStringList{u"Auctions.dat"_s} << QStringList() << u"Auctions.dat"_s;
    QTest::newRow("nothing there") << u"-"_s << QStringList() << QStringList() << u"Auctions1.dat"_s;
    QTest::newRow("stored file exists")
        << u"mine.dat"_s << QStringList{u"mine.dat"_s, u"Auctions.dat"_s} << QStringList() << u"mine.dat"_s;
    QTest::newRow("stored file gone") << u"gone.dat"_s << QStringList{u"Auctions.dat"_s, u"Auctions1.dat"_s}
                                      << QStringList() << u"Auctions2.dat"_s;
    QTest::newRow("empty numbered file is free") << u"gone.dat"_s << QStringList{u"Auctions1.dat"_s}
                                                 << QStringList{u"Auctions2.dat"_s} << u"Auctions2.dat"_s;
}

void TestSettings::auctionsFileChoice()
{
    QFETCH(QString, lastFile);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, empty);
    QFETCH(QString, expected);

    for (const QString& name : existing)
        QVERIFY(WriteFile(ProgramFile(name), "x"));
    for (const QString& name : empty)
        QVERIFY(WriteFile(ProgramFile(name), QByteArray()));
    if (lastFile != u"-"_s)
        SaveSetting(u"Files"_s, u"LastFile"_s, ProgramFile(lastFile));
    RecordingWindow window;
    GetSettings(window, TestAddresses());
    QCOMPARE(window.file, ProgramFile(expected));
}

void TestSettings::lastFileApplications()
{
    const QString deluxeApp = QString::fromUtf16(SettingsStore::kDeluxeApplication);
    QVERIFY(WriteFile(ProgramFile(u"a.dat"_s), "x"));
    QVERIFY(WriteFile(ProgramFile(u"b.dat"_s), "x"));

    RecordLastUsedFile(ProgramFile(u"a.dat"_s), true);
    QCOMPARE(Stored(u"Files"_s, u"LastFile"_s, deluxeApp), ProgramFile(u"a.dat"_s));
    QCOMPARE(Stored(u"Files"_s, u"LastFile"_s), u"<missing>"_s);
    QVERIFY(SettingsStore::FilePath(deluxeApp) != SettingsStore::FilePath());

    // Start-up reads the last file from Hollin only.
    RecordingWindow first;
    GetSettings(first, TestAddresses());
    QCOMPARE(first.file, ProgramFile(u"Auctions1.dat"_s));

    RecordLastUsedFile(ProgramFile(u"b.dat"_s), false);
    RecordingWindow second;
    GetSettings(second, TestAddresses());
    QCOMPARE(second.file, ProgramFile(u"b.dat"_s));
    QCOMPARE(Stored(u"Files"_s, u"LastFile"_s, deluxeApp), ProgramFile(u"a.dat"_s));
}

void TestSettings::auctionsListRecordsLastFile()
{
    SettingsAuctionsHost host;
    SetAuctionsHost(&host);
    {
        Auctions list;
        list.SetSaveOnDiscard(false);
        QVERIFY(list.Save(ProgramFile(u"saved.dat"_s)));
    }
    SetAuctionsHost(nullptr);
    QCOMPARE(Stored(u"Files"_s, u"LastFile"_s), ProgramFile(u"saved.dat"_s));
}

void TestSettings::shortcutsAndRecentFiles()
{
    MyDictionary saved;
    saved.Add(u"Seller page"_s, u"http://one.test/a"_s);
    saved.Add(u"Forum"_s, u"http://two.test/b"_s);
    SaveURLs(saved);
    QCOMPARE(Stored(u"URLs"_s, u"Count"_s), u"2"_s);
    QCOMPARE(Stored(u"URLs"_s, u"URL2Name"_s), u"Forum"_s);

    // A third entry whose name differs only in letter case is refused and logged; the rest is kept.
    SaveSetting(u"URLs"_s, u"Count"_s, u"3"_s);
    SaveSetting(u"URLs"_s, u"URL3Name"_s, u"FORUM"_s);
    SaveSetting(u"URLs"_s, u"URL3"_s, u"http://three.test/c"_s);
    SaveSetting(u"Files"_s, u"RecentFile1"_s, u"/d/old.dat"_s);
    SaveSetting(u"Files"_s, u"RecentFile3"_s, u"/d/mid.dat"_s);
    SaveSetting(u"Files"_s, u"RecentFile4"_s, u"/D/OLD.dat"_s);
    SaveSetting(u"Files"_s, u"RecentFile5"_s, u"/d/new.dat"_s);
    SaveSetting(u"Preference"_s, u"UseProxyServer"_s, u"False"_s);

    RecordingWindow window;
    GetSettings(window, TestAddresses());
    QCOMPARE(window.shortcuts.Keys(), (QStringList{u"Seller page"_s, u"Forum"_s}));
    QCOMPARE(window.shortcuts.Items(), (QStringList{u"http://one.test/a"_s, u"http://two.test/b"_s}));
    QCOMPARE(window.recent, (QStringList{u"/d/old.dat"_s, u"/d/mid.dat"_s, u"/d/new.dat"_s}));
    QCOMPARE(LogMessages(),
             (QStringList{u"ERROR: 457 This key is already associated with an element of this collection"_s,
                          u"  Checkpoint = Adding URL to dictionary"_s,
                          u"ERROR: 457 This key is already associated with an element of this collection"_s,
                          u"  Checkpoint = Getting recent files list"_s}));
}

void TestSettings::saveAndReadBack()
{
    Settings& s = CurrentSettings();
    s.UseProxyServer = true;
    s.RefreshMinutes = 2;
    s.RefreshSeconds = 45;
    s.DefaultSnipeMinutes = 1;
    s.DefaultSnipeSeconds = 5;
    s.UseWindowsTimeZoneOffset = false;
    s.AdjustForDaylightSavingsTime = false;
    s.UseUserTimeZoneOffset = true;
    s.UserTimeZoneOffset = 8.5f;
    s.UserTimeZoneOffsetAhead = false;
    s.UserTimeZoneOffsetBehind = true;
    s.SynchTimeAtIntervals = false;
    s.SynchTimeInterval = 0.5f;
    s.Ctry = 49;
    s.SynchBeforeSnipe = true;
    s.ShowIcons = false;
    s.AskToTrackProfit = false;
    s.OneInstanceOnly = false;
    s.EbayID = u"bidder_one"_s;
    s.EbayPW = u"pa ss~word!"_s;
    s.RememberEbay = true;
    s.AlertSnipeResultOnly = true;
    s.AlertAllChanges = false;
    s.WarnOfSnipesOnExit = false;
    s.PlaySounds = false;
    s.DesktopNotifications = false;
    s.BidChangeSoundFile = u"/snd/bid.wav"_s;
    s.AuctionWinnerSoundFile = u"/snd/won.wav"_s;
    s.CheckUpdatesOnStartup = false;
    s.CheckUpdatesRegularly = false;
    s.CheckUpdatesInterval = 12;
    s.ConfirmDelete = false;
    s.UseOneBrowserInstance = true;
    OptionsDialogValues dialog;
    dialog.Colors = {1, 2, 3, 0xFFFFFF};
    dialog.SiteListIndex = 9;
    dialog.ProxyAddressText = u"  proxy.test "_s;
    dialog.ProxyPortText = u" 8080 "_s;
    SaveOptionSettings(dialog);
    const Settings written = s;

    QCOMPARE(Stored(u"UseUserTimeZoneOffset"_s, u"Value"_s), u"True"_s);
    QCOMPARE(Stored(u"AdjustForDaylightSavingsTime"_s, u"Value"_s), u"False"_s);
    QCOMPARE(Stored(u"SynchTimeInterval"_s, u"Value"_s), u"0.5"_s);
    QCOMPARE(Stored(u"BackColors"_s, u"HighBidder"_s), u"16777215"_s);
    QCOMPARE(Stored(u"Preference"_s, u"PreferredEbaySite"_s), u"BEFR"_s);
    QCOMPARE(Stored(u"Preference"_s, u"ProxyAddress"_s), u"proxy.test"_s);
    QCOMPARE(Stored(u"Preference"_s, u"ProxyPort"_s), u"8080"_s);
    // Without a keyring the password is stored scrambled, never in clear.
    QCOMPARE(Stored(u"Identities"_s, u"EbayPW"_s), Scramble(u"pa ss~word!"_s));
    QVERIFY(Stored(u"Identities"_s, u"EbayPW"_s) != u"pa ss~word!"_s);
    QCOMPARE(Stored(u"Preference"_s, u"WarnAboutSynchSetting"_s), u"<missing>"_s);

    ResetSettings();
    RecordingWindow window;
    GetSettings(window, TestAddresses());
    const Settings& r = CurrentSettings();
    QCOMPARE(r.UseProxyServer, true);
    QCOMPARE(r.ProxyAddress, u"proxy.test"_s);
    QCOMPARE(r.ProxyPort, u"8080"_s);
    QCOMPARE(r.RefreshMinutes, written.RefreshMinutes);
    QCOMPARE(r.RefreshSeconds, written.RefreshSeconds);
    QCOMPARE(r.DefaultSnipeMinutes, written.DefaultSnipeMinutes);
    QCOMPARE(r.DefaultSnipeSeconds, written.DefaultSnipeSeconds);
    QCOMPARE(r.UseWindowsTimeZoneOffset, false);
    QCOMPARE(r.AdjustForDaylightSavingsTime, false);
    QCOMPARE(r.UseUserTimeZoneOffset, true);
    QCOMPARE(r.UserTimeZoneOffset, 8.5f);
    QCOMPARE(r.UserTimeZoneOffsetAhead, false);
    QCOMPARE(r.UserTimeZoneOffsetBehind, true);
    QCOMPARE(r.SynchTimeInterval, 0.5f);
    QCOMPARE(r.Ctry, qint16(49));
    QCOMPARE(r.SynchBeforeSnipe, true);
    QCOMPARE(r.ShowIcons, false);
    QCOMPARE(r.AskToTrackProfit, false);
    QCOMPARE(r.OneInstanceOnly, false);
    QCOMPARE(r.EbayID, u"bidder_one"_s);
    QCOMPARE(r.EbayPW, u"pa ss~word!"_s);
    QCOMPARE(r.RememberEbay, true);
    QCOMPARE(r.AlertSnipeResultOnly, true);
    QCOMPARE(r.AlertAllChanges, false);
    QCOMPARE(r.WarnOfSnipesOnExit, false);
    QCOMPARE(r.PlaySounds, false);
    QCOMPARE(r.DesktopNotifications, false);
    QCOMPARE(Stored(u"Alerts"_s, u"DesktopNotifications"_s), u"False"_s);
    QCOMPARE(r.BidChangeSoundFile, u"/snd/bid.wav"_s);
    QCOMPARE(r.AuctionWinnerSoundFile, u"/snd/won.wav"_s);
    QCOMPARE(r.CheckUpdatesOnStartup, false);
    QCOMPARE(r.CheckUpdatesRegularly, false);
    QCOMPARE(r.CheckUpdatesInterval, 12.0f);
    QCOMPARE(r.PreferredEbaySite, u"BEFR"_s);
    QCOMPARE(r.ConfirmDelete, false);
    QCOMPARE(r.UseOneBrowserInstance, true);
    QCOMPARE(window.colors.value(int(RowColor::Pending)), 1u);
    QCOMPARE(window.colors.value(int(RowColor::HighBidder)), 0xFFFFFFu);
    for (const LogEntry& e : ReadLog())
        QVERIFY2(!e.message.startsWith(u"ERROR"_s), qPrintable(e.message));
}

void TestSettings::apiKeysKeptLikeThePassword()
{
    // A keyring that answers: the store keeps no secret at all.
    class MemoryKeyring : public SecretStore
    {
    public:
        bool Write(const QString& key, const QString& secret) override
        {
            held.insert(key, secret);
            return true;
        }
        std::optional<QString> Read(const QString& key) override
        {
            return held.contains(key) ? std::optional<QString>(held.value(key)) : std::nullopt;
        }
        bool Remove(const QString& key) override
        {
            held.remove(key);
            return true;
        }
        QHash<QString, QString> held;
    };
    Settings& s = CurrentSettings();
    s.ListingSource = u"api"_s;
    s.ApiClientID = u"MyApp-PRD-1234"_s;
    s.ApiClientSecret = u"PRD-0123456789ab-secret"_s;
    s.ApiSandbox = true;
    s.ApiDailyLimit = 25000;
    s.ParallelReads = 8;
    const auto readBack = [] {
        ResetSettings();
        RecordingWindow window;
        GetSettings(window, TestAddresses());
        return CurrentSettings();
    };

    // Without a keyring: scrambled in the settings file, never in clear.
    SaveOptionSettings(OptionsDialogValues());
    QCOMPARE(Stored(u"eBayAPI"_s, u"ClientSecret"_s), Scramble(u"PRD-0123456789ab-secret"_s));
    QFile file(SettingsStore::FilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("PRD-0123456789ab-secret"));
    Settings r = readBack();
    QCOMPARE(r.ListingSource, u"api"_s);
    QCOMPARE(r.ApiClientID, u"MyApp-PRD-1234"_s);
    QCOMPARE(r.ApiClientSecret, u"PRD-0123456789ab-secret"_s);
    QCOMPARE(r.ApiSandbox, true);
    QCOMPARE(r.ApiDailyLimit, 25000);
    QCOMPARE(r.ParallelReads, qint16(8));

    // With one: the keyring holds it under the key's own name, the file nothing.
    MemoryKeyring keyring;
    SetSecretStore(&keyring);
    const auto restore = qScopeGuard([] { SetSecretStore(nullptr); });
    SaveOptionSettings(OptionsDialogValues());
    QCOMPARE(Stored(u"eBayAPI"_s, u"ClientSecret"_s), QString());
    QCOMPARE(keyring.held.value(u"eBayAPI/ClientSecret"_s), u"PRD-0123456789ab-secret"_s);
    QCOMPARE(readBack().ApiClientSecret, u"PRD-0123456789ab-secret"_s);
    // An emptied secret leaves the keyring too.
    CurrentSettings().ApiClientSecret.clear();
    SaveOptionSettings(OptionsDialogValues());
    QVERIFY(!keyring.held.contains(u"eBayAPI/ClientSecret"_s));
}

void TestSettings::forgettingIdentityKeepsItForTheRun()
{
    Settings& s = CurrentSettings();
    s.EbayID = u"someone"_s;
    s.EbayPW = u"secret"_s;
    s.RememberEbay = true;
    SaveOptionSettings({});
    QVERIFY(!Stored(u"Identities"_s, u"EbayPW"_s).isEmpty());

    s.RememberEbay = false;
    SaveOptionSettings({});
    QCOMPARE(Stored(u"Identities"_s, u"EbayID"_s), QString());
    QCOMPARE(Stored(u"Identities"_s, u"EbayPW"_s), QString());
    QCOMPARE(Stored(u"Identities"_s, u"RememberEbay"_s), u"False"_s);
    QCOMPARE(s.EbayID, u"someone"_s);
    QCOMPARE(s.EbayPW, u"secret"_s);
}

void TestSettings::failedSaveIsLogged()
{
    // A short time stamp keeps the log header from cutting the long context.
    TestClock clock(DateTime::FromParts(2004, 2, 9, 1, 0, 0));
    SetCurrentClock(&clock);
    const auto restore = qScopeGuard([] { SetCurrentClock(nullptr); });
    // A folder where the store's file belongs makes every write fail.
    const QString path = SettingsStore::FilePath();
    QFile::remove(path);
    QVERIFY(QDir().mkpath(path));
    CurrentSettings().RefreshMinutes = 9;
    SaveOptionSettings({});
    QVERIFY(QDir().rmdir(path));

    const QList<LogEntry> log = ReadLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].context, u"frmOptions.SaveOptionSettings"_s);
    QCOMPARE(log[0].message, u"ERROR: 75 Path/File access error"_s);
    QCOMPARE(Stored(u"RefreshRate"_s, u"Minutes"_s), u"<missing>"_s);
}

void TestSettings::siteListPosition_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("code");
    QTest::newRow("first") << 0 << u"US"_s;
    QTest::newRow("Belgium Dutch") << 8 << u"BENL"_s;
    QTest::newRow("last") << 12 << u"CH"_s;
    QTest::newRow("past the end") << 13 << u"US"_s;
    QTest::newRow("nothing chosen") << -1 << u"US"_s;
}

void TestSettings::siteListPosition()
{
    QFETCH(int, position);
    QFETCH(QString, code);
    CurrentSettings().PreferredEbaySite = u"UK"_s;
    OptionsDialogValues dialog;
    dialog.SiteListIndex = position;
    SaveOptionSettings(dialog);
    QCOMPARE(CurrentSettings().PreferredEbaySite, code);
    QCOMPARE(Stored(u"Preference"_s, u"PreferredEbaySite"_s), code);
}

void TestSettings::numbersUseRegionalSeparator()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CurrentSettings().UserTimeZoneOffset = 2.5f;
    CurrentSettings().SynchTimeInterval = 0.25f;
    SaveOptionSettings({});
    QCOMPARE(Stored(u"UserTimeZoneOffset"_s, u"Value"_s), u"2,5"_s);
    ResetSettings();
    RecordingWindow window;
    GetSettings(window, TestAddresses());
    QCOMPARE(CurrentSettings().UserTimeZoneOffset, 2.5f);
    QCOMPARE(CurrentSettings().SynchTimeInterval, 0.25f);
}

void TestSettings::templatesFromIniFile()
{
    QVERIFY(WriteFile(ProgramFile(u"Morvask.ini"_s),
                      "[URLs]\r\neBayUKSite=http://uk.mirror.test/item?id=\r\neBayDESite=\r\n"));
    RecordingWindow window;
    GetSettings(window, TestAddresses());
    const auto& t = CurrentSettings().ItemPageTemplates;
    QCOMPARE(t.value(u"UK"_s), u"http://uk.mirror.test/item?id="_s);
    QCOMPARE(t.value(u"DE"_s), u"http://item.DE/view?item="_s);
    QCOMPARE(t.value(u"US"_s), u"http://item.US/view?item="_s);
}

void TestSettings::proxyDetection_data()
{
    QTest::addColumn<QString>("proxy"); // "-": unset
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");

    const QString detecting = u"Attempting to detect proxy server settings..."_s;
    const QString indicated = u"  Proxy server use indicated"_s;
    QTest::newRow("unset") << u"-"_s << QStringList{detecting, u"  No proxy server in use"_s} << true
                           << QString() << QString();
    QTest::newRow("url with port") << u"http://proxy.corp.test:3128/"_s
                                   << QStringList{detecting, indicated,
                                                  u"  Proxy server is proxy.corp.test"_s,
                                                  u"  Port used is 3128"_s}
                                   << true << u"proxy.corp.test"_s << u"3128"_s;
    QTest::newRow("host and port only")
        << u"proxy.corp.test:8080"_s
        << QStringList{detecting, indicated, u"  Proxy server is proxy.corp.test"_s, u"  Port used is 8080"_s}
        << true << u"proxy.corp.test"_s << u"8080"_s;
    QTest::newRow("credentials stay out of the log")
        << u"http://user:hunter2@proxy.corp.test:3128"_s
        << QStringList{detecting, indicated, u"  Proxy server is proxy.corp.test"_s, u"  Port used is 3128"_s}
        << true << u"proxy.corp.test"_s << u"3128"_s;
    QTest::newRow("local filter by address")
        << u"http://127.0.0.1:8080"_s << QStringList{detecting, indicated} << false << QString() << QString();
    QTest::newRow("local filter by name")
        << u"http://LocalHost:3128"_s << QStringList{detecting, indicated} << false << QString() << QString();
    QTest::newRow("no port")
        << u"http://proxy.corp.test"_s
        << QStringList{detecting, indicated,
                       u"  Unable to find colon in proxy server settings: http://proxy.corp.test"_s}
        << false << QString() << QString();
    QTest::newRow("no host") << u"http://user:hunter2@:3128"_s
                             << QStringList{detecting, indicated,
                                            u"  Unable to decipher proxy server settings: http://:3128"_s}
                             << false << QString() << QString();
}

void TestSettings::proxyDetection()
{
    QFETCH(QString, proxy);
    QFETCH(QStringList, log);
    QFETCH(bool, stored);
    QFETCH(QString, address);
    QFETCH(QString, port);

    if (proxy != u"-"_s)
        qputenv("http_proxy", proxy.toUtf8());
    RecordingWindow window;
    GetSettings(window, TestAddresses());

    QCOMPARE(LogMessages(), log);
    for (const LogEntry& e : ReadLog())
        QCOMPARE(e.context, u"frmAuctions.GetSettings"_s);
    const Settings& s = CurrentSettings();
    QCOMPARE(s.UseProxyServer, !address.isEmpty());
    QCOMPARE(s.ProxyAddress, address);
    QCOMPARE(s.ProxyPort, port);
    if (!stored) {
        // Nothing stored: the next start detects again.
        QCOMPARE(Stored(u"Preference"_s, u"UseProxyServer"_s), u"<missing>"_s);
        ResetSettings();
        GetSettings(window, TestAddresses());
        QCOMPARE(LogMessages().count(u"Attempting to detect proxy server settings..."_s), 2);
        return;
    }
    QCOMPARE(Stored(u"Preference"_s, u"UseProxyServer"_s), address.isEmpty() ? u"False"_s : u"True"_s);
    QCOMPARE(Stored(u"Preference"_s, u"ProxyAddress"_s), address.isEmpty() ? u"<missing>"_s : address);
    QCOMPARE(Stored(u"Preference"_s, u"ProxyPort"_s), port.isEmpty() ? u"<missing>"_s : port);
}

void TestSettings::storedProxyIsNotDetected()
{
    SaveSetting(u"Preference"_s, u"ProxyPort"_s, u"81"_s);
    qputenv("http_proxy", "http://proxy.corp.test:3128");
    RecordingWindow window;
    GetSettings(window, TestAddresses());
    // UseProxyServer was never stored: its empty text is no boolean, the other two are taken as they are.
    QCOMPARE(LogMessages(),
             (QStringList{u"ERROR: 13 Type mismatch"_s, u"  Checkpoint = Applying winning bidder color"_s}));
    QCOMPARE(CurrentSettings().UseProxyServer, false);
    QCOMPARE(CurrentSettings().ProxyAddress, QString());
    QCOMPARE(CurrentSettings().ProxyPort, u"81"_s);
}

void TestSettings::iniValue_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << u"Application"_s << u"Version"_s << u"2.1.7"_s;
    QTest::newRow("section and key ignore case") << u"APPLICATION"_s << u"version"_s << u"2.1.7"_s;
    QTest::newRow("blanks around name and value")
        << u"URLs"_s << u"eBayUKSite"_s << u"http://uk.test/v?item="_s;
    QTest::newRow("enclosing quotes dropped") << u"URLs"_s << u"Quoted"_s << u"  inner  "_s;
    QTest::newRow("first of a repeated section") << u"URLs"_s << u"OnlyLater"_s << QString();
    QTest::newRow("missing key") << u"URLs"_s << u"Nothing"_s << QString();
    QTest::newRow("missing section") << u"Other"_s << u"Version"_s << QString();
    QTest::newRow("empty value") << u"URLs"_s << u"Empty"_s << QString();
    QTest::newRow("ANSI text") << u"Application"_s << u"Name"_s << u"Caf\u00e9 \u20ac"_s;
    QTest::newRow("cut to 127") << u"URLs"_s << u"Long"_s << QString(127, u'x');
    QTest::newRow("exactly 127") << u"URLs"_s << u"Fits"_s << QString(127, u'y');
    QTest::newRow("value with equals sign") << u"URLs"_s << u"Query"_s << u"a=b&c=d"_s;
    QTest::newRow("comment is no key") << u"URLs"_s << u";Hidden"_s << QString();
}

void TestSettings::iniValue()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    QByteArray ini = "[Application]\r\n"
                     "Version=2.1.7\r\n"
                     "Name=Caf\xE9 \x80\r\n"
                     "  [ urls ]  \n"
                     "  eBayUKSite  =   http://uk.test/v?item=   \r\n"
                     "Quoted=\"  inner  \"\r\n"
                     "Empty=\r\n"
                     "Query=a=b&c=d\r\n"
                     "; Hidden=yes\r\n";
    ini += "Long=" + QByteArray(200, 'x') + "\r\n";
    ini += "Fits=" + QByteArray(127, 'y') + "\r\n";
    ini += "[URLs]\r\nOnlyLater=1\r\n";
    QVERIFY(WriteFile(ProgramFile(u"Morvask.ini"_s), ini));
    QCOMPARE(ReadIniValue(section, key), expected);

    const QString other = m_dir->filePath(u"copy.ini"_s);
    QVERIFY(WriteFile(other, ini));
    QCOMPARE(ReadIniValueFrom(other, section, key), expected);
}

void TestSettings::iniValueMissingFile()
{
    QCOMPARE(ReadIniValue(u"Application"_s, u"Version"_s), QString());
    QCOMPARE(ReadIniValueFrom(m_dir->filePath(u"nowhere/x.ini"_s), u"A"_s, u"B"_s), QString());
}

int main(int argc, char** argv)
{
    // The store lives under XDG_CONFIG_HOME, which must point at the test's own folder before the first
    // QSettings is made.
    QTemporaryDir config;
    if (!config.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QCoreApplication app(argc, argv);
    TestSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings.moc"
