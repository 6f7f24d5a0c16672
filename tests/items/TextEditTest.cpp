// The in-place text control: font specs through the control's character formats (points to twips and back, the
// zoom), the runs read back at every caret position, the bold command on part of a text, alignment and opaque
// commands, and the border parts of the resizable frame.
#include "tests/platform/DlgTestSupport.h"

#include <cstring>
#include <vector>

#include "draw/DrawSettings.h"
#include "items/CTextEdit.h"
#include "items/TextRecord.h"
#include "platform/core/LittleEndian.h"
#include "score/CVesDoc.h"
#include "score/CurrentContext.h"
#include "tests/draw/ArtistTestSupport.h"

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
    CVesDoc doc;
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
    EXPECT_TRUE(edit.OnTextCommand(CTextEdit::kBold));
    runs = edit.ReadRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(std::vector<BYTE>(runs[0].spec, runs[0].spec + 6), Spec(12, 1));
    EXPECT_EQ(runs[1].start, 5);
    EXPECT_EQ(std::vector<BYTE>(runs[1].spec, runs[1].spec + 6), Spec(12, 0));
    // A change on the last character only is a run of its own starting there.
    edit.SetSel(10, 11);
    edit.OnTextCommand(CTextEdit::kItalic);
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
    for (const Case& c : { Case { CTextEdit::kAlignRight, 2 }, Case { CTextEdit::kAlignCentre, 1 },
                           Case { CTextEdit::kAlignLeft, 0 } }) {
        EXPECT_TRUE(edit.OnTextCommand(c.id));
        EXPECT_EQ(edit.GetAlignment(), c.alignment);
    }
    EXPECT_FALSE(edit.IsOpaque());
    edit.OnTextCommand(CTextEdit::kOpaque);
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
