// The progress dialog: its templates, the steps of long passes answered by the open dialog, Cancel held down
// (a pure poll of the mouse), and the wait box without a bar that ignores every setter.
#include "tests/app/AppTestSupport.h"

#include <memory>
#include <optional>
#include <string>

#include "edit/CProgressDlg.h"
#include "platform/dlg/CProgressCtrl.h"
#include "platform/dlg/DialogTemplate.h"
#include "score/BusyProgress.h"

using namespace apptest;

namespace {

// Registers the dialog templates before each test, since both FindDialogTemplate and Open look
// them up by number.
class ProgressDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(CProgressDlg::RegisterTemplates());
    }
    static std::string Text(CProgressDlg& dlg, int id)
    {
        char text[64] = {};
        ::GetWindowText(::GetDlgItem(dlg.m_hWnd, id), text, sizeof text);
        return text;
    }
    // Holds the left button down on the dialog's Cancel button.
    static void HoldCancel(CProgressDlg& dlg)
    {
        // The button is pressed and not released, and the two steps play the move and the press.
        // The caller has to release it, or the button stays down for whatever follows.
        ScriptedInput().MoveTo(::GetDlgItem(dlg.m_hWnd, CProgressDlg::kCancel), 5, 5).Press();
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
    }
};

TEST_F(ProgressDlgTest, TemplatesHaveTheirCaptionsMessagesAndControls)
{
    const struct {
        UINT id;
        const char* caption;
        const char* message;
    } cases[] = {
        { 255, "Converting MIDI File", "Converting Track:" },
        { 267, "Extracting Parts", "Extracting:" },
        { 268, "Writing MIDI File", "Writing Track:" },
    };
    for (const auto& c : cases) {
        const std::optional<DialogTemplate> t = FindDialogTemplate(c.id);
        ASSERT_TRUE(t) << c.id;
        EXPECT_EQ(t->caption, c.caption);
        EXPECT_EQ(t->cx, 134);
        EXPECT_EQ(t->cy, 72);
        std::string kinds;
        for (const DialogItemTemplate& item : t->items) {
            // A control that is none of these three, such as the bar, is expected to have no text.
            const char* expected = item.id == 2 ? "Cancel" : item.id == 3 ? c.message : item.id == 4 ? "1" : "";
            EXPECT_EQ(item.text, expected) << c.id << " control " << item.id;
            kinds += std::to_string(item.id) + " ";
        }
        // The numbers are joined in template order, so this one string checks which controls there
        // are, how many, and their order.
        EXPECT_EQ(kinds, "3 4 5 2 ") << c.id;
    }
    const std::optional<DialogTemplate> wait = FindDialogTemplate(276);
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->cx, 134);
    EXPECT_EQ(wait->cy, 46);
    // WS_CAPTION is two bits, the border and the dialog frame. Comparing with the whole mask lets
    // a box have one of them and still count as having no caption.
    EXPECT_NE(wait->style & WS_CAPTION, WS_CAPTION) << "no caption";
}

// True means go on, so a long pass can call StepProgress whether or not a dialog is open.
TEST_F(ProgressDlgTest, StepsWithNoneOpenGoOn)
{
    EXPECT_EQ(g_progressDlg, nullptr);
    EXPECT_TRUE(StepProgress());
}

TEST_F(ProgressDlgTest, CancelHeldDownStopsTheNextStepAndReleasingLetsItGoOn)
{
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Open(CProgressDlg::kConvertingMidiFile));
    EXPECT_EQ(g_progressDlg, &dlg);
    ASSERT_TRUE(dlg.HasBar());
    EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
    dlg.SetRange(0, 10);
    EXPECT_TRUE(dlg.StepIt());
    EXPECT_TRUE(StepProgress()) << "long passes step the open dialog";
    // One direct step and one through StepProgress make 2, which shows that both move the same
    // bar, by one each.
    EXPECT_EQ(::SendMessage(::GetDlgItem(dlg.m_hWnd, CProgressDlg::kBar), PBM_GETPOS, 0, 0), 2);

    HoldCancel(dlg);
    // False tells the caller to stop. SetPos gives the same answer as the two stepping calls, so a
    // pass may use whichever suits it.
    EXPECT_FALSE(dlg.StepIt());
    EXPECT_FALSE(StepProgress());
    EXPECT_FALSE(dlg.SetPos(7));
    // Cancel is not remembered: once the button is up, the next step answers true again. A pass
    // has to act on the false when it gets it.
    ScriptedInput().Release();
    EXPECT_TRUE(dlg.StepIt()) << "released before the next step";

    dlg.SetStatusInt(-3);
    EXPECT_EQ(Text(dlg, CProgressDlg::kStatus), "-3");
    dlg.SetStatusText("Violin");
    EXPECT_EQ(Text(dlg, CProgressDlg::kStatus), "Violin");
    // The argument is the number of a string resource, and 3000 is the text C.
    dlg.SetMessage(3000);
    EXPECT_EQ(Text(dlg, CProgressDlg::kMessage), "C");

    dlg.Close();
    EXPECT_EQ(g_progressDlg, nullptr);
    // Close hides the window and gives up being current but does not destroy the window, so the
    // handle is still valid here and DestroyWindow has to follow.
    EXPECT_FALSE(::IsWindowVisible(dlg.m_hWnd));
    EXPECT_TRUE(StepProgress());
    dlg.DestroyWindow();
}

TEST_F(ProgressDlgTest, TheWaitBoxIgnoresEverySetter)
{
    // Held by pointer so that the test can choose when the destructor runs and look at
    // g_progressDlg afterwards.
    auto dialog = std::make_unique<CProgressDlg>();
    CProgressDlg& dlg = *dialog;
    ASSERT_TRUE(dlg.Open(CProgressDlg::kConvertingRecording));
    EXPECT_FALSE(dlg.HasBar());
    EXPECT_EQ(g_progressDlg, &dlg);
    // The press is held across all the calls below, yet SetPos and StepIt answer true: without a
    // bar this box cannot be cancelled.
    HoldCancel(dlg);
    dlg.SetRange(0, 5);
    dlg.SetMessage(3000);
    dlg.SetStatusInt(4);
    dlg.SetStatusText("x");
    dlg.SetStatusString(3001);
    EXPECT_TRUE(dlg.SetPos(3));
    EXPECT_TRUE(dlg.StepIt());
    EXPECT_FALSE(dlg.IsCancelPressed());
    // The release is played before the window goes, so no later test starts with the button down.
    ScriptedInput().Release();
    ScriptedInput().RunStep();
    dlg.DestroyWindow();
    dialog.reset();
    EXPECT_EQ(g_progressDlg, nullptr) << "the dialog going away is no longer current";
    EXPECT_TRUE(StepProgress());
}

} // namespace
