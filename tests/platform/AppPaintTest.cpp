// Drawing on windows: the persistent client image, painting of invalid regions, inverted feedback drawn
// outside painting, scrolling.
#include "tests/platform/WinTestSupport.h"

#include "platform/app/CPaintDC.h"
#include "platform/app/CWnd.h"
#include "platform/gdi/GdiObjects.h"

using namespace wintest;

namespace {
class AppPaint : public WinTest {};

// Paints its client area light grey with a black square at (10, 10), counting paints.
class CPaintedWnd : public CWnd {
public:
    int paints { 0 };
    RECT lastPaint {};
    BOOL lastErase { FALSE };

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        ++paints;
        lastPaint = dc.m_ps.rcPaint;
        RECT all;
        GetClientRect(&all);
        dc.FillSolidRect(&all, RGB(200, 200, 200));
        dc.FillSolidRect(10, 10, 20, 20, RGB(0, 0, 0));
    }
};

std::vector<COLORREF> Snapshot(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < rc.bottom; ++y)
        for (int x = 0; x < rc.right; ++x)
            pixels.push_back(GetWindowImagePixel(hwnd, x, y));
    return pixels;
}

LPCSTR WhiteClass()
{
    return CWnd::RegisterFrameworkClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}
} // namespace

TEST_F(AppPaint, InvertedFeedbackDrawnTwiceLeavesTheImage)
{
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, WhiteClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr));
    PumpPending();
    ASSERT_EQ(wnd.paints, 1);
    EXPECT_EQ(GetWindowImagePixel(wnd.m_hWnd, 15, 15), RGB(0, 0, 0));
    EXPECT_EQ(GetWindowImagePixel(wnd.m_hWnd, 50, 50), RGB(200, 200, 200));
    const std::vector<COLORREF> before = Snapshot(wnd.m_hWnd);
    auto drawFeedback = [&] {
        CClientDC dc(&wnd);
        dc.SetROP2(R2_NOT);
        dc.MoveTo(5, 5);
        dc.LineTo(70, 50);
        RECT box { 20, 20, 60, 40 };
        dc.InvertRect(&box);
    };
    drawFeedback();
    EXPECT_NE(Snapshot(wnd.m_hWnd), before);
    EXPECT_EQ(GetWindowImagePixel(wnd.m_hWnd, 50, 30), RGB(55, 55, 55)) << "inverted grey";
    drawFeedback();
    EXPECT_EQ(Snapshot(wnd.m_hWnd), before);
    EXPECT_EQ(PumpPending(), 0) << "drawing outside painting invalidates nothing";
}

TEST_F(AppPaint, InvalidRegionIsRepaintedOnceAndClipped)
{
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, WhiteClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr));
    PumpPending();
    {
        CClientDC dc(&wnd);
        RECT all { 0, 0, 80, 60 };
        dc.FillSolidRect(&all, RGB(255, 0, 0));
    }
    RECT part { 0, 0, 40, 30 };
    wnd.InvalidateRect(&part, TRUE);
    wnd.InvalidateRect(&part, FALSE);
    PumpPending();
    EXPECT_EQ(wnd.paints, 2);
    EXPECT_EQ(wnd.lastPaint.right, 40);
    EXPECT_EQ(wnd.lastPaint.bottom, 30);
    EXPECT_EQ(GetWindowImagePixel(wnd.m_hWnd, 35, 25), RGB(200, 200, 200)) << "inside the invalid part";
    EXPECT_EQ(GetWindowImagePixel(wnd.m_hWnd, 45, 35), RGB(255, 0, 0)) << "painting is clipped to it";
    EXPECT_EQ(PumpPending(), 0);
}

TEST_F(AppPaint, ScrollWindowMovesPixelsChildrenAndInvalidArea)
{
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, WhiteClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr));
    HWND child = MakeChild(wnd.m_hWnd, 1, 50, 40, 10, 10);
    PumpPending();
    wnd.paints = 0;
    wnd.ScrollWindow(-5, -8);
    EXPECT_EQ(GetWindowImagePixel(wnd.m_hWnd, 5, 2), RGB(0, 0, 0)) << "the square moved up and left";
    EXPECT_EQ(GetWindowImagePixel(wnd.m_hWnd, 24, 21), RGB(0, 0, 0));
    EXPECT_EQ(GetWindowImagePixel(wnd.m_hWnd, 25, 21), RGB(200, 200, 200));
    RECT wr;
    GetWindowRect(child, &wr);
    EXPECT_EQ(wr.left, 45);
    EXPECT_EQ(wr.top, 32);
    RECT update;
    ASSERT_TRUE(wnd.GetUpdateRect(&update));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.top, 0);
    EXPECT_EQ(update.right, 80);
    EXPECT_EQ(update.bottom, 60) << "the uncovered right strip and bottom band";
    PumpPending();
    EXPECT_EQ(wnd.paints, 1);
}

// A child lying wholly outside its parent's client area keeps its invalid area unpainted until it comes into view,
// as page tiles scrolled far out of a view do; one partly inside is painted at once.
TEST_F(AppPaint, ChildOutsideItsParentIsPaintedWhenItComesIntoView)
{
    CPaintedWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, WhiteClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60, nullptr, nullptr));
    CPaintedWnd away;
    CPaintedWnd edge;
    ASSERT_TRUE(away.CreateEx(0, WhiteClass(), "", WS_CHILD | WS_VISIBLE, 0, 200, 40, 30, parent.m_hWnd, nullptr));
    ASSERT_TRUE(edge.CreateEx(0, WhiteClass(), "", WS_CHILD | WS_VISIBLE, 70, 50, 40, 30, parent.m_hWnd, nullptr));
    PumpPending();
    EXPECT_EQ(parent.paints, 1);
    EXPECT_EQ(edge.paints, 1) << "partly inside";
    EXPECT_EQ(away.paints, 0) << "wholly outside";
    EXPECT_TRUE(away.GetUpdateRect(nullptr)) << "its invalid area waits";
    parent.ScrollWindow(0, -180);
    PumpPending();
    EXPECT_EQ(away.paints, 1) << "scrolled into view";
    EXPECT_EQ(GetWindowImagePixel(away.m_hWnd, 15, 15), RGB(0, 0, 0));
    EXPECT_FALSE(away.GetUpdateRect(nullptr));
    // Moved out again and invalidated: nothing is painted while it is away, and the window still answers
    // UpdateWindow asked of it by name.
    away.MoveWindow(0, 300, 40, 30, FALSE);
    away.Invalidate(TRUE);
    PumpPending();
    EXPECT_EQ(away.paints, 1);
    away.UpdateWindow();
    EXPECT_EQ(away.paints, 2);
    // Out of view it gives its image up; moved back without asking for a redraw, it is drawn again all the same.
    away.MoveWindow(0, 400, 40, 30, FALSE);
    PumpPending();
    EXPECT_EQ(away.paints, 2);
    away.MoveWindow(0, 10, 40, 30, FALSE);
    PumpPending();
    EXPECT_EQ(away.paints, 3);
    EXPECT_EQ(GetWindowImagePixel(away.m_hWnd, 15, 15), RGB(0, 0, 0));
    EXPECT_EQ(GetWindowImagePixel(away.m_hWnd, 35, 25), RGB(200, 200, 200));
}
