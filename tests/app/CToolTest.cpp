// The mouse tool base: the arrow comes back on destruction only when the tool's own cursor shows, and the
// capture is let go only when the tool's view holds it.
#include "tests/app/AppTestSupport.h"

#include "app/CTool.h"
#include "platform/app/CWnd.h"
#include "platform/win/Input.h"

using namespace apptest;

namespace {

class CToolTest : public AppTest {
protected:
    // With a null instance LoadCursor gives the shared system cursor, so handles from separate
    // calls can be compared.
    HCURSOR Cross() { return LoadCursor(nullptr, IDC_CROSS); }
    HCURSOR Arrow() { return LoadCursor(nullptr, IDC_ARROW); }
    HCURSOR IBeam() { return LoadCursor(nullptr, IDC_IBEAM); }
};

TEST_F(CToolTest, DestructionRestoresTheArrowOnlyFromItsOwnCursor)
{
    {
        // The inner scope makes the destructor run before the cursor is checked.
        CTool tool(Cross());
        tool.OnMouseMove(nullptr, 0, CPoint(1, 1));
        EXPECT_EQ(GetCursor(), Cross());
    }
    EXPECT_EQ(GetCursor(), Arrow());

    {
        CTool tool(Cross());
        tool.SetToolCursor();
        // Another cursor has replaced the tool's own, so the destructor must leave it alone.
        SetCursor(IBeam());
    }
    EXPECT_EQ(GetCursor(), IBeam());

    SetCursor(IBeam());
    {
        // Without a cursor of its own, the tool must neither set one nor restore the arrow.
        CTool none(nullptr);
        none.SetToolCursor();
    }
    EXPECT_EQ(GetCursor(), IBeam());
}

TEST_F(CToolTest, ReleasesOnlyTheViewsOwnCapture)
{
    HWND top = MakeTop(0, 0, 200, 200);
    HWND viewWnd = MakeChild(top, 1, 0, 0, 100, 100);
    HWND other = MakeChild(top, 2, 100, 0, 100, 100);
    CWnd view;
    ASSERT_TRUE(view.Attach(viewWnd));
    CTool tool(nullptr);

    // Another window holds the capture, so neither cancelling nor a button release may take it
    // away.
    SetCapture(other);
    tool.CancelTracking(&view);
    EXPECT_EQ(GetCapture(), other);
    tool.OnLButtonUp(&view, 0, CPoint(5, 5));
    EXPECT_EQ(GetCapture(), other);

    SetCapture(viewWnd);
    tool.CancelTracking(&view);
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(viewWnd);
    tool.OnLButtonUp(&view, 0, CPoint(5, 5));
    EXPECT_EQ(GetCapture(), nullptr);
    // Gives the handle up before the wrapper is destroyed, since the window was made outside it.
    view.Detach();
}

} // namespace
