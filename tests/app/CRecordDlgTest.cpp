// The Record Options dialog: what each click checks, enables and (after OK) stores; Cancel leaving the block as
// it was; and the split point learned from the keyboard, but not from notes played before it opened.
#include "tests/app/AppTestSupport.h"

#include <cstring>
#include <functional>
#include <vector>

#include "app/CRecordDlg.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/RecordOptions.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CButton.h"
#include "platform/dlg/CDialog.h"
#include "platform/kernel/Kernel.h"
#include "score/CPreferences.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;

// The dialog writes to the shared preferences, so the whole block is copied before each test and
// put back after it.
class RecordDlg : public apptest::AppTest {
protected:
    void SetUp() override
    {
        apptest::AppTest::SetUp();
        m_saved.assign(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
    }
    void TearDown() override
    {
        // Removed first, so no dialog opened later is answered by this test's lambda.
        SetDialogResponder({});
        std::memcpy(GetPreferences().GetBlock(), m_saved.data(), m_saved.size());
        apptest::AppTest::TearDown();
    }

private:
    std::vector<BYTE> m_saved;
};

bool Checked(HWND dlg, int id)
{
    // The third state of a check box, BST_INDETERMINATE, counts as not checked.
    return ::IsDlgButtonChecked(dlg, id) == BST_CHECKED;
}
bool Enabled(HWND dlg, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(dlg, id)) != FALSE;
}

} // namespace

// The dialog's items are 3 for splitting, 4 for the split point field, 5 for auto-transcription
// and 6 for one voice per staff. Field 4 is enabled while 3 is checked, and 6 while 5 is checked.
TEST_F(RecordDlg, ClicksCheckEnableAndStore)
{
    struct Case {
        const char* what;
        RecordOptions start;
        std::vector<int> clicks; // a negative id: the item hit the dialog gets although its box is disabled
        bool split, transcribe, oneVoice; // checks after the clicks
        bool splitFieldEnabled, oneVoiceEnabled;
    };
    const RecordOptions allOff { false, false, 60, false };
    const RecordOptions allOn { true, true, 48, true };
    // The last case shows why the order of clicks matters: 6 is cleared while it is still enabled,
    // and then clearing 5 disables it.
    const Case cases[] = {
        { "nothing clicked", allOff, {}, false, false, false, false, false },
        { "split on", allOff, { 3 }, true, false, false, true, false },
        { "split off again", allOff, { 3, 3 }, false, false, false, false, false },
        { "auto-transcribe on", allOff, { 5 }, false, true, false, false, true },
        { "one voice with transcription off turns it on", allOff, { -6 }, false, true, true, false, true },
        { "everything off", allOn, { 3, 6, 5 }, false, false, false, false, false },
    };
    for (const Case& c : cases) {
        // Each case starts from its own options, so what the previous one stored has no influence.
        SetRecordOptions(GetPreferences(), c.start);
        struct Seen {
            bool split, transcribe, oneVoice, splitField, oneVoiceEnabled;
        } seen {};
        // DoRecordOptions returns only when the dialog ends. The clicks and the readings therefore
        // have to happen inside this callback, which runs while the dialog is open.
        SetDialogResponder([&](const DialogTurn& t) {
            for (int id : c.clicks) {
                // A disabled button takes no clicks, so the hit goes straight to the dialog. For
                // -6 that is HitItem(6), which checks one voice and turns transcription on with
                // it.
                if (id < 0)
                    static_cast<CStdDlg*>(t.dialog)->HitItem(-id);
                else
                    PressDialogButton(t.hwnd, id);
            }
            // Read before OK is pressed, because the controls are gone once the dialog has closed.
            seen = { Checked(t.hwnd, 3), Checked(t.hwnd, 5), Checked(t.hwnd, 6), Enabled(t.hwnd, 4),
                     Enabled(t.hwnd, 6) };
            PressDialogButton(t.hwnd, IDOK);
        });
        EXPECT_TRUE(DoRecordOptions()) << c.what;
        EXPECT_EQ(seen.split, c.split) << c.what;
        EXPECT_EQ(seen.transcribe, c.transcribe) << c.what;
        EXPECT_EQ(seen.oneVoice, c.oneVoice) << c.what;
        EXPECT_EQ(seen.splitField, c.splitFieldEnabled) << c.what;
        EXPECT_EQ(seen.oneVoiceEnabled, c.oneVoiceEnabled) << c.what;
        const BYTE* b = GetPreferences().GetBlock();
        EXPECT_EQ(b[RecordPrefs::kSplitOn], c.split ? 1 : 0) << c.what;
        EXPECT_EQ(b[RecordPrefs::kAutoTranscribe], c.transcribe ? 1 : 0) << c.what;
        EXPECT_EQ(b[RecordPrefs::kOneVoicePerStaff], c.oneVoice ? 1 : 0) << c.what;
        // The split point survives even when its field ends up disabled: the last case still
        // stores 48.
        EXPECT_EQ(b[RecordPrefs::kSplitPoint], c.start.splitPoint) << c.what;
    }
}

// The responder changes the split box and the split point's text before cancelling, so a dialog
// that wrote to the block as it went along would be caught here.
TEST_F(RecordDlg, CancelLeavesTheBlockByteIdentical)
{
    SetRecordOptions(GetPreferences(), { false, false, 60, false });
    const std::vector<BYTE> before(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
    SetDialogResponder([](const DialogTurn& t) {
        PressDialogButton(t.hwnd, 3);
        PressDialogButton(t.hwnd, 6);
        ::SetDlgItemText(t.hwnd, 4, "G5");
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_FALSE(DoRecordOptions());
    EXPECT_EQ(std::memcmp(before.data(), GetPreferences().GetBlock(), before.size()), 0);
}

// The starting value 70 is none of the notes played, so 70 at the end means that nothing was
// learned.
TEST_F(RecordDlg, TheSplitPointIsLearnedFromTheKeyboard)
{
    struct Case {
        const char* what;
        std::vector<BYTE> notes; // played together, then released
        int expected;
    };
    const Case cases[] = {
        { "C4 played and released", { 60 }, 60 },
        { "a chord: its lowest note", { 67, 52, 64 }, 52 },
        { "played only before the dialog opened", {}, 70 },
    };
    for (const Case& c : cases) {
        // A new engine for each case, so no notes are left in a queue from the one before.
        MidiEngineScope engine { { "Synth" }, { "Keys" } };
        GetMidi()->ResetDevices(FALSE);
        SetRecordOptions(GetPreferences(), { false, true, 70, false });
        // A chord played long before the dialog opens stays unread in the queue.
        VirtualMidiInject(0, 0x90, 30, 90);
        VirtualMidiInject(0, 0x80, 30, 0);
        // One poll period lets the input side collect note 30 before the dialog exists, and the
        // wait then holds the test until a thread is waiting on the virtual clock again.
        MidiEngineScope::Advance(CMidiIn::kPollPeriodMs);
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
        // Lives outside the lambda because the responder is called several times for one dialog: a
        // first tick with nothing new, then the notes, then OK.
        int turn = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            ++turn;
            if (turn == 1) {
                // The open dialog's first tick finds nothing to learn.
                MidiEngineScope::Advance(CStdDlg::kTimerPeriod);
                return;
            }
            if (turn == 2) {
                // All notes go down before the first is released, so they count as one chord. In
                // 67, 52, 64 the lowest is neither first nor last, so taking either of those would
                // fail. A leftover 30 would also show, as it is lower still.
                for (BYTE note : c.notes)
                    VirtualMidiInject(0, 0x90, note, 80);
                for (BYTE note : c.notes)
                    VirtualMidiInject(0, 0x80, note, 0);
                // The dialog looks for notes on its timer, so the clock has to pass one period
                // before the next turn presses OK.
                MidiEngineScope::Advance(CStdDlg::kTimerPeriod);
                WaitForVirtualClockWaiters(1);
                return;
            }
            PressDialogButton(t.hwnd, IDOK);
        });
        EXPECT_TRUE(DoRecordOptions()) << c.what;
        EXPECT_EQ(GetPreferences().GetBlock()[RecordPrefs::kSplitPoint], c.expected) << c.what;
        // The lambda refers to turn and c, which end with this pass of the loop, so it is removed
        // before they do.
        SetDialogResponder({});
    }
}
