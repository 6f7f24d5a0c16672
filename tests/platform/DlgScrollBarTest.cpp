// Scroll-bar controls: 32-bit ranges, pages and positions through the SB_CTL functions and CScrollBar, and the
// user's clicks reported to the parent with every scroll code while the parent moves the bar.
#include "tests/platform/DlgTestSupport.h"

#include "platform/dlg/CScrollBar.h"

using namespace dlgtest;

namespace {

// Drives a horizontal scroll bar through both the plain functions and the attached wrapper, then
// through clicks and a drag. Values set by the program are clamped and tell the parent nothing,
// whereas user input is reported as scroll messages recorded in dlg.notes. The bar keeps its
// position during clicks, so moving it is left to the parent.
const char kScrollBarTemplate[] = R"(
dialog 60320 "Bars" 0 0 200 120
    scrollbar 320 10 10 150 10 ""
    scrollbar 321 170 10 10 90 "" vert
end
)";

class DlgScrollBar : public DlgControlTest {
protected:
    void SetUp() override
    {
        DlgControlTest::SetUp();
        Open(kScrollBarTemplate, 60320);
        horz.Attach(Item(320));
    }
    void TearDown() override
    {
        horz.Detach();
        DlgControlTest::TearDown();
    }
    CScrollBar horz;
};

TEST_F(DlgScrollBar, RangePageAndPositionAreThirtyTwoBitAndClamped)
{
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = -5;
    si.nMax = 2000000;
    si.nPage = 1000;
    si.nPos = 3000000;
    // The highest position is nMax - nPage + 1, here 2000000 - 1000 + 1 = 1999001, so 3000000 is
    // cut to that.
    EXPECT_EQ(::SetScrollInfo(Item(320), SB_CTL, &si, TRUE), 2000000 - 999);
    EXPECT_EQ(horz.GetScrollLimit(), 2000000 - 999);
    SCROLLINFO back;
    EXPECT_TRUE(horz.GetScrollInfo(&back));
    EXPECT_EQ(back.nMin, -5);
    EXPECT_EQ(back.nMax, 2000000);
    EXPECT_EQ(back.nPage, 1000u);
    EXPECT_EQ(back.nPos, 2000000 - 999);
    // SetScrollPos returns the position before the change; -100 itself is raised to the minimum,
    // -5.
    EXPECT_EQ(horz.SetScrollPos(-100), 2000000 - 999);
    EXPECT_EQ(horz.GetScrollPos(), -5);
    // The old position -5 lies below the new range, so it moves up to 10.
    horz.SetScrollRange(10, 20);
    int lo = 0, hi = 0;
    horz.GetScrollRange(&lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
    EXPECT_EQ(::GetScrollPos(Item(320), SB_CTL), 10);
    // With only SIF_PAGE set, the old range and position still held in si are ignored. The range
    // 10 to 20 has 11 values, so a page of 500 becomes 11.
    si.fMask = SIF_PAGE;
    si.nPage = 500; // a page larger than the range is cut to it
    ::SetScrollInfo(Item(320), SB_CTL, &si, TRUE);
    horz.GetScrollInfo(&back, SIF_PAGE);
    EXPECT_EQ(back.nPage, 11u);
    EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(DlgScrollBar, ClicksAreReportedAndOnlyTheParentMovesTheBar)
{
    horz.SetScrollRange(0, 100);
    horz.SetScrollPos(50);
    RECT r;
    ::GetClientRect(Item(320), &r);
    const int mid = r.bottom / 2;
    const struct {
        const char* name;
        int x;
        UINT code;
    } clicks[] = {
        { "right arrow", r.right - 2, SB_LINEDOWN },
        { "left arrow", 1, SB_LINEUP },
    };
    for (const auto& c : clicks) {
        dlg.notes.clear();
        Click(320, c.x, mid);
        // One click gives two messages: the step itself, then SB_ENDSCROLL when the button is let
        // go.
        ASSERT_EQ(dlg.notes.size(), 2u) << c.name;
        EXPECT_EQ(dlg.notes[0], Scroll(WM_HSCROLL, 320, static_cast<int>(c.code), 0)) << c.name;
        EXPECT_EQ(dlg.notes[1], Scroll(WM_HSCROLL, 320, static_cast<int>(SB_ENDSCROLL), 0)) << c.name;
        EXPECT_EQ(horz.GetScrollPos(), 50) << c.name << ": the bar does not move itself";
    }
    // A click in the trough beside the thumb pages.
    dlg.notes.clear();
    horz.SetScrollPos(0);
    // With the thumb at the left end, three quarters of the width is trough, short of the right
    // arrow.
    Click(320, r.right * 3 / 4, mid);
    ASSERT_FALSE(dlg.notes.empty());
    EXPECT_EQ(dlg.notes.front(), Scroll(WM_HSCROLL, 320, static_cast<int>(SB_PAGEDOWN), 0));
}

TEST_F(DlgScrollBar, DraggingTheThumbTracksAndEndsWithItsPosition)
{
    dlg.followScroll = true;
    horz.SetScrollRange(0, 100);
    horz.SetScrollPos(0);
    RECT r;
    ::GetClientRect(Item(320), &r);
    // The thumb sits just after the left arrow at position 0.
    const int arrow = r.bottom;
    // The arrow is taken to be as wide as the bar is high, so three pixels beyond it grabs the
    // thumb, which is then pulled to the middle.
    ScriptedInput().Drag(Item(320), POINT { arrow + 3, r.bottom / 2 }, POINT { r.right / 2, r.bottom / 2 }, 4);
    Pump();
    ASSERT_GE(dlg.notes.size(), 3u);
    EXPECT_EQ(dlg.notes.front().code, static_cast<int>(SB_THUMBTRACK));
    // The release sends SB_THUMBPOSITION and then SB_ENDSCROLL, so the final position is in the
    // last note but one.
    const Note& position = dlg.notes[dlg.notes.size() - 2];
    EXPECT_EQ(position.code, static_cast<int>(SB_THUMBPOSITION));
    // The middle of 0 to 100 is about 50; the wide bounds allow for the thumb's size and the point
    // where it was grabbed.
    EXPECT_GT(position.pos, 20);
    EXPECT_LT(position.pos, 80);
    EXPECT_EQ(dlg.notes.back().code, static_cast<int>(SB_ENDSCROLL));
    EXPECT_EQ(horz.GetScrollPos(), position.pos);
    SCROLLINFO si;
    horz.GetScrollInfo(&si, SIF_TRACKPOS);
    EXPECT_EQ(si.nTrackPos, position.pos);
}

} // namespace
