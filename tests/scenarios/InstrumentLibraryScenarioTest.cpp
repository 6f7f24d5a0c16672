// Scenarios for the instrument library a person reaches through Setup Track: the instrument box opens the
// library's list of instruments; the one picked names the track, gives it its short name and transposes it. The
// saved file is judged from its bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/scenarios/LibraryFiles.h"
#include "tests/scenarios/RunScenario.h"

namespace fs = std::filesystem;

namespace scenario {
namespace {

constexpr int kInstrumentBox = 18;
// The built-in instruments, listed in two columns filled column by column; "Clarinet in Bb" is the 19th.
constexpr int kInstruments = 65;
constexpr int kListColumns = 2;
constexpr int kClarinetInBb = 18;
constexpr int kDrums = 25;
constexpr int kMapGrid = 30;

bool FileHolds(const fs::path& file, const std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    return bytes.find(text) != std::string::npos;
}

int CountDark(const Picture& picture)
{
    return static_cast<int>(std::count_if(picture.pixels.begin(), picture.pixels.end(), [](uint32_t p) {
        return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
    }));
}

// Holds the mouse on a control until a list box pops up below it, then releases over one of its entries once that
// entry has lit up; the entries stand in `columns` columns filled top to bottom. False when no list comes, the entry
// does not light or the list does not go.
bool ChooseFromListBox(Person& person, const Control& control, int count, int columns, int entry)
{
    driver::ScenarioDriver& screen = person.Screen();
    std::vector<uint64_t> before;
    for (const TopWindow& window : screen.TopWindows())
        before.push_back(window.id);
    screen.MoveTo(control.rect.CenterX(), control.rect.CenterY());
    screen.Press();
    std::optional<TopWindow> list;
    std::optional<TopWindow> last;
    Picture lastLook;
    // In one place and drawn: the same entries at two looks in a row, so that a change later is a lighting.
    const bool shown = screen.WaitUntil(
        [&] {
            std::optional<TopWindow> seen;
            for (const TopWindow& window : screen.TopWindows())
                if (std::find(before.begin(), before.end(), window.id) == before.end() && !window.rect.Empty() &&
                    person.IsVisible(window.id))
                    seen = window;
            const Picture look = seen ? person.Look(seen->rect) : Picture {};
            const bool settled = seen && last && seen->id == last->id && seen->rect.left == last->rect.left &&
                                 seen->rect.top == last->rect.top && seen->rect.right == last->rect.right &&
                                 seen->rect.bottom == last->rect.bottom && CountDark(look) > 10 && look == lastLook;
            last = seen;
            lastLook = look;
            if (settled)
                list = seen;
            return settled;
        },
        kReaction, "the list to pop up drawn in its place");
    if (!shown) {
        screen.Release();
        return false;
    }
    const int rows = (count + columns - 1) / columns;
    const int height = list->rect.Height() / rows;
    const int width = list->rect.Width() / columns;
    const int entryX = list->rect.left + (entry / rows) * width + width / 2;
    const int entryY = list->rect.top + (entry % rows) * height + height / 2;
    // The middle of the entry, where its lighting shows whatever its text.
    const ScreenRect middle { entryX - 3, entryY - 2, entryX + 3, entryY + 2 };
    const Picture unlit = person.Look(middle);
    screen.MoveTo(entryX, entryY);
    const bool lit =
        screen.WaitUntil([&] { return person.Look(middle) != unlit; }, kReaction, "the entry to light up");
    screen.Release();
    return person.WaitUntilGone(list->id) && lit;
}

// Opens Setup Track on the first staff, picks the library's entry in the instrument box, keeps a picture of the
// dialog and saves the score after OK; the saved file, or an empty path when a step failed. `first` acts before
// and `prepare` readies the run's folder, when given.
fs::path PickInstrument(int entry, const char* picture, const std::function<void(Person&)>& first = {},
                        const std::function<void(const fs::path&)>& prepare = {})
{
    fs::path saved;
    const ScenarioRun run = RunScenario({}, [&](Person& person) {
        if (first) {
            first(person);
            if (::testing::Test::HasFatalFailure())
                return;
        }
        std::vector<Control> panes;
        ASSERT_TRUE(person.Screen().WaitUntil([&] { return (panes = person.PagePanes()).size() == 1; }, kReaction,
                                              "the first score's page"));
        ASSERT_TRUE(person.WaitForFirstStaff(panes.front()));
        ASSERT_TRUE(person.ChooseMenu({ "Score", "Setup Track..." }));
        const std::optional<TopWindow> dialog = person.WaitForWindowTitled("Setup Track");
        ASSERT_TRUE(dialog) << "the Setup Track dialog";
        const std::optional<Control> box = person.ChildWithId(dialog->id, kInstrumentBox);
        ASSERT_TRUE(box) << "the instrument box";
        const Picture before = person.Look(box->rect);
        ASSERT_TRUE(ChooseFromListBox(person, *box, kInstruments, kListColumns, entry));
        ASSERT_TRUE(person.Screen().WaitUntil([&] { return person.Look(box->rect) != before; }, kReaction,
                                              "the instrument's name in the box"));
        // A percussion staff's map grid drawn with its first drum: the dialog as a person sees it.
        if (const std::optional<Control> grid = person.ChildWithId(dialog->id, kMapGrid)) {
            const ScreenRect firstRow { grid->rect.left, grid->rect.top, grid->rect.right, grid->rect.top + 16 };
            ASSERT_TRUE(person.Screen().WaitUntil([&] { return CountDark(person.Look(firstRow)) > 10; }, kReaction,
                                                  "the map grid's first drum"));
        }
        person.SaveFrameShot(picture);
        ASSERT_TRUE(person.ClickChild(dialog->id, "OK"));
        ASSERT_TRUE(person.WaitUntilGone(dialog->id));
        saved = person.SaveAs("picked");
    }, prepare);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
    return saved;
}

TEST(InstrumentLibraryScenario, SetupTracksInstrumentBox_GivesTheTrackTheInstrumentPicked)
{
    const fs::path saved = PickInstrument(kClarinetInBb, "scenario-setup-track-instrument.png");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(FileHolds(saved, "Clarinet in Bb")) << saved;
    EXPECT_TRUE(FileHolds(saved, "Bb Cl.")) << saved;
}

TEST(InstrumentLibraryScenario, SetupTracksInstrumentBox_MakesAPercussionStaffWithItsDrumMap)
{
    const fs::path saved = PickInstrument(kDrums, "scenario-setup-track-percussion.png");
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(FileHolds(saved, "Drums")) << saved;
    EXPECT_TRUE(FileHolds(saved, "Dms.")) << saved;
}

TEST(InstrumentLibraryScenario, AnInstrumentRenamedInTheLibraryTableIsOfferedInSetupTrack)
{
    const fs::path saved = PickInstrument(
        0, "scenario-setup-track-renamed-instrument.png",
        [](Person& person) {
            std::optional<TopWindow> table;
            std::optional<Control> grid;
            OpenLibraryTable(person, "Instruments...", "Instrument Library", table, grid);
            ASSERT_TRUE(table && grid);
            AppendToFirstInstrumentName(person, *table, *grid, " Recorder");
            ASSERT_TRUE(person.ClickChild(table->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(table->id));
        },
        [](const fs::path& folder) {
            WriteBytes(UserLibraries(folder) / "Orchestra.lib", ReadBytes(ShippedLibrary("Orchestra.lib")));
        });
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(FileHolds(saved, "Alto Recorder")) << saved;
}
} // namespace
} // namespace scenario
