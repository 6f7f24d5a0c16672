// The font chooser: what a responder is shown, what an answer fills in, and the answers a request refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/commdlg/FontDialog.h"
#include "platform/commdlg/MessageBox.h"

namespace {

// Runs the font chooser without a user: each test installs a responder that receives the request
// and returns either a choice or nothing, which means cancel. The answer is then checked where a
// caller would find it, in the LOGFONT and CHOOSEFONT structures or through CFontDialog's getters.
// The responder is shared by the whole process, so TearDown removes it before the locals it
// captured can be used again. Sizes in requests and answers are tenths of a point, while LOGFONT
// heights are pixels.
class DlgFontDialog : public ::testing::Test {
protected:
    void TearDown() override { SetFontDialogResponder({}); }

    static LOGFONT Font(const char* face, LONG height, LONG weight)
    {
        LOGFONT lf;
        lf.lfHeight = height;
        lf.lfWeight = weight;
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        return lf;
    }
};

TEST_F(DlgFontDialog, TheAnswerFillsTheFontForTheScreen)
{
    FontDialogRequest seen;
    SetFontDialogResponder([&](const FontDialogRequest& r) {
        seen = r;
        FontChoice c;
        c.faceName = "Times New Roman";
        c.pointSizeTenths = 120;
        c.italic = true;
        c.underline = true;
        c.color = RGB(0, 0, 128);
        return std::optional<FontChoice>(c);
    });
    LOGFONT lf = Font("MS Sans Serif", -11, FW_BOLD);
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    ASSERT_TRUE(ChooseFont(&cf));
    // The chooser starts from the font given: 11 pixels on the 96-dpi screen are 8.25 points.
    EXPECT_EQ(seen.initial.faceName, "MS Sans Serif");
    // 11 pixels are 11 * 720 / 96 = 82.5 tenths of a point, rounded up to 83.
    EXPECT_EQ(seen.initial.pointSizeTenths, 83);
    EXPECT_TRUE(seen.initial.bold);
    EXPECT_STREQ(lf.lfFaceName, "Times New Roman");
    // 12 points are 12 * 96 / 72 = 16 pixels; the negative sign marks a character height rather
    // than a cell height.
    EXPECT_EQ(lf.lfHeight, -16);
    // The answer does not ask for bold, so the bold weight that the font came with is replaced,
    // not kept.
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(cf.iPointSize, 120);
    EXPECT_EQ(cf.rgbColors, RGB(0, 0, 128));
    EXPECT_EQ(cf.nFontType, SCREEN_FONTTYPE | REGULAR_FONTTYPE | ITALIC_FONTTYPE);
}

TEST_F(DlgFontDialog, CancelAndRefusedAnswersChangeNothing)
{
    // The limits set below are whole points, 6 to 36, but the answers are in tenths: 400 is 40
    // points and 50 is 5 points, one beyond each end. The last two cases need no flag to be
    // refused.
    const struct {
        const char* name;
        DWORD flags;
        std::optional<FontChoice> answer;
    } cases[] = {
        { "cancel", 0, std::nullopt },
        { "size above the limit", CF_LIMITSIZE, FontChoice { "Arial", 400 } },
        { "size below the limit", CF_LIMITSIZE, FontChoice { "Arial", 50 } },
        { "face that does not exist", CF_FORCEFONTEXIST, FontChoice { "No Such Face", 100 } },
        { "no face", 0, FontChoice { "", 100 } },
        { "no size", 0, FontChoice { "Arial", 0 } },
    };
    for (const auto& c : cases) {
        SetFontDialogResponder([&](const FontDialogRequest&) { return c.answer; });
        LOGFONT lf = Font("Courier New", -13, FW_NORMAL);
        CHOOSEFONT cf;
        cf.lpLogFont = &lf;
        cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | c.flags;
        cf.nSizeMin = 6;
        cf.nSizeMax = 36;
        // No answer has the size 77, so finding it afterwards shows that a refused choice did not
        // write to the structure.
        cf.iPointSize = 77;
        EXPECT_FALSE(ChooseFont(&cf)) << c.name;
        EXPECT_STREQ(lf.lfFaceName, "Courier New") << c.name;
        EXPECT_EQ(lf.lfHeight, -13) << c.name;
        EXPECT_EQ(cf.iPointSize, 77) << c.name;
    }
    CHOOSEFONT none;
    EXPECT_FALSE(ChooseFont(&none)) << "no font to fill";
    EXPECT_FALSE(ChooseFont(nullptr));
}

TEST_F(DlgFontDialog, TheFrameworkDialogReadsTheChoiceBack)
{
    SetFontDialogResponder([](const FontDialogRequest& r) {
        // Starting from the initial choice carries the face through, so "Arial" read back below
        // shows that the dialog passed on the font it was given.
        FontChoice c = r.initial;
        c.bold = true;
        c.pointSizeTenths = 140;
        return std::optional<FontChoice>(c);
    });
    LOGFONT start = Font("Arial", -12, FW_NORMAL);
    CFontDialog dialog(&start, CF_SCREENFONTS);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFaceName(), CString("Arial"));
    EXPECT_EQ(dialog.GetSize(), 140);
    EXPECT_TRUE(dialog.IsBold());
    EXPECT_FALSE(dialog.IsUnderline());
    // Headless with no responder: nobody answers, so the chooser is cancelled.
    SetFontDialogResponder({});
    // The starting font is valid here, so the cancel comes from the absence of a responder alone.
    CFontDialog nobody(&start);
    EXPECT_EQ(nobody.DoModal(), IDCANCEL);
}

} // namespace
