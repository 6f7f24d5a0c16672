// The 32-bit scrolling base: a thumb dragged over a range above 32767 placed from the mouse with the grab offset
// kept, the ends of the bar, the message's own position for small ranges, clamping, no-change answers, and a view
// too narrow for the bar's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "app/CScrollView32.h"
#include "platform/app/CFrameWnd.h"
#include "platform/win/WinMessages.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Counts the calls that really move the view and makes the two scroll handlers callable from the
// tests, which can then pass codes and positions without sending messages.
class CCountingScrollView : public CScrollView32 {
public:
    void OnDraw(CDC*) override {}
    void ScrollDevicePosition(POINT position) override
    {
        ++scrolls;
        CScrollView32::ScrollDevicePosition(position);
    }
    using CScrollView32::OnHScroll;
    using CScrollView32::OnVScroll;
    int scrolls { 0 };
};

class ScrollView32 : public apptest::AppTest {
protected:
    // A view of width x height in a top-level frame, scrolling over total.
    CCountingScrollView* MakeView(int width, int height, SIZE total)
    {
        m_frame = std::make_unique<CFrameWnd>();
        m_frame->Create(nullptr, "scroll", WS_POPUP | WS_VISIBLE, RECT { 0, 0, width + 40, height + 40 });
        // Created with plain new because a view deletes itself when its window is destroyed, which
        // happens along with the frame.
        auto* view = new CCountingScrollView;
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, RECT { 0, 0, width, height },
                     m_frame.get(), AFX_IDW_PANE_FIRST);
        // In MM_TEXT one unit is one pixel, so total is in the same measure as the window sizes.
        view->SetScrollSizes(MM_TEXT, total);
        // Setting the sizes may already have scrolled, so counting starts here.
        view->scrolls = 0;
        return view;
    }
    void TearDown() override
    {
        if (m_frame && m_frame->m_hWnd)
            m_frame->DestroyWindow();
        // A frame window deletes itself when its window is destroyed. The pointer is therefore let
        // go and not reset, which would delete the frame a second time.
        m_frame.release();
        AppTest::TearDown();
    }
    // Puts the mouse at a client point of the view.
    static void MouseAt(CWnd* view, int x, int y)
    {
        // SetCursorPos takes screen coordinates, and the view reads the mouse for large ranges, so
        // the client point is converted first.
        POINT p { x, y };
        view->ClientToScreen(&p);
        SetCursorPos(p.x, p.y);
    }

    std::unique_ptr<CFrameWnd> m_frame;
};

} // namespace

// The bar's ends take 16 pixels each, and the mouse is measured along what lies between. At 216 of
// 432 that is (216 - 16) / (432 - 32), one half, so 50000 of 100000, or 51000 when the bar starts
// at 1000. With INT_MAX the product 200 * INT_MAX needs 64 bits. A view of 20 pixels has nothing
// left between its ends and gives the minimum.
TEST(ThumbPosition, FromTheMouseAlongTheBar)
{
    struct Case {
        const char* name;
        int32_t mouse;
        int32_t extent;
        int32_t minimum;
        int32_t maximum;
        int32_t expected;
    };
    const Case cases[] = {
        { "middle of the bar", 216, 432, 0, 100000, 50000 },
        { "within the first 16 pixels", 10, 432, 0, 100000, 0 },
        { "left of the view", -40, 432, 0, 100000, 0 },
        { "within the last 16 pixels", 420, 432, 0, 100000, 100000 },
        { "right of the view", 900, 432, 0, 100000, 100000 },
        { "a range whose product does not fit 32 bits", 216, 432, 0, INT_MAX, INT_MAX / 2 },
        { "a view of 20 pixels", 10, 20, 0, 100000, 0 },
        { "a view of no width", 0, 0, 0, 100000, 0 },
        { "a bar not starting at 0", 216, 432, 1000, 101000, 51000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CScrollView32::ThumbPositionFromMouse(c.mouse, c.extent, c.minimum, c.maximum), c.expected) << c.name;
}

// Scroll messages carry a 16-bit position, which cannot express a place in a range above 32767.
// There the thumb comes from the mouse, and the distance between the mouse and the old position at
// the first message is kept for the whole drag.
TEST_F(ScrollView32, AThumbDraggedOverALargeRangeKeepsItsGrabOffset)
{
    CCountingScrollView* view = MakeView(300, 432, SIZE { 200, 100001 + 432 });
    int minimum = 0;
    int maximum = 0;
    view->GetScrollRange(SB_VERT, &minimum, &maximum);
    // A smaller range would use the message's own position, and the rest of the test would check
    // the wrong path.
    ASSERT_GT(maximum - minimum, 32767);
    const int range = maximum - minimum;
    RECT client;
    view->GetClientRect(&client);
    ASSERT_EQ(client.bottom, 432);
    // Grabbed at the top, 4 pixels into the thumb's span; the message carries 16-bit nonsense throughout.
    MouseAt(view, 100, 20);
    // If the 7 were used, the position would become 7 and not stay 0.
    view->OnVScroll(SB_THUMBTRACK, 7, nullptr);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 0) << "the first track message moves nothing";
    MouseAt(view, 100, 216);
    view->OnVScroll(SB_THUMBTRACK, 7, nullptr);
    // At pixel 20 the mouse stands for 4 / 400 of the range, about 1000, while the position is 0.
    // The offset is therefore about -1000, and later messages add it to what the mouse gives.
    const int offset = -CScrollView32::ThumbPositionFromMouse(20, 432, 0, range);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), CScrollView32::ThumbPositionFromMouse(216, 432, 0, range) + offset);
    // The range is not exactly 100000, hence the tolerance.
    EXPECT_NEAR(view->GetScrollPos(SB_VERT) - offset, 50000, 300) << "mid-bar, the grab offset kept";
    MouseAt(view, 100, 500);
    view->OnVScroll(SB_THUMBTRACK, 7, nullptr);
    // At 500 the mouse is past the 432 pixels and gives the full range. The offset is added, and
    // the result may not pass the scroll limit, which is smaller than the range's maximum by about
    // a page.
    EXPECT_EQ(view->GetScrollPos(SB_VERT), std::min(range + offset, view->GetScrollLimit(SB_VERT)))
        << "past the bar's end: the maximum, less the grab offset";
    const int atEnd = view->GetScrollPos(SB_VERT);
    // The drag ends; the next one takes its own offset, so its first message moves nothing either.
    view->OnVScroll(SB_ENDSCROLL, 0, nullptr);
    MouseAt(view, 100, 216);
    view->OnVScroll(SB_THUMBTRACK, 7, nullptr);
    // With the old offset the view would jump back to the middle. A new one is taken from the
    // present position, so it stays.
    EXPECT_EQ(view->GetScrollPos(SB_VERT), atEnd);
}

TEST_F(ScrollView32, ScrollCodesAndTheirLimits)
{
    CCountingScrollView* view = MakeView(200, 200, SIZE { 100, 30000 });
    // A range of at most 32767 takes the message's own position.
    MouseAt(view, 100, 190);
    // Pixel 190 of 200 lies in the bar's last 16 and would give the maximum, so 1234 shows that
    // the mouse was not used.
    view->OnVScroll(SB_THUMBTRACK, 1234, nullptr);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 1234);
    EXPECT_EQ(view->GetPageSize().cy, 200) << "a page is the visible height";

    struct Case {
        const char* name;
        UINT code;
        int expected;
        BOOL moved;
    };
    const int limit = view->GetScrollLimit(SB_VERT);
    // The rows run in order and each starts where the one before ended, so moving or removing one
    // changes what the next should expect.
    const Case cases[] = {
        { "bottom clamps 0x7FFFFFFF to the limit", SB_BOTTOM, limit, TRUE },
        { "bottom again moves nothing", SB_BOTTOM, limit, FALSE },
        { "page up", SB_PAGEUP, limit - 200, TRUE },
        { "top", SB_TOP, 0, TRUE },
        { "top again moves nothing", SB_TOP, 0, FALSE },
        { "line up at the top moves nothing", SB_LINEUP, 0, FALSE },
        { "line down", SB_LINEDOWN, view->GetLineSize().cy, TRUE },
    };
    for (const Case& c : cases) {
        const int before = view->scrolls;
        // The high byte is the vertical code and the low byte the horizontal one, where 0xFF
        // matches no scroll code. The return value says whether the view moved.
        EXPECT_EQ(view->OnScroll(MAKEWORD(0xFF, c.code), 0), c.moved) << c.name;
        EXPECT_EQ(view->GetScrollPos(SB_VERT), c.expected) << c.name;
        // A scroll that changes nothing must not reach ScrollDevicePosition at all.
        EXPECT_EQ(view->scrolls - before, c.moved ? 1 : 0) << c.name << ": every scroll ends in one call";
    }
}

// At 20 pixels the two ends of 16 overlap and leave 20 - 32 = -12 to divide by. The thumb then
// stays at the minimum for both messages, the one that takes the offset and the one that uses it.
TEST_F(ScrollView32, ANarrowViewScrollsWithoutFault)
{
    CCountingScrollView* view = MakeView(20, 100, SIZE { 100000, 100 });
    MouseAt(view, 10, 50);
    view->OnHScroll(SB_THUMBTRACK, 3, nullptr);
    view->OnHScroll(SB_THUMBTRACK, 3, nullptr);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), 0);
    // SB_PAGEDOWN and SB_PAGERIGHT have the same value, so this is a page to the right. Paging
    // does not depend on the mouse and still works in a view this narrow.
    view->OnHScroll(SB_PAGEDOWN, 0, nullptr);
    EXPECT_GT(view->GetScrollPos(SB_HORZ), 0);
}

TEST_F(ScrollView32, TheWheelScrollsLinesOrAPage)
{
    CCountingScrollView* view = MakeView(200, 200, SIZE { 100, 5000 });
    // A turn of -120 is one notch towards the user and scrolls down by the system's number of
    // lines. The 5000 pixels of content leave room for them, so the limit does not cut the
    // distance short.
    EXPECT_TRUE(view->DoMouseWheel(0, -120, CPoint()));
    EXPECT_EQ(view->GetScrollPos(SB_VERT), static_cast<int>(GetMouseScrollLines()) * view->GetLineSize().cy);
    EXPECT_TRUE(view->DoMouseWheel(0, 120, CPoint()));
    EXPECT_EQ(view->GetScrollPos(SB_VERT), 0);
    EXPECT_FALSE(view->DoMouseWheel(0, 120, CPoint())) << "a forward turn at the top moves nothing";
    CPoint origin = view->GetDeviceScrollPosition();
    EXPECT_EQ(origin, CPoint(0, 0));
}
