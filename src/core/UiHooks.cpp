#include "UiHooks.h"

namespace {
UiHooks g_default;
UiHooks* g_current = nullptr;
} // namespace

UiHooks& Ui()
{
    return g_current ? *g_current : g_default;
}

void SetUi(UiHooks* hooks)
{
    g_current = hooks;
}
