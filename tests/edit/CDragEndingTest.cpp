// Endings dragged on a page pane through the task the ending hands out: the left hook, the right corner onto the
// next measure, the hooks of a closed ending moving together, and Undo and Redo giving the file back exactly.
#include "tests/edit/DragTestSupport.h"

#include <new>

#include "app/CToolFactory.h"
#include "edit/CDragEnding.h"
#include "items/CEnding.h"
#include "items/JumperRecord.h"
#include "score/CItemArray.h"
#include "score/ItemTypes.h"

using namespace dragtest;

namespace {

// An ending record of a kind with the class's defaults, in stored form; open: without a right hook.
fixture::Bytes EndingRecordOf(BYTE kind, bool open)
{
    // The object is built in place so that its bytes can be read as a record. GetSize also counts
    // the object word in front of the stored part, so that is taken off the length copied, and the
    // size field is then rewritten to match.
    alignas(void*) BYTE memory[ItemRecord::kObjectWord + 80] {};
    auto* ending = new (memory) CEnding;
    ending->SetDefaults(kind);
    if (open) {
        ending->SetField(EndingRecord::kRightHook, 0);
    }
    const BYTE* stored = StoredPart(memory);
    fixture::Bytes b(stored, stored + ending->GetSize() - ItemRecord::kObjectWord);
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(b.size()));
    return b;
}

// The dragging tests open an ending with OpenEnding, move a part with DragPart and check the
// fields. DragPart saves the file before and after the drag, and ExpectUndoRedoExact compares
// against those two.
class EndingDrag : public DragTest {
protected:
    // Three measures on one system, an ending over the first; the staff at a size percent.
    void OpenEnding(BYTE kind, bool open, int zoom = 100, int16_t staffPercent = 100)
    {
        // A source document is built and laid out first, and the drag works on the one Open makes
        // from it. Three measures to a system keep the next measure beside the first for the
        // widening test.
        auto source = std::make_unique<CVesDoc>();
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
        ASSERT_TRUE(source->GetScore()->BuildStructure(3, 1));
        source->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0)->SetScale(staffPercent, 100);
        source->LayoutAllPages(FALSE);
        fixture::AddBarItem(*source->GetScore()->GetBar(0), EndingRecordOf(kind, open));
        doc = Open(*source, 2, zoom);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        pane->UpdateWindow();
        ASSERT_NE(Ending(), nullptr);
    }
    CEnding* Ending()
    {
        // The ending is looked up again on each call, so a caller gets the object the first
        // measure holds now, even after Undo or Redo; null when it holds none.
        CItemArray* items = doc->GetScore()->GetBar(0)->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            if (auto* ending = dynamic_cast<CEnding*>(static_cast<CScoreItem*>(items->GetAt(i)))) {
                return ending;
            }
        }
        return nullptr;
    }
    // The first pixel on which the ending's hit test answers the part.
    POINT PartAt(int16_t part)
    {
        CBar* first = doc->GetScore()->GetBar(0);
        CBar* last = doc->GetScore()->GetBar(Ending()->GetSpan() - 1);
        const CLine* line = first->GetLine();
        RECT system;
        line->GetLineRect(system);
        for (int32_t y = system.top - 150; y < system.top + 60; ++y) {
            for (int32_t x = first->GetLeft() - 4; x <= last->GetRight() + 4; ++x) {
                // The hit state is shared, so it is cleared for each pixel; otherwise a part found
                // on an earlier pixel could count for this one. The scan goes row by row, so the
                // topmost pixel wins, then the leftmost.
                first->SetContext();
                Ending()->PrepareDraw();
                GetHitState() = HitState {};
                if (Ending()->HitTest(x, y) && GetHitState().part == part) {
                    return POINT { x, y };
                }
            }
        }
        ADD_FAILURE() << "no point hits part " << part;
        return POINT { 0, 0 };
    }
    // A press on a part of the ending, moved by (dx, dy) in two steps, through the task the ending hands out.
    void DragPart(int16_t part, int dx, int dy)
    {
        const POINT from = PartAt(part);
        GetHitState().part = part;
        GetHitState().level = CEnding::kHitLevel;
        std::unique_ptr<CMouseTask> handed = Ending()->NewDragTask(part);
        auto* task = dynamic_cast<CDragEnding*>(handed.get());
        ASSERT_NE(task, nullptr);
        // The task is let go only after the cast has succeeded; until then the handed pointer
        // still frees it if the assertion returns early.
        handed.release();
        before = fixture::SaveToBytes(*doc);
        Run(std::unique_ptr<CDragTask>(task), Ending(), from,
            { { from.x + dx / 2, from.y + dy / 2 }, { from.x + dx, from.y + dy } });
        after = fixture::SaveToBytes(*doc);
    }
    void ExpectUndoRedoExact()
    {
        // A drag that changed nothing would let the comparisons below pass without proving
        // anything, so a difference is required first. The document is left in the redone state.
        ASSERT_NE(after, before);
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before);
        doc->RedoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), after);
    }
    int16_t Field(int offset) { return Ending()->GetField(offset); }

    fixture::Bytes before;
    fixture::Bytes after;
};

TEST_F(EndingDrag, TheFactoryHandsOutTheEndingDragOnlyForAnEnding)
{
    OpenEnding(kJumperFirstEnding, false);
    CToolFactory factory;
    EXPECT_NE(dynamic_cast<CDragEnding*>(factory.NewDragEnding(doc, Ending(), 4900).get()), nullptr);
    EXPECT_EQ(factory.NewDragEnding(doc, nullptr, 4901), nullptr);
    EXPECT_NE(dynamic_cast<CDragEnding*>(factory.NewItemDragTask(Ending(), CEnding::kLeftHookPart).get()), nullptr);
}

TEST_F(EndingDrag, TheLeftHookMovesInPageUnitsAtTheViewsZoom)
{
    struct Row {
        int zoom;
        int16_t staffPercent;
        int16_t leftEnd; // 40 pixels to the right, in 1/20 point
    };
    // A larger staff has larger staff units; the page's stay as they are.
    const Row rows[] = { { 100, 100, 800 }, { 200, 100, 400 }, { 100, 150, 800 } };
    // At 100 % a pixel is one point, or 20 units, so 40 pixels make 800; at 200 % the same 40
    // pixels are 20 points, or 400 units. The 150 % staff still gives 800.
    for (const Row& row : rows) {
        OpenEnding(kJumperFirstEnding, false, row.zoom, row.staffPercent);
        const int space = doc->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0)->GetSpace();
        // Both sides must be true or both false: a 100 % staff has a space of exactly 6, or 12 at
        // zoom 200, and the 150 % staff must have a different one.
        ASSERT_EQ(space == 6 * row.zoom / 100, row.staffPercent == 100) << "the staff's size shows";
        const int16_t hook = Field(EndingRecord::kLeftHook);
        const int16_t height = Field(EndingRecord::kHeight);
        DragPart(CEnding::kLeftHookPart, 40, 1);
        EXPECT_EQ(Field(EndingRecord::kLeftEnd), row.leftEnd) << row.zoom;
        EXPECT_EQ(Field(EndingRecord::kLeftHook), hook) << "a horizontal drag keeps the hook's length";
        EXPECT_EQ(Field(EndingRecord::kHeight), height);
        EXPECT_EQ(Ending()->GetSpan(), 1);
        ExpectUndoRedoExact();
    }
}

TEST_F(EndingDrag, TheRightCornerDraggedOntoTheNextMeasureWidensTheEnding)
{
    OpenEnding(kJumperFirstEnding, false);
    CBar* next = doc->GetScore()->GetBar(1);
    const POINT corner = PartAt(CEnding::kRightCornerPart);
    const int32_t target = (next->GetLeft() + next->GetRight()) / 2;
    DragPart(CEnding::kRightCornerPart, target - corner.x, 0);
    EXPECT_EQ(Ending()->GetSpan(), 2);
    // The right end counts from the right edge of the last measure covered, so it is negative
    // here: with edges at 200 and 300 the target is 250 and the field -50 * 20 = -1000.
    EXPECT_EQ(Field(EndingRecord::kRightEnd), (target - next->GetRight()) * 20) << "page units at 100 %";
    ExpectUndoRedoExact();
    doc->UndoTask();
    EXPECT_EQ(Ending()->GetSpan(), 1);
}

TEST_F(EndingDrag, AClosedEndingsHooksMoveTogether)
{
    struct Row {
        const char* what;
        bool open;
        int dy;
    };
    // Dragging down lengthens the hook and dragging up shortens it; 60 pixels up is far enough to
    // run into the minimum, where the hook must stop.
    const Row rows[] = { { "closed, longer", false, 12 },
                         { "closed, never below the minimum", false, -60 },
                         { "open", true, 12 } };
    for (const Row& row : rows) {
        OpenEnding(kJumperFirstEnding, row.open);
        const int16_t hook = Field(EndingRecord::kLeftHook);
        DragPart(CEnding::kLeftHookPart, 0, row.dy);
        const int16_t now = Field(EndingRecord::kLeftHook);
        if (row.dy > 0) {
            EXPECT_GT(now, hook) << row.what;
        } else {
            EXPECT_EQ(now, EndingRecord::kMinimumHook) << row.what;
        }
        // An open ending's right hook is 0 and must stay so; a closed one's equals the left hook,
        // also at the minimum.
        EXPECT_EQ(Field(EndingRecord::kRightHook), row.open ? 0 : now) << row.what;
        EXPECT_EQ(Field(EndingRecord::kLeftEnd), 0) << row.what;
        ExpectUndoRedoExact();
    }
}

} // namespace
