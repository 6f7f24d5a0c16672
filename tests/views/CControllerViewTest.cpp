// The controller lane and its value scale in the Graphic window: each kind's range, scale labels and drawing
// over a fixture of notes, wheel, pressure, two controllers and tempo marks; the four combo boxes of the frame
// (kind, controller by name or number, track, grid) as the user works them.
#include "tests/views/GraphicWindowHost.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "InstrMgr/CNameMgr.h"
#include "InstrMgr/InstrumentDefinitions.h"
#include "InstrMgr/InstrumentFile.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CComboBox.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/ScriptedInput.h"
#include "score/BarRecord.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/LaneEvents.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CControllerLabelView.h"
#include "views/CControllerView.h"
#include "views/CEmptyPaneView.h"
#include "views/CGraphicWindow.h"
#include "views/CPianoRollView.h"
#include "views/CPianoRollViewFrame.h"
#include "views/CTimeRulerView.h"

using namespace apptest;

namespace {

constexpr COLORREF kInk = RGB(0, 0, 0);

// The window host with a small score in it: four measures, two tracks, and in measure 0 of track 0
// at least one event of each kind the lane can show. The tests find an event by its time and value
// through TimeToX and ValueToY and look for ink there, so the times and values set here are
// repeated in their tables.
class ControllerLane : public GraphicWindowHost {
protected:
    void SetUp() override
    {
        // The host's own SetUp comes first, as the frame both views are taken from is used right
        // after it.
        GraphicWindowHost::SetUp();
        lane = frame->GetControllerView();
        scale = frame->GetControllerLabelView();
        ASSERT_NE(lane, nullptr);
        ASSERT_NE(scale, nullptr);
        doc = CVesDoc::Make();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(4, 2));
        doc->LayoutAllPages(FALSE);
        doc->GetScore()->GetBar(0)->SetTempo(90);
        // Measure 0 of track 0: notes at 0 and 480 (velocities 100 and 0), then data items, then tempo marks.
        fixture::AddTrackItems(*doc->GetScore(), 0, 0,
                               { fixture::Note({ .time = 0, .pos = 100 }), fixture::Note({ .time = 480, .pos = 300 }) });
        CTrkBar* trkBar = doc->GetScore()->GetTrackBar(0, 0);
        CBar* bar = doc->GetScore()->GetBar(0);
        int n = 0;
        // This runs before the events below are added, so the loop meets the two notes alone: the
        // first gets velocity 100, the second 0.
        for (CBarItem* item : trkBar->LiveItems()) {
            LaneEvents::SetHeadVelocity(item, 0, n++ == 0 ? 100 : 0);
        }
        struct Event {
            int kind, controller, time, value;
        };
        // Wheel values are stored from 0 to 16383 with the middle at 8192, so 12288 is the 4096 of
        // the scale's labels. The tempo mark at 960 stands in the middle of the measure, which
        // begins at 90.
        for (const Event& e : { Event { LaneEvents::kWheel, 0, 240, 12288 }, Event { LaneEvents::kChannelPressure, 0, 720, 64 },
                                Event { LaneEvents::kControl, 7, 960, 96 }, Event { LaneEvents::kControl, 10, 1200, 32 },
                                Event { LaneEvents::kTempo, 0, 960, 120 } }) {
            ASSERT_NE(LaneEvents::AddEvent(trkBar, bar, e.kind, e.controller, e.time, e.value), nullptr);
        }
        window.SetDocument(doc.get());
        wintest::PumpPending();
        // The play marker (an inverted line) stands far right, out of the pictures.
        lane->OnUpdate(nullptr, CControllerView::kHintPlayTime, reinterpret_cast<CObject*>(intptr_t { 1 << 20 }));
    }
    // Pumps after choosing, so that whatever the choice posts is handled before the test looks. In
    // the kind box an entry's index equals its LaneEvents number, which is why the tests pass the
    // kind itself.
    void Choose(UINT id, int index)
    {
        ChooseComboEntry(frame->GetCombo(id).m_hWnd, index);
        wintest::PumpPending();
    }
    // The lane as it draws itself, pixel by pixel.
    struct Picture {
        int width { 0 }, height { 0 };
        std::vector<uint32_t> pixels;
        COLORREF At(int x, int y) const
        {
            // CLR_INVALID equals no RGB colour, so a test expecting ink outside the picture fails
            // instead of reading past the pixels.
            if (x < 0 || y < 0 || x >= width || y >= height)
                return CLR_INVALID;
            const uint32_t p = pixels[static_cast<size_t>(y * width + x)];
            // The pixel holds red in its high byte and a COLORREF holds it in the low one, so the
            // bytes are taken apart and put together again: 0xFF0000 becomes RGB(255, 0, 0).
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        }
    };
    // Calls the lane's OnDraw on a bitmap of the client area's size, so the picture doesn't depend
    // on what the window shows or on a pending paint.
    Picture Draw()
    {
        CRect client;
        lane->GetClientRect(&client);
        Picture picture { client.Width(), client.Height(), {} };
        CClientDC screen(lane);
        CDC memory;
        HBITMAP bitmap = CreateImageBitmap(picture.width, picture.height);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return a Picture.
        EXPECT_TRUE(bitmap != nullptr && memory.CreateCompatibleDC(&screen));
        HGDIOBJ old = memory.SelectObject(bitmap);
        lane->OnDraw(&memory);
        // The bitmap must leave the device context before DeleteObject below, since GDI does not
        // delete a bitmap that is still selected.
        memory.SelectObject(old);
        const BitmapPixels px = GetBitmapPixels(bitmap);
        // Rows in the bitmap are stride pixels apart, which may be more than the width. Copying
        // them without the gap lets At() reckon with the width alone, and the mask drops the
        // unused top byte.
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x)
                picture.pixels.push_back(px.bits[y * px.stride + x] & 0xFFFFFFu);
        DeleteObject(bitmap);
        return picture;
    }
    std::vector<int32_t> LabelValues()
    {
        // Each label is a pair of value and y; only the values are compared here.
        std::vector<int32_t> values;
        for (auto& label : scale->GetLabels())
            values.push_back(label.first);
        return values;
    }

    // Both views are taken from the frame in SetUp and are not deleted here.
    CControllerView* lane { nullptr };
    CControllerLabelView* scale { nullptr };
};

} // namespace

TEST_F(ControllerLane, EachKindHasItsRangeScaleAndBars)
{
    struct Case {
        int kind;
        int32_t range;
        // Values one pixel row stands for. The wheel's 16384 values at 128 each take 128 rows,
        // hence the least height the test asks for.
        int32_t perPixel;
        std::vector<int32_t> labels;
        int32_t time; // an event of the kind in the fixture, and its value
        int32_t value;
    };
    std::vector<int32_t> tempoLabels;
    for (int32_t v = 0; v <= 500; v += 50)
        tempoLabels.push_back(v);
    const Case cases[] = {
        { LaneEvents::kVelocity, 127, 1, { 0, 32, 64, 96, 127 }, 0, 100 },
        { LaneEvents::kWheel, 16383, 128, { -8192, -4096, 0, 4096, 8191 }, 240, 12288 },
        { LaneEvents::kChannelPressure, 127, 1, { 0, 32, 64, 96, 127 }, 720, 64 },
        { LaneEvents::kControl, 127, 1, { 0, 32, 64, 96, 127 }, 960, 96 },
        { LaneEvents::kTempo, 500, 1, tempoLabels, 960, 120 },
    };
    CRect client;
    lane->GetClientRect(&client);
    ASSERT_GE(client.Height(), 128) << "a lane tall enough to hold the whole wheel";
    // At one value per pixel a lane lower than 500 cannot hold all tempos, so the scrolling at the
    // end has somewhere to go.
    ASSERT_LT(client.Height(), 500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Choose(CPianoRollViewFrame::kEventTypeCombo, c.kind);
        // The fixture has events of controllers 7 and 10, and the expected 96 at 960 belongs to 7.
        if (c.kind == LaneEvents::kControl)
            lane->ApplyControllerText("7");
        EXPECT_EQ(lane->GetEventType(), c.kind);
        EXPECT_EQ(lane->GetValueRange(), c.range);
        EXPECT_EQ(lane->GetValuesPerPixel(), c.perPixel);
        EXPECT_EQ(LabelValues(), c.labels);
        EXPECT_EQ(scale->GetTopValue(), lane->GetTopValue()) << "the scale scrolls with the lane";
        const Picture picture = Draw();
        const int x = lane->TimeToX(c.time);
        const int y = lane->ValueToY(c.value);
        // Tempo needs this most, as its range is taller than the lane: the lane opens centred on
        // 90, and 120 lies 30 pixels above that, within a lane at least 128 high.
        ASSERT_GE(y, 0) << "the value is in view";
        if (c.kind == LaneEvents::kTempo) {
            // The step curve: at the mark's time it rises to 120, right of it it stays there.
            EXPECT_EQ(picture.At(x + 5, y), kInk);
            // Left of the mark the curve still runs at 90, the tempo SetUp gave measure 0.
            EXPECT_EQ(picture.At(x - 5, lane->ValueToY(90)), kInk);
            continue;
        }
        // A wheel bar grows from the centre and the others from 0. The wheel's 12288 thus makes a
        // bar of (12288 - 8192) / 128 = 32 pixels, velocity 100 one of 100 pixels.
        const int base = lane->ValueToY(c.kind == LaneEvents::kWheel ? LaneEvents::kWheelCentre : 0);
        EXPECT_EQ(picture.At(x, y), kInk) << "the bar reaches its value";
        // Halfway between value and base, one pixel to the right: this shows that the bar is
        // filled between its ends as well as how wide it is.
        EXPECT_EQ(picture.At(x + 1, (y + base) / 2), kInk) << "two pixels wide";
        EXPECT_NE(picture.At(x, y - 2), kInk) << "and no further";
    }
    // The wheel fits the lane: nothing to scroll. Tempo lines scroll by 10.
    Choose(CPianoRollViewFrame::kEventTypeCombo, LaneEvents::kWheel);
    // The low byte is the horizontal scroll code and the high byte the vertical one; 0xFF asks for
    // no step that way. The last argument FALSE only asks whether a scroll is possible.
    EXPECT_FALSE(lane->OnScroll(MAKEWORD(0xFF, SB_LINEDOWN), 0, FALSE));
    Choose(CPianoRollViewFrame::kEventTypeCombo, LaneEvents::kTempo);
    const int32_t top = lane->GetTopValue();
    // A lane already at the top value of 500 cannot go further up, and then a refusal is right.
    EXPECT_TRUE(lane->OnScroll(MAKEWORD(0xFF, SB_LINEUP), 0, TRUE) || top == 500);
    // Read again after the step up, so the step down below is measured from where the lane really
    // stands.
    const int32_t up = lane->GetTopValue();
    EXPECT_TRUE(lane->OnScroll(MAKEWORD(0xFF, SB_LINEDOWN), 0, TRUE));
    EXPECT_EQ(lane->GetTopValue(), up - 10);
}

// A bar of value 0 would have no height and the note would vanish from the lane, so a mark three
// pixels wide takes its place on the zero line.
TEST_F(ControllerLane, AZeroVelocityIsADotAndOnlyTheChosenControllerIsDrawn)
{
    // No kind is chosen before this, so the picture relies on the lane starting with velocities.
    Picture picture = Draw();
    const int x = lane->TimeToX(480);
    const int y = lane->ValueToY(0);
    for (int dx : { -1, 0, 1 })
        EXPECT_EQ(picture.At(x + dx, y), kInk) << dx;
    EXPECT_NE(picture.At(x, y - 4), kInk);

    Choose(CPianoRollViewFrame::kEventTypeCombo, LaneEvents::kControl);
    // The controller box can be used only while the kind is controllers; another kind disables it.
    EXPECT_TRUE(frame->GetCombo(CPianoRollViewFrame::kControllerCombo).IsWindowEnabled());
    lane->ApplyControllerText("10");
    picture = Draw();
    EXPECT_EQ(picture.At(lane->TimeToX(1200), lane->ValueToY(32)), kInk);
    EXPECT_NE(picture.At(lane->TimeToX(960), lane->ValueToY(96)), kInk) << "controller 7 is not shown";
}

TEST_F(ControllerLane, TheControllerIsTypedByNameOrNumber)
{
    Choose(CPianoRollViewFrame::kEventTypeCombo, LaneEvents::kControl);
    CComboBox& combo = frame->GetCombo(CPianoRollViewFrame::kControllerCombo);
    // The text typed into the box's field, then Enter or Esc as the frame sees them.
    const auto type = [&](const char* text, int key) {
        // The text is set directly and only the closing key goes through the frame, which must
        // answer TRUE, that is, take Enter or Esc for itself.
        combo.SetWindowText(text);
        // The edit field is the combo box's child window and the one that has the focus while
        // typing; without one the box itself stands in.
        HWND field = ::GetWindow(combo.m_hWnd, GW_CHILD);
        MSG msg {};
        msg.hwnd = field != nullptr ? field : combo.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = static_cast<WPARAM>(key);
        EXPECT_TRUE(frame->PreTranslateMessage(&msg));
        wintest::PumpPending();
    };
    // Letters typed there are text, not the frame's tool keys.
    MSG letter {};
    letter.hwnd = combo.m_hWnd;
    letter.message = WM_KEYDOWN;
    letter.wParam = 'E';
    // FALSE leaves the key to the field, so the erase tool must not have been chosen by it either.
    EXPECT_FALSE(frame->PreTranslateMessage(&letter));
    EXPECT_NE(frame->GetNoteView()->GetToolCommand(), CPianoRollViewFrame::kEraseTool);
    struct Case {
        const char* text;
        int key;
        int controller;
    };
    // The cases build on each other. 10 is taken; 300 and -3 lie outside 0 to 127 and leave 10; 64
    // with Esc is given up, and the same 64 with Enter is taken.
    for (const Case& c : { Case { "10", VK_RETURN, 10 }, Case { "300", VK_RETURN, 10 }, Case { "-3", VK_RETURN, 10 },
                           Case { "64", VK_ESCAPE, 10 }, Case { "64", VK_RETURN, 64 } }) {
        SCOPED_TRACE(c.text);
        type(c.text, c.key);
        EXPECT_EQ(lane->GetController(), c.controller);
        char shown[32] = {};
        combo.GetWindowText(shown, sizeof shown);
        EXPECT_EQ(std::string(shown), std::to_string(c.controller)) << "the box shows the current controller";
    }

    // With instrument definitions the names come from the track's instrument; "Volume" is controller 7.
    fixture::MidiEngineScope engine { { "Synth" }, {} };
    doc->GetScore()->GetTrack(0)->SetVoiceDevice(-1, engine.Port("Synth"));
    // The track's device was changed directly in the score, so the list is refilled by hand.
    lane->FillControllerCombo();
    EXPECT_GT(combo.GetCount(), 0);
    // A controller number travels in one MIDI data byte, which has seven bits.
    for (int i = 0; i < combo.GetCount(); ++i)
        EXPECT_LE(combo.GetItemData(i), 127u) << "only data-byte numbers are listed";
    type("Volume", VK_RETURN);
    EXPECT_EQ(lane->GetController(), 7);
    char shown[32] = {};
    combo.GetWindowText(shown, sizeof shown);
    EXPECT_STREQ(shown, "Volume");
}

TEST_F(ControllerLane, GridTrackAndTempoCombos)
{
    CTimeRulerView* ruler = frame->GetTimeRuler();
    Choose(CPianoRollViewFrame::kGridCombo, 6);
    // A quarter is 480 ticks, so three eighth triplets share it at 160 each.
    EXPECT_EQ(ruler->GetGrid(), 160) << "Eighth Triplet";
    char text[64] = {};
    frame->GetCombo(CPianoRollViewFrame::kGridCombo).GetLBText(6, text);
    EXPECT_STREQ(text, "Eighth Triplet");

    EXPECT_EQ(frame->GetCombo(CPianoRollViewFrame::kTrackCombo).GetCount(), 2);
    Choose(CPianoRollViewFrame::kTrackCombo, 1);
    // The choice moves the document's cursor, and tracks count from 0, so the second entry is
    // track 1.
    EXPECT_EQ(doc->GetCursor().track, 1);

    // Tempo centres the first measure's tempo (90) in the lane.
    Choose(CPianoRollViewFrame::kEventTypeCombo, LaneEvents::kTempo);
    CRect client;
    lane->GetClientRect(&client);
    // Two pixels of slack allow for rounding when the height is halved.
    EXPECT_NEAR(lane->ValueToY(90), client.Height() / 2, 2);
    EXPECT_EQ(scale->GetTopValue(), lane->GetTopValue());
}

TEST_F(ControllerLane, TheControllerNamesFollowTheInstrumentOfTheCursorsTrack)
{
    // Track 0 plays on an instrument naming 7 "Volume" and 10 "Pan" (and 200, which no data byte can carry),
    // track 1 on one naming 7 "Level" alone.
    fixture::MidiEngineScope engine { { "Synth" }, {} };
    // Earlier definitions are freed before the test's own text is read, so they cannot supply
    // names of their own.
    FreeInstrumentDefinitions();
    InitInstrumentDefinitions();
    ReadInstrumentDefinitionsText(".Controller Names\n[Standard]\n7=Volume\n10=Pan\n200=Beyond\n[Mine]\n7=Level\n"
                                  ".Instrument Definitions\n[Plain]\nControl=Standard\n[Other]\nControl=Mine\n");
    const int port = CNameMgr::OutputPortIndex(engine.Port("Synth"));
    ASSERT_GE(port, 0);
    const char* const instruments[] = { "Plain", "Other" };
    // Both tracks use the same port and differ by channel, track 0 on channel 0 and track 1 on
    // channel 1. Instruments are assigned by port and channel, so the track number serves as the
    // channel in both calls.
    for (int track = 0; track < 2; ++track) {
        doc->GetScore()->GetTrack(track)->SetVoiceDevice(-1, engine.Port("Synth"));
        doc->GetScore()->GetTrack(track)->SetVoiceChannel(-1, static_cast<int16_t>(track));
        CInstrument* instrument = nullptr;
        ASSERT_TRUE(FindInstrument(GetInstrumentList(), instruments[track], &instrument));
        NameMgr().AssignInstrument(port, track, instrument);
    }
    CComboBox& combo = frame->GetCombo(CPianoRollViewFrame::kControllerCombo);
    // Gives the list's entries and then the field's text behind "shown ", so that one comparison
    // covers both. An empty box gives just "shown ".
    const auto shown = [&] {
        std::vector<std::string> texts;
        char text[64] = {};
        for (int i = 0; i < combo.GetCount(); ++i) {
            combo.GetLBText(i, text);
            texts.push_back(text);
        }
        combo.GetWindowText(text, sizeof text);
        texts.push_back(std::string("shown ") + text);
        return texts;
    };
    const auto moveCursor = [&](int track) {
        // The cursor is set without telling any view; the window's idle pass has to notice the new
        // track and bring the boxes up to date.
        doc->GetCursor().track = track;
        window.OnIdle();
        wintest::PumpPending();
    };
    Choose(CPianoRollViewFrame::kEventTypeCombo, LaneEvents::kControl);
    CComboBox& tracks = frame->GetCombo(CPianoRollViewFrame::kTrackCombo);
    lane->ApplyControllerText("Volume");
    lane->FillControllerCombo();
    ASSERT_EQ(lane->GetController(), 7);
    // The 200 of the same instrument is missing from the list, as it is above 127.
    EXPECT_EQ(shown(), (std::vector<std::string> { "Volume", "Pan", "shown Volume" }));
    lane->ApplyControllerText("Beyond");
    EXPECT_EQ(lane->GetController(), 7) << "a name past 127 is no controller";
    moveCursor(1);
    // The controller is still 7; only its name changes, from the first instrument's "Volume" to
    // the second's "Level".
    EXPECT_EQ(shown(), (std::vector<std::string> { "Level", "shown Level" })) << "the new track's instrument";
    EXPECT_EQ(tracks.GetCurSel(), 1) << "the track box shows the cursor's track";
    EXPECT_EQ(lane->GetController(), 7) << "the controller stays";
    lane->ApplyControllerText("Pan");
    EXPECT_EQ(lane->GetController(), 7) << "a name of the other instrument is not this track's";
    moveCursor(0);
    // Going back brings the first names again, so nothing of the other track's list is left over.
    EXPECT_EQ(shown(), (std::vector<std::string> { "Volume", "Pan", "shown Volume" }));

    // Another kind keeps the box empty and disabled whatever the track.
    Choose(CPianoRollViewFrame::kEventTypeCombo, LaneEvents::kChannelPressure);
    // Moving to a track whose instrument does name controllers must not fill the box while another
    // kind is shown.
    moveCursor(1);
    EXPECT_EQ(shown(), (std::vector<std::string> { "shown " }));
    EXPECT_FALSE(combo.IsWindowEnabled());
}

TEST_F(ControllerLane, TheRowsScrollBarMovesTheLaneAndItsScaleTogether)
{
    Choose(CPianoRollViewFrame::kEventTypeCombo, LaneEvents::kTempo);
    CWnd* splitter = lane->GetParent();
    ASSERT_NE(splitter, nullptr);
    // The bar is a child of the splitter and not of the lane, so it is looked up there by its id.
    HWND bar = ::GetDlgItem(splitter->m_hWnd, CControllerView::kRowScrollBar);
    ASSERT_NE(bar, nullptr) << "row 2's scroll bar";
    CRect client;
    lane->GetClientRect(&client);
    struct Case {
        const char* name;
        UINT code;
        // The cases run in order, each from the top value the last one left: 500, 490, 480, 490,
        // then the lowest, where a further line down changes nothing. The lowest depends on the
        // window's size, so 0 stands for it in the table.
        int32_t top; // the top value after it; 0: the lowest, the lane's height in values + 1
    } cases[] = {
        { "top", SB_TOP, 500 },
        { "a line down", SB_LINEDOWN, 490 },
        { "another", SB_LINEDOWN, 480 },
        { "a line up", SB_LINEUP, 490 },
        { "bottom", SB_BOTTOM, 0 },
        { "a line down at the bottom", SB_LINEDOWN, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sent as a scroll bar control sends it, to its parent with its own handle in lParam, so
        // the splitter has to pass it on to the lane.
        splitter->SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, 0), reinterpret_cast<LPARAM>(bar));
        wintest::PumpPending();
        // A lane 200 pixels high, for example, can go down to a top value of 201.
        const int32_t top = c.top != 0 ? c.top : client.Height() + 1;
        EXPECT_EQ(lane->GetTopValue(), top);
        EXPECT_EQ(scale->GetTopValue(), top) << "the scale follows";
        // The bar counts downwards while the values grow upwards: a top of 500 is position 0 and
        // 490 is position 10.
        EXPECT_EQ(::GetScrollPos(bar, SB_CTL), 500 - top);
    }
    // The scale's labels stand where the lane draws the same values.
    for (const auto& [value, y] : scale->GetLabels()) {
        if (value > 0 && value < 500) {
            EXPECT_EQ(y, lane->ValueToY(value)) << value;
        }
    }
}

TEST_F(ControllerLane, ThePlayMarkerFollowsThePlayTimeAndGoesWhenTheTimeLeavesTheLane)
{
    // The lane from the second quarter on; a row clear of the bars and grid lines.
    lane->ScrollStep(MAKEWORD(SB_LINERIGHT, 0xFF));
    // The hint carries the time itself as an integer in the pointer argument; there is no object
    // behind it.
    lane->OnUpdate(nullptr, CControllerView::kHintPlayTime, reinterpret_cast<CObject*>(intptr_t { 1500 }));
    lane->Invalidate();
    // Paints at once, so the marker at 1500 comes from the lane's own drawing and not from a later
    // change of the play time.
    lane->UpdateWindow();
    const int y = lane->ValueToY(20);
    // Reads the window and not a Draw() picture, because the changes of the marker tested here
    // happen on the screen.
    const auto pixel = [&](int32_t time) {
        CClientDC dc(lane);
        return dc.GetPixel(lane->TimeToX(time), y);
    };
    const auto play = [&](int32_t time) {
        lane->OnUpdate(nullptr, CControllerView::kHintPlayTime, reinterpret_cast<CObject*>(intptr_t { time }));
    };
    // No marker is at 1600, so its colour is the background that the other places in this row are
    // compared with.
    const COLORREF clear = pixel(1600);
    ASSERT_NE(pixel(1500), clear) << "the marker drawn with the lane";
    play(1700);
    EXPECT_EQ(pixel(1500), clear) << "the old marker is gone";
    EXPECT_NE(pixel(1700), clear) << "the new one drawn";
    play(100);
    EXPECT_EQ(pixel(1700), clear) << "a time left of the lane takes the marker away";
    // The marker is an inverted line, so drawing it a second time at its old place would bring it
    // back. With the time still outside the lane, nothing may be inverted.
    play(200);
    EXPECT_EQ(pixel(1700), clear) << "and draws nothing while it stays there";
    EXPECT_EQ(pixel(1500), clear);
    play(1500);
    EXPECT_NE(pixel(1500), clear) << "back in view";
}

TEST_F(ControllerLane, AfterAPickupTheLaneKeepsItsEventsUnderTheNotesAndReadsTheirPlaceAsTheNotePaneDoes)
{
    // The first measure a quarter long as played; measure 2 holds a note a quarter in, velocity 100.
    CScore& score = *doc->GetScore();
    score.GetBar(0)->SetFlagsB(static_cast<BYTE>(score.GetBar(0)->GetFlagsB() | BarRecord::kPartial));
    // 480 ticks are a quarter, in place of the 1920 of a whole measure, so measure 2 begins at
    // 480.
    score.GetBar(0)->SetPlayedLength(480);
    fixture::AddTrackItems(score, 0, 1, { fixture::Note({ .time = 480, .pos = 300 }) });
    for (CBarItem* item : score.GetTrackBar(0, 1)->LiveItems())
        LaneEvents::SetHeadVelocity(item, 0, 100);
    lane->Invalidate();
    // The start of measure 2 as played, 480, and the note's 480 within it make 960.
    const int32_t played = score.GetBarStartTime(1) + 480;
    ASSERT_EQ(played, 960);
    const Picture picture = Draw();
    const int y = lane->ValueToY(100);
    EXPECT_EQ(picture.At(lane->TimeToX(played), y), kInk) << "the velocity stands under its note";
    // Counting the first measure at its full 1920 would put the bar at 2400.
    EXPECT_NE(picture.At(lane->TimeToX(1920 + 480), y), kInk) << "not a whole measure later";

    // The readouts of the two panes at the note's start: the same measure, beat and tick, counted from 1.
    const auto corner = [&] {
        CString text;
        frame->GetCornerPane()->GetWindowText(text);
        const std::string all = static_cast<const char*>(text);
        // Only the first line of the corner's text is compared; text without a line break is taken
        // whole.
        return all.substr(0, all.find('\n'));
    };
    frame->GetNoteView()->ShowPosition(played, 60);
    // Both panes write to the same corner, so the first readout is kept before the lane writes its
    // own.
    const std::string notes = corner();
    lane->ShowTip(played, 100);
    EXPECT_EQ(corner(), notes);
    // Tick 960 is one quarter after measure 2 begins at 480: measure 2, beat 2, tick 0.
    EXPECT_EQ(notes, "2:2:000");
}
