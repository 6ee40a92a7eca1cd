#pragma once

#include "Auctions.h"
#include "UiHooks.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class MyDictionary;

// The per-user settings store: INI text under the user's configuration folder
// ($XDG_CONFIG_HOME/Morvask/Hollin.ini), "Section/Key" names, every value kept as text.
namespace SettingsStore {
inline constexpr char16_t kOrganisation[] = u"Morvask";
inline constexpr char16_t kApplication[] = u"Hollin";
// Where a copy running as "MorvaskDeluxe" records its last used file.
inline constexpr char16_t kDeluxeApplication[] = u"Hollin2";
inline constexpr char16_t kTrue[] = u"True";
inline constexpr char16_t kFalse[] = u"False";

QString Hollin();
// The file behind an application's settings.
QString FilePath(const QString& application = Hollin());
} // namespace SettingsStore

// Reads one key; a missing key reads as defaultValue.
QString GetSetting(const QString& section, const QString& key, const QString& defaultValue = QString(),
                   const QString& application = SettingsStore::Hollin());
// Writes one key now; false when the store could not be written.
bool SaveSetting(const QString& section, const QString& key, const QString& value,
                 const QString& application = SettingsStore::Hollin());
// The text forms of the store.
QString SettingText(bool value);
QString SettingText(double value); // the regional decimal separator, up to 7 significant digits

// Conversions of stored texts to the record's field types. A text that is no number (or no boolean)
// throws MorvaskError 13 "Type mismatch"; a number out of the type's range throws 6 "Overflow".
namespace SettingsConvert {
bool ToBool(const QString& text);
qint16 ToInt16(const QString& text);
quint8 ToByte(const QString& text);
float ToSingle(const QString& text);
// A colour 0x00BBGGRR from its decimal text (also the negative form of a 32-bit value).
quint32 ToColor(const QString& text);
} // namespace SettingsConvert

// The thirteen eBay site codes in the order of the options dialog's site list; the site table of the web
// layer uses the same order.
const QStringList& EbaySiteCodes();
// The code at a site list position; any other position gives "US".
QString SiteCodeAtPosition(int position);

// The program-wide record of options, filled at start-up by GetSettings. Fields mirror the keys they
// come from; it starts empty (zero, false, empty text).
struct Settings
{
    bool UseProxyServer = false;
    QString ProxyAddress;
    QString ProxyPort;
    qint16 RefreshMinutes = 0;
    qint16 RefreshSeconds = 0;
    qint16 DefaultSnipeMinutes = 0;
    qint16 DefaultSnipeSeconds = 0;
    bool UseWindowsTimeZoneOffset = false;
    bool AdjustForDaylightSavingsTime = false;
    bool UseUserTimeZoneOffset = false;
    float UserTimeZoneOffset = 0;
    bool UserTimeZoneOffsetAhead = false;
    bool UserTimeZoneOffsetBehind = false;
    bool SynchTimeAtIntervals = false;
    float SynchTimeInterval = 0;
    qint16 Ctry = 0;
    bool SynchBeforeSnipe = false;
    bool ShowIcons = false;
    bool AskToTrackProfit = false;
    bool OneInstanceOnly = false;
    quint8 MassAdd = 0;
    QString EbayID;
    QString EbayPW; // in clear in memory only
    bool RememberEbay = false;
    bool AlertSnipeResultOnly = false;
    bool AlertMyAuctions = false;
    bool AlertOutBid = false;
    bool AlertAllChanges = false;
    bool AlertNone = false;
    bool WarnOfSnipesOnExit = false;
    bool PlaySounds = false;
    bool DesktopNotifications = false; // alerts also as desktop notifications
    QString BidChangeSoundFile;
    QString AuctionWinnerSoundFile;
    bool CheckUpdatesOnStartup = false;
    bool CheckUpdatesRegularly = false;
    float CheckUpdatesInterval = 0;
    QString IniFile;
    QString PreferredEbaySite;
    bool ConfirmDelete = false;
    bool UseOneBrowserInstance = false;
    bool WarnAboutSynchSetting = false;
    // Item-page address templates by site code ("US", "UK", ...); the item number is appended.
    QHash<QString, QString> ItemPageTemplates;
};

// The one record of the run.
Settings& CurrentSettings();
// Back to the empty record of a fresh start (tests).
void ResetSettings();

// The four row colours the main window keeps.
enum class RowColor { Pending, OutBid, BelowReserve, HighBidder };

// Values GetSettings hands to the main window and the one action it triggers there. Every call has a
// default that does nothing, so the settings load with no window. A call may throw MorvaskError; the error
// is logged like any failed step and loading goes on.
class SettingsWindow
{
public:
    virtual ~SettingsWindow() = default;
    // A row colour 0x00BBGGRR for the colour sample and the grid.
    virtual void SetRowColor(RowColor which, quint32 color)
    {
        Q_UNUSED(which);
        Q_UNUSED(color);
    }
    // The clock synchronisation with eBay, run at start-up when synchronising at intervals is on.
    virtual void SynchronizeTimeToEbay() {}
    // The auctions file to open.
    virtual void SetCurrentAuctionsFile(const QString& path) { Q_UNUSED(path); }
    // The web shortcuts (becomes gdicURLS), followed by LoadURLMenuItems.
    virtual void SetWebShortcuts(const MyDictionary& shortcuts) { Q_UNUSED(shortcuts); }
    virtual void LoadURLMenuItems() {}
    // The recent-files list, oldest first.
    virtual void SetRecentFiles(const QStringList& paths) { Q_UNUSED(paths); }
};

// The built-in addresses behind some defaults. They belong to the site table of the web layer, which
// provides them (SiteDefaultAddresses() in web/Sites.h).
struct BuiltInAddresses
{
    // Item-page template by site code, used when "Morvask.ini" names none.
    QHash<QString, QString> ItemPageTemplates;
    // Default of URLs/IniFile.
    QString IniFile;
    // The three default web shortcuts.
    QString HomePage;
    QString SearchPage;
    QString MyEbayLogin;
};

// Reads every setting into CurrentSettings() and hands the window its values. Never throws: a key whose
// text does not convert is logged with the step's checkpoint and its field keeps its value.
void GetSettings(SettingsWindow& window, const BuiltInAddresses& addresses);

// What the options dialog shows itself and SaveOptionSettings takes from it; everything else comes from
// CurrentSettings(), which the dialog has already updated.
struct OptionsDialogValues
{
    std::array<quint32, 4> Colors{}; // indexed by RowColor
    int SiteListIndex = 0;
    QString ProxyAddressText;
    QString ProxyPortText;
};

// Writes the options dialog's keys. The first failure ends the saving and is logged.
void SaveOptionSettings(const OptionsDialogValues& dialog);

// Stores the web shortcuts under URLs: Count, then URLnName and URLn for each entry.
void SaveURLs(const MyDictionary& shortcuts);

// The application that records the last used file: Hollin2 for the deluxe executable, else Hollin.
QString LastFileApplication(bool deluxe);
// Records the auctions file in use as Files/LastFile; start-up reads it from Hollin only.
void RecordLastUsedFile(const QString& path, bool deluxe);
// The same for this executable (IsDeluxeProgram()).
void RecordLastUsedFile(const QString& path);

// The auctions list's host that records the last used file in the store (install with SetAuctionsHost).
class SettingsAuctionsHost : public AuctionsFileHost
{
public:
    void RecordLastFile(const QString& path, bool deluxe) override { RecordLastUsedFile(path, deluxe); }
    // The window's saves follow every change without waiting for an answer: a failure goes to the status bar
    // each time and, when saving starts to fail, into the alert window, where it stays until read.
    void SaveFailed(const QString& message, bool again) override
    {
        Ui().SetStatusText(message);
        if (!again)
            Ui().RaiseAlert(message);
    }
};

// Key names and the log texts of this module.
namespace SettingsText {
inline constexpr char16_t kGetContext[] = u"frmAuctions.GetSettings";
inline constexpr char16_t kSaveContext[] = u"frmOptions.SaveOptionSettings";
inline constexpr char16_t kSaveUrlsContext[] = u"modMain.SaveURLs";
inline constexpr char16_t kSyncContext[] = u"frmAuctions";
inline constexpr char16_t kSyncMessage[] = u"Synchronizing PC clock to eBay...";
inline constexpr char16_t kCheckpointLead[] = u"  Checkpoint = ";
inline constexpr char16_t kDetecting[] = u"Attempting to detect proxy server settings...";
inline constexpr char16_t kNoProxy[] = u"  No proxy server in use";
inline constexpr char16_t kProxyIndicated[] = u"  Proxy server use indicated";
inline constexpr char16_t kCannotDecipher[] = u"  Unable to decipher proxy server settings: ";
inline constexpr char16_t kNoColon[] = u"  Unable to find colon in proxy server settings: ";
inline constexpr char16_t kProxyIs[] = u"  Proxy server is ";
inline constexpr char16_t kPortIs[] = u"  Port used is ";
// The password key; with a keyring it lives there under the same name.
inline constexpr char16_t kPasswordKey[] = u"Identities/EbayPW";
} // namespace SettingsText
