/*
 * Forwards each bank question to one program-wide hook. Each call tests just the function it
 * needs, so a hook may be installed with some of them empty; an empty one answers -1 or FALSE.
 */
#include "score/BankNaming.h"

#include <utility>

namespace {
BankNamingHook g_bankNamingHook;
} // namespace

void SetBankNamingHook(BankNamingHook hook)
{
    g_bankNamingHook = std::move(hook);
}

int16_t BankOfPatch(int16_t port, int16_t channel, int32_t patch)
{
    return g_bankNamingHook.bankOf ? g_bankNamingHook.bankOf(port, channel, patch) : int16_t { -1 };
}

int32_t PatchWithBank(int16_t port, int16_t channel, int bank, int32_t patch)
{
    return g_bankNamingHook.withBank ? g_bankNamingHook.withBank(port, channel, bank, patch) : -1;
}

BOOL GetBankListName(int16_t port, int16_t channel, int bank, std::string* name)
{
    return g_bankNamingHook.bankName ? g_bankNamingHook.bankName(port, channel, bank, name) : FALSE;
}
