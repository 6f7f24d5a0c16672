// Writes the instrument definitions shipped with the program (resources/MASTER.INS) from the string table through
// the definitions writer itself, so the shipped file is always one the program would write. Run by hand after a
// change to those strings, with the file as argument; the file it writes is kept in the repository:
//   cmake --build build --target brevano_make_master_ins && build/brevano_make_master_ins resources/MASTER.INS
#include <cstdio>
#include <string>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "foundation/ResString.h"

namespace {

// A list of the kind named from strings first + n for the numbers from..to.
CNameList* ListFromStrings(NameListKind kind, const char* name, int size, unsigned first, int from, int to)
{
    auto* list = new CRealNameList(name, size);
    for (int n = from; n <= to; ++n) {
        char text[kResStringSize];
        LoadResString(first + static_cast<unsigned>(n), text, sizeof text);
        list->SetName(n, text);
    }
    InsertNameList(GetNameLists(kind), list);
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MASTER.INS\n", argv[0]);
        return 2;
    }
    InitInstrumentDefinitions();
    CNameList* patches = ListFromStrings(NameListKind::patch, "General MIDI", 128, 5000, 0, 127);
    CNameList* drums = ListFromStrings(NameListKind::note, "General MIDI Drums", 128, 5200, 35, 81);
    SetDefaultPatchNames(patches);
    SetDefaultControllerNames(ListFromStrings(NameListKind::controller, "Standard", 128, 5400, 0, 127));
    auto* rpns = new CRealNameList("Standard", 16384);
    const char* rpnNames[] = { "Pitch Bend Sensitivity", "Fine Tuning",       "Coarse Tuning",
                               "Tuning Program Select",  "Tuning Bank Select", "Modulation Depth Range" };
    for (int n = 0; n < 6; ++n)
        rpns->SetName(n, rpnNames[n]);
    InsertNameList(GetRpnNameLists(), rpns);
    SetDefaultRpnNames(rpns);

    auto* melodic = new CInstrument("General MIDI");
    melodic->SetPatchNames(-1, patches);
    AddInstrument(GetInstrumentList(), melodic);
    auto* percussion = new CInstrument("General MIDI Drums");
    percussion->SetPatchNames(-1, patches);
    percussion->SetNoteNames(-1, -1, drums);
    percussion->SetDrumPatch(-1, -1, 1);
    AddInstrument(GetInstrumentList(), percussion);

    const bool written = WriteInstrumentDefinitions(argv[1]);
    FreeInstrumentDefinitions();
    if (!written) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
