// The empty corner pane: made by a splitter from its runtime class, painted as a flat raised cell with its text in
// the performance views' label font, erasing nothing, and handing the focus to the frame that holds the splitter.
#include "tests/app/AppTestSupport.h"

#include <cstring>
#include <memory>

#include "views/CEmptyPaneView.h"
#include "app/CSplitterWndEx.h"
#include "app/PerformanceViewLabelFont.h"
#include "platform/app/CFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/core/MulDiv.h"
#include "platform/win/Painting.h"

using namespace apptest;

namespace {

// Filler for the splitter cells that are not under test. CreateView makes a view from its runtime
// class, hence the dynamic-creation macros, and the empty OnDraw adds no content to these cells.
class CPlainPane : public CView {
    DECLARE_DYNCREATE(CPlainPane)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPlainPane, CView)

// A frame that keeps the focus it is given.
class KeepingFrame : public CFrameWnd {
protected:
    // Calls CWnd's handler directly and so skips CFrameWnd's, which would pass the focus on to the
    // active view. Without this the click test could not find the focus resting on the frame.
    void OnSetFocus(CWnd* old) override { CWnd::OnSetFocus(old); }
};

class EmptyPaneTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        frame = new KeepingFrame;
        ASSERT_TRUE(frame->Create(nullptr, "Roll", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        ASSERT_TRUE(splitter.CreateStatic(frame, 2, 2));
        ASSERT_TRUE(splitter.CreateView(0, 0, RUNTIME_CLASS(CEmptyPaneView), SIZE { 90, 40 }, nullptr));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                // Cell (0, 0) already holds the pane under test, so the loop fills (0, 1), (1, 0)
                // and (1, 1). A static splitter needs a view in each cell before it is laid out.
                if (r || c) {
                    ASSERT_TRUE(splitter.CreateView(r, c, RUNTIME_CLASS(CPlainPane), SIZE { 90, 40 }, nullptr));
                }
            }
        frame->RecalcLayout();
        ASSERT_TRUE(splitter.GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(CEmptyPaneView)));
        pane = static_cast<CEmptyPaneView*>(splitter.GetPane(0, 0));
    }
    void TearDown() override
    {
        // A SetUp that stopped at a failed Create leaves no window to destroy.
        if (IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        AppTest::TearDown();
    }
    COLORREF Pixel(int x, int y) const { return GetWindowImagePixel(pane->m_hWnd, x, y); }

    KeepingFrame* frame { nullptr };
    CSplitterWndEx splitter { nullptr };
    CEmptyPaneView* pane { nullptr };
};

} // namespace

TEST_F(EmptyPaneTest, TheCellIsTheFaceColourInARaisedFrameWithItsTextOnTop)
{
    RECT client;
    pane->GetClientRect(&client);
    const int w = client.right, h = client.bottom;
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 20);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_BTNTEXT);
    for (const char* caption : { "", "C4  64" }) {
        pane->SetWindowText(caption);
        // RDW_UPDATENOW paints before the call returns, so the pixels read below belong to this
        // caption.
        pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(Pixel(0, h / 2), GetSysColor(COLOR_BTNHIGHLIGHT)) << caption;
        EXPECT_EQ(Pixel(w / 2, 0), GetSysColor(COLOR_BTNHIGHLIGHT)) << caption;
        EXPECT_EQ(Pixel(w - 1, h / 2), GetSysColor(COLOR_BTNSHADOW)) << caption;
        EXPECT_EQ(Pixel(w / 2, h - 1), GetSysColor(COLOR_BTNSHADOW)) << caption;
        int faces = 0, texts = 0, others = 0;
        // Starts inside out so that the first text pixel sets all four sides: a pixel at (30, 6)
        // gives { 30, 6, 31, 7 }. Right and bottom are exclusive, hence the + 1.
        RECT ink { w, h, 0, 0 };
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const COLORREF c = Pixel(x, y);
                faces += c == face;
                others += c != face && c != text;
                if (c == text) {
                    ++texts;
                    ink = RECT { std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                                 std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1) };
                }
            }
        EXPECT_EQ(others, 0) << caption;
        if (caption[0] == 0) {
            EXPECT_EQ(texts, 0) << "an empty text shows only the face";
        } else {
            EXPECT_GT(texts, 0);
            // left + right is twice the centre of the ink, so a limit of 4 lets the centre be 2
            // pixels off. With w = 90, ink from 30 to 62 gives 92 - 90 = 2.
            EXPECT_LE(std::abs((ink.left + ink.right) - w), 4) << "the text is centred across the cell";
            EXPECT_LT(ink.top, h / 2) << "from the cell's top";
        }
    }
}

TEST_F(EmptyPaneTest, ErasingDoesNothingAndAClickLeavesTheFocusWithTheFrame)
{
    {
        CClientDC dc(pane);
        // Lays down a colour the pane does not use, so a handler that filled the background would
        // change the pixel read after the DC is released.
        dc.FillSolidRect(0, 0, 10, 10, RGB(10, 200, 30));
        EXPECT_EQ(pane->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc())), 0);
    }
    EXPECT_EQ(Pixel(5, 5), RGB(10, 200, 30));

    // The focus starts in another cell, so the click has to move both the active view and the
    // focus for the checks to hold.
    splitter.GetPane(1, 1)->SetFocus();
    ScriptedInput().Click(pane->m_hWnd, 20, 10);
    Pump();
    EXPECT_EQ(frame->GetActiveView(), pane);
    EXPECT_EQ(CWnd::GetFocus(), frame);
}

TEST_F(EmptyPaneTest, TheLabelFontIsAnEightPointSwissFaceMadeOnce)
{
    const HFONT font = PerformanceViewLabelFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(PerformanceViewLabelFont(), font);
    LOGFONT lf;
    ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    CDC display;
    ASSERT_TRUE(display.CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    // A negative height means character height, not cell height. At 96 dots per inch 8 * 96 / 72
    // is 10.67, which MulDiv rounds to 11, so lfHeight is -11.
    EXPECT_EQ(lf.lfHeight, -MulDiv(8, display.GetDeviceCaps(LOGPIXELSY), 72));
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
}
