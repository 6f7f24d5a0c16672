// The in-place text control: font specs through the control's character formats (points to twips and back, the
// zoom), the runs read back at every caret position, the bold command on part of a text, alignment and opaque
// commands, and the border parts of the resizable frame.
#include "document/CScoreWindowDoc.h"
#include "tests/platform/DlgTestSupport.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "draw/AppFontTable.h"
#include "draw/CurrentContext.h"
#include "draw/DrawSettings.h"
#include "edit/CTextEdit.h"
#include "edit/CTextTask.h"
#include "foundation/CommandIds.h"
#include "foundation/ResString.h"
#include "items/CPageText.h"
#include "items/CText.h"
#include "items/TextRecord.h"
#include "platform/app/CMenu.h"
#include "platform/core/LittleEndian.h"
#include "platform/win/Menu.h"
#include "platform/win/Painting.h"
#include "score/CBar.h"
#include "score/CItemArray.h"
#include "score/CLine.h"
#include "score/CPage.h"
#include "score/CScore.h"
#include "score/CStaff.h"
#include "score/CTrkBar.h"
#include "score/CVesDoc.h"
#include "score/ScorePages.h"
#include "tests/draw/ArtistTestSupport.h"
#include "tests/platform/WinTestSupport.h"
#include "tests/support/RecordingArtist.h"

using namespace dlgtest;

namespace {

const char kTemplate[] = R"(
dialog 60390 "Page" 0 0 300 200
end
)";

class TextEdit : public DlgControlTest {
protected:
    void SetUp() override
    {
        DlgControlTest::SetUp();
        SetUpFontsOnce();
        Open(kTemplate, 60390);
        ASSERT_TRUE(edit.Create(&dlg, RECT { 10, 10, 250, 120 }, 4));
        edit.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        edit.DestroyWindow();
        Current() = CurrentContext {};
        DlgControlTest::TearDown();
    }
    static std::vector<BYTE> Spec(int16_t points, BYTE style)
    {
        std::vector<BYTE> spec(FontSpecRecord::kSize, 0);
        StoreI16(spec.data(), GetDefaultFonts().text.face);
        StoreI16(spec.data() + FontSpecRecord::kPoints, points);
        spec[FontSpecRecord::kStyle] = style;
        return spec;
    }
    std::vector<BYTE> SelectionSpec()
    {
        std::vector<BYTE> spec(FontSpecRecord::kSize, 0);
        edit.GetSelectionFontSpec(spec.data());
        return spec;
    }
    CTextEdit edit;
};

TEST_F(TextEdit, SizesGoToTwipsAndBackAndFollowTheZoom)
{
    edit.SetText("Andante");
    for (int16_t points : { 6, 9, 10, 12, 13, 24, 72 }) {
        SCOPED_TRACE(points);
        edit.SetSel(0, -1);
        edit.SetSelectionFontSpec(Spec(points, 3).data());
        edit.SetSel(2, 4);
        EXPECT_EQ(SelectionSpec(), Spec(points, 3));
    }
    CScoreWindowDoc doc;
    doc.SetZoom(200);
    Current().doc = &doc;
    edit.SetSel(0, -1);
    edit.SetSelectionFont(Spec(12, 0).data());
    EXPECT_EQ(SelectionSpec(), Spec(24, 0));
}

// Two lines, the first word made bold through the style command: a bold run at 0 and a plain run where the plain
// characters begin; one font gives one run.
TEST_F(TextEdit, RunsAreReadAtEveryCaretPosition)
{
    edit.SetText("Largo\rassai");
    edit.SetSel(0, -1);
    edit.SetSelectionFontSpec(Spec(12, 0).data());
    std::vector<CTextEdit::Run> runs = edit.ReadRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].start, 0);
    edit.SetSel(0, 5);
    EXPECT_TRUE(edit.OnTextCommand(Cmd::kBold));
    runs = edit.ReadRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(std::vector<BYTE>(runs[0].spec, runs[0].spec + 6), Spec(12, 1));
    EXPECT_EQ(runs[1].start, 5);
    EXPECT_EQ(std::vector<BYTE>(runs[1].spec, runs[1].spec + 6), Spec(12, 0));
    // A change on the last character only is a run of its own starting there.
    edit.SetSel(10, 11);
    edit.OnTextCommand(Cmd::kItalic);
    runs = edit.ReadRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].start, 10);

    const std::vector<BYTE> rich = edit.GetRichText();
    EXPECT_EQ(LoadI16(rich.data()), 12);
    EXPECT_EQ(std::memcmp(rich.data() + 2, "Largo\rassai", 11), 0);
    EXPECT_EQ(LoadI16(rich.data() + 14), 3);
    EXPECT_EQ(rich.size(), 14u + 2 + 3 * 8);
    edit.SetText("");
    EXPECT_EQ(edit.GetRichText(), (std::vector<BYTE> { 0, 0 }));
}

TEST_F(TextEdit, AlignmentOpaqueAndUnknownCommands)
{
    edit.SetText("x");
    struct Case {
        UINT id;
        int alignment;
    };
    for (const Case& c : { Case { Cmd::kAlignRight, 2 }, Case { Cmd::kAlignCenter, 1 },
                           Case { Cmd::kAlignLeft, 0 } }) {
        EXPECT_TRUE(edit.OnTextCommand(c.id));
        EXPECT_EQ(edit.GetAlignment(), c.alignment);
    }
    EXPECT_FALSE(edit.IsOpaque());
    edit.OnTextCommand(Cmd::kOpaque);
    EXPECT_TRUE(edit.IsOpaque());
    // The text-style bar sees the selection through its interface: mixed sizes are not uniform.
    edit.SetText("ab");
    edit.SetSel(0, 1);
    edit.SetSelectionFontSpec(Spec(10, 0).data());
    edit.SetSel(1, 2);
    edit.SetSelectionFontSpec(Spec(20, 0).data());
    CTextStyleTarget& target = edit;
    edit.SetSel(0, 2);
    EXPECT_FALSE(target.GetSelectionFormat().uniformSize);
    edit.SetSel(1, 2);
    FontSpec spec;
    target.GetSelectionFontSpec(spec);
    EXPECT_EQ(spec.size, 20);
    EXPECT_FALSE(edit.OnTextCommand(1234));
}

// The Edit menu while the field is open: Undo named and enabled once something was typed, the rest disabled.
TEST_F(TextEdit, TheEditMenuFollowsTheControl)
{
    RegisterStringTable();
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    const UINT ids[] = {
        Cmd::kUndo, Cmd::kCut, Cmd::kCopy, Cmd::kPaste, Cmd::kClear, 4000
    };
    for (UINT id : ids) {
        menu.AppendMenu(MF_STRING, id, "x");
    }
    edit.SetSel(0, -1);
    edit.ReplaceSel("ab", TRUE);
    edit.UpdateEditCommands(&menu);
    char text[64] {};
    menu.GetMenuString(Cmd::kUndo, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Undo ");
    auto enabled = [&](UINT id) { return (menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) == 0; };
    EXPECT_EQ(enabled(Cmd::kUndo), edit.CanUndo() != FALSE);
    EXPECT_TRUE(enabled(Cmd::kCut));
    EXPECT_TRUE(enabled(Cmd::kCopy));
    EXPECT_TRUE(enabled(Cmd::kClear));
    EXPECT_FALSE(enabled(4000));
    menu.DestroyMenu();
}

// The resizable field over the pane: the pointer on an edge or corner shows its sizing cursor, and a press there
// drags that border (past the opposite one the rectangle turns round); inside, or while not resizable, the
// control's own cursor and caret.
TEST_F(TextEdit, ABorderIsDraggedWithItsCursor)
{
    struct Case {
        const char* name;
        bool resizable;
        POINT press; // in the control
        POINT to;    // in the pane
        LPCSTR cursor;
        RECT after; // in the pane
    };
    const Case cases[] = {
        { "right", true, { 237, 50 }, { 280, 57 }, IDC_SIZEWE, { 10, 10, 280, 120 } },
        { "bottom left", true, { 2, 107 }, { 2, 137 }, IDC_SIZENESW, { 2, 10, 250, 137 } },
        { "top", true, { 120, 2 }, { 300, 2 }, IDC_SIZENS, { 10, 2, 250, 120 } },
        { "top left past the other corner", true, { 2, 2 }, { 270, 140 }, IDC_SIZENWSE, { 250, 120, 270, 140 } },
        { "bottom right", true, { 237, 107 }, { 200, 60 }, IDC_SIZENWSE, { 10, 10, 200, 60 } },
        { "top right", true, { 237, 2 }, { 245, 5 }, IDC_SIZENESW, { 10, 5, 245, 120 } },
        { "inside", true, { 120, 50 }, { 180, 90 }, nullptr, { 10, 10, 250, 120 } },
        { "not resizable", false, { 237, 50 }, { 280, 57 }, nullptr, { 10, 10, 250, 120 } },
    };
    const HCURSOR own = [&] {
        ScriptedInput().MoveTo(edit.m_hWnd, 120, 50);
        Pump();
        return ::GetCursor();
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.MoveWindow(CRect(10, 10, 250, 120));
        edit.SetResizable(c.resizable);
        ScriptedInput().MoveTo(edit.m_hWnd, c.press.x, c.press.y);
        Pump();
        EXPECT_EQ(::GetCursor(), c.cursor != nullptr ? ::LoadCursor(nullptr, c.cursor) : own);
        POINT to = c.to;
        ::MapWindowPoints(dlg.m_hWnd, edit.m_hWnd, &to, 1);
        ScriptedInput().Press().MoveTo(edit.m_hWnd, (c.press.x + to.x) / 2, (c.press.y + to.y) / 2);
        ScriptedInput().MoveTo(edit.m_hWnd, to.x, to.y).Release().Wait(1000);
        Pump();
        EXPECT_EQ(GetCapture(), nullptr);
        CRect window;
        edit.GetWindowRect(&window);
        dlg.ScreenToClient(&window);
        EXPECT_EQ(window, CRect(c.after));
        if (c.cursor != nullptr) {
            // The text is laid out inside the moved border by the margin.
            RECT format {};
            edit.GetRect(&format);
            EXPECT_EQ(format.right - format.left, window.Width() - 8);
            EXPECT_EQ(format.bottom - format.top, window.Height() - 8);
        }
    }
}

// With the frame on, the field's client area is outlined in light grey; without it, the control's own painting.
TEST_F(TextEdit, TheOpenFieldIsOutlined)
{
    for (bool frame : { false, true }) {
        SCOPED_TRACE(frame);
        edit.SetDrawFrame(frame);
        edit.Invalidate();
        edit.UpdateWindow();
        CRect client;
        edit.GetClientRect(&client);
        const COLORREF inside = GetWindowImagePixel(edit.m_hWnd, client.Width() / 2, client.Height() / 2);
        EXPECT_NE(inside, RGB(0xC0, 0xC0, 0xC0));
        const COLORREF expected = frame ? RGB(0xC0, 0xC0, 0xC0) : inside;
        EXPECT_EQ(GetWindowImagePixel(edit.m_hWnd, 0, client.Height() / 2), expected);
        EXPECT_EQ(GetWindowImagePixel(edit.m_hWnd, client.right - 1, client.bottom - 1), expected);
    }
}

// The outline follows the field as it grows: where the old bottom and right edges were, the field is plain
// again.
TEST_F(TextEdit, AGrownFieldKeepsNoOldOutlineInside)
{
    edit.SetDrawFrame(true);
    edit.Invalidate();
    edit.UpdateWindow();
    CRect before;
    edit.GetClientRect(&before);
    const COLORREF inside = GetWindowImagePixel(edit.m_hWnd, before.Width() / 2, before.Height() / 2);
    ASSERT_EQ(GetWindowImagePixel(edit.m_hWnd, before.Width() / 2, before.bottom - 1), RGB(0xC0, 0xC0, 0xC0));
    edit.MoveWindow(CRect(10, 10, 250 + 40, 120 + 30));
    edit.UpdateWindow();
    CRect after;
    edit.GetClientRect(&after);
    ASSERT_GT(after.bottom, before.bottom);
    EXPECT_EQ(GetWindowImagePixel(edit.m_hWnd, before.Width() / 2, before.bottom - 1), inside) << "old bottom edge";
    EXPECT_EQ(GetWindowImagePixel(edit.m_hWnd, before.right - 1, before.Height() / 2), inside) << "old right edge";
    EXPECT_EQ(GetWindowImagePixel(edit.m_hWnd, after.Width() / 2, after.bottom - 1), RGB(0xC0, 0xC0, 0xC0));
}

TEST(TextEditBorder, PartsOfTheFrame)
{
    const RECT window { 0, 0, 100, 50 };
    struct Case {
        POINT p;
        int part;
    };
    const Case cases[] = {
        { { 2, 2 }, CTextEdit::kTopLeft },     { { 98, 2 }, CTextEdit::kTopRight },
        { { 2, 47 }, CTextEdit::kBottomLeft }, { { 97, 47 }, CTextEdit::kBottomRight },
        { { 2, 25 }, CTextEdit::kLeft },       { { 97, 25 }, CTextEdit::kRight },
        { { 50, 2 }, CTextEdit::kTop },        { { 50, 47 }, CTextEdit::kBottom },
        { { 50, 25 }, CTextEdit::kInside },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTextEdit::BorderPart(window, c.p, 4), c.part) << c.p.x << "," << c.p.y;
    }
}

} // namespace

namespace {

// A score with a page; the dialog stands for the page pane the text is typed on.
class TextTask : public DlgControlTest {
protected:
    void SetUp() override
    {
        DlgControlTest::SetUp();
        StartDrawingTest();
        Open(kTemplate, 60390);
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(4, 1));
        LayOutForZoom(*m_doc, 100);
        OnPage();
    }
    void TearDown() override
    {
        Current() = CurrentContext {};
        m_doc.reset();
        DlgControlTest::TearDown();
    }
    CScore& Score() { return *m_doc->GetScore(); }
    void OnPage()
    {
        CArtist* artist = &m_recorder;
        Current() = CurrentContext {};
        Current().artist = artist;
        Score().GetPage(0)->SetContext();
        Score().GetPage(0)->SetCurrentRect();
        Current().artist = artist;
    }
    std::vector<BYTE> Stored(const CScoreItem* item) const
    {
        return std::vector<BYTE>(item->Rec(), item->Rec() + item->GetSize() - ItemRecord::kObjectWord);
    }
    // Opens a new page text at a point; the document's undo list owns the task.
    CTextTask* OpenText(CText* text = nullptr)
    {
        auto task = std::make_unique<CTextTask>();
        CTextTask* raw = task.get();
        EXPECT_TRUE(task->Begin(m_doc.get(), &dlg, text, TextRecord::kPageTextKind, CPoint(60, 40), false));
        // Recorded before its edit is typed.
        task->KeepStepWithoutChange();
        m_doc->AddUndoTask(std::move(task));
        return raw;
    }
    static std::vector<BYTE> Spec(int16_t points, BYTE style)
    {
        std::vector<BYTE> spec(FontSpecRecord::kSize, 0);
        StoreI16(spec.data(), GetDefaultFonts().text.face);
        StoreI16(spec.data() + FontSpecRecord::kPoints, points);
        spec[FontSpecRecord::kStyle] = style;
        return spec;
    }

    std::unique_ptr<CVesDoc> m_doc;
    TestImage m_image { 64, 64 };
    RecordingArtist m_recorder;
    ArtistScope m_scope { m_recorder, m_image.DC() };
};

// Two lines, the first word bold: the multi-run record with its runs and lines; the sizes kept at 100 %.
TEST_F(TextTask, ATwoLineTextWithABoldWordEndsAsAMultiRunRecord)
{
    for (int zoom : { 100, 200 }) {
        SCOPED_TRACE(zoom);
        m_doc->SetZoom(static_cast<int16_t>(zoom));
        OnPage();
        CTextTask* task = OpenText();
        CTextEdit* edit = task->GetEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(task->IsAutoGrow());
        edit->SetText("Largo\rassai");
        edit->SetSel(0, -1);
        edit->SetSelectionFont(Spec(12, 0).data());
        edit->SetSel(0, 5);
        edit->OnTextCommand(Cmd::kBold);
        const int before = Score().GetPageTextCount();
        task->End();
        ASSERT_EQ(Score().GetPageTextCount(), before + 1);
        CPageText* text = Score().GetPageText(before);
        const std::vector<BYTE> rec = Stored(text);
        EXPECT_FALSE(text->IsSingleRun());
        EXPECT_EQ(text->GetKind(), TextRecord::kPageTextKind);
        EXPECT_EQ(text->GetTextLength(), 12);
        const BYTE* area = text->GetFontArea();
        EXPECT_EQ(LoadI16(area), 2);
        EXPECT_EQ(LoadI16(area + 2), 0);
        EXPECT_EQ(std::vector<BYTE>(area + 4, area + 10), Spec(12, 1));
        EXPECT_EQ(LoadI16(area + 10), 5);
        EXPECT_EQ(std::vector<BYTE>(area + 12, area + 18), Spec(12, 0));
        EXPECT_EQ(LoadI16(area + 18), 2);
        EXPECT_EQ(LoadI16(area + 20), 0);
        EXPECT_EQ(LoadI16(area + 28), 6);
        // Widths, heights and ascents in page units, the second line measured in the plain font.
        for (int j = 0; j < 2; ++j) {
            EXPECT_GT(LoadI16(area + 22 + 8 * j), 0) << j;
            EXPECT_GT(LoadI16(area + 24 + 8 * j), LoadI16(area + 26 + 8 * j)) << j;
        }
        EXPECT_EQ(rec.size(), static_cast<size_t>(44 + 12 + 2 + 16 + 2 + 16 + 2));
        Score().RemovePageText(before);
    }
}

// The record of "Largo" (bold) and "assai" on a second line, typed as a new page text at (60, 40).
const std::vector<BYTE> kTypedHead = {
    0x66, 0x00, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x00, // size, page text, kind 3, multi-run
};
std::vector<BYTE> TypedRecord(std::vector<BYTE> placement, BYTE secondWidth, BYTE secondWidthHigh)
{
    std::vector<BYTE> rec = kTypedHead;
    rec.insert(rec.end(), placement.begin(), placement.end()); // x, y offsets, width, height
    // clang-format off
    const std::vector<BYTE> tail = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // frame, page 0
        0x0c, 0x00, 'L', 'a', 'r', 'g', 'o', '\r', 'a', 's', 's', 'a', 'i', 0x00,      // text area of 12
        0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x01, 0x00,     // runs: at 0 the text face, 12 pt, bold
        0x05, 0x00, 0x00, 0x00, 0x0c, 0x00, 0x00, 0x00,                 // at 5 plain
        0x02, 0x00, 0x00, 0x00, 0x6c, 0x02, 0xf0, 0x00, 0xb4, 0x00,     // lines: at 0, width, height, ascent
        0x06, 0x00, secondWidth, secondWidthHigh, 0xf0, 0x00, 0xb4, 0x00, 0x00, 0x00, // at 6, end
    };
    // clang-format on
    rec.insert(rec.end(), tail.begin(), tail.end());
    return rec;
}
constexpr size_t kTypedFirstRunFace = 60;
constexpr size_t kTypedSecondRunFace = 68;
// At 200 % the click point lies half as far into the page and the field is twice as wide in pixels (the same width
// in units); the sizes are stored at 100 %.
const std::vector<BYTE> kTyped100 = TypedRecord(
    { 0xe0, 0x01, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0x80, 0x0c, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00 }, 0xf4, 0x01);
const std::vector<BYTE> kTyped200 = TypedRecord(
    { 0xf0, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x80, 0x0c, 0x00, 0x00, 0x90, 0x01, 0x00, 0x00 }, 0xfe, 0x01);

// Typed with scripted keys into the field (Enter starting the second line), the first word made bold through the
// style command: the whole stored record byte for byte, the same at 200 % where the field shows the sizes doubled.
TEST_F(TextTask, ATextTypedWithKeysIsStoredByteForByte)
{
    for (int zoom : { 100, 200 }) {
        SCOPED_TRACE(zoom);
        m_doc->SetZoom(static_cast<int16_t>(zoom));
        OnPage();
        CTextTask* task = OpenText();
        CTextEdit* edit = task->GetEdit();
        ASSERT_NE(edit, nullptr);
        ScriptedInput().Type("Largo\rassai");
        // Keys go to the focused control as a keyboard's would, not through the dialog's own key handling.
        for (;;) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            if (!ScriptedInput().RunStep()) {
                break;
            }
        }
        ASSERT_EQ(edit->GetText(), "Largo\rassai");
        BYTE shown[FontSpecRecord::kSize] {};
        edit->SetSel(6, 7);
        edit->GetSelectionFontSpec(shown);
        EXPECT_EQ(LoadI16(shown + FontSpecRecord::kPoints), 12 * zoom / 100);
        edit->SetSel(0, 5);
        EXPECT_TRUE(edit->OnTextCommand(Cmd::kBold));
        const int before = Score().GetPageTextCount();
        task->End();
        ASSERT_EQ(Score().GetPageTextCount(), before + 1);
        // The face is a number in the program's font table, which lists the machine's own faces first.
        std::vector<BYTE> expected = zoom == 100 ? kTyped100 : kTyped200;
        StoreI16(expected.data() + kTypedFirstRunFace, GetDefaultFonts().text.face);
        StoreI16(expected.data() + kTypedSecondRunFace, GetDefaultFonts().text.face);
        EXPECT_EQ(Stored(Score().GetPageText(before)), expected);
        Score().RemovePageText(before);
    }
}

// A new, empty field starts in the score's text face: the style bar reads that face from it, and a size chosen
// before anything is typed keeps the face for what is typed then.
TEST_F(TextTask, AnEmptyNewFieldIsInTheDefaultTextFace)
{
    CTextEdit* edit = OpenText()->GetEdit();
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->GetTextLength(), 0);
    const TFontLog* face = GetAppFontLog(GetDefaultFonts().text.face);
    ASSERT_NE(face, nullptr);
    EXPECT_STREQ(edit->GetSelectionFormat().face, face->faceName);
    FontSpec spec;
    edit->GetSelectionFontSpec(spec);
    EXPECT_EQ(spec.face, GetDefaultFonts().text.face);
    EXPECT_EQ(spec.size, GetDefaultFonts().text.size);
    spec.size = 20;
    edit->SetSelectionFontSpec(spec);
    edit->ReplaceSel("Vivace");
    const std::vector<CTextEdit::Run> runs = edit->ReadRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(FontSpec::Load(runs.front().spec).face, GetDefaultFonts().text.face);
    EXPECT_EQ(FontSpec::Load(runs.front().spec).size, 20);
}

// A new text's field is dragged out from the click: a band wider than 8 pixels is the field (the text inside it by
// the margin), a shorter drag or a plain click opens a growing field 40 margins wide (4 for a rehearsal mark).
TEST_F(TextTask, TheFieldOfANewTextIsDraggedOutFromTheClick)
{
    struct Case {
        const char* name;
        int kind;
        POINT to;
        RECT field;
        bool autoGrow;
    };
    const Case cases[] = {
        { "dragged", TextRecord::kPageTextKind, { 200, 100 }, { 60, 40, 200, 100 }, false },
        { "dragged up and left", TextRecord::kPageTextKind, { 10, 10 }, { 10, 10, 60, 40 }, false },
        { "8 pixels is a click",
          TextRecord::kPageTextKind,
          { 68, 90 },
          { 56, 36, 60 + 40 * 4 + 4, 40 + 16 + 4 },
          true },
        { "rehearsal mark click",
          TextRecord::kRehearsalMark,
          { 60, 40 },
          { 56, 36, 60 + 4 * 4 + 4, 40 + 16 + 4 },
          true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnPage();
        ScriptedInput().Drag(dlg.m_hWnd, POINT { 60, 40 }, c.to, 4).Wait(1000);
        auto task = std::make_unique<CTextTask>();
        ASSERT_TRUE(task->Begin(m_doc.get(), &dlg, nullptr, c.kind, CPoint(60, 40), true));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(task->IsAutoGrow(), c.autoGrow);
        CRect window;
        task->GetEdit()->GetWindowRect(&window);
        dlg.ScreenToClient(&window);
        EXPECT_EQ(window, CRect(c.field));
        task->GetEdit()->SetText("");
        task->End();
        ScriptedInput().Run();
    }
}

// One font on one line: the single-run form. An emptied text is removed; Undo gives the old record back.
TEST_F(TextTask, OneFontOneLineIsSingleRunAndAnEmptiedTextIsRemoved)
{
    CTextTask* task = OpenText();
    task->GetEdit()->SetText("Fine");
    task->GetEdit()->SetSel(0, -1);
    task->GetEdit()->SetSelectionFont(Spec(14, 2).data());
    task->End();
    ASSERT_EQ(Score().GetPageTextCount(), 1);
    CPageText* text = Score().GetPageText(0);
    EXPECT_TRUE(text->IsSingleRun());
    EXPECT_EQ(std::vector<BYTE>(text->GetFontArea(), text->GetFontArea() + 6), Spec(14, 2));
    // It stands where it was typed.
    OnPage();
    CRect box;
    text->GetRect(&box);
    EXPECT_NEAR(box.left, 60, 1);
    EXPECT_NEAR(box.top, 40, 1);
    const std::vector<BYTE> original = Stored(text);

    OnPage();
    CTextTask* again = OpenText(text);
    EXPECT_EQ(Score().GetPageTextCount(), 0);
    EXPECT_EQ(again->GetEdit()->GetText(), "Fine");
    again->GetEdit()->SetText("");
    again->End();
    EXPECT_EQ(Score().GetPageTextCount(), 0);
    again->Undo();
    ASSERT_EQ(Score().GetPageTextCount(), 1);
    EXPECT_EQ(Stored(Score().GetPageText(0)), original);
}

// Editing a page text through the item: the tool button shows the page kind, the pane is asked to edit it, and the
// style bar is handed the control while it is open.
TEST_F(TextTask, EditingGoesThroughTheShellsHooks)
{
    CTextTask* task = OpenText();
    task->GetEdit()->SetText("Coda");
    task->End();
    ASSERT_EQ(Score().GetPageTextCount(), 1);
    std::vector<int> images;
    std::vector<CTextEdit*> bar;
    CTextTask* opened = nullptr;
    // The program's hooks are put back after: every test runs with them.
    auto connectedImage = std::exchange(CText::s_setToolButtonImage, [&](int tool, int image) {
        EXPECT_EQ(tool, 913);
        images.push_back(image);
    });
    auto connectedBegin = std::exchange(CText::s_beginTextEdit, [&](CText* text) { opened = OpenText(text); });
    auto connectedBar = std::exchange(CTextTask::s_setStyleBarEditor, [&](CTextEdit* edit) { bar.push_back(edit); });
    OnPage();
    Score().GetPageText(0)->Edit();
    CText::s_setToolButtonImage = std::move(connectedImage);
    CText::s_beginTextEdit = std::move(connectedBegin);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(images, std::vector<int> { 2 });
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0], opened->GetEdit());
    opened->End();
    CTextTask::s_setStyleBarEditor = std::move(connectedBar);
    EXPECT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[1], nullptr);
    ASSERT_EQ(Score().GetPageTextCount(), 1);
}

// A measure text typed at a point of a measure lands in its track measure with a box where the field stood.
TEST_F(TextTask, AMeasureTextKeepsThePlaceItWasTypedAt)
{
    CTrkBar* trkBar = Score().GetTrackBar(0, 1);
    trkBar->SetContext();
    Current().artist = &m_recorder;
    CBar* bar = Score().GetBar(1);
    CStaff* staff = bar->GetLine()->GetStaff(0);
    Current().staff = staff;
    const CPoint click(bar->PosToX(300), staff->GetReferenceY() - 40);
    auto owned = std::make_unique<CTextTask>();
    CTextTask* task = owned.get();
    ASSERT_TRUE(task->Begin(m_doc.get(), &dlg, nullptr, TextRecord::kMeasureText, click, false));
    // Recorded before its edit is typed.
    task->KeepStepWithoutChange();
    m_doc->AddUndoTask(std::move(owned));
    task->GetEdit()->SetText("dolce");
    RECT format {};
    task->GetEdit()->GetRect(&format);
    task->End();
    CText* text = nullptr;
    for (CBarItem* item : trkBar->LiveItems()) {
        if (item->IsText()) {
            text = static_cast<CText*>(item);
        }
    }
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsSingleRun());
    trkBar->SetContext();
    CRect box;
    text->GetRect(&box);
    EXPECT_NEAR(box.left, click.x, 1);
    EXPECT_NEAR(box.top, click.y, 1);
    EXPECT_NEAR(box.Width(), format.right - format.left, 1);
    task->Undo();
    for (CBarItem* item : Score().GetTrackBar(0, 1)->LiveItems()) {
        EXPECT_FALSE(item->IsText());
    }
}

// A system text and a rehearsal mark typed over the lower staff stay there when the edit ends: they are drawn
// against the system's first visible staff and placed against it as well.
TEST_F(TextTask, ASystemTextTypedOverALowerStaffStaysThere)
{
    for (const int kind : { static_cast<int>(TextRecord::kSystemText), static_cast<int>(TextRecord::kRehearsalMark) }) {
        SCOPED_TRACE(kind);
        m_doc = std::make_unique<CScoreWindowDoc>();
        ASSERT_TRUE(Score().BuildStructure(4, 2));
        LayOutForZoom(*m_doc, 100);
        OnPage();
        CTrkBar* trkBar = Score().GetTrackBar(1, 1);
        trkBar->SetContext();
        Current().artist = &m_recorder;
        CBar* bar = Score().GetBar(1);
        CStaff* lower = bar->GetLine()->GetStaff(1);
        ASSERT_NE(lower, bar->GetLine()->GetStaff(bar->GetLine()->GetFirstVisibleStaff()));
        Current().staff = lower;
        const CPoint click(bar->PosToX(300), lower->GetReferenceY() - 40);
        auto owned = std::make_unique<CTextTask>();
        CTextTask* task = owned.get();
        ASSERT_TRUE(task->Begin(m_doc.get(), &dlg, nullptr, kind, click, false));
        task->KeepStepWithoutChange();
        m_doc->AddUndoTask(std::move(owned));
        task->GetEdit()->SetText("Allegro");
        task->End();
        CText* text = nullptr;
        for (int i = 0; bar->GetItems() != nullptr && i < bar->GetItems()->GetCount(); ++i) {
            auto* item = static_cast<CBarItem*>(bar->GetItems()->GetAt(i));
            if (item->IsText() && !item->IsRemoved()) {
                text = static_cast<CText*>(item);
            }
        }
        ASSERT_NE(text, nullptr);
        OnPage();
        bar->SetContext();
        Current().artist = &m_recorder;
        text->PrepareDraw();
        CRect box;
        text->GetRect(&box);
        EXPECT_NEAR(box.left, click.x, 1);
        EXPECT_NEAR(box.top, click.y, 1) << "the text moved up by " << click.y - box.top << " pixels";
    }
}

} // namespace
