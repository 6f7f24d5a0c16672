// Beams, brackets and groups dragged on a page pane: a click selecting a beam and a beam too large for the
// working copy, a bracket held to its width and copied to later systems, a group of selected items moving
// together within its limits and its capacity, spanners following their notes, and Undo of each.
#include "tests/document/edit/DragTestSupport.h"

#include "edit/CDragBeam.h"
#include "edit/CDragBracket.h"
#include "edit/CDragGroup.h"
#include "items/BeamRecord.h"
#include "items/CRawNote.h"
#include "platform/core/LittleEndian.h"
#include "score/CScore.h"

using namespace dragtest;

namespace {

class GroupDrag : public DragTest {
protected:
    void SelectAll(int bar = 0)
    {
        // Items are selected whole and together with the track's measure they belong to.
        // Everything in the measure is taken, ties and symbols as well as notes.
        for (CBarItem* item : fixture::Records(*TrackBar(bar)))
            doc->GetSelection()->AddItem(item, kWholeItemPart, TrackBar(bar));
    }
    std::vector<int> Positions(BYTE type, int bar = 0)
    {
        // The positions come in the order of the measure's items, not sorted. Callers rely on this
        // when they compare an index with the item they put in at that place.
        std::vector<int> positions;
        for (CBarItem* item : fixture::Records(*TrackBar(bar)))
            if (item->GetType() == type)
                positions.push_back(static_cast<int16_t>(item->GetPos()));
        return positions;
    }
    void RunGroup(CBarItem* pressed, POINT from, const std::vector<POINT>& path, ModifierKeys keys = {})
    {
        // The hit state is filled in as a press on a note with the notes tool would leave it,
        // since no real hit test is made before the task starts.
        GetHitState().part = 0;
        GetHitState().tool = PaletteTool::kNotes;
        Run(std::make_unique<CDragGroup>(), pressed, from, path, keys);
    }
};

fixture::Bytes Beam(int segments)
{
    // The stored size grows with the number of segments, and the count is written into its byte to
    // match. Both must agree, so that the record for 70 segments is a whole one that is merely too
    // large for the drag.
    fixture::Bytes b = fixture::Item(
        { .type = kBeamItem, .pos = 100, .storedSize = BeamRecord::kSegments + BeamRecord::kSegmentSize * segments });
    StoreU8(b.data() + BeamRecord::kSegmentCount, static_cast<BYTE>(segments));
    return b;
}

fixture::Bytes GroupQuarter(uint16_t pos, int16_t time)
{
    return fixture::Note({ .time = time, .pos = pos });
}

TEST_F(GroupDrag, AClickSelectsABeamAndABeamTooLargeIsLeftAlone)
{
    OpenWith({ Beam(1) });
    const POINT at { bar->PosToX(100), staff->GetReferenceY() };
    Run(std::make_unique<CDragBeam>(), Item(0), at, {});
    EXPECT_TRUE(Item(0)->IsSelected(kWholeItemPart));

    // 70 segments do not fit the working copy: the drag changes nothing and reads nothing past it.
    OpenWith({ Beam(70) });
    // This part calls the task directly instead of through Run, so the test itself clears the
    // modifier keys and puts the cursor on measure 0 and track 0.
    GetModifierKeys() = ModifierKeys {};
    doc->GetCursor().bar = 0;
    doc->GetCursor().track = 0;
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    auto task = std::make_unique<CDragBeam>();
    CDragBeam* beam = task.get();
    task->Begin(doc, Item(0), 4900);
    task->OnButtonDown(at);
    // The refusal is already known after the press. The move and the release are still sent, as
    // they would be with a real mouse, and must then have no effect on the file.
    EXPECT_TRUE(beam->IsRefused());
    task->OnMouseMove(POINT { at.x + 20, at.y + 20 }, at, at);
    task->OnButtonUp(POINT { at.x + 20, at.y + 20 }, at, at);
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(GroupDrag, ABracketStaysItsWidthFromTheStaffAndReachesLaterSystems)
{
    struct Row {
        const char* what;
        ModifierKeys keys;
        // Counts systems from the top, the dragged one included. The Alt row expects 1, the same
        // as a plain drag, so in this layout the page ends before the second system.
        int systemsMoved;
    };
    const Row rows[] = {
        { "plain", {}, 1 },
        { "Alt: to the end of the page", { .alt = true }, 1 },
        { "Ctrl: to the end of the score", { .ctrl = true }, 3 },
    };
    for (const Row& row : rows) {
        OpenWith({}, 1, 9);
        CScore* score = doc->GetScore();
        ASSERT_EQ(score->GetLineCount(), 3);
        for (int l = 0; l < 3; ++l)
            score->GetLine(l)->GetStaff(0)->SetBracket(0, 1, 0, 100, -400);
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        GetHitState().part = 0;
        const POINT from { 20, staff->GetReferenceY() };
        // Far to the right: the bracket stops at its width from the staff.
        Run(std::make_unique<CDragBracket>(), nullptr, from, { { from.x + 40, from.y }, { from.x + 400, from.y } },
            row.keys);
        for (int l = 0; l < 3; ++l) {
            // The bracket starts at -400 and has a width of 100. The drag by 400 pixels would
            // carry it into the staff, so it stops at -100; systems the drag does not reach keep
            // -400.
            const int expected = l < row.systemsMoved ? -100 : -400;
            EXPECT_EQ(score->GetLine(l)->GetStaff(0)->GetBracketOffset(0), expected) << row.what << " " << l;
        }
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
    }
}

TEST_F(GroupDrag, SelectedNotesMoveTogetherAndStopAtTheMeasuresEnd)
{
    OpenWith({ GroupQuarter(100, 0), GroupQuarter(300, 480), GroupQuarter(700, 960) });
    SelectAll();
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from { bar->PosToX(100), staff->GetReferenceY() };
    RunGroup(Item(0), from, { { from.x + 10, from.y } });
    std::vector<int> small = Positions(kNoteItem);
    ASSERT_EQ(small.size(), 3u);
    // How many positions 10 pixels make depends on the measure's width, so the step is read from
    // the first note. The second must have moved by exactly the same amount, from 300 to 300 +
    // step.
    const int step = small[0] - 100;
    EXPECT_GT(step, 0);
    EXPECT_EQ(small[1], 300 + step);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);

    // Far right: the last note reaches 1024 first and the others stay for that move.
    SelectAll();
    // The 200 pixels come as one single move. With a path of smaller moves the first two notes
    // could advance before the last one reached the end, and they would not be found at 100 and
    // 300.
    RunGroup(Item(0), from, { { from.x + 200, from.y } });
    const std::vector<int> far = Positions(kNoteItem);
    ASSERT_EQ(far.size(), 3u);
    EXPECT_EQ(far[2], 1024);
    EXPECT_EQ(far[0], 100);
    EXPECT_EQ(far[1], 300);
}

TEST_F(GroupDrag, ATieBetweenSelectedNotesFollowsThem)
{
    OpenWith({ GroupQuarter(100, 0), GroupQuarter(300, 480),
               fixture::Span({ .type = kTieItem, .pos = 100, .endPos = 300 }) });
    SelectAll();
    // The tie is searched by type, so the test does not depend on its place among the items.
    CBarItem* tie = nullptr;
    for (CBarItem* item : fixture::Records(*TrackBar()))
        tie = item->GetType() == kTieItem ? item : tie;
    ASSERT_NE(tie, nullptr);
    const int xOffset = tie->GetXOffset();
    const POINT from { bar->PosToX(100), staff->GetReferenceY() };
    RunGroup(Item(0), from, { { from.x, from.y - 20 } });
    for (CBarItem* item : fixture::Records(*TrackBar()))
        if (item->GetType() == kTieItem) {
            // The tie is selected along with its notes, yet its own offsets must stay as they
            // were. It follows the notes already, and adding the move to its offsets would count
            // the move twice.
            EXPECT_EQ(item->GetXOffset(), xOffset);
            EXPECT_EQ(item->GetYOffset(), 0);
        }
}

TEST_F(GroupDrag, ASlurFromAnEarlierMeasureIsSavedWithTheGroup)
{
    OpenWith({ GroupQuarter(800, 0), fixture::Span({ .type = kSlurItem, .pos = 800, .endBar = 1, .endPos = 200 }) });
    fixture::AddTrackItems(*doc->GetScore(), 0, 1, { GroupQuarter(200, 0) });
    // Only the note at the slur's end is selected. The slur itself is stored in measure 0, outside
    // the selection, so Undo gives the same file back only if that measure is restored as well.
    doc->GetSelection()->AddItem(fixture::Records(*TrackBar(1))[0], kWholeItemPart, TrackBar(1));
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    const POINT from { doc->GetScore()->GetBar(1)->PosToX(200), staff->GetReferenceY() };
    RunGroup(fixture::Records(*TrackBar(1))[0], from, { { from.x + 20, from.y }, { from.x + 40, from.y } });
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(GroupDrag, AGroupBeyondItsCapacityMovesOnlyTheFirstItems)
{
    std::vector<fixture::Bytes> items;
    // The positions run from 0 to 999 and begin again at 0 with item 1000, so all 1100 items stay
    // within the measure.
    for (int i = 0; i < 1100; ++i)
        items.push_back(fixture::Item({ .type = kSymbolItem, .pos = static_cast<uint16_t>(i % 1000) }));
    OpenWith(items);
    SelectAll();
    // Capacity only: each of a thousand items repainting the page at once would take minutes under the sanitizers.
    CRepaintTarget* repaint = doc->GetRepaintTarget();
    doc->SetRepaintTarget(nullptr);
    auto task = std::make_unique<CDragGroup>();
    CDragGroup* group = task.get();
    GetModifierKeys() = ModifierKeys {};
    doc->GetCursor().bar = 0;
    doc->GetCursor().track = 0;
    task->Begin(doc, Item(0), 4900);
    const POINT at { bar->PosToX(500), staff->GetReferenceY() };
    task->OnButtonDown(at);
    // The press collects the selected items and stops at the capacity. The rest are left out
    // without the drag being refused, unlike the beam that is too large.
    EXPECT_EQ(group->GetEntries().size(), static_cast<size_t>(CDragGroup::kCapacity));
    // The moves themselves, without drawing a thousand outlines.
    CDragState state = task->GetDragState();
    state.flags = kDragHorizontal;
    state.dx = 120;
    state.dpos = 30;
    task->DragItem(&state);
    // The state must say that something moved before it is dropped, as it would after a real drag.
    state.moved = true;
    task->DropItem(&state);
    int moved = 0;
    const std::vector<int> positions = Positions(kSymbolItem);
    // Each position is compared with the one first given to the item at that index, for example 5
    // for item 1005. The number that differ must be exactly the capacity, so items beyond it have
    // not moved.
    for (size_t i = 0; i < positions.size(); ++i)
        moved += positions[i] != static_cast<int>(i % 1000) ? 1 : 0;
    EXPECT_EQ(moved, CDragGroup::kCapacity);
    // The repaint target is put back before the fixture goes on to its own clean-up.
    doc->SetRepaintTarget(repaint);
}

} // namespace
