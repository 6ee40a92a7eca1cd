/*
 * Tests where the remembered eBay password is kept. When a keyring secret store answers, the
 * settings file holds an empty password and the keyring holds the real one. Otherwise the password
 * is stored scrambled in the settings as before. init gives each test a fresh program folder and
 * empty user-scope settings, and cleanup detaches the secret store. Helpers save through
 * SaveOptionSettings and read back by resetting and reloading, as a restart would. Tests needing a
 * real keyring skip unless MORVASK_KEYRING_SESSION is "1"; the fallback tests steer the keyring
 * away through environment variables that EnvScope restores.
 */
#include "core/ProgramFolder.h"
#include "core/Scrambler.h"
#include "core/Settings.h"
#include "keyring/KeyringSecretStore.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The entry name the tests read from the keyring to see what was saved there.
const QString kKey = QString::fromUtf16(SettingsText::kPasswordKey);

// Reads the raw INI value. The "<missing>" default makes an empty result mean the key is present
// but empty, which is what the keyring tests expect.
QString StoredPassword()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope,
                    QString::fromUtf16(SettingsStore::kOrganisation), SettingsStore::Hollin());
    return store.value(u"Identities/EbayPW"_s, u"<missing>"_s).toString();
}

// Removes every key and syncs to disk, so a test never sees the previous test's password.
void ClearStore()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope,
                    QString::fromUtf16(SettingsStore::kOrganisation), SettingsStore::Hollin());
    store.clear();
    store.sync();
}

// Sets the id, password and remember flag, then saves, the same path the options dialog takes.
void Remember(const QString& password)
{
    Settings& s = CurrentSettings();
    s.EbayID = u"bidder"_s;
    s.EbayPW = password;
    s.RememberEbay = true;
    SaveOptionSettings({});
}

// Drops the in-memory settings and loads them again, so the result shows only what was persisted
// to the file or the keyring.
QString PasswordAfterRestart()
{
    ResetSettings();
    SettingsWindow window;
    GetSettings(window, BuiltInAddresses());
    return CurrentSettings().EbayPW;
}

// Sets environment variables for one scope and puts the old values back.
class EnvScope
{
public:
    void Set(const char* name, const QByteArray& value)
    {
        Keep(name);
        qputenv(name, value);
    }
    void Unset(const char* name)
    {
        Keep(name);
        qunsetenv(name);
    }
    ~EnvScope()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

private:
    void Keep(const char* name)
    {
        // std::optional tells an unset variable from one set to an empty value, so the destructor
        // can unset rather than set it empty.
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    QList<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

bool KeyringSession()
{
    // Only the value "1" counts, so any other value behaves as if no keyring session were present.
    return qEnvironmentVariable("MORVASK_KEYRING_SESSION") == u"1"_s;
}

} // namespace

class TestKeyring : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Without a keyring the password is stored scrambled in the settings, as always.
    void noSessionBusFallsBack();
    void unreachableBusFallsBack();
    // With a keyring the settings hold no password at all.
    void keyringRoundTrip();
    void rememberedPasswordGoesToKeyring();
    void forgettingRemovesFromKeyring();
    void newerFallbackWinsOverKeyring();

private:
    // Created anew in each init, so every test gets its own empty program folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestKeyring::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    SetProgramFolder(m_dir->path());
    ClearStore();
    ResetSettings();
}

void TestKeyring::cleanup()
{
    // The keyrings are locals of each test and are gone by now, so the global pointer is cleared
    // before any later test runs.
    SetSecretStore(nullptr);
    SetProgramFolder(QString());
}

void TestKeyring::noSessionBusFallsBack()
{
    EnvScope env;
    // With no bus address and the runtime folder pointed at the empty temporary folder, no session
    // bus can be found.
    env.Unset("DBUS_SESSION_BUS_ADDRESS");
    env.Set("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    KeyringSecretStore keyring;
    QVERIFY(!keyring.MayAnswer());
    SetSecretStore(&keyring);

    Remember(u"fall back"_s);
    // The settings file must hold the scrambled password, and a reload must give back the plain
    // text.
    QCOMPARE(StoredPassword(), Scramble(u"fall back"_s));
    QCOMPARE(PasswordAfterRestart(), u"fall back"_s);
}

void TestKeyring::unreachableBusFallsBack()
{
    if (KeyringSession())
        QSKIP("the session bus of this run is already connected");
    EnvScope env;
    // The address names a socket file that does not exist in the temporary folder, so connecting
    // fails.
    env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_dir->filePath(u"no-bus"_s)));
    KeyringSecretStore keyring(u"MorvaskTest"_s, 2000);
    SetSecretStore(&keyring);

    Remember(u"nobody answers"_s);
    QCOMPARE(StoredPassword(), Scramble(u"nobody answers"_s));
    QCOMPARE(PasswordAfterRestart(), u"nobody answers"_s);
}

void TestKeyring::keyringRoundTrip()
{
    if (!KeyringSession())
        QSKIP("needs dbus-run-session and gnome-keyring-daemon (run through run-under-keyring.sh)");
    KeyringSecretStore keyring(u"MorvaskTest"_s);
    QVERIFY(keyring.MayAnswer());
    // Non-ASCII text checks that the value survives the trip unchanged.
    QVERIFY(keyring.Write(u"round/trip"_s, u"p\u00e4ss w\u00f6rd"_s));
    QCOMPARE(keyring.Read(u"round/trip"_s), std::optional(u"p\u00e4ss w\u00f6rd"_s));
    QVERIFY(keyring.Write(u"round/trip"_s, u"second"_s));
    QCOMPARE(keyring.Read(u"round/trip"_s), std::optional(u"second"_s));
    QVERIFY(keyring.Remove(u"round/trip"_s));
    QCOMPARE(keyring.Read(u"round/trip"_s), std::nullopt);
    // Removing an entry that is already gone is still expected to report success.
    QVERIFY(keyring.Remove(u"round/trip"_s));
}

void TestKeyring::rememberedPasswordGoesToKeyring()
{
    if (!KeyringSession())
        QSKIP("needs dbus-run-session and gnome-keyring-daemon (run through run-under-keyring.sh)");
    KeyringSecretStore keyring(u"MorvaskTest"_s);
    SetSecretStore(&keyring);

    Remember(u"in the keyring"_s);
    // An empty string, not "<missing>": the key is written but holds no password.
    QCOMPARE(StoredPassword(), QString());
    QCOMPARE(keyring.Read(kKey), std::optional(u"in the keyring"_s));
    QCOMPARE(PasswordAfterRestart(), u"in the keyring"_s);
}

void TestKeyring::forgettingRemovesFromKeyring()
{
    if (!KeyringSession())
        QSKIP("needs dbus-run-session and gnome-keyring-daemon (run through run-under-keyring.sh)");
    KeyringSecretStore keyring(u"MorvaskTest"_s);
    SetSecretStore(&keyring);

    Remember(u"short lived"_s);
    QVERIFY(keyring.Read(kKey).has_value());
    // Turning the remember flag off and saving must delete the keyring entry too, so nothing can
    // be read back after a reload.
    CurrentSettings().RememberEbay = false;
    SaveOptionSettings({});
    QCOMPARE(keyring.Read(kKey), std::nullopt);
    QCOMPARE(StoredPassword(), QString());
    QCOMPARE(PasswordAfterRestart(), QString());
}

void TestKeyring::newerFallbackWinsOverKeyring()
{
    if (!KeyringSession())
        QSKIP("needs dbus-run-session and gnome-keyring-daemon (run through run-under-keyring.sh)");
    KeyringSecretStore keyring(u"MorvaskTest"_s);
    SetSecretStore(&keyring);
    // Saved once with the keyring, then again while it was away.
    Remember(u"older"_s);
    SetSecretStore(nullptr);
    // With no secret store set, the second save falls back to the scrambled settings value.
    Remember(u"newer"_s);
    QCOMPARE(StoredPassword(), Scramble(u"newer"_s));

    SetSecretStore(&keyring);
    // The keyring still holds the older password, yet the reload must return the newer one from
    // the settings.
    QCOMPARE(keyring.Read(kKey), std::optional(u"older"_s));
    QCOMPARE(PasswordAfterRestart(), u"newer"_s);
}

QTEST_GUILESS_MAIN_OWN_STORE(TestKeyring)

#include "tst_keyring.moc"
