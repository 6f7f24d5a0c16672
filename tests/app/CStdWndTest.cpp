// The tool-window bases: a child of the main frame made once and hidden rather than closed, shown again with its
// contents, keys made into characters for the frame (or the number entry under way), the view's page keys, clicks
// and painting in content coordinates, the tracking limits and the view's place in its frame.
#include "tests/app/AppTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "app/CStdView.h"
#include "app/CStdWnd.h"
#include "draw/DrawContext.h"
#include "draw/DrawSettings.h"
#include "edit/CNumeric.h"
#include "foundation/ClickCount.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWinApp.h"
#include "platform/res/StringTable.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/Painting.h"

using namespace apptest;

namespace {

// Must match the number of the line that SetUp adds to the string table.
constexpr UINT kStdWndTitle = 29801;
constexpr COLORREF kAreaColour = RGB(200, 40, 40);

class TestWnd : public CStdWnd {
public:
    std::vector<UINT> chars;
    // An empty rectangle leaves the base's limits in force. Otherwise left and top are the
    // smallest width and height, right and bottom the largest.
    RECT limits {};
    void OnWndChar(UINT character, UINT) override { chars.push_back(character); }
    void InitPlacement() override
    {
        // The base fills in its own limits first, so the test's have to be written after it to
        // last.
        CStdWnd::InitPlacement();
        if (!::IsRectEmpty(&limits))
            m_sizeLimits = limits;
    }
};

class TestView : public CStdView {
public:
    // A mark on the object itself: finding it again after closing and showing proves that the view
    // was kept and not made anew.
    std::string contents { "chords" };
    std::vector<RECT> drawn;
    std::vector<POINT> clicks;
    FontSpec fontAtClick {};
    // Keeps each update rectangle and fills exactly that area, so a test can compare the
    // coordinates received with the pixels that changed.
    void DrawArea(const RECT& update) override
    {
        drawn.push_back(update);
        RECT fill = update;
        GetDrawDC()->FillSolidRect(&fill, kAreaColour);
    }
    void OnClick(int x, int y, UINT) override
    {
        clicks.push_back(POINT { x, y });
        // Read during the click, because the selected font is only of interest while the handler
        // runs.
        fontAtClick = Current().artist->GetFontSpec();
    }
};

// Records the characters an active number entry receives.
class RecordingStdNumeric : public CNumeric {
public:
    std::vector<UINT> keys;
    BOOL OnChar(UINT key, UINT) override
    {
        keys.push_back(key);
        return TRUE;
    }
    // Does nothing on purpose: where a test expects g_activeNumeric to be null after a click, it
    // is not this method that cleared it.
    void EndEdit() override {}
};

class StdWndTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        const EmbeddedResource* strings = FindEmbeddedResource("strings.txt");
        ASSERT_NE(strings, nullptr);
        std::string table(reinterpret_cast<const char*>(strings->data), strings->size);
        // The program's own strings are kept and one line is added. The leading newline keeps it
        // separate even if the embedded text does not end in one.
        table += "\n29801\tChord Window\n";
        SetStringTableText(table.c_str(), table.size());
        app = std::make_unique<CWinApp>("Brevano Test");
        main = new CMDIFrameWnd;
        ASSERT_TRUE(main->Create(nullptr, "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        // The tool windows are created without naming a parent, so the application's main window
        // has to be set before the first CreateWnd.
        app->m_pMainWnd = main;
    }
    void TearDown() override
    {
        // The number entry is a member of this fixture, so the global pointer must be cleared
        // before the fixture is destroyed.
        if (g_activeNumeric == &numeric)
            g_activeNumeric = nullptr;
        if (IsWindow(main->m_hWnd))
            main->DestroyWindow();
        app->m_pMainWnd = nullptr;
        app.reset();
        AppTest::TearDown();
    }
    // A tool window with a view at (x, y) of the given size, shown.
    void Make(int x, int y, int width, int height, RECT limits = {})
    {
        wnd = new TestWnd;
        // Set before CreateWnd so that InitPlacement finds the limits in place when it is called.
        wnd->limits = limits;
        ASSERT_TRUE(wnd->CreateWnd(kStdWndTitle, 0, RECT { 20, 20, 420, 320 }));
        view = new TestView;
        ASSERT_TRUE(view->CreateChildPane(wnd, x, y, width, height));
        // Much larger than the 400 x 300 window, so the view can scroll in both directions.
        view->SetContentRect(RECT { 0, 0, 2000, 3000 });
        wnd->ShowWnd();
        wnd->RecalcLayout();
        // Showing and laying out may leave messages queued; they are handled here so that a test
        // starts from a settled window.
        wintest::PumpPending();
    }
    RECT ViewRect() const
    {
        RECT r;
        view->GetWindowRect(&r);
        wnd->ScreenToClient(&r);
        return r;
    }

    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* main { nullptr };
    TestWnd* wnd { nullptr };
    TestView* view { nullptr };
    RecordingStdNumeric numeric;
};

} // namespace

TEST_F(StdWndTest, TheWindowIsAHiddenChildOfTheMainFrameTitledFromTheStringTable)
{
    auto* made = new TestWnd;
    ASSERT_TRUE(made->CreateWnd(kStdWndTitle, 0, RECT { 10, 10, 310, 210 }));
    // The mask checks that each bit of kStyle is set and lets further style bits pass.
    EXPECT_EQ(made->GetStyle() & CStdWnd::kStyle, CStdWnd::kStyle);
    EXPECT_FALSE(made->IsOpen());
    EXPECT_EQ(made->GetMDIFrame(), main);
    CString title;
    made->GetWindowText(title);
    EXPECT_STREQ(title, "Chord Window");
    const RECT limits = made->GetSizeLimits();
    EXPECT_EQ(limits.left, 100);
    EXPECT_EQ(limits.top, 100);
    EXPECT_EQ(limits.right, GetSystemMetrics(SM_CXMAXIMIZED));
    // The largest height is 24 pixels below the system's maximised height, while the width is used
    // in full.
    EXPECT_EQ(limits.bottom, GetSystemMetrics(SM_CYMAXIMIZED) - 24);
}

TEST_F(StdWndTest, ClosingHidesAndShowingBringsBackTheSameWindowAndContents)
{
    Make(0, 0, 0, 0);
    // A document window beside it takes over when it hides.
    auto* other = new CMDIChildWnd;
    ASSERT_TRUE(
        other->Create(nullptr, "Score", WS_CHILD | WS_OVERLAPPEDWINDOW, RECT { 0, 0, 300, 200 }, main, nullptr));
    // Shown before the tool window is shown again, so that the tool window is the active one and
    // this one is next in line when it closes.
    other->ShowWindow(SW_SHOW);
    wnd->ShowWnd();
    const HWND hwnd = wnd->m_hWnd;
    EXPECT_TRUE(wnd->IsOpen());
    EXPECT_EQ(main->MDIGetActive(), wnd);

    wnd->SendMessage(WM_CLOSE);
    wintest::PumpPending();
    // An assertion and not an expectation, as the steps after it go on using the window.
    ASSERT_TRUE(IsWindow(hwnd)) << "closing only hides";
    EXPECT_FALSE(wnd->IsOpen());
    EXPECT_EQ(main->MDIGetActive(), other) << "the next window is active";

    wnd->ShowWnd();
    EXPECT_TRUE(wnd->IsOpen());
    // The same handle as before closing, so the window was hidden and shown and not created a
    // second time.
    EXPECT_EQ(wnd->m_hWnd, hwnd);
    EXPECT_EQ(main->MDIGetActive(), wnd);
    ASSERT_EQ(wnd->GetDlgItem(AFX_IDW_PANE_FIRST), view);
    EXPECT_EQ(view->contents, "chords");
    EXPECT_EQ(view->GetContentRect().bottom, 3000);
}

TEST_F(StdWndTest, KeysBecomeCharactersForTheFrameAndPageKeysScrollTheView)
{
    Make(0, 0, 0, 0);
    struct Case {
        const char* name;
        bool inView;
        int key;
        std::vector<UINT> chars;
        LONG scrollAfter; // the view's vertical position, which starts at 400
    };
    // The same key acts by where the focus is. Arrows and Delete become characters 28 to 31 and 8
    // from either window. Home, End and the page keys scroll when the view has the focus, and
    // become 1, 4, 11 and 12 when the frame has it. F2 does neither.
    const Case cases[] = {
        { "Delete in the view", true, VK_DELETE, { 8 }, 400 },
        { "arrows in the view", true, VK_LEFT, { 28 }, 400 },
        { "up in the view", true, VK_UP, { 30 }, 400 },
        { "right in the view", true, VK_RIGHT, { 29 }, 400 },
        { "down in the view", true, VK_DOWN, { 31 }, 400 },
        { "Home in the view", true, VK_HOME, {}, 0 },
        { "End in the view", true, VK_END, {}, -1 },
        { "Page Down in the view", true, VK_NEXT, {}, 700 },
        { "Page Up in the view", true, VK_PRIOR, {}, 100 },
        { "F2 in the view", true, VK_F2, {}, 400 },
        { "Home in the frame", false, VK_HOME, { 1 }, 400 },
        { "End in the frame", false, VK_END, { 4 }, 400 },
        { "Page Up in the frame", false, VK_PRIOR, { 11 }, 400 },
        { "Page Down in the frame", false, VK_NEXT, { 12 }, 400 },
        { "Delete in the frame", false, VK_DELETE, { 8 }, 400 },
        { "left in the frame", false, VK_LEFT, { 28 }, 400 },
        { "F2 in the frame", false, VK_F2, {}, 400 },
    };
    // The end of the range depends on the view's height, so the table writes -1 for it. It must be
    // well above 700, or Page Down from 400 would be cut short.
    const LONG limit = view->GetScrollLimit(SB_VERT);
    ASSERT_GT(limit, 1000);
    for (const Case& c : cases) {
        // Each case starts again at 400, from where one page of 300 leads to 700 or 100 without
        // meeting either end.
        view->ScrollToPoint(POINT { 0, 400 });
        wnd->chars.clear();
        (c.inView ? static_cast<CWnd*>(view) : static_cast<CWnd*>(wnd))->SetFocus();
        ScriptedInput().Key(c.key);
        Pump();
        EXPECT_EQ(wnd->chars, c.chars) << c.name;
        EXPECT_EQ(view->GetScrollPosition().y, c.scrollAfter < 0 ? limit : c.scrollAfter) << c.name;
    }
    // A typed character reaches the frame from the view too.
    view->SetFocus();
    wnd->chars.clear();
    ScriptedInput().Type("a");
    Pump();
    EXPECT_EQ(wnd->chars, std::vector<UINT>({ 'a' }));

    // While a number entry is under way, the frame's characters go to it.
    g_activeNumeric = &numeric;
    wnd->chars.clear();
    wnd->SetFocus();
    ScriptedInput().Key(VK_HOME).Type("7");
    Pump();
    // Home has already become character 1 when it gets here, so the entry receives the same codes
    // the frame would have had.
    EXPECT_EQ(numeric.keys, std::vector<UINT>({ 1, '7' }));
    EXPECT_TRUE(wnd->chars.empty());
}

TEST_F(StdWndTest, ClicksAndPaintingAreInContentCoordinates)
{
    Make(0, 0, 0, 0);
    view->ScrollToPoint(POINT { 200, 50 });
    // The sums below depend on this position: a click at (10, 10) in the view is (210, 60) in the
    // content.
    ASSERT_EQ(view->GetScrollPosition(), CPoint(200, 50));
    g_activeNumeric = &numeric;
    ScriptedInput().Click(view->m_hWnd, 10, 10);
    Pump();
    ASSERT_EQ(view->clicks.size(), 1u);
    EXPECT_EQ(view->clicks[0].x, 210);
    EXPECT_EQ(view->clicks[0].y, 60);
    EXPECT_EQ(view->fontAtClick, GetDefaultFonts().label) << "clicks find the label font selected";
    EXPECT_EQ(g_clickCount, 1);
    EXPECT_EQ(g_activeNumeric, nullptr) << "a click ends the number entry";
    // Follows without a wait and at the same place, so it counts as the second press of a double
    // click.
    ScriptedInput().Click(view->m_hWnd, 10, 10);
    Pump();
    EXPECT_EQ(g_clickCount, 2) << "the second press is a double click";
    EXPECT_EQ(view->clicks.size(), 2u);
    ScriptedInput().Wait(1000).Click(view->m_hWnd, 10, 10, VK_RBUTTON);
    Pump();
    EXPECT_EQ(view->clicks.size(), 2u) << "the right button is ignored";

    // A content rectangle made invalid is drawn where the scroll position puts it.
    view->UpdateWindow();
    view->drawn.clear();
    {
        // Paints the whole view white behind its back. Whatever is white afterwards was not
        // redrawn, which makes the extent of the next update visible. The block releases the
        // context before the update.
        CClientDC dc(view);
        RECT client;
        view->GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
    }
    // With the view scrolled to (200, 50) this covers 10 to 50 in both directions in the window.
    RECT content { 210, 60, 250, 100 };
    view->InvalidateDocRect(&content);
    EXPECT_EQ(content.left, 210) << "the caller's rectangle comes back unchanged";
    view->UpdateWindow();
    ASSERT_EQ(view->drawn.size(), 1u);
    // The update reaches DrawArea converted back to content coordinates, so it equals the
    // rectangle passed in and not its place in the window.
    EXPECT_EQ(view->drawn[0].left, 210);
    EXPECT_EQ(view->drawn[0].top, 60);
    EXPECT_EQ(view->drawn[0].right, 250);
    EXPECT_EQ(view->drawn[0].bottom, 100);
    EXPECT_EQ(GetWindowImagePixel(view->m_hWnd, 10, 10), kAreaColour);
    // Right and bottom edges are exclusive: pixel 49 is the last one drawn and pixel 50 is still
    // white.
    EXPECT_EQ(GetWindowImagePixel(view->m_hWnd, 49, 49), kAreaColour);
    EXPECT_EQ(GetWindowImagePixel(view->m_hWnd, 50, 50), RGB(255, 255, 255));
    EXPECT_EQ(GetWindowImagePixel(view->m_hWnd, 9, 9), RGB(255, 255, 255));
}

TEST_F(StdWndTest, TrackingStopsAtTheLimits)
{
    const int maxWidth = GetSystemMetrics(SM_CXMAXIMIZED), maxHeight = GetSystemMetrics(SM_CYMAXIMIZED) - 24;
    struct Case {
        const char* name;
        RECT limits; // empty: the base's
        SIZE asked;
        SIZE got;
    };
    // Each direction is held to its limits by itself. Limits of 150 to 320 by 120 to 260 turn 600
    // x 600 into 320 x 260 and 100 x 100 into 150 x 120. Limits larger than the screen's are cut
    // to the base's maximum.
    const Case cases[] = {
        { "too small", {}, { 50, 60 }, { 100, 100 } },
        { "within", {}, { 300, 200 }, { 300, 200 } },
        { "too large", {}, { 5000, 5000 }, { maxWidth, maxHeight } },
        { "own limits, too large", { 150, 120, 320, 260 }, { 600, 600 }, { 320, 260 } },
        { "own limits, too small", { 150, 120, 320, 260 }, { 100, 100 }, { 150, 120 } },
        { "own limits beyond the screen", { 150, 120, 9000, 9000 }, { 9000, 9000 }, { maxWidth, maxHeight } },
    };
    for (const Case& c : cases) {
        Make(0, 0, 0, 0, c.limits);
        wnd->MoveWindow(0, 0, c.asked.cx, c.asked.cy);
        RECT r;
        wnd->GetWindowRect(&r);
        EXPECT_EQ(r.right - r.left, c.got.cx) << c.name;
        EXPECT_EQ(r.bottom - r.top, c.got.cy) << c.name;
        // Make puts a new window into the same pointers, so the old one has to be destroyed while
        // it can still be reached.
        wnd->DestroyWindow();
    }
}

TEST_F(StdWndTest, AZeroWidthOrHeightLeavesThatEdgeToTheFramesLayout)
{
    struct Case {
        const char* name;
        int width, height;
        bool rightFollows, bottomFollows;
    };
    const Case cases[] = {
        { "both zero", 0, 0, true, true },
        { "fixed width", 120, 0, false, true },
        { "fixed size", 120, 80, false, false },
    };
    for (const Case& c : cases) {
        Make(10, 20, c.width, c.height);
        // Two sizes are needed to tell the kinds of edge apart: one left to the layout moves with
        // the client area, a fixed one stays where it was.
        for (SIZE size : { SIZE { 400, 300 }, SIZE { 500, 360 } }) {
            wnd->MoveWindow(0, 0, size.cx, size.cy);
            RECT client;
            wnd->GetClientRect(&client);
            const RECT r = ViewRect();
            EXPECT_EQ(r.left, 10) << c.name;
            EXPECT_EQ(r.top, 20) << c.name;
            // A fixed width of 120 from x 10 ends at 130 at both sizes. With zero the edge is the
            // client's right side, whatever the size.
            EXPECT_EQ(r.right, c.rightFollows ? client.right : 10 + c.width) << c.name << " at " << size.cx;
            // The same for the height: 80 from y 20 ends at 100, and zero reaches down to the
            // client's bottom.
            EXPECT_EQ(r.bottom, c.bottomFollows ? client.bottom : 20 + c.height) << c.name << " at " << size.cy;
        }
        wnd->DestroyWindow();
    }
}
