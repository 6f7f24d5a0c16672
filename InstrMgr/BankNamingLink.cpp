/*
 * Registers three callbacks through which the score code gets a patch's bank, builds a patch value
 * for a bank and reads a bank's name. They capture nothing and fetch the name manager on each
 * call, so no object has to be kept alive for them.
 */
#include "InstrMgr/BankNamingLink.h"

#include "InstrMgr/CNameMgr.h"
#include "score/BankNaming.h"

void ConnectBankNaming()
{
    // The name manager looks up by the port's index in the output port table.
    SetBankNamingHook({
        .bankOf =
            [](int16_t port, int16_t channel, int32_t patch) {
                return NameMgr().GetBankNumber(CNameMgr::OutputPortIndex(port), channel, patch);
            },
        .withBank =
            [](int16_t port, int16_t channel, int bank, int32_t patch) {
                return NameMgr().MakePatchValue(CNameMgr::OutputPortIndex(port), channel, bank, patch);
            },
        .bankName =
            [](int16_t port, int16_t channel, int bank, std::string* name) {
                return NameMgr().GetBankName(CNameMgr::OutputPortIndex(port), channel, bank, name);
            },
    });
}
