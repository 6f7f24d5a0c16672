// Rich edit controls: character formats of the selection and the default one, paragraph alignment, line and
// position queries over paragraphs ended by "\r", notifications as the event mask asks, resize requests, undo.
#include "tests/platform/DlgTestSupport.h"

#include <cstring>

#include "platform/dlg/CRichEditCtrl.h"
#include "platform/dlg/DrawItem.h"
#include "platform/gdi/CDC.h"
#include "platform/win/Painting.h"

using namespace dlgtest;

namespace {

// Opens a dialog holding one rich edit control and drives it through a wrapper attached to its
// handle. Tests put in text by replacing a selection or by scripted typing, then read back
// formats, positions, undo state, parent notifications and shown pixels. Character positions count
// each "\r" as one, so a line's start follows from the lengths of the paragraphs before it. After
// typing or asking for a resize, a test pumps messages before it looks at the outcome.
const char kRichEditTemplate[] = R"(
dialog 60370 "Rich" 0 0 240 160
    richedit 370 10 10 200 100 "" autovscroll
end
)";

class DlgRichEdit : public DlgControlTest {
protected:
    void SetUp() override
    {
        DlgControlTest::SetUp();
        Open(kRichEditTemplate, 60370);
        // The handle can only be fetched once Open has made the dialog, so attaching comes last.
        rich.Attach(Item(370));
    }
    void TearDown() override
    {
        // The wrapper only borrows the control, so it lets go of the handle before the base class
        // tears down.
        rich.Detach();
        DlgControlTest::TearDown();
    }
    // Selects from 0 to -1, which is the whole text, so the replacement leaves nothing of the old
    // text and the helper can be called several times in one test.
    void SetText(const char* text)
    {
        rich.SetSel(0, -1);
        rich.ReplaceSel(text);
    }
    // Names all five parts in the mask, so an effect missing from effects is switched off rather
    // than left as it was. Heights are in twips, twenty to the point: 240 is 12 points and 195 is
    // 9.75.
    static CHARFORMAT Format(const char* face, LONG twips, DWORD effects)
    {
        CHARFORMAT cf;
        cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
        cf.dwEffects = effects;
        cf.yHeight = twips;
        std::strncpy(cf.szFaceName, face, sizeof cf.szFaceName - 1);
        return cf;
    }
    CRichEditCtrl rich;
};

TEST_F(DlgRichEdit, CharacterFormatsReadBackAsTheyWereSet)
{
    SetText("Allegro ma non troppo");
    CHARFORMAT bold = Format("Times New Roman", 240, CFE_BOLD);
    // "Allegro" fills positions 0 to 7 and "ma" 8 to 10; the space at 7 keeps the default format.
    rich.SetSel(0, 7);
    EXPECT_TRUE(rich.SetSelectionCharFormat(bold));
    CHARFORMAT italic = Format("MS Sans Serif", 195, CFE_ITALIC | CFE_UNDERLINE);
    rich.SetSel(8, 10);
    rich.SetSelectionCharFormat(italic);

    const struct {
        const char* name;
        long start, end;
        const char* face;
        LONG twips;
        DWORD effects;
        DWORD unevenParts; // format parts that differ inside the selection
    } cases[] = {
        { "bold word", 0, 7, "Times New Roman", 240, CFE_BOLD, 0 },
        { "caret after the bold word", 7, 7, "Times New Roman", 240, CFE_BOLD, 0 },
        { "caret at the start reads the first character", 0, 0, "Times New Roman", 240, CFE_BOLD, 0 },
        { "italic word", 8, 10, "MS Sans Serif", 195, CFE_ITALIC | CFE_UNDERLINE, 0 },
        { "across both", 5, 10, "Times New Roman", 240, CFE_BOLD,
          CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE },
    };
    for (const auto& c : cases) {
        rich.SetSel(c.start, c.end);
        CHARFORMAT cf;
        // The returned mask names the parts that are the same all through the selection, while the
        // structure is still filled in when they differ, with the values of the first selected
        // character.
        const DWORD mask = rich.GetSelectionCharFormat(cf);
        EXPECT_STREQ(cf.szFaceName, c.face) << c.name;
        EXPECT_EQ(cf.yHeight, c.twips) << c.name;
        EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE), c.effects) << c.name;
        // For the selection 5 to 10 the bold and the italic words disagree in all five parts, so
        // the expected mask is 0; for the other cases it is the full set.
        EXPECT_EQ(mask & (CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE),
                  (CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE) & ~c.unevenParts)
            << c.name;
    }
    // A format change on the last character only gives that character a format of its own.
    const long last = rich.GetTextLength() - 1;
    // The text has 21 characters, so last is 20 and the selection 20 to 21 covers just the final
    // "o".
    rich.SetSel(last, last + 1);
    CHARFORMAT small = Format("Courier New", 150, 0);
    rich.SetSelectionCharFormat(small);
    // The neighbour at 19 was in the same run of text before the change, so it shows that the new
    // format did not spread.
    rich.SetSel(last - 1, last);
    CHARFORMAT before;
    rich.GetSelectionCharFormat(before);
    EXPECT_STRNE(before.szFaceName, "Courier New");
    rich.SetSel(last, last + 1);
    CHARFORMAT at;
    rich.GetSelectionCharFormat(at);
    EXPECT_STREQ(at.szFaceName, "Courier New");
    EXPECT_EQ(at.yHeight, 150);
}

// Sets the default format while the field is still empty, then types, so the typed characters can
// only have got Arial at 300 twips from that default.
TEST_F(DlgRichEdit, TheDefaultFormatIsTheEmptyFieldsAndTypedTexts)
{
    CHARFORMAT cf = Format("Arial", 300, CFE_ITALIC);
    EXPECT_TRUE(rich.SetDefaultCharFormat(cf));
    CHARFORMAT back;
    rich.GetDefaultCharFormat(back);
    EXPECT_STREQ(back.szFaceName, "Arial");
    EXPECT_EQ(back.yHeight, 300);
    EXPECT_EQ(back.dwEffects & CFE_ITALIC, CFE_ITALIC);
    // Scripted keys need the field to have the focus.
    rich.SetFocus();
    ScriptedInput().Type("Dolce");
    Pump();
    rich.SetSel(0, 5);
    CHARFORMAT typed;
    rich.GetSelectionCharFormat(typed);
    EXPECT_STREQ(typed.szFaceName, "Arial");
    EXPECT_EQ(typed.yHeight, 300);
}

TEST_F(DlgRichEdit, LinesArePositionedParagraphsAndWrappedLines)
{
    // Three paragraphs of five characters and two "\r" make 17, with line starts at 0, 6 and 12.
    // The escape \xC9 ends before the "t", which is no hexadecimal digit, and stands for one
    // character.
    SetText("Piano\rForte\r\xC9tude");
    EXPECT_EQ(rich.GetTextLength(), 17);
    EXPECT_EQ(rich.GetLineCount(), 3);
    const struct {
        int line;
        int index;
        int length;
    } lines[] = { { 0, 0, 5 }, { 1, 6, 5 }, { 2, 12, 5 } };
    for (const auto& l : lines) {
        EXPECT_EQ(rich.LineIndex(l.line), l.index) << l.line;
        // LineLength takes a character position, not a line number, and leaves the "\r" out of the
        // count.
        EXPECT_EQ(rich.LineLength(l.index), l.length) << l.line;
        EXPECT_EQ(rich.LineFromChar(l.index + 2), l.line) << l.line;
    }
    CString text;
    rich.GetTextRange(12, 17, text);
    EXPECT_EQ(text, CString("\xC9tude"));
    // Positions 0 and 6 both start a line, so they share x and differ in y; position 2 lies on the
    // first line, to the right of 0.
    const CPoint first = rich.GetCharPos(0);
    const CPoint second = rich.GetCharPos(6);
    const CPoint later = rich.GetCharPos(2);
    EXPECT_EQ(first.x, second.x);
    EXPECT_GT(second.y, first.y);
    EXPECT_GT(later.x, first.x);
    EXPECT_EQ(later.y, first.y);
    // The small offset puts the point inside character 6 instead of on its edge.
    EXPECT_EQ(rich.CharFromPos(CPoint(second.x + 1, second.y + 2)), 6);
    // The formatting rectangle decides where lines wrap.
    RECT narrow;
    rich.GetRect(&narrow);
    // At 60 pixels wide the 44-character text below has to wrap; it holds no "\r", so lines beyond
    // the first come from wrapping alone.
    narrow.right = narrow.left + 60;
    rich.SetRect(&narrow);
    SetText("a long line of several words that cannot fit");
    EXPECT_GT(rich.GetLineCount(), 2);
    RECT now;
    rich.GetRect(&now);
    EXPECT_EQ(now.right, narrow.right);
    PARAFORMAT pf;
    pf.dwMask = PFM_ALIGNMENT;
    pf.wAlignment = PFA_CENTER;
    // A caret without a selection is enough, because alignment belongs to the whole paragraph
    // around it.
    rich.SetSel(0, 0);
    EXPECT_TRUE(rich.SetParaFormat(pf));
    PARAFORMAT back;
    rich.GetParaFormat(back);
    EXPECT_EQ(back.wAlignment, PFA_CENTER);
}

TEST_F(DlgRichEdit, NotificationsFollowTheEventMask)
{
    std::vector<RECT> requests;
    // NMHDR is the first member of REQRESIZE, which lets the header be cast once the code has been
    // checked.
    dlg.onNotify = [&](NMHDR* header) -> LRESULT {
        if (header->code == EN_REQUESTRESIZE)
            requests.push_back(reinterpret_cast<REQRESIZE*>(header)->rc);
        return 0;
    };
    rich.SetFocus();
    ScriptedInput().Type("a");
    Pump();
    EXPECT_TRUE(dlg.notes.empty()) << "no changes are told without ENM_CHANGE";
    // The call returns the mask that was set before, which shows that a new control starts with no
    // notifications asked for.
    EXPECT_EQ(rich.SetEventMask(ENM_CHANGE | ENM_REQUESTRESIZE), ENM_NONE);
    ScriptedInput().Type("b");
    Pump();
    EXPECT_EQ(dlg.notes.front(), Command(370, EN_CHANGE));
    // Typing may already have led to a request, so the list is emptied to leave only the answer to
    // RequestResize.
    requests.clear();
    rich.RequestResize();
    Pump();
    ASSERT_EQ(requests.size(), 1u);
    const LONG oneLine = requests[0].bottom - requests[0].top;
    EXPECT_GT(oneLine, 0);
    // The caret stands after the typed "ab", so the replacement is appended and the field goes
    // from one line to three.
    rich.SetSel(-1, -1);
    rich.ReplaceSel("\rmore\rlines");
    Pump();
    // The first request is still in the list, so a size of two or more means the new text led to
    // another; the last one carries the final height.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_GT(requests.back().bottom - requests.back().top, oneLine);
}

TEST_F(DlgRichEdit, UndoRedoAndTheClipboard)
{
    SetText("fortissimo");
    // Starts the undo history afresh, so the one step taken back below is the replacement.
    rich.EmptyUndoBuffer();
    EXPECT_FALSE(rich.CanUndo());
    // Positions 4 to 10 hold "issimo"; putting "e" there gives "forte", and TRUE makes the change
    // one that can be undone.
    rich.SetSel(4, 10);
    rich.ReplaceSel("e", TRUE);
    CString text;
    rich.GetWindowText(text);
    EXPECT_EQ(text, CString("forte"));
    EXPECT_TRUE(rich.Undo());
    rich.GetWindowText(text);
    EXPECT_EQ(text, CString("fortissimo"));
    EXPECT_TRUE(rich.CanRedo());
    rich.SetSel(0, 4);
    EXPECT_EQ(rich.GetSelText(), CString("fort"));
    rich.Copy();
    EXPECT_TRUE(rich.CanPaste());
    rich.SetSel(-1, -1); // no selection: the caret stays at its end
    // The caret is at 4, so "fort" goes in between "fort" and "issimo"; at the end of the text it
    // would give "fortissimofort".
    rich.Paste();
    rich.GetWindowText(text);
    EXPECT_EQ(text, CString("fortfortissimo"));
}

TEST_F(DlgRichEdit, TheTextEditorsRequestsAreAnswered)
{
    // Cut and Clear take the selection away, Cut keeping it for Paste; Undo brings the last change back.
    SetText("cantabile");
    // Cutting "canta" leaves "bile", and pasting at its end gives "bilecanta".
    rich.SetSel(0, 5);
    rich.Cut();
    rich.SetSel(rich.GetTextLength(), rich.GetTextLength());
    rich.Paste();
    CString text;
    rich.GetWindowText(text);
    EXPECT_EQ(text, CString("bilecanta"));
    rich.SetSel(0, 4);
    rich.Clear();
    rich.GetWindowText(text);
    EXPECT_EQ(text, CString("canta"));
    EXPECT_TRUE(rich.CanUndo());
    rich.Undo();
    rich.GetWindowText(text);
    EXPECT_EQ(text, CString("bilecanta"));

    // A button-down sent by the program puts the caret where it points.
    SetText("tranquillo");
    // Messages sent straight to the window do not pass through the scripted input, and the
    // button-up ends the press that the button-down began.
    const CPoint at = rich.GetCharPos(4);
    ::SendMessage(rich.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x + 1, at.y + 2));
    ::SendMessage(rich.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x + 1, at.y + 2));
    Pump();
    // Starting at -1 makes the checks fail if GetSel fills in nothing.
    long start = -1, end = -1;
    rich.GetSel(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);

    // Alignment goes to the paragraphs the selection touches, and leaves the others.
    SetText("one\rtwo\rthree");
    // The paragraphs start at 0, 4 and 8, so 5 to 9 begins inside "two" and ends one character
    // into "three": both turn right, though neither is fully selected.
    rich.SetSel(5, 9);
    PARAFORMAT right;
    right.dwMask = PFM_ALIGNMENT;
    right.wAlignment = PFA_RIGHT;
    EXPECT_TRUE(rich.SetParaFormat(right));
    const WORD expected[] = { PFA_LEFT, PFA_RIGHT, PFA_RIGHT };
    for (int line = 0; line < 3; ++line) {
        // An empty selection at the line's start reads that one paragraph's alignment, unmixed
        // with its neighbours.
        rich.SetSel(rich.LineIndex(line), rich.LineIndex(line));
        PARAFORMAT pf;
        rich.GetParaFormat(pf);
        EXPECT_EQ(pf.wAlignment, expected[line]) << "paragraph " << line;
    }

    // A parent that gives the control the size it asks for is not asked again for the same size.
    int asked = 0;
    dlg.onNotify = [&](NMHDR* header) -> LRESULT {
        if (header->code != EN_REQUESTRESIZE)
            return 0;
        ++asked;
        const RECT rc = reinterpret_cast<REQRESIZE*>(header)->rc;
        // The control is resized from inside its own notification, which is where an endless round
        // of requests would begin.
        rich.MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        return 0;
    };
    rich.SetEventMask(ENM_REQUESTRESIZE);
    rich.RequestResize();
    Pump();
    const int afterFirst = asked;
    EXPECT_GE(afterFirst, 1);
    rich.RequestResize();
    Pump();
    // The second explicit request may be told once more, but the resize it causes may not add
    // another.
    EXPECT_LE(asked, afterFirst + 1) << "resizing to the request asks nothing more";
}

TEST_F(DlgRichEdit, WhatTheProgramDrawsOnTheFieldShowsOverIt)
{
    SetText("dolce");
    ::UpdateWindow(rich.m_hWnd);
    Pump();
    RECT client;
    rich.GetClientRect(&client);
    // This point is near the bottom, below the single line of text, so it gives the field's
    // background for later comparison.
    const COLORREF shownInside = GetShownPixel(rich.m_hWnd, client.right / 2, client.bottom - 4);
    EXPECT_NE(shownInside, CLR_INVALID);
    EXPECT_NE(shownInside, RGB(255, 1, 254)) << "the field itself shows where the program drew nothing";

    // A frame drawn on the field's client area, as the text editor draws it after the field painted itself.
    const auto frame = [&] {
        // Takes a device context outside any paint message and fills one row of pixels at the top
        // and one at the bottom.
        HDC hdc = ::GetDC(rich.m_hWnd);
        CDC dc;
        dc.Attach(hdc);
        dc.FillSolidRect(0, 0, client.right, 1, RGB(200, 0, 0));
        dc.FillSolidRect(0, client.bottom - 1, client.right, 1, RGB(200, 0, 0));
        // Detached first, because the handle goes back through ReleaseDC and must not stay with
        // the CDC.
        dc.Detach();
        ::ReleaseDC(rich.m_hWnd, hdc);
        Pump();
    };
    frame();
    EXPECT_EQ(GetShownPixel(rich.m_hWnd, client.right / 2, 0), RGB(200, 0, 0));
    EXPECT_EQ(GetShownPixel(rich.m_hWnd, client.right / 2, client.bottom - 1), RGB(200, 0, 0));
    // The field between the two rows must still show what it did before the frame was drawn.
    EXPECT_EQ(GetShownPixel(rich.m_hWnd, client.right / 2, client.bottom - 4), shownInside);
    // Typing repaints the field and the frame stays over it.
    rich.SetFocus();
    ScriptedInput().Type("x");
    Pump();
    EXPECT_EQ(GetShownPixel(rich.m_hWnd, client.right / 2, 0), RGB(200, 0, 0));
    // The field's own painting takes the program's drawing away until it is drawn again.
    ::InvalidateRect(rich.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(rich.m_hWnd);
    Pump();
    EXPECT_NE(GetShownPixel(rich.m_hWnd, client.right / 2, 0), RGB(200, 0, 0));
}

} // namespace
