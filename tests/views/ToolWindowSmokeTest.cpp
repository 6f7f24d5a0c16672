// Smoke test under a real X server: an MDI frame with a tool window holding a standard view (a small track table),
// and a document window split three by two with a layout hook that widens the scroll bars and puts four zoom
// check buttons beside them (one checked, one disabled), an empty corner pane and simple drawn panes. A
// screenshot is left in the build folder for people to look at. Run normally, the test starts itself again under
// xvfb-run; it is skipped where xvfb-run is missing.
#include "tests/app/AppTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/CChkBit.h"
#include "views/CEmptyPaneView.h"
#include "app/CSplitterWndEx.h"
#include "app/CStdView.h"
#include "app/CStdWnd.h"
#include "app/PerformanceViewLabelFont.h"
#include "draw/DrawContext.h"
#include "foundation/SysColorBitmap.h"
#include "platform/app/CMDIFrameWnd.h"
#include "platform/app/CPaintDC.h"
#include "platform/app/CWinApp.h"
#include "platform/app/PlatformInfo.h"
#include "platform/res/StringTable.h"
#include "platform/win/Painting.h"
#include "tests/support/XServerRun.h"

using namespace apptest;

namespace {

// The test appends a string table row with this same number and the text "Tracks", then passes the
// constant to CreateWnd, so the number has to change in both places.
constexpr UINT kTitle = 29811;
// RegisterZoomPicture stores its bitmaps under these two ids and CreateButton is given the same
// ids, which is how each button gets its glyph.
constexpr UINT kZoomIn = 9511;
constexpr UINT kZoomOut = 9512;

// Resolving the running executable puts the picture beside the test binary whatever the working
// directory is. The run that starts the X server and the run inside it therefore name the same
// file.
std::filesystem::path ToolWindowShotPath()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path() / "smoke-tool-windows.png";
}

// A 12 x 12 zoom glyph on light grey: a black plus or minus with a dark grey shadow.
void RegisterZoomPicture(UINT id, bool plus)
{
    HBITMAP bitmap = CreateImageBitmap(12, 12);
    const BitmapPixels px = GetBitmapPixels(bitmap);
    auto put = [&](int x, int y, COLORREF c) {
        // A COLORREF keeps red in its low byte, while these pixels hold alpha, red, green and blue
        // from the top byte down, so the channels are repacked and alpha is set to opaque. The
        // light grey of 192 becomes 0xFFC0C0C0. The stride counts pixels, not bytes.
        px.bits[y * px.stride + x] = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    };
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            put(x, y, RGB(192, 192, 192));
    // Both strokes grow in one loop so that black wins where they cross. The upright's shadow
    // reaches (7, 5) at i = 4 and the level stroke paints it black at i = 7; likewise (5, 7) is
    // first shadow, then black. The shadow's furthest pixel is 10, inside the 12-pixel square.
    for (int i = 2; i < 10; ++i) {
        put(i + 1, 7, RGB(128, 128, 128));
        put(i, 5, RGB(0, 0, 0));
        put(i, 6, RGB(0, 0, 0));
        if (plus) {
            put(7, i + 1, RGB(128, 128, 128));
            put(5, i, RGB(0, 0, 0));
            put(6, i, RGB(0, 0, 0));
        }
    }
    RegisterBitmapResource(id, bitmap);
    DeleteObject(bitmap);
}

// Only the font is put back; the transparent mode and the text colour stay set on the DC. The
// position follows the DC's text alignment, so callers set TA_LEFT and TA_TOP first.
void DrawLabel(CDC* dc, int x, int y, const char* text, COLORREF colour = GetSysColor(COLOR_BTNTEXT))
{
    HGDIOBJ old = dc->SelectObject(PerformanceViewLabelFont());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(colour);
    dc->TextOut(x, y, text, static_cast<int>(std::strlen(text)));
    dc->SelectObject(old);
}

// The tool window's view: a table of tracks in content coordinates.
class TrackTable : public CStdView {
public:
    // Only the background fill is limited to the update area; the heading, all 40 rows and the
    // rules are drawn on each call. The sizes here must agree with the content rectangle the test
    // sets, 600 by 658.
    void DrawArea(const RECT& update) override
    {
        CDC* dc = GetDrawDC();
        RECT fill = update;
        dc->FillSolidRect(&fill, RGB(255, 255, 255));
        static const char* const names[] = { "Flute",    "Oboe",      "Clarinet", "Bassoon", "Horn", "Trumpet",
                                             "Violin I", "Violin II", "Viola",    "Cello",   "Bass", "Timpani" };
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        dc->FillSolidRect(0, 0, 600, 18, GetSysColor(COLOR_BTNFACE));
        DrawLabel(dc, 6, 2, "#");
        DrawLabel(dc, 30, 2, "Name");
        DrawLabel(dc, 140, 2, "Ch");
        DrawLabel(dc, 180, 2, "Patch");
        for (int row = 0; row < 40; ++row) {
            // The heading takes 18 pixels and each row 16, so the last row, 39, starts at 642 and
            // its separator lies at 657, the last line of the content.
            const int y = 18 + row * 16;
            char number[16];
            std::snprintf(number, sizeof number, "%d", row + 1);
            DrawLabel(dc, 6, y + 1, number);
            DrawLabel(dc, 30, y + 1, names[row % 12]);
            char channel[16];
            // Channels run from 1 to 16 and start over: row 15 shows 16 and row 16 shows 1.
            std::snprintf(channel, sizeof channel, "%d", row % 16 + 1);
            DrawLabel(dc, 140, y + 1, channel);
            DrawLabel(dc, 180, y + 1, row % 3 ? "Strings" : "Grand Piano");
            dc->FillSolidRect(0, y + 15, 600, 1, RGB(210, 210, 210));
        }
        // These come after the heading strip is filled, since they run through it from the top;
        // each stands six pixels left of its column's text.
        for (int x : { 24, 134, 174 })
            dc->FillSolidRect(x, 0, 1, 18 + 40 * 16, RGB(210, 210, 210));
    }
};

// A pane that paints one of the piano roll's looks.
class CRollPane : public CView {
    DECLARE_DYNCREATE(CRollPane)
public:
    // The splitter makes panes from their runtime class, with no argument to say which look is
    // wanted, so it is assigned after creation. Until then 0 falls to the default case and nothing
    // is painted.
    int look { 0 };
    void OnDraw(CDC* dc) override
    {
        RECT client;
        GetClientRect(&client);
        dc->SetTextAlign(TA_LEFT | TA_TOP);
        switch (look) {
        case 1: // time ruler
            dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
            // The 96-pixel step is the one the notes look uses for its vertical lines, so the
            // marks meet those lines in the column they share.
            for (int m = 0; m * 96 < client.right; ++m) {
                dc->FillSolidRect(m * 96, client.bottom - 12, 1, 12, RGB(0, 0, 0));
                char text[16];
                std::snprintf(text, sizeof text, "%d", m + 1);
                DrawLabel(dc, m * 96 + 3, 2, text);
            }
            break;
        case 2: // keyboard
            for (int k = 0; k * 8 < client.bottom; ++k) {
                // Rows go down in pitch from note 11 of the octave: k = 0 gives 11, k = 1 gives
                // 10, a black key, and k = 12 gives 11 again. The 8-pixel rows match the lines of
                // the notes look.
                const int note = 11 - k % 12;
                const bool black = note == 1 || note == 3 || note == 6 || note == 8 || note == 10;
                dc->FillSolidRect(0, k * 8, client.right, 8, RGB(255, 255, 255));
                if (black)
                    dc->FillSolidRect(0, k * 8, client.right * 2 / 3, 8, RGB(0, 0, 0));
                // Drawn last so that the line between keys also crosses the black ones.
                dc->FillSolidRect(0, k * 8 + 7, client.right, 1, RGB(160, 160, 160));
            }
            break;
        case 3: // notes
            dc->FillSolidRect(&client, RGB(255, 255, 239));
            for (int y = 0; y < client.bottom; y += 8)
                dc->FillSolidRect(0, y, client.right, 1, RGB(225, 225, 215));
            for (int x = 0; x < client.right; x += 96)
                dc->FillSolidRect(x, 0, 1, client.bottom, RGB(170, 170, 170));
            for (int n = 0; n < 12; ++n)
                dc->FillSolidRect(20 + n * 40, 8 + (n * 37) % 100, 34, 7, RGB(40, 90, 200));
            break;
        case 4: // controller label
            dc->FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
            DrawLabel(dc, 6, 4, "Velocity");
            break;
        case 5: // controller values
            dc->FillSolidRect(&client, RGB(255, 255, 255));
            for (int n = 0; n < 12; ++n) {
                // The modulus keeps a bar within its pane: at 100 pixels high it is 88, so n = 4
                // gives 10 + 92 % 88 = 14, and no bar can pass 97. A pane of 12 pixels or less
                // uses 1, which avoids a zero or negative divisor. The horizontal positions are
                // those of the blocks in the notes look.
                const int h = 10 + (n * 23) % (client.bottom > 12 ? client.bottom - 12 : 1);
                dc->FillSolidRect(20 + n * 40, client.bottom - h, 4, h, RGB(40, 140, 60));
            }
            break;
        default:
            break;
        }
    }
};
IMPLEMENT_DYNCREATE(CRollPane, CView)

// The split document window: zoom buttons beside its note row's and note column's scroll bars.
class RollWnd : public CMDIChildWnd, public CSplitterWndEx::IRecalcLayoutHook {
public:
    CSplitterWndEx splitter { this };
    // Buttons 0 and 1 go with the vertical bar, 2 and 3 with the horizontal one; in each pair the
    // first zooms in and sits at the far end.
    CChkBit buttons[4] { CChkBit(0), CChkBit(0), CChkBit(0), CChkBit(0) }; // 101, 102, 103, 104

    int GetHScrollHeight() override { return 18; }
    int GetVScrollWidth() override { return 18; }
    // Cuts two squares off the end of each scroll bar and puts the buttons there. Bar lengths are
    // read afresh on each call, so this counts on the splitter having laid the bars out at full
    // length beforehand; otherwise they would shrink again each time.
    void OnRecalcLayout(CSplitterWndEx* s) override
    {
        // The splitter exists before the buttons do, so a layout in between has nothing to place.
        if (!buttons[0].m_hWnd)
            return;
        auto rectOf = [&](HWND hwnd) {
            RECT r;
            ::GetWindowRect(hwnd, &r);
            // GetWindowRect answers in screen coordinates, but the bars and buttons are moved in
            // those of their parent, the splitter.
            s->ScreenToClient(&r);
            return r;
        };
        HWND vertical = ::GetDlgItem(s->m_hWnd, 0xEA11);
        RECT v = rectOf(vertical);
        const int w = v.right - v.left;
        // A bar 18 wide and 260 high is cut to 224, with the buttons at 224 and 242. One shorter
        // than two squares keeps its length, and its buttons are not moved.
        if (2 * w <= v.bottom - v.top) {
            ::MoveWindow(vertical, v.left, v.top, w, v.bottom - v.top - 2 * w, TRUE);
            buttons[1].MoveWindow(v.left, v.bottom - 2 * w, w, w);
            buttons[0].MoveWindow(v.left, v.bottom - w, w, w);
        }
        HWND horizontal = ::GetDlgItem(s->m_hWnd, 0xEA01);
        RECT h = rectOf(horizontal);
        const int hh = h.bottom - h.top;
        if (2 * hh <= h.right - h.left) {
            ::MoveWindow(horizontal, h.left, h.top, h.right - h.left - 2 * hh, hh, TRUE);
            buttons[3].MoveWindow(h.right - 2 * hh, h.top, hh, hh);
            buttons[2].MoveWindow(h.right - hh, h.top, hh, hh);
        }
    }
};

// The suite name is also the filter handed to RunUnderXServer, so renaming it means changing that
// string too.
class ToolWindowSmoke : public AppTest {};

} // namespace

TEST_F(ToolWindowSmoke, ScreenshotOfAToolWindowAndASplitWindowWithCheckButtons)
{
    // The ordinary run only starts the second one and returns; everything below happens in the
    // process under the X server.
    if (!InsideXServerRun()) {
        RunUnderXServer("ToolWindowSmoke.*", ToolWindowShotPath());
        return;
    }
    ASSERT_EQ(PlatformGuiName(), "xcb");
    UseRealClock();
    const EmbeddedResource* strings = FindEmbeddedResource("strings.txt");
    ASSERT_NE(strings, nullptr);
    std::string table(reinterpret_cast<const char*>(strings->data), strings->size);
    // The leading line break keeps the new row separate even if the embedded text does not end in
    // one. The table has to be set before the tool window is created with this title.
    table += "\n29811\tTracks\n";
    SetStringTableText(table.c_str(), table.size());
    RegisterZoomPicture(kZoomIn, true);
    RegisterZoomPicture(kZoomOut, false);

    CWinApp app("Brevano Smoke");
    auto* main = new CMDIFrameWnd;
    ASSERT_TRUE(main->Create(nullptr, "Brevano", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(20, 20, 820, 560)));
    app.m_pMainWnd = main;

    // The tool window with its view below a strip the frame leaves free.
    auto* tools = new CStdWnd;
    ASSERT_TRUE(tools->CreateWnd(kTitle, 0, RECT { 8, 8, 300, 400 }));
    auto* view = new TrackTable;
    ASSERT_TRUE(view->CreateChildPane(tools, 0, 0, 0, 0));
    // The content is larger than the 292 by 392 window both ways, so the view has something to
    // scroll in each direction.
    view->SetContentRect(RECT { 0, 0, 600, 18 + 40 * 16 });
    tools->RecalcLayout();

    // The split window.
    auto* roll = new RollWnd;
    ASSERT_TRUE(
        roll->Create(nullptr, "Graphic", WS_CHILD | WS_OVERLAPPEDWINDOW, RECT { 310, 8, 770, 470 }, main, nullptr));
    CSplitterWndEx& splitter = roll->splitter;
    ASSERT_TRUE(splitter.CreateStatic(roll, 3, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
    const int looks[3][2] = { { 0, 1 }, { 2, 3 }, { 4, 5 } };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            // The corner pane is of another class, so the cast below must skip it, and the 0 in
            // the looks table only fills its place.
            const CRuntimeClass* cls = r == 0 && c == 0 ? RUNTIME_CLASS(CEmptyPaneView) : RUNTIME_CLASS(CRollPane);
            ASSERT_TRUE(splitter.CreateView(r, c, cls, SIZE { 1, r == 0 ? 26 : 150 }, nullptr));
            if (r || c)
                static_cast<CRollPane*>(splitter.GetPane(r, c))->look = looks[r][c];
        }
    splitter.GetPane(0, 0)->SetWindowText("C4  64");
    splitter.SetColumnInfo(0, 70, 20);
    splitter.SetRowInfo(0, 26, 10);
    splitter.SetRowInfo(1, 260, 10);
    const UINT ids[4] = { 101, 102, 103, 104 };
    const UINT pictures[4] = { kZoomIn, kZoomOut, kZoomIn, kZoomOut };
    for (int i = 0; i < 4; ++i) {
        // The empty rectangle is enough because OnRecalcLayout gives the buttons their place and
        // size. Their parent must be the splitter, whose coordinates that method uses.
        ASSERT_TRUE(roll->buttons[i].CreateButton("", WS_CHILD | WS_VISIBLE | WS_BORDER, RECT {}, &splitter, ids[i],
                                                  static_cast<int>(pictures[i])));
        roll->buttons[i].SetAutoRepeat(TRUE);
    }
    roll->buttons[2].SetCheck(TRUE);
    roll->buttons[1].EnableWindow(FALSE);
    // With all four buttons made, these layouts are the ones that can place them and apply the row
    // and column sizes set above.
    roll->RecalcLayout();
    splitter.RecalcLayout();

    tools->ShowWnd();
    roll->ShowWindow(SW_SHOW);
    roll->MDIActivate();
    ASSERT_TRUE(WaitUntilShownOnScreen(main->m_hWnd, 200));
    // The results are ignored here: the window has already been shown, and these rounds only let
    // pending messages and painting finish before the picture is taken.
    for (int i = 0; i < 3; ++i) {
        wintest::PumpPending();
        WaitUntilShownOnScreen(main->m_hWnd, 20);
    }
    EXPECT_TRUE(SaveScreenshot(main->m_hWnd, ToolWindowShotPath().c_str()));
    main->DestroyWindow();
    // The application object outlives the frame until the end of the test, so it must not keep a
    // pointer to the destroyed window.
    app.m_pMainWnd = nullptr;
    wintest::PumpPending();
}
