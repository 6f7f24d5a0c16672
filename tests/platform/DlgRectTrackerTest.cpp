// Rubber bands: the rectangle a drag makes, turned round or not, cancelled by Escape, and the window's image
// left as it was.
#include "tests/platform/WinTestSupport.h"

#include "platform/app/CWnd.h"
#include "platform/dlg/CRectTracker.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/win/Painting.h"

using namespace wintest;

namespace {

class DlgRectTracker : public WinTest {};

TEST_F(DlgRectTracker, ADragMakesTheRectangleAndLeavesNoTrace)
{
    HWND top = MakeTop(20, 20, 200, 150);
    UpdateWindow(top);
    PumpPending();
    CWnd* wnd = CWnd::FromHandle(top);
    const COLORREF before = GetWindowImagePixel(top, 30, 10);
    const struct {
        const char* name;
        POINT from, to;
        BOOL allowInvert;
        RECT expected;
    } cases[] = {
        { "down and right", { 10, 10 }, { 50, 40 }, TRUE, { 10, 10, 50, 40 } },
        { "up and left, turned round", { 60, 50 }, { 20, 15 }, FALSE, { 20, 15, 60, 50 } },
        { "up and left as dragged", { 60, 50 }, { 20, 15 }, TRUE, { 60, 50, 20, 15 } },
    };
    for (const auto& c : cases) {
        ScriptedInput().Drag(top, c.from, c.to, 4).Wait(1000);
        CRectTracker tracker;
        EXPECT_TRUE(tracker.TrackRubberBand(wnd, CPoint(c.from.x, c.from.y), c.allowInvert)) << c.name;
        EXPECT_EQ(tracker.m_rect.left, c.expected.left) << c.name;
        EXPECT_EQ(tracker.m_rect.top, c.expected.top) << c.name;
        EXPECT_EQ(tracker.m_rect.right, c.expected.right) << c.name;
        EXPECT_EQ(tracker.m_rect.bottom, c.expected.bottom) << c.name;
        EXPECT_EQ(GetWindowImagePixel(top, 30, 10), before) << c.name << ": the band is gone";
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
    }
}

TEST_F(DlgRectTracker, APaintWhileTheBandShowsLeavesNoLineOfIt)
{
    // The window paints itself white, and a timer of its own asks for a paint while the band is shown (of the
    // whole window, or of a strip over the band's left edge, which stays where the press was).
    HWND top = MakeTop(20, 20, 200, 150);
    RECT strip { 5, 5, 15, 45 };
    bool whole = true;
    Hooks()[top] = [&](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message == WM_TIMER) {
            KillTimer(hwnd, 1);
            InvalidateRect(hwnd, whole ? nullptr : &strip, TRUE);
            result = 0;
            return true;
        }
        if (message != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &ps);
        result = 0;
        return true;
    };
    UpdateWindow(top);
    PumpPending();
    const COLORREF white = GetWindowImagePixel(top, 10, 20);
    CWnd* wnd = CWnd::FromHandle(top);
    for (const bool all : { true, false }) {
        SCOPED_TRACE(all ? "the whole window painted" : "a strip over the band's left edge painted");
        whole = all;
        // The hand rests a moment with the band shown: the timer comes due then.
        ScriptedInput()
            .MoveTo(top, 10, 10)
            .Press()
            .MoveTo(top, 30, 25)
            .Wait(100)
            .MoveTo(top, 40, 30)
            .Wait(100)
            .MoveTo(top, 50, 40)
            .Release()
            .Wait(1000);
        SetTimer(top, 1, 50, nullptr);
        CRectTracker tracker;
        EXPECT_TRUE(tracker.TrackRubberBand(wnd, CPoint(10, 10), TRUE));
        PumpPending();
        for (int y = 10; y <= 40; ++y)
            ASSERT_EQ(GetWindowImagePixel(top, 10, y), white) << "the band's left edge at " << y;
    }
    Hooks().erase(top);
}

TEST_F(DlgRectTracker, EscapeAndAClickWithoutMovingGiveNoRectangle)
{
    HWND top = MakeTop(20, 20, 200, 150);
    CWnd* wnd = CWnd::FromHandle(top);
    ScriptedInput().MoveTo(top, 10, 10).Press().MoveTo(top, 40, 30).Key(VK_ESCAPE).Release().Wait(1000);
    CRectTracker tracker;
    EXPECT_FALSE(tracker.TrackRubberBand(wnd, CPoint(10, 10)));
    EXPECT_EQ(tracker.m_rect, CRect(10, 10, 10, 10));
    ScriptedInput().Run(); // the release that was left

    ScriptedInput().Click(top, 10, 10).Wait(1000);
    EXPECT_FALSE(tracker.TrackRubberBand(wnd, CPoint(10, 10)));
}

} // namespace
