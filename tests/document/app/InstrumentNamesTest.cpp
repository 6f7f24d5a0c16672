// The instrument definitions reach the MIDI side: with the engine open on virtual ports, the shipped MASTER.INS
// beside the program and "General MIDI Drums" given to the second port's channel 10 in INSTRMAP.INI, the port
// lists, the patch, controller and bank choosers, note names, a voice's bank text and the MIDI data editor's
// controller list show the names; a port id the output table lacks gets the default instrument.
#include "document/CScoreWindowDoc.h"
#include "tests/app/AppTestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "InstrMgr/CLibrary.h"
#include "InstrMgr/CMenuBox.h"
#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/MidiPickers.h"
#include "items/PitchSpelling.h"
#include "midi/CMidiOutPorts.h"
#include "midi/PatchNames.h"
#include "platform/commdlg/MessageBox.h"
#include "score/CDevices.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CVesDoc.h"
#include "tests/support/MessageLog.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScriptedPicker.h"

namespace fs = std::filesystem;
using fixture::MidiEngineScope;

namespace {

constexpr int kDrumChannel = 9;

class InstrumentNames : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        m_folder = fs::temp_directory_path() / ("brevano-instrument-names-" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        SetLibraryFolders(m_folder.string(), "");
        // Port index 1 x 256 + channel 9.
        std::ofstream(m_folder / "INSTRMAP.INI") << "; Brevano Instrument Assignments.\n265=General MIDI Drums\n";
        m_previousBox = SetMessageBoxResponder(RecordMessages(messages));
    }
    void TearDown() override
    {
        SetMessageBoxResponder(m_previousBox);
        SetLibraryFolders("", "");
        fs::remove_all(m_folder);
        apptest::AppTest::TearDown();
    }

    std::string Entry(size_t row) const { return row < entries.size() ? entries[row] : "(no row)"; }

    fs::path m_folder;
    std::vector<std::string> messages;
    ScriptedPicker m_picker;
    std::vector<std::string>& entries { m_picker.entries };
    int& pick { m_picker.pick };
    int& preselected { m_picker.preselected };

private:
    MessageBoxResponder m_previousBox;
};

std::string Pitch(int key)
{
    std::string text;
    FormatPitchWithOctave(key, 0, 0, text);
    return text;
}

} // namespace

TEST_F(InstrumentNames, TheShippedFileNamesDrumsOnChannelTen)
{
    MidiEngineScope engine { { "Synth", "Drum Kit" }, {} };
    ASSERT_TRUE(NameMgr().IsLoaded()) << "loaded with the engine";
    EXPECT_TRUE(messages.empty()) << "the shipped file beside the program was found";
    const int16_t synth = engine.Port("Synth");
    const int16_t kit = engine.Port("Drum Kit");

    // Port lists: the instrument on the channel, else the port's own name.
    int16_t port = synth;
    EXPECT_FALSE(ChoosePortChannel(MidiOutPorts(), 0, 0, port, kDrumChannel));
    EXPECT_EQ(entries, (std::vector<std::string> { "1 - Synth", "2 - General MIDI Drums" }));
    EXPECT_FALSE(ChoosePortChannel(MidiOutPorts(), 0, 0, port, 0));
    EXPECT_EQ(entries, (std::vector<std::string> { "1 - Synth", "2 - Drum Kit" }));

    // Key 38: the drum kit's name on channel 10, the pitch elsewhere and on a port id the table lacks.
    const struct {
        int16_t port;
        int16_t channel;
        int32_t patch;
        std::string expected;
    } notes[] = {
        { kit, kDrumChannel, -1, "Acoustic Snare" },
        { kit, kDrumChannel, 0x01020005, "Acoustic Snare" },
        { kit, 0, -1, Pitch(38) },
        { synth, kDrumChannel, -1, Pitch(38) },
        { 99, kDrumChannel, -1, Pitch(38) },
    };
    for (const auto& n : notes) {
        char text[64];
        GetNoteName(n.port, n.channel, n.patch, 38, text, sizeof text);
        EXPECT_EQ(std::string(text), n.expected) << n.port << " " << n.channel;
    }

    // The patch picker offers the General MIDI list of the drum instrument, the chosen program in the value.
    pick = 1;
    int32_t patch = -1;
    EXPECT_TRUE(ChoosePatch(0, 0, kit, kDrumChannel, patch, FALSE));
    ASSERT_EQ(entries.size(), 128u);
    EXPECT_EQ(Entry(0).substr(Entry(0).find_first_not_of(' ')), "Acoustic grand piano: 1");
    EXPECT_NE(Entry(127).find("Gunshot: 128"), std::string::npos);
    EXPECT_EQ(patch, 1);

    // The controller chooser: the "Standard" list's names.
    pick = -1;
    int16_t controller = 7;
    EXPECT_FALSE(ChooseController(0, 0, kit, kDrumChannel, controller));
    ASSERT_EQ(entries.size(), 128u);
    EXPECT_EQ(Entry(7), "  7. Volume");
    EXPECT_EQ(Entry(4), "  4. Foot Controller");
    EXPECT_EQ(preselected, 7);

    // The drum instrument has one patch list, for any bank: its bank chooser offers "None" alone, and a voice's
    // bank has no name.
    int32_t bank = 3;
    EXPECT_FALSE(ChooseInstrument(MidiOutPorts(), 0, 0, kit, kDrumChannel, bank));
    EXPECT_EQ(entries, std::vector<std::string> { "None" });
    EXPECT_EQ(preselected, -1);
    CScoreWindowDoc doc;
    ASSERT_TRUE(doc.GetScore()->BuildStructure(1, 1));
    CTrack* track = doc.GetScore()->GetTrack(0);
    track->SetVoiceDevice(0, kit);
    track->SetVoiceChannel(0, kDrumChannel);
    track->SetVoicePatch(0, 0x01020005); // MSB 1, LSB 2: bank 130
    char text[64];
    EXPECT_FALSE(track->GetVoiceBankText(0, text, sizeof text));
    EXPECT_STREQ(text, "130");
}

TEST_F(InstrumentNames, TheUsersCopyComesFirstAndNamesItsBanks)
{
    std::ofstream(m_folder / "MASTER.INS") << ".Patch Names\n[Bank Zero]\n0=Zero piano\n[Bank 130]\n5=Deep pad\n"
                                              "[Loose]\n5=Loose pad\n"
                                              ".Controller Names\n[Mine]\n7=Level\n"
                                              ".Instrument Definitions\n[Pads]\nPatch[0]=Bank Zero\n"
                                              "Patch[130]=Bank 130\nPatch[*]=Loose\nControl=Mine\n";
    std::ofstream(m_folder / "INSTRMAP.INI") << "1=Pads\n265=General MIDI Drums\n";
    MidiEngineScope engine { { "Synth", "Drum Kit" }, {} };
    EXPECT_TRUE(messages.empty());
    const int16_t synth = engine.Port("Synth");
    const int16_t kit = engine.Port("Drum Kit");

    // Not the shipped file: the drum instrument is unknown there, so the port shows its own name.
    EXPECT_EQ(NumberedPortText(MidiOutPorts(), 1, kDrumChannel), "2 - Drum Kit");
    EXPECT_EQ(NumberedPortText(MidiOutPorts(), 0, 1), "1 - Pads");

    // The bank chooser: "None" for the any-bank list first, then the banks by their lists' names.
    pick = 2;
    int32_t bank = 0;
    EXPECT_TRUE(ChooseInstrument(MidiOutPorts(), 0, 0, synth, 1, bank));
    EXPECT_EQ(entries, (std::vector<std::string> { "None", "Bank Zero", "Bank 130" }));
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(bank, 130);

    // Patch names by bank; a plain program selects no bank and takes the any-bank list.
    const struct {
        int32_t patch;
        const char* name;
    } patches[] = { { 5, "Loose pad" }, { 0x01020005, "Deep pad" }, { 0x00000100, "Zero piano" }, { 0x00000105, "5" } };
    for (const auto& p : patches) {
        char text[64];
        EXPECT_TRUE(LookupPatchName(synth, 1, p.patch, text, sizeof text)) << p.patch;
        EXPECT_STREQ(text, p.name) << p.patch;
    }
    for (int32_t none : { -1, 128, 200, 255 }) {
        char text[64] = "?";
        EXPECT_FALSE(LookupPatchName(synth, 1, none, text, sizeof text)) << none;
        EXPECT_STREQ(text, "") << none;
    }
    EXPECT_EQ(FindPatchNumber(synth, 1, "Loose pad"), 5);
    EXPECT_EQ(FindPatchNumber(synth, 1, "deep pad"), 0x01020005);
    EXPECT_EQ(FindPatchNumber(synth, 1, "Nobody"), -1);
    EXPECT_EQ(FindPatchNumber(kit, 1, "Loose pad"), -1) << "another port's instrument";

    // A voice's bank: its text names the list, and setting one re-encodes the patch by the instrument's method.
    CScoreWindowDoc doc;
    ASSERT_TRUE(doc.GetScore()->BuildStructure(1, 1));
    CTrack* track = doc.GetScore()->GetTrack(0);
    track->SetVoiceDevice(0, synth);
    track->SetVoiceChannel(0, 1);
    track->SetVoicePatch(0, 5);
    char text[64];
    EXPECT_FALSE(track->GetVoiceBankText(0, text, sizeof text));
    EXPECT_STREQ(text, "");
    track->SetVoiceBank(0, 130);
    EXPECT_EQ(track->GetVoicePatch(0), 0x01020005);
    EXPECT_TRUE(track->GetVoiceBankText(0, text, sizeof text));
    EXPECT_STREQ(text, "130 - Bank 130");
    track->SetVoiceBank(0, -1);
    EXPECT_EQ(track->GetVoicePatch(0), 5) << "no bank: the plain program";

    // Controllers the user's list names, the others by their standard names.
    char name[64];
    GetControllerName(synth, 1, 7, name, sizeof name);
    EXPECT_STREQ(name, "Level");
    GetControllerName(synth, 1, 64, name, sizeof name);
    EXPECT_STREQ(name, "Sustain Pedal");
}

TEST_F(InstrumentNames, AMissingFileIsReportedAndTheNamesAreNumbers)
{
    const fs::path empty = m_folder / "nothing shipped";
    fs::create_directories(empty);
    SetShippedDefinitionsFolder(empty.string());
    {
        MidiEngineScope engine { { "Synth", "Drum Kit" }, {} };
        EXPECT_EQ(messages, std::vector<std::string> { "The instrument definitions file, MASTER.INS, was not found" });
        EXPECT_EQ(NumberedPortText(MidiOutPorts(), 1, kDrumChannel), "2 - Drum Kit");
        char text[64];
        GetNoteName(engine.Port("Drum Kit"), kDrumChannel, -1, 38, text, sizeof text);
        EXPECT_EQ(std::string(text), Pitch(38));
        EXPECT_TRUE(LookupPatchName(engine.Port("Synth"), 0, 5, text, sizeof text));
        EXPECT_STREQ(text, "5");
    }
    EXPECT_FALSE(NameMgr().IsLoaded()) << "freed with the engine";
    SetShippedDefinitionsFolder("");
}
