// Tool bar from an image strip and status bar: layout at two frame sizes, update handlers, clicks.
#include "tests/platform/WinTestSupport.h"

#include "platform/app/CFrameWnd.h"
#include "platform/app/CStatusBar.h"
#include "platform/app/CToolBar.h"
#include "platform/app/CWinApp.h"
#include "platform/gdi/CDC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/StringTable.h"
#include "platform/win/Activation.h"
#include "platform/win/Painting.h"

using namespace wintest;

namespace {
// The four ids cover the ways a button gets its state: kNote and kRest have update handlers, kTie
// has only a command handler and kSlur has neither.
constexpr UINT kNote = 10, kRest = 11, kTie = 12, kSlur = 13;

class CBarFrame : public CFrameWnd {
public:
    int ties { 0 };
    void OnTie() { ++ties; }
    void OnUpdateNote(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateRest(CCmdUI* ui) { ui->SetCheck(1); }
    void OnUpdateCaps(CCmdUI* ui) { ui->SetText("CAPS ON"); }

protected:
    const CCommandMap* GetCommandMap() const override
    {
        // Built on the first call and linked to the map of CFrameWnd, so the standard frame
        // commands are still found. An id added here changes what the idle update does to its
        // button.
        static const CCommandMap map(CFrameWnd::GetCommandMap(),
                                     { MapCommand(kTie, &CBarFrame::OnTie), MapUpdate(kNote, &CBarFrame::OnUpdateNote),
                                       MapUpdate(kRest, &CBarFrame::OnUpdateRest),
                                       MapUpdate(ID_INDICATOR_CAPS, &CBarFrame::OnUpdateCaps) });
        return &map;
    }
};

// Order matters in SetUp: the string table and the tool bar resource must exist before the bars
// load from them, and RecalcLayout comes last, when the pane and both bars are in the frame. The
// bars are members of the fixture, so they outlive any frame a test destroys.
class AppBars : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // Each line is an id, a tab and the text. The length leaves out the literal's terminator.
        const char strings[] = "59137\tCAP\n59138\tNUM\n";
        SetStringTableText(strings, sizeof strings - 1);
        // A strip of four 16 x 15 cells, each its own colour.
        strip = CreateImageBitmap(64, 15);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc.SelectObject(strip);
        const COLORREF colors[] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0) };
        for (int i = 0; i < 4; ++i)
            dc.FillSolidRect(i * 16, 0, 16, 15, colors[i]);
        // The strip is taken out of the DC before it is registered, since GDI lets a bitmap be
        // selected into only one DC at a time.
        dc.SelectObject(old);
        // The separator uses no cell of the strip. The button kTie is therefore item 3 of the bar
        // but shows cell 2, the blue one.
        ASSERT_TRUE(RegisterToolBarResource(200, { kNote, kRest, ID_SEPARATOR, kTie, kSlur }, CSize(16, 15), strip));

        frame = new CBarFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        // The pane's id marks it as the window that gets the room left over by the bars, so its
        // size of 10 by 10 lasts only until the layout runs.
        pane = MakeChild(frame->m_hWnd, AFX_IDW_PANE_FIRST, 0, 0, 10, 10);
        ASSERT_TRUE(toolBar.Create(frame));
        ASSERT_TRUE(toolBar.LoadToolBar(200));
        ASSERT_TRUE(statusBar.Create(frame));
        // The separator in front makes pane 0 the message pane; the two indicators are panes 1 and
        // 2.
        const UINT indicators[] = { ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM };
        ASSERT_TRUE(statusBar.SetIndicators(indicators, 3));
        frame->RecalcLayout();
    }
    void TearDown() override
    {
        // A test may have destroyed the frame's window already. The strip goes only after the
        // windows that draw from it.
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        DeleteObject(strip);
        WinTest::TearDown();
    }

    static RECT RectIn(HWND parent, HWND child)
    {
        RECT r;
        GetWindowRect(child, &r);
        // GetWindowRect answers in screen coordinates. Mapping from the null window turns them
        // into the parent's client coordinates, with the RECT passed as its two corner points.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    HBITMAP strip { nullptr };
    CBarFrame* frame { nullptr };
    HWND pane { nullptr };
    CToolBar toolBar;
    CStatusBar statusBar;
};
} // namespace

TEST_F(AppBars, ToolBarAndStatusBarLayOutAtTwoSizes)
{
    for (SIZE size : { SIZE { 400, 300 }, SIZE { 640, 480 } }) {
        frame->MoveWindow(0, 0, size.cx, size.cy);
        RECT client;
        frame->GetClientRect(&client);
        RECT tb = RectIn(frame->m_hWnd, toolBar.m_hWnd);
        EXPECT_EQ(tb.top, 0) << size.cx;
        // A button is the 16 x 15 image plus 7 each way, 23 x 22. With margins of 2 above and
        // below, the bar is 26 high; with 6 at each end, four buttons and a separator of 8 it is
        // 112 wide, whatever the frame's size.
        EXPECT_EQ(tb.bottom - tb.top, 2 + 22 + 2) << size.cx;
        EXPECT_EQ(tb.right - tb.left, 6 + 23 + 23 + 8 + 23 + 23 + 6) << "a tool bar keeps its own length";
        RECT sb = RectIn(frame->m_hWnd, statusBar.m_hWnd);
        EXPECT_EQ(sb.bottom, client.bottom) << size.cx;
        EXPECT_EQ(sb.left, 0);
        EXPECT_EQ(sb.right, client.right) << "the status bar spans the frame";
        RECT view = RectIn(frame->m_hWnd, pane);
        EXPECT_EQ(view.top, tb.bottom) << size.cx;
        EXPECT_EQ(view.bottom, sb.top) << size.cx;
        EXPECT_EQ(view.right, client.right) << size.cx;

        // Panes: the message pane stretches, the indicators keep their text widths at the right.
        RECT p0, p1, p2;
        statusBar.GetItemRect(0, &p0);
        statusBar.GetItemRect(1, &p1);
        statusBar.GetItemRect(2, &p2);
        EXPECT_EQ(p0.left, 0);
        EXPECT_GT(p1.left, p0.right) << size.cx;
        EXPECT_GT(p2.left, p1.right) << size.cx;
        // The last pane ends two pixels before the right edge of the status bar.
        EXPECT_EQ(p2.right, sb.right - sb.left - 2) << size.cx;
        EXPECT_NEAR(p2.right - p2.left, p1.right - p1.left, 3) << "CAP and NUM are about as wide";
        EXPECT_GT(p1.right - p1.left, 10) << "an indicator is as wide as its text";
    }
    RECT r;
    // Waiting paints must run before a pixel is read. The point (300, 10) lies in the bar's row of
    // 26 pixels but right of its 112, so the frame itself has to fill it.
    PumpPending();
    EXPECT_EQ(GetWindowImagePixel(frame->m_hWnd, 300, 10), GetSysColor(COLOR_BTNFACE)) << "the row beside the tool bar";
    toolBar.GetItemRect(2, &r);
    EXPECT_EQ(r.right - r.left, 8) << "a separator";
    toolBar.GetItemRect(3, &r);
    EXPECT_EQ(r.left, 6 + 23 + 23 + 8);
    // A separator widened to host a combo box pushes the buttons after it.
    toolBar.SetButtonInfo(2, ID_SEPARATOR, TBBS_SEPARATOR, 100);
    toolBar.GetItemRect(3, &r);
    // The button kTie moves from 60 to 152, and the bar's right edge from 112 to 204.
    EXPECT_EQ(r.left, 6 + 23 + 23 + 100);
    EXPECT_EQ(RectIn(frame->m_hWnd, toolBar.m_hWnd).right, 6 + 23 + 23 + 100 + 23 + 23 + 6);
    // Two rows.
    toolBar.SetRows(2);
    EXPECT_EQ(toolBar.GetRows(), 2);
    // The pane is placed again from the bar's new height: two rows of 22 and the margins make 48.
    frame->RecalcLayout();
    EXPECT_EQ(RectIn(frame->m_hWnd, toolBar.m_hWnd).bottom, 2 + 2 * 22 + 2);
    EXPECT_EQ(RectIn(frame->m_hWnd, pane).top, 2 + 2 * 22 + 2);
}

TEST_F(AppBars, UpdateHandlersAndClicksReachTheButtons)
{
    CWinApp app("Bars");
    app.m_pMainWnd = frame;
    // The idle pass sends the update requests. A button whose id has no update handler is enabled
    // only if a command handler exists, which separates kTie from kSlur.
    app.OnIdle(0);
    EXPECT_EQ(toolBar.SendMessage(TB_ISBUTTONENABLED, kNote), 0) << "its handler disables it";
    EXPECT_EQ(toolBar.SendMessage(TB_ISBUTTONCHECKED, kRest), 1) << "its handler checks it";
    EXPECT_EQ(toolBar.SendMessage(TB_ISBUTTONENABLED, kTie), 1) << "it has a command handler";
    EXPECT_EQ(toolBar.SendMessage(TB_ISBUTTONENABLED, kSlur), 0) << "nothing handles it";
    EXPECT_STREQ(statusBar.GetPaneText(1), "CAPS ON");

    // The picture of a button comes from its cell of the strip.
    RECT r;
    toolBar.GetItemRect(3, &r);
    PumpPending();
    // The item spans 60 to 83, so its centre falls inside the image and shows the blue of cell 2.
    EXPECT_EQ(GetWindowImagePixel(toolBar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(0, 0, 255));

    ScriptedInput().Click(toolBar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2).Run();
    EXPECT_EQ(frame->ties, 1);
    EXPECT_EQ(toolBar.SendMessage(TB_ISBUTTONPRESSED, kTie), 0) << "released after the click";
    // A press that leaves the button before release sends nothing.
    ScriptedInput().Wait(1000).Drag(toolBar.m_hWnd, POINT { (r.left + r.right) / 2, 10 }, POINT { 300, 10 }).Run();
    // The release at x 300 is outside the bar, so the count stays at the one click before.
    EXPECT_EQ(frame->ties, 1);

    // Messages of the bar: hide, delete, count.
    EXPECT_EQ(toolBar.SendMessage(TB_BUTTONCOUNT), 5);
    // Hiding keeps the item's index, so kRest is still item 1 but starts at 6, where kNote was.
    // Deleting item 0 does shift the indexes, and kRest becomes item 0.
    toolBar.SendMessage(TB_HIDEBUTTON, kNote, TRUE);
    toolBar.GetItemRect(1, &r);
    EXPECT_EQ(r.left, 6) << "a hidden button takes no room";
    toolBar.SendMessage(TB_DELETEBUTTON, 0);
    EXPECT_EQ(toolBar.SendMessage(TB_COMMANDTOINDEX, kRest), 0);

    // The frame's prompts go to the message pane.
    frame->SetMessageText("Ready");
    EXPECT_STREQ(statusBar.GetPaneText(0), "Ready");
    // The application object ends with this test while the frame lives on until TearDown, so the
    // link between them is cut first.
    app.m_pMainWnd = nullptr;
}

TEST_F(AppBars, FloatingToolBarKeepsWorkingAndDocksAgain)
{
    CWinApp app("Bars");
    app.m_pMainWnd = frame;
    app.SetRegistryKey("Brevano Tests");
    frame->FloatControlBar(&toolBar, CPoint(500, 400));
    ASSERT_TRUE(toolBar.IsFloating());
    HWND floating = ::GetParent(toolBar.m_hWnd);
    EXPECT_NE(floating, frame->m_hWnd);
    // The small window is no child of the frame, so it can stand anywhere on the screen; the bar
    // itself is a child of that window.
    EXPECT_FALSE(GetWindowLong(floating, GWL_STYLE) & WS_CHILD);
    RECT r;
    GetWindowRect(toolBar.m_hWnd, &r);
    EXPECT_EQ(r.right - r.left, 6 + 23 + 23 + 8 + 23 + 23 + 6);
    EXPECT_EQ(RectIn(frame->m_hWnd, pane).top, 0) << "the frame takes the bar's row back";

    // Floating, the bar still follows the frame's update handlers and sends it its commands.
    app.OnIdle(0);
    EXPECT_EQ(toolBar.SendMessage(TB_ISBUTTONENABLED, kNote), 0);
    toolBar.GetItemRect(3, &r);
    ScriptedInput().Click(toolBar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2).Run();
    EXPECT_EQ(frame->ties, 1);

    // Its state is kept and restored.
    frame->SaveBarState("Test Bars");
    frame->DockControlBar(&toolBar);
    EXPECT_FALSE(toolBar.IsFloating());
    EXPECT_FALSE(IsWindow(floating));
    EXPECT_EQ(::GetParent(toolBar.m_hWnd), frame->m_hWnd);
    EXPECT_EQ(RectIn(frame->m_hWnd, pane).top, 26);
    frame->LoadBarState("Test Bars");
    EXPECT_TRUE(toolBar.IsFloating());
    frame->DockControlBar(&toolBar);
    app.m_pMainWnd = nullptr;
}

// A bar object outlives its frame (the program's bars are made once, the program may start again in one process):
// floated in the frame made next, it gets a small window of its own again, not the dead one of the first frame.
TEST_F(AppBars, ABarMadeAgainAfterItsFloatingFrameWentFloatsInANewWindow)
{
    frame->FloatControlBar(&toolBar, CPoint(500, 400));
    const HWND first = ::GetParent(toolBar.m_hWnd);
    ASSERT_TRUE(toolBar.IsFloating());
    // Destroying the frame also destroys the floating window, although that is not its child. The
    // toolBar object stays, and must no longer count as floating.
    frame->DestroyWindow();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(toolBar.IsFloating()) << "the bar's window went with its frame";

    frame = new CBarFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Bars", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
    // Only the bar's window is new; the object and the resource registered as 200 are the ones
    // used before.
    ASSERT_TRUE(toolBar.Create(frame));
    ASSERT_TRUE(toolBar.LoadToolBar(200));
    frame->FloatControlBar(&toolBar, CPoint(500, 400));
    ASSERT_TRUE(toolBar.IsFloating());
    const HWND floating = ::GetParent(toolBar.m_hWnd);
    EXPECT_TRUE(IsWindow(floating));
    EXPECT_NE(floating, frame->m_hWnd) << "floated, not left inside the frame";
    EXPECT_FALSE(GetWindowLong(floating, GWL_STYLE) & WS_CHILD);
    RECT placed;
    GetWindowRect(floating, &placed);
    // The point given to FloatControlBar is the top left corner of the small window, not of the
    // bar inside it.
    EXPECT_EQ(placed.left, 500);
    EXPECT_EQ(placed.top, 400);
}

TEST_F(AppBars, AClickOnAFloatingBarLeavesTheKeysWhereTheyWere)
{
    // The test needs a known start, with the frame active and the keys at the pane; both are
    // compared again after the click and after the activation.
    SetActiveWindow(frame->m_hWnd);
    ::SetFocus(pane);
    frame->FloatControlBar(&toolBar, CPoint(500, 400));
    HWND floating = ::GetParent(toolBar.m_hWnd);
    ASSERT_NE(floating, frame->m_hWnd);
    ASSERT_TRUE(IsWindowVisible(floating));
    RECT r;
    toolBar.GetItemRect(3, &r);
    ScriptedInput().Click(toolBar.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2).Run();
    EXPECT_EQ(frame->ties, 1) << "the click still reaches its button";
    EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);
    EXPECT_EQ(::GetFocus(), pane);
    // Nor does the window system take the keys there when it activates the bar's window of its own accord.
    WindowSystemActivated(floating);
    // Queued messages run first, so a change of focus that arrives late would still be caught.
    PumpPending();
    EXPECT_EQ(GetActiveWindow(), frame->m_hWnd);
    EXPECT_EQ(::GetFocus(), pane);
    frame->DockControlBar(&toolBar);
}
