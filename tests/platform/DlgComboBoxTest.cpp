// Combo boxes: entries, sorting, search, selection and data by message; the user's choices and typing with the
// notifications the editor's dialogs act on; the height of the field and of the dropped list.
#include "tests/platform/DlgTestSupport.h"

#include <algorithm>

#include "platform/dlg/CComboBox.h"

using namespace dlgtest;

namespace {

// Positions and sizes are in dialog units. The 60 given as a combo's height is the height with the
// list dropped, not that of the field. Box 300 lists its items out of order so that sorting shows;
// box 301 starts empty, and edit 302 gives the mouse a place to press outside a list.
const char kComboBoxTemplate[] = R"(
dialog 60300 "Combos" 0 0 200 120
    combo 300 10 10 80 60 "" dropdownlist sort items "Treble" "Bass" "alto"
    combo 301 10 30 80 60 "" dropdown
    edit  302 10 50 80 12 ""
end
)";

class DlgComboBox : public DlgControlTest {
protected:
    // The dialog must be open before the wrappers are attached, since Attach takes the handles of
    // controls that Open creates.
    void SetUp() override
    {
        DlgControlTest::SetUp();
        Open(kComboBoxTemplate, 60300);
        sorted.Attach(Item(300));
        editable.Attach(Item(301));
    }
    // Both wrappers give up their handles before the base fixture tears down, so neither still
    // holds a control at that point.
    void TearDown() override
    {
        sorted.Detach();
        editable.Detach();
        DlgControlTest::TearDown();
    }
    // Reads the entries by index from 0 up, so comparing the result checks the order of the list
    // as well as its content.
    std::vector<std::string> Entries(CComboBox& box)
    {
        std::vector<std::string> out;
        for (int i = 0; i < box.GetCount(); ++i) {
            CString text;
            box.GetLBText(i, text);
            out.push_back(text.GetString());
        }
        return out;
    }

    CComboBox sorted;
    CComboBox editable;
};

TEST_F(DlgComboBox, EntriesAreSortedSearchedAndSelectedByMessage)
{
    // Template entries arrive sorted, case-insensitively.
    EXPECT_EQ(Entries(sorted), (std::vector<std::string> { "alto", "Bass", "Treble" }));
    // The comparison ignores case: "Baritone" falls after "alto" and before "Bass", hence index 1.
    EXPECT_EQ(sorted.AddString("Baritone"), 1);
    EXPECT_EQ(sorted.InsertString(0, "Zither"), 0); // an insertion keeps its place even in a sorted box
    // The list holds five entries by now, so index 9 lies past the end and nothing is inserted.
    EXPECT_EQ(sorted.InsertString(9, "x"), CB_ERR);
    EXPECT_EQ(Entries(sorted), (std::vector<std::string> { "Zither", "alto", "Baritone", "Bass", "Treble" }));

    const struct {
        const char* name;
        // The search begins at the entry after this index, and -1 begins at the top. With
        // "Baritone" at 2 and "Bass" at 3, "ba" after 2 finds 3, while after 3 it passes 4, 0 and
        // 1 and comes round to 2.
        int startAfter;
        const char* text;
        bool exact;
        int found;
    } finds[] = {
        { "prefix", -1, "ba", false, 2 },
        { "prefix after a match", 2, "ba", false, 3 },
        { "search wraps", 3, "ba", false, 2 },
        { "exact ignores case", -1, "BASS", true, 3 },
        { "exact is not a prefix", -1, "Ba", true, static_cast<int>(CB_ERR) },
        { "nothing", -1, "q", false, static_cast<int>(CB_ERR) },
    };
    for (const auto& f : finds)
        EXPECT_EQ(f.exact ? sorted.FindStringExact(f.startAfter, f.text) : sorted.FindString(f.startAfter, f.text),
                  f.found)
            << f.name;

    EXPECT_EQ(sorted.SelectString(-1, "tre"), 4);
    EXPECT_EQ(sorted.GetCurSel(), 4);
    EXPECT_EQ(TextOf(300), "Treble");
    // The value is stored with the entry, not with the index: it is set at 4 here and read back at
    // 3 once an earlier entry is gone.
    EXPECT_EQ(sorted.SetItemData(4, 0xBEEF), CB_OKAY);
    EXPECT_EQ(sorted.GetItemData(4), 0xBEEFu);
    // Deleting before the selection moves it with its entry; deleting it clears it.
    EXPECT_EQ(sorted.DeleteString(0), 4);
    EXPECT_EQ(sorted.GetCurSel(), 3);
    EXPECT_EQ(sorted.GetItemData(3), 0xBEEFu);
    // DeleteString returns the number of entries left. Three remain after this one, so the indices
    // 7, 5 and 9 used below are all out of range.
    EXPECT_EQ(sorted.DeleteString(3), 3);
    EXPECT_EQ(sorted.GetCurSel(), -1);
    EXPECT_EQ(TextOf(300), "");
    EXPECT_EQ(sorted.DeleteString(7), CB_ERR);
    EXPECT_EQ(sorted.SetCurSel(5), CB_ERR);
    EXPECT_EQ(sorted.GetCurSel(), -1);
    EXPECT_EQ(sorted.GetLBTextLen(9), CB_ERR);
    sorted.ResetContent();
    EXPECT_EQ(sorted.GetCount(), 0);
    // What the program does is no user's choice: nothing was notified.
    EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(DlgComboBox, TheUsersChoiceIsNotifiedAsTheDialogsExpect)
{
    sorted.SetCurSel(0);
    ChooseComboEntry(Item(300), 2);
    // The list is reported closed before the change is, so a CBN_SELCHANGE handler already finds
    // it closed. CBN_SELCHANGE comes only when the chosen index differs from the old one, here 0
    // to 2.
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(300, CBN_DROPDOWN), Command(300, CBN_SELENDOK),
                                              Command(300, CBN_CLOSEUP), Command(300, CBN_SELCHANGE) }));
    EXPECT_EQ(sorted.GetCurSel(), 2);
    dlg.notes.clear();
    ChooseComboEntry(Item(300), 2); // the same entry again: no change
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(300, CBN_DROPDOWN), Command(300, CBN_SELENDOK),
                                              Command(300, CBN_CLOSEUP) }));
    dlg.notes.clear();
    ChooseComboEntry(Item(300), -1); // closed without a choice
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(300, CBN_DROPDOWN), Command(300, CBN_SELENDCANCEL),
                                              Command(300, CBN_CLOSEUP) }));
    EXPECT_EQ(sorted.GetCurSel(), 2);
}

TEST_F(DlgComboBox, AMouseChoiceInTheDroppedListIsNotifiedAsTheDialogsExpect)
{
    // The person clicks the field, then an entry of the list that drops; then drops it again and clicks beside it.
    sorted.SetCurSel(2);
    // The pump after the first click lets the list drop before its entry is measured. The entry's
    // rectangle is in screen coordinates, so the pointer is moved there without naming a window. A
    // failed ASSERT leaves only this lambda, which must therefore return void.
    auto clickEntry = [&](int index) {
        ScriptedInput().Click(Item(300), 10, 5);
        Pump();
        ASSERT_TRUE(sorted.GetDroppedState());
        RECT entry {};
        ASSERT_TRUE(GetComboEntryScreenRect(Item(300), index, &entry));
        ScriptedInput().MoveTo((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2).Press().Release();
        Pump();
    };
    // The cases run in order on one box that starts at entry 2. The third picks entry 1 again, so
    // it expects no CBN_SELCHANGE.
    const struct {
        int entry;
        int selected;
        std::vector<Note> notes;
    } cases[] = {
        { 0, 0,
          { Command(300, CBN_DROPDOWN), Command(300, CBN_SELENDOK), Command(300, CBN_CLOSEUP),
            Command(300, CBN_SELCHANGE) } },
        { 1, 1,
          { Command(300, CBN_DROPDOWN), Command(300, CBN_SELENDOK), Command(300, CBN_CLOSEUP),
            Command(300, CBN_SELCHANGE) } },
        { 1, 1, { Command(300, CBN_DROPDOWN), Command(300, CBN_SELENDOK), Command(300, CBN_CLOSEUP) } },
    };
    for (const auto& c : cases) {
        dlg.notes.clear();
        clickEntry(c.entry);
        EXPECT_FALSE(sorted.GetDroppedState());
        EXPECT_EQ(sorted.GetCurSel(), c.selected) << "entry " << c.entry;
        EXPECT_EQ(TextOf(300), Entries(sorted)[static_cast<size_t>(c.selected)]);
        // The notes the focus change sends are not the choice's.
        std::vector<Note> choice;
        for (const Note& n : dlg.notes)
            if (n.code != CBN_SETFOCUS && n.code != CBN_KILLFOCUS)
                choice.push_back(n);
        EXPECT_EQ(choice, c.notes) << "entry " << c.entry;
    }

    // A press outside the dropped list closes it without a choice.
    ScriptedInput().Click(Item(300), 10, 5);
    Pump();
    ASSERT_TRUE(sorted.GetDroppedState());
    // Cleared after the list has dropped, so that only the notes of the closing are compared.
    dlg.notes.clear();
    ScriptedInput().Click(Item(302), 5, 5);
    Pump();
    EXPECT_FALSE(sorted.GetDroppedState());
    EXPECT_EQ(sorted.GetCurSel(), 1);
    std::vector<Note> closing;
    // The press lands on another control, which can send notes of its own, so the id is checked
    // here too.
    for (const Note& n : dlg.notes)
        if (n.id == 300 && n.code != CBN_SETFOCUS && n.code != CBN_KILLFOCUS)
            closing.push_back(n);
    EXPECT_EQ(closing, (std::vector<Note> { Command(300, CBN_SELENDCANCEL), Command(300, CBN_CLOSEUP) }));
}

// A box narrower than its list's rows (as a point-size box is): the middle of an entry must lie in the list.
TEST_F(DlgComboBox, AnEntryOfABoxNarrowerThanItsListsRowsIsChosenByAClickOnItsMiddle)
{
    RECT r;
    ::GetWindowRect(Item(300), &r);
    // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's client
    // coordinates. The box becomes 40 pixels wide, and the 200 goes to the dropped list.
    dlg.ScreenToClient(&r);
    ::MoveWindow(Item(300), r.left, r.top, 40, 200, TRUE);
    sorted.SetCurSel(0);
    Pump();
    ScriptedInput().Click(Item(300), 5, 5);
    Pump();
    ASSERT_TRUE(sorted.GetDroppedState());
    RECT entry {};
    ASSERT_TRUE(GetComboEntryScreenRect(Item(300), 2, &entry));
    dlg.notes.clear();
    ScriptedInput().MoveTo((entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2).Press().Release();
    Pump();
    EXPECT_FALSE(sorted.GetDroppedState());
    EXPECT_EQ(sorted.GetCurSel(), 2);
    std::vector<Note> choice;
    // Only the outcome matters here: a click that missed the list would give CBN_SELENDCANCEL
    // instead of CBN_SELENDOK.
    for (const Note& n : dlg.notes)
        if (n.code == CBN_SELENDOK || n.code == CBN_SELENDCANCEL)
            choice.push_back(n);
    EXPECT_EQ(choice, (std::vector<Note> { Command(300, CBN_SELENDOK) }));
}

// The boxes' scroll-bar style belongs to their lists: a click on the arrow at the box's right end drops the list.
TEST_F(DlgComboBox, AClickOnTheArrowDropsTheList)
{
    for (const int id : { 300, 301 }) {
        RECT window;
        ::GetWindowRect(Item(id), &window);
        RECT client;
        ::GetClientRect(Item(id), &client);
        // Equal widths show that no scroll bar takes a strip from the box's own window, so the
        // arrow lies in the client area.
        EXPECT_EQ(client.right, window.right - window.left) << id;
        dlg.notes.clear();
        // The right edge of a rectangle is exclusive, so three pixels less is well inside the
        // arrow.
        ScriptedInput().MoveTo(window.right - 3, (window.top + window.bottom) / 2).Press().Release();
        Pump();
        EXPECT_TRUE(::SendMessage(Item(id), CB_GETDROPPEDSTATE, 0, 0)) << id;
        // The note is searched for rather than compared as a whole list, since the click can also
        // bring focus notes.
        EXPECT_NE(std::find(dlg.notes.begin(), dlg.notes.end(), Command(id, CBN_DROPDOWN)), dlg.notes.end()) << id;
        ::SendMessage(Item(id), CB_SHOWDROPDOWN, FALSE, 0);
        // The list is closed and the queue emptied before the next box has its turn, so an open
        // list cannot interfere with its click.
        Pump();
    }
}

TEST_F(DlgComboBox, TheNativeListDropsAndClosesThroughThePump)
{
    sorted.ShowDropDown(TRUE);
    EXPECT_TRUE(sorted.GetDroppedState());
    // Dropping the list from code is notified at once, before any pump. Closing it the same way
    // counts as a cancel, because no entry was chosen.
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(300, CBN_DROPDOWN) }));
    sorted.ShowDropDown(FALSE);
    EXPECT_FALSE(sorted.GetDroppedState());
    Pump();
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(300, CBN_DROPDOWN), Command(300, CBN_SELENDCANCEL),
                                              Command(300, CBN_CLOSEUP) }));
}

TEST_F(DlgComboBox, KeysOnAClosedListChangeTheSelection)
{
    sorted.SetCurSel(0);
    sorted.SetFocus();
    Pump();
    // Drops the notes of the focus change, so that the key alone accounts for what follows.
    dlg.notes.clear();
    ScriptedInput().Key(VK_DOWN);
    Pump();
    EXPECT_EQ(sorted.GetCurSel(), 1);
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(300, CBN_SELCHANGE) }));
}

TEST_F(DlgComboBox, TypingInTheFieldIsReported)
{
    editable.AddString("Flute");
    editable.SetCurSel(0);
    EXPECT_EQ(TextOf(301), "Flute");
    editable.SetFocus();
    // Selects the whole text, so the first letter typed replaces "Flute" instead of joining it.
    editable.SetEditSel(0, -1);
    Pump();
    dlg.notes.clear();
    ScriptedInput().Type("Ob");
    Pump();
    EXPECT_EQ(TextOf(301), "Ob");
    // Each typed character gives a pair, the update before the change; two characters give four
    // notes.
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(301, CBN_EDITUPDATE), Command(301, CBN_EDITCHANGE),
                                              Command(301, CBN_EDITUPDATE), Command(301, CBN_EDITCHANGE) }));
    ::SetWindowText(Item(301), "Oboe \x93"
                               "d'amore\x94");
    // Bytes above the ASCII range must come back unchanged. The literal is split because a hex
    // escape takes in every hex digit after it, and the "d" would be one.
    EXPECT_EQ(TextOf(301), "Oboe \x93"
                           "d'amore\x94");
}

TEST_F(DlgComboBox, TheWindowIsTheFieldAndTheRestIsTheDroppedList)
{
    RECT window;
    ::GetWindowRect(Item(300), &window);
    // Index -1 asks for the height of the field, index 0 for that of a list row. The window is 6
    // pixels taller than the field's item height.
    const int field = sorted.GetItemHeight(-1) + 6;
    EXPECT_EQ(window.bottom - window.top, field);
    EXPECT_GT(sorted.GetItemHeight(0), 8);
    RECT dropped;
    sorted.GetDroppedControlRect(&dropped);
    // The template's 80 by 60 units, turned into pixels by the dialog's own font; only the height
    // is compared.
    RECT units { 0, 0, 80, 60 };
    dlg.MapDialogRect(&units);
    EXPECT_EQ(dropped.bottom - dropped.top, units.bottom);
    // Moving the box with a larger height sets the dropped list's height; the field keeps its own.
    RECT r = window;
    dlg.ScreenToClient(&r);
    ::MoveWindow(Item(300), r.left, r.top, r.right - r.left, 200, TRUE);
    ::GetWindowRect(Item(300), &window);
    EXPECT_EQ(window.bottom - window.top, field);
    sorted.GetDroppedControlRect(&dropped);
    EXPECT_EQ(dropped.bottom - dropped.top, 200);
}

} // namespace
