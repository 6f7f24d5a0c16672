// The score view's tiles as documents of many shapes open in it: blocks of at most 30000 pixels, parked panes,
// one page at a time, no pages; keys the view turns into scrolls and document keys; zoom and arrangement
// commands; the transient marks drawn and taken away without repainting the page.
#include "tests/app/ScoreWindowSupport.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/commdlg/MessageBox.h"
#include "platform/dlg/CDialog.h"
#include "platform/shell/SystemMetrics.h"
#include "platform/win/WinMessages.h"

using namespace scorewin;

namespace {

// Fixture with one extra check for the tests that scroll. The rectangles are in view coordinates,
// so a pane's position changes as the view scrolls, and the check has to be repeated after each
// step.
class ViewTiles : public ScoreWindowTest {
protected:
    // Every shown pane lies within 30000 pixels of the view's origin; every hidden one is off screen.
    static void ExpectNearOrigin(CVesView* view, const std::string& where)
    {
        for (int i = 0; i < view->GetPaneCount(); ++i) {
            CPagePane* pane = view->GetPagePane(i);
            const RECT r = PaneRect(view, pane);
            if (pane->IsWindowVisible()) {
                // Only the bottom edge gets 1000 pixels more: a tile that starts right at the
                // limit still has its height below it. With the 800 pixel tiles of the long score,
                // a top of 30000 gives a bottom of 30800.
                EXPECT_LE(std::abs(r.left), 30000) << where << " pane " << i;
                EXPECT_LE(std::abs(r.top), 30000) << where << " pane " << i;
                EXPECT_LE(std::abs(r.bottom), 30000 + 1000) << where << " pane " << i;
            } else {
                // The window's visibility and the pane's own answer must agree; a hidden pane that
                // still reports itself as showing fails here.
                EXPECT_FALSE(pane->IsShowing()) << where << " pane " << i;
            }
        }
    }
};

} // namespace

TEST_F(ViewTiles, BlocksOfPagesFollowThePageSizeAndArrangement)
{
    struct Case {
        const char* name;
        int pages;
        int width;
        int height;
        // 0 is one page at a time, 1 side by side, 2 one below the other.
        int arrangement;
        int pagesPerBlock;
        int panes;
    };
    // A block holds 30000 / (page extent + 6) - 2 pages, and at least one. For 700 wide pages that
    // is 30000 / 706 = 42, less 2 = 40. For 10001 wide pages the quotient is 2 and the result 0,
    // so the expected count is raised to 1. A score without pages still has one pane.
    const Case cases[] = {
        { "10 pages of 700 side by side", 10, 700, 120, 1, 40, 10 },
        { "pages wider than 10000 pixels", 3, 10001, 40, 1, 1, 3 },
        { "pages one below the other", 5, 100, 300, 2, 30000 / 306 - 2, 5 },
        { "one page at a time", 4, 100, 100, 0, 1, 4 },
        { "no pages", 0, 100, 100, 2, 30000 / 106 - 2, 1 },
    };
    for (const Case& c : cases) {
        auto source = PagesDocument(c.pages);
        CVesDoc* doc = Open(*source, c.arrangement, 100, c.width, c.height);
        // ASSERT ends the whole test, not just this case, because the lines after it use the
        // pointer.
        ASSERT_NE(doc, nullptr) << c.name;
        CVesView* view = doc->GetView();
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->GetPagesPerBlock(), c.pagesPerBlock) << c.name;
        EXPECT_EQ(view->GetPaneCount(), c.panes) << c.name;
        EXPECT_EQ(view->GetCurrentBlock(), 0) << c.name;
        for (int i = 0; i < view->GetPaneCount(); ++i) {
            const RECT r = PaneRect(view, view->GetPagePane(i));
            const bool single = c.arrangement == 0;
            // Tiles start 6 pixels in and follow each other at page extent + 6. The third 10001
            // wide page is expected at 6 + 2 * 10007 = 20020 and visible, although a block holds
            // one page there: a pane beyond the current block is not hidden for that reason alone.
            const int step = single ? 0 : i * ((c.arrangement == 1 ? c.width : c.height) + 6);
            EXPECT_EQ(r.left, 6 + (c.arrangement == 1 ? step : 0)) << c.name << " pane " << i;
            EXPECT_EQ(r.top, 6 + (c.arrangement == 2 ? step : 0)) << c.name << " pane " << i;
            // In one-page mode the panes share the place at 6, 6 and only pane 0 is visible. The
            // comparison with FALSE turns the BOOL into a bool, so that both sides have the same
            // type.
            EXPECT_EQ(view->GetPagePane(i)->IsWindowVisible() != FALSE, !single || i == 0) << c.name << " pane " << i;
        }
        // Closed here so that the document is gone before its source leaves scope and the next
        // case opens its own.
        doc->OnCloseDocument();
    }
}

TEST_F(ViewTiles, ScrollingSideBySideInsideOneBlockMovesTheWindowContents)
{
    auto source = PagesDocument(10);
    // Ten pages fit in a block of 40, so no scroll position can change the block, and the tiles
    // have to move by exactly the scrolled distance.
    CVesDoc* doc = Open(*source, 1, 100, 700, 120);
    CVesView* view = doc->GetView();
    SizeView(doc, 600, 300);
    const RECT before = PaneRect(view, view->GetPagePane(3));
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    // The view starts at 0, so the new position is also the distance moved. Pane 3 starts at 6 + 3
    // * 706 = 2124.
    const int moved = view->GetScrollPosition().x;
    ASSERT_GT(moved, 0);
    EXPECT_EQ(view->GetCurrentBlock(), 0);
    const RECT after = PaneRect(view, view->GetPagePane(3));
    EXPECT_EQ(after.left, before.left - moved) << "the tiles moved with the contents";
}

TEST_F(ViewTiles, A120PageScoreAt200PercentScrolledTopToBottomKeepsEveryShownPaneNearTheOrigin)
{
    auto source = PagesDocument(120);
    // The page size is given at 100 %: 400 high becomes 800 at 200 %, which makes a pitch of 806.
    // The 120 pages are then more than 96000 pixels tall, far past what one block may span.
    CVesDoc* doc = Open(*source, 2, 200, 60, 400);
    CVesView* view = doc->GetView();
    SizeView(doc, 300, 500);
    ASSERT_EQ(view->GetPaneCount(), 120);
    // 30000 / 806 is 37, less 2 is 35 pages a block.
    EXPECT_EQ(view->GetPagesPerBlock(), 30000 / 806 - 2);
    int blocksSeen = 0;
    int lastBlock = view->GetCurrentBlock();
    int steps = 0;
    // Pages down until the position stops changing, which marks the bottom; the number of steps
    // need not be known beforehand.
    for (;;) {
        const int y = view->GetScrollPosition().y;
        view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
        if (view->GetScrollPosition().y == y)
            break;
        ++steps;
        // Counts changes of block, not blocks, so the starting block is not included: 35 + 35 + 35
        // + 15 pages give four blocks and three changes.
        if (view->GetCurrentBlock() != lastBlock) {
            ++blocksSeen;
            lastBlock = view->GetCurrentBlock();
        }
        ExpectNearOrigin(view, "step " + std::to_string(steps));
        // The checks in the helper do not stop the test by themselves; without this return one
        // misplaced pane would be reported again at each further step.
        if (HasFailure())
            return;
    }
    EXPECT_EQ(blocksSeen, 3) << "120 pages of 35 a block lie in four blocks";
    // The last page is on screen at the bottom.
    CPagePane* last = view->GetPagePane(119);
    EXPECT_TRUE(last->IsShowing());
    RECT client;
    view->GetClientRect(&client);
    const RECT r = PaneRect(view, last);
    EXPECT_LE(r.bottom, client.bottom);
    EXPECT_GT(r.bottom, 0);
    // The document looks a pane up by page number and gives nullptr for a page that is not on
    // show, while the view's function of the same name takes a pane index and returns parked panes
    // as well.
    EXPECT_EQ(doc->GetPagePane(119), last);
    EXPECT_EQ(doc->GetPagePane(0), nullptr) << "page 0 is parked far above";
}

TEST_F(ViewTiles, SinglePageGoToPageRenumbersPaneZero)
{
    auto source = PagesDocument(4);
    CVesDoc* doc = Open(*source, 0, 100, 100, 100);
    CVesView* view = doc->GetView();
    // In one-page mode the view does not scroll to another page or switch panes: pane 0 takes on
    // the new page number and the position stays at 0, 0.
    doc->GoToPage(2);
    EXPECT_EQ(view->GetPagePane(0)->GetPageNumber(), 2);
    EXPECT_EQ(doc->GetCursor().page, 2);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    EXPECT_EQ(doc->GetPagePane(2), view->GetPagePane(0));
    // Pane 1 still exists in the view, but it is hidden, so the document finds no pane for page 1.
    EXPECT_EQ(doc->GetPagePane(1), nullptr);
    // Pages run from 0 to 3. A number outside that range leaves the cursor where it was instead of
    // being clamped to the last page.
    doc->GoToPage(9);
    EXPECT_EQ(doc->GetCursor().page, 2) << "a page the score does not have is ignored";
}

TEST_F(ViewTiles, KeysScrollAndReachTheDocumentAsCharacterCodes)
{
    auto source = PagesDocument(6);
    // auto keeps the type that Open returns, whose record of received keys is read below.
    auto* doc = Open(*source, 2, 100, 100, 300);
    CVesView* view = doc->GetView();
    SizeView(doc, 200, 200);
    view->SetFocus();
    // The cursor starts away from bar 0 so that the check after Home can tell a reset cursor from
    // one that was not touched.
    doc->SetCursorBar(4, FALSE);
    ScriptedInput().Key(VK_END).Run();
    apptest::Pump();
    EXPECT_EQ(view->GetScrollPosition().y, view->GetScrollLimit(SB_VERT));
    ScriptedInput().Key(VK_HOME).Run();
    apptest::Pump();
    EXPECT_EQ(view->GetScrollPosition().y, 0);
    EXPECT_EQ(doc->GetCursor().bar, 0);

    struct KeyCase {
        int key;
        bool keypad;
        // The character code the document is expected to receive, which is not the virtual key:
        // Enter gives 3 from the keypad and 13 from the main keys.
        UINT code;
    };
    const KeyCase keys[] = { { VK_RETURN, true, 3 },
                             { VK_RETURN, false, 13 },
                             { VK_LEFT, false, 28 },
                             { VK_DOWN, false, 31 },
                             { VK_DELETE, false, 8 } };
    for (const KeyCase& k : keys) {
        // Cleared for each key, so the comparison with a one-element list also fails when a key
        // arrives twice or not at all.
        doc->keys.clear();
        ScriptedInput().Key(k.key, k.keypad).Run();
        apptest::Pump();
        EXPECT_EQ(doc->keys, std::vector<UINT> { k.code }) << "key " << k.key << (k.keypad ? " (keypad)" : "");
    }
    // Escape moves nothing in the view; its character is the document's business.
    const CPoint at = view->GetScrollPosition();
    ScriptedInput().Key(VK_ESCAPE).Run();
    apptest::Pump();
    EXPECT_EQ(view->GetScrollPosition(), at);
}

TEST_F(ViewTiles, ZoomAndArrangementCommands)
{
    auto source = PagesDocument(3);
    CVesDoc* doc = Open(*source, 2, 100, 100, 100);
    CVesView* view = doc->GetView();
    struct Step {
        int16_t from;
        UINT command;
        int16_t to;
    };
    // Commands 38007 and 38008 step up and down only from some values: 100 goes to 150 and 150
    // back to 100, while 70, 200 and 250 stay under the first and 50 under the second. The last
    // three commands set a fixed percentage. The command counts as handled even where the zoom
    // stays the same.
    const Step steps[] = {
        { 70, 38007, 70 }, { 100, 38007, 150 }, { 200, 38007, 200 }, { 250, 38007, 250 }, { 150, 38008, 100 },
        { 50, 38008, 50 }, { 100, 38000, 250 }, { 100, 38013, 75 },  { 100, 38011, 50 },
    };
    for (const Step& s : steps) {
        doc->SetZoom(s.from, TRUE);
        EXPECT_TRUE(doc->DoCommand(s.command)) << s.command;
        EXPECT_EQ(doc->GetZoom(), s.to) << "command " << s.command << " at " << s.from << " %";
    }
    // The percentage dialog: a value below the range ends as its bound.
    SetDialogResponder([](const DialogTurn& t) {
        SetDlgItemText(t.hwnd, 3, "5");
        PressDialogButton(t.hwnd, IDOK);
    });
    EXPECT_TRUE(doc->DoCommand(38012));
    EXPECT_EQ(doc->GetZoom(), 10);
    // Removes the responder, so that the next dialog is not answered with the percentage script.
    SetDialogResponder({});
    // The pixel sums below hold only at 100 %, where a page is 100 wide.
    doc->SetZoom(100, TRUE);
    doc->DoCommand(33011); // Allotment: its dialog, cancelled where no user answers
    EXPECT_EQ(doc->GetScreenPageSize().cx, 100);

    ASSERT_TRUE(doc->DoCommand(38005));
    EXPECT_TRUE(doc->IsHorizontalPages());
    EXPECT_EQ(PaneRect(view, view->GetPagePane(2)).left, 6 + 2 * 106);
    SIZE desktop;
    doc->GetDesktopSize(desktop);
    // Three pitches of 106 plus the leading margin give 324 across; the height is one page with a
    // margin on both sides, 6 + 100 + 6 = 112.
    EXPECT_EQ(desktop.cx, 3 * 106 + 6);
    EXPECT_EQ(desktop.cy, 112);
    ASSERT_TRUE(doc->DoCommand(38004));
    EXPECT_TRUE(doc->IsSinglePage());
    EXPECT_FALSE(view->GetPagePane(1)->IsWindowVisible());
    doc->GetDesktopSize(desktop);
    // The width falls from 324 to that of a single page with its margins.
    EXPECT_EQ(desktop.cx, 112);
}

TEST_F(ViewTiles, MarksDrawnTwiceLeaveThePaneAsItWas)
{
    auto source = PagesDocument(2);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    CVesView* view = doc->GetView();
    CPagePane* pane = view->GetPagePane(0);
    doc->SetCursorBar(0, FALSE);
    doc->SetCurrentPane();
    // Flushes pending painting first; otherwise a late paint could change the pixels between two
    // snapshots and look like a leftover mark.
    pane->UpdateWindow();
    const std::vector<COLORREF> page = Snapshot(pane);

    // Each mark is tested the same way: the picture must differ while it is drawn and equal the
    // first snapshot once it is gone, with no repaint in between.
    pane->ToggleCaret();
    EXPECT_TRUE(doc->IsCaretDrawn());
    EXPECT_NE(Snapshot(pane), page) << "the caret shows";
    pane->ToggleCaret();
    EXPECT_FALSE(doc->IsCaretDrawn());
    EXPECT_EQ(Snapshot(pane), page) << "caret";

    // The marker is switched on before it is toggled, and off again afterwards so that it cannot
    // affect the snapshots that follow.
    pane->SetTimeMarker(TRUE);
    pane->ToggleTimeMarker();
    EXPECT_TRUE(doc->IsTimeMarkerDrawn());
    EXPECT_NE(Snapshot(pane), page);
    pane->ToggleTimeMarker();
    EXPECT_EQ(Snapshot(pane), page) << "time marker";
    pane->SetTimeMarker(FALSE);

    pane->SetEntryMarker(POINT { 60, 40 }, 0, 0, 10);
    // Unlike the caret, this mark is told whether to draw or remove. Removing it also resets its
    // bar to -1.
    pane->DrawEntryMarker(TRUE);
    EXPECT_NE(Snapshot(pane), page);
    pane->DrawEntryMarker(FALSE);
    EXPECT_EQ(Snapshot(pane), page) << "entry marker";
    EXPECT_EQ(pane->GetEntryMarkerBar(), -1);

    // A paint takes the caret away: it is not drawn afterwards, and the next blink draws it again.
    pane->ToggleCaret();
    ASSERT_TRUE(doc->IsCaretDrawn());
    pane->Invalidate(TRUE);
    pane->UpdateWindow();
    apptest::Pump();
    // Flag and pixels are checked together: a flag left set after the paint would no longer match
    // the pane, and the next toggle would start from the wrong state.
    EXPECT_FALSE(doc->IsCaretDrawn());
    EXPECT_EQ(Snapshot(pane), page);

    // The caret of a measure on page 1 is not drawn on page 0's pane.
    doc->SetCursorBar(1, FALSE);
    ASSERT_EQ(doc->GetCursor().page, 1);
    // Toggling on a pane that does not show the cursor's page changes neither the flag nor the
    // pixels.
    pane->ToggleCaret();
    EXPECT_FALSE(doc->IsCaretDrawn());
    EXPECT_EQ(Snapshot(pane), page);
}

TEST_F(ViewTiles, TheCaretBlinksFromTheIdleTick)
{
    auto source = PagesDocument(1);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    doc->SetCurrentPane();
    CPagePane* pane = doc->GetCurrentPane();
    ASSERT_NE(pane, nullptr);
    pane->SetCaretEnabled(TRUE);
    // The first tick draws the caret at once. The next one comes with no time passed and must
    // leave it; only after the clock has moved past the blink time does a tick take it away.
    doc->OnIdle();
    EXPECT_TRUE(doc->IsCaretDrawn());
    doc->OnIdle();
    EXPECT_TRUE(doc->IsCaretDrawn()) << "no blink before the blink time";
    AdvanceVirtualClock(CPagePane::kCaretBlinkMs + 20);
    doc->OnIdle();
    EXPECT_FALSE(doc->IsCaretDrawn());
    pane->SetCaretEnabled(FALSE);
    // Time enough for a blink passes again, so only the disabled state can keep the caret from
    // being drawn.
    AdvanceVirtualClock(CPagePane::kCaretBlinkMs + 20);
    doc->OnIdle();
    EXPECT_FALSE(doc->IsCaretDrawn()) << "a disabled caret does not blink";
}

TEST_F(ViewTiles, TheTitleFollowsTheModifiedMark)
{
    auto source = PagesDocument(1);
    CVesDoc* doc = Open(*source, 2, 100, 200, 200);
    CString title;
    doc->GetFrame()->GetWindowText(title);
    // Read before the document is modified; the star is expected in the frame's title only, after
    // this unchanged base.
    const std::string base = static_cast<const char*>(doc->GetBaseTitle());
    EXPECT_EQ(std::string(title), "Score : " + base);
    doc->SetModified(true);
    doc->GetFrame()->GetWindowText(title);
    EXPECT_EQ(std::string(title), "Score : " + base + "*");
    doc->SetModified(false);
    doc->GetFrame()->GetWindowText(title);
    EXPECT_EQ(std::string(title), "Score : " + base);
}

TEST_F(ViewTiles, AWindowActivatedByAClickInItsViewSaysSo)
{
    auto first = PagesDocument(1);
    CVesDoc* a = Open(*first, 2, 100, 200, 200);
    auto second = PagesDocument(1);
    CVesDoc* b = Open(*second, 2, 100, 200, 200);
    // Placed side by side, 0 to 300 and 400 to 700, so that the second window does not cover the
    // point to be clicked.
    a->GetFrame()->MoveWindow(0, 0, 300, 300);
    b->GetFrame()->MoveWindow(400, 0, 300, 300);
    ASSERT_EQ(main->MDIGetActive(), b->GetFrame());
    ScriptedInput().Click(a->GetView()->m_hWnd, 3, 3).Run();
    apptest::Pump();
    ASSERT_EQ(main->MDIGetActive(), a->GetFrame());
    EXPECT_TRUE(a->GetFrame()->WasActivatedByClick());
    // Activation from code must not set the mark that a mouse press sets.
    main->MDIActivate(b->GetFrame());
    EXPECT_FALSE(b->GetFrame()->WasActivatedByClick()) << "activated without a press";
}

TEST_F(ViewTiles, APageLargerThanTheWindowShowsScrollBarsThatScrollIt)
{
    auto source = PagesDocument(1);
    CVesDoc* doc = Open(*source, 2, 200);
    CVesView* view = doc->GetView();
    SizeView(doc, 500, 400);
    const SIZE page = doc->GetScreenPageSize();
    RECT client;
    view->GetClientRect(&client);
    // The page has to exceed the client area both ways, or one of the bars would have no reason to
    // appear.
    ASSERT_GT(page.cx, client.right);
    ASSERT_GT(page.cy, client.bottom);
    ASSERT_EQ(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL), static_cast<DWORD>(WS_HSCROLL | WS_VSCROLL));

    // A click on each bar's far arrow scrolls by a line, the page tile under the bars taking none of it.
    RECT outer;
    view->GetWindowRect(&outer);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // Counted back from the window's lower right corner: half a bar in, then past the corner
    // square and half an arrow. With 16 pixel bars and a corner at 500, 400 the down arrow is hit
    // at 492, 376 and the right arrow at 476, 392.
    const POINT downArrow { outer.right - bar / 2, outer.bottom - bar - bar / 2 };
    const POINT rightArrow { outer.right - bar - bar / 2, outer.bottom - bar / 2 };
    ScriptedInput().MoveTo(downArrow.x, downArrow.y).Press().Release().Wait(500);
    ScriptedInput().MoveTo(rightArrow.x, rightArrow.y).Press().Release().Run();
    apptest::Pump();
    // One line on each axis, starting from 0, shows that each click reached its own bar exactly
    // once.
    EXPECT_EQ(view->GetScrollPosition(), CPoint(view->GetLineSize().cx, view->GetLineSize().cy));
}

TEST_F(ViewTiles, TheWheelScrollsTheViewUnderTheMouse)
{
    auto source = PagesDocument(3);
    CVesDoc* doc = Open(*source, 2, 100, 300, 400);
    CVesView* view = doc->GetView();
    SizeView(doc, 250, 250);
    ASSERT_TRUE(view->AreRulersShown());
    CRuler& ruler = doc->GetFrame()->GetVerticalRuler();
    // The keyboard is elsewhere, as after a click on the frame: the wheel still turns what it is over.
    main->SetFocus();
    // One turn of 120 scrolls three lines, but no more than a page. With lines of 20 and a page of
    // 50 the step would be 50, not 60.
    const LONG step = std::min<LONG>(3 * view->GetLineSize().cy, view->GetPageSize().cy);
    struct Case {
        const char* name;
        int modifier;
        int delta;
        LONG moved;
    };
    // The order matters, as the position carries over. The forward turn needs the backward one
    // before it, since at the top it could not move. The modifier cases then start at the top and
    // turn backward, the direction in which a view that took the wheel would visibly scroll.
    const Case cases[] = {
        { "backward turn", 0, -120, step },
        { "forward turn", 0, 120, -step },
        { "Shift is not the view's", VK_SHIFT, -120, 0 },
        { "nor Ctrl", VK_CONTROL, -120, 0 },
    };
    for (const Case& c : cases) {
        const LONG before = view->GetScrollPosition().y;
        if (c.modifier != 0)
            ScriptedInput().KeyDown(c.modifier);
        // The modifier is pressed before the turn and released after it, so it is held exactly
        // while the wheel moves.
        ScriptedInput().MoveTo(view->m_hWnd, 100, 100).Wheel(c.delta);
        if (c.modifier != 0)
            ScriptedInput().KeyUp(c.modifier);
        ScriptedInput().Wait(500).Run();
        apptest::Pump();
        EXPECT_EQ(view->GetScrollPosition().y - before, c.moved) << c.name;
        EXPECT_EQ(view->GetScrollPosition().x, 0) << c.name;
        // The ruler went along: its image is the one a fresh paint gives at the new position, but for the last row
        // of a painted area (the scale stops a pixel short of it): where the kept and the new part meet, and the end.
        const std::vector<COLORREF> followed = Snapshot(&ruler);
        ruler.Invalidate(TRUE);
        ruler.UpdateWindow();
        const std::vector<COLORREF> fresh = Snapshot(&ruler);
        // A set, so that many differing pixels in one row count as one row. Dividing the pixel
        // index by the ruler's thickness gives the row: at a thickness of 20, pixel 45 lies in row
        // 2.
        std::set<size_t> rows;
        for (size_t i = 0; i < fresh.size(); ++i)
            if (fresh[i] != followed[i])
                rows.insert(i / CRuler::kThickness);
        EXPECT_LE(rows.size(), 2u) << c.name;
    }
}
