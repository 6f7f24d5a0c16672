// The insertion tools on a real score window's page pane, driven by scripted mouse input as the pane drives them:
// where the new item lands, what a click without movement places, the copies into later tracks, and that Undo and
// Redo give the file bytes before and after.
#include "tests/app/ScoreWindowSupport.h"

#include <memory>
#include <vector>

#include "app/CToolFactory.h"
#include "app/CurrentTool.h"
#include "app/ModifierKeys.h"
#include "edit/CDynamicTool.h"
#include "edit/CExprTool.h"
#include "items/CCresc.h"
#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CHarpPed.h"
#include "items/ExpressionDefRecord.h"
#include "items/ItemShared.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CLine.h"
#include "score/CScoreArray.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "tests/support/ItemBuilders.h"

using namespace scorewin;

namespace {

// Opens a small score in a real window, runs an insertion tool through the pane's mouse loop and
// examines the records it leaves. Each test calls Open3 first, which sets the document and pane
// that the other helpers rely on. Use then plays one press, drag and release and hands an undoable
// task to the document's history, where ExpectUndoRedo picks it up. The current tool, modifier
// keys and hit state are shared by the whole program, so the fixture saves them and puts them
// back.
class InsertTools : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        m_keys = GetModifierKeys();
        m_hit = GetHitState();
    }
    // Clears leftover scripted input as well, so that it cannot run in a later test, and restores
    // the shared state before the base class takes down the window.
    void TearDown() override
    {
        CurrentTool() = m_tool;
        GetModifierKeys() = m_keys;
        GetHitState() = m_hit;
        ScriptedInput().Clear();
        ScoreWindowTest::TearDown();
    }
    // One system of three measures on three tracks; track 2 holds a note in measure 1.
    void Open3()
    {
        // The source only serves to build and lay out the score and is destroyed on return; the
        // tests work on the document that Open gives back.
        auto source = std::make_unique<CVesDoc>();
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
        ASSERT_TRUE(source->GetScore()->BuildStructure(3, 3));
        source->LayoutAllPages(FALSE);
        // This is the only note in the score, so it decides which later track Alt copies into.
        fixture::AddTrackItems(*source->GetScore(), 2, 1, { fixture::Note({ .time = 0, .pos = 100 }) });
        doc = Open(*source, 2, 100);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        // Paints at once, so the mouse loop does not begin with the window's first paint still
        // waiting.
        pane->UpdateWindow();
    }
    CScore& Score() { return *doc->GetScore(); }
    CTrkBar* TrkBar(int t, int b) { return Score().GetTrackBar(t, b); }
    std::vector<CBarItem*> OfType(int t, int b, BYTE type)
    {
        std::vector<CBarItem*> found;
        for (CBarItem* rec : fixture::Records(*TrkBar(t, b))) {
            if (rec->GetType() == type) {
                found.push_back(rec);
            }
        }
        return found;
    }
    // The pane point of a position in a measure on a track's staff (step 0 of the staff).
    POINT At(int track, int bar, int pos)
    {
        TrkBar(track, bar)->SetContext();
        const CStaff* staff = Score().GetLine(0)->GetStaff(track);
        return POINT { Score().GetBar(bar)->PosToX(pos), staff->StaffPosToY(0) };
    }
    // Places the document cursor at the press as a press on the page does, makes the tool through the program's
    // factory, drives it with the pane's mouse loop and puts it onto the history when undoable.
    template <class Make>
    void Use(Make make, int track, int bar, int pos, const std::vector<POINT>& path, ModifierKeys keys = {})
    {
        CScoreCursor& cursor = doc->GetCursor();
        cursor.page = 0;
        cursor.line = 0;
        // Staff and track get the same number, matching At, which looks up the staff by track
        // number.
        cursor.staff = static_cast<int16_t>(track);
        cursor.track = static_cast<int16_t>(track);
        cursor.bar = static_cast<int16_t>(bar);
        cursor.position = static_cast<uint16_t>(pos);
        cursor.time = 0;
        cursor.voice = 0;
        // The keys are set before the factory makes the tool, so they are in force both while it
        // is made and during the drag.
        GetModifierKeys() = keys;
        std::unique_ptr<CMouseTask> made = make();
        ASSERT_NE(made, nullptr);
        // Only borrows the task; made still owns it until the hand-over to the history below.
        auto* task = dynamic_cast<CDragTask*>(made.get());
        ASSERT_NE(task, nullptr);
        const POINT from = At(track, bar, pos);
        ScriptedInput().MoveTo(pane->m_hWnd, from.x, from.y).Press();
        // Two steps carry out the move and the press now, so the button is already down when
        // tracking starts. The path and the release stay queued for the pane's loop.
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
        for (const POINT& p : path) {
            ScriptedInput().MoveTo(pane->m_hWnd, p.x, p.y);
        }
        ScriptedInput().Release();
        RECT clip;
        pane->GetLocalRect(&clip);
        pane->TrackMouseTask(*task, from, clip);
        MSG msg;
        // Removes press and release messages still queued for the pane; otherwise the pump below
        // would deliver them as another click.
        while (PeekMessage(&msg, pane->m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE)) {
        }
        wintest::PumpPending();
        GetModifierKeys() = ModifierKeys {};
        task->UpdateViews();
        // Read while the task is certainly alive, since ownership may pass on right after this.
        placed = static_cast<CEditTool*>(task)->ItemPlaced();
        if (task->IsUndoable()) {
            // made gives up the task before the history's pointer takes it, so it has one owner at
            // a time. A task that cannot be undone stays with made and is destroyed at the end of
            // Use.
            made.release();
            doc->AddUndoTask(std::unique_ptr<CScoreTask>(task));
        }
    }
    // The caller takes the bytes before using the tool. The first check makes sure the tool
    // changed the file, as otherwise Undo would match without doing anything. The score is left in
    // the redone state, so a test can go on from there.
    void ExpectUndoRedo(const fixture::Bytes& before)
    {
        const fixture::Bytes after = fixture::SaveToBytes(*doc);
        EXPECT_NE(after, before);
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before);
        doc->RedoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), after);
    }

    CRecordingVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };
    bool placed { false };

private:
    CurrentToolRecord m_tool;
    ModifierKeys m_keys;
    HitState m_hit;
};

TEST_F(InsertTools, AClickWithoutMovementPlacesAtTheMeasuresEnd)
{
    Open3();
    CurrentTool().paletteCell = 5;
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    // The empty path means press and release at one point. The press is at position 300, yet the
    // item must land at kClickPosition.
    Use([&] { return GetToolFactory().NewDynamicTool(doc, 4900); }, 0, 1, 300, {});
    EXPECT_TRUE(placed);
    auto marks = OfType(0, 1, kDynamicItem);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0]->GetPos(), CEditTool::kClickPosition);
    EXPECT_EQ(static_cast<CDynamic*>(marks[0])->GetMark(), 5);
    EXPECT_EQ(marks[0]->GetValue(), 80) << "the velocity the preferences give mark 5";
    ExpectUndoRedo(before);
}

TEST_F(InsertTools, DynamicsCopyIntoLaterTracksWithCtrlOrAlt)
{
    struct Case {
        const char* name;
        ModifierKeys keys;
        int startTrack;
        std::vector<size_t> counts; // per track
    };
    // From track 0, Ctrl fills tracks 1 and 2, while Alt skips track 1 because only track 2 has a
    // note. Starting at track 1 leaves track 0 empty even with Ctrl.
    const std::vector<Case> cases = {
        { "plain", {}, 0, { 1, 0, 0 } },
        { "Ctrl: every later track", { .ctrl = true }, 0, { 1, 1, 1 } },
        { "Alt: the later tracks with notes", { .alt = true }, 0, { 1, 0, 1 } },
        { "never into tracks above", { .ctrl = true }, 1, { 0, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a new score, so marks placed by the one before do not count.
        Open3();
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        // The path needs pane coordinates; 20 pixels to the right makes this a drag instead of a
        // click.
        const POINT from = At(c.startTrack, 1, 300);
        Use([&] { return GetToolFactory().NewDynamicTool(doc, 4900); }, c.startTrack, 1, 300,
            { { from.x + 20, from.y } }, c.keys);
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(OfType(t, 1, kDynamicItem).size(), c.counts[static_cast<size_t>(t)]) << "track " << t;
        }
        ExpectUndoRedo(before);
    }
}

TEST_F(InsertTools, ACrescendoDraggedLeftwardsIsADecrescendoWithItsEndsExchanged)
{
    Open3();
    CurrentTool().paletteCell = 0;
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = At(0, 1, 600);
    Use([&] { return GetToolFactory().NewCrescTool(doc, 4900); }, 0, 1, 600,
        { { from.x - 20, from.y }, { from.x - 80, from.y + 7 } });
    auto hairpins = OfType(0, 1, kCrescItem);
    ASSERT_EQ(hairpins.size(), 1u);
    auto* cresc = static_cast<CCresc*>(hairpins[0]);
    EXPECT_EQ(cresc->GetKind(), CrescRecord::kDecrescendo);
    // The drag ends 80 pixels left of the press, so the hairpin's start takes the negative offset
    // and its end stays at the pressed position 600 with offset 0.
    EXPECT_LT(cresc->GetXOffset(), 0);
    EXPECT_EQ(cresc->GetEndXOffset(), 0);
    EXPECT_EQ(cresc->GetPos(), 600);
    ExpectUndoRedo(before);

    // A click: the hairpin goes to the measure's end, still a crescendo.
    Use([&] { return GetToolFactory().NewCrescTool(doc, 4900); }, 1, 2, 200, {});
    hairpins = OfType(1, 2, kCrescItem);
    ASSERT_EQ(hairpins.size(), 1u);
    EXPECT_EQ(hairpins[0]->GetPos(), CEditTool::kClickPosition);
    EXPECT_EQ(static_cast<CCresc*>(hairpins[0])->GetKind(), CrescRecord::kCrescendo);
}

TEST_F(InsertTools, ACrescendoCopiesIntoLaterTracks)
{
    for (bool ctrl : { true, false }) {
        Open3();
        const POINT from = At(0, 1, 200);
        Use([&] { return GetToolFactory().NewCrescTool(doc, 4900); }, 0, 1, 200, { { from.x + 60, from.y } },
            ModifierKeys { .ctrl = ctrl, .alt = !ctrl });
        // Track 1 has no notes and gets a copy only with Ctrl; track 2 has one in this measure and
        // gets a copy either way.
        EXPECT_EQ(OfType(1, 1, kCrescItem).size(), ctrl ? 1u : 0u);
        EXPECT_EQ(OfType(2, 1, kCrescItem).size(), 1u);
    }
}

TEST_F(InsertTools, AnExpressionAtTimeZeroPlaysAtZeroNotAMeasureLate)
{
    Open3();
    BYTE definition[ExpressionDefRecord::kSize] {};
    definition[ExpressionDefRecord::kKind] = 2; // patch change
    // Copies the five letters without a terminator; the zeroed array supplies the zero after them.
    std::memcpy(definition + ExpressionDefRecord::kText, "pizz.", 5);
    StoreU32(definition + ExpressionDefRecord::kValue, 45);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = At(0, 0, 0);
    Use([&] { return GetToolFactory().NewExprTool(doc, definition, 4900); }, 0, 0, 0, { { from.x + 1, from.y + 3 } });
    auto expressions = OfType(0, 0, kExpressionItem);
    ASSERT_EQ(expressions.size(), 1u);
    auto* expression = static_cast<CExpression*>(expressions[0]);
    EXPECT_EQ(expression->GetTimeOffset(), CExprTool::kTimeOffset);
    EXPECT_EQ(expression->GetText(), "pizz.");
    EXPECT_EQ(expression->GetKind(), 2);
    // A precondition for the next check: the signed time plus the offset must be below zero, or a
    // result of 0 would not show that the time is held at the measure's start.
    ASSERT_LT(expression->GetSignedTime(), -CExprTool::kTimeOffset) << "dropped within the offset of the start";
    EXPECT_EQ(expression->GetTime(), 0) << "an offset before the measure's start plays at its start";
    ExpectUndoRedo(before);
}

TEST_F(InsertTools, AHarpDiagramTakesThePressHeight)
{
    Open3();
    const POINT from = At(1, 2, 400);
    Use([&] { return GetToolFactory().NewHarpTool(doc, nullptr, 4900); }, 1, 2, 400, { { from.x + 10, from.y } });
    auto diagrams = OfType(1, 2, kHarpPedalItem);
    ASSERT_EQ(diagrams.size(), 1u);
    // The drag is purely horizontal, so the expected offset follows from the press height alone,
    // measured on the staff of the pressed track.
    EXPECT_EQ(diagrams[0]->GetYOffset(), Score().GetLine(0)->GetStaff(1)->YToOffset(from.y));
}

} // namespace
