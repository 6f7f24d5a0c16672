// The pointer in the coordinates of the window being drawn on: screen coordinates while nothing is drawn, the
// window's own while a context over it is the drawing context.
#include "tests/platform/WinTestSupport.h"

#include "draw/DrawContext.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWnd.h"

namespace {

using CursorInViewTest = wintest::WinTest;

TEST_F(CursorInViewTest, ThePointerInTheWindowBeingDrawnOn)
{
    HWND w = MakeTop(120, 80, 200, 150);
    SetCursorPos(150, 130);
    POINT p {};
    GetCursorPosInView(&p);
    EXPECT_EQ(p.x, 150);
    EXPECT_EQ(p.y, 130) << "no drawing context: screen coordinates";
    CClientDC dc(CWnd::FromHandle(w));
    PushDrawDC(&dc);
    GetCursorPosInView(&p);
    PopDrawDC();
    POINT expected { 150, 130 };
    ScreenToClient(w, &expected);
    EXPECT_EQ(p.x, expected.x);
    EXPECT_EQ(p.y, expected.y);
    EXPECT_EQ(p.x, 30);
}

} // namespace
