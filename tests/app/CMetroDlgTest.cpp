// The Metronome dialog over the virtual device: every change stored, a channel or device change refilling its
// lists, the Test button's four clicks on the 60-per-second clock, Cancel restoring the whole block, and notes and
// velocities learned from the keyboard into the focused control, but not from notes played before it opened.
#include "tests/app/AppTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "app/CMetroDlg.h"
#include "foundation/Ticks.h"
#include "items/PitchSpelling.h"
#include "midi/CMidi.h"
#include "midi/CMidiIn.h"
#include "midi/EngineLinks.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/kernel/Kernel.h"
#include "platform/win/Window.h"
#include "score/CPreferences.h"
#include "tests/support/MidiEngineScope.h"

namespace {

using fixture::MidiEngineScope;

class MetroDlg : public apptest::AppTest {
protected:
    // The responders in these tests capture locals by reference, so the last one is dropped here,
    // where it runs even after a failed ASSERT has left the test early.
    void TearDown() override
    {
        SetDialogResponder({});
        apptest::AppTest::TearDown();
    }
};

int ComboCount(HWND dlg, int id)
{
    return static_cast<int>(::SendMessage(::GetDlgItem(dlg, id), CB_GETCOUNT, 0, 0));
}
int ComboSel(HWND dlg, int id)
{
    return static_cast<int>(::SendMessage(::GetDlgItem(dlg, id), CB_GETCURSEL, 0, 0));
}
std::string ComboText(HWND dlg, int id, int index)
{
    // CB_GETLBTEXT is told no buffer size, so an entry read this way has to fit in 64 characters
    // with its terminator.
    char text[64] = "";
    ::SendMessage(::GetDlgItem(dlg, id), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

// One short message with the 60-per-second tick at which it was sent; the defaulted comparison
// lets a whole recording be checked against a list in one step.
struct Timed {
    DWORD at;
    uint8_t status, note, velocity;
    bool operator==(const Timed&) const = default;
};

} // namespace

TEST_F(MetroDlg, EveryChangeIsStoredAndAChannelOrDeviceChangeRefillsItsLists)
{
    MidiEngineScope engine { { "Synth", "Drums" }, { "Keys" } };
    // The fields run note, velocity, duration, port, channel. Channels count from 0 here, so 9 is
    // what a musician calls channel 10.
    GetPreferences().SetClick(0, { 70, 100, 50, engine.Port("Synth"), 9 });
    struct Seen {
        int devices, notes, deviceSel, noteSel, channelSel;
        std::string firstDevice, secondDevice;
    } seen {};
    // The channel is chosen before the device and the note last, so the choices are read back
    // after the refills. A refill that added to the old entries instead of replacing them would
    // show up as 4 devices or 256 notes.
    SetDialogResponder([&](const DialogTurn& t) {
        ::SetDlgItemText(t.hwnd, 7, "99");
        ChooseComboEntry(::GetDlgItem(t.hwnd, 3), 3); // channel 4
        ChooseComboEntry(::GetDlgItem(t.hwnd, 4), 1); // the second port
        ChooseComboEntry(::GetDlgItem(t.hwnd, 6), 64);
        seen = { ComboCount(t.hwnd, 4), ComboCount(t.hwnd, 6),   ComboSel(t.hwnd, 4),    ComboSel(t.hwnd, 6),
                 ComboSel(t.hwnd, 3),   ComboText(t.hwnd, 4, 0), ComboText(t.hwnd, 4, 1) };
        PressDialogButton(t.hwnd, IDOK);
    });
    EXPECT_TRUE(DoMetronomeSound());
    EXPECT_EQ(seen.devices, 2);
    EXPECT_EQ(seen.firstDevice, "1 - Synth");
    EXPECT_EQ(seen.secondDevice, "2 - Drums");
    EXPECT_EQ(seen.notes, 128);
    EXPECT_EQ(seen.channelSel, 3);
    EXPECT_EQ(seen.deviceSel, 1) << "the device list refilled with the stored port selected";
    EXPECT_EQ(seen.noteSel, 64);
    const CPreferences::Click click = GetPreferences().GetClick(0);
    EXPECT_EQ(click.velocity, 99);
    EXPECT_EQ(click.channel, 3);
    EXPECT_EQ(click.port, engine.Port("Drums"));
    EXPECT_EQ(click.note, 64);
    // The responder touches no duration, so the 50 set above must survive the storing of the other
    // fields.
    EXPECT_EQ(click.duration, 50);
}

TEST_F(MetroDlg, TheInstrumentOnTheClickChannelNamesThePortAndTheNotes)
{
    MidiEngineScope engine { { "Synth", "Drums" }, {} };
    CInstrument* drums = nullptr;
    ASSERT_TRUE(FindInstrument(GetInstrumentList(), "General MIDI Drums", &drums)) << "the shipped definitions";
    // The drums go on the second port and channel 9, the very pair the click uses; both device and
    // note names depend on that match.
    NameMgr().AssignInstrument(1, 9, drums);
    GetPreferences().SetClick(0, { 38, 100, 50, engine.Port("Drums"), 9 });
    std::vector<std::string> seen;
    SetDialogResponder([&](const DialogTurn& t) {
        // Note entries sit at their note number, so entry 38 is note 38 and entry 60 is note 60.
        seen = { ComboText(t.hwnd, 4, 0), ComboText(t.hwnd, 4, 1), ComboText(t.hwnd, 6, 38), ComboText(t.hwnd, 6, 60) };
        ChooseComboEntry(::GetDlgItem(t.hwnd, 3), 0); // channel 1: the drums are not there
        seen.push_back(ComboText(t.hwnd, 4, 1));
        seen.push_back(ComboText(t.hwnd, 6, 38));
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_FALSE(DoMetronomeSound());
    std::string d2;
    // The expected plain name comes from the formatter itself, so the test doesn't fix a spelling
    // or octave numbering of its own.
    FormatPitchWithOctave(38, 0, 0, d2);
    EXPECT_EQ(seen, (std::vector<std::string> { "1 - Synth", "2 - General MIDI Drums", "Acoustic Snare", "Hi Bongo",
                                                "2 - Drums", d2 }));
}

TEST_F(MetroDlg, TestPlaysFourClicksOnTheSixtiethsClock)
{
    MidiEngineScope engine { { "Synth" }, {} };
    // Click 0 is the accented one and click 1 the unaccented one. Different notes, velocities and
    // durations make it plain in the recording which settings each message came from.
    GetPreferences().SetClick(0, { 76, 120, 50, 0, 9 });
    GetPreferences().SetClick(1, { 77, 80, 40, 0, 9 });
    std::vector<Timed> sent;
    // The recorder replaces the program's sender and writes to a local vector, so the previous
    // sender has to be put back before this test returns.
    const ShortMessageSender previous = SetShortMessageSender([&](int16_t, uint8_t s, uint8_t d1, uint8_t d2) {
        sent.push_back({ GetTicks60(), s, d1, d2 });
    });
    SetDialogResponder([](const DialogTurn& t) {
        // The first turn only presses Test; OK waits for a later turn, so the dialog is still open
        // while the clicks play.
        if (t.turn == 0) {
            apptest::ClockTender tender;
            PressDialogButton(t.hwnd, CMetroDlg::kTest);
        } else {
            PressDialogButton(t.hwnd, IDOK);
        }
    });
    EXPECT_TRUE(DoMetronomeSound());
    // Restored ahead of the ASSERT below, which would leave the function on failure with the
    // recorder still installed.
    SetShortMessageSender(previous);
    ASSERT_EQ(sent.size(), 8u);
    // Times are taken relative to the first message. The gap of 16 runs from the end of one click
    // to the start of the next, so the second starts at 3 + 16 = 19 and the third at 19 + 2 + 16 =
    // 37. Each click ends with a note-on of velocity 0, not a note-off status.
    const DWORD t0 = sent[0].at;
    // Accented for 50 ms: 3 sixtieths; unaccented for 40 ms: 2; 16 between clicks.
    const std::vector<Timed> expected = {
        { t0, 0x99, 76, 120 },     { t0 + 3, 0x99, 76, 0 },  { t0 + 19, 0x99, 77, 80 }, { t0 + 21, 0x99, 77, 0 },
        { t0 + 37, 0x99, 77, 80 }, { t0 + 39, 0x99, 77, 0 }, { t0 + 55, 0x99, 77, 80 }, { t0 + 57, 0x99, 77, 0 },
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(MetroDlg, CancelPutsTheWholeBlockBack)
{
    MidiEngineScope engine { { "Synth", "Drums" }, {} };
    // A copy of the raw bytes is compared, so a change left behind in a field the responder never
    // touched would be noticed too.
    const std::vector<BYTE> before(GetPreferences().GetBlock(), GetPreferences().GetBlock() + CPreferences::kBlockSize);
    SetDialogResponder([](const DialogTurn& t) {
        ChooseComboEntry(::GetDlgItem(t.hwnd, 9), 0);
        ChooseComboEntry(::GetDlgItem(t.hwnd, 10), 1);
        ::SetDlgItemText(t.hwnd, 14, "200");
        ::SetDlgItemText(t.hwnd, 7, "5");
        PressDialogButton(t.hwnd, IDCANCEL);
    });
    EXPECT_FALSE(DoMetronomeSound());
    EXPECT_EQ(std::memcmp(before.data(), GetPreferences().GetBlock(), before.size()), 0);
}

TEST_F(MetroDlg, TheFocusedControlLearnsFromTheKeyboard)
{
    struct Case {
        const char* what;
        int focus;
        std::vector<std::pair<BYTE, BYTE>> chord; // (note, velocity), played together and released
        int note, velocity;                       // the unaccented click afterwards
    };
    // In both chords the higher key, 72, is pressed first, so learning the first key instead of
    // the lowest would give 72 or velocity 30. Each case also checks that the setting without the
    // focus keeps its value.
    const Case cases[] = {
        { "note list: the lowest key", 12, { { 72, 30 }, { 65, 100 } }, 65, 80 },
        { "velocity field: the lowest key's velocity", 13, { { 72, 30 }, { 65, 100 } }, 77, 100 },
        { "played only before the dialog opened", 12, {}, 77, 80 },
    };
    for (const Case& c : cases) {
        MidiEngineScope engine { { "Synth" }, { "Keys" } };
        GetMidi()->ResetDevices(FALSE);
        // The cases share the preferences, and the first one stores note 65, so the click is set
        // afresh each time.
        GetPreferences().SetClick(1, { 77, 80, 40, 0, 9 });
        // Note 40 with velocity 50 is played and released before the dialog exists; if it were
        // learned, one of those numbers would turn up in the results below.
        VirtualMidiInject(0, 0x90, 40, 50);
        VirtualMidiInject(0, 0x80, 40, 0);
        // The clock moves one poll period so that the input is read now, and the wait that follows
        // holds the test until a waiter is on the virtual clock again.
        MidiEngineScope::Advance(CMidiIn::kPollPeriodMs);
        ASSERT_TRUE(WaitForVirtualClockWaiters(1));
        int turn = 0;
        // The work is spread over three turns because the dialog must run between them: focus
        // first, then the chord, then OK once the timer has had its chance to take up the notes.
        SetDialogResponder([&](const DialogTurn& t) {
            ++turn;
            if (turn == 1) {
                ::SetFocus(::GetDlgItem(t.hwnd, c.focus));
                MidiEngineScope::Advance(CStdDlg::kTimerPeriod);
                return;
            }
            if (turn == 2) {
                // The note-ons are sent before the first note-off, so the keys overlap and count
                // as one chord.
                for (auto [note, velocity] : c.chord)
                    VirtualMidiInject(0, 0x90, note, velocity);
                for (auto [note, velocity] : c.chord)
                    VirtualMidiInject(0, 0x80, note, 0);
                MidiEngineScope::Advance(CStdDlg::kTimerPeriod);
                WaitForVirtualClockWaiters(1);
                return;
            }
            PressDialogButton(t.hwnd, IDOK);
        });
        EXPECT_TRUE(DoMetronomeSound()) << c.what;
        EXPECT_EQ(GetPreferences().GetClick(1).note, c.note) << c.what;
        EXPECT_EQ(GetPreferences().GetClick(1).velocity, c.velocity) << c.what;
        // The responder refers to this pass's turn counter and case, which end with the loop body.
        SetDialogResponder({});
    }
}
