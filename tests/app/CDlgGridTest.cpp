// A grid inside a test dialog: its geometry over a placeholder, hit tests around the shown rows, scrolling that
// draws only the rows coming into view, dragging a row (dropped inside, outside, and scrolling while below), and
// the cell edit box parked while its cell is scrolled away.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "edit/CDlgGrid.h"
#include "edit/CEditBox.h"
#include "edit/CStdDlg.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/win/Painting.h"

using namespace apptest;

namespace {

// These numbers have to agree with the ones written in kGridDlgText, where 61600, 40 and 41 stand
// as plain digits.
constexpr UINT kGridDlgTemplate = 61600;
constexpr int kGridItem = 40;
constexpr int kGridBarItem = 41;
// In the dialog's client pixels. Three columns of 40 fill its width of 120 exactly, while six rows
// of 16 take 96 of its 100 pixels and leave 4 over.
constexpr RECT kPlaceholder { 10, 30, 130, 130 }; // 100 pixels high

constexpr char kGridDlgText[] = R"(
dialog 61600 "Grid Test" 0 0 220 150
    font 8 "MS Sans Serif"
    style popup caption sysmenu modalframe
    ownerstatic  40  10  20  80  60 ""
    scrollbar    41 100  20  10  60 "" vert
    defbutton     1  10 130  50  14 "OK"
end
)";

// Joins the dialog's hooks to the grid and keeps a record of what the grid asks for. Drawing
// reaches DrawRow, which notes the row instead of painting it, and scrolling reaches SetScrollPos,
// so the tests can compare both with plain lists of numbers.
class GridDlg : public CStdDlg {
public:
    GridDlg() : CStdDlg(kGridDlgTemplate) {}
    CDlgGrid grid;
    std::vector<int> rowsDrawn;
    std::vector<int> scrolledTo;

    void InitItems() override
    {
        // The placeholder has to be in place before Init, which takes the grid's geometry from it;
        // the position given in the dialog text no longer counts.
        MoveItem(kGridItem, kPlaceholder);
        grid.Init(this, kGridItem, kGridBarItem, 3, 20, 40, 16, TRUE, 14);
        InitUserList(grid.m_list, 0);
    }
    void DrawUserItem(int id) override
    {
        if (id == kGridItem)
            grid.Draw(TRUE);
    }
    void DrawRow(int row, int) override { rowsDrawn.push_back(row); }
    void SetScrollPos(int id, int16_t pos) override
    {
        // The base class sets the bar first, then ScrollToRow brings the rows after it. Both the
        // WM_VSCROLL messages and a drag below the grid come through here, so scrolledTo shows
        // either.
        CStdDlg::SetScrollPos(id, pos);
        if (id == kGridBarItem) {
            scrolledTo.push_back(pos);
            grid.ScrollToRow(pos);
        }
    }
};

class DlgGridTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        std::string error;
        ASSERT_TRUE(RegisterDialogResources(kGridDlgText, &error)) << error;
        ASSERT_TRUE(m_dlg.Create(kGridDlgTemplate));
        m_dlg.ShowWindow(SW_SHOW);
        // Showing the window makes the grid draw its rows. That drawing is let through now and the
        // records are emptied, so a test sees only what it causes itself.
        Pump();
        m_dlg.rowsDrawn.clear();
        m_dlg.scrolledTo.clear();
    }
    void TearDown() override
    {
        // m_dlg is a member and outlives this method, so its window is destroyed by hand while
        // AppTest's set-up still stands.
        m_dlg.DestroyWindow();
        AppTest::TearDown();
    }
    // Sends what a scroll bar control sends its parent: the code in the low word, the position in
    // the high word, and the bar's window, by which the dialog can tell the bars apart. The
    // position counts for the thumb codes only.
    void Scroll(UINT code, int pos = 0)
    {
        ::SendMessage(m_dlg.m_hWnd, WM_VSCROLL, MAKEWPARAM(code, pos),
                      reinterpret_cast<LPARAM>(::GetDlgItem(m_dlg.m_hWnd, kGridBarItem)));
    }
    // Presses at a point of the dialog, runs the moves (one per poll) and the release, and drags `row` as the
    // press's handler does. With `waiting`, all of it, and the moves `after` the release, has come before the drag
    // looks (a busy machine).
    int DragRow(int row, POINT from, const std::vector<POINT>& moves, bool waiting = false,
                const std::vector<POINT>& after = {})
    {
        ScriptedInput().MoveTo(m_dlg.m_hWnd, from.x, from.y).Press();
        // The move and the press are two steps of the script; both are run here so that their
        // messages are in the queue for the loop below.
        ScriptedInput().RunStep();
        ScriptedInput().RunStep();
        MSG press {};
        // Takes messages off the queue up to and including the press, since a press handler would
        // run with that message already removed.
        do
            EXPECT_TRUE(::PeekMessage(&press, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
        while (press.message == WM_MOUSEMOVE);
        // These steps are only noted down here. Unless `waiting` is set, they are played while
        // TrackRowDrag polls for input.
        for (POINT p : moves)
            ScriptedInput().MoveTo(m_dlg.m_hWnd, p.x, p.y);
        ScriptedInput().Release();
        for (POINT p : after)
            ScriptedInput().MoveTo(m_dlg.m_hWnd, p.x, p.y);
        if (waiting)
            while (ScriptedInput().RunStep()) {
            }
        const int dropped = m_dlg.grid.TrackRowDrag(row);
        // Steps the drag did not use are played out and their messages handled, so that a second
        // DragRow in the same test starts from an empty script.
        while (ScriptedInput().RunStep()) {
        }
        wintest::PumpPending();
        return dropped;
    }

    GridDlg m_dlg;
};

TEST_F(DlgGridTest, RowsFitThePlaceholder)
{
    const CDlgGrid& grid = m_dlg.grid;
    // 100 / 16 gives 6 whole rows, and the grid's rectangle shrinks to their 96 pixels. The scroll
    // maximum is the last possible top row, 20 - 6 = 14.
    EXPECT_EQ(grid.m_list.visibleRows, 6);
    EXPECT_EQ(grid.m_list.rect.top, kPlaceholder.top);
    EXPECT_EQ(grid.m_list.rect.bottom, kPlaceholder.top + 96);
    EXPECT_EQ(grid.m_list.rect.right, kPlaceholder.left + 120);
    EXPECT_EQ(grid.GetColumnLeft(2), kPlaceholder.left + 80);
    EXPECT_EQ(m_dlg.GetScrollMax(kGridBarItem), 14) << "20 rows, 6 shown";
    RECT cell {};
    // The answer is the middle of the cell, 40 + 40 / 2 = 60 from the grid's left, while the
    // rectangle lies one pixel inside the row's top and bottom.
    EXPECT_EQ(m_dlg.grid.GetCellRect(1, 1, &cell), kPlaceholder.left + 60);
    EXPECT_EQ(cell.top, kPlaceholder.top + 16 + 1);
    EXPECT_EQ(cell.bottom, kPlaceholder.top + 32 - 1);
    m_dlg.grid.Draw(TRUE);
    EXPECT_EQ(m_dlg.rowsDrawn, (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST_F(DlgGridTest, HitTestsAnswerRowsOutsideTheShownOnesAroundThem)
{
    // Rows count from the top row: 40 pixels down is 40 / 16 = 2, so row 3 + 2 = 5. Above the grid
    // the division must round down, as -5 / 16 in C++ would give 0 and not the row before. Points
    // outside get the neighbouring row or column number, not an error value.
    m_dlg.grid.m_list.topRow = 3;
    const struct {
        const char* name;
        POINT point;
        int row, column;
    } cases[] = {
        { "first shown row", { kPlaceholder.left + 5, kPlaceholder.top + 2 }, 3, 0 },
        { "third column", { kPlaceholder.left + 85, kPlaceholder.top + 40 }, 5, 2 },
        { "header", { kPlaceholder.left + 5, kPlaceholder.top - 5 }, 2, 0 },
        { "below the shown rows", { kPlaceholder.left + 5, kPlaceholder.top + 98 }, 9, 0 },
        { "right of the columns", { kPlaceholder.left + 125, kPlaceholder.top + 2 }, 3, 3 },
    };
    for (const auto& c : cases) {
        int row = -1;
        int column = -1;
        RECT cell {};
        m_dlg.grid.HitTest(c.point, &row, &column, &cell);
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(column, c.column) << c.name;
    }
}

TEST_F(DlgGridTest, ScrollingDrawsOnlyTheRowsComingIntoView)
{
    // From top row 0 to 2 the shown rows become 2 to 7, and only 6 and 7 are new. The later jump
    // from 1 to 14 leaves no row in common, so all six are drawn.
    Scroll(SB_THUMBPOSITION, 2);
    EXPECT_EQ(m_dlg.rowsDrawn, (std::vector<int> { 6, 7 }));
    EXPECT_EQ(m_dlg.grid.m_list.topRow, 2);
    m_dlg.rowsDrawn.clear();
    Scroll(SB_LINEUP);
    EXPECT_EQ(m_dlg.rowsDrawn, (std::vector<int> { 1 }));
    m_dlg.rowsDrawn.clear();
    Scroll(SB_THUMBPOSITION, 14);
    EXPECT_EQ(m_dlg.rowsDrawn, (std::vector<int> { 14, 15, 16, 17, 18, 19 })) << "a jump further than a page";
}

TEST_F(DlgGridTest, DraggingARow)
{
    const LONG x = kPlaceholder.left + 20;
    const LONG y = kPlaceholder.top + 16 + 8; // row 1
    // The inverted frame leaves nothing behind.
    const auto edges = [&] {
        // Samples the top and bottom pixel lines of row 1, where the drag starts, and the top line
        // of row 4, where it is dropped.
        std::vector<COLORREF> pixels;
        for (LONG px = kPlaceholder.left; px < kPlaceholder.left + 120; ++px)
            for (LONG py : { kPlaceholder.top + 16, kPlaceholder.top + 31, kPlaceholder.top + 64 })
                pixels.push_back(GetWindowImagePixel(m_dlg.m_hWnd, px, py));
        return pixels;
    };
    const std::vector<COLORREF> before = edges();
    // The release is at 24 + 40 = 64 pixels below the grid's top, and 64 / 16 is row 4. A release
    // outside the grid answers the dragged row itself, here 1.
    EXPECT_EQ(DragRow(1, { x, y }, { { x, y + 16 }, { x, y + 40 } }), 4) << "dropped on row 4";
    EXPECT_EQ(edges(), before);
    EXPECT_EQ(DragRow(1, { x, y }, { { x, y + 16 }, { x + 300, y } }), 1) << "dropped outside the grid";
    EXPECT_EQ(edges(), before);
    EXPECT_TRUE(m_dlg.scrolledTo.empty()) << "beside the grid nothing scrolls";
    const LONG below = kPlaceholder.top + 110;
    EXPECT_EQ(DragRow(1, { x, y }, { { x, below }, { x, below }, { x, below } }), 1);
    EXPECT_EQ(m_dlg.scrolledTo, (std::vector<int> { 1, 2, 3 })) << "one row per poll below the grid";
    m_dlg.scrolledTo.clear();
    // Back to top row 0, or the same point would now mean row 7. The move after the release points
    // at row 5, so the answer 4 shows that the release's own place counts.
    Scroll(SB_THUMBPOSITION, 0);
    // On a busy machine the whole drag, and the pointer's way on after the release, wait before the drag looks.
    EXPECT_EQ(DragRow(1, { x, y }, { { x, y + 40 } }, true, { { x, y + 56 } }), 4) << "dropped where released";
    EXPECT_EQ(edges(), before);
}

TEST_F(DlgGridTest, AnEditBoxParkedOutOfViewComesBackWithItsSelection)
{
    RECT cell {};
    m_dlg.grid.GetCellRect(2, 1, &cell);
    auto* box = new CEditBox;
    ASSERT_TRUE(box->CreateBox(&m_dlg, cell, m_dlg.grid.m_list.rect));
    box->SetText("Trumpet");
    box->SetSel(2, 5);
    char text[CEditBox::kTextSize];
    box->GetText(text);
    EXPECT_STREQ(text, "Trumpet");

    box->ScrollBy(-16);
    EXPECT_FALSE(box->IsParked()) << "still inside the grid";
    // The steps add up: -16 - 48 puts the box 64 pixels up and above the grid, and +64 brings it
    // back to where it began.
    box->ScrollBy(-48);
    EXPECT_TRUE(box->IsParked());
    box->ScrollBy(64);
    EXPECT_FALSE(box->IsParked());
    RECT now {};
    box->GetWindowRect(&now);
    // GetWindowRect answers in screen coordinates, but the cell is in the dialog's own.
    m_dlg.ScreenToClient(&now);
    EXPECT_EQ(now.top, cell.top) << "back on its cell";
    int start = 0;
    int end = 0;
    box->GetSel(start, end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    box->Close();
}

} // namespace
