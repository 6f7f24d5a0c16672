#include "score/BankNaming.h"

#include <utility>

namespace {
BankNamingHook g_hook;
} // namespace

void SetBankNamingHook(BankNamingHook hook)
{
    g_hook = std::move(hook);
}

int16_t BankOfPatch(int16_t port, int16_t channel, int32_t patch)
{
    return g_hook.bankOf ? g_hook.bankOf(port, channel, patch) : int16_t { -1 };
}

int32_t PatchWithBank(int16_t port, int16_t channel, int bank, int32_t patch)
{
    return g_hook.withBank ? g_hook.withBank(port, channel, bank, patch) : -1;
}

BOOL GetBankListName(int16_t port, int16_t channel, int bank, std::string* name)
{
    return g_hook.bankName ? g_hook.bankName(port, channel, bank, name) : FALSE;
}
