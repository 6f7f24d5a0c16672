// The Step Input window and the plain note-size palette as windows: keys typed in the window enter steps (Space a
// rest), the rule menus of the two palettes, the controls chord-symbol mode drops, and screenshots of the window in
// note and chord-symbol modes under a real X server.
#include <filesystem>
#include <memory>
#include <string>

#include "app/CNoteSize.h"
#include "app/CStepWnd.h"
#include "foundation/ResString.h"
#include "midi/TransportState.h"
#include "platform/app/PlatformInfo.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CComboBox.h"
#include "platform/win/Painting.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/XServerRun.h"

namespace {

// Resolves the link to the running executable and puts the picture in its folder, so a test and
// its rerun under the X server name the same file whatever the working directory is.
std::filesystem::path ShotPath(const char* name)
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / name;
}

// Each test starts with a stopped transport and a laid-out document attached to a window that
// exists but is not yet shown; the tests call ShowStepInput themselves.
class StepWindow : public wintest::WinTest {
protected:
    void SetUp() override
    {
        wintest::WinTest::SetUp();
        RegisterStringTable();
        // Answers message boxes with OK at once, so no test waits for a user.
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        // The transport state outlives the fixture, so it is kept here and given back in TearDown.
        m_state = GetTransportState();
        SetTransportState(kTransportStopped);
        m_doc = std::make_unique<CVesDoc>();
        // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs; the state
        // it restores has been saved by then.
        ASSERT_TRUE(m_doc->GetScore()->BuildStructure(4, 2));
        m_doc->LayoutAllPages(FALSE);
        ASSERT_TRUE(m_wnd.Create(nullptr));
        m_wnd.Attach(m_doc.get());
    }
    void TearDown() override
    {
        // The window is hidden and destroyed while the document it is attached to still exists.
        m_wnd.Hide();
        m_wnd.DestroyWindow();
        SetTransportState(m_state);
        SetMessageBoxResponder({});
        wintest::WinTest::TearDown();
    }
    HWND Item(int id) { return GetDlgItem(m_wnd.m_hWnd, id); }
    bool Visible(int id) { return IsWindowVisible(Item(id)) != FALSE; }
    std::string Text(int id)
    {
        char text[64] = {};
        GetDlgItemText(m_wnd.m_hWnd, id, text, sizeof text);
        return text;
    }
    int ComboCount(HWND dialog, int id)
    {
        return static_cast<int>(SendMessage(GetDlgItem(dialog, id), CB_GETCOUNT, 0, 0));
    }
    // CB_SETCURSEL sends the parent no notification, so the CBN_SELENDOK that a user's pick would
    // cause is sent by hand. The mode's value doubles as its index in the list.
    void PickMode(int mode)
    {
        SendMessage(Item(CStepWnd::kModeChooser), CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
        SendMessage(m_wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(CStepWnd::kModeChooser, CBN_SELENDOK),
                    reinterpret_cast<LPARAM>(Item(CStepWnd::kModeChooser)));
    }
    // Looks only at track bar (0, 0), so a step that landed elsewhere is not counted.
    int CountType(BYTE type)
    {
        int count = 0;
        for (CBarItem* item : m_doc->GetScore()->GetTrackBar(0, 0)->LiveItems()) {
            count += item->GetType() == type ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<CVesDoc> m_doc;
    // Declared after the document and therefore destroyed before it.
    CStepWnd m_wnd;
    int16_t m_state { 0 };
};

TEST_F(StepWindow, KeysTypedInTheWindowEnterSteps)
{
    m_wnd.ShowStepInput();
    EXPECT_TRUE(m_wnd.GetQueue().IsOpen());
    EXPECT_TRUE(m_wnd.OnKey(' ', 0)) << "Space is a rest here";
    EXPECT_EQ(CountType(kRestItem), 1);
    EXPECT_TRUE(m_wnd.OnKey('e', 0));
    // The letter and Enter (13) are two separate keys; the note is counted after both.
    EXPECT_TRUE(m_wnd.OnKey(13, 0));
    EXPECT_EQ(CountType(kNoteItem), 1);
    EXPECT_TRUE(m_wnd.OnKey(0x1C, 0)) << "the dialog's left arrow steps back";
    // The rest fills ticks 0 to 480 and the note starts at 480, so one step back from the note's
    // end gives 480. It is shown as measure 1, beat 2, tick 0: beats count from 1, ticks from 0.
    EXPECT_EQ(m_doc->GetCursor().time, 480);
    EXPECT_EQ(Text(CStepWnd::kMeasureShown), "1");
    EXPECT_EQ(Text(CStepWnd::kBeatShown), "2");
    EXPECT_EQ(Text(CStepWnd::kTickShown), "0");
    EXPECT_FALSE(Text(CStepWnd::kPitchShown).empty());
    m_wnd.Hide();
    EXPECT_FALSE(m_wnd.GetQueue().IsOpen()) << "hiding gives the record queue back";
}

TEST_F(StepWindow, RuleMenusAndChordSymbolMode)
{
    m_wnd.ShowStepInput();
    EXPECT_EQ(ComboCount(m_wnd.m_hWnd, CNoteSize::kDurationRule), 3);
    CNoteSize plain;
    ASSERT_TRUE(plain.Create(nullptr));
    EXPECT_EQ(ComboCount(plain.m_hWnd, CNoteSize::kDurationRule), 2) << "the plain palette has no \"Constant\"";
    plain.DestroyWindow();

    // Checked before the mode changes, since finding the controls hidden later proves nothing
    // unless they were visible first.
    EXPECT_TRUE(Visible(CStepWnd::kOptionsButton));
    EXPECT_TRUE(Visible(CNoteSize::kPercentField));
    PickMode(CStepWnd::kChordSymbols);
    EXPECT_EQ(m_wnd.GetMode(), CStepWnd::kChordSymbols);
    EXPECT_FALSE(Visible(CStepWnd::kOptionsButton));
    EXPECT_FALSE(Visible(CNoteSize::kPercentField));
    EXPECT_FALSE(Visible(CNoteSize::kVelocityRuleCombo));
    // The height is taken in chord-symbol mode and again after the return to notes, which also
    // shows that the hidden controls come back.
    RECT small {};
    m_wnd.GetWindowRect(&small);
    PickMode(CStepWnd::kNotes);
    RECT full {};
    m_wnd.GetWindowRect(&full);
    EXPECT_LT(small.bottom - small.top, full.bottom - full.top) << "the window shrinks in chord-symbol mode";
    EXPECT_TRUE(Visible(CStepWnd::kOptionsButton));
    EXPECT_TRUE(Visible(CNoteSize::kVelocityRuleCombo));
}

TEST_F(StepWindow, ScreenshotInNoteMode)
{
    // Outside the X server the test only hands its own name over and returns; the steps below are
    // for the run inside. The string must match the suite and test names, so rename them together.
    if (!InsideXServerRun()) {
        RunUnderXServer("StepWindow.ScreenshotInNoteMode", ShotPath("step-input-notes.png"));
        return;
    }
    // On another GUI platform the picture would not come from the X server.
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    m_wnd.ShowStepInput();
    m_wnd.OnKey('e', 0);
    m_wnd.OnKey(13, 0);
    ASSERT_TRUE(WaitUntilShownOnScreen(m_wnd.m_hWnd, 200));
    // Handling messages can cause more painting, so the queue is emptied and the window waited for
    // three times. Only the first wait above must succeed.
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(m_wnd.m_hWnd, 20);
    }
    EXPECT_TRUE(SaveScreenshot(m_wnd.m_hWnd, ShotPath("step-input-notes.png").c_str()));
}

TEST_F(StepWindow, ScreenshotInChordSymbolMode)
{
    if (!InsideXServerRun()) {
        RunUnderXServer("StepWindow.ScreenshotInChordSymbolMode", ShotPath("step-input-chords.png"));
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    m_wnd.ShowStepInput();
    // The mode is picked before the wait, so the picture shows the window after it has shrunk.
    PickMode(CStepWnd::kChordSymbols);
    ASSERT_TRUE(WaitUntilShownOnScreen(m_wnd.m_hWnd, 200));
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(m_wnd.m_hWnd, 20);
    }
    EXPECT_TRUE(SaveScreenshot(m_wnd.m_hWnd, ShotPath("step-input-chords.png").c_str()));
}

} // namespace
