// Choosing a font for a font spec through the font chooser: it starts from the font spec's face, size and style, the
// answer's size, face number (0 for a face the program's table lacks) and style bits go into the font spec, and Cancel
// leaves the font spec as it was.
#include <gtest/gtest.h>

#include <optional>

#include "draw/AppFontTable.h"
#include "platform/commdlg/FontDialog.h"
#include "tests/draw/ArtistTestSupport.h"

namespace {

class ChooseFontSpecTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartGuiForTests();
        SetUpFontsOnce();
    }
    void TearDown() override { SetFontDialogResponder({}); }
};

TEST_F(ChooseFontSpecTest, TheChoiceGoesIntoTheSpecAndCancelKeepsIt)
{
    const int times = FindAppFont("Times New Roman", false);
    const int sans = FindAppFont("MS Sans Serif", false);
    ASSERT_GE(times, 0);
    ASSERT_GE(sans, 0);
    struct Case {
        const char* name;
        std::optional<FontChoice> answer;
        FontSpec expected;
    };
    const FontSpec start { static_cast<int16_t>(times), 12, FontSpec::kBold, 0 };
    const Case cases[] = {
        { "a face, a size and a style", FontChoice { "MS Sans Serif", 100, false, true, true },
          FontSpec { static_cast<int16_t>(sans), 10, FontSpec::kItalic | FontSpec::kUnderline, 0 } },
        { "a face the table lacks", FontChoice { "Nowhere Grotesk", 185, true },
          FontSpec { 0, 18, FontSpec::kBold, 0 } },
        { "cancelled", std::nullopt, start },
    };
    for (const Case& c : cases) {
        FontDialogRequest seen;
        SetFontDialogResponder([&](const FontDialogRequest& r) {
            seen = r;
            return c.answer;
        });
        FontSpec spec = start;
        EXPECT_EQ(ChooseFontSpec(spec), c.answer.has_value()) << c.name;
        EXPECT_EQ(spec, c.expected) << c.name;
        // The chooser starts from the font spec.
        EXPECT_EQ(seen.initial.faceName, "Times New Roman") << c.name;
        EXPECT_EQ(seen.initial.pointSizeTenths, 120) << c.name;
        EXPECT_TRUE(seen.initial.bold) << c.name;
        EXPECT_FALSE(seen.initial.italic) << c.name;
    }
}

} // namespace
