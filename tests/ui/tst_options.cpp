// The options dialog on its real widgets, with the settings store in a temporary folder: the round trip of
// every tab through the store, the corrections and key filters of the boxes, the buttons' rules, the e-mail
// question, the affected pending snipes, colours, sounds, web shortcuts, and the sign-in test against the
// simulated eBay.

#include "EbaySim.h"
#include "core/Auction.h"
#include "core/Auctions.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/MyDictionary.h"
#include "core/ProgramFolder.h"
#include "core/Scrambler.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "web/ApiClient.h"
#include "support/AccessibleNames.h"
#include "support/RecordingSounds.h"
#include "support/SimWiring.h"
#include "support/TestSupport.h"
#include "ui/DialogSeam.h"
#include "ui/OptionsRules.h"
#include "engine/RefreshCycle.h"
#include "ui/SoundPlayer.h"
#include "ui/frmOptions.h"
#include "web/SignIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the real options dialog without showing it. Each test fills widgets found by object name
// and clicks the dialog's buttons. It then reads the INI store, the settings record, a fake host
// window and the simulated site to see what happened. The store lives under a temporary config
// folder that is set before any settings are opened, and init clears it, resets the clock to the
// fixed kNow and reloads the record, so every test starts from defaults and scheduled times
// compare exactly. Answers, file names and colours must be queued on DialogSeam before the click
// that uses them.
const DateTime kNow = DateTime::FromParts(2004, 2, 9, 12, 0, 0);

// The main window as the dialog sees it, recording what the dialog asks of it.
class FakeHost : public OptionsHost, public SettingsWindow
{
public:
    // Returns the live colours by reference, so the dialog reads whatever SetRowColor last wrote
    // into colors.
    const GridColors& RowColors() const override { return colors; }
    // Keeps one colour per row kind in colors; coloursAndDefaults reads colors.Pending after OK to
    // see the value the dialog applied.
    void SetRowColor(RowColor which, quint32 color) override
    {
        switch (which) {
        case RowColor::Pending:
            colors.Pending = color;
            break;
        case RowColor::OutBid:
            colors.OutBid = color;
            break;
        case RowColor::BelowReserve:
            colors.BelowReserve = color;
            break;
        case RowColor::HighBidder:
            colors.HighBidder = color;
            break;
        }
    }
    // Null unless a test points it at a local list, as affectedSnipesMessage does to give the
    // dialog pending snipes to scan.
    Auctions* AuctionsList() const override { return list; }
    // The counters only count calls; tests compare them, e.g. one rebuild after a colour or
    // identity change and none when OK changes nothing.
    void PopulateGrid() override { ++rebuilds; }
    void RestartRefreshCountdown() override { ++countdownRestarts; }
    void SetNextReSynchTime(const DateTime& when) override { nextReSynch = when; }
    void SetNextUpdateCheckTime(const DateTime& when) override { nextUpdateCheck = when; }
    void OptionsChanged() override { ++optionsChanged; }
    MyDictionary& WebShortcuts() override { return shortcuts; }
    int UrlMenuItemCount() const override { return shortcuts.Count(); }
    void LoadURLMenuItems() override { ++menuRebuilds; }
    // An empty toAdd.first plays the part of a cancelled entry dialog and adds nothing. Otherwise
    // the pair is added and written to the store through SaveURLs at once, which is why
    // webShortcuts sees URLs/Count 25 straight after the click.
    bool AddWebShortcut(QWidget*) override
    {
        if (toAdd.first.isEmpty())
            return false;
        shortcuts.Add(toAdd.first, toAdd.second);
        SaveURLs(shortcuts);
        return true;
    }
    // Records each opened address, with " (one)" appended when the one-browser flag is passed, so
    // a test can tell which browser choice reached the host.
    void OpenWebShortcut(const QString& url, bool one) override
    {
        opened << url + (one ? u" (one)"_s : QString());
    }
    // Replaces the whole dictionary; UrlMenuItemCount reports the size of this same dictionary.
    void SetWebShortcuts(const MyDictionary& d) override { shortcuts = d; }

    GridColors colors;
    Auctions* list = nullptr;
    int rebuilds = 0;
    int countdownRestarts = 0;
    int optionsChanged = 0;
    int menuRebuilds = 0;
    // Empty until the dialog schedules something, so countdownAndSchedules can tell "not
    // rescheduled" apart from any set time.
    std::optional<DateTime> nextReSynch;
    std::optional<DateTime> nextUpdateCheck;
    MyDictionary shortcuts;
    // Name and address that the next AddWebShortcut call adds; the default empty pair makes that
    // call refuse.
    QPair<QString, QString> toAdd;
    QStringList opened;
};

// A keyring that answers.
class FakeKeyring : public SecretStore
{
public:
    // Keeps secrets in memory only; a later Write to the same key overwrites the earlier one.
    bool Write(const QString& key, const QString& secret) override
    {
        secrets[key] = secret;
        return true;
    }
    // Returns nullopt for a key never written, so the caller can tell an absent secret from a
    // stored empty one.
    std::optional<QString> Read(const QString& key) override
    {
        if (!secrets.contains(key))
            return std::nullopt;
        return secrets.value(key);
    }
    // Reports success even when the key was absent.
    bool Remove(const QString& key) override
    {
        secrets.remove(key);
        return true;
    }
    QHash<QString, QString> secrets;
};

// Answers every message box with Ok and records it as "title: text". testSignIn reads the sign-in
// result from here, while the questions checked in other tests are recorded by DialogSeam.
class RecordingUi : public UiHooks
{
public:
    Answer MessageBox(const QString& title, const QString& text, Icon, Buttons) override
    {
        boxes << title + u": "_s + text;
        return Answer::Ok;
    }
    QStringList boxes;
};

// Reads a key straight from the INI store through a fresh QSettings each call. A missing key comes
// back as an empty string, so tests that must prove absence use IsStored instead.
QString Stored(const QString& key)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    return store.value(key).toString();
}

bool IsStored(const QString& key)
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    return store.contains(key);
}

// Leaving a box as the user does, with the focus moving on.
void Leave(QLineEdit* box)
{
    // The dialog is never shown, so real focus never moves; sending the focus-out event directly
    // makes the box's correction on leaving happen at once.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

// Builds a minimal auction whose bid is PENDING under the given user ID; affectedSnipesMessage
// turns one into PLACED to prove that only pending snipes count.
Auction Pending(const QString& number, const QString& user)
{
    Auction a;
    a.SetNumber(number);
    a.SetMyBidStatus(u"PENDING"_s);
    a.SetMyBidUserID(user);
    return a;
}

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the test of the
// same name; QTest calls init before every row and cleanup after it.
class tst_Options : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void roundTripThroughTheStore_data();
    void roundTripThroughTheStore();
    void passwordNeverInTheLog();
    void leavingBoxCorrects_data();
    void leavingBoxCorrects();
    void keyFilters_data();
    void keyFilters();
    void buttonsFollowPasswordAndProxy();
    void emailAddressQuestionedOnce();
    void countryAndSiteFallbacks_data();
    void countryAndSiteFallbacks();
    void forgettingTheIdentity();
    void affectedSnipesMessage_data();
    void affectedSnipesMessage();
    void countdownAndSchedules();
    void coloursAndDefaults();
    void soundFilesAndTests();
    void webShortcuts();
    void cancelStoresNothing();
    void testSignIn_data();
    void testSignIn();
    void opensOnTabWithFocus();
    void namedForScreenReaders();
    void apiPageStoresTheChoiceAndKeys();
    void apiTest_data();
    void apiTest();

private:
    frmOptions* Open();
    // Finds a control by object name. qFatal stops the whole run as soon as a name is missing, so
    // a renamed control gives a clear message instead of a null-pointer crash.
    template <class T> T* W(const QString& name) const
    {
        T* w = m_dialog->findChild<T*>(name);
        if (!w)
            qFatal("no control %s", qPrintable(name));
        return w;
    }
    void Reload();

    // Holds the config folder and the program folder for the whole run; initTestCase checks that
    // it was created.
    QTemporaryDir m_dir;
    EbaySim m_sim;
    TestClock m_clock;
    RecordingUi m_ui;
    RecordingSounds m_sounds;
    FakeHost m_host;
    // Owned here so cleanup can destroy the dialog between tests; Open replaces it.
    std::unique_ptr<frmOptions> m_dialog;
};

void tst_Options::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Pointing XDG_CONFIG_HOME into the temporary folder makes the user-scope INI store land there
    // on Unix. It must be set before any QSettings is created, which is why it is done once here
    // and not in init.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(u"config"_s)));
    QDir().mkpath(m_dir.filePath(u"home"_s));
    // The simulated site must be running before WireToSim connects the web code to it, with the
    // test clock and the recording message boxes.
    QVERIFY(m_sim.Start());
    WireToSim(m_sim, m_clock, m_ui, this);
    // Sounds go to the recorder instead of a player, so soundFilesAndTests can read which files
    // were played.
    SetSounds(&m_sounds);
}

void tst_Options::cleanupTestCase()
{
    // Undoes the global wiring so nothing keeps pointing at members of this object after the run.
    UnwireFromSim();
    SetSounds(nullptr);
}

void tst_Options::init()
{
    // Each test starts from an empty program folder root and an empty store. The store is cleared
    // and synced before Reload, so the record is built from defaults.
    ResetProgramFolder(m_dir.filePath(u"home"_s));
    QSettings store(QSettings::IniFormat, QSettings::UserScope, u"Morvask"_s, u"Hollin"_s);
    store.clear();
    store.sync();
    m_clock.Set(kNow);
    // A fresh host resets every counter, colour and shortcut, as well as the list pointer left by
    // the previous test.
    m_host = FakeHost();
    m_ui.boxes.clear();
    m_sounds.played.clear();
    DialogSeam::Clear();
    ResetSignInState();
    // No keyring by default, so passwords and API secrets go to the store scrambled unless a test
    // installs one.
    SetSecretStore(nullptr);
    Reload();
}

void tst_Options::cleanup()
{
    // The dialog is destroyed before the next init replaces m_host, which the dialog was built on.
    m_dialog.reset();
    // A test's keyring is a local that dies with the test, so the global pointer is dropped here
    // as well.
    SetSecretStore(nullptr);
}

// A start of the program: the record filled from the store.
void tst_Options::Reload()
{
    // Clearing the record first makes GetSettings fill every field from the store and its
    // defaults, as a fresh start would, instead of keeping values from an earlier test.
    ResetSettings();
    GetSettings(m_host, BuiltInAddresses{});
}

frmOptions* tst_Options::Open()
{
    // The dialog is neither shown nor executed; tests click its buttons directly and read result()
    // afterwards.
    m_dialog = std::make_unique<frmOptions>(m_host);
    return m_dialog.get();
}

void tst_Options::roundTripThroughTheStore_data()
{
    // One row runs without a keyring and the other with FakeKeyring installed, so both places the
    // password can go are checked.
    QTest::addColumn<bool>("keyring");
    QTest::newRow("password scrambled in the store") << false;
    QTest::newRow("password in the keyring") << true;
}

void tst_Options::roundTripThroughTheStore()
{
    QFETCH(bool, keyring);
    FakeKeyring secrets;
    if (keyring)
        SetSecretStore(&secrets);
    const QString bell = m_dir.filePath(u"home/bell.wav"_s);
    // Queued before the dialog opens, so the later click on cmdBidChangeFile takes this path
    // instead of showing a file dialog.
    DialogSeam::QueueFileName(bell);

    Open();
    // General
    W<QLineEdit>(u"txtMinutes"_s)->setText(u"2"_s);
    W<QLineEdit>(u"txtSeconds"_s)->setText(u"30"_s);
    W<QLineEdit>(u"txtDefaultSnipeMinutes"_s)->setText(u"1"_s);
    W<QLineEdit>(u"txtDefaultSnipeSeconds"_s)->setText(u"15"_s);
    W<QCheckBox>(u"chkShowIcons"_s)->setChecked(false);
    W<QCheckBox>(u"chkConfirmDelete"_s)->setChecked(false);
    W<QCheckBox>(u"chkAskProfit"_s)->setChecked(false);
    W<QCheckBox>(u"chkCheckForUpdates"_s)->setChecked(false);
    W<QCheckBox>(u"chkReCheckUpdates"_s)->setChecked(true);
    W<QLineEdit>(u"txtReCheckUpdates"_s)->setText(u"3"_s);
    W<QCheckBox>(u"chkOneInstanceOnly"_s)->setChecked(false);
    W<QComboBox>(u"cboEbaySite"_s)->setCurrentText(u"eBay Germany"_s);
    W<QRadioButton>(u"OpenBrowserSame"_s)->setChecked(true);
    W<QCheckBox>(u"chkPendingSnipeWarning"_s)->setChecked(false);
    W<QCheckBox>(u"chkFastLoad"_s)->setChecked(true);
    // Identification
    W<QLineEdit>(u"txtEbayID"_s)->setText(u"me_buyer"_s);
    W<QLineEdit>(u"txtEbayPW"_s)->setText(u"secret"_s);
    W<QLineEdit>(u"txtEbayPWVerify"_s)->setText(u"secret"_s);
    W<QCheckBox>(u"chkEbayRetain"_s)->setChecked(true);
    // Time synchronisation
    W<QCheckBox>(u"chkReSynch"_s)->setChecked(true);
    W<QLineEdit>(u"txtReSynch"_s)->setText(u"2.5"_s);
    W<QCheckBox>(u"chkResynchBeforeSnipe"_s)->setChecked(true);
    W<QComboBox>(u"cboCountry"_s)->setCurrentText(u"Germany"_s);
    W<QRadioButton>(u"optUseUserTimeZoneOffset"_s)->setChecked(true);
    W<QLineEdit>(u"txtUserHoursOffset"_s)->setText(u"9"_s);
    W<QRadioButton>(u"optTimeBehind"_s)->setChecked(true);
    // Alerts
    W<QRadioButton>(u"optAlertOutbid"_s)->setChecked(true);
    W<QCheckBox>(u"chkDontPlaySounds"_s)->setChecked(true);
    // Desktop notifications start ticked by default, so unticking them proves that the False in
    // the store comes from the dialog.
    QVERIFY(W<QCheckBox>(u"chkDesktopNotifications"_s)->isChecked());
    W<QCheckBox>(u"chkDesktopNotifications"_s)->setChecked(false);
    W<QPushButton>(u"cmdBidChangeFile"_s)->click();
    // Proxy
    W<QCheckBox>(u"chkProxyServer"_s)->setChecked(true);
    // Spaces and the http= prefix are typed on purpose; the expected store value proxy.example.net
    // shows that both are removed before saving.
    W<QLineEdit>(u"txtProxyAddress"_s)->setText(u" http=proxy.example.net "_s);
    W<QLineEdit>(u"txtProxyPort"_s)->setText(u"8080"_s);

    W<QPushButton>(u"cmdOK"_s)->click();
    // Clicking OK alone sets the result, since the dialog was never executed; exactly one
    // OptionsChanged call tells the host to take up the new values.
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_host.optionsChanged, 1);

    // Each entry pairs a store key with its expected text. Booleans are written as True and False,
    // the Germany choices as 49 and DE, and choosing the user's own time zone offset also writes
    // UseWindowsTimeZoneOffset False.
    const QList<QPair<const char16_t*, QString>> keys = {
        {u"RefreshRate/Minutes", u"2"_s},
        {u"RefreshRate/Seconds", u"30"_s},
        {u"DefaultSnipeTime/Minutes", u"1"_s},
        {u"DefaultSnipeTime/Seconds", u"15"_s},
        {u"ShowIcons/Value", u"False"_s},
        {u"Preference/ConfirmDelete", u"False"_s},
        {u"AskToTrackProfit/Value", u"False"_s},
        {u"Updates/CheckUpdatesOnStartup", u"False"_s},
        {u"Updates/CheckUpdatesRegularly", u"True"_s},
        {u"Updates/CheckUpdatesInterval", u"3"_s},
        {u"Preference/OneInstanceOnly", u"False"_s},
        {u"Preference/PreferredEbaySite", u"DE"_s},
        {u"Preference/UseOneBrowserInstance", u"True"_s},
        {u"Alerts/WarnOfSnipesOnExit", u"False"_s},
        {u"Preference/FastLoad", u"True"_s},
        {u"Identities/EbayID", u"me_buyer"_s},
        {u"Identities/RememberEbay", u"True"_s},
        {u"SynchTimeAtIntervals/Value", u"True"_s},
        {u"SynchTimeInterval/Value", u"2.5"_s},
        {u"SynchBeforeSnipe/Value", u"True"_s},
        {u"Preference/Ctry", u"49"_s},
        {u"UseWindowsTimeZoneOffset/Value", u"False"_s},
        {u"UseUserTimeZoneOffset/Value", u"True"_s},
        {u"UserTimeZoneOffset/Value", u"9"_s},
        {u"UserTimeZoneOffsetAhead/Value", u"False"_s},
        {u"UserTimeZoneOffsetBehind/Value", u"True"_s},
        {u"Alerts/AlertOutBid", u"True"_s},
        {u"Alerts/AlertAllChanges", u"False"_s},
        {u"Alerts/PlaySounds", u"False"_s},
        {u"Alerts/DesktopNotifications", u"False"_s},
        {u"Alerts/BidChangeSoundFile", bell},
        {u"Preference/UseProxyServer", u"True"_s},
        // Stored as the transport uses it, so the next start reads a working proxy.
        {u"Preference/ProxyAddress", u"proxy.example.net"_s},
        {u"Preference/ProxyPort", u"8080"_s},
    };
    // QVERIFY2 prints the key and what was actually stored, so a failing entry names its setting.
    for (const auto& [key, value] : keys)
        QVERIFY2(Stored(QString::fromUtf16(key)) == value,
                 qPrintable(QString::fromUtf16(key) + u" = "_s + Stored(QString::fromUtf16(key))));
    // With a keyring the store keeps no password at all; without one it holds the output of
    // Scramble, never the clear text.
    if (keyring) {
        QCOMPARE(Stored(u"Identities/EbayPW"_s), QString());
        QCOMPARE(secrets.secrets.value(QString::fromUtf16(SettingsText::kPasswordKey)), u"secret"_s);
    } else {
        QCOMPARE(Stored(u"Identities/EbayPW"_s), Scramble(u"secret"_s));
    }

    // A restart shows the same values.
    m_dialog.reset();
    // Rebuilding the record from the store stands for the restart; the proxy address read back
    // must already be in its cleaned form.
    Reload();
    QCOMPARE(CurrentSettings().ProxyAddress, u"proxy.example.net"_s);
    Open();
    QCOMPARE(W<QLineEdit>(u"txtMinutes"_s)->text(), u"2"_s);
    QCOMPARE(W<QLineEdit>(u"txtSeconds"_s)->text(), u"30"_s);
    QCOMPARE(W<QLineEdit>(u"txtDefaultSnipeMinutes"_s)->text(), u"1"_s);
    QCOMPARE(W<QLineEdit>(u"txtDefaultSnipeSeconds"_s)->text(), u"15"_s);
    QVERIFY(!W<QCheckBox>(u"chkShowIcons"_s)->isChecked());
    QVERIFY(!W<QCheckBox>(u"chkConfirmDelete"_s)->isChecked());
    QVERIFY(!W<QCheckBox>(u"chkAskProfit"_s)->isChecked());
    QVERIFY(!W<QCheckBox>(u"chkCheckForUpdates"_s)->isChecked());
    QVERIFY(W<QCheckBox>(u"chkReCheckUpdates"_s)->isChecked());
    QCOMPARE(W<QLineEdit>(u"txtReCheckUpdates"_s)->text(), u"3"_s);
    QVERIFY(!W<QCheckBox>(u"chkOneInstanceOnly"_s)->isChecked());
    QCOMPARE(W<QComboBox>(u"cboEbaySite"_s)->currentText(), u"eBay Germany"_s);
    QVERIFY(W<QRadioButton>(u"OpenBrowserSame"_s)->isChecked());
    QVERIFY(!W<QCheckBox>(u"chkPendingSnipeWarning"_s)->isChecked());
    QVERIFY(W<QCheckBox>(u"chkFastLoad"_s)->isChecked());
    QCOMPARE(W<QLineEdit>(u"txtEbayID"_s)->text(), u"me_buyer"_s);
    QCOMPARE(W<QLineEdit>(u"txtEbayPW"_s)->text(), u"secret"_s);
    QCOMPARE(W<QLineEdit>(u"txtEbayPWVerify"_s)->text(), u"secret"_s);
    QVERIFY(W<QCheckBox>(u"chkEbayRetain"_s)->isChecked());
    QVERIFY(W<QCheckBox>(u"chkReSynch"_s)->isChecked());
    QCOMPARE(W<QLineEdit>(u"txtReSynch"_s)->text(), u"2.5"_s);
    QVERIFY(W<QLineEdit>(u"txtReSynch"_s)->isEnabled());
    QVERIFY(W<QCheckBox>(u"chkResynchBeforeSnipe"_s)->isChecked());
    QCOMPARE(W<QComboBox>(u"cboCountry"_s)->currentText(), u"Germany"_s);
    QVERIFY(W<QRadioButton>(u"optUseUserTimeZoneOffset"_s)->isChecked());
    // With the user's own offset chosen, the daylight-saving box is disabled.
    QVERIFY(!W<QCheckBox>(u"chkAdjustDaylightSavingsTime"_s)->isEnabled());
    QCOMPARE(W<QLineEdit>(u"txtUserHoursOffset"_s)->text(), u"9"_s);
    QVERIFY(W<QRadioButton>(u"optTimeBehind"_s)->isChecked());
    QVERIFY(W<QRadioButton>(u"optAlertOutbid"_s)->isChecked());
    QVERIFY(W<QCheckBox>(u"chkDontPlaySounds"_s)->isChecked());
    QVERIFY(!W<QCheckBox>(u"chkDesktopNotifications"_s)->isChecked());
    // The box shows only the file name, bell.wav, although the store holds the full path.
    QCOMPARE(W<QLineEdit>(u"txtBidChangeFile"_s)->text(), u"bell.wav"_s);
    QVERIFY(W<QCheckBox>(u"chkProxyServer"_s)->isChecked());
    QCOMPARE(W<QLineEdit>(u"txtProxyAddress"_s)->text(), u"proxy.example.net"_s);
    QCOMPARE(W<QLineEdit>(u"txtProxyPort"_s)->text(), u"8080"_s);
    // The port box is enabled because the proxy box came back ticked.
    QVERIFY(W<QLineEdit>(u"txtProxyPort"_s)->isEnabled());
}

void tst_Options::passwordNeverInTheLog()
{
    Open();
    W<QLineEdit>(u"txtEbayID"_s)->setText(u"me_buyer"_s);
    W<QLineEdit>(u"txtEbayPW"_s)->setText(u"Pa55w0rd!x"_s);
    W<QLineEdit>(u"txtEbayPWVerify"_s)->setText(u"Pa55w0rd!x"_s);
    W<QCheckBox>(u"chkEbayRetain"_s)->setChecked(true);
    // The test sign-in runs too, so the password also passes through the sign-in path before the
    // log is searched.
    W<QPushButton>(u"cmdTestLogin"_s)->click();
    W<QPushButton>(u"cmdOK"_s)->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    VERIFY_LOG(QStringList({u"Displaying Options screen"_s, u"Closing Options screen"_s}));
    // Searching for only part of the password, Pa55w0rd, also fails the test when just a fragment
    // reaches the log or the store.
    QVERIFY(!LogMessages().join(u'\n').contains(u"Pa55w0rd"_s));
    QVERIFY(!Stored(u"Identities/EbayPW"_s).contains(u"Pa55w0rd"_s));
}

void tst_Options::leavingBoxCorrects_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The re-synch interval and the update re-check interval share one correction: 0 and .05 are
    // raised to .08, 600 and an empty box become 1, and an in-range value such as 2.5 is left
    // alone.
    for (const char* box : {"txtReSynch", "txtReCheckUpdates"}) {
        const QString b = QString::fromLatin1(box);
        QTest::addRow("%s 0 is raised to .08", box) << b << u"0"_s << u".08"_s;
        QTest::addRow("%s .05 is raised to .08", box) << b << u".05"_s << u".08"_s;
        QTest::addRow("%s 600 becomes 1", box) << b << u"600"_s << u"1"_s;
        QTest::addRow("%s empty becomes 1", box) << b << QString() << u"1"_s;
        QTest::addRow("%s 2.5 stays", box) << b << u"2.5"_s << u"2.5"_s;
    }
    // The user offset box has its own limits: empty, 0 and 547 become 1, while 3.5 is kept.
    QTest::newRow("offset empty becomes 1") << u"txtUserHoursOffset"_s << QString() << u"1"_s;
    QTest::newRow("offset 0 becomes 1") << u"txtUserHoursOffset"_s << u"0"_s << u"1"_s;
    QTest::newRow("offset 547 becomes 1") << u"txtUserHoursOffset"_s << u"547"_s << u"1"_s;
    QTest::newRow("offset 3.5 stays") << u"txtUserHoursOffset"_s << u"3.5"_s << u"3.5"_s;
    // The refresh boxes turn an empty entry into 0 rather than 1.
    QTest::newRow("refresh minutes empty becomes 0") << u"txtMinutes"_s << QString() << u"0"_s;
    QTest::newRow("refresh seconds empty becomes 0") << u"txtSeconds"_s << QString() << u"0"_s;
}

void tst_Options::leavingBoxCorrects()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Open();
    auto* b = W<QLineEdit>(box);
    // Enabled by hand because some boxes stay disabled until their check box is ticked, as the
    // round trip's isEnabled checks show; this keeps each row independent of that check box.
    b->setEnabled(true);
    b->setText(typed);
    Leave(b);
    QCOMPARE(b->text(), shown);
}

void tst_Options::keyFilters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // The shown text is what the filter lets through, key by key; for example, 12345 in the port
    // box stops at 1234, and -2.5 in the offset box loses its minus sign.
    QTest::newRow("port refuses the point") << u"txtProxyPort"_s << u"80.8"_s << u"808"_s;
    QTest::newRow("port holds four digits") << u"txtProxyPort"_s << u"12345"_s << u"1234"_s;
    QTest::newRow("minutes refuse letters and the point") << u"txtMinutes"_s << u"1a.5"_s << u"15"_s;
    QTest::newRow("seconds hold two digits") << u"txtSeconds"_s << u"123"_s << u"12"_s;
    QTest::newRow("interval takes one decimal point") << u"txtReSynch"_s << u"1.5.2"_s << u"1.5"_s;
    QTest::newRow("offset takes decimals") << u"txtUserHoursOffset"_s << u"-2.5"_s << u"2.5"_s;
    QTest::newRow("snipe time has no filter") << u"txtDefaultSnipeMinutes"_s << u"1x"_s << u"1x"_s;
}

void tst_Options::keyFilters()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Open();
    auto* b = W<QLineEdit>(box);
    b->setEnabled(true);
    // Cleared first, because some boxes open with a default value that the typed keys would
    // extend.
    b->clear();
    // keyClicks sends real key events, whereas QLineEdit::setText skips input validation and would
    // not exercise the filters.
    QTest::keyClicks(b, typed);
    QCOMPARE(b->text(), shown);
}

void tst_Options::buttonsFollowPasswordAndProxy()
{
    Open();
    auto* ok = W<QPushButton>(u"cmdOK"_s);
    auto* test = W<QPushButton>(u"cmdTestLogin"_s);
    auto* error = W<QLabel>(u"lblPasswordError"_s);
    // With matching empty passwords and no proxy, OK starts enabled and the error label hidden.
    QVERIFY(ok->isEnabled());
    QVERIFY(error->isHidden());

    // Different password and verify boxes disable both OK and the test sign-in and show the error
    // label; making them match again undoes all three.
    W<QLineEdit>(u"txtEbayPW"_s)->setText(u"abc"_s);
    W<QLineEdit>(u"txtEbayPWVerify"_s)->setText(u"abd"_s);
    QVERIFY(!ok->isEnabled());
    QVERIFY(!test->isEnabled());
    QVERIFY(!error->isHidden());
    W<QLineEdit>(u"txtEbayPWVerify"_s)->setText(u"abc"_s);
    QVERIFY(ok->isEnabled());
    QVERIFY(test->isEnabled());
    QVERIFY(error->isHidden());

    // A ticked proxy needs both an address and a port that is not blank, so a single space still
    // leaves OK disabled.
    W<QCheckBox>(u"chkProxyServer"_s)->setChecked(true);
    QVERIFY(!ok->isEnabled());
    W<QLineEdit>(u"txtProxyAddress"_s)->setText(u"proxy"_s);
    QVERIFY(!ok->isEnabled());
    W<QLineEdit>(u"txtProxyPort"_s)->setText(u" "_s);
    QVERIFY(!ok->isEnabled());
    W<QLineEdit>(u"txtProxyPort"_s)->setText(u"3128"_s);
    QVERIFY(ok->isEnabled());
    // Unticking the proxy drops the requirement, so OK is enabled even with an empty port.
    W<QCheckBox>(u"chkProxyServer"_s)->setChecked(false);
    W<QLineEdit>(u"txtProxyPort"_s)->clear();
    QVERIFY(ok->isEnabled());
}

void tst_Options::emailAddressQuestionedOnce()
{
    Open();
    // With the ID retained and an e-mail address typed as the ID, the first OK raises the
    // question.
    W<QCheckBox>(u"chkEbayRetain"_s)->setChecked(true);
    W<QLineEdit>(u"txtEbayID"_s)->setText(u"me@example.com"_s);
    // The answer is queued before the click because the seam answers the question during the
    // click.
    DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    W<QPushButton>(u"cmdOK"_s)->click();
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QCOMPARE(DialogSeam::AskedBoxes().first().Title, u"eBay ID"_s);
    QVERIFY(
        DialogSeam::AskedBoxes().first().Text.startsWith(u"Please use your eBay ID and not your email"_s));
    // After the question the dialog stays open on the identification tab, index 1, and saves
    // nothing.
    QCOMPARE(W<QTabWidget>(u"SSTab1"_s)->currentIndex(), 1);
    QCOMPARE(m_dialog->result(), 0);
    QVERIFY(!IsStored(u"Identities/EbayID"_s));

    // A second OK does not ask again and stores the address as typed.
    W<QPushButton>(u"cmdOK"_s)->click();
    QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(Stored(u"Identities/EbayID"_s), u"me@example.com"_s);
}

void tst_Options::countryAndSiteFallbacks_data()
{
    QTest::addColumn<QString>("ctry");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("countryShown");
    QTest::addColumn<QString>("siteShown");
    QTest::addColumn<QString>("ctryStored");
    QTest::addColumn<QString>("siteStored");
    // Unknown or zero country codes fall back to United States, stored as 1, and an unknown site
    // falls back to eBay US. The site code is trimmed, so " UK " is found, and 9999 is a real
    // entry, Greenland, which is kept.
    QTest::newRow("unknown codes") << u"999"_s << u"XX"_s << u"United States"_s << u"eBay US"_s << u"1"_s
                                   << u"US"_s;
    QTest::newRow("no country") << u"0"_s << u" UK "_s << u"United States"_s << u"eBay UK & Ireland"_s
                                << u"1"_s << u"UK"_s;
    QTest::newRow("Canada is 2") << u"2"_s << u"CA"_s << u"Canada"_s << u"eBay Canada"_s << u"2"_s << u"CA"_s;
    QTest::newRow("Greenland") << u"9999"_s << u"CH"_s << u"Greenland"_s << u"eBay Switzerland"_s << u"9999"_s
                               << u"CH"_s;
}

void tst_Options::countryAndSiteFallbacks()
{
    QFETCH(QString, ctry);
    QFETCH(QString, site);
    // Written to the store before Reload, so the record and then the dialog read these codes as a
    // saved start would.
    SaveSetting(u"Preference"_s, u"Ctry"_s, ctry);
    SaveSetting(u"Preference"_s, u"PreferredEbaySite"_s, site);
    Reload();
    Open();
    QTEST(W<QComboBox>(u"cboCountry"_s)->currentText(), "countryShown");
    QTEST(W<QComboBox>(u"cboEbaySite"_s)->currentText(), "siteShown");
    // OK writes the shown values back, replacing the unknown codes in the store.
    W<QPushButton>(u"cmdOK"_s)->click();
    QTEST(Stored(u"Preference/Ctry"_s), "ctryStored");
    QTEST(Stored(u"Preference/PreferredEbaySite"_s), "siteStored");
}

void tst_Options::forgettingTheIdentity()
{
    SaveSetting(u"Identities"_s, u"EbayID"_s, u"me_buyer"_s);
    SaveSetting(u"Identities"_s, u"EbayPW"_s, Scramble(u"secret"_s));
    SaveSetting(u"Identities"_s, u"RememberEbay"_s, u"True"_s);
    Reload();
    Open();
    QCOMPARE(W<QLineEdit>(u"txtEbayID"_s)->text(), u"me_buyer"_s);
    // Unticking retain empties the ID box and both password boxes at once, before OK.
    W<QCheckBox>(u"chkEbayRetain"_s)->setChecked(false);
    for (const QString& box : {u"txtEbayID"_s, u"txtEbayPW"_s, u"txtEbayPWVerify"_s})
        QCOMPARE(W<QLineEdit>(box)->text(), QString());
    W<QPushButton>(u"cmdOK"_s)->click();
    // OK then stores an empty ID and password with RememberEbay False, and also clears the ID in
    // the live record.
    QCOMPARE(Stored(u"Identities/EbayID"_s), QString());
    QCOMPARE(Stored(u"Identities/EbayPW"_s), QString());
    QCOMPARE(Stored(u"Identities/RememberEbay"_s), u"False"_s);
    QCOMPARE(CurrentSettings().EbayID, QString());
    // The grid's colours depend on the ID: the rebuild shows the change at once.
    QCOMPARE(m_host.rebuilds, 1);
}

void tst_Options::affectedSnipesMessage_data()
{
    QTest::addColumn<QString>("newId");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QStringList>("pendingUnderOldId");
    QTest::addColumn<QString>("message");
    // The many-snipes text lists the auction numbers joined with ", " between blank lines; the
    // one-snipe text names a single auction.
    const QString many =
        u"You have changed the eBay ID or password that is scheduled to be used in the following "
        u"auctions' pending snipes:\r\n\r\n%1\r\n\r\nIf you wish to use the changed ID or password "
        u"in these snipes you will need to cancel and set up the snipes again."_s;
    const QString one =
        u"You have changed the eBay ID or password that is scheduled to be used in the snipe set up "
        u"for auction %1.\r\nIf you wish to use the changed ID or password in this snipe you will "
        u"need to cancel and set up the snipe again."_s;
    QTest::newRow("new ID, two snipes")
        << u"new_me"_s << u"secret"_s << QStringList{u"4100000001"_s, u"4100000003"_s}
        << many.arg(u"4100000001, 4100000003"_s);
    QTest::newRow("new password, one snipe")
        << u"me_buyer"_s << u"other"_s << QStringList{u"4100000001"_s} << one.arg(u"4100000001"_s);
    // The bidder ID "Me_Buyer " and the typed " ME_BUYER " both match the old ID me_buyer, so case
    // and surrounding spaces are ignored; changing the password only in case, from secret to
    // SECRET, raises no message either.
    QTest::newRow("same ID in other letters")
        << u" ME_BUYER "_s << u"SECRET"_s << QStringList{u"4100000001"_s} << QString();
    QTest::newRow("nothing pending") << u"new_me"_s << u"secret"_s << QStringList() << QString();
}

void tst_Options::affectedSnipesMessage()
{
    QFETCH(QString, newId);
    QFETCH(QString, newPassword);
    QFETCH(QStringList, pendingUnderOldId);
    QFETCH(QString, message);
    SaveSetting(u"Identities"_s, u"EbayID"_s, u"me_buyer"_s);
    SaveSetting(u"Identities"_s, u"EbayPW"_s, Scramble(u"secret"_s));
    SaveSetting(u"Identities"_s, u"RememberEbay"_s, u"True"_s);
    Reload();
    Auctions list;
    list.SetSaveOnDiscard(false);
    // The listed auctions are pending under the old ID written in other letters with a trailing
    // space. 4100000002 belongs to another ID and 4100000004 is PLACED, so neither may appear in
    // the message.
    for (const QString& number : pendingUnderOldId)
        list.AddLoaded(Pending(number, u"Me_Buyer "_s));
    list.AddLoaded(Pending(u"4100000002"_s, u"someone_else"_s));
    Auction placed = Pending(u"4100000004"_s, u"me_buyer"_s);
    placed.SetMyBidStatus(u"PLACED"_s);
    list.AddLoaded(placed);
    m_host.list = &list;

    Open();
    W<QLineEdit>(u"txtEbayID"_s)->setText(newId);
    W<QLineEdit>(u"txtEbayPW"_s)->setText(newPassword);
    W<QLineEdit>(u"txtEbayPWVerify"_s)->setText(newPassword);
    // An answer is queued only when a question is expected.
    if (!message.isEmpty())
        DialogSeam::QueueAnswer(UiHooks::Answer::Ok);
    W<QPushButton>(u"cmdOK"_s)->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    // Either no question at all, or exactly one with the expected title and text.
    if (message.isEmpty()) {
        QVERIFY(DialogSeam::AskedBoxes().isEmpty());
    } else {
        QCOMPARE(DialogSeam::AskedBoxes().size(), 1);
        QCOMPARE(DialogSeam::AskedBoxes().first().Title, u"Password or ID Change"_s);
        QCOMPARE(DialogSeam::AskedBoxes().first().Text, message);
    }
}

void tst_Options::countdownAndSchedules()
{
    // Nothing changed: the countdown runs on and nothing is rescheduled.
    Open();
    W<QPushButton>(u"cmdOK"_s)->click();
    QCOMPARE(m_host.countdownRestarts, 0);
    QVERIFY(!m_host.nextReSynch);
    QVERIFY(!m_host.nextUpdateCheck);
    QCOMPARE(m_host.rebuilds, 0);

    // The refresh period from 5 to 2 minutes starts the countdown again; new intervals set the next times.
    Reload();
    Open();
    W<QLineEdit>(u"txtMinutes"_s)->setText(u"2"_s);
    W<QCheckBox>(u"chkReSynch"_s)->setChecked(true);
    // A re-synch interval of 0.5 hours gives kNow plus 30 minutes, and a re-check interval of 4
    // gives kNow plus 4 hours. Two refresh minutes give a period of 2 × 60 = 120 seconds.
    W<QLineEdit>(u"txtReSynch"_s)->setText(u"0.5"_s);
    W<QLineEdit>(u"txtReCheckUpdates"_s)->setText(u"4"_s);
    W<QPushButton>(u"cmdOK"_s)->click();
    QCOMPARE(m_host.countdownRestarts, 1);
    QCOMPARE(CurrentSettings().RefreshMinutes, qint16(2));
    QCOMPARE(m_host.nextReSynch, std::optional(kNow.AddMinutes(30)));
    QCOMPARE(m_host.nextUpdateCheck, std::optional(kNow.AddHours(4)));
    QCOMPARE(RefreshCycle::PeriodSeconds(CurrentSettings()), 120);
}

void tst_Options::coloursAndDefaults()
{
    Open();
    // Default colours start ticked; picking a colour unticks the box.
    QVERIFY(W<QCheckBox>(u"chkDefaultColors"_s)->isChecked());
    DialogSeam::QueueColor(QColor(0x11, 0x22, 0x33));
    W<QPushButton>(u"cmdPendingColor"_s)->click();
    QVERIFY(!W<QCheckBox>(u"chkDefaultColors"_s)->isChecked());
    // Cancelling the colour dialog keeps the colour.
    DialogSeam::QueueColor(QColor());
    W<QPushButton>(u"cmdPendingColor"_s)->click();
    W<QPushButton>(u"cmdOK"_s)->click();
    // QColor(0x11, 0x22, 0x33) arrives as 0x332211, with red in the lowest byte, and the store
    // keeps that number in decimal; the untouched high-bidder colour is stored as its default
    // 0x00FF00.
    QCOMPARE(m_host.colors.Pending, quint32(0x332211));
    QCOMPARE(Stored(u"BackColors/Pending"_s), QString::number(0x332211));
    QCOMPARE(Stored(u"BackColors/HighBidder"_s), QString::number(0x00FF00));
    QCOMPARE(m_host.rebuilds, 1);

    // "Use Defaults" checked by hand puts the defaults back at OK.
    m_host.rebuilds = 0;
    // The host's counters survive Reload, which is why the rebuild count was zeroed by hand just
    // before it.
    Reload();
    Open();
    // After the restart, the stored custom colour leaves the defaults box unticked.
    QVERIFY(!W<QCheckBox>(u"chkDefaultColors"_s)->isChecked());
    W<QCheckBox>(u"chkDefaultColors"_s)->setChecked(true);
    // Ticking defaults does not repaint the label; it keeps showing the picked colour until OK
    // applies the default 0x00FFFF.
    QCOMPARE(W<QLabel>(u"lblPendingColor"_s)->palette().color(QPalette::Window), QColor(0x11, 0x22, 0x33));
    W<QPushButton>(u"cmdOK"_s)->click();
    QCOMPARE(m_host.colors.Pending, quint32(0x00FFFF));
    QCOMPARE(Stored(u"BackColors/Pending"_s), QString::number(0x00FFFF));
    QCOMPARE(m_host.rebuilds, 1);
}

void tst_Options::soundFilesAndTests()
{
    // Sounds stored as off make the dialog open with Don't Play Sound Effects ticked.
    SaveSetting(u"Alerts"_s, u"PlaySounds"_s, u"False"_s);
    Reload();
    Open();
    // Default files are shown by name only; the store and the recorder see full program-folder
    // paths.
    QCOMPARE(W<QLineEdit>(u"txtBidChangeFile"_s)->text(), u"alert.wav"_s);
    QCOMPARE(W<QLineEdit>(u"txtWonFile"_s)->text(), u"woohoo.wav"_s);
    const QString cheer = m_dir.filePath(u"cheer.wav"_s);
    DialogSeam::QueueFileName(cheer);
    W<QPushButton>(u"cmdWonAuctionFile"_s)->click();
    QCOMPARE(W<QLineEdit>(u"txtWonFile"_s)->text(), u"cheer.wav"_s);
    // The tests play whatever "Don't Play Sound Effects" says, the winner test the chosen file.
    QVERIFY(W<QCheckBox>(u"chkDontPlaySounds"_s)->isChecked());
    // Both test buttons play even though sounds are off: the bid-change test plays the default
    // alert.wav, and the winner test plays the cheer.wav just chosen.
    W<QPushButton>(u"cmdTestBidChangeSound"_s)->click();
    W<QPushButton>(u"cmdTestWinnerSound"_s)->click();
    QCOMPARE(m_sounds.played, QStringList({ProgramFile(u"alert.wav"_s), cheer}));
    // A cancelled file dialog changes nothing.
    DialogSeam::QueueFileName(QString());
    W<QPushButton>(u"cmdBidChangeFile"_s)->click();
    W<QPushButton>(u"cmdOK"_s)->click();
    // OK stores the chosen winner file with its full path and keeps the bid-change file at its
    // default.
    QCOMPARE(Stored(u"Alerts/AuctionWinnerSoundFile"_s), cheer);
    QCOMPARE(Stored(u"Alerts/BidChangeSoundFile"_s), ProgramFile(u"alert.wav"_s));
}

void tst_Options::webShortcuts()
{
    m_host.shortcuts.RemoveAll();
    m_host.menuRebuilds = 0;
    // 24 shortcuts leave room for exactly one more before the 25-entry limit.
    for (int i = 1; i <= 24; ++i)
        m_host.shortcuts.Add(u"Page "_s + QString::number(i), u"http://example.com/"_s + QString::number(i));
    Open();
    auto* grid = W<QTableWidget>(u"msfURLs"_s);
    auto* add = W<QPushButton>(u"cmdAdd"_s);
    auto* remove = W<QPushButton>(u"cmdRemove"_s);
    QCOMPARE(grid->rowCount(), 24);
    // Column 1 holds the name and column 2 the address.
    QCOMPARE(grid->item(0, 1)->text(), u"Page 1"_s);
    QCOMPARE(grid->item(0, 2)->text(), u"http://example.com/1"_s);
    QVERIFY(add->isEnabled());
    QVERIFY(!remove->isEnabled());

    // The 25th shortcut is the last one offered.
    m_host.toAdd = {u"Page 25"_s, u"http://example.com/25"_s};
    add->click();
    QCOMPARE(grid->rowCount(), 25);
    // At 25 entries Add is disabled, and the host has already written the new count.
    QVERIFY(!add->isEnabled());
    QCOMPARE(Stored(u"URLs/Count"_s), u"25"_s);

    // Removing is stored at once, Cancel or not.
    grid->setCurrentCell(1, 1);
    // Remove is enabled only once a row is selected; row 1 is Page 2.
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(grid->rowCount(), 24);
    QVERIFY(!m_host.shortcuts.Exists(u"Page 2"_s));
    QCOMPARE(m_host.menuRebuilds, 1);
    QVERIFY(add->isEnabled());
    // Rejecting the dialog does not undo the removal: the store keeps 24 entries, and the second
    // one is now Page 3.
    m_dialog->reject();
    QCOMPARE(Stored(u"URLs/Count"_s), u"24"_s);
    QCOMPARE(Stored(u"URLs/URL2Name"_s), u"Page 3"_s);

    // A double click opens the page with the browser choice.
    Open();
    W<QTableWidget>(u"msfURLs"_s)->setCurrentCell(2, 1);
    emit W<QTableWidget>(u"msfURLs"_s)->cellDoubleClicked(2, 1);
    QCOMPARE(m_host.opened, QStringList({u"http://example.com/4"_s}));
}

void tst_Options::cancelStoresNothing()
{
    Open();
    // Cancel throws away both the changed value and the ticked box: neither key is written, the
    // refresh minutes stay at the default 5, and the host hears of no change.
    W<QLineEdit>(u"txtMinutes"_s)->setText(u"9"_s);
    W<QCheckBox>(u"chkFastLoad"_s)->setChecked(true);
    W<QPushButton>(u"cmdCancel"_s)->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(!IsStored(u"RefreshRate/Minutes"_s));
    QVERIFY(!IsStored(u"Preference/FastLoad"_s));
    QCOMPARE(CurrentSettings().RefreshMinutes, qint16(5));
    QCOMPARE(m_host.optionsChanged, 0);
    VERIFY_LOG(QStringList({u"Displaying Options screen"_s, u"Closing Options screen"_s}));
}

void tst_Options::testSignIn_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("requests");
    // The rows cover a right password, a wrong one, and an empty ID, which fails without sending
    // any request to the simulated site.
    QTest::newRow("right password") << u"me_buyer"_s << u"secret"_s << u"eBay sign in succeeded"_s << true;
    QTest::newRow("wrong password") << u"me_buyer"_s << u"wrong"_s << u"Morvask was unable to sign in"_s
                                    << true;
    QTest::newRow("no user ID") << QString() << u"secret"_s << u"Morvask was unable to sign in"_s << false;
}

void tst_Options::testSignIn()
{
    QFETCH(QString, id);
    QFETCH(QString, password);
    QFETCH(QString, answer);
    QFETCH(bool, requests);
    // The simulated site accepts only this ID and password, and its request list is cleared so the
    // check reflects this row alone.
    m_sim.SetUser(u"me_buyer"_s, u"secret"_s);
    m_sim.ClearRequests();
    Open();
    // What is typed is tried, not yet saved.
    W<QLineEdit>(u"txtEbayID"_s)->setText(id);
    W<QLineEdit>(u"txtEbayPW"_s)->setText(password);
    W<QLineEdit>(u"txtEbayPWVerify"_s)->setText(password);
    W<QPushButton>(u"cmdTestLogin"_s)->click();
    // The result arrives as exactly one message box through RecordingUi, titled Test Sign In
    // Result.
    QCOMPARE(m_ui.boxes.size(), 1);
    QVERIFY2(m_ui.boxes.first().startsWith(u"Test Sign In Result: "_s + answer),
             qPrintable(m_ui.boxes.first()));
    QCOMPARE(!m_sim.Requests().isEmpty(), requests);
    // Testing the sign-in does not save the typed ID.
    QVERIFY(!IsStored(u"Identities/EbayID"_s));
}

void tst_Options::opensOnTabWithFocus()
{
    int tab = -1;
    QString focus;
    // ShowOptions runs its own modal loop, so the check is queued on a zero timer that fires
    // inside that loop. It records the open tab and the focused control, then rejects to end the
    // loop.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<frmOptions*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        tab = dialog->findChild<QTabWidget*>(u"SSTab1"_s)->currentIndex();
        focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        dialog->reject();
    });
    // Asks for the time synchronisation page, index 2, with the focus on chkReSynch.
    const int result =
        frmOptions::ShowOptions(m_host, nullptr, frmOptions::TimeSynchronization, u"chkReSynch"_s);
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(tab, 2);
    QCOMPARE(focus, u"chkReSynch"_s);
}

void tst_Options::namedForScreenReaders()
{
    // Every control of every tab is found under a name, a labelled one under its label's text.
    Open()->show();
    // Unlike the other tests, the dialog is shown here, and each tab is made current before its
    // controls are checked, so every page is checked while on screen.
    auto* tabs = W<QTabWidget>(u"SSTab1"_s);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        const QStringList problems = AccessibleNames::Problems(m_dialog.get());
        QVERIFY2(problems.isEmpty(), qPrintable(tabs->tabText(i) + u": "_s + problems.join(u'\n')));
    }
    // The seconds box is named after its label's text plus " Seconds"; names are compared exactly,
    // including the leading space in " Out bid:".
    const QList<QPair<QString, QString>> names = {
        {u"txtMinutes"_s, u"Auto-refresh Auctions Every:"_s},
        {u"txtSeconds"_s, u"Auto-refresh Auctions Every: Seconds"_s},
        {u"txtEbayPWVerify"_s, u"Verify Password:"_s},
        {u"cmdOutBidColor"_s, u" Out bid:"_s},
        {u"chkDesktopNotifications"_s, u"Also show alerts as desktop notifications"_s},
    };
    for (const auto& [control, name] : names)
        QCOMPARE(QAccessible::queryAccessibleInterface(W<QWidget>(control))->text(QAccessible::Name), name);
}

void tst_Options::apiPageStoresTheChoiceAndKeys()
{
    Open();
    auto* source = W<QComboBox>(u"cboListingSource"_s);
    // The defaults are item pages as the source, a daily limit of 5000, 4 parallel reads and
    // production keys, with the secret box masked; the call count shows the limit with a thousands
    // separator.
    QCOMPARE(source->currentIndex(), 0);
    QCOMPARE(source->currentText(), u"eBay item pages"_s);
    QCOMPARE(W<QLineEdit>(u"txtApiDailyLimit"_s)->text(), u"5000"_s);
    QCOMPARE(W<QLineEdit>(u"txtParallelReads"_s)->text(), u"4"_s);
    QVERIFY(W<QRadioButton>(u"optApiProduction"_s)->isChecked());
    QCOMPARE(W<QLineEdit>(u"txtApiClientSecret"_s)->echoMode(), QLineEdit::Password);
    QCOMPARE(W<QLabel>(u"lblApiCallsToday"_s)->text(), u"API calls today: 0 of 5,000"_s);

    source->setCurrentIndex(1);
    // Spaces around the client ID are typed on purpose, to show that they are trimmed.
    W<QLineEdit>(u"txtApiClientID"_s)->setText(u" MyApp-PRD-77 "_s);
    W<QLineEdit>(u"txtApiClientSecret"_s)->setText(u"PRD-abc-secret-9"_s);
    W<QRadioButton>(u"optApiSandbox"_s)->setChecked(true);
    W<QLineEdit>(u"txtApiDailyLimit"_s)->setText(u"20000"_s);
    // 40 parallel reads comes back as 16, while the daily limit of 20000 is kept as typed.
    W<QLineEdit>(u"txtParallelReads"_s)->setText(u"40"_s);
    W<QPushButton>(u"cmdOK"_s)->click();

    const Settings& s = CurrentSettings();
    // Index 1 of the source box is stored as api.
    QCOMPARE(s.ListingSource, u"api"_s);
    QCOMPARE(s.ApiClientID, u"MyApp-PRD-77"_s);
    QCOMPARE(s.ApiClientSecret, u"PRD-abc-secret-9"_s);
    QCOMPARE(s.ApiSandbox, true);
    QCOMPARE(s.ApiDailyLimit, 20000);
    QCOMPARE(s.ParallelReads, qint16(16));
    // No keyring here: the secret is kept scrambled, never in clear, and never logged.
    QCOMPARE(Stored(u"eBayAPI/ClientSecret"_s), Scramble(u"PRD-abc-secret-9"_s));
    // The raw store file and the log file are both searched for the secret in clear; a log that
    // cannot be opened passes, since it holds nothing.
    QFile file(SettingsStore::FilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("PRD-abc-secret-9"));
    QFile log(ProgramFile(QString::fromUtf16(LogFiles::kName)));
    QVERIFY(!log.open(QIODevice::ReadOnly) || !log.readAll().contains("PRD-abc-secret-9"));

    Reload();
    Open();
    // After a restart the dialog shows the saved source, the trimmed ID, the sandbox choice and
    // the capped value 16.
    QCOMPARE(W<QComboBox>(u"cboListingSource"_s)->currentIndex(), 1);
    QCOMPARE(W<QLineEdit>(u"txtApiClientID"_s)->text(), u"MyApp-PRD-77"_s);
    QVERIFY(W<QRadioButton>(u"optApiSandbox"_s)->isChecked());
    QCOMPARE(W<QLineEdit>(u"txtParallelReads"_s)->text(), u"16"_s);
}

void tst_Options::apiTest_data()
{
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("result");
    QTest::newRow("right keys") << u"sim-secret"_s << u"1001"_s
                                << u"Token: obtained. Item 1001: \"Brass telescope\", 12.50 USD, 3 bids, "_s;
    QTest::newRow("no such listing") << u"sim-secret"_s << u"4242"_s
                                     << u"Token: obtained. Item 4242 could not be read: 11003 "_s;
    QTest::newRow("wrong secret") << u"guessed"_s << u"1001"_s
                                  << u"No token: eBay refused the API keys (invalid_client)"_s;
}

void tst_Options::apiTest()
{
    QFETCH(QString, secret);
    QFETCH(QString, item);
    QFETCH(QString, result);
    // Only listing 1001 is placed on the simulated site; 4242 is never set, which produces the
    // could-not-be-read row.
    SimListing l;
    l.item = u"1001"_s;
    l.title = u"Brass telescope"_s;
    l.seller = u"sam_seller"_s;
    l.price = M("12.50");
    l.bids = 3;
    l.ends = kNow.AddDays(2);
    m_sim.SetListing(l);
    // Resetting the shared token keeps a row from reusing a token obtained by an earlier row.
    ApplicationToken::Current().Reset();
    Open();
    // What is typed is tried, not yet saved.
    W<QLineEdit>(u"txtApiClientID"_s)->setText(u"sim-client"_s);
    W<QLineEdit>(u"txtApiClientSecret"_s)->setText(secret);
    W<QLineEdit>(u"txtApiTestItem"_s)->setText(item);
    W<QPushButton>(u"cmdTestApi"_s)->click();
    QVERIFY2(W<QLabel>(u"lblApiTestResult"_s)->text().startsWith(result),
             qPrintable(W<QLabel>(u"lblApiTestResult"_s)->text()));
    // The result text must not echo the typed secret, and neither the ID nor the secret reaches
    // the record or the store.
    QVERIFY(!W<QLabel>(u"lblApiTestResult"_s)->text().contains(secret));
    QCOMPARE(CurrentSettings().ApiClientSecret, QString());
    QVERIFY(!IsStored(u"eBayAPI/ClientID"_s));
}

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT test class is declared in this source file.
QTEST_MAIN(tst_Options)
#include "tst_options.moc"
