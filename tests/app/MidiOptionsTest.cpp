// The MIDI side of start-up and the Options commands: the no-ports warnings in order with their texts, the ports
// dialog and the instrument assignment after "Choose MIDI Ports Now...", none of it without devices; the thru
// settings handed to every input port; the activity monitor from its preference; commands disabled while the
// transport runs.
#include "tests/app/AppTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ActivityMonitor.h"
#include "app/CMidiPortsDlg.h"
#include "app/MidiDialogResources.h"
#include "app/MidiOptions.h"
#include "foundation/Profile.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOut.h"
#include "midi/CMidiOutPorts.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/CListBox.h"
#include "platform/midi/VirtualMidi.h"
#include "platform/registry/Registry.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"
#include "score/TransportState.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;

// Counts the instrument assignments the start-up asks for.
class CountingMidi : public CMidi {
public:
    // Replaces the real assignment with a count, so a test can tell whether start-up asked for one
    // without any instrument being sent.
    void AssignInstruments() override { ++assignments; }
    int assignments { 0 };
};

// Gives each test a registry store in a temporary folder of its own, so that ports saved by one
// test or by the user do not reach another. StartUp runs the start-up and reports both its result
// and the number of assignments.
class MidiOptions : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        // mkdtemp writes the final name over the six X characters, so it needs a writable string,
        // and the folder is stored only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "midi-options-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The store is moved before the MIDI interface is installed and before a test writes its
        // port lists.
        SetRegistryStoreFolder(m_folder.string());
        InstallMidiInterface();
    }
    void TearDown() override
    {
        SetDialogResponder({});
        CloseMidiInterface();
        SetPortsDialogRunner({});
        // The store leaves the folder before the folder is deleted.
        SetRegistryStoreFolder(std::string());
        // With an error code remove_all reports a failure instead of throwing, so the base class
        // is still torn down.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        apptest::AppTest::TearDown();
    }

    // Runs the start-up with the engine replaced by a counting one.
    BOOL StartUp(int* assignments)
    {
        CountingMidi counting;
        CMidi* engine = SetMidi(&counting);
        const BOOL ran = StartMidiInterface();
        // The counter is a local object, so the previous engine must be back before this method
        // returns; otherwise the program would keep a pointer to a dead object.
        SetMidi(engine);
        *assignments = counting.assignments;
        return ran;
    }

private:
    std::filesystem::path m_folder;
};

// Joins the texts of the child windows in their window order, each followed by "|". A child
// without text adds a lone "|", and a text longer than 127 characters is cut.
std::string Texts(HWND dlg)
{
    std::string texts;
    for (HWND child = ::GetWindow(dlg, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char text[128] = "";
        ::GetWindowText(child, text, sizeof text);
        texts += std::string(text) + "|";
    }
    return texts;
}

// LB_SETSEL applies to list boxes with multiple selection: it adds the entry and leaves other
// selected entries alone.
void SelectEntry(HWND dlg, int id, int index)
{
    ::SendMessage(::GetDlgItem(dlg, id), LB_SETSEL, TRUE, index);
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test. The
// calls keep the order in which they were logged.
std::vector<std::string> ThruCalls()
{
    std::vector<std::string> calls;
    for (const std::string& call : VirtualMidiCalls()) {
        if (call.rfind("UpdateMidiThru", 0) == 0)
            calls.push_back(call);
    }
    return calls;
}

} // namespace

TEST_F(MidiOptions, StartUpAsksForInputsThenOutputsAndAssignsAfterAPortsDialog)
{
    // How the user answers each dialog: 'c' continue / OK, 'n' choose ports now; 278 selects the first input
    // and output when answered 'b' (both), only the second output when answered 'o'.
    struct Case {
        const char* what;
        std::string answers;
        std::vector<UINT> shown;
        BOOL ran;
        int assignments;
        int inputs, outputs;
    };
    // In the last case the user continues without inputs (280), chooses ports at the output
    // question (279) and picks an output (278). Inputs are still lacking, so 280 comes once more,
    // but 279 does not because an output now exists. In the second case one visit to the ports
    // dialog settles both questions. Instruments are assigned only where the ports dialog was run.
    const Case cases[] = {
        { "continue twice", "cc", { 280, 279 }, FALSE, 0, 0, 0 },
        { "choose ports for inputs", "nb", { 280, 278 }, TRUE, 1, 1, 1 },
        { "choose ports for outputs", "cnoc", { 280, 279, 278, 280 }, TRUE, 1, 0, 1 },
    };
    for (const Case& c : cases) {
        MidiEngineScope engine { { "O1", "O2" }, { "I1" } };
        GetPreferences().GetBlock()[kActivityMonitorPref] = 0;
        WriteProfileDword("MIDI Input Devices", "MaxInPort", 0); // nothing chosen yet
        WriteProfileDword("MIDI Output Devices", "MaxOutPort", 0);
        std::vector<UINT> shown;
        std::vector<std::string> texts;
        size_t next = 0;
        // The responder is called more than once for a dialog, so it acts on turn 0 only;
        // otherwise one dialog would use up several answers.
        SetDialogResponder([&](const DialogTurn& t) {
            if (t.turn != 0)
                return;
            shown.push_back(t.templateId);
            texts.push_back(Texts(t.hwnd));
            // Once the answers run out, further dialogs are continued. An unexpected dialog then
            // shows up as a difference in the list instead of leaving the test waiting.
            const char answer = next < c.answers.size() ? c.answers[next++] : 'c';
            if (t.templateId == kMidiPortsDialog) {
                if (answer == 'b') {
                    SelectEntry(t.hwnd, CMidiPortsDlg::kInputs, 0);
                    SelectEntry(t.hwnd, CMidiPortsDlg::kOutputs, 0);
                } else {
                    SelectEntry(t.hwnd, CMidiPortsDlg::kOutputs, 1);
                }
                PressDialogButton(t.hwnd, IDOK);
                return;
            }
            // "Choose MIDI Ports Now..." is the dialog's Cancel button and continuing is its OK
            // button, so 'n' presses IDCANCEL.
            PressDialogButton(t.hwnd, answer == 'n' ? IDCANCEL : IDOK);
        });
        // Starting at -1 keeps a count that was never written from passing as zero.
        int assignments = -1;
        EXPECT_EQ(StartUp(&assignments), c.ran) << c.what;
        // The responder refers to locals of this pass, so it is removed before they go out of
        // scope.
        SetDialogResponder({});
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(assignments, c.assignments) << c.what;
        EXPECT_EQ(MidiInPorts().GetCount(), c.inputs) << c.what;
        EXPECT_EQ(MidiOutPorts().GetCount(), c.outputs) << c.what;
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts[0].find("You have not selected any MIDI input ports.|This means recording will not work!|"
                                "Choose MIDI Ports Now...|Continue With No MIDI Input|"),
                  std::string::npos)
            << texts[0];
        // The size is tested first because a second dialog is not certain, and in the second case
        // it is the ports dialog, whose texts are different.
        if (shown.size() > 1 && shown[1] == kNoMidiOutputsDialog) {
            EXPECT_NE(texts[1].find("You have not selected any MIDI output ports.|This means you won't be able to "
                                    "hear anything play!|Choose MIDI Ports Now...|Continue With No MIDI Output|"),
                      std::string::npos)
                << texts[1];
        }
        // The interface is closed while the devices of this pass still exist, and the next pass
        // starts with it closed.
        CloseMidiInterface();
    }
}

// The first pass has no devices, so there is nothing to choose; the second has devices whose names
// are already saved. Either way start-up shows no dialog, returns FALSE and assigns nothing.
TEST_F(MidiOptions, WithoutDevicesOrWithSavedPortsNothingIsAsked)
{
    for (bool devices : { false, true }) {
        MidiEngineScope engine { devices ? std::vector<std::string> { "O1" } : std::vector<std::string> {},
                                 devices ? std::vector<std::string> { "I1" } : std::vector<std::string> {} };
        if (devices) {
            WriteProfileDword("MIDI Input Devices", "MaxInPort", 1);
            WriteProfileText("MIDI Input Devices", "0", "I1");
            WriteProfileDword("MIDI Output Devices", "MaxOutPort", 1);
            WriteProfileText("MIDI Output Devices", "0", "O1");
        }
        std::vector<UINT> shown;
        // A dialog that did appear would be noted and closed, so the test fails on the list rather
        // than hanging.
        SetDialogResponder([&](const DialogTurn& t) {
            shown.push_back(t.templateId);
            PressDialogButton(t.hwnd, IDOK);
        });
        int assignments = -1;
        EXPECT_FALSE(StartUp(&assignments)) << devices;
        EXPECT_TRUE(shown.empty()) << devices;
        EXPECT_EQ(assignments, 0);
        EXPECT_EQ(MidiInPorts().GetCount(), devices ? 1 : 0);
        EXPECT_TRUE(IsActivityMonitorRunning()) << "its preference is on by default";
        CloseMidiInterface();
        EXPECT_FALSE(IsActivityMonitorRunning());
    }
}

TEST_F(MidiOptions, TheThruSettingsReachEveryInputPort)
{
    struct Case {
        bool on, follow;
        bool toOutput;
        DWORD mode;
    };
    // Thru on gives mode 1, and follow raises it to 3. With thru off the mode is 0 and no output
    // handle is passed.
    const Case cases[] = { { true, true, true, 3 }, { false, false, false, 0 }, { true, false, true, 1 } };
    for (const Case& c : cases) {
        MidiEngineScope engine { { "O1", "O2" }, { "I1", "I2" } };
        GetPreferences().GetBlock()[kActivityMonitorPref] = 0;
        WriteProfileDword("MIDI Input Devices", "MaxInPort", 2);
        // The inputs are saved in the opposite order to the devices: port 0 is "I2" and port 1 is
        // "I1". This lets the test tell port order from device order.
        WriteProfileText("MIDI Input Devices", "0", "I2");
        WriteProfileText("MIDI Input Devices", "1", "I1");
        WriteProfileDword("MIDI Output Devices", "MaxOutPort", 1);
        WriteProfileText("MIDI Output Devices", "0", "O2");
        CPreferences::Thru thru = GetPreferences().GetThru();
        thru.on = c.on;
        thru.follow = c.follow;
        thru.port = engine.Port("O2");
        GetPreferences().SetThru(thru);
        int assignments = 0;
        StartUp(&assignments);
        EXPECT_FALSE(IsActivityMonitorRunning()) << "its preference is off";
        // Device 1 is "O2", the output saved above. Its handle is read after the start-up has
        // opened it.
        const DWORD output = c.toOutput ? MidiOutDevice(1)->GetHandle() : 0;
        std::vector<std::string> expected;
        // The calls are expected in port order, so device 1, which is "I2", comes before device 0.
        for (int input : { 1, 0 }) {
            std::ostringstream call;
            call << "UpdateMidiThru " << MidiInDevice(input)->GetHandle() << ' ' << output << ' ' << c.mode << ' '
                 << thru.channel << ' ' << thru.transposition << " -> 0";
            expected.push_back(call.str());
        }
        EXPECT_EQ(ThruCalls(), expected) << c.on << c.follow;

        // The Keyboard Thru command hands them on again (the shell has toggled the byte).
        VirtualMidiClearLog();
        EXPECT_TRUE(DoMidiOptionCommand(kCmdKeyboardThru));
        EXPECT_EQ(ThruCalls().size(), 2u);
    }
}

TEST_F(MidiOptions, CommandsWaitForTheTransport)
{
    const UINT ids[] = { kCmdMetronomeSound, kCmdRecordOptions, kCmdMidiDevices, kCmdInstruments };
    // The four commands that open dialogs are enabled only while the transport is stopped.
    // Keyboard Thru stays enabled in the three states.
    for (int16_t state : { kTransportStopped, kTransportPlaying, kTransportRecording }) {
        SetTransportState(state);
        for (UINT id : ids)
            EXPECT_EQ(IsMidiOptionEnabled(id), state == kTransportStopped ? TRUE : FALSE) << id << " " << state;
        EXPECT_TRUE(IsMidiOptionEnabled(kCmdKeyboardThru));
    }
    // The transport state is shared, so it is set back to stopped before the commands below are
    // run.
    SetTransportState(kTransportStopped);
    // An id that does not belong to these options is reported as disabled, and running it returns
    // FALSE, which means not handled.
    EXPECT_FALSE(IsMidiOptionEnabled(36205));
    EXPECT_FALSE(DoMidiOptionCommand(36205));

    // MIDI Devices runs the ports dialog; Record Options its dialog.
    MidiEngineScope engine { { "O1" }, { "I1" } };
    std::vector<UINT> shown;
    SetDialogResponder([&](const DialogTurn& t) {
        shown.push_back(t.templateId);
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    // The result tells whether the command was recognised, not how the dialog ended: it is TRUE
    // even though the responder cancels.
    EXPECT_TRUE(DoMidiOptionCommand(kCmdMidiDevices));
    EXPECT_TRUE(DoMidiOptionCommand(kCmdRecordOptions));
    EXPECT_TRUE(DoMidiOptionCommand(kCmdMetronomeSound));
    EXPECT_EQ(shown, (std::vector<UINT> { kMidiPortsDialog, kRecordOptionsDialog, kMetronomeDialog }));
}
