// The drag driver on a real score window's page pane, driven by scripted mouse input: the 2-pixel threshold, the
// axis decided once and kept with Shift, a click changing the selection, the inverted outline, copy drags and
// what a drag saves for Undo.
#include "tests/document/edit/DragTestSupport.h"

#include "items/CDynamic.h"
#include "items/CExpression.h"
#include "items/CSymbol.h"
#include "items/ExpressionRecord.h"
#include "items/CTieType.h"
#include "items/NoteRecord.h"
#include "draw/CurrentContext.h"
#include "foundation/CValueScope.h"
#include "tests/support/CommandRoundTrip.h"
#include "tests/support/RecordingArtist.h"

using namespace dragtest;

namespace {

// The tests put raw item records into a score, press on one of them and play a list of pointer
// moves, while probe notes how often the drag began, moved and dropped and with what state. What
// the user would see is then checked through item positions, selection and the live count, and
// Undo and Redo through byte comparison of the saved document. Two tests call CDragTask directly
// to look at its outline and at the measures it saves, and one sends scripted mouse input straight
// to the pane's window. Items are fetched again after a drag, because their buffers may have been
// rewritten.
class DragDriver : public DragTest {};

TEST_F(DragDriver, ThresholdOfTwoPixelsAndTheAxisDecidedOnce)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const POINT from = On(Item(0));
    struct Row {
        const char* what;
        POINT to;
        bool shift;
        bool starts;
        bool horizontal;
    };
    // A drag starts once either distance reaches 2 pixels, and is horizontal only when x has moved
    // strictly further than y. So (1, 1) stays a click, (2, 0) is horizontal, (0, -2) is vertical,
    // and the tie (5, 5) falls to vertical.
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
        // The targets were worked out from the first press point, so each is carried over as a
        // distance from this row's own start: from.x + 9 becomes start.x + 9.
        const POINT to { start.x + row.to.x - from.x, start.y + row.to.y - from.y };
        Drag(Item(0), start, { to }, ModifierKeys { .shift = row.shift });
        EXPECT_EQ(probe.begins, 1) << row.what;
        EXPECT_EQ(probe.drops, 1) << row.what;
        EXPECT_EQ(probe.movedPast, row.starts) << row.what;
        ASSERT_EQ(probe.moves.size(), row.starts ? 1u : 0u) << row.what;
        EXPECT_EQ(probe.dropped.moved, row.starts) << row.what << ": a jiggle is no move";
        // This draw state is shared and outlives the task, so a flag or offset left behind would
        // reach the next row and later drawing.
        EXPECT_FALSE(GetItemDrawState().dragInProgress) << row.what;
        EXPECT_EQ(GetItemDrawState().dragOffset.x, 0) << row.what;
        // A press below the threshold reported no move, so there is no moves[0] to read and no
        // step to undo. It counts as a click and selects the item.
        if (!row.starts) {
            EXPECT_EQ(Item(0)->GetPos(), 300) << row.what;
            EXPECT_TRUE(Item(0)->IsSelected(kWholeItemPart)) << row.what << ": a click selects";
            continue;
        }
        const CDragState& moved = probe.moves[0];
        EXPECT_EQ((moved.flags & kDragHorizontal) != 0, row.horizontal) << row.what;
        // Shift pins the other axis to the press point: (9, 3) keeps start.y and moves x by 9,
        // while the vertical tie (5, 5) keeps start.x and moves only y. Without Shift the
        // pointer's x comes through unchanged.
        if (row.shift && row.horizontal)
            EXPECT_EQ(moved.point.y, start.y) << row.what;
        else if (row.shift)
            EXPECT_EQ(moved.point.x, start.x) << row.what;
        else
            EXPECT_EQ(moved.point.x, to.x) << row.what;
        // The step is measured to the point after pinning, so the Shift tie gives 0 here although
        // the pointer went 5 pixels right.
        EXPECT_EQ(moved.dxPixels, moved.point.x - start.x) << row.what;
        // Besides testing Undo, this puts the dynamic back for the next row.
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
    }
}

TEST_F(DragDriver, TheAxisIsKeptAfterTheFirstMove)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const POINT from = On(Item(0));
    // The first move (6, 1) settles the axis as horizontal. The second stands at (7, 20), which
    // would be vertical if the axis were decided anew.
    Drag(Item(0), from, { { from.x + 6, from.y + 1 }, { from.x + 7, from.y + 20 } });
    ASSERT_EQ(probe.moves.size(), 2u);
    EXPECT_NE(probe.moves[1].flags & kDragHorizontal, 0);
    // Steps count from the previous move and not from the press: 20 - 1 = 19.
    EXPECT_EQ(probe.moves[1].dyPixels, 19);
    EXPECT_GT(probe.moves[1].dy, 0) << "units grow downward";
}

// The rows cover a plain click, which leaves the rest selected whatever it was before, and a
// Shift-click, which takes a selected rest out of the selection.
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
        // Being selected is held both in the selection object and as a flag in each record, so
        // both are cleared; otherwise a row could inherit the state of the row before.
        CSelect* selection = doc->GetSelection();
        selection->Reset();
        for (CBarItem* item : fixture::Records(*TrackBar()))
            item->SetFlags(item->GetFlags() & ~BarItemRecord::kSelected);
        if (row.selectedBefore)
            selection->AddItem(Item(0), kWholeItemPart, TrackBar());
        // Kept as a pointer, so that any task pushed by the click is noticed.
        CScoreTask* undoBefore = doc->GetUndoTask();
        GetHitState().part = 0;
        GetHitState().tool = PaletteTool::kNotes;
        Drag(Item(0), On(Item(0)), {}, ModifierKeys { .shift = row.shift });
        EXPECT_EQ(probe.drops, 1) << row.what;
        EXPECT_FALSE(probe.undoable) << row.what;
        EXPECT_EQ(doc->GetUndoTask(), undoBefore) << row.what;
        EXPECT_EQ(Item(0)->IsSelected(kWholeItemPart) != FALSE, row.selectedAfter) << row.what;
    }
}

TEST_F(DragDriver, AltOnAnExpressionsEndHandleStepsItsLookOncePerPress)
{
    // An expression with a line to position 900: Alt-click its end handle, or Alt-drag it along the line, and the
    // hook or the line style takes one step for the press, however many moves the drag makes; each is an Undo step.
    fixture::Bytes expr = fixture::Item(
        { .type = kExpressionItem, .pos = 100, .storedSize = static_cast<int16_t>(ExpressionRecord::StoredSizeFor(-1)) });
    // Everything after the header is zeroed before the fields below are set, so the hook and line
    // style start from cleared bytes and the expected 1 is a single step.
    std::fill(expr.begin() + BarItemRecord::kHeaderSize, expr.end(), 0);
    expr[ExpressionRecord::kFlags] = ExpressionRecord::kLine;
    expr[ExpressionRecord::kOptions] = ExpressionRecord::kPrinted;
    StoreI16(expr.data() + ExpressionRecord::kYOffset, -360);
    StoreU16(expr.data() + ExpressionRecord::kEndPos, 900);
    struct Row {
        const char* what;
        int moves; // horizontal moves of 10 pixels each
        int hook;
        int style;
    };
    // Three moves: a step at every move would leave the line style at 2 or 0, never at 1.
    const Row rows[] = { { "Alt-click", 0, 1, 0 }, { "Alt-drag along the line", 3, 0, 1 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OpenWith({ expr });
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        // The context and PrepareDraw come before the hit test, which needs the expression laid
        // out in its measure. The test then leaves the handle it found in Current().handleHit,
        // where the drag picks it up.
        TrackBar()->SetContext();
        auto* e = static_cast<CExpression*>(Item(0));
        e->PrepareDraw();
        const POINT end { bar->PosToX(900), staff->OffsetToY(-360) };
        ASSERT_TRUE(e->HitTestHandle(end.x, end.y));
        ASSERT_EQ(Current().handleHit, CExpression::kEndHandle);
        std::vector<POINT> path;
        // Three moves give 10, 20 and 30 pixels right of the handle at the same height; no moves
        // leave the path empty, which is the click.
        for (int m = 1; m <= row.moves; ++m)
            path.push_back({ end.x + 10 * m, end.y });
        Drag(e, end, path, ModifierKeys { .alt = true });
        e = static_cast<CExpression*>(Item(0));
        EXPECT_EQ(e->GetHook(), row.hook);
        EXPECT_EQ(e->GetLineStyle(), row.style);
        // Without a step there would be nothing for the round trip to undo, so the row stops here.
        ASSERT_NE(doc->GetUndoTask(), nullptr);
        EXPECT_EQ(fixture::UndoRedoRoundTrip(*doc, before), "") << row.what;
    }
}

TEST_F(DragDriver, AMusicSymbolDraggedUpKeepsItsPlaceInTheMeasure)
{
    // A drag straight up changes the height only: a centred symbol is dropped by its centre, not by its box's
    // left edge, so it does not creep left by half its width at each drop.
    struct Row {
        const char* what;
        BYTE kind;
    };
    const Row rows[] = { { "centred", SymbolRecord::kMusicFont | SymbolRecord::kCentred },
                         { "left-aligned", SymbolRecord::kMusicFont } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fixture::Bytes symbol =
            fixture::Item({ .type = kSymbolItem, .pos = 500, .storedSize = SymbolRecord::kStoredSize });
        symbol[SymbolRecord::kKind] = row.kind;
        symbol[SymbolRecord::kCode] = 'Q';
        StoreI16(symbol.data() + SymbolRecord::kYOffset, -600);
        OpenWith({ symbol });
        // The press lands on the glyph as the page draws it.
        POINT from {};
        {
            // The box can only be measured with an artist in the context, so a recording one is
            // put in for this block. The scope object restores the former artist at the closing
            // brace, before the drag draws on the real pane.
            RecordingArtist artist;
            CValueScope<CArtist*> drawing(Current().artist, &artist);
            CRect box;
            TrackBar()->SetContext();
            Item(0)->PrepareDraw();
            Item(0)->GetRect(&box);
            // The creep would be half the box's width, so a very narrow glyph could hide it inside
            // the tolerance of 2 used at the end.
            ASSERT_GE(box.Width(), 6) << "a glyph wide enough to show a creep";
            from = POINT { (box.left + box.right) / 2, (box.top + box.bottom) / 2 };
        }
        // Only y changes, by 6 and then 12 pixels upward, so any change of position comes from the
        // drop and not from the pointer.
        Drag(Item(0), from, { { from.x, from.y - 6 }, { from.x, from.y - 12 } });
        ASSERT_EQ(LiveCount(kSymbolItem), 1);
        CBarItem* moved = nullptr;
        // Exactly one live symbol was asserted above, so the last match found is the dragged one.
        for (CBarItem* item : fixture::Records(*TrackBar()))
            moved = item->GetType() == kSymbolItem ? item : moved;
        ASSERT_NE(moved, nullptr);
        // Two units are allowed for rounding between pixels and positions.
        EXPECT_NEAR(moved->GetPos(), 500, 2);
    }
}

TEST_F(DragDriver, TheOutlineDrawnTwiceLeavesThePaneAsItWas)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    CDragTask task;
    // Begin is called without a click, so the cursor is set by hand to the measure and track of
    // the item.
    doc->GetCursor().bar = 0;
    doc->GetCursor().track = 0;
    const POINT at = On(Item(0));
    task.Begin(doc, Item(0), 4900);
    {
        CClientDC dc(pane);
        // The DC is pushed for the press alone and popped before it goes out of scope, so no
        // pointer to a destroyed DC stays behind.
        PushDrawDC(&dc);
        task.OnButtonDown(at);
        PopDrawDC();
    }
    // Taken after the press, so anything the press painted belongs to the baseline and only the
    // outline can make a difference.
    const std::vector<COLORREF> before = Snapshot(pane);
    // No move has been sent to the task, so the state a running drag would have is set directly.
    GetItemDrawState().dragInProgress = true;
    task.ToggleFeedback(nullptr);
    // This check gives the next one its meaning: an outline that was never drawn would also leave
    // the pane unchanged.
    EXPECT_NE(Snapshot(pane), before) << "the outline shows";
    task.ToggleFeedback(nullptr);
    EXPECT_EQ(Snapshot(pane), before);
    // The release must clear the flag set by hand above, or later tests would start in the middle
    // of a drag.
    task.OnButtonUp(at, at, at);
    EXPECT_FALSE(GetItemDrawState().dragInProgress);
}

TEST_F(DragDriver, CtrlDragLeavesACopyAndUndoBringsBackOne)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = On(Item(0));
    Drag(Item(0), from, { { from.x + 40, from.y } }, ModifierKeys { .ctrl = true });
    EXPECT_TRUE(probe.copy);
    ASSERT_EQ(LiveCount(kDynamicItem), 2);
    // One dynamic stays at its old place and the other lies 40 pixels further right. Their order
    // in the buffer is not assumed, only that the positions differ.
    EXPECT_NE(Item(0)->GetPos(), Item(1)->GetPos());
    const fixture::Bytes after = fixture::SaveToBytes(*doc);

    doc->UndoTask();
    EXPECT_EQ(LiveCount(kDynamicItem), 1);
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    doc->RedoTask();
    // Redo must bring back both marks byte for byte, including the copy that Undo took out.
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
}

TEST_F(DragDriver, CtrlClickWithoutMovementLeavesNoCopy)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    Drag(Item(0), On(Item(0)), {}, ModifierKeys { .ctrl = true });
    // Ctrl is taken into account even without a move, so the task ran as a copy drag and still has
    // to end with one dynamic.
    EXPECT_TRUE(probe.copy);
    EXPECT_EQ(LiveCount(kDynamicItem), 1);
}

TEST_F(DragDriver, ACtrlClickLeavesNoRemovedCopyInTheMeasureForTheFile)
{
    const fixture::Bytes records[] = { fixture::Item({ .type = kDynamicItem, .pos = 300 }),
                                       fixture::Note({ .type = kRestItem, .pos = 500 }) };
    for (const fixture::Bytes& record : records) {
        SCOPED_TRACE(static_cast<int>(record[ItemRecord::kType]));
        OpenWith({ record });
        const uint32_t bytes = TrackBar()->GetByteCount();
        Drag(Item(0), On(Item(0)), {}, ModifierKeys { .ctrl = true });
        EXPECT_TRUE(probe.copy);
        // Passing true counts records marked as removed too, which LiveCount does not show.
        // Together with the byte count this proves that the unused copy is gone from the buffer
        // and would not be written to the file.
        EXPECT_EQ(fixture::Records(*TrackBar(), true).size(), 1u);
        EXPECT_EQ(TrackBar()->GetByteCount(), bytes);
    }
}

TEST_F(DragDriver, AClefSavesEveryMeasureToTheEndAndRepaintsAll)
{
    OpenWith({ fixture::Item({ .type = kClefItem, .pos = 100 }), fixture::Item({ .type = kDynamicItem, .pos = 600 }) });
    doc->GetCursor().bar = 0;
    doc->GetCursor().track = 0;
    CDragTask clef;
    // The clef is found by asking the items, so the test does not depend on the order in which
    // they are stored.
    clef.Begin(doc, Item(0)->IsClef() ? Item(0) : Item(1), 4900);
    EXPECT_TRUE(clef.IsRedrawAll());
    // A clef governs the music after it, so dragging one can alter each later measure. Hence all
    // three measures must have a saved buffer.
    ASSERT_NE(clef.GetSavedTrkBars(0), nullptr);
    for (int b = 0; b < 3; ++b)
        EXPECT_NE(clef.GetSavedTrkBars(0)->GetTrkBar(b)->GetItemBuffer(), nullptr) << b;
    CDragTask plain;
    plain.Begin(doc, Item(0)->IsClef() ? Item(1) : Item(0), 4900);
    EXPECT_FALSE(plain.IsRedrawAll());
    // A dynamic has no effect further on, so measure 2 has no saved buffer and Undo for an
    // ordinary mark stays small.
    EXPECT_EQ(plain.GetSavedTrkBars(0)->GetTrkBar(2)->GetItemBuffer(), nullptr);
}

TEST_F(DragDriver, AHorizontalDragIsOneUndoStep)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = On(Item(0));
    Drag(Item(0), from, { { from.x + 10, from.y }, { from.x + 30, from.y } });
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    // Were the bytes equal, the Undo check below would pass without proving anything.
    EXPECT_NE(after, before);
    EXPECT_GT(Item(0)->GetPos(), 300);
    // Two moves are made but one Undo must bring back the start, so the moves may not each leave a
    // step.
    EXPECT_EQ(doc->GetUndoTask()->GetCommandID(), 4900u);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
}

TEST_F(DragDriver, ADropIntoTheNextMeasureIsUndoneWholly)
{
    OpenWith({ fixture::Item({ .type = kDynamicItem, .pos = 300 }) });
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from = On(Item(0));
    const POINT to { doc->GetScore()->GetBar(1)->PosToX(500), from.y };
    // The first move of 10 pixels passes the threshold inside measure 0; the second jumps across
    // the barline to position 500 of measure 1.
    Drag(Item(0), from, { { from.x + 10, from.y }, to });
    ASSERT_EQ(fixture::Records(*TrackBar(1)).size(), 1u) << "the dynamic moved to measure 1";
    // LiveCount looks at measure 0, so zero means that the dynamic was moved there and not copied.
    EXPECT_EQ(LiveCount(kDynamicItem), 0);
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    doc->RedoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
}

// A dynamic of measure 1 drawn back over measure 0: the press lands in measure 0, whose place the click gives the
// cursor, yet the drag takes the mark out of measure 1, so that measure must be saved for Undo too.
TEST_F(DragDriver, AMarkDrawnOverTheMeasureBeforeItsOwnIsUndoneWholly)
{
    OpenWith({});
    fixture::AddTrackItems(*doc->GetScore(), 0, 1, { fixture::Item({ .type = kDynamicItem, .pos = 100 }) });
    auto* mark = static_cast<CDynamic*>(fixture::Records(*TrackBar(1))[0]);
    // The offset shifts where the mark is drawn, while its record stays in measure 1 at position
    // 100.
    mark->SetXOffset(-960);
    doc->RedrawPanes();
    // The rectangle depends on the context and on PrepareDraw, so both are set up for measure 1,
    // the owner, before it is read.
    TrackBar(1)->SetContext();
    mark->PrepareDraw();
    CRect area;
    mark->GetRect(&area);
    const POINT from = area.CenterPoint();
    // If the mark were drawn inside its own measure, the press would give the cursor the right
    // place and the case would not be tested.
    ASSERT_LT(from.x, doc->GetScore()->GetBar(1)->PosToX(0)) << "the mark is drawn over measure 0";
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    // Real input goes to the window here, so that the press itself sets the cursor and picks the
    // item, as it would for a user.
    ScriptedInput().Drag(pane->m_hWnd, from, POINT { from.x - 30, from.y }).Run();
    apptest::Pump();
    // Selection is a flag in the item records and so can reach the saved bytes. It is cleared
    // before each later snapshot, so that only what the drag changed is compared.
    doc->GetSelection()->Clear();
    const fixture::Bytes after = fixture::SaveToBytes(*doc);
    ASSERT_NE(after, before) << "the drag moved the mark";
    doc->UndoTask();
    doc->GetSelection()->Clear();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    doc->RedoTask();
    doc->GetSelection()->Clear();
    EXPECT_EQ(fixture::SaveToBytes(*doc), after);
}

// A slur from the last note of measure 0 to the second of measure 1, its notes marked. A handle dropped on the first
// note of measure 1 changes the marks there (and the start moves the slur into that measure) while the press is in
// measure 0: Undo must give measure 1 back as well.
TEST_F(DragDriver, ASlurDraggedIntoTheNextMeasureIsUndoneWholly)
{
    struct Row {
        const char* what;
        bool end;  // the end pressed, else the start
        int toBar; // where it is dropped: measure and position
        int toPos;
    };
    // Both rows drop on position 200 of measure 1, where the first note there stands, while the
    // press is in measure 0 for the start handle and in measure 1 only if the end handle is drawn
    // there.
    const Row rows[] = {
        { "the start dropped on the first note of measure 1", false, 1, 200 },
        { "the end dropped on the first note of measure 1", true, 1, 200 },
    };
    for (const Row& row : rows) {
        OpenWith({ fixture::Note({ .pos = 800, .link = NoteRecord::kSlurStarts }),
                   fixture::Span({ .type = kSlurItem, .pos = 800, .endBar = 1, .endPos = 500 }) });
        fixture::AddTrackItems(*doc->GetScore(), 0, 1,
                               { fixture::Note({ .pos = 200 }),
                                 fixture::Note({ .time = 480, .pos = 500, .link = NoteRecord::kSlurEnds }) });
        doc->RedrawPanes();
        auto* slur = static_cast<CTieType*>(Item(1));
        TrackBar()->SetContext();
        CPoint start;
        CPoint end;
        // The press points come from the slur's drawn ends, which need the context set just
        // before.
        slur->GetEndPoints(&start, &end);
        const POINT from = row.end ? POINT(end) : POINT(start);
        const POINT to { doc->GetScore()->GetBar(row.toBar)->PosToX(row.toPos), from.y };
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        // The press that grabs a handle of the slur begins the drag on it.
        Current().handleHit = static_cast<int16_t>(row.end ? 3 : 0);
        // The height stays that of the handle, so the drag is horizontal and the drop is decided
        // by x alone.
        Drag(slur, from, { { from.x + 10, from.y }, to });
        doc->GetSelection()->Clear();
        const fixture::Bytes after = fixture::SaveToBytes(*doc);
        // Guards against a drag that did nothing, for which both comparisons below would hold by
        // themselves.
        ASSERT_NE(after, before) << row.what << ": the drag moved the slur";
        doc->UndoTask();
        doc->GetSelection()->Clear();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
        doc->RedoTask();
        doc->GetSelection()->Clear();
        EXPECT_EQ(fixture::SaveToBytes(*doc), after) << row.what;
        doc->OnCloseDocument();
    }
}

} // namespace
