// The controller lane's value tools driven by a scripted mouse in the Graphic window: freehand and ramped values
// of each kind, tempo ramps, strokes past the score's end, the eraser, the selection band, and drawn values held
// in range. Every edit is checked as one undo step that gives back the same file bytes.
#include "tests/views/GraphicWindowHost.h"

#include <algorithm>
#include <string>
#include <vector>

#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/win/Input.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CScore.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemRecord.h"
#include "score/LaneEvents.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/ScoreBuilders.h"
#include "views/CControllerLabelView.h"
#include "views/CControllerView.h"
#include "views/CValueTool.h"

using namespace apptest;

namespace {

using Bytes = std::vector<BYTE>;
using Lines = std::vector<std::string>;

class ValueTools : public GraphicWindowHost {
protected:
    // A 4/4 score of `bars` measures on two tracks, at 40 pixels a quarter (12 ticks a pixel) from time 0, with a
    // chord (60 and 64, velocity 90) at 960 and a note (67, velocity 80) at 1440 on track 0, pressure 30 at 240
    // and 90 at 480 and 720, controller 7 at 600 and controller 10 at 600; the lane shows `kind`.
    void Open(int bars, int kind, int controller = 7)
    {
        doc = CVesDoc::Make();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(bars, 2));
        doc->GetScore()->GetBar(0)->SetTempo(96);
        const auto raw = [](int16_t time, std::vector<BYTE> keys, BYTE velocity) {
            fixture::NoteSpec spec { .type = kRawNoteItem, .time = time };
            spec.heads.clear();
            for (BYTE key : keys)
                spec.heads.push_back({ .key = key, .playLength = 480, .velocity = velocity });
            return fixture::Note(spec);
        };
        fixture::AddTrackItems(*doc->GetScore(), 0, 0, { raw(960, { 60, 64 }, 90), raw(1440, { 67 }, 80) });
        CTrkBar* trkBar = doc->GetScore()->GetTrackBar(0, 0);
        struct Event {
            int kind, controller, time, value;
        };
        for (const Event& e :
             { Event { LaneEvents::kChannelPressure, 0, 240, 30 }, Event { LaneEvents::kChannelPressure, 0, 480, 90 },
               Event { LaneEvents::kChannelPressure, 0, 720, 90 }, Event { LaneEvents::kControl, 7, 600, 50 },
               Event { LaneEvents::kControl, 10, 600, 20 } })
            ASSERT_NE(LaneEvents::AddEvent(trkBar, nullptr, e.kind, e.controller, e.time, e.value), nullptr);
        doc->LayoutAllPages(FALSE);
        doc->SetTitle("Lane.brv");
        window.SetDocument(doc.get());
        ruler->SetPixelsPerQuarter(40);
        wintest::PumpPending();
        lane = frame->GetControllerView();
        ASSERT_NE(lane, nullptr);
        lane->ScrollStep(MAKEWORD(SB_LEFT, 0xFF));
        ChooseComboEntry(frame->GetCombo(CPianoRollViewFrame::kEventTypeCombo).m_hWnd, kind);
        wintest::PumpPending();
        lane->ApplyControllerText(std::to_string(controller));
        ASSERT_EQ(lane->GetEventType(), kind);
    }
    void Tool(UINT command) { frame->SendMessage(WM_COMMAND, command, 0); }
    int X(int32_t time) { return lane->TimeToX(time); }
    int Y(int32_t value) { return lane->ValueToY(value); }
    void Drag(POINT from, POINT to, int steps, bool shift = false)
    {
        if (shift)
            ScriptedInput().KeyDown(VK_SHIFT);
        ScriptedInput().Wait(1000).Drag(lane->m_hWnd, from, to, steps);
        if (shift)
            ScriptedInput().KeyUp(VK_SHIFT);
        ScriptedInput().Run();
    }
    // Track 0's events of a kind as "time=value" (wheel counted from the centre), selected ones ending in "*";
    // tempo: the measures' marks, hidden ones ending in "h".
    Lines Events(int kind, int controller = 7)
    {
        Lines out;
        CScore* score = doc->GetScore();
        for (int b = 0; b < score->GetBarCount(); ++b) {
            const int32_t start = score->GetBarStartTime(b);
            std::vector<CBarItem*> items;
            if (kind == LaneEvents::kTempo) {
                CItemArray* own = score->GetBar(b)->GetItems();
                for (int i = 0; own != nullptr && i < own->GetCount(); ++i)
                    items.push_back(static_cast<CBarItem*>(own->GetAt(i)));
            } else {
                for (CBarItem* item : score->GetTrackBar(0, b)->LiveItems())
                    items.push_back(item);
            }
            for (CBarItem* item : items) {
                int32_t value = 0;
                const int heads = kind == LaneEvents::kVelocity && item->IsNoteOrRaw() ? item->GetPartCount() : 1;
                for (int h = 0; h < heads; ++h) {
                    if (item->IsRemoved() || !LaneEvents::GetLaneValue(item, h, kind, controller, &value))
                        continue;
                    const int32_t time =
                        start + (kind == LaneEvents::kVelocity
                                     ? static_cast<int16_t>(item->GetPartStart(static_cast<int16_t>(h)))
                                     : item->GetSignedTime());
                    std::string text =
                        std::to_string(time) + "=" +
                        std::to_string(kind == LaneEvents::kWheel ? value - LaneEvents::kWheelCentre : value);
                    if ((item->GetFlags() & BarItemRecord::kSelected) != 0 &&
                        (kind != LaneEvents::kVelocity || LaneEvents::IsHeadSelected(item, h)))
                        text += "*";
                    if (kind == LaneEvents::kTempo && (item->GetFlags() & BarItemRecord::kHidden) != 0)
                        text += "h";
                    out.push_back(text);
                }
            }
        }
        return out;
    }
    // The events a straight ramp makes, one a column where the value changes (the lane's own arithmetic).
    Lines Ramp(POINT from, POINT to, int kind)
    {
        Lines out;
        int lastY = CValueTool::kNone;
        for (int x = std::min(from.x, to.x); x <= std::max(from.x, to.x); ++x) {
            const int y = CControllerView::Interpolate(x, from.x, to.x, from.y, to.y);
            if (y == lastY)
                continue;
            lastY = y;
            const int32_t value =
                lane->GetTopValue() - y * lane->GetValuesPerPixel() + (kind == LaneEvents::kWheel ? 1 : 0);
            out.push_back(std::to_string(lane->XToTime(x)) + "=" +
                          std::to_string(kind == LaneEvents::kWheel ? value - LaneEvents::kWheelCentre : value));
        }
        return out;
    }

    CControllerView* lane { nullptr };
};

} // namespace

TEST_F(ValueTools, TheLaneTakesTheFramesToolCommands)
{
    Open(4, LaneEvents::kVelocity);
    EXPECT_EQ(lane->GetToolCommand(), CPianoRollViewFrame::kDrawTool) << "the note pane's first tool";
    for (UINT command :
         { CPianoRollViewFrame::kSelectTool, CPianoRollViewFrame::kLineTool, CPianoRollViewFrame::kEraseTool,
           CPianoRollViewFrame::kScrubTool, CPianoRollViewFrame::kDrawTool }) {
        Tool(command);
        EXPECT_EQ(lane->GetToolCommand(), command);
        EXPECT_EQ(notes->GetToolCommand(), command);
    }
}

TEST_F(ValueTools, FreehandVelocitiesFillTheColumnsJumpedOverWithTheLastValue)
{
    Open(4, LaneEvents::kVelocity);
    const Bytes before = File();
    const int steps = Steps();
    // One jump from value 50 left of the chord to value 100 right of the note: both heads of the chord and the
    // note take 50, the value of the column before the jump.
    Drag(POINT { X(900), Y(50) }, POINT { X(1500), Y(100) }, 1);
    EXPECT_EQ(Events(LaneEvents::kVelocity), (Lines { "960=50", "960=50", "1440=50" }));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    ExpectOneUndoStep(before, steps, "freehand velocities");

    // A stroke over the note alone leaves the chord.
    Drag(POINT { X(1400), Y(20) }, POINT { X(1480), Y(20) }, 4);
    EXPECT_EQ(Events(LaneEvents::kVelocity), (Lines { "960=50", "960=50", "1440=20" }));
}

TEST_F(ValueTools, EachKindIsDrawnFreehandOrAsARampInOneStep)
{
    struct Case {
        const char* name;
        int kind;
        UINT tool;
        bool shift;
        int steps;
        POINT from, to;   // pixels
        int32_t keptTime; // an event outside the stroke's range that stays
    } cases[] = {
        { "pressure freehand with jumps leaves gaps",
          LaneEvents::kChannelPressure,
          CPianoRollViewFrame::kDrawTool,
          false,
          4,
          { 10, 27 },
          { 50, 67 },
          720 },
        { "a Control 7 ramp by the line tool",
          LaneEvents::kControl,
          CPianoRollViewFrame::kLineTool,
          false,
          3,
          { 40, 27 },
          { 70, 57 },
          0 },
        { "Shift with the draw tool is a ramp",
          LaneEvents::kControl,
          CPianoRollViewFrame::kDrawTool,
          true,
          3,
          { 70, 57 },
          { 40, 27 },
          0 },
        { "a wheel ramp", LaneEvents::kWheel, CPianoRollViewFrame::kLineTool, false, 2, { 5, 10 }, { 30, 100 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(4, c.kind);
        Tool(c.tool);
        const Lines old = Events(c.kind);
        const Bytes before = File();
        const int steps = Steps();
        Drag(c.from, c.to, c.steps, c.shift);
        Lines expected;
        if (c.tool == CPianoRollViewFrame::kLineTool || c.shift) {
            expected = Ramp(c.from, c.to, c.kind);
        } else {
            // Only the columns the pointer stood on.
            for (int i = 0; i <= c.steps; ++i) {
                const int x = c.from.x + (c.to.x - c.from.x) * i / c.steps;
                const int y = c.from.y + (c.to.y - c.from.y) * i / c.steps;
                expected.push_back(std::to_string(lane->XToTime(x)) + "=" + std::to_string(lane->GetTopValue() - y));
            }
        }
        // Events outside the stroke's time range stay, those inside go.
        const int32_t t0 = lane->XToTime(std::min(c.from.x, c.to.x)), t1 = lane->XToTime(std::max(c.from.x, c.to.x));
        for (const std::string& e : old) {
            const int32_t time = std::stoi(e);
            if (time < t0 || time > t1)
                expected.push_back(e);
        }
        std::sort(expected.begin(), expected.end(),
                  [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
        Lines made = Events(c.kind);
        std::stable_sort(made.begin(), made.end(),
                         [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
        EXPECT_EQ(made, expected);
        if (c.kind == LaneEvents::kControl) {
            EXPECT_EQ(Events(LaneEvents::kControl, 10), (Lines { "600=20" })) << "other controllers stay";
        }
        ExpectOneUndoStep(before, steps, c.name);
    }
}

TEST_F(ValueTools, ATempoRampMakesHiddenMarksMoreThanFourPixelsApart)
{
    Open(4, LaneEvents::kTempo);
    Tool(CPianoRollViewFrame::kLineTool);
    ASSERT_GE(Y(60), 0);
    ASSERT_LT(Y(60), lane->GetLaneRect().Height());
    ASSERT_GE(Y(120), 0);
    const Bytes before = File();
    const int steps = Steps();
    Drag(POINT { 10, Y(60) }, POINT { 130, Y(120) }, 3);
    const Lines marks = Events(LaneEvents::kTempo);
    ASSERT_EQ(marks.size(), 13u) << "60, 65 ... 120";
    int32_t lastTime = -1;
    for (size_t i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(marks[i]);
        EXPECT_EQ(marks[i].back(), 'h') << "hidden";
        const int32_t time = std::stoi(marks[i]);
        EXPECT_GT(time, lastTime);
        lastTime = time;
        EXPECT_EQ(std::stoi(marks[i].substr(marks[i].find('=') + 1)), 60 + 5 * static_cast<int>(i));
    }
    ExpectOneUndoStep(before, steps, "tempo ramp");
}

TEST_F(ValueTools, AStrokePastTheEndAppendsMeasuresThatOneUndoRemoves)
{
    Open(2, LaneEvents::kControl);
    Tool(CPianoRollViewFrame::kLineTool);
    doc->GetScore()->GetBar(1)->SetBarlines(0, 4);
    doc->LayoutAllPages(FALSE);
    const Bytes before = File();
    const int steps = Steps();
    // Measure 2 starts at 3840, x 320.
    Drag(POINT { X(3600), Y(40) }, POINT { X(4800), Y(100) }, 3);
    EXPECT_EQ(doc->GetScore()->GetBarCount(), 3);
    EXPECT_EQ(doc->GetScore()->GetBar(1)->GetBarlines(), 0);
    EXPECT_EQ(doc->GetScore()->GetBar(2)->GetBarlines() >> 4, 4) << "the final barline ends the longer score";
    const Lines made = Events(LaneEvents::kControl);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.back(), "4800=100");
    ExpectOneUndoStep(before, steps, "appended measures");
    ASSERT_TRUE(doc->GetHistory().Undo());
    EXPECT_EQ(doc->GetScore()->GetBarCount(), 2);
}

TEST_F(ValueTools, TheEraserRemovesOnlyTheShownKind)
{
    Open(4, LaneEvents::kControl);
    Tool(CPianoRollViewFrame::kEraseTool);
    const Lines pressure = Events(LaneEvents::kChannelPressure);
    Bytes before = File();
    int steps = Steps();
    Drag(POINT { X(0), 20 }, POINT { X(1800), 20 }, 5);
    EXPECT_TRUE(Events(LaneEvents::kControl).empty());
    EXPECT_EQ(Events(LaneEvents::kControl, 10), (Lines { "600=20" }));
    EXPECT_EQ(Events(LaneEvents::kChannelPressure), pressure);
    ExpectOneUndoStep(before, steps, "erase controller 7");

    // Velocities are never erased: no change, no step.
    Open(4, LaneEvents::kVelocity);
    Tool(CPianoRollViewFrame::kEraseTool);
    before = File();
    steps = Steps();
    Drag(POINT { X(0), 20 }, POINT { X(1800), 20 }, 5);
    EXPECT_TRUE(File() == before);
    EXPECT_EQ(Steps(), steps);
}

// A stroke that leaves the score as it was takes no step and leaves the modified mark as it was: velocities drawn,
// ramped or erased where track 0 has no note, an eraser over a stretch without events of the lane's kind. (The
// step is recorded before the stroke is made; a random edit sequence met the velocity case as an Undo step that
// changed nothing.)
TEST_F(ValueTools, AStrokeThatChangesNothingTakesNoStep)
{
    struct Case {
        const char* name;
        int kind;
        UINT tool;
        int32_t from, to; // times
    } cases[] = {
        { "velocities drawn past the notes", LaneEvents::kVelocity, CPianoRollViewFrame::kDrawTool, 2400, 3600 },
        { "a velocity ramp before the notes", LaneEvents::kVelocity, CPianoRollViewFrame::kLineTool, 0, 600 },
        { "pressure erased where there is none", LaneEvents::kChannelPressure, CPianoRollViewFrame::kEraseTool, 1000,
          1800 },
        { "controller 7 erased where there is none", LaneEvents::kControl, CPianoRollViewFrame::kEraseTool, 2000,
          3000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(4, c.kind);
        Tool(c.tool);
        doc->SetModified(false);
        const Bytes before = File();
        const int steps = Steps();
        Drag(POINT { X(c.from), Y(40) }, POINT { X(c.to), Y(90) }, 4);
        EXPECT_TRUE(File() == before);
        EXPECT_EQ(Steps(), steps);
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_F(ValueTools, ABandSelectsByTimeAndValueAndAClickSelectsOneTip)
{
    Open(4, LaneEvents::kChannelPressure);
    Tool(CPianoRollViewFrame::kSelectTool);
    // 360..600 and 60..100: the 90 at 480 only (30 at 240 is too low, 720 too late).
    Drag(POINT { X(360), Y(100) }, POINT { X(600), Y(60) }, 3);
    EXPECT_EQ(Events(LaneEvents::kChannelPressure), (Lines { "240=30", "480=90*", "720=90" }));
    EXPECT_EQ(doc->GetCursor().time, 360);
    // A click on the tip of the 720 bar picks it alone.
    ScriptedInput().Wait(1000).MoveTo(lane->m_hWnd, X(720), Y(90)).Press().Release().Run();
    EXPECT_EQ(Events(LaneEvents::kChannelPressure), (Lines { "240=30", "480=90", "720=90*" }));
    // Ctrl with a band over both 90s flips them.
    ScriptedInput().KeyDown(VK_CONTROL);
    ScriptedInput().Wait(1000).Drag(lane->m_hWnd, POINT { X(400), Y(95) }, POINT { X(800), Y(85) }, 2);
    ScriptedInput().KeyUp(VK_CONTROL).Run();
    EXPECT_EQ(Events(LaneEvents::kChannelPressure), (Lines { "240=30", "480=90*", "720=90" }));
}

TEST_F(ValueTools, ABandHeldPastTheLanesEdgeScrollsALineEachTenthOfASecond)
{
    struct Case {
        const char* name;
        int waits;             // tenths of a second held left of the lane
        int32_t scrollTime;    // where the column stands then
        Lines pressure;        // what the band from 1500 back to there selected
    } cases[] = {
        { "not held: one line", 0, 960, { "240=30", "480=90", "720=90" } },
        { "held a tenth: two lines", 1, 480, { "240=30", "480=90*", "720=90*" } },
        { "held long: back to the start and no further", 6, 0, { "240=30*", "480=90*", "720=90*" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(4, LaneEvents::kChannelPressure);
        Tool(CPianoRollViewFrame::kSelectTool);
        // The column shows from the fourth quarter (1440) on.
        for (int line = 0; line < 3; ++line)
            lane->ScrollStep(MAKEWORD(SB_LINERIGHT, 0xFF));
        ASSERT_EQ(lane->GetScrollTime(), 1440);
        ScriptedInput().Wait(1000).MoveTo(lane->m_hWnd, X(1500), Y(110)).Press();
        ScriptedInput().MoveTo(lane->m_hWnd, X(1470), Y(20)).MoveTo(lane->m_hWnd, -30, Y(20));
        for (int i = 0; i < c.waits; ++i)
            ScriptedInput().Wait(100);
        ScriptedInput().Release().Run();
        EXPECT_EQ(lane->GetScrollTime(), c.scrollTime);
        EXPECT_EQ(notes->GetOrigin(), c.scrollTime) << "the note pane scrolls with the lane";
        EXPECT_EQ(ruler->GetOrigin(), c.scrollTime) << "and the ruler";
        // The band's anchor kept its time (1500): it reaches from there back to the lane's left edge.
        EXPECT_EQ(Events(LaneEvents::kChannelPressure), c.pressure);
        EXPECT_EQ(doc->GetCursor().time, c.scrollTime);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
    }

    // Held above the lane the values scroll a line (10 for tempo) at once and after each tenth, the scale with them.
    Open(4, LaneEvents::kTempo);
    Tool(CPianoRollViewFrame::kSelectTool);
    lane->ScrollStep(MAKEWORD(0xFF, SB_BOTTOM));
    const int32_t bottom = lane->GetTopValue();
    ASSERT_LT(bottom + 30, 500);
    ScriptedInput().Wait(1000).MoveTo(lane->m_hWnd, 50, 50).Press().MoveTo(lane->m_hWnd, 50, -20);
    ScriptedInput().Wait(100).Wait(100).Release().Run();
    EXPECT_EQ(lane->GetTopValue(), bottom + 30);
    EXPECT_EQ(frame->GetControllerLabelView()->GetTopValue(), lane->GetTopValue());
}

TEST_F(ValueTools, DrawnValuesStayInRange)
{
    // A velocity stroke from the lane's bottom to far below it gives 0; a column entry below the values (a lane
    // scrolled up, y past the top value) gives 0 as well, never a byte wrapped past 0.
    Open(4, LaneEvents::kVelocity);
    const int bottom = lane->GetLaneRect().bottom - 1;
    Drag(POINT { X(900), bottom }, POINT { X(1500), bottom + 300 }, 2);
    EXPECT_EQ(Events(LaneEvents::kVelocity), (Lines { "960=0", "960=0", "1440=0" }));
    lane->SetVelocities(900, 1500, nullptr, CPoint(X(900), 20), CPoint(X(1500), 20));
    ASSERT_EQ(Events(LaneEvents::kVelocity), (Lines { "960=107", "960=107", "1440=107" }));
    std::vector<int32_t> columns(static_cast<size_t>(X(1500)), 0);
    for (auto& entry : columns)
        entry = 200 + 1;
    lane->SetVelocities(900, 1500, &columns, CPoint(), CPoint());
    EXPECT_EQ(Events(LaneEvents::kVelocity), (Lines { "960=0", "960=0", "1440=0" }));

    // Tempo at the bottom of the lane scrolled to its lowest: 10, the slowest mark.
    Open(4, LaneEvents::kTempo);
    lane->OnScroll(MAKEWORD(0xFF, SB_BOTTOM), 0, TRUE);
    Tool(CPianoRollViewFrame::kLineTool);
    Drag(POINT { 10, lane->GetLaneRect().bottom - 1 }, POINT { 60, 2000 }, 2);
    EXPECT_EQ(Events(LaneEvents::kTempo), (Lines { std::to_string(lane->XToTime(10)) + "=10h" }));
}

TEST_F(ValueTools, EscapeCancelsAStrokeWithoutAChange)
{
    Open(4, LaneEvents::kControl);
    const Bytes before = File();
    const int steps = Steps();
    ScriptedInput()
        .Wait(1000)
        .MoveTo(lane->m_hWnd, 10, 20)
        .Press()
        .MoveTo(lane->m_hWnd, 60, 40)
        .KeyDown(VK_ESCAPE)
        .KeyUp(VK_ESCAPE)
        .Release()
        .Run();
    EXPECT_TRUE(File() == before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}
