// The palettes' resources: the tool-bar table refuses what it cannot read, every tool bar has a picture strip
// with exactly one cell per button, and every button command has its prompt and tip.
#include "tests/app/AppTestSupport.h"

#include <string>
#include <vector>

#include "edit/PaletteResources.h"
#include "foundation/EmbeddedResources.h"
#include "platform/app/CToolBar.h"
#include "platform/dlg/ResourceFiles.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/StringTable.h"

namespace {

// Checks the embedded tool-bar table and the bitmaps and strings that must agree with it. Two of
// the tests get their definitions from Table(), which parses the embedded text anew on each call,
// and then look up pictures or strings by the ids found there. The parser test uses literal texts
// instead, so changes to the embedded table do not affect it. A separator is held as 0 in a button
// list and needs neither picture nor string.
class PaletteResources : public apptest::AppTest {
protected:
    static std::vector<ToolBarDefinition> Table()
    {
        const EmbeddedResource* r = FindEmbeddedResource("toolbars.txt");
        std::vector<ToolBarDefinition> bars;
        std::string error;
        // EXPECT, not ASSERT, since a fatal assertion cannot be used in a function that returns a
        // value; on failure the test is marked failed and the list comes back empty.
        EXPECT_NE(r, nullptr);
        if (r != nullptr) {
            // Built from pointer and size, so the data needs no terminating zero of its own, while
            // the parser still gets one.
            const std::string text(reinterpret_cast<const char*>(r->data), r->size);
            EXPECT_TRUE(ParseToolBarTable(text.c_str(), bars, &error)) << error;
        }
        return bars;
    }
};

} // namespace

TEST_F(PaletteResources, TheToolBarTableRefusesWhatItCannotRead)
{
    struct Case {
        const char* name;
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        { "no end", "toolbar 5 16 16\n 1 2\n", "\"end\" missing" },
        { "a button outside", "7\n", "outside" },
        { "a bad range", "toolbar 5 16 16\n 9-3\nend\n", "not a range" },
        { "a zero size", "toolbar 5 0 16\n 1\nend\n", "toolbar <id>" },
        { "no buttons", "toolbar 5 16 16\nend\n", "without buttons" },
        { "a word", "toolbar 5 16 16\n 1 two\nend\n", "not a command" },
    };
    for (const Case& c : cases) {
        // Starts with one blank entry: a size still 1 after the refusal shows that nothing was
        // appended and the list was not emptied.
        std::vector<ToolBarDefinition> bars { ToolBarDefinition {} };
        std::string error;
        EXPECT_FALSE(ParseToolBarTable(c.text, bars, &error)) << c.name;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(bars.size(), 1u) << c.name << ": nothing read";
    }
    std::vector<ToolBarDefinition> bars;
    // "sep" becomes 0, 12-14 is spread into 12, 13 and 14, and both # comments are dropped.
    ASSERT_TRUE(ParseToolBarTable("# c\ntoolbar 5 48 14\n 10 sep 12-14 # d\nend\n", bars));
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].imageWidth, 48);
    EXPECT_EQ(bars[0].buttons, (std::vector<UINT> { 10, 0, 12, 13, 14 }));
}

TEST_F(PaletteResources, EveryToolBarHasOnePictureCellPerButton)
{
    const std::vector<ToolBarDefinition> bars = Table();
    // Without a minimum, an empty table would pass the loop below unchecked.
    ASSERT_GE(bars.size(), 19u);
    for (const ToolBarDefinition& bar : bars) {
        int buttons = 0;
        // Separators take no cell: 10 sep 12-14 at width 48 needs 4 * 48 = 192 pixels.
        for (UINT id : bar.buttons)
            buttons += id != ID_SEPARATOR ? 1 : 0;
        HBITMAP strip = LoadBitmapResource(bar.id);
        ASSERT_NE(strip, nullptr) << bar.id;
        const BitmapPixels px = GetBitmapPixels(strip);
        EXPECT_EQ(px.width, buttons * bar.imageWidth) << bar.id;
        EXPECT_EQ(px.height, bar.imageHeight) << bar.id;
        DeleteObject(strip);
    }
    // The strips of the pop-ups and buttons that are no tool bar.
    struct Strip {
        UINT id;
        int width, height;
    };
    for (const Strip& s : { Strip { 103, 32, 16 }, Strip { 106, 96, 16 }, Strip { 120, 384, 16 },
                            Strip { 107, 13 * 16, 16 }, Strip { 121, 7 * 32, 16 }, Strip { 2605, 32, 16 } }) {
        HBITMAP strip = LoadBitmapResource(s.id);
        ASSERT_NE(strip, nullptr) << s.id;
        const BitmapPixels px = GetBitmapPixels(strip);
        EXPECT_EQ(px.width, s.width) << s.id;
        EXPECT_EQ(px.height, s.height) << s.id;
        DeleteObject(strip);
    }
}

TEST_F(PaletteResources, EveryButtonHasAPromptAndATip)
{
    for (const ToolBarDefinition& bar : Table()) {
        if (bar.id == 128 || bar.id == 2604)
            continue; // places for the tool buttons; the framework's own commands
        for (size_t i = 0; i < bar.buttons.size(); ++i) {
            const UINT id = bar.buttons[i];
            // In bar 2400 only the first and last buttons are checked.
            if (id == ID_SEPARATOR || (bar.id == 2400 && i > 0 && i + 1 < bar.buttons.size()))
                continue; // the expression buttons show library names
            std::string text;
            ASSERT_TRUE(LoadStringResource(id, text)) << id;
            const size_t newline = text.find('\n');
            ASSERT_NE(newline, std::string::npos) << id;
            EXPECT_GT(newline, 0u) << id;
            // At least one character must follow the newline: "Open\n" has size 5 and fails, as 4
            // + 1 is not below 5.
            EXPECT_LT(newline + 1, text.size()) << id;
        }
    }
    // These strings need only exist; no tip is demanded.
    for (UINT id = 900; id <= 922; ++id) {
        std::string text;
        EXPECT_TRUE(LoadStringResource(id, text)) << id;
    }
}
