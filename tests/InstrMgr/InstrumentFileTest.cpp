// Instrument definition files: what the reader makes of each kind of line (compared as a dump of the whole
// store), files written, read and written again to the same bytes, a failed write that keeps the old file, and
// the export and import of single instruments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CNameList.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "platform/file/SafeSave.h"
#include "tests/InstrMgr/DefinitionsDump.h"
#include "tests/support/ProgramFiles.h"

namespace fs = std::filesystem;

namespace {

// The first line of a dump when no list that was read has become a default: the generated lists
// stand for all five kinds. It is also the whole dump of an empty store.
const char* const kStart = "defaults 0..127|Diatonic|0..127|0..16383|0..16383\n";

// Returns an empty folder for the running test, which has to remove it at its end. Call it from
// inside a test: the test's name is part of the path, and outside a test there is no current test
// to ask.
fs::path ScratchFolder()
{
    const fs::path folder = fs::temp_directory_path()
        / ("brevano-ins-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-"
           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left, so that checks on the folder's content start
    // from nothing.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Three instruments on lists of every kind, one list based on another, drum flags, a bank method.
const char* const kThreeInstruments = ".Patch Names\n"
                                      "[General MIDI]\n0=Grand\n1=Bright\n"
                                      "[Alpha Patches]\nBasedOn=General MIDI\n0=Alpha grand\n"
                                      "[Beta Patches]\n5=Beta lead\n"
                                      "[Gamma Patches]\n7=Gamma pad\n"
                                      ".Note Names\n[Alpha Drums]\n36=Kick\n38=Snare\n[Gamma Keys]\n60=Middle\n"
                                      ".Controller Names\n[Standard]\n7=Volume\n[Beta Controls]\n1=Wobble\n"
                                      ".RPN Names\n[Standard]\n0=Bend range\n[Gamma RPN]\n2=Coarse\n"
                                      ".NRPN Names\n[Beta NRPN]\n300=Cutoff\n"
                                      ".Instrument Definitions\n"
                                      "[Alpha]\nPatch[*]=Alpha Patches\nKey[*,*]=Alpha Drums\nDrum[*,*]=1\n"
                                      "[Beta]\nBankSelMethod=2\nControl=Beta Controls\nNRPN=Beta NRPN\n"
                                      "Patch[0]=Beta Patches\nPatch[3]=General MIDI\n"
                                      "[Gamma]\nUsesNotesAsControllers=1\nRPN=Gamma RPN\nPatch[1]=Gamma Patches\n"
                                      "Key[0,5]=Gamma Keys\n";

} // namespace

// Each case reads one text into a fresh store and compares the complete dump, so an entry that
// should have been ignored shows up as well as one that is missing. An instrument line that sets
// nothing shows m0, u0 and the default lists.
TEST(InstrumentFile, ReaderTable)
{
    // Long enough to show that a line is not cut at 255 characters or split in two.
    const std::string longName(300, 'x');
    // In the range case, 4294967297 is 2^32 + 1 and would turn into bank 1 if cut to 32 bits;
    // 70000 would turn into 4464 if cut to 16. Both must be dropped, while the highest bank,
    // 16383, and the highest patch, 127, are kept. A key with a missing bracket, a missing patch
    // or text after the bracket is dropped too.
    struct Case {
        const char* what;
        // A base is looked up among the lists known when its section ends: A finds B further down
        // in the same section, but C doesn't find D, which comes in a later section. E in that
        // later section can still refer back to A. "basedon x" is accepted because the key is
        // matched by its beginning.
        std::string file;
        // "[Piano ]" and "[ Piano]" clean to the same name, so the second section empties and
        // refills the first one's list; "[Syn ]" and "[Syn]" do the same for an instrument, which
        // keeps just bank 2. A list called "Standard" becomes the default for controllers and RPNs
        // in any case, but not for NRPNs.
        std::string dump;
    } cases[] = {
        { "CR LF line ends", ".Patch Names\r\n\r\n[Piano]\r\n0=Grand\r\n1=Bright\r\n",
          std::string(kStart) + "P Piano {0=Grand|1=Bright}\n" },
        { "any bank, a bank of any patch",
          ".Patch Names\n[P]\n.Note Names\n[N]\n.Instrument Definitions\n[S]\nPatch[*]=P\nKey[0,*]=N\n",
          std::string(kStart) + "P P {}\nN N {}\nI S m0 u0 c=0..127 r=0..16383 q=0..16383 P*=P K0,*=N\n" },
        { "drum flags y, T and 0", ".Instrument Definitions\n[S]\nDrum[0,1]=y\nDrum[0,2]=T\nDrum[0,3]=0\nDrum[0,4]=no\n",
          std::string(kStart) + "I S m0 u0 c=0..127 r=0..16383 q=0..16383 D0,1=1 D0,2=1 D0,3=0 D0,4=0\n" },
        { "bank methods 4 and -1 ignored, 3 taken",
          ".Instrument Definitions\n[A]\nBankSelMethod=4\n[B]\nBankSelMethod=-1\n[C]\nBankSelMethod=3\n",
          std::string(kStart) + "I A m0 u0 c=0..127 r=0..16383 q=0..16383\n"
              + "I B m0 u0 c=0..127 r=0..16383 q=0..16383\nI C m3 u0 c=0..127 r=0..16383 q=0..16383\n" },
        { "a number line before any entry", ".Patch Names\n5=Lost\n[P]\n6=Kept\n",
          std::string(kStart) + "P P {6=Kept}\n" },
        { "numbers past the size kept, too large ones dropped",
          ".Patch Names\n[P]\n200=Far\n99999999999=Huge\n-1=Negative\n7 =Spaced\n8x=Bad\n",
          std::string(kStart) + "P P {7=Spaced|200=Far}\n" },
        { "a list given twice is filled afresh", ".Patch Names\n[P]\nBasedOn=Q\n1=Old\n[Q]\n[P]\n2=New\n",
          std::string(kStart) + "P P {2=New}\nP Q {}\n" },
        { "sections of the default instrument and of a generated list",
          ".Patch Names\n[0..127]\n1=Nothing\n.Instrument Definitions\n[<default>]\nBankSelMethod=2\nPatch[*]=0..127\n",
          std::string(kStart) },
        { "bases resolved forwards, not from a later section",
          ".Patch Names\n[A]\nBasedOn=B\n[B]\n[C]\nBasedOn=D\n.Patch Names\n[D]\n[E]\nbasedon x=A\n",
          std::string(kStart) + "P A<-B {}\nP B {}\nP C {}\nP D {}\nP E<-A {}\n" },
        { "a 300-character line read whole", ".Patch Names\n[P]\n1=" + longName + "\n2=After\n",
          std::string(kStart) + "P P {1=" + longName + "|2=After}\n" },
        { "names cleaned before they are looked up",
          ".Patch Names\n[Piano ]\n1=First\n[ Piano]\n2=Second\n[General MIDI]\n"
          ".Instrument Definitions\n[Syn ]\nPatch[0]=General MIDI \nPatch[1]= piano\n[Syn]\nPatch[2]=PIANO\n",
          "defaults General MIDI|Diatonic|0..127|0..16383|0..16383\nP General MIDI {}\nP Piano {2=Second}\n"
          "I Syn m0 u0 c=0..127 r=0..16383 q=0..16383 P2=Piano\n" },
        { "banks and patches out of range",
          ".Patch Names\n[P]\n.Note Names\n[N]\n.Instrument Definitions\n[S]\nPatch[70000]=P\nPatch[16384]=P\n"
          "Patch[-2]=P\nPatch[4294967297]=P\nPatch[16383]=P\nKey[0,128]=N\nKey[0,127]=N\nDrum[65535,0]=1\n"
          "Patch[1=P\nKey[1]=N\nPatch[2]x=P\n",
          std::string(kStart) + "P P {}\nN N {}\nI S m0 u0 c=0..127 r=0..16383 q=0..16383 P16383=P K0,127=N\n" },
        { "standard lists become the defaults",
          ".Controller Names\n[standard]\n7=Volume\n.RPN Names\n[Standard]\n0=Bend\n.NRPN Names\n[Standard]\n",
          "defaults 0..127|Diatonic|standard|Standard|0..16383\nC standard {7=Volume}\nR Standard {0=Bend}\n"
          "Q Standard {}\n" },
        { "keys in any case, after blanks; unknown keys and lists",
          ".Controller Names\n[Mine]\n.Instrument Definitions\n[S]\n  control=mine\nrpn=Nowhere\nUnknown=1\n"
          "USESNOTESASCONTROLLERS=5\n; Patch[0]=Mine\n",
          std::string(kStart) + "C Mine {}\nI S m0 u1 c=Mine r=0..16383 q=0..16383\n" },
    };
    for (const Case& c : cases) {
        // A new scope for each round; otherwise lists from one case would turn up in the dump of
        // the next.
        DefinitionsScope scope;
        ReadInstrumentDefinitionsText(c.file);
        EXPECT_EQ(DumpDefinitions(), c.dump) << c.what;
    }
}

// Lists that form a loop lose their base, and the message names them. In the first case A and B
// are cut loose, while C, which merely leads into the loop, stays based on A. In the second case
// the base "x" closes the loop with "X", as list names match without regard to case.
TEST(InstrumentFile, ListsBasedOnEachOtherInALoopAreReadAsBasedOnNoneAndNamed)
{
    struct Case {
        const char* what;
        std::string file;
        std::string dump;
        std::string problems;
    } cases[] = {
        { "two lists", ".Patch Names\n[A]\nBasedOn=B\n[B]\nBasedOn=A\n[C]\nBasedOn=A\n",
          std::string(kStart) + "P A {}\nP B {}\nP C<-A {}\n",
          "The name lists \"A\", \"B\" are based on each other in a loop; they are read as based on no other list." },
        { "three lists", ".Note Names\n[X]\nBasedOn=Y\n[Y]\nBasedOn=Z\n[Z]\nBasedOn=x\n",
          std::string(kStart) + "N X {}\nN Y {}\nN Z {}\n",
          "The name lists \"X\", \"Y\", \"Z\" are based on each other in a loop; they are read as based on no other "
          "list." },
        { "a chain without a loop", ".Patch Names\n[A]\nBasedOn=B\n[B]\nBasedOn=C\n[C]\n",
          std::string(kStart) + "P A<-B {}\nP B<-C {}\nP C {}\n", "" },
    };
    for (const Case& c : cases) {
        DefinitionsScope scope;
        // Starts with text in it, so the case without a loop shows that the reader empties the
        // string and doesn't just leave it alone.
        std::string problems = "before";
        ReadInstrumentDefinitionsText(c.file, &problems);
        EXPECT_EQ(DumpDefinitions(), c.dump) << c.what;
        EXPECT_EQ(problems, c.problems) << c.what;
        // What is written back holds no loop either.
        EXPECT_EQ(InstrumentDefinitionsText().find("BasedOn=A\n[B]\nBasedOn=B"), std::string::npos) << c.what;
    }
}

TEST(InstrumentFile, AFileThatIsNoDefinitionsFileIsRefusedBeforeAnythingIsRead)
{
    const fs::path folder = ScratchFolder();
    // The binary case has a valid section after its first line, so it is the bytes that get it
    // refused and not the lack of a section. Its length, 10, is given because the text holds a
    // zero byte, at which a plain C string would end after five characters.
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    } cases[] = {
        { "empty", "", "it is empty" },
        { "binary", std::string("VEIL\x10\0ARRY", 10) + "\n.Patch Names\n[P]\n", "it is not a text file" },
        { "text without a section", "[Piano]\n0=Grand\n.Not A Section\n",
          "it holds no section of instrument definitions" },
        { "one known section", "; mine\n.note names\n[N]\n60=C\n", "" },
    };
    for (const Case& c : cases) {
        DefinitionsScope scope;
        const fs::path file = folder / "MASTER.INS";
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before the reader opens it. Each round writes over the file of the one before.
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::string reason;
        // Success and an empty reason have to go together: the call must return true exactly when
        // the case expects no reason.
        EXPECT_EQ(ReadInstrumentDefinitions(file.c_str(), &reason) != FALSE, c.reason.empty()) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
        if (!c.reason.empty()) {
            // A refused file must leave the store as it was set up, with no half-read lists.
            EXPECT_EQ(DumpDefinitions(), kStart) << c.what;
        }
    }
    fs::remove_all(folder);
}

// Reads a text, writes it, reads that result into a new store and writes it again. The two written
// texts must be equal; the first input need not match them, since order and layout may change.
TEST(InstrumentFile, WrittenFilesReadBackToTheSameBytes)
{
    // The second text holds what writing leaves out: name 200 lies past the 128 of a patch list,
    // and a drum flag of 0 isn't written. "yes" comes back as 1.
    const std::vector<std::string> files = {
        kThreeInstruments,
        ".Patch Names\n[P]\n200=Far\n0=Near\n.Instrument Definitions\n[S]\nDrum[0,3]=0\nDrum[1,*]=yes\n",
    };
    for (const std::string& file : files) {
        std::string written;
        std::string dump;
        {
            // This scope has to end before the next one starts. Both work on the same global
            // store, and the destructor of one would free what the other is using. The two strings
            // are declared outside the block to outlive it.
            DefinitionsScope scope;
            ReadInstrumentDefinitionsText(file);
            written = InstrumentDefinitionsText();
            dump = DumpDefinitions();
        }
        DefinitionsScope scope;
        ReadInstrumentDefinitionsText(written);
        EXPECT_EQ(InstrumentDefinitionsText(), written);
        // Everything comes back but a name past its list's size and a drum entry of 0.
        if (file == kThreeInstruments)
            EXPECT_EQ(DumpDefinitions(), dump);
        else
            EXPECT_EQ(DumpDefinitions(), std::string(kStart)
                          + "P P {0=Near}\nI S m0 u0 c=0..127 r=0..16383 q=0..16383 D1,*=1\n");
    }
    DefinitionsScope scope;
    ReadInstrumentDefinitionsText(kThreeInstruments);
    const std::string written = InstrumentDefinitionsText();
    EXPECT_NE(written.find("\nDrum[*,*]=1\n"), std::string::npos);
    // The default instrument is in the store but must not be written, as the reader ignores a
    // section of that name.
    EXPECT_EQ(written.find("<default>"), std::string::npos);
    // Searching backwards from position 0 can match at the very start alone, so this tests how the
    // text begins. Alpha Patches comes first although the input has General MIDI before it, and
    // the base is written ahead of the names.
    EXPECT_EQ(written.rfind("\n; ----------------------------------------------------------------------\n\n"
                            ".Patch Names\n\n\n[Alpha Patches]\nBasedOn=General MIDI\n0=Alpha grand\n",
                            0),
              0u);
}

// Makes the write step of the file saving fail for both writers, checks that the old content
// survived, then takes the fault away and checks that the same path can be written and read.
TEST(InstrumentFile, AFailedWriteKeepsTheOldFile)
{
    const fs::path folder = ScratchFolder();
    const fs::path path = folder / "MASTER.INS";
    DefinitionsScope scope;
    ReadInstrumentDefinitionsText(kThreeInstruments);
    WriteAll(path, "the old file\n");
    // A result other than 0 is the error number the step fails with; 0 lets a step go ahead. So
    // everything but the writing itself works as usual.
    const SaveStepResponder previous = SetSaveStepResponder([](SaveStep step, int) {
        return step == SaveStep::write ? 28 : 0; // no space left
    });
    EXPECT_FALSE(WriteInstrumentDefinitions(path.string().c_str()));
    EXPECT_FALSE(ExportInstrument(path.string().c_str(), "Beta"));
    // Put back before the successful write below, and so that later tests in this process don't
    // inherit the fault.
    SetSaveStepResponder(previous);
    EXPECT_EQ(ReadAll(path), "the old file\n");
    // One entry in the folder is the old file itself: neither failed write may leave a temporary
    // file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    EXPECT_TRUE(WriteInstrumentDefinitions(path.string().c_str()));
    EXPECT_EQ(ReadAll(path), InstrumentDefinitionsText());
    EXPECT_TRUE(ReadInstrumentDefinitions(path.string().c_str()));
    EXPECT_FALSE(ReadInstrumentDefinitions((folder / "absent.ins").string().c_str()));
    fs::remove_all(folder);
}

// An export holds the chosen instrument and the lists it names itself, in the layout of a full
// definitions file, so the ordinary reader can take it. A kind for which there is no list to write
// gets no section: Gamma's text has none for controllers or NRPNs.
TEST(InstrumentFile, ExportWritesOneInstrumentAndOnlyItsLists)
{
    DefinitionsScope scope;
    ReadInstrumentDefinitionsText(kThreeInstruments);
    EXPECT_EQ(ExportedInstrumentText("Gamma"),
              "\n; ----------------------------------------------------------------------\n\n.Patch Names\n\n"
              "\n[Gamma Patches]\n7=Gamma pad\n"
              "\n; ----------------------------------------------------------------------\n\n.Note Names\n\n"
              "\n[Gamma Keys]\n60=Middle\n"
              "\n; ----------------------------------------------------------------------\n\n.RPN Names\n\n"
              "\n[Gamma RPN]\n2=Coarse\n"
              "\n; ----------------------------------------------------------------------\n\n"
              ".Instrument Definitions\n\n"
              "\n[Gamma]\nUsesNotesAsControllers=1\nRPN=Gamma RPN\nPatch[1]=Gamma Patches\nKey[0,5]=Gamma Keys\n");
    // The default patch list a bank names is not written; the instrument still names it.
    const std::string beta = ExportedInstrumentText("Beta");
    // General MIDI was made the default patch list by its name when the text was read, so it
    // counts as known to whoever imports the file.
    EXPECT_EQ(beta.find("[General MIDI]"), std::string::npos);
    EXPECT_NE(beta.find("Patch[3]=General MIDI\n"), std::string::npos);
    EXPECT_NE(beta.find("[Beta NRPN]\n300=Cutoff\n"), std::string::npos);
    // The instrument's name has to match in case here, unlike list names in a definitions file; a
    // name not found gives an empty text.
    EXPECT_EQ(ExportedInstrumentText("beta"), "");
    const fs::path folder = ScratchFolder();
    EXPECT_FALSE(ExportInstrument((folder / "x.ins").string().c_str(), "Nobody"));
    // An unknown instrument is noticed before the file is created, so no empty file stays behind.
    EXPECT_FALSE(fs::exists(folder / "x.ins"));
    EXPECT_TRUE(ExportInstrument((folder / "x.ins").string().c_str(), "Beta"));
    EXPECT_EQ(ReadAll(folder / "x.ins"), beta);
    std::vector<std::string> names;
    EXPECT_TRUE(ReadInstrumentNames((folder / "x.ins").string().c_str(), &names));
    // Reading the exported file's names gives the single instrument back, which shows that the
    // text is a complete definitions file.
    EXPECT_EQ(names, std::vector<std::string>({ "Beta" }));
    fs::remove_all(folder);
}

// Imports two of three instruments over definitions that already hold one of the same name. Lists
// they use are added or refilled, the older instrument is replaced, and what isn't involved, such
// as "Other" and the list "Old", stays.
TEST(InstrumentFile, ImportTakesTheChosenInstrumentsWithTheirListsAndKeepsAssignments)
{
    DefinitionsScope scope;
    // The user's own definitions: a default patch list of theirs and a "Beta" on port 1, channel 4.
    ReadInstrumentDefinitionsText(".Patch Names\n[General MIDI]\n0=Mine\n[Old]\n"
                                  ".Instrument Definitions\n[Beta]\nPatch[*]=Old\n[Other]\n");
    CInstrument* oldBeta = nullptr;
    ASSERT_TRUE(FindInstrument(GetInstrumentList(), "Beta", &oldBeta));
    // Key 260 is port 1 (256) plus channel 4. The assignment refers to the instrument object, so
    // it has to be moved when that object is replaced.
    GetInstrumentAssignments().SetAt(256 + 4, oldBeta);
    // Kept to show that the import refills the user's default list in place; a new list of the
    // same name would have another address.
    CNameList* defaultPatches = GetDefaultPatchNames();

    ImportInstrumentsText(kThreeInstruments, { "Beta", "Gamma" });
    EXPECT_EQ(GetDefaultPatchNames(), defaultPatches);
    // General MIDI now has the file's names because Beta's bank 3 uses it, and "Mine" is gone.
    // Nothing of Alpha's came in. The controller list "Standard" was brought along but not made
    // the default, so the first line and Gamma still show 0..127. The new Beta stands after
    // "Other", as it was added afresh.
    EXPECT_EQ(DumpDefinitions(),
              "defaults General MIDI|Diatonic|0..127|0..16383|0..16383\n"
              "P Beta Patches {5=Beta lead}\nP Gamma Patches {7=Gamma pad}\nP General MIDI {0=Grand|1=Bright}\n"
              "P Old {}\nN Gamma Keys {60=Middle}\nC Beta Controls {1=Wobble}\nC Standard {7=Volume}\n"
              "R Gamma RPN {2=Coarse}\nQ Beta NRPN {300=Cutoff}\n"
              "I Other m0 u0 c=0..127 r=0..16383 q=0..16383\n"
              "I Beta m2 u0 c=Beta Controls r=0..16383 q=Beta NRPN P0=Beta Patches P3=General MIDI\n"
              "I Gamma m0 u1 c=0..127 r=Gamma RPN q=0..16383 P1=Gamma Patches K0,5=Gamma Keys\n");
    CInstrument* newBeta = nullptr;
    // Looked up again because the import has put a new object in place of the one oldBeta pointed
    // to.
    ASSERT_TRUE(FindInstrument(GetInstrumentList(), "Beta", &newBeta));
    CInstrument* assigned = nullptr;
    ASSERT_TRUE(GetInstrumentAssignments().Lookup(256 + 4, &assigned));
    EXPECT_EQ(assigned, newBeta);

    std::vector<std::string> names;
    // Lists the names in file order, taken from the text and not from the store: Alpha is among
    // them although it was not imported.
    ReadInstrumentNamesText(kThreeInstruments, &names);
    EXPECT_EQ(names, std::vector<std::string>({ "Alpha", "Beta", "Gamma" }));
}
