// The time ruler: its scroll codes on the column's left edge time, the marker paging the column to a time outside
// the view (not while Scroll Lock is on), and measure numbers spaced so that "0000" fits between them.
#include "tests/app/AppTestSupport.h"

#include <memory>

#include "platform/app/CFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "score/CScore.h"
#include "score/CVesDoc.h"
#include "views/CPianoRollView.h"
#include "views/CTimeRulerView.h"
#include "views/PianoRollFonts.h"

using namespace apptest;

namespace {

// Each test gets a visible 400-pixel ruler inside a popup frame, showing a score of ten measures.
// The document is built and laid out before the ruler is given it, and the tests then read back
// the ruler's origin and marker.
class TimeRuler : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        InitPianoRollFonts();
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Roll", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 200)));
        ruler = new CTimeRulerView;
        ASSERT_TRUE(ruler->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 40), frame, 0xE901,
                                  nullptr));
        doc = CVesDoc::Make();
        ASSERT_TRUE(doc->GetScore()->BuildStructure(10, 1));
        doc->LayoutAllPages(FALSE);
        ruler->SetOwner(doc.get());
    }
    void TearDown() override
    {
        // The low bit of the key state is the toggle. A test that leaves Scroll Lock on would
        // carry it into later tests, so a second press turns it off.
        if ((GetKeyState(VK_SCROLL) & 1) != 0) {
            ScriptedInput().Key(VK_SCROLL).Run();
            Pump();
        }
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        AppTest::TearDown();
    }
    // The low byte carries the horizontal code; 0xFF in the high byte stands for no vertical
    // scroll.
    void Scroll(UINT code, UINT pos = 0) { ruler->OnScroll(MAKEWORD(static_cast<BYTE>(code), 0xFF), pos, TRUE); }

    CFrameWnd* frame { nullptr };
    CTimeRulerView* ruler { nullptr };
    // Freed with the fixture, after TearDown has destroyed the window that refers to it.
    std::unique_ptr<CVesDoc> doc;
};

TEST_F(TimeRuler, ScrollCodesMoveTheLeftEdgeInQuarters)
{
    // 400 pixels at 10 a quarter: a page of 19200 ticks.
    const int32_t page = 19200;
    EXPECT_FALSE(ruler->OnScroll(MAKEWORD(SB_LINELEFT, 0xFF), 0, TRUE)) << "nothing left of 0";
    // The steps build on one another, each starting from the origin the last one left. A thumb
    // position counts quarters: 5 * 480 = 2400. Paging left from 480 stops at 0, while a line
    // right from the score's end at 19200 still moves on.
    const struct {
        UINT code;
        UINT pos;
        int32_t origin;
    } steps[] = { { SB_LINERIGHT, 0, 480 },    { SB_LINERIGHT, 0, 960 },          { SB_LINELEFT, 0, 480 },
                  { SB_PAGERIGHT, 0, 480 + page }, { SB_PAGELEFT, 0, 480 },        { SB_PAGELEFT, 0, 0 },
                  { SB_THUMBPOSITION, 5, 2400 }, { SB_RIGHT, 0, 10 * 1920 },       { SB_LINERIGHT, 0, 10 * 1920 + 480 },
                  { SB_LEFT, 0, 0 } };
    for (const auto& s : steps) {
        Scroll(s.code, s.pos);
        EXPECT_EQ(ruler->GetOrigin(), s.origin) << s.code;
    }
}

TEST_F(TimeRuler, AMarkerOutsideTheViewPagesTheColumnUnlessScrollLockIsOn)
{
    ruler->MoveMarker(1000);
    EXPECT_EQ(ruler->GetOrigin(), 0);
    EXPECT_EQ(ruler->GetMarker(), 1000);
    // The page from 0 ends at 19200, so 30000 lies outside it. Integer division drops the origin
    // to the quarter holding the marker: 62 * 480 = 29760.
    ruler->MoveMarker(30000);
    EXPECT_EQ(ruler->GetOrigin(), (30000 / 480) * 480);
    EXPECT_EQ(ruler->GetMarker(), 30000);
    ScriptedInput().Key(VK_SCROLL).Run();
    Pump();
    ASSERT_NE(GetKeyState(VK_SCROLL) & 1, 0);
    // 2000 lies left of the origin 29760, so only the lock keeps the column from paging; the
    // marker still moves.
    ruler->OnUpdate(nullptr, CPianoRollView::kHintCursorTime, CPianoRollView::HintValue(2000));
    EXPECT_EQ(ruler->GetOrigin(), (30000 / 480) * 480) << "Scroll Lock holds the view";
    EXPECT_EQ(ruler->GetMarker(), 2000);
}

TEST_F(TimeRuler, MeasureNumbersAreSpacedSoThatFourDigitsFit)
{
    CClientDC dc(ruler);
    dc.SelectObject(PianoRollFont());
    const int label = dc.GetTextExtent("0000", 4).cx;
    ASSERT_GT(label, 0);
    for (int scale : { 1, 2, 3, 5, 8, 10, 40, 1000 }) {
        ruler->SetPixelsPerQuarter(scale);
        const int measure = std::max(1, ruler->TicksToPixels(1920));
        const int step = ruler->GetLabelStep(&dc);
        EXPECT_GE(step * measure, label) << scale;
        // With a label of 30 pixels and measures of 12, step 3 passes (36 >= 30, 24 <= 30) and
        // step 4 fails (36 > 30).
        EXPECT_LE((step - 1) * measure, label) << "no wider than needed, " << scale;
    }
}

} // namespace
