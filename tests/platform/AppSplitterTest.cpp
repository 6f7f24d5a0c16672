// The static splitter: three by two panes laid out at two sizes, split-bar hit codes, dragging a bar, a
// program's splitter that refuses its first row bar, and scroll views sharing the splitter's scroll-bar controls.
#include "tests/platform/WinTestSupport.h"

#include "platform/app/CFrameWnd.h"
#include "platform/app/CScrollView.h"
#include "platform/app/CSplitterWnd.h"

using namespace wintest;

namespace {
// Most tests here use the AppSplitter fixture, which puts a splitter of three rows and two columns
// into a frame and gives it empty CPaneView panes. They read the pane rectangles after a layout,
// derive points on the split bars from them, and drag those bars with scripted input. The
// scrolling test builds its own two by two splitter instead, since it needs CScrollPane views and
// shared scroll bars. In both set-ups the panes must exist before the layout is calculated.
class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

// A 1000 x 1000 document.
class CScrollPane : public CScrollView {
    DECLARE_DYNCREATE(CScrollPane)
public:
    void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, SIZE { 1000, 1000 }); }
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CScrollPane, CScrollView)

// Like the piano roll's splitter: the first row division can neither be dragged nor double-clicked.
class CFixedFirstRow : public CSplitterWnd {
public:
    // Lets the base class find the bar and then turns two of its codes into 0, the code for no
    // bar. The intersection has to be refused too, because dragging it would move the first row
    // along with the column.
    int HitTest(CPoint point) const override
    {
        int hit = CSplitterWnd::HitTest(point);
        return (hit == hSplitterBar1 || hit == splitterIntersection1) ? 0 : hit;
    }
};

class AppSplitter : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Split", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        ASSERT_TRUE(splitter.CreateStatic(frame, 3, 2));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                ASSERT_TRUE(
                    splitter.CreateView(r, c, RUNTIME_CLASS(CPaneView), SIZE { 120, r == 0 ? 40 : 80 }, nullptr));
        // Gives the wanted size and then the minimum. The last row and the last column are left
        // out because they take whatever space remains, and RecalcLayout puts the sizes into
        // effect.
        splitter.SetRowInfo(0, 40, 10);
        splitter.SetRowInfo(1, 80, 10);
        splitter.SetColumnInfo(0, 120, 10);
        frame->RecalcLayout();
    }
    void TearDown() override
    {
        // Destroys the frame only if its window still exists, since a test may have closed it
        // already.
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        WinTest::TearDown();
    }
    // Converts the pane's screen rectangle to the splitter's client coordinates, the ones that
    // HitTest and the scripted drags work in.
    RECT PaneRect(int r, int c)
    {
        RECT rect;
        splitter.GetPane(r, c)->GetWindowRect(&rect);
        splitter.ScreenToClient(&rect);
        return rect;
    }

    CFrameWnd* frame { nullptr };
    CFixedFirstRow splitter;
};

class AppSplitterScroll : public WinTest {};
} // namespace

TEST_F(AppSplitter, ThreeByTwoPanesLayOutAtTwoSizes)
{
    const int border = splitter.m_cxBorder, gap = splitter.m_cxSplitterGap;
    // At the second size the first column must still be 120 wide and the first two rows 40 and 80
    // high, so the extra space shows up in the last row and column.
    for (SIZE size : { SIZE { 400, 300 }, SIZE { 640, 480 } }) {
        frame->MoveWindow(0, 0, size.cx, size.cy);
        RECT client;
        splitter.GetClientRect(&client);
        EXPECT_EQ(client.right, size.cx) << "the splitter fills the frame";
        RECT a = PaneRect(0, 0), b = PaneRect(0, 1), c = PaneRect(1, 0), d = PaneRect(2, 1);
        EXPECT_EQ(a.left, border);
        EXPECT_EQ(a.top, border);
        EXPECT_EQ(a.right - a.left, 120) << size.cx;
        EXPECT_EQ(a.bottom - a.top, 40) << size.cx;
        EXPECT_EQ(b.left, a.right + gap) << size.cx;
        EXPECT_EQ(b.right, client.right - border) << "the last column takes the rest";
        EXPECT_EQ(c.top, a.bottom + gap);
        EXPECT_EQ(c.bottom - c.top, 80);
        EXPECT_EQ(d.top, c.bottom + gap);
        EXPECT_EQ(d.bottom, client.bottom - border) << "the last row takes the rest";
        int cur = 0, minimum = 0;
        // Row 2 was given no size in SetUp, so the value returned here must come from the layout.
        splitter.GetRowInfo(2, cur, minimum);
        EXPECT_EQ(cur, d.bottom - d.top);
    }
    CWnd* pane = splitter.GetPane(1, 1);
    int row = -1, col = -1;
    ASSERT_TRUE(splitter.IsChildPane(pane, &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    // A pane's id is 0xE900 + 16 * row + column, which gives 0xE911 for row 1, column 1.
    EXPECT_EQ(pane->GetDlgCtrlID(), 0xE900 + 16 + 1);
}

TEST_F(AppSplitter, SplitBarsHitAndDrag)
{
    RECT a = PaneRect(0, 0), c = PaneRect(1, 0);
    const int gap = splitter.m_cxSplitterGap;
    // The points lie in the middle of a gap. Going 20 below the top of row 1 keeps this one clear
    // of the crossing with the row bar above.
    CPoint columnBar(a.right + gap / 2, c.top + 20);
    CPoint secondRowBar(30, c.bottom + gap / 2);
    CPoint firstRowBar(30, a.bottom + gap / 2);
    EXPECT_EQ(splitter.HitTest(columnBar), CSplitterWnd::vSplitterBar1);
    EXPECT_EQ(splitter.HitTest(secondRowBar), CSplitterWnd::hSplitterBar1 + 1);
    EXPECT_EQ(splitter.HitTest(firstRowBar), 0) << "the program's splitter refuses its first row bar";
    EXPECT_EQ(splitter.HitTest(CPoint(a.left + 5, a.top + 5)), 0);

    ScriptedInput().Drag(splitter.m_hWnd, columnBar, POINT { columnBar.x + 30, columnBar.y }).Run();
    // The column was 120 wide and the bar moved 30 to the right.
    EXPECT_EQ(PaneRect(0, 0).right - PaneRect(0, 0).left, 150);
    EXPECT_EQ(GetCapture(), nullptr);
    // The wait sets this press well apart from the previous one, so the two cannot be taken for a
    // double click.
    ScriptedInput().Wait(1000).Drag(splitter.m_hWnd, firstRowBar, POINT { firstRowBar.x, firstRowBar.y + 30 }).Run();
    EXPECT_EQ(PaneRect(0, 0).bottom - PaneRect(0, 0).top, 40) << "the first row stays";
    // The point worked out before the drags is still on the bar, because the column drag moved no
    // row and the first row bar refused to move. Going up by 20 takes row 1 from 80 to 60.
    ScriptedInput().Wait(1000).Drag(splitter.m_hWnd, secondRowBar, POINT { secondRowBar.x, secondRowBar.y - 20 }).Run();
    EXPECT_EQ(PaneRect(1, 0).bottom - PaneRect(1, 0).top, 60);
}

TEST_F(AppSplitterScroll, PanesShareTheSplittersScrollBarControls)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Split", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
    CSplitterWnd splitter;
    ASSERT_TRUE(splitter.CreateStatic(frame, 2, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(splitter.CreateView(r, c, RUNTIME_CLASS(CScrollPane), SIZE { 150, 100 }, nullptr));
    frame->RecalcLayout();
    // The views were created without the frame's initial update, so the message is sent by hand.
    // It leads to OnInitialUpdate, which sets the scroll sizes, and it comes after the layout so
    // that the panes already have their real size.
    frame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    auto pane = [&](int r, int c) { return static_cast<CScrollPane*>(splitter.GetPane(r, c)); };
    // The shared bars have ids of 0xEA00 plus the column for horizontal ones and 0xEA10 plus the
    // row for vertical ones.
    HWND column0 = ::GetDlgItem(splitter.m_hWnd, 0xEA00), row1 = ::GetDlgItem(splitter.m_hWnd, 0xEA11);
    ASSERT_TRUE(column0 && ::GetDlgItem(splitter.m_hWnd, 0xEA01) && ::GetDlgItem(splitter.m_hWnd, 0xEA10) && row1);
    EXPECT_FALSE(pane(0, 0)->GetStyle() & (WS_HSCROLL | WS_VSCROLL)) << "the panes show no bars of their own";
    EXPECT_GT(pane(0, 0)->GetScrollLimit(SB_HORZ), 0) << "the range is the shared control's";
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(::GetScrollInfo(column0, SB_CTL, &si));
    // The range is counted from 0, so a document 1000 wide ends at 999.
    EXPECT_EQ(si.nMax, 999);

    struct Case {
        const char* name;
        HWND bar;
        UINT message, code, pos;
        CPoint p00, p01, p10, p11;
    };
    // The cases build on each other: the 120 from the first remains in the later ones. A bar moves
    // the two panes of its own column or row, so column 0 moves (0, 0) and (1, 0). A line is a
    // tenth of a tenth of the document, here 10.
    const Case cases[] = {
        { "thumb of column 0", column0, WM_HSCROLL, SB_THUMBTRACK, 120, CPoint(120, 0), CPoint(0, 0), CPoint(120, 0),
          CPoint(0, 0) },
        { "line down on row 1", row1, WM_VSCROLL, SB_LINEDOWN, 0, CPoint(120, 0), CPoint(0, 0), CPoint(120, 10),
          CPoint(0, 10) },
        { "thumb of row 1", row1, WM_VSCROLL, SB_THUMBTRACK, 300, CPoint(120, 0), CPoint(0, 0), CPoint(120, 300),
          CPoint(0, 300) },
    };
    for (const Case& c : cases) {
        // As the control reports its user's actions: to the splitter, naming itself.
        splitter.SendMessage(c.message, MAKEWPARAM(c.code, c.pos), reinterpret_cast<LPARAM>(c.bar));
        EXPECT_EQ(pane(0, 0)->GetScrollPosition(), c.p00) << c.name;
        EXPECT_EQ(pane(0, 1)->GetScrollPosition(), c.p01) << c.name;
        EXPECT_EQ(pane(1, 0)->GetScrollPosition(), c.p10) << c.name;
        EXPECT_EQ(pane(1, 1)->GetScrollPosition(), c.p11) << c.name;
        // Pane (1, 0) lies both in column 0 and in row 1, so its position serves to check either
        // bar.
        EXPECT_EQ(::GetScrollPos(c.bar, SB_CTL), c.message == WM_HSCROLL ? c.p10.x : c.p10.y) << c.name;
    }
    frame->DestroyWindow();
}
