// Edit > MIDI Data: what the editor changes while it is open is one undo step on OK and gone on Cancel; the editor
// starts zoomed so that the cursor's measure fits its graph.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/WinTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/CArtist.h"
#include "draw/CurrentContext.h"
#include "edit/CEditData.h"
#include "edit/CEditDataDlg.h"
#include "foundation/ResString.h"
#include "platform/commdlg/MessageBox.h"
#include "platform/core/LittleEndian.h"
#include "platform/core/MulDiv.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/win/Painting.h"
#include "platform/win/ScriptedInput.h"
#include "platform/win/Window.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CItemArray.h"
#include "score/CPreferences.h"
#include "score/CScore.h"
#include "score/CTrack.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ItemTypes.h"
#include "score/LaneEvents.h"
#include "score/MeterRecord.h"
#include "tests/support/ItemBuilders.h"
#include "tests/support/MidiEngineScope.h"
#include "tests/support/ScoreBuilders.h"

using namespace wintest;
using fixture::Bytes;

namespace {

// Opens the MIDI data editor through its document command, acts on it as a user would and compares
// the score before, during and after. The command returns once the dialog is closed, so test code
// runs inside a dialog responder: Run uses one action, while RunTurns works through a list, one
// step per call, letting a later step see what an earlier stroke did. The cursor points at measure
// 1 of track 1, the same place that Events and TempoMarks read. ProgramChoices() outlives each
// dialog, so tests choose kind and tool there before opening, and the fixture resets it at both
// ends.
class MidiDataEditor : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        RegisterStringTable();
        GetPreferences().SetDefaults();
        CEditDataDlg::ProgramChoices() = {};
        SetMessageBoxResponder([](const MessageBoxRequest&) { return IDOK; });
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(3, 2));
        m_doc->LayoutAllPages(TRUE);
        fixture::AddTrackItems(Score(), 1, 1, { fixture::Note({ .time = 0, .pos = 100 }) });
        m_doc->GetCursor().track = 1;
        m_doc->GetCursor().bar = 1;
    }
    void TearDown() override
    {
        // The responders can refer to locals of a test that an ASSERT ended early, so they are
        // cleared before anything else is torn down.
        SetDialogResponder({});
        SetMessageBoxResponder({});
        CEditDataDlg::ProgramChoices() = {};
        m_doc.reset();
        WinTest::TearDown();
    }
    CScore& Score() { return *m_doc->GetScore(); }
    // Opens the editor and calls act while it is open. The action has to press OK or Cancel
    // itself, as nothing here closes the dialog for it.
    void Run(std::function<void(CEditDataDlg&, HWND)> act)
    {
        SetDialogResponder([&](const DialogTurn& t) {
            auto* dialog = dynamic_cast<CEditDataDlg*>(t.dialog);
            // An ASSERT inside the responder leaves only the responder, not the test; it keeps act
            // from being called with a null dialog.
            ASSERT_NE(dialog, nullptr);
            act(*dialog, t.hwnd);
        });
        m_doc->DoCommand(CEditData::kCommand);
        SetDialogResponder({});
    }
    // Stands in for a stroke in the graph: the note moves and the measure's beat count changes.
    void Edit(CEditDataDlg& dialog)
    {
        CBarItem* note = fixture::Records(*Score().GetTrackBar(1, 1)).front();
        note->SetPos(static_cast<uint16_t>(note->GetPos() + 7));
        // The meter belongs to the measure and the note to the track measure, so Cancel and Undo
        // have to restore both places.
        BYTE* meter = Score().GetBar(1)->Meter();
        meter[MeterRecord::kBeats] = static_cast<BYTE>(meter[MeterRecord::kBeats] + 1);
        // These changes went past the dialog's own drawing code, so it has to be told of them; OK
        // is disabled as long as it knows of no change.
        dialog.MarkChanged();
    }
    Bytes Save() { return fixture::SaveToBytes(*m_doc); }
    // Runs the editor turn by turn; a dialog still open after the last turn is cancelled.
    void RunTurns(std::vector<std::function<void(CEditDataDlg&, HWND)>> turns)
    {
        // Lives outside the responder, so the count of finished turns is kept from one call to the
        // next.
        size_t next = 0;
        SetDialogResponder([&](const DialogTurn& t) {
            auto* dialog = dynamic_cast<CEditDataDlg*>(t.dialog);
            ASSERT_NE(dialog, nullptr);
            if (next >= turns.size()) {
                PressDialogButton(t.hwnd, IDCANCEL);
                return;
            }
            // The index is advanced before the turn runs, so a further call during that turn would
            // go on with the next step and not repeat this one.
            turns[next++](*dialog, t.hwnd);
        });
        m_doc->DoCommand(CEditData::kCommand);
        SetDialogResponder({});
    }
    // A stroke in the graph through the given points (dialog client pixels), as the hand draws it.
    static void Stroke(HWND hwnd, std::vector<POINT> points)
    {
        CScriptedInput& input = ScriptedInput();
        // The list must hold at least one point, as front() on an empty vector is undefined. The
        // button goes down at the first point, stays down through the others and is released at
        // the last, which makes it one stroke. Tests look at its effect in the following turn.
        input.MoveTo(hwnd, points.front().x, points.front().y).Press();
        for (size_t i = 1; i < points.size(); ++i) {
            input.MoveTo(hwnd, points[i].x, points[i].y);
        }
        input.Release();
    }
    // The live data items of the edited track measure: (time, value) pairs of one kind.
    std::vector<std::pair<int, int>> Events(int kind, int controller = 0)
    {
        std::vector<std::pair<int, int>> events;
        for (CBarItem* item : fixture::Records(*Score().GetTrackBar(1, 1))) {
            int32_t value = 0;
            // GetLaneValue tells whether the item has a value in the wanted lane and fills it in.
            // Velocities belong to notes and are no data items, so the list stays empty for
            // kVelocity.
            if (LaneEvents::GetLaneValue(item, 0, kind, controller, &value) && kind != LaneEvents::kVelocity) {
                events.emplace_back(item->GetSignedTime(), value);
            }
        }
        return events;
    }
    // Tempo marks are items of the measure itself, shared by the tracks, so they are read from the
    // bar and not from a track measure as in Events.
    std::vector<std::pair<int, int>> TempoMarks()
    {
        std::vector<std::pair<int, int>> marks;
        CItemArray* items = Score().GetBar(1)->GetItems();
        // A measure without an item array gives an empty list.
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            // Removed items can still be in the array, so they are skipped to count the live marks
            // alone.
            if (item->IsTempo() && !item->IsRemoved()) {
                marks.emplace_back(item->GetSignedTime(), item->GetValue());
            }
        }
        return marks;
    }

    std::unique_ptr<CVesDoc> m_doc;
};

TEST_F(MidiDataEditor, CancelTakesBackWhatTheEditorChangedAndOkLeavesOneUndoStep)
{
    const Bytes before = Save();
    Run([&](CEditDataDlg& dialog, HWND hwnd) {
        Edit(dialog);
        PressDialogButton(hwnd, IDCANCEL);
    });
    EXPECT_EQ(Save(), before);
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);

    // The same edit again, starting from the bytes that Cancel has just been shown to restore.
    Run([&](CEditDataDlg& dialog, HWND hwnd) {
        Edit(dialog);
        PressDialogButton(hwnd, IDOK);
    });
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    const Bytes after = Save();
    // Without this check an edit that changed nothing would let the undo comparison below pass as
    // well.
    EXPECT_NE(after, before);
    m_doc->UndoTask();
    EXPECT_EQ(Save(), before);
    m_doc->RedoTask();
    EXPECT_EQ(Save(), after);
}

TEST_F(MidiDataEditor, TheZoomStepsDownUntilTheMeasureFitsTheGraph)
{
    // Length in pixels at a zoom in percent, rounded to the nearest: 1920 ticks at 25 give (48000
    // + 50) / 100 = 480.
    const auto scaled = [](int length, int zoom) { return (length * zoom + 50) / 100; };
    for (int length : { 480, 1920, 7680, 30000 }) {
        SCOPED_TRACE(length);
        // The record keeps the length as an unsigned 16-bit number, so a test length may not
        // exceed 65535.
        StoreU16(Score().GetBar(1)->Meter() + MeterRecord::kBarLength, static_cast<uint16_t>(length));
        int zoom = 0;
        int width = 0;
        std::string track;
        std::string bar;
        Run([&](CEditDataDlg& dialog, HWND hwnd) {
            zoom = dialog.GetZoomX();
            width = dialog.GetGraphRect().right - dialog.GetGraphRect().left;
            char text[32] = {};
            GetDlgItemText(hwnd, CEditDataDlg::kTrackName, text, sizeof text);
            track = text;
            GetDlgItemText(hwnd, CEditDataDlg::kBarNumber, text, sizeof text);
            bar = text;
            PressDialogButton(hwnd, IDCANCEL);
        });
        ASSERT_GT(width, 0);
        // This line and the next pin down one value: the largest multiple of 5 from 5 to 100 at
        // which the measure fits. In a graph 500 pixels wide, 1920 ticks would get 25, since that
        // gives 480 pixels and 30 would give 576. At 5 the measure may still be too wide, and at
        // 100 there may be room left.
        EXPECT_TRUE(zoom == 5 || scaled(length, zoom) <= width) << zoom;
        EXPECT_TRUE(zoom == 100 || scaled(length, zoom + 5) > width) << zoom;
        EXPECT_EQ(zoom % 5, 0);
        // Measures are counted from 0 in the score and from 1 on the screen, so the cursor's
        // measure 1 is shown as 2.
        EXPECT_EQ(bar, "2");
        EXPECT_FALSE(track.empty());
    }
}

TEST_F(MidiDataEditor, TempoDataHasItsOwnRangeAndScale)
{
    for (int kind : { CEditDataDlg::kVelocity, CEditDataDlg::kTempo }) {
        // The dialog takes its kind from these choices when it opens, so they are set before Run.
        CEditDataDlg::ProgramChoices().kind = kind;
        int range = 0;
        int zoomY = 0;
        Run([&](CEditDataDlg& dialog, HWND hwnd) {
            range = dialog.GetRange();
            zoomY = dialog.GetZoomY();
            PressDialogButton(hwnd, IDCANCEL);
        });
        // 128 covers the values 0 to 127 that a velocity can have; tempos go higher and get a
        // range of 400, drawn at a smaller scale.
        EXPECT_EQ(range, kind == CEditDataDlg::kTempo ? 400 : 128);
        EXPECT_EQ(zoomY, kind == CEditDataDlg::kTempo ? 50 : 150);
    }
}

TEST_F(MidiDataEditor, TheControllerListNamesTheControllersOfTheTracksInstrument)
{
    // Opens the editor, copies the texts of the controller list and cancels. It is called once
    // without and once with the MIDI engine, so the list is filled anew each time.
    const auto controllers = [&] {
        std::vector<std::string> texts;
        Run([&](CEditDataDlg&, HWND hwnd) {
            const HWND combo = GetDlgItem(hwnd, CEditDataDlg::kControllerCombo);
            const int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < count; ++i) {
                char text[64] = {};
                // CB_GETLBTEXT copies the whole text without being told the buffer's size, so the
                // buffer has to be longer than the longest name.
                SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                texts.push_back(text);
            }
            PressDialogButton(hwnd, IDCANCEL);
        });
        return texts;
    };
    std::vector<std::string> texts = controllers();
    // One entry for each MIDI controller number from 0 to 127, so the position in the list is the
    // controller number.
    ASSERT_EQ(texts.size(), 128u);
    EXPECT_EQ(texts[7], "7") << "no definitions without the MIDI engine";

    // The shipped definitions, loaded with the engine: their "Standard" controller list.
    fixture::MidiEngineScope engine { { "Synth" }, {} };
    // The names depend on the device the track plays on, so the edited track is put on the
    // engine's port before the list is read again.
    Score().GetTrack(1)->SetVoiceDevice(-1, engine.Port("Synth"));
    texts = controllers();
    ASSERT_EQ(texts.size(), 128u);
    EXPECT_EQ(texts[7], "Volume");
    EXPECT_EQ(texts[64], "Sustain Pedal");
    // The MIDI standard assigns no function to controller 3, so its entry is just the word and the
    // number.
    EXPECT_EQ(texts[3], "Controller 3");
}

TEST_F(MidiDataEditor, AFlatControlStrokeMakesOneEventAndOkIsOneUndoStepCancelNone)
{
    CEditDataDlg::ProgramChoices().kind = CEditDataDlg::kControl;
    CEditDataDlg::ProgramChoices().controller = 7;
    // A controller 10 event that the strokes of controller 7 leave alone.
    ASSERT_NE(LaneEvents::AddEvent(Score().GetTrackBar(1, 1), Score().GetBar(1), LaneEvents::kControl, 10, 100, 50),
              nullptr);
    const Bytes before = Save();
    std::vector<std::pair<int, int>> drawn;
    int expectedTime = 0;
    int expectedValue = 0;
    bool okEnabled = true;
    const auto draw = [&](CEditDataDlg& d, HWND hwnd) {
        // Read before the stroke, when nothing has changed yet.
        okEnabled = IsWindowEnabled(GetDlgItem(hwnd, IDOK)) != FALSE;
        const int y = d.YOfValue(64);
        const int x = d.XOfTime(0) + 3;
        // The expected time and value are converted back from the pixels used. One pixel can stand
        // for several ticks, so the time under x need not be a round number, and going through the
        // dialog's own conversion keeps the test independent of the zoom.
        expectedTime = d.TimeOfX(x);
        expectedValue = d.ValueOfY(y);
        // Three points at one height: the value does not change along the stroke, so a single
        // event at its start says it all.
        Stroke(hwnd, { { x, y }, { x + 10, y }, { x + 30, y } });
    };
    // Cancel comes first because it must leave the score as it was; the OK pass then starts from
    // the same bytes.
    for (int button : { IDCANCEL, IDOK }) {
        RunTurns({ draw, [&](CEditDataDlg& d, HWND hwnd) {
                      EXPECT_TRUE(d.IsChanged());
                      drawn = Events(LaneEvents::kControl, 7);
                      PressDialogButton(hwnd, button);
                  } });
        EXPECT_FALSE(okEnabled) << "OK waits for a change";
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0], std::make_pair(expectedTime, expectedValue));
        // Controller 10 shares the track measure with the drawn events and must survive the
        // strokes of controller 7.
        EXPECT_EQ(Events(LaneEvents::kControl, 10).size(), 1u);
        if (button == IDCANCEL) {
            EXPECT_EQ(Save(), before);
            EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
        }
    }
    ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
    // What the open editor showed in the score is what OK leaves there.
    EXPECT_EQ(Events(LaneEvents::kControl, 7), drawn);
    m_doc->UndoTask();
    EXPECT_EQ(Save(), before);
}

TEST_F(MidiDataEditor, LineStrokesMakeEventsAtTheirKindsSpacingAndNoneInTheMargins)
{
    struct Case {
        int kind;
        int tool;
    };
    for (const Case c : { Case { CEditDataDlg::kControl, CEditDataDlg::kLineTool },
                          Case { CEditDataDlg::kTempo, CEditDataDlg::kLineTool },
                          Case { CEditDataDlg::kChannelPressure, CEditDataDlg::kDrawTool } }) {
        SCOPED_TRACE(c.kind);
        CEditDataDlg::ProgramChoices().kind = c.kind;
        CEditDataDlg::ProgramChoices().tool = c.tool;
        int zoom = 0;
        int step = 0;
        std::vector<std::pair<int, int>> events;
        RunTurns({ [&](CEditDataDlg& d, HWND hwnd) {
                      zoom = d.GetZoomX();
                      // From the left margin, rising, to the right margin.
                      const int low = c.kind == CEditDataDlg::kTempo ? 60 : 10;
                      const int high = c.kind == CEditDataDlg::kTempo ? 120 : 100;
                      std::vector<POINT> points;
                      for (int i = 0; i <= 8; ++i) {
                          // Nine points from 100 ticks before the measure to 100 ticks after it.
                          // With 1920 ticks the first is at -100, the fifth at 2120 * 4 / 8 - 100
                          // = 960 and the last at 2020. The value rises evenly along the way, so a
                          // tempo stroke is at 90 in the middle.
                          points.push_back({ d.XOfTime(-100 + (d.GetBarLength() + 200) * i / 8),
                                             d.YOfValue(low + (high - low) * i / 8) });
                      }
                      Stroke(hwnd, points);
                      // The expected spacing in pixel columns: 60 ticks for tempo, but at least
                      // one column, and four columns for the other kinds. At a zoom of 25 the
                      // tempo step is 15 columns.
                      step = c.kind == CEditDataDlg::kTempo ? std::max(MulDiv(60, zoom, 100), 1) : 4;
                  },
                   [&](CEditDataDlg& d, HWND hwnd) {
                       events = c.kind == CEditDataDlg::kTempo ? TempoMarks() : Events(c.kind);
                       for (auto& e : events) {
                           EXPECT_GE(e.first, 0);
                           EXPECT_LT(e.first, d.GetBarLength()) << "nothing in the margins";
                       }
                       PressDialogButton(hwnd, IDOK);
                   } });
        ASSERT_GT(events.size(), 2u);
        for (size_t i = 1; i < events.size(); ++i) {
            EXPECT_GE(events[i].second, events[i - 1].second) << "the line rises";
            if (c.tool == CEditDataDlg::kLineTool) {
                // Events stand whole steps of columns apart (a step whose height did not change makes none).
                const double steps = double(events[i].first - events[i - 1].first) / MulDiv(step, 100, zoom);
                // Columns are converted to whole ticks, so the quotient is only close to a whole
                // number. At a zoom of 25, four columns are 16 ticks, and events 32 ticks apart
                // count as two steps. The lower bound rules out events closer than one step.
                EXPECT_GE(steps, 0.9);
                EXPECT_NEAR(steps, std::round(steps), 0.15);
            }
        }
        if (c.kind == CEditDataDlg::kTempo) {
            // The line has its end values in the margins, not at the measure's edges. Starting
            // from 60 at tick -100 it has already reached about 63 at tick 0, hence the tolerance.
            EXPECT_NEAR(events.front().second, 60, 10);
            EXPECT_NEAR(events.back().second, 120, 10);
        }
        // Takes the drawn events out again, so the next kind starts from the same score.
        m_doc->UndoTask();
    }
}

TEST_F(MidiDataEditor, DrawnValuesAreHeldToWhatTheKindStores)
{
    // A second note next to the one from SetUp, so that a velocity stroke has to reach more than
    // one.
    fixture::AddTrackItems(Score(), 1, 1, { fixture::Note({ .time = 480, .pos = 300 }) });
    struct Case {
        int kind;
        bool bottom; // drawn at the graph's lowest pixel row, else its highest
        int expected;
    };
    // The limits are those of the stored numbers: velocity 0 to 127, tempo not below 10, and the
    // wheel down to 0, which the editor's readout shows as -8192.
    for (const Case c : { Case { CEditDataDlg::kVelocity, true, 0 }, Case { CEditDataDlg::kVelocity, false, 127 },
                          Case { CEditDataDlg::kTempo, true, 10 }, Case { CEditDataDlg::kWheel, true, 0 } }) {
        // The last digit of the trace number tells the edge: 1 for the bottom, 0 for the top.
        SCOPED_TRACE(c.kind * 10 + c.bottom);
        CEditDataDlg::ProgramChoices().kind = c.kind;
        std::vector<int> values;
        RunTurns({ [&](CEditDataDlg& d, HWND hwnd) {
                      // Scrolled to the lowest values, drawn below the axis.
                      if (c.bottom) {
                          const HWND bar = GetDlgItem(hwnd, CEditDataDlg::kVScroll);
                          int min = 0, max = 0;
                          GetScrollRange(bar, SB_CTL, &min, &max);
                          // SB_THUMBPOSITION carries the new position in the high word, here the
                          // end of the scroll range.
                          SendMessage(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, max),
                                      reinterpret_cast<LPARAM>(bar));
                      }
                      const RECT g = d.GetGraphRect();
                      // Pressed on the graph's edge row, then carried outside it.
                      const int y = c.bottom ? g.bottom - 2 : g.top + 1;
                      const int outside = c.bottom ? g.bottom + 30 : g.top - 30;
                      // The press is 60 ticks before the measure, and by tick 0 the pointer is
                      // already outside the graph. Across the measure the position therefore lies
                      // beyond the graph's edge, and the result depends on the limits alone.
                      Stroke(hwnd, { { d.XOfTime(-60), y }, { d.XOfTime(0), outside },
                                     { d.XOfTime(d.GetBarLength() - 10), outside } });
                  },
                   [&](CEditDataDlg&, HWND hwnd) {
                       if (c.kind == CEditDataDlg::kVelocity) {
                           // Velocities are read from the notes directly, because Events leaves
                           // them out.
                           for (CBarItem* item : fixture::Records(*Score().GetTrackBar(1, 1))) {
                               int32_t v = 0;
                               if (LaneEvents::GetLaneValue(item, 0, c.kind, 0, &v)) {
                                   values.push_back(v);
                               }
                           }
                       } else {
                           for (auto& e : c.kind == CEditDataDlg::kTempo ? TempoMarks() : Events(c.kind)) {
                               values.push_back(e.second);
                           }
                       }
                       // Cancel removes the drawn values, so the next case begins with the same
                       // notes and no data.
                       PressDialogButton(hwnd, IDCANCEL);
                   } });
        ASSERT_FALSE(values.empty());
        for (int v : values) {
            EXPECT_EQ(v, c.expected);
        }
    }
}

TEST_F(MidiDataEditor, ErasingRemovesOnlyTheChosenKindAndNeverVelocities)
{
    CTrkBar* trkBar = Score().GetTrackBar(1, 1);
    for (int controller : { 7, 10 }) {
        // The two controllers and the wheel event below all stand at tick 240, so one stroke
        // passes over each of them and the chosen kind alone decides what goes.
        ASSERT_NE(LaneEvents::AddEvent(trkBar, Score().GetBar(1), LaneEvents::kControl, controller, 240, 90), nullptr);
    }
    ASSERT_NE(LaneEvents::AddEvent(trkBar, Score().GetBar(1), LaneEvents::kWheel, 0, 240, 9000), nullptr);
    const Bytes before = Save();
    CEditDataDlg::ProgramChoices().tool = CEditDataDlg::kEraseTool;
    // Drawn straight across the measure at value 50, while the events are at 90 and 9000: erasing
    // goes by the time passed over, not by the height of the pointer.
    const auto erase = [&](CEditDataDlg& d, HWND hwnd) {
        Stroke(hwnd, { { d.XOfTime(0), d.YOfValue(50) }, { d.XOfTime(d.GetBarLength()), d.YOfValue(50) } });
    };
    CEditDataDlg::ProgramChoices().kind = CEditDataDlg::kVelocity;
    bool changed = true;
    RunTurns({ erase, [&](CEditDataDlg& d, HWND hwnd) {
                  changed = d.IsChanged();
                  PressDialogButton(hwnd, IDOK);
              } });
    // A velocity cannot be taken away from its note, so the eraser must not even mark the dialog
    // as changed.
    EXPECT_FALSE(changed);
    EXPECT_EQ(Save(), before);

    CEditDataDlg::ProgramChoices().kind = CEditDataDlg::kControl;
    CEditDataDlg::ProgramChoices().controller = 7;
    RunTurns({ erase, [&](CEditDataDlg&, HWND hwnd) { PressDialogButton(hwnd, IDOK); } });
    EXPECT_TRUE(Events(LaneEvents::kControl, 7).empty());
    EXPECT_EQ(Events(LaneEvents::kControl, 10).size(), 1u);
    EXPECT_EQ(Events(LaneEvents::kWheel).size(), 1u);
    // The velocity pass left no step, so the single entry comes from erasing controller 7.
    EXPECT_EQ(m_doc->GetHistory().GetCount(), 1);
}

TEST_F(MidiDataEditor, ToolsZoomAndReadoutFollowTheKind)
{
    for (int kind : { CEditDataDlg::kVelocity, CEditDataDlg::kWheel, CEditDataDlg::kChannelPressure,
                      CEditDataDlg::kControl, CEditDataDlg::kTempo }) {
        SCOPED_TRACE(kind);
        CEditDataDlg::ProgramChoices().kind = kind;
        bool zoomIn = false;
        bool controllers = false;
        std::string top, bottom;
        RunTurns({ [&](CEditDataDlg& d, HWND hwnd) {
            zoomIn = IsWindowEnabled(GetDlgItem(hwnd, CEditDataDlg::kZoomInY)) != FALSE;
            controllers = IsWindowEnabled(GetDlgItem(hwnd, CEditDataDlg::kControllerCombo)) != FALSE;
            char time[32], value[16];
            const RECT g = d.GetGraphRect();
            // Points 500 pixels above and below the graph are held to the ends of the range. The
            // wheel has 14 bits, stored as 0 to 16383 and shown around its centre 8192, so the
            // limits read 8191 and -8192.
            d.FormatReadout({ g.left + 5, g.top - 500 }, time, sizeof time, value, sizeof value);
            top = value;
            d.FormatReadout({ g.left + 5, g.bottom + 500 }, time, sizeof time, value, sizeof value);
            bottom = value;
            PressDialogButton(hwnd, IDCANCEL);
        } });
        // Vertical zooming in is offered for wheel and tempo, the two kinds with a range beyond
        // 128 values.
        EXPECT_EQ(zoomIn, kind == CEditDataDlg::kWheel || kind == CEditDataDlg::kTempo);
        EXPECT_EQ(controllers, kind == CEditDataDlg::kControl);
        if (kind == CEditDataDlg::kWheel) {
            EXPECT_EQ(top, "8191");
            EXPECT_EQ(bottom, "-8192");
        }
    }

    // The tool buttons pick the tool for this and later openings; zoom in stops at 100 percent.
    CEditDataDlg::ProgramChoices().kind = CEditDataDlg::kVelocity;
    std::vector<int> zooms;
    std::string readout;
    RunTurns({ [&](CEditDataDlg&, HWND hwnd) {
                  ScriptedInput().Click(GetDlgItem(hwnd, CEditDataDlg::kLineButton), 4, 4);
                  // More clicks than it takes to reach 100, so the later ones show that the zoom
                  // stops there.
                  for (int i = 0; i < 25; ++i) {
                      ScriptedInput().Click(GetDlgItem(hwnd, CEditDataDlg::kZoomInX), 3, 3).Wait(500);
                  }
              },
               [&](CEditDataDlg& d, HWND hwnd) {
                   zooms.push_back(d.GetZoomX());
                   zooms.push_back(d.GetFitZoom());
                   char time[32], value[16];
                   // The point is 2405 ticks from the start of measure 1. Taking off its 1920
                   // ticks leaves 485 in the next measure, shown as 3: 480 ticks make that the
                   // second beat, and 5 ticks remain. The comparison below stops before the last
                   // digit, which can shift when pixels are turned into ticks.
                   d.FormatReadout({ d.XOfTime(1920 + 480 + 5), d.YOfValue(100) }, time, sizeof time, value,
                                   sizeof value);
                   readout = time;
                   PressDialogButton(hwnd, IDCANCEL);
               } });
    // The dialog is closed by now, so the tool is remembered outside it.
    EXPECT_EQ(CEditDataDlg::ProgramChoices().tool, CEditDataDlg::kLineTool);
    ASSERT_EQ(zooms.size(), 2u);
    EXPECT_EQ(zooms[0], 100);
    EXPECT_LT(zooms[1], 100) << "a 1920-tick measure is narrowed to fit";
    EXPECT_EQ(readout.substr(0, 7), "3:02:00") << "past the end counts into the next measure";
}

// Several strokes of different kinds and tools in one opening: Cancel gives the bytes from before, OK leaves one
// Undo step that gives them back.
TEST_F(MidiDataEditor, CancelAfterSeveralStrokesOfEveryKindRestoresTheBytesAndOkIsOneUndoStep)
{
    fixture::AddTrackItems(Score(), 1, 1, { fixture::Note({ .time = 480, .pos = 300 }) });
    ASSERT_NE(LaneEvents::AddEvent(Score().GetTrackBar(1, 1), Score().GetBar(1), LaneEvents::kControl, 7, 960, 40),
              nullptr);
    const Bytes before = Save();
    const auto choose = [](CEditDataDlg& d, HWND hwnd, int kind, int toolButton) {
        SendMessage(GetDlgItem(hwnd, CEditDataDlg::kKindCombo), CB_SETCURSEL, static_cast<WPARAM>(kind), 0);
        // CB_SETCURSEL changes the selection without notifying the dialog, so the hit is reported
        // by hand, as a user's choice would be. The kind constant serves as the index in the list.
        d.OnItemHit(CEditDataDlg::kKindCombo);
        d.OnItemHit(toolButton);
    };
    // A slanted stroke from 60 ticks before the measure to 60 ticks after it, bending at most
    // slightly at the middle point. Low and high are in the units of the kind chosen at that
    // moment.
    const auto across = [](CEditDataDlg& d, int low, int high) {
        return std::vector<POINT> { { d.XOfTime(-60), d.YOfValue(low) },
                                    { d.XOfTime(d.GetBarLength() / 2), d.YOfValue((low + high) / 2) },
                                    { d.XOfTime(d.GetBarLength() + 60), d.YOfValue(high) } };
    };
    for (int button : { IDCANCEL, IDOK }) {
        SCOPED_TRACE(button);
        // The previous pass left its last kind and tool behind, so both passes are made to start
        // from the same choices. Controller 7 is the one that already has an event at 960.
        CEditDataDlg::ProgramChoices() = {};
        CEditDataDlg::ProgramChoices().controller = 7;
        Bytes during;
        std::vector<Bytes> steps { before }; // the score after each stroke
        RunTurns({ [&](CEditDataDlg& d, HWND hwnd) {
                      choose(d, hwnd, CEditDataDlg::kVelocity, CEditDataDlg::kDrawButton);
                      Stroke(hwnd, across(d, 20, 110));
                  },
                   [&](CEditDataDlg& d, HWND hwnd) {
                       // A stroke's result is saved at the start of the following turn, before
                       // another kind is chosen.
                       steps.push_back(Save());
                       choose(d, hwnd, CEditDataDlg::kControl, CEditDataDlg::kLineButton);
                       Stroke(hwnd, across(d, 10, 120));
                   },
                   [&](CEditDataDlg& d, HWND hwnd) {
                       steps.push_back(Save());
                       choose(d, hwnd, CEditDataDlg::kTempo, CEditDataDlg::kDrawButton);
                       Stroke(hwnd, across(d, 80, 160));
                   },
                   [&](CEditDataDlg& d, HWND hwnd) {
                       steps.push_back(Save());
                       choose(d, hwnd, CEditDataDlg::kWheel, CEditDataDlg::kLineButton);
                       Stroke(hwnd, across(d, 1000, 15000));
                   },
                   [&](CEditDataDlg& d, HWND hwnd) {
                       steps.push_back(Save());
                       choose(d, hwnd, CEditDataDlg::kControl, CEditDataDlg::kEraseButton);
                       // Erases the first 240 ticks of the controller line drawn two strokes
                       // earlier, so the stroke has something to remove.
                       Stroke(hwnd, { { d.XOfTime(0), d.YOfValue(50) }, { d.XOfTime(240), d.YOfValue(50) } });
                   },
                   [&](CEditDataDlg&, HWND hwnd) {
                       during = Save();
                       steps.push_back(during);
                       PressDialogButton(hwnd, button);
                   } });
        // The bytes from before and one entry for each of the five strokes; fewer would mean that
        // the dialog closed before its turns were used up.
        ASSERT_EQ(steps.size(), 6u);
        for (size_t k = 1; k < steps.size(); ++k) {
            EXPECT_NE(steps[k], steps[k - 1]) << "stroke " << k << " changed the score while the editor was open";
        }
        if (button == IDCANCEL) {
            EXPECT_EQ(Save(), before);
            EXPECT_EQ(m_doc->GetHistory().GetCount(), 0);
        } else {
            // OK must keep exactly what the last turn saw, and the five strokes together form one
            // step.
            EXPECT_EQ(Save(), during);
            ASSERT_EQ(m_doc->GetHistory().GetCount(), 1);
            m_doc->UndoTask();
            EXPECT_EQ(Save(), before);
        }
    }
}

// The ruler, scale and graph as the dialog shows them, pixel by pixel.
std::vector<COLORREF> ItemPixels(HWND hwnd, const std::vector<int>& ids)
{
    std::vector<COLORREF> pixels;
    for (int id : ids) {
        RECT r {};
        GetWindowRect(GetDlgItem(hwnd, id), &r);
        // A null source window stands for screen coordinates. The rectangle is passed as its two
        // corner points and comes back in the dialog's client coordinates, which the pixel reading
        // below needs.
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                pixels.push_back(GetWindowImagePixel(hwnd, x, y));
            }
        }
    }
    return pixels;
}

// Scrolling moves the pixels already drawn and draws only the strip it uncovered: the result must be what drawing
// everything anew gives, in both directions, by lines and pages, back and forth.
TEST_F(MidiDataEditor, ScrollingShowsWhatAWholeRedrawShows)
{
    // The program's drawing surface, for this test only.
    struct ArtistScope {
        CArtist artist;
        ArtistScope() { Current().artist = &artist; }
        // The destructor's body runs while the artist member still exists, so the global pointer
        // is cleared before its target is destroyed, also when an ASSERT ends the test early.
        ~ArtistScope() { Current().artist = nullptr; }
    } scope;
    // Wheel events across the measure, so that both directions move drawn data.
    for (int t = 0; t < 1920; t += 240) {
        // Eight events 240 ticks apart, rising from 2000 at tick 0 to 2000 + 1680 * 6 = 12080 at
        // the last one.
        ASSERT_NE(LaneEvents::AddEvent(Score().GetTrackBar(1, 1), Score().GetBar(1), LaneEvents::kWheel, 0, t,
                                       2000 + t * 6),
                  nullptr);
    }
    struct Case {
        int kind;
        int bar;
        int steps; // line steps forward, then a page forward and a line back
    };
    for (const Case c : { Case { CEditDataDlg::kWheel, CEditDataDlg::kVScroll, 3 },
                          Case { CEditDataDlg::kWheel, CEditDataDlg::kHScroll, 2 },
                          Case { CEditDataDlg::kVelocity, CEditDataDlg::kHScroll, 1 } }) {
        SCOPED_TRACE(c.kind * 100 + c.bar);
        CEditDataDlg::ProgramChoices().kind = c.kind;
        const std::vector<int> items { CEditDataDlg::kBeatRuler, CEditDataDlg::kValueScale, CEditDataDlg::kGraph };
        std::vector<std::vector<COLORREF>> scrolled;
        std::vector<std::vector<COLORREF>> redrawn;
        RunTurns({ [&](CEditDataDlg& d, HWND hwnd) {
            // Zoomed in, so that there is somewhere to scroll to.
            for (int i = 0; i < 4; ++i) {
                // The zoom follows the direction that is to be scrolled. The velocity case scrolls
                // sideways, which suits it, as its vertical zoom-in is disabled.
                d.OnItemHit(c.bar == CEditDataDlg::kHScroll ? CEditDataDlg::kZoomInX : CEditDataDlg::kZoomInY);
            }
            const HWND bar = GetDlgItem(hwnd, c.bar);
            const UINT message = c.bar == CEditDataDlg::kHScroll ? WM_HSCROLL : WM_VSCROLL;
            const auto scroll = [&](UINT code) {
                SendMessage(hwnd, message, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(bar));
                // Nothing is invalidated here, so painting covers just what the scroll itself left
                // to be drawn. The first picture is taken at that point; the full redraw below
                // then gives the second at the same scroll position. Swapping the two would hide
                // any stale pixels.
                RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
                scrolled.push_back(ItemPixels(hwnd, items));
                RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
                redrawn.push_back(ItemPixels(hwnd, items));
            };
            // The first scroll moves pixels that are already on the window, so they have to be
            // drawn completely beforehand.
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            for (int i = 0; i < c.steps; ++i) {
                // The line and page codes have the same values for both directions, SB_LINEDOWN
                // being equal to SB_LINERIGHT, so one set serves both bars.
                scroll(SB_LINEDOWN);
            }
            scroll(SB_PAGEDOWN);
            scroll(SB_LINEUP);
            // A graph that could not scroll would give equal pictures each time and prove nothing.
            EXPECT_GT(GetScrollPos(bar, SB_CTL), 0) << "the graph moved";
            PressDialogButton(hwnd, IDCANCEL);
        } });
        // The line steps plus one page forward and one line back: three steps make five pairs of
        // pictures.
        ASSERT_EQ(scrolled.size(), static_cast<size_t>(c.steps + 2));
        for (size_t i = 0; i < scrolled.size(); ++i) {
            EXPECT_EQ(scrolled[i], redrawn[i]) << "scroll " << i;
        }
        // Rules out that the pairs matched merely because the pictures were blank or stood still.
        EXPECT_NE(scrolled.front(), scrolled.back()) << "the drawing moved";
    }
}

} // namespace
