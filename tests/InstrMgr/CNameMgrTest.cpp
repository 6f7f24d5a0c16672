// The name manager: instrument, patch, note, controller and bank names for a port and channel through each
// bank-select method, the packed patch value taken apart and made again, INSTRMAP.INI read, checked and written,
// and the definitions loaded from the user's copy before the shipped one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "InstrMgr/CInstrument.h"
#include "InstrMgr/CLibrary.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/IInstrMgrHostApp.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "items/PitchSpelling.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CStatusBar.h"
#include "platform/app/CToolBar.h"
#include "platform/app/CWinApp.h"
#include "platform/file/SafeSave.h"
#include "tests/InstrMgr/DefinitionsDump.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/MessageLog.h"
#include "tests/support/ProgramFiles.h"
#include "tests/support/ScoreBuilders.h"

namespace fs = std::filesystem;

namespace {

// An instrument per bank-select method, each naming its banks' patches, and a drum kit with a real key list.
const char* const kNameDefinitions = ".Patch Names\n[General MIDI]\n0=Grand\n[Any Bank]\n0=Any zero\n"
                                     "[Bank 130]\n5=One-thirty five\n[Bank 1]\n5=One five\n[Bank 2]\n5=Two five\n"
                                     "[Bank 3]\n5=Three five\n"
                                     ".Note Names\n[Kit]\n38=Snare\n[Kit 7]\n38=Brush\n"
                                     ".Controller Names\n[Standard]\n7=Volume\n[Mine]\n7=Level\n"
                                     ".Instrument Definitions\n"
                                     "[M0]\nPatch[*]=Any Bank\nPatch[130]=Bank 130\nKey[130,7]=Kit 7\n"
                                     "[M1]\nBankSelMethod=1\nPatch[1]=Bank 1\nControl=Mine\n"
                                     "[M2]\nBankSelMethod=2\nPatch[2]=Bank 2\n"
                                     "[M3]\nBankSelMethod=3\nPatch[3]=Bank 3\n"
                                     "[Drums]\nKey[*,*]=Kit\nDrum[*,*]=1\n";

CInstrument* NamedInstrument(const char* name)
{
    CInstrument* instrument = nullptr;
    EXPECT_TRUE(FindInstrument(GetInstrumentList(), name, &instrument)) << name;
    return instrument;
}

// Port 0 channels 0-3 have the methods' instruments, port 1 channel 9 the drums.
void AssignFixture()
{
    const char* names[] = { "M0", "M1", "M2", "M3" };
    for (int channel = 0; channel < 4; ++channel)
        NameMgr().AssignInstrument(0, channel, NamedInstrument(names[channel]));
    NameMgr().AssignInstrument(1, 9, NamedInstrument("Drums"));
}

} // namespace

TEST(NameMgr, NothingAssignedGivesTheDefaultInstrument)
{
    DefinitionsScope scope;
    ReadInstrumentDefinitionsText(kNameDefinitions);
    std::string name;
    EXPECT_FALSE(NameMgr().GetAssignedInstrumentName(3, 5, &name));
    EXPECT_EQ(name, "<default>");
    EXPECT_TRUE(NameMgr().GetPatchName(3, 5, 0xFFFFFF00, &name));
    EXPECT_EQ(name, "Grand");
    EXPECT_TRUE(NameMgr().GetControllerName(3, 5, 7, &name));
    EXPECT_EQ(name, "Volume");
    AssignFixture();
    EXPECT_TRUE(NameMgr().GetAssignedInstrumentName(0, 2, &name));
    EXPECT_EQ(name, "M2");
    // Out of the key's range: the default, never another pair's instrument.
    for (const auto& [port, channel] : { std::pair { -1, 0 }, { 0, 16 }, { 0, -1 }, { 40000, 0 } }) {
        EXPECT_FALSE(NameMgr().GetAssignedInstrumentName(port, channel, &name)) << port << " " << channel;
        EXPECT_EQ(name, "<default>");
    }
}

TEST(NameMgr, BankSelectMethodsReadAndMakePatchValues)
{
    DefinitionsScope scope;
    ReadInstrumentDefinitionsText(kNameDefinitions);
    AssignFixture();
    struct Case {
        int channel; // the method
        int32_t value;
        int16_t bank;
        const char* patch;
    } cases[] = {
        { 0, 0x01020005, 130, "One-thirty five" }, { 1, 0x01020005, 1, "One five" },
        { 2, 0x01020005, 2, "Two five" },          { 3, 0x01020305, 3, "Three five" },
        { 0, static_cast<int32_t>(0xFFFFFF00), -1, "Any zero" }, { 3, static_cast<int32_t>(0xFFFFFF05), -1, "5" },
        { 0, 0x00000005, 0, "5" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameMgr().GetBankNumber(0, c.channel, c.value), c.bank) << c.channel << " " << std::hex << c.value;
        std::string name;
        EXPECT_TRUE(NameMgr().GetPatchName(0, c.channel, c.value, &name));
        EXPECT_EQ(name, c.patch) << c.channel << " " << std::hex << c.value;
        // Made again from its bank, the value is the same (method 3 keeps no MSB or LSB).
        const int32_t made = NameMgr().MakePatchValue(0, c.channel, c.bank, c.value);
        EXPECT_EQ(NameMgr().GetBankNumber(0, c.channel, made), c.bank);
        EXPECT_EQ(made & 0xFF, c.value & 0xFF);
    }
    EXPECT_EQ(NameMgr().MakePatchValue(0, 0, 130, 0x7F), 0x0102007F);
    EXPECT_EQ(NameMgr().MakePatchValue(0, 1, 1, 0x05), 0x01000005);
    EXPECT_EQ(NameMgr().MakePatchValue(0, 2, 2, 0x05), 0x00020005);
    EXPECT_EQ(NameMgr().MakePatchValue(0, 3, 3, 0x05), 0x00000305);
    EXPECT_EQ(NameMgr().MakePatchValue(0, 0, -1, 0x01020005), static_cast<int32_t>(0xFFFFFF05));
    EXPECT_EQ(CNameMgr::GetProgramNumber(0x01020005), 5);
    EXPECT_EQ(CNameMgr::GetProgramNumber(0xFF), -1);

    std::string name = "stale";
    EXPECT_FALSE(NameMgr().GetPatchName(0, 0, 0x010200FF, &name));
    EXPECT_EQ(name, "");
    EXPECT_TRUE(NameMgr().GetBankName(0, 0, 130, &name));
    EXPECT_EQ(name, "Bank 130");
    EXPECT_FALSE(NameMgr().GetBankName(0, 0, 131, &name)); // the any-bank list is no bank's name
    EXPECT_TRUE(NameMgr().GetBankName(0, 0, -1, &name));
    EXPECT_EQ(name, "Any Bank");
    EXPECT_EQ(NameMgr().GetPatchNameMap(0, 0).GetCount(), 2);
    EXPECT_TRUE(NameMgr().GetControllerName(0, 1, 7, &name));
    EXPECT_EQ(name, "Level");
    EXPECT_TRUE(NameMgr().GetControllerName(0, 1, 8, &name));
    EXPECT_EQ(name, "8");
}

TEST(NameMgr, NoteNamesComeFromTheListOrThePitch)
{
    DefinitionsScope scope;
    ReadInstrumentDefinitionsText(kNameDefinitions);
    AssignFixture();
    struct Case {
        int port, channel;
        int32_t value;
        int key;
        const char* name;
        bool pitchNames;
    } cases[] = {
        { 1, 9, 0, 38, "Snare", false },
        { 1, 9, 0, 39, "39", false }, // a key the real list lacks: its number
        { 1, 9, static_cast<int32_t>(0xFFFFFFFF), 38, "Snare", false },
        { 0, 0, 0x01020007, 38, "Brush", false },
        { 0, 0, 0x01020008, 38, nullptr, true }, // "Diatonic": the pitch text
        { 2, 2, 0, 60, nullptr, true },
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_TRUE(NameMgr().GetNoteName(c.port, c.channel, c.value, c.key, &name));
        std::string pitch;
        FormatPitchWithOctave(c.key, 0, 0, pitch);
        ASSERT_NE(pitch, std::to_string(c.key));
        EXPECT_EQ(name, c.name ? std::string(c.name) : pitch) << c.port << " " << c.channel << " " << c.key;
        EXPECT_EQ(NameMgr().UsesPitchNames(c.port, c.channel, c.value) != FALSE, c.pitchNames);
    }
}

TEST(NameMgr, AnAbsentPortIdGetsTheDefault)
{
    DefinitionsScope scope;
    fixture::PortListScope ports({ { 5, "Synth A" }, { 6, "Synth B" } });
    ReadInstrumentDefinitionsText(kNameDefinitions);
    AssignFixture();
    EXPECT_EQ(CNameMgr::OutputPortIndex(6), 1);
    EXPECT_EQ(CNameMgr::OutputPortIndex(5), 0);
    EXPECT_EQ(CNameMgr::OutputPortIndex(7), -1);
    std::string name;
    EXPECT_TRUE(NameMgr().GetAssignedInstrumentName(CNameMgr::OutputPortIndex(5), 0, &name));
    EXPECT_EQ(name, "M0");
    EXPECT_FALSE(NameMgr().GetAssignedInstrumentName(CNameMgr::OutputPortIndex(7), 0, &name));
    EXPECT_EQ(name, "<default>");
}

TEST(NameMgr, InstrumentMapKeysAreCheckedAndTheMapWritesBack)
{
    DefinitionsScope scope;
    ReadInstrumentDefinitionsText(kNameDefinitions);
    NameMgr().AssignInstrument(0, 0, NamedInstrument("M3")); // a pair the file does not name keeps its instrument
    NameMgr().ReadInstrumentMapText("; comment\r\n513=Drums\r\n514=drums\n-1=M1\n16=M1\n2147483647=M1\n"
                                    "99999999999=M1\n1x=M1\n=M1\n515=Nobody\n8388351=M1\n8388368=M1\n8388367=M2\n");
    EXPECT_EQ(NameMgr().GetAssignedInstrument(2, 1), NamedInstrument("Drums"));
    EXPECT_EQ(NameMgr().GetAssignedInstrument(2, 2), GetDefaultInstrument());
    EXPECT_EQ(NameMgr().GetAssignedInstrument(0, 0), NamedInstrument("M3"));
    EXPECT_EQ(NameMgr().GetAssignedInstrument(32767, 15), NamedInstrument("M2"));
    const std::string map = NameMgr().InstrumentMapText();
    EXPECT_EQ(map, "; Brevano Instrument Assignments.\n; We recommend that you do not edit this file by hand.\n"
                   "0=M3\n513=Drums\n8388367=M2\n");

    const fs::path folder = fs::temp_directory_path() / ("brevano-instrmap-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "INSTRMAP.INI";
    std::ofstream(path) << "old\n";
    const SaveStepResponder previous = SetSaveStepResponder([](SaveStep step, int) {
        return step == SaveStep::rename ? 5 : 0;
    });
    EXPECT_FALSE(NameMgr().WriteInstrumentMap(path.string().c_str()));
    SetSaveStepResponder(previous);
    EXPECT_EQ(ReadAll(path), "old\n");
    EXPECT_TRUE(NameMgr().WriteInstrumentMap(path.string().c_str()));
    EXPECT_EQ(ReadAll(path), map);

    GetInstrumentAssignments().RemoveAll();
    EXPECT_TRUE(NameMgr().ReadInstrumentMap(path.string().c_str()));
    EXPECT_EQ(NameMgr().InstrumentMapText(), map);
    EXPECT_TRUE(NameMgr().IsInstrumentAssigned(NamedInstrument("M2")));
    NameMgr().UnassignInstrument(NamedInstrument("M2"));
    EXPECT_FALSE(NameMgr().IsInstrumentAssigned(NamedInstrument("M2")));
    EXPECT_EQ(NameMgr().GetAssignedInstrument(32767, 15), GetDefaultInstrument());
    fs::remove_all(folder);
}

TEST(NameMgr, LoadsTheUsersDefinitionsFirstAndReportsAMissingFile)
{
    FreeInstrumentDefinitions();
    const fs::path folder = fs::temp_directory_path() / ("brevano-namemgr-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "user");
    fs::create_directories(folder / "shipped");
    SetLibraryFolders((folder / "user").string(), (folder / "shipped").string());
    SetShippedDefinitionsFolder((folder / "shipped").string());
    std::vector<std::string> messages;
    const MessageBoxResponder previous = SetMessageBoxResponder(RecordMessages(messages));

    std::ofstream(folder / "user" / "MASTER.INS") << kNameDefinitions;
    std::ofstream(folder / "user" / "INSTRMAP.INI") << "9=Drums\n";
    NameMgr().LoadDefinitions();
    NameMgr().LoadDefinitions(); // loaded once however often it is asked
    EXPECT_TRUE(NameMgr().IsLoaded());
    EXPECT_EQ(GetInstrMgrHost(), &NameMgr());
    std::string name;
    EXPECT_TRUE(NameMgr().GetAssignedInstrumentName(0, 9, &name));
    EXPECT_EQ(name, "Drums");
    EXPECT_TRUE(messages.empty());
    NameMgr().FreeDefinitions();
    EXPECT_FALSE(NameMgr().IsLoaded());
    EXPECT_FALSE(InstrumentDefinitionsExist());

    // A user's copy that is no definitions file is told by its name and reason; the shipped one is read instead.
    std::ofstream(folder / "shipped" / "MASTER.INS") << kNameDefinitions;
    std::ofstream(folder / "user" / "MASTER.INS", std::ios::binary) << std::string("\0\1garbage", 9);
    NameMgr().LoadDefinitions();
    EXPECT_EQ(messages, std::vector<std::string>({ "The instrument definitions file \""
                                                   + (folder / "user" / "MASTER.INS").string()
                                                   + "\" was not read: it is not a text file. The definitions shipped "
                                                     "with the program are used." }));
    EXPECT_TRUE(NameMgr().GetAssignedInstrumentName(0, 9, &name)) << "the shipped instruments answer";
    EXPECT_EQ(name, "Drums");
    NameMgr().FreeDefinitions();
    messages.clear();
    fs::remove(folder / "shipped" / "MASTER.INS");

    // No copy of the user's and none shipped: the user is told, the built-in lists answer.
    fs::remove(folder / "user" / "MASTER.INS");
    NameMgr().LoadDefinitions();
    EXPECT_EQ(messages, std::vector<std::string>({ "The instrument definitions file, MASTER.INS, was not found" }));
    EXPECT_FALSE(NameMgr().GetAssignedInstrumentName(0, 9, &name));
    EXPECT_TRUE(NameMgr().GetPatchName(0, 9, 5, &name));
    EXPECT_EQ(name, "5");
    NameMgr().FreeDefinitions();

    SetMessageBoxResponder(previous);
    SetLibraryFolders("", "");
    SetShippedDefinitionsFolder("");
    fs::remove_all(folder);
}

namespace {

class NameMgrHost : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        ASSERT_TRUE(statusBar.Create(frame));
        const UINT indicators[] = { ID_SEPARATOR };
        ASSERT_TRUE(statusBar.SetIndicators(indicators, 1));
        frame->RecalcLayout();
    }
    void TearDown() override
    {
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        wintest::WinTest::TearDown();
    }

    CFrameWnd* frame { nullptr };
    CStatusBar statusBar;
};

} // namespace

TEST_F(NameMgrHost, StatusTextIsOneBoundedLineAndANullFormatClearsIt)
{
    CWinApp app("Host");
    app.m_pMainWnd = frame;
    NameMgr().ShowStatus("Reading %s: %d lists", "MASTER.INS", 3);
    EXPECT_STREQ(statusBar.GetPaneText(0), "Reading MASTER.INS: 3 lists");
    NameMgr().ShowStatus("%s", std::string(400, 'x').c_str());
    EXPECT_EQ(std::string(statusBar.GetPaneText(0)), std::string(255, 'x'));
    NameMgr().ShowStatus(nullptr);
    EXPECT_STREQ(statusBar.GetPaneText(0), "");
    app.m_pMainWnd = nullptr;
    NameMgr().ShowStatus("no frame to show it"); // nothing to do, nothing touched
    EXPECT_STREQ(statusBar.GetPaneText(0), "");
}

TEST_F(NameMgrHost, PortsAndMessagesComeFromTheProgram)
{
    fixture::PortListScope ports({ { 5, "Synth A" }, { 6, "Synth B" } });
    EXPECT_EQ(NameMgr().GetOutPortCount(), 2);
    EXPECT_EQ(NameMgr().GetOutPortName(1), "Synth B");
    EXPECT_EQ(NameMgr().GetOutPortName(2), "");
    EXPECT_EQ(NameMgr().GetOutPortName(-1), "");
    std::vector<MessageBoxRequest> boxes;
    const MessageBoxResponder previous = SetMessageBoxResponder([&](const MessageBoxRequest& request) {
        boxes.push_back(request);
        return IDOK;
    });
    NameMgr().ShowMessageBox("Out of memory.");
    SetMessageBoxResponder(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Out of memory.");
    EXPECT_EQ(boxes[0].type & 0xF, MB_OK);
}
