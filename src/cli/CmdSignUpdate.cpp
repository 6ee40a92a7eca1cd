// The maker's tools for signed updates: a key pair, and the signed manifest of a release (its version, the
// executable's size and digest) written into the version description file.

#include "CliCommand.h"

#include "core/IniFile.h"
#include "core/Version.h"
#include "updater/UpdateSignature.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exit codes follow one pattern across both commands: 2 for wrong arguments, 1 for a failure after
// the arguments were accepted, 0 for success. Exactly two positional paths are taken, the secret
// file first. Any argument that begins with "--" counts as a usage error, so an option is never
// taken for a file name.
int MakeKey(CliContext& ctx)
{
    if (ctx.args.size() != 2 || ctx.args[0].startsWith(u"--") || ctx.args[1].startsWith(u"--")) {
        ctx.err << "usage: morvask-cli make-update-key SECRET_FILE PUBLIC_FILE\n";
        return 2;
    }
    // A fresh pair is made on every run; an empty result means the signature library did not
    // start, and then nothing is written.
    std::optional<UpdateSignature::KeyPair> keys = UpdateSignature::NewKeyPair();
    if (!keys) {
        ctx.err << "morvask-cli: the signature library cannot start\n";
        return 1;
    }
    QString error;
    const bool written = UpdateSignature::WriteKeyFiles(*keys, ctx.args[0], ctx.args[1], &error);
    // The secret half is wiped before the write's result is checked, so it is cleared on the
    // failing path as well; only the public half is read afterwards.
    UpdateSignature::Wipe(keys->SecretKey);
    if (!written) {
        ctx.err << "morvask-cli: " << error << '\n';
        return 1;
    }
    ctx.out << "public key: " << UpdateSignature::Encode(keys->PublicKey) << '\n';
    return 0;
}

// The steps run in a fixed order: check the arguments and the version, read the executable, read
// the secret key, then sign the manifest and verify it. Only after all of these is the version
// description file written, so every earlier failure leaves that file untouched.
int SignUpdate(CliContext& ctx)
{
    QStringList args = ctx.args;
    bool hasKey = false;
    bool hasIni = false;
    bool hasVersion = false;
    // TakeOption removes each option and its value from args, so after the three calls only the
    // executable path should remain.
    const QString keyFile = CliArgs::TakeOption(args, u"--key"_s, &hasKey);
    const QString iniFile = CliArgs::TakeOption(args, u"--ini"_s, &hasIni);
    const QString version = CliArgs::TakeOption(args, u"--version"_s, &hasVersion);
    // Built once and reused across calls. It requires three dot-separated runs of digits: "2.10.0"
    // passes, while "2.10", "v2.10.0" and "2.10.0-rc" fail. VersionNumber must also accept the
    // text.
    static const QRegularExpression versionForm(u"^\\d+\\.\\d+\\.\\d+$"_s);
    // The version is signed with the executable: the updater refuses anything not newer than what runs.
    if (args.size() != 1 || args.first().startsWith(u"--") || !hasKey || !hasIni || !hasVersion ||
        !versionForm.match(version).hasMatch() || !VersionNumber(version)) {
        ctx.err << "usage: morvask-cli sign-update EXECUTABLE --key SECRET_FILE --ini INI_FILE --version "
                   "X.Y.Z\n";
        return 2;
    }
    QFile executable(args.first());
    if (!executable.open(QIODevice::ReadOnly)) {
        ctx.err << "morvask-cli: cannot read " << args.first() << '\n';
        return 1;
    }
    const QByteArray bytes = executable.readAll();
    // A zero-byte file and a file over 2147483647 bytes are both refused.
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<qint32>::max()) {
        ctx.err << "morvask-cli: " << args.first() << " is empty or too large\n";
        return 1;
    }
    QString error;
    // On failure ReadSecretKeyFile leaves its reason in error, which is printed as it is.
    std::optional<QByteArray> secret = UpdateSignature::ReadSecretKeyFile(keyFile, &error);
    if (!secret) {
        ctx.err << "morvask-cli: " << error << '\n';
        return 1;
    }
    // The address the file names as its own is signed too: the updater keeps a moved address only then.
    const UpdateSignature::Manifest manifest{
        version, bytes.size(), UpdateSignature::Sha256Hex(bytes),
        QFileInfo::exists(iniFile) ? ReadIniValueFrom(iniFile, u"URLs"_s, u"IniFile"_s).trimmed() : QString()};
    // ManifestText gives the exact bytes that are signed here and verified below. When the ini
    // file does not exist yet, the address part of the manifest is empty.
    const QByteArray text = UpdateSignature::ManifestText(manifest);
    const QString signature = UpdateSignature::Sign(text, *secret);
    // The secret key holds its public half in its last 32 bytes.
    const QByteArray publicKey = secret->right(UpdateSignature::kPublicKeyBytes);
    // right() has already copied the public half into publicKey, so wiping the secret leaves
    // publicKey readable.
    UpdateSignature::Wipe(*secret);
    // The new signature is checked against the key's own public half before anything is written,
    // so a damaged or mismatched key file never produces a stored manifest.
    if (signature.isEmpty() || !UpdateSignature::Verify(text, signature, publicKey)) {
        ctx.err << "morvask-cli: the signature does not verify\n";
        return 1;
    }
    const QString application = u"Application"_s;
    // True only when the file exists and holds a non-empty value under the old signature key.
    const bool oldSignature =
        QFileInfo::exists(iniFile) &&
        !ReadIniValueFrom(iniFile, application, QString::fromUtf16(UpdateSignature::kOldSignatureKey)).isEmpty();
    // The writes are chained with &&, so the first failure skips the rest while values already
    // written stay in the file. The old signature key is blanked only when it held a value.
    const bool written =
        WriteIniValueTo(iniFile, application, u"CurrentVersion"_s, version) &&
        WriteIniValueTo(iniFile, application, u"ExecutableSize"_s, QString::number(bytes.size())) &&
        WriteIniValueTo(iniFile, application, QString::fromUtf16(UpdateSignature::kDigestKey), manifest.Sha256) &&
        WriteIniValueTo(iniFile, application, QString::fromUtf16(UpdateSignature::kSignatureKey), signature) &&
        (!oldSignature ||
         WriteIniValueTo(iniFile, application, QString::fromUtf16(UpdateSignature::kOldSignatureKey), QString()));
    if (!written) {
        ctx.err << "morvask-cli: cannot write " << iniFile << '\n';
        return 1;
    }
    ctx.out << "version: " << version << "\nsize: " << bytes.size() << "\nsha256: " << manifest.Sha256
            << "\nsignature: " << signature << "\npublic key: " << UpdateSignature::Encode(publicKey) << '\n';
    return 0;
}

const CliCommand kMakeKey(u"make-update-key"_s, u"make-update-key SECRET_FILE PUBLIC_FILE"_s,
                          u"the maker's key pair for signed updates (secret file mode 0600)"_s, MakeKey);
const CliCommand kSign(u"sign-update"_s, u"sign-update EXE --key SECRET_FILE --ini INI --version X.Y.Z"_s,
                       u"signs a release (version, size and digest) into the version description file"_s,
                       SignUpdate);

} // namespace
