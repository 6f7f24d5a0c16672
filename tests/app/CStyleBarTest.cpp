// The text-style bar over a rich edit standing in for the in-place text editor: buttons disabled without an
// editor and checked from its selection, lists cleared by mixed faces or sizes, typing in a focused list left
// alone by the idle update, and a chosen size or face reaching the selection and reading back the same.
#include "tests/app/PaletteTestSupport.h"

#include <cstring>
#include <string>

#include "draw/AppFontTable.h"
#include "edit/CTextEdit.h"
#include "foundation/CommandIds.h"
#include "platform/dlg/CRichEditCtrl.h"
#include "tests/support/PaletteDoubles.h"

using namespace palettetest;

namespace {

// A frame with the style bar docked and a rich edit beside it. Members are initialised in
// declaration order, so edit exists by the time target is built from it.
class StyleBar : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        // If this assertion fails in SetUp, GoogleTest skips the test body, so no test runs
        // without its edit window.
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(10, 200, 300, 260), frame, 4001));
        // Six characters, so 0 to 6 selects everything and the mixed test can split the text at 3.
        edit.SetWindowText("abcdef");
        frame->ShowControlBar(&styleBar, TRUE, FALSE);
        apptest::Pump();
    }
    // Moves the selection to the range it formats, so a test that wants a wider selection
    // afterwards has to set it again.
    void Format(long start, long end, const char* face, int points)
    {
        edit.SetSel(start, end);
        // Brace initialisation refuses a narrowing int, hence the casts. The third field holds
        // style bits such as kItalic, so zero means plain text.
        FontSpec spec { static_cast<int16_t>(FindAppFont(face, false)), static_cast<int16_t>(points), 0, 0 };
        target.SetSelectionFontSpec(spec);
    }
    // Calls the update handler directly, so a test decides exactly when the bar looks at the
    // editor.
    void IdleUpdate() { styleBar.OnUpdateCmdUI(frame, FALSE); }
    std::string ListText(CComboBox& list)
    {
        char text[64] {};
        list.GetWindowText(text, sizeof text);
        return text;
    }
    // A negative result means that the bar has no button for the command.
    int Index(UINT id) { return styleBar.CommandToIndex(id); }

    CRichEditCtrl edit;
    testsupport::RichEditTextTarget target { edit };
};

} // namespace

TEST_F(StyleBar, WithoutAnEditorEveryButtonIsDisabledAndTheListsKeepTheirContents)
{
    // An editor is attached and read first, so that the lists hold something whose survival can be
    // checked.
    styleBar.SetEditor(&target);
    Format(0, 6, "Times New Roman", 14);
    IdleUpdate();
    EXPECT_EQ(ListText(styleBar.Sizes()), "14");
    styleBar.SetEditor(nullptr);
    IdleUpdate();
    // The loop runs over the whole range of command ids and skips those without a button.
    for (UINT id = Cmd::kBold; id <= Cmd::kOpaque; ++id) {
        if (Index(id) >= 0) {
            EXPECT_FALSE(styleBar.IsButtonEnabled(Index(id))) << id;
        }
    }
    EXPECT_EQ(ListText(styleBar.Sizes()), "14");
    EXPECT_EQ(ListText(styleBar.Typefaces()), "Times New Roman");
}

TEST_F(StyleBar, ButtonsShowTheSelectionsStyleAndTheTextsAlignment)
{
    styleBar.SetEditor(&target);
    edit.SetSel(0, 6);
    FontSpec spec { static_cast<int16_t>(FindAppFont("Times New Roman", false)), 12, FontSpec::kItalic, 0 };
    target.SetSelectionFontSpec(spec);
    struct Case {
        int alignment;
        BOOL opaque;
        UINT checked;
    };
    const Case cases[] = { { -1, FALSE, Cmd::kAlignLeft },
                           { 1, TRUE, Cmd::kAlignCenter },
                           { 2, FALSE, Cmd::kAlignRight } };
    for (const Case& c : cases) {
        // Alignment and opacity belong to the text as a whole and are set on the double, while the
        // italic comes from the selection and must stay checked in every round.
        target.alignment = c.alignment;
        target.opaque = c.opaque;
        IdleUpdate();
        for (UINT id : { Cmd::kAlignLeft, Cmd::kAlignCenter, Cmd::kAlignRight }) {
            EXPECT_TRUE(styleBar.IsButtonEnabled(Index(id)));
            EXPECT_EQ(styleBar.IsButtonChecked(Index(id)) != FALSE, id == c.checked) << c.alignment << " " << id;
        }
        EXPECT_EQ(styleBar.IsButtonChecked(Index(Cmd::kOpaque)), c.opaque);
        EXPECT_TRUE(styleBar.IsButtonChecked(Index(Cmd::kItalic)));
        EXPECT_FALSE(styleBar.IsButtonChecked(Index(Cmd::kBold)));
    }
}

TEST_F(StyleBar, MixedFacesOrSizesEmptyTheirList)
{
    styleBar.SetEditor(&target);
    struct Case {
        const char* name;
        const char* secondFace;
        int secondSize;
        const char* face;
        const char* size;
    };
    const Case cases[] = {
        { "uniform", "Times New Roman", 12, "Times New Roman", "12" },
        { "two faces", "MS Sans Serif", 12, "", "12" },
        { "two sizes", "Times New Roman", 18, "Times New Roman", "" },
    };
    for (const Case& c : cases) {
        // Both halves are formatted again in every round, so nothing carries over from the case
        // before.
        Format(0, 3, "Times New Roman", 12);
        Format(3, 6, c.secondFace, c.secondSize);
        // The last Format selected only 3 to 6, which is uniform in itself; the mixture shows only
        // when the selection spans both halves.
        edit.SetSel(0, 6);
        IdleUpdate();
        EXPECT_EQ(ListText(styleBar.Typefaces()), c.face) << c.name;
        EXPECT_EQ(ListText(styleBar.Sizes()), c.size) << c.name;
    }
}

TEST_F(StyleBar, TypingInTheFocusedSizeListSurvivesTheIdleUpdate)
{
    styleBar.SetEditor(&target);
    Format(0, 6, "Times New Roman", 12);
    IdleUpdate();
    ASSERT_EQ(ListText(styleBar.Sizes()), "12");
    styleBar.Sizes().SetFocus();
    // CB_SETCURSEL sends no change notification, so the list shows 36 while the text stays at 12,
    // as it would halfway through a choice.
    styleBar.Sizes().SetCurSel(styleBar.Sizes().FindStringExact(-1, "36"));
    IdleUpdate();
    EXPECT_EQ(ListText(styleBar.Sizes()), "36");
    // Once the focus has left the list, the next update may overwrite it with the selection's real
    // size.
    edit.SetFocus();
    IdleUpdate();
    EXPECT_EQ(ListText(styleBar.Sizes()), "12");
}

// The page's own editor keeps heights in twips at the screen's resolution: its sizes show as their points.
TEST_F(StyleBar, ThePageEditorsSizesShowAsTheirPoints)
{
    CTextEdit text;
    ASSERT_TRUE(text.Create(frame, CRect(10, 300, 300, 360), 4));
    text.SetText("abcdef");
    styleBar.SetEditor(&text);
    for (const int16_t points : { 9, 16, 24 }) {
        text.SetSel(0, -1);
        FontSpec spec;
        // The spec is read back first so that only the size changes and the face and style are
        // kept.
        text.GetSelectionFontSpec(spec);
        spec.size = points;
        text.SetSelectionFontSpec(spec);
        IdleUpdate();
        EXPECT_EQ(ListText(styleBar.Sizes()), std::to_string(points));
    }
    // The editor is a local object and the bar belongs to the fixture, so the bar has to let go of
    // it before it is destroyed.
    styleBar.SetEditor(nullptr);
    text.DestroyWindow();
}

TEST_F(StyleBar, AChosenSizeOrFaceReadsBackTheSame)
{
    styleBar.SetEditor(&target);
    Format(0, 6, "Times New Roman", 12);
    for (const char* size : { "9", "18", "72" }) {
        // FindStringExact matches the whole entry, and -1 starts the search at the top of the
        // list.
        ChooseComboEntry(styleBar.Sizes().m_hWnd, styleBar.Sizes().FindStringExact(-1, size));
        apptest::Pump();
        edit.SetSel(0, 6);
        FontSpec spec;
        target.GetSelectionFontSpec(spec);
        EXPECT_EQ(std::to_string(spec.size), size);
        // Emptying the list proves that the size seen below was read from the text and not left
        // over from the choice. The focus must leave the list too, as the update does not touch a
        // focused one.
        styleBar.Sizes().SetCurSel(-1);
        edit.SetFocus();
        IdleUpdate();
        EXPECT_EQ(ListText(styleBar.Sizes()), size);
    }
    EXPECT_GT(target.focusTaken, 0) << "closing a list gives the focus back to the text";
    ChooseComboEntry(styleBar.Typefaces().m_hWnd, styleBar.Typefaces().FindStringExact(-1, "MS Sans Serif"));
    apptest::Pump();
    edit.SetSel(0, 6);
    // Checked by name in the edit's own character format, so the face must have reached the
    // control itself.
    EXPECT_STREQ(target.GetSelectionFormat().face, "MS Sans Serif");
}
