// Pedals, staff indicators, beat charts and title blocks dragged on a page pane: an Alt-doubled pedal point and
// points in order after the drop, the slash-note line within its range and lyric lines moving with the one
// dragged, beats kept 8 pixels from their neighbours with every track saved, and a title block's own Undo.
#include "tests/document/edit/DragTestSupport.h"

#include "edit/CDragBeatChart.h"
#include "edit/CDragIndicator.h"
#include "edit/CDragPedal.h"
#include "edit/CDragTitleItem.h"
#include "items/BeatChartRecord.h"
#include "items/CBeatChart.h"
#include "items/CPedal.h"
#include "items/SpannerRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/BarRecord.h"
#include "score/CScore.h"
#include "score/StaffRecord.h"
#include "score/TitleBlockRecord.h"

using namespace dragtest;

namespace {

// The tests open a score, set by hand which part of an object the pointer is on, run one drag task
// through a list of pointer moves, and then read the records back. Four of them also take the
// saved bytes of the document before the drag and expect Undo to give exactly those bytes again,
// so a field left changed anywhere in the file shows up. The title block test compares offsets and
// text instead, and starts its task through BeginTitleDrag. Records are looked up again after a
// task has run, since a drag or an Undo can rewrite the buffers they lie in.
class StaffDrag : public DragTest {};

// Points are stored in the order given, sorted or not. The record grows with them: two points make
// it kStoredSize plus twice kPointSize bytes, which has to agree with the count written at
// kPointCount.
fixture::Bytes Pedal(std::vector<int16_t> points)
{
    const int n = static_cast<int>(points.size());
    fixture::Bytes b = fixture::Item(
        { .type = kPedalItem, .pos = 100, .storedSize = BendRecord::kStoredSize + BendRecord::kPointSize * n });
    StoreU8(b.data() + BendRecord::kKind, CDragPedal::kHalfPedal);
    StoreI16(b.data() + BendRecord::kPointCount, static_cast<int16_t>(n));
    StoreU16(b.data() + SpannerRecord::kEndPos, 900);
    for (int i = 0; i < n; ++i)
        StoreI16(b.data() + BendRecord::kPoints + BendRecord::kPointSize * i + BendRecord::kPointPos,
                 points[static_cast<size_t>(i)]);
    return b;
}

TEST_F(StaffDrag, AltDoublesAPedalPointAndTheDropSortsThePoints)
{
    struct Row {
        const char* what;
        bool alt;
        int count;
    };
    // Both rows start from two points, so plain dragging must keep 2 and Alt must give 2 + 1 = 3.
    const Row rows[] = { { "plain", false, 2 }, { "Alt", true, 3 } };
    for (const Row& row : rows) {
        // The points start in descending order, which gives the ascending check after the drop
        // something to detect.
        OpenWith({ Pedal({ 600, 200 }) });
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        GetHitState().part = 1;
        const POINT from { bar->PosToX(300), staff->GetReferenceY() + 4 * staff->GetSpace() };
        Run(std::make_unique<CDragPedal>(), Item(0), from, { { from.x + 3, from.y }, { from.x + 6, from.y } },
            ModifierKeys { .alt = row.alt });
        // The Alt row makes the record longer by a point, so the pedal is fetched only after the
        // drag.
        auto* pedal = static_cast<CPedal*>(Item(0));
        ASSERT_EQ(pedal->GetPointCount(), row.count) << row.what;
        // Equal neighbours are allowed, because a doubled point may end at the same position as
        // the one it came from.
        for (int i = 1; i < pedal->GetPointCount(); ++i)
            EXPECT_LE(pedal->GetPointValue(i - 1), pedal->GetPointValue(i)) << row.what << " " << i;
        doc->UndoTask();
        // Byte equality also demands the unsorted order 600, 200 back, not just the old number of
        // points.
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
    }
}

TEST_F(StaffDrag, AnAltClickThatDoublesAPedalPointIsAnUndoStep)
{
    OpenWith({ Pedal({ 200, 600 }) });
    // Cleared here so that the modified flag checked below can only come from the click.
    doc->SetModified(false);
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    GetHitState().part = 1;
    const POINT at { bar->PosToX(200), staff->GetReferenceY() + 4 * staff->GetSpace() };
    // The empty path means press and release with no move between, so the third point must come
    // from the press itself.
    Run(std::make_unique<CDragPedal>(), Item(0), at, {}, ModifierKeys { .alt = true });
    ASSERT_EQ(static_cast<CPedal*>(Item(0))->GetPointCount(), 3);
    EXPECT_EQ(doc->GetHistory().GetCount(), 1);
    EXPECT_TRUE(doc->IsModified());
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
}

TEST_F(StaffDrag, TheSlashLineStopsAtItsRangeAndLyricLinesMoveTogether)
{
    OpenWith({});
    const fixture::Bytes before = fixture::SaveToBytes(*doc);
    GetHitState().part = CDragIndicator::kSlashLine;
    const POINT from { 20, staff->GetReferenceY() };
    // The second move asks for 600 pixels upward, far enough that the stored position must end
    // exactly on the limit.
    Run(std::make_unique<CDragIndicator>(), nullptr, from, { { from.x, from.y - 20 }, { from.x, from.y - 600 } });
    EXPECT_EQ(LoadI16(staff->Rec() + StaffRecord::kIndicatorPos), CDragIndicator::kSlashLimit);
    doc->UndoTask();
    EXPECT_EQ(fixture::SaveToBytes(*doc), before);
    Refetch();

    // Taken after the Undo and the refetch, so the slash line's drag plays no part in this
    // baseline.
    std::vector<int16_t> lines;
    for (int slot = 0; slot < 8; ++slot)
        lines.push_back(staff->GetVoiceOffset(slot));
    // Lyric line 3: it and the lines below it move, the lines above stay.
    GetHitState().part = CDragIndicator::kFirstLyricLine + 2;
    Run(std::make_unique<CDragIndicator>(), nullptr, from, { { from.x, from.y + 10 }, { from.x, from.y + 30 } });
    Refetch();
    for (int slot = 0; slot < 8; ++slot) {
        // Part kFirstLyricLine + 2 is slot 2, counting from 0. Slots 0 and 1 must be unchanged,
        // and slots 2 to 7 must all grow, since the drag goes down by 30 pixels.
        if (slot < 2)
            EXPECT_EQ(staff->GetVoiceOffset(slot), lines[static_cast<size_t>(slot)]) << slot;
        else
            EXPECT_GT(staff->GetVoiceOffset(slot), lines[static_cast<size_t>(slot)]) << slot;
    }

    // A press without movement is no undo step.
    CScoreTask* last = doc->GetUndoTask();
    // The newest Undo task is compared by pointer: it must still be the one the lyric drag left,
    // so even an empty step pushed on top would fail.
    Run(std::make_unique<CDragIndicator>(), nullptr, from, {});
    EXPECT_EQ(doc->GetUndoTask(), last);
}

class BeatChartDrag : public DragTest {
protected:
    // Four slots of width 256 stand at 0, 256, 512 and 768 with times 0, 480, 960 and 1440. Tracks
    // 1 and 2 get a note as well, so that saving only the first track would not be enough for
    // Undo.
    void OpenChart()
    {
        OpenWith({ fixture::Note({ .pos = 300 }) }, 3);
        for (int t = 1; t < 3; ++t)
            fixture::AddTrackItems(*doc->GetScore(), t, 0, { fixture::Note({ .time = 480, .pos = 400 }) });
        fixture::Bytes chart = fixture::Item(
            { .type = kBeatChartItem, .storedSize = BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * 4 });
        StoreI16(chart.data() + BeatChartRecord::kCount, 4);
        for (int i = 0; i < 4; ++i) {
            BYTE* slot = chart.data() + BeatChartRecord::kSlots + BeatChartRecord::kSlotSize * i;
            StoreU16(slot + BeatChartRecord::kSlotX, static_cast<uint16_t>(256 * i));
            StoreI16(slot + BeatChartRecord::kSlotWidth, 256);
            StoreU16(slot + BeatChartRecord::kSlotTime, static_cast<uint16_t>(480 * i));
        }
        fixture::AddBarItem(*bar, chart);
        bar->SetFlagsB(bar->GetFlagsB() | BarRecord::kShowChart);
    }
    // Goes through bar at each call, so after Refetch it reads the current chart and not one from
    // before the drag.
    int SlotPos(int i) { return bar->GetBeatChart()->GetSlotPos(i); }
};

TEST_F(BeatChartDrag, ABeatKeepsItsDistanceFromItsNeighbours)
{
    struct Row {
        const char* what;
        int dx;
        int limitX;
    };
    OpenChart();
    const Row rows[] = {
        { "far right", 600, 0 },
        { "far left", -600, 0 },
    };
    for (const Row& row : rows) {
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        GetHitState().part = 2;
        // Position 512 is where slot 2 stands, matching the part set above.
        const POINT from { bar->PosToX(512), bar->GetBeatChartY() };
        Run(std::make_unique<CDragBeatChart>(), nullptr, from,
            { { from.x + row.dx / 4, from.y }, { from.x + row.dx, from.y } });
        Refetch();
        // The comparison is made in pixels, since the gap is a distance on the page. The
        // neighbours' places 256 and 768 are constants because only slot 2 may move, and one pixel
        // is allowed for rounding.
        const int x = bar->PosToX(SlotPos(2));
        if (row.dx > 0) {
            EXPECT_LE(x, bar->PosToX(768) - CDragBeatChart::kNeighbourGap + 1) << row.what;
            EXPECT_GT(SlotPos(2), 512) << row.what;
        } else {
            EXPECT_GE(x, bar->PosToX(256) + CDragBeatChart::kNeighbourGap - 1) << row.what;
            EXPECT_LT(SlotPos(2), 512) << row.what;
        }
        // The dragged beat is the border between slots 1 and 2, so one gains what the other loses.
        // At position 700, for instance, the widths would be 444 and 68, still 512 together.
        EXPECT_EQ(bar->GetBeatChart()->GetSlotWidth(1) + bar->GetBeatChart()->GetSlotWidth(2), 512) << row.what;
        // The notes of every track were placed again, and every track comes back with Undo.
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before) << row.what;
        Refetch();
    }
}

TEST_F(StaffDrag, ATitleBlockMovesAndUndoesAndRedoesItself)
{
    OpenWith({});
    doc->GetTitleBlock(0).SetDefaults(0, 1);
    doc->GetTitleBlock(0).SetText(0, "Sonata");
    const int16_t x0 = doc->GetTitleBlock(0).GetXOffset();
    const int16_t y0 = doc->GetTitleBlock(0).GetYOffset();
    auto task = std::make_unique<CDragTitleItem>();
    // No click has set the cursor here, so the measure and track are given before the drag begins.
    doc->GetCursor().bar = 0;
    doc->GetCursor().track = 0;
    task->BeginTitleDrag(doc, 0);
    EXPECT_EQ(task->GetCommandID(), CDragTitleItem::kCommand);
    const POINT from { 200, 40 };
    // Ownership passes to Track, so the task pointer is empty from here on and results are read
    // from the document.
    Track(std::move(task), from, { { from.x + 10, from.y + 5 }, { from.x + 30, from.y + 12 } });
    const int16_t x1 = doc->GetTitleBlock(0).GetXOffset();
    const int16_t y1 = doc->GetTitleBlock(0).GetYOffset();
    EXPECT_GT(x1, x0);
    EXPECT_GT(y1, y0);
    doc->UndoTask();
    EXPECT_EQ(doc->GetTitleBlock(0).GetXOffset(), x0);
    EXPECT_EQ(doc->GetTitleBlock(0).GetYOffset(), y0);
    // The text was set before the drag, so Undo must put back the place and leave the words alone.
    EXPECT_EQ(doc->GetTitleBlock(0).GetText(0), "Sonata");
    doc->RedoTask();
    EXPECT_EQ(doc->GetTitleBlock(0).GetXOffset(), x1);
    EXPECT_EQ(doc->GetTitleBlock(0).GetYOffset(), y1);
}

} // namespace
