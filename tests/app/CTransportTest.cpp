// The transport bar: pictures and checks of its buttons through Record, Play, Play From Beginning and Stop with
// and without punch recording, the punch record handed to the transport engine, and its floating and docked
// layouts.
#include "tests/app/PaletteTestSupport.h"

#include <string>
#include <vector>

#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/PaletteDoubles.h"

using namespace palettetest;

namespace {

// Drives the transport bar in two ways, through WM_COMMAND messages sent to the frame and through
// direct calls of Refresh, then reads back the state of its buttons. A RecordingTransport made
// inside a test collects the commands, punch flags and punch records that the bar passes on. The
// bar lives for a whole test while the recorders are made anew for each case, so the loops stop
// the bar between cases. The later tests leave the engine alone and look at button sizes,
// visibility and the text on the thru buttons.
class TransportBar : public PaletteTest {
protected:
    // GetButtonInfo fills three values at once; the id and style are needed only for the call and
    // are dropped.
    int RecordImage()
    {
        UINT id = 0, style = 0;
        int image = 0;
        transport.GetButtonInfo(CTransport::kRecordButton, id, style, image);
        return image;
    }
};

// The commands are sent in order, and the remaining fields describe the bar after the last of
// them, not after each one.
struct TransportCase {
    const char* name;
    bool punch;
    std::vector<UINT> commands;
    int recordImage;
    bool record, play, fromBeginning;
};

} // namespace

TEST_F(TransportBar, ButtonsFollowTheTransportCommands)
{
    // Picture 4 goes with a checked Record button and picture 0 with an unchecked one. With punch
    // on, 2500 checks Play instead and leaves the picture at 0. Command 2501 clears the three
    // buttons whichever way the transport was started.
    const TransportCase cases[] = {
        { "record", false, { 2500 }, 4, true, false, false },
        { "record with punch", true, { 2500 }, 0, false, true, false },
        { "play", false, { 2502 }, 0, false, true, false },
        { "from the beginning", false, { 2504 }, 0, false, false, true },
        { "stop after record", false, { 2500, 2501 }, 0, false, false, false },
        { "stop after play from the beginning", false, { 2504, 2502, 2501 }, 0, false, false, false },
        { "stop after punch recording", true, { 2500, 2501 }, 0, false, false, false },
    };
    for (const TransportCase& c : cases) {
        testsupport::RecordingTransport engine;
        // The bar still shows the end of the previous case, so it is stopped first. The recorder
        // already exists at this point, which is why its lists are emptied afterwards: a leftover
        // 2501 would break the comparison with the commands of the case.
        transport.Refresh(2501);
        engine.commands.clear();
        engine.punchOn.clear();
        // The punch must be set before the commands go out, because the flag recorded with the
        // last command is compared with it below.
        transport.SetPunch(c.punch, { 2, 0 }, { 6, 1 });
        // SendMessage returns only after the frame has handled the command, so the checks can
        // follow without pumping messages.
        for (UINT command : c.commands)
            frame->SendMessage(WM_COMMAND, command, 0);
        EXPECT_EQ(RecordImage(), c.recordImage) << c.name;
        EXPECT_EQ(transport.IsButtonChecked(CTransport::kRecordButton) != FALSE, c.record) << c.name;
        EXPECT_EQ(transport.IsButtonChecked(CTransport::kPlayButton) != FALSE, c.play) << c.name;
        EXPECT_EQ(transport.IsButtonChecked(CTransport::kFromBeginningButton) != FALSE, c.fromBeginning) << c.name;
        EXPECT_EQ(engine.commands, c.commands) << c.name;
        // One punch flag is expected for each command. The check is fatal because back() on an
        // empty vector is undefined.
        ASSERT_EQ(engine.punchOn.size(), c.commands.size()) << c.name;
        EXPECT_EQ(engine.punchOn.back(), c.punch) << c.name;
    }
}

// These codes go straight to Refresh. 2510 brings picture 4 and 2511 brings picture 0, while 2512
// is sent twice to show that it flips the current one: the sequence 2510, 2512, 2512, 2511 gives
// 4, 0, 4, 0.
TEST_F(TransportBar, RecordPictureCodes)
{
    transport.Refresh(2510);
    EXPECT_EQ(RecordImage(), 4);
    EXPECT_TRUE(transport.IsButtonChecked(CTransport::kRecordButton));
    transport.Refresh(2512);
    EXPECT_EQ(RecordImage(), 0);
    EXPECT_FALSE(transport.IsButtonChecked(CTransport::kRecordButton));
    transport.Refresh(2512);
    EXPECT_EQ(RecordImage(), 4);
    transport.Refresh(2511);
    EXPECT_EQ(RecordImage(), 0);
}

TEST_F(TransportBar, ThePunchRecordGoesToTheEngineOnlyWhileItIsStopped)
{
    struct Case {
        const char* name;
        bool on;
        CTransport::PunchFields in, out;
        PunchRecord expected;
    };
    // The out point is kept only when it lies after the in point, comparing measures first and
    // beats within the same measure. In 3/1 with out 5/0 passes through as it is. In 4/3 with out
    // 4/2, or an in point equal to the out point, gives 32767 for both out fields, the largest
    // signed 16-bit value. With punch off the in point is also replaced, by 0/0.
    const Case cases[] = {
        { "punch off", false, { 3, 1 }, { 5, 0 }, { 0, 0, 0, 63, 32767, 32767 } },
        { "in before out", true, { 3, 1 }, { 5, 0 }, { 0, 3, 1, 63, 5, 0 } },
        { "in at out", true, { 4, 2 }, { 4, 2 }, { 0, 4, 2, 63, 32767, 32767 } },
        { "in after out in the same measure", true, { 4, 3 }, { 4, 2 }, { 0, 4, 3, 63, 32767, 32767 } },
        { "in a measure after out", true, { 7, 0 }, { 4, 2 }, { 0, 7, 0, 63, 32767, 32767 } },
    };
    for (const Case& c : cases) {
        // A new recorder for each case means that punches[0] can only come from the Refresh below.
        testsupport::RecordingTransport engine;
        transport.SetPunch(c.on, c.in, c.out);
        transport.Refresh(CTransport::kPlay);
        ASSERT_EQ(engine.punches.size(), 1u) << c.name;
        const PunchRecord& r = engine.punches[0];
        EXPECT_EQ(r.field0, 0) << c.name;
        EXPECT_EQ(r.field3, 63) << c.name;
        EXPECT_EQ(r.inMeasure, c.expected.inMeasure) << c.name;
        EXPECT_EQ(r.inBeat, c.expected.inBeat) << c.name;
        EXPECT_EQ(r.outMeasure, c.expected.outMeasure) << c.name;
        EXPECT_EQ(r.outBeat, c.expected.outBeat) << c.name;
        transport.Refresh(CTransport::kStop);
    }
    // With state 1 the command still reaches the engine, but no punch record goes with it.
    testsupport::RecordingTransport running;
    running.state = 1;
    transport.Refresh(CTransport::kStop);
    EXPECT_TRUE(running.punches.empty());
    EXPECT_EQ(running.commands, std::vector<unsigned> { CTransport::kStop });
}

TEST_F(TransportBar, FloatingItShowsTheThruButtonsDockedItHidesThem)
{
    ASSERT_TRUE(transport.IsFloating());
    RECT r {};
    ::GetClientRect(transport.m_hWndFloat, &r);
    EXPECT_EQ(r.right - r.left, CTransport::kFloatingWidth);
    EXPECT_EQ(r.bottom - r.top, CTransport::kFloatingHeight);
    EXPECT_TRUE(transport.PortButton().IsWindowVisible());
    EXPECT_TRUE(transport.PatchButton().IsWindowVisible());
    EXPECT_EQ(transport.GetButtonCount(), 7) << "the spare button is gone";
    RECT button {};
    transport.GetItemRect(CTransport::kPlayButton, &button);
    EXPECT_EQ(button.right - button.left, 30);

    // The layout is recalculated before anything is measured, so that the sizes read below are
    // those of the docked bar.
    frame->DockControlBar(&transport);
    frame->RecalcLayout();
    EXPECT_FALSE(transport.IsFloating());
    EXPECT_FALSE(transport.PortButton().IsWindowVisible());
    EXPECT_FALSE(transport.PatchButton().IsWindowVisible());
    transport.GetItemRect(CTransport::kPlayButton, &button);
    EXPECT_EQ(button.right - button.left, 23);
    // Item 1 is a separator; docking takes its width to 0 rather than removing it, so button
    // indexes stay the same.
    transport.GetItemRect(1, &button);
    EXPECT_EQ(button.right - button.left, 0) << "separators are hidden while docked";

    // Floating again shows that docking can be undone: the thru button returns and the window
    // regains its floating width.
    transport.Float(POINT { 300, 200 });
    EXPECT_TRUE(transport.IsFloating());
    EXPECT_TRUE(transport.PortButton().IsWindowVisible());
    ::GetClientRect(transport.m_hWndFloat, &r);
    EXPECT_EQ(r.right - r.left, CTransport::kFloatingWidth);
}

TEST_F(TransportBar, ThePortButtonShowsTheInstrumentOnTheThruChannel)
{
    fixture::MidiEngineScope engine { { "Synth", "Drums" }, {} };
    CInstrument* drums = nullptr;
    ASSERT_TRUE(FindInstrument(GetInstrumentList(), "General MIDI Drums", &drums)) << "the shipped definitions";
    // The 1 has to agree with engine.Port("Drums"), the second output listed above, since the
    // first case looks for the instrument on that port.
    NameMgr().AssignInstrument(1, 9, drums);
    // The face falls back in steps: the instrument assigned to the port and channel, then the name
    // of the port, then "None" with a FALSE result for a port that does not exist. Channel 9 of
    // "Synth" shows that the assignment belongs to one port only.
    const struct {
        int16_t port;
        int16_t channel;
        const char* face;
        bool exists;
    } cases[] = {
        { engine.Port("Drums"), 9, "General MIDI Drums", true },
        { engine.Port("Drums"), 0, "Drums", true },
        { engine.Port("Synth"), 9, "Synth", true },
        { 99, 9, "None", false },
    };
    for (const auto& c : cases) {
        SetMidiThru(MidiThruSettings { c.port, c.channel, -1 });
        char text[64] {};
        EXPECT_EQ(transport.PortButton().GetFaceText(text, sizeof text), c.exists) << c.face;
        EXPECT_STREQ(text, c.face);
    }
    // The thru settings are shared beyond this test, so the defaults are put back.
    SetMidiThru(MidiThruSettings {});
}

TEST_F(TransportBar, ThruButtonsShowTheirSettings)
{
    SetMidiThru(MidiThruSettings {});
    char text[64] {};
    EXPECT_FALSE(transport.PortButton().GetFaceText(text, sizeof text)) << "no such port: shown grey";
    EXPECT_STREQ(text, "None");
    EXPECT_FALSE(transport.PatchButton().GetFaceText(text, sizeof text)) << "no document, no patch";
}
