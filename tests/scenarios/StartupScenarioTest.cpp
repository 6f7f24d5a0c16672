// A person starts the program on a MIDI file named on the command line: the program asks how to import it while it
// starts, and the Import File dialog stands in front, with nothing of the start-up (the splash) over it; its OK opens
// the score.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/scenarios/RunScenario.h"
#include "tests/support/MidiFileBuilder.h"

namespace scenario {
namespace {

namespace fs = std::filesystem;

bool Meet(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(StartupScenario, AMidiFileNamedOnTheCommandLine_IsAskedForInFrontOfTheStartUp)
{
    const ScenarioRun run = RunScenario(
        { "song.mid" },
        [](Person& person) {
            driver::ScenarioDriver& screen = person.Screen();
            const std::optional<TopWindow> import = person.WaitForWindowTitled("Import File");
            ASSERT_TRUE(import);
            // While the dialog waits, no other window of the program lies over it but the main frame it belongs to.
            const std::optional<TopWindow> frame = person.Frame();
            std::ostringstream over;
            for (const TopWindow& w : screen.TopWindows()) {
                if (w.id != import->id && (!frame || w.id != frame->id) && Meet(w.rect, import->rect))
                    over << " \"" << w.title << "\" (" << w.className << ")";
            }
            EXPECT_EQ(over.str(), "") << "windows over the Import File dialog";
            ASSERT_TRUE(person.ClickChild(import->id, "OK"));
            ASSERT_TRUE(person.WaitUntilGone(import->id));
            EXPECT_TRUE(screen.WaitUntil([&] { return person.ScoreWindows().size() == 1; }, kReaction,
                                         "the imported score's window"));
        },
        [](const fs::path& folder) {
            MidiTrackBytes tune;
            tune.NoteOn(0, 0, 60, 90).NoteOff(480, 0, 60).NoteOn(0, 0, 64, 90).NoteOff(480, 0, 64);
            const std::vector<uint8_t> bytes = MidiImage(0, 480, { tune.End() });
            std::ofstream(folder / "song.mid", std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.exitedByMenu);
}

} // namespace
} // namespace scenario
