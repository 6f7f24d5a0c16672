// The drag driver on a real score window's page pane, driven by scripted mouse input: the 2-pixel threshold, the
// axis decided once and kept with Shift, a click changing the selection, the inverted outline, copy drags and
// what a drag saves for Undo.
#include "tests/app/ScoreWindowSupport.h"

#include <vector>

#include "app/CurrentTool.h"
#include "app/ModifierKeys.h"
#include "draw/DrawContext.h"
#include "edit/CDragTask.h"
#include "items/ItemShared.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ScriptedInput.h"
#include "score/CBar.h"
#include "score/CBarItem.h"
#include "score/CLine.h"
#include "score/CScoreArray.h"
#include "score/CSelect.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "tests/support/ItemBuilders.h"

using namespace scorewin;

namespace {

// Reads the client area row by row from the window's own DC, so two snapshots of the same size are
// equal only when the pixel at each position has the same colour.
std::vector<COLORREF> Snapshot(CWnd* wnd)
{
    RECT r;
    wnd->GetClientRect(&r);
    CClientDC dc(wnd);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            pixels.push_back(dc.GetPixel(x, y));
    return pixels;
}

// What the driver handed the item slots of the last probed drag.
struct Probe {
    // One entry for each DragItem call, copied before the base class works on the state, so it
    // shows what the driver passed in.
    std::vector<CDragState> moves;
    int begins { 0 };
    int drops { 0 };
    CDragState dropped;
    bool movedPast { false };
    // Starts as true, so a test that expects false can pass only if a drop was really recorded.
    bool undoable { true };
    bool copy { false };
};

// Notes each call in the Probe and then hands it to CDragTask, so the score is edited as in a real
// drag while the test watches. The notes live outside the task because the task has been destroyed
// or moved onto the history by the time a test reads them.
class ProbeDrag : public CDragTask {
public:
    explicit ProbeDrag(Probe& probe) : m_probe(probe) {}
    void BeginItemDrag(CDragState* state) override
    {
        ++m_probe.begins;
        CDragTask::BeginItemDrag(state);
    }
    void DragItem(CDragState* state) override
    {
        m_probe.moves.push_back(*state);
        CDragTask::DragItem(state);
    }
    // The three queries and the state copy are taken before the base class drops the item, so they
    // describe the drag as it stood at the release.
    void DropItem(CDragState* state) override
    {
        ++m_probe.drops;
        m_probe.dropped = *state;
        m_probe.movedPast = MovedPastThreshold();
        m_probe.undoable = IsUndoable();
        m_probe.copy = IsCopyDrag();
        CDragTask::DropItem(state);
    }

private:
    // Not owned. The task can stay on the document's history after the drag, so the Probe has to
    // be one that stays alive with the fixture.
    Probe& m_probe;
};

// Opens a score window and runs scripted drags on its first page pane. The current tool, the
// modifier keys and the hit state are shared beyond the fixture, so they are saved before a test
// changes them and put back afterwards.
class DragDriver : public ScoreWindowTest {
protected:
    void SetUp() override
    {
        ScoreWindowTest::SetUp();
        m_tool = CurrentTool();
        m_keys = GetModifierKeys();
        m_hit = GetHitState();
        // Set only after the old tool record is saved, so TearDown brings back the caller's tool
        // and not this one.
        CurrentTool().tool = kToolSelect;
    }
    void TearDown() override
    {
        CurrentTool() = m_tool;
        GetModifierKeys() = m_keys;
        GetHitState() = m_hit;
        ScriptedInput().Clear();
        ScoreWindowTest::TearDown();
    }
    // One page of three measures on one track, holding the given items in measure 0.
    void OpenWith(const std::vector<fixture::Bytes>& items)
    {
        auto source = std::make_unique<CVesDoc>();
        // Three measures a system and one system a page put the three measures built below on a
        // single page, so pane 0 shows them all.
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
        ASSERT_TRUE(source->GetScore()->BuildStructure(3, 1));
        source->LayoutAllPages(FALSE);
        fixture::AddTrackItems(*source->GetScore(), 0, 0, items);
        // The source document is destroyed when this function returns; the tests work on the
        // document that Open hands back.
        doc = Open(*source, 2, 100);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        // Carries out a pending paint now, so that it can't arrive later and disturb an outline or
        // a pixel comparison.
        pane->UpdateWindow();
        staff = doc->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0);
        bar = doc->GetScore()->GetBar(0);
    }
    CTrkBar* TrackBar(int b = 0) { return doc->GetScore()->GetTrackBar(0, b); }
    // Looks the record up afresh on each call. Tests use the index instead of keeping a pointer
    // across an edit or an undo, which may exchange the item buffer.
    CBarItem* Item(int i) { return fixture::Records(*TrackBar())[static_cast<size_t>(i)]; }
    // A point on an item: the middle of its area.
    POINT On(CBarItem* item)
    {
        // The order matters: the track measure's context is set and the item prepared before its
        // rectangle is asked for.
        TrackBar()->SetContext();
        item->PrepareDraw();
        CRect r;
        item->GetRect(&r);
        return POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }
    // Presses at from with the keys held, moves through path and releases at its last point, with a drag task
    // begun on the item as a press on the page pane begins it, driven by the pane's mouse loop; then the task goes
    // onto the history when undoable.
    void Drag(CBarItem* item, POINT from, const std::vector<POINT>& path, ModifierKeys keys = {})
    {
        // Clears the counts, so the expectations after a drag concern that drag alone.
        probe = Probe {};
        auto task = std::make_unique<ProbeDrag>(probe);
        GetModifierKeys() = keys;
        CScoreCursor& cursor = doc->GetCursor();
        // Begin is given the item but no track or measure, so the cursor is first pointed at track
        // 0, measure 0, where OpenWith puts the items.
        cursor.page = 0;
        cursor.line = 0;
        cursor.staff = 0;
        cursor.bar = 0;
        cursor.track = 0;
        task->Begin(doc, item, 4900);
        // The move and the press are two script steps, and the two RunStep calls play them before
        // the loop starts. The steps queued after them, the path and the release, are left for
        // TrackMouseTask to consume.
        ScriptedInput().MoveTo(pane->m_hWnd, from.x, from.y).Press();
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
        // An empty path queues no move, so the release comes at the press point and the gesture is
        // a plain click.
        for (const POINT& p : path)
            ScriptedInput().MoveTo(pane->m_hWnd, p.x, p.y);
        ScriptedInput().Release();
        RECT clip;
        pane->GetLocalRect(&clip);
        pane->TrackMouseTask(*task, from, clip);
        // The press started this task here: the pane's own click handling stays out of it.
        MSG msg;
        // The filter range is inclusive and holds just the button-down and button-up messages, so
        // other mouse messages stay in the queue for the pump below.
        while (PeekMessage(&msg, pane->m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_REMOVE)) {
        }
        wintest::PumpPending();
        GetModifierKeys() = ModifierKeys {};
        task->UpdateViews();
        // The history takes ownership of an undoable task. Any other task is destroyed on return,
        // which leaves the history as it was.
        if (task->IsUndoable())
            doc->AddUndoTask(std::move(task));
    }
    int LiveCount(BYTE type)
    {
        int n = 0;
        for (CBarItem* item : fixture::Records(*TrackBar()))
            n += item->GetType() == type ? 1 : 0;
        return n;
    }

    Probe probe;
    CRecordingVesDoc* doc { nullptr };
    CPagePane* pane { nullptr };
    CStaff* staff { nullptr };
    CBar* bar { nullptr };

private:
    CurrentToolRecord m_tool;
    ModifierKeys m_keys;
    HitState m_hit;
};

// Each row is one drag with a single move. A row that starts a drag is undone at its end and must
// give back the same bytes, so the next row finds the dynamic at 300 again.
TEST_F(DragDriver, ThresholdOfTwoPixelsAndTheAxisDecidedOnce)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const POINT from = On(Item(0));
    // The target is an absolute point measured from the first press point; starts tells whether
    // the threshold is passed, horizontal which axis is expected.
    struct Row {
        const char* what;
        POINT to;
        bool shift;
        bool starts;
        bool horizontal;
    };
    const Row rows[] = {
        { "1 px in x and y", { from.x + 1, from.y + 1 }, false, false, false },
        { "2 px right", { from.x + 2, from.y }, false, true, true },
        { "2 px up", { from.x, from.y - 2 }, false, true, false },
        { "a tie counts vertical", { from.x + 5, from.y + 5 }, false, true, false },
        { "a tie with Shift keeps x", { from.x + 5, from.y + 5 }, true, true, false },
        { "right with Shift keeps y", { from.x + 9, from.y + 3 }, true, true, true },
    };
    for (const Row& row : rows) {
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        const POINT start = On(Item(0));
        // Moves the row's offset to where the item is now: a target of from.x + 9 becomes start.x
        // + 9.
        const POINT to { start.x + row.to.x - from.x, start.y + row.to.y - from.y };
        Drag(Item(0), start, { to }, ModifierKeys { .shift = row.shift });
        EXPECT_EQ(probe.begins, 1) << row.what;
        EXPECT_EQ(probe.drops, 1) << row.what;
        EXPECT_EQ(probe.movedPast, row.starts) << row.what;
        // The release at the last path point adds no DragItem call of its own, so a started drag
        // has exactly one. The assertion also guards the moves[0] access below.
        ASSERT_EQ(probe.moves.size(), row.starts ? 1u : 0u) << row.what;
        EXPECT_EQ(probe.dropped.moved, row.starts) << row.what << ": a jiggle is no move";
        EXPECT_FALSE(GetItemDrawState().dragInProgress) << row.what;
        EXPECT_EQ(GetItemDrawState().dragOffset.x, 0) << row.what;
        // Below the threshold the gesture ends as a click. The row leaves the loop body here
        // because there is no step to undo.
        if (!row.starts) {
            EXPECT_EQ(Item(0)->GetPos(), 300) << row.what;
            EXPECT_TRUE(Item(0)->IsSelected(kWholeItemPart)) << row.what << ": a click selects";
            continue;
        }
        const CDragState& moved = probe.moves[0];
        EXPECT_EQ((moved.flags & kDragHorizontal) != 0, row.horizontal) << row.what;
        // With Shift the other coordinate stays at the press point: an offset of (9, 3) arrives as
        // (9, 0), and the tie (5, 5) as (0, 5). Without Shift the point follows the mouse.
        if (row.shift && row.horizontal)
            EXPECT_EQ(moved.point.y, start.y) << row.what;
        else if (row.shift)
            EXPECT_EQ(moved.point.x, start.x) << row.what;
        else
            EXPECT_EQ(moved.point.x, to.x) << row.what;
        // Measured after the Shift lock, so the tie with Shift has a dxPixels of 0 and not 5.
        EXPECT_EQ(moved.dxPixels, moved.point.x - start.x) << row.what;
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
    }
}

// The first move, (6, 1), decides for horizontal. The second lies at (7, 20) from the press and
// would count as vertical if the axis were chosen again. Its dyPixels is 20 - 1 = 19, the distance
// from the previous move and not from the press.
TEST_F(DragDriver, TheAxisIsKeptAfterTheFirstMove)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const POINT from = On(Item(0));
    Drag(Item(0), from, { { from.x + 6, from.y + 1 }, { from.x + 7, from.y + 20 } });
    ASSERT_EQ(probe.moves.size(), 2u);
    EXPECT_NE(probe.moves[1].flags & kDragHorizontal, 0);
    EXPECT_EQ(probe.moves[1].dyPixels, 19);
    EXPECT_GT(probe.moves[1].dy, 0) << "units grow downward";
}

TEST_F(DragDriver, AClickChangesTheSelectionAndIsNoUndoStep)
{
    OpenWith({ fixture::Note({ .type = kRestItem, .pos = 500 }) });
    struct Row {
        const char* what;
        bool selectedBefore;
        bool shift;
        bool selectedAfter;
    };
    const Row rows[] = {
        { "plain click on a selected rest", true, false, true },
        { "Shift-click on a selected rest", true, true, false },
        { "plain click on an unselected rest", false, false, true },
    };
    for (const Row& row : rows) {
        CSelect* selection = doc->GetSelection();
        // The selection object and the selected bit in the items are separate state, so both are
        // cleared before the row sets up its own start.
        selection->Reset();
        for (CBarItem* item : fixture::Records(*TrackBar()))
            item->SetFlags(item->GetFlags() & ~BarItemRecord::kSelected);
        if (row.selectedBefore)
            selection->AddItem(Item(0), kWholeItemPart, TrackBar());
        CScoreTask* undoBefore = doc->GetUndoTask();
        GetHitState().part = 0;
        GetHitState().tool = PaletteTool::kNotes;
        Drag(Item(0), On(Item(0)), {}, ModifierKeys { .shift = row.shift });
        EXPECT_EQ(probe.drops, 1) << row.what;
        EXPECT_FALSE(probe.undoable) << row.what;
        EXPECT_EQ(doc->GetUndoTask(), undoBefore) << row.what;
        // Comparing with FALSE turns the result into a bool, so it can be matched with the table
        // whatever nonzero value stands for selected.
        EXPECT_EQ(Item(0)->IsSelected(kWholeItemPart) != FALSE, row.selectedAfter) << row.what;
    }
}

// Calls the task's handlers directly, without the mouse loop, so that snapshots can be taken
// between the two drawings of the outline.
TEST_F(DragDriver, TheOutlineDrawnTwiceLeavesThePaneAsItWas)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    CDragTask task;
    doc->GetCursor().bar = 0;
    doc->GetCursor().track = 0;
    const POINT at = On(Item(0));
    task.Begin(doc, Item(0), 4900);
    {
        // The DC is popped before the end of the block destroys it; otherwise the draw stack would
        // keep a dead DC.
        CClientDC dc(pane);
        PushDrawDC(&dc);
        task.OnButtonDown(at);
        PopDrawDC();
    }
    // Taken after the press, so anything the press itself draws is in all the snapshots.
    const std::vector<COLORREF> before = Snapshot(pane);
    // Set by hand because no mouse move has passed the threshold here.
    GetItemDrawState().dragInProgress = true;
    task.ToggleFeedback(nullptr);
    EXPECT_NE(Snapshot(pane), before) << "the outline shows";
    task.ToggleFeedback(nullptr);
    EXPECT_EQ(Snapshot(pane), before);
    task.OnButtonUp(at, at, at);
    EXPECT_FALSE(GetItemDrawState().dragInProgress);
}

// The copy and the moved original are one step: a single undo removes the second dynamic and
// restores the position, and a single redo gives the same bytes as the drag did.
TEST_F(DragDriver, CtrlDragLeavesACopyAndUndoBringsBackOne)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = On(Item(0));
    Drag(Item(0), from, { { from.x + 40, from.y } }, ModifierKeys { .ctrl = true });
    EXPECT_TRUE(probe.copy);
    // Stops the test if the copy is lacking, since Item(1) is read next.
    ASSERT_EQ(LiveCount(kDynamicItem), 2);
    EXPECT_NE(Item(0)->GetPos(), Item(1)->GetPos());
    const fixture::Bytes after = fixture::SaveToBytes(*doc);

    doc->UndoTask();
    EXPECT_EQ(LiveCount(kDynamicItem), 1);
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
}

// The copy flag follows the Ctrl key and not the movement: it is still set at the drop, although
// only one dynamic is left.
TEST_F(DragDriver, CtrlClickWithoutMovementLeavesNoCopy)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    Drag(Item(0), On(Item(0)), {}, ModifierKeys { .ctrl = true });
    EXPECT_TRUE(probe.copy);
    EXPECT_EQ(LiveCount(kDynamicItem), 1);
}

// Only Begin is called, since the copies for Undo are taken there, before any mouse input. A clef
// governs the notes that follow it, so measures 0 to 2 all get a copy; for the dynamic, measure 2
// stays an empty one.
TEST_F(DragDriver, AClefSavesEveryMeasureToTheEndAndRepaintsAll)
{
    OpenWith({ fixture::Item({ .type = kClefItem, .pos = 100 }), fixture::Item({ .type = kDynamicItem, .pos = 600 }) });
    doc->GetCursor().bar = 0;
    doc->GetCursor().track = 0;
    CDragTask clef;
    // The clef is found by its type, so the test doesn't depend on the order of the two records.
    clef.Begin(doc, Item(0)->IsClef() ? Item(0) : Item(1), 4900);
    EXPECT_TRUE(clef.IsRedrawAll());
    ASSERT_NE(clef.GetSavedTrkBars(0), nullptr);
    for (int b = 0; b < 3; ++b)
        EXPECT_NE(clef.GetSavedTrkBars(0)->GetTrkBar(b)->GetItemBuffer(), nullptr) << b;
    CDragTask plain;
    plain.Begin(doc, Item(0)->IsClef() ? Item(1) : Item(0), 4900);
    EXPECT_FALSE(plain.IsRedrawAll());
    EXPECT_EQ(plain.GetSavedTrkBars(0)->GetTrkBar(2)->GetItemBuffer(), nullptr);
}

// Two moves in one press still make one step: a single undo goes back to the start and not to the
// position after the first 10 pixels.
TEST_F(DragDriver, AHorizontalDragIsOneUndoStep)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = On(Item(0));
    Drag(Item(0), from, { { from.x + 10, from.y }, { from.x + 30, from.y } });
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    EXPECT_NE(after, before);
    EXPECT_GT(Item(0)->GetPos(), 300);
    // The command ID is the one Drag passed to Begin, which shows that the top of the history is
    // this drag.
    EXPECT_EQ(doc->GetUndoTask()->GetCommandID(), 4900u);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
}

} // namespace
