#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Ed25519 signatures of releases (libsodium). The maker signs each release with the secret key, which never
// leaves the maker's machine. What is signed is the release's manifest: its version, the executable's size
// and SHA-256 digest, and the address the version description file names as its own, together, so that no
// part can be swapped for another release's. The description file carries the signature as
// Application/UpdateSignature (base64) beside those values; the updater installs only an executable whose
// manifest verifies against the public key built into it, whose version is newer than the one in use, and
// whose bytes have that size and digest. An executable signed the older way (its bytes alone, as
// Application/ExecutableSignature) is refused: it says nothing of its version.
namespace UpdateSignature {

// Keys of the version description file.
inline constexpr char16_t kDigestKey[] = u"ExecutableSHA256";
inline constexpr char16_t kSignatureKey[] = u"UpdateSignature";
inline constexpr char16_t kOldSignatureKey[] = u"ExecutableSignature";

struct Manifest
{
    QString Version;    // "major.minor.revision"
    qint64 Size = 0;    // bytes of the executable
    QString Sha256;     // the executable's digest, lower-case hex
    QString IniAddress; // URLs/IniFile of the description file (may be empty)
};
// The text that is signed: one line per value.
QByteArray ManifestText(const Manifest& manifest);
// The manifest as a version description file holds it (size as written; 0 when not a number).
Manifest ReadManifest(const QString& iniPath);
// Lower-case hex SHA-256 of the bytes.
QString Sha256Hex(const QByteArray& data);

inline constexpr int kPublicKeyBytes = 32;
inline constexpr int kSecretKeyBytes = 64;
inline constexpr int kSignatureBytes = 64;

struct KeyPair
{
    QByteArray PublicKey; // raw bytes
    QByteArray SecretKey; // raw bytes
};

// A fresh key pair; nullopt when the library cannot start.
std::optional<KeyPair> NewKeyPair();

// The base64 text of a key or signature as raw bytes; nullopt unless it decodes to exactly `bytes` bytes.
std::optional<QByteArray> Decode(const QString& base64, int bytes);
QString Encode(const QByteArray& raw);

// The detached signature of data, base64; empty when the secret key is not a key.
QString Sign(const QByteArray& data, const QByteArray& secretKey);
// Whether the base64 signature of data verifies against the public key.
bool Verify(const QByteArray& data, const QString& signatureBase64, const QByteArray& publicKey);

// The secret key kept in a file as one line of base64 (lines starting with "#" are comments). nullopt,
// with the reason in *error, when the file cannot be read, does not hold a key, or can be read by others.
std::optional<QByteArray> ReadSecretKeyFile(const QString& path, QString* error);
// Writes a secret key file readable by its owner only, and the public key file beside it.
bool WriteKeyFiles(const KeyPair& keys, const QString& secretPath, const QString& publicPath, QString* error);

// Overwrites a secret in memory.
void Wipe(QByteArray& secret);

} // namespace UpdateSignature
