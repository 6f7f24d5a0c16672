// The instrument definitions store: display names along based-on chains, the generated lists, cleaned names,
// the fall-back look-ups of an instrument, and what removing a list or an instrument leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "InstrMgr/CGeneratedNameList.h"
#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "tests/InstrMgr/DefinitionsDump.h"

namespace {

// Creates a list on the heap and hands it to the store, which owns it from then on; the pointer
// returned is for use while the test's DefinitionsScope lives. The name must be new within its
// kind, or the insertion is refused and the expectation fails.
CRealNameList* NewList(NameListKind kind, const std::string& name)
{
    // Parameter numbers have 14 bits (0 to 16383), the other kinds 7 bits (0 to 127).
    auto* list = new CRealNameList(name, kind == NameListKind::rpn || kind == NameListKind::nrpn ? 16384 : 128);
    EXPECT_TRUE(InsertNameList(GetNameLists(kind), list));
    return list;
}

// Works like NewList: the instrument belongs to the store once added, and a test may delete it to
// see how the store lets go of it.
CInstrument* NewInstrument(const std::string& name)
{
    auto* instrument = new CInstrument(name);
    EXPECT_TRUE(AddInstrument(GetInstrumentList(), instrument));
    return instrument;
}

} // namespace

TEST(NameList, BasedOnChainStopsAtALoopAndAfterEightLists)
{
    DefinitionsScope scope;
    CRealNameList* a = NewList(NameListKind::patch, "A");
    CRealNameList* b = NewList(NameListKind::patch, "B");
    // A and B point at each other. Number 5 is found one step along; number 6 is in neither list,
    // so the look-up must notice the loop and fall back to the number itself.
    a->SetBasedOn(b);
    b->SetBasedOn(a);
    b->SetName(5, "from B");
    EXPECT_EQ(a->GetNameOrNumber(5), "from B");
    EXPECT_EQ(a->GetNameOrNumber(6), "6");
    EXPECT_EQ(a->GetNameOrNumber(-1), "---");

    // Nine lists in a row: the eighth is still reached, the ninth no longer.
    CRealNameList* chain[9];
    for (int i = 0; i < 9; ++i)
        chain[i] = NewList(NameListKind::note, "L" + std::to_string(i));
    // L0 is based on L1 and so on up to L8. Counting L0 as the first, L7 is the eighth list and L8
    // the ninth, so number 2, named in L8 alone, comes back as plain "2".
    for (int i = 0; i < 8; ++i)
        chain[i]->SetBasedOn(chain[i + 1]);
    chain[7]->SetName(1, "eighth list");
    chain[8]->SetName(2, "ninth list");
    EXPECT_EQ(chain[0]->GetNameOrNumber(1), "eighth list");
    EXPECT_EQ(chain[0]->GetNameOrNumber(2), "2");
}

TEST(NameList, NoLinkToItselfOrToAGeneratedList)
{
    DefinitionsScope scope;
    CRealNameList* a = NewList(NameListKind::patch, "A");
    a->SetBasedOn(a);
    EXPECT_EQ(a->GetBasedOn(), nullptr);
    // In a fresh store the default patch list is a generated one, so this link is refused and the
    // base stays null.
    a->SetBasedOn(GetDefaultPatchNames());
    EXPECT_EQ(a->GetBasedOn(), nullptr);
}

TEST(NameList, GeneratedListsNameAndFindNumbers)
{
    CNumericNames1to128 oneBased;
    CNumericNames0to16383 parameters;
    CNumericNames0to127 plain;
    // The one-based list shows 1 to 128 for numbers 0 to 127, so "128" finds 127 and "0" finds
    // nothing. A trailing blank is accepted, a trailing letter is not, and a number too large for
    // an int counts as not found instead of wrapping round.
    struct Case {
        const CNameList* list;
        const char* text;
        int found; // -1: not found
    } cases[] = {
        { &oneBased, "1", 0 },      { &oneBased, "128", 127 },   { &oneBased, "0", -1 },
        { &oneBased, "129", -1 },   { &parameters, "12x", -1 },  { &parameters, "12 ", 12 },
        { &parameters, "16383", 16383 }, { &parameters, "16384", -1 }, { &plain, "127", 127 },
        { &plain, "128", -1 },      { &plain, "", -1 },          { &plain, "99999999999999", -1 },
    };
    for (const Case& c : cases) {
        int n = -1;
        EXPECT_EQ(c.list->FindName(c.text, &n) != FALSE, c.found >= 0) << c.list->GetListName() << " " << c.text;
        // The number is compared just for the found cases; the table makes no promise about n
        // after a failed look-up.
        if (c.found >= 0) {
            EXPECT_EQ(n, c.found) << c.list->GetListName() << " " << c.text;
        }
    }
    EXPECT_EQ(oneBased.GetName(0), "1");
    EXPECT_EQ(parameters.GetSize(), 16384);
    CDiatonicNoteNames diatonic;
    // This list has no text of its own: it reports that pitch names are used and returns an empty
    // name, even for a number in range such as 60.
    EXPECT_TRUE(diatonic.UsesPitchNames());
    EXPECT_EQ(diatonic.GetName(60), "");
}

TEST(NameList, NamesOfListsAndInstrumentsAreCleanedButEntriesAreNot)
{
    DefinitionsScope scope;
    // Blanks at both ends go, and '=', ';' and '"' become '-', ',' and an apostrophe. In a
    // definitions file '=' divides a key from its value and ';' starts a comment line, so such a
    // name could not be read back.
    CRealNameList* list = NewList(NameListKind::patch, "  a=b;c\"d \t");
    EXPECT_EQ(list->GetListName(), "a-b,c'd");
    list->SetName(3, "  spaced  ");
    EXPECT_EQ(list->GetName(3), "  spaced  ");
    int n = -1;
    // Entries are matched without regard to case, but their blanks count.
    EXPECT_TRUE(list->FindName("  SPACED  ", &n));
    EXPECT_EQ(n, 3);
    CNameList* found = nullptr;
    // The name looked for is cleaned in the same way as the stored one, so the uncleaned spelling
    // still finds the list.
    EXPECT_TRUE(FindNameList(GetPatchNameLists(), " A=B;C\"D", &found));
    EXPECT_EQ(found, list);
    EXPECT_EQ(CInstrument(" x=y ").GetName(), "x-y");
    // A second list of the same name in another case is refused and stays the caller's.
    CRealNameList duplicate("A-B,C'D", 128);
    EXPECT_FALSE(InsertNameList(GetPatchNameLists(), &duplicate));
    // Removal goes by the list itself and not by its name: the list of the same name that is in
    // the store must survive this.
    RemoveNameList(GetPatchNameLists(), &duplicate);
    EXPECT_TRUE(FindNameList(GetPatchNameLists(), "a-b,c'd", &found));
}

TEST(Instrument, LookUpsFallBackFromBankAndPatchToAnyToDefault)
{
    DefinitionsScope scope;
    CRealNameList* bank1 = NewList(NameListKind::patch, "Bank 1");
    CRealNameList* anyBank = NewList(NameListKind::patch, "Any bank");
    CRealNameList* exact = NewList(NameListKind::note, "Exact");
    CRealNameList* bankWide = NewList(NameListKind::note, "Bank wide");
    CRealNameList* everywhere = NewList(NameListKind::note, "Everywhere");
    CInstrument* instrument = NewInstrument("Synth");
    EXPECT_EQ(instrument->GetPatchNames(1), GetDefaultPatchNames());
    EXPECT_EQ(instrument->GetNoteNames(3, 4), GetDefaultNoteNames());
    // The widest entry is set first, so the later results show that the closest match wins and not
    // the order of setting.
    instrument->SetNoteNames(-1, -1, everywhere);
    EXPECT_EQ(instrument->GetNoteNames(16383, 127), everywhere);
    instrument->SetPatchNames(1, bank1);
    instrument->SetPatchNames(-1, anyBank);
    instrument->SetNoteNames(3, 4, exact);
    instrument->SetNoteNames(3, -1, bankWide);
    EXPECT_EQ(instrument->GetPatchNames(1), bank1);
    EXPECT_EQ(instrument->GetPatchNames(2), anyBank);
    // Note look-ups go from (bank, patch) to (bank, any) to (any, any): 3,4 has its own entry, 3,5
    // stops at bank 3, and 2,4 falls through to the last.
    EXPECT_EQ(instrument->GetNoteNames(3, 4), exact);
    EXPECT_EQ(instrument->GetNoteNames(3, 5), bankWide);
    EXPECT_EQ(instrument->GetNoteNames(2, 4), everywhere);
    instrument->SetDrumPatch(-1, -1, 1);
    // A stored 0 is an answer of its own. It hides the general 1 for bank 0, patch 5, where a
    // missing entry would let it through.
    instrument->SetDrumPatch(0, 5, 0);
    EXPECT_EQ(instrument->IsDrumPatch(7, 7), 1);
    EXPECT_EQ(instrument->IsDrumPatch(0, 5), 0);
    // Setting null takes the entry out, so bank 1 falls back to the any-bank list.
    instrument->SetPatchNames(1, nullptr);
    EXPECT_EQ(instrument->GetPatchNames(1), anyBank);
}

TEST(Instrument, RemovingAListReleasesItEverywhere)
{
    DefinitionsScope scope;
    CRealNameList* controllers = NewList(NameListKind::controller, "Mine");
    CRealNameList* standard = NewList(NameListKind::controller, "Standard");
    SetDefaultControllerNames(standard);
    CRealNameList* patches = NewList(NameListKind::patch, "Patches");
    CRealNameList* derived = NewList(NameListKind::patch, "Derived");
    derived->SetBasedOn(patches);
    CInstrument* instrument = NewInstrument("Synth");
    instrument->SetControllerNames(controllers);
    instrument->SetPatchNames(0, patches);
    instrument->SetPatchNames(-1, derived);
    EXPECT_TRUE(IsNameListInUse(GetInstrumentList(), patches));

    delete controllers;
    EXPECT_EQ(instrument->GetControllerNames(), standard);
    // The entry for bank 0 disappears with its list, so the look-up reaches the any-bank entry.
    // The list based on the deleted one stays, with no base.
    delete patches;
    EXPECT_EQ(instrument->GetPatchNames(0), derived);
    EXPECT_EQ(derived->GetBasedOn(), nullptr);
    CNameList* found = nullptr;
    EXPECT_FALSE(FindNameList(GetPatchNameLists(), "Patches", &found));
    // The default itself going away: its kind falls back to the generated list, on every instrument.
    delete standard;
    EXPECT_EQ(GetDefaultControllerNames()->GetListName(), "0..127");
    EXPECT_EQ(instrument->GetControllerNames(), GetDefaultControllerNames());
    EXPECT_EQ(GetDefaultInstrument()->GetControllerNames(), GetDefaultControllerNames());
}

TEST(Instrument, RemovingAnInstrumentGivesItsPortsAndChannelsTheDefault)
{
    DefinitionsScope scope;
    CInstrument* gone = NewInstrument("Gone");
    CInstrument* stays = NewInstrument("Stays");
    // A key is 256 times the port plus the channel: 256 is port 1, channel 0; 265 is port 1,
    // channel 9; 515 is port 2, channel 3.
    GetInstrumentAssignments().SetAt(256 + 0, gone);
    GetInstrumentAssignments().SetAt(256 + 9, stays);
    GetInstrumentAssignments().SetAt(512 + 3, gone);
    delete gone;
    CInstrument* found = nullptr;
    EXPECT_FALSE(FindInstrument(GetInstrumentList(), "Gone", &found));
    for (uint32_t key : { 256u, 515u }) {
        CInstrument* assigned = nullptr;
        // The entries must still be there. Removing the instrument redirects its assignments and
        // doesn't erase them.
        ASSERT_TRUE(GetInstrumentAssignments().Lookup(key, &assigned));
        EXPECT_EQ(assigned, GetDefaultInstrument()) << key;
    }
    CInstrument* assigned = nullptr;
    GetInstrumentAssignments().Lookup(265, &assigned);
    EXPECT_EQ(assigned, stays);
    EXPECT_EQ(GetInstrumentList().GetAt(0), GetDefaultInstrument());
    // The default instrument already sits at index 0 and can't be added a second time.
    EXPECT_FALSE(AddInstrument(GetInstrumentList(), GetDefaultInstrument()));
}
