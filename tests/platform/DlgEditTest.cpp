// Edit controls: text with Windows-1252 characters, selection and replacement, undo and the clipboard, number
// and case styles, the change and focus notifications, and the line queries of multi-line fields.
#include "tests/platform/DlgTestSupport.h"

#include "platform/dlg/CEdit.h"

using namespace dlgtest;

namespace {

const char kEditTemplate[] = R"(
dialog 60350 "Edits" 0 0 220 140
    edit 350 10 10 100 12 ""
    edit 351 10 30 100 12 "" number
    edit 352 10 50 100 12 "" uppercase
    edit 353 10 70 100 60 "" multiline autovscroll wantreturn vscroll
end
)";

class DlgEdit : public DlgControlTest {
protected:
    void SetUp() override
    {
        DlgControlTest::SetUp();
        Open(kEditTemplate, 60350);
        line.Attach(Item(350));
        multi.Attach(Item(353));
    }
    void TearDown() override
    {
        line.Detach();
        multi.Detach();
        DlgControlTest::TearDown();
    }
    std::pair<int, int> Sel(CEdit& e)
    {
        int s = 0, t = 0;
        e.GetSel(s, t);
        return { s, t };
    }
    CEdit line;
    CEdit multi;
};

TEST_F(DlgEdit, TextSelectionAndReplacementKeepWindows1252)
{
    const char text[] = "Caf\xE9 \x93quoted\x94 \x80"
                        "5";
    line.SetWindowText(text);
    EXPECT_EQ(TextOf(350), text);
    EXPECT_EQ(line.GetWindowTextLength(), static_cast<int>(sizeof text - 1));
    line.SetSel(5, 13);
    EXPECT_EQ(Sel(line), std::make_pair(5, 13));
    line.ReplaceSel("\xABmarks\xBB", TRUE);
    EXPECT_EQ(TextOf(350), "Caf\xE9 \xABmarks\xBB \x80"
                           "5");
    EXPECT_EQ(Sel(line), std::make_pair(12, 12));
    EXPECT_TRUE(line.CanUndo());
    line.Undo();
    EXPECT_EQ(TextOf(350), text);
    line.SetSel(0, -1); // select all
    EXPECT_EQ(Sel(line), std::make_pair(0, static_cast<int>(sizeof text - 1)));
    line.SetSel(-1); // no selection; the caret stays
    EXPECT_EQ(Sel(line).first, Sel(line).second);

    line.LimitText(6);
    line.SetWindowText("1234567890");
    EXPECT_EQ(TextOf(350), "123456");
    line.SetSel(6, 6);
    line.ReplaceSel("78");
    EXPECT_EQ(TextOf(350), "123456");
    EXPECT_EQ(line.GetLimitText(), 6u);
}

TEST_F(DlgEdit, TheClipboardCarriesTextBetweenFields)
{
    line.SetWindowText("alpha beta");
    line.SetSel(6, 10);
    line.Cut();
    EXPECT_EQ(TextOf(350), "alpha ");
    multi.SetWindowText("x");
    multi.SetSel(1, 1);
    multi.Paste();
    EXPECT_EQ(TextOf(353), "xbeta");
    line.SetReadOnly(TRUE);
    line.SetSel(0, -1);
    line.Paste();
    EXPECT_EQ(TextOf(350), "alpha ");
}

TEST_F(DlgEdit, ChangesAndFocusAreNotifiedAsTheDialogsExpect)
{
    line.SetWindowText("set");  // a single line tells of its new text
    multi.SetWindowText("set"); // a multi-line field does not
    line.SetSel(3, 3);
    line.ReplaceSel("!");
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(350, EN_CHANGE), Command(350, EN_CHANGE) }));
    dlg.notes.clear();
    line.SetFocus();
    line.SetSel(0, -1);
    ScriptedInput().Type("ab").Key(VK_BACK).Key(VK_TAB);
    Pump();
    EXPECT_EQ(TextOf(350), "a");
    // The field had the focus since the dialog opened; Tab takes it on to the next field.
    EXPECT_EQ(dlg.notes, (std::vector<Note> { Command(350, EN_CHANGE), Command(350, EN_CHANGE), Command(350, EN_CHANGE),
                                              Command(350, EN_KILLFOCUS), Command(351, EN_SETFOCUS) }));
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), 351);
    EXPECT_TRUE(line.GetModify());
}

// A handler of a field's change that asks for the keys or buttons takes in the input that came meanwhile (as a
// dialog reading Shift does); those keys wait their turn in the queue and reach the focus after the key being
// handled, in the order typed. Handed straight to the widgets they were lost, or typed ahead of keys still queued.
TEST_F(DlgEdit, KeysThatComeWhileAChangeIsHandledFollowInOrder)
{
    line.SetFocus();
    bool first = true;
    dlg.onCommand = [&](int id, int code) {
        if (id != 350 || code != EN_CHANGE || !first)
            return;
        first = false;
        // Each reading of a button takes one scripted step: the rest of the typing comes in here.
        for (int i = 0; i < 8; ++i)
            ::GetAsyncKeyState(VK_LBUTTON);
    };
    ScriptedInput().Type("ab").Key(VK_BACK).Type("cd");
    Pump();
    EXPECT_FALSE(first);
    EXPECT_TRUE(ScriptedInput().IsDone());
    EXPECT_EQ(TextOf(350), "acd");
}

TEST_F(DlgEdit, NumberAndCaseStylesShapeWhatIsTyped)
{
    std::vector<UINT> beeps;
    SetMessageBeepRecorder([&](UINT type) { beeps.push_back(type); });
    ::SetFocus(Item(351));
    ScriptedInput().Type("1a2-");
    Pump();
    EXPECT_EQ(TextOf(351), "12");
    EXPECT_EQ(beeps.size(), 2u);
    ::SetFocus(Item(352));
    ScriptedInput().Type("b\xe9");
    Pump();
    EXPECT_EQ(TextOf(352), "B\xC9");
}

TEST_F(DlgEdit, MultiLineFieldsCountLinesWithTheirEnds)
{
    multi.SetWindowText("first\r\nsecond line\r\n\r\nlast");
    EXPECT_EQ(TextOf(353), "first\r\nsecond line\r\n\r\nlast");
    EXPECT_EQ(multi.GetWindowTextLength(), 26);
    EXPECT_EQ(multi.GetLineCount(), 4);
    const struct {
        int line;
        int index;
        int length;
        const char* text;
    } lines[] = {
        { 0, 0, 5, "first" },
        { 1, 7, 11, "second line" },
        { 2, 20, 0, "" },
        { 3, 22, 4, "last" },
    };
    for (const auto& l : lines) {
        EXPECT_EQ(multi.LineIndex(l.line), l.index) << l.line;
        EXPECT_EQ(multi.LineLength(l.index), l.length) << l.line;
        EXPECT_EQ(multi.LineFromChar(l.index), l.line) << l.line;
        char buffer[32] = {};
        const int copied = multi.GetLine(l.line, buffer, sizeof buffer); // not terminated
        EXPECT_EQ(copied, l.length) << l.line;
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max(0, copied))), l.text) << l.line;
    }
    EXPECT_EQ(multi.LineIndex(4), -1);
    // Positions count both characters of a line end.
    multi.SetSel(7, 13);
    EXPECT_EQ(Sel(multi), std::make_pair(7, 13));
    multi.ReplaceSel("2nd");
    EXPECT_EQ(TextOf(353), "first\r\n2nd line\r\n\r\nlast");
    // Line positions lie below one another on the left.
    const CPoint a = multi.PosFromChar(0);
    const CPoint b = multi.PosFromChar(static_cast<UINT>(multi.LineIndex(1)));
    EXPECT_EQ(a.x, b.x);
    EXPECT_GT(b.y, a.y);
    EXPECT_EQ(multi.CharFromPos(CPoint(b.x + 1, b.y + 2)), multi.LineIndex(1));
    // A line longer than the field wraps into more lines.
    multi.SetWindowText(std::string(400, 'w').c_str());
    EXPECT_GT(multi.GetLineCount(), 1);
    EXPECT_EQ(multi.LineIndex(1), multi.LineLength(0));
}

} // namespace
