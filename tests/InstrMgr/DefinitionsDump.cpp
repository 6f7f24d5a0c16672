/*
 * Turns the global instrument definitions store into text, so that a test can check its whole
 * content against one string. A DefinitionsScope must be alive while the store is filled and
 * dumped, as its constructor sets the store up and its destructor frees it. The dump goes from the
 * defaults to the lists of each kind and then to the instruments, in the order the store holds
 * them.
 */
#include "tests/InstrMgr/DefinitionsDump.h"

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/InstrumentDefinitions.h"

DefinitionsScope::DefinitionsScope()
{
    // Freed first, so that nothing an earlier user left in the store shows up in this test's dump.
    FreeInstrumentDefinitions();
    InitInstrumentDefinitions();
}

DefinitionsScope::~DefinitionsScope()
{
    FreeInstrumentDefinitions();
}

namespace {

// Bank and patch numbers use -1 for "any": -1 gives "*", 3 gives "3".
std::string Any(int value)
{
    return value == -1 ? std::string("*") : std::to_string(value);
}

} // namespace

std::string DumpDefinitions()
{
    std::string out = "defaults";
    for (int kind = 0; kind < kNameListKinds; ++kind)
        out += (kind == 0 ? " " : "|") + GetDefaultNames(static_cast<NameListKind>(kind))->GetListName();
    out += "\n";
    // Indexed by the kind's number, so the letters must stay in the order of the NameListKind
    // values.
    const char* letters = "PNCRQ";
    for (int kind = 0; kind < kNameListKinds; ++kind) {
        const NameListArray& array = GetNameLists(static_cast<NameListKind>(kind));
        for (int i = 0; i < array.GetCount(); ++i) {
            const CNameList* list = array.GetAt(i);
            if (list->IsGenerated())
                continue;
            out += std::string(1, letters[kind]) + " " + list->GetListName();
            if (list->GetBasedOn())
                out += "<-" + list->GetBasedOn()->GetListName();
            out += " {";
            // Starting at -1 asks for the first stored name; GetNextName moves pos on until it
            // returns false.
            int pos = -1;
            int n = 0;
            std::string text;
            bool first = true;
            while (list->GetNextName(&pos, &n, &text)) {
                out += (first ? "" : "|") + std::to_string(n) + "=" + text;
                first = false;
            }
            out += "}\n";
        }
    }
    const InstrumentList& instruments = GetInstrumentList();
    for (int i = 0; i < instruments.GetCount(); ++i) {
        const CInstrument* instrument = instruments.GetAt(i);
        if (instrument == GetDefaultInstrument())
            continue;
        out += "I " + instrument->GetName() + " m" + std::to_string(instrument->GetBankSelMethod()) + " u"
            + std::to_string(instrument->GetUsesNotesAsControllers()) + " c="
            + instrument->GetControllerNames()->GetListName() + " r=" + instrument->GetRpnNames()->GetListName()
            + " q=" + instrument->GetNrpnNames()->GetListName();
        for (int k = 0; k < instrument->GetPatchNameMap().GetCount(); ++k) {
            // The map's key packs bank and patch into one number, which KeyBank and KeyPatch take
            // apart.
            int32_t key = 0;
            CNameList* list = nullptr;
            instrument->GetPatchNameMap().GetAssocAt(k, &key, &list);
            out += " P" + Any(CInstrument::KeyBank(key)) + "=" + list->GetListName();
        }
        for (int k = 0; k < instrument->GetNoteNameMap().GetCount(); ++k) {
            int32_t key = 0;
            CNameList* list = nullptr;
            instrument->GetNoteNameMap().GetAssocAt(k, &key, &list);
            out += " K" + Any(CInstrument::KeyBank(key)) + "," + Any(CInstrument::KeyPatch(key)) + "="
                + list->GetListName();
        }
        for (int k = 0; k < instrument->GetDrumMap().GetCount(); ++k) {
            int32_t key = 0;
            int flag = 0;
            instrument->GetDrumMap().GetAssocAt(k, &key, &flag);
            out += " D" + Any(CInstrument::KeyBank(key)) + "," + Any(CInstrument::KeyPatch(key)) + "="
                + std::to_string(flag);
        }
        out += "\n";
    }
    return out;
}
