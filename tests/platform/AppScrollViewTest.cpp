// The scroll view: bars that follow the total and client sizes, scrolling by codes and positions, the
// prepared device context, and pixels moving with a scroll.
#include "tests/platform/WinTestSupport.h"

#include "platform/app/CFrameWnd.h"
#include "platform/app/CScrollView.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Painting.h"

using namespace wintest;

namespace {
// A 1000 x 800 document with a black square at document point (300, 300).
class CDocView : public CScrollView {
    DECLARE_DYNCREATE(CDocView)
public:
    void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, SIZE { 1000, 800 }); }
    void OnDraw(CDC* dc) override
    {
        RECT all { 0, 0, 1000, 800 };
        dc->FillSolidRect(&all, RGB(255, 255, 255));
        dc->FillSolidRect(300, 300, 10, 10, RGB(0, 0, 0));
    }
};
IMPLEMENT_DYNCREATE(CDocView, CScrollView)

class AppScrollView : public WinTest {};
} // namespace

TEST_F(AppScrollView, BarsPositionsAndPreparedDrawing)
{
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Scroll", WS_POPUP | WS_VISIBLE, CRect(0, 0, 216, 166)));
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CDocView);
    auto* view = static_cast<CDocView*>(frame->CreateView(&context));
    ASSERT_NE(view, nullptr);
    frame->InitialUpdateFrame(nullptr, TRUE);
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    RECT rc;
    view->GetClientRect(&rc);
    EXPECT_EQ(rc.right, 200);
    EXPECT_EQ(rc.bottom, 150);
    EXPECT_EQ(view->GetScrollLimit(SB_HORZ), 800);
    EXPECT_EQ(view->GetScrollLimit(SB_VERT), 650);

    struct Case {
        const char* name;
        UINT code;
        UINT pos;
        CPoint expected;
        BOOL moved;
    };
    const Case cases[] = {
        { "line down", MAKEWORD(0xFF, SB_LINEDOWN), 0, CPoint(0, 8), TRUE },     // a tenth of a tenth of 800
        { "page right", MAKEWORD(SB_PAGERIGHT, 0xFF), 0, CPoint(100, 8), TRUE }, // a tenth of 1000
        { "bottom clamps", MAKEWORD(0xFF, SB_BOTTOM), 0, CPoint(100, 650), TRUE },
        { "thumb", MAKEWORD(SB_THUMBTRACK, 0xFF), 250, CPoint(250, 650), TRUE },
        { "nothing changes", MAKEWORD(0xFF, SB_BOTTOM), 0, CPoint(250, 650), FALSE },
        { "top and left", MAKEWORD(SB_LEFT, SB_TOP), 0, CPoint(0, 0), TRUE },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->OnScroll(c.code, c.pos), c.moved) << c.name;
        EXPECT_EQ(view->GetScrollPosition(), c.expected) << c.name;
    }

    // The prepared context draws document coordinates at their scrolled place.
    view->ScrollToPosition(POINT { 250, 250 });
    PumpPending();
    EXPECT_EQ(GetWindowImagePixel(view->m_hWnd, 55, 55), RGB(0, 0, 0));
    EXPECT_EQ(GetWindowImagePixel(view->m_hWnd, 45, 45), RGB(255, 255, 255));
    // Scrolling moves the pixels; only the uncovered strip is painted again.
    view->OnScroll(MAKEWORD(0xFF, SB_LINEDOWN), 0);
    EXPECT_EQ(GetWindowImagePixel(view->m_hWnd, 55, 47), RGB(0, 0, 0));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(250, 258));

    // A larger window needs no bars.
    frame->MoveWindow(0, 0, 1100, 900);
    EXPECT_FALSE(view->GetStyle() & (WS_VSCROLL | WS_HSCROLL));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    frame->DestroyWindow();
}
