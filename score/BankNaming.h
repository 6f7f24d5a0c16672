#pragma once
// What a voice's bank takes from the instrument assigned to its output port and channel: the bank a patch value
// selects, the patch value for another bank, and the bank's name. The instrument manager installs them; until it
// does a patch value selects no bank and banks have no names.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/WinTypes.h"

struct BankNamingHook {
    std::function<int16_t(int16_t port, int16_t channel, int32_t patch)> bankOf;
    std::function<int32_t(int16_t port, int16_t channel, int bank, int32_t patch)> withBank;
    std::function<BOOL(int16_t port, int16_t channel, int bank, std::string* name)> bankName;
};
void SetBankNamingHook(BankNamingHook hook);

// The bank the patch value selects; -1 when it selects none.
int16_t BankOfPatch(int16_t port, int16_t channel, int32_t patch);
// The patch value with the bank encoded as the instrument selects banks, the program kept (-1 without one).
int32_t PatchWithBank(int16_t port, int16_t channel, int bank, int32_t patch);
// The name of the bank's patch list; FALSE when the bank has none.
BOOL GetBankListName(int16_t port, int16_t channel, int bank, std::string* name);
