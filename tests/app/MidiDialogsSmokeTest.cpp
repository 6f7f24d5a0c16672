// Screenshots under a real X server of the MIDI Ports, Metronome and Record Options dialogs over the virtual
// device, left in the build folder for people to look at. Run normally, each test starts itself again under
// xvfb-run; they are skipped where xvfb-run is missing.
#include "tests/app/AppTestSupport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/CMetroDlg.h"
#include "app/CMidiPortsDlg.h"
#include "app/CRecordDlg.h"
#include "app/MidiDialogResources.h"
#include "midi/CMidiInPorts.h"
#include "midi/CMidiOutPorts.h"
#include "platform/app/PlatformInfo.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Painting.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/XServerRun.h"

namespace {

using fixture::MidiEngineScope;

class MidiDialogsSmoke : public apptest::AppTest {};

std::filesystem::path MidiDialogShotPath(const char* name)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / name;
}

// Shows the dialog modeless on the virtual device's ports and saves its picture.
void Shoot(CStdDlg& dlg, unsigned templateId, const std::filesystem::path& shot)
{
    ASSERT_EQ(PlatformGuiName(), "xcb");
    MidiEngineScope engine { { "Concert Grand", "Drum Machine", "String Pad" }, { "Keyboard", "Wind Controller" } };
    // Chosen: two outputs and one input; the other devices follow unselected.
    MidiOutPorts().RemoveAll();
    MidiOutPortTable().OpenByName("String Pad");
    MidiOutPortTable().OpenByName("Concert Grand");
    MidiInPorts().RemoveAll();
    MidiInPorts().OpenByName("Keyboard");
    UseRealClock();
    ASSERT_TRUE(dlg.Create(templateId));
    dlg.CenterWindow();
    dlg.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitUntilShownOnScreen(dlg.m_hWnd, 200));
    wintest::PumpPending();
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    wintest::PumpPending();
    WaitUntilShownOnScreen(dlg.m_hWnd, 20);
    EXPECT_TRUE(SaveScreenshot(dlg.m_hWnd, shot.string().c_str()));
    dlg.DestroyWindow();
    wintest::PumpPending();
    UseVirtualClock(0);
}

} // namespace

TEST_F(MidiDialogsSmoke, MidiPortsDialog)
{
    const std::filesystem::path shot = MidiDialogShotPath("smoke-midi-ports.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MidiDialogsSmoke.MidiPortsDialog", shot);
        return;
    }
    CMidiPortsDlg dlg;
    Shoot(dlg, kMidiPortsDialog, shot);
}

TEST_F(MidiDialogsSmoke, MetronomeDialog)
{
    const std::filesystem::path shot = MidiDialogShotPath("smoke-metronome.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MidiDialogsSmoke.MetronomeDialog", shot);
        return;
    }
    CMetroDlg dlg;
    Shoot(dlg, kMetronomeDialog, shot);
}

TEST_F(MidiDialogsSmoke, RecordOptionsDialog)
{
    const std::filesystem::path shot = MidiDialogShotPath("smoke-record-options.png");
    if (!InsideXServerRun()) {
        RunUnderXServer("MidiDialogsSmoke.RecordOptionsDialog", shot);
        return;
    }
    CRecordDlg dlg;
    Shoot(dlg, kRecordOptionsDialog, shot);
}
