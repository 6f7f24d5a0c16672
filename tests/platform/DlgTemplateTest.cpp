// Dialog templates: the text form, its faults, and the registry.
#include <gtest/gtest.h>

#include "platform/dlg/CButton.h"
#include "platform/dlg/CComboBox.h"
#include "platform/dlg/CEdit.h"
#include "platform/dlg/CListBox.h"
#include "platform/dlg/CStatic.h"
#include "platform/dlg/DialogTemplate.h"
#include "platform/dlg/DialogWindow.h"

namespace {

// Feeds template text to the parser and compares the resulting structures, faults and registry
// entries with expected values. The parser turns a text into a list of templates or gives an error
// that starts with the line at fault, and the registry stores parsed templates for lookup by
// number. This sample covers both a dialog that relies on defaults and one that spells out its
// styles, so the first test can check the two against each other.
const char kTwoDialogs[] = R"(# two templates
dialog 955 "Bank Number" 0 0 186 53
    font 8 "MS Sans Serif"
    label        -1   7 10  60  8 "&Bank Number:"
    edit       8812  70  8  40 12 "" number
    defbutton     1 129  7  50 14 "OK"
    button        2 129 24  50 14 "Cancel"
end

dialog 7001 "Say \"hi\"\tthere" 10 20 100 80
    style popup caption center
    exstyle contexthelp
    combo 6021 4 4 60 80 "" dropdownlist sort items "B" "A" "C \"x\""
    list 6022 4 20 60 40 "" extendedsel nointegralheight notabstop
    autoradio 3 4 64 30 10 "One" group tabstop
    class:Custom 9 4 70 10 10 "text" 0x40 hidden
end
)";

TEST(DlgTemplate, ParsesDialogsControlsStylesAndEntries)
{
    std::vector<DialogTemplate> out;
    std::string error;
    ASSERT_TRUE(ParseDialogTemplates(kTwoDialogs, out, error)) << error;
    ASSERT_EQ(out.size(), 2u);

    const DialogTemplate& bank = out[0];
    EXPECT_EQ(bank.id, 955u);
    EXPECT_EQ(bank.caption, "Bank Number");
    EXPECT_EQ(bank.cx, 186);
    EXPECT_EQ(bank.cy, 53);
    EXPECT_EQ(bank.pointSize, 8);
    EXPECT_EQ(bank.faceName, "MS Sans Serif");
    // Without a style line: a modal pop-up with a caption and a system menu.
    EXPECT_EQ(bank.style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
              WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    ASSERT_EQ(bank.items.size(), 4u);
    // Styles are compared whole, so they also pin down what each kind adds unasked: a label starts
    // a group, an edit field has a border and a tab stop, and a button has a tab stop.
    const struct {
        const char* className;
        int id;
        DWORD style;
        const char* text;
    } bankItems[] = {
        { kStaticClassName, -1, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT, "&Bank Number:" },
        { kEditClassName, 8812, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER, "" },
        { kButtonClassName, 1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "OK" },
        { kButtonClassName, 2, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, "Cancel" },
    };
    for (size_t i = 0; i < bank.items.size(); ++i) {
        EXPECT_EQ(bank.items[i].className, bankItems[i].className) << i;
        EXPECT_EQ(bank.items[i].id, bankItems[i].id) << i;
        EXPECT_EQ(bank.items[i].style, bankItems[i].style) << i;
        EXPECT_EQ(bank.items[i].text, bankItems[i].text) << i;
    }
    // The four numbers after the id are x, y, width and height, here 70 8 40 12.
    EXPECT_EQ(bank.items[1].x, 70);
    EXPECT_EQ(bank.items[1].y, 8);
    EXPECT_EQ(bank.items[1].cx, 40);
    EXPECT_EQ(bank.items[1].cy, 12);

    const DialogTemplate& second = out[1];
    EXPECT_EQ(second.caption, "Say \"hi\"\tthere");
    EXPECT_EQ(second.x, 10);
    EXPECT_EQ(second.y, 20);
    // A style line names the whole style.
    EXPECT_EQ(second.style, WS_POPUP | WS_CAPTION | DS_CENTER | DS_SETFONT);
    EXPECT_EQ(second.exStyle & WS_EX_CONTEXTHELP, WS_EX_CONTEXTHELP);
    ASSERT_EQ(second.items.size(), 4u);
    // The low two bits hold the kind of combo box as a number, so they are compared together and
    // not tested as single flags.
    EXPECT_EQ(second.items[0].style & 0x3, CBS_DROPDOWNLIST);
    EXPECT_TRUE(second.items[0].style & CBS_SORT);
    // Entries keep the order of the text, "B" before "A", even with the sort style; the parser
    // only records that sorting is wanted.
    EXPECT_EQ(second.items[0].entries, (std::vector<std::string> { "B", "A", "C \"x\"" }));
    EXPECT_TRUE(second.items[1].style & LBS_EXTENDEDSEL);
    // The word notabstop takes away a bit that the list would otherwise have.
    EXPECT_FALSE(second.items[1].style & WS_TABSTOP);
    EXPECT_EQ(second.items[2].style & BS_TYPEMASK, BS_AUTORADIOBUTTON);
    EXPECT_TRUE(second.items[2].style & WS_GROUP);
    EXPECT_TRUE(second.items[2].style & WS_TABSTOP);
    EXPECT_EQ(second.items[3].className, "Custom");
    // A control given by class name gets no tab stop, "hidden" leaves out WS_VISIBLE, and the raw
    // number 0x40 is added as it stands.
    EXPECT_EQ(second.items[3].style, WS_CHILD | 0x40u);
}

TEST(DlgTemplate, FaultsNameTheirLineAndLeaveTheOutputAlone)
{
    const struct {
        const char* name;
        const char* text;
        const char* where;
    } cases[] = {
        { "control outside", "button 1 0 0 10 10 \"x\"\n", "line 1:" },
        { "missing end", "dialog 1 \"a\" 0 0 10 10\n", "line 2:" },
        { "nested dialog", "dialog 1 \"a\" 0 0 10 10\ndialog 2 \"b\" 0 0 10 10\n", "line 2:" },
        { "unknown kind", "dialog 1 \"a\" 0 0 10 10\n  knob 3 0 0 1 1 \"\"\nend\n", "line 2:" },
        { "unknown style", "dialog 1 \"a\" 0 0 10 10\n  edit 3 0 0 1 1 \"\" shiny\nend\n", "line 2:" },
        { "style of another kind", "dialog 1 \"a\" 0 0 10 10\n  button 3 0 0 1 1 \"\" sort\nend\n", "line 2:" },
        { "unterminated text", "dialog 1 \"a\" 0 0 10 10\n  label 3 0 0 1 1 \"abc\nend\n", "line 2:" },
        { "short rectangle", "dialog 1 \"a\" 0 0 10 10\n  label 3 0 0 1 \"x\"\nend\n", "line 2:" },
        { "rectangle too big", "dialog 1 \"a\" 0 0 10 40000\nend\n", "line 1:" },
        { "bad id", "dialog 1 \"a\" 0 0 10 10\n  label 70000 0 0 1 1 \"x\"\nend\n", "line 2:" },
        { "bad number", "dialog 1 \"a\" 0 0 10 10\n  label 3 0 0 1 1 \"x\" 0xZZ\nend\n", "line 2:" },
        { "entries not texts", "dialog 1 \"a\" 0 0 10 10\n  combo 3 0 0 1 1 \"\" items a\nend\n", "line 2:" },
        { "font without face", "dialog 1 \"a\" 0 0 10 10\n  font 8\nend\n", "line 2:" },
    };
    for (const auto& c : cases) {
        // Starts with one element, so a parser that cleared the list or added to it before failing
        // would change the size.
        std::vector<DialogTemplate> out(1);
        std::string error;
        EXPECT_FALSE(ParseDialogTemplates(c.text, out, error)) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this checks a
        // prefix.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.name << ": " << error;
        EXPECT_EQ(out.size(), 1u) << c.name;
    }
}

TEST(DlgTemplate, RegistrationIsAllOrNothingAndReplacesById)
{
    ASSERT_TRUE(RegisterDialogResources("dialog 64001 \"First\" 0 0 10 10\nend\n"));
    std::string error;
    // The second dialog has no "end", which must keep the complete one before it, 64002, out of
    // the registry too.
    EXPECT_FALSE(
        RegisterDialogResources("dialog 64002 \"Good\" 0 0 10 10\nend\ndialog 64003 \"Bad\" 0 0 1 1\n", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(FindDialogTemplate(64002u));
    // Registering the same number again is no fault; the later template takes the place of the
    // first.
    ASSERT_TRUE(RegisterDialogResources("dialog 64001 \"Second\" 0 0 10 10\nend\n"));
    ASSERT_TRUE(FindDialogTemplate(64001u));
    EXPECT_EQ(FindDialogTemplate(64001u)->caption, "Second");
    // The number can also be given as a MAKEINTRESOURCE pointer or as text after "#", and all
    // three forms reach the same template.
    EXPECT_EQ(FindDialogTemplate(MAKEINTRESOURCE(64001))->caption, "Second");
    EXPECT_EQ(FindDialogTemplate("#64001")->caption, "Second");
    // A caption is not a key, so looking up "Second" finds nothing.
    EXPECT_FALSE(FindDialogTemplate("Second"));
    // The cast picks the overload that takes a text, and a null text finds no template.
    EXPECT_FALSE(FindDialogTemplate(static_cast<const char*>(nullptr)));
}

} // namespace
