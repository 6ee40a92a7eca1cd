// The maker's tools for signed updates, run as morvask-cli: a key pair, and a release executable signed into
// the version description file in the form the updater checks.

#include "CliRun.h"
#include "core/IniFile.h"
#include "updater/UpdateSignature.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

using Run = CliRun;

// Runs morvask-cli with the parent's environment unchanged and a 60 s limit.
Run Cli(const QStringList& args)
{
    return RunCli(args, QProcessEnvironment::systemEnvironment(), 60000);
}

// True only when the file opens and every byte is written, so a short write counts as failure.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Returns an empty array when the file cannot be opened.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestCliSignUpdate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keyPairThenSignature();
    void refusals_data();
    void refusals();

private:
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A fresh dir per test matters because make-update-key refuses to write over an existing key,
// which would break the next test's key making.
void TestCliSignUpdate::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestCliSignUpdate::keyPairThenSignature()
{
    // The secret key goes to the first path and the public key to the second. Standard output
    // repeats the public key text exactly as stored, apart from trailing whitespace.
    const Run made = Cli({u"make-update-key"_s, Path(u"maker.key"_s), Path(u"maker.pub"_s)});
    QCOMPARE(made.exitCode, 0);
    const QString publicText = QString::fromLatin1(ReadFile(Path(u"maker.pub"_s)).trimmed());
    QCOMPARE(made.out, u"public key: "_s + publicText + u'\n');
    // Only the maker reads the secret half.
    QCOMPARE(QFileInfo(Path(u"maker.key"_s)).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    // Never over an existing key.
    QCOMPARE(Cli({u"make-update-key"_s, Path(u"maker.key"_s), Path(u"other.pub"_s)}).exitCode, 1);

    // The literal is split so that the E cannot be read as part of the hex escape. The executable
    // is 19 bytes: one escape byte plus 18 characters including the newline.
    const QByteArray executable = "\x7f"
                                  "ELF release build\n";
    QVERIFY(WriteFile(Path(u"Morvask"_s), executable));
    // A description file of an earlier release, signed the older way, naming its own address.
    QVERIFY(WriteFile(Path(u"Morvask.ini"_s), "[Application]\r\nExecutableSignature=old\r\n[URLs]\r\n"
                                              "Executable=http://127.0.0.1:9/Morvask\r\n"
                                              "IniFile=http://127.0.0.1:9/Morvask.ini\r\n"));
    // Signing rewrites the Application section with version, size, digest and a new signature, and
    // keeps the URLs section.
    const Run signed_ = Cli({u"sign-update"_s, Path(u"Morvask"_s), u"--key"_s, Path(u"maker.key"_s),
                             u"--ini"_s, Path(u"Morvask.ini"_s), u"--version"_s, u"3.2.15"_s});
    QCOMPARE(signed_.exitCode, 0);
    const QString ini = Path(u"Morvask.ini"_s);
    QCOMPARE(ReadIniValueFrom(ini, u"Application"_s, u"CurrentVersion"_s), u"3.2.15"_s);
    // The size is the byte count of the executable, 19 here.
    QCOMPARE(ReadIniValueFrom(ini, u"Application"_s, u"ExecutableSize"_s),
             QString::number(executable.size()));
    QCOMPARE(ReadIniValueFrom(ini, u"Application"_s, u"ExecutableSHA256"_s),
             UpdateSignature::Sha256Hex(executable));
    // The address entries from the earlier file survive signing untouched.
    QCOMPARE(ReadIniValueFrom(ini, u"URLs"_s, u"Executable"_s), u"http://127.0.0.1:9/Morvask"_s);
    // The older signature, which says nothing of the version, is gone.
    QCOMPARE(ReadIniValueFrom(ini, u"Application"_s, u"ExecutableSignature"_s), QString());
    const QString signature = ReadIniValueFrom(ini, u"Application"_s, u"UpdateSignature"_s);
    QVERIFY(signed_.out.contains(u"signature: "_s + signature));

    // Version, size, digest and address are signed together, with this key only.
    const std::optional<QByteArray> publicKey =
        UpdateSignature::Decode(publicText, UpdateSignature::kPublicKeyBytes);
    QVERIFY(publicKey);
    const UpdateSignature::Manifest manifest = UpdateSignature::ReadManifest(ini);
    // The manifest's description-file address is taken from the file's IniFile entry, so the
    // address is part of what is signed.
    QCOMPARE(manifest.IniAddress, u"http://127.0.0.1:9/Morvask.ini"_s);
    QVERIFY(UpdateSignature::Verify(UpdateSignature::ManifestText(manifest), signature, *publicKey));
    // Each changed manifest differs from the signed one in a single field: version, size plus one,
    // the digest of other bytes, or the address. All four must fail verification, so no field can
    // be altered alone.
    for (UpdateSignature::Manifest changed :
         {UpdateSignature::Manifest{u"3.2.14"_s, manifest.Size, manifest.Sha256, manifest.IniAddress},
          UpdateSignature::Manifest{manifest.Version, manifest.Size + 1, manifest.Sha256, manifest.IniAddress},
          UpdateSignature::Manifest{manifest.Version, manifest.Size, UpdateSignature::Sha256Hex("other"),
                                    manifest.IniAddress},
          UpdateSignature::Manifest{manifest.Version, manifest.Size, manifest.Sha256,
                                    u"http://127.0.0.1:9/elsewhere.ini"_s}})
        QVERIFY(!UpdateSignature::Verify(UpdateSignature::ManifestText(changed), signature, *publicKey));
    // A newly made key pair must not verify a signature made with the maker's key.
    const std::optional<UpdateSignature::KeyPair> other = UpdateSignature::NewKeyPair();
    QVERIFY(other);
    QVERIFY(!UpdateSignature::Verify(UpdateSignature::ManifestText(manifest), signature, other->PublicKey));
}

void TestCliSignUpdate::refusals_data()
{
    // trouble names the condition to set up. Bad key or executable content exits 1, while missing
    // or malformed arguments exit 2.
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("key readable by others") << u"shared key"_s << 1;
    QTest::newRow("no secret key in the file") << u"public key as secret"_s << 1;
    QTest::newRow("empty executable") << u"empty executable"_s << 1;
    QTest::newRow("version not X.Y.Z") << u"bad version"_s << 2;
    QTest::newRow("no version") << u"no version"_s << 2;
    QTest::newRow("no description file named") << u"no ini"_s << 2;
}

void TestCliSignUpdate::refusals()
{
    QFETCH(QString, trouble);
    QFETCH(int, exitCode);
    // Each row makes its own key pair in the dir that init just created.
    QCOMPARE(Cli({u"make-update-key"_s, Path(u"maker.key"_s), Path(u"maker.pub"_s)}).exitCode, 0);
    QString key = Path(u"maker.key"_s);
    // Adding group and other read rights must make the secret key be refused.
    if (trouble == u"shared key")
        QVERIFY(QFile::setPermissions(key, QFile::permissions(key) | QFile::ReadGroup | QFile::ReadOther));
    if (trouble == u"public key as secret") {
        key = Path(u"maker.pub"_s);
        // The public key file is narrowed to owner access, so its refusal comes from its content
        // and not from the sharing check.
        QVERIFY(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner));
    }
    QVERIFY(WriteFile(Path(u"Morvask"_s), trouble == u"empty executable" ? QByteArray() : "release"));
    // A CRLF description file with an older version, whose bytes are compared after the run.
    const QByteArray before = "[Application]\r\nCurrentVersion=3.2.9\r\n";
    QVERIFY(WriteFile(Path(u"Morvask.ini"_s), before));

    // The no ini and no version rows leave out those flags, and the bad version row passes a
    // two-part version.
    QStringList args{u"sign-update"_s, Path(u"Morvask"_s), u"--key"_s, key};
    if (trouble != u"no ini")
        args << u"--ini"_s << Path(u"Morvask.ini"_s);
    if (trouble != u"no version")
        args << u"--version"_s << (trouble == u"bad version" ? u"3.2"_s : u"3.2.15"_s);
    const Run r = Cli(args);
    QCOMPARE(r.exitCode, exitCode);
    // Every refusal explains itself on standard error.
    QVERIFY(!r.err.isEmpty());
    // A refused signing leaves the description file as it was.
    QCOMPARE(ReadFile(Path(u"Morvask.ini"_s)), before);
}

QTEST_GUILESS_MAIN(TestCliSignUpdate)

#include "tst_cli_signupdate.moc"
