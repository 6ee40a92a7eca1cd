#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Ed25519 signatures of release executables (libsodium). The maker signs each executable with the secret
// key, which never leaves the maker's machine; the version description file carries the signature as
// Application/ExecutableSignature (base64) and the updater installs only an executable whose signature
// verifies against the public key built into it.
namespace UpdateSignature {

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
