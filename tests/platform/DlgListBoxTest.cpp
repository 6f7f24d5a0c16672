// List boxes: entries and data by message, single, multiple and extended selection, layout of the rows, and the
// user's clicks with LBN_SELCHANGE and LBN_DBLCLK.
#include "tests/platform/DlgTestSupport.h"

#include "platform/dlg/CListBox.h"

#include <string>

using namespace dlgtest;

namespace {

// Drives four list boxes of one dialog, first by message through their wrappers and then by
// scripted clicks, keys and scroll commands. The fixture opens the dialog anew for each test and
// attaches a wrapper to three of the boxes; list 313 is addressed by its handle, or attached
// within the test that scrolls it. Scripted input is only queued, so a test has to pump messages
// before it reads the result. Notifications collect in the dialog's notes, which shows both what a
// click reports and that changes made by message report nothing.
const char kListBoxTemplate[] = R"(
dialog 60310 "Lists" 0 0 220 140
    list 310 10 10 60 60 "" sort items "c" "a" "b" "e" "d" "g" "f"
    list 311 80 10 60 60 "" multiplesel items "one" "two" "three"
    list 312 150 10 60 60 "" extendedsel items "1" "2" "3" "4" "5"
    list 313 10 80 60 30 "" notify nointegralheight
end
)";

class DlgListBox : public DlgControlTest {
protected:
    void SetUp() override
    {
        DlgControlTest::SetUp();
        Open(kListBoxTemplate, 60310);
        single.Attach(Item(310));
        multiple.Attach(Item(311));
        extended.Attach(Item(312));
    }
    void TearDown() override
    {
        // The wrappers let go before the base class takes the dialog down, so that none is left
        // holding the handle of a window that is gone.
        single.Detach();
        multiple.Detach();
        extended.Detach();
        DlgControlTest::TearDown();
    }
    // A click in the middle of a row.
    void ClickRow(int id, int row)
    {
        RECT r;
        ::SendMessage(Item(id), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        Click(id, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Room is made for every entry, then the list is cut to the number actually selected. Use it
    // only with multiple or extended selection: a single-selection box answers LB_ERR, which is no
    // valid size.
    std::vector<int> Selected(CListBox& box)
    {
        std::vector<int> items(static_cast<size_t>(box.GetCount()));
        items.resize(static_cast<size_t>(box.GetSelItems(static_cast<int>(items.size()), items.data())));
        return items;
    }

    CListBox single;
    CListBox multiple;
    CListBox extended;
};

TEST_F(DlgListBox, EntriesSelectionAndRowsByMessage)
{
    CString text;
    for (int i = 0; i < single.GetCount(); ++i) {
        single.GetText(i, text);
        // The template lists the entries out of order, so finding a to g here shows that the sort
        // style placed them.
        EXPECT_EQ(text.GetString(), std::string(1, static_cast<char>('a' + i))) << i;
    }
    EXPECT_EQ(single.FindString(-1, "d"), 3);
    EXPECT_EQ(single.SelectString(-1, "e"), 4);
    EXPECT_EQ(single.GetCurSel(), 4);
    EXPECT_EQ(single.GetSel(4), 1);
    // Single-selection boxes refuse the messages of multiple selection.
    EXPECT_EQ(single.SetSel(1), LB_ERR);
    EXPECT_EQ(single.GetSelCount(), LB_ERR);
    // Clearing the selection answers LB_ERR although it succeeds; the next line shows that it took
    // effect.
    EXPECT_EQ(single.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(single.GetCurSel(), -1);
    EXPECT_EQ(single.SetItemData(2, 77), LB_OKAY);
    // InsertString puts the entry where it is told, even in a sorted box. The data 77 belongs to
    // the entry, not to the position, so it moves from 2 to 3 and back once "zz" is deleted.
    // DeleteString answers with the number of entries left, 7.
    EXPECT_EQ(single.InsertString(0, "zz"), 0);
    EXPECT_EQ(single.GetItemData(3), 77u);
    EXPECT_EQ(single.DeleteString(0), 7);
    EXPECT_EQ(single.GetItemData(2), 77u);

    // Rows are one font line high, counted from the first shown entry.
    const int h = single.GetItemHeight(0);
    EXPECT_GT(h, 8);
    RECT r;
    EXPECT_EQ(single.GetItemRect(2, &r), LB_OKAY);
    EXPECT_EQ(r.top, 2 * h);
    EXPECT_EQ(r.bottom, 3 * h);
    // The 19 letters added to the first seven make 26 entries, more than the box shows, so that it
    // can scroll.
    for (char c = 'h'; c <= 'z'; ++c)
        single.AddString(std::string(1, c).c_str());
    EXPECT_EQ(single.SetTopIndex(3), LB_OKAY);
    EXPECT_EQ(single.GetTopIndex(), 3);
    // The last page is as far as the list scrolls.
    const int rows = [&] {
        RECT c;
        single.GetClientRect(&c);
        // The division drops a partly shown row, leaving the whole rows that make up a page.
        return static_cast<int>(c.bottom) / h;
    }();
    EXPECT_EQ(single.SetTopIndex(single.GetCount() - 1), LB_OKAY);
    EXPECT_EQ(single.GetTopIndex(), single.GetCount() - rows);
    single.SetTopIndex(3);
    single.GetItemRect(single.GetTopIndex(), &r);
    // Row rectangles are relative to the scrolled view: entry 3 is now the first one shown and
    // starts at 0.
    EXPECT_EQ(r.top, 0);
    BOOL outside = FALSE;
    // One pixel below the first row's height falls in the second row shown, hence the top index
    // plus one.
    EXPECT_EQ(single.ItemFromPoint(CPoint(2, h + 1), outside), static_cast<UINT>(single.GetTopIndex() + 1));
    EXPECT_FALSE(outside);
    single.ItemFromPoint(CPoint(2, 5000), outside);
    EXPECT_TRUE(outside);

    // With index -1 the message applies to every entry.
    EXPECT_EQ(multiple.SetSel(-1, TRUE), LB_OKAY);
    EXPECT_EQ(multiple.GetSelCount(), 3);
    EXPECT_EQ(multiple.SetSel(1, FALSE), LB_OKAY);
    EXPECT_EQ(Selected(multiple), (std::vector<int> { 0, 2 }));
    // Both ends of the range are included, so 0 to 2 clears all three entries.
    EXPECT_EQ(multiple.SelItemRange(FALSE, 0, 2), LB_OKAY);
    EXPECT_EQ(multiple.GetSelCount(), 0);
    EXPECT_EQ(multiple.SetCurSel(0), LB_ERR);
    EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(DlgListBox, ClicksSelectAsEachKindOfBoxDoes)
{
    ClickRow(310, 2);
    EXPECT_EQ(single.GetCurSel(), 2);
    ClickRow(310, 4);
    EXPECT_EQ(single.GetCurSel(), 4);
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(310, LBN_SELCHANGE), Command(310, LBN_SELCHANGE) }));

    // Multiple selection: each click toggles its entry.
    ClickRow(311, 0);
    ClickRow(311, 2);
    EXPECT_EQ(Selected(multiple), (std::vector<int> { 0, 2 }));
    ClickRow(311, 0);
    EXPECT_EQ(Selected(multiple), (std::vector<int> { 2 }));

    // Extended selection: a click, Shift for a range, Ctrl to add or take away one entry.
    ClickRow(312, 1);
    // The key is queued ahead of the click and released after it, so it counts as held while the
    // click is handled. The earlier click on row 1 is the fixed end of the range.
    ScriptedInput().KeyDown(VK_SHIFT);
    ClickRow(312, 3);
    ScriptedInput().KeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(Selected(extended), (std::vector<int> { 1, 2, 3 }));
    ScriptedInput().KeyDown(VK_CONTROL);
    ClickRow(312, 2);
    ScriptedInput().KeyUp(VK_CONTROL);
    Pump();
    EXPECT_EQ(Selected(extended), (std::vector<int> { 1, 3 }));
}

TEST_F(DlgListBox, DoubleClicksAreReportedByNotifyingBoxes)
{
    ::SendMessage(Item(313), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    ::SendMessage(Item(313), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("y"));
    RECT r;
    ::SendMessage(Item(313), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    ScriptedInput().DoubleClick(Item(313), 5, (r.top + r.bottom) / 2);
    Pump();
    std::vector<Note> mine;
    for (const Note& n : dlg.notes)
        if (n.id == 313)
            mine.push_back(n);
    // The second press of a double click is reported as LBN_DBLCLK, with no second LBN_SELCHANGE.
    EXPECT_EQ(mine, (std::vector<Note> { Command(313, LBN_SETFOCUS), Command(313, LBN_SELCHANGE),
                                         Command(313, LBN_DBLCLK) }));
    EXPECT_EQ(::SendMessage(Item(313), LB_GETCURSEL, 0, 0), 1);
}

// What a procedure put in front of list 313 hears of its scrolling.
std::vector<UINT> g_scrollCodes;
// The box's former procedure, kept to pass messages on and to be put back at the end of the test.
WNDPROC g_listProc = nullptr;
// Notes the scroll code, which is the low word of wParam, and hands every message on to the former
// procedure; without that the box would no longer scroll or paint.
LRESULT ListHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_VSCROLL)
        g_scrollCodes.push_back(LOWORD(static_cast<DWORD>(wParam)));
    return CallWindowProc(g_listProc, hwnd, message, wParam, lParam);
}

TEST_F(DlgListBox, ScrollingGoesThroughTheBoxsProcedure)
{
    CListBox box;
    box.Attach(Item(313));
    for (int i = 0; i < 30; ++i)
        box.AddString(("row " + std::to_string(i)).c_str());
    RECT client;
    box.GetClientRect(&client);
    const int visible = client.bottom / box.GetItemHeight(0);
    ASSERT_GT(visible, 0);
    const int maxTop = 30 - visible;
    // The cases run in order on the same box, each starting from the top entry the one before it
    // left: 0, 1, 1 + visible, visible and so on. The page down reaches its full distance only if
    // 1 + visible is no more than 30 - visible, that is with at most 14 visible rows.
    const struct {
        const char* name;
        UINT code;
        int thumb;
        int top;
    } cases[] = {
        { "line down", SB_LINEDOWN, 0, 1 },
        { "page down", SB_PAGEDOWN, 0, 1 + visible },
        { "line up", SB_LINEUP, 0, visible },
        { "thumb", SB_THUMBPOSITION, 7, 7 },
        { "bottom", SB_BOTTOM, 0, maxTop },
        { "past the bottom", SB_LINEDOWN, 0, maxTop },
        { "top", SB_TOP, 0, 0 },
        { "past the top", SB_PAGEUP, 0, 0 },
        { "end of scrolling changes nothing", SB_ENDSCROLL, 0, 0 },
    };
    for (const auto& c : cases) {
        // The low word carries the scroll code and the high word the thumb position, which only
        // the thumb case uses.
        box.SendMessage(WM_VSCROLL, MAKEWPARAM(static_cast<int>(c.code), c.thumb), 0);
        EXPECT_EQ(box.GetTopIndex(), c.top) << c.name;
    }

    // The user's scrolling of the native list is heard by a procedure put in front of the box.
    g_scrollCodes.clear();
    g_listProc =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtr(box.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListHook)));
    // Moves away from the top so that the click below has a known start, and shows that
    // SetTopIndex does not pass through the hook as WM_VSCROLL.
    box.SetTopIndex(3);
    Pump();
    EXPECT_TRUE(g_scrollCodes.empty()) << "the program's own scrolling sends nothing";
    // The lower arrow of the box's own scroll bar, right of its client area.
    ScriptedInput().Click(box.m_hWnd, client.right + 8, client.bottom - 3).Wait(1000);
    Pump();
    EXPECT_GT(box.GetTopIndex(), 3) << "a click on the lower arrow scrolls down";
    EXPECT_FALSE(g_scrollCodes.empty());
    ::SetWindowLongPtr(box.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
    // This wrapper is local to the test, so it is detached here; the fixture's TearDown does not
    // know of it.
    box.Detach();
}

} // namespace
