#pragma once

#include "core/SecretStore.h"

#include <QString>

// Secrets in the desktop keyring (Secret Service, KWallet, ...), under one service name.
//
// Every call waits for the keyring in a local event loop that leaves user input queued, and gives up
// after the time-out. Without a session bus nothing is tried at all, and once the keyring has failed to
// answer in time it is not asked again during this run, so a missing keyring costs at most one wait.
class KeyringSecretStore : public SecretStore
{
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit KeyringSecretStore(QString service = QStringLiteral("Morvask"),
                                int timeoutMs = kDefaultTimeoutMs);

    bool Write(const QString& key, const QString& secret) override;
    std::optional<QString> Read(const QString& key) override;
    bool Remove(const QString& key) override;

    // False when there is no session bus or the keyring already failed to answer.
    bool MayAnswer() const;

private:
    QString m_service;
    int m_timeoutMs;
    bool m_silent = false;
};
