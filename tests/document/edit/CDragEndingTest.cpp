// Endings dragged on a page pane through the task the ending hands out: the left hook, the right corner onto the
// next measure, the hooks of a closed ending moving together, and Undo and Redo giving the file back exactly. New
// endings drawn with the ending tool, and where a released end handle puts the ending's last measure.
#include "document/CScoreWindowDoc.h"
#include "tests/document/edit/DragTestSupport.h"

#include <new>

#include "app/CToolFactory.h"
#include "edit/CDragEnding.h"
#include "foundation/CurrentTool.h"
#include "items/CEnding.h"
#include "items/JumperRecord.h"
#include "score/CItemArray.h"
#include "score/ItemTypes.h"

using namespace dragtest;

namespace {

// An ending record of a kind with the class's defaults, in stored form; open: without a right hook.
fixture::Bytes EndingRecordOf(BYTE kind, bool open)
{
    // The buffer is zeroed and aligned for a pointer because a live CEnding is constructed in it,
    // object word included. The 80 bytes past that word must hold the whole stored part of the
    // ending; a kind with a larger record needs a larger buffer.
    alignas(void*) BYTE memory[ItemRecord::kObjectWord + 80] {};
    auto* ending = new (memory) CEnding;
    ending->SetDefaults(kind);
    if (open) {
        // An open ending is one whose right hook is 0. This has to come after SetDefaults, which
        // would otherwise fill the field in again.
        ending->SetField(EndingRecord::kRightHook, 0);
    }
    const BYTE* stored = StoredPart(memory);
    // GetSize counts the object word as well, so it is taken off to get the length of the stored
    // part. The size field is then set to that same length, so the record describes just the bytes
    // handed back.
    fixture::Bytes b(stored, stored + ending->GetSize() - ItemRecord::kObjectWord);
    StoreI16(b.data() + ItemRecord::kSize, static_cast<int16_t>(b.size()));
    return b;
}

// Drags on an ending that starts in measure 0. OpenEnding gives each case a fresh document,
// DragPart presses and moves a handle and keeps the file bytes from before and after, and
// ExpectUndoRedoExact compares against those two copies. Tests that draw a new ending fill the
// copies themselves.
class EndingDrag : public DragTest {
protected:
    // Three measures on one system, an ending over the first; the staff at a size percent.
    void OpenEnding(BYTE kind, bool open, int zoom = 100, int16_t staffPercent = 100)
    {
        // The source score only serves to build the document under test: it is laid out and given
        // its ending, then Open makes the document the tests use and the source goes away at the
        // end of this method.
        auto source = std::make_unique<CScoreWindowDoc>();
        source->GetEngraving().Set(EngravingRecord::kBarsPerSystem, 3);
        source->GetEngraving().Set(EngravingRecord::kSystemsPerPage, 1);
        ASSERT_TRUE(source->GetScore()->BuildStructure(3, 1));
        // The staff's size is set before the layout, so the measures are laid out with the staff
        // at that size.
        source->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0)->SetScale(staffPercent, 100);
        source->LayoutAllPages(FALSE);
        fixture::AddBarItem(*source->GetScore()->GetBar(0), EndingRecordOf(kind, open));
        doc = Open(*source, 2, zoom);
        ASSERT_NE(doc, nullptr);
        pane = doc->GetView()->GetPagePane(0);
        doc->SetCursorBar(0, FALSE);
        doc->SetCurrentPane();
        pane->UpdateWindow();
        // A failed ASSERT leaves only this helper, not the test that called it. This check marks
        // the setup as failed when the ending did not come through Open, since the other helpers
        // use Ending() without testing it for null.
        ASSERT_NE(Ending(), nullptr);
    }
    CEnding* Ending()
    {
        // The ending is looked up anew on each call instead of being kept in a field, so a caller
        // gets the present one after a drag, Undo or Redo. Only measure 0 is searched, the first
        // ending found wins, and the result is null when there is none.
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
        // The span counts the first measure, so the last one is span - 1: a span of 1 gives
        // measure 0 itself, a span of 2 gives measure 1.
        CBar* last = doc->GetScore()->GetBar(Ending()->GetSpan() - 1);
        const CLine* line = first->GetLine();
        RECT system;
        line->GetLineRect(system);
        // The search goes row by row from 150 pixels above the system to 60 below its top, each
        // row from left to right, so the answer is the topmost and then leftmost pixel of the
        // part. The 4 pixels added at both sides take in handles that reach past the measures'
        // edges.
        for (int32_t y = system.top - 150; y < system.top + 60; ++y) {
            for (int32_t x = first->GetLeft() - 4; x <= last->GetRight() + 4; ++x) {
                first->SetContext();
                Ending()->PrepareDraw();
                // The hit state is shared, so it is emptied before each probe; a part left there
                // by an earlier pixel could otherwise pass for the answer of this one.
                GetHitState() = HitState {};
                if (Ending()->HitTest(x, y) && GetHitState().part == part) {
                    return POINT { x, y };
                }
            }
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so a point still has to be
        // returned and the drag goes on from (0, 0).
        ADD_FAILURE() << "no point hits part " << part;
        return POINT { 0, 0 };
    }
    // A press on a part of the ending, moved by (dx, dy) in two steps, through the task the ending hands out.
    void DragPart(int16_t part, int dx, int dy)
    {
        // The point is looked up before the hit state is filled in, because PartAt clears that
        // state for every pixel it tries. In the other order the part and level set below would be
        // lost.
        const POINT from = PartAt(part);
        GetHitState().part = part;
        GetHitState().level = CEnding::kHitLevel;
        std::unique_ptr<CMouseTask> handed = Ending()->NewDragTask(part);
        auto* task = dynamic_cast<CDragEnding*>(handed.get());
        ASSERT_NE(task, nullptr);
        // Ownership passes from the base pointer to the CDragTask pointer given to Run. The
        // release waits until the cast is known to have worked; if it fails, the assertion returns
        // while the first pointer still owns the task and frees it.
        handed.release();
        before = fixture::SaveToBytes(*doc);
        // The halfway point uses integer division: a drag by (40, 1) goes through (20, 0) and ends
        // at (40, 1). The task therefore sees an intermediate move before the final one.
        Run(std::unique_ptr<CDragTask>(task), Ending(), from,
            { { from.x + dx / 2, from.y + dy / 2 }, { from.x + dx, from.y + dy } });
        after = fixture::SaveToBytes(*doc);
    }
    void ExpectUndoRedoExact()
    {
        // A drag that changed nothing would pass the Undo check without proving anything, so the
        // two copies must differ first. The document is left in its redone state, and a test that
        // wants to look at the original has to undo once more.
        ASSERT_NE(after, before);
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), before);
        doc->RedoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), after);
    }
    int16_t Field(int offset) { return Ending()->GetField(offset); }
    // The measure holds a live repeat sign.
    bool HasRepeat(int bar)
    {
        // The signs are counted rather than stopping at the first, so that a duplicate shows. Two
        // live signs fail the test here and also give false; items marked as removed do not count.
        int repeats = 0;
        CItemArray* items = doc->GetScore()->GetBar(bar)->GetItems();
        for (int i = 0; items != nullptr && i < items->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(items->GetAt(i));
            auto* jumper = dynamic_cast<CJumper*>(static_cast<CScoreItem*>(item));
            if (jumper != nullptr && jumper->GetKind() == kJumperRepeat &&
                !item->IsRemoved()) {
                ++repeats;
            }
        }
        EXPECT_LE(repeats, 1) << "measure " << bar;
        return repeats == 1;
    }

    // File bytes from just before and just after the drag. Both must be set before
    // ExpectUndoRedoExact is called.
    fixture::Bytes before;
    fixture::Bytes after;
};

TEST_F(EndingDrag, TheFactoryHandsOutTheEndingDragForAnEndingAndForANewOne)
{
    OpenEnding(kJumperFirstEnding, false);
    CToolFactory factory;
    // Only the type of each task is checked. The tasks are temporaries that are freed at the end
    // of the statement without ever being begun.
    EXPECT_NE(dynamic_cast<CDragEnding*>(factory.NewDragEnding(doc, Ending(), 4900).get()), nullptr);
    // Over no ending the tool draws a new one.
    EXPECT_NE(dynamic_cast<CDragEnding*>(factory.NewDragEnding(doc, nullptr, 4901).get()), nullptr);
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
    for (const Row& row : rows) {
        OpenEnding(kJumperFirstEnding, false, row.zoom, row.staffPercent);
        const int space = doc->GetScore()->GetLine(0)->GetStaffArray()->GetStaff(0)->GetSpace();
        // The space is 6 pixels at 100 % and 12 at 200 % for a staff of normal size. For the 150 %
        // staff both sides must be false, which proves that the larger staff really is in effect
        // before its row is judged.
        ASSERT_EQ(space == 6 * row.zoom / 100, row.staffPercent == 100) << "the staff's size shows";
        const int16_t hook = Field(EndingRecord::kLeftHook);
        const int16_t height = Field(EndingRecord::kHeight);
        // 40 pixels at 100 % are 800 units, 20 for each pixel; at 200 % a pixel is worth 10, which
        // gives 400. The single pixel downwards stands for an unsteady hand and must not change
        // the hook's length.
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
    // The middle of the next measure lies well past its first quarter. A release within that
    // quarter would choose the measure before, as the table for ChooseEndBar shows, and the span
    // would stay 1.
    const int32_t target = (next->GetLeft() + next->GetRight()) / 2;
    DragPart(CEnding::kRightCornerPart, target - corner.x, 0);
    EXPECT_EQ(Ending()->GetSpan(), 2);
    EXPECT_EQ(Field(EndingRecord::kRightEnd), CDragEnding::kFirstEndingRightEnd) << "a new last measure";
    EXPECT_TRUE(HasRepeat(1)) << "the repeat sign closes the first ending at its new end";
    ExpectUndoRedoExact();
    // ExpectUndoRedoExact ends with a Redo, so one Undo brings back the ending over one measure
    // and takes the new repeat sign away.
    doc->UndoTask();
    EXPECT_EQ(Ending()->GetSpan(), 1);
    EXPECT_FALSE(HasRepeat(1));
}

// The repeat sign the first ending's end takes (and the one its former end loses) changes the room at those
// measures' ends as a relayout of the page gives it: Undo of a later edit that lays the pages out again must not
// find other measures than the drag left.
TEST_F(EndingDrag, TheRepeatMovedWithTheEndingsEndTakesItsRoomAtOnce)
{
    OpenEnding(kJumperFirstEnding, false);
    // The former end gets a repeat sign to lose, so the drag changes both measures. Its margins
    // are calculated at once; otherwise measure 0 would enter the drag with room that does not yet
    // count the sign.
    ASSERT_TRUE(doc->GetScore()->GetBar(0)->AddRepeat());
    doc->GetScore()->GetBar(0)->CalcMargins();
    CBar* next = doc->GetScore()->GetBar(1);
    const POINT corner = PartAt(CEnding::kRightCornerPart);
    DragPart(CEnding::kRightCornerPart, (next->GetLeft() + next->GetRight()) / 2 - corner.x, 0);
    ASSERT_TRUE(HasRepeat(1));
    // Copies the fixed part of the records of measures 0 and 1, up to where their items begin. A
    // copy is needed because the relayout below works on the same measures.
    auto records = [this] {
        std::vector<BYTE> bytes;
        for (int b = 0; b < 2; ++b) {
            const BYTE* rec = doc->GetScore()->GetBar(b)->Rec();
            bytes.insert(bytes.end(), rec, rec + BarRecord::kItems);
        }
        return bytes;
    };
    const std::vector<BYTE> dropped = records();
    doc->LayoutAllPages(TRUE);
    EXPECT_TRUE(records() == dropped) << "the measures' room differs from the relayout's";
}

TEST_F(EndingDrag, TheRightCornerReleasedInItsOwnMeasureKeepsWhereItWasLet)
{
    OpenEnding(kJumperSecondEnding, false);
    CBar* first = doc->GetScore()->GetBar(0);
    const POINT corner = PartAt(CEnding::kRightCornerPart);
    // A release 10 pixels left of the measure's right edge is stored as -200: the right end is
    // counted from that edge, negative to the left, with 20 units to a pixel at 100 %.
    const int32_t target = first->GetRight() - 10;
    DragPart(CEnding::kRightCornerPart, target - corner.x, 0);
    EXPECT_EQ(Ending()->GetSpan(), 1);
    EXPECT_EQ(Field(EndingRecord::kRightEnd), -10 * 20) << "page units at 100 %";
    EXPECT_FALSE(HasRepeat(0)) << "a second ending is closed by no repeat";
    ExpectUndoRedoExact();
}

TEST(EndingEndHandle, TheReleasedEndChoosesTheLastMeasure)
{
    struct Row {
        const char* what;
        // The probe holds the measure under the pointer, the position in it, the pointer's x, the
        // system's left and right edges, and the system's first measure and number of measures.
        // ChooseEndBar works on these values alone, so no document is opened.
        CDragEnding::EndProbe probe;
        int start;
        // The number of measures limits the answer from above: with 8 measures the last possible
        // answer is 7, even where the pointer asks for measure 8.
        int barCount;
        int bar;
        // Set in the rows where x lies more than 8 pixels outside the system, also when the
        // measure is then held to the start or to the score's end.
        bool atBarEnd;
    };
    // A system of measures 4..7 from x 100 to 500 in a score of 12 measures.
    auto at = [](int bar, int position, int32_t x) { return CDragEnding::EndProbe { bar, position, x, 100, 500, 4, 4 }; };
    // The quarter's limit is 256 of 1024 and still belongs to the measure before: 256 in measure 6
    // gives 5, and 257 gives 6. The system's edge has 8 pixels to spare: 508 stays in measure 7,
    // 509 goes on to 4 + 4 = 8, and 91, which is 9 left of 100, goes back to 4 - 1 = 3.
    const Row rows[] = {
        { "in a measure's middle", at(6, 512, 350), 4, 12, 6, false },
        { "in a measure's first quarter: the measure before", at(6, 256, 310), 4, 12, 5, false },
        { "just past the first quarter", at(6, 257, 311), 4, 12, 6, false },
        { "never before the start", at(4, 100, 120), 5, 12, 5, false },
        { "a measure before the start counts as the start", at(3, 900, 120), 5, 12, 5, false },
        { "within 8 pixels past the right edge", at(7, 1000, 508), 4, 12, 7, false },
        { "further right: the measure after the system", at(7, 1024, 509), 4, 12, 8, true },
        { "further left: the measure before the system", at(4, 0, 91), 2, 12, 3, true },
        { "left of the system, before the start", at(4, 0, 91), 4, 12, 4, true },
        { "past the score's last measure", at(7, 1024, 600), 4, 8, 7, true },
        { "the first quarter of the score's first measure", at(0, 10, 101), 0, 12, 0, false },
    };
    for (const Row& row : rows) {
        const CDragEnding::EndChoice choice = CDragEnding::ChooseEndBar(row.probe, row.start, row.barCount);
        EXPECT_EQ(choice.bar, row.bar) << row.what;
        EXPECT_EQ(choice.atBarEnd, row.atBarEnd) << row.what;
    }
}

TEST_F(EndingDrag, TheEndingToolDrawsANewEndingOverTheMeasuresDraggedAcross)
{
    struct Row {
        int16_t cell;
        BYTE kind;
        const char* label;
        BYTE passes;
        int16_t rightEnd;
        bool repeat;
    };
    const Row rows[] = { { 8, kJumperFirstEnding, "1.", 1, CDragEnding::kFirstEndingRightEnd, true },
                         { 9, kJumperSecondEnding, "2.", 2, 0, false } };
    for (const Row& row : rows) {
        OpenEnding(kJumperFirstEnding, false);
        // The measure starts without its ending: the tool draws on an empty measure.
        ASSERT_TRUE(doc->GetScore()->GetBar(0)->RemoveJumperOfKind(kJumperFirstEnding));
        ASSERT_EQ(Ending(), nullptr);
        // The palette cell decides what the tool draws: 8 gives a first ending and 9 a second one.
        // It has to be set before the task runs.
        CurrentTool().paletteCell = row.cell;
        CBar* first = doc->GetScore()->GetBar(0);
        CBar* next = doc->GetScore()->GetBar(1);
        RECT system;
        first->GetLine()->GetLineRect(system);
        // Both points lie 10 pixels above the system, in the middle of measures 0 and 1, so the
        // drag runs from one measure into the next and the new ending must span 2.
        const POINT from { (first->GetLeft() + first->GetRight()) / 2, system.top - 10 };
        const POINT to { (next->GetLeft() + next->GetRight()) / 2, system.top - 10 };
        before = fixture::SaveToBytes(*doc);
        CToolFactory factory;
        std::unique_ptr<CMouseTask> handed = factory.NewDragEnding(doc, nullptr, 4901);
        auto* task = dynamic_cast<CDragEnding*>(handed.get());
        ASSERT_NE(task, nullptr);
        handed.release();
        // Track is given no item, unlike Run in DragPart, because the task was made without an
        // ending and has to create one.
        Track(std::unique_ptr<CDragTask>(task), from, { { (from.x + to.x) / 2, from.y }, to });
        after = fixture::SaveToBytes(*doc);
        {
            // The repeat closing a first ending is read back as a repeat: its file must read back to itself.
            CScoreWindowDoc reopened;
            fixture::ReadFromBytes(reopened, after);
            EXPECT_TRUE(fixture::SaveToBytes(reopened) == after) << row.label << ": the saved file reads back to a score "
                                                                 << "that saves other bytes";
        }
        ASSERT_NE(Ending(), nullptr) << row.label;
        EXPECT_EQ(Ending()->GetKind(), row.kind);
        EXPECT_EQ(Ending()->GetLabel(), row.label);
        EXPECT_EQ(Ending()->GetPasses(), row.passes);
        EXPECT_EQ(Ending()->GetSpan(), 2) << row.label;
        EXPECT_EQ(Field(EndingRecord::kRightEnd), row.rightEnd);
        EXPECT_EQ(HasRepeat(1), row.repeat) << row.label;
        EXPECT_FALSE(HasRepeat(0));
        ExpectUndoRedoExact();
        doc->UndoTask();
        EXPECT_EQ(Ending(), nullptr) << "Undo takes the new ending away";
    }
    // The current tool is shared beyond this test, so the cell goes back to 0.
    CurrentTool().paletteCell = 0;
}

TEST_F(EndingDrag, AClickWithTheEndingToolReplacesTheMeasuresEndingAndRepeat)
{
    OpenEnding(kJumperFirstEnding, false);
    CBar* first = doc->GetScore()->GetBar(0);
    ASSERT_TRUE(first->AddRepeat());
    // The label marks the old ending. Since the new one would be a first ending over the same
    // measure too, only the label "1." found afterwards tells that it was replaced and not kept.
    Ending()->SetLabel("9.");
    CurrentTool().paletteCell = 8;
    RECT system;
    first->GetLine()->GetLineRect(system);
    const POINT at { (first->GetLeft() + first->GetRight()) / 2, system.top - 10 };
    CToolFactory factory;
    std::unique_ptr<CMouseTask> handed = factory.NewDragEnding(doc, nullptr, 4901);
    auto* task = dynamic_cast<CDragEnding*>(handed.get());
    ASSERT_NE(task, nullptr);
    handed.release();
    // An empty path is a click without movement, which gives an ending over the pressed measure
    // alone.
    Track(std::unique_ptr<CDragTask>(task), at, {});
    // Ending() stops at the first ending it finds and would not notice a second, so all of them
    // are counted here.
    int endings = 0;
    CItemArray* items = first->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        endings += dynamic_cast<CEnding*>(static_cast<CScoreItem*>(items->GetAt(i))) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(endings, 1) << "the old ending gave way";
    EXPECT_EQ(Ending()->GetLabel(), "1.");
    EXPECT_EQ(Ending()->GetSpan(), 1);
    EXPECT_TRUE(HasRepeat(0)) << "one repeat closes the one-measure ending";
    CurrentTool().paletteCell = 0;
}

TEST_F(EndingDrag, AClosedEndingsHooksMoveTogether)
{
    struct Row {
        const char* what;
        bool open;
        int dy;
    };
    const Row rows[] = { { "closed, longer", false, 12 },
                         { "closed, never below the minimum", false, -60 },
                         { "open", true, 12 } };
    for (const Row& row : rows) {
        OpenEnding(kJumperFirstEnding, row.open);
        const int16_t hook = Field(EndingRecord::kLeftHook);
        // There is no sideways movement, so the left end must stay 0. Moving down by 12 makes the
        // hook longer, and moving up by 60 would take it below the minimum, where it is held.
        DragPart(CEnding::kLeftHookPart, 0, row.dy);
        const int16_t now = Field(EndingRecord::kLeftHook);
        if (row.dy > 0) {
            EXPECT_GT(now, hook) << row.what;
        } else {
            EXPECT_EQ(now, EndingRecord::kMinimumHook) << row.what;
        }
        // In a closed ending the right hook takes the length of the left one. In an open ending it
        // must stay 0, because any other value would close the ending.
        EXPECT_EQ(Field(EndingRecord::kRightHook), row.open ? 0 : now) << row.what;
        EXPECT_EQ(Field(EndingRecord::kLeftEnd), 0) << row.what;
        ExpectUndoRedoExact();
    }
}

} // namespace
