#pragma once

#include <QString>

#include <optional>

// Where secrets go when the desktop offers a keyring. The program installs the keyring implementation
// (keyring/KeyringSecretStore.h) at start-up; without it every call reports that no keyring answered and
// callers keep their own fallback.
class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // True when the secret is now held by the keyring.
    virtual bool Write(const QString& key, const QString& secret)
    {
        Q_UNUSED(key);
        Q_UNUSED(secret);
        return false;
    }
    // The secret, or nothing when the keyring holds none or did not answer.
    virtual std::optional<QString> Read(const QString& key)
    {
        Q_UNUSED(key);
        return std::nullopt;
    }
    // True when the keyring answered and holds no secret under the key any more.
    virtual bool Remove(const QString& key)
    {
        Q_UNUSED(key);
        return false;
    }
};

// The program-wide store, a store without keyring until one is installed; nullptr restores that.
SecretStore& CurrentSecretStore();
void SetSecretStore(SecretStore* store);
