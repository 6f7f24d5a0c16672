// The program's splitter: scroll bars as wide as the layout hook wants (never narrower than the system's), the
// hook called after each layout with the bars out of sight, the fixed first row division, the swallowed wheel and
// row and column partners scrolled together with 32-bit positions.
#include "tests/app/AppTestSupport.h"

#include <memory>
#include <vector>

#include "app/CSplitterWndEx.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CScrollView.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Painting.h"

using namespace apptest;

namespace {

// Larger than 65535, so that a position passed through a 16-bit message word could not survive:
// 70000 would come back as 4464.
constexpr LONG kTall = 100000;

// A pane with a tall content that counts how far it scrolled its contents.
class CSyncPane : public CScrollView {
    DECLARE_DYNCREATE(CSyncPane)
public:
    long long movedX { 0 };
    long long movedY { 0 };
    void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, SIZE { 5000, kTall }); }
    void OnDraw(CDC*) override {}
    // Adds the difference between the positions before and after the base call, not the requested
    // size. A scroll cut short at the end of the range therefore counts only the distance really
    // covered.
    BOOL OnScrollBy(CSize size, BOOL doScroll) override
    {
        const int x = GetScrollPos(SB_HORZ), y = GetScrollPos(SB_VERT);
        const BOOL moved = CScrollView::OnScrollBy(size, doScroll);
        movedX += GetScrollPos(SB_HORZ) - x;
        movedY += GetScrollPos(SB_VERT) - y;
        return moved;
    }
};
IMPLEMENT_DYNCREATE(CSyncPane, CScrollView)

// Wants bars of a given size; notes whether the bars were hidden when it was called, and shortens the first
// column's horizontal bar by 20 pixels as the piano roll does to make room for its buttons.
class TestHook : public CSplitterWndEx::IRecalcLayoutHook {
public:
    explicit TestHook(int wanted) : m_wanted(wanted) {}
    void OnRecalcLayout(CSplitterWndEx* splitter) override
    {
        ++calls;
        // 0xEA00 is the first column's horizontal bar and 0xEA12 the third row's vertical one.
        // Horizontal bars are numbered from 0xEA00 by column, vertical bars from 0xEA10 by row.
        HWND bar = ::GetDlgItem(splitter->m_hWnd, 0xEA00);
        // Overwritten on each call, so after several layouts it tells about the latest one. The
        // first and the last bar stand for the rest.
        barsHidden = !::IsWindowVisible(bar) && !::IsWindowVisible(::GetDlgItem(splitter->m_hWnd, 0xEA12));
        RECT r;
        ::GetWindowRect(bar, &r);
        // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its
        // parent's client coordinates, so the rectangle must be converted in between.
        splitter->ScreenToClient(&r);
        ::MoveWindow(bar, r.left, r.top, r.right - r.left - 20, r.bottom - r.top, TRUE);
    }
    int GetHScrollHeight() override { return m_wanted; }
    int GetVScrollWidth() override { return m_wanted; }

    int calls { 0 };
    bool barsHidden { false };

private:
    int m_wanted;
};

// A frame holding a 3 x 2 splitter with both scroll bars; rows of 40 and 80 pixels, the first column 120 wide.
struct SplitFrame {
    CFrameWnd* frame { new CFrameWnd };
    // Owns the splitter handed to the constructor, so a plain pointer a test keeps to it is good
    // only while the SplitFrame lives. The destructor's body runs before members are released, so
    // the windows are destroyed while the splitter object still exists.
    std::unique_ptr<CSplitterWnd> splitter;

    explicit SplitFrame(CSplitterWnd* s) : splitter(s)
    {
        EXPECT_TRUE(frame->Create(nullptr, "Split", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        EXPECT_TRUE(splitter->CreateStatic(frame, 3, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_TRUE(
                    splitter->CreateView(r, c, RUNTIME_CLASS(CSyncPane), SIZE { 120, r == 0 ? 40 : 80 }, nullptr));
        // The last row and column get no size of their own and take what remains of the frame.
        // These calls only record the wanted sizes; RecalcLayout below puts them into effect.
        splitter->SetRowInfo(0, 40, 10);
        splitter->SetRowInfo(1, 80, 10);
        splitter->SetColumnInfo(0, 120, 10);
        frame->RecalcLayout();
        // Makes each pane run OnInitialUpdate, where it sets its scroll sizes. Without this
        // message the panes would have no range to scroll in.
        frame->SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    }
    ~SplitFrame()
    {
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
    }
    // Answers in the splitter's client coordinates. These suit HitTest and scripted input
    // directly, and let two splitters in different frames be compared.
    RECT Rect(HWND child) const
    {
        RECT r;
        ::GetWindowRect(child, &r);
        splitter->ScreenToClient(&r);
        return r;
    }
    RECT Bar(UINT id) const { return Rect(::GetDlgItem(splitter->m_hWnd, static_cast<int>(id))); }
    // The cast holds because the constructor creates each pane from CSyncPane's runtime class.
    CSyncPane* Pane(int r, int c) const { return static_cast<CSyncPane*>(splitter->GetPane(r, c)); }
};

class SplitterExTest : public AppTest {};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST_F(SplitterExTest, ScrollBarsAreAsWideAsTheHookWantsButNeverNarrowerThanTheSystems)
{
    // The table below counts on the system's 16 pixels: the expected size is the larger of the
    // hook's wish and 16, so 18 stays 18 and 10 becomes 16.
    ASSERT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    struct Case {
        const char* name;
        int wanted; // 0: no hook
        int size;
    };
    const Case cases[] = { { "hook wanting 18", 18, 18 }, { "hook wanting 10", 10, 16 }, { "no hook", 0, 16 } };
    for (const Case& c : cases) {
        // Declared before the SplitFrame so that it is destroyed after it. The splitter holds a
        // plain pointer to the hook and must not outlive it.
        TestHook hook(c.wanted);
        auto* ex = new CSplitterWndEx(c.wanted ? &hook : nullptr);
        SplitFrame split(ex);
        EXPECT_EQ(ex->GetVScrollWidth(), c.size) << c.name;
        EXPECT_EQ(ex->GetHScrollHeight(), c.size) << c.name;
        RECT client;
        ex->GetClientRect(&client);
        for (int r = 0; r < 3; ++r) {
            const RECT bar = split.Bar(0xEA10 + r);
            EXPECT_EQ(bar.right - bar.left, c.size) << c.name << " row " << r;
            EXPECT_EQ(bar.right, client.right) << c.name;
        }
        const RECT lastRowBar = split.Bar(0xEA12);
        // The vertical bars stop above the corner box and the horizontal ones, checked below, stop
        // left of it. That leaves a square of c.size pixels covered by no bar.
        EXPECT_LE(lastRowBar.bottom, client.bottom - c.size) << c.name << ": the corner box is left free";
        for (int col = 0; col < 2; ++col) {
            const RECT bar = split.Bar(0xEA00 + col);
            EXPECT_EQ(bar.bottom - bar.top, c.size) << c.name << " column " << col;
            EXPECT_EQ(bar.bottom, client.bottom) << c.name;
            EXPECT_LE(bar.right, client.right - c.size) << c.name;
        }
        // The frame and then the splitter are painted now, because the pixels read next come from
        // the window's image.
        split.frame->UpdateWindow();
        ex->UpdateWindow();
        // The bottom right and top left pixels of the corner box. Both must have the button face
        // colour, so the splitter has to paint the box itself.
        for (POINT p :
             { POINT { client.right - 1, client.bottom - 1 }, POINT { client.right - c.size, client.bottom - c.size } })
            EXPECT_EQ(GetWindowImagePixel(ex->m_hWnd, p.x, p.y), GetSysColor(COLOR_BTNFACE)) << c.name;
        if (c.wanted) {
            EXPECT_GT(hook.calls, 0) << c.name;
            EXPECT_TRUE(hook.barsHidden) << c.name << ": the hook works on hidden bars";
            EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(ex->m_hWnd, 0xEA00))) << c.name << ": shown again after";
            // The splitter first lines the bar up with its pane and the hook then takes 20 pixels
            // off. A right edge 20 short of the pane's shows that showing the bars again did not
            // move them back.
            const RECT shortened = split.Bar(0xEA00);
            EXPECT_EQ(shortened.right, split.Rect(split.Pane(0, 0)->m_hWnd).right - 20)
                << c.name << ": what the hook placed stays";
        }
    }
}

TEST_F(SplitterExTest, WithoutAHookItLaysOutAsTheFrameworkSplitter)
{
    SplitFrame plain(new CSplitterWnd);
    SplitFrame ex(new CSplitterWndEx(nullptr));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(SameRect(plain.Rect(plain.Pane(r, c)->m_hWnd), ex.Rect(ex.Pane(r, c)->m_hWnd)))
                << r << "," << c;
    // The two horizontal bars and the three vertical ones of a 3 x 2 splitter.
    for (UINT id : { 0xEA00u, 0xEA01u, 0xEA10u, 0xEA11u, 0xEA12u })
        EXPECT_TRUE(SameRect(plain.Bar(id), ex.Bar(id))) << std::hex << id;
}

TEST_F(SplitterExTest, TheFirstRowDivisionAnswersNoHitAndCannotBeDragged)
{
    auto* ex = new CSplitterWndEx(nullptr);
    SplitFrame split(ex);
    const RECT a = split.Rect(split.Pane(0, 0)->m_hWnd), c = split.Rect(split.Pane(1, 0)->m_hWnd);
    const int gap = ex->m_cySplitterGap;
    // Half a gap below a pane's bottom edge lies in the middle of the division. An x of 30 keeps
    // both points inside the first column, which is 120 wide, and away from the column division.
    const CPoint firstRow(30, a.bottom + gap / 2), secondRow(30, c.bottom + gap / 2);
    // The crossing belongs to both the first row division and the column division, and must answer
    // no hit as well. Otherwise the fixed row division could be taken hold of there. The second
    // point is 20 pixels into the middle row, on the column division alone.
    const CPoint firstCrossing(a.right + gap / 2, a.bottom + gap / 2), column(a.right + gap / 2, c.top + 20);
    EXPECT_EQ(ex->HitTest(firstRow), CSplitterWnd::noHit);
    EXPECT_EQ(ex->HitTest(firstCrossing), CSplitterWnd::noHit);
    // Row divisions are numbered from hSplitterBar1, so the second one is hSplitterBar1 + 1.
    EXPECT_EQ(ex->HitTest(secondRow), CSplitterWnd::hSplitterBar1 + 1);
    EXPECT_EQ(ex->HitTest(column), CSplitterWnd::vSplitterBar1);

    // A listener hears the code of each double click: nothing for the first row division.
    struct Listener : CSplitterWndEx::IDoubleClickListener {
        // Also collects noHit, so a double click that reaches the listener without a division
        // shows up as an entry of its own.
        std::vector<int> codes;
        void OnSplitterDoubleClick(int hitCode) override { codes.push_back(hitCode); }
    } listener;
    auto* heard = new CSplitterWndEx(nullptr, &listener);
    // Has the same layout as the first splitter, so the points worked out above fit this one too.
    SplitFrame withListener(heard);
    for (CPoint p : { secondRow, firstRow }) {
        // The second's wait separates the two double clicks; without it the presses of the second
        // could be counted on from the first.
        ScriptedInput().Wait(1000).DoubleClick(heard->m_hWnd, p.x, p.y);
        Pump();
    }
    EXPECT_EQ(listener.codes, std::vector<int>({ CSplitterWnd::hSplitterBar1 + 1, CSplitterWnd::noHit }));

    ScriptedInput().Wait(1000).MoveTo(ex->m_hWnd, firstRow.x, firstRow.y).Press();
    Pump();
    // Looked at while the button is still down, since a splitter captures the mouse for as long as
    // it tracks.
    EXPECT_EQ(GetCapture(), nullptr) << "no tracking starts";
    ScriptedInput().MoveTo(ex->m_hWnd, firstRow.x, firstRow.y + 30).Release();
    Pump();
    EXPECT_EQ(split.Rect(split.Pane(0, 0)->m_hWnd).bottom, a.bottom);
}

TEST_F(SplitterExTest, TheWheelIsSwallowed)
{
    auto* ex = new CSplitterWndEx(nullptr);
    SplitFrame split(ex);
    // The high word carries the signed wheel distance and the low word the key flags. The TRUE
    // that comes back marks the message as handled.
    EXPECT_EQ(ex->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0), TRUE);
    const RECT pane = split.Rect(split.Pane(1, 1)->m_hWnd);
    // The pointer is placed over a pane, given in the splitter's coordinates, so that this turn
    // arrives the way a user's would and not straight at the splitter.
    ScriptedInput().MoveTo(ex->m_hWnd, pane.left + 10, pane.top + 10).Wheel(-120);
    Pump();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(split.Pane(r, 1)->GetScrollPosition(), CPoint(0, 0)) << "row " << r;
}

TEST_F(SplitterExTest, SyncScrollMovesRowAndColumnPartnersToTheSame32BitPosition)
{
    auto* ex = new CSplitterWndEx(nullptr);
    SplitFrame split(ex);
    CSyncPane* from = split.Pane(1, 1);
    // The target must lie inside the range, or the panes would stop at their limit and the exact
    // comparison with 70000 would mean nothing.
    ASSERT_GT(from->GetScrollLimit(SB_VERT), 70000);

    // A thumb drag in the note pane: its row follows vertically, nothing else moves.
    EXPECT_TRUE(ex->SyncScroll(from, -1, SB_THUMBTRACK, 70000, TRUE));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            // Both panes of the middle row must move, including the one that was not named. An
            // axis whose scroll code is -1 is left alone, hence no sideways movement.
            const LONG want = r == 1 ? 70000 : 0;
            EXPECT_EQ(split.Pane(r, c)->GetScrollPosition().y, want) << r << "," << c;
            EXPECT_EQ(split.Pane(r, c)->movedY, want) << r << "," << c << ": contents moved once, by the distance";
            EXPECT_EQ(split.Pane(r, c)->movedX, 0) << r << "," << c;
        }

    // Across: the column follows horizontally.
    EXPECT_TRUE(ex->SyncScroll(from, SB_THUMBTRACK, -1, 300, TRUE));
    for (int r = 0; r < 3; ++r) {
        // The vertical code is now -1, so the three panes of the second column move sideways by
        // 300 and the first column stays.
        EXPECT_EQ(split.Pane(r, 1)->GetScrollPosition().x, 300) << "row " << r;
        EXPECT_EQ(split.Pane(r, 1)->movedX, 300) << "row " << r;
        EXPECT_EQ(split.Pane(r, 0)->movedX, 0) << "row " << r;
    }
    // Every pane in the row already stands at 70000, so the same request again moves nothing and
    // answers FALSE.
    EXPECT_FALSE(ex->SyncScroll(from, -1, SB_THUMBTRACK, 70000, TRUE)) << "nothing left to move";

    // A view of another window is no partner.
    SplitFrame other(new CSplitterWndEx(nullptr));
    // The foreign pane has the same row and column in its own splitter, so it must be told apart
    // by its parent and not by its place.
    EXPECT_FALSE(ex->SyncScroll(other.Pane(1, 1), -1, SB_THUMBTRACK, 500, TRUE));
    EXPECT_EQ(other.Pane(1, 1)->GetScrollPosition().y, 0);
}
