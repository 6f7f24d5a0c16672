// The MIDI Ports dialog over three outputs and two inputs: chosen ports listed first and selected, Move to Top
// keeping the order of the selected outputs, OK rebuilding the tables, the saved lists and the remapping port,
// the no-outputs warning going back to the lists as left, and Cancel leaving the tables and open devices alone.
#include "tests/app/AppTestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/CMidiPortsDlg.h"
#include "app/MidiDialogResources.h"
#include "foundation/Profile.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOut.h"
#include "midi/CMidiOutPorts.h"
#include "platform/app/CWinApp.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/dlg/CListBox.h"
#include "platform/midi/MidiBackend.h"
#include "platform/registry/Registry.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;

class MidiPortsDlg : public apptest::AppTest {
protected:
    // The registry store is pointed at a fresh temporary folder before the engine is built, so the
    // port lists the dialog saves stay out of the user's settings and out of the other tests.
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "ports-dlg-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, which is why it gets the string's
        // own buffer and the folder is taken from the string afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        SetRegistryStoreFolder(m_folder.string());
        engine = std::make_unique<MidiEngineScope>(std::vector<std::string> { "O1", "O2", "O3" },
                                                   std::vector<std::string> { "I1", "I2" });
        // Chosen: output O2 and input I1.
        MidiOutPorts().RemoveAll();
        // Both tables are emptied before one port is opened in each, so the tests start from the
        // same choice whatever the engine opened by itself.
        MidiInPorts().RemoveAll();
        MidiOutPortTable().OpenByName("O2");
        MidiInPorts().OpenByName("I1");
    }
    // The engine goes while the store still points at the temporary folder, and the folder is
    // deleted last. The error_code form of remove_all reports a failure without throwing out of
    // the teardown.
    void TearDown() override
    {
        SetDialogResponder({});
        engine.reset();
        SetRegistryStoreFolder(std::string());
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        apptest::AppTest::TearDown();
    }

    // Held by pointer so that a test can swap it for an engine without ports halfway through.
    std::unique_ptr<MidiEngineScope> engine;

private:
    std::filesystem::path m_folder;
};

// A list box row as the user sees it: its text and whether it is selected.
struct Entry {
    std::string name;
    bool selected;
    bool operator==(const Entry&) const = default;
};
// Lets a failed comparison print rows readably, for example "O2*" for a selected O2.
std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << e.name << (e.selected ? "*" : "");
}

// Rows come back in list order, so one comparison checks the order and the selection together.
std::vector<Entry> Entries(HWND dlg, int id)
{
    const HWND list = ::GetDlgItem(dlg, id);
    std::vector<Entry> entries;
    const int count = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[64] = "";
        ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        // LB_GETSEL answers a negative number on error, so only a positive answer counts as
        // selected.
        entries.push_back({ text, ::SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0 });
    }
    return entries;
}

// The index is a row of the list as it stands now, not a device number; after a Move to Top the
// same index can mean another port.
void SelectPort(HWND dlg, int id, int index, bool on)
{
    ::SendMessage(::GetDlgItem(dlg, id), LB_SETSEL, on ? TRUE : FALSE, index);
}

// Goes from table position to port id and from id to name, because the position says only where
// the port stands among the chosen ones.
std::vector<std::string> TableNames(const CDevices& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.GetCount(); ++i) {
        char name[64];
        table.GetPortName(table.GetPortId(i), name, sizeof name);
        names.push_back(name);
    }
    return names;
}

// Indexed by device, not by table position: with the three outputs here, the flags stand for O1,
// O2 and O3 whatever order the dialog lists them in.
std::vector<bool> OpenOutputs()
{
    std::vector<bool> open;
    for (int i = 0; i < MidiOutDeviceCount(); ++i)
        open.push_back(MidiOutDevice(i)->IsOpen());
    return open;
}

// Walks every direct child window, so button captions are collected along with the static texts,
// which the warning test relies on. The bar after each text keeps a search from matching across
// two controls.
std::string StaticTexts(HWND dlg)
{
    std::string texts;
    for (HWND child = ::GetWindow(dlg, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char text[128] = "";
        ::GetWindowText(child, text, sizeof text);
        texts += std::string(text) + "|";
    }
    return texts;
}

// Stands in for the main window and notes the command ids that reach it, so a test can tell
// whether the dialog sent a command and which.
class CommandWindow : public CWnd {
public:
    std::vector<UINT> commands;

protected:
    // The low word of wParam is the command id. TRUE reports the command as handled.
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(static_cast<DWORD>(wParam)));
        return TRUE;
    }
};

class PortsTestApp : public CWinApp {
public:
    PortsTestApp() : CWinApp("Ports Test") {}
};

} // namespace

TEST_F(MidiPortsDlg, ChosenPortsComeFirstMoveToTopKeepsOrderAndOkRebuildsEverything)
{
    std::vector<Entry> inputs, outputs, moved;
    // The outputs open as O2, O1, O3, so rows 1 and 2 are O1 and O3. Selecting those two and
    // dropping O2 makes Move to Top put two rows ahead of one, which shows whether their order is
    // kept.
    SetDialogResponder([&](const DialogTurn& t) {
        inputs = Entries(t.hwnd, CMidiPortsDlg::kInputs);
        outputs = Entries(t.hwnd, CMidiPortsDlg::kOutputs);
        SelectPort(t.hwnd, CMidiPortsDlg::kOutputs, 0, false); // O2 off
        SelectPort(t.hwnd, CMidiPortsDlg::kOutputs, 1, true);  // O1
        SelectPort(t.hwnd, CMidiPortsDlg::kOutputs, 2, true);  // O3
        SelectPort(t.hwnd, CMidiPortsDlg::kInputs, 1, true);   // I2 as well
        PressDialogButton(t.hwnd, CMidiPortsDlg::kMoveToTop);
        moved = Entries(t.hwnd, CMidiPortsDlg::kOutputs);
        PressDialogButton(t.hwnd, IDOK);
    });
    // The result is FALSE after OK and TRUE after Cancel, the reverse of DoMetronomeSound.
    EXPECT_FALSE(RunMidiPortsDialog());
    EXPECT_EQ(inputs, (std::vector<Entry> { { "I1", true }, { "I2", false } }));
    EXPECT_EQ(outputs, (std::vector<Entry> { { "O2", true }, { "O1", false }, { "O3", false } }));
    EXPECT_EQ(moved, (std::vector<Entry> { { "O1", true }, { "O3", true }, { "O2", false } }));

    EXPECT_EQ(TableNames(MidiOutPorts()), (std::vector<std::string> { "O1", "O3" }));
    EXPECT_EQ(MidiOutPorts().GetPortId(0), engine->Port("O1"));
    // O2 was open when the dialog started, so OK has to close it as well as open O1 and O3.
    EXPECT_EQ(OpenOutputs(), (std::vector<bool> { true, false, true }));
    EXPECT_EQ(TableNames(MidiInPorts()), (std::vector<std::string> { "I1", "I2" }));
    EXPECT_EQ(ReadProfileDword("MIDI Output Devices", "MaxOutPort", 0), 2u);
    char saved[64] = "";
    // The saved entries are numbered from 0 and the Max value is a count, so with two outputs
    // chosen the entry "1" is the second, O3.
    ReadProfileText("MIDI Output Devices", "1", saved, sizeof saved);
    EXPECT_STREQ(saved, "O3");
    EXPECT_EQ(ReadProfileDword("MIDI Input Devices", "MaxInPort", 0), 2u);
    // The remapping port follows the first chosen output, here O1, and its channel goes to 0.
    EXPECT_EQ(GetPreferences().GetRemapPort(), engine->Port("O1"));
    EXPECT_EQ(GetPreferences().GetRemapChannel(), 0);
}

TEST_F(MidiPortsDlg, WithoutAnyPortTheDialogSaysHowToGetOneInsteadOfShowingEmptyLists)
{
    struct Seen {
        bool listsShown { false };
        bool noteShown { false };
        std::string note;
    };
    // Builds a responder that fills the given Seen and cancels. It keeps only a reference, so the
    // Seen must outlive the dialog run.
    auto look = [](Seen& seen) {
        return [&seen](const DialogTurn& t) {
            // True only if both lists are visible; the note is checked separately.
            seen.listsShown = ::IsWindowVisible(::GetDlgItem(t.hwnd, CMidiPortsDlg::kInputs)) &&
                              ::IsWindowVisible(::GetDlgItem(t.hwnd, CMidiPortsDlg::kOutputs));
            seen.noteShown = ::IsWindowVisible(::GetDlgItem(t.hwnd, CMidiPortsDlg::kNoPorts));
            char text[512] = {};
            ::GetDlgItemText(t.hwnd, CMidiPortsDlg::kNoPorts, text, sizeof text);
            seen.note = text;
            PressDialogButton(t.hwnd, IDCANCEL);
        };
    };
    Seen withPorts;
    SetDialogResponder(look(withPorts));
    EXPECT_TRUE(RunMidiPortsDialog());
    EXPECT_TRUE(withPorts.listsShown);
    EXPECT_FALSE(withPorts.noteShown);

    // The old engine is destroyed first, since a plain assignment would build the second one while
    // the first was still alive.
    engine.reset();
    engine = std::make_unique<MidiEngineScope>(std::vector<std::string> {}, std::vector<std::string> {});
    MidiOutPorts().RemoveAll();
    MidiInPorts().RemoveAll();
    // No sequencer behind the driver: a MIDI system without a single port (only the virtual device can be one) is
    // told to connect a synthesizer instead, below.
    SetMidiBackend(MakeNoMidiBackend());
    Seen without;
    SetDialogResponder(look(without));
    EXPECT_TRUE(RunMidiPortsDialog());
    EXPECT_FALSE(without.listsShown);
    EXPECT_TRUE(without.noteShown);
    // Without any port the sequencer itself is missing: the note says what to install before any synthesizer.
    EXPECT_NE(without.note.find("No MIDI sequencer was found"), std::string::npos) << without.note;
    EXPECT_NE(without.note.find("alsa-utils"), std::string::npos) << without.note;
    EXPECT_NE(without.note.find("fluidsynth -a pulseaudio -m alsa_seq"), std::string::npos) << without.note;

    // OK there asks nothing more: the lists it would ask about are not shown.
    std::vector<UINT> shown;
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn != 0)
            return;
        shown.push_back(t.templateId);
        // Any other dialog that opened would be cancelled and leave its template id in the list,
        // so an unwanted question fails the comparison below instead of keeping the test waiting.
        PressDialogButton(t.hwnd, t.templateId == kMidiPortsDialog ? IDOK : IDCANCEL);
    });
    EXPECT_FALSE(RunMidiPortsDialog());
    EXPECT_EQ(shown, (std::vector<UINT> { kMidiPortsDialog }));
}

TEST_F(MidiPortsDlg, OkWithTheSamePortsChosenPastesNoThruSettings)
{
    PortsTestApp app;
    CommandWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // The dialog's command reaches the window through the application object, so the test sets one
    // up with the recorder as its main window.
    app.m_pMainWnd = &main;
    // The thru settings are read, changed in one field and written back, so the rest keep their
    // values.
    CPreferences::Thru thru = GetPreferences().GetThru();
    thru.follow = true;
    GetPreferences().SetThru(thru);
    // Unchanged, then another output chosen as well.
    for (const bool another : { false, true }) {
        SetDialogResponder([&](const DialogTurn& t) {
            if (t.turn != 0)
                return;
            if (another)
                SelectPort(t.hwnd, CMidiPortsDlg::kOutputs, 1, true);
            PressDialogButton(t.hwnd, IDOK);
        });
        EXPECT_FALSE(RunMidiPortsDialog());
        EXPECT_EQ(main.commands, another ? std::vector<UINT> { 4309 } : std::vector<UINT> {}) << another;
    }
    // The application object still holds the window's address, so the pointer is cleared before
    // the window goes.
    app.m_pMainWnd = nullptr;
    main.DestroyWindow();
}

TEST_F(MidiPortsDlg, NoOutputsWarnsAndChoosingAgainReturnsToTheListsAsLeft)
{
    // Port 7 belongs to none of the three outputs, so any rewriting of the remapping port would
    // show at the end.
    GetPreferences().SetRemapTarget(7, 5);
    std::vector<UINT> shown;
    std::string warning;
    std::vector<Entry> back;
    // One responder serves both dialogs, and the template id tells them apart. Each dialog counts
    // its turns from 0, so the warning gets its answer although it opens in the middle of the
    // ports dialog's first turn.
    SetDialogResponder([&](const DialogTurn& t) {
        if (t.turn != 0)
            return;
        shown.push_back(t.templateId);
        if (t.templateId == kNoMidiOutputsDialog) {
            warning = StaticTexts(t.hwnd);
            PressDialogButton(t.hwnd, IDCANCEL); // "Choose MIDI Ports Now..."
            return;
        }
        if (shown.size() == 1) {
            SelectPort(t.hwnd, CMidiPortsDlg::kOutputs, 0, false);
            SelectPort(t.hwnd, CMidiPortsDlg::kInputs, 1, true);
            // This call comes back only after the warning has opened and been answered: the
            // responder is entered again inside it and adds the second id to the shown list. What
            // is read next is therefore the state after the user was sent back.
            PressDialogButton(t.hwnd, IDOK);
            // Still open: the warning sent the user back.
            back = Entries(t.hwnd, CMidiPortsDlg::kOutputs);
            // A made-up row marks where the outputs end and the inputs begin, so both lists fit in
            // one comparison.
            back.push_back({ "inputs:", false });
            for (const Entry& e : Entries(t.hwnd, CMidiPortsDlg::kInputs))
                back.push_back(e);
            PressDialogButton(t.hwnd, IDCANCEL);
        }
    });
    EXPECT_TRUE(RunMidiPortsDialog()) << "cancelled";
    EXPECT_EQ(shown, (std::vector<UINT> { kMidiPortsDialog, kNoMidiOutputsDialog }));
    EXPECT_NE(warning.find("You have not selected any MIDI output ports."), std::string::npos) << warning;
    EXPECT_NE(warning.find("This means you won't be able to hear anything play!"), std::string::npos);
    EXPECT_NE(warning.find("Choose MIDI Ports Now..."), std::string::npos);
    EXPECT_NE(warning.find("Continue With No MIDI Output"), std::string::npos);
    EXPECT_EQ(
        back,
        (std::vector<Entry> {
            { "O2", false }, { "O1", false }, { "O3", false }, { "inputs:", false }, { "I1", true }, { "I2", true } }));
    // Cancel: the tables, their open devices, the saved lists and the remapping port as before.
    EXPECT_EQ(TableNames(MidiOutPorts()), (std::vector<std::string> { "O2" }));
    EXPECT_EQ(TableNames(MidiInPorts()), (std::vector<std::string> { "I1" }));
    EXPECT_EQ(OpenOutputs(), (std::vector<bool> { false, true, false }));
    EXPECT_TRUE(MidiInDevice(0)->IsOpen());
    EXPECT_FALSE(MidiInDevice(1)->IsOpen());
    // The default of 99 comes back only if no count was ever stored, so this shows that Cancel
    // saved nothing.
    EXPECT_EQ(ReadProfileDword("MIDI Output Devices", "MaxOutPort", 99), 99u);
    EXPECT_EQ(GetPreferences().GetRemapPort(), 7);
}

TEST_F(MidiPortsDlg, ContinuingWithNoOutputsEmptiesTheTableAndTheSecondThruFlagPastesTheThruSettings)
{
    for (bool follow : { true, false }) {
        PortsTestApp app;
        CommandWindow main;
        ASSERT_TRUE(main.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        app.m_pMainWnd = &main;
        CPreferences::Thru thru = GetPreferences().GetThru();
        thru.follow = follow;
        GetPreferences().SetThru(thru);
        // The first pass ends with an empty table, so O2 is opened again for the second. Without
        // it row 0 would not be a chosen port, and dropping it would change nothing.
        if (MidiOutPorts().GetCount() == 0)
            MidiOutPortTable().OpenByName("O2");
        SetDialogResponder([&](const DialogTurn& t) {
            if (t.turn != 0)
                return;
            if (t.templateId == kNoMidiOutputsDialog) {
                // In the warning OK means going on without outputs, while Cancel leads back to the
                // lists.
                PressDialogButton(t.hwnd, IDOK); // "Continue With No MIDI Output"
                return;
            }
            SelectPort(t.hwnd, CMidiPortsDlg::kOutputs, 0, false);
            PressDialogButton(t.hwnd, IDOK);
        });
        EXPECT_FALSE(RunMidiPortsDialog());
        EXPECT_EQ(MidiOutPorts().GetCount(), 0);
        EXPECT_EQ(OpenOutputs(), (std::vector<bool> { false, false, false }));
        EXPECT_EQ(GetPreferences().GetRemapPort(), 0) << "no output: port 0";
        // The ports change in both passes, so the flag alone decides whether the command is sent.
        EXPECT_EQ(main.commands, follow ? std::vector<UINT> { 4309 } : std::vector<UINT> {}) << follow;
        app.m_pMainWnd = nullptr;
        main.DestroyWindow();
    }
}
