/*
 * Reads and writes the program's settings in a per-user INI store reached through QSettings,
 * opening a new QSettings for each call. GetSettings fills the shared Settings record and passes
 * colours, web shortcuts, recent files and the auctions file to the settings window. It runs each
 * read as its own step, so one bad value is logged and skipped while its field keeps its earlier
 * value. The SettingsConvert helpers turn stored text into numbers using the current locale and
 * throw MorvaskError on text that is not a number or is out of range. SaveOptionSettings writes
 * the record back in one batch. Secrets go to the keyring when one answers, else scrambled into
 * the store.
 */
#include "Settings.h"

#include "IniFile.h"
#include "Log.h"
#include "MorvaskError.h"
#include "MyDictionary.h"
#include "PrivateFiles.h"
#include "ProgramFolder.h"
#include "Scrambler.h"
#include "SecretStore.h"
#include "TextHelpers.h"

#include <QLocale>
#include <QSettings>
#include <QUrl>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Local names for the error numbers thrown below.
constexpr long kErrOverflow = ErrorNumber::kOverflow;
constexpr long kErrTypeMismatch = ErrorNumber::kTypeMismatch;
constexpr long kErrFileAccess = ErrorNumber::kFileAccess;
constexpr long kErrDuplicateKey = ErrorNumber::kDuplicateKey;

// Builds a new QSettings in INI format at user scope for kOrganisation and the given application;
// nothing is kept here between calls.
std::unique_ptr<QSettings> OpenStore(const QString& application)
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QString::fromUtf16(SettingsStore::kOrganisation), application);
}

// The store may hold the scrambled eBay password: its file and the folder made for it are the user's
// alone. The file is made before the first write, since the writer keeps the permissions it finds.
std::unique_ptr<QSettings> OpenStoreForWriting(const QString& application)
{
    auto store = OpenStore(application);
    PrivateFiles::Prepare(store->fileName());
    return store;
}

// A hand-edited value with a comma comes back from QSettings as a list; the store only knows texts.
QString ValueText(const QVariant& value)
{
    // For example, a stored a,b comes back as the list {"a","b"} and is joined again into "a,b".
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

// Thrown for text that is not a number; Steps::Run and the number lambda of ReadListingSettings
// catch it, so the field keeps its old or default value.
[[noreturn]] void TypeMismatch()
{
    throw MorvaskError(kErrTypeMismatch, u"Morvask"_s, u"Type mismatch"_s);
}

[[noreturn]] void Overflow()
{
    throw MorvaskError(kErrOverflow, u"Morvask"_s, u"Overflow"_s);
}

// Parses with the default QLocale after trimming, so the decimal separator follows the user's
// locale: "0,5" reads as 0.5 under a German locale. Empty text, text with letters, infinity and
// NaN all throw a type mismatch.
double ToNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        TypeMismatch();
    return value;
}

// Whole-number fields round halves to the even neighbour, as the stored texts always have.
qint64 ToWhole(const QString& text, double low, double high)
{
    // nearbyint uses the current rounding mode, by default nearest with ties to even: "2.5" gives
    // 2 and "3.5" gives 4. The range is checked after rounding, so for a byte "255.4" passes as
    // 255, while "255.5" becomes 256 and overflows.
    const double rounded = std::nearbyint(ToNumber(text));
    if (rounded < low || rounded > high)
        Overflow();
    return static_cast<qint64>(rounded);
}

// Runs GetSettings' statements one by one: a failing one is logged with the checkpoint of the moment and
// the next one runs.
class Steps
{
public:
    // The context is the log context given to every failure caught by Run.
    explicit Steps(QString context) : m_context(std::move(context)) {}
    // A checkpoint stays until the next Checkpoint or Reading call, so several Run calls in a row
    // are logged under the same text.
    void Checkpoint(const QString& text) { m_checkpoint = text; }
    void Reading(const QString& what) { m_checkpoint = u"Getting and setting "_s + what; }
    // Returns whether the statement finished. A statement that throws is cut short before its
    // assignment, so a field assigned from a failing conversion keeps its earlier value.
    // std::exception types are logged with their message; anything else is logged as error 0,
    // "Unknown error".
    template <class F> bool Run(F&& statement)
    {
        try {
            statement();
            return true;
        } catch (const std::exception& e) {
            LogError(m_context, e, m_checkpoint, QString::fromUtf16(SettingsText::kCheckpointLead));
        } catch (...) {
            LogError(m_context, MorvaskError(0, u"Morvask"_s, u"Unknown error"_s), m_checkpoint,
                     QString::fromUtf16(SettingsText::kCheckpointLead));
        }
        return false;
    }

private:
    QString m_context;
    QString m_checkpoint;
};

// The one record handed out by CurrentSettings(). GetSettings fills it, SaveOptionSettings writes
// it out and ResetSettings replaces it with defaults.
Settings g_settings;

QString BoolText(bool value)
{
    // Stored booleans use the kTrue/kFalse texts, which ToBool matches back ignoring case.
    return QString::fromUtf16(value ? SettingsStore::kTrue : SettingsStore::kFalse);
}

// Removes user name and password from a proxy address before it goes into the log.
QString WithoutUserInfo(const QString& value)
{
    const qsizetype scheme = value.indexOf(u"://"_s);
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
    qsizetype hostEnd = value.indexOf(u'/', hostStart);
    if (hostEnd < 0)
        hostEnd = value.size();
    const qsizetype at = value.lastIndexOf(u'@', hostEnd - 1);
    // Taking the last '@' before the path also drops a password that contains '@'. With no '@' in
    // the host part, lastIndexOf gives -1 and the text comes back unchanged.
    if (at < hostStart)
        return value;
    return value.left(hostStart) + value.mid(at + 1);
}

// The system proxy is the http_proxy environment variable; a local filtering program configured as
// proxy is left alone and nothing is stored, so detection runs again at the next start.
void DetectProxy(Settings& s)
{
    const QString ctx = QString::fromUtf16(SettingsText::kGetContext);
    LogIt(ctx, QString::fromUtf16(SettingsText::kDetecting));
    const QString value = qEnvironmentVariable("http_proxy").trimmed();
    if (value.isEmpty()) {
        LogIt(ctx, QString::fromUtf16(SettingsText::kNoProxy));
        // Storing "false" means the next start finds a stored key and skips detection.
        SaveSetting(u"Preference"_s, u"UseProxyServer"_s, BoolText(false));
        return;
    }
    LogIt(ctx, QString::fromUtf16(SettingsText::kProxyIndicated));
    const QString shown = WithoutUserInfo(value);
    const QUrl url(value.contains(u"://"_s) ? value : u"http://"_s + value);
    const QString address = url.isValid() ? url.host() : QString();
    // This failure and the missing-port case below store nothing, so detection runs again at the
    // next start.
    if (address.isEmpty()) {
        LogIt(ctx, QString::fromUtf16(SettingsText::kCannotDecipher) + shown);
        return;
    }
    // QUrl::port() gives -1 when the address names no port.
    if (url.port() < 0) {
        LogIt(ctx, QString::fromUtf16(SettingsText::kNoColon) + shown);
        return;
    }
    // Each name is matched as a substring of the host, ignoring case, so "LOCALHOST" and
    // "my.localhost.lan" both count as local.
    for (const char16_t* local : {u"localhost", u"adsubtract", u"127.0.0.1", u"proxomitron"}) {
        if (address.contains(QString::fromUtf16(local), Qt::CaseInsensitive))
            return;
    }
    const QString port = QString::number(url.port());
    LogIt(ctx, QString::fromUtf16(SettingsText::kProxyIs) + address);
    LogIt(ctx, QString::fromUtf16(SettingsText::kPortIs) + port);
    // Both the record and the store are set: the rest of this run uses the proxy, and later starts
    // read it from the store instead of detecting.
    s.UseProxyServer = true;
    s.ProxyAddress = address;
    s.ProxyPort = port;
    SaveSetting(u"Preference"_s, u"UseProxyServer"_s, BoolText(true));
    SaveSetting(u"Preference"_s, u"ProxyAddress"_s, address);
    SaveSetting(u"Preference"_s, u"ProxyPort"_s, port);
}

// A secret written while no keyring answered sits scrambled in the store and is newer than anything the
// keyring may still hold, because a keyring write always empties the stored value. `key` is "Section/Key",
// the same name in the keyring.
QString ReadStoredSecret(const QString& key)
{
    // Splits at the first slash, so "Section/Key" reads key Key of section Section.
    const qsizetype slash = key.indexOf(u'/');
    const QString stored = GetSetting(key.left(slash), key.mid(slash + 1));
    // A non-empty stored value wins over the keyring. This matches SecretToStore, which leaves the
    // stored value empty whenever the keyring took the secret.
    if (!stored.isEmpty())
        return UnScramble(stored);
    // Read() gives nothing both when the keyring holds no entry and when it does not answer;
    // either way the result is empty.
    if (auto secret = CurrentSecretStore().Read(key))
        return *secret;
    return QString();
}

// The value to store under the secret's key: empty when the keyring took the secret.
QString SecretToStore(const QString& key, bool remember, const QString& secret)
{
    SecretStore& keyring = CurrentSecretStore();
    // Not remembering, or an empty secret, also removes the keyring copy, and the store gets an
    // empty value.
    if (!remember || secret.isEmpty()) {
        keyring.Remove(key);
        return QString();
    }
    // When the keyring takes the secret, the store value stays empty; only when no keyring answers
    // is the secret kept scrambled in the store.
    if (keyring.Write(key, secret))
        return QString();
    return Scramble(secret);
}

// Ties a row colour to its BackColors key, its default (stored as decimal text) and the word used
// in checkpoint texts.
struct ColorKey
{
    RowColor which;
    const char16_t* key;
    quint32 defaultValue;
    const char16_t* name;
};
// GetSettings reads the colours in this order. SaveOptionSettings writes them in the same order,
// taking each from dialog.Colors indexed by its RowColor value.
constexpr ColorKey kColorKeys[] = {
    {RowColor::Pending, u"Pending", 65535, u"pending"},
    {RowColor::OutBid, u"OutBid", 255, u"outbid"},
    {RowColor::BelowReserve, u"BelowReserve", 16776960, u"reserve"},
    {RowColor::HighBidder, u"HighBidder", 65280, u"winning bidder"},
};

// Checkpoint names of the thirteen templates, in site list order.
constexpr const char16_t* kTemplateCheckpoints[] = {
    u"us site", u"uk site",   u"ca site",   u"au site", u"DE site", u"IT site", u"AT site",
    u"fr site", u"BENL site", u"BEFR site", u"NL site", u"ES site", u"CH site"};

} // namespace

namespace SettingsStore {

// Returns kApplication as a QString. It names the main program's store, which SaveOptionSettings,
// SaveURLs and LastFileApplication use.
QString Hollin()
{
    return QString::fromUtf16(kApplication);
}

// Builds a store only to ask for its file path; nothing is read or written.
QString FilePath(const QString& application)
{
    return OpenStore(application)->fileName();
}

} // namespace SettingsStore

// The default applies only when the key is absent; a key stored with an empty value returns empty
// text, not the default.
QString GetSetting(const QString& section, const QString& key, const QString& defaultValue,
                   const QString& application)
{
    const auto store = OpenStore(application);
    const QVariant value = store->value(section + u'/' + key);
    return value.isValid() ? ValueText(value) : defaultValue;
}

// Opens, writes and syncs a single key on each call, so a series of calls rewrites the file each
// time. Returns false when the sync reported an error.
bool SaveSetting(const QString& section, const QString& key, const QString& value, const QString& application)
{
    const auto store = OpenStoreForWriting(application);
    store->setValue(section + u'/' + key, value);
    store->sync();
    return store->status() == QSettings::NoError;
}

QString SettingText(bool value)
{
    return BoolText(value);
}

// Seven significant digits in the user's locale, without group separators, so ToNumber can read
// the text back. For example, 0.08f widened to 0.0799999982 is written as "0.08", and 1234.5 as
// "1234.5" rather than "1,234.5" in an English locale.
QString SettingText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 7);
}

namespace SettingsConvert {

// The kTrue/kFalse texts match ignoring case and surrounding spaces. Any other text must be a
// number, where non-zero means true ("-1" is true, "0" false); empty text or other text throws a
// type mismatch.
bool ToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QString::fromUtf16(SettingsStore::kTrue), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QString::fromUtf16(SettingsStore::kFalse), Qt::CaseInsensitive) == 0)
        return false;
    return ToNumber(t) != 0.0;
}

// The range is checked after rounding: "32767.4" gives 32767, while "32768" overflows.
qint16 ToInt16(const QString& text)
{
    return static_cast<qint16>(ToWhole(text, -32768, 32767));
}

quint8 ToByte(const QString& text)
{
    return static_cast<quint8>(ToWhole(text, 0, 255));
}

qint32 ToInt32(const QString& text)
{
    return static_cast<qint32>(ToWhole(text, -2147483648.0, 2147483647.0));
}

// No rounding here. Only magnitudes above FLT_MAX overflow; smaller values just lose precision in
// the cast to float.
float ToSingle(const QString& text)
{
    const double value = ToNumber(text);
    if (std::fabs(value) > FLT_MAX)
        Overflow();
    return static_cast<float>(value);
}

// Accepts the signed and unsigned 32-bit ranges together. The cast wraps negative values modulo
// 2^32, so "-1" becomes 4294967295.
quint32 ToColor(const QString& text)
{
    return static_cast<quint32>(ToWhole(text, -2147483648.0, 4294967295.0));
}

} // namespace SettingsConvert

// The order is the site list's. SiteCodeAtPosition maps a list index to a code, and GetSettings
// indexes kTemplateCheckpoints by the same position, so both lists must keep the same length and
// order.
const QStringList& EbaySiteCodes()
{
    static const QStringList codes = {u"US"_s, u"UK"_s,   u"CA"_s,   u"AU"_s, u"DE"_s, u"IT"_s, u"AT"_s,
                                      u"FR"_s, u"BENL"_s, u"BEFR"_s, u"NL"_s, u"ES"_s, u"CH"_s};
    return codes;
}

QString SiteCodeAtPosition(int position)
{
    const QStringList& codes = EbaySiteCodes();
    // An index outside the list, including -1, falls back to the first code, "US".
    return position >= 0 && position < codes.size() ? codes[position] : codes.front();
}

Settings& CurrentSettings()
{
    return g_settings;
}

// Any value read or set during the run is replaced by the Settings defaults.
void ResetSettings()
{
    g_settings = Settings();
}

// Every read goes through Steps, so a failing value is logged under its checkpoint and its field
// keeps what it held before (the defaults after ResetSettings). The built-in defaults apply only
// to keys absent from the store. The numbered blocks run in order, and window calls happen as each
// part is read.
void GetSettings(SettingsWindow& window, const BuiltInAddresses& addresses)
{
    using namespace SettingsConvert;
    Settings& s = g_settings;
    Steps step(QString::fromUtf16(SettingsText::kGetContext));

    const auto text = [](const QString& section, const QString& key, const QString& def = QString()) {
        return GetSetting(section, key, def);
    };
    // Each reader sets its checkpoint, then assigns the field only if the stored or default text
    // converts. Defaults are passed as text, so they go through the same conversion.
    const auto readBool = [&](const char16_t* what, const QString& section, const QString& key, bool def,
                              bool& field) {
        step.Reading(QString::fromUtf16(what));
        step.Run([&] { field = ToBool(text(section, key, BoolText(def))); });
    };
    const auto readInt = [&](const char16_t* what, const QString& section, const QString& key, int def,
                             qint16& field) {
        step.Reading(QString::fromUtf16(what));
        step.Run([&] { field = ToInt16(text(section, key, QString::number(def))); });
    };
    const auto readSingle = [&](const char16_t* what, const QString& section, const QString& key, double def,
                                float& field) {
        step.Reading(QString::fromUtf16(what));
        step.Run([&] { field = ToSingle(text(section, key, SettingText(def))); });
    };
    const auto readText = [&](const char16_t* what, const QString& section, const QString& key,
                              const QString& def, QString& field) {
        step.Reading(QString::fromUtf16(what));
        step.Run([&] { field = text(section, key, def); });
    };

    // 1. Row colours.
    for (const ColorKey& c : kColorKeys) {
        const QString name = QString::fromUtf16(c.name);
        quint32 color = 0;
        step.Checkpoint(u"Getting "_s + name + u" color"_s);
        // A colour that fails to convert is not applied, so the window keeps its current colour
        // for that row state.
        if (!step.Run([&] {
                color = ToColor(
                    text(u"BackColors"_s, QString::fromUtf16(c.key), QString::number(c.defaultValue)));
            }))
            continue;
        step.Checkpoint(u"Applying "_s + name + u" color"_s);
        step.Run([&] { window.SetRowColor(c.which, color); });
    }

    // 2. Proxy: detected only while none of its three keys was ever stored.
    QString useProxy, proxyAddress, proxyPort;
    step.Run([&] {
        useProxy = text(u"Preference"_s, u"UseProxyServer"_s);
        proxyAddress = text(u"Preference"_s, u"ProxyAddress"_s);
        proxyPort = text(u"Preference"_s, u"ProxyPort"_s);
    });
    // Detection runs only when all three are empty, whether absent or stored empty. Once any of
    // them is stored, the stored values are used as they are, even when the address or port is
    // empty.
    if (useProxy.isEmpty() && proxyAddress.isEmpty() && proxyPort.isEmpty()) {
        step.Run([&] { DetectProxy(s); });
    } else {
        // An empty or unreadable flag throws inside this step and leaves UseProxyServer unchanged;
        // the address and port are still copied.
        step.Run([&] { s.UseProxyServer = ToBool(useProxy); });
        s.ProxyAddress = proxyAddress;
        s.ProxyPort = proxyPort;
    }

    // 3. Timing and time zone.
    readInt(u"refresh minutes", u"RefreshRate"_s, u"Minutes"_s, 5, s.RefreshMinutes);
    readInt(u"refresh seconds", u"RefreshRate"_s, u"Seconds"_s, 0, s.RefreshSeconds);
    readInt(u"default snipe minutes", u"DefaultSnipeTime"_s, u"Minutes"_s, 0, s.DefaultSnipeMinutes);
    readInt(u"default snipe seconds", u"DefaultSnipeTime"_s, u"Seconds"_s, 30, s.DefaultSnipeSeconds);
    readBool(u"Use Windows Time Zone Offset true or false", u"UseWindowsTimeZoneOffset"_s, u"Value"_s, true,
             s.UseWindowsTimeZoneOffset);
    readBool(u"adjust for DLST true or false", u"AdjustForDaylightSavingsTime"_s, u"Value"_s, true,
             s.AdjustForDaylightSavingsTime);
    readBool(u"Use user specified offset true or false", u"UseUserTimeZoneOffset"_s, u"Value"_s, false,
             s.UseUserTimeZoneOffset);
    readSingle(u"user time zone offset", u"UserTimeZoneOffset"_s, u"Value"_s, 1, s.UserTimeZoneOffset);
    readBool(u"user offset ahead true or false", u"UserTimeZoneOffsetAhead"_s, u"Value"_s, true,
             s.UserTimeZoneOffsetAhead);
    readBool(u"user offset behind true or false", u"UserTimeZoneOffsetBehind"_s, u"Value"_s, false,
             s.UserTimeZoneOffsetBehind);
    readBool(u"synch at intervals true or false", u"SynchTimeAtIntervals"_s, u"Value"_s, false,
             s.SynchTimeAtIntervals);
    readSingle(u"synch time interval", u"SynchTimeInterval"_s, u"Value"_s, 1, s.SynchTimeInterval);
    // Values below 0.08 are raised to 0.08, including zero and negative stored values.
    if (s.SynchTimeInterval < 0.08f)
        s.SynchTimeInterval = 0.08f;

    // 4. Country, then the start-up clock synchronisation.
    readInt(u"country code", u"Preference"_s, u"Ctry"_s, 1, s.Ctry);
    // The synchronisation runs during loading, after the country and the time zone fields above
    // have been read and before the remaining settings.
    if (s.SynchTimeAtIntervals) {
        LogIt(QString::fromUtf16(SettingsText::kSyncContext), QString::fromUtf16(SettingsText::kSyncMessage));
        step.Run([&] { window.SynchronizeTimeToEbay(); });
    }

    // 5.
    readBool(u"synch before snipe true or false", u"SynchBeforeSnipe"_s, u"Value"_s, false,
             s.SynchBeforeSnipe);
    readBool(u"show icons true or false", u"ShowIcons"_s, u"Value"_s, true, s.ShowIcons);
    readBool(u"ask about profit tracking true or false", u"AskToTrackProfit"_s, u"Value"_s, true,
             s.AskToTrackProfit);
    readBool(u"allow one instance true or false", u"Preference"_s, u"OneInstanceOnly"_s, true,
             s.OneInstanceOnly);
    step.Reading(u"default mass option"_s);
    // Read as a byte: any text outside 0..255 after rounding overflows and leaves MassAdd
    // unchanged.
    step.Run([&] { s.MassAdd = ToByte(text(u"Preference"_s, u"MassAdd"_s, u"0"_s)); });

    // 6. Identity.
    readText(u"ID", u"Identities"_s, u"EbayID"_s, QString(), s.EbayID);
    step.Reading(u"PW"_s);
    // Going through ReadStoredSecret means a scrambled value in the store wins over the keyring
    // copy.
    step.Run([&] { s.EbayPW = ReadStoredSecret(QString::fromUtf16(SettingsText::kPasswordKey)); });
    readBool(u"remember user", u"Identities"_s, u"RememberEbay"_s, false, s.RememberEbay);

    // 7. Alerts.
    readBool(u"alert snipe only", u"Alerts"_s, u"AlertSnipeResultOnly"_s, false, s.AlertSnipeResultOnly);
    readBool(u"alert my auctions", u"Alerts"_s, u"AlertMyAuctions"_s, false, s.AlertMyAuctions);
    readBool(u"alert out bid", u"Alerts"_s, u"AlertOutBid"_s, false, s.AlertOutBid);
    readBool(u"alert all", u"Alerts"_s, u"AlertAllChanges"_s, true, s.AlertAllChanges);
    readBool(u"alert none", u"Alerts"_s, u"AlertNone"_s, false, s.AlertNone);
    readBool(u"warn of snipe on exit", u"Alerts"_s, u"WarnOfSnipesOnExit"_s, true, s.WarnOfSnipesOnExit);
    readBool(u"play sounds true or false", u"Alerts"_s, u"PlaySounds"_s, true, s.PlaySounds);
    readBool(u"desktop notifications true or false", u"Alerts"_s, u"DesktopNotifications"_s, true,
             s.DesktopNotifications);
    // The default sound paths point into the program folder, whether or not those files are there.
    readText(u"bid change sound file", u"Alerts"_s, u"BidChangeSoundFile"_s, ProgramFile(u"alert.wav"_s),
             s.BidChangeSoundFile);
    readText(u"winner sound file", u"Alerts"_s, u"AuctionWinnerSoundFile"_s, ProgramFile(u"woohoo.wav"_s),
             s.AuctionWinnerSoundFile);

    // 8. Updates.
    readBool(u"check updates on start true or false", u"Updates"_s, u"CheckUpdatesOnStartup"_s, true,
             s.CheckUpdatesOnStartup);
    readBool(u"check updates regularly true or false", u"Updates"_s, u"CheckUpdatesRegularly"_s, true,
             s.CheckUpdatesRegularly);
    readSingle(u"check updates interval", u"Updates"_s, u"CheckUpdatesInterval"_s, 1, s.CheckUpdatesInterval);
    readText(u".ini file url", u"URLs"_s, u"IniFile"_s, addresses.IniFile, s.IniFile);

    // 9. Preferred site and the item-page templates of "Morvask.ini".
    readText(u"preferred eBay site", u"Preference"_s, u"PreferredEbaySite"_s, u"US"_s, s.PreferredEbaySite);
    const QStringList& codes = EbaySiteCodes();
    // Each site's template comes from the INI file when it holds one for that site, else from the
    // built-in addresses.
    for (qsizetype i = 0; i < codes.size(); ++i) {
        step.Reading(QString::fromUtf16(kTemplateCheckpoints[i]));
        step.Run([&] {
            QString value = ReadIniValue(u"URLs"_s, u"eBay"_s + codes[i] + u"Site"_s);
            if (value.isEmpty())
                value = addresses.ItemPageTemplates.value(codes[i]);
            s.ItemPageTemplates.insert(codes[i], value);
        });
    }

    // 10.
    readBool(u"confirm delete true or false", u"Preference"_s, u"ConfirmDelete"_s, true, s.ConfirmDelete);
    readBool(u"use one browser instance true or false", u"Preference"_s, u"UseOneBrowserInstance"_s, false,
             s.UseOneBrowserInstance);
    // There is no Reading call here, so a failure is logged under the checkpoint left by the step
    // before.
    step.Run([&] {
        s.WarnAboutSynchSetting = ToBool(text(u"Preference"_s, u"WarnAboutSynchSetting"_s, BoolText(true)));
    });
    step.Reading(u"listing source and API keys"_s);
    // ReadListingSettings falls back to its defaults on number errors, so only other errors reach
    // this step.
    step.Run([&] { ReadListingSettings(s); });

    // 11. The auctions file to open.
    QString auctionsFile;
    readText(u"last used auctions file", u"Files"_s, u"LastFile"_s, ProgramFile(u"Auctions.dat"_s),
             auctionsFile);
    // A remembered file that no longer exists is replaced by the next free auctions file name.
    if (!FileExists(auctionsFile)) {
        step.Checkpoint(u"Calling get default file name"_s);
        step.Run([&] { auctionsFile = Auctions::NextFreeAuctionsFileName(); });
    }
    step.Run([&] { window.SetCurrentAuctionsFile(auctionsFile); });

    // 12. Web shortcuts; a stored count of 99 means none were ever stored.
    step.Checkpoint(u"creating gdicURLS custom dictionary"_s);
    MyDictionary shortcuts;
    qint16 count = 0;
    step.Checkpoint(u"Getting number or URLs"_s);
    // A count that fails to convert leaves count at 0, as does any count of 0 or below. Then no
    // shortcuts are added at all, not even the defaults.
    step.Run([&] { count = ToInt16(text(u"URLs"_s, u"Count"_s, u"99"_s)); });
    if (count == 99) {
        step.Checkpoint(u"Adding default urls to dictionary"_s);
        step.Run([&] { shortcuts.Add(u"eBay Home"_s, addresses.HomePage); });
        step.Run([&] { shortcuts.Add(u"eBay Search"_s, addresses.SearchPage); });
        step.Run([&] { shortcuts.Add(u"My eBay"_s, addresses.MyEbayLogin); });
    } else {
        for (int n = 1; n <= count; ++n) {
            const QString number = QString::number(n);
            QString name, address;
            step.Checkpoint(u"Getting URL name "_s + number);
            step.Run([&] { name = text(u"URLs"_s, u"URL"_s + number + u"Name"_s); });
            step.Checkpoint(u"Getting URL "_s + number);
            step.Run([&] { address = text(u"URLs"_s, u"URL"_s + number); });
            step.Checkpoint(u"Adding URL to dictionary"_s);
            // Each pair is added even when one of its reads failed; that part is then empty text.
            step.Run([&] { shortcuts.Add(name, address); });
        }
    }
    step.Run([&] { window.SetWebShortcuts(shortcuts); });
    step.Run([&] { window.LoadURLMenuItems(); });

    // 13. Recent files, oldest first; the list is keyed by path, ignoring letter case.
    step.Checkpoint(u"Getting recent files list"_s);
    QStringList recent;
    // Slots RecentFile1 to RecentFile5 are read in order, and empty slots are skipped. A path
    // equal to an earlier one, ignoring case, throws in its own step, so it is logged and left out
    // while later slots still load.
    for (int n = 1; n <= 5; ++n) {
        step.Run([&] {
            const QString path = text(u"Files"_s, u"RecentFile"_s + QString::number(n));
            if (path.isEmpty())
                return;
            for (const QString& known : std::as_const(recent)) {
                if (known.compare(path, Qt::CaseInsensitive) == 0)
                    throw MorvaskError(
                        kErrDuplicateKey, u"Morvask"_s,
                        u"This key is already associated with an element of this collection"_s);
            }
            recent.append(path);
        });
    }
    step.Run([&] { window.SetRecentFiles(recent); });
}

// Unlike GetSettings, each number here falls back to its default on a MorvaskError and is clamped
// to its range. A stored ParallelReads of 0 becomes 1, and "abc" becomes kDefaultParallelReads.
void ReadListingSettings(Settings& s)
{
    using namespace SettingsConvert;
    const auto number = [](const QString& section, const QString& key, int def, int low, int high) {
        try {
            return std::clamp<int>(ToInt32(GetSetting(section, key, QString::number(def))), low, high);
        } catch (const MorvaskError&) {
            return def;
        }
    };
    s.ListingSource = GetSetting(u"eBayAPI"_s, u"ListingSource"_s, QString::fromUtf16(SettingsText::kSourcePages));
    s.ParallelReads = qint16(number(u"Preference"_s, u"ParallelReads"_s, SettingsText::kDefaultParallelReads, 1,
                                    SettingsText::kMaxParallelReads));
    s.ApiClientID = GetSetting(u"eBayAPI"_s, u"ClientID"_s);
    s.ApiClientSecret = ReadStoredSecret(QString::fromUtf16(SettingsText::kClientSecretKey));
    // Sandbox is on only for the exact kTrue text, compared with letter case, unlike ToBool.
    s.ApiSandbox = GetSetting(u"eBayAPI"_s, u"Sandbox"_s) == QStringView(SettingsStore::kTrue);
    s.ApiDailyLimit = number(u"eBayAPI"_s, u"DailyLimit"_s, SettingsText::kDefaultDailyLimit, 1, 2000000000);
}

// Writes every option through one store and syncs once at the end. A failed sync throws a
// file-access error, which, like any std::exception here, is logged and not passed on. Most values
// come from the Settings record; the colours, the site list index and the proxy address and port
// texts come from the dialog.
void SaveOptionSettings(const OptionsDialogValues& dialog)
{
    try {
        Settings& s = g_settings;
        const auto store = OpenStoreForWriting(SettingsStore::Hollin());
        const auto put = [&](const QString& section, const QString& key, const QString& value) {
            store->setValue(section + u'/' + key, value);
        };
        const auto putInt = [&](const QString& section, const QString& key, qint64 value) {
            put(section, key, QString::number(value));
        };

        // Colours are written as decimal numbers, the form ToColor reads back.
        for (const ColorKey& c : kColorKeys)
            putInt(u"BackColors"_s, QString::fromUtf16(c.key), dialog.Colors[static_cast<size_t>(c.which)]);
        putInt(u"RefreshRate"_s, u"Minutes"_s, s.RefreshMinutes);
        putInt(u"RefreshRate"_s, u"Seconds"_s, s.RefreshSeconds);
        putInt(u"DefaultSnipeTime"_s, u"Minutes"_s, s.DefaultSnipeMinutes);
        putInt(u"DefaultSnipeTime"_s, u"Seconds"_s, s.DefaultSnipeSeconds);
        put(u"SynchTimeAtIntervals"_s, u"Value"_s, BoolText(s.SynchTimeAtIntervals));
        put(u"SynchTimeInterval"_s, u"Value"_s, SettingText(double(s.SynchTimeInterval)));
        put(u"SynchBeforeSnipe"_s, u"Value"_s, BoolText(s.SynchBeforeSnipe));
        put(u"UseWindowsTimeZoneOffset"_s, u"Value"_s, BoolText(s.UseWindowsTimeZoneOffset));
        put(u"AdjustForDaylightSavingsTime"_s, u"Value"_s, BoolText(s.AdjustForDaylightSavingsTime));
        put(u"UseUserTimeZoneOffset"_s, u"Value"_s, BoolText(s.UseUserTimeZoneOffset));
        put(u"UserTimeZoneOffset"_s, u"Value"_s, SettingText(double(s.UserTimeZoneOffset)));
        put(u"UserTimeZoneOffsetAhead"_s, u"Value"_s, BoolText(s.UserTimeZoneOffsetAhead));
        put(u"UserTimeZoneOffsetBehind"_s, u"Value"_s, BoolText(s.UserTimeZoneOffsetBehind));
        putInt(u"Preference"_s, u"Ctry"_s, s.Ctry);
        put(u"ShowIcons"_s, u"Value"_s, BoolText(s.ShowIcons));
        put(u"AskToTrackProfit"_s, u"Value"_s, BoolText(s.AskToTrackProfit));
        put(u"Preference"_s, u"ConfirmDelete"_s, BoolText(s.ConfirmDelete));
        put(u"Preference"_s, u"OneInstanceOnly"_s, BoolText(s.OneInstanceOnly));
        // Forgetting the identity also clears the keyring; the record keeps both for the rest of the run.
        put(u"Identities"_s, u"EbayID"_s, s.RememberEbay ? s.EbayID : QString());
        // SecretToStore updates the keyring here, before the sync, so the keyring can change even
        // if the later file write fails.
        put(u"Identities"_s, u"EbayPW"_s,
            SecretToStore(QString::fromUtf16(SettingsText::kPasswordKey), s.RememberEbay, s.EbayPW));
        put(u"Identities"_s, u"RememberEbay"_s, BoolText(s.RememberEbay));
        put(u"Alerts"_s, u"AlertSnipeResultOnly"_s, BoolText(s.AlertSnipeResultOnly));
        put(u"Alerts"_s, u"AlertAllChanges"_s, BoolText(s.AlertAllChanges));
        put(u"Alerts"_s, u"AlertMyAuctions"_s, BoolText(s.AlertMyAuctions));
        put(u"Alerts"_s, u"AlertOutBid"_s, BoolText(s.AlertOutBid));
        put(u"Alerts"_s, u"AlertNone"_s, BoolText(s.AlertNone));
        put(u"Alerts"_s, u"PlaySounds"_s, BoolText(s.PlaySounds));
        put(u"Alerts"_s, u"DesktopNotifications"_s, BoolText(s.DesktopNotifications));
        put(u"Alerts"_s, u"BidChangeSoundFile"_s, s.BidChangeSoundFile);
        put(u"Alerts"_s, u"AuctionWinnerSoundFile"_s, s.AuctionWinnerSoundFile);
        put(u"Updates"_s, u"CheckUpdatesOnStartup"_s, BoolText(s.CheckUpdatesOnStartup));
        put(u"Updates"_s, u"CheckUpdatesRegularly"_s, BoolText(s.CheckUpdatesRegularly));
        put(u"Updates"_s, u"CheckUpdatesInterval"_s, SettingText(double(s.CheckUpdatesInterval)));
        put(u"Alerts"_s, u"WarnOfSnipesOnExit"_s, BoolText(s.WarnOfSnipesOnExit));
        // The preferred site is taken from the dialog's list index and also updated in the record;
        // an index outside the list saves "US".
        s.PreferredEbaySite = SiteCodeAtPosition(dialog.SiteListIndex);
        put(u"Preference"_s, u"PreferredEbaySite"_s, s.PreferredEbaySite);
        put(u"Preference"_s, u"UseOneBrowserInstance"_s, BoolText(s.UseOneBrowserInstance));
        put(u"Preference"_s, u"UseProxyServer"_s, BoolText(s.UseProxyServer));
        // The proxy texts are taken trimmed from the dialog and are not copied into the record,
        // while the on/off flag comes from the record.
        put(u"Preference"_s, u"ProxyAddress"_s, dialog.ProxyAddressText.trimmed());
        put(u"Preference"_s, u"ProxyPort"_s, dialog.ProxyPortText.trimmed());
        putInt(u"Preference"_s, u"ParallelReads"_s, s.ParallelReads);
        put(u"eBayAPI"_s, u"ListingSource"_s, s.ListingSource);
        put(u"eBayAPI"_s, u"ClientID"_s, s.ApiClientID.trimmed());
        // The client secret is always treated as remembered, so it is removed from the keyring and
        // stored empty only when the secret itself is empty.
        put(u"eBayAPI"_s, u"ClientSecret"_s,
            SecretToStore(QString::fromUtf16(SettingsText::kClientSecretKey), true, s.ApiClientSecret));
        put(u"eBayAPI"_s, u"Sandbox"_s, BoolText(s.ApiSandbox));
        putInt(u"eBayAPI"_s, u"DailyLimit"_s, s.ApiDailyLimit);

        store->sync();
        if (store->status() != QSettings::NoError)
            throw MorvaskError(kErrFileAccess, u"Morvask"_s, u"Path/File access error"_s);
    } catch (const std::exception& e) {
        LogError(QString::fromUtf16(SettingsText::kSaveContext), e);
    }
}

// Writes Count, then 1-based URLnName/URLn pairs in the dictionary's key order, which is the
// layout GetSettings reads back. An empty dictionary stores 0, which loads as no shortcuts rather
// than the defaults that only 99 brings. Entries numbered above the new count stay in the file but
// are never read, since reading stops at Count.
void SaveURLs(const MyDictionary& shortcuts)
{
    try {
        const auto store = OpenStoreForWriting(SettingsStore::Hollin());
        store->setValue(u"URLs/Count"_s, QString::number(shortcuts.Count()));
        const QStringList keys = shortcuts.Keys();
        const QStringList items = shortcuts.Items();
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QString n = QString::number(i + 1);
            store->setValue(u"URLs/URL"_s + n + u"Name"_s, keys[i]);
            store->setValue(u"URLs/URL"_s + n, items[i]);
        }
        store->sync();
        if (store->status() != QSettings::NoError)
            throw MorvaskError(kErrFileAccess, u"Morvask"_s, u"Path/File access error"_s);
    } catch (const std::exception& e) {
        LogError(QString::fromUtf16(SettingsText::kSaveUrlsContext), e);
    }
}

// The deluxe program keeps its last file in its own store under kDeluxeApplication; otherwise the
// main store is used.
QString LastFileApplication(bool deluxe)
{
    return deluxe ? QString::fromUtf16(SettingsStore::kDeluxeApplication) : SettingsStore::Hollin();
}

void RecordLastUsedFile(const QString& path, bool deluxe)
{
    // Every save of the list records its file; writing the store only when it changes keeps a save of the
    // list from rewriting the settings file each time.
    const QString application = LastFileApplication(deluxe);
    // The comparison is exact, letter case included, so a path that differs only in case is
    // written again.
    if (GetSetting(u"Files"_s, u"LastFile"_s, QString(), application) != path)
        SaveSetting(u"Files"_s, u"LastFile"_s, path, application);
}

// Chooses the store from IsDeluxeProgram().
void RecordLastUsedFile(const QString& path)
{
    RecordLastUsedFile(path, IsDeluxeProgram());
}
