// The static splitter: three by two panes laid out at two sizes, split-bar hit codes, dragging a bar, and a
// program's splitter that refuses its first row bar.
#include "tests/platform/WinTestSupport.h"

#include "platform/app/CFrameWnd.h"
#include "platform/app/CSplitterWnd.h"

using namespace wintest;

namespace {
class CPaneView : public CView {
    DECLARE_DYNCREATE(CPaneView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

// Like the piano roll's splitter: the first row division can neither be dragged nor double-clicked.
class CFixedFirstRow : public CSplitterWnd {
public:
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
        splitter.SetRowInfo(0, 40, 10);
        splitter.SetRowInfo(1, 80, 10);
        splitter.SetColumnInfo(0, 120, 10);
        frame->RecalcLayout();
    }
    void TearDown() override
    {
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        WinTest::TearDown();
    }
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
} // namespace

TEST_F(AppSplitter, ThreeByTwoPanesLayOutAtTwoSizes)
{
    const int border = splitter.m_cxBorder, gap = splitter.m_cxSplitterGap;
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
        splitter.GetRowInfo(2, cur, minimum);
        EXPECT_EQ(cur, d.bottom - d.top);
    }
    CWnd* pane = splitter.GetPane(1, 1);
    int row = -1, col = -1;
    ASSERT_TRUE(splitter.IsChildPane(pane, &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(pane->GetDlgCtrlID(), 0xE900 + 16 + 1);
}

TEST_F(AppSplitter, SplitBarsHitAndDrag)
{
    RECT a = PaneRect(0, 0), c = PaneRect(1, 0);
    const int gap = splitter.m_cxSplitterGap;
    CPoint columnBar(a.right + gap / 2, c.top + 20);
    CPoint secondRowBar(30, c.bottom + gap / 2);
    CPoint firstRowBar(30, a.bottom + gap / 2);
    EXPECT_EQ(splitter.HitTest(columnBar), CSplitterWnd::vSplitterBar1);
    EXPECT_EQ(splitter.HitTest(secondRowBar), CSplitterWnd::hSplitterBar1 + 1);
    EXPECT_EQ(splitter.HitTest(firstRowBar), 0) << "the program's splitter refuses its first row bar";
    EXPECT_EQ(splitter.HitTest(CPoint(a.left + 5, a.top + 5)), 0);

    ScriptedInput().Drag(splitter.m_hWnd, columnBar, POINT { columnBar.x + 30, columnBar.y }).Run();
    EXPECT_EQ(PaneRect(0, 0).right - PaneRect(0, 0).left, 150);
    EXPECT_EQ(GetCapture(), nullptr);
    ScriptedInput().Wait(1000).Drag(splitter.m_hWnd, firstRowBar, POINT { firstRowBar.x, firstRowBar.y + 30 }).Run();
    EXPECT_EQ(PaneRect(0, 0).bottom - PaneRect(0, 0).top, 40) << "the first row stays";
    ScriptedInput().Wait(1000).Drag(splitter.m_hWnd, secondRowBar, POINT { secondRowBar.x, secondRowBar.y - 20 }).Run();
    EXPECT_EQ(PaneRect(1, 0).bottom - PaneRect(1, 0).top, 60);
}
