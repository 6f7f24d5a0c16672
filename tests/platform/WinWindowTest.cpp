// The window table: tree and z-order, identity, geometry, destruction order, subclassing.
#include "tests/platform/WinTestSupport.h"

#include <cstring>

#include "platform/win/WindowTable.h"

using namespace wintest;

namespace {
// Checks the window table through the public window calls: links between windows, names and stored
// values, geometry, creation and destruction, and scroll bars. Most tests build a small tree of
// recording windows, change one thing and then query it back or read the messages it caused from
// the log. Tops made by MakeTop are destroyed by the fixture after each test, and their children
// go with them. The subclass test also uses two globals and a procedure that sits in front of the
// recorder. The last test calls the placement function directly and needs no window.
class WinWindow : public WinTest {};

// SubclassProc forwards every message through this, so it must be set before a message reaches
// that procedure.
WNDPROC g_superProc = nullptr;
// Counts WM_USER + 1 only; the test resets it before use.
int g_subclassCalls = 0;

// Raises wParam by 100 for one message and forwards the rest unchanged. The recorder behind it
// logs the raised value, which proves the message came through here first.
LRESULT SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 1) {
        ++g_subclassCalls;
        // Passes the message on to the window's original procedure with a changed parameter.
        return CallWindowProc(g_superProc, hwnd, message, wParam + 100, lParam);
    }
    return CallWindowProc(g_superProc, hwnd, message, wParam, lParam);
}
} // namespace

TEST_F(WinWindow, ChildrenKeepCreationOrderAndReorder)
{
    HWND top = MakeTop(0, 0, 200, 100);
    HWND a = MakeChild(top, 10, 0, 0, 10, 10);
    HWND b = MakeChild(top, 11, 10, 0, 10, 10);
    HWND c = MakeChild(top, 12, 20, 0, 10, 10);
    // GW_CHILD gives the head of the sibling list, and new children join at its end, so the list
    // is a, b, c.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), c);
    EXPECT_EQ(GetDlgItem(top, 11), b);
    EXPECT_EQ(GetDlgItem(top, 99), nullptr);
    EXPECT_EQ(GetDlgCtrlID(c), 12);
    EXPECT_EQ(GetParent(b), top);
    EXPECT_TRUE(IsChild(top, b));
    EXPECT_FALSE(IsChild(b, top));

    // The list becomes c, a, b. Without the two flags the zeros would also move and shrink the
    // window.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    // The second argument names the window to go behind: c leaves the head and follows b, giving
    // a, b, c.
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), c);
    // Now b, c, a.
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), a);

    // Moving a child to another parent.
    HWND other = MakeTop(300, 0, 50, 50);
    // SetParent answers the former parent.
    EXPECT_EQ(SetParent(b, other), top);
    EXPECT_EQ(GetParent(b), other);
    // The id goes with the child, so the old parent no longer finds it.
    EXPECT_EQ(GetDlgItem(top, 11), nullptr);
    EXPECT_EQ(SetParent(top, b), nullptr) << "a window cannot become a child of its own descendant";
}

TEST_F(WinWindow, IdentityTextPropertiesAndLongs)
{
    HWND top = MakeTop(0, 0, 100, 100);
    EXPECT_TRUE(SetWindowText(top, "Brevano"));
    // Room for the seven letters and the terminating zero; the returned length leaves the zero
    // out.
    char text[8];
    EXPECT_EQ(GetWindowText(top, text, sizeof text), 7);
    EXPECT_STREQ(text, "Brevano");
    // Three letters and the zero fit, and the text stays terminated when cut.
    char small[4];
    EXPECT_EQ(GetWindowText(top, small, sizeof small), 3) << "text is cut to the buffer";
    EXPECT_STREQ(small, "Bre");
    EXPECT_EQ(GetWindowTextLength(top), 7);

    int value = 5;
    auto handle = reinterpret_cast<HANDLE>(&value);
    EXPECT_TRUE(SetProp(top, "Owner", handle));
    EXPECT_EQ(GetProp(top, "OWNER"), handle) << "property names are case-insensitive";
    // Removal hands the stored handle back and ignores case too; value itself stays owned by the
    // test.
    EXPECT_EQ(RemoveProp(top, "owner"), handle);
    EXPECT_EQ(GetProp(top, "Owner"), nullptr);

    SetWindowLongPtr(top, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtr(top, GWLP_USERDATA), 1234);
    LONG style = GetWindowLong(top, GWL_STYLE);
    EXPECT_TRUE(style & WS_VISIBLE);
    // SetWindowLong replaces the whole style word, so the new bit is added to the bits read
    // before.
    SetWindowLong(top, GWL_STYLE, style | WS_BORDER);
    EXPECT_TRUE(GetWindowLong(top, GWL_STYLE) & WS_BORDER);

    // Class and title are both matched without regard to case; in the next call a null class
    // leaves only the title to match.
    EXPECT_EQ(FindWindow("wintestrecorder", "BREVANO"), top);
    EXPECT_EQ(FindWindow(nullptr, "nothing"), nullptr);
    char cls[32];
    GetClassName(top, cls, sizeof cls);
    EXPECT_STREQ(cls, "WinTestRecorder");
}

TEST_F(WinWindow, ClientAreaAndCoordinates)
{
    struct Case {
        const char* name;
        DWORD style;
        DWORD exStyle;
        RECT client;
    };
    // Each window is 100 by 50 outside, and the frame parts add up. A border takes 1 on each side,
    // a client edge 2, a scroll bar 16: both bars and a border leave 100 - 2 - 16 = 82 by 50 - 2 -
    // 16 = 32. Caption and thick frame together take 8 from the width and 27 from the height.
    const Case cases[] = {
        { "plain", WS_CHILD | WS_VISIBLE, 0, { 0, 0, 100, 50 } },
        { "border", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, { 0, 0, 98, 48 } },
        { "client edge", WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE, { 0, 0, 96, 46 } },
        { "vertical bar", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, { 0, 0, 84, 50 } },
        { "both bars and border", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_BORDER, 0, { 0, 0, 82, 32 } },
        { "caption and frame", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME, 0, { 0, 0, 92, 23 } },
    };
    HWND top = MakeTop(100, 200, 400, 300);
    for (const Case& c : cases) {
        HWND w = CreateWindowEx(c.exStyle, RecorderClass(false), "", c.style, 10, 20, 100, 50, top, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(w, nullptr) << c.name;
        RECT r;
        GetClientRect(w, &r);
        EXPECT_EQ(r.right, c.client.right) << c.name;
        EXPECT_EQ(r.bottom, c.client.bottom) << c.name;
        RECT wr;
        GetWindowRect(w, &wr);
        // The parent is a popup without a frame at 100, 200, so a child at 10, 20 lies at 110, 220
        // on the screen, whatever its own frame.
        EXPECT_EQ(wr.left, 110) << c.name;
        EXPECT_EQ(wr.top, 220) << c.name;
        // The client origin lies inside the frame; a round trip through screen coordinates is exact.
        POINT p { 3, 4 };
        ClientToScreen(w, &p);
        ScreenToClient(w, &p);
        EXPECT_EQ(p.x, 3) << c.name;
        EXPECT_EQ(p.y, 4) << c.name;
        DestroyWindow(w);
    }
}

TEST_F(WinWindow, WindowFromPointSkipsHiddenAndDisabledChildren)
{
    HWND top = MakeTop(0, 0, 200, 200);
    HWND under = MakeChild(top, 1, 0, 0, 100, 100);
    HWND over = MakeChild(top, 2, 50, 50, 100, 100);
    // The head of the sibling list is the topmost window, so the later child starts behind the
    // earlier one and has to be raised.
    SetWindowPos(over, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The children cover 0 to 100 and 50 to 150 both ways, so this point is in both and the upper
    // one wins.
    EXPECT_EQ(WindowFromPoint(POINT { 60, 60 }), over);
    EXPECT_EQ(WindowFromPoint(POINT { 10, 10 }), under);
    // In neither child, so the parent itself is the answer.
    EXPECT_EQ(WindowFromPoint(POINT { 190, 10 }), top);
    EXPECT_EQ(WindowFromPoint(POINT { 500, 500 }), nullptr);
    ShowWindow(over, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT { 60, 60 }), under);
    EnableWindow(under, FALSE);
    // One child is hidden and the other disabled, so the search falls through to the parent.
    EXPECT_EQ(WindowFromPoint(POINT { 60, 60 }), top);
    EXPECT_EQ(ChildWindowFromPoint(top, POINT { 60, 60 }), over) << "the child query counts hidden windows";
    EXPECT_EQ(ChildWindowFromPoint(top, POINT { 10, 10 }), under) << "the child query counts disabled windows";
}

TEST_F(WinWindow, DestroyOrderAndStaleHandles)
{
    HWND top = MakeTop(0, 0, 100, 100);
    HWND child = MakeChild(top, 1, 0, 0, 10, 10);
    HWND grandchild = MakeChild(child, 2, 0, 0, 5, 5);
    // Drops the creation messages, leaving only what the destruction sends.
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const Seen& s : Log())
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY)
            order.emplace_back(s.hwnd, s.message);
    // WM_DESTROY runs from the parent down while the children still exist; WM_NCDESTROY runs back
    // up, so a parent gets its last message after its children got theirs.
    std::vector<std::pair<HWND, UINT>> expected = {
        { top, WM_DESTROY },          { child, WM_DESTROY },   { grandchild, WM_DESTROY },
        { grandchild, WM_NCDESTROY }, { child, WM_NCDESTROY }, { top, WM_NCDESTROY },
    };
    EXPECT_EQ(order, expected);
    // Calls on a dead handle answer zero or false, and nothing is queued or delivered.
    for (HWND h : { top, child, grandchild }) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(GetWindowLongPtr(h, GWL_STYLE), 0);
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
    }
    // A new window never takes a destroyed window's handle.
    HWND fresh = MakeTop(0, 0, 10, 10);
    EXPECT_NE(fresh, top);
    EXPECT_NE(fresh, child);
}

TEST_F(WinWindow, CreateRefusedByWmCreate)
{
    HWND top = MakeTop(0, 0, 100, 100);
    // Refuse creation of the next child from its WM_CREATE.
    static HWND refused = nullptr;
    WNDCLASS wc;
    wc.lpszClassName = "WinTestRefuse";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_CREATE) {
            refused = h;
            // Answering -1 to WM_CREATE makes CreateWindowEx undo the window and return null.
            return -1;
        }
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(&wc);
    EXPECT_EQ(CreateWindowEx(0, "WinTestRefuse", "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr), nullptr);
    // The handle was already in use during WM_CREATE but must be dead afterwards, and the next
    // check shows that no link to it stays in the parent.
    EXPECT_NE(refused, nullptr);
    EXPECT_FALSE(IsWindow(refused));
    EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowEx(0, RecorderClass(false), "", WS_CHILD, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr),
              nullptr)
        << "a child needs a parent";
}

TEST_F(WinWindow, SubclassedProcedureSeesMessagesFirst)
{
    HWND top = MakeTop(0, 0, 100, 100);
    g_subclassCalls = 0;
    // SetWindowLongPtr returns the procedure it replaces, which is the one SubclassProc must
    // forward to.
    g_superProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc)));
    ASSERT_EQ(g_superProc, RecorderProc);
    Log().clear();
    SendMessage(top, WM_USER + 1, 1, 0);
    EXPECT_EQ(g_subclassCalls, 1);
    ASSERT_EQ(MessagesOf(top, WM_USER + 1).size(), 1u);
    // 1 was sent and the subclass added 100.
    EXPECT_EQ(MessagesOf(top, WM_USER + 1)[0].wParam, 101u);
    // With the recorder back in place the second send bypasses SubclassProc, so its count stays at
    // 1.
    SetWindowLongPtr(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_superProc));
    SendMessage(top, WM_USER + 1, 1, 0);
    EXPECT_EQ(g_subclassCalls, 1);
}

TEST_F(WinWindow, SizeAndMoveMessagesAndMaximize)
{
    HWND top = MakeTop(0, 0, 400, 300);
    // The caption and frame make the client area smaller than the window, so the checks below can
    // tell which of the two sizes WM_SIZE reports.
    HWND child = MakeChild(top, 1, 10, 10, 50, 40, WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_THICKFRAME);
    Log().clear();
    MoveWindow(child, 20, 30, 150, 100, TRUE);
    auto sizes = MessagesOf(child, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    RECT rc;
    GetClientRect(child, &rc);
    // WM_SIZE carries the client width and height, not the 150 by 100 given to MoveWindow.
    EXPECT_EQ(GET_X_LPARAM(sizes[0].lParam), rc.right);
    EXPECT_EQ(GET_Y_LPARAM(sizes[0].lParam), rc.bottom);
    EXPECT_EQ(MessagesOf(child, WM_MOVE).size(), 1u);

    Log().clear();
    ShowWindow(child, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(child));
    sizes = MessagesOf(child, WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // More than one WM_SIZE is allowed while maximizing; the last one has to say so.
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);
    ShowWindow(child, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(child));
    RECT wr;
    GetWindowRect(child, &wr);
    EXPECT_EQ(wr.right - wr.left, 150) << "restoring brings back the normal size";

    WINDOWPLACEMENT wp;
    ASSERT_TRUE(GetWindowPlacement(child, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.rcNormalPosition.left, 20);
    // The normal rectangle is the one set by MoveWindow: top 30 plus height 100 gives 130.
    EXPECT_EQ(wp.rcNormalPosition.bottom, 130);
}

TEST_F(WinWindow, ScrollBarsShowWithRangeAndClampPosition)
{
    HWND top = MakeTop(0, 0, 200, 200);
    RECT rc;
    GetClientRect(top, &rc);
    EXPECT_EQ(rc.right, 200);
    SCROLLINFO si;
    // The mask says which fields count, so the position is left alone by both SetScrollInfo calls.
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 999;
    si.nPage = 200;
    SetScrollInfo(top, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLong(top, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(top, &rc);
    // The bar that the range brought in is 16 wide: 200 - 16 = 184.
    EXPECT_EQ(rc.right, 184) << "the bar takes its width from the client area";
    // The return value is the position before the call, not the clamped new one.
    EXPECT_EQ(SetScrollPos(top, SB_VERT, 5000, TRUE), 0);
    // 999 - 200 + 1 = 800, the position at which the last page ends exactly at the maximum.
    EXPECT_EQ(GetScrollPos(top, SB_VERT), 800) << "position clamps to max - page + 1";
    // The range 0 to 999 holds 1000 units, so this page covers it all and the highest position
    // becomes 999 - 1000 + 1 = 0.
    si.nPage = 1000;
    SetScrollInfo(top, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLong(top, GWL_STYLE) & WS_VSCROLL) << "a page holding the whole range hides the bar";
    EXPECT_EQ(GetScrollPos(top, SB_VERT), 0);
}

// A window moved by the window system goes where it was put; a palette of fixed size keeps its own size whatever
// size comes with the report (a late report of an earlier size left a palette showing one row of its cells).
TEST(WinWindowPlacement, FixedSizeWindowsTakeTheReportedPlaceButKeepTheirSize)
{
    // This window is 52 wide and 141 high, the size that a fixed window must keep below.
    const RECT ours { 100, 100, 152, 241 };
    struct Case {
        RECT reported;
        bool fixedSize;
        RECT expected;
    };
    const Case cases[] = {
        // Moved only: the same for both kinds.
        { { 365, 520, 417, 661 }, true, { 365, 520, 417, 661 } },
        { { 365, 520, 417, 661 }, false, { 365, 520, 417, 661 } },
        // Reported at another size: a fixed window keeps its own, a sizeable one takes the new.
        { { 365, 520, 465, 570 }, true, { 365, 520, 417, 661 } },
        { { 100, 100, 200, 150 }, true, ours },
        { { 365, 520, 465, 570 }, false, { 365, 520, 465, 570 } },
    };
    for (const Case& c : cases) {
        // Left and top come from the report in every case. For a fixed window reported as 100 by
        // 50 at 365, 520, the far corner is worked out from its own size: 365 + 52 = 417 and 520 +
        // 141 = 661.
        const RECT r = winimpl::WindowSystemPlacement(ours, c.reported, c.fixedSize);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}
