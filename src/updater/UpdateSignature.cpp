/*
 * Signs and verifies update manifests with libsodium's Ed25519 detached signatures, and handles
 * the key files. ReadManifest gathers the four signed values from a description file, ManifestText
 * joins them into the fixed text that Sign and Verify work on, and Sha256Hex gives the digest that
 * the caller compares with the manifest. Each function that calls into libsodium first goes
 * through Ready, which runs sodium_init once per process and remembers the result. Keys are kept
 * as one base64 line per file: WriteKeyFiles creates both files, ReadSecretKeyFile reads the
 * secret back, and both overwrite the buffers that held secret text.
 */
#include "UpdateSignature.h"

#include "core/IniFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

using namespace Qt::Literals::StringLiterals;

namespace UpdateSignature {

namespace {

// The function-local static makes sodium_init run at most once, and C++ static initialisation
// makes that thread-safe. A failure is remembered, so later calls return false again instead of
// retrying; 1 (already initialised) counts as success.
bool Ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Gives the unsigned byte pointer that libsodium takes. The pointer is valid only while the array
// lives unchanged.
const unsigned char* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

// Values are trimmed and the digest lower-cased before joining, so stray spaces or hex case in the
// description file do not change the signed text. Version " 2.1.0", Size 1048576, Sha256 "AB12"
// and an empty address give the header line, then version=2.1.0, size=1048576, sha256=ab12 and
// ini=, each ending in a newline.
QByteArray ManifestText(const Manifest& m)
{
    return "Morvask update manifest\nversion=" + m.Version.trimmed().toUtf8() +
           "\nsize=" + QByteArray::number(m.Size) + "\nsha256=" + m.Sha256.trimmed().toLower().toUtf8() +
           "\nini=" + m.IniAddress.trimmed().toUtf8() + '\n';
}

// A missing or non-numeric ExecutableSize becomes 0 through toLongLong. The digest is only trimmed
// here; ManifestText lower-cases it for signing, and the size and digest check in the updater
// lower-cases it for comparison.
Manifest ReadManifest(const QString& iniPath)
{
    Manifest m;
    m.Version = ReadIniValueFrom(iniPath, u"Application"_s, u"CurrentVersion"_s).trimmed();
    m.Size = ReadIniValueFrom(iniPath, u"Application"_s, u"ExecutableSize"_s).trimmed().toLongLong();
    m.Sha256 = ReadIniValueFrom(iniPath, u"Application"_s, QString::fromUtf16(kDigestKey)).trimmed();
    m.IniAddress = ReadIniValueFrom(iniPath, u"URLs"_s, u"IniFile"_s).trimmed();
    return m;
}

QString Sha256Hex(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// The buffers are sized with libsodium's own constants, which for Ed25519 are 32 and 64 bytes, the
// same as kPublicKeyBytes and kSecretKeyBytes.
std::optional<KeyPair> NewKeyPair()
{
    if (!Ready())
        return std::nullopt;
    KeyPair keys;
    keys.PublicKey.resize(crypto_sign_PUBLICKEYBYTES);
    keys.SecretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.PublicKey.data()),
                        reinterpret_cast<unsigned char*>(keys.SecretKey.data()));
    return keys;
}

// AbortOnBase64DecodingErrors makes any character outside the base64 alphabet a failure instead of
// skipping it. The exact length check turns away a well-formed value of the wrong kind, such as a
// 32-byte public key given where a 64-byte secret key is wanted.
std::optional<QByteArray> Decode(const QString& base64, int bytes)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != bytes)
        return std::nullopt;
    return decoded.decoded;
}

QString Encode(const QByteArray& raw)
{
    return QString::fromLatin1(raw.toBase64());
}

// The signature's length output is passed as null because a detached Ed25519 signature is always
// crypto_sign_BYTES long.
QString Sign(const QByteArray& data, const QByteArray& secretKey)
{
    if (!Ready() || secretKey.size() != kSecretKeyBytes)
        return QString();
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, Bytes(data),
                         static_cast<unsigned long long>(data.size()), Bytes(secretKey));
    return Encode(signature);
}

// Every bad input gives false, not an exception: an unusable library, a public key that is not 32
// bytes, or a signature that is not 64 bytes of base64 all fail before
// crypto_sign_verify_detached, which returns 0 only for a valid signature.
bool Verify(const QByteArray& data, const QString& signatureBase64, const QByteArray& publicKey)
{
    if (!Ready() || publicKey.size() != kPublicKeyBytes)
        return false;
    const std::optional<QByteArray> signature = Decode(signatureBase64, kSignatureBytes);
    if (!signature)
        return false;
    return crypto_sign_verify_detached(Bytes(*signature), Bytes(data),
                                       static_cast<unsigned long long>(data.size()), Bytes(publicKey)) == 0;
}

// Permissions are checked before the file is opened, so a secret readable by group or others is
// turned away without its contents being read. Only the first line that is neither blank nor
// starting with # is used, and later lines are ignored.
std::optional<QByteArray> ReadSecretKeyFile(const QString& path, QString* error)
{
    // Sets *error only when a pointer was given, and returns nullopt so that each failure path can
    // return its result directly.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(u"no key file "_s + path);
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther))
        return fail(u"the key file "_s + path + u" can be read by others (make it mode 0600)"_s);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(u"cannot read "_s + path);
    QByteArray text = file.readAll();
    QString line;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray trimmed = raw.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('#')) {
            line = QString::fromLatin1(trimmed);
            break;
        }
    }
    // The whole file text and the copied line are overwritten as soon as decoding has run, whether
    // it succeeded or not.
    Wipe(text);
    std::optional<QByteArray> key = Decode(line, kSecretKeyBytes);
    line.fill(u' ');
    if (!key)
        return fail(path + u" holds no secret key"_s);
    return key;
}

bool WriteKeyFiles(const KeyPair& keys, const QString& secretPath, const QString& publicPath, QString* error)
{
    // Created with their permissions from the start, and never over an existing key.
    auto write = [error](const QString& path, const QByteArray& text, QFileDevice::Permissions mode) {
        QFile file(path);
        // A short write or a failed flush counts as failure the same way as an open that fails.
        // The secret file is written first; when it fails, && skips the public file, and when only
        // the public file fails, the secret file already written stays on disk.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode) || file.write(text) != text.size() ||
            !file.flush()) {
            if (error)
                *error = u"cannot write "_s + path + u" (it must not exist yet)"_s;
            return false;
        }
        return true;
    };
    QByteArray secretText = keys.SecretKey.toBase64() + '\n';
    const bool ok = write(secretPath, secretText, QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                    write(publicPath, keys.PublicKey.toBase64() + '\n',
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                              QFileDevice::ReadOther);
    Wipe(secretText);
    return ok;
}

// sodium_memzero is used so that the clearing store cannot be dropped by the compiler as dead. An
// empty array has no storage, so it is passed over.
void Wipe(QByteArray& secret)
{
    if (!secret.isEmpty())
        sodium_memzero(secret.data(), static_cast<size_t>(secret.size()));
}

} // namespace UpdateSignature
