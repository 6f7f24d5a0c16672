// Marks dragged on a page pane: a mark flipping to the note's other side past its stem-side line, a trill line's
// end held after its note, and an arpeggio's length never below 0.
#include "tests/document/edit/DragTestSupport.h"

#include "edit/CDragMark.h"
#include "items/CNoteMark.h"
#include "items/CRawNote.h"
#include "items/NoteRecord.h"
#include "platform/core/CRect.h"

using namespace dragtest;

namespace {

class MarkDrag : public DragTest {
protected:
    CRawNote* Note() { return static_cast<CRawNote*>(Item(0)); }
    CNoteMark Mark() { return CNoteMark(Note()->GetMark(0)); }
    CRect MarkRect()
    {
        TrackBar()->SetContext();
        Note()->PrepareDraw();
        CRect r;
        Note()->GetMarkRect(0, &r);
        return r;
    }
    void DragMark(POINT from, const std::vector<POINT>& path)
    {
        GetHitState().part = 0;
        GetHitState().tool = PaletteTool::kOrnaments;
        const fixture::Bytes before = fixture::SaveToBytes(*doc);
        Run(std::make_unique<CDragMark>(), Item(0), from, path);
        m_before = before;
    }
    fixture::Bytes m_before;
};

fixture::Bytes NoteWithMark(BYTE code, int16_t size)
{
    return fixture::Note({ .pos = 300, .stemUp = true, .marks = { fixture::MarkSpec { code, size } } });
}

TEST_F(MarkDrag, AMarkDraggedPastTheStemSideFlipsToTheOtherSide)
{
    struct Row {
        const char* what;
        int dy;
        bool flips;
    };
    // Toward the note's far side: up for a mark placed from the stem side, down for one placed from the head side.
    const Row rows[] = { { "a little", 4, false }, { "far past the note", 200, true } };
    for (const Row& row : rows) {
        OpenWith({ NoteWithMark(24, 8) });
        const BYTE flags = Mark().GetFlags();
        const int toward = (flags & MarkRecord::kPlacedAbove) != 0 ? 1 : -1;
        const CRect r = MarkRect();
        const POINT from { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
        DragMark(from, { { from.x, from.y + toward * row.dy } });
        EXPECT_EQ((Mark().GetFlags() ^ flags) & MarkRecord::kFlipped, row.flips ? MarkRecord::kFlipped : 0) << row.what;
        if (row.flips) {
            EXPECT_EQ(Mark().GetYOffset(), 0) << row.what;
        } else {
            EXPECT_NE(Mark().GetYOffset(), 0) << row.what;
        }
        doc->UndoTask();
        EXPECT_EQ(fixture::SaveToBytes(*doc), m_before) << row.what;
    }
}

// The trill line's end handle, as a press on it picks it.
class TrillEndDrag : public CDragMark {
public:
    void BeginItemDrag(CDragState* state) override
    {
        CDragMark::BeginItemDrag(state);
        m_handle = 2;
        m_upperHalf = 0;
    }
};

TEST_F(MarkDrag, ATrillLineEndsNoEarlierThanItsNote)
{
    OpenWith({ NoteWithMark(CNoteMark::kMajorTrill, 16) });
    Mark().SetWord(MarkRecord::kTrillEndBar, 0);
    Mark().SetWord(MarkRecord::kTrillEndPos, 800);
    const POINT from { bar->PosToX(800), staff->GetReferenceY() - 4 * staff->GetSpace() };
    GetHitState().part = 0;
    GetHitState().tool = PaletteTool::kOrnaments;
    Run(std::make_unique<TrillEndDrag>(), Item(0), from, { { from.x - 20, from.y }, { from.x - 400, from.y } });
    EXPECT_EQ(Mark().GetWord(MarkRecord::kTrillEndPos), Note()->GetPos());
}

TEST_F(MarkDrag, AnArpeggioNeverGetsANegativeLength)
{
    OpenWith({ NoteWithMark(CNoteMark::kArpeggio, 12) });
    const CRect r = MarkRect();
    ASSERT_GT(r.Height(), 0);
    const POINT from { (r.left + r.right) / 2, r.bottom - 1 };
    DragMark(from, { { from.x, from.y - 10 }, { from.x, from.y - 300 } });
    EXPECT_GE(Mark().GetWord(MarkRecord::kArpeggioBottom), 0);
}

} // namespace
