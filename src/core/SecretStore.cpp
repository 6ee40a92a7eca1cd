/*
 * Keeps the program-wide secret store, falling back to a store with no keyring.
 */
#include "SecretStore.h"

namespace {
SecretStore g_none;
SecretStore* g_current = nullptr;
} // namespace

SecretStore& CurrentSecretStore()
{
    return g_current ? *g_current : g_none;
}

void SetSecretStore(SecretStore* store)
{
    g_current = store;
}
