// Panes and pane buttons: a click ends the number entry under way first, click counts and capture, a tracking
// command button's look and its one command, dialog buttons posting their id, pane buttons that never push
// themselves, strip images cut to one cell, and sibling panes hearing of an adjustment.
#include "tests/app/AppTestSupport.h"

#include <vector>

#include "app/CPaneBtn.h"
#include "draw/DrawContext.h"
#include "edit/CCmdBtn.h"
#include "edit/CNumeric.h"
#include "edit/CPane.h"
#include "foundation/ClickCount.h"
#include "foundation/InputState.h"
#include "score/CMouseTask.h"

using namespace apptest;
using wintest::MessagesOf;

namespace {

constexpr UINT kPaneStrip = 9101;

// The state as it was inside the click handler. It is copied there because the entry or the
// capture may have changed again by the time Pump returns to the test.
struct Click {
    int count;
    bool entryEnded;
    bool captured;
};

class RecordingPane : public CPane {
public:
    CNumeric* watched { nullptr };
    std::vector<Click> clicks;
    std::vector<RECT> adjusted;
    void OnClick(int, int, UINT) override
    {
        // An entry counts as ended only when both marks are gone, the global pointer and the
        // entry's own tracking flag; either one left over makes this false.
        clicks.push_back(
            Click { g_clickCount, g_activeNumeric == nullptr && !watched->m_tracking, ::GetCapture() == m_hWnd });
    }
    void OnParentAdjusted(const RECT& rect) override
    {
        adjusted.push_back(rect);
        CPane::OnParentAdjusted(rect);
    }
};

class RecordingPaneBtn : public CPaneBtn {
public:
    CNumeric* watched { nullptr };
    std::vector<Click> clicks;
    void OnClick(int, int) override
    {
        clicks.push_back(Click { g_clickCount, g_activeNumeric == nullptr && !watched->m_tracking, false });
    }
};

class RecordingCmdBtn : public CCmdBtn {
public:
    std::vector<bool> looks;
    void TogglePressed() override
    {
        // The base class toggles first, so the recorded look is the one after the change: a press
        // from rest adds true, the next toggle false.
        CCmdBtn::TogglePressed();
        looks.push_back(IsPressed());
    }
};

class PaneTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        MakeStrip(kPaneStrip, 8);
        m_top = MakeTop(100, 100, 300, 200, WS_POPUP | WS_VISIBLE, true);
        m_owner = CWnd::FromHandle(m_top);
        m_entry.Init(5, 0, 10, RECT { 0, 0, 10, 10 });
    }
    void TearDown() override
    {
        // The global would otherwise still point at m_entry, which dies with the fixture.
        g_activeNumeric = nullptr;
        AppTest::TearDown();
    }
    // An entry as a click without movement leaves it: tracking and receiving keys.
    void OpenEntry()
    {
        m_entry.m_tracking = true;
        g_activeNumeric = &m_entry;
    }

    HWND m_top { nullptr };
    CWnd* m_owner { nullptr };
    CNumeric m_entry;
};

TEST_F(PaneTest, AClickEndsTheEntryFirstAndCountsItself)
{
    RecordingPane pane;
    pane.watched = &m_entry;
    ASSERT_TRUE(pane.Create(m_owner, 500, RECT { 10, 10, 60, 40 }));
    char text[8] = {};
    pane.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "Pane");
    OpenEntry();
    // The wait keeps this click apart from the double click that follows. Without it the next
    // press could be counted on from this one, and the counts would not be 1, 1, 2.
    ScriptedInput().Click(pane.m_hWnd, 5, 5).Wait(1000);
    Pump();
    OpenEntry();
    ScriptedInput().DoubleClick(pane.m_hWnd, 5, 5);
    Pump();
    ASSERT_EQ(pane.clicks.size(), 3u);
    const int counts[] = { 1, 1, 2 };
    const bool captured[] = { true, true, false };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pane.clicks[i].count, counts[i]) << i;
        EXPECT_EQ(pane.clicks[i].captured, captured[i]) << i;
    }
    // Only these two are checked, since each had an entry opened just before it; the third click
    // finds the entry already ended by the second.
    EXPECT_TRUE(pane.clicks[0].entryEnded);
    EXPECT_TRUE(pane.clicks[1].entryEnded);
}

TEST_F(PaneTest, APaneButtonEndsTheEntryAndNeverPushesItself)
{
    RecordingPaneBtn button;
    button.watched = &m_entry;
    ASSERT_TRUE(button.CreateButton(m_owner, RECT { 10, 10, 34, 34 }, 600, kPaneStrip, 16, 16));
    OpenEntry();
    ScriptedInput().Click(button.m_hWnd, 5, 5).Wait(1000);
    Pump();
    ASSERT_EQ(button.clicks.size(), 1u);
    EXPECT_TRUE(button.clicks[0].entryEnded);
    EXPECT_FALSE(button.IsPressed());
    ScriptedInput().Click(button.m_hWnd, 5, 5, VK_RBUTTON).Wait(1000);
    Pump();
    EXPECT_EQ(button.clicks.size(), 1u) << "a right click does nothing";
    button.PressButton();
    EXPECT_TRUE(button.IsPressed());
    button.ReleaseButton();
    EXPECT_FALSE(button.IsPressed());
}

TEST_F(PaneTest, ATrackingButtonTogglesAtEachCrossingAndSendsOnlyWhenReleasedInside)
{
    RecordingCmdBtn button;
    // The button is 24 by 24 (34 - 10), so in its client coordinates (6, 5) and (6, 6) lie inside,
    // (50, 5) is past the right edge and (6, 60) below the bottom.
    ASSERT_TRUE(button.CreateButton(m_owner, RECT { 10, 10, 34, 34 }, 700, kPaneStrip, 16, 16));
    button.SetTracking(1);
    const HWND h = button.m_hWnd;
    // Each poll after the press takes one step: in, out, in, out.
    ScriptedInput().MoveTo(h, 5, 5).Press().MoveTo(h, 6, 5).MoveTo(h, 50, 5).MoveTo(h, 6, 6).MoveTo(h, 6, 60);
    ScriptedInput().Release().Wait(1000);
    Pump();
    // The last false comes from the pointer leaving at (6, 60). The release outside then adds no
    // further toggle and no command.
    EXPECT_EQ(button.looks, (std::vector<bool> { true, false, true, false }));
    EXPECT_TRUE(MessagesOf(m_top, WM_COMMAND).empty()) << "released outside";

    button.looks.clear();
    ScriptedInput().MoveTo(h, 5, 5).Press().MoveTo(h, 6, 5).MoveTo(h, 50, 5).MoveTo(h, 6, 6).Release().Wait(1000);
    Pump();
    // The same four looks as before, but here the last false comes from the release itself, since
    // the pointer was still inside at (6, 6).
    EXPECT_EQ(button.looks, (std::vector<bool> { true, false, true, false }));
    const auto commands = MessagesOf(m_top, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 700u);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(h));

    // A quick click whose release, and the pointer's way on, came before the button looked still counts.
    button.looks.clear();
    ScriptedInput().MoveTo(h, 5, 5).Press().Release().MoveTo(h, 80, 80);
    // The whole script is run before Pump, so the press, the release and the move to (80, 80) have
    // all happened when the button begins to track. It has to go by the queued release, not by
    // where the pointer is now.
    while (ScriptedInput().RunStep()) {
    }
    Pump();
    EXPECT_EQ(button.looks, (std::vector<bool> { true, false }));
    EXPECT_EQ(MessagesOf(m_top, WM_COMMAND).size(), 2u);
}

TEST_F(PaneTest, ADialogButtonPostsItsOwnControlId)
{
    CDlgBtn button;
    ASSERT_TRUE(button.CreateButton(m_owner, RECT { 10, 10, 34, 34 }, 800, kPaneStrip, 16, 16));
    // Created as 800 and renumbered to 77, so the command shows that the id is not the one kept
    // from creation.
    button.SetDlgCtrlID(77);
    ScriptedInput().Click(button.m_hWnd, 5, 5).Wait(1000);
    ScriptedInput().RunStep();
    ScriptedInput().RunStep();
    ScriptedInput().RunStep();
    MSG msg;
    // Only messages for the button's window are taken. A command sent from its handler would reach
    // m_top at once and be recorded, while a posted one stays in the queue for the Pump below.
    while (PeekMessage(&msg, button.m_hWnd, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_TRUE(MessagesOf(m_top, WM_COMMAND).empty()) << "posted, not sent";
    Pump();
    const auto commands = MessagesOf(m_top, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 77u);
}

TEST_F(PaneTest, SettingAnImageKeepsExactlyThatCell)
{
    RecordingPaneBtn paneButton;
    paneButton.watched = &m_entry;
    ASSERT_TRUE(paneButton.CreateButton(m_owner, RECT { 10, 10, 34, 34 }, 600, kPaneStrip, 16, 16));
    CCmdBtn cmdButton;
    ASSERT_TRUE(cmdButton.CreateButton(m_owner, RECT { 40, 10, 64, 34 }, 601, kPaneStrip, 16, 16));
    // After the first pass each list holds a single cell, so index 0 and then 7 can only come out
    // right if the later calls go back to the full strip.
    for (int index : { 3, 0, 7 }) {
        paneButton.SetImage(index);
        cmdButton.SetImages(index);
        const CImageList* lists[] = { &paneButton.GetImages(), &cmdButton.GetImages() };
        for (const CImageList* list : lists) {
            ASSERT_EQ(list->GetImageCount(), 1) << index;
            std::vector<uint32_t> pixels;
            int width = 0;
            int height = 0;
            ASSERT_TRUE(ImageList_GetPixels(list->GetSafeHandle(), 0, pixels, width, height));
            ASSERT_EQ(width, 16);
            const COLORREF c = StripColour(index);
            // COLORREF keeps red in the low byte, the pixels keep it in the third, under a full
            // alpha. RGB(10, 20, 30) is 0x001E140A as a COLORREF and 0xFF0A141E here.
            const uint32_t expected = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            EXPECT_EQ(pixels[8 * 16 + 8], expected) << "cell " << index;
            EXPECT_EQ(pixels[0] >> 24, 0u) << "light grey is see-through";
        }
    }
}

TEST_F(PaneTest, AdjustingAPaneTellsTheFollowingPanes)
{
    RecordingPane first;
    RecordingPane second;
    first.watched = second.watched = &m_entry;
    ASSERT_TRUE(first.Create(m_owner, 1, RECT { 0, 0, 50, 20 }));
    wintest::WinTest::MakeChild(m_top, 3, 0, 30, 10, 10);
    ASSERT_TRUE(second.Create(m_owner, 2, RECT { 0, 50, 50, 70 }));
    // The right value widens the pane and is not a shift of its right edge: 50 + 10 gives 60,
    // where moving both edges would give 55.
    first.AdjustBy(RECT { 5, 0, 10, 0 }, FALSE);
    RECT bounds {};
    first.GetWindowRect(&bounds);
    EXPECT_EQ(bounds.right - bounds.left, 60);
    ASSERT_EQ(second.adjusted.size(), 1u) << "the window between is no pane";
    EXPECT_EQ(second.adjusted[0].left, 5);
    EXPECT_TRUE(first.adjusted.empty());
}

// Records each phase: the points given and whether a drawing context was current.
class RecordingTask : public CMouseTask {
public:
    struct Phase {
        char kind;
        POINT point;
        POINT previous;
        bool drawing;
    };
    std::vector<Phase> phases;
    void OnButtonDown(CPoint start) override { phases.push_back({ 'd', start, start, GetDrawDC() != nullptr }); }
    void OnMouseMove(CPoint point, CPoint previous, CPoint) override
    {
        phases.push_back({ 'm', point, previous, GetDrawDC() != nullptr });
    }
    void OnButtonUp(CPoint point, CPoint previous, CPoint) override
    {
        phases.push_back({ 'u', point, previous, GetDrawDC() != nullptr });
    }
};

TEST_F(PaneTest, AMouseTaskIsDrivenWithinItsClipRectangle)
{
    RecordingPane pane;
    pane.watched = &m_entry;
    ASSERT_TRUE(pane.Create(m_owner, 1, RECT { 10, 10, 110, 110 }));
    ScriptedInput().MoveTo(pane.m_hWnd, 20, 20).Press();
    // Two steps, the move and the press, are run first so that the button is down when tracking
    // begins. The rest of the script plays out while TrackMouseTask runs.
    ScriptedInput().RunStep();
    ScriptedInput().RunStep();
    ScriptedInput().MoveTo(pane.m_hWnd, 30, 25).MoveTo(pane.m_hWnd, 95, -40).Release();
    RecordingTask task;
    pane.TrackMouseTask(task, POINT { 20, 20 }, RECT { 10, 10, 80, 80 });
    wintest::PumpPending();
    ASSERT_EQ(task.phases.size(), 4u);
    const char kinds[] = { 'd', 'm', 'm', 'u' };
    // (95, -40) is held to the clip rectangle: x to 80, its right edge included, and y to 10. The
    // release is at the same spot, so it adds no move of its own.
    const POINT points[] = { { 20, 20 }, { 30, 25 }, { 80, 10 }, { 80, 10 } };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(task.phases[i].kind, kinds[i]) << i;
        EXPECT_EQ(task.phases[i].point.x, points[i].x) << i;
        EXPECT_EQ(task.phases[i].point.y, points[i].y) << i;
        EXPECT_TRUE(task.phases[i].drawing) << i;
    }
    EXPECT_EQ(task.phases[2].previous.x, 30) << "each move is given the point before";
    EXPECT_EQ(GetDrawDC(), nullptr) << "every context pushed was popped";
}

TEST_F(PaneTest, AMouseTaskFollowsMovesAndReleaseThatAllArrivedBeforeItLooked)
{
    // A busy program: the whole drag is waiting in the queue when the loop starts, the button already up.
    RecordingPane pane;
    pane.watched = &m_entry;
    ASSERT_TRUE(pane.Create(m_owner, 1, RECT { 10, 10, 110, 110 }));
    // (Moves waiting one after another collapse into the latest, as the window system's do.)
    ScriptedInput().MoveTo(pane.m_hWnd, 20, 20).Press().MoveTo(pane.m_hWnd, 30, 25).MoveTo(pane.m_hWnd, 40, 60);
    ScriptedInput().ReleaseAt(pane.m_hWnd, 45, 65);
    while (ScriptedInput().RunStep()) {
    }
    // The button's state already says up, so a loop that only asked for the state would end
    // without a single move. The steps have to come from the queued messages.
    ASSERT_FALSE(IsMouseButtonDown());
    RecordingTask task;
    pane.TrackMouseTask(task, POINT { 20, 20 }, RECT { 0, 0, 100, 100 });
    ASSERT_EQ(task.phases.size(), 4u);
    // The release's own point is a step of the drag too: the task is moved there before it drops.
    const char kinds[] = { 'd', 'm', 'm', 'u' };
    // (30, 25) is missing because the later move replaced it in the queue. The release at (45, 65)
    // gives two phases, a move there and then the drop.
    const POINT points[] = { { 20, 20 }, { 40, 60 }, { 45, 65 }, { 45, 65 } };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(task.phases[i].kind, kinds[i]) << i;
        EXPECT_EQ(task.phases[i].point.x, points[i].x) << i;
        EXPECT_EQ(task.phases[i].point.y, points[i].y) << i;
    }
    EXPECT_EQ(task.phases[2].previous.x, 40) << "each move is given the point before";
    EXPECT_EQ(task.phases[3].previous.x, 45) << "the release is given the point it was moved to";
}

} // namespace
