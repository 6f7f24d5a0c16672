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
        ASSERT_TRUE(person.ChooseFromGridPopup(box->rect.CenterX(), box->rect.CenterY(), kInstruments, kListColumns,
                                               entry));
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
