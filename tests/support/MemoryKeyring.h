#pragma once

// A keyring held in memory (header only): the secret store as the tests see it.

#include "core/SecretStore.h"

#include <QHash>

// Takes and gives secrets while it answers; one that does not answer takes nothing, as a desktop without a
// keyring.
class MemoryKeyring : public SecretStore
{
public:
    bool Write(const QString& key, const QString& secret) override
    {
        if (!answers)
            return false;
        secrets.insert(key, secret);
        return true;
    }
    std::optional<QString> Read(const QString& key) override
    {
        if (!answers || !secrets.contains(key))
            return std::nullopt;
        return secrets.value(key);
    }
    bool Remove(const QString& key) override
    {
        if (answers)
            secrets.remove(key);
        return answers;
    }
    bool answers = true;
    QHash<QString, QString> secrets;
};
