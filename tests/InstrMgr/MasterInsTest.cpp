// The shipped instrument definitions: every list holds exactly its strings of the string table, the two
// instruments are as shipped, and the program writes the file back to the same bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "foundation/ResString.h"
#include "tests/InstrMgr/DefinitionsDump.h"

namespace {

// Every stored name of the list, and that they are exactly strings first + n for n in from..to.
void ExpectListOfStrings(NameListKind kind, const char* name, unsigned first, int from, int to)
{
    CNameList* list = nullptr;
    ASSERT_TRUE(FindNameList(GetNameLists(kind), name, &list)) << name;
    int pos = -1;
    int n = 0;
    std::string text;
    int expected = from;
    while (list->GetNextName(&pos, &n, &text)) {
        ASSERT_EQ(n, expected) << name;
        char wanted[kResStringSize];
        LoadResString(first + static_cast<unsigned>(n), wanted, sizeof wanted);
        EXPECT_NE(wanted[0], '\0') << name << " " << n;
        EXPECT_EQ(text, wanted) << name << " " << n;
        ++expected;
    }
    EXPECT_EQ(expected, to + 1) << name;
}

} // namespace

TEST(ShippedDefinitions, ListsAreTheirStringsAndTheFileWritesBackTheSame)
{
    std::ifstream in(BREVANO_MASTER_INS, std::ios::binary);
    const std::string shipped { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    ASSERT_FALSE(shipped.empty());
    DefinitionsScope scope;
    ReadInstrumentDefinitionsText(shipped);
    ExpectListOfStrings(NameListKind::patch, "General MIDI", 5000, 0, 127);
    ExpectListOfStrings(NameListKind::note, "General MIDI Drums", 5200, 35, 81);
    ExpectListOfStrings(NameListKind::controller, "Standard", 5400, 0, 127);
    CNameList* rpns = nullptr;
    ASSERT_TRUE(FindNameList(GetRpnNameLists(), "Standard", &rpns));
    for (int n = 0; n < 6; ++n)
        EXPECT_TRUE(rpns->HasName(n)) << n;
    EXPECT_FALSE(rpns->HasName(6));

    const std::string dump = DumpDefinitions();
    EXPECT_EQ(dump.substr(0, dump.find('\n')), "defaults General MIDI|Diatonic|Standard|Standard|0..16383");
    EXPECT_EQ(dump.substr(dump.find("\nI ") + 1),
              "I General MIDI m0 u0 c=Standard r=Standard q=0..16383 P*=General MIDI\n"
              "I General MIDI Drums m0 u0 c=Standard r=Standard q=0..16383 P*=General MIDI K*,*=General MIDI Drums "
              "D*,*=1\n");
    EXPECT_EQ(InstrumentDefinitionsText(), shipped);
}
